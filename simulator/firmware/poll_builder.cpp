// The poll-list builder (see poll_builder.h).
#include "simulator/firmware/poll_builder.h"

#include <cstring>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"

// Turns the addresses that the open page's parts read into the request list for the two COM links.
// poll_collect_addresses gathers {start, count} entries into one list per letter and link.
// poll_sort_merge sorts each list, overwrites it with merged blocks and ends in poll_list_build,
// which flattens the blocks and adds the control inputs, triggers, alarm areas and trend groups.
// Collecting has to come before merging, because a bit entry counts one bit when collected and its
// block counts bytes once merged. The seek functions search the finished list to set a link's
// poll_index.
uint8_t link_ok_any;

// Where the page loader keeps an ASCII part's text length in bytes.
enum { part_cfg_text_length = 15, ascii_piece_words = 16 };

// Part kinds whose word slots read a value of their data type.
static bool reads_by_data_type(uint8_t kind) {
  switch (kind) {
    case part_kind_word_button:
    case part_kind_multi_state_button:
    case part_kind_message_display:
    case part_kind_numeric_entry:
    case part_kind_multi_state_lamp:
    case part_kind_numeric_display:
    case part_kind_meter:
    case part_kind_picture_display:
    case part_kind_bar_graph:
    case part_kind_slider: return true;
    default: return false;
  }
}

// The length 8 leaves the string's terminating zero out of the search, so letter 0 is not a bit
// letter. Case matters: T and C are bits, while t and c are handled as words.
static bool bit_letter(uint8_t letter) { return std::memchr("XYMHKLTC", letter, 8) != nullptr; }

// Appends {start, count} to a kind list; a list that is full drops the rest of the page's
// addresses of its letter and link (logged once per page).
static void list_append(int32_t list, uint32_t start, uint16_t count, bool* full_logged) {
  PollKindList& l = poll_kind_lists[list];
  // Keeping the count within poll_block_max also keeps it within the local arrays into which
  // poll_sort_merge copies a list.
  if (l.count >= poll_block_max) {
    if (!full_logged[list]) {
      host_log("page with more than %d addresses of %c on COM%d: the others are not polled", int(poll_block_max),
               poll_letters[list % poll_letter_count], list / poll_letter_count + 1);
      full_logged[list] = true;
    }
    return;
  }
  l.blocks[l.count++] = PollBlock{start, count};
}

// Words a word slot of the part reads.
static void word_slot_append(const PartEntry& p, int32_t list, uint32_t reg, bool* full_logged) {
  const uint8_t type = p.cfg_byte[0];
  if (p.kind == part_kind_ascii_entry || p.kind == part_kind_ascii_display) {
    const uint32_t length = p.cfg_byte[part_cfg_text_length];
    const uint32_t words = length / 2 + length % 2;
    // A text goes in as pieces of at most 16 words: 35 characters need 18 words, appended as 16
    // words at reg and 2 words at reg + 16. A length of 0 appends nothing.
    for (uint32_t done = 0; done < words; done += ascii_piece_words) {
      const uint32_t n = words - done < ascii_piece_words ? words - done : uint32_t(ascii_piece_words);
      list_append(list, reg + done, uint16_t(n), full_logged);
    }
    return;
  }
  uint16_t count = 1;  // kinds and data types without a rule of their own read one word
  if (p.kind == part_kind_dynamic_circle || p.kind == part_kind_dynamic_rectangle) {
    count = 8;
  } else if (p.kind == part_kind_graphic_move) {
    count = 6;
  } else if (reads_by_data_type(p.kind)) {
    // The 32-bit types (u32, s32, BCD32 and float) occupy two words, the 16-bit ones a single
    // word.
    count = type == 1 || type == 3 || type == 5 || type == 6 ? 2 : 1;
  } else if (p.kind == part_kind_bit_lamp) {
    count = type == 2 ? 2 : 1;
  }
  list_append(list, reg, count, full_logged);
}

