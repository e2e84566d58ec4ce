// The part lookup of the drawing routines (see lcd_part.h).
#include "simulator/firmware/lcd_part.h"

static lcd_part_lookup_fn part_lookup = nullptr;

void lcd_set_part_lookup(lcd_part_lookup_fn lookup) { part_lookup = lookup; }

bool lcd_part(int32_t part, lcd_part_info* out) { return part_lookup != nullptr && part_lookup(part, out); }
