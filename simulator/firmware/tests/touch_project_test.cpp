// Touches on a booted project (virtual clock): the press reaches the UI task through the
// host's touch latches, the button writes local memory, screen buttons open a screen and a
// window, the window's close box closes it, and the frames show each page.
#include <gtest/gtest.h>

#include <string>

#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

using Place = fixture::TouchProject::Place;

class TouchProject : public FirmwareTest {
 protected:
  void boot_project() {
    buttons.pack(project);
    boot();
    run_ms(3000 + 320 + 50);  // past the logo and the boot's waits
  }
  // The key click holds the UI task 210 ms: a release and the next press within it would
  // be taken as one touch.
  static void tap(int x, int y) {
    host_touch_down(x, y);
    run_ms(300);
    host_touch_up();
    run_ms(300);
  }
  static void tap(const Place& at) { tap(at.centre_x(), at.centre_y()); }
  static size_t frame_differences(const std::string& golden) {
    std::string kept;
    const size_t n = golden_differences(golden, host_picture(), {}, &kept);
    if (n != 0) ADD_FAILURE() << "frame kept in " << kept;
    return n;
  }

  fixture::TouchProject buttons;
};

TEST_F(TouchProject, ButtonsWriteAndChangeThePage) {
  boot_project();
  ASSERT_EQ(current_screen, 0);
  ASSERT_EQ(part_count, 5);
  EXPECT_EQ(frame_differences("boot_first_screen.png"), 0u) << "buttons without pictures show nothing";

  tap(fixture::TouchProject::set_lb3000);
  EXPECT_EQ(local_memory.bits[3000], 1);

  tap(fixture::TouchProject::to_window_2);
  ASSERT_EQ(window_open, 1);
  EXPECT_EQ(current_window, 2);
  EXPECT_EQ(frame_differences("boot_window.png"), 0u);
  // A press on the base screen beside the window does nothing while it is open.
  local_memory.bits[3000] = 0;
  tap(fixture::TouchProject::set_lb3000);
  EXPECT_EQ(local_memory.bits[3000], 0);

  const Place& box = fixture::TouchProject::window_2_close_box;
  EXPECT_EQ(close_box_rect.x, box.x);
  EXPECT_EQ(close_box_rect.y, box.y);
  EXPECT_EQ(close_box_rect.width, box.width);
  EXPECT_EQ(close_box_rect.height, box.height);
  tap(box);
  EXPECT_EQ(window_open, 0);
  run_ms(100);
  EXPECT_EQ(frame_differences("boot_first_screen.png"), 0u) << "the base screen drawn again";

  tap(fixture::TouchProject::to_screen_1);
  EXPECT_EQ(current_screen, 1);
  EXPECT_EQ(previous_screen, 0);
  EXPECT_EQ(part_count, 2);
  EXPECT_EQ(frame_differences("touch_screen_one.png"), 0u);
}

}  // namespace
