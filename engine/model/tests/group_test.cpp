// Groups: naming, bounds and moves as one undo step, sorting, the selection group's
// selected flags, deleting a group's units (protected units stop it) and groups in files.
#include <gtest/gtest.h>

#include <map>

#include "engine/control/vx_errors.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace vx {
namespace {

// Box inserts the unit first and names it afterwards, so RenameChild has to tell the sheet about
// the name before a lookup can rely on it. Boxes leave no undo step: BoundsAndMoveAsOneStep counts
// on CanUndo() being false after making two of them.
class GroupTest : public testing::SheetFixture {
protected:
    VxUnit* Box(const char16_t* name, double l, double t, double r, double b) {
        auto* u = Insert(new VxUnit(&doc));
        u->StoreName(name);
        sheet->RenameChild(u);
        u->SetRect(l, t, r, b);
        return u;
    }
};

TEST_F(GroupTest, NewGroupsTakeTheSmallestFreeNumber) {
    VxGroupList groups(&doc, sheet);
    EXPECT_EQ(groups.AddGroup({}), 0);
    EXPECT_EQ(groups.AddGroup({}), 1);
    EXPECT_EQ(groups.AddGroup({}), 2);
    EXPECT_EQ(groups.At(2)->Name(), u"group3");
    // Deleting index 1 moves group3 down to that index. The next group is therefore appended at
    // index 2, but takes the freed number and is called group2.
    EXPECT_EQ(groups.DeleteGroup(groups.At(1)), 0);
    groups.AddGroup({});
    EXPECT_EQ(groups.At(2)->Name(), u"group2");
    // Names are compared without regard to case, so GROUP3 collides with group3.
    EXPECT_FALSE(groups.At(0)->SetName(u"GROUP3")) << "a taken name is ignored";
    EXPECT_EQ(groups.At(0)->Name(), u"group1");
    EXPECT_EQ(groups.GroupByName(u"Group2"), groups.At(2));
    for (const char16_t* claimed : {u"bounds", u"NAME", u"groups", u"link", u""})
        EXPECT_FALSE(groups.At(0)->SetName(claimed)) << "a name the sheet's attributes use is ignored";
    EXPECT_TRUE(groups.At(0)->SetName(u"pumps"));
    EXPECT_EQ(groups.At(0)->Name(), u"pumps");

    // Belonging to the same sheet is not enough: a group that was never put in this list is
    // refused.
    VxGroup foreign(&doc, sheet);
    EXPECT_EQ(groups.DeleteGroup(&foreign), kErrNoUnitInGroup);
}

TEST_F(GroupTest, BoundsAndMoveAsOneStep) {
    VxUnit* a = Box(u"a", 10, 10, 20, 20);
    VxUnit* b = Box(u"b", 30, 5, 40, 15);
    VxGroup group(&doc, sheet);
    // The start value of -1 shows that the getter really writes the zero.
    double w = -1;
    group.get_Width(w);
    EXPECT_EQ(w, 0) << "an empty group has zero bounds";
    EXPECT_EQ(group.MoveTo(100, 100), 0);
    EXPECT_FALSE(doc.CanUndo()) << "moving an empty group moves nothing";

    group.Add(a);
    group.Add(b);
    double left = 0, top = 0;
    group.get_Left(left);
    group.get_Top(top);
    group.get_Width(w);
    // The bounds are the union of the members: left is min(10, 30), top is min(10, 5) and the
    // width is 40 - 10 = 30.
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(w, 30);
    // All members shift by the same amount, here by -10 and -5, so a reaches the left edge and b
    // the top one while their distance stays.
    group.MoveTo(0, 0);
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(b->Top(), 0);
    group.put_Left(50);
    EXPECT_EQ(a->Left(), 50);
    // The first undo takes back put_Left, the second MoveTo, and each restores both members at
    // once.
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(a->Left(), 10) << "each move is one undo step";
    EXPECT_EQ(b->Top(), 5);

    VxUnit* out = nullptr;
    // Index 2 is one past the last member; the output pointer stays null.
    EXPECT_EQ(group.GetUnitAt(2, out), kErrIndexOutOfRange);
    EXPECT_EQ(out, nullptr);
}

TEST_F(GroupTest, SortOrders) {
    VxUnit* a = Box(u"a", 30, 0, 31, 1);
    VxUnit* b = Box(u"b", 10, 20, 11, 21);
    VxUnit* c = Box(u"c", 20, 10, 21, 11);
    struct Case {
        int mode;
        std::vector<VxUnit*> expected;
    };
    // Mode 0 orders by left edge (10, 20, 30) and mode 1 by top edge (0, 10, 20). Mode 2 gives a,
    // b, c, which is the order of the names and also the order in which the units were added.
    const Case cases[] = {{0, {b, c, a}}, {1, {a, c, b}}, {2, {a, b, c}}};
    for (const Case& k : cases) {
        // A new group per case makes each sort start from the order a, b, c and not from the
        // result of the last one.
        VxGroup group(&doc, sheet);
        for (VxUnit* u : {a, b, c}) group.Add(u);
        group.Sort(k.mode);
        EXPECT_EQ(group.Members(), k.expected) << "mode " << k.mode;
    }
}

TEST_F(GroupTest, SelectionKeepsFlagsInStep) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    VxSelectionGroup selection(&doc, sheet);
    selection.Add(a);
    selection.Add(b);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(selection.IsSelected());
    // Removing a makes b the member at index 0, so the same call below removes b.
    selection.RemoveAt(0);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(selection.IsSelected());
    selection.RemoveAt(0);
    EXPECT_FALSE(selection.IsSelected()) << "the last member leaving unselects the group";
    selection.Add(a);
    selection.Clear();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(selection.IsSelected());
}

