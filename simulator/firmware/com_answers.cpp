// The answer stores of the links (see com_answers.h).
#include "simulator/firmware/com_answers.h"

#include <cmath>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/link_requests.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_loader.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/value_codecs.h"


// One link as its stores see it.
struct AnswerLink {
  uint8_t number;  // 1 or 2
  // The stores here only read the record; its head tells them what the answer belongs to.
  LinkRecord* link;
  const uint8_t* receive;
  const LinkParams* settings;
  // Length of the link's write queue, which parts_store watches to stop early.
  const int32_t* write_count;
  // A marker of 1 says that the outstanding read was made for the data transfer or for the macros,
  // and it outranks the request kind.
  const uint8_t* transfer_marker;
  const uint8_t* macro_marker;
  void (*macro_answer_store)();
  void (*transfer_answer_store)();
  void (*transfer_trigger_update)(uint8_t, uint32_t, uint32_t);
  // The codecs belong to the link, so the same store code decodes COM1 and COM2 answers by their
  // own rules.
  uint16_t (*u16)(uint8_t, uint8_t);
  int16_t (*s16)(uint8_t, uint8_t);
  uint32_t (*u32)(uint8_t, uint8_t, uint8_t, uint8_t);
  int32_t (*s32)(uint8_t, uint8_t, uint8_t, uint8_t);
  float (*to_float)(uint8_t, uint8_t, uint8_t, uint8_t);
  uint16_t (*bcd16)(uint8_t, uint8_t);
  uint32_t (*bcd32)(uint8_t, uint8_t, uint8_t, uint8_t);
};

// Filled by position: neighbours of the same type, such as the two markers, would change places
// without a compiler error, so the order must follow the struct.
static const AnswerLink com1_answers = {
    1, &com1_link, com1_receive, &com1_settings, &com1_write_count, &com1_transfer_read_marker,
    &com1_macro_read_marker, com1_macro_answer_store, com1_transfer_answer_store, com1_transfer_trigger_update,
    com1_bytes_to_u16, com1_bytes_to_s16, com1_bytes_to_u32, com1_bytes_to_s32,
    com1_bytes_to_float, com1_bcd16_to_uint, com1_bcd32_to_uint};
static const AnswerLink com2_answers = {
    2, &com2_link, com2_receive, &com2_settings, &com2_write_count, &com2_transfer_read_marker,
    &com2_macro_read_marker, com2_macro_answer_store, com2_transfer_answer_store, com2_transfer_trigger_update,
    com2_bytes_to_u16, com2_bytes_to_s16, com2_bytes_to_u32, com2_bytes_to_s32,
    com2_bytes_to_float, com2_bcd16_to_uint, com2_bcd32_to_uint};

// Four bytes read from `at` on stay inside the receive buffer.
static bool fits(size_t at) { return at + 4 <= link_buffer_size; }

// The value of data type `type` at byte `at`; false for a type without a decoding.
static bool decode(const AnswerLink& a, uint8_t type, size_t at, double* out) {
  // Four bytes are required even for a 16-bit type, so a value in the last two bytes of the buffer
  // is not decoded. On false, *out keeps its old value.
  if (!fits(at)) return false;
  const uint8_t* b = a.receive + at;
  switch (type) {
    case data_type_u16: *out = a.u16(b[0], b[1]); return true;
    case data_type_u32: *out = a.u32(b[0], b[1], b[2], b[3]); return true;
    case data_type_s16: *out = a.s16(b[0], b[1]); return true;
    case data_type_s32: *out = a.s32(b[0], b[1], b[2], b[3]); return true;
    case data_type_bcd16: *out = a.bcd16(b[0], b[1]); return true;
    case data_type_bcd32: *out = a.bcd32(b[0], b[1], b[2], b[3]); return true;
    case data_type_float: *out = double(a.to_float(b[0], b[1], b[2], b[3])); return true;
    default: return false;
  }
}

