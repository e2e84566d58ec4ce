// The hint popup on a fake clock: delays, moves, cancelling and placement near the edges.
#include <gtest/gtest.h>

#include "engine/script/vx_hint_popup.h"
#include "engine/model/vx_system_params.h"

namespace vx {
namespace {

// A clock that fires the one timer when its interval has passed.
struct FakeTimer : VxHintTimer {
    int64_t now = 0;
    // A negative value means that no timer is running; the loop in Advance tests for it.
    int64_t due = -1;
    VxHintPopup* popup = nullptr;
    // A new interval replaces the pending one, and zero or less stops the timer.
    void SetInterval(int32_t ms) override { due = ms > 0 ? now + ms : -1; }
    // Steps the clock to the due time before firing, so an interval set inside OnTimer counts from
    // that moment and can still fire within the same call. The due time is cleared first; clearing
    // it after the callback would wipe out the interval the popup has just set.
    void Advance(int64_t ms) {
        int64_t end = now + ms;
        while (due >= 0 && due <= end) {
            now = due;
            due = -1;
            popup->OnTimer();
        }
        now = end;
    }
};

struct FakeSurface : VxHintSurface {
    std::u16string text;
    bool visible = false;
    int32_t left = 0, top = 0, width = 0, height = 0;
    void SetText(const std::u16string& t) override { text = t; }
    // The tests expect a popup width of 100 for this content width of 99.
    void ContentSize(int32_t& w, int32_t& h) override { w = 99, h = 19; }
    void WorkArea(int32_t& r, int32_t& b) override { r = 1000, b = 800; }
    void ShowAt(int32_t l, int32_t t, int32_t w, int32_t h) override {
        visible = true, left = l, top = t, width = w, height = h;
    }
    void Hide() override { visible = false; }
    void MousePosition(int32_t& x, int32_t& y) override { x = 300, y = 400; }
};

class HintPopupTest : public ::testing::Test {
protected:
    // The timer needs the popup and the popup needs the timer, so the link back is set here, once
    // the members exist. Being declared last, popup is destroyed before the surface and timer it
    // points to.
    HintPopupTest() { timer.popup = &popup; }
    FakeSurface surface;
    FakeTimer timer;
    VxHintPopup popup{&surface, &timer};
};

TEST_F(HintPopupTest, DelayedHintShowsThenHides) {
    popup.ShowHint(u"tip", 100, 100, true);
    // One millisecond short of the delay and then the last one, which pins the show at 1500 ms;
    // the same pair below pins the hide 2500 ms later. The left edge is the requested 100 plus an
    // offset of 20.
    timer.Advance(1499);
    EXPECT_FALSE(surface.visible);
    timer.Advance(1);
    EXPECT_TRUE(surface.visible);
    EXPECT_EQ(surface.left, 120);
    EXPECT_EQ(surface.width, 100);
    timer.Advance(2499);
    EXPECT_TRUE(surface.visible);
    timer.Advance(1);
    EXPECT_FALSE(surface.visible);
    EXPECT_EQ(popup.CurrentState(), VxHintPopup::kHidden);
}

TEST_F(HintPopupTest, SecondRequestMovesAtOnceAndRestartsTheHideDelay) {
    popup.ShowHint(u"tip", 100, 100, true);
    // The hint shows at 1500 and is then 2000 ms into its hide delay. Had the second request not
    // restarted that delay, the hint would vanish 500 ms later, well before the 2499 checked
    // below.
    timer.Advance(1500 + 2000);
    popup.ShowHint(u"tip", 200, 200, true);
    EXPECT_EQ(surface.left, 220);
    timer.Advance(2499);
    EXPECT_TRUE(surface.visible);
    timer.Advance(1);
    EXPECT_FALSE(surface.visible);
}

TEST_F(HintPopupTest, EmptyTextCancelsAPendingShow) {
    popup.ShowHint(u"tip", 100, 100, true);
    timer.Advance(1000);
    popup.ShowHint(u"", 0, 0, true);
    // Long enough to pass the show delay, so a show that was still pending would have set the
    // surface visible or left the popup in another state.
    timer.Advance(5000);
    EXPECT_FALSE(surface.visible);
    EXPECT_EQ(popup.CurrentState(), VxHintPopup::kHidden);
}

TEST_F(HintPopupTest, ImmediateMessageNearTheCornerOpensLeftAndAbove) {
    // To the right and below, the popup would reach 950 + 20 + 99 = 1069 and 790 + 20 + 19 = 829,
    // past the work area of 1000 x 800, so it flips on both axes to 830 and 750.
    popup.ShowHint(u"cannot add unit on locked sheet.", 950, 790, false);
    EXPECT_TRUE(surface.visible);
    EXPECT_EQ(surface.left, 950 - 99 - 21);
    EXPECT_EQ(surface.top, 790 - 19 - 21);
    // At the mouse position when both coordinates are -1.
    popup.ShowHint(u"x", -1, -1, false);
    // The fake mouse stands at 300, 400, and the usual offset of 20 is added to both.
    EXPECT_EQ(surface.left, 320);
    EXPECT_EQ(surface.top, 420);
    timer.Advance(SystemParams().hideHintDelay);
    EXPECT_FALSE(surface.visible);
}

}  // namespace
}  // namespace vx
