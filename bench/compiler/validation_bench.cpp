// The validation of a project of 65 screens of 99 bit buttons, each with a write and a
// monitor address on a Modbus link, as one compile sees it: the check library is loaded
// at the first PLC address and kept to the end (the load is inside every iteration). The
// counter time_per_part is the time of one part, beside records_bench's encoding of the
// same buttons.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bit_button_lines.h"
#include "common/gbk.h"
#include "compiler/project_validation.h"
#include "editor/shell/address_libs.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/program_dir.h"

namespace {

constexpr int kScreens = 65;
constexpr int kPartsPerScreen = 99;
constexpr int kParts = kScreens * kPartsPerScreen;

std::string BitButton(int i) {
  std::string text;
  for (const std::string& line : BenchBitButton(i)) text += line + "\r\n";
  return text;
}

struct Fixture {
  Fixture() {
    kv::SetProgramDirForTesting(KV_PROGRAM_DIR);
    project.linkSettings[0].plcFamily = 19;
    for (int s = 0; s < kScreens; ++s) {
      vx::VxSheet* sheet = doc.AddSheet(nullptr);
      for (int i = 0; i < kPartsPerScreen; ++i) {
        auto* part = new vx::VxShape(&doc);
        part->SetType(u"rect");
        part->SetRect(0, 0, 10, 10);
        sheet->AppendUnit(part);
        part->put_Id(1);
        part->SetDescription(kv::Utf8ToUtf16(BitButton(s * kPartsPerScreen + i)));
      }
    }
  }
  vx::VxDocument doc{true};
  kv::compiler::ProjectView project;
};

void BM_ValidateProject(benchmark::State& state) {
  static Fixture f;
  for (auto _ : state) {
    kv::AddressChecker checker(f.project.linkSettings.data());
    int errors = 0;
    kv::compiler::ValidationHooks hooks;
    hooks.report = [&](const kv::compiler::ValidationError&) { ++errors; };
    kv::compiler::ValidateProject(f.doc, f.project, checker, hooks);
    if (errors != 0) return state.SkipWithError("the bench's addresses were refused");
  }
  state.SetItemsProcessed(state.iterations() * kParts);
  state.counters["time_per_part"] = benchmark::Counter(
      double(state.iterations()) * kParts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValidateProject)->Unit(benchmark::kMillisecond);

}  // namespace
