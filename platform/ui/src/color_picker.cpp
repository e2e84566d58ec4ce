// The colour button, its palette popup and the eyedropper. The button and the palette talk
// through queued calls, as the palette's picks must reach the button after the palette's
// own event has finished.
#include "platform/ui/color_picker.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dialog_service.h"

namespace kv::ui {

using kv::draw::Color;

namespace {

// The eyedropper's picture: AND and XOR masks, 16 rows of 16 pixels, leftmost pixel in the
// most significant bit.
constexpr std::array<std::uint16_t, 16> kEyedropperAnd = {0xFFF1, 0xFFE0, 0xFFC0, 0xFF00, 0xFF81, 0xFF03,
                                                          0xFE07, 0xFC17, 0xF83F, 0xF07F, 0xE0FF, 0xC1FF,
                                                          0x83FF, 0x87FF, 0x0FFF, 0x3FFF};
constexpr std::array<std::uint16_t, 16> kEyedropperXor = {0x0000, 0x000C, 0x0008, 0x0010, 0x0000, 0x0040,
                                                          0x00E0, 0x01C0, 0x0380, 0x0700, 0x0E00, 0x1C00,
                                                          0x3800, 0x3000, 0x4000, 0x0000};
// The desktop keeps no cursor size of its own for us; 32 pixels is the usual one.
constexpr int kCursorSize = 32;

// The palette's strip, its preview swatch and the more-colours button, in the palette's
// client coordinates (inside its 1-pixel border).
const QRect kStripRepaint(0, 120, 150, 25);
const QRect kPreviewFrame(4, 124, 37, 20);
const QRect kPreview(5, 125, 35, 18);
const QPoint kMoreColorsAt(167, 126);
constexpr int kMoreColorsSize = 16;
// The strip rectangles above and the drawing in paintEvent count from this point. update() and
// child geometry count from the widget's own corner, border included, so rectangles handed to
// those have it added.
const QPoint kClientOrigin(1, 1);

QColor ToQColor(Color c) { return QColor(kv::draw::RedOf(c), kv::draw::GreenOf(c), kv::draw::BlueOf(c)); }
// Alpha is dropped, as a Color built here carries just red, green and blue.
Color FromQColor(const QColor& c) { return kv::draw::Rgb(c.red(), c.green(), c.blue()); }

// Read from the application palette at each call, so a changed theme shows at the next repaint. A
// new picker also starts with this as its colour.
Color ButtonFace() { return FromQColor(QApplication::palette().color(QPalette::Button)); }
QColor DarkShadow() { return QApplication::palette().color(QPalette::Shadow); }

// The pixel shown at a screen point: read from the window of ours that shows it (the palette
// first, then the modal dialog and the active window, then any window under the point),
// else from the screen itself; none when nothing shows there.
std::optional<Color> ShownPixel(QPoint global, QWidget* palette) {
  // The order is the order of preference: the first visible window that contains the point and
  // yields a pixel decides. Null entries are normal, for instance when no modal dialog is up, and
  // the loop passes over them.
  std::vector<QWidget*> candidates;
  if (palette != nullptr) candidates.push_back(palette);
  candidates.push_back(QApplication::activeModalWidget());
  candidates.push_back(QApplication::activeWindow());
  candidates.push_back(QApplication::topLevelAt(global));
  for (QWidget* window : candidates) {
    if (window == nullptr || !window->isVisible()) continue;
    const QPoint local = window->mapFromGlobal(global);
    if (!window->rect().contains(local)) continue;
    // The window renders itself into the pixmap, so colours of our own windows can be read even
    // where the platform refuses to let programs read the screen.
    const QImage pixel = window->grab(QRect(local, QSize(1, 1))).toImage();
    if (pixel.isNull()) continue;
    return FromQColor(pixel.pixelColor(0, 0));
  }
  if (QScreen* screen = QGuiApplication::screenAt(global)) {
    // grabWindow with window 0 counts from the screen's corner, not the desktop's. With a second
    // screen starting at x = 1920, the global x 2000 becomes 80.
    const QPoint at = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
    if (!pixel.isNull()) return FromQColor(pixel.pixelColor(0, 0));
  }
  return std::nullopt;
}

// Win32-style 1-pixel lines: the end point is not drawn.
void HLine(QPainter& p, int x0, int x1, int y, const QColor& c) {
  // Both directions leave out the end: from 2 to 5 fills pixels 2, 3 and 4, and from 5 to 2 fills
  // 5, 4 and 3. Equal ends draw nothing.
  if (x1 > x0) p.fillRect(QRect(x0, y, x1 - x0, 1), c);
  if (x1 < x0) p.fillRect(QRect(x1 + 1, y, x0 - x1, 1), c);
}
// The same rule downwards and upwards; the button's frame relies on it to join its corners.
void VLine(QPainter& p, int x, int y0, int y1, const QColor& c) {
  if (y1 > y0) p.fillRect(QRect(x, y0, 1, y1 - y0), c);
  if (y1 < y0) p.fillRect(QRect(x, y1 + 1, 1, y0 - y1), c);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Pure helpers

QPoint PalettePosition(const QRect& button, const QRect& screen) {
  // The palette hangs from the button's last pixel row, overlapping it by one: a button at top 100
  // and 20 high gives a top of 119.
  int left = button.left();
  int top = button.top() + button.height() - 1;
  // One past the last pixel on each axis. QRect::right() and bottom() would give one less, hence
  // the sums.
  const int screenWidth = screen.left() + screen.width();
  const int screenHeight = screen.top() + screen.height();
  if (left > screenWidth - kPaletteWidth)
    left = screenWidth - kPaletteWidth;
  else if (left < screen.left())
    left = screen.left();
  if (top > screenHeight - kPaletteHeight) top -= kPaletteHeight;
  return QPoint(left, top);
}

// Column 0 holds twelve greys, white at the top. Columns 1 to 18 hold the 216 colours whose
// channels are multiples of 51, in two halves of six rows. Blue follows the row, green the column
// within its block of six, and red the block, plus three in the lower half. Column 8, row 7 gives
// n = 108 + 42 + 1 = 151, so red 4 * 51 = 204, green 51 and blue 51.
Color PaletteCellColor(int column, int row) {
  if (column <= 0) {
    static constexpr std::array<int, kPaletteRows> kGreys = {255, 232, 209, 186, 163, 140, 117, 94, 71, 48, 23, 0};
    const int grey = kGreys[static_cast<size_t>(std::clamp(row, 0, kPaletteRows - 1))];
    return kv::draw::Rgb(grey, grey, grey);
  }
  const int h = row < 6 ? 0 : 1;
  const int n = 108 * h + 6 * (column - 1) + (row % 6);
  return kv::draw::Rgb(51 * (n / 36), 51 * ((n / 6) % 6), 51 * (n % 6));
}

// Takes widget coordinates, border included. Cells are painted from client pixel 10 * column for 9
// pixels, which is 10 * column + 1 to 10 * column + 9 here, so multiples of 10 are the border and
// the grid lines and give -1. The point (25, 13) is column 2, row 1, thus index kPaletteColumns +
// 2.
int PaletteCellAt(QPoint point) {
  const int x = point.x();
  const int y = point.y();
  if (x < 0 || y < 0 || y >= kPaletteCellsHeight || x >= kPaletteWidth) return -1;
  if (x % 10 == 0 || y % 10 == 0) return -1;
  return kPaletteColumns * (y / 10) + x / 10;
}

// Sizes outside 16 to 99 give no cursor, and OnPaletteCursor then shows the arrow. The picture is
// not scaled: it fills the top left 16 by 16 pixels and the rest stays transparent.
std::optional<QCursor> MakeEyedropperCursor(int width, int height) {
  if (width < 16 || width > 99 || height < 16 || height > 99) return std::nullopt;
  // Qt's cursor bits: bitmap 1 + mask 1 black, bitmap 0 + mask 1 white, mask 0 transparent.
  QImage bitmap(width, height, QImage::Format_Mono);
  bitmap.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // a set bit is color1
  bitmap.fill(0);
  // Copied while every bit is still 0, so each pixel starts transparent and the loop marks just
  // the ones the picture covers.
  QImage mask = bitmap;
  for (int row = 0; row < 16 && row < height; ++row) {
    for (int col = 0; col < 16; ++col) {
      const bool andBit = (kEyedropperAnd[static_cast<size_t>(row)] >> (15 - col)) & 1;
      const bool xorBit = (kEyedropperXor[static_cast<size_t>(row)] >> (15 - col)) & 1;
      // A clear AND bit makes the pixel opaque, and the XOR bit then picks white or black. A set
      // AND bit with a clear XOR bit leaves the pixel transparent.
      if (!andBit) {
        mask.setPixel(col, row, 1);
        bitmap.setPixel(col, row, xorBit ? 0 : 1);
      } else if (xorBit) {
        bitmap.setPixel(col, row, 1);  // the screen inverted
      }
    }
  }
  // The hot spot is the left end of the picture's last row, so that pixel is the one the cursor
  // points with.
  return QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), 0, 15);
}

// ---------------------------------------------------------------------------------------
// The palette

namespace {

// What the palette knows, one set for the program. The marked cell outlives the palette, so
// a palette opened again shows it.
struct PaletteState {
  // Turns null by itself when the button is destroyed, so the palette's code tests it before each
  // use.
  QPointer<CColorPicker> owner;
  QPointer<QWidget> moreColors;
  // The button's colour at opening; the preview goes back to it while the mouse is over the strip.
  Color initial = 0;
  // The colour in the preview, and the one a release hands to the button.
  Color current = 0;
  // Screen position of the last press. Move takes no colour at exactly this point, so a press
  // alone does not count as a movement.
  QPoint press;
  bool moved = false;
  bool ownPress = false;        // the press was the palette's own, not the button's
  bool captureReleased = false; // the mouse reached the more-colours button
  // Index of the marked cell as PaletteCellAt counts it, or -1 for none.
  int marked = -1;
};

// Built at the first call and shared by all pickers, which is why a second palette must not open
// before the first is closed.
PaletteState& State() {
  static PaletteState state;
  return state;
}

// The small button on the palette's strip. It draws its whole face itself and leaves clicks to
// QPushButton; the palette watches its mouse moves through an event filter.
class MoreColorsButton : public QPushButton {
 public:
  explicit MoreColorsButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QString::number(kMoreColorsId));
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves with no button held would not be sent, and the palette would miss
    // the mouse arriving here.
    setMouseTracking(true);
    // Set here because a child otherwise inherits the palette's cursor, which may be the
    // eyedropper.
    setCursor(Qt::ArrowCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(192, 192, 192));
    const bool pressed = isDown();
    const QColor topLeft = pressed ? Qt::black : Qt::white;
    const QColor bottomRight = pressed ? Qt::white : Qt::black;
    p.fillRect(QRect(0, 0, r.width(), 1), topLeft);
    p.fillRect(QRect(0, 0, 1, r.height()), topLeft);
    // Drawn after the top and left edges, so the lower left and upper right corners take this
    // colour.
    p.fillRect(QRect(0, r.height() - 1, r.width(), 1), bottomRight);
    p.fillRect(QRect(r.width() - 1, 0, 1, r.height()), bottomRight);
    const int shift = pressed ? 1 : 0;
    const std::array<std::pair<QPoint, QColor>, 3> squares = {{{QPoint(3, 3), QColor(255, 0, 0)},
                                                               {QPoint(5, 5), QColor(0, 255, 0)},
                                                               {QPoint(7, 7), QColor(255, 255, 0)}}};
    for (const auto& [at, color] : squares) {
      const QRect square(at + QPoint(shift, shift), QSize(5, 5));
      p.fillRect(square, color);
      p.setPen(DarkShadow());
      p.setBrush(Qt::NoBrush);
      // drawRect's outline reaches one pixel past the rectangle's size. The square at 3 to 7 thus
      // gets a frame on pixels 2 and 8, just outside its fill, and each later square covers part
      // of the one before.
      p.drawRect(square.adjusted(-1, -1, 0, 0));
    }
  }
};

}  // namespace

