// Download throughput to the emulated panel.
//
// BM_DownloadToEmulatedPanel: a 20 MB compiled archive with the protocol's pauses off,
// replies at once and with 1 ms per reply. Each data frame waits for its acknowledgement
// (stop-and-wait), so with a latency L per reply no download can beat 505 bytes per L:
// the counter "bound_B_per_s" gives that figure and "of_bound" how close the run came.
// With no latency the bound is the wire's, of which 505 of every 512 bytes are payload.
// "cpu_us_per_frame" is the CPU both sides of the link spend per data frame, and
// "panel_cpu_us_per_frame" the emulated panel's share of it (the rest is the editor's:
// reading the archive's entries, their MD5 and CRC, and the frames).
//
// BM_DownloadWithProtocolPauses: a 4 MiB archive on the real clock with every pause the
// protocol requires (1 ms after each frame, 50 ms before an entry's data and after each
// entry, the waits of connect and end). Those pauses alone take "bound_s"; "of_bound" is
// that bound over the real time of the full download (1.0 would be no cost beyond the
// pauses; 0.9 or more is the aim on an idle machine). "redownload_of_full" is the time
// of a second, unchanged download (headers only) over the first.
#include <benchmark/benchmark.h>

#include <time.h>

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

// CPU seconds of the whole process (both sides of the link run in it), and of the thread.
double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The emulated panel behind a transport that counts the CPU the panel's side spends (its
// reading of frames and its answers; a read's wait for the reply is no CPU).
class CountedPanel : public PanelTransport {
 public:
  explicit CountedPanel(kv::transfer::test::EmulatedPanel& panel) : panel_(panel) {}
  OpenResult Open() override { return panel_.Open(); }
  int Write(const uint8_t* data, size_t size, int timeoutMs) override {
    const double before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const int n = panel_.Write(data, size, timeoutMs);
    seconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
    return n;
  }
  int Read(uint8_t* data, size_t size, int timeoutMs) override {
    const double before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const int n = panel_.Read(data, size, timeoutMs);
    seconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
    return n;
  }
  bool Close() override { return panel_.Close(); }
  bool IsOpen() const override { return panel_.IsOpen(); }
  double seconds = 0;

 private:
  kv::transfer::test::EmulatedPanel& panel_;
};

// One download of the bench's archive through the transport; the panel's frames counted.
DownloadOutcome DownloadOnce(PanelTransport& transport, LinkClock& clock) {
  TransferRunState run;
  UsbLink link(transport, run, clock, LinkTiming::WithoutPauses());
  link.OpenPanelLink();
  run.Start(1);
  DownloadOptions options;
  options.modelIndex = 7;
  options.screenCount = int(kEntries);
  options.archivePath = ArchivePath();
  options.password = "bench";
  return DownloadProject(link, options);
}

void BM_DownloadToEmulatedPanel(benchmark::State& state) {
  const int latencyMs = int(state.range(0));
  ArchivePath();
  SystemClock clock;
  uint64_t frames = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kv::transfer::test::PanelConfig config;
    config.replyLatencyMs = latencyMs;
    kv::transfer::test::EmulatedPanel panel(clock, config);
    state.ResumeTiming();
    const double cpuBefore = ProcessCpuSeconds();
    const DownloadOutcome out = DownloadOnce(panel, clock);
    cpuSeconds += ProcessCpuSeconds() - cpuBefore;
    state.PauseTiming();
    if (out.status != DownloadStatus::Completed) state.SkipWithError(out.detail.c_str());
    frames += uint64_t(panel.Count(kCmdFileData));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kArchiveBytes));
  state.counters["frames"] = double(frames) / double(state.iterations());
  state.counters["cpu_us_per_frame"] = frames > 0 ? cpuSeconds * 1e6 / double(frames) : 0;
  if (latencyMs == 0) {
    // The panel's share, from one more download whose panel counts its own CPU (the
    // counting's clock reads stay out of the figure above).
    kv::transfer::test::EmulatedPanel panel(clock);
    CountedPanel counted(panel);
    DownloadOnce(counted, clock);
    const int n = panel.Count(kCmdFileData);
    state.counters["panel_cpu_us_per_frame"] = n > 0 ? counted.seconds * 1e6 / n : 0;
  }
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