TEST_F(GroupTest, DeletingUnitsStopsAtAProtectedOne) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* keep = Box(u"keep", 0, 0, 1, 1);
    keep->put_Protect(kProtectNoDelete);
    VxGroupList groups(&doc, sheet);
    groups.AddGroup({a, keep});
    // Units are deleted in member order: a goes first, then keep refuses and ends the run. What
    // was deleted before stays deleted, and the group survives with the units that are left.
    EXPECT_EQ(groups.DeleteGroup(groups.At(0)), kErrUnitBusy);
    EXPECT_EQ(sheet->IndexOfUnit(a), -1);
    EXPECT_GE(sheet->IndexOfUnit(keep), 0);
    EXPECT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.At(0)->GetUnitCount(), 1);
}

TEST_F(GroupTest, GroupsInFiles) {
    Box(u"a", 0, 0, 1, 1);
    Box(u"b", 0, 0, 1, 1);
    // The map plays the part of the stored values, with a null result for a name it lacks. Of the
    // four names asked for, g2 falls away as a whole although b exists, and "missing" has no
    // value; an empty value still makes a valid group without members.
    std::map<std::u16string, std::u16string> stored = {
        {u"g1", u"a,b"}, {u"g2", u"b,renamed"}, {u"empty", u""}};
    VxGroupList groups(&doc, sheet);
    groups.Load(u"g1,g2,empty,missing", [&](std::u16string_view name) -> const std::u16string* {
        auto it = stored.find(std::u16string(name));
        return it == stored.end() ? nullptr : &it->second;
    });
    ASSERT_EQ(groups.Count(), 2) << "a group naming a unit the sheet lacks is dropped";
    EXPECT_EQ(groups.NamesText(), u"g1,empty");
    EXPECT_EQ(VxGroupList::MembersText(*groups.At(0)), u"a,b");
    EXPECT_EQ(groups.At(1)->GetUnitCount(), 0);
}

TEST_F(GroupTest, SheetGroupsAndSelectionForgetRemovedUnits) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    EXPECT_EQ(sheet->AddGroup({a, b}), 0);
    EXPECT_EQ(sheet->AddGroup({b}), 1);
    sheet->Select(b);
    EXPECT_TRUE(sheet->SelectionGroup()->IsSelected());
    // Deleting the unit empties group2 but does not remove it, so group indexes stay as they were.
    ASSERT_EQ(sheet->DeleteUnit(b), 0);
    EXPECT_EQ(sheet->GroupByName(u"GROUP1")->Members(), std::vector<VxUnit*>{a});
    EXPECT_EQ(sheet->GroupByName(u"group2")->GetUnitCount(), 0);
    EXPECT_TRUE(sheet->Selection().empty());
    EXPECT_FALSE(sheet->SelectionGroup()->IsSelected()) << "an empty selection is not selected";
}

