// Default records of the numeric input and display (kind 12, 80 lines), the ASCII input
// and display (kind 13, 70), the numeric display (kind 16, 70) and the ASCII display
// (kind 17, 50). All four watch and write words.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void BuildNumericInputRecord(PartRecordFrame& f) {
  Visibility(f);
  // foreground, text, border, fill, background; 16-bit unsigned decimal; reserved; size
  f.Set(10, {"0", "0", "14737632", "0", "14737632", "0", "0", "0", "16"});
  DefaultBlock(f, 19);  // write address
  f.Set(24, "1");       // the monitor address is the write address
  DefaultBlock(f, 25);  // monitor address
  // size choice, 4 digits, no decimals, centred, sample, no scaling, gain, offset,
  // minimum, maximum, no range check, constant limits
  f.Set(30, {"0", "4", "0", "1", "9999", "0", "", "", "", "", "0", "0"});
  UnusedBlock(f, 42);  // minimum
  UnusedBlock(f, 47);  // maximum
  f.Set(52, "0");      // touch needs no control bit
  UnusedBlock(f, 53);
  f.Set(58, {"1", "0", "0", "0"});  // control state, no user level, no notify bit
  UnusedBlock(f, 62);
  // notify state, no leading zeros, normal font, no macro, no password
  f.Set(67, {"1", "0", "0", "0", "", "0"});
  f.Set(73, Gbk("数值输入:"));
  Fill(f, 74, 79, "0");
}

void BuildAsciiInputRecord(PartRecordFrame& f) {
  Visibility(f);
  TouchBlock(f, 10);
  // solid fill, border, background, text, foreground, sample, reserved, size
  f.Set(26, {"1", "14737632", "14737632", "0", "0", "ABCD", "0", "16"});
  DefaultBlock(f, 34);  // write address
  DefaultBlock(f, 39);  // monitor address
  // 4 words, monitor on and equal to the write address, size choice, centred, no macro;
  // line 51 (byte swap) stays empty and reads as off; keypad title "0": the default title
  f.Set(44, {"4", "1", "1", "0", "1", "0", "0", "", "0"});
  Fill(f, 53, 70, "0");  // line 70 lies past the kind's lines and is dropped
}

void BuildNumericDisplayRecord(PartRecordFrame& f) {
  Visibility(f);
  // reserved, size, sample, fill, 16-bit unsigned decimal
  f.Set(10, {"0", "16", "8888", "0", "0", "0"});
  DefaultBlock(f, 16);  // monitor address
  // size choice, 4 digits, no decimals, no scaling, no range display, constant limits,
  // gain, offset, low and high limit, text and background above and below the limits
  f.Set(21, {"0", "4", "0", "0", "0", "0", "1", "0", "0", "65535", "0", "255", "0", "65280"});
  UnusedBlock(f, 35);  // low limit
  UnusedBlock(f, 40);  // high limit
  // background, border, foreground, text, centred, no leading zeros, normal font
  f.Set(45, {"14737632", "14737632", "0", "0", "1", "0", "0"});
  Fill(f, 52, 69, "0");
}

void BuildAsciiDisplayRecord(PartRecordFrame& f) {
  Visibility(f);
  // solid fill, border, background, text, foreground, sample
  f.Set(10, {"1", "14737632", "14737632", "0", "0", "ABCD"});
  DefaultBlock(f, 16);  // monitor address
  // 4 words, size choice, reserved, size, centred, no byte swap
  f.Set(21, {"4", "0", "0", "16", "1", "0"});
  Fill(f, 27, 49, "0");
}

constexpr KindBuilder kBuilders[] = {{12, BuildNumericInputRecord},
                                     {13, BuildAsciiInputRecord},
                                     {16, BuildNumericDisplayRecord},
                                     {17, BuildAsciiDisplayRecord}};

}  // namespace

std::span<const KindBuilder> NumericAndAsciiBuilders() { return kBuilders; }

}  // namespace kv::parts
