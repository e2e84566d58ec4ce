// The history data collector, "D:\historyfile.dat", and its record ring.
//
// File (multi-byte numbers big-endian, addresses as records link, station, letter, 24-bit):
//    0 data item count (at most 32)   1..4 capacity (records)   5 sampling mode
//    6..7 period   8..9 minute   10 stop when full   11 fill notice
//   12..17 data address   18..23 trigger address   24..29 notice address
//   30 enabled   31 fill percentage
//   item j at I = 40 + 45j: name (20 bytes), I + 20 data type, I + 21 carried,
//   I + 22 decimals, I + 23 scaling on, gain at I + 24 (value 32-bit, I + 28 power of ten
//   24-bit, I + 31 sign), offset at I + 32 (value, I + 36 power, I + 39 sign)
//
// A record in the ring is 2n + 20 bytes: the date text (10 bytes), the time text (10
// bytes), then the n sampled words, each low byte first.
#pragma once
#include <cstdint>

#include "simulator/firmware/register_address.h"

enum {
  history_item_max = 32,
  history_name_bytes = 20,
  history_ring_size = 921600,
  history_record_head = 20,
  history_record_count_max = 50000,
};

struct HistoryItem {
  char name[history_name_bytes];
  uint8_t data_type;
  uint8_t carried;
  uint8_t decimals;
  uint8_t scaling;  // 1: shown as raw x gain + offset
  double gain;
  double offset;
  uint32_t gain_decimals;    // the powers of ten of the two, for the shown decimals
  uint32_t offset_decimals;
};

struct HistoryCollector {
  uint16_t pass_counter;
  uint8_t sample_pending;
  uint8_t words_per_record;
  uint8_t item_count;
  uint32_t capacity;
  uint8_t sampling_mode;  // 0 periodic, 1 on a trigger bit, 2 once an hour
  uint16_t period;
  uint16_t minute;
  uint8_t stop_when_full;
  uint8_t fill_notice;
  uint16_t fill_percentage;
  HistoryItem items[history_item_max];
  uint32_t record_count;
  uint8_t enabled;
  RegisterAddress data_address;
  RegisterAddress trigger_address;
  uint8_t trigger_state;
  uint8_t previous_trigger_state;
  RegisterAddress notice_address;
};

extern HistoryCollector history_collector;
extern uint8_t history_ring[history_ring_size];

// Words of one record by the items' data types: 1 for types 0 and 2, 2 for the others.
uint8_t history_record_words();
// Bytes of one record: 2 x those words + 20. The saves and the restore count in it, so a
// save before the poll-list builder set words_per_record still keeps whole records.
uint32_t history_record_size();

// Clears the ring and loads the collector; with the collector on, the retained ring is
// restored (retained_files.h).
void history_file_load();
// Marks every history data display and history trend of the part table for redraw;
// returns 0.
int history_parts_invalidate();
// With a link in station mode and the collector on, words per record from the items.
void history_words_recount();
