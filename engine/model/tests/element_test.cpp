// Elements and sheets: children in z-order and by name, parents, unique names, finding a
// unit at a point, deleting and bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"
#include "engine/script/vx_script_value.h"

using namespace vx;

namespace {

// Makes a unit on the heap that has no parent yet. Tests that never append the result delete it
// themselves.
VxUnit* Box(VxDocument* doc, double l, double t, double r, double b, const char16_t* name = u"") {
    auto* u = new VxUnit(doc);
    u->SetRect(l, t, r, b);
    u->StoreName(name);
    return u;
}

}  // namespace

// The units join as c, a, B, which is not alphabetical, so an index that follows z-order can be
// told from one that follows names. The mixed case of "B" and "A" shows that lookup by name
// ignores case.
TEST(VxElementTest, ChildrenKeepZOrderAndNameIndex) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    VxUnit* c = Box(&doc, 0, 0, 1, 1, u"c");
    VxUnit* a = Box(&doc, 0, 0, 1, 1, u"a");
    VxUnit* b = Box(&doc, 0, 0, 1, 1, u"B");
    for (VxUnit* u : {c, a, b}) ASSERT_TRUE(sheet->AppendUnit(u));
    EXPECT_EQ(sheet->UnitAt(0), c);
    EXPECT_EQ(sheet->UnitAt(2), b);
    EXPECT_EQ(sheet->UnitByName(u"b"), b);
    EXPECT_EQ(sheet->UnitByName(u"A"), a);
    EXPECT_EQ(sheet->UnitByName(u""), nullptr);
    EXPECT_EQ(sheet->IndexOfUnit(a), 1);
    VxUnit* got = nullptr;
    // With three children the valid indexes are 0 to 2. GetUnit reports 1 for an index on either
    // side of that range and 0 on success, handing the unit back through its second argument.
    EXPECT_EQ(sheet->GetUnit(3, got), 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(sheet->GetUnit(-1, got), 1);
    EXPECT_EQ(sheet->GetUnit(0, got), 0);
    EXPECT_EQ(got, c);
    // Takes c from the bottom, index 0, to the top, index 2.
    sheet->MoveUnit(0, 2);
    EXPECT_EQ(sheet->UnitAt(2), c);
    EXPECT_EQ(c->GetSheet(), sheet);
    // A sheet is not on a sheet, so it reports none for itself, while its child c reports the
    // sheet.
    EXPECT_EQ(sheet->GetSheet(), nullptr);
}

TEST(VxElementTest, ReparentingRefusesCyclesAndSecondParents) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    auto* outer = new VxElement(&doc);
    auto* inner = new VxElement(&doc);
    ASSERT_TRUE(sheet->AppendUnit(outer));
    ASSERT_TRUE(outer->AppendUnit(inner));
    // The chain is now sheet, outer, inner. Accepting outer below inner would close a loop, and a
    // walk up the parents would never end.
    EXPECT_FALSE(inner->AppendUnit(outer)) << "an ancestor cannot become a child";
    EXPECT_FALSE(inner->AppendUnit(inner)) << "an element cannot contain itself";
    EXPECT_FALSE(sheet->AppendUnit(inner)) << "a unit has one parent";
    VxSheet other(&doc);
    EXPECT_FALSE(sheet->AppendUnit(&other)) << "sheets are never children";
    // Moving a unit: take it out of one element, append it to the other.
    ASSERT_TRUE(outer->RemoveUnit(inner));
    // Removal clears the parent link as well as the child entry; without that the append to the
    // sheet below would be refused as a second parent.
    EXPECT_EQ(inner->Parent(), nullptr);
    EXPECT_EQ(outer->UnitCount(), 0);
    ASSERT_TRUE(sheet->AppendUnit(inner));
    EXPECT_EQ(inner->Parent(), sheet);
    EXPECT_TRUE(inner->IsInside(sheet));
    VxUnit loose(&doc);
    EXPECT_FALSE(sheet->RemoveUnit(&loose)) << "not a child";
}

// The sheet holds "unit1" and "lamp7" throughout, since the units being checked are never
// appended. The free name must come back unchanged.
TEST(VxElementTest, EnsureUniqueNameUsesTypeOrStem) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    sheet->AppendUnit(Box(&doc, 0, 0, 1, 1, u"unit1"));
    sheet->AppendUnit(Box(&doc, 0, 0, 1, 1, u"lamp7"));
    struct Case { const char* name; const char16_t* given; const char16_t* expected; };
    // "LAMP7" collides with "lamp7" because case is ignored; its stem "LAMP" is kept as written
    // and 1 is the lowest free number. The empty name starts from "unit", where 1 is taken, so it
    // becomes "unit2".
    const Case cases[] = {
        {"free name is kept", u"pump", u"pump"},
        {"taken name keeps its stem and gets the lowest number", u"LAMP7", u"LAMP1"},
        {"empty name takes the class name", u"", u"unit2"},
    };
    for (const Case& c : cases) {
        VxUnit* u = Box(&doc, 0, 0, 1, 1, c.given);
        // This may rename the unit but does not make it a child, which is why the loop can delete
        // it afterwards.
        sheet->EnsureUniqueName(u);
        EXPECT_EQ(u->Name(), c.expected) << c.name;
        delete u;
    }
}

