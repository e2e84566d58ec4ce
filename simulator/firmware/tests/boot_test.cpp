// The firmware booted on the virtual clock: logo or start picture, the first screen, the
// two task sets, the task groups, the UI task's screen changes and screen saver, and the
// system-screen task's requests and presenting.
#include "simulator/firmware/boot.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/rt_kernel.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/fixture/rle_pictures.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/ui_task.h"

namespace {

const std::set<int> full_set = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::set<int> download_set = {0, 10, 13, 16};
// The boot's waits after the logo or start picture: 20 + 200 + 100 ms.
const uint32_t boot_tail_ms = 320;

// The fixture's screen project (two screens, two windows) on the virtual clock.
class Boot : public FirmwareTest {
 protected:
  void pack() { screens.pack(project); }
  // Boots and runs past the logo to the running task set.
  void boot_to_first_screen() {
    pack();
    boot();
    run_ms(3000 + boot_tail_ms + 50);
  }
  static size_t frame_differences(const std::string& golden, image_area ignore = {}) {
    std::string kept;
    const size_t n = golden_differences(golden, host_picture(), ignore, &kept);
    if (n != 0) ADD_FAILURE() << "frame kept in " << kept;
    return n;
  }

  fixture::ScreenProject screens;
  fixture::SystemPara& para = screens.para;
  fixture::PageImage& pages = screens.pages;
};

TEST_F(Boot, TheLogoForThreeSecondsThenTheFirstScreen) {
  pack();
  boot();
  EXPECT_EQ(frame_differences("boot_logo.png"), 0u);
  EXPECT_TRUE(tasks_running().empty()) << "the kernel starts after the boot";
  run_ms(2900);
  EXPECT_TRUE(tasks_running().empty());
  run_ms(100 + boot_tail_ms + 50);
  EXPECT_EQ(tasks_running(), full_set);
  EXPECT_EQ(project_flag, 1);
  EXPECT_EQ(current_screen, 0);
  EXPECT_EQ(part_count, 2);
  EXPECT_EQ(frame_differences("boot_first_screen.png"), 0u);
}

TEST_F(Boot, TheStartPictureForItsSeconds) {
  para.start_picture = 1;
  para.start_picture_screen = 1;
  para.start_picture_seconds = 2;
  pack();
  boot();
  EXPECT_EQ(frame_differences("boot_start_picture.png"), 0u);
  run_ms(1900);
  EXPECT_TRUE(tasks_running().empty());
  run_ms(100 + boot_tail_ms + 50);
  EXPECT_EQ(tasks_running(), full_set);
  EXPECT_EQ(frame_differences("boot_first_screen.png"), 0u);
}

TEST_F(Boot, WithoutAFontTheNoProjectScreenAndTheDownloadSet) {
  pack();
  project.remove("ziku.xbin");
  boot();
  run_ms(250);
  EXPECT_EQ(project_flag, 0);
  EXPECT_EQ(tasks_running(), download_set);
  EXPECT_EQ(frame_differences("screen_no_project.png", image_area{0, 0, 480, 80}), 0u);
}

TEST_F(Boot, FirstScreenNumbers) {
  struct Case {
    const char* name;
    uint8_t start_screen;
    int page_count;  // byte 0 of the page image (-1: the pages held)
    uint8_t opened;
    uint8_t parts;
  };
  const Case cases[] = {
      {"the start screen", 1, -1, 1, 2},
      {"a start screen equal to the count opens 0", 4, -1, 0, 2},
      {"no screens: nothing opens, the tasks run", 0, 0, 0, 0},
      {"255 screens means none", 0, 255, 0, 0},
      {"120 screens count as 100 and open", 1, 120, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_firmware_stop();
    runtime_tables_reset();
    fixture::reset_project_tables();
    para.start_screen = c.start_screen;
    pages.count = c.page_count;
    boot_to_first_screen();
    EXPECT_EQ(tasks_running(), full_set);
    EXPECT_EQ(current_screen, c.opened);
    EXPECT_EQ(part_count, c.parts);
  }
}

TEST_F(Boot, ScreenAndWindowChanges) {
  boot_to_first_screen();
  screen_change_request(2);
  run_ms(100);
  EXPECT_EQ(window_open, 1);
  EXPECT_EQ(current_window, 2);
  EXPECT_EQ(part_count, 3);
  EXPECT_EQ(window_rect.x, 140);
  EXPECT_EQ(window_rect.y, 84);
  EXPECT_EQ(window_rect.width, 200);
  EXPECT_EQ(window_rect.height, 126);
  EXPECT_EQ(tasks_running(), full_set) << "the application tasks run again";
  EXPECT_EQ(frame_differences("boot_window.png"), 0u);

  // A second window while one is open is ignored; so are the open window and numbers
  // beyond the project.
  screen_change_request(3);
  run_ms(100);
  EXPECT_EQ(current_window, 2);
  for (int n : {2, 4, 200}) {
    screen_change_request(n);
    EXPECT_EQ(screen_change_pending, 0) << n;
  }

  // A screen closes the window; its parts poll no PLC address, so the poll-list builder
  // takes a pending communication-error box away.
  sys_requests[sys_request_comm_error] = 1;
  sys_requests[12] = 1;
  screen_change_request(1);
  run_ms(100);
  EXPECT_EQ(current_screen, 1);
  EXPECT_EQ(window_open, 0);
  EXPECT_EQ(part_count, 2);
  EXPECT_EQ(sys_requests[sys_request_comm_error], 0);
  EXPECT_EQ(sys_requests[12], 0) << "a screen change clears the other requests";
  screen_change_request(1);
  EXPECT_EQ(screen_change_pending, 0) << "the screen already open";
}

TEST_F(Boot, ThePressPointIsClamped) {
  boot_to_first_screen();
  struct Case {
    int32_t x, y, taken_x, taken_y;
  };
  const Case cases[] = {{-3, 400, 0, 320}, {480, 320, 480, 320}, {100, 50, 100, 50}, {500, -1, 480, 0}};
  for (const Case& c : cases) {
    host_touch_down(c.x, c.y);
    run_ms(100);
    host_touch_up();
    run_ms(100);
    EXPECT_EQ(touch_point.x, c.taken_x) << c.x << "," << c.y;
    EXPECT_EQ(touch_point.y, c.taken_y) << c.x << "," << c.y;
  }
  EXPECT_EQ(touch_seen, 0) << "the housekeeping task took it";
}

TEST_F(Boot, TheScreenSaverAfterItsMinutes) {
  struct Case {
    const char* name;
    uint8_t mode;
  };
  for (const Case& c : {Case{"back-light off", 0}, Case{"saver screen", 1}}) {
    SCOPED_TRACE(c.name);
    host_firmware_stop();
    runtime_tables_reset();
    fixture::reset_project_tables();
    para.saver_minutes = 1;
    para.saver_mode = c.mode;
    para.saver_screen = 1;
    boot_to_first_screen();
    // Sixty seconds without a press are not enough; the sixty-first second starts it.
    run_ms(59000);
    EXPECT_EQ(saver_active, 0);
    run_ms(2500);
    EXPECT_EQ(saver_active, 1);
    EXPECT_EQ(current_screen, c.mode == 1 ? 1 : 0);
    // A press ends it and goes back to the screen shown before.
    host_touch_down(200, 200);
    run_ms(100);
    host_touch_up();
    run_ms(200);
    EXPECT_EQ(saver_active, 0);
    EXPECT_EQ(current_screen, 0);
    EXPECT_LE(saver_idle_seconds, 1);
  }
}

// Task-group operations run from a task of their own over the running set.
std::vector<std::set<int>> group_states;
void group_probe(void*) {
  group_states.push_back(tasks_running());
  popup_tasks_stop();
  group_states.push_back(tasks_running());
  popup_tasks_start();
  group_states.push_back(tasks_running());
  app_tasks_stop();
  app_task_start(5);
  app_task_start(2);
  group_states.push_back(tasks_running());
  app_tasks_start();
  group_states.push_back(tasks_running());
  for (;;) OSTimeDly(100);
}
void group_probe_start(void*) {
  OSTaskCreate(group_probe, nullptr, nullptr, 30);
  for (;;) OSTimeDly(100);
}

TEST_F(Boot, TaskGroups) {
  pack();
  load(project);
  // The full set started as the start task does, with a probe below it that runs the
  // group operations once the set waits.
  host_set_firmware_entry([] {
    OSInit();
    project_flag = 1;
    OSTaskCreate(start_task, nullptr, nullptr, task_start);
    OSTaskCreate(group_probe_start, nullptr, nullptr, 29);
    OSStart();
  });
  group_states.clear();
  ASSERT_EQ(host_firmware_start(), 1);
  run_ms(50);
  ASSERT_EQ(group_states.size(), 5u);
  std::set<int> with_probe = full_set;
  with_probe.insert({29, 30});
  EXPECT_EQ(group_states[0], with_probe);
  std::set<int> popups_gone = with_probe;
  for (int p : {7, 9, 11, 13, 14}) popups_gone.erase(p);
  EXPECT_EQ(group_states[1], popups_gone);
  EXPECT_EQ(group_states[2], with_probe);
  EXPECT_EQ(group_states[3], (std::set<int>{0, 2, 5, 15, 29, 30})) << "app_task_start (2) creates nothing";
  EXPECT_EQ(group_states[4], with_probe);
}

TEST_F(Boot, SystemScreenRequests) {
  boot_to_first_screen();
  const uint32_t frames = host_display_frame_count();
  run_ms(500);
  EXPECT_EQ(host_display_frame_count(), frames) << "nothing drawn, nothing presented";

  // A flag holding 2 is not served; 30 redraws the base screen and raises 31.
  sys_requests[sys_request_refresh_screen] = 0;
  sys_requests[sys_request_redraw_screen] = 2;
  run_ms(200);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 2);
  EXPECT_EQ(host_display_frame_count(), frames);
  sys_requests[sys_request_redraw_screen] = 1;
  run_ms(200);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 0);
  EXPECT_EQ(sys_requests[sys_request_refresh_screen], 1);
  EXPECT_GT(host_display_frame_count(), frames);
  EXPECT_EQ(frame_differences("boot_first_screen.png"), 0u);