// The popup that follows the mouse and turns positions into colours. It reports to its button
// through OnPaletteCursor and OnPaletteRelease but does not close itself: the button does that
// with CloseByOwner. Its working data lives in the shared PaletteState, not in the widget.
class ColorPalette : public QWidget {
 public:
  explicit ColorPalette(CColorPicker* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
    PaletteState& s = State();
    s.owner = owner;
    s.current = ButtonFace();
    s.captureReleased = false;
    setObjectName(QStringLiteral("ColorPalette"));
    setWindowTitle(QStringLiteral("Palatte"));
    // Lifetime is in the button's hands: CloseByOwner hides the palette and deletes it later.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFixedSize(kPaletteWidth, kPaletteHeight);
    font_.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体")});
    font_.setPixelSize(12);
    auto* more = new MoreColorsButton(this);
    more->setGeometry(QRect(kMoreColorsAt + kClientOrigin, QSize(kMoreColorsSize, kMoreColorsSize)));
    // Moves over the child go to the child, so the filter passes them on to Move.
    more->installEventFilter(this);
    s.moreColors = more;
    // Queued because OnMoreColors closes the palette, which must not happen while its child is
    // still handling the click. Having the button as context drops the call if the button is
    // destroyed first.
    QObject::connect(more, &QPushButton::clicked, this, [] {
      if (CColorPicker* o = State().owner) QMetaObject::invokeMethod(o, [o] { o->OnMoreColors(); }, Qt::QueuedConnection);
    });
    // Losing the focus to another window, or to none, ends the picking. The closing_ test keeps
    // the focus change caused by hiding the palette from being reported as well.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
      if (!isVisible() || closing_) return;
      if (window != nullptr && window == windowHandle()) return;
      Deactivated();
    });
  }

  ~ColorPalette() override {
    PaletteState& s = State();
    s.moreColors = nullptr;
  }

  // The button's opening: the colour it has, and its press in screen coordinates.
  void Start(Color color, QPoint screenPress) {
    // Runs after the constructor, replacing its provisional colour. With moved and ownPress both
    // false, letting go of the opening click without moving picks nothing and the palette stays
    // open; s.marked is left as it was.
    PaletteState& s = State();
    s.initial = s.current = color;
    s.press = screenPress;
    s.moved = false;
    s.ownPress = false;
    update();
  }

  void CloseByOwner() {
    // Set before hide(), as hiding can change the focus window and would otherwise lead to
    // Deactivated.
    closing_ = true;
    hide();
    // Deferred, so events of the palette that are still being handled can finish.
    deleteLater();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const PaletteState& s = State();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.save();
    // From here to restore() all drawing is in client coordinates.
    p.translate(kClientOrigin);
    // Grid lines take the tenth pixel of each cell's pitch: 9, 19, 29 and so on. Fills of 9 by 9
    // pixels sit between them.
    for (int x = 9; x <= 179; x += 10) p.fillRect(QRect(x, 0, 1, 120), Qt::black);
    for (int y = 9; y <= 119; y += 10) p.fillRect(QRect(0, y, 190, 1), Qt::black);
    p.fillRect(QRect(0, 120, 191, 30), QColor(192, 192, 192));
    p.drawRect(kPreviewFrame.adjusted(0, 0, -1, -1));
    for (int r = 0; r < kPaletteRows; ++r)
      for (int c = 0; c < kPaletteColumns; ++c) p.fillRect(QRect(10 * c, 10 * r, 9, 9), ToQColor(PaletteCellColor(c, r)));
    // Splits the index back into column and row, the reverse of PaletteCellAt. It is drawn after
    // the cells because its outline lies partly on their fill.
    if (s.marked >= 0) {
      const QRect cell(10 * (s.marked % kPaletteColumns), 10 * (s.marked / kPaletteColumns), 10, 10);
      QPen dotted(Qt::black);
      dotted.setStyle(Qt::DotLine);
      p.setPen(dotted);
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    p.fillRect(kPreview, ToQColor(s.current));
    p.setFont(font_);
    p.setPen(Qt::black);
    // Each channel is padded to two hex digits, so 204, 51, 51 reads #CC3333 and a zero channel
    // still shows as 00.
    const QString text = QStringLiteral("#%1%2%3")
                             .arg(kv::draw::RedOf(s.current), 2, 16, QLatin1Char('0'))
                             .arg(kv::draw::GreenOf(s.current), 2, 16, QLatin1Char('0'))
                             .arg(kv::draw::BlueOf(s.current), 2, 16, QLatin1Char('0'))
                             .toUpper();
    p.drawText(QRect(80, 127, 80, 18), Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));  // the window's border
  }

  // QWidget's own handler is not called, as it closes a popup on a press outside it; here such a
  // press picks the colour at that point.
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint global = event->globalPosition().toPoint();
    PaletteState& s = State();
    if (s.captureReleased && !frameGeometry().contains(global)) {
      // The mouse left the palette after reaching the more-colours button: this press
      // belongs to another window, which it makes active.
      Deactivated();
      return;
    }
    // Must come before s.press is set, because Move skips the point equal to s.press and would
    // read no colour. The moved flag it may raise is cleared again below.
    Move(global);  // the mouse is where it was pressed
    s.press = global;
    s.moved = false;
    s.ownPress = true;
    update(kPreview.translated(kClientOrigin));
  }

  void mouseMoveEvent(QMouseEvent* event) override { Move(event->globalPosition().toPoint()); }

  void mouseReleaseEvent(QMouseEvent*) override {
    // Two gestures pick: dragging from the button and letting go, or pressing anew once the
    // palette is open. The release of a plain opening click is neither.
    const PaletteState& s = State();
    if (s.moved || s.ownPress) PostRelease();
  }

  void keyPressEvent(QKeyEvent* event) override { event->accept(); }  // the palette takes no keys

  void closeEvent(QCloseEvent* event) override {
    if (closing_) {
      QWidget::closeEvent(event);
      return;
    }
    // Closed by the desktop (the program lost the activation): a release as well.
    Deactivated();
    // Refused so the palette lasts until the button handles the queued release and closes it
    // through CloseByOwner.
    event->ignore();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == State().moreColors && event->type() == QEvent::MouseMove)
      Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    // The event is only watched, so the button still gets its own move.
    return false;
  }

 private:
  // With a pick under way this counts as a release. Otherwise it sends the button its own colour,
  // which OnPaletteRelease finds unchanged, so the palette closes without a clicked signal.
  void Deactivated() {
    const PaletteState& s = State();
    if (s.moved || s.ownPress) {
      PostRelease();
    } else if (CColorPicker* o = s.owner) {
      // Nothing picked: the button closes the palette and keeps its colour.
      const Color keep = o->GetColor();
      QMetaObject::invokeMethod(o, [o, keep] { o->OnPaletteRelease(keep); }, Qt::QueuedConnection);
    }
  }

  void PostRelease() {
    CColorPicker* o = State().owner;
    if (o == nullptr) return;
    // Copied now, as the shared state may change before the queued call runs.
    const Color color = State().current;
    QMetaObject::invokeMethod(o, [o, color] { o->OnPaletteRelease(color); }, Qt::QueuedConnection);
  }

  void RepaintCell(int index) {
    if (index < 0) return;
    update(QRect(10 * (index % kPaletteColumns), 10 * (index / kPaletteColumns), 10, 10).translated(kClientOrigin));
  }
  void RepaintStrip() { update(kStripRepaint.translated(kClientOrigin)); }

  // Updates the picked colour, the marked cell and the flags for one mouse position in screen
  // coordinates, then tells the button which cursor to show. A hitCode of 1 asks for the arrow, 0
  // for the eyedropper.
  void Move(QPoint global) {
    PaletteState& s = State();
    int hitCode = 0;
    const QRect window = frameGeometry();
    // Once the more-colours button has been reached, positions outside the palette no longer pick
    // colours from the screen.
    if (s.captureReleased && !window.contains(global)) return;  // the palette no longer sees it
    if (global != s.press) {
      s.moved = true;
      if (const std::optional<Color> shown = ShownPixel(global, this)) {
        int index = -1;
        if (!window.contains(global)) {
          s.current = *shown;
          RepaintStrip();
        } else {
          // The border stays included, as PaletteCellAt expects.
          const QPoint at = global - window.topLeft();
          if (at.y() < kPaletteCellsHeight) {
            index = PaletteCellAt(at);
          } else {
            // The strip offers no colours, so passing over it withdraws the pick and goes back to
            // the opening colour.
            s.current = s.initial;
            RepaintStrip();
            if (s.moreColors && s.moreColors->geometry().contains(at))
              s.captureReleased = true;
            else
              hitCode = 1;
          }
        }
        // The current colour is replaced only on entering a different cell. On a grid line the
        // index is -1: the mark goes, but the colour of the last cell stays.
        if (index != s.marked) {
          RepaintCell(s.marked);
          if (index != -1) {
            s.current = *shown;
            RepaintCell(index);
          }
          RepaintStrip();
          s.marked = index;
        }
      }
    }
    // Sent even when the mouse is still at the press point, so the cursor is set from the first
    // event on.
    if (CColorPicker* o = s.owner)
      QMetaObject::invokeMethod(o, [o, hitCode] { o->OnPaletteCursor(hitCode); }, Qt::QueuedConnection);
  }

  QFont font_;
  // Set once by CloseByOwner; from then on focus changes and close events are no longer reported.
  bool closing_ = false;
};

