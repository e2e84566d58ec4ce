// Conversion to RGB565 and run-length encoding of an 800 x 480 screen and of a part of 20
// states, in bytes of input per second. Each benchmark also reports "of_memcpy": its rate
// as a share of a plain memcpy of the same input bytes, measured beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "pictures/rle_picture.h"

namespace {

using namespace kv::compiler;

constexpr int kWidth = 800, kHeight = 480;

// A screen as the compiler sees it: a plain background, filled panels and noisy detail.
std::vector<uint8_t> ScreenBgr(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rows[(size_t(y) * size_t(width) + size_t(x)) * 3];
      const bool panel = (x / 100 + y / 60) % 3 == 0;
      const bool detail = (x % 100) < 12 && (y % 60) < 12;
      const uint8_t v = detail ? uint8_t(random()) : panel ? 0x40 : 0xE0;
      p[0] = v;
      p[1] = uint8_t(v + (panel ? 0x20 : 0));
      p[2] = v;
    }
  }
  return rows;
}

// Bytes per second of memcpy over `bytes` bytes, the reference of every rate here.
double MemcpyRate(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50)) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    ++rounds;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return double(bytes) * rounds / seconds;
}

void Report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["of_memcpy"] = benchmark::Counter(double(bytes) / MemcpyRate(bytes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ScreenMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> from = ScreenBgr(kWidth, kHeight, 1);
  std::vector<uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_ScreenMemcpy);

void BM_ScreenToRgb565(benchmark::State& state) {
  const std::vector<uint8_t> rows = ScreenBgr(kWidth, kHeight, 1);
  std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    Bgr24ToRgb565(rows.data(), kWidth * 3, kWidth, kHeight, pixels.data());
    benchmark::ClobberMemory();
  }
  Report(state, rows.size());
}
BENCHMARK(BM_ScreenToRgb565);

void BM_ScreenEncode(benchmark::State& state) {
  const std::vector<uint8_t> rows = ScreenBgr(kWidth, kHeight, 1);
  Picture565 picture{kWidth, kHeight, std::vector<uint16_t>(size_t(kWidth) * kHeight)};
  Bgr24ToRgb565(rows.data(), kWidth * 3, kWidth, kHeight, picture.pixels.data());
  RleEncoder encoder;
  std::vector<uint8_t> file;
  for (auto _ : state) {
    encoder.Encode(picture, file);
    benchmark::DoNotOptimize(file.data());
  }
  Report(state, picture.pixels.size() * 2);
  state.counters["packet_bytes"] = double(file.size());
}
BENCHMARK(BM_ScreenEncode);

// A 200 x 80 part of 20 states: each converted, then all joined and encoded.
void BM_PartOf20States(benchmark::State& state) {
  constexpr int kStates = 20, kPartWidth = 200, kPartHeight = 80;
  std::vector<std::vector<uint8_t>> captured;
  for (int k = 0; k < kStates; ++k) captured.push_back(ScreenBgr(kPartWidth, kPartHeight, uint32_t(k)));
  std::vector<Picture565> states(kStates, Picture565{kPartWidth, kPartHeight, {}});
  RleEncoder encoder;
  Picture565 joined;
  std::vector<uint8_t> file;
  for (auto _ : state) {
    std::vector<const Picture565*> list;
    for (int k = 0; k < kStates; ++k) {
      states[size_t(k)].pixels.resize(size_t(kPartWidth) * kPartHeight);
      Bgr24ToRgb565(captured[size_t(k)].data(), kPartWidth * 3, kPartWidth, kPartHeight, states[size_t(k)].pixels.data());
      list.push_back(&states[size_t(k)]);
    }
    StackStates(list, joined);
    encoder.Encode(joined, file);
    benchmark::DoNotOptimize(file.data());
  }
  Report(state, size_t(kStates) * kPartWidth * kPartHeight * 3);
}
BENCHMARK(BM_PartOf20States);

}  // namespace

BENCHMARK_MAIN();
