// The firmware's start: the entry the host's firmware thread runs, the boot (project check,
// start picture or logo, project files, first screen, serial link), the start task that
// creates the task set on the kernel, and the operations that stop and start groups of
// tasks when screens, keypads and downloads take over.
//
// Task set, one task per priority (a lower number runs first), periods in 10 ms ticks:
//    0 start task        200   both      9 system registers   60   project
//    2 UI task            10   project  10 transfer states   500   both
//    3 COM1 task    link cycle project  11 alarm scan         80   project
//    4 COM2 task    link cycle project  12 idle               20   project
//    5 housekeeping       10   project  13 status key        100   both
//    6 history control    30   project  14 idle               20   project
//    7 local memory       30   project  15 alarm buzzer      100   project
//    8 system screens     15   project  16 download mode     100   no project
// The application tasks are priorities 3..14; the pop-up group is 7, 9, 11, 13 and 14.
#pragma once
#include <cstdint>

enum : uint8_t {
  task_start = 0,
  task_ui = 2,
  task_com1 = 3,
  task_com2 = 4,
  task_housekeeping = 5,
  task_history_control = 6,
  task_local_memory = 7,
  task_sys_screen = 8,
  task_sysreg = 9,
  task_transfer_state = 10,
  task_alarm = 11,
  task_idle_a = 12,
  task_status_key = 13,
  task_idle_b = 14,
  task_alarm_buzzer = 15,
  task_download_mode = 16,
};

// 1 when the boot found a project (the full task set), 0 in download mode.
extern int32_t project_flag;

// The host's firmware entry: the boot, then the kernel; never returns.
void firmware_main();
// Boots the panel; returns 1 when a project runs, 0 without one (the no-project screen is
// then shown).
int32_t boot_init();
// Starts the kernel with the start task; never returns.
[[noreturn]] void kernel_start(int32_t project);
// Creates the task set of the project flag, then waits.
void start_task(void* argument);

// The application tasks 3..14, created or deleted in rising order.
void app_tasks_start();
void app_tasks_stop();
// One application task (3..14; other priorities do nothing).
void app_task_start(int32_t priority);
void app_task_stop(int32_t priority);
// Deletes the tasks 14, 13, 11, 9 and 7 before a keypad or built-in screen opens (the
// keypad's typed count and value back to 0), and creates them again in that order when it
// closes.
void popup_tasks_stop();
void popup_tasks_start();
// Deletes every task but priorities 5 and 16 (the download's own). A task of priorities
// 6..15 that calls it ends itself there.
void all_tasks_stop();

// Back to the touch state of a fresh start: no press, no key shown, no download or
// transfer state, the status key's first cycle to come, 100 screens at most.
void touch_state_reset();

// The built-in logo: four red petals on white around (x + size / 2, y + size / 2), drawn
// into the back buffer and copied to the front buffer.
void draw_builtin_logo(int32_t x, int32_t y, int32_t size);
