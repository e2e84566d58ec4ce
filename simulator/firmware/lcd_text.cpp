// Text: single-byte and GBK characters, strings and moving texts.
#include "simulator/firmware/lcd_text.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "common/gbk.h"

#include "simulator/firmware/font_ascii.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_part.h"

// Turns strings of single bytes and GBK pairs into scaled pixels. A character code becomes a glyph
// number, the glyph gives 16 rows of bits, and a set bit becomes a block of wm x hm pixels sent to
// a plot function that decides the target buffer; clear bits leave the background as it is. The
// string routines choose which characters to draw and where, stepping two bytes for a GBK pair and
// one otherwise. The moving texts draw one frame per call, and the left and right stepping ones
// also store the byte index from which the next frame starts.
uint8_t gbk_font[gbk_font_size];

using plot_fn = void (*)(uint32_t x, uint32_t y, uint32_t value, int32_t owner);

int font_ascii_glyph(uint8_t ch, bool front) {
  static const char punctuation[] = "[!,.;:\"?<>()- /{}#%&*@$";
  // Both braces must be tested before the lower-case range, which would otherwise claim them as 26
  // and 28. The results match their places in the punctuation string: 52 + 15 and 52 + 16.
  if (ch == '{') return 67;
  if (ch == '}') return 68;
  // The lower-case range runs up to '}', so the vertical bar takes glyph 27 ('B').
  if (ch >= 'a' && ch <= '}') return ch - 'a';
  if (ch >= 'A' && ch <= 'Z') return 26 + (ch - 'A');
  if (ch >= '0' && ch <= '9') return 75 + (ch - '0');
  if (ch == '+') return front ? -1 : 85;
  // strchr also finds the terminator of its string, so without this test a zero byte would give 52
  // + 23 = 75, the glyph of '0'.
  if (ch == 0) return -1;
  const char* at = std::strchr(punctuation, ch);
  if (at == nullptr) return -1;
  return 52 + int(at - punctuation);
}

// The cache key is the address of the text, not its content: a buffer refilled with other words
// would get its first conversion back. Pass string literals or other text that never changes. The
// lock covers both lookup and insertion, so threads may share the cache.
const uint8_t* gbk_text(const char* utf8) {
  static std::mutex mutex;
  static std::map<const char*, std::string> texts;  // nodes stay put
  std::lock_guard lock(mutex);
  auto it = texts.find(utf8);
  if (it == texts.end()) it = texts.emplace(utf8, kv::gbk::FromUtf8(utf8)).first;
  return reinterpret_cast<const uint8_t*>(it->second.c_str());
}

int is_gbk_pair(uint8_t lead, uint8_t trail) {
  return lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE));
}

// Trail 0x7F is no valid code, so trails above it move down by one to keep the numbering dense:
// 0x7E gives 62, 0x80 gives 63 and 0xFE gives 189, the last of a lead's 190. Pair B0 A1 is 47 *
// 190 + 96 = 9026. The highest pair, FE FE, is 23939 and its glyph ends at byte 766080, inside
// gbk_font.
uint32_t gbk_glyph_number(uint8_t lead, uint8_t trail) {
  return uint32_t(lead - 0x81) * gbk_glyphs_per_lead + (trail < 0x7F ? trail - 0x40u : trail - 0x41u);
}

// A wm x hm block with its top-left corner at (x, y), clipped to the display so that a
// large factor costs no more than the screen.
static void block(int64_t x, int64_t y, int32_t wm, int32_t hm, uint16_t value, int32_t owner, plot_fn plot) {
  // The sums are 64-bit, so x + wm cannot overflow near the int32 limits. With x = -3 and wm = 8
  // the columns 0..4 remain; a block wholly off the display gets x0 >= x1 and plots nothing.
  int64_t x0 = x < 0 ? 0 : x, x1 = x + wm > lcd_columns ? int64_t(lcd_columns) : x + wm;
  int64_t y0 = y < 0 ? 0 : y, y1 = y + hm > lcd_rows ? int64_t(lcd_rows) : y + hm;
  for (int64_t py = y0; py < y1; ++py) {
    for (int64_t px = x0; px < x1; ++px) plot(uint32_t(px), uint32_t(py), value, owner);
  }
}

