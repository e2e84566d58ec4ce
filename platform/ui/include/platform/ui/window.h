// The window base: a window whose paint, size, mouse, key, focus, wheel, close, activation,
// scroll-bar and timer messages all go to one handler table, as a window procedure's
// messages do. It paints into a surface bitmap that keeps what is on the screen: the Paint
// handler draws only what was invalidated (through a device clipped to it), scrolling moves
// the surface's pixels and invalidates the strips it uncovers, and code may draw on the
// surface directly between paints (a caret) and flush what it drew.
//
// Mouse positions are client pixels (the area inside the frame and the scroll bars). Keys
// are virtual key codes (keys.h); a key press brings KeyDown (SysKeyDown with Alt, and for
// Alt itself and F10), then one Char per typed character. A handler returns true when it
// handled its message; unhandled keys and wheel turns go on to the parent widget, an
// unhandled Close hides the window. Handlers must not destroy the window (deleteLater).
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include <QAbstractScrollArea>
#include <QRegion>

#include "platform/draw/draw.h"
#include "platform/ui/messages.h"

namespace kv::ui {

enum class WindowMessage {
  Paint,         // updateRect, device
  Size,          // size: the new client size
  SetCursor,     // point; wParam: the mouse message that follows (a WindowMessage)
  MouseMove,     // point, screenPoint, keyFlags (mk)
  LButtonDown,
  LButtonUp,
  LButtonDblClk,
  RButtonDown,
  RButtonUp,
  RButtonDblClk,
  MButtonDown,
  MButtonUp,
  MouseLeave,
  MouseWheel,    // wheelDelta (120 a notch, positive away from the user), point, keyFlags
  KeyDown,       // key (virtual key), keyData, keyFlags (the modifiers as mk flags)
  KeyUp,
  SysKeyDown,
  SysKeyUp,
  Char,          // key: one UTF-16 character
  SetFocus,
  KillFocus,
  Close,         // wParam: the value the close was asked with (0 from the close box)
  ActivateApp,   // wParam: 1 when the program became active, 0 when it stopped being
  HScroll,       // scrollCode (sb), scrollPos
  VScroll,
  Timer,         // wParam: the timer's id
  kCount
};

// Scroll-bar codes of HScroll and VScroll.
namespace sb {
inline constexpr int kLineUp = 0;  // also line left
inline constexpr int kLineDown = 1;
inline constexpr int kPageUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kThumbPosition = 4;
inline constexpr int kThumbTrack = 5;
inline constexpr int kTop = 6;
inline constexpr int kBottom = 7;
inline constexpr int kEndScroll = 8;
}  // namespace sb

struct WindowEvent {
  WindowMessage message = WindowMessage::Paint;
  kv::draw::Point point;
  kv::draw::Point screenPoint;
  unsigned keyFlags = 0;
  int key = 0;
  std::uint32_t keyData = 0;
  int wheelDelta = 0;
  kv::draw::Rect updateRect;
  kv::draw::Size size;
  std::intptr_t wParam = 0;
  int scrollCode = 0;
  int scrollPos = 0;
  kv::draw::Device* device = nullptr;  // Paint only
};

using WindowHandler = std::function<bool(const WindowEvent&)>;

enum class StandardCursor { Arrow, IBeam, Wait, Cross, UpArrow, SizeAll, SizeNWSE, SizeNESW, SizeWE, SizeNS, No, Hand, AppStarting, Help };

class Window : public QAbstractScrollArea {
 public:
  explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~Window() override;

  void SetHandler(WindowMessage message, WindowHandler handler);

  // The client area.
  kv::draw::Rect ClientRect() const;
  kv::draw::Point ClientToScreen(kv::draw::Point p) const;
  kv::draw::Point ScreenToClient(kv::draw::Point p) const;

  // Painting. Invalidated areas reach the Paint handler at the next paint; UpdateWindow
  // paints them now. The surface holds the client area's pixels.
  void Invalidate();
  void Invalidate(const kv::draw::Rect& rect);
  bool HasInvalidArea() const { return !invalid_.isEmpty(); }
  void UpdateWindow();
  kv::draw::Bitmap& Surface() { return surface_; }
  // Shows what was drawn on the surface directly, without a Paint message.
  void Flush(const kv::draw::Rect& rect);
  // Moves the client area's pixels by (dx, dy) and invalidates the uncovered strips.
  void ScrollWindow(int dx, int dy);
  // Whether a size change invalidates the whole client area (default) or only what it adds.
  void SetRedrawOnResize(bool whole) { redrawOnResize_ = whole; }
  // Colour of client pixels nothing has painted yet.
  void SetBackground(kv::draw::Color color) { background_ = color; }

  // The window's own scroll bars. Ranges are those of the system's scroll bars: a position
  // runs from min to max - page + 1. Setting them sends no scroll message.
  void ShowScrollBar(Qt::Orientation bar, bool show);
  bool IsScrollBarShown(Qt::Orientation bar) const;
  void SetScrollInfo(Qt::Orientation bar, int min, int max, int page, int pos);
  void SetScrollPos(Qt::Orientation bar, int pos);
  int ScrollPos(Qt::Orientation bar) const;

  // A thin frame around the client area (off by default).
  void SetBorder(bool thin);

  // The mouse. While the window has it, every mouse event of the program comes to the
  // window; a button pressed outside its client area is dropped (a drag that leaves the
  // window still moves and ends here).
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  void SetCursorShape(StandardCursor cursor);
  // A cursor from a picture: pixels of the transparent colour let the window show through.
  void SetCursorImage(const kv::draw::Bitmap& image, kv::draw::Color transparent, kv::draw::Point hotspot);

  // Close as if asked with wParam: the Close handler decides; unhandled, the window hides.
  void SendClose(std::intptr_t wParam);
  // The same, posted: it runs from the event loop (nothing happens when the window is gone).
  void PostClose(std::intptr_t wParam);

  MessageMap& Messages() { return messages_; }
  void SetTimer(int id, int intervalMs);
  void KillTimer(int id);

 protected:
  bool Dispatch(const WindowEvent& event);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void PaintInvalid();
  void ResizeSurface(int width, int height);
  void WireScrollBar(Qt::Orientation bar);
  WindowEvent MouseEvent(WindowMessage message, const QMouseEvent& e) const;
  bool PressedOutside(const QMouseEvent& event) const;

  std::array<WindowHandler, static_cast<size_t>(WindowMessage::kCount)> handlers_;
  kv::draw::Bitmap surface_;
  QRegion invalid_;
  bool redrawOnResize_ = true;
  kv::draw::Color background_ = kv::draw::Rgb(255, 255, 255);
  std::intptr_t closeParam_ = 0;
  int hPos_ = 0;  // positions the program set; a bar's own moves are taken back
  int vPos_ = 0;
  MessageMap messages_;
};

}  // namespace kv::ui
