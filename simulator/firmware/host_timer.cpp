// Host software timers (see host_timer.h). The list is changed by firmware tasks and walked
// by the clock, so it is guarded; callbacks run with the guard released, since they stop
// and start their own timers.
#include "simulator/firmware/host_timer.h"

#include <mutex>
#include <vector>

struct HostTimer {
  int id;
  int argument;
  bool enabled;
  void (*callback)();
};

static std::mutex timer_mutex;
static std::vector<HostTimer> timer_list;
static int timer_last_id = 0;

int host_timer_start(int argument, int /*ignored*/, void (*callback)()) {
  if (callback == nullptr) return 0;
  std::lock_guard lk(timer_mutex);
  for (HostTimer& t : timer_list) {
    if (t.callback == callback) {
      t.enabled = true;
      return t.id;
    }
  }
  timer_list.push_back(HostTimer{++timer_last_id, argument, true, callback});
  return timer_last_id;
}

int host_timer_stop(int /*ignored*/, int id) {
  std::lock_guard lk(timer_mutex);
  for (HostTimer& t : timer_list) {
    if (t.id == id) {
      t.enabled = false;
      return id;
    }
  }
  return 0;
}

void host_timer_tick() {
  std::vector<void (*)()> due;
  {
    std::lock_guard lk(timer_mutex);
    for (const HostTimer& t : timer_list) {
      if (t.enabled) due.push_back(t.callback);
    }
  }
  for (void (*callback)() : due) callback();
}

void host_timer_clear() {
  std::lock_guard lk(timer_mutex);
  timer_list.clear();
}
