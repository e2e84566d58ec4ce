// The numeric keypads: decimal, hexadecimal and octal, each in a landscape and a portrait
// layout. The decimal keypad serves two owners: a part of the screen (the part keypad) and
// the built-in setting screens and password prompts (the system keypad, owner ids 300 and
// up). One keypad or keyboard is open at a time; its state is kept here.
//
// The keypad draws nothing when a key is touched: the touch routine (UI task) stores what
// changed and raises a request, and the system-screen task calls the drawing routines:
//   35, 46, 48  keypad_decimal_draw       36, 47  pressed key + entry line    37  released
//   14          keypad_hex_draw           15      pressed key + entry line    16  released
//   17          keypad_octal_draw         18      pressed key + entry line    19  released
//
// Key indices, landscape (a cell of the grid; ENTER covers two cells on the decimal and
// hexadecimal keypads, both indices drawing the key at the first):
//   decimal  6 x 3 cells of 60 x 58 from (55, 81):  1 2 3 4 5 BS / 6 7 8 9 0 CLR /
//            00 . - ESC ENTER ENTER
//   hex      7 x 3 cells of 52 x 58:                1 2 3 4 5 6 BS / 7 8 9 0 A B CLR /
//            C D E F ESC ENTER ENTER
//   octal    4 x 3 cells of 90 x 58:                1 2 3 BS / 4 5 6 CLR / 7 0 ESC ENTER
// Portrait: decimal 4 x 4 of 75 x 57 from (55, 25), hexadecimal 5 x 4 of 60 x 57 from
// (54, 23), octal 4 x 3 of 75 x 75 from (54, 23), labels turned with the screen.
#pragma once
#include <cstdint>

enum {
  keypad_text_size = 64,
  keypad_system_first = 300,   // owner ids from here on belong to the system keypad
  keypad_id_level_first = 300, // 300..307: the passwords of levels 1..8
  keypad_id_year = 308,        // 308..313: year, month, day, hour, minute, second
  keypad_id_second = 313,
  keypad_id_saver = 314,
  keypad_id_level_change = 315,  // the password prompt of a function key
  keypad_id_level_login = 316,   // the password prompt of a screen button
  keypad_id_weekday = 318,
  keypad_part_limit = 500,     // owners from here on write nothing
};

// The popup kinds of the keypads (ui_task.h: popup_kind).
enum : uint8_t {
  popup_decimal_keypad = 2,
  popup_octal_keypad = 3,
  popup_hex_keypad = 4,
  popup_system_keypad = 11,
  popup_system_menu = 7,      // and the setting screens that the system keypad returns to
  popup_password_screen = 8,
  popup_time_screen = 9,
  popup_saver_screen = 10,
};

// The edit slots of the setting screens: the passwords of levels 1..8; or year, month,
// day, hour, minute, second, day of week; or the saver minutes.
enum { setting_value_count = 8 };
extern int32_t setting_values[setting_value_count];

// Number bases of keypad_parse_number.
enum { keypad_base_decimal = 0, keypad_base_hex = 1, keypad_base_octal = 2 };

// What the next entry-line drawing shows; the touch routines fill it before they raise the
// request.
struct KeypadEntryLine {
  uint16_t x, y;           // right end of the text (the glyph cells end here)
  uint32_t text_colour;    // 24-bit
  uint32_t box_colour;
  uint8_t text[keypad_text_size];
  uint8_t length;
  int32_t glyph_background;  // handed to the glyphs as their background switch: never 1
  uint16_t owner;          // 500 in landscape, 0 in portrait
};

extern uint16_t keypad_id;       // the owner: a part index, or a system id (300..318)
extern double keypad_max;        // accepted range, both ends included
extern double keypad_min;
extern double keypad_value;      // parsed by the last accepted ENTER
extern uint8_t keypad_text[keypad_text_size];
extern int32_t keypad_count;     // valid characters of keypad_text
extern uint8_t keypad_key;       // the key last touched, as the drawing numbers it
extern uint8_t keypad_decimals;  // decimals of the limits a word switch's keypad shows
extern KeypadEntryLine keypad_entry_line;
// The screen button that asked for the password of owner 316.
extern int32_t keypad_pending_button;

// The value of `length` characters of text in base 16 (format 1), 8 (2) or 10 (any other):
// an optional leading minus, digits and at most one point. *status is 0 on success, -1 for
// no text or a negative length, -2 for a bad first character (or no digit at all), -3 for
// more than one point, -4 for a bad later character; the value is then the status.
double keypad_parse_number(const uint8_t* text, int32_t length, int32_t* status, int32_t format);

// Sets keypad_max and keypad_min: mode 1 the given limits kept within the data type's
// range, mode 0 the data type's full range (for a numeric entry of type 0 or 1 with
// scaling on, from its offset up); any other mode keeps them. Then both are divided by
// 10^decimals (not for floats) and put in order.
void keypad_set_limits(uint8_t mode, double low, double high, uint8_t decimals, uint8_t data_type, int32_t part);

// The password level 0..8 that a value opens: 8 for the administrator password when it
// is switched on, else the first level whose password it is, else 0.
int32_t password_level_of(int32_t value);

// Where to draw a label turned with the screen (portrait, owner 250 and below) so that it
// lands at the panel point x, y: the turned drawing puts its point (u, v) at (319 - v,
// 319 - u) and reaches only the first 320 columns, so a point right of them is brought
// just inside.
void keypad_turned_point(int32_t x, int32_t y, int32_t* u, int32_t* v);

// Drawing (system-screen task; the setting screens also draw the decimal keypad at once).
void keypad_frame_draw(int32_t x, int32_t y, int32_t w, int32_t h);
void keypad_key_face_draw(int32_t x, int32_t y, int32_t w, int32_t h);
// mode 0 normal, 1 pressed, 2 released.
void keypad_decimal_key_draw(int32_t key, int32_t mode);
void keypad_hex_key_draw(int32_t key, int32_t mode);
void keypad_octal_key_draw(int32_t key, int32_t mode);
void keypad_decimal_draw(int32_t owner);
void keypad_hex_draw(int32_t owner);
void keypad_octal_draw(int32_t owner);
// The entry line of the decimal and system keypads, and of the hexadecimal and octal ones.
void keypad_entry_line_draw(const KeypadEntryLine& line);
void keypad_entry_line_draw_plain(const KeypadEntryLine& line);

// Touch routines (UI task; they read touch_point).
void keypad_decimal_touch();
void keypad_hex_touch();
void keypad_octal_touch();
void system_keypad_touch();

// A press while a built-in screen owns the touch (popup_kind not 0), handed to its touch
// routine; kinds without one take nothing.
void popup_touch();

// Leaves a keypad or keyboard for the project's screen: no key shown, the links' failure
// pauses ended while the communication-error box is up (when `end_link_pauses`), popup
// kind 0, the screen (and window, and the box) drawn again and the stopped tasks started.
void keypad_close(bool end_link_pauses);
