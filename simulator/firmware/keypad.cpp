// The numeric keypads (see keypad.h).
#include "simulator/firmware/keypad.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "simulator/firmware/boot.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/calibration.h"
#include "simulator/firmware/sys_menu.h"
#include "simulator/firmware/keyboard.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"

// Draws three numeric keypads in landscape or portrait and turns touches on them into typed text,
// checked values and writes to parts. Layout tables drive both drawing and hit testing, so a key's
// index means the same cell in both. A touch becomes a key code, which edits keypad_text or, on
// ENTER, starts parsing and the limit test. Touch code fills the shared state first and then
// raises entries of sys_requests for the drawing. A second path reuses the decimal layout for
// system settings and level passwords, ending in setting_values or a new current level.
uint16_t keypad_id = 0;
double keypad_max = 0.0;
double keypad_min = 0.0;
// Written when ENTER is pressed on a part's keypad with text present. A failed parse leaves its
// error code here, so the value counts only after the status and limit tests have passed.
double keypad_value = 0.0;
// Raw characters without a terminator; just the first keypad_count of them are valid, and older
// bytes may remain behind them after BS.
uint8_t keypad_text[keypad_text_size];
int32_t keypad_count = 0;
// Index of the last touched key, counted in the table of the current orientation: index 0 of the
// decimal keypad is 1 in landscape but 0 in portrait.
uint8_t keypad_key = 0;
uint8_t keypad_decimals = 0;
KeypadEntryLine keypad_entry_line;
// The part whose button action waits for a level login; system_keypad_enter runs it once the
// password reaches the level that part needs.
int32_t keypad_pending_button = 0;

// ---- numbers, limits and passwords ----

double keypad_parse_number(const uint8_t* text, int32_t length, int32_t* status, int32_t format) {
  // A format other than hexadecimal or octal is read as decimal.
  const int32_t base = format == keypad_base_hex ? 16 : format == keypad_base_octal ? 8 : 10;
  // Gives -1 for a character outside the base, such as 8 in octal or A in decimal. Lower-case
  // letters are refused as well, so hexadecimal digits have to arrive in upper case.
  auto digit_of = [base](uint8_t c) -> int32_t {
    int32_t d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
  };
  // The code goes out both as status and as the returned number. Callers must test status, because
  // -1 or -2 can also be a properly typed value.
  auto fail = [status](int32_t code) {
    *status = code;
    return double(code);
  };
  if (text == nullptr || length < 0) return fail(-1);
  if (length > keypad_text_size) length = keypad_text_size;
  int32_t i = 0;
  // A minus sign counts only in first place. Further on it is no digit and ends the parse with -4.
  const bool negative = length > 0 && text[0] == '-';
  if (negative) {
    i = 1;
  } else if (length == 0 || digit_of(text[0]) < 0) {
    // Text without a sign must start with a digit, so ".5" fails here while "-.5" passes and gives
    // -0.5.
    return fail(-2);
  }
  double sum = 0.0;
  int32_t points = 0, decimals = 0, digits = 0;
  for (; i < length; ++i) {
    if (text[i] == '.') {
      // The point is skipped and only its position kept: in "12.50" it stands at index 2 of 5
      // characters, giving 2 decimals. The digits add up to 1250, which the final division turns
      // into 12.5.
      decimals = length - i - 1;
      ++points;
      continue;
    }
    const int32_t d = digit_of(text[i]);
    if (d < 0) return fail(-4);
    sum = sum * base + d;
    ++digits;
  }
  // Tested after the loop, so a bad character reports -4 even when the text also holds two points.
  if (points > 1) return fail(-3);
  // A text without a digit ("-", "-.") is no number.
  if (digits == 0) return fail(-2);
  *status = 0;
  // The divisor is a power of the same base: hexadecimal "A.8" sums to 168 and, divided by 16,
  // gives 10.5.
  const double value = sum / std::pow(double(base), decimals);
  return negative ? -value : value;
}

// Mode 1 narrows the given limits to what the data type can hold; mode 0 ignores low and high and
// derives the range from the type. Another mode returns early and leaves the previous limits in
// force. The limits are raw register units until the decimals are applied at the end, so low and
// high must be passed unscaled.
void keypad_set_limits(uint8_t mode, double low, double high, uint8_t decimals, uint8_t data_type, int32_t part) {
  if (mode == 1) {
    keypad_max = high;
    keypad_min = low;
    switch (data_type) {
      case data_type_u16: keypad_max = std::fmin(keypad_max, 65535.0); keypad_min = std::fmax(keypad_min, 0.0); break;
      case data_type_u32:
        keypad_max = std::fmin(keypad_max, 4294967295.0);
        keypad_min = std::fmax(keypad_min, 0.0);
        break;
      case data_type_s16:
        keypad_max = std::fmin(keypad_max, 32767.0);
        keypad_min = std::fmax(keypad_min, -32768.0);
        break;
      case data_type_s32:
        keypad_max = std::fmin(keypad_max, 2147483647.0);
        keypad_min = std::fmax(keypad_min, -2147483648.0);
        break;
      // Types not listed keep the given limits unchanged in this mode, BCD and float among them.
      default: break;
    }
  } else if (mode == 0) {
    // The true range of each type: the entry is written saturated to it.
    switch (data_type) {
      case data_type_u16: keypad_min = 0; keypad_max = 65535; break;
      case data_type_u32: keypad_min = 0; keypad_max = 4294967295.0; break;
      case data_type_s16: keypad_min = -32768; keypad_max = 32767; break;
      case data_type_s32: keypad_min = -2147483648.0; keypad_max = 2147483647.0; break;
      case data_type_bcd16: keypad_min = -9999; keypad_max = 9999; break;
      default: keypad_min = -99999999; keypad_max = 99999999; break;
    }
    // An unsigned numeric entry with this flag set takes its lower limit from its own
    // configuration, read as unsigned. The part range is tested first because part may be an id
    // outside part_table.
    if ((data_type == data_type_u16 || data_type == data_type_u32) && part >= 0 && part < page_max_parts &&
        part_table[part].kind == part_kind_numeric_entry && part_table[part].cfg_byte[19] == 1) {
      keypad_min = double(uint32_t(part_table[part].cfg_int[10]));
    }
  } else {
    return;
  }
  // Moves the limits to the scale the user types in: 65535 with 2 decimals becomes 655.35. Float
  // values carry their own fraction and stay as they are, as do counts outside 1 to 9.
  if (data_type != data_type_float && decimals >= 1 && decimals <= 9) {
    const double scale = std::pow(10.0, decimals);
    keypad_max /= scale;
    keypad_min /= scale;
  }
  // Keeps keypad_min at or below keypad_max. With limits given the wrong way round, the range test
  // on ENTER would otherwise refuse every number.
  if (keypad_max < keypad_min) {
    const double t = keypad_max;
    keypad_max = keypad_min;
    keypad_min = t;
  }
}

