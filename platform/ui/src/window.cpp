// The window base: Qt events turned into messages of one handler table, painted through a
// surface bitmap that keeps the screen's pixels.
#include "platform/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "platform/draw/qt_access.h"
#include "platform/ui/keys.h"
#include "platform/ui/timers.h"

namespace kv::ui {

namespace {

// Turns Qt events into WindowEvents and sends them through Dispatch to one handler per message,
// whose answer can decide what becomes of the Qt event. Drawing goes into surface_, a bitmap the
// size of the viewport; paintEvent first has PaintInvalid bring the parts in invalid_ up to date,
// then copies the surface to the screen. Invalidating, resizing and scrolling keep invalid_ in
// step with the surface. Scroll positions belong to the handler, with hPos_ and vPos_ holding the
// last ones set.
kv::draw::Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
// Right and bottom lie one past the last pixel here, while QRect::right() is the last pixel
// itself. A QRect at 10 with width 5 is therefore 10 to 15, though its right() is 14, and both
// conversions go by width and height.
QRect ToQRect(const kv::draw::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

unsigned MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  return ((buttons & Qt::LeftButton) ? mk::kLButton : 0u) | ((buttons & Qt::RightButton) ? mk::kRButton : 0u) |
         ((buttons & Qt::MiddleButton) ? mk::kMButton : 0u) | ((modifiers & Qt::ShiftModifier) ? mk::kShift : 0u) |
         ((modifiers & Qt::ControlModifier) ? mk::kControl : 0u) | ((modifiers & Qt::AltModifier) ? mk::kAlt : 0u);
}

Qt::CursorShape ShapeOf(StandardCursor c) {
  switch (c) {
    case StandardCursor::Arrow: return Qt::ArrowCursor;
    case StandardCursor::IBeam: return Qt::IBeamCursor;
    case StandardCursor::Wait: return Qt::WaitCursor;
    case StandardCursor::Cross: return Qt::CrossCursor;
    case StandardCursor::UpArrow: return Qt::UpArrowCursor;
    case StandardCursor::SizeAll: return Qt::SizeAllCursor;
    // Qt's forward diagonal runs from top left to bottom right.
    case StandardCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case StandardCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case StandardCursor::SizeWE: return Qt::SizeHorCursor;
    case StandardCursor::SizeNS: return Qt::SizeVerCursor;
    case StandardCursor::No: return Qt::ForbiddenCursor;
    case StandardCursor::Hand: return Qt::PointingHandCursor;
    case StandardCursor::AppStarting: return Qt::BusyCursor;
    case StandardCursor::Help: return Qt::WhatsThisCursor;
  }
  return Qt::ArrowCursor;
}

WindowMessage DownMessage(Qt::MouseButton b, bool doubleClick) {
  switch (b) {
    case Qt::RightButton: return doubleClick ? WindowMessage::RButtonDblClk : WindowMessage::RButtonDown;
    // There is no double-click message for the middle button: its second press arrives as another
    // MButtonDown.
    case Qt::MiddleButton: return WindowMessage::MButtonDown;
    default: return doubleClick ? WindowMessage::LButtonDblClk : WindowMessage::LButtonDown;
  }
}

}  // namespace

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QAbstractScrollArea(parent) {
  if (flags) setWindowFlags(flags);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);  // the window's own code gives it the focus
  // Closing this window as the last one does not end the application.
  setAttribute(Qt::WA_QuitOnClose, false);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  // Moves arrive without a pressed button too, so the handler can choose the cursor while the
  // mouse only hovers.
  viewport()->setMouseTracking(true);
  // paintEvent covers its area from the surface, so Qt need not erase it first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  WireScrollBar(Qt::Horizontal);
  WireScrollBar(Qt::Vertical);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    WindowEvent e;
    e.message = WindowMessage::ActivateApp;
    e.wParam = state == Qt::ApplicationActive ? 1 : 0;
    Dispatch(e);
  });
}

// The timer callbacks hold this window's address and must not run after it is gone.
Window::~Window() { Timers().KillAll(this); }

void Window::SetHandler(WindowMessage message, WindowHandler handler) {
  // Replaces the former handler of the message; an empty one leaves the message unhandled.
  handlers_[static_cast<size_t>(message)] = std::move(handler);
}

bool Window::Dispatch(const WindowEvent& event) {
  WindowHandler handler = handlers_[static_cast<size_t>(event.message)];  // may replace itself
  return handler ? handler(event) : false;
}

