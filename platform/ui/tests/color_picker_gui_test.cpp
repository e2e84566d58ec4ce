// The colour button: its palette's cells and place, the eyedropper, and picks made with the
// mouse as the palette receives it (it holds the mouse while open), on real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "platform/recording_dialog_service.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/dialog.h"

namespace kv::ui {
namespace {

using kv::draw::Color;
using kv::draw::Rgb;

// The cases pin the layout of the table. In column 1, blue rises by 51 a row: row 5 gives 5 * 51 =
// 255. Green rises by 51 a column, and column 7 starts again at green 0 with red 51. The lower six
// rows add 153 to red, so column 2, row 6 is (153, 51, 0).
TEST(ColorPalette, CellsHoldGreysAndTheWebColours) {
  struct Case {
    int column, row;
    Color color;
  } cases[] = {
      {0, 0, Rgb(255, 255, 255)}, {0, 1, Rgb(232, 232, 232)}, {0, 9, Rgb(48, 48, 48)},
      {0, 10, Rgb(23, 23, 23)},   {0, 11, Rgb(0, 0, 0)},      {1, 0, Rgb(0, 0, 0)},
      {1, 5, Rgb(0, 0, 255)},     {2, 0, Rgb(0, 51, 0)},      {6, 5, Rgb(0, 255, 255)},
      {7, 0, Rgb(51, 0, 0)},      {8, 0, Rgb(51, 51, 0)},      {2, 6, Rgb(153, 51, 0)},    {18, 11, Rgb(255, 255, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaletteCellColor(c.column, c.row), c.color) << "column " << c.column << " row " << c.row;
}

// Cells are numbered row by row, 19 to a row, on a pitch of 10 pixels. Point (15, 25) is column 1,
// row 2, hence 2 * 19 + 1 = 39. Coordinates that are multiples of 10 lie on lines and give -1.
TEST(ColorPalette, CellUnderAPointOfTheWindow) {
  struct Case {
    int x, y, cell;
  } cases[] = {
      {5, 5, 0},     {15, 25, 2 * 19 + 1}, {189, 119, 11 * 19 + 18},
      {0, 5, -1},    {10, 5, -1},          {5, 20, -1},  // the border and grid lines
      {5, 120, -1},  {190, 5, -1},         {-1, 5, -1},  // the strip, the right border, outside
  };
  for (const Case& c : cases) EXPECT_EQ(PaletteCellAt(QPoint(c.x, c.y)), c.cell) << c.x << "," << c.y;
}

// The usual top is the button's y plus its height minus 1: 100 + 20 - 1 = 119. At the right edge x
// becomes 1024 - 191 = 833. With the button at y 700 the top would be 719, and 719 + 150 passes
// 768, so it moves up to 569. The last case ends exactly at 618 + 150 = 768.
TEST(ColorPalette, OpensUnderTheButtonInsideTheScreen) {
  const QRect screen(0, 0, 1024, 768);
  struct Case {
    QRect button;
    QPoint palette;
  } cases[] = {
      {{100, 100, 40, 20}, {100, 119}},   // under the button, over its last row
      {{1000, 100, 40, 20}, {833, 119}},  // ends at the right edge
      {{-5, 100, 40, 20}, {0, 119}},      // starts at the left edge
      {{100, 700, 40, 20}, {100, 569}},   // near the bottom: up by the palette's height
      {{100, 599, 40, 20}, {100, 618}},   // just fits
  };
  for (const Case& c : cases) EXPECT_EQ(PalettePosition(c.button, screen), c.palette) << c.button.x() << "," << c.button.y();
}

TEST(ColorPicker, EyedropperCursor) {
  EXPECT_FALSE(MakeEyedropperCursor(15, 32)) << "cursor sizes outside 16 to 99 get the arrow";
  EXPECT_FALSE(MakeEyedropperCursor(32, 100));
  const std::optional<QCursor> cursor = MakeEyedropperCursor(32, 32);
  ASSERT_TRUE(cursor);
  // The hot spot is the lower left corner of the 16 x 16 picture, and it stays there on a 32 x 32
  // cursor because the picture isn't scaled.
  EXPECT_EQ(cursor->hotSpot(), QPoint(0, 15));
  // A set bit of a bitmap is its color1, black.
  const QImage bitmap = cursor->bitmap().toImage();
  const QImage mask = cursor->mask().toImage();
  // A set mask bit means an opaque pixel, the reverse of the AND mask, where a clear bit is
  // opaque. AND 0FFF therefore shows x 0 to 3 of its row, and AND FFF1 shows x 12 to 14.
  auto shown = [&](int x, int y) { return qGray(mask.pixel(x, y)) == 0; };
  auto black = [&](int x, int y) { return qGray(bitmap.pixel(x, y)) == 0; };
  // Row 14 (AND 0FFF, XOR 4000): the tip, black then white; the rest see-through.
  EXPECT_TRUE(shown(0, 14) && black(0, 14));
  EXPECT_TRUE(shown(1, 14) && !black(1, 14));
  EXPECT_FALSE(shown(4, 14));
  EXPECT_FALSE(shown(0, 0)) << "row 0 (AND FFF1) shows only its last pixels";
  EXPECT_TRUE(shown(12, 0));
  EXPECT_FALSE(shown(20, 20)) << "outside the 16 x 16 picture";
}

// A dialog with a picker (1015) and a window of one colour beside it, placed on the screen.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<Dialog>(DialogTemplate{
        500, "颜色", 160, 80,
        {{ControlKind::Static, kIdStatic, {7, 9, 40, 8}, "背景色:"},
         {ControlKind::ColorPicker, 1015, {50, 7, 30, 12}, ""},
         {ControlKind::Button, kIdOk, {50, 60, 50, 14}, "确定", cs::kDefault}}});
    ASSERT_TRUE(dialog->Create());
    dialog->move(50, 50);
    dialog->show();
    dialog->OnCommand(1015, [this] { ++notices; });
    picker = dialog->ItemAs<CColorPicker>(1015);
    ASSERT_NE(picker, nullptr);

