// Touch input of the simulator: the host latches mouse presses on the LCD area, and the
// firmware's UI task takes them once per cycle with touch_poll. The latches are single
// bytes and words written by one side and cleared by the other, as on the panel.
#pragma once
#include <cstdint>

struct TouchPoint {
  int32_t x;
  int32_t y;
};

extern volatile TouchPoint touch_press_point;  // last press, LCD coordinates
extern volatile uint8_t touch_down_latch;
extern volatile uint8_t touch_up_latch;
extern volatile uint16_t touch_active;
extern volatile uint8_t touch_pressed;    // 1 while the panel is touched
extern volatile int32_t touch_request;    // -1: a new press waits for the UI task
extern volatile uint8_t keypad_state;     // 0 idle, 1 key shown pressed, 2 released

// Host side: a press at an LCD point, the finger moved while it presses (the point the
// panel reads follows it; no new press), and the release (wherever the mouse is).
void host_touch_down(int32_t x, int32_t y);
void host_touch_drag(int32_t x, int32_t y);
void host_touch_up();
// One step per UI cycle: turns the latches into touch_pressed and touch_request.
void touch_poll();
// The touch controller read: a sample is always present in the simulator.
int host_touch_sample();
// Draws the arrow cursor at the press point into the front buffer.
void draw_touch_cursor();
// Back to the start state (a restart of the firmware).
void touch_reset();
