// Status screens of the firmware: the version block in the top left corner of the screens
// that report the firmware's own state.
#pragma once

enum { device_text_size = 52 };

// The fourth line of the version block; nothing fills it, so it shows nothing.
extern char device_text[device_text_size];

// Four white lines at x 10, y 0, 20, 40 and 60, straight into the front buffer: the
// firmware version (the suite's), its build date and build time, then `text`; Chinese or
// English by the project's language setting.
void firmware_version_draw(const char* text);
