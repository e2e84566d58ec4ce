// The alarm file (see alarm_file.h).
#include "simulator/firmware/alarm_file.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/alarm_scan.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/retained_files.h"

// Turns the bytes of the alarm file into the bit and analog alarm tables. alarm_file_load resets
// the recorder, has the bit block decoded first and uses the outcome to find where the analog
// block begins, then restores the retained history if either table is on. A block's claimed size
// is checked against the file length before its records are read. Entries past a block's count are
// zeroed, since the tables are globals that keep their contents between loads.
BitAlarmTable bit_alarms;
AnalogAlarmTable analog_alarms;
uint8_t alarm_list_changed = 1;
AlarmHistory alarm_history;
ActiveAlarms active_alarms;

static const char alarm_file_name[] = "D:\\alarmfile.dat";

enum { bit_alarm_stride = 51, zone_stride = 60, block_head = 10 };

// Leaves the table's enabled flag alone, so callers set that to 0 themselves; state and previous
// are zeroed by alarm_recorder_reset instead.
static void bit_alarms_off() {
  bit_alarms.count = 0;
  for (BitAlarm& a : bit_alarms.alarms) {
    a.enabled = 0;
    std::memset(a.message, 0, sizeof a.message);
    a.raise_screen = 0;
    a.clear_screen = 0;
  }
}

static void analog_alarms_off() {
  analog_alarms.count = 0;
  for (AnalogAlarm& a : analog_alarms.alarms) {
    for (AnalogZone& z : a.zones) z = AnalogZone{};
  }
}

// Bit block at 0; returns true when bit alarms are on.
static bool bit_block_read(const uint8_t* file, uint32_t length) {
  BitAlarmTable& t = bit_alarms;
  t.enabled = file[0] == 1 ? 1 : 0;  // only 1 switches alarms on
  if (t.enabled != 1) {
    bit_alarms_off();
    return false;
  }
  // Under 3 bytes there is no whole count field; n = 0 then meets the length test below, which
  // refuses the block.
  const uint32_t n = length >= 3 ? kv::ReadBe16(file + 1) : 0;
  // Each alarm takes 55 bytes: 51 for enable and message, 2 for each of its two screens. With n =
  // 2 the file must hold 120 bytes.
  if (length < block_head || n > bit_alarm_max || length < block_head + 55 * n) {
    host_log("%s: the bit alarm block (%u alarms) does not fit the file of %u bytes; bit alarms are off",
             alarm_file_name, n, length);
    t.enabled = 0;
    bit_alarms_off();
    return false;
  }
  t.count = uint16_t(n);
  t.first = register_address_read(file + 3);
  t.display_value = file[9];
  for (uint32_t i = 0; i < bit_alarm_max; ++i) {
    BitAlarm& a = t.alarms[i];
    if (i < n) {
      a.enabled = file[block_head + bit_alarm_stride * i];
      std::memcpy(a.message, file + block_head + bit_alarm_stride * i + 1, alarm_message_bytes);
      // Both screen arrays lie behind all the messages, so their offsets depend on n: with n = 2
      // the rise screens are at 112 and 114, the clear screens at 116 and 118.
      a.raise_screen = kv::ReadBe16(file + block_head + bit_alarm_stride * n + 2 * i);
      a.clear_screen = kv::ReadBe16(file + block_head + 53 * n + 2 * i);
    } else {
      a.enabled = 0;
      std::memset(a.message, 0, sizeof a.message);
      a.raise_screen = a.clear_screen = 0;
    }
  }
  return true;
}

static void analog_block_read(const uint8_t* file, uint32_t length, uint32_t at) {
  AnalogAlarmTable& t = analog_alarms;
  if (length <= at) {
    // A file without the analog block (the compiler writes none after the bit block's end).
    t.enabled = 0;
    analog_alarms_off();
    return;
  }
  const uint8_t* b = file + at;
  t.enabled = b[0] == 1 ? 1 : 0;
  if (t.enabled != 1) {
    analog_alarms_off();
    return;
  }
  uint32_t m = length >= at + block_head ? b[2] : 0;
  if (m > analog_alarm_max) {
    host_log("%s: %u analog alarms, only %d are watched", alarm_file_name, m, int(analog_alarm_max));
    // Cut before the length test, so a block claiming 40 alarms needs room for 32 only: 10 + 60 *
    // 128 = 7690 bytes.
    m = analog_alarm_max;
  }
  const uint32_t zones = analog_zones_per_alarm * m;
  if (length < at + block_head + zone_stride * zones) {
    host_log("%s: the analog alarm block (%u alarms) does not fit the file of %u bytes; analog alarms are off",
             alarm_file_name, m, length);
    t.enabled = 0;
    analog_alarms_off();
    return;
  }
  // Clears the zones beyond m, which the loop below does not reach. It also zeroes the count, so
  // the count has to be set afterwards.
  analog_alarms_off();
  t.count = uint8_t(m);
  t.first = register_address_read(b + 3);
  t.display_value = b[9];
  for (uint32_t k = 0; k < zones; ++k) {
    const uint8_t* z = b + block_head + zone_stride * k;
    // Zones are stored in one run: k = 5 is zone 1 of alarm 1, read from b + 310.
    AnalogZone& zone = t.alarms[k / analog_zones_per_alarm].zones[k % analog_zones_per_alarm];
    zone.enabled = z[0];
    zone.limit = scaled_from_int(kv::ReadBe32(z + 1), kv::ReadBe24(z + 6), z[5]);
    zone.data_type = z[9];
    std::memcpy(zone.message, z + 10, alarm_message_bytes);
  }
}

void alarm_file_load() {
  // Each start records afresh, as after a power cycle; only the history comes back.
  alarm_recorder_reset();
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(alarm_file_name, &length);
  if (file == nullptr) {
    bit_alarms.enabled = 0;
    bit_alarms_off();
    return;
  }
  const bool bits_on = bit_block_read(file, length);
  // Needs the count bit_block_read has just stored: two bit alarms put the analog block at 120.
  analog_block_read(file, length, bits_on ? block_head + 55u * bit_alarms.count : 1u);
  // Makes the next scan that does not fill the list redraw the alarm parts, even if no alarm came
  // or went.
  alarm_list_changed = 1;
  if (bit_alarms.enabled == 1 || analog_alarms.enabled == 1) poweroff_load_alarms();
}
