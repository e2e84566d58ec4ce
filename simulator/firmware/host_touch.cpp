// Touch latches and the pointer arrow (see host_touch.h).
#include "simulator/firmware/host_touch.h"

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/retained_files.h"

// Turns mouse presses and releases into touch state that the UI reads once per cycle. The host
// functions only store the point and set latches; touch_poll moves touch_active between 0 and 1
// and clears both latches when it takes the release. A click that goes down and up between two
// polls still counts as pressed for one cycle: the first poll reports the press, the second the
// release.
volatile TouchPoint touch_press_point = {0, 0};
volatile uint8_t touch_down_latch = 0;
volatile uint8_t touch_up_latch = 0;
volatile uint16_t touch_active = 0;
volatile uint8_t touch_pressed = 0;
volatile int32_t touch_request = 0;
volatile uint8_t keypad_state = 0;

void host_touch_down(int32_t x, int32_t y) {
  touch_press_point.x = x;
  touch_press_point.y = y;
  // The PC's touch controller reads the press point itself, so a calibration can finish.
  touch_calibration.raw[0] = uint16_t(y < 0 ? 0 : y);
  // The axes are crossed, raw[0] holds y and raw[1] x; without the clamp -1 would become 65535.
  touch_calibration.raw[1] = uint16_t(x < 0 ? 0 : x);
  touch_down_latch = 1;
}

void host_touch_drag(int32_t x, int32_t y) {
  if (touch_down_latch == 0 || touch_up_latch != 0) return;  // not pressed
  touch_press_point.x = x;
  touch_press_point.y = y;
}

void host_touch_up() { touch_up_latch = 1; }

void touch_poll() {
  if (touch_down_latch) {
    // Clearing the latches here falls through to the release step below, in the same call.
    if (touch_up_latch && touch_active == 1) {
      touch_down_latch = 0;
      touch_up_latch = 0;
    } else if (touch_active == 0) {
      touch_active = 1;
      touch_pressed = 1;
      touch_request = -1;
      lcd_back_dirty = 1;
      return;
    } else {
      return;  // still held
    }
  }
  if (touch_active == 1) {
    touch_active = 0;
    // Only a key still shown pressed goes to 2; handlers that already reset the state to 0 get no
    // release.
    if (keypad_state == 1) keypad_state = 2;
    touch_pressed = 0;
  }
}

int host_touch_sample() { return 1; }

// The arrow, 21 rows of 16 pixels: per row the black outline plane, then the white body
// plane, most significant bit leftmost.
static const uint16_t touch_cursor_rows[21][2] = {
    {0x8000, 0x0000}, {0xC000, 0x0000}, {0xA000, 0x4000}, {0x9000, 0x6000}, {0x8800, 0x7000},
    {0x8400, 0x7800}, {0x8200, 0x7C00}, {0x8100, 0x7E00}, {0x8080, 0x7F00}, {0x8040, 0x7F80},
    {0x8020, 0x7FC0}, {0x81F0, 0x7E00}, {0x8900, 0x7600}, {0x9900, 0x6600}, {0xA480, 0x4300},
    {0xC480, 0x0300}, {0x8240, 0x0180}, {0x0240, 0x0180}, {0x0120, 0x00C0}, {0x0120, 0x00C0},
    {0x00C0, 0x0000},
};

void draw_touch_cursor() {
  // Unsigned sums wrap, so x = -3 with column 5 still gives pixel 2.
  const uint32_t x = uint32_t(touch_press_point.x);
  const uint32_t y = uint32_t(touch_press_point.y);
  for (uint32_t row = 0; row < 21; ++row) {
    for (uint32_t column = 0; column < 16; ++column) {
      const uint16_t bit = uint16_t(0x8000u >> column);
      if (touch_cursor_rows[row][0] & bit) lcd_put_pixel_front(x + column, y + row, 0x0000, lcd_owner_cursor);
      if (touch_cursor_rows[row][1] & bit) lcd_put_pixel_front(x + column, y + row, 0xFFFF, lcd_owner_cursor);
    }
  }
}

void touch_reset() {
  touch_down_latch = 0;
  touch_up_latch = 0;
  touch_active = 0;
  touch_pressed = 0;
  touch_request = 0;
  keypad_state = 0;
}
