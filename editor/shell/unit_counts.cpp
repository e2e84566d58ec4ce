// Unit counts of the sheet being edited, running part names and the sheet limit per panel
// model.
#include "editor/shell/unit_counts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/gbk.h"
#include "engine/model/vx_element.h"  // public; engine/api/model.h needs the drawing layer

namespace kv {
namespace {

// Every unit of the sheet in index order.
template <typename Visit>
void ForEachUnit(const vx::VxSheet* sheet, Visit visit) {
  if (!sheet) return;
  for (int i = 0; i < sheet->UnitCount(); ++i)
    if (const vx::VxUnit* u = sheet->UnitAt(i)) visit(*u);
}

// The screen table holds 200 pages; no model may have more.
constexpr int kScreenTableEntries = 200;

}  // namespace

int CountUnitsNamed(const vx::VxSheet* sheet, std::string_view text) {
  int n = 0;
  ForEachUnit(sheet, [&](const vx::VxUnit& u) {
    n += gbk::UpperAscii(gbk::FromUtf16(u.Name())).find(text) != std::string::npos;
  });
  return n;
}

int CountUnitsOfKind(const vx::VxSheet* sheet, int32_t kind) {
  const bool graph = kind == 30 || kind == 31;
  int n = 0;
  ForEachUnit(sheet, [&](const vx::VxUnit& u) {
    int32_t id = 0;
    u.get_Id(id);
    n += id == kind || (graph && (id == 30 || id == 31));
  });
  return n;
}

std::string RunningPartName(const vx::VxSheet* sheet, std::string_view prefix, int count) {
  for (int64_t n = std::max(count, 0);; ++n) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(n));
    std::string name = std::string(prefix) + digits;
    if (!sheet || sheet->UnitByName(gbk::ToUtf16(name)) == nullptr) return name;
  }
}

int GetModelItemLimit(uint32_t panelModel) {
  int limit = 80;  // 1, 2, 4 and every model from 26 on
  switch (panelModel) {
    case 0: case 9: limit = 50; break;
    case 3: case 10: case 15: case 17: case 23: case 24: limit = 70; break;
    case 5: limit = 40; break;
    case 6: case 8: case 11: limit = 120; break;
    case 7: case 12: case 13: case 14: case 16: limit = 85; break;
    case 18: case 19: case 20: case 21: case 22: case 25: limit = 100; break;
    default: break;
  }
  return std::min(limit, kScreenTableEntries);
}

int MaxPagesByModel(uint32_t panelModel) {
  static constexpr int kLimits[] = {50, 80, 80,  70, 80, 40, 120, 85, 120, 50,
                                    70, 120, 85, 85, 85, 70, 85, 70, 85, 500};
  const int limit = panelModel < std::size(kLimits) ? kLimits[panelModel] : 100;
  return std::min(limit, kScreenTableEntries);
}

}  // namespace kv
