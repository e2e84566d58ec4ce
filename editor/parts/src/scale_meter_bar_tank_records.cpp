// Default records of the scale (kind 5, 20 lines), the meter (kind 19, 60), the bar graph
// (kind 28, 77), the tank graph (kind 29, 77) and the slider (kind 82, 60). The scale is
// drawn; the meter and the graphs show one watched word, the slider writes one. The tank
// graph has the bar graph's lines with other colours and range.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

void BuildScaleRecord(PartRecordFrame& f) {
  // line and text colours, axis shown, 4 main and no minor ticks, texts shown in size 12
  // with no decimals, 0 to 100
  f.Set(0, {"0", "0", "1", "4", "0", "1", "4", "0", "0", "100"});
  Fill(f, 10, 19, "0");
}

void BuildMeterRecord(PartRecordFrame& f) {
  Visibility(f);
  // face style, pointer, pivot and background colours, clockwise, 16-bit unsigned, 0 to
  // 65535
  f.Set(10, {"0", "16711680", "153", "16777113", "0", "0", "0", "65535"});
  DefaultBlock(f, 18);  // watched address
  // scale colour, 7 main and 2 minor ticks, 0 to 100 with three digits and no decimals,
  // texts, axis and scale shown, texts of 16 pixels, pointer 0
  f.Set(23, {"16777215", "7", "2", "0", "100", "3", "0", "1", "1", "1", "8", "0"});
  Fill(f, 35, 59, "0");
}

// Lines 1-76 of the bar and the tank graph with their own background, bar colours and
// maximum.
void BarLines(PartRecordFrame& f, std::string_view background, std::string_view pattern,
              std::string_view patternBackground, std::string_view maximum) {
  Visibility(f);
  f.Set(10, {background, "0"});  // background, 16-bit unsigned
  // The tank's block has station "0" too: it is an address of link 1, not of the panel.
  DefaultBlock(f, 12);  // watched address
  // solid bar, its colours, not bipolar, 0 to the maximum, no centre value, no range
  // shown, constant limits 0 and 1000
  f.Set(17, {"1", pattern, patternBackground, "0", "0", maximum, "", "0", "0", "0", "1000"});
  UnusedBlock(f, 28);  // low-limit address
  UnusedBlock(f, 33);  // high-limit address
  // colours below the low and above the high limit, growing up
  f.Set(38, {"255", "0", "65280", "0", "0"});
  Fill(f, 43, 76, "0");
}

void BuildBarGraphRecord(PartRecordFrame& f) { BarLines(f, "12632256", "0", "255", "65535"); }

void BuildTankGraphRecord(PartRecordFrame& f) { BarLines(f, "0", "16711680", "16711680", "59"); }

// Line 0 the running name; 1-9 unused (the slider has no visibility page).
void BuildSliderRecord(PartRecordFrame& f) {
  Fill(f, 1, 9, "0");
  // pointing up; frame border and background, knob border and background; 16-bit
  // unsigned
  f.Set(10, {"0", "0", "15263976", "0", "160", "0"});
  DefaultBlock(f, 16);  // write address
  // 0 to 65535; no scale: its colour, 4 main and 3 minor ticks, no axis nor labels, font
  // size 10, labels 0 to 100 with three digits and no decimals, left of the track
  f.Set(21, {"0", "65535", "0", "255", "4", "3", "0", "0", "2", "0", "100", "3", "0", "0"});
  Fill(f, 35, 59, "0");
}

constexpr KindBuilder kBuilders[] = {{5, BuildScaleRecord},
                                     {19, BuildMeterRecord},
                                     {28, BuildBarGraphRecord},
                                     {29, BuildTankGraphRecord},
                                     {82, BuildSliderRecord}};

}  // namespace

std::span<const KindBuilder> ScaleMeterBarTankBuilders() { return kBuilders; }

}  // namespace kv::parts