// A unit made sure of a free name joins the name index where the name sorts, also when the
// index or the name changed between the check and the joining.
TEST(VxElementTest, AFreeNameFoundBeforeJoiningStaysInOrder) {
    struct Case {
        const char* name;
        const char16_t* checked;
        const char16_t* other;    // a unit that joins in between, if any
        const char16_t* renamed;  // the unit's name when it joins, if it changed
    };
    // Among b, k, n, y the name m sorts at position 2. If l joins first, m belongs at 3; if z
    // joins, it stays at 2; renamed to aa, it belongs at 0. A position remembered from the check
    // would be wrong in the second and fourth cases.
    const Case cases[] = {
        {"joins at once", u"m", nullptr, nullptr},
        {"another joins first at its place", u"m", u"l", nullptr},
        {"another joins first elsewhere", u"m", u"z", nullptr},
        {"renamed before joining", u"m", nullptr, u"aa"},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        VxSheet* sheet = doc.AddSheet(nullptr);
        for (const char16_t* name : {u"b", u"k", u"n", u"y"}) ASSERT_TRUE(sheet->AppendUnit(Box(&doc, 0, 0, 1, 1, name)));
        VxUnit* u = Box(&doc, 0, 0, 1, 1, c.checked);
        sheet->EnsureUniqueName(u);
        EXPECT_EQ(u->Name(), c.checked) << c.name;
        if (c.other != nullptr) {
            ASSERT_TRUE(sheet->AppendUnit(Box(&doc, 0, 0, 1, 1, c.other))) << c.name;
        }
        if (c.renamed != nullptr) u->StoreName(c.renamed);
        ASSERT_TRUE(sheet->AppendUnit(u)) << c.name;
        EXPECT_EQ(sheet->UnitByName(u->Name()), u) << c.name;
        // A name filed out of order can show up as a failed lookup of some other child, so all
        // children are looked up and not just u.
        for (int i = 0; i < sheet->UnitCount(); ++i)
            EXPECT_EQ(sheet->UnitByName(sheet->UnitAt(i)->Name()), sheet->UnitAt(i)) << c.name << " " << i;
    }
}

