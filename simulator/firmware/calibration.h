// Touch calibration: a white screen with three crosses one after another, each press taking
// the controller's raw reading; after the third the housekeeping task asks the hardware
// whether the readings are good (the PC's hook says no), shows the outcome for 6 s and
// returns to the project's screen. An accepted calibration is saved to coordinate.dat and
// reloaded; a refused one reloads the saved one.
//
// Requests (system-screen task): 0 the screen with cross 1, 1 cross 2, 2 cross 3, 3 cross
// 3 in red.
#pragma once
#include <cstdint>

enum : uint8_t { popup_calibration = 1 };

struct CalibPoint {
  uint16_t x, y;
};
extern CalibPoint calib_targets[3];  // (30, 60), (240, 260), (420, 60)
extern CalibPoint calib_samples[3];  // the raw readings at the crosses
extern uint8_t calib_step;           // presses taken since the start
extern uint8_t calib_complete;       // 1 from the third press until the check ran
extern uint8_t calib_delay;          // housekeeping cycles waited since then

// The function key "坐标调校" (15): the calibration owns the touch, every request cleared,
// the first screen asked for.
void calibration_open();

void calib_screen_start();
void calib_cross2_show();
void calib_cross3_show();
void calib_cross3_mark();

// A press while the calibration owns the touch and the press had a raw reading.
void calib_touch_step();
// One step of each housekeeping cycle: six cycles after the third press the hardware's
// answer decides, the message shows for 600 ticks (the task waits), then the project's
// screen is drawn again.
void calib_check_step();

// A horizontal and a vertical line of `size` pixels crossing at (x, y), owner 300.
void draw_cross_marker(int32_t x, int32_t y, int32_t size, uint32_t colour);

// The built-in message screens: 4 the communication-error box, 5 "touch is OK", 6 "touch
// is not correct"; other numbers draw nothing.
void sys_message_show(int32_t n);
