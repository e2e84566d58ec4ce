// The small periodic tasks of the task set (see boot.h for their priorities and periods):
// housekeeping (download states, screen saver), transfer states, alarm scan counters,
// the status key, the alarm buzzer, the download-mode task, the idle tasks, and the
// system registers with the data transfers.
#pragma once
#include <cstdint>

// Download state: 1, 3, 4, 5 and 10 come from the panel's download receiver (none in the
// simulator); 2, 11, 100 and 255 are set by the tasks here.
extern uint8_t download_state;
// Transfer state: 1, 2, 5, 6 and 7 come from the panel's transfer hardware (none in the
// simulator); 4 and 2000 are set by transfer_state_task.
extern int32_t transfer_state;
// Set only by the panel's transfer hardware.
extern uint8_t transfer_flag;
extern uint8_t transfer_flag_2;
// Counted by the alarm task: 0 at start, then up to 20, then 21 and 20 in turn.
extern uint8_t alarm_startup_count_a;
extern uint8_t alarm_startup_count_b;
// 1 until the status key task has run its first cycle.
extern uint8_t status_key_first_cycle;

void housekeeping_task(void* argument);
void sysreg_task(void* argument);
void transfer_state_task(void* argument);
void alarm_task(void* argument);
void status_key_task(void* argument);
void alarm_buzzer_task(void* argument);
void download_mode_task(void* argument);
void idle_task_a(void* argument);
void idle_task_b(void* argument);
// The COM task of link 1 or 2 (`argument`): com1_link_task or com2_link_task.
void link_task(void* argument);
// Before the COM tasks first run (the boot): both links' framing and supervision back to
// their start, and the host serial exchange bound to COM1's send report and receive
// handler.
void link_tasks_prepare();

// One cycle of a task without its wait, for tests.
void housekeeping_cycle();
// Counts the start-up cycles; with bit or analog alarms on, scans them when counter A is
// 20 (the 20th cycle, then every second one).
void alarm_cycle();
// A held hardware key (hw_status_hook 1) clicks in its third cycle in a row.
void status_key_cycle();
// Beeps while an alarm is active and the alarm sound is on, or while LB4025 is 1.
void alarm_buzzer_cycle();
void transfer_state_cycle();
// The system bits, the system words, then the data transfers when there are any.
void sysreg_cycle();
