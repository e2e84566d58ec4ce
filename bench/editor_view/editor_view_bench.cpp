// The address usage table of 100 screens of 50 parts (about 5,000 rows): each part's list
// read into the property image and its address rows appended, as the view's builders do;
// and the grid of the address usage list filled with those rows. The reference is
// kv::parts::SplitPropertyList of the same lists alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "engine/api/model.h"
#include "engine/document/vx_document.h"
#include "parts/default_record.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "platform/ui/grid.h"
#include "view/address_usage.h"

namespace {

constexpr int kScreens = 100;
constexpr int kPartsPerScreen = 50;
// Kinds with one address row each in their default records.
constexpr int32_t kMix[] = {2, 7, 14, 15, 16, 17, 19, 23, 24, 27, 28, 79};

struct Project {
  vx::VxDocument doc{true};
  std::vector<vx::VxSheet*> sheets;

  Project() {
    for (int s = 0; s < kScreens; ++s) {
      vx::VxSheet* sheet = doc.AddSheet((u"S" + kv::gbk::ToUtf16(std::to_string(s))).c_str());
      sheets.push_back(sheet);
      for (int p = 0; p < kPartsPerScreen; ++p) {
        const int32_t kind = kMix[size_t(p) % std::size(kMix)];
        auto* unit = new vx::VxUnit(&doc);
        unit->put_Id(kind);
        unit->SetDescription(kv::gbk::ToUtf16(kv::parts::BuildDefaultPartRecord(kind, {sheet})));
        sheet->AppendUnit(unit);
      }
    }
  }
};

Project& TheProject() {
  static Project* project = new Project();
  return *project;
}

void BuildTable(Project& project, kv::parts::PartPropertyImage& image) {
  kv::g_usageTable.SetCount(0);
  for (int s = 0; s < kScreens; ++s) {
    vx::VxSheet* sheet = project.sheets[size_t(s)];
    for (int j = 0; j < sheet->UnitCount(); ++j) {
      vx::VxUnit* unit = sheet->UnitAt(j);
      int32_t kind = 0;
      unit->get_Id(kind);
      kv::parts::ReadPartProperties(*unit, image);
      const size_t n = size_t(kv::parts::PropertyLineCount(kind));
      kv::view::AppendPartRows(kind, std::span<const std::string>(image.data(), n), s, j, kv::g_usageTable);
    }
  }
}

void BM_UsageTable(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  for (auto _ : state) BuildTable(project, *image);
  state.SetItemsProcessed(int64_t(state.iterations()) * kv::g_usageTable.Count());
}
BENCHMARK(BM_UsageTable)->Unit(benchmark::kMillisecond);

void BM_UsageListGridFill(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  BuildTable(project, *image);
  kv::ui::Grid grid;
  const int rows = kv::g_usageTable.Count();
  for (auto _ : state) {
    grid.SetRows(1);
    grid.SetCols(5);
    grid.SetRows(rows + 1);
    for (int i = 0; i < rows; ++i) {
      const kv::UsageRow& row = kv::g_usageTable.Row(i);
      grid.SetTextMatrix(i + 1, 0, std::to_string(i + 1));
      grid.SetTextMatrix(i + 1, 1, "S" + std::to_string(row.screen));
      grid.SetTextMatrix(i + 1, 2, kv::gbk::ToUtf8(row.category));
      grid.SetTextMatrix(i + 1, 3, kv::gbk::ToUtf8(row.label));
      grid.SetTextMatrix(i + 1, 4, kv::gbk::ToUtf8(kv::view::RowAddress(row)));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}
BENCHMARK(BM_UsageListGridFill)->Unit(benchmark::kMillisecond);

// The reference: the same lists split into the image, nothing else.
void BM_SplitListsAlone(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  for (auto _ : state) {
    for (vx::VxSheet* sheet : project.sheets)
      for (int j = 0; j < sheet->UnitCount(); ++j) {
        vx::VxUnit* unit = sheet->UnitAt(j);
        int32_t kind = 0;
        unit->get_Id(kind);
        kv::parts::SplitPropertyList(kv::gbk::FromUtf16(unit->Description()), size_t(kv::parts::PropertyLineCount(kind)),
                                     *image);
      }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kScreens * kPartsPerScreen);
}
BENCHMARK(BM_SplitListsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
