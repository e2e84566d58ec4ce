// Default records of the word button (kind 2, 80 lines), the screen button (kind 3, 70)
// and the function button (kind 4, 70): one look; lines 0-40 are shared.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void CommonLines(PartRecordFrame& f, std::string_view textUtf8, std::string_view textColour) {
  Visibility(f);
  TouchBlock(f, 10);
  OneStateLabel(f, textUtf8, textColour);
}

void BuildWordButtonRecord(PartRecordFrame& f) {
  CommonLines(f, "", "0");
  // function set a constant, 16-bit unsigned, constant 1, no minimum or maximum, 4 digits,
  // no decimals
  f.Set(41, {"0", "0", "1", "", "", "4", "0"});
  f.Set(48, {"0", "14737632", "14737632", "0"});  // fill, background, border, foreground
  DefaultBlock(f, 52);                            // write address
  f.Set(57, {"0", "", "0"});  // no macro; keypad title "0": the default title
  Fill(f, 60, 79, "0");
}

void BuildScreenButtonRecord(PartRecordFrame& f) {
  CommonLines(f, "画面1", "0");
  f.Set(41, {"14737632", "0", "14737632", "0"});  // border, foreground, background, fill
  // open screen 0, no user level change, no login, no macro, no press delay
  f.Set(45, {"0", "0", "0", "0", "0", "0", "0", "", "0"});
  // Line 54, the invisible button, and the reserved 55 and 56 stay empty: the button has
  // no PLC address and is drawn.
  f.Set(54, {"", "", ""});
  Fill(f, 57, 69, "0");
}

void BuildFunctionButtonRecord(PartRecordFrame& f) {
  CommonLines(f, "功能", "16777215");
  f.Set(41, {"14737632", "0", "14737632", "0"});  // border, pattern, background, fill
  f.Set(45, {"0", "0", ""});  // backlight off, no macro
  Fill(f, 48, 69, "0");
}

constexpr KindBuilder kBuilders[] = {
    {2, BuildWordButtonRecord}, {3, BuildScreenButtonRecord}, {4, BuildFunctionButtonRecord}};

}  // namespace

std::span<const KindBuilder> WordScreenFunctionButtonBuilders() { return kBuilders; }

}  // namespace kv::parts
