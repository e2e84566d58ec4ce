// Host services the firmware sees as hardware: the pixel sink, the host timers, the touch
// latches, the panel clock, the firmware thread on the kernel clock and the driver call.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

#include "platform/rt_kernel.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_timer.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/lcd.h"

namespace {

TEST(HostDisplay, ConvertsAndStoresCellsBottomUp) {
  struct colour { const char* name; uint16_t rgb565; uint32_t rgb888; };
  const colour colours[] = {
      {"white keeps low bits clear", 0xFFFF, 0xF8FCF8}, {"red", 0xF800, 0xF80000},
      {"green", 0x07E0, 0x00FC00}, {"blue", 0x001F, 0x0000F8}, {"black", 0x0000, 0x000000},
  };
  for (const colour& c : colours) EXPECT_EQ(rgb565_to_rgb888(c.rgb565), c.rgb888) << c.name;

  EXPECT_EQ(host_lcd_put_pixel(0, 0, 0xFFFF), 0) << "no buffer yet";
  ASSERT_EQ(host_display_alloc(lcd_width(), lcd_height()), 1);
  EXPECT_EQ(host_lcd_put_pixel(5, 0, 0xF800), 1);
  EXPECT_EQ(host_lcd_put_pixel(479, 318, 0x001F), 1);
  // 480 and 320 are one past the last column and row; both writes must be refused, since x = 480
  // would otherwise land at the start of the next buffer row.
  EXPECT_EQ(host_lcd_put_pixel(480, 0, 0xFFFF), 0);
  EXPECT_EQ(host_lcd_put_pixel(0, 320, 0xFFFF), 0);
  const uint32_t* pixels = host_display_pixels();
  EXPECT_EQ(pixels[0 * 480 + 5], 0xF80000u) << "row index 0 is buffer row 0, the bottom line";
  EXPECT_EQ(pixels[318 * 480 + 479], 0x0000F8u) << "row index 318 is the second line from the top";
  EXPECT_EQ(pixels[1], 0u);
  const uint32_t frames = host_display_frame_count();
  host_display_present();
  EXPECT_EQ(host_display_frame_count(), frames + 1);
  host_display_free();
  EXPECT_EQ(host_display_pixels(), nullptr);
  EXPECT_EQ(host_display_alloc(0, 320), 0);
}

int calls_a = 0;
int calls_b = 0;
int a_id = 0;
// The stop comes from inside host_timer_tick, so the tick has to cope with an entry being switched
// off while its own callback runs.
void timer_a() { ++calls_a; host_timer_stop(0, a_id); }  // one-shot: stops itself
void timer_b() { ++calls_b; }

// An entry is found by its callback: starting a known one again, even after a stop, gives back its
// id, and a new callback takes the next number. The answer is 0 for a null callback and for
// stopping an id that does not exist.
TEST(HostTimer, CallbacksKeepOneEntryAndRunWhileEnabled) {
  host_timer_clear();
  calls_a = calls_b = 0;
  a_id = host_timer_start(7, 0, timer_a);
  EXPECT_EQ(host_timer_start(8, 0, timer_a), a_id) << "the same callback keeps its entry";
  const int b_id = host_timer_start(0, 0, timer_b);
  EXPECT_EQ(b_id, a_id + 1);
  EXPECT_EQ(host_timer_start(0, 0, nullptr), 0);
  host_timer_tick();
  host_timer_tick();
  // timer_a stopped itself in the first of the two ticks, so it counts 1 against 2 for timer_b.
  EXPECT_EQ(calls_a, 1);
  EXPECT_EQ(calls_b, 2);
  EXPECT_EQ(host_timer_stop(0, 0), 0);
  EXPECT_EQ(host_timer_stop(0, b_id + 100), 0);
  EXPECT_EQ(host_timer_stop(0, b_id), b_id);
  EXPECT_EQ(host_timer_start(0, 0, timer_a), a_id) << "restarted, same id";
  host_timer_tick();
  EXPECT_EQ(calls_a, 2);
  EXPECT_EQ(calls_b, 2);
  host_timer_clear();
  EXPECT_GT(host_timer_start(0, 0, timer_b), b_id) << "ids are never reused";
  host_timer_clear();
}

// Events are latched until touch_poll takes them. A press and a release that arrive together come
// out in two successive polls, so a tap shorter than one cycle still reaches the firmware as a
// press.
TEST(HostTouch, LatchesBecomeOnePressAndOneRelease) {
  struct step { const char* event; uint8_t pressed; int32_t request; };
  struct scenario { const char* name; std::vector<step> steps; };
  const scenario scenarios[] = {
      {"press held over two cycles, then released", {{"down", 1, -1}, {"poll", 1, -1}, {"up", 0, -1}, {"poll", 0, -1}}},
      {"press and release between two cycles", {{"down+up", 1, -1}, {"poll", 0, -1}}},
      {"release without a press stays latched", {{"up", 0, 0}, {"down", 1, -1}, {"poll", 0, -1}}},
  };
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    touch_reset();
    for (const step& st : s.steps) {
      std::string e = st.event;
      if (e == "down" || e == "down+up") host_touch_down(10, 20);
      if (e == "up" || e == "down+up") host_touch_up();
      // Polled once per step whatever the event, so a "poll" step is a cycle without news in which
      // a release still waiting can come out.
      touch_poll();
      EXPECT_EQ(touch_pressed, st.pressed) << e;
      EXPECT_EQ(touch_request, st.request) << e;
    }
  }
  EXPECT_EQ(touch_press_point.x, 10);
  EXPECT_EQ(touch_press_point.y, 20);
  // A key shown pressed is marked released when the touch ends.
  touch_reset();
  host_touch_down(1, 1);
  touch_poll();
  keypad_state = 1;
  host_touch_up();
  touch_poll();
  EXPECT_EQ(keypad_state, 2);
  EXPECT_EQ(host_touch_sample(), 1);
  touch_reset();
}

