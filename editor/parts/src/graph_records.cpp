// Default records of the history trend graph (kind 80, 110 lines), the XY curve (kind 30,
// 100) and the trend graph (kind 31, 100): eight pens, an X and a Y axis. The XY curve
// and the trend graph read their values on a trigger bit.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

constexpr int kPens = 8;

// An axis of the XY curve and the trend graph from `first`: scale and grid shown, axis and
// grid colours, 4 main and 2 minor divisions, labelled, labels of 12 pixels.
void Axis(PartRecordFrame& f, int first) { f.Set(first, {"1", "1", "0", "32768", "4", "2", "1", "1"}); }
// The value range of an axis from `first`: 0 to 1000, four digits of which one decimal.
void AxisRange(PartRecordFrame& f, int first) { f.Set(first, {"0", "1000", "4", "1"}); }

void BuildHistoryTrendRecord(PartRecordFrame& f) {
  Visibility(f);
  // Pen p: history data item 0, 0 to 1000, solid, its colour.
  for (int p = 0; p < kPens; ++p) f.Set(10 + 5 * p, {"0", "0", "1000", "0", kPenColours[p]});
  // X axis: scale, grid, colours, divisions, the time as HH:MM in 12 pixels; one hour shown
  f.Set(50, {"1", "1", "0", "32768", "4", "2", "1", "0", "1", "1", "0", "0"});
  // Y axis: scale, grid, colours, divisions, labels of 12 pixels, 0 to 1000 with five digits
  // of which one decimal, on the left
  f.Set(62, {"1", "1", "0", "32768", "4", "2", "1", "1", "0", "1000", "5", "1", "0"});
  // border, background and plot colours, the project's collector; line 79 holds the number
  // of pens, one
  f.Set(75, {"0", "12632256", "65535", "0", "1"});
  Fill(f, 80, 109, "0");
}

// Lines 1-66, which the XY curve and the trend graph share but for line 57.
void ReadingGraphLines(PartRecordFrame& f) {
  Visibility(f);
  for (int p = 0; p < kPens; ++p) f.Set(10 + 4 * p, {"0", "1000", "0", kPenColours[p]});
  f.Set(42, {"14215660", "12632256", "0"});  // border, background, 16-bit unsigned
  DefaultBlock(f, 45, 1);                    // read trigger bit
  DefaultBlock(f, 50, 2);                    // read address
  // four groups of 60 points, point marks and lines, plot colour, one second
  f.Set(55, {"4", "60"});
  f.Set(58, {"1", "1", "65535", "1"});
  DefaultBlock(f, 62, 1, true);  // clear trigger bit: the one after the read trigger
}

void BuildXYCurveRecord(PartRecordFrame& f) {
  ReadingGraphLines(f);
  f.Set(57, "");  // reserved
  Axis(f, 67);
  AxisRange(f, 75);
  Axis(f, 79);
  AxisRange(f, 87);
  Fill(f, 91, 99, "0");
}

void BuildTrendGraphRecord(PartRecordFrame& f) {
  ReadingGraphLines(f);
  f.Set(57, "0");  // from left to right
  Axis(f, 67);     // the time axis
  Axis(f, 75);
  AxisRange(f, 83);
  Fill(f, 87, 99, "0");
}

constexpr KindBuilder kBuilders[] = {
    {30, BuildXYCurveRecord}, {31, BuildTrendGraphRecord}, {80, BuildHistoryTrendRecord}};

}  // namespace

std::span<const KindBuilder> GraphBuilders() { return kBuilders; }

}  // namespace kv::parts
