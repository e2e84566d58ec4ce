// Editing commands on the active sheet's selection (lines split, broken and merged, shapes
// converted to lines, alignment) and the fit and centring view commands. Each editing
// command must be one undo step through the change hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/document/tests/doc_fixture.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"

namespace vx::testing {
namespace {

// Builds lines and units directly on the fixture's sheet, runs a command on the selection and
// compares the result in stacking order. OneStep holds the rule shared by the editing commands:
// one undo takes the whole change back and one redo brings it again.
class CommandsTest : public DocFixture {
protected:
    // The unit is created with a throwaway 1 x 1 box, which AssignPoints then replaces. The kinds
    // run parallel to the points, one entry per point, and the first is a move-to.
    VxLine* AddLine(std::vector<VxPoint> points, std::vector<uint8_t> kinds) {
        auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 0, 1, 1));
        EXPECT_NE(line, nullptr);
        line->AssignPoints(std::move(points), std::move(kinds));
        return line;
    }
    // Takes the four edges, while the factory wants a position and a size: edges 10, 20, 110, 70
    // become a unit at 10,20 that is 100 wide and 50 high.
    VxUnit* Add(const char16_t* cls, double l, double t, double r, double b) {
        VxUnit* unit = VxCreateUnit(doc, sheet, cls, l, t, r - l, b - t);
        EXPECT_NE(unit, nullptr);
        return unit;
    }
    // Collects the lines afresh from the sheet, lowest first. Call it again after an undo or redo
    // instead of keeping an older result, since the set of lines on the sheet has changed by then.
    std::vector<VxLine*> Lines() const {
        std::vector<VxLine*> lines;
        for (int i = 0; i < sheet->UnitCount(); ++i)
            if (sheet->UnitAt(i)->ClassId() == kClassLine) lines.push_back(static_cast<VxLine*>(sheet->UnitAt(i)));
        return lines;
    }
    // Packs both arrows into one number, the start as tens and the end as units: a start arrow 1
    // alone gives 10, an end arrow 2 alone gives 2. This stays unambiguous while the end value is
    // below ten.
    static int32_t Arrows(const VxLine* line) {
        int32_t start = 0, end = 0;
        line->GetStartArrow(start);
        line->GetEndArrow(end);
        return start * 10 + end;
    }
    // Runs a command and checks that it left exactly one undo step (or none).
    template <typename F>
    void OneStep(F command, bool changes = true) {
        // Emptying the undo list first means that the depth read below counts only what the
        // command recorded, not the set-up of the test.
        doc.ClearModified();
        command();
        EXPECT_EQ(UndoDepth() > 0, changes);
        if (!changes) return;
        ASSERT_EQ(doc.Undo(), 0);
        EXPECT_FALSE(doc.CanUndo()) << "the command took more than one undo step";
        // The redo leaves the document in its changed state, so callers check the command's result
        // after OneStep returns, and that result has then also survived an undo and a redo.
        ASSERT_EQ(doc.Redo(), 0);
    }
};

constexpr uint8_t M = kPointMoveTo, L = kPointLineTo;

