// The undo buffer: compound steps, merging, eviction at the size limit, roll back, and
// random change sequences that undo back to the exact starting state.
#include <gtest/gtest.h>

#include <random>

#include "doc_fixture.h"
#include "engine/control/vx_notifications.h"
#include "engine/model/vx_shape.h"

using namespace vx;
using vx::testing::DocFixture;

// Drives an undo history through a document fixture and compares the state before, after, undone
// and redone. Property setters, moves, insertions and deletions each leave records on the
// document's undo buffer, and group begin and end notifications bracket several of them into one
// step. Undo moves a step to the redo stack, while a roll back drops it. Most checks read the
// buffer's depth, so many tests reset it after adding their boxes to keep the insertions out of
// the count. Records can own deleted units, which is why the last tests destroy units and sheets
// directly and then replay what remains.
class UndoTest : public DocFixture {};

namespace {

// Everything a unit's common properties can change, for exact comparison.
struct Snapshot {
    // Compared with a defaulted operator, so the doubles must match exactly, without tolerance.
    // The index is the unit's place among its siblings, which lets a changed stacking order show
    // up as a difference.
    std::u16string name;
    VxRect bounds;
    double ox, oy, angle;
    int32_t alpha, protect, shadowAlpha, shadowColor, index;
    bool visible, enabled, locked, shadowVisible;
    double sx, sy;
    bool operator==(const Snapshot&) const = default;
};

// Found by gtest through the argument's type, so it has to stay in the namespace of Snapshot. It
// writes only some of the fields, so two unequal snapshots can print the same text.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "{bounds " << s.bounds.left << "," << s.bounds.top << "," << s.bounds.right << "," << s.bounds.bottom
        << " origin " << s.ox << "," << s.oy << " angle " << s.angle << " alpha " << s.alpha << " protect "
        << s.protect << " index " << s.index << " visible " << s.visible << " locked " << s.locked << " shadow "
        << s.sx << "}";
}

Snapshot Take(const VxUnit& u) {
    // Zeroed first, so that a field added to the struct but not read here still compares equal
    // instead of holding a random value.
    Snapshot s{};
    s.name = u.Name();
    u.GetBounds(s.bounds);
    u.get_XOrigin(s.ox);
    u.get_YOrigin(s.oy);
    u.get_Angle(s.angle);
    u.get_Alpha(s.alpha);
    u.get_Protect(s.protect);
    u.get_ShadowAlpha(s.shadowAlpha);
    u.get_ShadowColor(s.shadowColor);
    u.get_Visible(s.visible);
    u.get_Enabled(s.enabled);
    u.get_Locked(s.locked);
    u.get_ShadowVisible(s.shadowVisible);
    u.get_ShadowOffsetX(s.sx);
    u.get_ShadowOffsetY(s.sy);
    // A unit without a parent gets -1, which no real position can equal.
    s.index = u.Parent() ? u.Parent()->IndexOfUnit(&u) : -1;
    return s;
}

// One snapshot per unit in sheet order, so a lost, added or reordered unit also makes two results
// unequal.
std::vector<Snapshot> TakeSheet(const VxSheet& sheet) {
    std::vector<Snapshot> all;
    for (int i = 0; i < sheet.UnitCount(); ++i) all.push_back(Take(*sheet.UnitAt(i)));
    return all;
}

}  // namespace

TEST_F(UndoTest, CompoundChangeIsOneStepAndAnEmptyOneLeavesNoTrace) {
    VxUnit* u = AddBox(0, 0, 10, 5);
    // Drops the record of the box's insertion; otherwise CanUndo would be true below whatever the
    // empty group does.
    doc.UndoBuffer()->Reset();
    doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    EXPECT_FALSE(doc.CanUndo()) << "empty compound change";

    Snapshot before = Take(*u);
    doc.BeginUpdate();
    doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    u->put_Angle(45);
    u->put_Alpha(10);
    // The inner end must not close the step. If it did, the single Undo below would leave the
    // angle and alpha changes in place and CanUndo would still be true.
    doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));  // nested
    u->MoveBy(3, 3);
    u->put_Visible(0);
    doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    doc.EndUpdate();
    Snapshot after = Take(*u);
    // Cleared after the changes, so the count below covers the notifications of Undo alone.
    vx::testing::Notes().clear();
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(Take(*u), before);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(vx::testing::CountNotes(kNotifySelectChange), 1) << "one 1031 for the whole step";
    ASSERT_EQ(doc.Redo(), 0);
    EXPECT_EQ(Take(*u), after);
    EXPECT_FALSE(doc.CanRedo());
    doc.Undo();
    EXPECT_EQ(Take(*u), before) << "undo after redo";
}

