// The simulator's real-time kernel: one host thread per task, one run token handed between
// them under a single mutex, and one clock for ticks, host timers and the wall clock.
//
// Bookkeeping of "active" firmware threads: a firmware thread (the boot thread or a task
// thread) is active while it executes firmware code. Whoever wakes a firmware thread
// counts it active before it wakes, and a thread counts itself inactive when it blocks,
// both under the mutex, so "no active thread" means the firmware is truly quiescent and
// the virtual clock may step.
#include "platform/rt_kernel.h"

#include <pthread.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Thrown inside a firmware thread to unwind it when the host stops the firmware or the
// thread's task was deleted; caught only by the thread's entry.
struct rt_stop {};

enum task_state { task_ready, task_delayed, task_pending, task_deleted };

struct rt_tcb {
  uint8_t prio = 0;
  void (*fn)(void*) = nullptr;
  void* arg = nullptr;
  task_state state = task_ready;
  uint32_t delay = 0;        // ticks left for task_delayed, or the pend time-out (0 none)
  OS_EVENT* sem = nullptr;   // the semaphore waited for in task_pending
  bool timed_out = false;
  bool finished = false;     // the thread has left the firmware for good
  std::condition_variable cv;
  std::thread thread;
};

struct rt_sleeper {
  uint64_t until = 0;
  bool firmware = false;
  bool woken = false;
  std::condition_variable cv;
};

}  // namespace

struct OS_EVENT {
  bool used = false;
  uint16_t count = 0;
};

static std::mutex k_mutex;
static rt_tcb* k_tasks[OS_LOWEST_PRIO + 1];
static std::vector<std::unique_ptr<rt_tcb>> k_threads;  // every task thread not yet joined
static rt_tcb* k_running = nullptr;
static int k_lock = 0;
static int k_active = 0;
static bool k_started = false;
static bool k_stopping = false;
static bool k_booted = false;
static std::condition_variable k_idle_cv;
static std::condition_variable k_start_cv;
static OS_EVENT k_events[OS_MAX_EVENTS];
static std::vector<rt_sleeper*> k_sleepers;
static std::thread k_boot_thread;

static rt_clock_mode k_mode = rt_clock_real;
static uint64_t k_now_ms = 0;
static uint32_t k_ticks = 0;
static int64_t k_wall_base_ms = 0;
static bool k_wall_set = false;
static void (*k_ms_hook)() = nullptr;
static std::thread k_clock_thread;
static bool k_clock_stop = false;
static std::condition_variable k_clock_cv;

static thread_local rt_tcb* t_self = nullptr;
static thread_local bool t_firmware = false;

static void deactivate() {
  assert(k_active > 0);
  if (--k_active == 0) k_idle_cv.notify_all();
}

static rt_tcb* highest_ready() {
  for (rt_tcb* t : k_tasks) {
    if (t != nullptr && t->state == task_ready) return t;
  }
  return nullptr;
}

static void dispatch(rt_tcb* t) {
  k_running = t;
  ++k_active;
  t->cv.notify_one();
}

// Starts the best ready task when none runs (after a tick or a post from a host thread).
static void dispatch_if_idle() {
  if (k_running != nullptr || !k_started || k_stopping) return;
  if (rt_tcb* best = highest_ready()) dispatch(best);
}

// Every kernel call of a firmware thread starts here: a stopping kernel unwinds it.
static void enter(std::unique_lock<std::mutex>& lk) {
  if (k_stopping && t_firmware) {
    lk.unlock();
    throw rt_stop{};
  }
}

static void wait_for_turn(std::unique_lock<std::mutex>& lk, rt_tcb* self) {
  self->cv.wait(lk, [&] { return k_running == self || k_stopping || self->state == task_deleted; });
  if (k_stopping || self->state == task_deleted) {
    lk.unlock();
    throw rt_stop{};
  }
}

// A switch point inside a kernel call of the running task: hands the run token to a
// better task, or gives it up when the caller blocked, and waits for the caller's turn.
static void switch_point(std::unique_lock<std::mutex>& lk) {
  rt_tcb* self = t_self;
  assert(self != nullptr && k_running == self);
  if (self->state == task_ready && k_lock > 0) return;
  rt_tcb* best = highest_ready();
  if (best == self) return;
  k_running = nullptr;
  if (best != nullptr) dispatch(best);
  deactivate();
  wait_for_turn(lk, self);
}

static void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