TEST(VxElementTest, UnitAtPointFindsTheTopmostShownUnit) {
    VxDocument doc(true);
    doc.SetRange({0, 0, 100, 100});
    VxSheet* sheet = doc.AddSheet(nullptr);
    VxUnit* bottom = Box(&doc, 0, 0, 50, 50, u"bottom");
    VxUnit* top = Box(&doc, 20, 20, 40, 40, u"top");
    sheet->AppendUnit(bottom);
    sheet->AppendUnit(top);
    struct Case { const char* name; VxIntPoint p; const VxUnit* except; const VxUnit* expected; };
    // The point (30, 30) lies in both boxes and the unit appended last wins; passing that unit as
    // the exception uncovers the one below. The point (5, 5) lies in the bottom box only.
    const Case cases[] = {
        {"overlap gives the top one", {30, 30}, nullptr, top},
        {"except skips it", {30, 30}, top, bottom},
        {"only the bottom one", {5, 5}, nullptr, bottom},
        {"nothing there", {90, 90}, nullptr, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(sheet->UnitAtPoint(c.p, c.except), c.expected) << c.name;
    top->SetVisibleState(false);
    EXPECT_EQ(sheet->UnitAtPoint({30, 30}, nullptr), bottom) << "hidden units are skipped";
    EXPECT_EQ(sheet->UnitAtPointCom(30, 30, nullptr), bottom);
    // A coordinate that is not a number finds nothing, although (30, 30) itself hits a unit.
    EXPECT_EQ(sheet->UnitAtPointCom(std::nan(""), 30, nullptr), nullptr);
    // The document's own lookup is given no sheet, so one is made active first.
    doc.SetActiveSheet(sheet);
    EXPECT_EQ(doc.UnitAtPointExcept({5, 5}, nullptr), bottom);
}

// The expected frame is the union of the unlocked children: x from 0 to 30 and y from 0 to 40 with
// both, a's box alone once b is locked, and an empty rectangle once both are. The test calls
// Refresh after each lock change, before it reads the bounds.
TEST(VxElementTest, RefreshTakesBoundsFromUnlockedChildren) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    auto* element = new VxElement(&doc);
    sheet->AppendUnit(element);
    VxUnit* a = Box(&doc, 0, 0, 10, 10);
    VxUnit* b = Box(&doc, 20, 5, 30, 40);
    element->AppendUnit(a);
    element->AppendUnit(b);
    element->Refresh();
    VxRect r;
    element->GetBounds(r);
    EXPECT_EQ(r, (VxRect{0, 0, 30, 40}));
    b->SetLockedState(true);
    element->Refresh();
    element->GetBounds(r);
    EXPECT_EQ(r, (VxRect{0, 0, 10, 10}));
    a->SetLockedState(true);
    element->Refresh();
    element->GetBounds(r);
    EXPECT_EQ(r, VxRect{}) << "all children locked";
}

// A unit that is not a child, and null, give kErrNoSuchUnit; a child that is protected or busy
// gives kErrUnitBusy and stays. A successful delete also drops the unit from the selection and
// from the name index.
TEST(VxSheetTest, DeleteUnitChecksAndLeavesNoSelection) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    doc.SetActiveSheet(sheet);
    VxUnit* u = Box(&doc, 0, 0, 1, 1, u"u");
    VxUnit* kept = Box(&doc, 0, 0, 1, 1, u"kept");
    sheet->AppendUnit(u);
    sheet->AppendUnit(kept);
    VxUnit* stranger = Box(&doc, 0, 0, 1, 1);
    EXPECT_EQ(sheet->DeleteUnit(stranger), kErrNoSuchUnit);
    EXPECT_EQ(sheet->DeleteUnit(nullptr), kErrNoSuchUnit);
    delete stranger;
    kept->put_Protect(kProtectNoDelete);
    EXPECT_EQ(sheet->DeleteUnit(kept), kErrUnitBusy);
    // Busy is set before the protection is lifted, so the next refusal can only come from the busy
    // state.
    kept->SetBusy(true);
    kept->put_Protect(0);
    EXPECT_EQ(sheet->DeleteUnit(kept), kErrUnitBusy);
    kept->SetBusy(false);

    sheet->Select(u);
    ASSERT_TRUE(u->IsSelected());
    EXPECT_EQ(sheet->DeleteUnit(u), 0);
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_TRUE(sheet->Selection().empty());
    EXPECT_EQ(sheet->UnitByName(u"u"), nullptr);
    // One undo step puts it back at its place, by name and in z-order.
    ASSERT_EQ(doc.Undo(), 0);
    // The restored unit is found by place and name; the old pointer u is not used after the
    // delete.
    ASSERT_EQ(sheet->UnitCount(), 2);
    EXPECT_EQ(sheet->UnitAt(0)->Name(), u"u");
    EXPECT_EQ(sheet->UnitByName(u"U"), sheet->UnitAt(0));
}

TEST(VxSheetTest, SetLinkNeedsTwoChildrenAndUndoesInOneStep) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    doc.SetActiveSheet(sheet);
    VxUnit* a = Box(&doc, 0, 0, 1, 1, u"a");
    VxUnit* b = Box(&doc, 5, 5, 6, 6, u"b");
    sheet->AppendUnit(a);
    sheet->AppendUnit(b);
    VxUnit outsider(&doc);
    // The outsider belongs to the same document but is not a child of this sheet, and that is
    // enough to refuse the link.
    EXPECT_EQ(sheet->SetLink(a, &outsider, u"center", u"center"), kErrNoSuchUnit);
    // An unknown foot name does not fail the call. The link is made, with foot index -1 on b's
    // side, while "center" resolves to index 0 on a's side.
    EXPECT_EQ(sheet->SetLink(a, b, u"center", u"nofoot"), 0);
    ASSERT_EQ(a->LinkCount(), 1);
    EXPECT_EQ(a->LinkedUnit(0), b);
    EXPECT_EQ(a->LinkFoot(0), 0);
    EXPECT_EQ(b->LinkFoot(0), -1);
    std::u16string foot;
    EXPECT_EQ(a->get_LinkFoots(0, foot), 0);
    EXPECT_EQ(foot, u"center");
    // One undo clears both sides; a link left on just one unit would point at a partner that does
    // not know it.
    doc.Undo();
    EXPECT_EQ(a->LinkCount(), 0);
    EXPECT_EQ(b->LinkCount(), 0);
    // Deleting a linked unit unlinks its partner; undo links both again.
    sheet->SetLink(a, b, u"center", u"center");
    ASSERT_EQ(sheet->DeleteUnit(b), 0);
    EXPECT_EQ(a->LinkCount(), 0);
    doc.Undo();
    ASSERT_EQ(a->LinkCount(), 1);
    // Looked up again by name, because the link on a must lead to the unit that is in the sheet
    // after the undo.
    VxUnit* back = sheet->UnitByName(u"b");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->LinkCount(), 1);
    EXPECT_EQ(a->LinkedUnit(0), back);
}

