// Trend and XY groups and the timed data transfers, both from "D:\trendparafile.dat".
//
// Group g (at most 10) is the 24-byte record at 24g. It carries three addresses side by
// side: bytes 0, 1, 2 their links, 3, 4, 5 their stations, 6, 7, 8 their letters and
// 11..13, 14..16, 17..19 their 24-bit registers; the second is the data address. Then
// 9 channel count, 10 data type, 20 and 21 the graph's screen and part index, 22 the group
// count (the same in every record), 23 kind (31 trend, 30 XY). The sampling period of
// group g in seconds is the 16-bit number at 400 + 2g.
//
// Byte 500 is the number of transfers (above 10: none); transfer i is the 24-byte record
// at 501 + 24i: 0 mode (1 timed, 2 on a trigger bit), 1..2 period, 3 unit (0 bits, 1 words,
// 2 double words), 4..5 count, 6..11 source, 12..17 destination, 18..23 trigger bit
// (address records). Multi-byte numbers are big-endian.
#pragma once
#include <cstdint>

#include "simulator/firmware/register_address.h"

enum {
  trend_group_max = 10,
  trend_channel_max = 16,  // a trend has up to 16 channels, an XY group up to 8 pairs
  trend_samples = 256,
  trend_valid_max = 254,
  data_transfer_max = 10,
};

enum : uint8_t { trend_kind_xy = 30, trend_kind_trend = 31 };

struct TrendGroup {
  RegisterAddress first_address;
  RegisterAddress data_address;
  RegisterAddress third_address;
  uint8_t data_type;
  uint8_t channel_count;
  uint8_t options[2];                             // screen and part index of the graph
  uint8_t kind;
  double samples[trend_channel_max][trend_samples];  // sample 0 the newest; XY: x, y rows
  uint32_t period_ms;
  uint32_t elapsed_ms;
  uint8_t valid_count;
};
extern TrendGroup trend_groups[trend_group_max];
extern int32_t trend_group_count;

struct DataTransferEntry {
  uint8_t mode;    // 1 timed, 2 on the trigger bit; other values: ignored
  uint16_t period;
  uint8_t unit;    // 0 bits, 1 words, 2 double words
  uint16_t count;
  RegisterAddress trigger;
  RegisterAddress source;
  RegisterAddress destination;
  uint8_t trigger_state;
  uint8_t previous_trigger_state;
  uint8_t pass_counter;
};
extern DataTransferEntry data_transfers[data_transfer_max];
extern uint8_t data_transfer_count;

// Loads the groups (clearing every sample buffer), then the transfers of the same image.
// A missing file changes nothing; a damaged one loads no groups and no transfers.
void trend_file_load();
void data_transfer_load(const uint8_t* file, uint32_t length);
