// The firmware's start and its task set (see boot.h).
#include "simulator/firmware/boot.h"

#include <cstdint>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/history_control.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_poly.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_refresh.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/project_files.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

int32_t project_flag = 0;

enum { start_task_period = 200, logo_ms = 3000 };

// The body and argument of each task the firmware creates. The tasks the kernel stand-in
// runs have host threads of their own, so no stack is handed over.
struct TaskSlot {
  uint8_t priority;
  void (*body)(void*);
  uintptr_t argument;
};

static const TaskSlot task_slots[] = {
    {task_ui, ui_task, 0},
    {task_com1, link_task, 1},
    {task_com2, link_task, 2},
    {task_housekeeping, housekeeping_task, 0},
    {task_history_control, history_control_task, 0},
    {task_local_memory, local_memory_refresh_task, 0},
    {task_sys_screen, sys_screen_task, 0},
    {task_sysreg, sysreg_task, 0},
    {task_transfer_state, transfer_state_task, 0},
    {task_alarm, alarm_task, 0},
    {task_idle_a, idle_task_a, 0},
    {task_status_key, status_key_task, 0},
    {task_idle_b, idle_task_b, 0},
    {task_alarm_buzzer, alarm_buzzer_task, 0},
    {task_download_mode, download_mode_task, 0},
};

static void task_create(int32_t priority) {
  for (const TaskSlot& t : task_slots) {
    if (t.priority == priority) {
      // A priority in use keeps its task (the kernel refuses); callers rely on that.
      OSTaskCreate(t.body, reinterpret_cast<void*>(t.argument), nullptr, t.priority);
      return;
    }
  }
}

static void task_delete(int32_t priority) { OSTaskDel(uint8_t(priority)); }

void app_tasks_start() {
  for (int32_t p = task_com1; p <= task_idle_b; ++p) task_create(p);
}

void app_tasks_stop() {
  for (int32_t p = task_com1; p <= task_idle_b; ++p) task_delete(p);
}

void app_task_start(int32_t priority) {
  if (priority >= task_com1 && priority <= task_idle_b) task_create(priority);
}

void app_task_stop(int32_t priority) { task_delete(priority); }

static const uint8_t popup_group[] = {task_idle_b, task_status_key, task_alarm, task_sysreg, task_local_memory};

void popup_tasks_stop() {
  keypad_count = 0;
  keypad_value = 0.0;
  for (uint8_t p : popup_group) task_delete(p);
}

void popup_tasks_start() {
  for (uint8_t p : popup_group) task_create(p);
}

void all_tasks_stop() {
  hw_hook();
  static const uint8_t first[] = {20, 21, 22, 24, 25, 26, 1, task_ui, task_com1, task_com2};
  for (uint8_t p : first) task_delete(p);
  for (int32_t p = task_history_control; p <= task_alarm_buzzer; ++p) task_delete(p);
  hw_hook();
}

void touch_state_reset() {
  touch_pressed = 0;
  touch_request = 0;
  press_cycles = 0;
  keypad_state = 0;
  download_state = 0;
  transfer_state = 0;
  status_key_first_cycle = 1;
  screen_limit = project_max_screens;
}

void draw_builtin_logo(int32_t x, int32_t y, int32_t size) {
  const int32_t u = size / 8;
  static const int8_t petals[17][2] = {{4, 0}, {3, 2}, {4, 4}, {2, 3}, {0, 4}, {2, 5}, {4, 4}, {3, 6}, {4, 8},
                                       {5, 6}, {4, 4}, {6, 5}, {8, 4}, {6, 3}, {4, 4}, {5, 2}, {4, 0}};
  PolyVertex points[17];
  for (int i = 0; i < 17; ++i) points[i] = {x + petals[i][0] * u, y + petals[i][1] * u};
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, 0xFFFFFF, lcd_owner_overlay);
  poly_fill(points, 17, 0xF800);
  lcd_draw_line(lcd_columns - 1, 0, lcd_columns - 1, lcd_rows - 1, 0, lcd_owner_overlay);
  std::memcpy(lcd_front_buffer, lcd_back_buffer, sizeof lcd_front_buffer);
}

// The first screen: the start screen of the system parameters, or 0 when it is not below
// the screen count.
static void first_screen_open() {
  uint8_t first = system_params.start_screen;
  if (first >= screen_count) first = 0;
  current_screen = first;
  previous_screen = first;
  part_count = page_part_count[first];
  // A project of 100 screens opens too: its screens are 0 .. 99.
  if (screen_count >= 1 && screen_count <= screen_limit) screen_page_load(current_screen, 0);
}

int32_t boot_init() {
  hw_status_hook();
  for (int i = 0; i < 5; ++i) hw_hook();
  OSInit();
  part_lookup_install();
  blink_clock_reset();
  font_load();
  hw_hook();
  touch_state_reset();
  // A start waits the alarm task's 16 s again before the first scan and the first sample.
  alarm_startup_count_a = alarm_startup_count_b = 0;
  hw_hook();
  for (int i = 0; i < 5; ++i) hw_hook();
  // The safe-mode key is read here on a panel; the simulator's hook never reports it.
  hw_hook();
  hw_hook();
  if (font_present() == 0) {
    delay_ms(200);
    hw_hook();
    no_project_screen();
    lcd_flush_to_host();
    return 0;
  }
  if (project_check() == 1) {
    start_picture_show(system_params.start_picture_screen);
    lcd_flush_to_host();
    delay_ms(uint32_t(system_params.start_picture_seconds) * 1000);
  } else {
    if (portrait_mode == 1) {
      draw_builtin_logo(80, 160, 160);
    } else {
      draw_builtin_logo(187, 107, 106);
    }
    lcd_flush_to_host();
    delay_ms(logo_ms);
  }
  project_files_load();
  window_open = 0;
  sys_requests_clear();
  delay_ms(20);
  first_screen_open();
  link_tasks_prepare();
  host_serial_open();
  hw_hook();
  delay_ms(200);
  hw_hook();
  for (LinkRecord* link : {&com1_link, &com2_link}) {
    link->link_failed = 0;
    link->init_request = 1;
    link->start_marker = 1;
  }
  download_state = 0;
  // The history control task writes every control item back on its third pass.
  control_writeback_all_pending = 1;
  delay_ms(100);
  return 1;
}

void start_task(void* /*argument*/) {
  if (project_flag == 1) {
    for (int32_t p = task_ui; p <= task_alarm_buzzer; ++p) task_create(p);
  } else {
    task_create(task_download_mode);
    task_create(task_transfer_state);
    task_create(task_status_key);
  }
  for (;;) OSTimeDly(start_task_period);
}

void kernel_start(int32_t project) {
  OSInit();
  project_flag = project;
  OSTaskCreate(start_task, nullptr, nullptr, task_start);
  OSStart();
}

void firmware_main() {
  hw_hook();
  const int32_t project = boot_init();
  for (int i = 0; i < 3; ++i) hw_hook();
  kernel_start(project);
}
