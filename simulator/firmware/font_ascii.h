// The built-in 8 x 16 bitmap glyphs of the firmware: 16 bytes per glyph, one byte per
// row from the top, bit 7 the leftmost pixel.
#pragma once
#include <cstdint>

enum { ascii_font_glyphs = 86 };

// In the glyph order of the single-byte text routines (see font_ascii_glyph).
extern const uint8_t ascii_font_8x16[ascii_font_glyphs][16];
// Printable ASCII 0x20..0x7E in code order; the large numeric fonts scale these.
extern const uint8_t font_printable_8x16[95][16];

// Glyph number of a single-byte character for the back-buffer text routines, or -1 when
// it has none. The front-buffer routine has no glyph for '+' (front = true).
int font_ascii_glyph(uint8_t ch, bool front);
