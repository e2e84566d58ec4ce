// A change of the panel model from 800 x 600 to 480 x 272 on a project of 200 sheets of
// 100 units each (the four border units, 10 static texts, 86 shapes): ResizeUnitsForModel,
// which also reads, scales and writes back every static text's property list and cuts the
// units at the page edge, beside view::ResizeScreen alone on the same sheets. The best of
// several rounds is printed for each, each round on a fresh project, and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "border/screen_border.h"
#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "project/system_parameters.h"
#include "project/tables.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSheets = 200;
constexpr int kUnitsPerSheet = 100;
constexpr int kTextsPerSheet = 10;
constexpr double kOldW = 801, kOldH = 601, kNewW = 481, kNewH = 273;

std::unique_ptr<vx::VxDocument> Project() {
  auto doc = std::make_unique<vx::VxDocument>(true);
  kv::parts::PartPropertyImage lines;
  const size_t count = size_t(kv::parts::PropertyLineCount(56));
  for (size_t i = 0; i < count; ++i) lines[i] = "0";
  lines[5] = "10";
  const std::u16string textList = kv::gbk::ToUtf16(kv::parts::JoinPropertyList(lines, count));
  for (int s = 0; s < kSheets; ++s) {
    vx::VxSheet* sheet = doc->AddSheet(kv::Utf8ToUtf16("S" + std::to_string(s)).c_str());
    doc->SetActiveSheetIndex(s);
    kv::view::AddScreenBorder(*doc, *sheet, kOldW, kOldH);
    for (int u = 4; u < kUnitsPerSheet; ++u) {
      auto* unit = new vx::VxUnit(doc.get());
      const bool text = u < 4 + kTextsPerSheet;
      unit->put_Id(text ? 56 : 1);
      if (text) unit->SetDescription(textList);
      unit->put_Left(7.0 * u);
      unit->put_Top(5.0 * u);
      unit->put_Width(60);
      unit->put_Height(20);
      sheet->AppendUnit(unit);
    }
  }
  return doc;
}

template <class F>
double BestMs(F&& run) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    auto doc = Project();
    const auto start = Clock::now();
    run(*doc);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  auto screens = std::make_unique<kv::project::ScreenTable>();
  for (int s = 0; s < kSheets; ++s) {
    (*screens)[size_t(s)].width = int32_t(kNewW);
    (*screens)[size_t(s)].height = int32_t(kNewH);
  }
  const double model =
      BestMs([&](vx::VxDocument& doc) { kv::project::ResizeUnitsForModel(doc, *screens, kOldW, kOldH, kNewW, kNewH); });
  const double border = BestMs([&](vx::VxDocument& doc) {
    for (int s = 0; s < doc.GetSheetCount(); ++s)
      kv::view::ResizeScreen(doc, *doc.GetSheet(s), kNewW, kNewH, kOldW, kOldH);
  });
  std::printf("%d sheets x %d units (%d static texts each), 801 x 601 -> 481 x 273\n", kSheets, kUnitsPerSheet,
              kTextsPerSheet);
  std::printf("%-34s %10s %8s\n", "", "best ms", "ratio");
  std::printf("%-34s %10.2f %8.2f\n", "ResizeUnitsForModel (model change)", model, model / border);
  std::printf("%-34s %10.2f %8.2f\n", "view::ResizeScreen (reference)", border, 1.0);
  return 0;
}
