// The hint popup's state machine: hidden -> waiting for the show delay -> shown -> hidden.
#include "engine/script/vx_hint_popup.h"

#include "engine/model/vx_system_params.h"

namespace vx {

// Drives one hint through hidden, waiting and shown with a single timer, whose meaning follows
// from state_. ShowHint stores text and position and starts a delay or shows at once; OnTimer then
// moves to the next state, and ShowNow places the window. Both pointers must outlive the popup,
// since the destructor still calls them.
VxHintPopup::VxHintPopup(VxHintSurface* surface, VxHintTimer* timer) : surface_(surface), timer_(timer) {}

VxHintPopup::~VxHintPopup() {
    surface_->Hide();
    timer_->SetInterval(0);
}

void VxHintPopup::Restart(int32_t milliseconds) {
    timer_->SetInterval(0);
    timer_->SetInterval(milliseconds);
}

void VxHintPopup::ShowHint(const std::u16string& text, int32_t x, int32_t y, bool delayed) {
    const VxSystemParams& settings = SystemParams();
    if (text.empty()) {
        if (state_ != kHidden) {
            timer_->SetInterval(0);
            state_ = kHidden;
            surface_->Hide();
        }
        return;
    }
    surface_->SetText(text);
    if (x == -1 && y == -1) surface_->MousePosition(x, y);
    x_ = x;
    y_ = y;
    if (!delayed) {
        ShowNow();
        Restart(settings.hideHintDelay);
        state_ = kShown;
        return;
    }
    // A delayed call while waiting replaces text and position but leaves the delay running.
    if (state_ == kHidden) {
        state_ = kWaiting;
        Restart(settings.showHintDelay);
    } else if (state_ == kShown) {
        Restart(settings.hideHintDelay);
        ShowNow();
    }
}

void VxHintPopup::OnTimer() {
    if (state_ == kWaiting) {
        ShowNow();
        OnTimerState(2);
    } else if (state_ == kShown) {
        // Event 0 hides from any state but kHidden, so this step still ends hidden.
        state_ = kWaiting;
        OnTimerState(0);
    }
}

void VxHintPopup::OnTimerState(int event) {
    const VxSystemParams& settings = SystemParams();
    if (event == 0 && state_ != kHidden) {
        timer_->SetInterval(0);
        state_ = kHidden;
        surface_->Hide();
    } else if (event == 1 && state_ == kHidden) {
        state_ = kWaiting;
        Restart(settings.showHintDelay);
    } else if (event == 1 && state_ == kShown) {
        Restart(settings.hideHintDelay);
        ShowNow();
    } else if (event == 2 && state_ == kWaiting) {
        state_ = kShown;
        Restart(settings.hideHintDelay);
    }
}

void VxHintPopup::ShowNow() {
    int32_t w = 0, h = 0, right = 0, bottom = 0;
    surface_->ContentSize(w, h);
    surface_->WorkArea(right, bottom);
    // The window is w + 1 wide and starts 20 past the cursor, so its right edge is x_ + w + 21.
    // With w 50 and right 1000, x_ 100 gives 120, while x_ 960 would reach 1031 and flips to 889.
    int32_t left = x_ + w + 21 > right ? x_ - w - 21 : x_ + 20;
    int32_t top = y_ + h + 21 > bottom ? y_ - h - 21 : y_ + 20;
    surface_->ShowAt(left, top, w + 1, h + 1);
}

}  // namespace vx
