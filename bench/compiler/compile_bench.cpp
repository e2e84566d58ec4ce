// The whole compile of projects of mixed parts from the program folder's templates, beside
// a reference of painting every screen of the same project once:
//   Compile65x99  65 screens of 99 parts, the largest project the format allows
//   Compile1x99   one screen of 99 parts
//   Compile1x3    one screen of 3 parts: little beyond the compile's fixed cost
// Each reports "of_reference" (the compile's time beside the reference's), "per_state_us"
// (microseconds per part state the parts use), "copy_ms" (the compile's copy of the
// document, part of the time), and "peak_mb" (the peak resident memory the compile adds)
// beside "document_mb" (what building the document added).
//
// The compile runs as the compile command runs it: the document copied, then the worker
// with the screen stage and the file stage to the packed archive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/compile_start.h"
#include "editor/compiler/tests/compile_fixture.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "pictures/screen_capture.h"
#include "platform/draw/draw.h"

namespace {

using namespace kv::compiler;

constexpr int kWidth = 800, kHeight = 480;

// A kind with the lines that give it its states, and the states its pictures hold.
struct MixedKind {
  int kind;
  std::vector<std::pair<size_t, std::string>> lines;
  int states;
};

const std::vector<MixedKind>& MixedKinds() {
  static const std::vector<MixedKind> kinds = {
      {1, {{42, "255"}, {64, "65280"}}, 4},  {14, {{42, "255"}, {16, "65280"}}, 4},
      {2, {{49, "13421772"}}, 2},            {3, {}, 2},
      {4, {{43, "10066176"}}, 2},            {78, {{43, "10066176"}}, 2},
      {6, {{522, "3"}}, 3},                  {15, {{522, "3"}}, 3},
      {27, {{522, "4"}}, 4},                 {25, {{11, "4"}}, 4},
      {12, {}, 1},                           {13, {}, 1},
      {16, {{25, "1"}}, 3},                  {17, {}, 1},
      {20, {}, 1},                           {21, {}, 1},
      {7, {{15, "2"}}, 1},                   {19, {}, 1},
      {28, {}, 4},                           {22, {}, 14},
  };
  return kinds;
}

std::vector<std::string> LinesOf(const MixedKind& k) {
  std::vector<std::string> lines(700);
  lines[0] = "part";
  for (const auto& [n, v] : k.lines) lines[n] = v;
  return lines;
}

long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// The peak resident size starts again from the current one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct MixedProject : test::FixtureProject {
  int partStates = 0;
  bool built = true;

  MixedProject(int screens, int parts) {
    for (int s = 0; s < screens; ++s) {
      vx::VxSheet* sheet = AddScreen(kWidth, kHeight, 0xC0C0C0);
      for (int i = 0; i < parts; ++i) {
        const MixedKind& k = MixedKinds()[size_t(s * parts + i) % MixedKinds().size()];
        // 11 columns of 9 rows; neighbours overlap where the templates are larger.
        const double left = 5 + 72 * (i % 11), top = 5 + 52 * (i / 11);
        built = built && AddTemplatePart(sheet, k.kind, left, top, LinesOf(k)) != nullptr;
        partStates += k.states;
      }
    }
  }
};

// Seconds of painting every screen of the project once, through the compile's own capture.
double ReferenceSeconds(MixedProject& project) {
  ScreenCapture capture(project.doc, project.project);
  kv::draw::Bitmap bitmap;
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < project.doc.GetSheetCount(); ++s) capture.RenderSheetBitmap(s, bitmap);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void CompileProject(benchmark::State& state, int screens, int parts) {
  vx::VxStartUp();
  {
    const long before = ResidentKb("VmRSS:");
    MixedProject project(screens, parts);
    const long document = ResidentKb("VmRSS:") - before;
    if (!project.built) {
      state.SkipWithError("the part templates of the program folder are missing");
      vx::VxTearDown();
      return;
    }
    const double reference = ReferenceSeconds(project);
    double copySeconds = 0, seconds = 0;
    long peak = 0;
    for (auto _ : state) {
      const long base = ResidentKb("VmRSS:");
      ResetPeak();
      const auto start = std::chrono::steady_clock::now();
      CompileRequest request = project.Request();
      // The largest project holds more pictures than a panel model takes; the bench times
      // the compile, not the refusal.
      request.steps.checkCapacity = [](CompileRun&) { return true; };
      copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto events = test::RunCompile(std::move(request));
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The file stage reached (End 1) is not yet a packed archive: without the program
      // folder's data files (the system font, the drivers) the compile ends there with a
      // warning, and the figures would time a compile that packed nothing.
      if (test::FirstValue(events, CompileEventKind::End) != 1 ||
          test::FirstValue(events, CompileEventKind::Finished) != 1) {
        state.SkipWithError("the compile did not pack its archive (is the program folder built?)");
        break;
      }
      peak = std::max(peak, ResidentKb("VmHWM:") - base);
    }
    const double rounds = double(state.iterations() > 0 ? state.iterations() : 1);
    seconds /= rounds;
    state.counters["of_reference"] = seconds / reference;
    state.counters["per_state_us"] = seconds * 1e6 / project.partStates;
    state.counters["copy_ms"] = copySeconds / rounds * 1e3;
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["peak_mb"] = double(peak) / 1024.0;
    state.counters["document_mb"] = double(document) / 1024.0;
  }
  vx::VxTearDown();
}

void BM_Compile65x99(benchmark::State& state) { CompileProject(state, 65, 99); }
void BM_Compile1x99(benchmark::State& state) { CompileProject(state, 1, 99); }
void BM_Compile1x3(benchmark::State& state) { CompileProject(state, 1, 3); }

BENCHMARK(BM_Compile65x99)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Compile1x99)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compile1x3)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
