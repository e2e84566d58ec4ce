// The refresh of local values (see local_refresh.h).
#include "simulator/firmware/local_refresh.h"

#include <cstdint>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/com_answers.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"

// Copies values from local memory into the tables that use them: alarms, trend samples, control
// inputs, clock and history triggers, and the slots of the parts. The task runs one full pass,
// sleeps for the period and starts again, so a changed register is seen at the next pass. Numbers
// go through local_value_decode, which leaves its target alone when it fails; a bad address or
// type therefore keeps the previous value. Each step first checks that its source is local, by
// letter or by link.
enum { local_refresh_period = 30 };

static bool is_16_bit(uint8_t type) {
  return type == data_type_u16 || type == data_type_s16 || type == data_type_bcd16;
}

// The local bit at `address`, or `fallback` outside the area.
static uint8_t local_bit(uint32_t address, uint8_t fallback) {
  return address < local_bit_count ? local_memory.bits[address] : fallback;
}

static void bit_alarms_refresh() {
  BitAlarmTable& t = bit_alarms;
  if (t.enabled != 1 || t.first.letter != local_letter_bit) return;
  for (uint32_t i = 0; i < t.count && i < bit_alarm_max; ++i) {
    // Passing the present state as the fallback keeps an alarm unchanged when its bit lies past
    // the local area.
    t.alarms[i].state = local_bit(t.first.address + i, t.alarms[i].state);
  }
}

static void analog_alarms_refresh() {
  AnalogAlarmTable& t = analog_alarms;
  if (t.enabled != 1 || t.first.letter != local_letter_word) return;
  uint32_t cursor = t.first.address;
  for (uint32_t i = 0; i < t.count && i < analog_alarm_max; ++i) {
    const uint8_t type = t.alarms[i].zones[0].data_type;
    local_value_decode(local_letter_word, cursor, type, &t.alarms[i].value);
    // Alarm values are packed by size, so each address depends on the types before it: with u16,
    // u32, u16 from word 100 they lie at 100, 101 and 103. The cursor must move on even when a
    // decode fails, or the later alarms would read the wrong words.
    cursor += is_16_bit(type) ? 1 : 2;
  }
}

static void trend_groups_refresh() {
  const int32_t groups = trend_group_count < trend_group_max ? trend_group_count : int32_t(trend_group_max);
  for (int32_t g = 0; g < groups; ++g) {
    TrendGroup& t = trend_groups[g];
    if (t.data_address.letter != local_letter_word || t.data_type > data_type_float) continue;
    const bool xy = t.kind == trend_kind_xy;
    if (!xy && t.kind != trend_kind_trend) continue;
    const uint32_t size = is_16_bit(t.data_type) ? 1 : 2;
    const uint32_t channels = t.channel_count;
    // An XY channel fills two sample rows, so it counts double against the limit. A group that
    // would not fit is skipped whole.
    if (channels * (xy ? 2 : 1) > trend_channel_max) continue;
    const uint32_t start = t.data_address.address;
    for (uint32_t j = 0; j < channels; ++j) {
      if (xy) {
        // X and Y of a channel lie side by side. For 32-bit values from word 200, channel 1 has X
        // at 204 and Y at 206, which go to sample rows 2 and 3.
        local_value_decode(local_letter_word, start + 2 * size * j, t.data_type, &t.samples[2 * j][0]);
        local_value_decode(local_letter_word, start + 2 * size * j + size, t.data_type, &t.samples[2 * j + 1][0]);
      } else {
        local_value_decode(local_letter_word, start + size * j, t.data_type, &t.samples[j][0]);
      }
    }
  }
}

static void control_inputs_refresh() {
  for (ControlInput& c : control_inputs) {
    // No link is tested here; local_value_decode accepts just the two local word letters, so an
    // input with another letter keeps its value.
    if (c.enabled == 1) local_value_decode(c.where.letter, c.where.address, data_type_u16, &c.value);
  }
}

static void clock_triggers_refresh() {
  for (ClockExchange* c : {&clock_settings.write, &clock_settings.sync}) {
    if (c->enabled == 1 && c->mode == 1 && c->trigger.letter == local_letter_bit && c->trigger.address < local_bit_count) {
      c->trigger_state = local_memory.bits[c->trigger.address];
    }
  }
}

static void history_trigger_refresh() {
  HistoryCollector& h = history_collector;
  // Once the records are full and stop_when_full is set, the trigger state is no longer updated.
  const bool may_sample = h.record_count < h.capacity || h.stop_when_full == 0;
  if (h.enabled == 1 && may_sample && h.sampling_mode == 1 && h.trigger_address.link == link_local) {
    h.trigger_state = local_bit(h.trigger_address.address, h.trigger_state);
  }
}

