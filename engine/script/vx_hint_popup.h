// The hint popup: shows a unit's hint beside the cursor after a delay and hides it after a
// second delay; short messages are shown at once. The window and the timer are reached
// through small interfaces so that the host supplies them (and tests a fake clock).
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// The popup's window and its text: what the hint logic needs of them.
class VxHintSurface {
public:
    virtual ~VxHintSurface() = default;
    virtual void SetText(const std::u16string& text) = 0;
    // Width and height of the text content.
    virtual void ContentSize(int32_t& width, int32_t& height) = 0;
    // The work area (screen without the task bar): right and bottom edges.
    virtual void WorkArea(int32_t& right, int32_t& bottom) = 0;
    virtual void ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual void Hide() = 0;
    virtual void MousePosition(int32_t& x, int32_t& y) = 0;
};

// One timer; an interval of 0 stops it. The host calls VxHintPopup::OnTimer when it fires.
class VxHintTimer {
public:
    virtual ~VxHintTimer() = default;
    virtual void SetInterval(int32_t milliseconds) = 0;
};

class VxHintPopup {
public:
    enum State : int32_t { kHidden = 0, kWaiting = 1, kShown = 2 };

    VxHintPopup(VxHintSurface* surface, VxHintTimer* timer);
    ~VxHintPopup();
    VxHintPopup(const VxHintPopup&) = delete;
    VxHintPopup& operator=(const VxHintPopup&) = delete;

    // x and y both -1: at the mouse position. Empty text hides and cancels.
    void ShowHint(const std::u16string& text, int32_t x, int32_t y, bool delayed);
    // The timer fired.
    void OnTimer();
    void OnTimerState(int event);
    void ShowNow();
    State CurrentState() const { return state_; }

private:
    void Restart(int32_t milliseconds);

    VxHintSurface* surface_;
    VxHintTimer* timer_;
    State state_ = kHidden;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

}  // namespace vx