static void task_thread(rt_tcb* t) {
  t_self = t;
  t_firmware = true;
  char name[16];
  std::snprintf(name, sizeof name, "task_%02u", unsigned(t->prio));
  name_this_thread(name);
  try {
    {
      std::unique_lock lk(k_mutex);
      wait_for_turn(lk, t);
    }
    t->fn(t->arg);
    OSTaskDel(OS_PRIO_SELF);  // a task that returns is deleted
  } catch (const rt_stop&) {
  }
  std::lock_guard lk(k_mutex);
  t->finished = true;
}

// Joins the threads of deleted tasks that have ended. Called with the mutex held: such a
// thread no longer needs it.
static void reap_finished() {
  auto done = [](const std::unique_ptr<rt_tcb>& t) { return t->finished; };
  for (auto& t : k_threads) {
    if (t->finished && t->thread.joinable()) t->thread.join();
  }
  k_threads.erase(std::remove_if(k_threads.begin(), k_threads.end(), done), k_threads.end());
}

// Marks every task deleted and waits for their threads; the caller holds no run token.
static void drop_all_tasks(std::unique_lock<std::mutex>& lk) {
  for (auto& t : k_tasks) {
    if (t != nullptr) {
      t->state = task_deleted;
      t->cv.notify_one();
      t = nullptr;
    }
  }
  std::vector<std::unique_ptr<rt_tcb>> threads;
  threads.swap(k_threads);
  lk.unlock();
  for (auto& t : threads) {
    if (t->thread.joinable()) t->thread.join();
  }
  lk.lock();
}

void OSInit() {
  assert(t_self == nullptr && "OSInit is called by the boot, not by a task");
  std::unique_lock lk(k_mutex);
  enter(lk);
  drop_all_tasks(lk);
  for (auto& e : k_events) e = OS_EVENT{};
  k_running = nullptr;
  k_lock = 0;
  k_started = false;
}

void OSStart() {
  assert(t_self == nullptr && "OSStart is called by the boot, not by a task");
  std::unique_lock lk(k_mutex);
  enter(lk);
  k_started = true;
  dispatch_if_idle();
  if (t_firmware) deactivate();
  k_start_cv.wait(lk, [] { return k_stopping; });
  lk.unlock();
  throw rt_stop{};
}

uint8_t OSTaskCreate(void (*task)(void*), void* arg, OS_STK* /*stack_top*/, uint8_t prio) {
  assert(task != nullptr);
  std::unique_lock lk(k_mutex);
  enter(lk);
  assert((t_self != nullptr || !k_started) && "tasks are created by tasks once the kernel runs");
  if (prio > OS_LOWEST_PRIO) return OS_ERR_PRIO_INVALID;
  if (k_tasks[prio] != nullptr) return OS_ERR_PRIO_EXIST;
  reap_finished();
  auto tcb = std::make_unique<rt_tcb>();
  tcb->prio = prio;
  tcb->fn = task;
  tcb->arg = arg;
  rt_tcb* t = tcb.get();
  k_tasks[prio] = t;
  t->thread = std::thread(task_thread, t);
  k_threads.push_back(std::move(tcb));
  if (t_self != nullptr && k_started) switch_point(lk);
  return OS_ERR_NONE;
}

uint8_t OSTaskDel(uint8_t prio) {
  std::unique_lock lk(k_mutex);
  enter(lk);
  if (prio == OS_PRIO_SELF) {
    assert(t_self != nullptr && "only a task can delete itself");
    prio = t_self->prio;
  }
  if (prio > OS_LOWEST_PRIO) return OS_ERR_PRIO_INVALID;
  rt_tcb* t = k_tasks[prio];
  if (t == nullptr) return OS_ERR_TASK_NOT_EXIST;
  assert((t_self != nullptr || !k_started) && "tasks are deleted by tasks once the kernel runs");
  t->state = task_deleted;
  t->sem = nullptr;
  k_tasks[prio] = nullptr;
  if (t != t_self) {
    t->cv.notify_one();
    return OS_ERR_NONE;
  }
  k_lock = 0;  // a lock the deleted task held dies with it
  k_running = nullptr;
  if (rt_tcb* best = highest_ready()) dispatch(best);
  deactivate();
  lk.unlock();
  throw rt_stop{};
}

void OSTimeDly(uint32_t ticks) {
  assert(t_self != nullptr && "OSTimeDly is a task call");
  std::unique_lock lk(k_mutex);
  enter(lk);
  if (ticks == 0) return;
  assert(k_lock == 0 && "a task must not delay while it holds the scheduler lock");
  t_self->state = task_delayed;
  t_self->delay = ticks;
  switch_point(lk);
}

void OSSchedLock() {
  std::unique_lock lk(k_mutex);
  enter(lk);
  if (t_self == nullptr || !k_started) return;
  assert(k_lock < 255);
  ++k_lock;
}

