// The panel runtime in the firmware tests (see runtime_support.h).
#include "simulator/firmware/tests/runtime_support.h"

#include <cstring>
#include <filesystem>

#include "platform/rt_kernel.h"
#include "simulator/firmware/boot.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/status_screens.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"
#include "simulator/firmware/tests/png_support.h"

// Gives the firmware tests a known starting state and runs the firmware under them. The reset
// function puts the runtime's globals back by hand, since they outlive a test, and both fixtures
// call it before and after each test. FirmwareTest sets the clock, entry, serial device and
// display first; boot() then loads the project, starts the firmware and runs it until idle, and
// later time passes through run_ms(). zero() clears by sizeof, so it must be given the table
// itself, not a pointer to it, and a type for which all-zero bytes are a valid value.
template <typename T>
static void zero(T& value) {
  std::memset(static_cast<void*>(&value), 0, sizeof value);
}

void runtime_tables_reset() {
  zero(part_table);
  part_count = current_screen = current_window = window_open = 0;
  page_loaded = 0;
  zero(sys_requests);
  zero(momentary_releases);
  momentary_release_count = 0;
  popup_kind = 0;
  touch_point = {0, 0};
  press_cycles = 0;
  touch_seen = 0;
  zero(touch_raw_sample);
  touch_raw_valid = 0;
  saver_idle_seconds = saver_active = 0;
  screen_change_pending = screen_change_target = previous_screen = 0;
  saver_return_screen = saver_return_window = saver_return_window_open = 0;
  poll_lists_reset();
  comm_error_active = 0;
  download_state = 0;
  transfer_state = 0;
  alarm_startup_count_a = alarm_startup_count_b = 0;
  // Starts at 1, unlike the flags around it, so clearing this block as one piece of zeros would
  // change the reset state.
  status_key_first_cycle = 1;
  window_rect = {0, 0, 0, 0};
  close_box_rect = {0, 0, 0, 0};
  zero(background_picture);
  zero(screen_part_pictures);
  zero(window_part_pictures);
  zero(device_text);
  project_flag = 0;
  touch_hold_wait_end();
  page_changed = backlight_off = 0;
  screen_writeback_pending = 0;
  screen_writeback_delay = 0;
  keypad_request = KeypadRequest{};
  keypad_id = 0;
  keypad_max = keypad_min = keypad_value = 0.0;
  zero(keypad_text);
  keypad_count = 0;
  keypad_key = keypad_decimals = 0;
  zero(keypad_entry_line);
  keypad_pending_button = 0;
  zero(setting_values);
  touch_reset();
  lcd_reset();
}

PartEntry& test_part_add(int32_t i, uint8_t kind, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int states) {
  PartEntry& p = part_table[i];
  p = PartEntry{};
  p.kind = kind;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  p.redraw = 1;
  for (int k = 0; k < 10; ++k) p.last[k] = 1.0;
  // Offsets are in bytes and the store is in 16-bit cells, hence the halving below: a 4 x 3 part
  // with two states takes 48 bytes, 24 cells, the first twelve 0x0100 and the rest 0x0200.
  p.picture_offset = screen_pictures_filled;
  p.picture_size = uint32_t(w) * h * 2 * uint32_t(states);
  for (uint32_t c = 0; c < p.picture_size / 2; ++c) {
    screen_part_pictures[p.picture_offset / 2 + c] = uint16_t(0x100 * (1 + c / (uint32_t(w) * h)));
  }
  screen_pictures_filled += p.picture_size;
  // Keeps the highest index plus one, so parts can be added in any order: part 4 and then part 1
  // leave a count of 5, gaps included.
  page_part_count[0] = uint8_t(i + 1 > page_part_count[0] ? i + 1 : page_part_count[0]);
  part_count = page_part_count[0];
  return p;
}

void PartTableTest::SetUp() {
  fixture::reset_project_tables();
  runtime_tables_reset();
  // runtime_tables_reset() leaves this fill mark alone, so it is cleared here and the first part
  // added gets offset 0.
  screen_pictures_filled = 0;
  screen_count = 3;
  screen_table[0] = ScreenRecord{};
  screen_table[0].width = 480;
  screen_table[0].height = 320;
  for (uint32_t i = 0; i < lcd_cells; ++i) background_picture[i] = background;
  system_params.current_level = 1;
}

void PartTableTest::TearDown() {
  fixture::reset_project_tables();
  runtime_tables_reset();
  screen_pictures_filled = 0;
}

std::set<int> tasks_running() {
  std::set<int> running;
  for (int p = 0; p <= OS_LOWEST_PRIO; ++p) {
    if (rt_kernel_task_exists(uint8_t(p))) running.insert(p);
  }
  return running;
}

void FirmwareTest::SetUp() {
  ProjectTest::SetUp();
  runtime_tables_reset();
  rt_kernel_configure(rt_clock_virtual, 1767225600);  // 2026-01-01 00:00:00
  host_set_firmware_entry(firmware_main);
  // The boot opens the online link; no test talks to a real port.
  host_serial_set_device(flash.dir() / "no-serial-port");
  ASSERT_EQ(host_display_alloc(lcd_columns, lcd_rows), 1);
}

void FirmwareTest::TearDown() {
  // The firmware stops first, before the display and the tables it works on are taken away.
  host_firmware_stop();
  host_set_firmware_entry(nullptr);
  host_serial_set_device("");
  host_display_free();
  runtime_tables_reset();
}

void FirmwareTest::boot() {
  load(project);
  // A failed ASSERT returns from boot() only; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_EQ(host_firmware_start(), 1);
  rt_kernel_run_until_idle();
}

void FirmwareTest::run_ms(uint32_t ms) { rt_kernel_advance_ms(ms); }

void FirmwareTest::put_retained_local(const std::string& image) {
  const std::filesystem::path file = flash.flash_file("powerofflblw.dat");
  std::filesystem::create_directories(file.parent_path());
  kv::test::WriteFile(file, image);
}

int table_row_text_pixels(int x, int y, int width, int height, int rows, int row) {
  const rgb_image frame = host_picture();
  // The colour goes through RGB565 and back because the display's pixels lose their low bits that
  // way; the unconverted 24-bit value might match nothing.
  const uint32_t red = rgb565_to_rgb888(colour_to_rgb565(fixture::RecordingProject::text_colour));
  // Integer division: 100 pixels in 3 rows give 33 each, and the last line belongs to no row.
  const int row_height = height / rows;
  int count = 0;
  for (int v = y + row * row_height; v < y + (row + 1) * row_height; ++v) {
    for (int u = x; u < x + width; ++u) {
      const uint8_t* px = frame.rgb.data() + (size_t(v) * size_t(frame.width) + size_t(u)) * 3;
      count += (uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]) == red;
    }
  }
  return count;
}
