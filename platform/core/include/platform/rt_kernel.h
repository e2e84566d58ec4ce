// The real-time kernel of the simulator: the kernel calls the panel firmware makes, run on
// the PC with one host thread per task.
//
// Firmware side (the only kernel services the firmware uses):
//   OSInit, OSStart, OSTaskCreate, OSTaskDel, OSTimeDly, OSSchedLock, OSSchedUnlock and the
//   counting semaphores OSSemCreate, OSSemPend, OSSemPost.
// Scheduling is strict priority, one task per priority, a lower number runs first. Exactly
// one task runs at a time: every task has its own host thread (named "task_NN" after its
// priority, so a debugger shows each task), and the kernel hands the single run token from
// thread to thread. Switches happen only inside kernel calls: a tick that readies a
// higher-priority task lets it run at the running task's next kernel call, or at once when
// no task runs. While the scheduler is locked no other task runs.
//
// Host side (rt_kernel_*): one clock drives the 10 ms kernel tick, the 1 ms host hook (the
// host's software timers) and the panel's wall clock. In real-time mode a clock thread
// advances it with the PC's time; in virtual mode it advances only when a test asks, and
// every step first waits until all firmware threads are blocked, so a test runs the
// firmware deterministically and never sleeps.
#pragma once
#include <cstdint>
#include <ctime>

// Results of the kernel calls.
enum {
  OS_ERR_NONE = 0,
  OS_ERR_TIMEOUT = 10,
  OS_ERR_PEVENT_NULL = 4,
  OS_ERR_SEM_OVF = 50,
  OS_ERR_PRIO_EXIST = 40,
  OS_ERR_PRIO_INVALID = 42,
  OS_ERR_TASK_NOT_EXIST = 67,
};

enum : uint8_t {
  OS_LOWEST_PRIO = 63,   // priorities 0 .. 63
  OS_PRIO_SELF = 0xFF,   // OSTaskDel: the calling task
};
enum { OS_MAX_EVENTS = 64 };  // semaphores per kernel run (OSInit frees them all)

using OS_STK = uint32_t;
struct OS_EVENT;  // a semaphore

// Forgets every task and semaphore; tasks that still exist are deleted. Call from the
// firmware thread before OSStart (never from a task).
void OSInit();
// Runs the highest-priority ready task; the calling thread stays blocked from then on and
// never returns (the host stops it with rt_kernel_shutdown).
[[noreturn]] void OSStart();
// Creates a task at `prio`; `stack_top` is accepted and unused (the task runs on its own
// host thread). Returns OS_ERR_PRIO_EXIST when the priority is taken, OS_ERR_PRIO_INVALID
// above OS_LOWEST_PRIO. From a running task a higher-priority new task runs at once.
uint8_t OSTaskCreate(void (*task)(void* arg), void* arg, OS_STK* stack_top, uint8_t prio);
// Deletes the task of `prio` (OS_PRIO_SELF: the caller). Deleting the caller does not
// return. OS_ERR_TASK_NOT_EXIST for a priority without a task.
uint8_t OSTaskDel(uint8_t prio);
// Blocks the calling task for `ticks` ticks of 10 ms (0 returns at once). Not while locked.
void OSTimeDly(uint32_t ticks);
// The firmware's critical section; pairs nest.
void OSSchedLock();
void OSSchedUnlock();

OS_EVENT* OSSemCreate(uint16_t count);  // null when OS_MAX_EVENTS are in use
// Waits for the semaphore; `timeout` in ticks, 0 = forever; `error` gets OS_ERR_NONE or
// OS_ERR_TIMEOUT. Called by tasks only.
void OSSemPend(OS_EVENT* sem, uint32_t timeout, uint8_t* error);
// Signals the semaphore; tasks and host threads may call it.
uint8_t OSSemPost(OS_EVENT* sem);

// ---- host side ----

enum rt_clock_mode { rt_clock_real, rt_clock_virtual };

// Chooses how the clock runs and where the panel's wall clock starts (seconds since the
// epoch; 0 = the PC's current time). Call while the kernel is shut down.
void rt_kernel_configure(rt_clock_mode mode, std::time_t wall_start);
// The hook called on every 1 ms of the clock (the host software timers). It runs on the
// clock thread (real time) or the advancing thread (virtual), outside the scheduling.
void rt_kernel_set_ms_hook(void (*hook)());

// Starts the host firmware thread ("firmware") running `entry`, and the clock. `entry`
// normally calls OSInit, OSTaskCreate and OSStart. Returns 1, or 0 when already running.
int rt_kernel_boot(void (*entry)());
// Stops every task thread and the firmware thread at their next kernel call or sleep,
// waits for them to end and stops the clock. Tasks, semaphores and the lock are
// forgotten; the clock's time carries on at the next boot.
void rt_kernel_shutdown();
bool rt_kernel_running();

// Virtual clock: runs until every firmware thread is blocked.
void rt_kernel_run_until_idle();
// Virtual clock: advances by `ms` milliseconds (the hook once per ms, a kernel tick every
// 10 ms), running the firmware to quiescence at every step.
void rt_kernel_advance_ms(uint32_t ms);
void rt_kernel_advance_ticks(uint32_t ticks);

uint64_t rt_kernel_now_ms();     // clock time since the first boot
uint32_t rt_kernel_tick_count(); // kernel ticks since the first boot
// The panel's local wall-clock time.
void rt_kernel_local_time(std::tm* out);
// Sleeps the calling thread for `ms` of the clock (blocks without yielding the run token
// when a task calls it, as a busy-wait on the panel would). Boot code and the host use it.
void rt_kernel_sleep_ms(uint32_t ms);

// Priority of the calling task, or -1 when the caller is not a task.
int rt_kernel_current_prio();
// True when a task exists at `prio`.
bool rt_kernel_task_exists(uint8_t prio);
