// Costs of the simulator's drawing paths against a plain memcpy of the 480 x 320 frame;
// the hand-over to the host also beside a memcpy of one 800 x 480 frame of host pixels.
// The alarm scan, the history trend redraw and a history sample into a full ring stand
// beside the same frame copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/alarm_scan.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/rle.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"

static void BM_FrameMemcpy(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(lcd_front_buffer, lcd_back_buffer, sizeof lcd_front_buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sizeof lcd_front_buffer));
}
BENCHMARK(BM_FrameMemcpy);

static void BM_FullScreenFill(benchmark::State& state) {
  uint32_t colour = 0;
  for (auto _ : state) {
    lcd_fill_rect(0, 0, lcd_columns - 1, lcd_rows - 1, colour++, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenFill);

// A screen-sized picture as the compiler encodes it: long runs of background with
// literal stretches of detail.
static std::vector<uint8_t> screen_picture() {
  std::vector<uint8_t> s = {480 >> 8, 480 & 0xFF, 320 >> 8, 320 & 0xFF};
  uint32_t bytes = 480 * 320 * 2;
  for (int k = 3; k >= 0; --k) s.push_back(uint8_t(bytes >> (8 * k)));
  for (int k = 0; k < 4; ++k) s.push_back(0);
  for (int row = 0; row < 320; ++row) {
    for (int block = 0; block < 4; ++block) {
      s.push_back(80);  // literal of 80
      s.push_back(0);
      for (int i = 0; i < 80; ++i) {
        uint16_t v = uint16_t(row * 131 + i * 7 + block);
        s.push_back(uint8_t(v));
        s.push_back(uint8_t(v >> 8));
      }
      s.push_back(40);  // run of 40
      s.push_back(0x80);
      s.push_back(0x1F);
      s.push_back(0x00);
    }
  }
  return s;
}

static void BM_FullScreenPictureDecode(benchmark::State& state) {
  std::vector<uint8_t> s = screen_picture();
  std::vector<uint16_t> out(480 * 320);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rle_decode(s.data(), out.data(), uint32_t(s.size())));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenPictureDecode);

static void BM_GbkCharacters200(benchmark::State& state) {
  FILE* f = std::fopen((std::string(KV_PROGRAM_DIR) + "/dat/ziku.xbin").c_str(), "rb");
  if (f != nullptr) {
    size_t n = std::fread(gbk_font, 1, gbk_font_size, f);
    (void)n;
    std::fclose(f);
  }
  // Ten rows of twenty characters from the common range B0A1 onwards.
  std::vector<std::string> rows;
  for (int r = 0; r < 10; ++r) {
    std::string row;
    for (int i = 0; i < 20; ++i) {
      row.push_back(char(0xB0 + r));
      row.push_back(char(0xA1 + i * 3));
    }
    rows.push_back(row);
  }
  for (auto _ : state) {
    for (int r = 0; r < 10; ++r) {
      lcd_draw_text(0, r * 18, 1, 1, 0xFFFFFF, reinterpret_cast<const uint8_t*>(rows[size_t(r)].c_str()), 0);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GbkCharacters200);

static void BM_Present(benchmark::State& state) {
  host_display_alloc(lcd_columns, lcd_rows);
  for (auto _ : state) {
    lcd_present();
    lcd_flush_to_host();
    lcd_back_dirty = 0;
    benchmark::ClobberMemory();
  }
  host_display_free();
}
BENCHMARK(BM_Present);

// What a screen change costs: the background fill, presenting and the hand-over.
static void BM_FullScreenRedraw(benchmark::State& state) {
  host_display_alloc(lcd_columns, lcd_rows);
  uint32_t colour = 0;
  for (auto _ : state) {
    lcd_fill_rect(0, 0, lcd_columns - 1, lcd_rows - 1, colour++, 0);
    lcd_present();
    lcd_flush_to_host();
    lcd_back_dirty = 0;
    benchmark::ClobberMemory();
  }
  host_display_free();
}
BENCHMARK(BM_FullScreenRedraw);

// Screen 0 of the whole LCD current, no window, no parts.
static void base_screen_empty() {
  std::memset(static_cast<void*>(part_table), 0, sizeof part_table);
  screen_table[0] = ScreenRecord{};
  screen_table[0].width = lcd_columns;
  screen_table[0].height = lcd_rows;
  current_screen = 0;
  window_open = 0;
}

// One base-screen pass over 100 parts whose values all changed: a 10 x 10 grid of
// numeric displays, lamps and meters, 48 x 32 pixels each, with their state pictures.
static void BM_ValuePartsPass(benchmark::State& state) {
  const uint16_t w = 48, h = 32;
  base_screen_empty();
  uint32_t filled = 0;
  for (int32_t i = 0; i < page_max_parts; ++i) {
    PartEntry& p = part_table[i];
    static const uint8_t kinds[3] = {16, 14, 19};
    p.kind = kinds[i % 3];
    p.x = uint16_t(w * (i % 10));
    p.y = uint16_t(h * (i / 10));
    p.width = w;
    p.height = h;
    p.redraw = 1;
    const uint32_t states = p.kind == 14 ? 4 : p.kind == 16 ? 3 : 1;
    p.picture_offset = filled;
    p.picture_size = uint32_t(w) * h * 2 * states;
    for (uint32_t c = 0; c < p.picture_size / 2; ++c) screen_part_pictures[filled / 2 + c] = uint16_t(c * 31 + i);
    filled += p.picture_size;
    p.cfg_byte[2] = 16;  // numbers: 16 pixels high, 5 digits, 1 decimal, right
    p.cfg_byte[15] = 5;
    p.cfg_byte[16] = 1;
    p.cfg_byte[17] = 2;
    p.cfg_int[0] = 0xFFFFFF;
    if (p.kind == 19) {  // meters over 0 .. 100 with a needle 14 long
      p.cfg_byte[7] = 0;
      p.cfg_int[1] = 100;
      p.cfg_int[6] = p.x + w / 2;
      p.cfg_int[7] = p.y + h - 2;
      p.cfg_int[8] = 14;
      p.cfg_int[9] = 0x00FFFF;
    }
  }
  screen_pictures_filled = filled;
  page_part_count[0] = page_max_parts;
  part_count = page_max_parts;
  part_lookup_install();
  int64_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int32_t i = 0; i < page_max_parts; ++i) {
      part_table[i].value[2] = part_table[i].kind == 14 ? double(round & 1) : double((round * 7 + i) % 100);
    }
    parts_refresh_screen();
    benchmark::ClobberMemory();
  }
  lcd_set_part_lookup(nullptr);
}
BENCHMARK(BM_ValuePartsPass);

// A decoded full-screen picture copied to the back buffer row by row.
static void BM_FullScreenPictureBlit(benchmark::State& state) {
  std::vector<uint16_t> picture(size_t(lcd_columns) * lcd_rows);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint16_t(i * 2654435761u >> 16);
  for (auto _ : state) {
    for (uint32_t y = 0; y < lcd_rows; ++y) lcd_put_row(0, y, picture.data() + y * lcd_columns, lcd_columns, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenPictureBlit);

// The host side of an 800 x 480 panel: one frame of 32-bit pixels copied, and the same
// frame handed over as RGB565 rows.
static void BM_HostFrameMemcpy800x480(benchmark::State& state) {
  std::vector<uint32_t> from(800 * 480, 0x123456), to(800 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof to[0]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HostFrameMemcpy800x480);

static void BM_HostRows800x480(benchmark::State& state) {
  host_display_alloc(800, 480);
  std::vector<uint16_t> row(800);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint16_t(i * 37);
  for (auto _ : state) {
    for (int y = 0; y < 480; ++y) host_lcd_put_row(0, y, row.data(), 800);
    host_display_present();
    benchmark::ClobberMemory();
  }
  host_display_free();
}
BENCHMARK(BM_HostRows800x480);

// One alarm scan over 512 bit and 32 analog alarms, all enabled, with 127 active (every
// fourth bit alarm from 10 and the last analog alarm, so the whole table is read before
// the list is full) and a history of 512. Argument 1: bit alarm 10 goes and comes back
// on alternate scans, so every second scan records one alarm into the full history.
static void BM_AlarmScan(benchmark::State& state) {
  std::memset(static_cast<void*>(part_table), 0, sizeof part_table);
  part_count = 0;
  alarm_recorder_reset();
  bit_alarms.enabled = 1;
  bit_alarms.count = bit_alarm_max;
  for (int i = 0; i < bit_alarm_max; ++i) {
    BitAlarm& a = bit_alarms.alarms[i];
    a.enabled = 1;
    std::snprintf(a.message, sizeof a.message, "Bit alarm %d", i);
    a.state = i >= 10 && (i - 10) % 4 == 0 ? 1 : 0;
  }
  analog_alarms.enabled = 1;
  analog_alarms.count = analog_alarm_max;
  for (int i = 0; i < analog_alarm_max; ++i) {
    AnalogAlarm& a = analog_alarms.alarms[i];
    a.zones[0].enabled = 1;
    a.zones[0].limit = 10;
    std::snprintf(a.zones[0].message, sizeof a.zones[0].message, "Analog alarm %d low", i);
    a.value = i == analog_alarm_max - 1 ? 5 : 50;  // below L0: in zone 0
  }
  alarm_history.count = alarm_history_max;
  alarm_scan();
  if (active_alarms.count != active_alarm_limit) state.SkipWithError("the list is not full");
  const bool toggling = state.range(0) == 1;
  for (auto _ : state) {
    if (toggling) bit_alarms.alarms[10].state ^= 1;
    alarm_scan();
    benchmark::ClobberMemory();
  }
  alarm_recorder_reset();
  bit_alarms.enabled = analog_alarms.enabled = 0;
  alarm_history.count = 0;
}
BENCHMARK(BM_AlarmScan)->Arg(0)->Arg(1);

// A collector of four words sampled every second, its ring full: 32914 records of 28
// bytes (921592 bytes).
static void history_ring_fill() {
  HistoryCollector& h = history_collector;
  h = HistoryCollector{};
  h.enabled = 1;
  h.item_count = 4;
  h.words_per_record = 4;
  h.capacity = history_record_count_max;
  h.period = 1;
  h.data_address = RegisterAddress{link_local, 0, local_letter_word, 3000};
  for (int k = 0; k < 4; ++k) h.items[k] = HistoryItem{};
  const uint32_t size = history_record_size();
  h.record_count = history_ring_size / size;
  for (uint32_t r = 0; r < h.record_count; ++r) {
    uint8_t* record = history_ring + uint64_t(r) * size;
    const uint32_t s = r % 86400;
    std::snprintf(reinterpret_cast<char*>(record), 10, "24/05/06");
    std::snprintf(reinterpret_cast<char*>(record + 10), 10, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    for (int k = 0; k < 4; ++k) {
      const uint16_t v = uint16_t(1000 + 900 * ((r / (50 + 30 * k)) % 2) + (r * 7 + k * 13) % 100);
      record[20 + 2 * k] = uint8_t(v);
      record[21 + 2 * k] = uint8_t(v >> 8);
    }
  }
}

// One sample into the full ring: the oldest record goes, every other moves down one
// place (921564 bytes), the new one is stamped at the end.
static void BM_HistorySampleIntoAFullRing(benchmark::State& state) {
  history_ring_fill();
  std::memset(static_cast<void*>(part_table), 0, sizeof part_table);
  part_count = 0;
  const uint32_t moved = (history_collector.record_count - 1) * history_record_size();
  for (auto _ : state) {
    ++local_memory.words[3000];
    history_record_local();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(moved));
  history_collector = HistoryCollector{};
}
BENCHMARK(BM_HistorySampleIntoAFullRing);

// A 400 x 240 history trend of four curves over the last 10 minutes of the full ring
// (600 points each, 1.5 pixels apart), with six time labels: the picture, the labels
// and the curves.
static void BM_HistoryTrendRedraw(benchmark::State& state) {
  history_ring_fill();
  base_screen_empty();
  PartEntry& p = part_table[0];
  p.kind = part_kind_history_trend;
  p.x = 20;
  p.y = 20;
  p.width = 440;
  p.height = 290;
  p.picture_offset = 0;
  p.picture_size = uint32_t(p.width) * p.height * 2;
  for (uint32_t c = 0; c < p.picture_size / 2; ++c) screen_part_pictures[c] = uint16_t(0x0010 + c % 7);
  screen_pictures_filled = p.picture_size;
  p.cfg_byte[1] = 4;  // curves
  p.cfg_byte[8] = 10;  // span 0 h 10 min 0 s
  for (int c = 0; c < 4; ++c) {
    p.cfg_byte[11 + c] = uint8_t(c);  // channel
    int32_t* s = &p.cfg_int[2 + 8 * c];
    s[0] = 0;     // minimum 0
    s[3] = 3000;  // maximum 3000
    s[6] = c % 4;
    s[7] = int32_t(0x0000FF << (8 * (c % 3)));
  }
  const uint8_t labels[4] = {5, 1, 1, 2};  // divisions, labelled, with seconds, 16-pixel digits
  std::memcpy(&p.cfg_byte[20], labels, sizeof labels);
  const int32_t plot[4] = {40, 30, 400, 240};
  std::memcpy(&p.cfg_int[66], plot, sizeof plot);
  page_part_count[0] = 1;
  part_count = 1;
  part_lookup_install();
  for (auto _ : state) {
    p.redraw = 1;
    render_history_trend(0);
    benchmark::ClobberMemory();
  }
  lcd_set_part_lookup(nullptr);
  history_collector = HistoryCollector{};
}
BENCHMARK(BM_HistoryTrendRedraw);

BENCHMARK_MAIN();
