// Write requests, local memory writes and the system write-backs (see write_requests.h).
#include "simulator/firmware/write_requests.h"

#include <cmath>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"


// Carries values to registers: local ones are stored at once, PLC ones are queued as requests for
// their link. Part actions come in through slot_write and part_value_write, system values through
// plc_control_write_back, and these branch on the link to write_request_append or
// local_memory_write. pending_value_bytes is shared scratch, so a caller must fill it with
// value_bytes_from_int or value_bytes_from_float just before slot_write sends a number. Closing a
// window only marks the screen number for writing; screen_writeback_step sends it later.
uint8_t pending_value_bytes[4] = {0, 0, 0, 0};
uint8_t screen_writeback_pending = 0;
uint32_t screen_writeback_delay = 0;

// Appends a request carrying `n` value bytes.
static int32_t request_append(uint8_t link, uint8_t letter, uint8_t station, uint32_t address, uint16_t count,
                              double value, const uint8_t* bytes, size_t n) {
  // Queue and counter are chosen by the same test so they belong together; for another link both
  // are null and nothing is queued.
  WriteRequest* queue = link == link_com1 ? com1_write_queue : link == link_com2 ? com2_write_queue : nullptr;
  int32_t* waiting = link == link_com1 ? &com1_write_count : link == link_com2 ? &com2_write_count : nullptr;
  if (queue == nullptr) return 0;
  // The lock spans the room check, the fill and the increment; without it two tasks could take the
  // same position.
  OSSchedLock();
  int32_t queued = 0;
  if (*waiting >= 0 && *waiting < write_queue_max) {
    WriteRequest& w = queue[*waiting];
    // Resetting the entry removes what an earlier request may have left, so a request without
    // bytes does not carry old ones.
    w = WriteRequest{};
    w.letter = letter;
    w.station = station;
    w.address = address;
    w.count = count;
    w.value = value;
    if (bytes != nullptr) std::memcpy(w.bytes, bytes, n < sizeof w.bytes ? n : sizeof w.bytes);
    ++*waiting;
    queued = 1;
  }
  OSSchedUnlock();
  return queued;
}

int32_t write_request_append(uint8_t link, uint8_t letter, uint8_t station, uint32_t address, uint16_t count,
                             double value, const uint8_t* bytes) {
  return request_append(link, letter, station, address, count, value, bytes, 4);
}

int32_t write_request_append_text(uint8_t link, uint8_t letter, uint8_t station, uint32_t address,
                                  const uint8_t* text, int32_t bytes) {
  // A negative length becomes 0 and a long text is cut to the request's capacity; the word count
  // below rounds down, so 7 bytes count as 3 words.
  const int32_t n = bytes < 0 ? 0 : bytes > link_write_bytes ? int32_t(link_write_bytes) : bytes;
  return request_append(link, letter, station, address, uint16_t(n / 2), 0.0, text, size_t(n));
}

// Words `first` .. `first` + n - 1 of an area of `size` words.
static bool words_fit(int32_t first, int32_t n, int32_t size) { return first >= 0 && n >= 0 && first + n <= size; }

