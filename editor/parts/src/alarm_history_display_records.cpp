// Default records of the alarm display (kind 32, 50 lines), the alarm bar (kind 33, 30),
// the history alarm display (kind 34, 50) and the history data display (kind 77, 100):
// tables and a scrolling bar with no PLC address but their visibility bit.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

// Lines 10-23 of the alarm tables and the history data display.
void TableLines(PartRecordFrame& f) {
  // both grids, grid, foreground and border colours, title font size 16
  f.Set(10, {"1", "1", "49152", "12632256", "0", "0"});
  f.Set(16, Gbk("宋体"));
  // title text and background, date and time shown, rows 16x16 in black, five rows
  f.Set(17, {"65535", "0", "1", "1", "0", "0", "5"});
}

// The alarm display and the history alarm display, newest first.
void BuildAlarmTableRecord(PartRecordFrame& f) {
  Visibility(f);
  TableLines(f);
  f.Set(24, {Gbk("时间"), Gbk("日期"), Gbk("报警内容")});
  Fill(f, 27, 49, "0");  // line 27: newest first
}

void BuildAlarmBarRecord(PartRecordFrame& f) {
  Visibility(f);
  // no fill, border, background, text and foreground colours, speed 5, to the left,
  // oldest first, 16x16
  f.Set(10, {"0", "14737632", "14737632", "0", "0", "5", "0", "0", "0"});
  Fill(f, 19, 29, "0");
}

void BuildHistoryDataDisplayRecord(PartRecordFrame& f) {
  Visibility(f);
  TableLines(f);
  Fill(f, 24, 99, "0");
  f.Set(24, {"1", "1"});  // one data item, shown
  f.Set(57, "3");         // its column, the date's and the time's
}

constexpr KindBuilder kBuilders[] = {{32, BuildAlarmTableRecord},
                                     {33, BuildAlarmBarRecord},
                                     {34, BuildAlarmTableRecord},
                                     {77, BuildHistoryDataDisplayRecord}};

}  // namespace

std::span<const KindBuilder> AlarmAndHistoryDisplayBuilders() { return kBuilders; }

}  // namespace kv::parts