static void ascii_char(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t ch, int32_t owner,
                       plot_fn plot, bool front) {
  int glyph = font_ascii_glyph(ch, front);
  if (glyph < 0 || wm < 1 || hm < 1) return;
  uint16_t value = colour_to_rgb565(colour);
  for (int r = 0; r < 16; ++r) {
    uint8_t bits = ascii_font_8x16[glyph][r];
    for (int c = 0; c < 8; ++c) {
      // Bit 7 is the leftmost column. With wm = 2, column 3 covers x + 6 and x + 7.
      if (bits & (0x80 >> c)) block(x + int64_t(wm) * c, y + int64_t(hm) * r, wm, hm, value, owner, plot);
    }
  }
}

static void gbk_char(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t lead, uint8_t trail,
                     int32_t owner, plot_fn plot) {
  // An invalid pair must be refused before the glyph number is formed, because a lead below 0x81
  // would index outside gbk_font.
  if (!is_gbk_pair(lead, trail) || wm < 1 || hm < 1) return;
  uint8_t glyph[gbk_glyph_bytes];
  std::memcpy(glyph, gbk_font + size_t(gbk_glyph_number(lead, trail)) * gbk_glyph_bytes, sizeof glyph);
  uint16_t value = colour_to_rgb565(colour);
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 2; ++k) {
      // A row is two bytes, left half first: row 5 uses bytes 10 and 11, and the second one is
      // shifted right by 8 * wm.
      uint8_t bits = glyph[2 * r + k];
      for (int u = 0; u < 8; ++u) {
        if (bits & (0x80 >> u)) {
          block(x + int64_t(wm) * u + int64_t(8) * wm * k, y + int64_t(hm) * r, wm, hm, value, owner, plot);
        }
      }
    }
  }
}

void lcd_draw_ascii_char(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t ch, int32_t owner) {
  ascii_char(x, y, wm, hm, colour, ch, owner, lcd_put_pixel, false);
}
void lcd_draw_ascii_char_front(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t ch,
                               int32_t owner) {
  ascii_char(x, y, wm, hm, colour, ch, owner, lcd_put_pixel_front, true);
}
void lcd_draw_gbk_char(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t lead, uint8_t trail,
                       int32_t owner) {
  gbk_char(x, y, wm, hm, colour, lead, trail, owner, lcd_put_pixel);
}
void lcd_draw_gbk_char_front(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t lead,
                             uint8_t trail, int32_t owner) {
  gbk_char(x, y, wm, hm, colour, lead, trail, owner, lcd_put_pixel_front);
}

// True when the character at p is a GBK pair; the byte after p is read only when the
// byte at p does not end the string.
static inline bool pair_at(const uint8_t* text, int64_t p) { return text[p] != 0 && is_gbk_pair(text[p], text[p + 1]); }

// Shared body of the plain and front-buffer strings. A byte without a glyph draws nothing but
// still takes 8 * wm of width, so the characters after it keep their places.
static void draw_text(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, const uint8_t* text,
                      int32_t owner, bool front) {
  if (text == nullptr) return;
  int64_t cx = x;
  int64_t p = 0;
  for (int n = 0; front || n < text_max_chars; ++n) {
    if (text[p] == 0 || text[p] == text_end_mark) break;
    if (cx > INT32_MAX) break;  // every later character lies right of the display
    // A lead byte directly before the terminator is not a pair, since 0 is no valid trail. It is
    // then stepped over as a single byte, so p lands on the terminator and not past it.
    if (pair_at(text, p)) {
      gbk_char(int32_t(cx), y, wm, hm, colour, text[p], text[p + 1], owner, front ? lcd_put_pixel_front : lcd_put_pixel);
      cx += int64_t(16) * wm;
      p += 2;
    } else {
      ascii_char(int32_t(cx), y, wm, hm, colour, text[p], owner, front ? lcd_put_pixel_front : lcd_put_pixel, front);
      cx += int64_t(8) * wm;
      p += 1;
    }
  }
}

void lcd_draw_text(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, const uint8_t* text, int32_t owner) {
  draw_text(x, y, wm, hm, colour, text, owner, false);
}
void lcd_draw_text_front(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, const uint8_t* text,
                         int32_t owner) {
  draw_text(x, y, wm, hm, colour, text, owner, true);
}

