// The lists of a large project (200 screens of 100 mixed parts) read into the property
// image and written back through editor/parts, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "engine/document/vx_document.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"

namespace {

constexpr int kScreens = 200;
constexpr int kPartsPerScreen = 100;
constexpr int32_t kMix[] = {1, 2, 6, 12, 14, 15, 16, 19, 26, 31, 50, 56, 77, 78, 80};

struct Project {
  vx::VxDocument doc{true};
  std::vector<vx::VxUnit*> parts;
  size_t bytes = 0;

  Project() {
    for (int s = 0; s < kScreens; ++s) {
      vx::VxSheet* sheet = doc.AddSheet((u"S" + kv::gbk::ToUtf16(std::to_string(s))).c_str());
      for (int p = 0; p < kPartsPerScreen; ++p) {
        const int32_t kind = kMix[size_t(p) % std::size(kMix)];
        std::string list;
        for (int line = 0; line < kv::parts::PropertyLineCount(kind); ++line) list += std::to_string(line * 7) + "\r\n";
        auto* unit = new vx::VxUnit(&doc);
        unit->put_Id(kind);
        unit->SetDescription(kv::gbk::ToUtf16(list));
        sheet->AppendUnit(unit);
        parts.push_back(unit);
        bytes += unit->Description().size() * sizeof(char16_t);
      }
    }
  }
};

Project& TheProject() {
  static Project* project = new Project();
  return *project;
}

void BM_ReadAndWriteEveryList(benchmark::State& state) {
  Project& project = TheProject();
  auto image = std::make_unique<kv::parts::PartPropertyImage>();
  for (auto _ : state) {
    for (vx::VxUnit* part : project.parts) {
      kv::parts::ReadPartProperties(*part, *image);
      kv::parts::WritePartProperties(*part, *image);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(project.bytes) * 2);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(project.parts.size()));
}
BENCHMARK(BM_ReadAndWriteEveryList)->Unit(benchmark::kMillisecond);

// The floor: the same bytes copied twice (in and out), without splitting or checking.
void BM_CopyTheSameBytes(benchmark::State& state) {
  Project& project = TheProject();
  std::vector<char16_t> buffer;
  for (auto _ : state) {
    for (vx::VxUnit* part : project.parts) {
      const std::u16string& text = part->Description();
      buffer.resize(text.size());
      std::memcpy(buffer.data(), text.data(), text.size() * sizeof(char16_t));
      std::u16string back(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(back.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(project.bytes) * 2);
}
BENCHMARK(BM_CopyTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