// ---------------------------------------------------------------------------------------
// The button

CColorPicker::CColorPicker(QWidget* parent)
    : QPushButton(parent), color_(ButtonFace()), eyedropper_(MakeEyedropperCursor(kCursorSize, kCursorSize)) {
  // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
  // it.
  setAutoDefault(false);
  setDefault(false);
}

CColorPicker::~CColorPicker() {
  if (palette_) {
    // The palette is this button's child and would go with it anyway. Closing it first sets
    // closing_, so hiding it reports nothing to a button being destroyed.
    palette_->CloseByOwner();
    State().owner = nullptr;
  }
}

// The palette open anywhere in the program, found through the shared owner, or null when there is
// none.
QWidget* CColorPicker::OpenPalette() {
  const PaletteState& s = State();
  if (s.owner == nullptr || !s.owner->palette_) return nullptr;
  return s.owner->palette_;
}

// Announces the colour through clicked, even if it is unchanged or set by the program. The signal
// is queued, so listeners run after the caller returns; a clicked handler that calls SetColor
// queues another clicked.
void CColorPicker::SetColor(Color color) {
  color_ = color;
  QMetaObject::invokeMethod(this, [this] { emit clicked(false); }, Qt::QueuedConnection);
  update();
}

void CColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int right = width();
  const int bottom = height();
  const QColor face = ToQColor(ButtonFace());
  const QColor dark = DarkShadow();
  // The raised edge is left out while the palette is open, so the button looks held down.
  if (!paletteOpen_) {
    HLine(p, 0, right, 0, Qt::white);
    VLine(p, 0, 0, bottom, Qt::white);
    HLine(p, 0, right, bottom - 1, dark);
    VLine(p, right - 1, 0, bottom, dark);
    p.setPen(face);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(1, 1, right - 2, bottom - 2).adjusted(0, 0, -1, -1));
  }
  const QRect swatch(3, 3, right - 6, bottom - 6);
  p.fillRect(swatch, ToQColor(color_));
  // The sunken frame around the swatch, with a notch at its lower right.
  const int l = 2, t = 2, r = right - 3, b = bottom - 3;
  HLine(p, r - 1, l, t, dark);
  VLine(p, l, t, b, dark);
  HLine(p, l, r - 6, b, Qt::white);
  VLine(p, r - 6, b, b - 4, Qt::white);
  HLine(p, r - 6, r, b - 4, Qt::white);
  VLine(p, r, t, b - 3, Qt::white);
  // Clears the notch and draws a down arrow of rows 5, 3 and 1 pixels wide. On a 40 by 20 button r
  // is 37 and b is 17: the notch covers x 32 to 37 and y 14 to 17, and the arrow's tip is at (35,
  // 17).
  p.fillRect(QRect(r - 5, b - 3, 6, 4), face);
  p.fillRect(QRect(r - 4, b - 2, 5, 1), Qt::black);
  p.fillRect(QRect(r - 3, b - 1, 3, 1), Qt::black);
  p.fillRect(QRect(r - 2, b, 1, 1), Qt::black);
}

void CColorPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QPushButton::mousePressEvent(event);
    return;
  }
  // Off until the palette is open and started, as OnPaletteRelease ignores releases that arrive
  // while it is off.
  tracking_ = false;
  // The button's own press handling is not wanted: the palette takes the mouse at once.
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  const QPoint global = event->globalPosition().toPoint();
  // Start has to follow the opening, since the palette's constructor resets the shared colour.
  if (OpenPaletteFor(global)) palette_->Start(color_, global);
  update();
  tracking_ = true;
  event->accept();
}

void CColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) QPushButton::mouseReleaseEvent(event);
  event->accept();  // picks come from the palette
}

void CColorPicker::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

bool CColorPicker::OpenPaletteFor(QPoint) {
  if (!palette_) {
    // One palette for the program: another button's is closed first.
    if (CColorPicker* other = State().owner; other != nullptr && other != this) other->ClosePalette();
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = on != nullptr ? on->geometry() : QRect(0, 0, 1024, 768);
    palette_ = new ColorPalette(this);
    palette_->move(PalettePosition(button, screenRect));
  }
  // Also reached when the palette already exists, which is then just brought back to the front.
  palette_->show();
  palette_->raise();
  paletteOpen_ = true;
  return true;
}

void CColorPicker::ClosePalette() {
  if (palette_) palette_->CloseByOwner();
  // Deletion is deferred, so the pointer is cleared here; the next press then builds a new palette
  // instead of reusing one about to go.
  palette_ = nullptr;
  paletteOpen_ = false;
  // Another picker may own the shared state by now, and its entry must stay.
  if (State().owner == this) State().owner = nullptr;
  update();
}

void CColorPicker::OnPaletteRelease(Color color) {
  // A focus change and a close event can both post a release for the same palette. The first one
  // handled turns tracking_ off and later ones are dropped.
  if (!tracking_) return;
  ClosePalette();
  // An unchanged colour sends no clicked signal.
  if (color == color_)
    update();
  else
    SetColor(color);
  tracking_ = false;
}

void CColorPicker::OnPaletteCursor(int hitCode) {
  // The call was queued, so the palette may have closed in the meantime.
  if (!palette_) return;
  const bool eyedropper = paletteOpen_ && eyedropper_ && hitCode != 1;
  palette_->setCursor(eyedropper ? *eyedropper_ : QCursor(Qt::ArrowCursor));
}

void CColorPicker::OnMoreColors() {
  // The popup goes first, so that it does not hold the mouse while the dialog is up.
  ClosePalette();
  ColorDialogRequest request;
  request.fullOpen = true;
  const ColorDialogResult chosen = Dialogs().ColorDialog(request);
  // Only the low 24 bits are kept. Without acceptance the colour stays and no clicked is sent.
  if (chosen.accepted) SetColor(static_cast<Color>(chosen.color & 0xFFFFFF));
}

}  // namespace kv::ui
