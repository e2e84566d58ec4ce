// Default records of the bit button (kind 1, 100 lines) and the bit lamp (kind 14, 80
// lines): two looks, OFF and ON, chosen by one PLC bit.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

// Lines 26-55: the texts "OFF" and "ON" in "宋体" 16 pixels at the centre, and both
// pictures fitted at the centre.
void TwoStateLabel(PartRecordFrame& f, std::string_view textColour) {
  const std::string font = Gbk("宋体");
  f.Set(26, font);
  f.Set(27, "OFF");
  f.Set(28, textColour);
  // blink, spacing, position, size, margin, styles 0 and 1, reserved 0 and 1, line types
  f.Set(29, {"0", "0", "4", "16", "0", "0", "0", "0", "0", "0", "0"});
  f.Set(40, font);
  f.Set(41, "ON");
  f.Set(42, textColour);
  f.Set(43, {"0", "0", "4", "16", "0"});
  // pictures of states 0 and 1: source, fitted, margin, position
  f.Set(48, {"0", "1", "0", "4", "0", "1", "0", "4"});
}

void BuildBitButtonRecord(PartRecordFrame& f) {
  Visibility(f);
  TouchBlock(f, 10);
  TwoStateLabel(f, "16777215");
  f.Set(56, "1");  // state shown
  // fill, border, foreground and background of states 0 and 1
  f.Set(57, {"0", "15263976", "15263976", "9211020", "0", "15263976", "15263976", "9211020"});
  f.Set(65, {"3", "1", "1"});  // alternate, monitor on, monitor the written bit
  DefaultBlock(f, 68);         // write address
  f.Set(73, {"1", "0", "1", "M", "0"});  // monitor address, unused while 67 is "1"
  f.Set(78, {"0", ""});        // no macro
  Fill(f, 80, 99, "0");
}

void BuildBitLampRecord(PartRecordFrame& f) {
  Visibility(f);
  // border, pattern, background and fill of states 0 and 1
  f.Set(10, {"14737632", "0", "14737632", "0", "14737632", "0", "14737632", "0"});
  f.Set(18, {"0", "-1"});  // a single bit, no bit number
  DefaultBlock(f, 20);     // monitor address
  f.Set(25, "1");          // state shown
  TwoStateLabel(f, "0");
  Fill(f, 56, 79, "0");
}

constexpr KindBuilder kBuilders[] = {{1, BuildBitButtonRecord}, {14, BuildBitLampRecord}};

}  // namespace

std::span<const KindBuilder> BitButtonAndLampBuilders() { return kBuilders; }

}  // namespace kv::parts
