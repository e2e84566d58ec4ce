// Large numeric fonts and number display.
//
// The glyphs of every cell size are drawn from the built-in 8 x 16 glyphs of printable
// ASCII, resampled to the cell: a cell pixel is set when any source pixel it covers is.
// Each font keeps the glyph count of its table; a glyph number beyond it is blank.
#include "simulator/firmware/lcd_number.h"

#include <cstdio>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/font_ascii.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_part.h"

double number_value = 0.0;
char number_text[number_text_size];

// Character of each glyph number of the large fonts; 0 where the glyph is not a character.
static const char big_glyph_chars[65] = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '-', ':', ' ', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
    'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 0,   '#', '$', '%',
    '&', '*', '!', '(', '/', '?', ')', '>', '<', ';', '@', 0,   '\\', '[', ']', '{', '}', '|', '~', ',', '`'};

int big_font_glyph(uint8_t ch, int32_t font_code) {
  if (ch == '/' && font_code >= 1 && font_code <= 3) return 20;
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') return 14 + (ch - 'A');
  for (int g = 0; g < 65; ++g) {
    if (big_glyph_chars[g] != 0 && uint8_t(big_glyph_chars[g]) == ch && !(g >= 14 && g <= 39)) return g;
  }
  return 40;
}

struct big_font {
  int32_t w, h;    // cell of the table
  int32_t glyphs;  // glyphs in the table
  int32_t scale;   // block size (1: table pixels)
  int32_t drop;    // rows drawn lower
};

static big_font font_of(int32_t code) {
  switch (code) {
    case 1: return {16, 32, 21, 1, 1};
    case 2: return {32, 64, 21, 1, 1};
    case 3: return {32, 64, 21, 2, 1};
    case 8: return {4, 8, 16, 1, 0};
    case 12: return {6, 12, 15, 1, 0};
    case 24: return {12, 24, 64, 1, 0};
    case 32: return {16, 32, 64, 1, 0};
    case 40: return {20, 40, 64, 1, 0};
    case 48: return {24, 48, 64, 1, 0};
    case 56: return {28, 56, 64, 1, 0};
    default: break;
  }
  if (code >= 64) return {8, 16, 64, code / 16, 1};
  return {8, 16, 64, 1, 0};
}

// Pixel (i, r) of a w x h cell of the character's glyph.
static bool cell_bit(const uint8_t* src, int32_t w, int32_t h, int32_t i, int32_t r) {
  int32_t c0 = i * 8 / w, c1 = (i + 1) * 8 / w;
  int32_t r0 = r * 16 / h, r1 = (r + 1) * 16 / h;
  if (c1 <= c0) c1 = c0 + 1;
  if (r1 <= r0) r1 = r0 + 1;
  for (int32_t sr = r0; sr < r1; ++sr) {
    for (int32_t sc = c0; sc < c1; ++sc) {
      if (src[sr] & (0x80 >> sc)) return true;
    }
  }
  return false;
}

void lcd_draw_big_digit(int32_t x, int32_t y, uint8_t ch, uint32_t foreground, uint32_t background,
                        int32_t font_code, int32_t opaque, int32_t owner) {
  uint16_t fg = colour_to_rgb565(foreground);
  uint16_t bg = colour_to_rgb565(background);
  big_font f = font_of(font_code);
  int glyph = big_font_glyph(ch, font_code);
  const uint8_t* src = nullptr;
  // The 21-glyph tables of the second style end in '/' where the others hold 'G'.
  char shown = f.glyphs == 21 && glyph == 20 ? '/' : glyph < 65 ? big_glyph_chars[glyph] : 0;
  if (glyph < f.glyphs && shown != 0) src = font_printable_8x16[shown - 0x20];
  // Every glyph pixel is a scale x scale block; the loops keep to the blocks and the part
  // of each block that reach the display, so a huge scale costs one screen at most.
  const int64_t scale = f.scale;
  const int64_t top = int64_t(y) + f.drop;
  if (x >= lcd_columns || top >= lcd_rows || int64_t(x) + scale * f.w <= 0 || top + scale * f.h <= 0) return;
  for (int32_t i = 0; i < f.w; ++i) {
    const int64_t bx = int64_t(x) + scale * i;
    if (bx >= lcd_columns) break;
    if (bx + scale <= 0) continue;
    const int64_t a0 = bx < 0 ? -bx : 0;
    const int64_t a1 = lcd_columns - bx < scale ? lcd_columns - bx : scale;
    for (int32_t r = 0; r < f.h; ++r) {
      const int64_t by = top + scale * r;
      if (by >= lcd_rows) break;
      if (by + scale <= 0) continue;
      bool set = src != nullptr && cell_bit(src, f.w, f.h, i, r);
      if (!set && opaque != 1) continue;
      uint16_t value = set ? fg : bg;
      const int64_t b0 = by < 0 ? -by : 0;
      const int64_t b1 = lcd_rows - by < scale ? lcd_rows - by : scale;
      for (int64_t a = a0; a < a1; ++a) {
        for (int64_t b = b0; b < b1; ++b) lcd_put_pixel(uint32_t(bx + a), uint32_t(by + b), value, owner);
      }
    }
  }
}