// Starts from empty lists on every call, so afterwards they hold only the addresses of parts from
// first_part up. Duplicates are kept here; the merge absorbs them later.
void poll_collect_addresses(int32_t first_part) {
  for (PollKindList& l : poll_kind_lists) l.count = 0;
  bool full_logged[poll_kind_list_count] = {};
  int collected = 0;
  for (int32_t i = first_part < 0 ? 0 : first_part; i < part_count && i < page_max_parts; ++i) {
    const PartEntry& p = part_table[i];
    for (int j = 0; j < part_slot_count; ++j) {
      const uint8_t letter = p.slot_letter[j];
      if (letter == 0 || p.slot_write_only[j] != 0) continue;
      const int32_t list = poll_kind_list_index(letter, p.slot_link[j]);
      // A letter and link without a list of their own are skipped and do not count as collected.
      if (list < 0) continue;
      if (bit_letter(letter)) {
        list_append(list, p.slot_address[j], 1, full_logged);
      } else {
        word_slot_append(p, list, p.slot_address[j], full_logged);
      }
      // Counts slots rather than list entries, so an address dropped by a full list still counts
      // and the page is not taken for one without PLC addresses.
      ++collected;
    }
  }
  // A page without PLC addresses takes the communication-error box away.
  if (sys_requests[sys_request_comm_error] != 0 && collected == 0) {
    sys_requests[sys_request_comm_error] = 0;
    link_ok_any = 1;
    comm_error_active = 1;
  }
}

// Each pass k carries the smallest remaining start down to position k - 1: 30, 10, 20 becomes 10,
// 30, 20 and then 10, 20, 30. The counts move with their starts, and equal starts keep their
// order. With n below 2 nothing happens.
void poll_sort_by_address(uint32_t* starts, uint16_t* counts, int32_t n) {
  for (int32_t k = 1; k < n; ++k) {
    for (int32_t j = n - 1; j >= k; --j) {
      if (starts[j] < starts[j - 1]) {
        const uint32_t s = starts[j];
        starts[j] = starts[j - 1];
        starts[j - 1] = s;
        const uint16_t c = counts[j];
        counts[j] = counts[j - 1];
        counts[j - 1] = c;
      }
    }
  }
}

// The unit follows the letter: poll_merge_blocks takes the limit as bytes for bit letters and as
// words for the others.
static uint8_t block_limit(int32_t link_index) {
  return link_index == 0 ? com1_settings.block_limit : com2_settings.block_limit;
}

// Needs starts in ascending order, with starts and counts being copies, since the result is
// written over the same list. An entry closes at most one block, so there are never more blocks
// than entries.
void poll_merge_blocks(uint8_t letter, int32_t link_index, const uint32_t* starts, const uint16_t* counts, int32_t n) {
  const int32_t index = poll_kind_list_index(letter, uint8_t(link_index + 1));
  if (index < 0 || n < 1) return;
  PollKindList& list = poll_kind_lists[index];
  const uint64_t limit = block_limit(link_index);
  int32_t blocks = 0;
  if (bit_letter(letter)) {
    // Bit blocks start on a multiple of 8 and count bytes. With a limit of 4 bytes, bits 3, 12 and
    // 40 give begin 0; 12 stays below 32 and joins, 40 does not, so the blocks are {0, 2} and {40,
    // 1}.
    uint32_t begin = starts[0] & ~7u;
    uint32_t previous = starts[0];
    for (int32_t i = 1; i < n; ++i) {
      if (uint32_t(starts[i] - begin) >= limit * 8) {
        list.blocks[blocks++] = PollBlock{begin, uint16_t((previous - begin) / 8 + 1)};
        begin = starts[i] & ~7u;
      }
      previous = starts[i];
    }
    list.blocks[blocks++] = PollBlock{begin, uint16_t((previous - begin) / 8 + 1)};
  } else {
    // For t and c a block must stay one word under the limit; other word letters may reach it.
    const bool below = letter == 't' || letter == 'c';
    uint32_t begin = starts[0];
    uint64_t length = counts[0];
    for (int32_t i = 0; i < n; ++i) {
      const uint64_t end = uint64_t(starts[i]) + counts[i];
      // The 64-bit end cannot wrap at the top of the address range. This test also drops
      // duplicates and entries that lie wholly within a longer one.
      if (begin + length >= end) continue;  // inside the block
      const uint64_t span = end - begin;
      // The span includes unused words between entries. With a limit of 10, entries {100, 2},
      // {108, 2} and {111, 1} give {100, 10} and {111, 1}; for t and c the span of 10 is refused,
      // giving {100, 2} and {108, 4}.
      if (below ? span < limit : span <= limit) {
        length = span;
      } else {
        list.blocks[blocks++] = PollBlock{begin, uint16_t(length)};
        begin = starts[i];
        length = counts[i];
      }
    }
    list.blocks[blocks++] = PollBlock{begin, uint16_t(length)};
  }
  list.count = blocks;
}

