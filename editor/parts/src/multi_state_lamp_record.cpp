// Default record of the multi-state lamp (kind 15, 550 lines): two states of one watched
// word.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void BuildMultiStateLampRecord(PartRecordFrame& f) {
  Visibility(f);
  StateRecord(f, 0, "", "NA6", "0");
  StateRecord(f, 1, "", "NA4", "0");
  for (int k = 2; k < kStates; ++k) StateRecord(f, k, std::to_string(k), "", "1");
  f.Set(522, {"2", "0", "0"});  // two states, 16-bit unsigned, state 0 shown
  DefaultBlock(f, 525);         // watched address
  Fill(f, 530, 549, "0");
}

constexpr KindBuilder kBuilders[] = {{15, BuildMultiStateLampRecord}};

}  // namespace

std::span<const KindBuilder> MultiStateLampBuilders() { return kBuilders; }

}  // namespace kv::parts
