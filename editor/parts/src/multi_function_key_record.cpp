// Default record of the multi-function key (kind 78, 170 lines): an empty list of eight
// actions and no default address.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

constexpr int kActions = 8;

void BuildMultiFunctionKeyRecord(PartRecordFrame& f) {
  Visibility(f);
  f.Set(10, "0");   // touch needs no control bit
  UnusedBlock(f, 11);
  f.Set(16, {"1", "0", "0", "0", "0"});  // control state, no user level, no jump, no input
  Fill(f, 21, 25, "");
  OneStateLabel(f, "", "0");
  f.Set(41, {"14737632", "0", "14737632", "0"});  // border, foreground, background, fill
  f.Set(45, "0");  // no actions
  for (int k = 0; k < kActions; ++k) f.Set(46 + 6 * k, {"0", "", "", "", "0", "0"});
  // The first action's address holds a word address of link 1 as a placeholder.
  f.Set(94, {"1", "0", "1", "D", "0"});
  for (int k = 1; k < kActions; ++k) UnusedBlock(f, 94 + 5 * k);
  f.Set(134, {"0", "0"});  // no macro
  Fill(f, 136, 169, "0");
}

constexpr KindBuilder kBuilders[] = {{78, BuildMultiFunctionKeyRecord}};

}  // namespace

std::span<const KindBuilder> MultiFunctionKeyBuilders() { return kBuilders; }

}  // namespace kv::parts
