// What the panel keeps over a power cut, each in a file of its own that only the panel
// writes and reads (in the simulator they live in the Flash folder):
//
// "C:\poweroffsavehisalarm.dat", 35842 bytes: the alarm history: its count (16-bit, low
//   byte first), the 512 messages (50 bytes each), the 512 dates, the 512 times (10 each).
// "C:\poweroffhisdatalength.dat", 128 bytes: 0..3 record count, 4..7 length of the data
//   file (both big-endian), the rest 0.
// "C:\poweroffhisdata.dat": that many bytes from the start of the history ring, whole
//   records only.
// "C:\powerofflblw.dat", 3000 bytes: local words 3000..3999 (low byte first), then local
//   bits 3000..3999 (one byte each).
// "D:\coordinate.dat", 128 bytes: 1..28 the first calibration set, 29..30 "OK",
//   31..58 the second set (seven signed 32-bit values each, big-endian), the rest 0.
// A file of another length than these is damaged and is not read.
#pragma once
#include <cstdint>

enum {
  alarm_history_file_size = 35842,
  history_length_file_size = 128,
  local_memory_file_size = 3000,
  calibration_file_size = 128,
  calibration_values = 7,
};

struct TouchCalibration {
  int32_t first[calibration_values];
  int32_t second[calibration_values];
  uint16_t raw[2];  // the touch controller's last raw reading (none in the simulator)
};
extern TouchCalibration touch_calibration;
// 1 asks the service task to run a touch calibration.
extern int calibration_required;
// Both sets of the default calibration, used when the file is damaged.
extern const int32_t touch_calibration_defaults[calibration_values];

// Saves: alarms only while bit or analog alarms are on, history only while the collector
// is on.
void poweroff_save_alarms();
void poweroff_save_history();
void poweroff_save_local_memory();
// Restores the alarm history; a missing or damaged file leaves it empty.
void poweroff_load_alarms();
void poweroff_load_history();
void poweroff_load_local_memory();
void touch_calibration_load();
void touch_calibration_save();

// The host's save before a restart, an exit or a close: local memory, alarms, history, in
// that order. It does nothing until the running project's retained data was restored, so
// a restart during the boot (or a run without a project) never writes empty memory over
// the files.
void poweroff_save_all();
// Marks the retained data as not yet restored (the start of the project load) and as
// restored (after the local memory was read back).
void retained_set_restored(int restored);
