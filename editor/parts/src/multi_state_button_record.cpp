// Default record of the multi-state button (kind 6, 570 lines): three states of one
// watched word that the button also writes.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void BuildMultiStateButtonRecord(PartRecordFrame& f) {
  Visibility(f);
  constexpr std::string_view kTexts[] = {"状态1", "状态2", "状态3"};
  constexpr std::string_view kPictures[] = {"element32", "element73", "element69"};
  for (int k = 0; k < kStates; ++k) {
    if (k < 3)
      StateRecord(f, k, kTexts[k], kPictures[k], "0");
    else
      StateRecord(f, k, std::to_string(k), "", "1");
  }
  f.Set(522, {"3", "0", "0"});  // three states, 16-bit unsigned, state 0 shown
  DefaultBlock(f, 525);         // watched address
  f.Set(530, "1");              // the watched word is the written one
  DefaultBlock(f, 531);         // write address
  TouchBlock(f, 536);
  Fill(f, 552, 569, "0");       // no macro, switched by a typed value, reserved
}

constexpr KindBuilder kBuilders[] = {{6, BuildMultiStateButtonRecord}};

}  // namespace

std::span<const KindBuilder> MultiStateButtonBuilders() { return kBuilders; }

}  // namespace kv::parts
