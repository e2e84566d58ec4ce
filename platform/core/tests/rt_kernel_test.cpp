// The simulator kernel: strict priority, one task at a time, switches only in kernel calls,
// the scheduler lock, semaphores, the virtual clock, and stopping and booting again.
#include "platform/rt_kernel.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// rt_kernel_boot gets a lambda without captures, so the function to run has to be reachable
// through a global.
std::function<void()> g_boot;
std::mutex g_bodies_mutex;
// A deque keeps its elements in place when it grows. Tasks hold pointers to them, which a growing
// vector would leave dangling.
std::deque<std::function<void()>> g_bodies;
std::vector<std::string> g_trace;  // written by tasks only, which run one at a time
// Number of tasks currently inside mark; g_overlaps counts the entries that found another task
// already there.
std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};
std::atomic<size_t> g_marks{0};  // events recorded, for a test thread waiting on tasks

void run_body(void* arg) { (*static_cast<std::function<void()>*>(arg))(); }

// Stores the body where it outlives the call and returns the kernel's result code. The mutex is
// released before OSTaskCreate because a higher-priority task can run inside that call, and if its
// body spawned too it would wait for a mutex its creator still holds.
uint8_t spawn(uint8_t prio, std::function<void()> body) {
  std::function<void()>* stored;
  {
    std::lock_guard lk(g_bodies_mutex);
    g_bodies.push_back(std::move(body));
    stored = &g_bodies.back();
  }
  return OSTaskCreate(run_body, stored, nullptr, prio);
}

// Boots the firmware thread with a start task at priority 0 that runs `start`.
void boot_with_start_task(std::function<void()> start) {
  // `start` is copied, but what it captured by reference is not: those test locals are used by
  // tasks for as long as the kernel runs.
  g_boot = [start] {
    OSInit();
    spawn(0, start);
    OSStart();
  };
  ASSERT_EQ(rt_kernel_boot([] { g_boot(); }), 1);
}

// Records an event and checks that no other task runs meanwhile, holding the run token
// long enough for a wrongly running thread to show up.
void mark(const std::string& what) {
  // fetch_add returns the count before the addition, so anything but 0 means another task is
  // between the two counter updates.
  if (g_inside.fetch_add(1) != 0) g_overlaps.fetch_add(1);
  for (int i = 0; i < 200; ++i) std::this_thread::yield();
  g_trace.push_back(what);
  g_inside.fetch_sub(1);
  // Counted last, so a thread that sees the new count knows the entry is already in g_trace.
  g_marks.fetch_add(1);
}

uint32_t g_tick_base = 0;  // tick count when the test started; the clock never goes back
std::string at_tick(const std::string& what) {
  return what + "@" + std::to_string(rt_kernel_tick_count() - g_tick_base);
}

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set again for each test, since some of them switch to the real-time clock.
    rt_kernel_configure(rt_clock_virtual, 1767225600);  // 2026-01-01 00:00:00 UTC
    rt_kernel_set_ms_hook(nullptr);
    g_trace.clear();
    g_overlaps = 0;
    g_marks = 0;
    g_tick_base = rt_kernel_tick_count();
  }
  void TearDown() override {
    // Shutdown comes first: until the tasks have stopped they may still be executing the functions
    // that g_bodies.clear() destroys.
    rt_kernel_shutdown();
    rt_kernel_set_ms_hook(nullptr);
    EXPECT_EQ(g_overlaps.load(), 0) << "two tasks ran at the same time";
    std::lock_guard lk(g_bodies_mutex);
    g_bodies.clear();
  }
};

TEST_F(KernelTest, PeriodicTasksRunByPriorityAtTheirTicks) {
  struct periodic { uint8_t prio; uint32_t period; };
  // Listed out of priority order, so running in order of creation would give a different trace.
  const std::vector<periodic> tasks = {{5, 5}, {3, 2}, {4, 3}};
  boot_with_start_task([&] {
    for (const periodic& p : tasks) {
      spawn(p.prio, [p] {
        for (;;) {
          mark(at_tick("p" + std::to_string(p.prio)));
          OSTimeDly(p.period);
        }
      });
    }
    // The start task has the highest priority, so the three tasks first run when it deletes
    // itself, still at tick 0.
    OSTaskDel(OS_PRIO_SELF);
  });
  rt_kernel_advance_ticks(12);

  std::vector<std::string> expected;
  // Builds the trace by tick, then by priority. At tick 6 that gives p3@6 (6 % 2 = 0) and p4@6 (6
  // % 3 = 0), but no p5, as 6 % 5 = 1.
  for (uint32_t tick = 0; tick <= 12; ++tick) {
    for (uint8_t prio = 3; prio <= 5; ++prio) {
      for (const periodic& p : tasks) {
        if (p.prio == prio && tick % p.period == 0) expected.push_back("p" + std::to_string(prio) + "@" + std::to_string(tick));
      }
    }
  }
  EXPECT_EQ(g_trace, expected);
  EXPECT_FALSE(rt_kernel_task_exists(0));
}

