// Status screens of the firmware: the communication-error box laid over the project's
// screen while a PLC link is down, and the version block in the top left corner of the
// screens that report the firmware's own state.
#pragma once
#include <cstdint>

enum { device_text_size = 52 };

// The fourth line of the version block; nothing fills it, so it shows nothing.
extern char device_text[device_text_size];

// Four white lines at x 10, y 0, 20, 40 and 60, straight into the front buffer: the
// firmware version (the suite's), its build date and build time, then `text`; Chinese or
// English by the project's language setting.
void firmware_version_draw(const char* text);

// Counts the drawings of the communication-error box (hw_hook gets a second 1 at the
// 32nd drawing and every 31st after it).
extern int32_t comm_error_draw_count;

// The communication-error box into the back buffer (owner 500): a yellow shaded frame
// around the red box at 40, 102 (400 x 116); then, for the link whose com*_comm_error is
// 1 (COM2 over COM1 when both), its title and serial settings, and the model line of
// COM1's protocol. Without a failed link the red box stays empty. Resets the screen
// saver's idle count.
void comm_error_screen_draw();

// The model line of the box for a PLC family and model: "2、PLC型号:(190 Modbus  RTU
// Maste)r" and the like (GBK), 26 blanks with the English texts, "" for a pair not listed.
const char* plc_model_text(int8_t family, int8_t model);