    // The sample is a top-level window filled with one known colour. It covers x 600 to 699 and y
    // 400 to 499, so the tests can use (650, 450) as a point well inside it and clear of its
    // edges.
    sample.setAutoFillBackground(true);
    QPalette p = sample.palette();
    p.setColor(QPalette::Window, QColor(12, 34, 56));
    sample.setPalette(p);
    sample.setGeometry(600, 400, 100, 100);
    sample.show();
    Settle();
    // Counting starts here, after the events of creating and showing the windows have been
    // handled.
    notices = 0;
  }

  // A test may end with the palette still open, so it is hidden while the picker that opened it
  // still exists; only then is the dialog destroyed.
  void TearDown() override {
    if (QWidget* open = CColorPicker::OpenPalette()) open->hide();
    dialog.reset();
    Settle();
  }

  static void Settle() {
    // Handlers may post further events, such as the colour notice, so several rounds are run to
    // let those arrive too.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // The event is delivered directly and synchronously, whatever the real mouse is doing. Qt
  // expects a move to name no button as its cause, while the buttons argument holds the state
  // after the event: left down for a press, none for a release.
  static void Send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = target->mapFromGlobal(QPointF(global));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }

  // The press on the picker; the palette opens and takes the mouse.
  QWidget* PressPicker() {
    const QPoint global = picker->mapToGlobal(QPoint(5, 5));
    Send(picker, QEvent::MouseButtonPress, global, Qt::LeftButton);
    Settle();
    return CColorPicker::OpenPalette();
  }
  // Mouse events as the open palette gets them, at screen points.
  void MoveTo(QPoint global, Qt::MouseButtons buttons = Qt::LeftButton) {
    // The target is looked up on each call, so a palette must be open when this, PressAt or
    // ReleaseAt is called.
    Send(CColorPicker::OpenPalette(), QEvent::MouseMove, global, buttons);
    Settle();
  }
  void PressAt(QPoint global) {
    Send(CColorPicker::OpenPalette(), QEvent::MouseButtonPress, global, Qt::LeftButton);
    Settle();
  }
  void ReleaseAt(QPoint global) {
    Send(CColorPicker::OpenPalette(), QEvent::MouseButtonRelease, global, Qt::NoButton);
    Settle();
  }
  // The screen point of a cell, and of a point of the palette window.
  static QPoint Cell(QWidget* palette, int column, int row) {
    // This is the middle of the cell, clear of the grid lines: column 3, row 2 gives (35, 25).
    return palette->mapToGlobal(QPoint(10 * column + 5, 10 * row + 5));
  }
  static QPoint At(QWidget* palette, int x, int y) { return palette->mapToGlobal(QPoint(x, y)); }

  std::unique_ptr<Dialog> dialog;
  CColorPicker* picker = nullptr;
  QWidget sample;
  int notices = 0;
  // It is never handed to the dialog, yet the picker's colour dialog takes its answers from here
  // and is recorded here.
  RecordingDialogService answers;
};

TEST_F(PickerTest, SetColorAlwaysNotifiesAndKeepsRedInTheLowByte) {
  dialog->SetItemColor(1015, Rgb(255, 0, 0));
  // Without an event round in between the count must still be 0, so callers can't rely on the
  // notice having run when the setter returns.
  EXPECT_EQ(notices, 0) << "the notice is posted";
  Settle();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(picker->GetColor(), 0x0000FFu);
  EXPECT_EQ(dialog->ItemColor(1015), 0x0000FFu);
  picker->SetColor(Rgb(255, 0, 0));
  Settle();
  EXPECT_EQ(notices, 2) << "the same colour again still notifies";
}

