// The station-mode cycle of the links (see station_poll.h).
#include "simulator/firmware/station_poll.h"

#include <cstdint>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"

// Where a link's cycle stands.
struct StationCycle {
  // Index of the next control input to try. It stops at control_input_count, which marks this part
  // of the cycle as finished.
  uint8_t control_input;  // 0..10
  uint8_t clock_write_done;
  uint8_t clock_sync_done;
  uint8_t bit_alarms_done;
  uint8_t analog_alarms_done;
  uint8_t trend_group;
  uint8_t transfer;
  uint8_t restart;
  uint8_t screen;  // the base screen the cycle began on
};

// A new cycle at the first call after the boot.
static StationCycle com1_cycle{0, 0, 0, 0, 0, 0, 0, 1, 0};
static StationCycle com2_cycle{0, 0, 0, 0, 0, 0, 0, 1, 0};

// Only raises the flags. The positions are cleared when station_poll_next next runs for each link
// and sees restart at 1.
void station_cycles_restart() { com1_cycle.restart = com2_cycle.restart = 1; }

enum : uint8_t { no_part = 0xFF };  // the answer belongs to no slot

// Ties a link's number, state and send functions together so that each step below is written once
// for both links. The table entries are const, and the steps change state through the pointers.
struct StationLink {
  uint8_t number;
  LinkRecord* link;
  StationCycle* cycle;
  void (*slot_read_request)(int32_t, int32_t);
  void (*cycle_hook)();
  void (*send_request)();
};

static const StationLink com1_station = {1, &com1_link, &com1_cycle, com1_slot_read_request, com1_cycle_hook,
                                         com1_send_request};
static const StationLink com2_station = {2, &com2_link, &com2_cycle, com2_slot_read_request, com2_cycle_hook,
                                         com2_send_request};

// Clearing the whole cycle also clears restart, so the new cycle is not reset again on the
// following call. The screen must be noted after the clearing, or the zero left there would look
// like a screen change whenever another base screen is showing.
static void link_reset(const StationLink& t) {
  *t.cycle = StationCycle{};
  t.cycle->screen = current_screen;
  t.link->poll_index = 0;
  t.link->slot_index = 0;
}

void com1_link_reset() { link_reset(com1_station); }
void com2_link_reset() { link_reset(com2_station); }

// Sends what the caller has already put in the link record, so every field of the request must be
// set before this call.
static void issue(const StationLink& t) {
  t.link->frame_index = 0;
  t.cycle_hook();
  t.send_request();
}

// A request that is not a part slot's.
static void head(const StationLink& t, const RegisterAddress& a, uint32_t address, uint16_t count, uint8_t kind) {
  LinkRecord& l = *t.link;
  l.register_letter = a.letter;
  l.station = a.station;
  l.address = address;
  l.count = count;
  l.request_kind = kind;
  // poll_index and slot_index keep the last slot read, so slot_step still finds its search
  // exhausted while the later steps of the cycle run.
  l.part_index = no_part;
}

// Searches from slot s of part p for the next readable slot on this link. After part 2, slot 3 the
// call comes with p 2 and s 4; if the rest of part 2 has none, the search goes on at part 3, slot
// 0.
static bool slot_step(const StationLink& t, int32_t p, int32_t s) {
  const int32_t parts = part_count > page_max_parts ? int32_t(page_max_parts) : int32_t(part_count);
  for (; p < parts; ++p, s = 0) {
    const PartEntry& part = part_table[p];
    for (; s < part_slot_count; ++s) {
      if (part.slot_link[s] != t.number || part.slot_write_only[s] != 0) continue;
      t.slot_read_request(p, s);
      t.link->poll_index = uint16_t(p);
      t.link->slot_index = uint8_t(s);
      t.link->request_kind = request_read;
      issue(t);
      return true;
    }
  }
  return false;
}

static bool control_input_step(const StationLink& t) {
  StationCycle& c = *t.cycle;
  for (; c.control_input < control_input_count; ++c.control_input) {
    const ControlInput& in = control_inputs[c.control_input];
    if (in.where.link != t.number) continue;
    head(t, in.where, in.where.address, 1, request_control_input);
    // The return below skips the loop's own increment, so the index moves on here; otherwise the
    // same input would be read at every call.
    ++c.control_input;
    issue(t);
    return true;
  }
  return false;
}