TEST_F(KernelTest, TaskCallsFollowTheKernelRules) {
  struct rule { const char* name; std::function<uint8_t()> call; uint8_t result; };
  struct outcome { std::string name; uint8_t got; uint8_t expected; };
  std::vector<outcome> results;
  boot_with_start_task([&] {
    spawn(7, [] { for (;;) OSTimeDly(100); });
    const std::vector<rule> rules = {
        {"create at a priority in use", [] { return spawn(7, [] { mark("second 7"); }); }, OS_ERR_PRIO_EXIST},
        {"create above the lowest priority", [] { return spawn(64, [] {}); }, OS_ERR_PRIO_INVALID},
        {"delete a priority without a task", [] { return OSTaskDel(1); }, OS_ERR_TASK_NOT_EXIST},
        {"delete out of range", [] { return OSTaskDel(200); }, OS_ERR_PRIO_INVALID},
        {"delete another task", [] { return OSTaskDel(7); }, OS_ERR_NONE},
        {"create again where a task was deleted", [] { return spawn(7, [] { mark("new 7"); OSTaskDel(OS_PRIO_SELF); mark("after self-delete"); }); }, OS_ERR_NONE},
    };
    // The calls depend on table order: priority 7 must be in use for the first and deleted before
    // the last. Outcomes are only collected here and compared later on the test thread.
    for (const rule& r : rules) results.push_back({r.name, r.call(), r.result});
    mark("start task done");
    OSTaskDel(OS_PRIO_SELF);
    mark("start task after self-delete");
  });
  rt_kernel_advance_ticks(3);
  for (const outcome& o : results) EXPECT_EQ(o.got, o.expected) << o.name;
  EXPECT_EQ(results.size(), 6u);
  // The lower-priority new task runs only when the start task gives up the processor;
  // neither self-deletion returns.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"start task done", "new 7"}));
  EXPECT_FALSE(rt_kernel_task_exists(7));
}

TEST_F(KernelTest, HigherTaskRunsAtOnceUnlessTheSchedulerIsLocked) {
  OS_EVENT* sem = nullptr;
  boot_with_start_task([&] {
    sem = OSSemCreate(0);
    spawn(10, [&] {
      mark("low: create unlocked");
      // Priority 2 beats 10, so this task runs to its end inside the create call, before "low:
      // lock" is recorded.
      spawn(2, [] { mark("high 2 runs"); OSTaskDel(OS_PRIO_SELF); });
      mark("low: lock");
      OSSchedLock();
      // Locked twice to show that locks nest: the first unlock takes the depth from 2 to 1 and
      // must not switch.
      OSSchedLock();
      spawn(3, [] { mark("high 3 runs"); OSTaskDel(OS_PRIO_SELF); });
      // Created under the lock, so it first runs at the outer unlock, after task 3. The count is
      // 0, so it blocks there and the low task goes on.
      spawn(4, [&] { uint8_t err; OSSemPend(sem, 0, &err); mark("high 4 got semaphore"); OSTaskDel(OS_PRIO_SELF); });
      mark("low: still running while locked");
      OSSchedUnlock();
      mark("low: inner unlock keeps the lock");
      OSSchedUnlock();
      mark("low: after unlock");
      OSSchedLock();
      // The post readies task 4, but the switch waits for the unlock below.
      OSSemPost(sem);
      mark("low: posted under lock");
      OSSchedUnlock();
      mark("low: end");
      OSTaskDel(OS_PRIO_SELF);
    });
    OSTaskDel(OS_PRIO_SELF);
  });
  rt_kernel_run_until_idle();
  EXPECT_EQ(g_trace, (std::vector<std::string>{
                         "low: create unlocked", "high 2 runs", "low: lock", "low: still running while locked",
                         "low: inner unlock keeps the lock", "high 3 runs", "low: after unlock",
                         "low: posted under lock", "high 4 got semaphore", "low: end"}));
}

TEST_F(KernelTest, TickReadiesAHigherTaskOnlyAtTheRunningTaskNextKernelCall) {
  // The virtual clock steps only while the firmware is quiescent, so a tick that lands
  // while a task is busy needs the real-time clock.
  rt_kernel_configure(rt_clock_real, 0);
  boot_with_start_task([] {
    spawn(2, [] {
      mark("high");
      // Due again after one tick, while the low task stays busy for three; "high again" must still
      // come after "low: before kernel call".
      OSTimeDly(1);
      mark("high again");
      for (;;) OSTimeDly(100);
    });
    spawn(9, [] {
      const uint32_t start = rt_kernel_tick_count();
      while (rt_kernel_tick_count() < start + 3) std::this_thread::yield();  // busy, no kernel call
      mark("low: before kernel call");
      // The pair has no effect of its own; it is the kernel call at which the overdue switch to
      // the high task happens.
      OSSchedLock();
      OSSchedUnlock();
      mark("low: after kernel call");
      for (;;) OSTimeDly(100);
    });
    OSTaskDel(OS_PRIO_SELF);
  });
  while (g_marks.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Stops the tasks before g_trace is read, as nothing else guards it.
  rt_kernel_shutdown();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"high", "low: before kernel call", "high again", "low: after kernel call"}));
}

