// The default-record builders, one source per group of kinds (RecordGroup), and the line
// helpers they share. The registry of default_record.cpp starts from these builders, so
// every program and test that links the part library builds full default records.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "common/gbk.h"
#include "parts/default_record.h"
#include "parts/part_kinds.h"

namespace kv::parts {

struct KindBuilder {
  int32_t kind;
  PartRecordBuilder build;
};

// The builders of a group; empty for a group whose records are not laid down here.
std::span<const KindBuilder> GroupBuilders(RecordGroup group);

std::span<const KindBuilder> BitButtonAndLampBuilders();
std::span<const KindBuilder> WordScreenFunctionButtonBuilders();
std::span<const KindBuilder> MultiFunctionKeyBuilders();
std::span<const KindBuilder> MultiStateButtonBuilders();
std::span<const KindBuilder> MultiStateLampBuilders();
std::span<const KindBuilder> MessageDisplayBuilders();
std::span<const KindBuilder> NumericAndAsciiBuilders();
std::span<const KindBuilder> TimeDateWeekdayBuilders();
std::span<const KindBuilder> TextPictureTableTimerBuilders();
std::span<const KindBuilder> AlarmAndHistoryDisplayBuilders();
std::span<const KindBuilder> GraphBuilders();
std::span<const KindBuilder> ScaleMeterBarTankBuilders();
std::span<const KindBuilder> DynamicShapeAndFlowBuilders();
std::span<const KindBuilder> GifAndPictureDisplayBuilders();
std::span<const KindBuilder> GraphicMoveBuilders();

namespace lines {

// A UTF-8 text of the source as the GBK text a property line holds.
inline std::string Gbk(std::string_view utf8) { return gbk::FromUtf8(utf8); }

// Lines first..last hold `text`.
void Fill(PartRecordFrame& f, int first, int last, std::string_view text);
// An address block not in use: "0", "0", "0", "", "".
void UnusedBlock(PartRecordFrame& f, int first);
// An address block that receives the kind's default address: link, station "0", register
// index "1", register type, number.
void DefaultBlock(PartRecordFrame& f, int first);
// The same with the default address of `askKind` (1 for bits, 2 for words), or with the
// number after the default one.
void DefaultBlock(PartRecordFrame& f, int first, int32_t askKind, bool nextNumber = false);
// The eight pen colours of the graphs: blue, red, green, magenta, silver, cyan, yellow,
// white.
inline constexpr std::string_view kPenColours[] = {"16711680", "255",      "65280",   "16711935",
                                                   "12632256", "16776960", "65535",   "16777215"};

// Lines 1-9: always shown, no control bit.
void Visibility(PartRecordFrame& f);
// The touch and notification block from `first` (10, or 536 in the multi-state button):
// no control bit, notify state 1, control state 1, no user level, no notify bit.
void TouchBlock(PartRecordFrame& f, int first);
// The one-state label block 26-40 of the word, screen and function buttons and the
// multi-function key: "宋体" 16 pixels at the centre, the picture fitted.
void OneStateLabel(PartRecordFrame& f, std::string_view textUtf8, std::string_view colour);

// The text, picture and colour records of state k (0-31) of a multi-state kind: the
// text centred in black 16 pixels, the picture fitted, a light grey look with a mid-grey
// pattern.
void StateRecord(PartRecordFrame& f, int k, std::string_view textUtf8, std::string_view picture,
                 std::string_view fill);
inline constexpr int kStates = 32;

}  // namespace lines
}  // namespace kv::parts