TEST(HostTouch, CursorArrowHasBlackOutlineAndWhiteBody) {
  lcd_reset();
  touch_press_point.x = 100;
  touch_press_point.y = 50;
  draw_touch_cursor();
  // The front buffer is read column by column, lcd_rows pixels each, with the bottom line first
  // and both coordinates shifted by one: (100, 50) is at 99 * lcd_rows + lcd_rows - 52.
  auto front = [](uint32_t x, uint32_t y) { return lcd_front_buffer[(x - 1) * lcd_rows + (lcd_rows - 1 - y - 1)]; };
  EXPECT_EQ(front(100, 50), 0x0000);   // the tip
  EXPECT_EQ(front(101, 52), 0xFFFF);   // body, row 2
  EXPECT_EQ(front(102, 52), 0x0000);   // outline, row 2
  EXPECT_EQ(front(105, 50), 0x0000) << "untouched pixels stay as they were (black after reset)";
  lcd_reset();
}

TEST(HostClock, FieldsComeFromTheKernelClock) {
  // The expected fields are in UTC; without a fixed zone the hour and the day would depend on the
  // machine running the test.
  setenv("TZ", "UTC", 1);
  tzset();
  rt_kernel_configure(rt_clock_virtual, 1788739199);  // Sunday 2026-09-06 23:59:59 UTC
  struct field { const char* name; int number; int value; };
  const field fields[] = {{"year modulo 100", 1, 26}, {"month", 2, 9}, {"day", 3, 6}, {"hour", 4, 23},
                          {"minute", 5, 59}, {"second", 6, 59}, {"Sunday", 7, 0}, {"no field 0", 0, 0},
                          {"no field 8", 8, 0}};
  for (const field& f : fields) EXPECT_EQ(rtc_get(f.number), f.value) << f.name;
  rt_kernel_advance_ms(1000);  // the clock steps without a boot
  EXPECT_EQ(rtc_get(7), 1) << "Monday after the second";
  EXPECT_EQ(rtc_get(4), 0);
}

std::atomic<int> boots{0};
std::atomic<int> timer_ticks{0};
void count_tick() { timer_ticks.fetch_add(1); }
void firmware_entry() {
  boots.fetch_add(1);
  // Started before the delay, so ticks are counted from the beginning of the boot and not only
  // once the OS runs.
  host_timer_start(0, 0, count_tick);
  delay_ms(20);
  OSInit();
  OSStart();
}

TEST(HostFirmware, RestartBootsAgainAndClearsTimers) {
  rt_kernel_configure(rt_clock_virtual, 1767225600);
  boots = 0;
  timer_ticks = 0;
  EXPECT_EQ(host_firmware_start(), 0) << "no entry set";
  host_set_firmware_entry(firmware_entry);
  ASSERT_EQ(host_firmware_start(), 1);
  EXPECT_EQ(host_firmware_start(), 0) << "already running";
  rt_kernel_advance_ms(50);
  EXPECT_EQ(boots.load(), 1);
  // One tick per millisecond of kernel time, during delay_ms and after OSStart alike.
  EXPECT_EQ(timer_ticks.load(), 50);
  host_firmware_restart();
  // 10 ms is shorter than the entry's delay of 20 ms, so the second boot is still inside delay_ms
  // here, yet its timer has already added 10 to the earlier 50.
  rt_kernel_advance_ms(10);
  EXPECT_EQ(boots.load(), 2);
  EXPECT_EQ(timer_ticks.load(), 60);
  host_firmware_stop();
  rt_kernel_advance_ms(10);
  EXPECT_EQ(timer_ticks.load(), 60) << "timers cleared with the firmware";
  host_set_firmware_entry(nullptr);
}

TEST(HostDriver, MissingLibraryIsNoCall) {
  link_driver_library_set_path("/nonexistent/MelsecFx.so");
  EXPECT_EQ(link_driver_library_load(), 0);
  // With no library loaded the call has to return before it uses any of its four null arguments.
  host_plc_sim_call(nullptr, nullptr, nullptr, nullptr);  // nothing happens
  EXPECT_EQ(link_driver_library_load(), 0) << "tried again, still missing";
  link_driver_library_set_path("");
  EXPECT_EQ(hw_status_hook(), 0);
}

}  // namespace
