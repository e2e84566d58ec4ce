// The validation of a project of 65 screens of 99 bit buttons, each with a write and a
// monitor address on a Modbus link, as one compile sees it: the check library is loaded
// at the first PLC address and kept to the end (the load is inside every iteration). The
// reference checks the same addresses straight through one checker, without the walk
// over the sheets and the reading of each part's property lines; of_checks is the
// validation's time beside it. The counter time_per_part is the time of one part, beside
// records_bench's encoding of the same buttons.
//
// Every address of the project must be accepted, or the figures would time an error
// report: before timing, the project is validated once and a refusal stops the bench with
// the part and the address it names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bit_button_lines.h"
#include "common/gbk.h"
#include "compiler/project_validation.h"
#include "editor/shell/address_libs.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "platform/program_dir.h"

namespace {

constexpr int kScreens = 65;
constexpr int kPartsPerScreen = 99;
constexpr int kParts = kScreens * kPartsPerScreen;
constexpr int32_t kBitButtonKind = 1;

// Property lines of the bit button (link, two unused, kind, number) for both addresses.
constexpr int kWriteLine = 68;
constexpr int kMonitorLine = 73;

// The bench's button with every line its kind has: a shorter list is a damaged part.
std::vector<std::string> ValidationButtonLines(int i) {
  std::vector<std::string> lines = BenchBitButton(i);
  lines.resize(size_t(kv::parts::PropertyLineCount(kBitButtonKind)));
  return lines;
}

struct BenchAddress {
  int32_t link;
  std::string kind, number;
  std::string Text() const { return std::to_string(link) + "/" + kind + number; }
};

BenchAddress AddressAt(const std::vector<std::string>& lines, int first) {
  return {std::stoi(lines[size_t(first)]), lines[size_t(first + 3)], lines[size_t(first + 4)]};
}

struct ValidationFixture {
  ValidationFixture() {
    kv::SetProgramDirForTesting(KV_PROGRAM_DIR);
    auto tables = std::make_shared<kv::project::ProjectTables>();
    tables->links[0].deviceMaker = 19;
    project.tables = tables;
    links = project.Links();
    for (int s = 0; s < kScreens; ++s) {
      vx::VxSheet* sheet = doc.AddSheet(nullptr);
      for (int i = 0; i < kPartsPerScreen; ++i) {
        const std::vector<std::string> lines = ValidationButtonLines(s * kPartsPerScreen + i);
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        auto* part = new vx::VxShape(&doc);
        part->SetType(u"rect");
        part->SetRect(0, 0, 10, 10);
        sheet->AppendUnit(part);
        part->put_Id(kBitButtonKind);
        part->SetDescription(kv::Utf8ToUtf16(text));
        addresses.push_back(AddressAt(lines, kWriteLine));
        addresses.push_back(AddressAt(lines, kMonitorLine));
      }
    }
    refusal = FirstRefusal();
  }

  // Empty when the validation accepts the whole project; else its first error line, the
  // part it names and that part's addresses with what the check answered for each.
  std::string FirstRefusal() {
    kv::AddressChecker checker(links.data());
    std::string first;
    int errors = 0;
    kv::compiler::ValidationHooks hooks;
    hooks.report = [&](const kv::compiler::ValidationError& e) {
      if (errors++ != 0) return;
      first = e.line;
      if (e.row.place != 0) return;
      first += " (unit " + std::to_string(e.row.part) + " of that sheet:";
      const size_t part = size_t(e.row.screen) * kPartsPerScreen + size_t(e.row.part);
      for (size_t k = 2 * part; k < 2 * part + 2 && k < addresses.size(); ++k) {
        const BenchAddress& a = addresses[k];
        kv::AddressChecker own(links.data());
        const kv::AddressCheck check = own.Check(a.link, a.kind.c_str(), a.number.c_str());
        first += " " + a.Text() + (check.Accepted() ? " accepted" : " refused (" + std::to_string(check.result) + ")");
      }
      first += ")";
    };
    kv::compiler::ValidateProject(doc, project, checker, hooks);
    if (errors == 0) return {};
    return std::to_string(errors) + " refused, the first: " + first;
  }

  vx::VxDocument doc{true};
  kv::compiler::ProjectView project;
  kv::compiler::LinkRecords links{};  // the address helpers' records of the project's links
  std::vector<BenchAddress> addresses;  // write then monitor of each part, in sheet order
  std::string refusal;
};

ValidationFixture& Project() {
  static ValidationFixture fixture;
  return fixture;
}

// One pass of the reference: every address of the project through one checker; false
// when one is refused.
bool CheckEveryAddress(const ValidationFixture& f) {
  kv::AddressChecker checker(f.links.data());
  bool accepted = true;
  for (const BenchAddress& a : f.addresses)
    accepted &= checker.Check(a.link, a.kind.c_str(), a.number.c_str()).Accepted();
  return accepted;
}

// Seconds of one reference pass, the least of a few.
double ReferenceSeconds(const ValidationFixture& f) {
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CheckEveryAddress(f));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (round == 0 || seconds < best) best = seconds;
  }
  return best;
}

void ReportParts(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kParts);
  state.counters["time_per_part"] = benchmark::Counter(
      double(state.iterations()) * kParts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ValidateProject(benchmark::State& state) {
  ValidationFixture& f = Project();
  if (!f.refusal.empty()) return state.SkipWithError(f.refusal.c_str());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    kv::AddressChecker checker(f.links.data());
    kv::compiler::ValidationHooks hooks;
    const int errors = kv::compiler::ValidateProject(f.doc, f.project, checker, hooks);
    if (errors != 0) return state.SkipWithError(f.FirstRefusal().c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ReportParts(state);
  state.counters["of_checks"] = seconds / double(state.iterations()) / ReferenceSeconds(f);
}
BENCHMARK(BM_ValidateProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceCheckAddresses(benchmark::State& state) {
  const ValidationFixture& f = Project();
  if (!f.refusal.empty()) return state.SkipWithError(f.refusal.c_str());
  for (auto _ : state)
    if (!CheckEveryAddress(f)) return state.SkipWithError("the reference's addresses were refused");
  ReportParts(state);
}
BENCHMARK(BM_ReferenceCheckAddresses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