// A run of moves of the same unit grows the top record instead of adding new ones, whether the
// unit is plain or a shape, and whether it is moved by a distance or to a place.
TEST_F(UndoTest, MovesOfOneUnitMergeIntoOneStep) {
    struct Case {
        const char* name;
        bool filled;  // an unlinked shape, else a plain unit
        bool moveTo;
    };
    const Case cases[] = {
        {"plain unit, MoveBy", false, false},
        {"unlinked filled unit, MoveBy", true, false},
        {"unlinked filled unit, MoveTo", true, true},
    };
    for (const Case& c : cases) {
        auto add = [&]() -> VxUnit* {
            if (!c.filled) return AddBox(0, 0, 10, 10);
            auto* shape = new VxShape(&doc);
            shape->SetRect(0, 0, 10, 10);
            doc.InsertUnit(sheet, shape);
            return shape;
        };
        VxUnit* u = add();
        VxUnit* other = add();
        doc.UndoBuffer()->Reset();
        auto move = [&](VxUnit* unit, double dx) {
            // The target is worked out from the current left edge, so both ways of moving shift
            // the unit by dx and can share the same expected numbers.
            if (c.moveTo) unit->MoveTo(unit->Left() + dx, unit->Top());
            else unit->MoveBy(dx, 0);
        };
        move(u, 1);
        move(u, 2);
        EXPECT_EQ(UndoDepth(), 1) << c.name;
        // The record holds the move that undoes the run: shifts of 1 and 2 give -3.
        EXPECT_DOUBLE_EQ(doc.UndoBuffer()->UndoStack().Top()->x, -3) << c.name;
        move(other, 1);
        move(u, 1);
        // The merged run, the other unit's move and the new move of u make three. The last one
        // cannot join the first because the top record belongs to the other unit.
        EXPECT_EQ(UndoDepth(), 3) << c.name << ": another unit in between breaks the run";
        doc.Undo();
        doc.Undo();
        doc.Undo();
        EXPECT_DOUBLE_EQ(u->Left(), 0) << c.name;
        EXPECT_DOUBLE_EQ(other->Left(), 0) << c.name;
    }
}

TEST_F(UndoTest, TypingRecordsMergeWhenTheyContinue) {
    VxUndoStack stack;
    VxUnit unit(nullptr);
    // Records describe the undoing, so typed text is stored as a deletion of count characters at
    // the position.
    auto typed = [&](int position, int count) {
        auto* r = new VxChange(&unit, kChangeTextDelete, position);
        r->ptrArg = count;
        return r;
    };
    // The reverse case: deleted text is stored as an insertion that carries the characters to put
    // back.
    auto deleted = [&](int position, const char16_t* text) {
        auto* r = new VxChange(&unit, kChangeTextInsert, position);
        r->text = text;
        return r;
    };
    struct Case { const char* name; VxChange* first; VxChange* second; bool merged; };
    // Typing merges when the new position is the old one plus the old count, as 1 follows 0 + 1,
    // while 5 does not. Forward deletes merge when the position stays the same, since the
    // following text slides into the gap.
    const Case cases[] = {
        {"typing continues right after", typed(0, 1), typed(1, 1), true},
        {"typing elsewhere", typed(0, 1), typed(5, 1), false},
        {"forward deletes at one place", deleted(2, u"a"), deleted(2, u"b"), true},
        {"deletes at another place", deleted(2, u"a"), deleted(3, u"b"), false},
    };
    for (const Case& c : cases) {
        stack.Clear(true);
        EXPECT_TRUE(stack.Push(c.first, 1 << 20));
        // False means the record was merged into the top one and the stack did not keep it, so the
        // caller still owns it and must delete it. A kept record belongs to the stack and must not
        // be deleted here.
        bool kept = stack.Push(c.second, 1 << 20);
        EXPECT_EQ(!kept, c.merged) << c.name;
        if (!kept) delete c.second;
        EXPECT_EQ(stack.Count(), c.merged ? 1 : 2) << c.name;
    }
    // "abc" typed at 0: one record deleting three characters.
    stack.Clear(true);
    stack.Push(typed(0, 1), 1 << 20);
    for (int i = 1; i < 3; ++i) {
        VxChange* r = typed(i, 1);
        if (!stack.Push(r, 1 << 20)) delete r;
    }
    ASSERT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.Top()->ptrArg, 3);
    stack.Clear(true);
    stack.Push(deleted(1, u"x"), 1 << 20);
    VxChange* more = deleted(1, u"yz");
    if (!stack.Push(more, 1 << 20)) delete more;
    // The later text goes behind the earlier one, since a forward delete removes characters from
    // left to right.
    EXPECT_EQ(stack.Top()->text, std::u16string(u"xyz"));
    // The total is 36 although the three merged characters take 6 bytes, so the size is not simply
    // 32 plus the length of the whole text.
    EXPECT_EQ(stack.TotalSize(), 32 + 4);
}

