// The alarm recorder (see alarm_scan.h).
#include "simulator/firmware/alarm_scan.h"

#include <cstring>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"

uint8_t alarm_list_ready = 0;

enum { alarm_screen_limit = 300 };

namespace {

// The scan's working state: the list of the last scan, read from its start as the alarms
// that had entries are met in table order, and the new list being written.
struct AlarmRebuild {
  ActiveAlarms old;
  int32_t k = 0;
  int32_t n = 0;
};

// The scan's own copy of the last list (it is 9 KB, so not on a task's stack).
AlarmRebuild rebuild;

void history_append(const AlarmEntry& e) {
  AlarmHistory& h = alarm_history;
  if (h.count > alarm_history_max) h.count = alarm_history_max;
  if (h.count == alarm_history_max) {
    std::memmove(&h.entries[0], &h.entries[1], sizeof(AlarmEntry) * (alarm_history_max - 1));
    h.count -= 1;
  }
  h.entries[h.count] = e;
  h.count += 1;
}

// Entry n from the message, stamped now, and the same into the history. Returns true
// when the list is full.
bool record_new(const char* message) {
  AlarmEntry& e = active_alarms.entries[rebuild.n];
  clock_stamp_texts(e.date, e.time);
  std::memcpy(e.message, message, alarm_message_bytes);
  history_append(e);
  alarm_list_changed = 1;
  return ++rebuild.n >= active_alarm_limit;
}

// Entry n from the old entry k. An old list shorter than the alarms that claim entries in
// it (it cannot be, unless the tables changed under the scan) records the alarm anew.
bool carry_over(const char* message) {
  if (rebuild.k >= rebuild.old.count) return record_new(message);
  active_alarms.entries[rebuild.n] = rebuild.old.entries[rebuild.k++];
  return ++rebuild.n >= active_alarm_limit;
}

void drop_old() {
  if (rebuild.k < rebuild.old.count) ++rebuild.k;
  alarm_list_changed = 1;
}

void screen_open(uint16_t s) {
  if (s >= 1 && s < alarm_screen_limit) screen_change_request(int32_t(s) - 1);
}

// Returns true when the list filled up.
bool bit_alarms_scan() {
  BitAlarmTable& t = bit_alarms;
  if (t.enabled != 1) return false;
  const uint32_t count = t.count < bit_alarm_max ? t.count : uint32_t(bit_alarm_max);
  for (uint32_t i = 0; i < count; ++i) {
    BitAlarm& a = t.alarms[i];
    const uint8_t state = a.state == 1 ? 1 : 0;
    bool full = false;
    if (state == 1 && a.enabled == 1) {
      if (a.previous == 1 && alarm_list_ready == 1) {
        full = carry_over(a.message);
      } else {
        full = record_new(a.message);
        screen_open(a.raise_screen);
      }
    } else if (state == 0 && a.previous == 1 && a.enabled == 1) {
      drop_old();
      screen_open(a.clear_screen);
    }
    a.previous = state;
    if (full) return true;
  }
  return false;
}

// The zone of value v (0..3), or -1 in none. Zones 0 and 1 lie below their limits, 2 and
// 3 above theirs; where two of a side are in use the outer one takes the values beyond
// its limit. A zone not in use neither holds values nor bounds its neighbour.
int analog_zone(const AnalogAlarm& a, double v) {
  const AnalogZone* z = a.zones;
  const bool on[4] = {z[0].enabled == 1, z[1].enabled == 1, z[2].enabled == 1, z[3].enabled == 1};
  if (on[0] && v < z[0].limit) return 0;
  if (on[1] && v < z[1].limit) return 1;
  if (on[2] && z[2].limit < v && (!on[3] || v <= z[3].limit)) return 2;
  if (on[3] && v > z[3].limit) return 3;
  return -1;
}

bool analog_alarms_scan() {
  AnalogAlarmTable& t = analog_alarms;
  if (t.enabled != 1) return false;
  const uint32_t count = t.count < analog_alarm_max ? t.count : uint32_t(analog_alarm_max);
  for (uint32_t i = 0; i < count; ++i) {
    AnalogAlarm& a = t.alarms[i];
    const double v = a.value, p = a.previous;
    const int zone = analog_zone(a, v);
    // The last scan's entry of this alarm: it was in a zone at its previous value. The
    // same zones decide both, so an alarm never consumes an entry it did not have.
    const bool had_entry = alarm_list_ready == 1 && analog_zone(a, p) >= 0;
    bool full = false;
    if (zone >= 0) {
      if (v == p && had_entry) {
        full = carry_over(a.zones[zone].message);
      } else {
        // Recorded again: its old entry goes, so the alarms after it keep their own.
        if (had_entry && rebuild.k < rebuild.old.count) ++rebuild.k;
        full = record_new(a.zones[zone].message);
      }
    } else if (had_entry) {
      drop_old();
    }
    a.previous = v;
    if (full) return true;
  }
  return false;
}

}  // namespace

void alarm_scan() {
  rebuild.old.count = active_alarms.count < active_alarm_limit ? active_alarms.count : uint16_t(active_alarm_limit);
  std::memcpy(rebuild.old.entries, active_alarms.entries, sizeof(AlarmEntry) * rebuild.old.count);
  rebuild.k = 0;
  rebuild.n = 0;
  const bool full = bit_alarms_scan() || analog_alarms_scan();
  active_alarms.count = uint16_t(rebuild.n);
  alarm_list_ready = 1;
  if (full || alarm_list_changed != 1) return;
  const int32_t parts = part_count < page_max_parts ? int32_t(part_count) : int32_t(page_max_parts);
  for (int32_t i = 0; i < parts; ++i) {
    PartEntry& p = part_table[i];
    if (p.kind == part_kind_alarm_control || p.kind == part_kind_history_alarms) p.redraw = 1;
  }
  alarm_list_changed = 0;
}

void alarm_recorder_reset() {
  active_alarms.count = 0;
  alarm_list_ready = 0;
  for (BitAlarm& a : bit_alarms.alarms) a.state = a.previous = 0;
  for (AnalogAlarm& a : analog_alarms.alarms) a.value = a.previous = 0;
}
