// Changes that reach several units: a selection broadcast, element rotation and
// visibility with their script events, mirroring, and focus order.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "doc_fixture.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"

using namespace vx;
using vx::testing::DocFixture;

namespace {

// Stands in for the selection group: a class-0 group that enumerates its members.
struct MemberGroup : VxUnit {
    std::vector<VxUnit*> members;
    explicit MemberGroup(VxDocument* d) : VxUnit(d) { isGroup_ = true; }
    // The position is the caller's cursor: it starts at 0 and moves on by one with each member
    // returned. Out of range, below zero included, the result is null and the cursor stays, so an
    // empty group ends at once.
    VxUnit* NextChild(int& position) const override {
        if (position < 0 || position >= static_cast<int>(members.size())) return nullptr;
        return members[static_cast<size_t>(position++)];
    }
};

// Events in the order they ran, as name and event joined by a colon. Global because the hooks are
// free functions without access to the fixture.
std::vector<std::u16string> g_events;
VxElement* g_moveAgain = nullptr;

// The entry is added before the nested move, so a handler entered twice would show up as a second
// entry.
int RecordEvent(VxUnit* unit, std::u16string_view event) {
    g_events.push_back(unit->Name() + u":" + std::u16string(event));
    // A move handler that moves its element again must not run a second time.
    if (event == u"onmove" && g_moveAgain == unit) unit->MoveBy(1, 0);
    return 0;
}
// With this installed an element counts as having its own resize handler, so tests that expect the
// engine to scale children install ScriptedOnly instead.
bool HasAnyHandler(const VxUnit*, std::u16string_view) { return true; }

class ElementChangesTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        ScriptHooks().runEvent = &RecordEvent;
        ScriptHooks().hasHandler = &HasAnyHandler;
        g_events.clear();
    }
    void TearDown() override {
        ScriptHooks() = VxScriptHooks{};
        g_moveAgain = nullptr;
        DocFixture::TearDown();
    }
    VxElement* AddElement(const char16_t* name) {
        auto* e = new VxElement(&doc);
        e->StoreName(name);
        VxChange insert(sheet, kChangeInsertUnit);
        insert.unitArg = e;
        doc.NotifyChange(insert);
        return e;
    }
    // A part on the sheet made of rectangles with these bounds.
    VxElement* AddPart(const char16_t* name, std::initializer_list<VxRect> children) {
        VxElement* e = AddElement(name);
        for (const VxRect& r : children) {
            auto* shape = new VxShape(&doc);
            shape->SetType(u"rect");
            shape->SetRect(r.left, r.top, r.right, r.bottom);
            e->AppendUnit(shape);
        }
        // No bounds are set on the element itself, so Refresh has to follow the last child: the
        // tests count on a frame that encloses the children, 0 to 20 for rectangles at 0 to 10 and
        // 10 to 20.
        e->Refresh();
        return e;
    }
};

}  // namespace

TEST_F(ElementChangesTest, SelectionBroadcastIsOneStepLastMemberFirst) {
    VxUnit* a = AddBox(0, 0, 1, 1);
    VxUnit* b = AddBox(0, 0, 1, 1);
    VxUnit* c = AddBox(0, 0, 1, 1);
    c->put_Alpha(30);  // already at the value sent below
    // Drops the records made while building the boxes and setting c's alpha, so the count below
    // starts from an empty stack.
    doc.UndoBuffer()->Reset();
    MemberGroup selection(&doc);
    selection.members = {a, b, c};
    EXPECT_TRUE(doc.NotifyChange(VxChange(&selection, kChangeAlpha, 30)));
    const VxUndoStack& stack = doc.UndoBuffer()->UndoStack();
    ASSERT_EQ(stack.Count(), 4) << "begin, one record per member that changed, end";
    // Index 0 is the begin record. The members are walked from the end: c already has the value
    // and yields no record, then come b and a.
    EXPECT_EQ(stack.At(1)->unit, b);
    EXPECT_EQ(stack.At(2)->unit, a);
    doc.Undo();
    EXPECT_EQ(a->Alpha(), 100);
    EXPECT_EQ(b->Alpha(), 100);
    EXPECT_EQ(c->Alpha(), 30);
}

