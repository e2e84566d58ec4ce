// The grid of the list dialogs over a QTableWidget whose fixed rows and columns are cells
// of its own (the headers of the table are hidden).
#include "platform/ui/grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "platform/ui/qt_text.h"

namespace kv::ui {

namespace {

// Left and vertically centred, by the coding in AlignmentOfCode.
constexpr int kDefaultAlignment = 1;
constexpr kv::draw::Color kFixedBack = 0xC0C0C0;  // the button face of the headers
// Marks the widgets whose Enter and Escape an in-grid editor takes.
constexpr const char* kEditKeysProperty = "kvGridEditKeys";

// The code counts down the vertical positions first: code / 3 picks left, centre or right, and
// code % 3 top, centre or bottom. Code 5 gives 1 and 2, centred at the bottom. Codes outside 0 to
// 8 fall back to the default.
Qt::Alignment AlignmentOfCode(int code) {
  if (code < 0 || code > 8) code = kDefaultAlignment;
  static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  return horizontal[code / 3] | vertical[code % 3];
}

QColor ToQColor(kv::draw::Color c) { return QColor(kv::draw::RedOf(c), kv::draw::GreenOf(c), kv::draw::BlueOf(c)); }

kv::draw::Color FromQColor(const QColor& c) { return kv::draw::Rgb(c.red(), c.green(), c.blue()); }

}  // namespace

Grid::Grid(QWidget* parent) : QTableWidget(2, 2, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // Must match the column count before StyleFixed runs, because Cell looks up a column's alignment
  // when it makes an item.
  alignments_.assign(2, kDefaultAlignment);
  StyleFixed();
  QObject::connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) {
    HideCombo();
    // The clicked cell is recorded even when it is a fixed one, which MakeCurrent refuses. A Click
    // handler can thus tell a header click from one in the body.
    mouseRow_ = row;
    mouseCol_ = col;
    MakeCurrent(row, col);
    Notify(Event::Click);
  });
  QObject::connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
    mouseRow_ = row;
    mouseCol_ = col;
    MakeCurrent(row, col);
    Notify(Event::DblClick);
  });
  QObject::connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
    // Brings row_ and col_ along when Qt moves the current cell, as with the arrow keys. quiet_ is
    // set while the grid moves it itself, which would otherwise come back here.
    if (!quiet_) MakeCurrent(row, col);
  });
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this] {
      // When scrollTo is bringing the list's own cell into view, the list moves along; any other
      // scrolling closes it.
      if (following_) PlaceCombo();
      else HideCombo();
      Notify(Event::Scroll);
    });
}

Grid::~Grid() = default;

void Grid::SetRows(int rows) {
  rows = std::max(0, rows);
  setRowCount(rows);
  fixedRows_ = std::min(fixedRows_, rows);
  // Keeps the current row below the fixed ones and inside the table. Going from 5 rows to 3 with
  // one fixed, row 4 becomes 2. The inner min keeps the lower bound from passing the upper when
  // all rows are fixed or none are left.
  row_ = std::clamp(row_, std::min(fixedRows_, rows - 1), std::max(0, rows - 1));
  StyleFixed();
}

void Grid::SetCols(int cols) {
  cols = std::max(0, cols);
  setColumnCount(cols);
  // Remaining columns keep their alignment and new ones get the default. This has to come before
  // StyleFixed, which may make items in the new columns.
  alignments_.resize(size_t(cols), kDefaultAlignment);
  fixedCols_ = std::min(fixedCols_, cols);
  col_ = std::clamp(col_, std::min(fixedCols_, cols - 1), std::max(0, cols - 1));
  StyleFixed();
}

void Grid::SetFixedRows(int rows) {
  fixedRows_ = std::clamp(rows, 0, rowCount());
  // The current row moves out of the fixed area, unless no other row is left to move to.
  if (row_ < fixedRows_ && fixedRows_ < rowCount()) row_ = fixedRows_;
  StyleFixed();
}

void Grid::SetFixedCols(int cols) {
  fixedCols_ = std::clamp(cols, 0, columnCount());
  if (col_ < fixedCols_ && fixedCols_ < columnCount()) col_ = fixedCols_;
  StyleFixed();
}