// Handles each letter for both links. The order of letters here does not affect the request list,
// which poll_list_build fills in the order of poll_letters.
void poll_sort_merge() {
  static const char merge_order[] = "XYMHKLDRNTCtc";
  for (const char* letter = merge_order; *letter != '\0'; ++letter) {
    for (int32_t link_index = 0; link_index < poll_link_count; ++link_index) {
      const int32_t index = poll_kind_list_index(uint8_t(*letter), uint8_t(link_index + 1));
      PollKindList& list = poll_kind_lists[index];
      if (list.count < 1) {
        list.count = 0;
        continue;
      }
      const int32_t n = list.count > poll_block_max ? int32_t(poll_block_max) : list.count;
      // The entries are copied out because the merge writes its blocks into the list it was given.
      uint32_t starts[poll_block_max];
      uint16_t counts[poll_block_max];
      for (int32_t i = 0; i < n; ++i) {
        starts[i] = list.blocks[i].start;
        counts[i] = list.blocks[i].count;
      }
      poll_sort_by_address(starts, counts, n);
      poll_merge_blocks(uint8_t(*letter), link_index, starts, counts, n);
    }
  }
  poll_list_build();
}

static bool plc_link(uint8_t link) { return link == 1 || link == 2; }

// A full list drops the request silently, so what poll_list_build adds last is lost first.
static void list_add(uint8_t kind, uint8_t link, uint32_t start, uint32_t count, uint8_t request_kind) {
  if (poll_list_count >= poll_list_max) return;
  poll_list[poll_list_count++] = PollRequest{kind, link, start, uint16_t(count), request_kind};
}

// Each alarm's first zone decides its width: types 0, 2 and 4 take one word, any other type two.
// Alarms of types 0, 1 and 4 therefore need 4 words.
int32_t analog_alarm_word_count() {
  int32_t words = 0;
  for (int i = 0; i < analog_alarms.count && i < analog_alarm_max; ++i) {
    const uint8_t type = analog_alarms.alarms[i].zones[0].data_type;
    words += type == 0 || type == 2 || type == 4 ? 1 : 2;
  }
  return words;
}

void poll_add_transfer_triggers() {
  for (int i = 0; i < data_transfer_count && i < data_transfer_max; ++i) {
    const DataTransferEntry& e = data_transfers[i];
    if (e.mode == 2 && plc_link(e.trigger.link)) {
      // The trigger bit is read as the byte that holds it: address 21 is requested as one byte
      // from 16, covering bits 16 to 23.
      list_add(e.trigger.letter, e.trigger.link, e.trigger.address & ~7u, 1, poll_request_block);
    }
  }
}

