// Default records of the time display (kind 20, 30 lines), the date display (kind 21, 30)
// and the weekday display (kind 22, 80): clock parts without a PLC address or visibility
// block.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

// Lines 1-29 of the time and the date display, which differ in the sample and the format.
void ClockLines(PartRecordFrame& f, std::string_view sample, std::string_view format) {
  // sample, reserved, 16 pixels, solid fill, format, size choice, border, background,
  // foreground and text colours, centred, normal font
  f.Set(1, {sample, "0", "16", "1", format, "0", "14737632", "14737632", "0", "0", "1", "0"});
  Fill(f, 13, 29, "0");
}

// Format 1 "HH:MM:SS"; the sample keeps no seconds.
void BuildTimeDisplayRecord(PartRecordFrame& f) { ClockLines(f, "11:29", "1"); }

// Format 2 "yy/mm/dd".
void BuildDateDisplayRecord(PartRecordFrame& f) { ClockLines(f, "24/11/14", "2"); }

void BuildWeekdayDisplayRecord(PartRecordFrame& f) {
  // Sunday shown; border, pattern and background colours; solid fill
  f.Set(1, {"0", "14737632", "0", "14737632", "1"});
  f.Set(6, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
  // The look of day s: margin, 16 pixels, black, still, centred, line and character spacing.
  for (int s = 0; s < 7; ++s) f.Set(13 + 7 * s, {"0", "16", "0", "0", "5", "0", "0"});
  Fill(f, 62, 79, "0");
}

constexpr KindBuilder kBuilders[] = {
    {20, BuildTimeDisplayRecord}, {21, BuildDateDisplayRecord}, {22, BuildWeekdayDisplayRecord}};

}  // namespace

std::span<const KindBuilder> TimeDateWeekdayBuilders() { return kBuilders; }

}  // namespace kv::parts