// Returns null outside the table. Inside it, an item that does not exist yet is made if make is
// set, with its column's alignment and, in a fixed cell, the header colour. The table owns the
// items.
QTableWidgetItem* Grid::Cell(int row, int col, bool make) {
  if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return nullptr;
  QTableWidgetItem* cell = item(row, col);
  if (cell == nullptr && make) {
    cell = new QTableWidgetItem();
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cell->setTextAlignment(AlignmentOfCode(alignments_[size_t(col)]));
    if (row < fixedRows_ || col < fixedCols_) cell->setBackground(ToQColor(kFixedBack));
    setItem(row, col, cell);
  }
  return cell;
}

// Run after each change of size or fixed counts. Fixed cells get an item even when empty, since
// the colour is held there; body cells without one are left so.
void Grid::StyleFixed() {
  for (int r = 0; r < rowCount(); ++r) {
    const bool fixedRow = r < fixedRows_;
    for (int c = 0; c < columnCount(); ++c) {
      const bool fixed = fixedRow || c < fixedCols_;
      QTableWidgetItem* cell = Cell(r, c, fixed);
      if (cell == nullptr) continue;
      if (fixed) {
        cell->setBackground(ToQColor(kFixedBack));
        // Without the selectable flag, fixed cells cannot be highlighted like body cells.
        cell->setFlags(Qt::ItemIsEnabled);
      } else {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
    }
  }
}

void Grid::SetTextMatrix(int row, int col, std::string_view text) {
  if (QTableWidgetItem* cell = Cell(row, col, true)) cell->setText(ToQString(text));
}

std::string Grid::TextMatrix(int row, int col) const {
  // With make off, Cell changes nothing, which is what makes the const_cast acceptable in a const
  // method.
  QTableWidgetItem* cell = const_cast<Grid*>(this)->Cell(row, col, false);
  return cell ? cell->text().toStdString() : std::string();
}

// Empties the texts, those of the fixed cells included, but keeps items, colours, alignments and
// the size.
void Grid::Clear() {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c)
      if (QTableWidgetItem* cell = item(r, c)) cell->setText(QString());
}

void Grid::MakeCurrent(int row, int col) {
  if (row < fixedRows_ || row >= rowCount() || col < fixedCols_ || col >= columnCount()) return;
  // A mouse click gets here twice, from the change of the current cell and from cellClicked. The
  // second call stops here, so LeaveCell is sent once.
  if (row == row_ && col == col_) return;
  // Sent before row_ and col_ change, so that the handler still finds the cell being left in them.
  Notify(Event::LeaveCell);
  row_ = row;
  col_ = col;
  quiet_ = true;
  setCurrentCell(row, col);
  quiet_ = false;
}

// Unlike MakeCurrent, this sends no LeaveCell: code moves the cell here, not the user.
void Grid::SetRow(int row) {
  if (row < fixedRows_ || row >= rowCount()) return;
  row_ = row;
  quiet_ = true;
  setCurrentCell(row_, std::clamp(col_, 0, std::max(0, columnCount() - 1)));
  quiet_ = false;
}

void Grid::SetCol(int col) {
  if (col < fixedCols_ || col >= columnCount()) return;
  col_ = col;
  quiet_ = true;
  setCurrentCell(std::clamp(row_, 0, std::max(0, rowCount() - 1)), col_);
  quiet_ = false;
}

int Grid::ToTwips(int pixels) const {
  const int dpi = std::max(1, logicalDpiX());
  // A twip is 1/1440 inch: at 96 dpi, 10 pixels are 150 twips. Rounding to whole pixels makes a
  // round trip inexact: 1000 twips become 67 pixels, which read back as 1005.
  return int(std::lround(double(pixels) * 1440.0 / dpi));
}

int Grid::FromTwips(int twips) const {
  const int dpi = std::max(1, logicalDpiX());
  return int(std::lround(double(twips) * dpi / 1440.0));
}

void Grid::SetColWidth(int col, int twips) {
  if (col >= 0 && col < columnCount()) setColumnWidth(col, FromTwips(std::max(0, twips)));
}

int Grid::ColWidth(int col) const { return col >= 0 && col < columnCount() ? ToTwips(columnWidth(col)) : 0; }

void Grid::SetRowHeight(int row, int twips) {
  if (row >= 0 && row < rowCount()) setRowHeight(row, FromTwips(std::max(0, twips)));
}