void lcd_draw_text_clipped(int32_t x, int32_t left, int32_t y, int32_t range_width, int32_t unused, int32_t wm,
                           int32_t hm, uint32_t colour, const uint8_t* text, int32_t unused_size, int32_t owner) {
  (void)unused;
  (void)unused_size;
  if (text == nullptr) return;
  int64_t right = int64_t(left) + range_width;
  int64_t s = 0;
  int64_t p = 0;
  for (int n = 0; n < text_max_chars; ++n) {
    // Looking one byte ahead ends the loop when a single byte is last: "AB" draws only A. A GBK
    // pair at the end is still drawn, because its second byte is not zero. The 0x1A mark does not
    // end the text here.
    if (text[p] == 0 || text[p + 1] == 0) break;
    int64_t cx = x + s;
    if (cx >= right) break;
    if (is_gbk_pair(text[p], text[p + 1])) {
      // A character left of the range is skipped but still advances s, so the later ones keep
      // their positions. With x = 4, left = 10, range_width = 40 and wm = 1, single bytes fall at
      // 4, 14, 24, 34 and 44; the first starts too early, the last would end at 52 beyond 50, and
      // the middle three are drawn.
      if (cx + int64_t(16) * wm <= right && cx >= left) lcd_draw_gbk_char(int32_t(cx), y, wm, hm, colour, text[p], text[p + 1], owner);
      p += 2;
      s += int64_t(16) * wm + 2;
    } else {
      if (cx + int64_t(8) * wm <= right && cx >= left) lcd_draw_ascii_char(int32_t(cx), y, wm, hm, colour, text[p], owner);
      p += 1;
      s += int64_t(8) * wm + 2;
    }
  }
}

// Length of the state's string: up to its terminator, never beyond its byte count.
static int64_t state_strlen(const MovingTextState* state) {
  int64_t n = 0;
  while (n < state->length && state->text[n] != 0) ++n;
  return n;
}

// Byte p of the moving text, 0 beyond the string.
static inline uint8_t state_byte(const MovingTextState* state, int64_t len, int64_t p) {
  return p >= 0 && p < len ? state->text[p] : 0;
}

static void draw_char_at(int64_t cx, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t b0, uint8_t b1,
                         bool pair, int32_t owner) {
  // Skipped rather than cast, because a truncated position could land on the display.
  if (cx < INT32_MIN || cx > INT32_MAX) return;
  if (pair) {
    lcd_draw_gbk_char(int32_t(cx), y, wm, hm, colour, b0, b1, owner);
  } else {
    lcd_draw_ascii_char(int32_t(cx), y, wm, hm, colour, b0, owner);
  }
}

void text_scroll_by_pixel(int32_t x, int32_t y, int32_t wm, int32_t hm, int32_t part, const MovingTextState* state) {
  lcd_part_info info;
  if (state == nullptr || state->text == nullptr || wm < 1 || hm < 1 || !lcd_part(part, &info)) return;
  int64_t len = state_strlen(state);
  int64_t px = info.x, pw = info.width, w8 = int64_t(8) * wm, w16 = int64_t(16) * wm;
  int64_t cx = x;
  int64_t p = 0;
  for (;;) {
    uint8_t b0 = state_byte(state, len, p);
    uint8_t b1 = b0 == 0 ? 0 : state_byte(state, len, p + 1);
    ++p;
    if (b0 == 0 || b0 == text_end_mark) break;
    // p already counts the current byte, so characters start only within the first pw / w8 bytes,
    // about one part width of text: 10 bytes for width 80 and wm = 1.
    if (p > pw / w8) break;
    bool pair = is_gbk_pair(b0, b1);
    int64_t cw = pair ? w16 : w8;
    if (state->direction == 1) {
      // Wrapping changes cx itself, so the following characters continue from the left edge. For
      // px = 100, pw = 80 and single bytes with wm = 1, a character at 175 moves to 95 and is not
      // drawn, and the next one appears at 103.
      if (cx >= px + pw - cw) cx -= pw;
      if (px < cx && cx < px + pw) draw_char_at(cx, y, wm, hm, state->colour, b0, b1, pair, part);
    } else if (state->direction == -1) {
      // Here only the drawing position wraps and cx runs on unchanged. With the same part, a
      // single byte at 95 is drawn at 167 while the next stays at 103; a pair at 95 is dropped, as
      // 167 is not below 164.
      int64_t dx = cx < px ? cx + pw - w8 : cx;
      if (dx < px + pw - cw) draw_char_at(dx, y, wm, hm, state->colour, b0, b1, pair, part);
    } else {
      draw_char_at(cx, y, wm, hm, state->colour, b0, b1, pair, part);
    }
    cx += cw;
    if (pair) ++p;
  }
}

// Right limit of the stepping texts for a character.
static inline int64_t step_limit(int64_t x, int64_t pw, int32_t wm, bool pair) {
  int64_t w16 = int64_t(16) * wm;
  // Counts whole 16 * wm cells only. Width 100 with wm = 1 has 6 cells, so the last allowed start
  // is x + 90 for a single byte and x + 84 for a pair.
  return x + (pw / w16) * w16 - (pair ? int64_t(12) * wm : int64_t(6) * wm);
}

