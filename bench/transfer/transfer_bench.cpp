// Download throughput to the emulated panel.
//
// BM_DownloadToEmulatedPanel: a 20 MB compiled archive with the protocol's pauses off,
// replies at once and with 1 ms per reply. Each data frame waits for its acknowledgement
// (stop-and-wait), so with a latency L per reply no download can beat 505 bytes per L:
// the counter "bound_B_per_s" gives that figure and "of_bound" how close the run came.
// With no latency the bound is the wire's, of which 505 of every 512 bytes are payload.
//
// BM_DownloadWithProtocolPauses: a 4 MiB archive on the real clock with every pause the
// protocol requires (1 ms after each frame, 50 ms before an entry's data and after each
// entry, the waits of connect and end). Those pauses alone take "bound_s"; "of_bound" is
// that bound over the real time of the full download (1.0 would be no cost beyond the
// pauses; 0.9 or more is the aim on an idle machine). "redownload_of_full" is the time
// of a second, unchanged download (headers only) over the first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "common/zip_archive.h"
#include "emulated_panel.h"
#include "tests/support/test_files.h"
#include "transfer/download.h"
#include "transfer/frame.h"

namespace {

using namespace kv::transfer;

constexpr size_t kArchiveBytes = size_t(20) << 20;
constexpr size_t kEntries = 20;

// The bench's archives, in a folder of this run's own, removed at its end.
const kv::test::TempDir& BenchFolder() {
  static const kv::test::TempDir dir("kv_bench_transfer");
  return dir;
}

// A compiled archive of 20 MB of incompressible data in 20 entries, made once.
const std::string& ArchivePath() {
  static const std::string path = [] {
    const std::string p = BenchFolder() / "transfer.hmi";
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

constexpr size_t kPausedArchiveBytes = size_t(4) << 20;
constexpr size_t kPausedEntries = 16;

const std::string& PausedArchivePath() {
  static const std::string path = [] {
    const std::string p = BenchFolder() / "transfer_4m.hmi";
    std::mt19937 random(11);
    kv::ZipWriter w;
    w.Create(p, "bench");
    std::vector<uint8_t> data(kPausedArchiveBytes / kPausedEntries);
    for (size_t i = 0; i < kPausedEntries; ++i) {
      for (auto& b : data) b = uint8_t(random());
      w.AddBuffer("compile/" + std::to_string(i) + "_page.ypg", data.data(), data.size());
    }
    w.Close();
    return p;
  }();
  return path;
}

// What one download's required pauses add up to, from what the panel saw of it: the
// identification wait, the settle after the connect, 1 ms after every frame, 50 ms before
// the data of each entry sent in full (one end of file each) and after every entry (one
// header each), and the three waits of the end.
double PauseBoundSeconds(const kv::transfer::test::EmulatedPanel& panel, const LinkTiming& t) {
  const int frames = int(panel.commands.size());
  const int headers = panel.Count(kCmdFileHeader);
  const int fullEntries = panel.Count(kCmdEndOfFile);
  const double ms = t.identityWaitMs + t.connectSettleMs + double(frames) * t.afterLastPieceMs +
                    double(fullEntries + headers) * t.entryPauseMs + t.endPauseMs[0] + t.endPauseMs[1] +
                    t.endPauseMs[2];
  return ms / 1000.0;
}

void BM_DownloadWithProtocolPauses(benchmark::State& state) {
  const std::string& archive = PausedArchivePath();
  SystemClock clock;
  DownloadOptions options;
  options.modelIndex = 7;
  options.screenCount = int(kPausedEntries);
  options.archivePath = archive;
  options.password = "bench";
  for (auto _ : state) {
    kv::transfer::test::EmulatedPanel panel(clock);
    TransferRunState run;
    UsbLink link(panel, run, clock);
    auto timed = [&] {
      panel.commands.clear();
      link.OpenPanelLink();
      run.Start(1);
      const auto begin = std::chrono::steady_clock::now();
      const DownloadOutcome out = DownloadProject(link, options);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      if (out.status != DownloadStatus::Completed) state.SkipWithError(out.detail.c_str());
      return seconds;
    };
    const double full = timed();
    const double bound = PauseBoundSeconds(panel, link.Timing());
    const double again = timed();
    state.SetIterationTime(full);
    state.counters["bound_s"] = bound;
    state.counters["of_bound"] = bound / full;
    state.counters["payload_B_per_s"] = double(kPausedArchiveBytes) / full;
    state.counters["redownload_s"] = again;
    state.counters["redownload_of_full"] = again / full;
  }
}
BENCHMARK(BM_DownloadWithProtocolPauses)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
