// Timers: the virtual clock of tests, the Qt service, and a dialog's timer.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/timers.h"

namespace kv::ui {
namespace {

TEST(ManualTimers, TicksComeInTimeOrderAndSharedMomentsInSetOrder) {
  ManualTimerService timers;
  std::vector<std::string> ticks;
  int a = 0;
  int b = 0;
  timers.Set(&a, 1, 500, [&] { ticks.push_back("a@" + std::to_string(timers.Now())); });
  timers.Set(&b, 1, 200, [&] { ticks.push_back("b@" + std::to_string(timers.Now())); });
  timers.Advance(1000);
  EXPECT_EQ(ticks, (std::vector<std::string>{"b@200", "b@400", "a@500", "b@600", "b@800", "a@1000", "b@1000"}));
  EXPECT_EQ(timers.Now(), 1000);
}

TEST(ManualTimers, ATickMayKillOrResetTimers) {
  ManualTimerService timers;
  int owner = 0;
  int other = 0;
  int once = 0;
  int others = 0;
  // Kills itself on its first tick and starts a 300 ms timer counted from that moment.
  timers.Set(&owner, 7, 100, [&] {
    ++once;
    timers.Kill(&owner, 7);
    timers.Set(&other, 1, 300, [&] { ++others; });
  });
  timers.Advance(350);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(others, 0);  // due at 400
  timers.Advance(50);
  EXPECT_EQ(others, 1);
  EXPECT_FALSE(timers.IsSet(&owner, 7));
  timers.Set(&other, 1, 50, [&] { ++others; });  // replaces the 300 ms timer
  EXPECT_EQ(timers.Interval(&other, 1), 50);
  timers.Advance(100);
  EXPECT_EQ(others, 3);
  timers.Set(&other, 1, 0, {});
  EXPECT_FALSE(timers.IsSet(&other, 1));
  timers.Set(&other, 1, 10, [&] { ++others; });
  timers.Set(&other, 2, 10, [&] { ++others; });
  timers.KillAll(&other);
  timers.Advance(100);
  EXPECT_EQ(others, 3);
}

TEST(QtTimers, FireOnTheEventLoopAndStopWhenKilledFromTheirTick) {
  int owner = 0;
  int ticks = 0;
  QEventLoop loop;
  Timers().Set(&owner, 1, 5, [&] {
    if (++ticks == 2) {
      Timers().Kill(&owner, 1);
      QTimer::singleShot(30, &loop, &QEventLoop::quit);  // room for a stray tick to show
    }
  });
  QTimer guard;  // ends a broken test instead of hanging it
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(10000);
  loop.exec();
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(Timers().IsSet(&owner, 1));
}

class TickingDialog : public Dialog {
 public:
  TickingDialog() : Dialog({639, "正在编译...", 183, 73, {}}) {}
  std::vector<int> ticks;

 protected:
  void OnTimer(int id) override { ticks.push_back(id); }
};

TEST(DialogTimers, ReachOnTimerAndStopWithTheDialog) {
  ManualTimerService timers;
  {
    TickingDialog dialog;
    dialog.SetTimer(2, 100);
    dialog.SetTimer(3, 1500);
    timers.Advance(1500);
    EXPECT_EQ(dialog.ticks.size(), 16u);  // fifteen of timer 2, then timer 3 at the same moment
    EXPECT_EQ(dialog.ticks.back(), 3);
    dialog.KillTimer(2);
    timers.Advance(1500);
    EXPECT_EQ(dialog.ticks.back(), 3);
    EXPECT_EQ(dialog.ticks.size(), 17u);
    EXPECT_TRUE(timers.IsSet(&dialog, 3));
  }
  timers.Advance(3000);  // the dialog is gone: nothing may tick
}

}  // namespace
}  // namespace kv::ui