int32_t number_string_advance(int32_t code) {
  switch (code) {
    case 1: return 16;
    case 2: return 32;
    case 3: return 64;
    case 16: return 8;
    case 24: case 32: case 40: case 48: case 56: return code / 2;
    case 64: case 80: case 96: case 112: case 128: return code / 2;
    default: return 16;
  }
}

int32_t big_text_advance(int32_t code) {
  switch (code) {
    case 2: return 23;
    case 3: return 31;
    default: return number_string_advance(code);
  }
}

void lcd_draw_number_string(int32_t right_x, int32_t y, uint32_t foreground, uint32_t background, int32_t font_code,
                            const char* text, int32_t length, int32_t part, int32_t ignored, int32_t opaque) {
  (void)ignored;
  if (text == nullptr || length < 0) return;
  int64_t n = length;
  int32_t w = number_string_advance(font_code);
  int64_t rx = right_x;
  // The part rules replace the text with stars; they work on a copy so that the caller's
  // buffer is never written, whatever the part's digit count asks for.
  char shown[number_text_size];
  if (n > number_text_size - 1) n = number_text_size - 1;
  std::memcpy(shown, text, size_t(n));
  lcd_part_info info;
  if (part >= 0 && part < number_part_limit && lcd_part(part, &info)) {
    if (info.kind == lcd_part_kind_numeric_entry && info.password == 1) {
      n = info.digit_count > number_text_size - 1 ? number_text_size - 1 : info.digit_count;
      std::memset(shown, '*', size_t(n));
      rx = int64_t(info.x) + info.width - (int64_t(info.width) - n * w) / 2;
    }
    if (n * w > info.width) {
      std::memset(shown, '*', size_t(n));
      n = info.width / w;
      if (font_code == 1) font_code = 32;
      if (font_code == 2) font_code = 64;
      if (font_code == 3) font_code = 128;
      rx = int64_t(info.x) + info.width - (int64_t(info.width) - n * w) / 2;
    }
  }
  for (int64_t k = 0; k < n; ++k) {
    rx -= w;
    char ch = shown[n - 1 - k];
    if (ch == ' ' || rx < INT32_MIN) continue;
    lcd_draw_big_digit(int32_t(rx), y, uint8_t(ch), foreground, background, font_code, opaque, part);
  }
}

void lcd_draw_big_text(int32_t right_x, int32_t y, uint32_t foreground, uint32_t background, int32_t font_code,
                       const char* text, int32_t length, int32_t owner, int32_t ignored, int32_t opaque) {
  (void)ignored;
  if (text == nullptr) return;
  int32_t w = big_text_advance(font_code);
  int64_t rx = right_x;
  for (int32_t k = 0; k < length; ++k) {
    rx -= w;
    if (rx < INT32_MIN) break;
    lcd_draw_big_digit(int32_t(rx), y, uint8_t(text[k]), foreground, background, font_code, opaque, owner);
  }
}

int32_t part_glyph_width(int32_t code) {
  switch (code) {
    case 1: case 32: return 16;
    case 2: case 64: return 32;
    case 3: case 128: return 64;
    case 24: return 12;
    case 40: return 20;
    case 48: return 24;
    case 56: return 28;
    case 80: return 40;
    case 96: return 48;
    case 112: return 56;
    default: return 8;
  }
}