// However a unit entered the groups (twice in one group, in several groups, taken out of
// one by index and put in again, in the groups of another sheet later), leaving the sheet
// or being destroyed takes it out of every group; a unit in no group leaves them as they are.
TEST_F(GroupTest, UnitsLeaveEveryGroupHoweverTheyEnteredThem) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    VxUnit* c = Box(u"c", 0, 0, 1, 1);
    // A unit named twice is held twice, so a single removal must not be taken as the unit having
    // left the group.
    ASSERT_EQ(sheet->AddGroup({a, b, a}), 0);
    ASSERT_EQ(sheet->AddGroup({a}), 1);
    VxGroup* g1 = sheet->GroupAt(0);
    VxGroup* g2 = sheet->GroupAt(1);
    // This drops the first a of a, b, a and leaves b, a. The sheet must still know that a is in g1
    // when it is removed below.
    g1->RemoveAt(0);
    g2->RemoveAt(0);
    g2->Add(a);
    // RemoveUnit takes the unit off the sheet without destroying it; c is used again further down.
    EXPECT_TRUE(sheet->RemoveUnit(c));
    EXPECT_EQ(g1->Members(), (std::vector<VxUnit*>{b, a}));
    EXPECT_EQ(g2->Members(), std::vector<VxUnit*>{a});
    EXPECT_TRUE(sheet->RemoveUnit(a));
    EXPECT_EQ(g1->Members(), std::vector<VxUnit*>{b});
    EXPECT_EQ(g2->GetUnitCount(), 0);

    // Back on the sheet and into a new group; then gone for good.
    ASSERT_TRUE(sheet->AppendUnit(a));
    ASSERT_EQ(sheet->AddGroup({a, c}), 2) << "c is no child and stays out";
    VxGroup* g3 = sheet->GroupAt(2);
    EXPECT_EQ(g3->Members(), std::vector<VxUnit*>{a});
    // The unit is destroyed while it is still a child, so its destruction has to clear it from g3;
    // otherwise the group would keep a dangling pointer.
    delete a;
    EXPECT_EQ(g3->GetUnitCount(), 0);

    // Into a group of another sheet after leaving this one.
    EXPECT_TRUE(sheet->RemoveUnit(b));
    EXPECT_EQ(g1->GetUnitCount(), 0);
    VxSheet other(&doc);
    ASSERT_TRUE(other.AppendUnit(b));
    ASSERT_TRUE(other.AppendUnit(c));
    ASSERT_EQ(other.AddGroup({b, c}), 0);
    // By now b has been in groups of two sheets, and its destruction must reach the group of the
    // sheet it is on.
    delete b;
    EXPECT_EQ(other.GroupAt(0)->Members(), std::vector<VxUnit*>{c});
}

// Children given up all at once come out in z-order, out of the selection, the groups and
// the name index, and can join a sheet again; a unit destroyed later touches no group.
TEST_F(GroupTest, ReleasedChildrenLeaveSelectionGroupsAndNames) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    VxUnit* c = Box(u"c", 0, 0, 1, 1);
    ASSERT_EQ(sheet->AddGroup({a, b, a}), 0);
    sheet->Select(b);
    sheet->Select(c);
    // The released units are still alive but have no parent, so the caller has to put them on a
    // sheet or delete them.
    const std::vector<VxUnit*> released = sheet->ReleaseChildren();
    EXPECT_EQ(released, (std::vector<VxUnit*>{a, b, c}));
    EXPECT_EQ(sheet->UnitCount(), 0);
    EXPECT_TRUE(sheet->Selection().empty());
    EXPECT_EQ(sheet->GroupAt(0), nullptr) << "the groups went with their units";
    EXPECT_EQ(sheet->UnitByName(u"a"), nullptr);
    for (VxUnit* u : released) {
        EXPECT_EQ(u->Parent(), nullptr);
        EXPECT_FALSE(u->IsSelected());
    }
    VxSheet other(&doc);
    ASSERT_TRUE(other.AppendUnit(a));
    ASSERT_TRUE(other.AppendUnit(b));
    ASSERT_EQ(other.AddGroup({b}), 0);
    // This unit was in a group of the first sheet, which is gone. Deleting it must neither reach
    // for that group nor disturb the one on the other sheet.
    delete a;
    EXPECT_EQ(other.GroupAt(0)->Members(), std::vector<VxUnit*>{b});
    ASSERT_TRUE(sheet->AppendUnit(c));
    // Joining a sheet again restores the entry in the name index, which ignores case.
    EXPECT_EQ(sheet->UnitByName(u"C"), c);
    EXPECT_TRUE(sheet->ReleaseChildren() == std::vector<VxUnit*>{c});
    EXPECT_TRUE(sheet->ReleaseChildren().empty());
    // After the last release c has no parent, so the test deletes it itself.
    delete c;
}

// Units selected together are selected as one by one: children only, each once, in the
// order given after those selected before.
TEST_F(GroupTest, SelectingUnitsTogetherSkipsStrangersAndRepeats) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    VxUnit* c = Box(u"c", 0, 0, 1, 1);
    VxUnit stranger(&doc);
    sheet->Select(b);
    // The list holds a null, a unit that is no child, the already selected b, and c twice. What
    // remains is c and a, appended after b.
    sheet->SelectUnits({c, nullptr, b, &stranger, a, c});
    EXPECT_EQ(sheet->Selection(), (std::vector<VxUnit*>{b, c, a}));
    for (VxUnit* u : {a, b, c}) EXPECT_TRUE(u->IsSelected());
    EXPECT_FALSE(stranger.IsSelected());
    EXPECT_TRUE(sheet->SelectionGroup()->IsSelected());
    sheet->ClearSelection();
    sheet->SelectUnits({});
    EXPECT_TRUE(sheet->Selection().empty());
}

