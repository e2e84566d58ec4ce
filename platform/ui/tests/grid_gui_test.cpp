// The list dialogs' grid on real widgets: sizes, fixed cells, texts inside and outside the
// grid, the current cell, twips, alignments, colours, the notifications a dialog gets and
// the in-place combo.
#include "platform/ui/grid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QScrollBar>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace kv::ui {
namespace {

// Drives a Grid through its own calls, then as control 1113 of a Dialog, and reads each effect
// back. Cells are addressed as row, column from 0, and the fixed rows and columns at the top and
// left count among them. Positions and sizes go in and out as twips, while the widget underneath
// works in whole pixels. The notification test clicks, scrolls and opens the combo on the grid,
// and handlers registered with the dialog record what arrives and in which order.
TEST(Grid, CellsInsideAndOutside) {
  Grid grid;
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.Cols(), 2);
  grid.SetRows(4);
  grid.SetCols(5);
  grid.SetTextMatrix(0, 0, "序号");
  grid.SetTextMatrix(3, 4, "LW100");
  EXPECT_EQ(grid.TextMatrix(0, 0), "序号");
  EXPECT_EQ(grid.TextMatrix(3, 4), "LW100");
  EXPECT_EQ(grid.TextMatrix(2, 2), "");
  // Outside: nothing written, empty read, nothing grows.
  for (auto [r, c] : std::vector<std::pair<int, int>>{{4, 0}, {0, 5}, {-1, 0}, {0, -1}}) {
    // With 4 rows and 5 columns the last cell is 3,4, so the first two pairs lie one step past the
    // end and the other two just before the start.
    grid.SetTextMatrix(r, c, "x");
    EXPECT_EQ(grid.TextMatrix(r, c), "");
  }
  EXPECT_EQ(grid.Rows(), 4);
  EXPECT_EQ(grid.Cols(), 5);
  // Fewer rows drop the texts beyond; more rows come empty.
  grid.SetRows(2);
  grid.SetRows(4);
  EXPECT_EQ(grid.TextMatrix(3, 4), "");
  EXPECT_EQ(grid.TextMatrix(0, 0), "序号");
  // Clear empties the texts, the header's included, but keeps the row count.
  grid.Clear();
  EXPECT_EQ(grid.TextMatrix(0, 0), "");
  EXPECT_EQ(grid.Rows(), 4);
}

TEST(Grid, CurrentCellStaysOffTheFixedCells) {
  Grid grid;
  grid.SetRows(5);
  grid.SetCols(3);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_EQ(grid.Row(), 1);
  grid.SetRow(3);
  grid.SetCol(2);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 2);
  grid.SetRow(0);  // a fixed row
  grid.SetRow(5);  // outside
  grid.SetCol(0);
  // A refused row or column is not clamped to the nearest valid one: the current cell stays where
  // it was.
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 2);
  grid.ClickCell(0, 1);  // the header row takes no current cell
  EXPECT_EQ(grid.Row(), 3);
  // Row 0 and column 0 can become current only once nothing is fixed, so the fixed counts drop
  // first.
  grid.SetFixedRows(0);
  grid.SetFixedCols(0);
  grid.SetRow(0);
  grid.SetCol(0);
  EXPECT_EQ(grid.Row(), 0);
  EXPECT_EQ(grid.Col(), 0);
  // Fixed counts never pass the grid's size.
  grid.SetFixedRows(9);
  // 9 is cut to the 5 rows there are, and shrinking the grid to 2 rows pulls the fixed count down
  // with it.
  EXPECT_EQ(grid.FixedRows(), 5);
  grid.SetRows(2);
  EXPECT_EQ(grid.FixedRows(), 2);
}

TEST(Grid, SizesInTwipsAndAlignments) {
  Grid grid;
  grid.SetRows(30);
  grid.SetCols(5);
  // An inch has 1440 twips, so at 96 dpi a pixel is 15. A width of 1000 twips is then 66.67 pixels
  // and can't come back exactly; the checks below allow one pixel of difference.
  const int twipsPerPixel = 1440 / grid.logicalDpiX();
  grid.SetColWidth(1, 1000);
  grid.SetColWidth(2, 2100);
  EXPECT_NEAR(grid.ColWidth(1), 1000, twipsPerPixel);
  EXPECT_NEAR(grid.ColWidth(2), 2100, twipsPerPixel);
  EXPECT_EQ(grid.columnWidth(2), grid.FromTwips(2100));
  EXPECT_EQ(grid.ColPos(0), 0);
  EXPECT_NEAR(grid.ColPos(2), grid.ColWidth(0) + grid.ColWidth(1), twipsPerPixel);
  EXPECT_EQ(grid.ColPos(5), -1);
  grid.SetRowHeight(1, 600);
  EXPECT_NEAR(grid.RowHeight(1), 600, twipsPerPixel);
  EXPECT_NEAR(grid.RowPos(2), grid.RowHeight(0) + grid.RowHeight(1), twipsPerPixel);

  // The loop below dereferences item(2, 0), which a table widget leaves null for a cell without an
  // item, so the cell gets a text first.
  grid.SetTextMatrix(2, 0, "1");
  EXPECT_EQ(grid.ColAlignment(0), 1);
  // Codes 0 to 8 count down within left, centre and right: code / 3 picks the horizontal part and
  // code % 3 the vertical one. 8 gives 2 and 2, right and bottom. 9 and -1 both end as left and
  // centred.
  const struct {
    int code;
    Qt::Alignment alignment;
  } codes[] = {{0, Qt::AlignLeft | Qt::AlignTop},      {1, Qt::AlignLeft | Qt::AlignVCenter},
               {4, Qt::AlignHCenter | Qt::AlignVCenter}, {8, Qt::AlignRight | Qt::AlignBottom},
               {9, Qt::AlignLeft | Qt::AlignVCenter},   {-1, Qt::AlignLeft | Qt::AlignVCenter}};
  for (const auto& c : codes) {
    grid.SetColAlignment(0, c.code);
    EXPECT_EQ(Qt::Alignment(grid.item(2, 0)->textAlignment()), c.alignment) << c.code;
  }
  grid.SetColAlignment(3, 6);
  grid.SetTextMatrix(4, 3, "new cells take the column's alignment");
  EXPECT_EQ(Qt::Alignment(grid.item(4, 3)->textAlignment()), Qt::AlignRight | Qt::AlignTop);
}