TEST_F(UndoTest, EvictionAtTheSizeLimit) {
    VxUnit* a = AddBox(0, 0, 1, 1);
    VxUnit* b = AddBox(0, 0, 1, 1);
    doc.UndoBuffer()->Reset();
    // One byte less than three plain records of 32: the third push brings the total to 96, over
    // the limit of 95, and the fourth push then evicts the older ones. The changes alternate
    // between two units so that they cannot merge.
    SystemParams().undoBufferSize = 32 * 3 - 1;
    // Without compound changes: once over the limit, the next push leaves only itself.
    for (int i = 0; i < 4; ++i) (i % 2 ? a : b)->put_Alpha(10 + i);
    EXPECT_EQ(UndoDepth(), 1);
    // With a complete compound change: it and everything older go.
    doc.UndoBuffer()->Reset();
    // Room for four records. The first change and the five records of SetBounds make six, or 192
    // bytes against 128, and the next push clears them together, since evicting half a group would
    // leave a begin or end without its partner.
    SystemParams().undoBufferSize = 32 * 4;
    a->put_Alpha(50);
    a->SetBounds(5, 5, 2, 2);  // begin, three records, end
    b->put_Alpha(60);
    EXPECT_EQ(UndoDepth(), 1);
    // Nothing is evicted while a compound change is open.
    doc.UndoBuffer()->Reset();
    SystemParams().undoBufferSize = 32;
    doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    for (int i = 0; i < 5; ++i) (i % 2 ? a : b)->put_Alpha(20 + i);
    // The begin record and five changes all stay, although the limit has room for one record.
    EXPECT_EQ(UndoDepth(), 6);
    doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    EXPECT_EQ(doc.UndoBuffer()->UndoStack().OpenGroups(), 0);
}

// With a limit of 0, changes still take effect but leave nothing to undo. Values below 0 or above
// the maximum are refused.
TEST_F(UndoTest, ZeroLimitRecordsNothing) {
    VxUnit* u = AddBox(0, 0, 1, 1);
    EXPECT_FALSE(SystemParams().SetUndoBufferSize(-1));
    EXPECT_FALSE(SystemParams().SetUndoBufferSize(VxSystemParams::kMaxUndoBufferSize + 1));
    ASSERT_TRUE(SystemParams().SetUndoBufferSize(0));
    doc.UndoBuffer()->Reset();
    u->MoveBy(1, 1);
    // No record takes over the deleted unit, so u must not be used after this.
    ASSERT_EQ(sheet->DeleteUnit(u), 0);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.Undo(), 0);
    EXPECT_EQ(sheet->UnitCount(), 0) << "the deleted unit is gone for good";
}

TEST_F(UndoTest, HistoryEndsWithNewChangesSheetSwitchAndSave) {
    VxUnit* u = AddBox(0, 0, 1, 1);
    u->MoveBy(1, 0);
    doc.Undo();
    ASSERT_TRUE(doc.CanRedo());
    u->put_Alpha(5);
    EXPECT_FALSE(doc.CanRedo()) << "a new change empties the redo stack";

    VxSheet* other = doc.AddSheet(nullptr);
    // Adding a sheet keeps the history; it is the switch to another active sheet that empties both
    // stacks.
    ASSERT_TRUE(doc.CanUndo());
    doc.SetActiveSheet(other);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());

    doc.SetActiveSheet(sheet);
    u->put_Alpha(6);
    doc.ClearModified();
    EXPECT_FALSE(doc.CanUndo()) << "clearing the modified flag empties the history";
    doc.ClearModified();
    u->put_Alpha(7);
    doc.ClearModified();
    u->put_Alpha(8);
    // Only the change to 8 is left, because the one to 7 went when the flag was cleared.
    int depth = UndoDepth();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(depth, 1);
}