int Grid::RowHeight(int row) const { return row >= 0 && row < rowCount() ? ToTwips(rowHeight(row)) : 0; }

int Grid::ColPos(int col) const {
  return col >= 0 && col < columnCount() ? ToTwips(columnViewportPosition(col)) : -1;
}

int Grid::RowPos(int row) const { return row >= 0 && row < rowCount() ? ToTwips(rowViewportPosition(row)) : -1; }

void Grid::SetTopRow(int row) {
  if (row < fixedRows_ || row >= rowCount()) return;
  // Takes the column now at the left edge as the target, so that the view has no reason to move
  // sideways.
  scrollTo(model()->index(row, std::max(0, columnAt(0))), QAbstractItemView::PositionAtTop);
}

int Grid::TopRow() const {
  const int row = rowAt(0);
  // With the table scrolled to its top, the row found there is a fixed one, so the first body row
  // is reported. An empty view gives the same answer.
  return row < 0 ? fixedRows_ : std::max(row, fixedRows_);
}

void Grid::SetColAlignment(int col, int code) {
  if (col < 0 || col >= columnCount()) return;
  alignments_[size_t(col)] = code >= 0 && code <= 8 ? code : kDefaultAlignment;
  // Restyles the items that exist; those made later read the stored code in Cell.
  for (int r = 0; r < rowCount(); ++r)
    if (QTableWidgetItem* cell = item(r, col)) cell->setTextAlignment(AlignmentOfCode(alignments_[size_t(col)]));
}

int Grid::ColAlignment(int col) const {
  return col >= 0 && col < columnCount() ? alignments_[size_t(col)] : kDefaultAlignment;
}

void Grid::SetCellBackColor(int row, int col, kv::draw::Color color) {
  if (QTableWidgetItem* cell = Cell(row, col, true)) cell->setBackground(ToQColor(color));
}

kv::draw::Color Grid::CellBackColor(int row, int col) const {
  QTableWidgetItem* cell = const_cast<Grid*>(this)->Cell(row, col, false);
  // No brush means that no colour was ever given to the cell, so the colour it is drawn with by
  // default is reported.
  if (cell == nullptr || cell->background().style() == Qt::NoBrush)
    return row < fixedRows_ || col < fixedCols_ ? kFixedBack : FromQColor(palette().color(QPalette::Base));
  return FromQColor(cell->background().color());
}

void Grid::SetCellForeColor(int row, int col, kv::draw::Color color) {
  if (QTableWidgetItem* cell = Cell(row, col, true)) cell->setForeground(ToQColor(color));
}

kv::draw::Color Grid::CellForeColor(int row, int col) const {
  QTableWidgetItem* cell = const_cast<Grid*>(this)->Cell(row, col, false);
  if (cell == nullptr || cell->foreground().style() == Qt::NoBrush) return FromQColor(palette().color(QPalette::Text));
  return FromQColor(cell->foreground().color());
}

void Grid::Notify(Event event) {
  if (handler_) handler_(event);
}

void Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // Qt brings a pressed cell into view a moment after the press, while its list may
  // already show over it: the list goes with its cell.
  const bool combosCell = CellComboShown() && index.row() == comboRow_ && index.column() == comboCol_;
  // A cell that cannot be shown whole beside the fixed columns, already partly in view,
  // keeps the columns where they are: scrolled to, it would push the row numbers out.
  int fixedWidth = 0;
  for (int c = 0; c < fixedCols_ && c < columnCount(); ++c) fixedWidth += columnWidth(c);
  const QRect cell = visualRect(index);
  // With a view 300 wide and 40 of fixed columns, a cell 280 wide exceeds the 260 that are left.
  // If part of it is already visible, the horizontal position is kept.
  const bool keepColumns = index.isValid() && cell.right() >= 0 && cell.left() < viewport()->width() &&
                           cell.width() > viewport()->width() - fixedWidth;
  const bool wasFollowing = following_;
  following_ = wasFollowing || combosCell;
  if (keepColumns) {
    QScrollBar* bar = horizontalScrollBar();
    const int columns = bar->value();
    {
      // The bar may move and is then put back. With its signals blocked, this detour neither
      // closes the list nor sends a Scroll event; vertical scrolling still reports as usual.
      const QSignalBlocker still(bar);
      QTableWidget::scrollTo(index, hint);
      bar->setValue(columns);
    }
  } else {
    QTableWidget::scrollTo(index, hint);
  }
  // Restored rather than cleared, so that a nested call does not end the following of an outer
  // one.
  following_ = wasFollowing;
}

