// The colour button of the dialogs (control kind ColorPicker): a swatch with a drop-down
// mark. A press opens the palette under the button: 228 colours (a grey column and the 216
// web colours), an eyedropper that reads the pixel shown under the mouse anywhere on the
// screen, and a more-colours button (id 100) that opens the colour dialog of the dialog
// service. The palette is one for the whole program.
//
// Picking: releasing the opening press after a move picks the colour under the mouse;
// releasing it without a move leaves the palette open, and afterwards every click picks. A
// release on the palette's lower strip picks the colour the button had; on a grid line the
// colour of the last cell under the mouse. Another window becoming active counts as a
// release. A pick of another colour goes through SetColor.
//
// SetColor always tells the owner: it posts the button's Clicked command (so an owner's
// handler of the picker's id also runs after a preset). Colours are 0x00BBGGRR, red in the
// low byte, not Qt's 0xAARRGGBB.
#pragma once
#include <memory>
#include <optional>

#include <QCursor>
#include <QPointer>
#include <QPushButton>

#include "platform/draw/draw_types.h"

namespace kv::ui {

class ColorPalette;

inline constexpr int kPaletteWidth = 191;
inline constexpr int kPaletteHeight = 150;
inline constexpr int kPaletteColumns = 19;
inline constexpr int kPaletteRows = 12;
inline constexpr int kPaletteCellsHeight = 120;  // the cells; the strip lies below
inline constexpr int kMoreColorsId = 100;

// Where a button's palette opens, in screen coordinates: under the button (overlapping its
// last row), moved left to end at the screen's right edge or right to start at its left, and
// moved up by its height when it would reach below the screen.
QPoint PalettePosition(const QRect& button, const QRect& screen);
// The colour of a cell: column 0 greys from white to black, columns 1 to 18 the 216 colours
// of channel steps of 51.
kv::draw::Color PaletteCellColor(int column, int row);
// The cell (19 x row + column) under a point of the palette window (its border included),
// -1 on a grid line, the border or outside the cells.
int PaletteCellAt(QPoint point);

// The eyedropper cursor for a cursor size (hot spot at the bottom-left pixel of its 16 x 16
// picture, (0, 15)); none outside 16 to 99 pixels.
std::optional<QCursor> MakeEyedropperCursor(int width, int height);

class CColorPicker : public QPushButton {
 public:
  explicit CColorPicker(QWidget* parent = nullptr);
  ~CColorPicker() override;

  kv::draw::Color GetColor() const { return color_; }
  void SetColor(kv::draw::Color color);

  // The open palette, null when none is.
  static QWidget* OpenPalette();
  // The cursor shown over the screen while the palette is open (null: the arrow).
  const QCursor* EyedropperCursor() const { return eyedropper_ ? &*eyedropper_ : nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  friend class ColorPalette;
  bool OpenPaletteFor(QPoint screenPress);
  void ClosePalette();
  // Messages of the palette.
  void OnPaletteRelease(kv::draw::Color color);
  void OnPaletteCursor(int hitCode);
  void OnMoreColors();

  bool tracking_ = false;
  kv::draw::Color color_;
  QPointer<ColorPalette> palette_;
  bool paletteOpen_ = false;
  std::optional<QCursor> eyedropper_;
};

}  // namespace kv::ui