TEST_F(UndoTest, RollBackRevertsWithoutRecording) {
    VxUnit* u = AddBox(0, 0, 10, 10);
    u->MoveBy(5, 0);
    doc.Undo();
    ASSERT_TRUE(doc.CanRedo());
    ASSERT_GT(doc.UndoBuffer()->RedoStack().Count(), 0) << "the undone move waits for a redo";
    // Taken after the undo, so the state to return to has the box back at its first position.
    Snapshot before = Take(*u);
    doc.BeginUpdate();
    doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    u->put_Width(30);
    u->put_Angle(90);
    doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    doc.EndUpdate();
    EXPECT_EQ(doc.UndoBuffer()->RedoStack().Count(), 0) << "a new change empties redo";
    int depth = UndoDepth();
    // Reverts the whole group, not just its last record, and returns 0 on success.
    ASSERT_EQ(doc.RevertLast(), 0);
    EXPECT_EQ(Take(*u), before);
    EXPECT_EQ(UndoDepth(), depth - 4) << "the compound change (begin, two records, end) is gone";
    EXPECT_EQ(doc.UndoBuffer()->RedoStack().Count(), 0) << "rollback adds nothing to redo";
    // Rolling back an insertion deletes the unit.
    doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    VxUnit* extra = AddBox(0, 0, 1, 1);
    ASSERT_NE(extra, nullptr);
    doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    EXPECT_EQ(sheet->UnitCount(), 2);
    ASSERT_EQ(doc.RevertLast(), 0);
    EXPECT_EQ(sheet->UnitCount(), 1);
    // The reverted insertion is not kept for a redo, so extra must not be used from here on.
    EXPECT_FALSE(doc.CanRedo());
}

// Random sequences of undoable changes, compound or single, on several units: undoing
// everything gives back the snapshot bit for bit, and redoing everything gives the final
// state. Values are integers and rotations right angles, so every step is exact.
TEST_F(UndoTest, RandomSequencesUndoToTheSnapshot) {
    // The fixed seed repeats the same number stream on each run. Calls with several random
    // arguments may still use it in a different order under another compiler, as C++ leaves the
    // order of evaluating arguments open.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        doc.UndoBuffer()->Reset();
        while (sheet->UnitCount() > 0) sheet->DeleteUnit(sheet->UnitAt(0));
        // The deletions just made are recorded and would otherwise be undone later, bringing back
        // units of the previous round.
        doc.UndoBuffer()->Reset();
        for (int i = 0; i < 4; ++i) AddBox(i * 10, i * 5, i * 10 + 8, i * 5 + 6);
        doc.UndoBuffer()->Reset();
        std::vector<Snapshot> start = TakeSheet(*sheet);
        // The remainder needs at least one unit on the sheet. No change below adds or removes
        // units, so the count stays at four.
        auto pick = [&] { return sheet->UnitAt(static_cast<int>(rng() % static_cast<unsigned>(sheet->UnitCount()))); };
        // Both ends are included: value(0, 3) gives 0, 1, 2 or 3.
        auto value = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
        int steps = value(1, 25);
        for (int s = 0; s < steps; ++s) {
            bool compound = value(0, 3) == 0;
            if (compound) doc.NotifyChange(VxChange(nullptr, kChangeGroupBegin));
            // A group may hold no change at all, so empty groups are mixed in with the full ones.
            int changes = compound ? value(0, 4) : 1;
            for (int k = 0; k < changes; ++k) {
                VxUnit* u = pick();
                switch (value(0, 13)) {
                case 0: u->MoveBy(value(-5, 5), value(-5, 5)); break;
                case 1: u->put_Left(value(-20, 20)); break;
                case 2: u->put_Width(value(0, 30)); break;
                case 3: u->put_Height(value(0, 30)); break;
                case 4: u->put_Angle(90.0 * value(-5, 5)); break;  // exact rotations keep undo exact
                case 5: u->put_Alpha(value(0, 100)); break;
                case 6: u->put_Visible(value(0, 1)); break;
                case 7: u->put_Protect(value(0, 1) ? kProtectKeepRatio : 0); break;
                case 8: u->put_Origin(value(-10, 10), value(-10, 10)); break;
                // Sends a change straight to the document instead of going through a setter of the
                // unit.
                case 9: { VxChange c(u, value(3, 6), 0, value(-15, 15)); doc.NotifyChange(c); break; }
                case 10: u->BringToFront(value(0, 1)); break;
                case 11: u->put_ShadowOffsetX(value(-3, 3)); break;
                case 12: u->put_Locked(value(0, 1)); break;
                default: u->SetBounds(value(-5, 5), value(-5, 5), value(0, 9), value(0, 9)); break;
                }
            }
            if (compound) doc.NotifyChange(VxChange(nullptr, kChangeGroupEnd));
        }
        std::vector<Snapshot> end = TakeSheet(*sheet);
        int undone = 0;
        // A round has at most 25 steps, so the cap is far out of reach unless Undo stops making
        // progress; it then ends the loop and lets the comparison fail instead of hanging.
        while (doc.CanUndo() && undone < 1000) {
            doc.Undo();
            ++undone;
        }
        ASSERT_EQ(TakeSheet(*sheet), start) << "round " << round;
        while (doc.CanRedo()) doc.Redo();
        ASSERT_EQ(TakeSheet(*sheet), end) << "round " << round << " redo";
    }
}