// These two tests set how many bytes a value takes in a packed answer: 2 here, 4 for the types
// below. A type in neither list takes part in no packed decoding.
static bool is_16_bit(uint8_t type) { return type == 0 || type == 2 || type == 4; }
static bool is_32_bit(uint8_t type) { return type == 1 || type == 3 || type == 5 || type == 6; }

// strchr also finds the terminating zero of its string, so without the first test letter 0 would
// count as a bit letter.
static bool bit_letter(uint8_t letter) { return letter != 0 && std::strchr("XYMHKLTC", letter) != nullptr; }
static bool word_letter(uint8_t letter) { return letter != 0 && std::strchr("DNRct", letter) != nullptr; }

// The block of the request in the link's head.
struct Block {
  uint8_t letter;
  uint32_t first;
  uint32_t count;
  // The sums are made in 64 bits, so a block near the top of the address range does not wrap. With
  // first 16 and count 2 the block holds bits 16 to 31.
  bool holds_bit(uint32_t r) const { return r >= first && uint64_t(r) < uint64_t(first) + 8ull * count; }
  bool holds_word(uint32_t r) const { return r >= first && uint64_t(r) < uint64_t(first) + count; }
};

static Block block_of(const AnswerLink& a) {
  const LinkRecord& l = *a.link;
  return Block{l.register_letter, l.address, l.count};
}

// The caller has checked holds_bit, since r below first would wrap. Register 21 in a block from 16
// gives n = 5, bit 5 of byte 0. A bit past the buffer reads as 0.
static uint8_t bit_at(const AnswerLink& a, const Block& b, uint32_t r) {
  const uint32_t n = r - b.first;
  if (n / 8 >= link_buffer_size) return 0;
  return uint8_t(a.receive[n / 8] >> (n % 8) & 1);
}

// slot_read_count in com_link.cpp sizes the read by this same number, so the request and the copy
// of the text stay in step.
uint16_t part_text_bytes_of(const PartEntry& p) {
  return p.cfg_byte[15] > part_max_ascii_chars ? uint16_t(part_max_ascii_chars) : p.cfg_byte[15];
}

// Bit b of v, 0 or 1 (0 past bit 31).
static double bit_of(uint32_t v, uint32_t b) { return b < 32 ? double(v >> b & 1) : 0.0; }

// ---- special requests ----

static void bit_alarm_store(const AnswerLink& a) {
  const Block b = block_of(a);
  BitAlarmTable& t = bit_alarms;
  for (uint32_t i = 0; i < t.count && i < bit_alarm_max; ++i) {
    const uint32_t r = t.first.address + i;
    // The alarms lie on consecutive registers, so after the first one past the end of the block no
    // later one can be inside. If the first alarm lies outside, nothing is stored.
    if (!b.holds_bit(r)) break;
    t.alarms[i].state = bit_at(a, b, r);
  }
}

// The values are packed without gaps, so the place of one depends on the types of all before it:
// u16, u32 and u16 lie at bytes 0, 2 and 6. The type comes from the alarm's first zone, and an
// alarm of another type takes no bytes.
static void analog_alarm_store(const AnswerLink& a) {
  AnalogAlarmTable& t = analog_alarms;
  size_t at = 0;
  for (uint32_t i = 0; i < t.count && i < analog_alarm_max; ++i) {
    AnalogAlarm& alarm = t.alarms[i];
    const uint8_t type = alarm.zones[0].data_type;
    if (is_16_bit(type) || is_32_bit(type)) {
      decode(a, type, at, &alarm.value);
      at += is_16_bit(type) ? 2 : 4;
    }
  }
}

static void control_input_store(const AnswerLink& a) {
  const LinkRecord& l = *a.link;
  for (ControlInput& c : control_inputs) {
    // The loop does not stop at a match, so inputs that share a register are all updated by one
    // answer.
    if (c.where.letter == l.register_letter && c.where.address == l.address && c.where.link == a.number) {
      c.value = a.u16(a.receive[0], a.receive[1]);
    }
  }
}

// Families whose words come low byte first in the recipe and clock answers.
static bool words_low_byte_first(const LinkParams& s) { return s.protocol_type == 0 || s.protocol_type == 6; }

