// Large numeric fonts and number display: glyphs from 4 x 8 up to 64 x 128 pixels chosen
// by a font code, right-aligned number strings with the password and overflow rules of
// numeric parts, the number formatter with its padding modes, the text position of a
// part, the font code of a compiled font-size code and two small time helpers.
#pragma once
#include <cstdint>

enum {
  number_text_size = 64,   // 63 characters and the terminating 0
  number_format_max = 11,  // characters kept of a formatted number
  number_part_limit = 200, // part indexes from here on stand for no part
};

// Padding modes of draw_number_value.
enum { number_pad_none = 0, number_pad_zeros = 1, number_pad_blanks = 2 };

extern double number_value;
extern char number_text[number_text_size];

// Glyph number of a character in the large fonts (40 for characters without one). Font
// codes 1, 2 and 3 give '/' glyph 20.
int big_font_glyph(uint8_t ch, int32_t font_code);

// One glyph, top-left at (x, y); opaque = 1 also paints the clear pixels in background.
void lcd_draw_big_digit(int32_t x, int32_t y, uint8_t ch, uint32_t foreground, uint32_t background,
                        int32_t font_code, int32_t opaque, int32_t owner);
// `length` characters ending at right_x, the last one rightmost; spaces are skipped. A
// part index below 200 applies its password and overflow rules (stars, centred) and is
// the owner. The text is not changed.
void lcd_draw_number_string(int32_t right_x, int32_t y, uint32_t foreground, uint32_t background, int32_t font_code,
                            const char* text, int32_t length, int32_t part, int32_t ignored, int32_t opaque);
// text[0] ends at right_x, text[1] left of it, and so on; no part rules.
void lcd_draw_big_text(int32_t right_x, int32_t y, uint32_t foreground, uint32_t background, int32_t font_code,
                       const char* text, int32_t length, int32_t owner, int32_t ignored, int32_t opaque);
// Formats number_value into number_text and draws it, under the scheduler lock. Position
// mode 1 places it with part_text_x and part_text_y.
void draw_number_value(int32_t x, int32_t y, uint32_t foreground, uint32_t background, int32_t decimals,
                       int32_t part, int32_t font_code, int32_t padding, int32_t ignored, int32_t position_mode,
                       int32_t opaque);
int32_t part_text_x(int32_t part);
// Glyph width of a part's font code (1..3 and the heights 16..128), the step of
// part_text_x; 8 for any other code.
int32_t part_glyph_width(int32_t code);
int32_t part_text_y(int32_t part);

// Advance of one character of the two string routines.
int32_t number_string_advance(int32_t font_code);
int32_t big_text_advance(int32_t font_code);

int32_t font_code_to_height(int32_t ignored, int32_t compiled_code, int32_t mode);
uint16_t parse_two_digits(const char* text, int32_t position);
void time_add_seconds(int32_t hour, int32_t minute, int32_t second, int32_t seconds, int32_t result[3]);