TEST_F(UndoTest, UnitsDestroyedOutsideTheHubLeaveNoRecordsBehind) {
    VxUnit* a = AddBox(0, 0, 1, 1);
    VxUnit* b = AddBox(0, 0, 1, 1);
    a->MoveBy(1, 0);
    b->MoveBy(1, 0);
    a->put_Alpha(3);
    ASSERT_EQ(sheet->DeleteUnit(b), 0);
    doc.Undo();  // b is back, its deletion is on the redo stack
    // The restored unit is read from the sheet again, at the last place, where b stood before it
    // was deleted.
    VxUnit* back = sheet->UnitAt(sheet->UnitCount() - 1);
    // A caller deletes units directly instead of through the hub.
    delete a;
    delete back;
    // Deleting a unit directly also takes it out of its sheet.
    EXPECT_EQ(sheet->UnitCount(), 0);
    while (doc.CanUndo()) doc.Undo();
    while (doc.CanRedo()) doc.Redo();
    EXPECT_EQ(sheet->UnitCount(), 0);
    // Deleting the active sheet itself leaves the document without it.
    delete sheet;
    EXPECT_EQ(doc.ActiveSheet(), nullptr);
    EXPECT_EQ(doc.GetSheetCount(), 0);
    // The sheet is gone, so the fixture's pointer is cleared to keep later code from using it.
    sheet = nullptr;
}

// Units named by records on both stacks, destroyed directly in numbers (and sheets with
// them): every record that names one goes with it, so replaying the rest touches no unit
// that is gone (the sanitizer build catches a stale one), and nothing else is lost.
TEST_F(UndoTest, ManyDestroyedUnitsLeaveNoStaleRecords) {
    std::vector<VxUnit*> units;
    for (int i = 0; i < 300; ++i) units.push_back(AddBox(i, 0, i + 1, 1));
    for (VxUnit* u : units) u->MoveBy(1, 0);
    // Every third of 300 units is 100 deletions, and their records now hold those units.
    for (size_t i = 0; i < units.size(); i += 3) ASSERT_EQ(sheet->DeleteUnit(units[i]), 0);
    // Half of the deletions undone: those units are back, their deletion on the redo stack.
    for (int i = 0; i < 50; ++i) doc.Undo();
    // A copy of the pointers, because each direct delete shifts the positions on the sheet. With
    // 50 units restored, 250 are on it, and deleting every second one leaves 125.
    std::vector<VxUnit*> onSheet;
    for (int i = 0; i < sheet->UnitCount(); ++i) onSheet.push_back(sheet->UnitAt(i));
    for (size_t i = 0; i < onSheet.size(); i += 2) delete onSheet[i];
    const int left = sheet->UnitCount();
    while (doc.CanRedo()) doc.Redo();
    while (doc.CanUndo()) doc.Undo();
    while (doc.CanRedo()) doc.Redo();
    for (int i = 0; i < sheet->UnitCount(); ++i) EXPECT_EQ(sheet->UnitAt(i)->Parent(), sheet);
    // An upper bound only: redoing the surviving deletions takes further units away.
    EXPECT_LE(sheet->UnitCount(), left);

    // A second sheet with records of its own, deleted directly, then the whole document
    // reset while records still own deleted units.
    VxSheet* other = doc.AddSheet(u"other");
    // The switch empties the history, so the records that follow all belong to the new sheet.
    doc.SetActiveSheet(other);
    sheet = other;
    for (int i = 0; i < 100; ++i) AddBox(i, 0, i + 1, 1)->MoveBy(0, 1);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(other->DeleteUnit(other->UnitAt(0)), 0);
    VxSheet* first = doc.GetSheet(0);
    delete first;
    EXPECT_EQ(doc.GetSheetCount(), 1);
    EXPECT_EQ(doc.GetSheet(0), other);
    while (doc.CanUndo()) doc.Undo();
    // Undoing restores the twenty deleted boxes, then takes back the moves and insertions until
    // none is left. This also shows that deleting the other sheet kept this sheet's history.
    EXPECT_EQ(other->UnitCount(), 0);
    // The boxes whose insertion was undone are now held by redo records, so the reset has to
    // release them along with the sheet.
    doc.Reset();
    EXPECT_EQ(doc.GetSheetCount(), 0);
    EXPECT_EQ(doc.ActiveSheet(), nullptr);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    sheet = nullptr;
}