TEST_F(ElementChangesTest, RotatingAnElementTurnsItsChildrenWithIt) {
    VxElement* e = AddElement(u"group");
    auto* child = new VxUnit(&doc);
    child->SetRect(10, 0, 20, 10);
    e->AppendUnit(child);
    e->put_Angle(90);
    // The corner (20, 0) turned by 90 degrees about (0, 0) lands on (0, 20). LocalToSheet
    // overwrites its argument, so the point is set afresh before the second call.
    VxPoint p{20, 0};
    child->LocalToSheet(p);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 20, 1e-9);
    doc.Undo();
    p = {20, 0};
    child->LocalToSheet(p);
    EXPECT_NEAR(p.x, 20, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST_F(ElementChangesTest, VisibilityRunsShowAndHideEventsOfNestedElements) {
    // With ShowInVisible on (the default) hidden units stay drawn in design mode and so
    // are never hidden from view; the events follow what the view shows.
    const bool savedShowInVisible = SystemParams().showInVisible;
    SystemParams().showInVisible = false;
    VxElement* outer = AddElement(u"outer");
    auto* inner = new VxElement(&doc);
    inner->StoreName(u"inner");
    outer->AppendUnit(inner);
    g_events.clear();
    outer->put_Visible(0);
    EXPECT_EQ(g_events, (std::vector<std::u16string>{u"inner:onhide", u"outer:onhide"}));
    g_events.clear();
    outer->put_Visible(0);
    EXPECT_TRUE(g_events.empty()) << "no change, no event";
    // One undo reaches the first put_Visible, so the second, which changed nothing, left no step
    // of its own.
    doc.Undo();
    EXPECT_EQ(g_events, (std::vector<std::u16string>{u"inner:onshow", u"outer:onshow"}));
    EXPECT_TRUE(outer->IsVisible());
    // TearDown does not restore this setting. The checks above are EXPECTs, which carry on after a
    // failure, so a failed one does not skip this line.
    SystemParams().showInVisible = savedShowInVisible;
}

TEST_F(ElementChangesTest, MoveEventDoesNotReenter) {
    VxElement* e = AddElement(u"mover");
    g_moveAgain = e;
    g_events.clear();
    // 2 from this call and 1 from the handler give the 3 checked below; the inner move runs no
    // second event.
    e->MoveBy(2, 0);
    EXPECT_EQ(g_events, (std::vector<std::u16string>{u"mover:onmove"}));
    EXPECT_DOUBLE_EQ(e->XOrigin(), 3) << "the handler's own move still happened";
}

TEST_F(ElementChangesTest, MirrorIsUndoneByMirroringAgain) {
    VxUnit* u = AddBox(0, 0, 10, 4);
    doc.UndoBuffer()->Reset();
    struct Case { const char* name; int mode; VxRect expected; };
    // Mirroring across x = 20 maps x to 40 - x, so the edges 0 and 10 become 40 and 30, and the
    // bounds are ordered again with left at 30. Across y = 10, y becomes 20 - y: 0 and 4 turn into
    // 20 and 16. Mode 3 does both.
    const Case cases[] = {
        {"across x = 20", 1, {30, 0, 40, 4}},
        {"across y = 10", 2, {0, 16, 10, 20}},
        {"through (20, 10)", 3, {30, 16, 40, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(doc.NotifyChange(VxChange(u, kChangeMirror, c.mode, 20, 10))) << c.name;
        VxRect r;
        u->GetBounds(r);
        EXPECT_NEAR(r.left, c.expected.left, 1e-9) << c.name;
        EXPECT_NEAR(r.top, c.expected.top, 1e-9) << c.name;
        EXPECT_NEAR(r.right, c.expected.right, 1e-9) << c.name;
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-9) << c.name;
        doc.Undo();
        u->GetBounds(r);
        EXPECT_NEAR(r.left, 0, 1e-9) << c.name << " undone";
        EXPECT_NEAR(r.bottom, 4, 1e-9) << c.name << " undone";
    }
    u->put_Protect(kProtectNoMirror);
    EXPECT_FALSE(doc.NotifyChange(VxChange(u, kChangeMirror, 1, 20, 10)));
}

TEST_F(ElementChangesTest, FocusOrderWrapsOverShownUnlockedUnits) {
    VxUnit* a = AddBox(0, 0, 1, 1);
    VxUnit* b = AddBox(0, 0, 1, 1);
    VxUnit* c = AddBox(0, 0, 1, 1);
    // The order is a, b, c as added; with b locked, focus passes between a and c and wraps at both
    // ends.
    b->SetLockedState(true);
    struct Case { const char* name; VxUnit* from; bool forward; VxUnit* expected; };
    const Case cases[] = {
        {"first from none", nullptr, true, a},
        {"last from none backwards", nullptr, false, c},
        {"skips the locked one", a, true, c},
        {"wraps forward", c, true, a},
        {"wraps backward", a, false, c},
    };
    for (const Case& t : cases) EXPECT_EQ(doc.NextFocusUnit(t.from, t.forward), t.expected) << t.name;
}

TEST_F(ElementChangesTest, ResetEmptiesTheDocumentSilently) {
    AddBox(0, 0, 1, 1);
    doc.SetZoom(3);
    vx::testing::Notes().clear();
    doc.Reset();
    EXPECT_TRUE(vx::testing::Notes().empty());
    EXPECT_EQ(doc.GetSheetCount(), 0);
    EXPECT_EQ(doc.ActiveSheet(), nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_DOUBLE_EQ(doc.Zoom(), 1);
    EXPECT_EQ(doc.Tool(), kVxDefaultTool);
    EXPECT_FALSE(doc.SetZoom(0));
    EXPECT_FALSE(doc.SetZoom(std::numeric_limits<double>::infinity()));
    // Reset removed the sheet this pointer named; null keeps later code from using a stale one.
    sheet = nullptr;
}

TEST_F(ElementChangesTest, SheetsAreActivatedAndDeleted) {
    VxSheet* second = doc.AddSheet(u"second");
    sheet->MoveBy(0, 0);
    AddBox(0, 0, 1, 1);
    ASSERT_TRUE(doc.CanUndo());
    // Cleared first, so the modified flag checked below comes from the switch of sheets.
    doc.ClearModified();
    vx::testing::Notes().clear();
    doc.SetActiveSheetIndex(1);
    EXPECT_EQ(doc.ActiveSheet(), second);
    EXPECT_FALSE(doc.CanUndo()) << "the history belongs to the active sheet";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(vx::testing::CountNotes(kNotifySheetChange), 1);
    doc.SetActiveSheetIndex(1);
    EXPECT_EQ(vx::testing::CountNotes(kNotifySheetChange), 1) << "already active";

    struct Case { const char* name; int index; int result; };
    const Case cases[] = {{"negative", -1, kErrIndexOutOfRange}, {"past the end", 2, kErrIndexOutOfRange}};
    for (const Case& c : cases) EXPECT_EQ(doc.DeleteSheetAt(c.index), c.result) << c.name;
    // Constructed with this document but never added to it, so it is not found among the sheets.
    VxSheet stranger(&doc);
    EXPECT_EQ(doc.DeleteSheet(&stranger), kErrNoSuchSheet);
    second->SetBusy(true);
    EXPECT_EQ(doc.DeleteSheet(second), kErrUnitBusy);
    second->SetBusy(false);
    // Deleting the active last sheet activates the one before it.
    EXPECT_EQ(doc.DeleteSheet(second), 0);
    EXPECT_EQ(doc.ActiveSheet(), sheet);
    EXPECT_EQ(doc.GetSheetCount(), 1);
    // Deleting the only sheet leaves a new, empty one active.
    EXPECT_EQ(doc.DeleteSheetAt(0), 0);
    ASSERT_EQ(doc.GetSheetCount(), 1);
    EXPECT_EQ(doc.ActiveSheet(), doc.GetSheet(0));
    EXPECT_EQ(doc.ActiveSheet()->UnitCount(), 0);
    // The fixture's sheet was deleted as index 0, so the pointer is moved to the replacement.
    sheet = doc.ActiveSheet();
    // While loading only the index is kept.
    doc.SetLoaded(false);
    // 7 is far beyond the single sheet, yet it is kept as the pending index and the active sheet
    // stays as it is.
    doc.SetActiveSheetIndex(7);
    EXPECT_EQ(doc.PendingSheetIndex(), 7);
    EXPECT_EQ(doc.ActiveSheet(), sheet);
    doc.SetLoaded(true);
}

TEST_F(ElementChangesTest, TableBordersSetOuterAndInnerSidesAsOneStep) {
    auto cell = [&](double l, double t, double r, double b) {
        auto* text = new VxText(&doc);
        text->SetRect(l, t, r, b);
        VxChange insert(sheet, kChangeInsertUnit);
        insert.unitArg = text;
        doc.NotifyChange(insert);
        return text;
    };
    VxText* a = cell(0, 0, 10, 10);
    VxText* b = cell(10, 0, 20, 10);
    VxText* below = cell(0, 10, 20, 20);  // spans both: a and b each touch half of its top
    MemberGroup selection(&doc);
    selection.members = {a, b, below};
    doc.UndoBuffer()->Reset();
    // The cases below show the bits: 1 is left, 2 top, 4 right and 8 bottom.
    auto bits = [](VxText* t) { int32_t v; t->GetBorder(v); return v; };
    const int32_t before[3] = {bits(a), bits(b), bits(below)};
    // Outer sides set (1), inner horizontal cleared (0), inner vertical set (1).
    ASSERT_TRUE(doc.NotifyChange(VxChange(&selection, 17, 0, double(0x01010101), double(0x0100))));
    struct Case { const char* name; VxText* cell; int32_t expected; };
    // In the outer argument the third byte from the low end is the right side; in the inner one
    // the low byte is for horizontal lines and the next for vertical ones. So 0x0100 clears a's
    // bottom and sets its right side, which with the outer left and top gives 1 | 2 | 4.
    const Case cases[] = {
        {"left cell: right side inner (vertical, set), bottom inner (horizontal, cleared)", a, 1 | 2 | 4},
        {"right cell: left side inner, bottom inner", b, 1 | 2 | 4},
        {"wide cell below: its top is covered by both", below, 1 | 4 | 8},
    };
    for (const Case& c : cases) EXPECT_EQ(bits(c.cell), c.expected) << c.name;
    // 255 leaves a side as it was.
    ASSERT_TRUE(doc.NotifyChange(VxChange(&selection, 17, 0, double(0xFF00FFFF), double(0xFFFF))));
    EXPECT_EQ(bits(a), 1 | 2 | 4) << "its right side is inner, and the inner bytes are 255";
    EXPECT_EQ(bits(below), 1 | 8) << "the outer right byte (0) clears the outer right side";
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(bits(a), before[0]);
    EXPECT_EQ(bits(b), before[1]);
    EXPECT_EQ(bits(below), before[2]);
}

namespace {
// Only units named "scripted" lay their children out themselves.
bool ScriptedOnly(const VxUnit* unit, std::u16string_view) { return unit->Name() == u"scripted"; }

VxShape* Rect(VxDocument& doc) {
    auto* shape = new VxShape(&doc);
    shape->SetType(u"rect");
    return shape;
}

// Direct children only, in index order; those of a nested element need a call of their own.
std::vector<VxRect> ChildBounds(const VxElement& e) {
    std::vector<VxRect> out;
    for (int i = 0; i < e.UnitCount(); ++i) {
        VxRect r;
        e.UnitAt(i)->GetBounds(r);
        out.push_back(r);
    }
    return out;
}
}  // namespace

TEST_F(ElementChangesTest, EdgeMovesScaleTheChildrenAndUndoRestoresThem) {
    // Replaces HasAnyHandler, under which the part would be left to lay out its own children and
    // they would not be scaled.
    ScriptHooks().hasHandler = &ScriptedOnly;
    VxElement* e = AddPart(u"part", {{0, 0, 10, 10}, {10, 10, 20, 20}});
    const std::vector<VxRect> before = ChildBounds(*e);

    struct Case { const char* name; int32_t code; double d; std::vector<VxRect> expected; };
    // The part's frame is 0 to 20 both ways, and d is a distance added to the named edge. Right
    // +20 doubles the x values; bottom +10 makes y 1.5 times as large, 10 becoming 15. Left +10
    // keeps the right edge and halves the width, so x becomes 10 + x / 2. Top +30 crosses the
    // bottom at 20, so the frame becomes 20 to 30 and y becomes 20 + y / 2, without flipping the
    // children.
    const std::vector<Case> cases = {
        {"right edge out", kChangeRight, 20, {{0, 0, 20, 10}, {20, 10, 40, 20}}},
        {"bottom edge out", kChangeBottom, 10, {{0, 0, 10, 15}, {10, 15, 20, 30}}},
        {"left edge in", kChangeLeft, 10, {{10, 0, 15, 10}, {15, 10, 20, 20}}},
        {"top edge past the bottom", kChangeTop, 30, {{0, 20, 10, 25}, {10, 25, 20, 30}}},
    };
    for (const Case& c : cases) {
        doc.NotifyChange(VxChange(e, c.code, 0, c.d));
        std::vector<VxRect> got = ChildBounds(*e);
        EXPECT_EQ(got, c.expected) << c.name;
        ASSERT_EQ(doc.Undo(), 0) << c.name;
        EXPECT_EQ(ChildBounds(*e), before) << c.name << ": undo restores the children exactly";
    }

    // A child added since the snapshot: the next resize takes a new one.
    auto* late = Rect(doc);
    // The frame grows from 20 to 40 wide, so this child's right edge must go from 10 to 20, in
    // step with the older ones.
    late->SetRect(0, 10, 10, 20);
    e->AppendUnit(late);
    doc.NotifyChange(VxChange(e, kChangeRight, 0, 20));
    VxRect r;
    late->GetBounds(r);
    EXPECT_EQ(r, (VxRect{0, 10, 20, 20}));

    // An element with its own "OnResize" lays the children out itself.
    VxElement* scripted = AddElement(u"scripted");
    auto* c = Rect(doc);
    c->SetRect(0, 0, 10, 10);
    scripted->AppendUnit(c);
    scripted->Refresh();
    g_events.clear();
    doc.NotifyChange(VxChange(scripted, kChangeRight, 0, 10));
    EXPECT_EQ(g_events, (std::vector<std::u16string>{u"scripted:onresize"}));
    c->GetBounds(r);
    EXPECT_EQ(r, (VxRect{0, 0, 10, 10}));
}

TEST_F(ElementChangesTest, ANaturalSizeIsTheSnapshotsRoundedSizeWhateverTheFrame) {
    // Both start at -1, so the 0 expected for a sheet or an empty part must have been written by
    // the call.
    auto size = [](const VxUnit& u) {
        int32_t w = -1, h = -1;
        u.GetNaturalSize(w, h);
        return std::vector<int32_t>{w, h};
    };
    // The children reach 60.4 by 30.5, which rounds to 60 and 31.
    VxElement* e = AddPart(u"part", {{0, 0, 10, 10}, {10, 10, 60.4, 30.5}});
    EXPECT_EQ(size(*e), (std::vector<int32_t>{60, 31})) << "taken from the children when asked first";

    // Stretched out of proportion, the part still answers the size its children are
    // scaled from.
    doc.NotifyChange(VxChange(e, kChangeRight, 0, 60));
    doc.NotifyChange(VxChange(e, kChangeBottom, 0, -10));
    EXPECT_DOUBLE_EQ(e->Right() - e->Left(), 120.4);
    EXPECT_EQ(size(*e), (std::vector<int32_t>{60, 31}));

    // A part resized before anyone asked: the snapshot its first resize took.
    VxElement* f = AddPart(u"other", {{0, 0, 30, 10}});
    doc.NotifyChange(VxChange(f, kChangeBottom, 0, 50));
    EXPECT_EQ(size(*f), (std::vector<int32_t>{30, 10}));

    // A sheet has none, whatever it holds; nor has an empty part.
    AddBox(0, 0, 100, 50);
    EXPECT_EQ(size(*sheet), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(size(*AddElement(u"empty")), (std::vector<int32_t>{0, 0}));
}

// Left and Top move an element in its own frame, and what it holds goes along, nested
// elements' children too: a part placed by its Left and Top was drawn and hit where its
// state shapes had been left.
TEST_F(ElementChangesTest, LeftAndTopMoveTheChildrenWithTheFrame) {
    ScriptHooks().hasHandler = &ScriptedOnly;
    VxElement* e = AddPart(u"part", {{0, 0, 10, 10}});
    VxElement* inner = AddPart(u"inner", {{20, 5, 30, 40}});
    // AddPart placed it on the sheet, so it is taken off there before e receives it and has one
    // parent at a time. RemoveUnit leaves the unit alive.
    sheet->RemoveUnit(inner);
    e->AppendUnit(inner);
    // The part gained a child after AddPart refreshed it, so its frame is brought up to date
    // before the move.
    e->Refresh();
    const std::vector<VxRect> before = ChildBounds(*e), innerBefore = ChildBounds(*inner);
    const VxPoint origin{e->XOrigin(), e->YOrigin()};
    // The frame starts at (0, 0), so the contents shift by 100 and 50: {20, 5, 30, 40} becomes
    // {120, 55, 130, 90}. Unlike kChangeLeft and kChangeTop, this keeps the sizes.
    ASSERT_EQ(e->put_Left(100), 0);
    ASSERT_EQ(e->put_Top(50), 0);
    EXPECT_EQ(ChildBounds(*e), (std::vector<VxRect>{{100, 50, 110, 60}, {120, 55, 130, 90}}));
    EXPECT_EQ(ChildBounds(*inner), (std::vector<VxRect>{{120, 55, 130, 90}}));
    EXPECT_EQ(e->UnitAt(0)->XOrigin(), 100) << "a child turns about its own point, moved with it";
    EXPECT_EQ(e->XOrigin(), origin.x) << "the element turns about the same point";
    EXPECT_EQ(e->YOrigin(), origin.y);
    // Converts from sheet to client coordinates for UnitAtPoint, dropping the fraction. A hit on a
    // shape is expected to report the element on the sheet, not the shape inside it.
    auto at = [&](double x, double y) {
        VxPoint p{x, y};
        doc.SheetToClient(p);
        return sheet->UnitAtPoint(VxIntPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)}, nullptr);
    };
    EXPECT_EQ(at(105, 55), e);
    EXPECT_EQ(at(5, 5), nullptr) << "nothing is left where the part stood";
    // Each move is one step back.
    ASSERT_EQ(doc.Undo(), 0);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(ChildBounds(*e), before);
    EXPECT_EQ(ChildBounds(*inner), innerBefore);
}