// Bytes 0x34 0x12 give 0x1234 for the families with the low byte first and 0x3412 for the others.
// The link's codecs are not used here.
static uint16_t plain_word(const AnswerLink& a, size_t at) {
  const uint8_t lo = a.receive[at], hi = a.receive[at + 1];
  return words_low_byte_first(*a.settings) ? uint16_t(hi << 8 | lo) : uint16_t(lo << 8 | hi);
}

static void recipe_read_store(const AnswerLink& a) {
  const LinkRecord& l = *a.link;
  RecipeSettings& recipe = recipe_settings;
  // Locked so that no other task runs between the words of a frame, or between the last frame and
  // the storing of the group.
  OSSchedLock();
  // The frame index already counts the frame just answered, so frame 1 is entry 0 of the frame
  // arrays. An index of 0 wraps k to a huge number and is turned away by the test below.
  const unsigned k = l.frame_index - 1u;
  if (l.frame_index >= 1 && k < link_max_recipe_frames) {
    // Recipe words count from 1: with the read address 100, a frame from register 130 starts at
    // word 31. Signed 64-bit arithmetic makes a frame below the read address negative instead of
    // wrapping it to a large index.
    const int64_t first = int64_t(l.frame_address[k]) - int64_t(recipe_read_address().address) + 1;
    const unsigned words = l.frame_words[k];
    bool outside = false;
    for (unsigned i = 0; i < words; ++i) {
      const int64_t w = first + i;
      if (w < 1 || w >= recipe_word_count) {
        outside = true;
        // Only this word is dropped; the other words of the frame that fall in range are still
        // stored.
        continue;
      }
      local_memory.recipe_words[w] = plain_word(a, 2 * i);
    }
    // One flag serves both links, so the message appears once in a run and names the link that met
    // the case first.
    static bool logged;
    if (outside && !logged) {
      logged = true;
      host_log("COM%d: a recipe answer names registers outside the recipe words; those words are dropped", a.number);
    }
  }
  // The group is complete only after the last frame. Clearing the flag keeps a later read from
  // storing the group again unless this is asked for anew.
  if (l.frame_index == l.frame_count && recipe.store_after_read == 1) {
    recipe_store_group();
    recipe.store_after_read = 0;
  }
  OSSchedUnlock();
}

static void trend_group_store(const AnswerLink& a) {
  const LinkRecord& l = *a.link;
  for (int32_t g = 0; g < trend_group_count && g < trend_group_max; ++g) {
    TrendGroup& t = trend_groups[g];
    // Groups with the same link, letter and address each take their samples from the one answer.
    if (t.data_address.link != a.number || t.data_address.letter != l.register_letter ||
        t.data_address.address != l.address) {
      continue;
    }
    const uint32_t m = t.channel_count;
    const bool xy = t.kind == trend_kind_xy;
    if (!xy && t.kind != trend_kind_trend) continue;
    // An XY channel needs two sample rows, so the rows are counted, not the channels, before
    // anything is written to the samples.
    if (m * (xy ? 2 : 1) > trend_channel_max) continue;
    const uint32_t size = is_16_bit(t.data_type) ? 2 : is_32_bit(t.data_type) ? 4 : 0;
    // The answer must have exactly the length this group needs. Three XY channels of a 32-bit type
    // need 3 * 2 * 4 / 2 = 12 words; a read of another length at the same address is not taken for
    // this group.
    if (size == 0 || l.count != m * (xy ? 2 : 1) * size / 2) continue;
    for (uint32_t j = 0; j < m; ++j) {
      if (xy) {
        // X and Y alternate in the answer: for channel 1 of a 32-bit type, X comes from byte 8
        // into row 2 and Y from byte 12 into row 3.
        decode(a, t.data_type, 2 * size * j, &t.samples[2 * j][0]);
        decode(a, t.data_type, 2 * size * j + size, &t.samples[2 * j + 1][0]);
      } else {
        decode(a, t.data_type, size * j, &t.samples[j][0]);
      }
    }
  }
}

