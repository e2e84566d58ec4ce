// The grid of the list dialogs: rows and columns of text cells addressed by number from 0,
// the first FixedRows rows and FixedCols columns drawn as headers (they take no current
// cell), a current cell, column widths and row heights in twips, column alignments by the
// codes the dialogs use, cell colours, and notifications of clicks, double clicks, the
// current cell being left and scrolling. Cells outside the grid read empty and are not
// written (the editor's address lists write into it through a QvGridWriter,
// address_dialogs/grid_writer.h). A dialog places it as any control (ControlKind::Grid, usually id 1113); its
// notifications reach the dialog's command table as Clicked, DblClick, LeaveCell and Scroll.
//
// Twips are 1/1440 inch at the screen's logical resolution (15 twips a pixel at 96 dpi).
// Alignment codes: 0 left top, 1 left centre, 2 left bottom, 3 centre top, 4 centre,
// 5 centre bottom, 6 right top, 7 right centre, 8 right bottom; other codes read as 1.
//
// The in-place combo: ShowCellCombo puts a drop-down list of choices over a cell; picking
// one (or Enter on it) writes it into the cell, hides the list and sends ComboChosen;
// Escape, a click on another cell or the user's scroll hides it without a change. The
// grid's own scroll that brings the clicked cell into view keeps it over its cell, and a
// cell wider than the view beside the fixed columns is not scrolled to sideways: the row
// numbers stay in view.
//
// Keys of in-grid editors (the in-place combo, an editor a dialog places over a cell and
// hands to AttachCellEditor) are the grid's: Enter and Escape end the edit there and never
// reach the dialog's buttons (TakesEditKeys).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QTableWidget>

#include "platform/draw/draw_types.h"

class QComboBox;

namespace kv::ui {

class Grid : public QTableWidget {
 public:
  enum class Event { Click, DblClick, LeaveCell, Scroll, ComboChosen };

  explicit Grid(QWidget* parent = nullptr);
  ~Grid() override;

  void SetRows(int rows);
  int Rows() const { return rowCount(); }
  void SetCols(int cols);
  int Cols() const { return columnCount(); }
  // Fixed rows and columns, at most the grid's rows and columns.
  void SetFixedRows(int rows);
  int FixedRows() const { return fixedRows_; }
  void SetFixedCols(int cols);
  int FixedCols() const { return fixedCols_; }

  // Cell texts (UTF-8).
  void SetTextMatrix(int row, int col, std::string_view text);
  std::string TextMatrix(int row, int col) const;
  // Every cell's text emptied; the rows and columns stay.
  void Clear();

  // The current cell; a row or column outside the grid or among the fixed ones is ignored.
  void SetRow(int row);
  int Row() const { return row_; }
  void SetCol(int col);
  int Col() const { return col_; }
  // The cell of the last click or double click, a fixed one included (-1 before any).
  int MouseRow() const { return mouseRow_; }
  int MouseCol() const { return mouseCol_; }

  // Sizes and positions in twips.
  void SetColWidth(int col, int twips);
  int ColWidth(int col) const;
  void SetRowHeight(int row, int twips);
  int RowHeight(int row) const;
  // The left of a column and the top of a row inside the grid, scrolling counted; -1
  // outside the grid.
  int ColPos(int col) const;
  int RowPos(int row) const;
  // The first row below the fixed rows that is scrolled into view.
  void SetTopRow(int row);
  int TopRow() const;

  void SetColAlignment(int col, int code);
  int ColAlignment(int col) const;

  // Cell colours, 0x00BBGGRR.
  void SetCellBackColor(int row, int col, kv::draw::Color color);
  kv::draw::Color CellBackColor(int row, int col) const;
  void SetCellForeColor(int row, int col, kv::draw::Color color);
  kv::draw::Color CellForeColor(int row, int col) const;

  // The handler of the grid's notifications (one; the dialog's wiring sets it).
  void OnEvent(std::function<void(Event)> handler) { handler_ = std::move(handler); }

  // The in-place combo over a cell of the grid (not a fixed one); false when there is no
  // such cell. The cell's text is selected when it is among the choices.
  bool ShowCellCombo(int row, int col, const std::vector<std::string>& choices);
  bool CellComboShown() const;
  QComboBox* CellCombo() const { return combo_; }
  // Picks choice `index` of the shown combo as the user would.
  void ChooseInCellCombo(int index);

  // An editor the dialog shows over the current cell (a control of its own, hidden when
  // no cell is edited). Enter ends the edit: the focus comes back to the grid (the
  // dialog's kill-focus handler of the editor takes the text into the cell) and the
  // current cell moves one row down. Escape drops the edit: the editor is hidden before
  // the focus comes back.
  void AttachCellEditor(QWidget* editor);
  // True for a widget whose Enter and Escape an in-grid editor keeps from the dialog.
  static bool TakesEditKeys(const QWidget* widget);

  // As the user would: a click and a double click on a cell.
  void ClickCell(int row, int col);
  void DoubleClickCell(int row, int col);

  // Twips of a number of pixels and back, at the grid's logical resolution.
  int ToTwips(int pixels) const;
  int FromTwips(int twips) const;

  // Brings a cell into view (see the in-place combo above).
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableWidgetItem* Cell(int row, int col, bool make);
  void MakeCurrent(int row, int col);
  void StyleFixed();
  void Notify(Event event);
  void HideCombo();
  void PlaceCombo();
  // Enter or Escape in an in-grid editor; true when the key was taken.
  bool EditorKey(QWidget* editor, int key);

  int fixedRows_ = 1;
  int fixedCols_ = 1;
  int row_ = 1;
  int col_ = 1;
  std::vector<int> alignments_;
  std::function<void(Event)> handler_;
  QComboBox* combo_ = nullptr;
  int comboRow_ = -1, comboCol_ = -1;
  int mouseRow_ = -1, mouseCol_ = -1;
  bool quiet_ = false;
  // While the grid scrolls its in-place combo's cell into view.
  bool following_ = false;
  QWidget* cellEditor_ = nullptr;
};

}  // namespace kv::ui