// The client area is the viewport, without frame and scroll bars, and its origin is always 0, 0.
kv::draw::Rect Window::ClientRect() const { return {0, 0, viewport()->width(), viewport()->height()}; }

kv::draw::Point Window::ClientToScreen(kv::draw::Point p) const {
  const QPoint g = viewport()->mapToGlobal(QPoint(p.x, p.y));
  return {g.x(), g.y()};
}

kv::draw::Point Window::ScreenToClient(kv::draw::Point p) const {
  const QPoint c = viewport()->mapFromGlobal(QPoint(p.x, p.y));
  return {c.x(), c.y()};
}

// ---------------------------------------------------------------------------------------
// Painting

void Window::Invalidate() { Invalidate(ClientRect()); }

void Window::Invalidate(const kv::draw::Rect& rect) {
  // Parts outside the viewport are dropped, so an area wholly outside asks for no paint.
  const QRect r = ToQRect(rect) & viewport()->rect();
  if (r.isEmpty()) return;
  invalid_ += r;
  viewport()->update(r);
}

void Window::UpdateWindow() {
  if (!isVisible() || invalid_.isEmpty()) return;
  // Kept because PaintInvalid empties invalid_. The surface is painted at once, while the copy to
  // the screen waits for the paint event. A hidden window keeps its invalid area for later.
  const QRegion painted = invalid_;
  PaintInvalid();
  viewport()->update(painted);
}

// Queues a copy from the surface to the screen without marking anything invalid, so it causes no
// Paint message by itself.
void Window::Flush(const kv::draw::Rect& rect) { viewport()->update(ToQRect(rect)); }

void Window::PaintInvalid() {
  const QRegion region = invalid_ & viewport()->rect();
  invalid_ = QRegion();  // what the handler invalidates while painting waits for the next paint
  // Without a surface the area can be forgotten: ResizeSurface marks the whole of the next one
  // invalid.
  if (region.isEmpty() || surface_.IsNull()) return;
  kv::draw::Device device(surface_);
  kv::draw::Region clip;
  for (const QRect& r : region) {
    kv::draw::Region part = kv::draw::Region::FromRect(ToRect(r));
    if (clip.IsEmpty())
      clip = part;
    else
      clip.Combine(clip, part, kv::draw::CombineMode::Or);
  }
  // The clip is the exact region, while updateRect below is only its bounding box. A handler that
  // fills the box still changes no pixel outside the region.
  device.SelectClipRegion(&clip);
  WindowEvent e;
  e.message = WindowMessage::Paint;
  e.updateRect = ToRect(region.boundingRect());
  e.device = &device;
  // Without a handler, or when it answers false, the area gets the background colour.
  if (!Dispatch(e))
    for (const QRect& r : region) device.FillRect(ToRect(r), kv::draw::Brush::Solid(background_));
}

void Window::paintEvent(QPaintEvent* event) {
  PaintInvalid();
  if (surface_.IsNull()) return;
  QPainter painter(viewport());
  const QRect area = event->rect();
  // Source and target are the same rectangle, so the pixels are copied one to one.
  painter.drawImage(area, kv::draw::QtImage(surface_), area);
}

void Window::ResizeSurface(int width, int height) {
  const int oldWidth = surface_.IsNull() ? 0 : surface_.Width();
  const int oldHeight = surface_.IsNull() ? 0 : surface_.Height();
  if (width == oldWidth && height == oldHeight) return;
  kv::draw::Bitmap fresh;
  // The new bitmap starts in the background colour and takes over the old pixels that still fit,
  // from the top left. With a width or height of zero it stays null, and so does surface_.
  if (width > 0 && height > 0 && fresh.Create(width, height, background_) && !surface_.IsNull()) {
    kv::draw::Device device(fresh);
    device.BitBlt({0, 0}, &surface_, {0, 0, std::min(width, oldWidth), std::min(height, oldHeight)});
  }
  surface_ = std::move(fresh);
  const QRect all(0, 0, width, height);
  invalid_ &= all;
  // Without the full redraw only the uncovered part is marked: growing from 100 x 80 to 120 x 80
  // invalidates just columns 100 to 119.
  if (redrawOnResize_)
    invalid_ += all;
  else
    invalid_ += QRegion(all) - QRegion(0, 0, oldWidth, oldHeight);
  WindowEvent e;
  e.message = WindowMessage::Size;
  e.size = {width, height};
  // Sent once the surface has its new size, so the handler can already invalidate or draw by it.
  Dispatch(e);
  viewport()->update();
}

void Window::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ResizeSurface(viewport()->width(), viewport()->height());
}