TEST_F(PickerTest, ReleaseAfterAMovePicksThePixelUnderTheMouse) {
  // The starting colour differs from the sample's, so the pick is a real change and must give a
  // notice.
  picker->SetColor(Rgb(1, 2, 3));
  Settle();
  notices = 0;
  QWidget* palette = PressPicker();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->size(), QSize(kPaletteWidth, kPaletteHeight));
  const QRect button(picker->mapToGlobal(QPoint(0, 0)), picker->size());
  EXPECT_EQ(palette->pos(), PalettePosition(button, picker->screen()->geometry()));

  MoveTo(QPoint(650, 450));  // over the sample window
  ReleaseAt(QPoint(650, 450));
  EXPECT_EQ(CColorPicker::OpenPalette(), nullptr);
  EXPECT_EQ(picker->GetColor(), Rgb(12, 34, 56));
  EXPECT_EQ(notices, 1);
}

TEST_F(PickerTest, ReleaseWithoutAMoveLeavesThePaletteOpenAndLaterClicksPick) {
  QWidget* palette = PressPicker();
  ASSERT_NE(palette, nullptr);
  // This release belongs to the click that opened the palette. Since the mouse hasn't moved, it
  // must not count as a pick.
  ReleaseAt(picker->mapToGlobal(QPoint(5, 5)));
  ASSERT_EQ(CColorPicker::OpenPalette(), palette) << "no move: the palette stays";
  EXPECT_EQ(notices, 0);

  const QPoint cell = Cell(palette, 3, 2);
  MoveTo(cell, Qt::NoButton);
  PressAt(cell);
  ReleaseAt(cell);
  EXPECT_EQ(CColorPicker::OpenPalette(), nullptr);
  EXPECT_EQ(picker->GetColor(), PaletteCellColor(3, 2)) << "the cell's pixel as shown";
  EXPECT_EQ(notices, 1);
}

TEST_F(PickerTest, StripGivesTheInitialColourAndAGridLineTheLastCell) {
  picker->SetColor(Rgb(9, 9, 9));
  Settle();
  notices = 0;
  QWidget* palette = PressPicker();
  // A cell is hovered first, to show that the strip goes back to the initial colour instead of
  // keeping that cell.
  MoveTo(Cell(palette, 5, 1));
  MoveTo(At(palette, 40, 135));  // the strip, away from the more-colours button
  ReleaseAt(At(palette, 40, 135));
  EXPECT_EQ(CColorPicker::OpenPalette(), nullptr);
  EXPECT_EQ(picker->GetColor(), Rgb(9, 9, 9));
  EXPECT_EQ(notices, 0) << "the colour it had: no notice";

  palette = PressPicker();
  MoveTo(Cell(palette, 6, 3));
  // Column 6 fills x 61 to 69, so x 70 is no cell. Unlike the strip, a line leaves the last
  // hovered colour in force.
  MoveTo(At(palette, 70, 35));  // the grid line right of that cell
  ReleaseAt(At(palette, 70, 35));
  EXPECT_EQ(picker->GetColor(), PaletteCellColor(6, 3));
  EXPECT_EQ(notices, 1);
}

TEST_F(PickerTest, AnotherWindowActivatedCountsAsARelease) {
  QWidget* palette = PressPicker();
  MoveTo(Cell(palette, 10, 4));
  // No release is sent: losing the activation alone must close the palette and take the hovered
  // cell.
  sample.activateWindow();
  Settle();
  EXPECT_EQ(CColorPicker::OpenPalette(), nullptr);
  EXPECT_EQ(picker->GetColor(), PaletteCellColor(10, 4));
}

TEST_F(PickerTest, MoreColoursAsksTheColourDialog) {
  // Answers are used in order: the first round gets a colour, the second a cancel, which must
  // neither change the colour nor notify.
  answers.QueueColor(Rgb(10, 20, 30));
  answers.QueueColor(std::nullopt);
  for (int round = 0; round < 2; ++round) {
    QWidget* palette = PressPicker();
    ASSERT_NE(palette, nullptr);
    auto* more = qobject_cast<QPushButton*>(FindControl(palette, kMoreColorsId));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->geometry(), QRect(168, 127, 16, 16));
    MoveTo(At(palette, 170, 130), Qt::NoButton);
    more->click();
    Settle();
    EXPECT_EQ(CColorPicker::OpenPalette(), nullptr);
  }
  ASSERT_EQ(answers.colorDialogs().size(), 2u);
  EXPECT_TRUE(answers.colorDialogs()[0].request.fullOpen);
  EXPECT_FALSE(answers.colorDialogs()[0].request.initial);
  EXPECT_EQ(picker->GetColor(), Rgb(10, 20, 30)) << "the cancelled second dialog keeps it";
  EXPECT_EQ(notices, 1);
}

TEST_F(PickerTest, EyedropperOverTheScreenArrowOverTheStrip) {
  QWidget* palette = PressPicker();
  // The hot spot compared below tells the eyedropper from the arrow, which only means something if
  // the picker has that cursor.
  ASSERT_NE(picker->EyedropperCursor(), nullptr);
  MoveTo(QPoint(650, 450));
  EXPECT_EQ(palette->cursor().hotSpot(), QPoint(0, 15));
  MoveTo(At(palette, 40, 135));
  EXPECT_EQ(palette->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace kv::ui
