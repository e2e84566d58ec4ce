// Renderers of lamps, buttons, numbers and texts, the part lookup of the drawing layer, the
// lock mark and the number helpers (see part_renderers.h).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/history_control.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/system_params.h"

// Paints one part of a page per call. A renderer takes an index that must already name an entry of
// part_table, derives a picture state from the entry's live value, and draws the picture before
// any characters so that the characters stay on top. Numbers split in render_numeric into a
// decimal path and a shared hex and octal path, and both take their colour from limit_look. The
// installed lookup gives the drawing layer a view of the same table, including pointers to the
// message display's stepping positions, so that state is shared between both sides.
enum {
  message_record_bytes = 106,
  message_text_bytes = 100,
  message_text_at = 6,
  lock_mark_rows = 20,
  lock_mark_colour = 0x001F,  // RGB565 blue
  no_colour = 255,            // background of the transparent number glyphs
};

// ---- shared helpers ----

int32_t value_whole(double v, int32_t otherwise) {
  // NaN and out-of-range values are caught first because converting them to int32_t is undefined
  // in C++. What remains is cut toward zero: 2.9 gives 2 and -0.5 gives 0.
  if (std::isnan(v)) return otherwise;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Zones run 0 below both limits, 1 on the low one, 2 between, 3 on the high one, 4 above both.
// With low 10 and high 20, the values 5, 10, 15, 20 and 25 give 0 to 4. Equal limits report 1 on a
// hit, as low is tested first. The last return takes NaN and values strictly between crossed
// limits.
int32_t limit_zone(double value, double high, double low) {
  if (value == low) return 1;
  if (value == high) return 3;
  if (value < low && value < high) return 0;
  if (value > high && value > low) return 4;
  if (value > low && value < high) return 2;
  return 1;
}

// Two decimal digits per byte, with the high half of the number in b2 and b3. The bytes 0x56,
// 0x78, 0x12, 0x34 give 12345678. Nibbles above 9 are not rejected; they simply count as 10 to 15.
uint32_t bcd32_to_uint(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  auto pair = [](uint8_t b) { return uint32_t(b >> 4) * 10u + uint32_t(b & 0x0F); };
  return pair(b2) * 1000000u + pair(b3) * 10000u + pair(b0) * 100u + pair(b1);
}

int32_t max3(int32_t a, int32_t b, int32_t c) {
  const int32_t ab = a > b ? a : b;
  return ab > c ? ab : c;
}

double div_pow10(double x, int32_t n) {
  // Outside 1..10 the value comes back unchanged, so 0 decimals needs no special case at the
  // caller. 1234 with n = 2 gives 12.34.
  if (n < 1 || n > 10) return x;
  return x / std::pow(10.0, double(n));
}

// A scaled setting of the entry: magnitude, decimals and sign in three integers.
static double scaled(const PartEntry& p, int magnitude, int decimals, int sign) {
  return scaled_from_int(uint32_t(p.cfg_int[magnitude]), uint32_t(p.cfg_int[decimals]), uint8_t(p.cfg_int[sign]));
}

// ---- the part lookup ----

static bool lookup_part(int32_t i, lcd_part_info* out) {
  // The range test has to come before the table is indexed; on false, *out is left untouched.
  if (i < 0 || i >= page_max_parts || i >= int32_t(part_count)) return false;
  PartEntry& p = part_table[i];
  *out = {};
  out->x = p.x;
  out->y = p.y;
  out->width = p.width;
  out->height = p.height;
  out->kind = p.kind;
  out->font_code = p.cfg_byte[2];
  out->second_style = p.cfg_byte[7];
  out->digit_count = p.cfg_byte[15];
  out->password = p.cfg_byte[22];
  out->alignment = p.cfg_byte[17];
  // The message display keeps its stepping positions beside its tick counter; the page
  // loader sets both to 0.
  out->scroll_index = &p.cfg_byte[10];
  // These are pointers into the live table entry, not copies, so a write through them changes the
  // part itself. That is why p is not const here.
  out->right_scroll = &p.cfg_byte[11];
  return true;
}

void part_lookup_install() { lcd_set_part_lookup(lookup_part); }

// ---- the lock mark ----

void lock_mark_draw(int32_t i) {
  if (system_params.part_option != 1) return;
  // A padlock, leftmost pixel in the highest bit.
  static const uint16_t mark[lock_mark_rows] = {
      0x07E0, 0x0FF0, 0x1C38, 0x1818, 0x1818, 0x1818, 0x1818, 0x1818, 0xFFFF, 0xFFFF,
      0xFE7F, 0xFC3F, 0xFC3F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFFFF, 0xFFFF, 0xFFFF,
  };
  const PartEntry& p = part_table[i];
  for (uint32_t r = 0; r < lock_mark_rows; ++r) {
    for (uint32_t b = 0; b < 16; ++b) {
      // Only set bits are drawn, so the part's picture shows through the rest. Row 0 is 0x07E0,
      // bits 10 to 5, which lands on columns 5 to 10, that is p.x + 21 to p.x + 26.
      if ((mark[r] >> (15 - b)) & 1) lcd_put_pixel(p.x + 16u + b, p.y + 10u + r, lock_mark_colour, lcd_owner_overlay);
    }
  }
}

// ---- lamps and buttons ----

void render_bit(int32_t i) {
  // States 0 and 1 are the pair for on, 2 and 3 the pair for off. A blinking lamp alternates
  // within its pair on every call; a steady one is painted only on a forced redraw or a change
  // between 0 and 1.
  PartEntry& p = part_table[i];
  OSSchedLock();
  // NaN becomes 2, which is neither on nor off, so it selects no picture.
  const int32_t b = value_whole(p.value[2], 2);
  // The click waits for the lock to go: a beep under it would hold every task.
  const bool beep = p.kind == part_kind_bit_lamp && p.cfg_byte[9] == 1 && b != 0;
  const bool blink_off = p.cfg_byte[7] == 1 && b == 0;
  const bool blink_on = p.cfg_byte[8] == 1 && b == 1;
  if (blink_off || blink_on) {
    const int32_t base = blink_off ? 2 : 0;
    // Phase 0 shows the second picture of the pair: a blinking off state gives 3 in phase 0 and 2
    // otherwise, a blinking on state 1 and 0.
    part_draw_state(i, blink_phase == 0 ? base + 1 : base);
    if (p.enabled == 0) lock_mark_draw(i);
    p.last[2] = p.value[2];
  } else {
    // redraw is cleared only once a picture was really drawn. A value other than 0 or 1 leaves the
    // request pending and the old picture standing.
    if (p.redraw == 1 ? (b == 0 || b == 1) : ((b == 0 && p.last[2] == 1.0) || (b == 1 && p.last[2] == 0.0))) {
      part_draw_state(i, b == 0 ? 2 : 0);
      p.last[2] = b;
      p.redraw = 0;
    }
    // The mark follows the picture because a freshly drawn state would cover it.
    if (p.enabled == 0) {
      lock_mark_draw(i);
      p.enabled_shown = 0;
    }
  }
  OSSchedUnlock();
  if (beep) buzzer_beep(0);
}

void render_multistate(int32_t i) {
  PartEntry& p = part_table[i];
  // A configured count of 0 is taken as 1, so states - 1 below is never negative. With 4 states a
  // value of 7 shows state 3; negative values and NaN show state 0.
  const int32_t states = p.cfg_byte[1] == 0 ? 1 : p.cfg_byte[1];
  int32_t s = value_whole(p.value[2], 0);
  if (s < 1) s = 0;
  if (s >= states) s = states - 1;
  p.last[2] = p.value[2];
  part_draw_state(i, s);
}

// ---- character cells ----

struct Cell {
  // across and down enlarge a base glyph of 8 by 16 pixels, so width is 8 * across and height 16 *
  // down. Keep that relation when adding a row to cell_of, since layout uses the first pair and
  // drawing the second.
  int32_t width, height, across, down;
};

static Cell cell_of(int32_t height) {
  // The argument is a font code and not the pixel height: 24 gives a cell 32 high, 40 also one of
  // 32.
  switch (height) {
    case 24: return {8, 32, 1, 2};
    case 32: return {16, 16, 2, 1};
    case 40: return {16, 32, 2, 2};
    case 48: return {16, 48, 2, 3};
    case 56: return {24, 32, 3, 2};
    case 64: return {24, 48, 3, 3};
    case 80: return {24, 64, 3, 4};
    case 96: return {32, 48, 4, 3};
    case 112: return {32, 64, 4, 4};
    case 128: return {32, 80, 4, 5};
    default: return {8, 16, 1, 1};  // 16 and heights without a cell of their own
  }
}

// ---- the message display ----

// Record m of the part's message table, or null when the table and the filled store do
// not hold all of it.
static const uint8_t* message_record(int32_t i, int32_t m) {
  const PartEntry& p = part_table[i];
  uint32_t filled = 0;
  const uint8_t* store = reinterpret_cast<const uint8_t*>(part_picture_store(i, &filled));
  // Records start halfway into the part's picture data. The sums are 64-bit so that large offsets
  // cannot wrap past the check below. With offset 1000 and size 848, record 3 covers 1742..1847
  // and just fits, while record 4 gives null.
  const uint64_t at = uint64_t(p.picture_offset) + p.picture_size / 2 + uint64_t(message_record_bytes) * uint64_t(m);
  const uint64_t end = at + message_record_bytes;
  if (end > uint64_t(p.picture_offset) + p.picture_size || end > filled) return nullptr;
  return store + at;
}

// Called once per tick, but draws only on some of them. Record bytes are 0 font code, 1..3 colour,
// 4 direction, 5 speed, and the text from 6. For texts narrower than the part, aux[3] holds the
// horizontal position between draws.
void render_message(int32_t i) {
  PartEntry& p = part_table[i];
  const int32_t messages = p.cfg_byte[1] == 0 ? 1 : p.cfg_byte[1];
  int32_t m = value_whole(p.value[2], 0);
  if (m < 0) m = 0;
  if (m > messages - 1) m = messages - 1;
  const uint8_t* record = message_record(i, m);
  int32_t speed = record != nullptr ? record[5] : 0;
  if (speed > 9) speed = 9;
  p.cfg_byte[9] = uint8_t(p.cfg_byte[9] + 1);
  // Speed 9 draws on every call, speed 7 on every third and speed 0 on every tenth.
  if (p.cfg_byte[9] < 10 - speed) return;
  p.cfg_byte[9] = 0;
  if (record == nullptr) {  // a number past the table: the frame alone
    part_draw_state(i, 0);
    return;
  }

  uint8_t text[message_text_bytes + 1];
  std::memcpy(text, record + message_text_at, message_text_bytes);
  // A text that fills all 100 bytes has no terminator of its own, so one is added before strlen.
  text[message_text_bytes] = 0;
  const int32_t length = int32_t(std::strlen(reinterpret_cast<const char*>(text)));
  const Cell cell = cell_of(record[0]);
  const uint32_t colour = uint32_t(record[1]) << 16 | uint32_t(record[2]) << 8 | record[3];
  const int32_t dir = record[4] == 1 ? 1 : record[4] == 2 ? -1 : 0;
  const double tw = double(cell.width) * length;
  const double x = p.x, width = p.width;
  if (dir == 1) {
    if (p.aux[3] >= x + width) p.aux[3] = x;
  } else if (dir == -1) {
    // Once the text has passed the left edge completely, it restarts near the right. With x 100,
    // width 200 and ten cells of 8, it restarts at 212 when the position falls below 20.
    if (x - tw > p.aux[3]) p.aux[3] = x + width - tw - 12.0 * cell.across + 4;
  } else {
    p.aux[3] = x + (width - tw) / 2;
  }
  // A position lost to a bad value starts again at the part's edge.
  if (!std::isfinite(p.aux[3])) p.aux[3] = x;
  const int32_t ty = int32_t(p.y) + (int32_t(p.height) - 16 * cell.down) / 2;

  part_draw_state(i, 0);
  MovingTextState state{dir, colour, text, length};
  if (tw < width) {
    text_scroll_by_pixel(value_whole(p.aux[3], 0), ty, cell.across, cell.down, i, &state);
    // The step follows the drawing, so the stored position is the one for the next draw: one
    // character cell to the right or left.
    if (dir != 0) p.aux[3] += 8.0 * cell.across * dir;
  } else if (dir == -1) {
    text_scroll_left(p.x, ty, cell.across, cell.down, i, &state);
  } else if (dir == 1) {
    text_scroll_right(p.x, ty, cell.across, cell.down, i, &state);
  } else {
    // A standing text too long for the part is cut to whole characters: width 100 with 16-pixel
    // cells keeps 6.
    const int32_t fit = p.width / cell.width;
    if (fit < length) text[fit] = 0;
    state.length = fit < length ? fit : length;
    text_scroll_by_pixel(p.x, ty, cell.across, cell.down, i, &state);
  }
}

// ---- numbers ----

void render_numeric(int32_t i) {
  const PartEntry& p = part_table[i];
  // Hex and octal apply only to types 0 and 1; every other type is shown in decimal whatever its
  // base setting says.
  const bool unsigned_type = p.cfg_byte[0] == 0 || p.cfg_byte[0] == 1;
  if (unsigned_type && p.cfg_byte[1] == 1) {
    render_numeric_hex(i);
  } else if (unsigned_type && p.cfg_byte[1] == 2) {
    render_numeric_octal(i);
  } else {
    render_numeric_decimal(i);
  }
}

// The limit zone's picture (0 normal, 1 at or above the high limit, 2 at or below the low
// one) and colour. Only a numeric display with colours by limits leaves the normal zone;
// its limits come from their addresses with source 1 and are the constants otherwise.
static void limit_look(const PartEntry& p, int32_t* picture, uint32_t* colour) {
  int32_t zone = 2;
  if (p.kind == part_kind_numeric_display && p.cfg_byte[20] == 1) {
    const bool from_addresses = p.cfg_byte[21] == 1;
    const double low = from_addresses ? p.value[3] : scaled(p, 5, 7, 13);
    const double high = from_addresses ? p.value[4] : scaled(p, 6, 8, 14);
    // The limits are compared with the raw value, before the gain, offset and decimal shift of the
    // decimal path.
    zone = limit_zone(p.value[2], high, low);
  }
  if (zone == 0 || zone == 1) {
    *picture = 2;
    *colour = uint32_t(p.cfg_int[3]);
  } else if (zone == 3 || zone == 4) {
    *picture = 1;
    *colour = uint32_t(p.cfg_int[1]);
  } else {
    *picture = 0;
    *colour = uint32_t(p.cfg_int[0]);
  }
}

void render_numeric_decimal(int32_t i) {
  PartEntry& p = part_table[i];
  OSSchedLock();
  double v = p.value[2];
  // Gain and offset come before the decimal shift. A raw 500 with gain 0.5, offset 10 and one
  // decimal becomes 260 and then 26.0.
  if (p.cfg_byte[19] == 1) v = v * scaled(p, 9, 11, 15) + scaled(p, 10, 12, 16);
  if (p.cfg_byte[0] != 6) v = div_pow10(v, p.cfg_byte[16]);
  int32_t picture = 0;
  uint32_t colour = 0;
  limit_look(p, &picture, &colour);
  part_draw_state(i, picture);
  // v is not among the arguments of draw_number_value; it travels through this global, so it must
  // be set before the call and under the same scheduler lock.
  number_value = v;
  p.last[2] = p.value[2];
  draw_number_value(0, 0, colour, no_colour, p.cfg_byte[16], i, p.cfg_byte[2], p.cfg_byte[18], 0, 1, 0);
  OSSchedUnlock();
}

// The whole unsigned number of the value in `format`, filled to the part's digits.
static void render_in_base(int32_t i, const char* format) {
  PartEntry& p = part_table[i];
  OSSchedLock();
  double v = p.value[2];
  if (!(v > 0)) v = 0;  // negative and NaN
  // The cap keeps the conversion to an integer in range.
  if (v > 1e18) v = 1e18;
  const unsigned long long n = static_cast<unsigned long long>(v);
  char digits[number_text_size];
  std::snprintf(digits, sizeof digits, format, n);
  const int32_t length = int32_t(std::strlen(digits));
  int32_t want = p.cfg_byte[15] > number_text_size - 1 ? number_text_size - 1 : p.cfg_byte[15];
  const char fill = p.cfg_byte[18] == 1 ? '0' : p.cfg_byte[18] == 2 ? ' ' : 0;
  // Clearing first supplies the terminator, since the copies below bring none; both lengths stay
  // below number_text_size.
  std::memset(number_text, 0, sizeof number_text);
  // 255 in hex with 4 digits gives 00ff with zero fill, two spaces and ff with space fill, and
  // plain ff without. A number longer than the wanted digits is kept whole.
  if (fill != 0 && length < want) {
    std::memset(number_text, fill, size_t(want - length));
    std::memcpy(number_text + (want - length), digits, size_t(length));
  } else {
    std::memcpy(number_text, digits, size_t(length));
  }
  const int32_t g = part_glyph_width(p.cfg_byte[2]);
  int64_t x = int64_t(part_text_x(i)) - g;
  const int32_t y = part_text_y(i);
  int32_t picture = 0;
  uint32_t colour = 0;
  limit_look(p, &picture, &colour);
  part_draw_state(i, picture);
  // Digits are placed from the last one leftwards. With a text x of 200 and glyphs 16 wide, the
  // last digit starts at 184 and the one before it at 168. x is 64-bit so the range check can stop
  // the loop before the narrowing cast.
  for (int32_t k = int32_t(std::strlen(number_text)) - 1; k >= 0; --k, x -= g) {
    if (x < INT32_MIN) break;
    lcd_draw_big_digit(int32_t(x), y, uint8_t(number_text[k]), colour, no_colour, p.cfg_byte[2], 0, i);
  }
  p.last[2] = p.value[2];
  OSSchedUnlock();
}

void render_numeric_hex(int32_t i) { render_in_base(i, "%llx"); }
void render_numeric_octal(int32_t i) { render_in_base(i, "%llo"); }

// ---- ASCII texts ----

void render_ascii(int32_t i) {
  PartEntry& p = part_table[i];
  // This return must stay ahead of OSSchedLock, or the scheduler would remain locked.
  if (p.kind == part_kind_ascii_entry && p.cfg_byte[18] == 0) return;
  OSSchedLock();
  const int32_t n = p.cfg_byte[15] > 63 ? 63 : p.cfg_byte[15];
  uint8_t text[part_text_bytes] = {};
  if (p.cfg_byte[16] == 1) {
    // Swaps the two characters of each 16-bit word, so BADC is shown as ABCD. An odd last
    // character is dropped: n = 5 copies 4.
    for (int32_t k = 0; k + 1 < n; k += 2) {
      text[k] = p.ascii_data[k + 1];
      text[k + 1] = p.ascii_data[k];
    }
  } else {
    std::memcpy(text, p.ascii_data, size_t(n));
  }
  const Cell cell = cell_of(p.cfg_byte[2]);
  const int64_t length = int64_t(strnlen(reinterpret_cast<const char*>(text), sizeof text));
  const int64_t px = p.x, pw = p.width, py = p.y;
  int64_t x;
  // For x 100, width 80 and three 8-pixel cells, the cases give 105, 128 and 153.
  switch (p.cfg_byte[17]) {
    case 0: x = px + 5; break;
    case 1: x = px + (pw - cell.width * length) / 2; break;
    case 2: x = px + pw - cell.width * length - 3; break;
    default: x = px; break;
  }
  int64_t y = int64_t(double(py) + (double(p.height) - cell.height) / 2);
  // A text wider than its part would start left of it when centred or right-aligned; this moves
  // its start back to the part's edge.
  if (x < px) x = px;
  if (x > px + pw) x = px + pw;
  if (y < py) y = py;
  if (y > py + p.height) y = py + p.height;
  part_draw_state(i, 0);
  lcd_draw_text(int32_t(x), int32_t(y), cell.across, cell.down, uint32_t(p.cfg_int[0]), text, i);
  // Remembers the source bytes in their stored order, not the swapped text.
  std::memcpy(p.ascii_shown, p.ascii_data, sizeof p.ascii_shown);
  OSSchedUnlock();
}
