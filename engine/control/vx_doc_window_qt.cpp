// The document window on the window system: the window procedure's routing table, frames
// and scroll bars, the modal and popup loops of forms, fitting a form to its range, and
// the caret.
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_handles.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_text.h"
#include "engine/script/vx_script_members.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"

namespace vx {

namespace {

using kv::ui::WindowEvent;
using kv::ui::WindowMessage;

// Puts a document's window on Qt: Create builds a kv::ui::Window, registers its handle and
// installs handlers that pass messages to the document, or mouse and key presses to a running
// gesture. The modal, popup and gesture loops are local objects of the methods that run them;
// handlers and Destroy end them through pointers in Impl, which are set only around the run. Form
// values travel from the document through FormFlags and Reframe to the frame. One caret serves the
// whole process and is drawn by inverting pixels, so painting must hide it first and show it
// afterwards.
VxIntRect IntRect(const kv::draw::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
kv::draw::Rect DrawRect(const VxIntRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The work area of the screen the window is on (the primary one without a screen).
QRect WorkArea(const QWidget* widget) {
    QScreen* screen = widget != nullptr && widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    // The available geometry leaves out task bars and the like; the fixed size only serves when Qt
    // reports no screen at all.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The whole screen, task bar included. Popup uses it to decide on which side of the point the form
// goes, while WorkArea limits the form's size.
QRect ScreenArea(const QWidget* widget) {
    QScreen* screen = widget != nullptr && widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The window flags of a top-level form for the form values: border style 1 has no frame,
// 0 and 2 a caption, 3 a caption and a sizing frame; the icons add the system menu (the
// close box), the minimise and the maximise box.
Qt::WindowFlags FormFlags(int32_t style, int32_t icons, bool tool) {
    Qt::WindowFlags f = tool ? Qt::Tool : Qt::Window;
    // The icon bits are ignored for this style, as there is no title bar to hold the boxes.
    if (style == 1) return f | Qt::FramelessWindowHint;
    // CustomizeWindowHint turns off Qt's default title bar buttons, so that only those added below
    // appear. Style 3 with icons 5 gives a caption, the system menu with the close box, a maximise
    // box and a sizing frame.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & 1) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & 2) f |= Qt::WindowMinimizeButtonHint;
    if (icons & 4) f |= Qt::WindowMaximizeButtonHint;
    if (style != 3) f |= Qt::MSWindowsFixedSizeDialogHint;
    return f;
}

}  // namespace

struct VxDocWindow::Impl {
    // Turns null by itself when Qt deletes the widget, for instance together with its parent, and
    // Exists then answers false.
    QPointer<kv::ui::Window> widget;
    // The scroll maxima last given to SetScrollRange, kept for ScrollRangeMax.
    int32_t hMax = 0, vMax = 0;
    // The loop running for the document's form (modal or popup), ended by a close.
    kv::ui::ModalLoop* modal = nullptr;
    // Points to a local of Popup and is reset once the loop returns, so that a later close cannot
    // reach a loop that is gone.
    kv::ui::PopupLoop* popupLoop = nullptr;
    // The edit-tool gesture running and its loop.
    VxGesture* gesture = nullptr;
    // Points to a local of RunGesture, under the same rule.
    kv::ui::ModalLoop* gestureLoop = nullptr;

    // Hands a message to the running gesture (false when none runs) and ends its loop once
    // it has finished; a finished gesture takes nothing more while its loop ends (the cursor
    // change and the capture's release may bring a move there).
    template <class F>
    bool Feed(F&& f) {
        if (gesture == nullptr) return false;
        VxGesture* g = gesture;
        if (!g->Done()) f(*g);
        if (g->Done() && gestureLoop != nullptr) gestureLoop->End(0);
        // True for a finished gesture as well: the message is swallowed instead of falling through
        // to the document.
        return true;
    }
};

VxDocWindow::VxDocWindow(VxDocument& document) : document_(document), impl_(std::make_unique<Impl>()) {}

// Destroy runs in the destructor's body, while impl_, which it works on, is still alive.
VxDocWindow::~VxDocWindow() { Destroy(); }

bool VxDocWindow::Exists() const { return impl_->widget != nullptr; }

kv::ui::Window* VxDocWindow::Widget() const { return impl_->widget.data(); }

QWidget* VxDocWindow::AsParent() const { return impl_->widget.data(); }

// Goes from the widget's property to the handle and from there to the window. The last check
// compares the widgets, so a handle that meanwhile resolves to a different window gives null.
VxDocWindow* VxDocWindow::FromWidget(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    const QVariant handle = widget->property("VxWindowHandle");
    VxDocWindow* window = handle.isValid() ? FromHandle(handle.toInt()) : nullptr;
    return window != nullptr && window->Widget() == widget ? window : nullptr;
}

QWidget* VxDocWindow::ActiveWindow() { return QApplication::activeWindow(); }

bool VxDocWindow::Create(QWidget* parent, bool popup) {
    // Windows need the program's widget application (a program without one has no screen).
    if (Exists() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    // A window without a parent counts as a form even when popup is false, so the form flags and
    // FitToRange apply to it.
    popup_ = popup || parent == nullptr;
    auto* w = new kv::ui::Window(parent, popup_ ? FormFlags(BorderStyle(), BorderIcons(), false) : Qt::Widget);
    // Set before the calls below: SetScrollBars goes through Widget() and would do nothing without
    // it.
    impl_->widget = w;
    w->setObjectName(QStringLiteral("VXDocWindow"));
    w->setGeometry(0, 0, 0, 0);
    w->SetRedrawOnResize(false);
    if (!popup_) w->SetBorder(BorderStyle() == 2);
    SetScrollBars(document_.ScrollBars());
    handle_ = VxRegisterHandle(VxHandleKind::Window, this);
    // The way back from a plain QWidget to this object, read by FromWidget.
    w->setProperty("VxWindowHandle", handle_);
    // The handlers hold the document by reference, so they must be gone before it is; Destroy
    // removes them.
    VxDocument& doc = document_;

    // The window procedure: each message the document handles, the rest to the defaults.
    w->SetHandler(WindowMessage::Paint, [&doc](const WindowEvent& e) {
        if (e.device == nullptr || e.updateRect.IsEmpty() || doc.ActiveSheet() == nullptr) return false;
        VxDocWindow* self = &doc.Window();
        // The caret is inverted pixels. Painting over it while it counts as shown would make the
        // next toggle draw a line instead of removing one.
        const bool caret = VxCaret::Window() == self && VxCaret::IsShown();
        if (caret) VxCaret::Hide();
        doc.SetNoPaint(true);
        doc.OnPaint(*e.device, IntRect(e.updateRect));
        doc.SetNoPaint(false);
        if (caret) VxCaret::Show();
        return true;
    });
    w->SetHandler(WindowMessage::Size, [&doc](const WindowEvent& e) {
        doc.OnSize(e.size.cx, e.size.cy);
        return true;
    });
    w->SetHandler(WindowMessage::SetFocus, [&doc](const WindowEvent&) {
        // A modal loop left abnormally cannot leave the window disabled.
        if (kv::ui::Window* widget = doc.Window().Widget()) widget->setEnabled(true);
        doc.SetTool(doc.Tool());
        // The focused text of this document shows its caret again.
        if (VxText* text = TextFocus().text; text != nullptr && text->Document() == &doc) text->SetFocused(true);
        return true;
    });
    w->SetHandler(WindowMessage::KillFocus, [&doc](const WindowEvent&) {
        // The gesture is cancelled before the document hears of the loss, and its loop is told to
        // end.
        doc.Window().impl_->Feed([](VxGesture& g) { g.Finish(false); });
        doc.OnFocusLost();
        return true;
    });
    // The mouse: the cursor from the tool under it, then the document's handlers.
    w->SetHandler(WindowMessage::SetCursor, [&doc](const WindowEvent& e) {
        if (doc.Window().InGesture()) return true;  // the gesture's cursor stays
        // Only the modifier keys come from the event's flags. The button is derived from wParam,
        // which names the mouse message that asked for the cursor.
        uint32_t flags = e.keyFlags & (kVxShiftKey | kVxCtrlKey | kVxAltKey);
        if (e.wParam == static_cast<std::intptr_t>(WindowMessage::LButtonDown)) flags |= kVxLeftButton;
        if (e.wParam == static_cast<std::intptr_t>(WindowMessage::RButtonDown)) flags |= kVxRightButton;
        int32_t tool = doc.Tool();
        doc.Window().ShowCursor(doc.ResolveTool(flags, {e.point.x, e.point.y}, tool));
        return true;
    });
    // While a gesture runs, the mouse goes to it.
    auto mouse = [w, &doc](WindowMessage message, int event, void (VxDocument::*handler)(uint32_t, VxIntPoint)) {
        w->SetHandler(message, [&doc, handler, event](const WindowEvent& e) {
            const VxIntPoint p{e.point.x, e.point.y};
            // Feed answers false only when no gesture runs, so a press during a drag goes to the
            // gesture and never to OnLButtonDown.
            if (!doc.Window().impl_->Feed([&](VxGesture& g) { g.Mouse(event, e.keyFlags, p); }))
                (doc.*handler)(e.keyFlags, p);
            return true;
        });
    };
    mouse(WindowMessage::MouseMove, VxGesture::kMove, &VxDocument::OnMouseMove);
    mouse(WindowMessage::LButtonDown, VxGesture::kPress, &VxDocument::OnLButtonDown);
    mouse(WindowMessage::LButtonUp, VxGesture::kRelease, &VxDocument::OnLButtonUp);
    mouse(WindowMessage::LButtonDblClk, VxGesture::kDoubleClick, &VxDocument::OnLButtonDblClk);
    mouse(WindowMessage::RButtonDown, VxGesture::kRightPress, &VxDocument::OnRButtonDown);
    // Keys: Alt alone only refreshes nothing; every other key sets the tool again first,
    // so that the cursor follows Shift and Ctrl.
    // The tool set again, and the cursor over the client area following the keys held.
    auto refresh = [&doc](const WindowEvent& e) {
        doc.SetTool(doc.Tool());
        VxDocWindow& window = doc.Window();
        const VxIntPoint at = window.CursorPosition();
        const VxIntRect client = window.GetClientRect();
        // The right and bottom edges are exclusive: with a client area 200 wide, x = 199 is inside
        // and x = 200 is not. Outside, the cursor is left as it is.
        if (at.x < client.left || at.y < client.top || at.x >= client.right || at.y >= client.bottom) return;
        int32_t tool = doc.Tool();
        window.ShowCursor(doc.ResolveTool(e.keyFlags & (kVxShiftKey | kVxCtrlKey | kVxAltKey), at, tool));
    };
    auto keyDown = [&doc, refresh](const WindowEvent& e) {
        if (e.key == kv::ui::vk::kMenu) return false;
        // The gesture gets the key before refresh runs, so the key press does not replace the
        // gesture's cursor.
        if (doc.Window().impl_->Feed([&](VxGesture& g) { g.Key(e.key, e.keyFlags); })) return true;
        refresh(e);
        doc.OnKeyDown(e.key, e.keyData, e.keyFlags & (kVxShiftKey | kVxCtrlKey | kVxAltKey));
        return true;
    };
    // Keys pressed together with Alt come as the second message, so both share one handler.
    w->SetHandler(WindowMessage::KeyDown, keyDown);
    w->SetHandler(WindowMessage::SysKeyDown, keyDown);
    w->SetHandler(WindowMessage::KeyUp, [refresh](const WindowEvent& e) {
        refresh(e);
        return true;
    });
    w->SetHandler(WindowMessage::Char, [&doc](const WindowEvent& e) {
        doc.OnChar(static_cast<char16_t>(e.key));
        return true;
    });
    w->SetHandler(WindowMessage::Close, [&doc](const WindowEvent& e) {
        // The close code becomes the modal result before any loop ends, because ShowModal and
        // Popup read it from the document afterwards.
        doc.SetModalResult(static_cast<int32_t>(e.wParam));
        VxDocWindow::Impl& impl = *doc.Window().impl_;
        // Without a form loop a close only hides the form. With one it just ends the loop;
        // ShowModal or Popup then hides the window and restores its state.
        if (!doc.InFormLoop()) {
            doc.Hide();
        } else {
            // At most one of the two is set, as neither method starts a loop while InFormLoop
            // holds.
            if (impl.popupLoop != nullptr) impl.popupLoop->End(doc.ModalResult());
            if (impl.modal != nullptr) impl.modal->End(doc.ModalResult());
        }
        return true;  // the window stays
    });
    w->SetHandler(WindowMessage::HScroll, [&doc](const WindowEvent& e) {
        doc.OnHScroll(e.scrollCode, e.scrollPos);
        return true;
    });
    w->SetHandler(WindowMessage::VScroll, [&doc](const WindowEvent& e) {
        doc.OnVScroll(e.scrollCode, e.scrollPos);
        return true;
    });
    w->SetHandler(WindowMessage::MouseWheel, [&doc](const WindowEvent& e) {
        const VxIntPoint point{e.point.x, e.point.y};
        doc.OnMouseWheel(e.wheelDelta, (e.keyFlags & kv::ui::mk::kShift) != 0, &point);
        return true;
    });
    // A form's content replaced from a file once the script that asked for it returned.
    w->Messages().On(kVxReloadMessage, [&doc](const kv::ui::Message&) -> std::intptr_t {
        VxRunPendingLoad(doc);
        doc.Show();
        return 0;
    });
    return true;
}

// Cuts the ties to the window from the outside in: caret, handles, loops, gesture, handlers and
// finally the widget. The VxDocWindow object remains, so Create can be called again.
void VxDocWindow::Destroy() {
    VxCaret::Forget(this);
    VxReleaseHandlesOf(this);  // its own and those that read its document
    handle_ = 0;
    // Lets a ShowModal that is still waiting return; it finds Widget() null and leaves the window
    // alone. The same goes for Popup below.
    if (impl_->modal != nullptr) impl_->modal->End(0);
    if (impl_->popupLoop != nullptr) impl_->popupLoop->End(0);
    impl_->Feed([](VxGesture& g) { g.Finish(false); });
    if (kv::ui::Window* w = impl_->widget.data()) {
        // Cleared before the widget is hidden, so that code set off by hide() already sees
        // Exists() answer false.
        impl_->widget.clear();
        // Nothing reaches the document any more, also from messages already queued.
        for (int m = 0; m < static_cast<int>(WindowMessage::kCount); ++m) w->SetHandler(static_cast<WindowMessage>(m), {});
        w->Messages().On(kVxReloadMessage, {});
        w->hide();
        // Deleted later by the event loop, because a function of this widget may still be running
        // further up the stack.
        w->deleteLater();
    }
}

void VxDocWindow::Reframe() {
    kv::ui::Window* w = Widget();
    if (w == nullptr) return;
    if (!popup_) {
        // A child has no title bar or icons; style 2 is the only one that gives it a border.
        w->SetBorder(BorderStyle() == 2);
    } else {
        // Qt hides a window when its flags change and can shift it, so visibility and geometry are
        // taken first and restored afterwards.
        const bool visible = w->isVisible();
        const QRect frame = w->geometry();
        // Qt::Tool is made of several bits and shares one with Qt::Window. A plain Window is 0x1
        // and Tool is 0xb: the mask gives 0x1, which is not zero but not Tool either, hence the
        // comparison with the whole value.
        const bool tool = (w->windowFlags() & Qt::Tool) == Qt::Tool;
        w->setWindowFlags(FormFlags(BorderStyle(), BorderIcons(), tool));
        w->setGeometry(frame);
        if (visible) w->show();
    }
    // The calls below would make a hidden window appear. For a hidden one, Show applies the state
    // later.
    if (!w->isVisible()) return;
    switch (WindowState()) {
    case 1: w->showMaximized(); break;
    case 2: w->showMinimized(); break;
    default: w->showNormal(); break;
    }
}

void VxDocWindow::ApplyFormSettings() {
    if (!Exists()) return;
    Reframe();
    // A design document has both bars whatever the mode, so the mode from the file only matters
    // outside design.
    if (!document_.IsDesign()) SetScrollBars(document_.ScrollBars());
    if (popup_) FitToRange();
}

void VxDocWindow::SetScrollBars(int32_t mode) {
    kv::ui::Window* w = Widget();
    if (w == nullptr) return;
    const bool design = document_.IsDesign();
    w->ShowScrollBar(Qt::Horizontal, (mode & 1) != 0 || design);
    w->ShowScrollBar(Qt::Vertical, (mode & 2) != 0 || design);
}

bool VxDocWindow::HasScrollBar(bool horizontal) const {
    const kv::ui::Window* w = Widget();
    return w != nullptr && w->IsScrollBarShown(horizontal ? Qt::Horizontal : Qt::Vertical);
}

// --- thin wrappers -------------------------------------------------------------------------

void VxDocWindow::Show() {
    if (kv::ui::Window* w = Widget()) {
        // States 1 and 2 are applied on each show, since Reframe does not apply them to a hidden
        // window. State 0 needs nothing more.
        w->show();
        if (WindowState() == 1) w->showMaximized();
        else if (WindowState() == 2) w->showMinimized();
    }
}

void VxDocWindow::Hide() {
    if (kv::ui::Window* w = Widget()) w->hide();
}

bool VxDocWindow::IsVisible() const {
    const kv::ui::Window* w = Widget();
    return w != nullptr && w->isVisible();
}

void VxDocWindow::SetText(std::u16string_view text) {
    if (kv::ui::Window* w = Widget())
        w->setWindowTitle(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void VxDocWindow::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
    // A negative width or height is raised to 0, so -5 gives 0.
    if (kv::ui::Window* w = Widget()) {
        // What the new size uncovers is painted; the rest keeps its pixels.
        w->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    }
}

VxIntPoint VxDocWindow::ClientToScreen(VxIntPoint p) const {
    const kv::ui::Window* w = Widget();
    // Without a window the point is returned unchanged, not as zero; ScreenToClient does the same.
    if (w == nullptr) return p;
    const kv::draw::Point s = w->ClientToScreen({p.x, p.y});
    return {s.x, s.y};
}

VxIntPoint VxDocWindow::ScreenToClient(VxIntPoint p) const {
    const kv::ui::Window* w = Widget();
    if (w == nullptr) return p;
    const kv::draw::Point c = w->ScreenToClient({p.x, p.y});
    return {c.x, c.y};
}

void VxDocWindow::SetCapture() {
    if (kv::ui::Window* w = Widget()) w->SetCapture();
}

void VxDocWindow::ReleaseCapture() {
    if (kv::ui::Window* w = Widget()) w->ReleaseCapture();
}

void VxDocWindow::SetFocus() {
    if (kv::ui::Window* w = Widget()) w->setFocus(Qt::OtherFocusReason);
}

void VxDocWindow::ClearFocus() {
    if (kv::ui::Window* w = Widget(); w != nullptr && w->hasFocus()) w->clearFocus();
}

bool VxDocWindow::HasFocus() const {
    const kv::ui::Window* w = Widget();
    return w != nullptr && w->hasFocus();
}

void VxDocWindow::UpdateWindow() {
    if (kv::ui::Window* w = Widget()) w->UpdateWindow();
}

void VxDocWindow::BringToTop() {
    if (kv::ui::Window* w = Widget()) w->raise();
}

VxIntRect VxDocWindow::GetClientRect() const {
    const kv::ui::Window* w = Widget();
    return w != nullptr ? IntRect(w->ClientRect()) : VxIntRect{};
}

void VxDocWindow::Invalidate() {
    if (kv::ui::Window* w = Widget()) w->Invalidate();
}

void VxDocWindow::Invalidate(const VxIntRect& rect) {
    if (kv::ui::Window* w = Widget()) w->Invalidate(DrawRect(rect));
}

VxIntPoint VxDocWindow::CursorPosition() const {
    const kv::ui::Window* w = Widget();
    if (w == nullptr) return {};
    const QPoint g = QCursor::pos();
    // Can be negative: with the client area's corner at screen point (300, 200), a cursor at (290,
    // 250) gives (-10, 50). Callers must test the bounds themselves.
    return ScreenToClient({g.x(), g.y()});
}

void VxDocWindow::SetScrollRange(bool horizontal, int32_t max) {
    kv::ui::Window* w = Widget();
    if (w == nullptr) return;
    const Qt::Orientation bar = horizontal ? Qt::Horizontal : Qt::Vertical;
    (horizontal ? impl_->hMax : impl_->vMax) = max;
    // The current position is handed back in, so that a new range does not by itself reset the
    // bar.
    w->SetScrollInfo(bar, 0, max, 0, w->ScrollPos(bar));
}

// Answers from the stored value and not from the widget, so the last maximum remains after
// Destroy.
int32_t VxDocWindow::ScrollRangeMax(bool horizontal) const { return horizontal ? impl_->hMax : impl_->vMax; }

void VxDocWindow::SetScrollPos(bool horizontal, int32_t pos) {
    if (kv::ui::Window* w = Widget()) w->SetScrollPos(horizontal ? Qt::Horizontal : Qt::Vertical, pos);
}

int32_t VxDocWindow::ScrollPos(bool horizontal) const {
    const kv::ui::Window* w = Widget();
    return w != nullptr ? w->ScrollPos(horizontal ? Qt::Horizontal : Qt::Vertical) : 0;
}

void VxDocWindow::PresentBackBuffer() {
    kv::ui::Window* w = Widget();
    if (w == nullptr || w->Surface().IsNull()) return;
    // The copy replaces the pixels under the caret, so the line is taken off first to keep its
    // shown state true.
    const bool caret = VxCaret::Window() == this && VxCaret::IsShown();
    if (caret) VxCaret::Hide();
    const kv::draw::Rect all = w->ClientRect();
    {
        // The inner scope ends the device before Flush brings the surface to the screen.
        kv::draw::Device device(w->Surface());
        document_.CopyToWindow(device, IntRect(all));
    }
    w->Flush(all);
    if (caret) VxCaret::Show();
}

void VxDocWindow::ScrollPixels(int32_t dx, int32_t dy) {
    if (kv::ui::Window* w = Widget()) w->ScrollWindow(dx, dy);
}

bool VxDocWindow::PostClose(int32_t code) {
    kv::ui::Window* w = Widget();
    if (w == nullptr) return false;
    // Only queues the request. The modal result changes when the Close handler runs, not when this
    // returns.
    w->PostClose(code);
    return true;
}

bool VxDocWindow::PostReload() {
    kv::ui::Window* w = Widget();
    return w != nullptr && w->Messages().Post(kVxReloadMessage);
}

// --- forms ---------------------------------------------------------------------------------

namespace {

// Only ever counts up, also when nobody held the mouse. A caller compares two readings: 4 before a
// handler and 5 after it means that one loop started in between.
int g_formLoops = 0;

// A form's loop takes the mouse: a document window that held it loses it, and with it the
// unit that had captured it.
void GiveUpMouse() {
    ++g_formLoops;
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber == nullptr) return;
    grabber->releaseMouse();
    // The grabber may be a widget inside the document window, so the search climbs the parents.
    // Only the nearest document window is told.
    for (QWidget* w = grabber; w != nullptr; w = w->parentWidget())
        if (VxDocWindow* window = VxDocWindow::FromWidget(w)) {
            window->Document().OnCaptureLost();
            break;
        }
}

// The range in client pixels at the current zoom, ordered and rounded outwards.
QRect RangePixels(const VxDocument& document) {
    VxRect r = document.Range();
    document.SheetRectToClient(r);
    r.Normalize();
    const VxIntRect i = r.ToIntRect();
    // Subtracted in 64 bits, since the difference of two int32_t values can overflow: 2000000000 -
    // (-2000000000) is 4000000000. The result is then held within 0..1048576, which fits an int.
    const int64_t w = std::clamp<int64_t>(int64_t(i.right) - i.left, 0, 1 << 20);
    const int64_t h = std::clamp<int64_t>(int64_t(i.bottom) - i.top, 0, 1 << 20);
    // Only the size is of use; the callers place the rectangle themselves.
    return QRect(0, 0, static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

void VxDocWindow::FitToRange() {
    kv::ui::Window* w = Widget();
    // A child window's size is its host's business.
    if (w == nullptr || !popup_) return;
    const QRect work = WorkArea(w);
    QRect r = RangePixels(document_);
    // With a work area of 1920 x 1040 at (0, 0), a range of 800 x 600 ends up at (560, 220). One
    // of 3000 x 2000 is cut to 1920 x 1040 and fills the area; one of 3000 x 500 is cut to 1920 x
    // 500 and does not.
    r.setWidth(std::min(r.width(), work.width()));
    r.setHeight(std::min(r.height(), work.height()));
    r.moveCenter(work.center());
    // Centring in whole pixels can land one pixel off, for instance at negative screen
    // coordinates. A form of full size is therefore put exactly on the corner, or the comparison
    // below would fail.
    if (r.width() == work.width() && r.height() == work.height()) r.moveTopLeft(work.topLeft());
    const bool fills = r == work;
    w->setGeometry(r);
    w->Invalidate();
    if (fills || WindowState() == 1) {
        // A hidden form only has the state noted for its next show, so that fitting it does not
        // make it appear.
        if (w->isVisible()) w->showMaximized();
        else w->setWindowState(w->windowState() | Qt::WindowMaximized);
    } else if (WindowState() == 2) {
        if (w->isVisible()) w->showMinimized();
        else w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
}

// Turns the window into an application-modal top-level form, waits in a nested loop for a close
// and then undoes the changes. The result is the code the Close handler stored in the document.
int32_t VxDocWindow::ShowModal() {
    kv::ui::Window* w = Widget();
    if (w == nullptr) return 0;
    // A loop already running for this document keeps running; the window is only shown.
    if (document_.InFormLoop()) {
        document_.Show();
        return 0;
    }
    // Held by a QPointer, as that window may be deleted while the loop runs.
    QPointer<QWidget> previous = QApplication::activeWindow();
    const bool child = !w->isWindow();
    QWidget* parent = w->parentWidget();
    const QRect childRect = w->geometry();
    if (child) {
        // The window is top-level for the time of the loop.
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        w->hide();
        // The parent stays the owner, but positions now count from the screen, which is why the
        // global position was taken before the change.
        w->setParent(parent, FormFlags(BorderStyle(), BorderIcons(), false));
        w->move(at);
    } else if (w->isVisible()) {
        w->hide();  // modality applies from the next show
    }
    const Qt::WindowModality modality = w->windowModality();
    w->setWindowModality(Qt::ApplicationModal);
    document_.Show();
    // A loop on a hidden window would leave the user nothing to close, so the window is shown here
    // if the document's Show has not done it.
    if (!w->isVisible()) w->show();
    w->raise();
    w->activateWindow();
    // Reset after showing, so that a result stored while the form was being shown does not count.
    // A close overwrites the -1.
    document_.SetModalResult(-1);
    // Must be set before the loop runs: the Close handler reads it to choose between hiding the
    // form and ending the loop.
    document_.SetFormLoop(true);
    GiveUpMouse();
    kv::ui::ModalLoop loop;
    impl_->modal = &loop;
    loop.Run(w);
    impl_->modal = nullptr;
    // Quitting brings no close code, so the result is set to 0 here.
    if (loop.LastEnding() == kv::ui::ModalLoop::Ending::Quit) document_.SetModalResult(0);
    document_.SetFormLoop(false);
    const int32_t result = document_.ModalResult();
    if (Widget() == nullptr) return result;  // the window went with its document's end
    document_.Hide();
    // Hidden before the modality is put back, because Qt applies a changed modality only at the
    // next show.
    w->hide();
    w->setWindowModality(modality);
    if (child) {
        // Becoming a child again changes the position, so the saved rectangle is set afterwards.
        // The window stays hidden when this method returns.
        w->setParent(parent, Qt::Widget);
        w->setGeometry(childRect);
    }
    if (previous != nullptr) previous->activateWindow();
    return result;
}

int32_t VxDocWindow::Popup(int32_t x, int32_t y) {
    kv::ui::Window* w = Widget();
    if (w == nullptr) return 0;
    if (document_.InFormLoop()) {
        document_.Show();
        return 0;
    }
    // Set before the sheet's show event fires: a handler that calls Popup or ShowModal for this
    // document then only shows the window instead of starting a second loop.
    document_.SetFormLoop(true);
    // The popup is a tool window of the desktop for the time of the loop.
    QWidget* parent = w->parentWidget();
    // Parent, flags and rectangle are kept so that the window can go back to its former place
    // after the loop.
    const Qt::WindowFlags flags = w->windowFlags();
    const QRect rect = w->geometry();
    w->hide();
    w->setParent(nullptr, FormFlags(BorderStyle(), BorderIcons(), true));
    VxSheet* sheet = document_.ActiveSheet();
    // Fired before the range is measured, so the size takes in what the handler changed.
    if (sheet != nullptr) sheet->FireOnShow();
    // Sized as its range, placed at the point: up and left of it when it would pass the
    // screen's right or bottom edge.
    QRect r = RangePixels(document_);
    const QRect work = WorkArea(w);
    r.setWidth(std::min(r.width(), work.width()));
    r.setHeight(std::min(r.height(), work.height()));
    const QRect screen = ScreenArea(w);
    int left = x, top = y;
    // QRect::right() is left + width - 1, hence the + 1. On a screen 1920 wide, x = 1800 with a
    // width of 300 would reach 2100, so the form goes to the left of the point, at 1500.
    if (left + r.width() > screen.right() + 1) left = x - r.width();
    if (top + r.height() > screen.bottom() + 1) top = y - r.height();
    w->setGeometry(left, top, r.width(), r.height());
    w->raise();
    // Without a sheet the window stays hidden, the loop below is skipped and the result is 0.
    if (sheet != nullptr) w->show();
    w->UpdateWindow();
    w->setProperty("IsPopup", 1);
    document_.SetModalResult(-1);
    GiveUpMouse();
    kv::ui::PopupLoop loop;
    impl_->popupLoop = &loop;
    const int ended = w->isVisible() ? loop.Run(w) : 0;
    impl_->popupLoop = nullptr;
    int32_t result = document_.ModalResult();
    // -1 means that no close delivered a code. The loop's own ending value then counts, such as
    // the 0 of an outside click.
    if (result == -1) result = ended;
    document_.SetFormLoop(false);
    if (Widget() == nullptr) return result;
    // Keeps the document's modal result equal to the value returned.
    document_.SetModalResult(result);
    // Setting an invalid QVariant removes the dynamic property altogether.
    w->setProperty("IsPopup", QVariant());
    if (w->isVisible()) {
        // The old pointer is compared before it is used, so a sheet replaced during the loop gets
        // no event.
        if (sheet != nullptr && sheet == document_.ActiveSheet()) sheet->FireOnHide();
        w->hide();
    }
    // The former parent and flags come back before the rectangle, whose coordinates are relative
    // to that parent.
    w->setParent(parent, flags);
    w->setGeometry(rect);
    return result;
}

// The auto-scroll timer of the gesture loops.
constexpr int kAutoScrollTimer = 32767;
constexpr int kAutoScrollPeriodMs = 100;

bool VxDocWindow::RunGesture(VxGesture& gesture, bool autoScroll) {
    // The widget can be deleted while the loop runs, so it is watched through a QPointer and
    // tested again before the capture is released.
    QPointer<kv::ui::Window> w = Widget();
    // One gesture at a time for each window. A refused gesture is not touched at all.
    if (w == nullptr || impl_->gesture != nullptr) return false;
    Impl& impl = *impl_;
    kv::ui::ModalLoop loop;
    // Gesture and loop are entered before the capture is taken, so that events the capture sets
    // off already reach the gesture.
    impl.gesture = &gesture;
    impl.gestureLoop = &loop;
    SetCapture();
    if (autoScroll)
        kv::ui::Timers().Set(&impl, kAutoScrollTimer, kAutoScrollPeriodMs, [this] {
            // Ticks pass through Feed like mouse events, so a Finish called from Tick ends the
            // loop too.
            impl_->Feed([this](VxGesture& g) { g.Tick(CursorPosition()); });
        });
    // The gesture may have finished before this point, and running the loop would then wait for an
    // end that has already been given.
    if (!gesture.Done()) loop.Run(w);
    // Quitting or the window going cancels.
    if (!gesture.Done()) gesture.Finish(false);
    kv::ui::Timers().Kill(&impl, kAutoScrollTimer);
    impl.gesture = nullptr;
    impl.gestureLoop = nullptr;
    if (w != nullptr) ReleaseCapture();
    // The snap marks a gesture showed go with it.
    if (VxMarkers::Owner() == &document_) VxMarkers::Clear(&document_);
    return gesture.Committed();
}

bool VxDocWindow::InGesture() const { return impl_->gesture != nullptr; }

int VxDocWindow::FormLoopsRun() { return g_formLoops; }

void VxDocWindow::ShowCursor(int32_t id) {
    // The identifier is stored first and read back below, so the shape follows what
    // VxCurrentCursorId answers and not the argument directly.
    VxSetCursorById(id);
    kv::ui::Window* w = Widget();
    if (w == nullptr) return;
    using kv::ui::StandardCursor;
    StandardCursor shape = StandardCursor::Arrow;
    switch (VxCurrentCursorId()) {
    // Set directly on the viewport; the return keeps SetCursorShape from putting a shape over it.
    case 0: w->viewport()->setCursor(Qt::BlankCursor); return;
    case 103:
    case 106:
    case 108:
    case 111: shape = StandardCursor::SizeAll; break;
    case 104: shape = StandardCursor::No; break;
    case 105: shape = StandardCursor::Wait; break;
    case 107: shape = StandardCursor::SizeNESW; break;
    case 112: shape = StandardCursor::SizeNWSE; break;
    case 109:
    case 119: shape = StandardCursor::SizeWE; break;
    case 110:
    case 118: shape = StandardCursor::SizeNS; break;
    case 116: shape = StandardCursor::IBeam; break;
    case 113:
    case 114:
    case 115:
    case 120:
    case 121:
    case 122:
    case 123:
    case 124:
    case 125:
    case 126:
    case 127:
    case 128: shape = StandardCursor::Cross; break;
    case 129:
    case 130: shape = StandardCursor::Hand; break;
    // An identifier not listed above keeps the arrow.
    default: break;
    }
    w->SetCursorShape(shape);
}

// --- the caret -----------------------------------------------------------------------------

namespace {

// The state of the single caret. shown tells whether the inverted line is on the surface at this
// moment, not whether the caret is blinking; it is false in the dark half of each blink.
struct CaretState {
    VxDocWindow* window = nullptr;
    VxIntPoint position;
    int32_t width = 1, height = 0;
    bool shown = false;
};

CaretState& Caret() {
    static CaretState caret;
    return caret;
}

constexpr int kBlinkTimer = 1;

// Draws or removes the caret line with an inverting pen.
void DrawCaretLine() {
    CaretState& c = Caret();
    kv::ui::Window* w = c.window != nullptr ? c.window->Widget() : nullptr;
    if (w == nullptr || w->Surface().IsNull()) return;
    const int width = std::max(c.width, 1);
    const kv::draw::Rect area{c.position.x, c.position.y, c.position.x + width, c.position.y + std::max(c.height, 1)};
    {
        kv::draw::Device device(w->Surface());
        // The pixels are inverted whatever the pen's colour, so a second pass over the same lines
        // restores them.
        device.SetLineRop(kv::draw::LineRop::Not);
        device.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, kv::draw::Rgb(0, 0, 0)));
        // One vertical line for each pixel column: a width of 2 at x = 10 draws columns 10 and 11.
        for (int i = 0; i < width; ++i) {
            device.MoveTo({c.position.x + i, c.position.y});
            device.LineTo({c.position.x + i, c.position.y + c.height});
        }
    }
    w->Flush(area);
}

}  // namespace

void VxCaret::SetWindowAndSize(VxDocWindow* window, int32_t width, int32_t height) {
    CaretState& c = Caret();
    // The line must go while the old window and size are still stored; afterwards the toggle would
    // invert other pixels and leave the old line behind. The caret then stays off until Show or
    // the next blink.
    if (c.shown) Toggle();
    c.window = window;
    c.width = width;
    c.height = height;
}

void VxCaret::SetPosition(VxIntPoint point) {
    CaretState& c = Caret();
    if (!c.shown) {
        c.position = point;
        return;
    }
    // Removed at the old point and drawn at the new one, which leaves shown true as it was.
    Toggle();
    c.position = point;
    Toggle();
}

VxIntPoint VxCaret::GetPosition() { return Caret().position; }
VxDocWindow* VxCaret::Window() { return Caret().window; }
bool VxCaret::IsShown() { return Caret().shown; }

void VxCaret::Show() {
    CaretState& c = Caret();
    // Restarting the timer gives the caret a full period before its next blink. Without a window
    // the timer stays stopped.
    kv::ui::Timers().Kill(&c, kBlinkTimer);
    if (c.window == nullptr) return;
    kv::ui::Timers().Set(&c, kBlinkTimer, kv::ui::CaretBlinkTime(), [] { VxCaret::Toggle(); });
    // Only a hidden line is toggled; toggling a shown one would remove it.
    if (!c.shown) Toggle();
}

void VxCaret::Hide() {
    CaretState& c = Caret();
    // Window, position and size are kept, so the Show that follows a paint restores the line in
    // the same place.
    if (c.shown) Toggle();
    kv::ui::Timers().Kill(&c, kBlinkTimer);
}

void VxCaret::Toggle() {
    CaretState& c = Caret();
    // With no window there is nothing to invert, so the flag is simply put back to its resting
    // state.
    if (c.window == nullptr) {
        c.shown = false;
        return;
    }
    DrawCaretLine();
    c.shown = !c.shown;
}

void VxCaret::Forget(const VxDocWindow* window) {
    CaretState& c = Caret();
    // A caret that belongs to another window is left alone. The null test keeps a null argument
    // from matching a caret without a window.
    if (c.window != window || window == nullptr) return;
    kv::ui::Timers().Kill(&c, kBlinkTimer);
    // The line is not removed from the surface, as the window is going away; only the state starts
    // afresh.
    c = CaretState{};
}

}  // namespace vx