TEST_F(KernelTest, SemaphoresCountTimeOutAndWakeFromHostThreads) {
  OS_EVENT* sem = nullptr;
  boot_with_start_task([&] {
    sem = OSSemCreate(2);
    spawn(5, [&] {
      // Starts at a value no check accepts, so a pend that left it unwritten would show up in the
      // trace.
      uint8_t err = 99;
      // The initial count of 2 lets both pends through without waiting, at tick 0.
      for (int i = 0; i < 2; ++i) { OSSemPend(sem, 0, &err); mark(at_tick("counted " + std::to_string(err))); }
      OSSemPend(sem, 4, &err);
      mark(at_tick(err == OS_ERR_TIMEOUT ? "timed out" : "no time-out"));
      // A time-out of 0 waits without limit, here until the host's post at tick 6.
      OSSemPend(sem, 0, &err);
      mark(at_tick(err == OS_ERR_NONE ? "posted by host" : "bad"));
      OSSemPend(nullptr, 0, &err);
      mark(err == OS_ERR_PEVENT_NULL ? "null refused" : "null accepted");
      for (;;) OSTimeDly(100);
    });
    OSTaskDel(OS_PRIO_SELF);
  });
  // Six ticks take the task past its time-out at tick 4 and into the unlimited wait before the
  // post.
  rt_kernel_advance_ticks(6);
  EXPECT_EQ(OSSemPost(sem), OS_ERR_NONE);  // from the test thread, as a host thread would
  rt_kernel_run_until_idle();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"counted 0@0", "counted 0@0", "timed out@4", "posted by host@6", "null refused"}));

  // 0xFFFF is the largest 16-bit count; one more would wrap to 0, so the post has to be refused.
  OS_EVENT* full = OSSemCreate(0xFFFF);
  EXPECT_EQ(OSSemPost(full), OS_ERR_SEM_OVF);
}

TEST_F(KernelTest, OneClockDrivesTicksHookAndWallClock) {
  // Static so that the hook, a lambda without captures, can reach it.
  static std::atomic<int> hook_calls;
  hook_calls = 0;
  rt_kernel_set_ms_hook([] { hook_calls.fetch_add(1); });
  boot_with_start_task([] { for (;;) OSTimeDly(100); });
  const uint32_t ticks_before = rt_kernel_tick_count();
  std::tm before{};
  rt_kernel_local_time(&before);
  // 1505 ms means 1505 hook calls, 150 whole ticks of 10 ms with 5 ms left over, and one step of
  // the seconds.
  rt_kernel_advance_ms(1505);
  std::tm after{};
  rt_kernel_local_time(&after);
  EXPECT_EQ(hook_calls.load(), 1505);
  EXPECT_EQ(rt_kernel_tick_count() - ticks_before, 150u);
  EXPECT_EQ((after.tm_min * 60 + after.tm_sec) - (before.tm_min * 60 + before.tm_sec), 1);
}

TEST_F(KernelTest, ShutdownStopsEveryThreadAndBootStartsAfresh) {
  static std::atomic<int> runs;
  runs = 0;
  std::string name;
  for (int boot = 0; boot < 2; ++boot) {
    boot_with_start_task([&] {
      // 30 ms is three ticks, so the task at priority 3 starts at tick 3 and runs at 3, 4 and 5.
      rt_kernel_sleep_ms(30);  // a sleeping firmware thread keeps the clock stepping
      spawn(3, [&] {
        char buffer[16] = {};
        // Linux limits a thread name to 16 bytes including the ending zero.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        for (;;) { runs.fetch_add(1); OSTimeDly(1); }
      });
      OSTaskDel(OS_PRIO_SELF);
    });
    rt_kernel_advance_ticks(5);
    EXPECT_TRUE(rt_kernel_task_exists(3));
    rt_kernel_shutdown();
    EXPECT_FALSE(rt_kernel_running());
    EXPECT_FALSE(rt_kernel_task_exists(3));
  }
  // A thread surviving the first shutdown would push the total above 6.
  EXPECT_EQ(runs.load(), 2 * 3);  // ticks 3, 4 and 5 of each boot
  EXPECT_EQ(name, "task_03");
}

TEST_F(KernelTest, RealTimeClockRunsTasksWithoutStepping) {
  rt_kernel_configure(rt_clock_real, 0);
  static std::atomic<int> runs;
  runs = 0;
  // Nothing advances the clock here, so the count reaches 3 only if ticks arrive by themselves.
  boot_with_start_task([] { for (;;) { runs.fetch_add(1); OSTimeDly(1); } });
  while (runs.load() < 3) std::this_thread::yield();
  rt_kernel_shutdown();
  EXPECT_FALSE(rt_kernel_running());
}

}  // namespace