void local_memory_write(int32_t owner, uint8_t kind, int32_t address, uint8_t count, uint8_t b0, uint8_t b1,
                        uint8_t b2, uint8_t b3) {
  if (kind == local_letter_bit) {
    if (address >= 0 && address < local_bit_count) local_memory.bits[address] = b0 & 1;
    return;
  }
  uint16_t* words = kind == local_letter_word     ? local_memory.words
                    : kind == local_letter_recipe ? local_memory.recipe_words
                                                  : nullptr;
  if (words == nullptr) return;
  const int32_t size = kind == local_letter_word ? int32_t(local_word_count) : int32_t(recipe_word_count);
  // The range tests come before the table access, because the system owner, 300, is no valid part
  // index.
  const bool text = owner >= 0 && owner < page_max_parts && owner < write_owner_system &&
                    part_table[owner].kind == part_kind_ascii_entry;
  if (text) {
    const PartEntry& p = part_table[owner];
    const int32_t chars = count > part_text_bytes ? int32_t(part_text_bytes) : int32_t(count);
    // An odd character needs a word of its own: 5 characters take 2 + 1 = 3 words, and all of them
    // must fit before the first is written.
    const int32_t n = chars / 2 + chars % 2;
    if (!words_fit(address, n, size)) return;
    for (int32_t i = 0; i < chars / 2; ++i) {
      // The first character goes into the low byte, so "AB" is stored as 0x4241.
      words[address + i] = uint16_t(p.ascii_entry[2 * i] | p.ascii_entry[2 * i + 1] << 8);
    }
    if (chars % 2 == 1) {
      uint16_t& last = words[address + n - 1];
      // Only the low byte is replaced: character 0x43 put into a word holding 0x1234 leaves
      // 0x1243.
      last = uint16_t((last & 0xFF00) | p.ascii_entry[chars - 1]);
    }
  } else if (count == 1 || count == 2) {
    if (!words_fit(address, count, size)) return;
    words[address] = uint16_t(b0 | b1 << 8);
    if (count == 2) words[address + 1] = uint16_t(b2 | b3 << 8);
  } else {
    return;
  }
  // The owner test also prevents endless recursion: plc_control_write_back may itself write recipe
  // word 0, but does so as the system and therefore stops here.
  if (kind == local_letter_recipe && address == 0 && owner != write_owner_system) {
    recipe_load_group();
    plc_control_write_back(1);
  }
}

void value_bytes_from_int(uint32_t n) {
  // Byte k holds bits 8k to 8k + 7, so 0x12345678 becomes 78 56 34 12.
  for (int k = 0; k < 4; ++k) pending_value_bytes[k] = uint8_t(n >> (8 * k));
}

void value_bytes_from_float(double x) {
  const float f = float(x);
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  value_bytes_from_int(bits);
}

void plc_control_write_back(int32_t item) {
  if (item < 0 || item > 2) return;
  const PlcControlItem& c = plc_control_items[item];
  if (c.enabled != 1) return;
  uint32_t v = 0;
  // An open window takes precedence over the screen beneath it.
  if (item == 0) v = window_open == 1 ? current_window : current_screen;
  if (item == 1) v = local_memory.recipe_words[0];
  if (item == 2) v = system_params.current_level;
  // Only the low 16 bits go into the bytes, since each item is written as a single word.
  const uint8_t bytes[4] = {uint8_t(v & 0xFF), uint8_t(v >> 8 & 0xFF), 0, 0};
  const RegisterAddress& a = c.where;
  if (a.link == link_com1 || a.link == link_com2) {
    write_request_append(a.link, a.letter, a.station, a.address, 1, double(v), bytes);
  } else if (a.link == link_local) {
    local_memory_write(write_owner_system, a.letter, int32_t(a.address), 1, bytes[0], bytes[1], 0, 0);
  }
}

uint16_t data_type_words(int32_t t) {
  return t == data_type_u16 || t == data_type_s16 || t == data_type_bcd16 ? 1 : 2;
}

// The value bytes of a request in the order of its link's PLC.
static void bytes_in_link_order(uint8_t link, int32_t data_type, uint8_t* out) {
  const LinkParams& settings = link == link_com2 ? com2_settings : com1_settings;
  const uint8_t* b = pending_value_bytes;
  // Only 32-bit types are swapped; in a 16-bit number the swap would move its two bytes behind the
  // upper ones. For 0x12345678 the bytes 78 56 34 12 become 34 12 78 56.
  const bool swap = settings.protocol_type == plc_protocol_word_swap &&
                    (data_type == data_type_u32 || data_type == data_type_s32 || data_type == data_type_bcd32 ||
                     data_type == data_type_float);
  const uint8_t order[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};
  for (int k = 0; k < 4; ++k) out[k] = b[order[swap ? 1 : 0][k]];
}

