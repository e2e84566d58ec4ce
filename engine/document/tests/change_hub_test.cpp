// The change hub and the unit properties that go through it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "doc_fixture.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_text.h"

using namespace vx;
using vx::testing::DocFixture;

// Sends changes to units and sheets through the document's hub, by the units' setters or straight
// to NotifyChange, and checks the stored value, the modified flag, the undo list and what the host
// is told. The tests run on the fixture's design document. Many build their unit first, then reset
// the undo buffer and clear the modified flag, so that the checks see only the change under test.
// The re-entrancy test swaps the recording host callback for ones that call back into the hub and
// leave their answer in globals.
class ChangeHubTest : public DocFixture {};

// A unit that remembers the codes the hub applied to it.
struct SpyUnit : VxUnit {
    using VxUnit::VxUnit;
    // Filled before the base class applies the change, so the codes stand in the order they
    // arrived, whatever the base answers.
    std::vector<int32_t> codes;
    bool ApplyChange(VxChange& c) override {
        codes.push_back(c.code);
        return VxUnit::ApplyChange(c);
    }
};

// Each row pairs a setter with the first code the hub must hand to the unit and a getter that
// shows the effect. The code need not match the setter's name: a width travels as kChangeRight, a
// height as kChangeBottom, and MoveBy and MoveTo both as kChangeOffset.
TEST_F(ChangeHubTest, EachUndoableSetterSendsItsCodeAndUndoRestores) {
    struct Case {
        const char* name;
        std::function<void(VxUnit&)> set;
        int32_t code;
        std::function<double(const VxUnit&)> read;
    };
    // Wraps a getter that answers through a reference into a function that returns a double, so
    // properties of different types share one read signature. An int32_t or a bool fits a double
    // exactly, so EXPECT_EQ on the results is sound.
    auto getD = [](int (VxUnit::*g)(double&) const) { return [g](const VxUnit& u) { double v; (u.*g)(v); return v; }; };
    auto getI = [](int (VxUnit::*g)(int32_t&) const) { return [g](const VxUnit& u) { int32_t v; (u.*g)(v); return double(v); }; };
    auto getB = [](int (VxUnit::*g)(bool&) const) { return [g](const VxUnit& u) { bool v; (u.*g)(v); return double(v); }; };
    // Each value must differ from what the new unit holds, or the check for a changed reading
    // fails. The rectangle 1, 1, 11, 6 gives width 10 and height 5, so 3 changes both; Left and
    // Top go from 1 to 7.
    const Case cases[] = {
        {"Angle", [](VxUnit& u) { u.put_Angle(30); }, kChangeAngle, getD(&VxUnit::get_Angle)},
        {"Origin", [](VxUnit& u) { u.put_Origin(3, 4); }, kChangeOrigin, getD(&VxUnit::get_XOrigin)},
        {"Left", [](VxUnit& u) { u.put_Left(7); }, kChangeMoveInFrame, getD(&VxUnit::get_Left)},
        {"Top", [](VxUnit& u) { u.put_Top(7); }, kChangeMoveInFrame, getD(&VxUnit::get_Top)},
        {"Width", [](VxUnit& u) { u.put_Width(3); }, kChangeRight, getD(&VxUnit::get_Width)},
        {"Height", [](VxUnit& u) { u.put_Height(3); }, kChangeBottom, getD(&VxUnit::get_Height)},
        {"Visible", [](VxUnit& u) { u.put_Visible(0); }, kChangeVisible, getB(&VxUnit::get_Visible)},
        {"Enabled", [](VxUnit& u) { u.put_Enabled(0); }, kChangeEnabled, getB(&VxUnit::get_Enabled)},
        {"Locked", [](VxUnit& u) { u.put_Locked(1); }, kChangeLocked, getB(&VxUnit::get_Locked)},
        {"Protect", [](VxUnit& u) { u.put_Protect(5); }, kChangeProtect, getI(&VxUnit::get_Protect)},
        {"MoveBy", [](VxUnit& u) { u.MoveBy(2, 3); }, kChangeOffset, getD(&VxUnit::get_XOrigin)},
        {"MoveTo", [](VxUnit& u) { u.MoveTo(20, 30); }, kChangeOffset, getD(&VxUnit::get_Top)},
        {"Alpha", [](VxUnit& u) { u.put_Alpha(40); }, kChangeAlpha, getI(&VxUnit::get_Alpha)},
        {"ShadowVisible", [](VxUnit& u) { u.put_ShadowVisible(1); }, kChangeShadowVisible, getB(&VxUnit::get_ShadowVisible)},
        {"ShadowOffsetX", [](VxUnit& u) { u.put_ShadowOffsetX(2); }, kChangeShadowOffsetX, getD(&VxUnit::get_ShadowOffsetX)},
        {"ShadowOffsetY", [](VxUnit& u) { u.put_ShadowOffsetY(2); }, kChangeShadowOffsetY, getD(&VxUnit::get_ShadowOffsetY)},
        {"ShadowAlpha", [](VxUnit& u) { u.put_ShadowAlpha(30); }, kChangeShadowAlpha, getI(&VxUnit::get_ShadowAlpha)},
        {"ShadowColor", [](VxUnit& u) { u.put_ShadowColor(0xFF); }, kChangeShadowColor, getI(&VxUnit::get_ShadowColor)},
    };
    for (const Case& c : cases) {
        // Inserted by hand because AddBox makes a plain VxUnit, which keeps no codes.
        auto* u = new SpyUnit(&doc);
        u->SetRect(1, 1, 11, 6);
        VxChange insert(sheet, kChangeInsertUnit);
        insert.unitArg = u;
        doc.NotifyChange(insert);
        // Drops the insertion's own step. Otherwise CanUndo would be true without the setter.
        doc.UndoBuffer()->Reset();
        doc.ClearModified();
        double before = c.read(*u);
        c.set(*u);
        ASSERT_FALSE(u->codes.empty()) << c.name;
        // Only the first code is fixed; a setter may send more after it.
        EXPECT_EQ(u->codes.front(), c.code) << c.name;
        EXPECT_NE(c.read(*u), before) << c.name;
        EXPECT_TRUE(doc.IsModified()) << c.name;
        EXPECT_TRUE(doc.CanUndo()) << c.name;
        doc.Undo();
        EXPECT_EQ(c.read(*u), before) << c.name << " after undo";
        doc.Redo();
        EXPECT_NE(c.read(*u), before) << c.name << " after redo";
    }
}

