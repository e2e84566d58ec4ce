// Text of the panel: the built-in 8 x 16 font for single bytes and the project's 16 x 16
// GBK font image for double-byte characters, scaled by integer width and height factors,
// drawn transparently in one colour. Plain, front-buffer and clipped strings, and one frame
// of the three kinds of moving text.
#pragma once
#include <cstdint>

enum {
  gbk_font_size = 819200,  // bytes reserved for the font image
  gbk_glyph_bytes = 32,
  gbk_glyphs_per_lead = 190,
  text_max_chars = 200,    // characters drawn by one plain or clipped string
  text_end_mark = 0x1A,    // ends a string for the plain and moving routines
};

// The project's font image (copied in by the project loader); zero until then.
extern uint8_t gbk_font[gbk_font_size];

// One frame of a moving text, built by the moving-text part renderer.
struct MovingTextState {
  int32_t direction;    // 1, -1 or 0
  uint32_t colour;      // 24-bit
  const uint8_t* text;  // byte string
  int32_t length;       // bytes of text
};

// A text of the firmware's sources (UTF-8) as the panel font draws it: GBK, converted once
// per text; the bytes handed out stay valid until the process ends.
const uint8_t* gbk_text(const char* utf8);

int is_gbk_pair(uint8_t lead, uint8_t trail);
// Glyph number of a pair in the font image; the caller has checked is_gbk_pair.
uint32_t gbk_glyph_number(uint8_t lead, uint8_t trail);

void lcd_draw_ascii_char(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t ch, int32_t owner);
void lcd_draw_ascii_char_front(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t ch,
                               int32_t owner);
void lcd_draw_gbk_char(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t lead, uint8_t trail,
                       int32_t owner);
void lcd_draw_gbk_char_front(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, uint8_t lead,
                             uint8_t trail, int32_t owner);
// At most 200 characters, ends at 0 or 0x1A; no gap between characters.
void lcd_draw_text(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, const uint8_t* text, int32_t owner);
// The same into the front buffer, without the character limit.
void lcd_draw_text_front(int32_t x, int32_t y, int32_t wm, int32_t hm, uint32_t colour, const uint8_t* text,
                         int32_t owner);
// A 2-pixel gap after every character; only characters wholly inside left .. left +
// range width are drawn; the byte before the terminator is never drawn.
void lcd_draw_text_clipped(int32_t x, int32_t left, int32_t y, int32_t range_width, int32_t unused, int32_t wm,
                           int32_t hm, uint32_t colour, const uint8_t* text, int32_t unused_size, int32_t owner);

void text_scroll_by_pixel(int32_t x, int32_t y, int32_t wm, int32_t hm, int32_t part, const MovingTextState* state);
void text_scroll_left(int32_t x, int32_t y, int32_t wm, int32_t hm, int32_t part, const MovingTextState* state);
void text_scroll_right(int32_t x, int32_t y, int32_t wm, int32_t hm, int32_t part, const MovingTextState* state);
// Forgets the shared index of text_scroll_right, the one used for a part that keeps no
// position of its own (test support; the panel never resets it).
void text_scroll_right_reset();
