// VxDocWindow: the window of one document, through which its active sheet reaches the
// screen and mouse, key, scroll and paint messages reach the document. A document owns its
// window object from its constructor on; the window itself exists from
// VxDocument::AttachWindow on, as a child of a host window (the control, a host given to
// the script built-in "Create") or as a top-level form that is shown plainly, modally or
// as a drop-down popup.
//
// The window's border style, border icons and window state are the document's file fields
// (VxDocumentFileFields); the setters here take only valid changes, mark the document
// modified and make the window's frame follow.
//
// This header has no Qt in it: the engine's model and the fuzz build use it as it stands.
// The window system part lives in vx_doc_window_qt.cpp; a build without the Qt layers has
// no window (Create fails, the wrappers do nothing, sizes are 0).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

class QWidget;
namespace kv::ui {
class Window;
}

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;

// One gesture of the edit tools (a drag, a rubber band, the wait for the click that places a
// new unit), run by the document window's gesture loop: while it runs, the window's mouse
// and key messages, the loss of its keyboard focus and the auto-scroll timer go to the
// gesture instead of the document. The gesture ends the loop with Finish.
class VX_PUBLIC VxGesture {
public:
    // Mouse events: a move, a left press, a left release, a right press, a left double click.
    enum Event { kMove = 0, kPress = 1, kRelease = 2, kRightPress = 3, kDoubleClick = 4 };
    virtual ~VxGesture() = default;
    // flags: the message's buttons and keys (kVxLeftButton, kVxShiftKey, ...).
    virtual void Mouse(int event, uint32_t flags, VxIntPoint point) = 0;
    // A key going down; Esc cancels unless the gesture says otherwise.
    virtual void Key(int32_t key, uint32_t flags);
    // The auto-scroll timer (every 100 ms) with the cursor in client pixels.
    virtual void Tick(VxIntPoint) {}
    // Ends the loop; committed tells the caller to keep what the gesture did.
    void Finish(bool committed) {
        done_ = true;
        committed_ = committed;
    }
    bool Done() const { return done_; }
    bool Committed() const { return committed_; }

private:
    bool done_ = false;
    bool committed_ = false;
};

// The private message that replaces a form's content from a file once the script that
// asked for it has returned (the form member LoadFromFile).
inline constexpr int kVxReloadMessage = 2025;

class VX_PUBLIC VxDocWindow {
public:
    explicit VxDocWindow(VxDocument& document);
    ~VxDocWindow();
    VxDocWindow(const VxDocWindow&) = delete;
    VxDocWindow& operator=(const VxDocWindow&) = delete;

    VxDocument& Document() const { return document_; }

    // Makes the window: a child of parent (a top-level window when parent is null), or a
    // popup form owned by it. Frame and scroll bars follow the border style, border icons,
    // scroll-bar mode and design flag. False when the window exists already or the build has
    // no window system.
    bool Create(QWidget* parent, bool popup);
    // Destroys the window (its handle leaves the handle table); the object stays.
    void Destroy();
    bool Exists() const;
    // The window system's window, null before Create.
    kv::ui::Window* Widget() const;
    // The window's small handle (the engine's handle table); 0 without a window.
    int32_t Handle() const { return handle_; }
    // The window whose small handle this is, or null.
    static VxDocWindow* FromHandle(int32_t handle);
    // The document window that is this widget, or null for any other widget.
    static VxDocWindow* FromWidget(const QWidget* widget);
    bool IsPopup() const { return popup_; }
    // The window as the parent of another one (null without a window).
    QWidget* AsParent() const;
    // The program's active top-level window, or null.
    static QWidget* ActiveWindow();

    // Form values (0..3, 0..7, 0..2): values out of range or equal to the current one are
    // ignored; a change marks the document modified and re-frames the window.
    int32_t BorderStyle() const;
    int32_t BorderIcons() const;
    int32_t WindowState() const;
    void SetBorderStyle(int32_t style);
    void SetBorderIcons(int32_t icons);
    void SetWindowState(int32_t state);
    // Shows the scroll bars of the scroll-bar mode (bit 0 horizontal, bit 1 vertical); a
    // design document always has both.
    void SetScrollBars(int32_t mode);
    bool HasScrollBar(bool horizontal) const;

