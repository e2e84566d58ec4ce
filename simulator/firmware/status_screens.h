// Status screens of the firmware: the communication-error box laid over the project's
// screen while a PLC link is down, the screens of a project download and of the safe
// mode, and the version block in the top left corner of the screens that report the
// firmware's own state. The download and safe-mode screens come only from the panel's
// download receiver and safe-mode key, which the simulator does not have.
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
// Master)" and the like (GBK), 26 blanks with the English texts, "" for a pair not listed.
const char* plc_model_text(int8_t family, int8_t model);

// The byte counts of a download in progress (the panel's download receiver keeps them)
// and the percentage last drawn.
extern int32_t download_total;
extern uint32_t download_remaining;
extern int32_t download_percent;

// The download notice straight into the front buffer: the screen in 0xC9C900, the yellow
// frame and red box of the communication-error box, "   正在下载工程" in blue at twice
// the size, then the version block.
void download_screen_draw();
// The loading notice: the screen in 0xC9C9, a cyan frame and the red box into the back
// buffer, then " Loading Please wait..." in blue at twice the size straight into the
// front buffer.
void loading_screen_draw();
// The download's percentage (total - remaining) / total, kept within 0..100, into `text`
// (two digits and '%', at least 4 bytes) and drawn at 230, 178 in red at twice the size
// straight into the front buffer; 100 % shows as "100%".
void download_progress_draw(char* text);
// The safe-mode screen: red, the version block and "安全模式运行!" (or "Safe mode
// operation!"), straight into the front buffer.
void safe_mode_screen_draw();
