// Costs of the simulator's drawing paths against a plain memcpy of the 480 x 320 frame;
// the hand-over to the host also beside a memcpy of one 800 x 480 frame of host pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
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

// One base-screen pass over 100 parts whose values all changed: a 10 x 10 grid of
// numeric displays, lamps and meters, 48 x 32 pixels each, with their state pictures.
static void BM_ValuePartsPass(benchmark::State& state) {
  const uint16_t w = 48, h = 32;
  std::memset(static_cast<void*>(part_table), 0, sizeof part_table);
  screen_table[0] = ScreenRecord{};
  screen_table[0].width = lcd_columns;
  screen_table[0].height = lcd_rows;
  current_screen = 0;
  window_open = 0;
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

BENCHMARK_MAIN();