TEST(Grid, ColoursAndTopRow) {
  Grid grid;
  grid.resize(300, 200);
  grid.SetRows(100);
  grid.SetCols(3);
  grid.show();
  EXPECT_EQ(grid.CellBackColor(0, 1), 0xC0C0C0u);  // the header's face
  grid.SetCellBackColor(5, 1, 0x0000FF);
  grid.SetCellForeColor(5, 1, 0xFF0000);
  EXPECT_EQ(grid.CellBackColor(5, 1), 0x0000FFu);
  EXPECT_EQ(grid.CellForeColor(5, 1), 0xFF0000u);
  // Row 200 is past the 100 rows, and its colour reads like that of a cell nobody coloured.
  EXPECT_EQ(grid.CellBackColor(200, 1), grid.CellBackColor(6, 1));
  EXPECT_EQ(grid.TopRow(), 1);
  grid.SetTopRow(40);
  EXPECT_EQ(grid.TopRow(), 40);
  // RowPos follows the scrolling: unscrolled, row 40 would lie below the heights of the forty rows
  // above it.
  EXPECT_LT(grid.RowPos(40), grid.RowHeight(0));
}

// A dialog hears the grid as control 1113: clicks, double clicks, the cell left, scrolling
// and a choice of the in-place combo.
TEST(Grid, NotificationsReachTheDialog) {
  Dialog dialog({900, "grid", 200, 120, {{ControlKind::Grid, 1113, {5, 5, 190, 110}, ""}}});
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  auto* grid = dialog.ItemAs<Grid>(1113);
  ASSERT_NE(grid, nullptr);
  grid->SetRows(60);
  grid->SetCols(3);
  std::vector<std::string> heard;
  const std::pair<Notify, const char*> codes[] = {{Notify::Clicked, "click"},
                                                  {Notify::DblClick, "dblclick"},
                                                  {Notify::LeaveCell, "leave"},
                                                  {Notify::Scroll, "scroll"},
                                                  {Notify::Changed, "combo"}};
  for (auto [code, name] : codes)
    dialog.OnNotify(1113, code, [&heard, grid, name = std::string(name)] {
      heard.push_back(name + " " + std::to_string(grid->Row()) + "," + std::to_string(grid->Col()));
    });
  grid->ClickCell(3, 2);
  grid->DoubleClickCell(3, 2);
  grid->ClickCell(0, 2);
  // The cell is left while 1,1 is still current, and the click comes after the move to 3,2.
  // Clicking the header still notifies, but as nothing moves there is no leave and the handler
  // reads 3,2 again.
  EXPECT_EQ(heard, (std::vector<std::string>{"leave 1,1", "click 3,2", "dblclick 3,2", "click 3,2"}));
  heard.clear();
  grid->verticalScrollBar()->setValue(10);
  EXPECT_EQ(heard, (std::vector<std::string>{"scroll 3,2"}));

  grid->verticalScrollBar()->setValue(0);
  heard.clear();
  grid->SetTextMatrix(4, 1, "COM2");
  EXPECT_FALSE(grid->ShowCellCombo(0, 1, {"COM1"}));  // not over a header
  // Opening the combo makes 4,1 the current cell, hence the "leave 3,2" below, and selects the
  // entry equal to the cell's text. Choosing entry 0 then writes COM1 into the cell and notifies.
  ASSERT_TRUE(grid->ShowCellCombo(4, 1, {"COM1", "COM2"}));
  EXPECT_TRUE(grid->CellComboShown());
  EXPECT_EQ(grid->CellCombo()->currentText().toStdString(), "COM2");
  grid->ChooseInCellCombo(0);
  EXPECT_FALSE(grid->CellComboShown());
  EXPECT_EQ(grid->TextMatrix(4, 1), "COM1");
  EXPECT_EQ(heard, (std::vector<std::string>{"leave 3,2", "combo 4,1"}));
  // Clicking elsewhere hides the combo without a choice.
  ASSERT_TRUE(grid->ShowCellCombo(5, 1, {"A", "B"}));
  grid->ClickCell(6, 1);
  EXPECT_FALSE(grid->CellComboShown());
  EXPECT_EQ(grid->TextMatrix(5, 1), "");
}

}  // namespace
}  // namespace kv::ui