void Window::ScrollWindow(int dx, int dy) {
  if (surface_.IsNull() || (dx == 0 && dy == 0)) return;
  const kv::draw::Bitmap before = surface_;
  const int w = surface_.Width();
  const int h = surface_.Height();
  kv::draw::Device device(surface_);
  device.BitBlt({dx, dy}, &before, {0, 0, w, h});
  const QRect all(0, 0, w, h);
  // The part still to be painted moves along with the pixels it belongs to.
  invalid_.translate(dx, dy);
  invalid_ &= all;
  // What the shift uncovers has to be painted: in a surface of 100 x 80, a dy of -10 leaves rows
  // 70 to 79 invalid.
  invalid_ += QRegion(all) - QRegion(QRect(dx, dy, w, h) & all);
  // The pixels have moved everywhere, so the whole viewport is copied again, though only the
  // invalid part is repainted by the handler.
  viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Scroll bars

void Window::ShowScrollBar(Qt::Orientation bar, bool show) {
  const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (bar == Qt::Horizontal)
    setHorizontalScrollBarPolicy(policy);
  else
    setVerticalScrollBarPolicy(policy);
}

bool Window::IsScrollBarShown(Qt::Orientation bar) const {
  // Goes by the policy and not by visibility, so the answer also holds while the window is hidden.
  return (bar == Qt::Horizontal ? horizontalScrollBarPolicy() : verticalScrollBarPolicy()) == Qt::ScrollBarAlwaysOn;
}

void Window::SetScrollInfo(Qt::Orientation bar, int min, int max, int page, int pos) {
  QScrollBar* s = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  const QSignalBlocker block(s);
  // max is the last unit of the content, not the last position. With 0 to 99 and a page of 10 the
  // bar ends at 90, where 90 to 99 are in view. A page larger than the content would end below
  // min, so the range is held at min.
  const int top = page > 0 ? max - page + 1 : max;
  s->setRange(min, std::max(min, top));
  s->setPageStep(std::max(page, 1));
  SetScrollPos(bar, pos);
}

void Window::SetScrollPos(Qt::Orientation bar, int pos) {
  QScrollBar* s = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  const QSignalBlocker block(s);
  // The bar limits the position to its range, and the limited value is what gets remembered.
  s->setValue(pos);
  (bar == Qt::Horizontal ? hPos_ : vPos_) = s->value();
}

int Window::ScrollPos(Qt::Orientation bar) const {
  return (bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar())->value();
}

void Window::WireScrollBar(Qt::Orientation bar) {
  QScrollBar* s = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  const WindowMessage message = bar == Qt::Horizontal ? WindowMessage::HScroll : WindowMessage::VScroll;
  // A bar moves itself on a click; the program owns the position, so the bar is put back
  // before the message and follows only what the handler sets. Dragging the thumb follows
  // the mouse, as the system's thumbs do.
  QObject::connect(s, &QAbstractSlider::actionTriggered, this, [this, s, bar, message](int action) {
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = sb::kLineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: code = sb::kLineDown; break;
      case QAbstractSlider::SliderPageStepSub: code = sb::kPageUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = sb::kPageDown; break;
      case QAbstractSlider::SliderToMinimum: code = sb::kTop; break;
      case QAbstractSlider::SliderToMaximum: code = sb::kBottom; break;
      case QAbstractSlider::SliderMove: code = sb::kThumbTrack; break;
      default: return;
    }
    WindowEvent e;
    e.message = message;
    e.scrollCode = code;
    // Qt has already moved the slider position by the action, but not yet the value. From 20 with
    // a page step of 10, a page down reports 30 and the bar goes back to 20 until the handler sets
    // a position.
    e.scrollPos = s->sliderPosition();
    if (code != sb::kThumbTrack) s->setSliderPosition(bar == Qt::Horizontal ? hPos_ : vPos_);
    Dispatch(e);
    // A single step is complete at once and gets its end message here; a drag gets it when the
    // thumb is released.
    if (code != sb::kThumbTrack) {
      e.scrollCode = sb::kEndScroll;
      Dispatch(e);
    }
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, this, [this, s, message] {
    WindowEvent e;
    e.message = message;
    e.scrollCode = sb::kThumbPosition;
    e.scrollPos = s->sliderPosition();
    Dispatch(e);
    e.scrollCode = sb::kEndScroll;
    Dispatch(e);
  });
}

void Window::scrollContentsBy(int, int) {}  // scrolling is the program's, through ScrollWindow

void Window::SetBorder(bool thin) {
  setFrameShape(thin ? QFrame::Box : QFrame::NoFrame);
  setLineWidth(1);
}

// ---------------------------------------------------------------------------------------
// Mouse

WindowEvent Window::MouseEvent(WindowMessage message, const QMouseEvent& e) const {
  WindowEvent w;
  w.message = message;
  const QPoint p = e.position().toPoint();
  const QPoint g = e.globalPosition().toPoint();
  w.point = {p.x(), p.y()};
  w.screenPoint = {g.x(), g.y()};
  // For a release, Qt's buttons no longer include the button just let go, so the flags show only
  // those still held.
  w.keyFlags = MouseKeyFlags(e.buttons(), e.modifiers());
  return w;
}

bool Window::PressedOutside(const QMouseEvent& event) const {
  // Only presses and double clicks are tested with this. Moves and releases outside still reach
  // the handler, so a drag begun inside can end outside.
  return HasCapture() && !viewport()->rect().contains(event.position().toPoint());
}

void Window::mousePressEvent(QMouseEvent* event) {
  // While the window has the mouse, a press elsewhere (the toolbox, a bar) comes here too:
  // it belongs to no drawing on this window.
  if (PressedOutside(*event)) return event->accept();
  const WindowMessage message = DownMessage(event->button(), false);
  WindowEvent cursor = MouseEvent(WindowMessage::SetCursor, *event);
  // SetCursor goes out before the press and names the message that follows it, so the handler can
  // choose the cursor by it.
  cursor.wParam = static_cast<std::intptr_t>(message);
  Dispatch(cursor);
  Dispatch(MouseEvent(message, *event));
  event->accept();
}

void Window::mouseDoubleClickEvent(QMouseEvent* event) {
  if (PressedOutside(*event)) return event->accept();
  // Qt sends this in place of the second press, so a double click is down, up, double click, up.
  Dispatch(MouseEvent(DownMessage(event->button(), true), *event));
  event->accept();
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
  WindowMessage message = WindowMessage::LButtonUp;
  if (event->button() == Qt::RightButton) message = WindowMessage::RButtonUp;
  if (event->button() == Qt::MiddleButton) message = WindowMessage::MButtonUp;
  Dispatch(MouseEvent(message, *event));
  event->accept();
}

void Window::mouseMoveEvent(QMouseEvent* event) {
  WindowEvent cursor = MouseEvent(WindowMessage::SetCursor, *event);
  cursor.wParam = static_cast<std::intptr_t>(WindowMessage::MouseMove);
  Dispatch(cursor);
  Dispatch(MouseEvent(WindowMessage::MouseMove, *event));
  event->accept();
}

void Window::wheelEvent(QWheelEvent* event) {
  WindowEvent w;
  w.message = WindowMessage::MouseWheel;
  const QPoint p = event->position().toPoint();
  const QPoint g = event->globalPosition().toPoint();
  w.point = {p.x(), p.y()};
  w.screenPoint = {g.x(), g.y()};
  w.keyFlags = MouseKeyFlags(event->buttons(), event->modifiers());
  // The vertical turn counts; the horizontal one is used only when there is no vertical part.
  w.wheelDelta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  // An unhandled turn goes to the parent window, as the system's default handling sends it.
  if (!Dispatch(w) && parentWidget() != nullptr && !isWindow()) {
    // The position is relative to the receiver, so the copy adds this window's place in its
    // parent.
    QWheelEvent copy(event->position() + QPointF(pos()), event->globalPosition(), event->pixelDelta(),
                     event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(parentWidget(), &copy);
  }
  // Accepted in either case, because Qt would otherwise pass the original on to the parent a
  // second time.
  event->accept();
}

bool Window::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    WindowEvent w;
    w.message = WindowMessage::MouseLeave;
    Dispatch(w);
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void Window::SetCapture() { viewport()->grabMouse(); }
void Window::ReleaseCapture() {
  // A grab held by another widget is left alone.
  if (HasCapture()) viewport()->releaseMouse();
}
// Asks Qt each time instead of keeping a flag, so the answer turns false when another widget takes
// the mouse.
bool Window::HasCapture() const { return QWidget::mouseGrabber() == viewport(); }

void Window::SetCursorShape(StandardCursor cursor) { viewport()->setCursor(ShapeOf(cursor)); }

void Window::SetCursorImage(const kv::draw::Bitmap& image, kv::draw::Color transparent, kv::draw::Point hotspot) {
  if (image.IsNull()) return;
  // This format has one 32-bit value per pixel, which lets the loop below read and write whole
  // pixels.
  QImage argb = kv::draw::QtImage(image).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = qRgb(kv::draw::RedOf(transparent), kv::draw::GreenOf(transparent), kv::draw::BlueOf(transparent));
  for (int y = 0; y < argb.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
    // Colours are compared without alpha, and a match becomes 0, a fully transparent pixel.
    for (int x = 0; x < argb.width(); ++x)
      if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
  }
  viewport()->setCursor(QCursor(QPixmap::fromImage(argb), hotspot.x, hotspot.y));
}

// ---------------------------------------------------------------------------------------
// Keys and focus

bool Window::focusNextPrevChild(bool) { return false; }  // Tab is a key like any other

void Window::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(*event);
  // kF1 + 9 is F10, which counts as a system key even without Alt.
  const bool sys = (event->modifiers() & Qt::AltModifier) || key == vk::kMenu || key == vk::kF1 + 9;
  WindowEvent w;
  w.message = sys ? WindowMessage::SysKeyDown : WindowMessage::KeyDown;
  w.key = key;
  w.keyData = KeyDataOf(*event);
  w.keyFlags = MouseKeyFlags(Qt::NoButton, event->modifiers());
  // A key without a virtual code sends no KeyDown, but its characters are still sent below.
  bool handled = key != 0 && Dispatch(w);
  // Key presses with Alt held send no Char messages.
  if (!sys) {
    for (char16_t c : CharactersOf(*event)) {
      WindowEvent ch;
      ch.message = WindowMessage::Char;
      ch.key = c;
      ch.keyData = w.keyData;
      // Dispatch stands first so that each character is sent even when an earlier message was
      // handled.
      handled = Dispatch(ch) || handled;
    }
  }
  if (handled)
    event->accept();
  else
    event->ignore();
}

void Window::keyReleaseEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(*event);
  // When Alt itself is released, Qt's modifiers no longer contain it, so the key is tested as
  // well.
  const bool sys = (event->modifiers() & Qt::AltModifier) || key == vk::kMenu || key == vk::kF1 + 9;
  WindowEvent w;
  w.message = sys ? WindowMessage::SysKeyUp : WindowMessage::KeyUp;
  w.key = key;
  w.keyData = KeyDataOf(*event);
  w.keyFlags = MouseKeyFlags(Qt::NoButton, event->modifiers());
  if (key != 0 && Dispatch(w))
    event->accept();
  else
    event->ignore();
}