void Grid::PlaceCombo() {
  if (!CellComboShown()) return;
  // Clipped to the view, so that its arrow shows on a cell wider than the view.
  combo_->setGeometry(visualRect(model()->index(comboRow_, comboCol_)) & viewport()->rect());
}

void Grid::AttachCellEditor(QWidget* editor) {
  if (editor == nullptr) return;
  cellEditor_ = editor;
  // The property makes the dialog's RouteKey leave Enter and Escape alone; the event filter then
  // brings those keys to EditorKey.
  editor->setProperty(kEditKeysProperty, true);
  editor->installEventFilter(this);
}

// Searches upwards from the widget, so that a part inside an editor counts as well, and stops at
// the window.
bool Grid::TakesEditKeys(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w->property(kEditKeysProperty).toBool()) return true;
    if (w->isWindow()) break;
  }
  return false;
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      (watched == combo_ || (watched == cellEditor_ && cellEditor_ != nullptr)))
    return EditorKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)->key());
  return QTableWidget::eventFilter(watched, event);
}

// Handles Enter and Escape of the in-grid editors and lets other keys through. In the list, Enter
// takes the choice, if there is one, and Escape closes it. In an attached editor, Escape hides it,
// while Enter goes one row down and stays put on the last row.
bool Grid::EditorKey(QWidget* editor, int key) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!enter && key != Qt::Key_Escape) return false;
  if (editor == combo_) {
    if (enter && combo_->currentIndex() >= 0) ChooseInCellCombo(combo_->currentIndex());
    else HideCombo();
    setFocus();
    return true;
  }
  if (!enter) editor->hide();
  setFocus();
  if (enter && row_ + 1 < rowCount()) MakeCurrent(row_ + 1, col_);
  return true;
}

bool Grid::ShowCellCombo(int row, int col, const std::vector<std::string>& choices) {
  if (row < fixedRows_ || row >= rowCount() || col < fixedCols_ || col >= columnCount()) return false;
  if (combo_ == nullptr) {
    combo_ = new QComboBox(viewport());
    combo_->setProperty(kEditKeysProperty, true);
    combo_->installEventFilter(this);
    // activated fires on the user's choice, so filling the list and preselecting an entry below do
    // not write to the cell.
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) { ChooseInCellCombo(index); });
  }
  // Done before the list is refilled and given its new cell, since the LeaveCell handler may still
  // deal with the old one.
  MakeCurrent(row, col);
  combo_->clear();
  for (const std::string& choice : choices) combo_->addItem(ToQString(choice));
  // A cell text that is not among the choices gives -1, so the list opens with nothing selected
  // and Enter then just closes it.
  combo_->setCurrentIndex(combo_->findText(ToQString(TextMatrix(row, col)), Qt::MatchExactly));
  comboRow_ = row;
  comboCol_ = col;
  // Must come before PlaceCombo, which does nothing while the list is hidden.
  combo_->show();
  PlaceCombo();
  combo_->setFocus();
  return true;
}

// isHidden looks at the list's own state, so the answer holds even while the grid itself is not on
// screen.
bool Grid::CellComboShown() const { return combo_ != nullptr && !combo_->isHidden(); }

void Grid::ChooseInCellCombo(int index) {
  if (!CellComboShown() || index < 0 || index >= combo_->count()) return;
  // The text is written and the list closed before the event goes out, so the handler reads the
  // new text from the cell.
  SetTextMatrix(comboRow_, comboCol_, combo_->itemText(index).toStdString());
  HideCombo();
  Notify(Event::ComboChosen);
}

void Grid::HideCombo() {
  if (combo_ != nullptr) combo_->hide();
}

void Grid::ClickCell(int row, int col) {
  if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
  // Emits the signal of a real click, so the cell change and the events follow the same path.
  // Fixed cells are accepted as well.
  emit cellClicked(row, col);
}

void Grid::DoubleClickCell(int row, int col) {
  if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
  emit cellDoubleClicked(row, col);
}

}  // namespace kv::ui