    // Thin wrappers on the window; without a window they do nothing and answer 0.
    void Show();
    void Hide();
    bool IsVisible() const;
    void SetText(std::u16string_view text);
    void Move(int32_t x, int32_t y, int32_t width, int32_t height);
    VxIntPoint ClientToScreen(VxIntPoint p) const;
    VxIntPoint ScreenToClient(VxIntPoint p) const;
    void SetCapture();
    void ReleaseCapture();
    void SetFocus();
    // Takes the keyboard focus from the window when it has it.
    void ClearFocus();
    bool HasFocus() const;
    void UpdateWindow();
    void BringToTop();
    VxIntRect GetClientRect() const;
    int32_t ClientWidth() const { return GetClientRect().right; }
    int32_t ClientHeight() const { return GetClientRect().bottom; }
    void Invalidate();
    void Invalidate(const VxIntRect& rect);
    // The cursor position in client pixels.
    VxIntPoint CursorPosition() const;

    // Scroll bars: the range 0..max (a position runs to max) and the position.
    void SetScrollRange(bool horizontal, int32_t max);
    int32_t ScrollRangeMax(bool horizontal) const;
    void SetScrollPos(bool horizontal, int32_t pos);
    int32_t ScrollPos(bool horizontal) const;

    // Shows the document's back buffer in the client area at once, the rubber unit drawn
    // over it.
    void PresentBackBuffer();
    // Moves the client area's pixels by (dx, dy); the strips uncovered are painted next.
    void ScrollPixels(int32_t dx, int32_t dy);
    // After a load: the frame follows the form values, and a top-level form fits its range.
    void ApplyFormSettings();

    // Forms. ShowModal runs a modal loop until the window is closed (the close's value is
    // the result) or destroyed; Popup shows the form at a screen point as a drop-down and
    // runs until it is closed or hidden, an outside click or an activation change closing it
    // with 0. While a loop runs for this document, Popup only shows the window (result 0).
    int32_t ShowModal();
    int32_t Popup(int32_t x, int32_t y);
    // Sizes a top-level form to the document's range at the current zoom, clipped to and
    // centred in the work area (maximised when it fills it).
    void FitToRange();
    // Posts a close with the code: the window's loop ends with it as the modal result, or
    // the form hides. False without a window.
    bool PostClose(int32_t code);
    // Posts the request to replace the form's content from the file once the running
    // script has returned. False without a window.
    bool PostReload();

    // Runs the gesture until it finishes: the window holds the mouse, and with autoScroll
    // the auto-scroll timer ticks. Quitting the program, destroying the window or losing the
    // keyboard focus ends it cancelled. Answers whether the gesture committed; false at
    // once without a window or while another gesture runs.
    bool RunGesture(VxGesture& gesture, bool autoScroll = true);
    bool InGesture() const;

    // How many form loops (modal or popup) have started in the process: a handler that
    // ran one gave the mouse away.
    static int FormLoopsRun();
    // Shows the cursor of that identifier (VxSetCursorById) over the window.
    void ShowCursor(int32_t id);

    // The window system part (vx_doc_window_qt.cpp).
    struct Impl;

private:
    // The frame, the icons and the window state follow the form values.
    void Reframe();

    VxDocument& document_;
    std::unique_ptr<Impl> impl_;
    int32_t handle_ = 0;
    bool popup_ = false;
};

// The caret of the focused text: one per process, a line from its position to position +
// size in the window it belongs to, blinking at the system's caret rate. Drawn with an
// inverting pen, so drawing it twice removes it; painting and scrolling take it off the
// screen first and put it back afterwards, so it never leaves a trace.
class VxCaret {
public:
    // Removes the line when shown, then stores the window and the size.
    static void SetWindowAndSize(VxDocWindow* window, int32_t width, int32_t height);
    // When shown, removes the line, stores the point and draws it again.
    static void SetPosition(VxIntPoint point);
    static VxIntPoint GetPosition();
    static VxDocWindow* Window();
    static bool IsShown();
    // Starts the blink timer again and draws the line when it is not shown.
    static void Show();
    // Removes the line when shown and stops the blink timer.
    static void Hide();
    // Draws or removes the line (one blink).
    static void Toggle();
    // Forgets a window that goes away.
    static void Forget(const VxDocWindow* window);
};

}  // namespace vx
VX_PUBLIC_END
