// The groups of default-record builders and the lines their kinds share.
#include "record_groups.h"

namespace kv::parts {

std::span<const KindBuilder> GroupBuilders(RecordGroup group) {
  switch (group) {
    case RecordGroup::kBitButtonAndLamp: return BitButtonAndLampBuilders();
    case RecordGroup::kWordScreenFunctionButtons: return WordScreenFunctionButtonBuilders();
    case RecordGroup::kMultiFunctionKey: return MultiFunctionKeyBuilders();
    case RecordGroup::kMultiStateButton: return MultiStateButtonBuilders();
    case RecordGroup::kMultiStateLamp: return MultiStateLampBuilders();
    case RecordGroup::kMessageDisplay: return MessageDisplayBuilders();
    case RecordGroup::kNumericAndAscii: return NumericAndAsciiBuilders();
    case RecordGroup::kTimeDateWeekday: return TimeDateWeekdayBuilders();
    case RecordGroup::kTextPictureTableTimer: return TextPictureTableTimerBuilders();
    case RecordGroup::kAlarmsAndHistoryDisplay: return AlarmAndHistoryDisplayBuilders();
    case RecordGroup::kGraphs: return GraphBuilders();
    case RecordGroup::kScaleMeterBarTank: return ScaleMeterBarTankBuilders();
    case RecordGroup::kDynamicShapesAndFlow: return DynamicShapeAndFlowBuilders();
    case RecordGroup::kGifAndPictureDisplay: return GifAndPictureDisplayBuilders();
    case RecordGroup::kGraphicMove: return GraphicMoveBuilders();
    default: return {};
  }
}

namespace lines {

void Fill(PartRecordFrame& f, int first, int last, std::string_view text) {
  for (int i = first; i <= last; ++i) f.Set(i, text);
}

void UnusedBlock(PartRecordFrame& f, int first) { f.Set(first, {"0", "0", "0", "", ""}); }

void DefaultBlock(PartRecordFrame& f, int first) { DefaultBlock(f, first, f.kind()); }

void DefaultBlock(PartRecordFrame& f, int first, int32_t askKind, bool nextNumber) {
  // The link, register type and number come from the device table when the frame ends.
  f.Set(first, {"1", "0", "1", "", ""});
  f.AddressBlock(first, askKind, nextNumber);
}

void Visibility(PartRecordFrame& f) { f.Set(1, {"0", "1", "0", "0", "0", "0", "0", "", ""}); }

void TouchBlock(PartRecordFrame& f, int first) {
  f.Set(first, {"0", "1", "1", "0", "0", "0"});
  UnusedBlock(f, first + 6);
  UnusedBlock(f, first + 11);
}

void OneStateLabel(PartRecordFrame& f, std::string_view textUtf8, std::string_view colour) {
  f.Set(26, Gbk("宋体"));
  f.Set(27, Gbk(textUtf8));
  f.Set(28, colour);
  // blink, spacing, position, size, margin, style, reserved, line type
  f.Set(29, {"0", "0", "4", "16", "0", "0", "0", "0"});
  // picture: source, fitted, margin, position
  f.Set(37, {"0", "1", "0", "4"});
}

void StateRecord(PartRecordFrame& f, int k, std::string_view textUtf8, std::string_view picture,
                 std::string_view fill) {
  // margin, size, colour, line spacing, character spacing, position, text
  f.Set(10 + 7 * k, {"0", "16", "0", "0", "0", "5"});
  f.Set(16 + 7 * k, Gbk(textUtf8));
  // margin, source, fitted, position, name
  f.Set(234 + 5 * k, {"0", "0", "1", "0"});
  f.Set(238 + 5 * k, picture);
  // border, pattern, background, fill
  f.Set(394 + 4 * k, {"15263976", "9211020", "15263976"});
  f.Set(397 + 4 * k, fill);
}

}  // namespace lines
}  // namespace kv::parts