  // With a window open, 30 also redraws the window (32 raises 33, clears 31).
  screen_change_request(2);
  run_ms(100);
  sys_requests[sys_request_redraw_screen] = 1;
  run_ms(200);
  EXPECT_EQ(sys_requests[sys_request_redraw_window], 0);
  EXPECT_EQ(sys_requests[sys_request_refresh_window], 1);
  EXPECT_EQ(sys_requests[sys_request_refresh_screen], 0);
  EXPECT_EQ(frame_differences("boot_window.png"), 0u);

  // Request 5 opens the screen-saver screen and remembers the window.
  system_params.saver_screen = 1;
  sys_requests[sys_request_pending_screen] = 1;
  run_ms(200);
  EXPECT_EQ(current_screen, 1);
  EXPECT_EQ(window_open, 0);
  EXPECT_EQ(saver_return_screen, 0);
  EXPECT_EQ(saver_return_window, 2);
  EXPECT_EQ(saver_return_window_open, 1);
  EXPECT_EQ(sys_requests[sys_request_refresh_window], 0);
}

TEST_F(Boot, TheCursorIsDrawnOverThePresentedFrame) {
  para.show_cursor = 1;
  boot_to_first_screen();
  host_touch_down(300, 200);
  run_ms(100);
  host_touch_up();
  sys_requests[sys_request_redraw_screen] = 1;
  run_ms(200);
  const rgb_image shown = host_picture();
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &shown.rgb[(size_t(y) * 480 + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  // The arrow's tip is black at the press point, its body white ten rows below; the
  // host shows panel point (x, y) at (x - 1, y + 1).
  EXPECT_EQ(pixel(299, 201), 0u);
  EXPECT_EQ(pixel(300, 211), 0xF8FCF8u) << "the white body";
}

}  // namespace
