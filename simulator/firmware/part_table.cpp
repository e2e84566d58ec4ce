// The runtime part table (see part_table.h).
#include "simulator/firmware/part_table.h"

#include <cstring>

#include "simulator/firmware/screen_files.h"

// Holds the shared table of runtime parts with the state of the open page, and offers the reset,
// the window's start index and the overlap marking that work on it. A window's parts follow the
// base screen's in the table, so the index from window_first_part is also where the marking walk
// stops while a window is open, leaving the base screen's parts unmarked.
PartEntry part_table[page_max_parts];
uint8_t part_count = 0;
uint8_t current_screen = 0;
uint8_t current_window = 0;
uint8_t window_open = 0;
uint32_t page_loaded = 0;

void part_entries_reset(int32_t first) {
  if (first < 0) first = 0;
  for (int32_t e = first; e < page_max_parts; ++e) {
    PartEntry& p = part_table[e];
    for (int k = 0; k < part_slot_count; ++k) {
      p.value[k] = 0.0;
      p.aux[k] = 0.0;
      p.last[k] = 1.0;  // differs from a value of 0, so the first pass draws it
      p.slot_link[k] = part_no_link;
      p.slot_station[k] = 0;
      p.slot_letter[k] = 0;
      p.slot_address[k] = 0;
      p.slot_write_only[k] = 0;
    }
    p.redraw = 1;
    std::memset(p.ascii_data, 0, sizeof p.ascii_data);
    std::memset(p.ascii_entry, 0, sizeof p.ascii_entry);
    std::memset(p.ascii_shown, 0, sizeof p.ascii_shown);
  }
}

int32_t window_first_part() { return current_screen < project_max_screens ? page_part_count[current_screen] : 0; }

void parts_mark_overlapping(int32_t x, int32_t y, int32_t width, int32_t height, int32_t part, int32_t from_top) {
  int32_t first = from_top == 0 ? part - 1 : int32_t(part_count) - 1;
  if (first >= page_max_parts) first = page_max_parts - 1;
  const int32_t last = window_open == 1 ? window_first_part() : 0;
  // The sums are made in 64 bits so that large coordinates cannot wrap. With x 10 and width 20,
  // right is 30: a part at x 30 still counts as overlapping across, one at 31 does not.
  const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
  for (int32_t i = first; i >= last && i >= 0; --i) {
    if (i == part) continue;
    PartEntry& p = part_table[i];
    if (right < p.x || int64_t(p.x) + p.width < x || bottom < p.y || int64_t(p.y) + p.height < y) continue;
    p.redraw = 1;
  }
}