void OSSchedUnlock() {
  std::unique_lock lk(k_mutex);
  enter(lk);
  if (t_self == nullptr || !k_started || k_lock == 0) return;
  if (--k_lock == 0) switch_point(lk);
}

OS_EVENT* OSSemCreate(uint16_t count) {
  std::lock_guard lk(k_mutex);
  for (auto& e : k_events) {
    if (!e.used) {
      e.used = true;
      e.count = count;
      return &e;
    }
  }
  return nullptr;
}

void OSSemPend(OS_EVENT* sem, uint32_t timeout, uint8_t* error) {
  assert(t_self != nullptr && "OSSemPend is a task call");
  std::unique_lock lk(k_mutex);
  enter(lk);
  uint8_t result = OS_ERR_NONE;
  if (sem == nullptr || !sem->used) {
    result = OS_ERR_PEVENT_NULL;
  } else if (sem->count > 0) {
    --sem->count;
  } else {
    assert(k_lock == 0 && "a task must not wait while it holds the scheduler lock");
    t_self->state = task_pending;
    t_self->sem = sem;
    t_self->delay = timeout;
    t_self->timed_out = false;
    switch_point(lk);
    if (t_self->timed_out) result = OS_ERR_TIMEOUT;
  }
  if (error != nullptr) *error = result;
}

uint8_t OSSemPost(OS_EVENT* sem) {
  std::unique_lock lk(k_mutex);
  enter(lk);
  if (sem == nullptr || !sem->used) return OS_ERR_PEVENT_NULL;
  rt_tcb* waiter = nullptr;
  for (rt_tcb* t : k_tasks) {
    if (t != nullptr && t->state == task_pending && t->sem == sem) {
      waiter = t;
      break;
    }
  }
  if (waiter == nullptr) {
    if (sem->count == 0xFFFF) return OS_ERR_SEM_OVF;
    ++sem->count;
    return OS_ERR_NONE;
  }
  waiter->state = task_ready;
  waiter->sem = nullptr;
  if (t_self != nullptr && k_running == t_self) {
    switch_point(lk);
  } else {
    dispatch_if_idle();
  }
  return OS_ERR_NONE;
}

// ---- clock ----

static void tick_locked() {
  ++k_ticks;
  for (rt_tcb* t : k_tasks) {
    if (t == nullptr || t->delay == 0) continue;
    if (t->state != task_delayed && t->state != task_pending) continue;
    if (--t->delay != 0) continue;
    if (t->state == task_pending) {
      t->timed_out = true;
      t->sem = nullptr;
    }
    t->state = task_ready;
  }
  dispatch_if_idle();
}

// One millisecond of the clock, after the hook ran: wakes sleepers, ticks every 10 ms.
static void step_ms_locked() {
  ++k_now_ms;
  for (rt_sleeper* s : k_sleepers) {
    if (!s->woken && s->until <= k_now_ms) {
      s->woken = true;
      if (s->firmware) ++k_active;
      s->cv.notify_one();
    }
  }
  if (k_now_ms % 10 == 0) tick_locked();
}

static void clock_thread() {
  name_this_thread("rt_clock");
  std::unique_lock lk(k_mutex);
  const auto start = std::chrono::steady_clock::now();
  const uint64_t base = k_now_ms;
  while (true) {
    auto due = start + std::chrono::milliseconds(k_now_ms - base + 1);
    if (k_clock_cv.wait_until(lk, due, [] { return k_clock_stop; })) break;
    void (*hook)() = k_ms_hook;
    lk.unlock();
    if (hook != nullptr) hook();
    lk.lock();
    if (k_clock_stop) break;
    step_ms_locked();
  }
}

void rt_kernel_configure(rt_clock_mode mode, std::time_t wall_start) {
  std::lock_guard lk(k_mutex);
  assert(!k_booted && "configure the clock while the kernel is shut down");
  k_mode = mode;
  // A stepped clock starts every boot at millisecond 0, so ticks fall on the same steps
  // whatever earlier boots advanced it by.
  if (mode == rt_clock_virtual) k_now_ms = 0;
  int64_t start_ms;
  if (wall_start == 0) {
    start_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  } else {
    start_ms = int64_t(wall_start) * 1000;
  }
  k_wall_base_ms = start_ms - int64_t(k_now_ms);
  k_wall_set = true;
}

void rt_kernel_set_ms_hook(void (*hook)()) {
  std::lock_guard lk(k_mutex);
  k_ms_hook = hook;
}