// These setters change the document but leave no undo step. CanUndo is asked after all six calls,
// so a single recorded one would show.
TEST_F(ChangeHubTest, PlainSettingsOnlyMarkModified) {
    VxUnit* u = AddBox(0, 0, 1, 1);
    doc.UndoBuffer()->Reset();
    doc.ClearModified();
    u->put_Id(5);
    u->put_Tag(6);
    u->put_Cursor(3);
    u->put_ShowHint(0);
    u->put_Printable(0);
    u->put_ZoomMax(4);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    int32_t id;
    u->get_Id(id);
    EXPECT_EQ(id, 5);
}

// One box serves all rows, because a refused call must leave it as it was. The bounds, the
// modified flag and the undo list are checked once, after the last row.
TEST_F(ChangeHubTest, BadValuesAreRefusedWithTheirCodes) {
    VxUnit* u = AddBox(0, 0, 10, 10);
    doc.UndoBuffer()->Reset();
    doc.ClearModified();
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; std::function<int()> call; int expected; };
    // The links row starts r at u and passes the error on only if the call has set r to null;
    // otherwise it yields 0.
    const Case cases[] = {
        {"alpha 101", [&] { return u->put_Alpha(101); }, kErrAlphaValue},
        {"alpha -1", [&] { return u->put_Alpha(-1); }, kErrAlphaValue},
        {"select mode 2", [&] { return u->put_SelectMode(2); }, kErrSelectModeValue},
        {"shadow alpha 101", [&] { return u->put_ShadowAlpha(101); }, kErrShadowAlphaValue},
        {"protect 1024", [&] { return u->put_Protect(1024); }, kErrProtectValue},
        {"links index 0 without links", [&] { VxUnit* r = u; int e = u->get_Links(0, r); return r ? 0 : e; }, kErrIndexOutOfRange},
        {"link foot -1", [&] { std::u16string s; return u->get_LinkFoots(-1, s); }, kErrIndexOutOfRange},
        {"left NaN", [&] { return u->put_Left(nan); }, kErrInvalidNumber},
        {"width infinity", [&] { return u->put_Width(inf); }, kErrInvalidNumber},
        {"angle NaN", [&] { return u->put_Angle(nan); }, kErrInvalidNumber},
        {"move by infinity", [&] { return u->MoveBy(inf, 0); }, kErrInvalidNumber},
        {"move to NaN", [&] { return u->MoveTo(0, nan); }, kErrInvalidNumber},
        {"origin infinity", [&] { return u->put_Origin(-inf, 0); }, kErrInvalidNumber},
        {"bounds NaN", [&] { return u->SetBounds(0, 0, nan, 1); }, kErrInvalidNumber},
        {"contains NaN", [&] { bool r; return u->Contains(nan, 0, r); }, kErrInvalidNumber},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
    VxRect r;
    u->GetBounds(r);
    EXPECT_EQ(r, (VxRect{0, 0, 10, 10}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    // A record with a non-finite argument sent straight to the hub is refused too.
    EXPECT_FALSE(doc.NotifyChange(VxChange(u, kChangeOffset, 0, nan, 1)));
    EXPECT_FALSE(doc.NotifyChange(VxChange(u, kChangeAngle, 0, inf)));
}

TEST_F(ChangeHubTest, SameValueRecordsNothing) {
    VxUnit* u = AddBox(0, 0, 10, 10);
    doc.UndoBuffer()->Reset();
    doc.ClearModified();
    // The box's insertion has already sent a kNotifyModifyChange, which would spoil the count of
    // zero below.
    vx::testing::Notes().clear();
    u->put_Alpha(100);
    // Angles wrap at a full turn, so 360 is stored as 0, the angle the box already has.
    u->put_Angle(360);
    u->put_ShadowColor(0);
    u->MoveBy(0, 0);
    u->put_Protect(0);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(vx::testing::CountNotes(kNotifyModifyChange), 0);
}

// Each row gets its own box of 10 by 10 at the origin, with the row's protect bits, and names the
// bounds and angle expected after the change.
TEST_F(ChangeHubTest, GeometryEdgeCases) {
    struct Case {
        const char* name;
        uint16_t protect;
        std::function<void(VxUnit&)> change;
        VxRect expected;
        double angle;
    };
    // Dragging the left edge of 0..10 to 15 swaps the edges, giving 10..15. With the ratio kept,
    // width 10 to 20 doubles the height to 20 as well. SetBounds takes left, top, width and
    // height, so 1, 2, 3, 4 ends at right 1 + 3 = 4 and bottom 2 + 4 = 6.
    const Case cases[] = {
        {"left edge dragged past the right", 0, [](VxUnit& u) { VxChange c(&u, kChangeLeft, 0, 15); u.Document()->NotifyChange(c); }, {10, 0, 15, 10}, 0},
        {"angle 370 stores 10", 0, [](VxUnit& u) { u.put_Angle(370); }, {0, 0, 10, 10}, 10},
        {"angle -30 stores 330", 0, [](VxUnit& u) { u.put_Angle(-30); }, {0, 0, 10, 10}, 330},
        {"rotation refused by protect", kProtectNoRotate, [](VxUnit& u) { u.put_Angle(45); }, {0, 0, 10, 10}, 0},
        {"horizontal move refused", kProtectNoMoveX, [](VxUnit& u) { u.MoveBy(5, 5); }, {0, 5, 10, 15}, 0},
        {"negative width ignored", 0, [](VxUnit& u) { u.put_Width(-1); }, {0, 0, 10, 10}, 0},
        {"keep ratio scales the height", kProtectKeepRatio, [](VxUnit& u) { u.put_Width(20); }, {0, 0, 20, 20}, 0},
        {"set bounds", 0, [](VxUnit& u) { u.SetBounds(1, 2, 3, 4); }, {1, 2, 4, 6}, 0},
    };
    for (const Case& c : cases) {
        VxUnit* u = AddBox(0, 0, 10, 10);
        // The protect bits travel in the integer argument. They are set before the reset below, so
        // that they are in force for the change but are not a step of their own.
        VxChange p(u, kChangeProtect, c.protect);
        doc.NotifyChange(p);
        doc.UndoBuffer()->Reset();
        c.change(*u);
        VxRect r;
        u->GetBounds(r);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(u->Angle(), c.angle) << c.name;
        // Whatever the change, one undo step restores the unit.
        doc.Undo();
        u->GetBounds(r);
        EXPECT_EQ(r, (VxRect{0, 0, 10, 10})) << c.name << " undone";
        EXPECT_DOUBLE_EQ(u->Angle(), 0) << c.name << " undone";
        // Nothing is left after one undo, so a change that touches several edges, such as
        // SetBounds, is a single step. Where the change was refused there was no step, and the
        // undo had nothing to alter.
        EXPECT_FALSE(doc.CanUndo()) << c.name;
    }
}

// At 90 degrees the unit's own x axis points down the sheet, so a Left of 5 shifts the unit by 5
// in the sheet's y and not in its x.
TEST_F(ChangeHubTest, LeftOnARotatedUnitMovesAlongItsOwnAxis) {
    VxUnit* u = AddBox(0, 0, 10, 10);
    u->put_Angle(90);
    u->put_Left(5);
    // The left-top corner in the unit's own coordinates, now that Left is 5. LocalToSheet turns it
    // into sheet coordinates in place, giving 0, 5.
    VxPoint p{5, 0};
    u->LocalToSheet(p);
    // The rotation goes through floating point sine and cosine, hence a tolerance instead of an
    // exact zero.
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 5, 1e-9) << "the left-top corner moved down the sheet";
    u->MoveBy(3, 0);
    EXPECT_DOUBLE_EQ(u->XOrigin(), 3) << "MoveBy follows the sheet axes";
}

// The same kind of move is tried on a unit inside an element of a design document and on a sheet's
// direct child in run mode. Both are applied, and neither leaves an undo step.
TEST_F(ChangeHubTest, WhatIsRecordedDependsOnModeAndDepth) {
    auto* element = new VxElement(&doc);
    VxChange ins(sheet, kChangeInsertUnit);
    ins.unitArg = element;
    doc.NotifyChange(ins);
    auto* nested = new VxUnit(&doc);
    element->AppendUnit(nested);
    doc.UndoBuffer()->Reset();
    doc.ClearModified();
    nested->MoveBy(1, 1);
    EXPECT_TRUE(doc.IsModified()) << "a nested unit's change is applied";
    EXPECT_FALSE(doc.CanUndo()) << "but not recorded";

    // The fixture's document is in design mode, so the run mode document needs its own sheet, made
    // active by hand.
    VxDocument run(false);
    VxSheet* s = run.AddSheet(nullptr);
    run.SetActiveSheet(s);
    auto* u = new VxUnit(&run);
    VxChange insert(s, kChangeInsertUnit);
    insert.unitArg = u;
    run.NotifyChange(insert);
    u->MoveBy(1, 0);
    EXPECT_FALSE(run.CanUndo()) << "run mode records nothing";
    VxChange removal(s, kChangeRemoveUnit);
    removal.unitArg = u;
    // Nothing uses u after this call, since no undo step exists that could bring the unit back.
    EXPECT_TRUE(run.NotifyChange(removal));
    EXPECT_EQ(s->UnitCount(), 0) << "deleted at once";
}

TEST_F(ChangeHubTest, InsertAndRemoveReportToTheHost) {
    VxUnit* u = AddBox(0, 0, 1, 1);
    EXPECT_EQ(u->Name(), u"unit1");
    ASSERT_EQ(vx::testing::CountNotes(kNotifyAddUnit), 1);
    EXPECT_EQ(vx::testing::Notes().back().ptrArg, u);
    EXPECT_EQ(vx::testing::CountNotes(kNotifyModifyChange), 1);
    VxChange again(sheet, kChangeInsertUnit);
    again.unitArg = u;
    EXPECT_FALSE(doc.NotifyChange(again)) << "a unit with a parent is not inserted twice";
    // A fresh change each time, as the hub's callers make them.
    auto removal = [&] {
        VxChange change(sheet, kChangeRemoveUnit);
        change.unitArg = u;
        return change;
    };
    EXPECT_TRUE(doc.NotifyChange(removal()));
    EXPECT_EQ(vx::testing::CountNotes(kNotifyDeleteUnit), 1);
    // The pointer may still be named here: in a design document an undo can put a deleted unit
    // back, so the unit outlives its removal.
    EXPECT_FALSE(doc.NotifyChange(removal())) << "no longer a child";
    // NotifyChange answers only true or false; the reason for the latest refusal has to be asked
    // for separately.
    EXPECT_EQ(doc.LastHubError(), kErrNoSuchUnit);
}

namespace {
// The host callback is a plain function without room for a test's own data, so the test and its
// callbacks share these globals. g_nestedResult is put back to 1 before each scene, so an answer
// left by the scene before cannot count.
VxUnit* g_victim = nullptr;
VxSheet* g_sheet = nullptr;
int g_nestedResult = 1;
// Asks the hub to remove the very unit whose change it is reporting. A null g_victim switches it
// off.
int32_t DeleteVictimOnNotify(VxDocument* d, int32_t code, int32_t, void*) {
    if (code == kNotifyModifyChange && g_victim) {
        VxChange removal(g_sheet, kChangeRemoveUnit);
        removal.unitArg = g_victim;
        d->NotifyChange(removal);
        g_nestedResult = d->LastHubError();
    }
    return 0;
}
// Fires for a unit that an undo puts back as well as for a new one, which is how the test gets an
// undo inside an undo.
int32_t UndoOnNotify(VxDocument* d, int32_t code, int32_t, void*) {
    if (code == kNotifyAddUnit) g_nestedResult = d->Undo();
    return 0;
}
// Each accepted insertion is notified before its NotifyChange returns, so this function runs again
// inside itself until the hub refuses. Only the innermost, refused call stores an error; the outer
// ones succeed and leave it alone.
int32_t InsertForever(VxDocument* d, int32_t code, int32_t, void*) {
    if (code == kNotifyAddUnit) {
        auto* u = new VxUnit(d);
        VxChange insert(g_sheet, kChangeInsertUnit);
        insert.unitArg = u;
        if (!d->NotifyChange(insert)) {
            g_nestedResult = d->LastHubError();
            // A refused unit has no parent to own it, so it is freed here. Accepted units belong
            // to the sheet.
            delete u;
        }
    }
    return 0;
}
}  // namespace

TEST_F(ChangeHubTest, ReentrantCallsFromTheHostGetDefinedErrors) {
    VxUnit* u = AddBox(0, 0, 1, 1);
    doc.ClearModified();
    // Deleting the unit whose change is being applied.
    g_victim = u;
    g_sheet = sheet;
    g_nestedResult = 1;
    doc.SetHostCallback(&DeleteVictimOnNotify);
    // The move itself must go through, Left becoming 1, although the removal asked for in the
    // middle of it is refused.
    u->MoveBy(1, 0);
    EXPECT_EQ(g_nestedResult, kErrUnitBusy);
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_DOUBLE_EQ(u->Left(), 1);
    // The deleting callback is still installed while DeleteUnit below runs; with g_victim null it
    // does not ask for a second removal.
    g_victim = nullptr;

    // Undo while an undo replays: undoing a deletion re-inserts the unit (1043), and
    // the host asks for another undo from inside that notification.
    ASSERT_EQ(sheet->DeleteUnit(u), 0);
    doc.SetHostCallback(&UndoOnNotify);
    g_nestedResult = 1;
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(g_nestedResult, kErrUnitBusy);
    EXPECT_EQ(sheet->UnitCount(), 1) << "the outer undo completed";
    EXPECT_TRUE(doc.CanRedo());

    // A host that inserts a unit for every unit added is stopped by the nesting cap.
    doc.SetHostCallback(&InsertForever);
    g_nestedResult = 1;
    // The box's own insertion starts the chain of nested ones.
    AddBox(0, 0, 1, 1);
    EXPECT_EQ(g_nestedResult, kErrTooManyEmbed);
    doc.SetHostCallback(nullptr);
}

// The client bounds a unit keeps between two paintings are the ones it would work out
// anew after any change through the hub, its own and those of the elements it lies in.
// A text's border and a line's type change no corner, yet its bounds.
TEST_F(ChangeHubTest, ChangedUnitsAndTheirElementsWorkOutTheirBoundsAgain) {
    // Two elements lie between the changed units and the sheet, so a change has to reach the kept
    // bounds of part, outer and sheet alike.
    auto* outer = new VxElement(&doc);
    auto* part = new VxElement(&doc);
    auto* text = new VxText(&doc);
    auto* line = new VxLine(&doc);
    auto* box = new VxUnit(&doc);
    outer->SetRect(0, 0, 1, 1);
    part->SetRect(0, 0, 1, 1);
    text->SetRect(60, 60, 90, 80);
    // Border and line type start at 0 so that setting them to 1 below is a real change.
    text->SetBorder(0);
    line->SetRect(10, 10, 40, 10);
    line->SetLineOffset(2);
    line->SetLineType(0);
    box->SetRect(5, 5, 20, 20);
    for (VxUnit* u : {static_cast<VxUnit*>(text), static_cast<VxUnit*>(line), box}) part->AppendUnit(u);
    outer->AppendUnit(part);
    sheet->AppendUnit(outer);
    struct Case {
        const char* name;
        VxUnit* unit;
        std::function<void()> change;
    };
    // The rows run one after another on the same tree and are not undone, so each compares with
    // bounds taken just before its own change. The last one takes the text's height from 20 to 70,
    // its bottom from 80 to 130.
    const Case cases[] = {
        {"a text gets a border", text, [&] { text->SetBorder(1); }},
        {"a line of an offset gets a type", line, [&] { line->SetLineType(1); }},
        {"a unit moves out of its element's bounds", box, [&] { box->put_Left(130); }},
        {"a text grows out of its element's bounds", text, [&] { text->put_Height(70); }},
    };
    auto fresh = [](VxUnit* u) {
        u->InvalidateBoundsCache();
        return u->GetClientBounds();
    };
    for (const Case& c : cases) {
        // Works out the bounds before the change, so that any kept past it would be out of date
        // and show up below.
        fresh(sheet);
        const VxRect before = c.unit->GetClientBounds();
        c.change();
        // All four are read before the next call of fresh, which throws away the kept bounds this
        // test is about.
        const VxRect unit = c.unit->GetClientBounds(), inner = part->GetClientBounds(),
                     whole = outer->GetClientBounds(), all = sheet->GetClientBounds();
        EXPECT_NE(unit, before) << c.name << ": the change shows in the bounds";
        EXPECT_EQ(all, fresh(sheet)) << c.name;
        EXPECT_EQ(whole, outer->GetClientBounds()) << c.name;
        EXPECT_EQ(inner, part->GetClientBounds()) << c.name;
        EXPECT_EQ(unit, c.unit->GetClientBounds()) << c.name;
    }
}