static void clock_read_store(const AnswerLink& a) {
  // All seven words must be in place before the hook below uses them; word i comes from byte 2i.
  for (int i = 0; i < 7; ++i) clock_setting[i] = plain_word(a, size_t(2 * i));
  hw_status_hook();  // a panel sets its clock chip from clock_setting here
}

// ---- block reads ----

static void word_slot_store(const AnswerLink& a, const Block& b, PartEntry& p, int s) {
  const uint32_t r = p.slot_address[s];
  const uint8_t type = p.cfg_byte[0];
  // This offset means something only when the block holds r, because a register below first wraps
  // the difference. The cases therefore test holds_word before they use it.
  const size_t at = 2 * size_t(r - b.first);
  switch (p.kind) {
    case part_kind_word_button:
    case part_kind_multi_state_button:
    case part_kind_message_display:
    case part_kind_numeric_entry:
    case part_kind_multi_state_lamp:
    case part_kind_numeric_display:
    case part_kind_meter:
    case part_kind_picture_display:
    case part_kind_bar_graph:
    case part_kind_slider:
      if (b.holds_word(r)) decode(a, type, at, &p.value[s]);
      break;
    case part_kind_ascii_entry:
    case part_kind_ascii_display: {
      const uint16_t n = part_text_bytes_of(p);
      for (uint32_t j = 0; j < n; ++j) {
        // Two characters share a register: character 5 is in register r + 2, at its second byte.
        // The test runs per character, so a block that covers part of the text updates that part
        // and leaves the rest.
        const uint32_t word = r + j / 2;
        if (word < r || !b.holds_word(word)) continue;
        const size_t from = 2 * size_t(word - b.first) + j % 2;
        if (from < link_buffer_size) p.ascii_data[j] = a.receive[from];
      }
      break;
    }
    case part_kind_bit_lamp:
      if (b.holds_word(r) && fits(at)) {
        const uint8_t* v = a.receive + at;
        // Types 1 and 2 take a whole word, from which cfg_byte[1] then picks the lamp's bit: a
        // word of 8 with bit number 3 gives 1.
        const uint32_t word = type == 1   ? a.u16(v[0], v[1])
                              : type == 2 ? a.u32(v[0], v[1], v[2], v[3])
                                          : uint32_t(v[0] & 1);
        p.value[s] = bit_of(word, p.cfg_byte[1]);
      }
      break;
    case part_kind_dynamic_circle:
    case part_kind_dynamic_rectangle:
      if (type != 0 && type != 1) break;
      for (uint32_t k = 0; k < 4; ++k) {
        // The four values are tested one by one, so those inside the block are stored even when
        // others are not. Type 1 steps by two registers: r, r + 2, r + 4, r + 6. They go to
        // value[0] to value[3] whatever the slot s.
        const uint32_t rk = r + k * (type == 0 ? 1 : 2);
        if (rk < r || !b.holds_word(rk)) continue;
        decode(a, type == 0 ? data_type_u16 : data_type_u32, 2 * size_t(rk - b.first), &p.value[k]);
      }
      break;
    case part_kind_graphic_move:
      if (!b.holds_word(r) || (type != 0 && type != 1)) break;
      for (size_t k = 0; k < 3; ++k) {
        // The three values follow each other from the first register, at steps of 2 bytes for type
        // 0 and 4 bytes for type 1.
        decode(a, type == 0 ? data_type_u16 : data_type_u32, at + k * (type == 0 ? 2 : 4), &p.value[k]);
      }
      break;
    default: break;
  }
}