// Rebuilds the whole list from the kind lists, which must already be merged, as their counts are
// passed on unchanged.
void poll_list_build() {
  poll_list_count = 0;
  // 1: the merged blocks.
  for (int32_t l = 0; l < poll_letter_count; ++l) {
    for (int32_t link_index = 0; link_index < poll_link_count; ++link_index) {
      const PollKindList& list = poll_kind_lists[link_index * poll_letter_count + l];
      for (int32_t b = 0; b < list.count && b < poll_block_max; ++b) {
        list_add(uint8_t(poll_letters[l]), uint8_t(link_index + 1), list.blocks[b].start, list.blocks[b].count,
                 poll_request_block);
      }
    }
  }
  // 2: control inputs.
  for (const ControlInput& c : control_inputs) {
    if (c.enabled == 1 && plc_link(c.where.link)) {
      list_add(c.where.letter, c.where.link, c.where.address, 1, poll_request_control_input);
    }
  }
  // 3: the clock triggers.
  for (const ClockExchange* c : {&clock_settings.write, &clock_settings.sync}) {
    if (c->enabled == 1 && c->mode == 1) list_add(c->trigger.letter, c->trigger.link, c->trigger.address, 1, poll_request_block);
  }
  // 4: the bit-alarm area, in bytes from the byte of its first bit.
  const BitAlarmTable& bits = bit_alarms;
  if (bits.enabled == 1 && plc_link(bits.first.link)) {
    // The bits before the first one in its byte are added to the count: 20 bits from address 13
    // start at 8 and take (20 + 5) / 8 + 1 = 4 bytes, which reach bit 39.
    list_add(bits.first.letter, bits.first.link, bits.first.address & ~7u, (bits.count + bits.first.address % 8) / 8 + 1,
             poll_request_bit_alarms);
  }
  // 5: the analog-alarm words.
  if (analog_alarms.enabled == 1 && plc_link(analog_alarms.first.link)) {
    list_add(analog_alarms.first.letter, analog_alarms.first.link, analog_alarms.first.address,
             uint32_t(analog_alarm_word_count()), poll_request_analog_alarms);
  }
  // 6: trend and XY groups.
  for (int32_t g = 0; g < trend_group_count && g < trend_group_max; ++g) {
    const TrendGroup& t = trend_groups[g];
    if (!plc_link(t.data_address.link)) continue;
    const uint32_t one_word = t.data_type == 0 || t.data_type == 2 ? 1 : 2;
    // An XY channel needs two values, one for each axis: 4 channels of a two-word type take 2 * 2
    // * 4 = 16 words.
    const uint32_t per_channel = t.kind == trend_kind_xy ? 2 * one_word : one_word;
    list_add(t.data_address.letter, t.data_address.link, t.data_address.address, per_channel * t.channel_count,
             poll_request_trend);
  }
  // 7: the history record's words and its trigger.
  HistoryCollector& h = history_collector;
  if (h.enabled != 0) {
    // Refreshed on every build while the collector is enabled, whatever its sampling mode; only
    // mode 1 adds a trigger request.
    h.words_per_record = history_record_words();
    if (h.sampling_mode == 1) {
      list_add(h.trigger_address.letter, h.trigger_address.link, h.trigger_address.address & ~7u, 1,
               poll_request_block);
    }
  }
  // 8: the data-transfer triggers.
  if (data_transfer_count > 0) poll_add_transfer_triggers();
  // 9: the bit-alarm area once more, in the middle of the list.
  for (int32_t i = 0; i < poll_list_count; ++i) {
    if (poll_list[i].request_kind != poll_request_bit_alarms) continue;
    if (poll_list_count >= poll_list_max) break;
    // Copied by value because the move below may shift the original: with 9 requests and the area
    // at index 6, the copy goes to 4 and the original ends at 7. The loop must end after the
    // insertion, as the list now holds a second match.
    const PollRequest copy = poll_list[i];
    const int32_t at = poll_list_count / 2;
    std::memmove(&poll_list[at + 1], &poll_list[at], sizeof(PollRequest) * size_t(poll_list_count - at));
    poll_list[at] = copy;
    ++poll_list_count;
    break;
  }
}

// Points the link at the first request of its own port and letter whose range matches the address.
// Without a match, or with multi_station set to 1, poll_index stays as it was.
static void poll_seek(LinkRecord* link, const LinkParams& settings, uint8_t link_number, uint32_t address,
                      uint8_t letter) {
  if (settings.multi_station == 1) return;
  for (int32_t i = 0; i < poll_list_count && i < poll_list_max; ++i) {
    const PollRequest& r = poll_list[i];
    if (r.kind == letter && r.link == link_number && r.start <= address && address <= uint64_t(r.start) + r.count) {
      link->poll_index = uint16_t(i);
      return;
    }
  }
}

void com1_poll_seek(uint32_t address, uint8_t letter) { poll_seek(&com1_link, com1_settings, 1, address, letter); }
void com2_poll_seek(uint32_t address, uint8_t letter) { poll_seek(&com2_link, com2_settings, 2, address, letter); }