// The flag is set before the settings are checked, so a trigger is considered once per cycle even
// when it is switched off or on the other link.
static bool clock_trigger_step(const StationLink& t, const ClockExchange& x, uint8_t* done) {
  if (*done == 1) return false;
  *done = 1;
  if (x.enabled != 1 || x.mode != 1 || x.trigger.link != t.number) return false;
  head(t, x.trigger, x.trigger.address, 1, request_read);
  issue(t);
  return true;
}

static bool alarm_steps(const StationLink& t) {
  StationCycle& c = *t.cycle;
  if (c.bit_alarms_done == 0) {
    c.bit_alarms_done = 1;
    const BitAlarmTable& b = bit_alarms;
    if (b.enabled == 1 && b.first.link == t.number) {
      // The start is rounded down to a multiple of 8, and the 2 covers the division's remainder
      // and the shifted start. With 20 alarms from address 13, bits 13 to 32 touch the groups of
      // eight at 8, 16, 24 and 32, and 20 / 8 + 2 is 4.
      head(t, b.first, b.first.address & ~7u, uint16_t(b.count / 8 + 2), request_bit_alarms);
      issue(t);
      return true;
    }
  }
  if (c.analog_alarms_done == 0) {
    c.analog_alarms_done = 1;
    const AnalogAlarmTable& a = analog_alarms;
    if (a.enabled == 1 && a.first.link == t.number) {
      head(t, a.first, a.first.address, uint16_t(2 * a.count), request_analog_alarms);
      issue(t);
      return true;
    }
  }
  return false;
}

static bool trend_step(const StationLink& t) {
  StationCycle& c = *t.cycle;
  const int32_t groups = trend_group_count < trend_group_max ? trend_group_count : int32_t(trend_group_max);
  for (; c.trend_group < groups; ++c.trend_group) {
    const TrendGroup& g = trend_groups[c.trend_group];
    if (g.data_address.link != t.number) continue;
    const bool one_word = g.data_type == 0 || g.data_type == 2 || g.data_type == 4;
    const bool xy = g.kind == trend_kind_xy;
    // Four channels of a two-word type in an XY group give 4 * 2 * 2 = 16.
    const uint16_t count = uint16_t(g.channel_count * (one_word ? 1 : 2) * (xy ? 2 : 1));
    head(t, g.data_address, g.data_address.address, count, request_trend_group);
    ++c.trend_group;
    issue(t);
    return true;
  }
  // Parks the index at the end so later calls in this cycle pass straight through. A negative
  // count becomes 0 before it is narrowed to a byte.
  c.trend_group = uint8_t(groups < 0 ? 0 : groups);
  return false;
}

static bool transfer_step(const StationLink& t) {
  StationCycle& c = *t.cycle;
  const uint8_t count = data_transfer_count < data_transfer_max ? data_transfer_count : uint8_t(data_transfer_max);
  for (; c.transfer < count; ++c.transfer) {
    const DataTransferEntry& e = data_transfers[c.transfer];
    if (e.mode != 2 || e.trigger.link != t.number) continue;
    head(t, e.trigger, e.trigger.address & ~7u, 1, request_read);
    ++c.transfer;
    issue(t);
    return true;
  }
  // Can start from 0 at once, because history_step runs in the same call and ends the cycle.
  c.transfer = 0;
  return false;
}

static void history_step(const StationLink& t) {
  // Set before the checks, so the cycle ends whether or not there is a history trigger to read.
  t.cycle->restart = 1;
  const HistoryCollector& h = history_collector;
  if (h.enabled != 1 || h.sampling_mode != 1 || h.trigger_address.link != t.number) return;
  head(t, h.trigger_address, h.trigger_address.address & ~7u, 1, request_read);
  issue(t);
}

static void station_poll_next(const StationLink& t) {
  StationCycle& c = *t.cycle;
  int32_t p = t.link->poll_index;
  int32_t s = t.link->slot_index + 1;
  // Zero is set by hand because slot_index + 1 would pass over slot 0 of the first part.
  if (c.restart == 1 || c.screen != current_screen) {
    link_reset(t);
    p = 0;
    s = 0;
  }
  // The order of the operands is the order of the cycle. A step returns true once it has sent a
  // request, and the short circuit then keeps the later steps from overwriting the link record.
  if (slot_step(t, p, s) || control_input_step(t) || clock_trigger_step(t, clock_settings.write, &c.clock_write_done) ||
      clock_trigger_step(t, clock_settings.sync, &c.clock_sync_done) || alarm_steps(t) || trend_step(t) ||
      transfer_step(t)) {
    return;
  }
  history_step(t);
}

void com1_station_poll_next() { station_poll_next(com1_station); }
void com2_station_poll_next() { station_poll_next(com2_station); }
