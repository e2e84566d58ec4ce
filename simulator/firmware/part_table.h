// The runtime parts of the open page: `part_table` holds the parts of the base screen,
// then those of the open window (a window's parts start at the base screen's part count),
// at most 100 in all. An entry's index identifies the part everywhere in the runtime: the
// renderers draw with it as their owner, actions and write requests name it, and the
// link tasks write received values into its slots.
//
// The page loader (page_loader.h) fills the entries from the compiled part records; the
// refresh pass, the renderers, the touch actions and the poll-list builder read them.
#pragma once
#include <cstdint>

#include "common/part_kind_codes.h"
#include "simulator/firmware/work_area.h"

enum {
  part_slot_count = 10,     // address slots of a part
  part_cfg_bytes = 32,
  part_cfg_ints = 80,
  part_text_bytes = 64,     // ASCII data, entry and shown texts
  part_label_bytes = 24,
  part_no_link = 100,       // slot_link of a slot without an address
};

// Address slots with a fixed role in most kinds.
enum {
  part_slot_write = 1,      // the address a part writes
  part_slot_monitor = 2,    // the monitored address; value[2] is what most renderers show
  part_slot_notify = 7,     // the notification address after an action
  part_slot_visible = 8,    // the visibility control bit
  part_slot_enable = 9,     // the enable control bit
};

// The part kinds by their names (part_kind_bit_button ..), as every program numbers them.
using enum kv::PartKindCode;

// One runtime part. Per-kind settings sit in cfg_byte and cfg_int at the places the page
// loader gives each kind; the ones the system services read by name:
//   cfg_byte[0]       data type of numeric parts (0 u16, 1 u32, 2 s16, 3 s32, 4 BCD16,
//                     5 BCD32, 6 float); for a bit lamp 0 bit, 1 bit of a word, 2 of a
//                     double word
//   cfg_byte[1]       bit number of a bit lamp on a word; number of states (kinds 6, 15,
//                     25); with cfg_byte[2] the two momentary display flags of a bit
//                     button
//   cfg_byte[2]       font code of kinds 12, 16, 20, 21 (converted by font_code_to_height)
//   cfg_byte[7]       second-style font flag of those kinds (0: the code is the height)
//   cfg_byte[15..18]  digits, decimals, alignment, fill of numeric parts; for an ASCII
//                     entry cfg_byte[15] the character count, cfg_byte[16] the byte swap
//   cfg_byte[1]       number base of a numeric entry (1 hexadecimal, 2 octal)
//   cfg_byte[22]      password display of a numeric entry
//   cfg_byte[15]      word button mode (2 password input); screen button's level - 1
//   cfg_int[66..69]   plot area x, y, width, height of trend, XY and history trend graphs
//   label             the keypad title of kinds 2, 12, 13
// The four drawing-state flags are enabled, visible, enabled_shown and shown.
struct PartEntry {
  uint16_t x;       // left edge on the display (a window's parts include its origin)
  uint16_t y;
  uint16_t width;
  uint16_t height;
  uint8_t kind;
  uint32_t picture_offset;  // where the part's decoded state pictures start in its store
  uint32_t picture_size;    // bytes of all its state pictures
  uint8_t redraw;           // 1: draw the value on the next pass even if it did not change
  uint8_t slot_link[part_slot_count];     // 0 local memory, 1 COM1, 2 COM2, 100 none
  uint8_t slot_station[part_slot_count];
  uint8_t slot_letter[part_slot_count];   // register-kind letter, 0 for an empty slot
  uint32_t slot_address[part_slot_count];
  uint8_t slot_write_only[part_slot_count];  // 1: only written, never polled
  double value[part_slot_count];  // current value of each slot
  double aux[part_slot_count];    // a second value per slot (aux[3]: message scroll position)
  double last[part_slot_count];   // value when last drawn (last[2]: pass counter of kinds 20..22)
  uint8_t cfg_byte[part_cfg_bytes];
  int32_t cfg_int[part_cfg_ints];
  uint8_t enabled;        // result of the enable check of the current pass
  uint8_t visible;        // result of the visibility check
  uint8_t enabled_shown;  // 1 while drawn in the enabled look
  uint8_t shown;          // 1 while the picture is on the display
  uint8_t ascii_data[part_text_bytes];   // characters read from the address
  uint8_t ascii_entry[part_text_bytes];  // characters typed on the keyboard
  uint8_t ascii_shown[part_text_bytes];  // ascii_data when last drawn
  char label[part_label_bytes];
  int32_t hold_time;  // tens of UI cycles a touch must last (screen buttons)
};

extern PartEntry part_table[page_max_parts];
// Entries in use: the base screen's parts, plus the window's while a window is open.
extern uint8_t part_count;

// The open page.
extern uint8_t current_screen;  // the base screen on display
extern uint8_t current_window;  // the open window's screen number
extern uint8_t window_open;     // 1 while a window is open over the base screen
extern uint32_t page_loaded;    // 1 from the start of a page load until a graph consumes it

// Resets entries first .. 99: every slot without an address and its values 0, last 1.0
// (so a value of 0 is drawn on the first pass), redraw 1, the texts zeroed. Settings and
// look flags are left for the loader of each kind.
void part_entries_reset(int32_t first);

// Marks for redraw the parts of the page that a part just drawn at x, y, width, height
// overlaps (edges that touch count), walking from high indexes down: from part - 1 when
// from_top is 0, else from the last part of the page; down to the window's first part
// while a window is open, else to 0. The part itself is skipped; no flag is cleared.
void parts_mark_overlapping(int32_t x, int32_t y, int32_t width, int32_t height, int32_t part, int32_t from_top);

// First part index of the open window (the base screen's part count).
int32_t window_first_part();
