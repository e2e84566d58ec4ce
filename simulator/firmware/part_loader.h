// One part's slot of the page image into its runtime entry: the slot's head, then the
// settings of the part's kind from its record, at the places common/part_record_layout.h
// names for the compiler and the panel alike.
//
// Slot (256 bytes, big-endian): the picture offset and size and the rectangle, then the
// record from page_slot::record: byte 0 the kind, then the kind's settings: single bytes,
// 16-, 24- and 32-bit numbers and 6-byte address blocks (link, station, register-kind
// letter, 24-bit register; "no address" is link 100 and five zero bytes). Kinds 5, 8..11,
// 18, 29, 35..76 and 81, and codes without a layout, load the slot's head only.
#pragma once
#include <cstdint>

#include "simulator/firmware/part_table.h"

enum {
  part_max_actions = 8,     // actions of a multi-function key
  part_max_ascii_chars = 64,  // characters of an ASCII entry or display
  part_slot_link_graph_data = 200,  // the link byte of a graph's curve-data slot
};

// Loads the page slot `slot` into `p`, moved by the window origin (dx, dy) (0, 0 for a
// base screen). `index` is the entry's index (the font conversion is told it).
void part_record_load(PartEntry& p, const uint8_t* slot, int32_t dx, int32_t dy, int32_t index);