void Window::inputMethodEvent(QInputMethodEvent* event) {
  // Only finished text is passed on, one UTF-16 unit at a time, so a character outside the basic
  // plane arrives as two Char messages.
  for (QChar c : event->commitString()) {
    WindowEvent ch;
    ch.message = WindowMessage::Char;
    ch.key = c.unicode();
    ch.keyData = 1;
    Dispatch(ch);
  }
  event->accept();
}

void Window::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  WindowEvent w;
  w.message = WindowMessage::SetFocus;
  Dispatch(w);
}

void Window::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  WindowEvent w;
  w.message = WindowMessage::KillFocus;
  Dispatch(w);
}

// ---------------------------------------------------------------------------------------
// Close and timers

void Window::closeEvent(QCloseEvent* event) {
  WindowEvent w;
  w.message = WindowMessage::Close;
  w.wParam = closeParam_;
  // Cleared before the handler runs, so that a further close does not carry the same value. A
  // close not started by SendClose reports 0.
  closeParam_ = 0;
  // A handler that answers true keeps the window open.
  if (Dispatch(w))
    event->ignore();
  else
    event->accept();
}

void Window::SendClose(std::intptr_t wParam) {
  closeParam_ = wParam;
  close();
  // close() need not reach closeEvent, as when the window is already closing; the value must not
  // wait for a later close.
  closeParam_ = 0;
}

void Window::PostClose(std::intptr_t wParam) {
  // Runs from the event loop after the present handler has returned, and is dropped if the window
  // is destroyed before then.
  QMetaObject::invokeMethod(this, [this, wParam] { SendClose(wParam); }, Qt::QueuedConnection);
}

void Window::SetTimer(int id, int intervalMs) {
  // The window is the owner, so ids need to be unique only within it. Using an id again restarts
  // that timer.
  Timers().Set(this, id, intervalMs, [this, id] {
    WindowEvent w;
    w.message = WindowMessage::Timer;
    w.wParam = id;
    Dispatch(w);
  });
}

void Window::KillTimer(int id) { Timers().Kill(this, id); }

}  // namespace kv::ui
