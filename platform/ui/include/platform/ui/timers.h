// Periodic timers of windows, behind one service so that tests drive time themselves.
// A timer is named by its owner (any object address) and a number, as a window's timers
// are; setting it again replaces its interval and tick. Ticks run on the user-interface
// thread, inside whichever event loop runs (modal loops included).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace kv::ui {

class TimerService {
 public:
  virtual ~TimerService() = default;
  // Starts the timer, or restarts it with the new interval and tick. An interval of 0 or
  // less kills it.
  virtual void Set(const void* owner, int id, int intervalMs, std::function<void()> tick) = 0;
  virtual void Kill(const void* owner, int id) = 0;
  virtual void KillAll(const void* owner) = 0;
  virtual bool IsSet(const void* owner, int id) const = 0;
};

// The service in use: Qt timers unless a test installed another.
TimerService& Timers();

// Virtual time for tests: nothing ticks until Advance. Installs itself for its lifetime.
class ManualTimerService : public TimerService {
 public:
  ManualTimerService();
  ~ManualTimerService() override;

  void Set(const void* owner, int id, int intervalMs, std::function<void()> tick) override;
  void Kill(const void* owner, int id) override;
  void KillAll(const void* owner) override;
  bool IsSet(const void* owner, int id) const override;

  // Moves the clock on by `ms`, firing every tick that falls due on the way in time order
  // (timers due at the same moment in the order they were set). A timer set by a tick
  // counts its interval from that tick's moment.
  void Advance(int ms);
  std::int64_t Now() const { return now_; }
  // The interval of a running timer, 0 when it is not set.
  int Interval(const void* owner, int id) const;

 private:
  struct Entry {
    int interval = 0;
    std::int64_t due = 0;
    std::uint64_t order = 0;
    std::function<void()> tick;
  };
  std::map<std::pair<const void*, int>, Entry> timers_;
  std::int64_t now_ = 0;
  std::uint64_t nextOrder_ = 0;
  TimerService* previous_ = nullptr;
};

// The system's caret blink interval in milliseconds (half the cursor flash period).
int CaretBlinkTime();

}  // namespace kv::ui
