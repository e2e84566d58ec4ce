// Address conversion and check through the modules, loaded once and kept open, over a mix
// of families and notations.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <string>

#include "address/address_api.h"

namespace {

// One argument set for both benchmarks. The converter takes family and model as arguments, while
// the check reads them from a link record and takes the kind before the number.
struct Sample {
  const char* number;
  int32_t family, model;
  const char* kind;
};

constexpr Sample kMix[] = {
    {"17", 0, 0, "X"},      {"100.05", 0, 5, "D_Bit"}, {"12.5", 4, 0, "I"},   {"7:12/3", 10, 0, "B"},
    {"1015", 14, 0, "R"},   {"1A95", 23, 0, "X"},      {"107", 27, 0, "X"},   {"1A", 6, 0, "X"},
    {"4000", 12, 1, "R"},   {"5.15", 19, 0, "4x_Bit"}, {"32", 32, 0, "IW"},   {"65535", 42, 1, "WRITE"},
};

// Null when the library doesn't load and also when it lacks the symbol, so callers test one
// pointer for both. The handle is never closed, which keeps the returned function callable after
// this returns.
void* Symbol(const char* module, const char* name) {
  std::string path = std::string(KV_PROGRAM_DIR) + "/" + module + ".so";
  void* handle = dlopen(path.c_str(), RTLD_NOW);  // kept for the process: the cached handle
  return handle ? dlsym(handle, name) : nullptr;
}

void BM_ConvertMix(benchmark::State& state) {
  auto convert = reinterpret_cast<QvConvcomFn>(Symbol("Corvane", "qv_convcom"));
  if (!convert) return state.SkipWithError("Corvane.so or qv_convcom missing");
  size_t i = 0;
  for (auto _ : state) {
    // The index wraps over the 12 samples: iteration 12 takes the first one again, so a long run
    // weighs them almost equally.
    const Sample& s = kMix[i++ % std::size(kMix)];
    benchmark::DoNotOptimize(convert(s.number, s.family, s.model, s.kind));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertMix);

void BM_CheckMix(benchmark::State& state) {
  auto check = reinterpret_cast<QvCheckFn>(Symbol("Valdrex", "qv_check"));
  if (!check) return state.SkipWithError("Valdrex.so or qv_check missing");
  kv::LinkSettings links[2] = {};
  size_t i = 0;
  for (auto _ : state) {
    const Sample& s = kMix[i++ % std::size(kMix)];
    // Family and model reach the check through the link record, so record 0 is rewritten before
    // each call, inside the timed loop; record 1 stays zeroed.
    links[0].plcFamily = s.family;
    links[0].plcModel = s.model;
    benchmark::DoNotOptimize(check(links, 1, s.kind, s.number));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckMix);

}  // namespace