void slot_write(int32_t part, int32_t slot, double value, uint16_t words, int32_t data_type) {
  if (part < 0 || part >= page_max_parts || slot < 0 || slot >= part_slot_count) return;
  const PartEntry& p = part_table[part];
  const uint8_t link = p.slot_link[slot];
  if (link == link_com1 || link == link_com2) {
    uint8_t bytes[4];
    bytes_in_link_order(link, data_type, bytes);
    write_request_append(link, p.slot_letter[slot], p.slot_station[slot], p.slot_address[slot], words, value,
                         data_type == data_type_bit ? nullptr : bytes);
  } else if (link == link_local) {
    const uint8_t* b = pending_value_bytes;
    if (data_type == data_type_bit) {
      local_memory_write(part, p.slot_letter[slot], int32_t(p.slot_address[slot]), 1, value != 0.0 ? 1 : 0, 0, 0, 0);
    } else {
      // When the part is an ASCII entry, local_memory_write takes the typed text instead of these
      // bytes and reads the word count as a character count.
      local_memory_write(part, p.slot_letter[slot], int32_t(p.slot_address[slot]), uint8_t(words), b[0], b[1], b[2],
                         b[3]);
    }
  }
}

void part_notification_write(int32_t part) {
  if (part < 0 || part >= page_max_parts) return;
  const PartEntry& p = part_table[part];
  if (p.cfg_byte[13] != 1) return;
  slot_write(part, part_slot_notify, p.cfg_byte[14] != 0 ? 1.0 : 0.0, 1, data_type_bit);
}

void part_value_write(int32_t part, double entered) {
  if (part < 0 || part >= page_max_parts) return;
  PartEntry& p = part_table[part];
  // The part's own values take the number as entered, before the limits below apply.
  if (p.cfg_byte[8] == 1) p.value[1] = p.value[2] = entered;
  uint32_t n = 0;
  uint8_t count = 1;
  const double x = std::trunc(entered);
  if (p.cfg_byte[0] == data_type_u32) {
    // The range is tested before the conversion, because converting a double outside the target's
    // range is undefined in C++.
    n = x >= 0.0 && x <= 4294967295.0 ? uint32_t(x) : 0;
    count = 2;
  } else {
    // 70000 is held at 65535 and -3 becomes 0, whereas the 32-bit branch turns a value that is too
    // large into 0.
    n = x > 65535.0 ? 65535 : x >= 0.0 ? uint32_t(x) : 0;  // NaN too gives 0
  }
  value_bytes_from_int(n);
  const uint8_t* b = pending_value_bytes;
  const int k = part_slot_write;
  if (p.slot_link[k] == link_com1 || p.slot_link[k] == link_com2) {
    // The request holds the number twice: entering 70000 as a 16-bit value sends 70000 beside the
    // bytes FF FF 00 00.
    write_request_append(p.slot_link[k], p.slot_letter[k], p.slot_station[k], p.slot_address[k], count, entered, b);
  } else if (p.slot_link[k] == link_local) {
    local_memory_write(part, p.slot_letter[k], int32_t(p.slot_address[k]), count, b[0], b[1], b[2], b[3]);
  }
  // The notification follows the value, so on a shared link it is queued behind it.
  part_notification_write(part);
}

void window_close() {
  window_open = 0;
  sys_requests[sys_request_redraw_screen] = 1;
  // Requests still raised for the window are dropped, as it is no longer open.
  sys_requests[sys_request_redraw_window] = 0;
  sys_requests[sys_request_refresh_window] = 0;
  part_count = page_part_count[current_screen < project_max_screens ? current_screen : 0];
  window_rect = {0, 0, 0, 0};
  screen_writeback_pending = 1;
  // Starting the delay again makes a write-back that was already waiting count its passes anew.
  screen_writeback_delay = 0;
}

void screen_writeback_step() {
  if (screen_writeback_pending != 1) return;
  // The first pass raises the delay from 0 to 1 and the second writes. The number is read at that
  // moment, so a window opened in between is the one reported.
  if (screen_writeback_delay >= 1) {
    plc_control_write_back(0);
    screen_writeback_pending = 0;
    screen_writeback_delay = 0;
  } else {
    ++screen_writeback_delay;
  }
}
