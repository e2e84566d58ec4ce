// Download throughput of a 20 MB compiled archive to the emulated panel, with replies at
// once and with 1 ms per reply. Each data frame waits for its acknowledgement
// (stop-and-wait), so with a latency L per reply no download can beat 505 bytes per L:
// the counter "bound_B_per_s" gives that figure and "of_bound" how close the run came.
// With no latency the bound is the wire's, of which 505 of every 512 bytes are payload.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "common/zip_archive.h"
#include "emulated_panel.h"
#include "transfer/download.h"
#include "transfer/frame.h"

namespace {

using namespace kv::transfer;

constexpr size_t kArchiveBytes = size_t(20) << 20;
constexpr size_t kEntries = 20;

// A compiled archive of 20 MB of incompressible data in 20 entries, made once.
const std::string& ArchivePath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "kv_bench_transfer.hmi").string();
    std::mt19937 random(7);
    kv::ZipWriter w;
    w.Create(p, "bench");
    std::vector<uint8_t> data(kArchiveBytes / kEntries);
    for (size_t i = 0; i < kEntries; ++i) {
      for (auto& b : data) b = uint8_t(random());
      const std::string name = "compile/" + std::to_string(i) + "_page.ypg";
      w.AddBuffer(name, data.data(), data.size());
    }
    w.Close();
    return p;
  }();
  return path;
}

void BM_DownloadToEmulatedPanel(benchmark::State& state) {
  const int latencyMs = int(state.range(0));
  const std::string& archive = ArchivePath();
  SystemClock clock;
  uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kv::transfer::test::PanelConfig config;
    config.replyLatencyMs = latencyMs;
    kv::transfer::test::EmulatedPanel panel(clock, config);
    TransferRunState run;
    UsbLink link(panel, run, clock, LinkTiming::WithoutPauses());
    link.OpenPanelLink();
    run.Start(1);
    DownloadOptions options;
    options.modelIndex = 7;
    options.screenCount = int(kEntries);
    options.archivePath = archive;
    options.password = "bench";
    state.ResumeTiming();
    const DownloadOutcome out = DownloadProject(link, options);
    state.PauseTiming();
    if (out.status != DownloadStatus::Completed) state.SkipWithError(out.detail.c_str());
    frames += uint64_t(panel.Count(kCmdFileData));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kArchiveBytes));
  state.counters["frames"] = double(frames) / double(state.iterations());
  if (latencyMs > 0) {
    const double bound = double(kMaxDataPayload) * 1000.0 / latencyMs;
    state.counters["bound_B_per_s"] = bound;
    state.counters["of_bound"] = benchmark::Counter(double(state.iterations() * kArchiveBytes) / bound,
                                                    benchmark::Counter::kIsRate);
  }
  state.counters["payload_share"] = double(kMaxDataPayload) / double(kBulkPiece);
}
BENCHMARK(BM_DownloadToEmulatedPanel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
