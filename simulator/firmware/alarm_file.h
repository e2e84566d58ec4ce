// The project's alarms, "D:\alarmfile.dat", and the alarm history the panel keeps over a
// power cut (retained_files.h).
//
// Bit alarm block at 0 (n = count, at most 512):
//   0 enabled (1)   1..2 count   3..8 first bit (address record)   9 display value
//   10 + 51i enable of alarm i, 11 + 51i .. 60 + 51i its message (50 bytes)
//   10 + 51n + 2i screen opened when alarm i rises (16-bit, 0 none, else screen + 1)
//   10 + 53n + 2i screen opened when alarm i clears
// Analog block at A = 10 + 55n when bit alarms are on, else A = 1 (m = count, at most 32):
//   A enabled (1)   A + 2 count   A + 3 .. A + 8 first register   A + 9 display value
//   zone k = 0 .. 4m - 1 (zones 4i .. 4i + 3 belong to alarm i) at Z = A + 10 + 60k:
//   Z enable, Z + 1 .. Z + 4 limit value, Z + 5 sign flag, Z + 6 .. Z + 8 power of ten,
//   Z + 9 data type, Z + 10 .. Z + 59 message
// A block that claims more than the file holds, or a bit count over 512 (which would move
// every offset behind the messages), switches its alarms off.
#pragma once
#include <cstdint>

#include "simulator/firmware/register_address.h"

enum {
  bit_alarm_max = 512,
  analog_alarm_max = 32,
  analog_zones_per_alarm = 4,
  alarm_message_bytes = 50,
  alarm_history_max = 512,
  alarm_text_bytes = 10,
};

struct BitAlarm {
  uint8_t enabled;
  char message[alarm_message_bytes];
  uint16_t raise_screen;
  uint16_t clear_screen;
  uint8_t state;
  uint8_t previous;
};
struct BitAlarmTable {
  uint8_t enabled;
  uint16_t count;
  RegisterAddress first;
  uint8_t display_value;
  BitAlarm alarms[bit_alarm_max];
};

struct AnalogZone {
  uint8_t enabled;
  double limit;
  uint8_t data_type;  // zone 0's is the alarm's data type
  char message[alarm_message_bytes];
};
struct AnalogAlarm {
  AnalogZone zones[analog_zones_per_alarm];
  double value;
  double previous;
};
struct AnalogAlarmTable {
  uint8_t enabled;
  uint8_t count;
  RegisterAddress first;
  uint8_t display_value;
  AnalogAlarm alarms[analog_alarm_max];
};

extern BitAlarmTable bit_alarms;
extern AnalogAlarmTable analog_alarms;
// Set whenever the alarm lists change; the alarm parts are then drawn again.
extern uint8_t alarm_list_changed;

// One raised alarm: "%02d/%02d/%02d" date and "%02d:%02d:%02d" time texts, zero-terminated,
// and the alarm's message copied whole.
struct AlarmEntry {
  char date[alarm_text_bytes];
  char time[alarm_text_bytes];
  char message[alarm_message_bytes];
};
// Oldest first; the oldest entry goes when a 513th comes.
struct AlarmHistory {
  uint16_t count;
  AlarmEntry entries[alarm_history_max];
};
extern AlarmHistory alarm_history;
// The alarms raised now, oldest first, as the alarm recorder keeps them.
enum { active_alarm_max = 128 };
struct ActiveAlarms {
  uint16_t count;
  AlarmEntry entries[active_alarm_max];
};
extern ActiveAlarms active_alarms;

// Loads both tables; a missing file switches bit alarms off (analog alarms keep their
// state). With either kind on, the retained alarm history is restored.
void alarm_file_load();