// The history trigger and the clock trigger bits that lie in a bit block.
static void trigger_store(const AnswerLink& a, const Block& b) {
  // Triggers are single bits, so a word block cannot carry one.
  if (!bit_letter(b.letter)) return;
  HistoryCollector& h = history_collector;
  // A sampling mode other than 1 leaves the trigger state alone, as does a bit on the other link
  // or outside the block.
  if (h.sampling_mode == 1 && h.trigger_address.letter == b.letter && h.trigger_address.link == a.number &&
      b.holds_bit(h.trigger_address.address)) {
    h.trigger_state = bit_at(a, b, h.trigger_address.address);
  }
  if (data_transfer_count > 0) a.transfer_trigger_update(b.letter, b.first, b.count);
  // The write and the sync exchange are tested separately, so one block can update both trigger
  // states.
  for (ClockExchange* c : {&clock_settings.write, &clock_settings.sync}) {
    if (c->enabled == 1 && c->mode == 1 && c->trigger.link == a.number && c->trigger.letter == b.letter &&
        b.holds_bit(c->trigger.address)) {
      c->trigger_state = bit_at(a, b, c->trigger.address);
    }
  }
}

static void parts_store(const AnswerLink& a, const Block& b) {
  const int32_t count = part_count > page_max_parts ? int32_t(page_max_parts) : int32_t(part_count);
  // The write count is read again before every part. Once a write is queued, the parts not yet
  // reached keep their values until a later read.
  for (int32_t i = 0; i < count && *a.write_count == 0; ++i) {
    PartEntry& p = part_table[i];
    for (int s = 0; s < part_slot_count; ++s) {
      // The page's parts may lie on either link, so the link number is compared as well as the
      // letter.
      if (p.slot_link[s] != a.number || p.slot_write_only[s] != 0 || p.slot_letter[s] != b.letter) continue;
      if (bit_letter(b.letter)) {
        if (b.holds_bit(p.slot_address[s])) p.value[s] = bit_at(a, b, p.slot_address[s]);
      } else if (word_letter(b.letter)) {
        word_slot_store(a, b, p, s);
      }
    }
  }
}

// A slot answer: the slot's value from byte 0.
static void slot_store(const AnswerLink& a) {
  const LinkRecord& l = *a.link;
  // The indexes come from the request; one outside the table or the slots stores nothing.
  if (l.part_index >= page_max_parts || l.slot_index >= part_slot_count) return;
  PartEntry& p = part_table[l.part_index];
  const int s = l.slot_index;
  const uint8_t type = p.cfg_byte[0];
  const uint8_t* v = a.receive;
  // slot_read_request rounds a bit address down to a multiple of 8, so the remainder finds the
  // bit: register 21 was read from 16 and is bit 5 of byte 0.
  const double bit = double(v[0] >> (p.slot_address[s] % 8) & 1);
  // These two slots hold bits for every kind of part, so they are settled before the kind and its
  // data type are looked at.
  if (s == part_slot_visible || s == part_slot_enable) {
    p.value[s] = bit;
    return;
  }
  switch (p.kind) {
    case part_kind_bit_button:
    case part_kind_xy_graph:
    case part_kind_trend_graph: p.value[s] = bit; break;
    case part_kind_word_button:
    case part_kind_numeric_entry:
    case part_kind_numeric_display:
    case part_kind_meter:
    case part_kind_bar_graph: decode(a, type, 0, &p.value[s]); break;
    case part_kind_multi_state_button:
    case part_kind_message_display:
    case part_kind_multi_state_lamp:
    case part_kind_picture_display:
      if (type == 0 || type == 1) decode(a, type, 0, &p.value[s]);
      break;
    case part_kind_ascii_entry:
    // The length is held to the size of the text buffer by part_text_bytes_of, whatever count the
    // part is configured with.
    case part_kind_ascii_display: std::memcpy(p.ascii_data, v, part_text_bytes_of(p)); break;
    case part_kind_bit_lamp:
      // Type 0 is a bit register; types 1 and 2 take one bit, chosen by cfg_byte[1], out of a
      // 16-bit or a 32-bit word.
      if (type == 0) {
        p.value[s] = bit;
      } else if (type == 1) {
        p.value[s] = bit_of(a.u16(v[0], v[1]), p.cfg_byte[1]);
      } else if (type == 2) {
        p.value[s] = bit_of(a.u32(v[0], v[1], v[2], v[3]), p.cfg_byte[1]);
      }
      break;
    case part_kind_graphic_move:
      if (type != 0 && type != 1) break;
      for (size_t k = 0; k < 3; ++k) decode(a, type == 0 ? data_type_u16 : data_type_u32, k * (type == 0 ? 2 : 4), &p.value[k]);
      break;
    default: break;
  }
}

