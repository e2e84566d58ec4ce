// The screen estimate.
#include "compiler/screen_estimate.h"

#include <algorithm>

#include "compiler/part_properties.h"
#include "engine/api/model.h"

namespace kv::compiler {

namespace {

// What a kind adds: bytes per pixel, times the number in a property line for kinds whose
// state count is a property.
struct KindWeight {
  bool counted = false;
  uint64_t perPixel = 0;
  int stateLine = -1;  // property line of the state count; perPixel is then 2 per state
};

KindWeight WeightOf(int32_t kind) {
  switch (kind) {
    case 1: case 14: case 28: return {true, 8};
    case 2: case 3: case 4: case 30: case 31: case 78: return {true, 4};
    case 6: case 15: case 27: return {true, 2, 522};
    case 7: case 12: case 13: case 16: case 17: case 19: case 20: case 21:
    case 32: case 33: case 34: case 77: case 80: return {true, 2};
    case 22: return {true, 14};
    case 23: case 24: return {true, 0};
    case 25: return {true, 2, 11};
    case 26: return {true, 2, 12};
    case 79: return {true, 6};
    default: return {};
  }
}

uint64_t Pixels(double v) { return v >= 1 && v < 1e9 ? uint64_t(v) : 0; }

}  // namespace

ScreenEstimate EstimateScreenPictures(const vx::VxElement& sheet, const ProjectView& project) {
  ScreenEstimate e;
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    const vx::VxUnit& unit = *sheet.UnitAt(i);
    const KindWeight w = WeightOf(PartKind(unit));
    if (!w.counted) continue;
    ++e.parts;
    double width = 0, height = 0;
    unit.get_Width(width);
    unit.get_Height(height);
    uint64_t bytes = Pixels(width) * Pixels(height) * w.perPixel;
    if (w.stateLine >= 0) {
      const auto lines = ReadPartProperties(unit);
      bytes *= uint64_t(std::max(0, lines ? PropertyNumber(*lines, size_t(w.stateLine)) : 0));
    }
    e.bytes += bytes;
  }
  const project::SystemSettings& panel = project.Tables().system;
  e.bytes += uint64_t(std::max(0, panel.screenWidth)) * uint64_t(std::max(0, panel.screenHeight)) * 2;
  return e;
}

}  // namespace kv::compiler