int32_t part_text_x(int32_t part) {
  lcd_part_info info;
  if (!lcd_part(part, &info)) return 0;
  int64_t n = int64_t(strnlen(number_text, number_text_size));
  int64_t w = part_glyph_width(info.font_code);
  int64_t px = info.x, pw = info.width, x;
  switch (info.alignment) {
    case 1: x = px + (pw - n * w) / 2 + n * w; break;
    case 2: x = px + pw - 1; break;
    default: x = px + n * w; break;  // left, and codes without a meaning
  }
  if (x < px) x = px;
  if (x > px + pw) x = px + pw;
  return int32_t(x);
}

int32_t part_text_y(int32_t part) {
  lcd_part_info info;
  if (!lcd_part(part, &info)) return 0;
  int32_t h = info.font_code;
  if (info.second_style != 0) h = info.font_code == 2 ? 64 : info.font_code == 3 ? 128 : 32;
  int32_t y = info.y + (int32_t(info.height) - h) / 2;
  return y < info.y ? info.y : y;
}

// Moves text[from .. len) to the right end of a total-long field and fills the gap.
static void pad_field(char* text, int32_t from, int32_t len, int32_t total, char fill) {
  int32_t moved = len - from;
  std::memmove(text + total - moved, text + from, size_t(moved));
  std::memset(text + from, fill, size_t(total - moved - from));
  text[total] = 0;
}

void draw_number_value(int32_t x, int32_t y, uint32_t foreground, uint32_t background, int32_t decimals,
                       int32_t part, int32_t font_code, int32_t padding, int32_t ignored, int32_t position_mode,
                       int32_t opaque) {
  (void)ignored;
  OSSchedLock();
  std::memset(number_text, 0, sizeof number_text);
  if (decimals < 0) decimals = 0;
  if (decimals > 10) decimals = 10;
  std::snprintf(number_text, sizeof number_text, "%.*f", int(decimals), number_value);
  int32_t len = int32_t(std::strlen(number_text));
  if (len > number_format_max) len = number_format_max;
  number_text[len] = 0;

  lcd_part_info info{};
  bool have_part = part >= 0 && part < number_part_limit && lcd_part(part, &info);
  int32_t digits = have_part ? info.digit_count : 0;
  int32_t neg = number_text[0] == '-' ? 1 : 0;
  int32_t dot = decimals > 0 ? 1 : 0;
  int32_t total = digits + neg + dot;
  if (total > number_text_size - 1) total = number_text_size - 1;  // the buffer's room
  if (padding == number_pad_zeros) {
    if (total > len) {
      pad_field(number_text, neg, len, total, '0');
      len = total;
    }
  } else if (padding == number_pad_blanks) {
    for (int32_t i = 0; i < len && number_text[i] == '0'; ++i) number_text[i] = ' ';
    if (total > len) {
      pad_field(number_text, 0, len, total, ' ');
      len = total;
    }
  }
  if (position_mode == 1) {
    x = part_text_x(part);
    y = part_text_y(part);
  }
  lcd_draw_number_string(x, y, foreground, background, font_code, number_text, len, part, 0, opaque);
  OSSchedUnlock();
}

int32_t font_code_to_height(int32_t ignored, int32_t code, int32_t mode) {
  (void)ignored;
  if (mode == 1) return code + 1;
  if (code >= 0 && code <= 6) return 16 + 8 * code;
  if (code >= 7 && code <= 10) return 16 * code - 32;
  return 16;
}

uint16_t parse_two_digits(const char* text, int32_t position) {
  return uint16_t((text[position] - '0') * 10 + (text[position + 1] - '0'));
}

void time_add_seconds(int32_t hour, int32_t minute, int32_t second, int32_t seconds, int32_t result[3]) {
  int32_t h = seconds / 3600;
  int32_t m = (seconds - 3600 * h) / 60;
  int32_t s = seconds % 60;
  hour += h;
  minute += m;
  second += s;
  if (second >= 60) {
    second -= 60;
    minute += 1;
  }
  if (minute >= 60) {
    minute -= 60;
    hour += 1;
  }
  if (hour >= 24) hour -= 24;
  result[0] = hour;
  result[1] = minute;
  result[2] = second;
}
