// What the drawing routines need to know of a part of the open screen: its rectangle and
// the few settings that text and number drawing read. The panel runtime owns the part
// table and answers through the lookup it registers; without one, no part is known.
#pragma once
#include <cstdint>

struct lcd_part_info {
  uint16_t x, y, width, height;
  uint8_t kind;            // 12 = numeric entry
  uint8_t font_code;       // large-font code
  uint8_t second_style;    // 0: the font code is also the glyph height
  uint8_t digit_count;
  uint8_t password;        // 1: show stars
  uint8_t alignment;       // 0 left, 1 centre, 2 right
  uint8_t* scroll_index;   // moving-text scroll index kept in the part (may be null)
  // Position of the right-stepping text kept in the part: 0 before its first frame, else
  // the index + 1 (may be null: one index shared by every such part is used).
  uint8_t* right_scroll;
};

enum { lcd_part_kind_numeric_entry = 12 };

// Fills `out` for part index `part` (0..99); returns false when there is no such part.
using lcd_part_lookup_fn = bool (*)(int32_t part, lcd_part_info* out);
void lcd_set_part_lookup(lcd_part_lookup_fn lookup);
bool lcd_part(int32_t part, lcd_part_info* out);