TEST_F(CommandsTest, SplitLineGivesOneLinePerSubPathWithTheArrowsAtTheEnds) {
    Add(u"rect", 500, 500, 510, 510);  // below the line in z-order
    // Each M opens a sub-path, so the six points form three of two points each: 0-1, 2-3 and 4-5.
    // All three have to come out as separate lines.
    VxLine* line = AddLine({{0, 0}, {10, 0}, {20, 20}, {30, 20}, {40, 40}, {50, 40}}, {M, L, M, L, M, L});
    VxChange arrows(line, kChangeStartArrow, 1);
    line->ApplyChange(arrows);
    VxChange end(line, kChangeEndArrow, 2);
    line->ApplyChange(end);
    sheet->Select(line);
    doc.ClearModified();
    VxSplitLines(doc);
    std::vector<VxLine*> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The pieces keep the order of the sub-paths. Only the outer ends carry arrows: the first
    // piece has the start arrow (10), the middle one none (0), the last one the end arrow (2).
    EXPECT_EQ(Arrows(lines[0]), 10);
    EXPECT_EQ(Arrows(lines[1]), 0);
    EXPECT_EQ(Arrows(lines[2]), 2);
    EXPECT_EQ(lines[1]->Points().front().x, 20);
    EXPECT_EQ(lines[2]->PointCount(), 2);
    // Splitting also switches the document to the break-line tool.
    EXPECT_EQ(doc.Tool(), kVxToolBreakLine);
    // One undo puts the split line back where it stood in the stacking order.
    ASSERT_EQ(doc.Undo(), 0);
    ASSERT_EQ(sheet->UnitCount(), 2);
    // Undo returns the same object and not a copy, so the pointer taken before the split still
    // compares equal.
    EXPECT_EQ(sheet->UnitAt(1), line);
    EXPECT_EQ(line->PointCount(), 6);
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(CommandsTest, SplitLineLeavesWholeLinesAlone) {
    struct Case {
        const char* label;
        int32_t protect;
        std::vector<uint8_t> kinds;
    };
    // The first line has a single move-to and so nothing to split. The second has two sub-paths
    // and would be split, but splitting means removing the original, which its protection forbids.
    const Case cases[] = {
        {"one sub-path", 0, {M, L, L}},
        {"protected against deletion", kProtectNoDelete, {M, L, M}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxLine* line = AddLine({{0, 0}, {10, 0}, {20, 20}}, c.kinds);
        line->put_Protect(c.protect);
        // Lines of earlier cases stay on the sheet, so the selection is emptied and the unit count
        // is taken anew for each case.
        sheet->ClearSelection();
        sheet->Select(line);
        int count = sheet->UnitCount();
        VxSplitLines(doc);
        EXPECT_EQ(sheet->UnitCount(), count);
        EXPECT_EQ(line->Parent(), sheet);
    }
}

TEST_F(CommandsTest, MergeLineJoinsTouchingEnds) {
    struct Case {
        const char* label;
        std::vector<VxPoint> second;
        std::vector<VxPoint> expected;
    };
    // The touching point is stored once, so two lines of two points give three. The second line is
    // turned round where needed: in "first on first" 0,0 - 0,10 is reversed to 0,10 - 0,0 and
    // placed before the first line, whose 10,0 then ends the result. Lines that do not touch keep
    // all four points.
    const Case cases[] = {
        {"first on last", {{10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"last on last", {{10, 10}, {10, 0}}, {{0, 0}, {10, 0}, {10, 10}}},
        {"first on first", {{0, 0}, {0, 10}}, {{0, 10}, {0, 0}, {10, 0}}},
        {"last on first", {{0, 10}, {0, 0}}, {{0, 10}, {0, 0}, {10, 0}}},
        {"not touching: a second sub-path", {{50, 50}, {60, 60}}, {{0, 0}, {10, 0}, {50, 50}, {60, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxLine* a = AddLine({{0, 0}, {10, 0}}, {M, L});
        VxLine* b = AddLine(c.second, {M, L});
        sheet->Select(a);
        sheet->Select(b);
        VxLine* merged = nullptr;
        OneStep([&] {
            merged = VxMergeLines(doc);
            // An ASSERT inside the lambda leaves only the lambda, not the test; OneStep still
            // carries on with its undo and redo.
            ASSERT_NE(merged, nullptr);
            EXPECT_TRUE(sheet->IsInSelection(merged));
        });
        ASSERT_EQ(Lines().size(), 1u);
        // Fetched again from the sheet, because OneStep has undone and redone the merge since the
        // pointer was set.
        merged = Lines()[0];
        ASSERT_EQ(merged->Points().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(merged->Points()[i].x, c.expected[i].x) << i;
            EXPECT_EQ(merged->Points()[i].y, c.expected[i].y) << i;
        }
        EXPECT_EQ(merged->Kinds()[0], M);
        int moveTos = 0;
        for (uint8_t k : merged->Kinds()) moveTos += k == M;
        // The first letter of the label picks the expected count: "not touching" keeps the second
        // move-to, the labels starting with "first" or "last" have a single one. Relabelling a
        // case can therefore change what is checked.
        EXPECT_EQ(moveTos, c.label[0] == 'n' ? 2 : 1);
        // OneStep ended with a redo, so this undo starts from the merged line and must bring both
        // originals back.
        doc.Undo();
        EXPECT_EQ(Lines().size(), 2u);
        sheet->ClearSelection();
        while (sheet->UnitCount() > 0) sheet->DeleteUnit(sheet->UnitAt(0));
    }
}

TEST_F(CommandsTest, MergeLineNeedsTwoLines) {
    VxLine* a = AddLine({{0, 0}, {10, 0}}, {M, L});
    sheet->Select(a);
    // The rectangle makes two selected units but only one line, so it is the number of lines that
    // decides. The command returns null and records nothing.
    sheet->Select(Add(u"rect", 0, 0, 5, 5));
    doc.ClearModified();
    EXPECT_EQ(VxMergeLines(doc), nullptr);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(a->Parent(), sheet);
}

TEST_F(CommandsTest, BreakLine) {
    // A click on point 1 of a three-point line: both pieces keep that point.
    VxLine* line = AddLine({{0, 0}, {10, 0}, {20, 10}}, {M, L, L});
    OneStep([&] {
        // Equal indices mean a hit on a point; 0 and 1, as used further down, mean the segment
        // between those points. Here the pieces become 0,0 - 10,0 and 10,0 - 20,10.
        EXPECT_TRUE(VxBreakLine(doc, line, 1, 1));
        EXPECT_EQ(sheet->Selection().size(), 2u);
    });
    std::vector<VxLine*> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->PointCount(), 2);
    EXPECT_EQ(lines[1]->PointCount(), 2);
    EXPECT_EQ(lines[1]->Points()[0].x, 10);
    // Point 1 was a line-to in the original; as the first point of the second piece it has to
    // become a move-to.
    EXPECT_EQ(lines[1]->Kinds()[0], M);
    // Breaking a two-point line on its segment removes it: neither piece has two points.
    VxLine* two = lines[0];
    // Cutting between points 0 and 1 would leave one point on each side. The call still reports
    // success, and of the two lines on the sheet one remains.
    EXPECT_TRUE(VxBreakLine(doc, two, 0, 1));
    EXPECT_EQ(Lines().size(), 1u);
    // A line of another sheet or an index past the end changes nothing.
    EXPECT_FALSE(VxBreakLine(doc, Lines()[0], 5, 5));
    EXPECT_FALSE(VxBreakLine(doc, nullptr, 0, 1));
}

TEST_F(CommandsTest, ConvertToLineReplacesShapesByTheirOutline) {
    VxUnit* shape = Add(u"rect", 10, 20, 110, 70);
    // Selected along with the shape to show that a unit which yields no outline is passed over
    // without stopping the conversion of the others.
    VxUnit* text = Add(u"text", 0, 0, 5, 5);
    static_cast<VxShape*>(shape)->SetLineColor(0x123456);
    sheet->Select(shape);
    sheet->Select(text);
    OneStep([&] {
        VxConvertToLine(doc);
        // Only the new line is selected afterwards; the text stays on the sheet but drops out of
        // the selection.
        ASSERT_EQ(sheet->Selection().size(), 1u);
        EXPECT_EQ(sheet->Selection()[0]->ClassId(), kClassLine);
    });
    std::vector<VxLine*> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(shape->Parent(), nullptr);
    EXPECT_EQ(text->Parent(), sheet) << "a text without characters stays";
    EXPECT_EQ(lines[0]->LineColor(), 0x123456);
    // The outline keeps the box of the shape it replaces, here checked by its left edge 10 and its
    // bottom edge 70.
    EXPECT_EQ(lines[0]->Left(), 10);
    EXPECT_EQ(lines[0]->Bottom(), 70);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(shape->Parent(), sheet);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(CommandsTest, AlignSelection) {
    struct Case {
        const char* label;
        int32_t mode;
        double shapeLeft, shapeTop, cellLeft, cellTop, cell2Left;
    };
    // A shape at 40,40 - 60,60 and two cells of one row, 0..10 and 100..110 wide, at the
    // tops 10 and 12.
    const Case cases[] = {
        {"left packs the cells", 0, 0, 40, 0, 10, 10},
        {"right packs them to the right", 2, 90, 40, 90, 10, 100},
        {"top", 1, 40, 10, 0, 10, 100},
        {"bottom", 3, 40, 40, 0, 50, 100},
        {"centre horizontally keeps the row together", 4, 45, 40, 45, 10, 55},
        {"mode 6 does nothing", 6, 40, 40, 0, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxUnit* shape = Add(u"rect", 40, 40, 60, 60);
        VxUnit* cell = Add(u"text", 0, 10, 10, 20);
        VxUnit* cell2 = Add(u"text", 100, 12, 110, 20);
        for (VxUnit* u : {shape, cell, cell2}) sheet->Select(u);
        // Mode 6 must leave no undo record at all, so OneStep is told to expect no change.
        OneStep([&] { VxAlignSelection(doc, c.mode); }, c.mode != 6);
        EXPECT_EQ(shape->Left(), c.shapeLeft);
        EXPECT_EQ(shape->Top(), c.shapeTop);
        EXPECT_EQ(cell->Left(), c.cellLeft);
        EXPECT_EQ(cell->Top(), c.cellTop);
        EXPECT_EQ(cell2->Left(), c.cell2Left);
        sheet->ClearSelection();
        while (sheet->UnitCount() > 0) sheet->DeleteUnit(sheet->UnitAt(0));
    }
}

// Tables: cells of 50 x 20 at zoom 1, columns at 0 and 50, rows at 0 and 20.
class TableTest : public CommandsTest {
protected:
    // Auto size is switched off before the rectangle is set, so the box keeps exactly these edges,
    // and the text, set last, cannot alter it. The layouts compared in the tests depend on that.
    VxText* Cell(double l, double t, double r, double b, const char16_t* text = u"") {
        auto* cell = static_cast<VxText*>(VxCreateUnit(doc, sheet, u"text", l, t, r - l, b - t));
        EXPECT_NE(cell, nullptr);
        cell->SetAutoSize(0);
        cell->put_SelectMode(1);
        cell->SetRect(l, t, r, b);
        cell->SetText(text);
        return cell;
    }
    // Creates the cells row by row, so the stacking order is top left, top right, bottom left,
    // bottom right. The expected layout strings list the boxes in this order. The undo list is
    // emptied afterwards so that a test sees only its command.
    void Grid() {
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) cells[row][col] = Cell(col * 50, row * 20, col * 50 + 50, row * 20 + 20);
        doc.ClearModified();
    }
    // The cells' boxes as "left,top,right,bottom" in z-order.
    std::string Layout() const {
        std::string out;
        for (int i = 0; i < sheet->UnitCount(); ++i) {
            const VxUnit* u = sheet->UnitAt(i);
            // The coordinates are cut to whole numbers, so a fraction would not show in the
            // comparison; the tests use whole positions throughout.
            out += (out.empty() ? "" : " ") + std::to_string(int(u->Left())) + "," + std::to_string(int(u->Top())) +
                   "," + std::to_string(int(u->Right())) + "," + std::to_string(int(u->Bottom()));
        }
        return out;
    }
    // Refilled by Grid; the units belong to the sheet, so these pointers must not be used once the
    // sheet has been emptied at the end of a case.
    VxText* cells[2][2] = {};
};

TEST_F(TableTest, InsertAndDeleteColumnsAndRows) {
    struct Case {
        const char* label;
        VxText* (*command)(VxDocument&, VxText*);
        int row, col;
        const char* layout;
        bool focus;
    };
    // Surviving cells keep their stacking places and new ones are added at the end. Inserting
    // after the first column moves the cells at 50..100 to 100..150 and puts the new pair at
    // 50..100, last in the string. Deleting the first column moves the second one to 0..50. Only
    // deleting the last row gives no cell to focus next.
    const Case cases[] = {
        {"insert after the last column", &VxInsertCol, 0, 1, "0,0,50,20 50,0,100,20 0,20,50,40 50,20,100,40 100,0,150,20 100,20,150,40", true},
        {"insert after the first column moves the second", &VxInsertCol, 1, 0,
         "0,0,50,20 100,0,150,20 0,20,50,40 100,20,150,40 50,0,100,20 50,20,100,40", true},
        {"insert a row below the first", &VxInsertRow, 0, 0,
         "0,0,50,20 50,0,100,20 0,40,50,60 50,40,100,60 0,20,50,40 50,20,100,40", true},
        {"delete the first column", &VxDeleteCol, 0, 0, "0,0,50,20 0,20,50,40", true},
        {"delete the last row", &VxDeleteRow, 1, 1, "0,0,50,20 50,0,100,20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Grid();
        const std::string before = Layout();
        // The return value is the cell that takes the focus; it must be on the sheet, as the cell
        // passed in may just have been deleted.
        VxText* next = c.command(doc, cells[c.row][c.col]);
        EXPECT_EQ(Layout(), c.layout);
        EXPECT_EQ(next != nullptr, c.focus);
        if (next) {
            EXPECT_EQ(next->Parent(), sheet);
        }
        ASSERT_EQ(doc.Undo(), 0);
        EXPECT_EQ(Layout(), before);
        EXPECT_FALSE(doc.CanUndo()) << "one undo step";
        sheet->ClearSelection();
        while (sheet->UnitCount() > 0) sheet->DeleteUnit(sheet->UnitAt(0));
    }
}

TEST_F(TableTest, TheCellsAlongAColumnEdge) {
    // Two rows of two cells, a merged row under them, a gap, a last row of two.
    const char* names = "abefmcd";
    VxText* all[] = {Cell(0, 0, 50, 20),   Cell(50, 0, 100, 20), Cell(0, 20, 50, 40), Cell(50, 20, 100, 40),
                     Cell(0, 40, 100, 60), Cell(0, 80, 50, 100), Cell(50, 80, 100, 100)};
    // Turns the cells found into their letters and sorts them, so the test does not depend on the
    // order in which the cells are returned.
    auto letters = [&](const std::vector<VxText*>& cells) {
        std::string out;
        for (const VxText* c : cells)
            for (int i = 0; i < 7; ++i)
                if (all[i] == c) out += names[i];
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const char* label;
        uint32_t flags;
        double y;
        int reference;
        const char* before;
        const char* after;
    } cases[] = {
        {"the cells ending and beginning at the edge, in the run around the point", 0, 10, 1, "ae", "bf"},
        {"Shift: the cells reaching over the edge and all beyond it", kVxShiftKey, 10, 1, "aem", "bf"},
        {"within the reference cell's span only", kVxCellSpanOnly, 10, 1, "a", "b"},
        {"the run after a gap", 0, 90, 6, "c", "d"},
        {"a point in the gap between the runs", 0, 70, 6, "", ""},
    };
    // The edge is at x = 50. The rows from 0 to 60 form one run and the row from 80 to 100
    // another, so y = 10 finds a, e, b and f, y = 90 finds c and d, and y = 70 finds nothing. The
    // merged cell m spans 0..100 and neither ends nor begins at 50, so it joins only with Shift.
    // Span-only limits the result to the height of reference cell b, 0..20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VxEdgeCells edge = VxCellsAlongEdge(doc, false, c.flags, {50, c.y}, all[c.reference]);
        EXPECT_EQ(letters(edge.before), c.before);
        EXPECT_EQ(letters(edge.after), c.after);
    }
}

TEST_F(TableTest, InYUpModeTheNewRowIsBelowOnTheScreen) {
    doc.SetCoordinate(1);
    Grid();
    // The row at 20..40 is the upper one on the screen; the new row goes between the two.
    ASSERT_NE(VxInsertRow(doc, cells[1][0]), nullptr);
    // With y pointing up, "below" means smaller values: the new row takes 0..20 and the old lower
    // row moves down to -20..0. As before, the new cells come last in the stacking order.
    EXPECT_EQ(Layout(), "0,-20,50,0 50,-20,100,0 0,20,50,40 50,20,100,40 0,0,50,20 50,0,100,20");
}

TEST_F(TableTest, MergedAndProtectedCells) {
    // Row 0 has two cells, row 1 one merged cell over both columns.
    VxText* a = Cell(0, 0, 50, 20);
    Cell(50, 0, 100, 20);
    VxText* merged = Cell(0, 20, 100, 40);
    doc.ClearModified();
    // Inserting a column inside the merged cell widens it.
    VxInsertCol(doc, a);
    // The new column is 50 wide like the cell it follows, and it falls inside the merged cell,
    // whose right edge goes from 100 to 150.
    EXPECT_EQ(merged->Right(), 150);
    doc.Undo();
    EXPECT_EQ(merged->Right(), 100);
    // A merged cell that begins in the deleted column and reaches beyond keeps the table.
    doc.ClearModified();
    const std::string before = Layout();
    VxDeleteCol(doc, a);
    EXPECT_EQ(Layout(), before);
    EXPECT_FALSE(doc.CanUndo()) << "no trace of the taken-back change";
    // Neither is a protected cell in the column deleted.
    sheet->DeleteUnit(merged);
    // The merged cell is gone by now, so protection is the only thing left that can stop the
    // deletion. The unprotected cell of the other column must stay where it is as well.
    a->put_Protect(kProtectNoDelete);
    doc.ClearModified();
    VxDeleteCol(doc, a);
    EXPECT_EQ(Layout(), "0,0,50,20 50,0,100,20");
    // No focused cell, or a rotated one: nothing.
    EXPECT_EQ(VxInsertCol(doc, nullptr), nullptr);
    a->put_Angle(30);
    EXPECT_EQ(VxInsertRow(doc, a), nullptr);
    EXPECT_EQ(Layout(), "0,0,50,20 50,0,100,20");
}

// Run mode keeps no undo records, so a command that must keep the table may not change
// anything first (it used to delete the focused cell before meeting the merged one).
TEST(TableRunModeTest, AMergedCellKeepsTheTableWithoutUndo) {
    // Built with false for run mode, so this test needs its own document instead of the fixture's,
    // and its own cell helper with the same set-up.
    VxDocument run(false);
    VxSheet* sheet = run.AddSheet(u"main");
    run.SetActiveSheet(sheet);
    auto cell = [&](double l, double t, double r, double b) {
        auto* text = static_cast<VxText*>(VxCreateUnit(run, sheet, u"text", l, t, r - l, b - t));
        text->SetAutoSize(0);
        text->put_SelectMode(1);
        text->SetRect(l, t, r, b);
        return text;
    };
    VxText* a = cell(0, 0, 50, 20);
    cell(50, 0, 100, 20);
    cell(0, 20, 100, 40);
    VxDeleteCol(run, a);
    // The merged cell begins at 0 in the column to be deleted and reaches past its edge at 50. No
    // undo is available to restore a half-done deletion, so all three cells must still be there.
    EXPECT_EQ(sheet->UnitCount(), 3);
    EXPECT_EQ(a->Parent(), sheet);
}

TEST_F(TableTest, AStrokeSplitsTheCellsItCrosses) {
    struct Case {
        const char* label;
        VxPoint from, to;
        int split;
        const char* layout;
        int32_t firstSides, secondSides;
    };
    // One cell 0,0 - 100,40 with its left and top sides, and a shape beside it.
    const Case cases[] = {
        {"vertical stroke", {60, -5}, {60, 50}, 1, "200,0,210,10 0,0,60,40 60,0,100,40", 1 | 2 | 4, 1 | 2},
        {"horizontal stroke", {-5, 10}, {50, 10}, 1, "200,0,210,10 0,0,100,10 0,10,100,40", 1 | 2 | 8, 1 | 2},
        {"stroke beside the cell", {150, -5}, {150, 50}, 0, "0,0,100,40 200,0,210,10", 0, 0},
        {"slanted stroke", {0, 0}, {50, 50}, 0, "0,0,100,40 200,0,210,10", 0, 0},
    };
    // The border bits are 1 left, 2 top, 4 right and 8 bottom. The vertical stroke at x = 60 cuts
    // 0..100 into 0..60 and 60..100: the first piece gains a right side, the second a left one.
    // The horizontal stroke at y = 10 ends at x = 50 but still splits the whole width, so a stroke
    // need not cross the entire cell. The slanted one splits nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxText* cell = Cell(0, 0, 100, 40, u"old");
        cell->SetBorder(1 | 2);
        // Stacked above the cell, this shape moves to index 0 once the cell is replaced, and the
        // two pieces follow at 1 and 2. After the undo it must be second again.
        Add(u"rect", 200, 0, 210, 10);
        sheet->Select(cell);
        doc.ClearModified();
        EXPECT_EQ(VxSplitCellsByStroke(doc, c.from, c.to), c.split);
        EXPECT_EQ(Layout(), c.layout);
        if (c.split) {
            auto* a = static_cast<VxText*>(sheet->UnitAt(1));
            auto* b = static_cast<VxText*>(sheet->UnitAt(2));
            int32_t sa = 0, sb = 0;
            a->GetBorder(sa);
            b->GetBorder(sb);
            EXPECT_EQ(sa, c.firstSides);
            EXPECT_EQ(sb, c.secondSides);
            // The pieces start out empty; the text "old" is not carried over.
            EXPECT_TRUE(a->Text().empty());
            EXPECT_TRUE(sheet->IsInSelection(a) && sheet->IsInSelection(b));
            ASSERT_EQ(doc.Undo(), 0);
            EXPECT_EQ(Layout(), "0,0,100,40 200,0,210,10") << "the cell back in its stacking place";
            EXPECT_FALSE(doc.CanUndo());
        }
        sheet->ClearSelection();
        while (sheet->UnitCount() > 0) sheet->DeleteUnit(sheet->UnitAt(0));
    }
}

TEST_F(TableTest, MergeTextJoinsTheSelectedCells) {
    VxText* x = Cell(0, 0, 50, 20, u"x");
    VxText* empty = Cell(50, 0, 100, 20);
    VxText* z = Cell(100, 0, 150, 20, u"z");
    x->SetBorder(1 | 2);
    z->SetBorder(4 | 8);
    sheet->Select(x);
    // The first cell stays selected after this refusal, and the two selected next join it to make
    // three.
    EXPECT_EQ(VxMergeText(doc), nullptr) << "one cell";
    sheet->Select(empty);
    sheet->Select(z);
    doc.ClearModified();
    VxText* merged = VxMergeText(doc);
    ASSERT_NE(merged, nullptr);
    // The empty cell in the middle adds nothing, not even a blank line, so a single line break
    // separates x and z.
    EXPECT_EQ(merged->Text(), u"x\r\nz");
    EXPECT_EQ(Layout(), "0,0,150,20");
    int32_t border = 0;
    merged->GetBorder(border);
    // Each outer side comes from a cell at that side: left 1 and top 2 from x, right 4 from z. All
    // cells end at 20, so x, the first, decides the bottom and has none there; the 8 of z is
    // dropped.
    EXPECT_EQ(border, 1 | 2 | 4) << "the bottom side comes from the first of the equally low cells";
    EXPECT_TRUE(sheet->IsInSelection(merged));
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(Layout(), "0,0,50,20 50,0,100,20 100,0,150,20");
    EXPECT_EQ(x->Text(), u"x");
}

}  // namespace
}  // namespace vx::testing
