// 10,000 bit buttons with a write and a monitor address on a Modbus link, encoded as one
// compile: the converter libraries are loaded at the first address and kept to the end
// (the load is inside every iteration). The reference loads them again for every part.
// The counter time_per_part is the time of one part ("1.2us").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bit_button_lines.h"
#include "records/part_record_encoder.h"
#include "platform/program_dir.h"

namespace {

constexpr int kParts = 10000;

struct Fixture {
  Fixture() {
    kv::SetProgramDirForTesting(KV_PROGRAM_DIR);
    links[0].plcFamily = 19;
    for (int i = 0; i < kParts; ++i) parts.push_back(BenchBitButton(i));
  }
  kv::LinkSettings links[2] = {};
  std::vector<std::vector<std::string>> parts;
};

const Fixture& Parts() {
  static const Fixture fixture;
  return fixture;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kParts);
  state.counters["time_per_part"] = benchmark::Counter(
      double(state.iterations()) * kParts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CompileLibrariesKept(benchmark::State& state) {
  const Fixture& f = Parts();
  for (auto _ : state) {
    kv::AddressConverters converters;
    for (int i = 0; i < kParts; ++i) {
      kv::compiler::EncodedPart part = kv::compiler::EncodePart(1, f.parts[size_t(i)], f.links, 0, i % 100, converters);
      if (!part.Ok()) return state.SkipWithError(part.error.c_str());
      benchmark::DoNotOptimize(part.record);
    }
  }
  Report(state);
}
BENCHMARK(BM_CompileLibrariesKept)->Unit(benchmark::kMillisecond);

void BM_ReferenceLibrariesPerPart(benchmark::State& state) {
  const Fixture& f = Parts();
  for (auto _ : state) {
    for (int i = 0; i < kParts; ++i) {
      kv::AddressConverters converters;
      kv::compiler::EncodedPart part = kv::compiler::EncodePart(1, f.parts[size_t(i)], f.links, 0, i % 100, converters);
      if (!part.Ok()) return state.SkipWithError(part.error.c_str());
      benchmark::DoNotOptimize(part.record);
    }
  }
  Report(state);
}
BENCHMARK(BM_ReferenceLibrariesPerPart)->Unit(benchmark::kMillisecond);

}  // namespace