TEST(VxUnitListTest, GetBoundsUnitesRotatedBoundsInParentCoordinates) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    VxUnit* a = Box(&doc, 0, 0, 10, 4);
    VxUnit* b = Box(&doc, 20, 20, 30, 30);
    sheet->AppendUnit(a);
    sheet->AppendUnit(b);
    // a turned a quarter about its left-top corner: it now covers x -4..0, y 0..10.
    VxChange turn(a, kChangeAngle, 0, 90);
    a->ApplyChange(turn);
    // The turn sends the corner (10, 4) to (-4, 10). Together with b, which ends at (30, 30), that
    // gives -4, 0, 30, 30; with a's unrotated box the left edge would be 0.
    EXPECT_EQ(sheet->Units().GetBounds(), (VxRect{-4, 0, 30, 30}));
    VxUnitList empty(&doc, 1);
    EXPECT_EQ(empty.GetBounds(), VxRect{});
}

TEST(VxElementTest, ElementTouchesARectangleOnlyThroughAChild) {
    VxDocument doc(true);
    doc.SetRange({0, 0, 200, 200});
    VxSheet* sheet = doc.AddSheet(nullptr);
    auto* element = new VxElement(&doc);
    sheet->AppendUnit(element);
    element->AppendUnit(Box(&doc, 0, 0, 10, 10, u"a"));
    element->AppendUnit(Box(&doc, 90, 90, 100, 100, u"b"));
    // Refresh spans the frame over both children, 0 to 100 each way, which leaves the gap between
    // them that the second case probes.
    element->Refresh();
    auto* dot = new VxElement(&doc);
    sheet->AppendUnit(dot);
    dot->SetRect(150, 150, 150, 150);
    struct Case { const char* name; VxElement* unit; VxIntRect rect; bool expected; };
    // A rectangle has to meet a child, so 40..60 misses although it lies inside the frame. An
    // element with no children and no size still counts as touched when the rectangle covers its
    // point at (150, 150).
    const Case cases[] = {
        {"on a child", element, {5, 5, 8, 8}, true},
        {"inside the frame between the children", element, {40, 40, 60, 60}, false},
        {"outside the frame", element, {120, 120, 130, 130}, false},
        {"zero-size element under the rectangle", dot, {145, 145, 155, 155}, true},
        {"zero-size element away from it", dot, {10, 10, 20, 20}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit->IntersectsRects(&c.rect, 1), c.expected) << c.name;
        // Starts as the opposite of the expected answer, so a call that leaves the result
        // unwritten fails the check.
        bool touches = !c.expected;
        EXPECT_EQ(c.unit->Touches(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, touches), 0);
        EXPECT_EQ(touches, c.expected) << c.name << " (sheet rectangle)";
    }
    const VxIntRect two[] = {{40, 40, 60, 60}, {95, 95, 96, 96}};
    EXPECT_TRUE(element->IntersectsRects(two, 2)) << "the second rectangle meets a child";
    // With a count of 0 the array is not consulted, even though its second rectangle would match.
    EXPECT_FALSE(element->IntersectsRects(two, 0));
}

TEST(VxElementTest, CombinedMeansNoMembersOfItsOwn) {
    // Reaches the member table the script layer fills.
    struct Element : VxElement {
        using VxElement::VxElement;
        void AddMember(const char16_t* name, int32_t type, bool stored) {
            // The table is created with the first member, so the case without members tests a null
            // table and not an empty one.
            if (memberTable_ == nullptr) memberTable_ = new VxOwnedList(1, true);
            int32_t zero = 0;
            memberTable_->Add(new VxScriptValue(name, &zero, type, false, false, stored));
        }
    };
    struct Member { int32_t type; bool stored; };
    struct Case { const char* name; std::vector<Member> members; bool combined; };
    // Stored values alone leave the element combined. In each of the last three cases one member
    // with stored false, be it a function, a property or a variable, is enough to end that, even
    // next to a stored value.
    const Case cases[] = {
        {"no member table", {}, true},
        {"stored values only", {{kVxString, true}, {kVxString, true}}, true},
        {"a function", {{kVxString, true}, {kVxFunction, false}}, false},
        {"a property", {{kVxProperty, false}}, false},
        {"a variable of its own script", {{kVxString, true}, {kVxInt, false}}, false},
    };
    for (const Case& c : cases) {
        Element e(nullptr);
        int n = 0;
        // No case has more than two members, so these two names keep them distinct.
        for (const Member& m : c.members) e.AddMember(n++ == 0 ? u"m0" : u"m1", m.type, m.stored);
        EXPECT_EQ(e.IsCombined(), c.combined) << c.name;
    }
}
