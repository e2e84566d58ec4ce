// One compiled part record into its runtime entry: the common head, then the settings of
// the part's kind at the places the compiler writes them.
//
// Record (256 bytes, big-endian): 8..10 picture offset, 11..13 picture size, 16..17 x,
// 18..19 y, 20..21 width, 22..23 height, 30 kind, then the kind's settings: single bytes,
// 16-, 24- and 32-bit numbers and 6-byte address blocks (link, station, register-kind
// letter, 24-bit register; "no address" is link 100 and five zero bytes). Kinds 5, 8..11,
// 18, 29, 35..76 and 81, and codes without a layout, load the common head only.
#pragma once
#include <cstdint>

#include "simulator/firmware/part_table.h"

enum {
  part_max_actions = 8,     // actions of a multi-function key
  part_max_ascii_chars = 64,  // characters of an ASCII entry or display
  part_slot_link_graph_data = 200,  // the link byte of a graph's curve-data slot
};

// Loads `record` into `p`, moved by the window origin (dx, dy) (0, 0 for a base screen).
// `index` is the entry's index (the font conversion is told it).
void part_record_load(PartEntry& p, const uint8_t* record, int32_t dx, int32_t dy, int32_t index);