// Steps shared by block and slot answers; true when the answer was someone else's.
static bool routed_elsewhere(const AnswerLink& a) {
  const LinkRecord& l = *a.link;
  // The markers come before the request kind, so an answer with a marker set does not reach the
  // switch below.
  if (*a.macro_marker == 1) {
    a.macro_answer_store();
    return true;
  }
  if (*a.transfer_marker == 1) {
    a.transfer_answer_store();
    return true;
  }
  HistoryCollector& h = history_collector;
  // The sample's channels come on the collector's data link; the other link's answers
  // keep their own stores.
  if (h.sample_pending == 2 && h.data_address.link == a.number) {
    if (a.number == 1) {
      history_sample_com1(a.number);
    } else {
      history_sample_com2(a.number);
    }
    return true;
  }
  switch (l.request_kind) {
    case request_recipe_read: recipe_read_store(a); return true;
    case request_clock_read: clock_read_store(a); return true;
    case request_control_input: control_input_store(a); return true;
    case request_bit_alarms: bit_alarm_store(a); return true;
    case request_analog_alarms: analog_alarm_store(a); return true;
    case request_trend_group: trend_group_store(a); return true;
    // Plain reads end here, and the caller hands them to the triggers and the parts.
    default: return false;
  }
}

static void slot_answer_store(const AnswerLink& a) {
  if (routed_elsewhere(a)) return;
  trigger_store(a, block_of(a));
  slot_store(a);
}

static void answer_store(const AnswerLink& a) {
  // In station mode the answer belongs to one slot, so the search through all parts is left out.
  if (a.settings->multi_station == 1) return slot_answer_store(a);
  if (routed_elsewhere(a)) return;
  const Block b = block_of(a);
  trigger_store(a, b);
  parts_store(a, b);
}

void com1_answer_store() { answer_store(com1_answers); }
void com2_answer_store() { answer_store(com2_answers); }
void com1_slot_answer_store() { slot_answer_store(com1_answers); }
void com2_slot_answer_store() { slot_answer_store(com2_answers); }
// These entries run one store directly, without the marker, sample and request kind tests of
// routed_elsewhere.
void com1_analog_alarm_store() { analog_alarm_store(com1_answers); }
void com2_analog_alarm_store() { analog_alarm_store(com2_answers); }
void com1_control_input_store() { control_input_store(com1_answers); }
void com2_control_input_store() { control_input_store(com2_answers); }
void com1_recipe_read_store() { recipe_read_store(com1_answers); }
void com2_recipe_read_store() { recipe_read_store(com2_answers); }
void com1_trend_group_store() { trend_group_store(com1_answers); }
void com2_trend_group_store() { trend_group_store(com2_answers); }
void com1_clock_read_store() { clock_read_store(com1_answers); }
void com2_clock_read_store() { clock_read_store(com2_answers); }

double round_decimals(double value, int32_t decimals) {
  const double scale = std::pow(10.0, double(decimals));
  const double scaled = value * scale;
  // The limit lies just below 2^63, about 9.22e18, so the conversions to int64_t below stay
  // defined. A scale that has underflowed to 0 would make the final division meaningless.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18 || scale == 0.0) return value;
  // 0.29 x 100 is 28.999999999999996: a product this close to a whole number is that
  // number, not the one below it.
  const double nearest = std::nearbyint(scaled);
  // The tolerance is relative above 1 and fixed at 1e-9 below it. 1.239 at 2 decimals gives 123.9,
  // which is 0.1 from 124, so it is cut to 123 and returns 1.23.
  const bool binary_error = std::fabs(scaled - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(scaled));
  const int64_t whole = binary_error ? int64_t(nearest) : int64_t(scaled);
  return double(whole) / scale;
}