void text_scroll_left(int32_t x, int32_t y, int32_t wm, int32_t hm, int32_t part, const MovingTextState* state) {
  lcd_part_info info;
  if (state == nullptr || state->text == nullptr || wm < 1 || hm < 1 || !lcd_part(part, &info) ||
      info.scroll_index == nullptr) {
    return;
  }
  int64_t len = state_strlen(state);
  int64_t start = *info.scroll_index;
  int64_t cx = x;
  for (int64_t p = start;;) {
    uint8_t b0 = state_byte(state, len, p);
    if (b0 == 0 || b0 == text_end_mark) break;
    uint8_t b1 = state_byte(state, len, p + 1);
    bool pair = is_gbk_pair(b0, b1);
    // The panel compares as unsigned: a limit below zero never stops the text.
    int64_t limit = step_limit(x, info.width, wm, pair);
    if (limit >= 0 && (cx < 0 || cx > limit)) break;
    draw_char_at(cx, y, wm, hm, state->colour, b0, b1, pair, part);
    cx += (pair ? int64_t(16) : int64_t(8)) * wm + 2;
    p += pair ? 2 : 1;
  }
  // Moves on by the width of the first character, so a pair is never split. For a pair followed by
  // one single byte (len 3) the index runs 0, 2, 3, 4, 0; the frames at 3 and 4 draw nothing.
  int64_t index = start;
  if (index <= len && is_gbk_pair(state_byte(state, len, index), state_byte(state, len, index + 1))) ++index;
  *info.scroll_index = uint8_t(index > len ? 0 : index + 1);
}

// Shared by the parts whose right_scroll is null, and working storage for the others during a
// call.
static int64_t right_index = 0;
static bool right_started = false;

void text_scroll_right_reset() {
  right_index = 0;
  right_started = false;
}

void text_scroll_right(int32_t x, int32_t y, int32_t wm, int32_t hm, int32_t part, const MovingTextState* state) {
  lcd_part_info info;
  if (state == nullptr || state->text == nullptr || wm < 1 || hm < 1 || !lcd_part(part, &info)) return;
  int64_t len = state_strlen(state);
  int64_t pw = info.width;
  // A part that keeps its own position starts afresh after every page load.
  if (info.right_scroll != nullptr) {
    // The part's own byte holds index + 1, so 0 can mean that the text has not started.
    right_started = *info.right_scroll != 0;
    right_index = int64_t(*info.right_scroll) - 1;
  }
  if (!right_started) {
    // Starts half a part width of characters before the end: 20 bytes in a part 80 wide with wm =
    // 1 start at 20 - 5 = 15.
    right_index = state->length - (pw / (int64_t(8) * wm)) / 2;
    right_started = true;
  }
  // A text shorter than that half width gives a negative start and begins at its last byte; 3 - 5
  // = -2 becomes 2. This also handles an index kept from a longer text.
  if (right_index < 0 || right_index >= state->length) right_index = state->length > 0 ? state->length - 1 : 0;
  int64_t cx = int64_t(x) + wm;
  for (int64_t p = right_index;;) {
    uint8_t b0 = state_byte(state, len, p);
    if (b0 == 0 || b0 == text_end_mark) break;
    uint8_t b1 = state_byte(state, len, p + 1);
    bool pair = is_gbk_pair(b0, b1);
    int64_t limit = step_limit(x, pw, wm, pair);
    if (limit >= 0 && (cx < 0 || cx > limit)) break;
    if (pair && cx + int64_t(16) * wm > int64_t(info.x) + pw) break;
    draw_char_at(cx, y, wm, hm, state->colour, b0, b1, pair, part);
    cx += (pair ? int64_t(16) : int64_t(8)) * wm + 2;
    p += pair ? 2 : 1;
  }
  int64_t back = is_gbk_pair(state_byte(state, len, right_index), state_byte(state, len, right_index + 1)) ? 2 : 1;
  right_index -= back;
  // An empty text leaves -1 here; the next call either starts afresh or brings it back to 0 in the
  // range check.
  if (right_index < 0) right_index = state->length - 1;
  // Indexes 0..254 are stored as 1..255; any other becomes 0, a fresh start. The shared state is
  // then cleared so that a part without its own position does not continue from this one.
  if (info.right_scroll != nullptr) {
    *info.right_scroll = uint8_t(right_index >= 0 && right_index < 255 ? right_index + 1 : 0);
    text_scroll_right_reset();
  }
}