// Returns 8 for the admin password, else the first level whose password matches, else 0. The admin
// test comes first, so it wins over an equal level password, and of two levels sharing a password
// the lower one is returned.
int32_t password_level_of(int32_t value) {
  const AdminPassword& a = admin_password;
  // The stored admin password counts only with its marker and both flags in place; otherwise the
  // number is compared with the level passwords alone.
  if (std::memcmp(a.marker, "APSW", 4) == 0 && a.flag_495 == 1 && a.flag_497 == 1 && a.password == value) return 8;
  for (int32_t n = 1; n <= level_count; ++n) {
    if (system_params.level_passwords[n - 1] == value) return n;
  }
  return 0;
}

// ---- layouts ----

namespace {

// Key codes of the layout strings: digits and letters enter themselves, '.' and '-' too.
enum : char { key_bs = 'b', key_clr = 'c', key_esc = 'e', key_enter = 'n', key_double_zero = 'z' };

struct Point {
  int32_t x, y;
};

// A landscape keypad as data, which key_draw and touched_key both read. A new layout needs columns
// times rows characters in keys, because key_code indexes the string by cell.
struct Layout {
  // Read row by row from the top left. A key two cells wide repeats its code, as ENTER does in the
  // decimal and hexadecimal strings.
  const char* keys;      // key code of each index
  int32_t columns, rows, cell_w, cell_h, x0, y0;
  int32_t enter_w;       // the ENTER key's width
  // Spans the repeated cells: two decimal cells of 60 give 120.
  int32_t block_right;   // right edge of the outline around the keys
  // Offsets from the cell's corner, not screen coordinates; ENTER takes its right edge from
  // press_to_enter_x instead.
  Point press_from;      // the pressed fill, from the cell's corner
  Point press_to;
  int32_t press_to_enter_x;
  // Digits and letters are placed by their right end, so column 1 of the decimal keypad ends at 92
  // + 60 = 152.
  int32_t label_right0, label_step;  // right end of the label of column 0, and the step
  int32_t label_y[3];
  // Element 0 is used with the Chinese label and element 1 with the English one, because the two
  // differ in width.
  Point clr[2], esc[2], enter[2];    // Chinese and English label points
  int32_t arrow_x, bar_x0, bar_x1;   // the backspace arrow
  // Most characters text_key accepts on this keypad. It must stay within keypad_text_size, as
  // text_append does no check of its own.
  int32_t char_limit;
};

// The limit of 11 characters just fits -2147483648, the longest whole number of a signed 32-bit
// value.
const Layout decimal_layout = {
    "12345b67890cz.-enn", 6, 3, 60, 58, 55, 81, 120, 415, {5, 5}, {55, 53}, 114, 92, 60, {96, 154, 212},
    {{367, 154}, {370, 154}}, {{247, 212}, {250, 212}}, {{340, 212}, {330, 212}}, 377, 378, 408, 11};
// Case matters in this string: b, c and e are BS, CLR and ESC, while B, C and E are hexadecimal
// digits.
const Layout hex_layout = {
    "123456b7890ABcCDEFenn", 7, 3, 52, 58, 55, 81, 104, 419, {1, 1}, {50, 56}, 102, 88, 52, {92, 150, 208},
    {{376, 150}, {379, 150}}, {{274, 208}, {277, 208}}, {{347, 208}, {349, 208}}, 389, 390, 410, 13};
const Layout octal_layout = {
    "123b456c70en", 4, 3, 90, 58, 55, 81, 90, 415, {1, 1}, {88, 56}, 88, 106, 90, {94, 152, 210},
    {{354, 152}, {357, 152}}, {{263, 210}, {266, 210}}, {{358, 210}, {350, 210}}, 362, 363, 393, 11};

// The portrait twins: cells in panel coordinates, labels drawn turned with the screen; the
// touch grid lies in the turned touch point and counts the keys from the last.
struct PortraitLayout {
  // Rows and columns follow the panel, not the turned view the user reads. ENTER takes a single
  // cell here, so there is no search for its first cell.
  const char* keys;
  int32_t columns, rows, cell_w, cell_h, x0, y0;
  int32_t touch_left, touch_top, touch_right, touch_bottom;  // strict
  int32_t touch_w, touch_h;
  const char* const* texts;  // ENTER, ESC, CLR: Chinese, then English
  Point limit_max, limit_min;
  int32_t limit_owner;
  bool based_limits;  // printed in base 16 or 8
};

// The order is fixed by command_text, which reads entry 2 * which + zh: the pairs are ENTER, ESC
// and CLR, with Chinese before English.
const char* const decimal_portrait_texts[] = {"输入", "ENTER", "取消", "Esc", "清空", "CLR"};
const char* const based_portrait_texts[] = {"输入", "Ent", "取消", "ESC", "清空", "Clr"};

const PortraitLayout decimal_portrait = {"0741.852-963necb", 4, 4, 75, 57, 55, 25, 115, 21, 415, 249, 75, 57,
                                         decimal_portrait_texts, {140, 60}, {250, 60}, lcd_owner_portrait_keypad,
                                         false};
const PortraitLayout hex_portrait = {"DA851EB962FC073necb4", 5, 4, 60, 57, 54, 23, 115, 23, 415, 248, 60, 57,
                                     based_portrait_texts, {65, 60}, {190, 60}, lcd_owner_portrait_keypad, true};
const PortraitLayout octal_portrait = {"75310642necb", 4, 3, 75, 75, 54, 23, 125, 23, 425, 248, 75, 75,
                                       based_portrait_texts, {65, 60}, {190, 60}, lcd_owner_background, true};

const PortraitLayout& portrait_of(const Layout& l);

// Blue sits in the high byte and red in the low one, so 0x0000FF is red and 0xFFFF00 is cyan.
constexpr uint32_t colour_black = 0x000000, colour_white = 0xFFFFFF, colour_red = 0x0000FF, colour_blue = 0xFF0000,
                   colour_cyan = 0xFFFF00, colour_dark_cyan = 0x808000, colour_yellow = 0x00FFFF,
                   colour_grey = 0xC3C3C3;
constexpr int32_t owner = lcd_owner_overlay;

int32_t key_count(const Layout& l) { return l.columns * l.rows; }

// Gives 0 for an index outside the layout, which key_draw takes as nothing to draw.
char key_code(const Layout& l, int32_t key) { return key >= 0 && key < key_count(l) ? l.keys[key] : 0; }

// Chinese key labels follow LW4051.
bool chinese_keys() { return local_memory.words[4051] == 1; }

// Meant for CLR, ESC and ENTER only: another code falls through to the ENTER label.
const uint8_t* key_text(char code) {
  const bool zh = chinese_keys();
  switch (code) {
    case key_clr: return gbk_text(zh ? "清空" : "Clr");
    case key_esc: return gbk_text(zh ? "取消" : "Esc");
    default: return gbk_text(zh ? "输入" : "Enter");
  }
}

// The digit travels through the shared number_value, so a number left there by other code is
// overwritten.
void digit_draw(int32_t right, int32_t y, int32_t digit, uint32_t colour) {
  number_value = digit;
  draw_number_value(right, y, colour, 0, 0, owner, 32, number_pad_none, 0, 0, 0);
}

// Fourteen lines from a vertical edge to one point 12 pixels to the left fill the arrow head, and
// a bar makes its shaft. The height is fixed because BS lies in the top row of all three landscape
// layouts.
void backspace_draw(const Layout& l) {
  const int32_t ay = 104;
  for (int32_t i = 0; i <= 13; ++i) {
    lcd_move_to(l.arrow_x, ay + i);
    lcd_line_to(l.arrow_x - 12, ay + 7, lcd_style_solid, 1, colour_red, owner);
  }
  lcd_fill_rect(l.bar_x0, ay + 5, l.bar_x1, ay + 9, colour_red, owner);
}

void portrait_key_draw(const PortraitLayout& l, int32_t key, int32_t mode);

// Draws one key normal or pressed. In portrait it hands over to portrait_key_draw, and key is then
// an index into the portrait table, so callers must count keys for the current orientation.
void key_draw(const Layout& l, int32_t key, int32_t mode) {
  if (portrait_mode == 1) {
    portrait_key_draw(portrait_of(l), key, mode);
    return;
  }
  char code = key_code(l, key);
  if (code == 0) return;
  // Either cell of a wide ENTER must draw the whole key. Decimal index 17 steps back to 16, column
  // 4 of row 2, which puts the key at x = 55 + 4 * 60 = 295 with width 120.
  if (code == key_enter) {
    while (key > 0 && key_code(l, key - 1) == key_enter) --key;  // the key's first cell
  }
  const int32_t col = key % l.columns, row = key / l.columns;
  const int32_t x = l.x0 + l.cell_w * col, y = l.y0 + l.cell_h * row;
  const int32_t w = code == key_enter ? l.enter_w : l.cell_w;
  if (mode == 1) {
    const int32_t to_x = code == key_enter ? l.press_to_enter_x : l.press_to.x;
    lcd_fill_rect(x + l.press_from.x, y + l.press_from.y, x + to_x, y + l.press_to.y, colour_dark_cyan, owner);
  } else {
    keypad_key_face_draw(x, y, w, l.cell_h);
    // ENTER is the last key of the landscape tables, so in a full drawing the outline around the
    // keys lands on top of the finished faces.
    if (code == key_enter) lcd_draw_rect(54, 80, l.block_right, 255, colour_black, owner);
  }
  // Only digits, letters, the point and the minus sign change ink when pressed; BS, CLR, ESC and
  // ENTER stay red.
  const uint32_t ink = mode == 1 ? colour_cyan : colour_black;
  const int32_t right = l.label_right0 + l.label_step * col, label_y = l.label_y[row];
  const int zh = chinese_keys() ? 0 : 1;
  switch (code) {
    case key_bs: backspace_draw(l); break;
    case key_clr: lcd_draw_text(l.clr[zh].x, l.clr[zh].y, 1, 2, colour_red, key_text(code), owner); break;
    case key_esc: lcd_draw_text(l.esc[zh].x, l.esc[zh].y, 1, 2, colour_red, key_text(code), owner); break;
    case key_enter: lcd_draw_text(l.enter[zh].x, l.enter[zh].y, 1, 2, colour_red, key_text(code), owner); break;
    // This key, the point and the minus sign occur only in the decimal layout, which is why their
    // positions are fixed numbers. Moving them in the key string would leave their labels behind.
    case key_double_zero:
      digit_draw(84, label_y, 0, ink);
      digit_draw(100, label_y, 0, ink);
      break;
    case '.': lcd_fill_circle(155, 232, 4, ink, owner); break;
    case '-': lcd_fill_rect(195, 222, 215, 225, ink, owner); break;
    default:
      if (code >= '0' && code <= '9') {
        digit_draw(right, label_y, code - '0', ink);
      } else {
        // code is a single character without a terminator, so the length 1 has to go along with
        // its address.
        lcd_draw_big_text(right, label_y, ink, 0, 32, &code, 1, owner, 0, 0);
      }
      break;
  }
}

// Matches by address, not by content: a copy of the hexadecimal or octal layout would be given the
// decimal portrait table.
const PortraitLayout& portrait_of(const Layout& l) {
  return &l == &hex_layout ? hex_portrait : &l == &octal_layout ? octal_portrait : decimal_portrait;
}

int32_t key_count(const PortraitLayout& l) { return l.columns * l.rows; }

// The face is drawn in panel coordinates, but its label goes to the turned position of the cell's
// centre, with an owner for turned drawing. Both start from the same cell, so changing x or y
// moves them together.
void portrait_key_draw(const PortraitLayout& l, int32_t key, int32_t mode) {
  if (key < 0 || key >= key_count(l)) return;
  const char code = l.keys[key];
  const int32_t x = l.x0 + l.cell_w * (key % l.columns), y = l.y0 + l.cell_h * (key / l.columns);
  if (mode == 1) {
    lcd_fill_rect(x + 1, y + 1, x + l.cell_w, y + l.cell_h, colour_dark_cyan, owner);
  } else {
    keypad_key_face_draw(x, y, l.cell_w, l.cell_h);
  }
  const uint32_t ink = mode == 1 ? colour_cyan : colour_black;
  Point at;
  keypad_turned_point(x + l.cell_w / 2, y + l.cell_h / 2, &at.x, &at.y);
  const int32_t turned = lcd_owner_background;
  const int zh = chinese_keys() ? 0 : 1;
  // Centres a label by counting 8 pixels for each byte: ENTER is 5 bytes, 40 pixels wide, and
  // starts 20 pixels left of the centre.
  auto command_text = [&](int32_t which) {
    const uint8_t* text = gbk_text(l.texts[2 * which + zh]);
    const int32_t width = 8 * int32_t(std::strlen(reinterpret_cast<const char*>(text)));
    lcd_draw_text(at.x - width / 2, at.y - 16, 1, 2, colour_red, text, turned);
  };
  switch (code) {
    case key_enter: command_text(0); break;
    case key_esc: command_text(1); break;
    case key_clr: command_text(2); break;
    case key_bs: {
      const int32_t ax = at.x - 8, ay = at.y - 7;
      for (int32_t i = 0; i <= 13; ++i) {
        lcd_move_to(ax, ay + i);
        lcd_line_to(ax - 12, ay + 7, lcd_style_solid, 1, colour_red, turned);
      }
      lcd_fill_rect(ax + 1, ay + 5, ax + 21, ay + 9, colour_red, turned);
      break;
    }
    case '.': lcd_fill_circle(at.x, at.y, 4, ink, turned); break;
    case '-': lcd_fill_rect(at.x - 10, at.y - 2, at.x + 10, at.y + 1, ink, turned); break;
    default:
      if (code >= '0' && code <= '9') {
        number_value = code - '0';
        // The x is the right end of the digit, so 8 to the right of the centre places a 16-pixel
        // digit evenly around it.
        draw_number_value(at.x + 8, at.y - 16, ink, 0, 0, lcd_owner_portrait_keypad, 32, number_pad_none, 0, 0, 0);
      } else {
        lcd_draw_big_text(at.x + 8, at.y - 16, ink, 0, 32, &code, 1, turned, 0, 0);
      }
      break;
  }
}

// The count has to come from the table in use: the decimal keypad has 18 cells in landscape and 16
// keys in portrait.
void keys_draw(const Layout& l) {
  const int32_t n = portrait_mode == 1 ? key_count(portrait_of(l)) : key_count(l);
  for (int32_t k = 0; k < n; ++k) key_draw(l, k, 0);
}

void portrait_frame_draw() {
  lcd_fill_rect(45, 13, 424, 257, 0xC0C000, owner);
  // The entry line's box, with the same corners that entry_glyphs clears in portrait; the two have
  // to change together.
  lcd_fill_rect(360, 25, 400, 250, colour_black, owner);
  lcd_draw_rect(359, 24, 401, 251, colour_white, owner);
  lcd_draw_text(20, 60, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MAX:"), lcd_owner_background);
  lcd_draw_text(150, 60, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MIN:"), lcd_owner_background);
  lcd_draw_shaded_frame(45, 13, 379, 244, 8, 8, 0xF0F000, owner);
}

// The number of decimals of the limits by the owner's kind.
int32_t limit_decimals(int32_t id) {
  // Ids of system fields and password prompts may lie outside part_table, so they get no decimals
  // instead of a table access.
  if (id < 0 || id >= page_max_parts) return 0;
  const PartEntry& p = part_table[id];
  if (p.kind == part_kind_word_button) return keypad_decimals;
  if (p.kind == part_kind_numeric_entry) return p.cfg_byte[16];
  return 0;
}

void limit_draw(int32_t right, double value, int32_t decimals) {
  number_value = value;
  draw_number_value(right, 8, colour_white, 0xE9B670, decimals, owner, 16, number_pad_none, 0, 0, 0);
}

// The limits of the hexadecimal and octal keypads, as 32-bit integers in their base.
void based_limits_draw(const char* format, const Layout& layout) {
  // Drops the fraction and goes through a signed 64-bit integer, so a negative limit becomes its
  // 32-bit two's complement: -32768 prints as FFFF8000. Infinite, NaN and too large values give 0,
  // as converting them directly to an integer would be undefined.
  auto whole = [](double v) -> uint32_t {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    if (t >= 4294967296.0 || t <= -4294967296.0) return 0;
    return uint32_t(int64_t(t));
  };
  const PortraitLayout& l = portrait_of(layout);
  const bool portrait = portrait_mode == 1;
  const Point max_at = portrait ? l.limit_max : Point{120, 16}, min_at = portrait ? l.limit_min : Point{290, 16};
  const int32_t text_owner = portrait ? l.limit_owner : owner;
  // Large enough for the longest result, the 11 octal digits of a full 32-bit number and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, format, unsigned(whole(keypad_max)));
  lcd_draw_text(max_at.x, max_at.y, 1, 1, colour_red, reinterpret_cast<const uint8_t*>(text), text_owner);
  std::snprintf(text, sizeof text, format, unsigned(whole(keypad_min)));
  lcd_draw_text(min_at.x, min_at.y, 1, 1, colour_red, reinterpret_cast<const uint8_t*>(text), text_owner);
}

// Repaints the box before writing, so characters removed by BS or CLR disappear. The text is
// right-aligned: x belongs to the last character and earlier ones step 16 pixels to the left, so
// "123" at 390 puts 3 at 390, 2 at 374 and 1 at 358.
void entry_glyphs(const KeypadEntryLine& line, int32_t x, int32_t y) {
  if (portrait_mode == 1) {
    lcd_fill_rect(360, 25, 400, 250, line.box_colour, owner);
  } else {
    lcd_fill_rect(56, 34, 415, 76, line.box_colour, owner);
  }
  // Keeps a line longer than the buffer from being read past its end.
  const int32_t n = line.length > keypad_text_size ? int32_t(keypad_text_size) : int32_t(line.length);
  for (int32_t i = 0; i < n; ++i) {
    lcd_draw_big_digit(x - 16 * i, y, line.text[n - 1 - i], line.text_colour, 0, 24, line.glyph_background == 1 ? 1 : 0,
                       line.owner);
  }
}

}  // namespace

// ---- drawing ----

void keypad_turned_point(int32_t x, int32_t y, int32_t* u, int32_t* v) {
  // Both axes are mirrored about the last screen row. An x above last - 12 is held there, so the
  // second result is never below 12.
  const int32_t last = int32_t(lcd_rows) - 1, reach = last - 12;
  *u = last - y;
  *v = last - (x < reach ? x : reach);
}

// Leaves 4 pixels free inside the cell, so neighbouring faces do not touch. The second black
// rectangle is one pixel shorter on the right and bottom, which thickens just those two edges into
// a shadow.
void keypad_key_face_draw(int32_t x, int32_t y, int32_t w, int32_t h) {
  lcd_fill_rect(x + 4, y + 4, x + w - 4, y + h - 4, colour_cyan, owner);
  lcd_draw_rect(x + 4, y + 4, x + w - 4, y + h - 4, colour_black, owner);
  lcd_draw_rect(x + 4, y + 4, x + w - 5, y + h - 5, colour_black, owner);
  lcd_draw_rect(x + 5, y + 5, x + w - 6, y + h - 6, colour_white, owner);
}

void keypad_frame_draw(int32_t x, int32_t y, int32_t w, int32_t h) {
  (void)x, (void)y, (void)w, (void)h;  // always the one frame of each orientation
  if (portrait_mode == 1) {
    portrait_frame_draw();
    return;
  }
  lcd_fill_rect(45, 6, 424, 268, colour_grey, owner);
  lcd_fill_rect(56, 34, 415, 76, colour_black, owner);
  lcd_draw_rect(55, 33, 416, 77, colour_white, owner);
  lcd_fill_rect(45, -14, 424, 26, colour_blue, owner);
  lcd_draw_line(45, 26, 424, 26, colour_black, owner);
  lcd_draw_text(166, 8, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MAX:"), owner);
  lcd_draw_text(296, 8, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MIN:"), owner);
  lcd_draw_shaded_frame(45, 6, 379, 254, 8, 8, 0xF0F000, owner);
}

void keypad_decimal_key_draw(int32_t key, int32_t mode) { key_draw(decimal_layout, key, mode); }
void keypad_hex_key_draw(int32_t key, int32_t mode) { key_draw(hex_layout, key, mode); }
void keypad_octal_key_draw(int32_t key, int32_t mode) { key_draw(octal_layout, key, mode); }

// The frame has to come first because it fills the whole area; keys, title and limits are then
// drawn over it.
void keypad_decimal_draw(int32_t id) {
  keypad_frame_draw(45, 16, 379, 244);
  keys_draw(decimal_layout);
  const int32_t decimals = limit_decimals(id);
  if (portrait_mode == 1) {
    const PortraitLayout& l = decimal_portrait;
    // Portrait shows the two limits but no title, so the part's label is not used in this
    // orientation.
    for (const auto& [point, value] : {std::pair{l.limit_max, keypad_max}, std::pair{l.limit_min, keypad_min}}) {
      number_value = value;
      draw_number_value(point.x, point.y, colour_white, 0xE9B670, decimals, l.limit_owner, 16, number_pad_none, 0, 0, 0);
    }
    return;
  }
  const uint8_t* title = nullptr;
  // A part without a label, or an id outside the table, gets a general title in the interface
  // language.
  if (id >= 0 && id < page_max_parts && part_table[id].label[0] != 0) {
    title = reinterpret_cast<const uint8_t*>(part_table[id].label);
  } else {
    title = gbk_text(system_params.ui_language == 0 ? "数值输入" : "Number Input");
  }
  lcd_draw_text(46, 8, 1, 1, colour_white, title, owner);
  limit_draw(280, keypad_max, decimals);
  limit_draw(420, keypad_min, decimals);
}

void keypad_hex_draw(int32_t /*id*/) {
  keypad_frame_draw(45, 16, 379, 244);
  const int32_t keys = portrait_mode == 1 ? key_count(hex_portrait) : 20;  // ENTER's second cell is drawn once
  for (int32_t k = 0; k < keys; ++k) key_draw(hex_layout, k, 0);
  based_limits_draw("%X", hex_layout);
}

void keypad_octal_draw(int32_t /*id*/) {
  keypad_frame_draw(45, 16, 379, 244);
  keys_draw(octal_layout);
  based_limits_draw("%o", octal_layout);
}

// Shifts the stored position by 30 and 5 pixels, so the landscape line at (360, 40) is written
// from (390, 45). The plain variant uses the position as it stands.
void keypad_entry_line_draw(const KeypadEntryLine& line) { entry_glyphs(line, line.x + 30, line.y + 5); }

void keypad_entry_line_draw_plain(const KeypadEntryLine& line) { entry_glyphs(line, line.x, line.y); }

// ---- touch ----

namespace {

// The index of the key under touch_point, or -1 outside the keys.
int32_t touched_key(const Layout& l) {
  const int32_t x = touch_point.x, y = touch_point.y;
  if (portrait_mode == 1) {
    const PortraitLayout& p = portrait_of(l);
    // Strict comparisons on both sides keep the row and column below their counts, so the index
    // computed next stays inside the table.
    if (!(x > p.touch_left && x < p.touch_right && y > p.touch_top && y < p.touch_bottom)) return -1;
    // The turned view runs against the table, so the cell is counted from the end: on the decimal
    // keypad a touch at (120, 30) is row 0, column 0 and gives index 15, which is BS.
    return key_count(p) - 1 - (p.columns * ((y - p.touch_top) / p.touch_h) + (x - p.touch_left) / p.touch_w);
  }
  if (!(x > l.x0 && x < l.x0 + l.columns * l.cell_w && y > l.y0 && y < l.y0 + l.rows * l.cell_h)) return -1;
  // Decimal example: a touch at (300, 200) is column 245 / 60 = 4 and row 119 / 58 = 2, so index
  // 16, ENTER.
  return l.columns * ((y - l.y0) / l.cell_h) + (x - l.x0) / l.cell_w;
}

// The typed text as the entry line shows it: one star a character for a password.
bool owner_masked() {
  // Tested before the table bound, because these two prompts are told apart by special ids and
  // must be masked without looking up a part.
  if (keypad_id == keypad_id_level_change || keypad_id == keypad_id_level_login) return true;
  if (keypad_id >= page_max_parts) return false;
  const PartEntry& p = part_table[keypad_id];
  return (p.kind == part_kind_word_button && p.cfg_byte[15] == 2) ||
         (p.kind == part_kind_numeric_entry && p.cfg_byte[22] == 1);
}

// Copies the typed text into the line, so the drawing does not read keypad_text itself. Callers
// raise the drawing request after this call, when the line is complete.
void entry_line_fill(uint32_t text_colour, uint32_t box_colour, bool stars) {
  KeypadEntryLine& e = keypad_entry_line;
  const bool portrait = portrait_mode == 1;
  e.x = portrait ? 235 : 360;
  // Landscape uses 40 for all keypads; only portrait tells the system keypad (80) from the others
  // (90).
  e.y = !portrait ? 40 : popup_kind == popup_system_keypad ? 80 : 90;
  e.text_colour = text_colour;
  e.box_colour = box_colour;
  const int32_t n = keypad_count < 0 ? 0 : keypad_count > keypad_text_size ? keypad_text_size : keypad_count;
  for (int32_t i = 0; i < n; ++i) e.text[i] = stars ? '*' : keypad_text[i];
  e.length = uint8_t(n);
  e.glyph_background = 0;
  e.owner = portrait ? lcd_owner_background : lcd_owner_overlay;
}

// Has no bound check; text_key compares with its limit before each call, and a new caller must do
// the same.
void text_append(uint8_t c) { keypad_text[keypad_count++] = c; }

// Digits, letters, the point, the minus sign, 00, CLR and BS; false for ESC and ENTER.
bool text_key(char code, int32_t limit, bool digits_only) {
  switch (code) {
    case key_esc:
    case key_enter: return false;
    case key_clr:
      keypad_count = 0;
      std::memset(keypad_text, 0, sizeof keypad_text);
      return true;
    // Only the count drops. The removed byte stays in the buffer until a new character replaces
    // it, which does no harm as long as readers stop at keypad_count.
    case key_bs:
      if (keypad_count > 0) --keypad_count;
      return true;
    // Both zeros or neither: with a limit of 11 and 10 characters typed this key adds nothing,
    // while a single 0 would still fit.
    case key_double_zero:
      if (keypad_count + 2 <= limit) {
        text_append('0');
        text_append('0');
      }
      return true;
    case '.':
    case '-':
      // A character that is not allowed or no longer fits is dropped, yet the key still counts as
      // handled, so the caller shows it pressed. A minus sign in a wrong place is accepted here
      // and refused by the parser on ENTER.
      if (!digits_only && keypad_count < limit) text_append(uint8_t(code));
      return true;
    default:
      if (keypad_count < limit) text_append(uint8_t(code));
      return true;
  }
}

// A numeric entry that scales its value with a gain of 0 can take no value.
bool owner_gain_zero() {
  if (keypad_id >= page_max_parts) return false;
  const PartEntry& p = part_table[keypad_id];
  return p.kind == part_kind_numeric_entry && p.cfg_byte[19] == 1 &&
         scaled_from_int(uint32_t(p.cfg_int[9]), uint32_t(p.cfg_int[11]), uint8_t(p.cfg_int[15])) == 0.0;
}

// Routes the entry to the routine for the part's kind. keypad_id and keypad_value must be final by
// now; an id outside the table or another kind writes nothing.
void owner_commit() {
  if (keypad_id >= page_max_parts) return;
  switch (part_table[keypad_id].kind) {
    case part_kind_numeric_entry: numeric_entry_commit(keypad_id); break;
    case part_kind_word_button: word_switch_input_write(keypad_id, keypad_value); break;
    case part_kind_multi_state_button: part_value_write(keypad_id, keypad_value); break;
    case part_kind_multi_function_key: multikey_action_write_value(keypad_id, keypad_value); break;
    default: break;
  }
}

// The key under the touch, clicked and shown pressed; 0 outside the keys (no click).
char key_take(const Layout& l) {
  const int32_t key = touched_key(l);
  if (key < 0) return 0;
  if (system_params.key_sound_off == 0) buzzer_beep();
  keypad_key = uint8_t(key);
  keypad_state = 1;
  // The index counts in the table of the current orientation, so the code must be read from that
  // same table.
  return portrait_mode == 1 ? portrait_of(l).keys[key] : key_code(l, key);
}

// Handles a touch on a part's keypad: text keys edit and redraw the line, ESC closes without
// writing, and ENTER either writes and closes or shows the line in the refused colours. After a
// refusal the keypad stays open with its text, so the user can correct it.
void part_keypad_touch(const Layout& l, int32_t base, uint8_t pressed_request, uint32_t refused_box) {
  const char code = key_take(l);
  if (code == 0) return;
  if (text_key(code, l.char_limit, false)) {
    entry_line_fill(colour_white, colour_black, owner_masked());
    sys_requests[pressed_request] = 1;
    return;
  }
  if (code == key_esc) {
    keypad_close(true);
    return;
  }
  int32_t status = 0;
  // With no text the parser is not called and status stays 0, so the test below has to check
  // keypad_count by itself.
  if (keypad_count > 0) keypad_value = keypad_parse_number(keypad_text, keypad_count, &status, base);
  // The limits themselves are accepted. The status test comes before the range test because a
  // failed parse returns a small negative number that could lie within the limits.
  if (keypad_count == 0 || status != 0 || keypad_value < keypad_min || keypad_value > keypad_max ||
      owner_gain_zero()) {
    entry_line_fill(colour_black, refused_box, owner_masked());
    sys_requests[pressed_request] = 1;
    return;
  }
  // The popup is closed before the value is written, so the write depends on keypad_id and
  // keypad_value outliving the close.
  keypad_close(true);
  owner_commit();
}

}  // namespace

// Ends the popup: clears the key state and popup_kind, asks for the screen and an open window to
// be redrawn, then starts the popup tasks. An active communication error is requested again along
// with the redraw. With end_link_pauses set, the failed marks of both links are also cleared, but
// only during such an error.
void keypad_close(bool end_link_pauses) {
  keypad_state = 0;
  if (end_link_pauses && comm_error_active == 1) {
    com1_link.link_failed = 0;
    com2_link.link_failed = 0;
  }
  popup_kind = 0;
  sys_requests[sys_request_redraw_screen] = 1;
  if (window_open == 1) sys_requests[sys_request_redraw_window] = 1;
  if (comm_error_active == 1) sys_requests[sys_request_comm_error] = 1;
  popup_tasks_start();
}

// The three part keypads share one routine and differ in layout, number base, drawing request and
// the box colour of a refused entry, red for decimal and blue for the other two.
void keypad_decimal_touch() { part_keypad_touch(decimal_layout, keypad_base_decimal, 36, colour_red); }
void keypad_hex_touch() { part_keypad_touch(hex_layout, keypad_base_hex, 15, colour_blue); }
void keypad_octal_touch() { part_keypad_touch(octal_layout, keypad_base_octal, 18, colour_blue); }

// ---- the system keypad ----

int32_t setting_values[setting_value_count];

namespace {

// Where the value of a field id goes and which screen takes the touch again.
struct SystemField {
  // Slots are reused between screens: slot 0 is the first level password, the first time field or
  // the saver value. The array therefore has meaning only for the settings screen in use.
  int32_t slot;     // of setting_values
  uint8_t screen;   // popup kind
  uint8_t request;  // the screen's drawing request
};

// Returns false and leaves *f unset for ids that are no settings field, such as the password
// prompts, so callers may read f only after true.
bool system_field(int32_t id, SystemField* f) {
  if (id >= keypad_id_level_first && id < int32_t(keypad_id_level_first) + int32_t(level_count)) {
    *f = {id - keypad_id_level_first, popup_password_screen, sys_request_password_screen};
  } else if (id >= keypad_id_year && id <= keypad_id_second) {
    *f = {id - keypad_id_year, popup_time_screen, sys_request_time_screen};
  } else if (id == keypad_id_weekday) {
    *f = {6, popup_time_screen, sys_request_time_screen};
  } else if (id == keypad_id_saver) {
    *f = {0, popup_saver_screen, sys_request_saver_screen};
  } else {
    return false;
  }
  return true;
}

void system_keypad_refused(bool stars) {
  // A refused field value: white on red, on blue in portrait; a password black on red.
  const uint32_t box = !stars && portrait_mode == 1 ? colour_blue : colour_red;
  // The typed text is kept and shown again in the refused colours, as stars for a password, so it
  // can be corrected or cleared.
  entry_line_fill(stars ? colour_black : colour_white, box, stars);
  sys_requests[sys_request_system_key] = 1;
  keypad_state = 1;
}

// The password prompts' way back to the project's screen.
void prompt_close() { keypad_close(false); }

void system_keypad_enter() {
  // ENTER on an empty line does nothing, not even a refusal, unlike on the part keypads.
  if (keypad_count == 0) return;
  int32_t value = 0;
  // Plain digit arithmetic is enough because this keypad drops the point and the minus sign: "407"
  // runs 4, 40, 407. Eight digits reach at most 99999999, which fits a signed 32-bit integer.
  for (int32_t i = 0; i < keypad_count && i < 8; ++i) value = value * 10 + (keypad_text[i] - '0');
  const bool prompt = keypad_id == keypad_id_level_change || keypad_id == keypad_id_level_login;
  if (value < keypad_min || value > keypad_max) {
    system_keypad_refused(prompt);
    return;
  }
  SystemField f;
  // A settings field only stores its value for the screen it came from and reopens that screen.
  if (system_field(keypad_id, &f)) {
    keypad_state = 0;
    setting_values[f.slot] = value;
    popup_kind = f.screen;
    sys_requests[f.request] = 1;
    return;
  }
  if (!prompt) return;
  const int32_t level = password_level_of(value);
  if (level == 0) {
    system_keypad_refused(true);
    return;
  }
  // A level change needs just a valid password: the new level is stored, the prompt closes and the
  // level is not compared with a button.
  if (keypad_id == keypad_id_level_change) {
    keypad_state = 0;
    system_params.current_level = uint8_t(level);
    prompt_close();
    plc_control_write_back(2);
    return;
  }
  const int32_t button = keypad_pending_button;
  const bool known = button >= 0 && button < page_max_parts;
  // The part's byte holds the required level less one: with 2 stored, level 3 or higher passes and
  // level 2 is refused. A refusal comes before current_level is set, so the old level stays.
  if (!known || level < int32_t(part_table[button].cfg_byte[12]) + 1) {
    system_keypad_refused(true);
    return;
  }
  keypad_state = 0;
  // The new level must be in place before the delayed button action runs at the end. Here the
  // redraw functions are called directly, where keypad_close would raise requests, and the action
  // follows them.
  system_params.current_level = uint8_t(level);
  popup_kind = 0;
  popup_tasks_start();
  plc_control_write_back(2);
  screen_redraw_all();
  parts_refresh_screen();
  screen_button_action(button);
  if (comm_error_active == 1) sys_requests[sys_request_comm_error] = 1;
}

}  // namespace

// Uses the decimal layout whatever the field, with at most 8 characters and digits only, which is
// what system_keypad_enter relies on when it converts the text.
void system_keypad_touch() {
  const char code = key_take(decimal_layout);
  if (code == 0) return;
  if (text_key(code, 8, true)) {
    entry_line_fill(colour_white, colour_black, owner_masked());
    sys_requests[sys_request_decimal_key] = 1;
    return;
  }
  if (code == key_enter) {
    system_keypad_enter();
    return;
  }
  // ESC: back to the field's screen with the value it had, or out of a password prompt.
  keypad_state = 0;
  // Nothing is written to setting_values on this path, so leaving a field with ESC needs no undo.
  SystemField f;
  if (system_field(keypad_id, &f)) {
    popup_kind = f.screen;
    sys_requests[f.request] = 1;
  } else {
    prompt_close();
  }
}

// Sends a touch to the owner of the open popup; with no popup or an unknown kind it is ignored. A
// new popup kind needs its own case here to receive touches.
void popup_touch() {
  switch (popup_kind) {
    case popup_decimal_keypad: keypad_decimal_touch(); break;
    case popup_octal_keypad: keypad_octal_touch(); break;
    case popup_hex_keypad: keypad_hex_touch(); break;
    case popup_system_keypad: system_keypad_touch(); break;
    case popup_upper_keyboard:
    case popup_symbol_keyboard:
    case popup_lower_keyboard: ascii_keyboard_touch(); break;
    case popup_calibration:
      // Calibration works only from a valid raw reading, while the keypads use the converted
      // touch_point.
      if (touch_raw_valid == 1) calib_touch_step();
      break;
    case popup_system_menu: system_menu_touch(); break;
    case popup_password_screen: password_setting_touch(); break;
    case popup_time_screen: time_setting_touch(); break;
    case popup_saver_screen: saver_setting_touch(); break;
    default: break;
  }
}