// Kinds whose slot holds one value of the part's data type.
static bool value_kind(uint8_t kind) {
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
    case part_kind_xy_graph:
    case part_kind_trend_graph:
    case part_kind_slider:
      return true;
    default: return false;
  }
}

// Kinds 23, 24 and 27: three or four values from consecutive locations into slots 0...
static void values_into_slots(PartEntry& p, uint8_t letter, uint32_t address, uint32_t values) {
  const uint8_t type = p.cfg_byte[0];
  if (type != data_type_u16 && type != data_type_u32) return;
  for (uint32_t k = 0; k < values; ++k) {
    // Writes from slot 0 upwards, whichever slot the address came from. Three u32 values at word
    // 10 are read from 10, 12 and 14.
    local_value_decode(letter, address + k * (type == data_type_u16 ? 1 : 2), type, &p.value[k]);
  }
}

// Fills the part from one local word slot. Depending on the kind, that is one number, a text, one
// bit of a word or several slots at once.
static void word_slot_refresh(PartEntry& p, int s) {
  const uint8_t letter = p.slot_letter[s];
  const uint32_t address = p.slot_address[s];
  uint32_t size = 0;
  const uint16_t* area = local_word_area(letter, &size);
  if (value_kind(p.kind)) {
    local_value_decode(letter, address, p.cfg_byte[0], &p.value[s]);
    return;
  }
  switch (p.kind) {
    case part_kind_ascii_entry:
    case part_kind_ascii_display: {
      // Whole words: an odd length also takes the high byte of its last word.
      const uint32_t bytes = part_text_bytes_of(p);
      // For a letter without a word area, area is null and size is 0, so address < size ends the
      // loop before area is read.
      for (uint32_t j = 0; j < (bytes + 1) / 2 && address < size && j < size - address; ++j) {
        // Both bytes of the pair must lie below part_text_bytes, since each word writes two.
        if (2 * j + 1 >= part_text_bytes) break;
        p.ascii_data[2 * j] = uint8_t(area[address + j]);
        p.ascii_data[2 * j + 1] = uint8_t(area[address + j] >> 8);
      }
      break;
    }
    case part_kind_bit_lamp: {
      double v = 0;
      const uint8_t type = p.cfg_byte[0];
      // The lamp has its own codes in cfg_byte[0]: 2 reads a double word and everything else one
      // word, unlike data_type_s16, which is also 2.
      if (!local_value_decode(letter, address, type == 2 ? data_type_u32 : data_type_u16, &v)) break;
      // For codes other than 1 and 2 only the lowest bit of the word is kept.
      const uint32_t word = type == 1 || type == 2 ? uint32_t(v) : uint32_t(v) & 1;
      const uint8_t bit = p.cfg_byte[1];
      // Word 0x0008 with bit 3 gives 1. The bound is needed because shifting a 32-bit number by 32
      // or more is undefined in C++.
      p.value[s] = bit < 32 ? double(word >> bit & 1) : 0.0;
      break;
    }
    case part_kind_dynamic_circle:
    case part_kind_graphic_move: values_into_slots(p, letter, address, 3); break;
    case part_kind_dynamic_rectangle: values_into_slots(p, letter, address, 4); break;
    default: break;
  }
}

static void parts_refresh() {
  const int32_t count = part_count > page_max_parts ? int32_t(page_max_parts) : int32_t(part_count);
  for (int32_t i = 0; i < count; ++i) {
    PartEntry& p = part_table[i];
    for (int s = 0; s < part_slot_count; ++s) {
      // Write-only slots are skipped, so their value is not replaced by what local memory holds.
      if (p.slot_link[s] != link_local || p.slot_write_only[s] != 0) continue;
      if (p.slot_letter[s] == local_letter_bit) {
        if (p.slot_address[s] < local_bit_count) p.value[s] = local_memory.bits[p.slot_address[s]];
      } else {
        word_slot_refresh(p, s);
      }
    }
  }
}

void local_memory_refresh() {
  bit_alarms_refresh();
  analog_alarms_refresh();
  trend_groups_refresh();
  control_inputs_refresh();
  clock_triggers_refresh();
  history_trigger_refresh();
  parts_refresh();
}

// The loop has no exit, as the kernel expects of a task, and the delay lets tasks of lower
// priority run between passes.
void local_memory_refresh_task(void* /*argument*/) {
  for (;;) {
    local_memory_refresh();
    OSTimeDly(local_refresh_period);
  }
}
