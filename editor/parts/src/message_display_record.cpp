// Default record of the message display (kind 7, 670 lines): one of 128 messages chosen
// by one watched word.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

constexpr int kMessages = 128;

void BuildMessageDisplayRecord(PartRecordFrame& f) {
  Visibility(f);
  // border, pattern, background, fill; message 0 shown of one; 16-bit unsigned
  f.Set(10, {"15263976", "9211020", "15263976", "0", "0", "1", "0"});
  DefaultBlock(f, 17);  // watched address
  // Each message: size, colour, text, still, speed index 9.
  f.Set(22, {"16", "153", Gbk("消息显示"), "0", "9"});
  for (int i = 1; i < kMessages; ++i) f.Set(22 + 5 * i, {"16", "0", std::to_string(i), "0", "9"});
  Fill(f, 662, 669, "0");
}

constexpr KindBuilder kBuilders[] = {{7, BuildMessageDisplayRecord}};

}  // namespace

std::span<const KindBuilder> MessageDisplayBuilders() { return kBuilders; }

}  // namespace kv::parts
