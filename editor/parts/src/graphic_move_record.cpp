// Default record of the graphic move (kind 27, 550 lines): the multi-state look of the
// multi-state lamp, two states "0" and "1", moved along X by one watched word.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void BuildGraphicMoveRecord(PartRecordFrame& f) {
  Visibility(f);
  for (int k = 0; k < kStates; ++k) StateRecord(f, k, std::to_string(k), "", k < 2 ? "0" : "1");
  f.Set(522, {"2", "0", "0"});  // two states, 16-bit unsigned, state 0 shown
  DefaultBlock(f, 525);         // watched address
  // along X between 0 and 480; the second pair is not used along one axis
  f.Set(530, {"0", "0", "480", "0", "480"});
  Fill(f, 535, 549, "0");
}

constexpr KindBuilder kBuilders[] = {{27, BuildGraphicMoveRecord}};

}  // namespace

std::span<const KindBuilder> GraphicMoveBuilders() { return kBuilders; }

}  // namespace kv::parts
