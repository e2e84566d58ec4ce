// Touch calibration and the message screens (see calibration.h).
#include "simulator/firmware/calibration.h"

#include "platform/rt_kernel.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/status_screens.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

// Runs the three-cross touch calibration and draws its screens and outcome messages. Drawing is
// decoupled from touch: calibration_open and calib_touch_step only set entries in sys_requests,
// and the drawing functions read calib_targets when a request is served. The third press sets
// calib_complete, which hands control to calib_check_step; that waits, asks the hardware, shows
// the result and gives the screen back to the project.
CalibPoint calib_targets[3];
CalibPoint calib_samples[3];
uint8_t calib_step = 0;
uint8_t calib_complete = 0;
uint8_t calib_delay = 0;

namespace {

// Colours carry red in the low byte and blue in the high one.
constexpr uint32_t colour_black = 0x000000, colour_white = 0xFFFFFF, colour_red = 0x0000FF, colour_blue = 0xFF0000;
constexpr int32_t owner = lcd_owner_system;
constexpr int32_t cross_size = 40;
constexpr int32_t message_ticks = 600;

const char* by_language(const char* chinese, const char* english) {
  return system_params.ui_language == 0 ? chinese : english;
}

// The English text is the same for every cross, so callers pass only the Chinese one.
void label(int32_t x, int32_t y, uint32_t colour, const char* chinese) {
  lcd_draw_text(x, y, 1, 1, colour, gbk_text(by_language(chinese, "Touch Cross Center ")), owner);
}

void message_box(const char* chinese, const char* english) {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, colour_blue, owner);
  lcd_draw_shaded_frame(90, 100, 300, 80, 8, 8, colour_white, owner);
  // This call takes two corners while the frame above takes width and height: 90 + 300 = 390 and
  // 100 + 80 = 180.
  lcd_fill_rect(90, 100, 390, 180, colour_black, owner);
  lcd_draw_text(60, 120, 1, 2, colour_white, gbk_text(by_language(chinese, english)), owner);
}

}  // namespace

void draw_cross_marker(int32_t x, int32_t y, int32_t size, uint32_t colour) {
  lcd_draw_line(x - size / 2, y, x + size / 2, y, colour, owner);
  lcd_draw_line(x, y - size / 2, x, y + size / 2, colour, owner);
}

void calibration_open() {
  popup_kind = popup_calibration;
  // Clearing comes before the start request, which it would otherwise wipe out.
  sys_requests_clear();
  sys_requests[sys_request_calib_start] = 1;
  calib_step = 0;
}

void calib_screen_start() {
  lcd_fill_rect(0, 0, lcd_columns, lcd_rows, colour_white, owner);
  // The first cross is drawn from literals because calib_targets is not filled until the first
  // press; both places must keep (30, 60).
  draw_cross_marker(30, 60, cross_size, colour_black);
  lcd_draw_text(300, 20, 1, 1, colour_blue, gbk_text(by_language("触摸屏校准", "Touch screen calibration")), owner);
  label(90, 60, colour_red, "触摸十字中心");
}

void calib_cross2_show() {
  const CalibPoint a = calib_targets[0], b = calib_targets[1];
  // The old cross and label are erased by drawing them again in white, so position and text must
  // match the first drawing: a.x + 60 = 90 is where calib_screen_start put the label.
  draw_cross_marker(a.x, a.y, cross_size, colour_white);
  draw_cross_marker(b.x, b.y, cross_size, colour_black);
  label(a.x + 60, a.y, colour_white, "触摸十字中心 ");
  label(b.x, b.y - 50, colour_red, "触摸十字中心 ");
}

void calib_cross3_show() {
  const CalibPoint b = calib_targets[1], c = calib_targets[2];
  draw_cross_marker(b.x, b.y, cross_size, colour_white);
  draw_cross_marker(c.x, c.y, cross_size, colour_black);
  label(b.x, b.y - 50, colour_white, "触摸十字中心");
  label(c.x - 200, c.y, colour_red, "触摸十字中心");
}

void calib_cross3_mark() { draw_cross_marker(calib_targets[2].x, calib_targets[2].y, cross_size, colour_red); }

void calib_touch_step() {
  ++calib_step;
  // The reading belongs to the cross that was on screen before this press, hence sample 0 at step
  // 1.
  const CalibPoint sample = {touch_raw_sample[0], touch_raw_sample[1]};
  switch (calib_step) {
    case 1:
      // Targets are stored before the request is raised, because calib_cross2_show takes both
      // positions from them.
      calib_targets[0] = {30, 60};
      calib_targets[1] = {240, 260};
      calib_samples[0] = sample;
      sys_requests[1] = 1;
      break;
    case 2:
      calib_samples[1] = sample;
      calib_targets[2] = {420, 60};
      sys_requests[2] = 1;
      break;
    case 3:
      calib_samples[2] = sample;
      sys_requests[3] = 1;
      calib_complete = 1;
      break;
    default: break;  // further presses change nothing
  }
}

void calib_check_step() {
  if (calib_complete != 1) return;
  // Six calls raise calib_delay from 0 to 6 and the seventh goes on, leaving time for the red
  // third cross to be drawn.
  if (calib_delay <= 5) {
    ++calib_delay;
    return;
  }
  if (hw_status_hook() != 0) {
    // Saving has to precede loading, or the reload would bring back the previous calibration.
    touch_calibration_save();
    touch_calibration_load();
    // Without this the next cycle would run the check again.
    calib_complete = calib_delay = 0;
    sys_message_show(5);
  } else {
    calib_complete = calib_delay = 0;
    touch_calibration_load();
    sys_message_show(6);
  }
  // Blocks the calling task. popup_kind is still popup_calibration meanwhile, so the calibration
  // keeps the touch until the message has been shown.
  OSTimeDly(message_ticks);
  popup_kind = 0;
  sys_requests[sys_request_redraw_screen] = 1;
  // The message covered the whole display, so an open window must be redrawn as well as the
  // screen.
  if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
}

void sys_message_show(int32_t n) {
  switch (n) {
    case 4: comm_error_screen_draw(); break;
    case 5: message_box("          触摸校正正确!", "          Touch is OK!"); break;
    case 6: message_box("        触摸校正错误!", "        Touch is not correct!"); break;
    default: break;
  }
}
