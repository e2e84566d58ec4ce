// The Qt timer service, the manual one of tests, and the caret blink interval.
#include "platform/ui/timers.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <vector>

namespace kv::ui {

namespace {

// Runs callbacks at intervals, keyed by owner and id, either on Qt timers or on a clock moved by
// hand. Timers gives the newest manual service while one exists, else the Qt one; each manual
// service puts its predecessor back, so they must be destroyed in reverse order of creation. In
// both kinds, Set on a key in use replaces the callback and restarts the interval, and an interval
// of zero or less kills the timer.
class QtTimerService : public TimerService {
 public:
  void Set(const void* owner, int id, int intervalMs, std::function<void()> tick) override {
    if (intervalMs <= 0) {
      Kill(owner, id);
      return;
    }
    Entry& e = timers_[{owner, id}];
    e.tick = std::make_shared<std::function<void()>>(std::move(tick));
    // The Qt timer is made and connected once per key. Its handler looks the entry up at each
    // timeout, so it runs the callback set last.
    if (e.timer == nullptr) {
      e.timer = new QTimer;
      auto key = std::make_pair(owner, id);
      QObject::connect(e.timer, &QTimer::timeout, [this, key] {
        auto it = timers_.find(key);
        if (it == timers_.end()) return;
        std::shared_ptr<std::function<void()>> tick = it->second.tick;  // survives a Kill
        if (*tick) (*tick)();
      });
    }
    e.timer->start(intervalMs);
  }
  void Kill(const void* owner, int id) override {
    auto it = timers_.find({owner, id});
    if (it == timers_.end()) return;
    Drop(it->second);
    timers_.erase(it);
  }
  void KillAll(const void* owner) override {
    // The map is sorted by owner, then id, so the lowest possible id leads to the owner's first
    // timer and the rest follow it.
    for (auto it = timers_.lower_bound({owner, INT32_MIN}); it != timers_.end() && it->first.first == owner;) {
      Drop(it->second);
      it = timers_.erase(it);
    }
  }
  bool IsSet(const void* owner, int id) const override { return timers_.count({owner, id}) != 0; }

 private:
  struct Entry {
    QTimer* timer = nullptr;
    std::shared_ptr<std::function<void()>> tick;
  };
  // A timer may be killed from its own tick: it is stopped now and freed later.
  static void Drop(Entry& e) {
    e.timer->stop();
    e.timer->deleteLater();
  }
  std::map<std::pair<const void*, int>, Entry> timers_;
};

QtTimerService& QtTimers() {
  static QtTimerService* service = new QtTimerService;  // outlives every window
  return *service;
}

TimerService* gService = nullptr;

}  // namespace

TimerService& Timers() { return gService ? *gService : QtTimers(); }

ManualTimerService::ManualTimerService() : previous_(gService) { gService = this; }
ManualTimerService::~ManualTimerService() { gService = previous_; }

void ManualTimerService::Set(const void* owner, int id, int intervalMs, std::function<void()> tick) {
  if (intervalMs <= 0) {
    Kill(owner, id);
    return;
  }
  Entry& e = timers_[{owner, id}];
  e.interval = intervalMs;
  e.due = now_ + intervalMs;
  e.order = nextOrder_++;
  e.tick = std::move(tick);
}

void ManualTimerService::Kill(const void* owner, int id) { timers_.erase({owner, id}); }

void ManualTimerService::KillAll(const void* owner) {
  for (auto it = timers_.lower_bound({owner, INT32_MIN}); it != timers_.end() && it->first.first == owner;)
    it = timers_.erase(it);
}

bool ManualTimerService::IsSet(const void* owner, int id) const { return timers_.count({owner, id}) != 0; }

int ManualTimerService::Interval(const void* owner, int id) const {
  auto it = timers_.find({owner, id});
  return it == timers_.end() ? 0 : it->second.interval;
}

void ManualTimerService::Advance(int ms) {
  const std::int64_t target = now_ + (ms > 0 ? ms : 0);
  for (;;) {
    auto next = timers_.end();
    // Picks the earliest due time, and on a tie the timer set first. Timers of 30 and 50 advanced
    // by 100 run at 30, 50, 60, 90 and 100. The search starts over after each tick, which may have
    // changed the map.
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > target) continue;
      if (next == timers_.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order))
        next = it;
    }
    if (next == timers_.end()) break;
    now_ = next->second.due;
    // Moved on before the tick runs, because the tick may erase this entry and leave the iterator
    // invalid.
    next->second.due += next->second.interval;
    std::function<void()> tick = next->second.tick;  // the tick may kill or reset its timer
    if (tick) tick();
  }
  now_ = target;
}

int CaretBlinkTime() {
  const int flash = QApplication::cursorFlashTime();
  // Qt gives the full cycle of on and off, so 1000 means 500 for each phase. Zero or less, Qt's
  // sign for no blinking, gives 530.
  return flash > 0 ? flash / 2 : 530;
}

}  // namespace kv::ui