TEST_F(GroupTest, ReplacingASheetsContentReplacesItsGroups) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    sheet->AddGroup({a});
    VxSheet source(&doc);
    auto* b = new VxUnit(&doc);
    b->StoreName(u"b");
    source.AppendUnit(b);
    source.AddGroup({b});
    // Units and groups are replaced together. The group is compared with the unit this sheet finds
    // under the name b, so it must hold the sheet's own child and not one that lives elsewhere.
    ASSERT_EQ(sheet->Assign(source), 0);
    ASSERT_EQ(sheet->GetGroupCount(), 1) << "no group is left holding the units that went";
    EXPECT_EQ(sheet->GroupAt(0)->Members(), std::vector<VxUnit*>{sheet->UnitByName(u"b")});
}

TEST_F(GroupTest, DeletingTheSelectionDeletesTheSelectedUnits) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* keep = Box(u"keep", 0, 0, 1, 1);
    VxUnit* c = Box(u"c", 0, 0, 1, 1);
    keep->put_Protect(kProtectNoDelete);
    sheet->Select(a);
    sheet->Select(keep);
    sheet->Select(c);
    // The selection group is not in the group list but is accepted by DeleteGroup all the same.
    // Its units are deleted in the order they were selected, so a is gone before keep stops the
    // run.
    EXPECT_EQ(sheet->DeleteGroup(sheet->SelectionGroup()), kErrUnitBusy);
    EXPECT_EQ(sheet->IndexOfUnit(a), -1);
    EXPECT_GE(sheet->IndexOfUnit(keep), 0);
    EXPECT_GE(sheet->IndexOfUnit(c), 0) << "deleting stops at the protected unit";
    doc.Undo();
    EXPECT_GE(sheet->IndexOfUnit(a), 0);
    // An unlisted group other than the selection group is still refused.
    VxGroup foreign(&doc, sheet);
    EXPECT_EQ(sheet->DeleteGroup(&foreign), kErrNoUnitInGroup);
}

TEST_F(GroupTest, SheetGroupsTravelInBothFileForms) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    // The order b, a differs from the order on the sheet, so the check below would notice members
    // that were written in z-order.
    sheet->AddGroup({b, a});
    sheet->AddGroup({});
    VxXmlNode node(u"sheet");
    sheet->WriteXml(node);
    VxStringBuffer buffer;
    sheet->WriteBinary(buffer);

    VxDocument other(true);
    VxSheet* fromXml = other.AddSheet(u"x");
    ASSERT_EQ(fromXml->LoadFromXml(node), 0);
    VxSheet* fromBinary = other.AddSheet(u"y");
    VxBinaryCursor cursor(buffer.Text());
    ASSERT_EQ(fromBinary->ReadBinary(cursor), 0);
    for (VxSheet* s : {fromXml, fromBinary}) {
        ASSERT_EQ(s->GetGroupCount(), 2);
        EXPECT_EQ(VxGroupList::MembersText(*s->GroupByName(u"group1")), u"b,a");
        EXPECT_EQ(s->GroupAt(1)->GetUnitCount(), 0);
        // A sheet may have no property store at all; if it has one, Find gives a negative index
        // for a key that is absent.
        EXPECT_TRUE(s->PropertyStore() == nullptr || s->PropertyStore()->Find(u"groups") < 0)
            << "the group values are taken out of the stored values";
    }
}

TEST_F(GroupTest, GroupNodesOfOldDocuments) {
    struct Case {
        const char* name;
        const char16_t* attribute;
        const char16_t* members;
        int rc;
    };
    const Case cases[] = {
        {"members read before", u"name", u"a,b", 0},
        {"a name that is no child", u"name", u"a,zz", kErrUnitName},
        {"no name attribute", u"title", u"a", kErrGroupDeclare},
    };
    for (const Case& c : cases) {
        VxDocument old(true);
        // The version is set before loading, as the sheet reads its nodes on behalf of this
        // document.
        old.SetVersion(722);
        VxXmlNode node(u"sheet");
        node.AddChild(u"rect")->AddStringAttr(u"name", u"a");
        node.AddChild(u"rect")->AddStringAttr(u"name", u"b");
        // The group node comes after the rect nodes, so both units exist by the time its member
        // list is resolved by name.
        node.AddChild(u"group", c.members)->AddStringAttr(c.attribute, u"g");
        VxSheet* s = old.AddSheet(u"s");
        EXPECT_EQ(s->LoadFromXml(node), c.rc) << c.name;
        // The failing rows check the return code alone; their group is not looked up.
        if (c.rc == 0) {
            EXPECT_EQ(VxGroupList::MembersText(*s->GroupByName(u"g")), u"a,b") << c.name;
        }
    }
}

}  // namespace
}  // namespace vx