static void boot_thread(void (*entry)()) {
  t_firmware = true;
  name_this_thread("firmware");
  try {
    entry();
  } catch (const rt_stop&) {
    return;
  }
  std::lock_guard lk(k_mutex);
  if (!k_stopping) deactivate();  // an entry that returned no longer runs firmware code
}

int rt_kernel_boot(void (*entry)()) {
  assert(entry != nullptr);
  std::lock_guard lk(k_mutex);
  if (k_booted) return 0;
  k_booted = true;
  k_stopping = false;
  k_clock_stop = false;
  k_active = 1;  // the boot thread
  k_boot_thread = std::thread(boot_thread, entry);
  if (k_mode == rt_clock_real) k_clock_thread = std::thread(clock_thread);
  return 1;
}

void rt_kernel_shutdown() {
  assert(!t_firmware && "the host stops the firmware, not the firmware itself");
  std::unique_lock lk(k_mutex);
  if (!k_booted) return;
  k_stopping = true;
  k_clock_stop = true;
  for (rt_tcb* t : k_tasks) {
    if (t != nullptr) t->cv.notify_one();
  }
  for (rt_sleeper* s : k_sleepers) s->cv.notify_one();
  k_start_cv.notify_all();
  k_clock_cv.notify_all();
  lk.unlock();
  if (k_clock_thread.joinable()) k_clock_thread.join();
  if (k_boot_thread.joinable()) k_boot_thread.join();
  lk.lock();
  drop_all_tasks(lk);
  for (auto& e : k_events) e = OS_EVENT{};
  k_running = nullptr;
  k_lock = 0;
  k_active = 0;
  k_started = false;
  k_booted = false;
  k_stopping = false;
  k_idle_cv.notify_all();
}

bool rt_kernel_running() {
  std::lock_guard lk(k_mutex);
  return k_booted;
}

void rt_kernel_run_until_idle() {
  assert(!t_firmware);
  std::unique_lock lk(k_mutex);
  assert(k_mode == rt_clock_virtual && "only the virtual clock is stepped by hand");
  k_idle_cv.wait(lk, [] { return k_active == 0 || !k_booted; });
}

void rt_kernel_advance_ms(uint32_t ms) {
  for (uint32_t i = 0; i < ms; ++i) {
    rt_kernel_run_until_idle();
    void (*hook)();
    {
      std::lock_guard lk(k_mutex);
      hook = k_ms_hook;
    }
    if (hook != nullptr) hook();
    rt_kernel_run_until_idle();
    std::lock_guard lk(k_mutex);
    step_ms_locked();
  }
  rt_kernel_run_until_idle();
}

void rt_kernel_advance_ticks(uint32_t ticks) { rt_kernel_advance_ms(ticks * 10); }

uint64_t rt_kernel_now_ms() {
  std::lock_guard lk(k_mutex);
  return k_now_ms;
}

uint32_t rt_kernel_tick_count() {
  std::lock_guard lk(k_mutex);
  return k_ticks;
}

void rt_kernel_local_time(std::tm* out) {
  assert(out != nullptr);
  int64_t wall_ms;
  {
    std::lock_guard lk(k_mutex);
    if (!k_wall_set) {
      k_wall_base_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count() -
                       int64_t(k_now_ms);
      k_wall_set = true;
    }
    wall_ms = k_wall_base_ms + int64_t(k_now_ms);
  }
  std::time_t seconds = std::time_t(wall_ms / 1000);
  localtime_r(&seconds, out);
}

void rt_kernel_sleep_ms(uint32_t ms) {
  if (ms == 0) return;
  std::unique_lock lk(k_mutex);
  enter(lk);
  bool clock_runs = k_booted && (k_mode == rt_clock_virtual || k_clock_thread.joinable());
  if (!clock_runs) {
    // No clock yet (the host before the first boot): plain real time.
    lk.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  rt_sleeper s;
  s.until = k_now_ms + ms;
  s.firmware = t_firmware;
  k_sleepers.push_back(&s);
  if (s.firmware) deactivate();
  s.cv.wait(lk, [&] { return s.woken || k_stopping; });
  k_sleepers.erase(std::find(k_sleepers.begin(), k_sleepers.end(), &s));
  if (k_stopping && s.firmware) {
    lk.unlock();
    throw rt_stop{};
  }
}

int rt_kernel_current_prio() { return t_self == nullptr ? -1 : int(t_self->prio); }

bool rt_kernel_task_exists(uint8_t prio) {
  std::lock_guard lk(k_mutex);
  return prio <= OS_LOWEST_PRIO && k_tasks[prio] != nullptr;
}
