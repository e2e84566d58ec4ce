// The part-layout table.
#include "parts/part_layout.h"

#include <algorithm>
#include <iterator>

#include "address/notations.h"

namespace kv::parts {
namespace {

using F = AddressFamily;

// Category suffixes, joined to the layout's category in BlocksInUse: the numeric input's limits
// appear under "数值输入与显示-高级页面-".
constexpr std::string_view kAdvanced = "-高级页面-";
constexpr std::string_view kRangePage = "-范围页面-";

constexpr LayoutBlock kBitButtonBlocks[] = {
    {.first = 68, .family = F::kBit, .label = "写入地址"},
    {.first = 73, .family = F::kBit, .label = "监视地址", .inUse = {{{66, 1}}}, .repeats = 68, .repeatFlag = 67},
};
constexpr LayoutBlock kWordButtonBlocks[] = {{.first = 52, .family = F::kWord, .label = "写入地址"}};
constexpr LayoutBlock kMultiStateButtonBlocks[] = {
    {.first = 531, .family = F::kWord, .label = "写入地址"},
    {.first = 525, .family = F::kWord, .label = "监视地址", .repeats = 531, .repeatFlag = 530},
};
constexpr LayoutBlock kMessageDisplayBlocks[] = {{.first = 17, .family = F::kWord, .label = "监视地址"}};
// The numeric input keeps its limits, control bit and notify bit in lines of its own.
constexpr LayoutBlock kNumericInputBlocks[] = {
    {.first = 19, .family = F::kWord, .label = "写入地址"},
    {.first = 25, .family = F::kWord, .label = "监视地址", .repeats = 19, .repeatFlag = 24},
    {.first = 42, .family = F::kWord, .label = "最小值地址", .inUse = {{{40, 1}, {41, 1}}}, .categorySuffix = kAdvanced},
    {.first = 47, .family = F::kWord, .label = "最大值地址", .inUse = {{{40, 1}, {41, 1}}}, .categorySuffix = kAdvanced},
    {.first = 53, .family = F::kBit, .label = "控制位地址", .inUse = {{{52, 1}}}, .categorySuffix = kAdvanced},
    {.first = 62, .family = F::kBit, .label = "通知位地址", .inUse = {{{61, 1}}}, .categorySuffix = kAdvanced},
};
constexpr LayoutBlock kAsciiInputBlocks[] = {
    {.first = 34, .family = F::kWord, .label = "写入地址"},
    {.first = 39, .family = F::kWord, .label = "监视地址", .inUse = {{{45, 1}}}, .repeats = 34, .repeatFlag = 46},
};
constexpr LayoutBlock kBitLampBlocks[] = {{.first = 20, .familyLine = 18, .label = "监视地址"}};
constexpr LayoutBlock kMultiStateLampBlocks[] = {{.first = 525, .family = F::kWord, .label = "监视地址"}};
constexpr LayoutBlock kNumericDisplayBlocks[] = {
    {.first = 16, .family = F::kWord, .label = "监视地址"},
    {.first = 35, .family = F::kWord, .label = "低限值地址", .inUse = {{{25, 1}, {26, 1}}}, .categorySuffix = kAdvanced},
    {.first = 40, .family = F::kWord, .label = "高限值地址", .inUse = {{{25, 1}, {26, 1}}}, .categorySuffix = kAdvanced},
};
constexpr LayoutBlock kAsciiDisplayBlocks[] = {{.first = 16, .family = F::kWord, .label = "监视地址"}};
constexpr LayoutBlock kMeterBlocks[] = {{.first = 18, .family = F::kWord, .label = "监视地址"}};
constexpr LayoutBlock kSliderBlocks[] = {{.first = 16, .family = F::kWord, .label = "写入地址"}};
constexpr LayoutBlock kDynamicShapeBlocks[] = {{.first = 13, .family = F::kWord, .label = "监视地址"}};
// The panel reads the GIF display's control bit, so it is listed and checked like the
// control bits of the advanced pages.
constexpr LayoutBlock kGifDisplayBlocks[] = {
    {.first = 13, .family = F::kBit, .label = "控制位地址", .inUse = {{{12, 1}}}, .categorySuffix = kAdvanced},
};
// A watched bit for state source 0, a word for 1, none for automatic switching (2).
constexpr LayoutBlock kPictureDisplayBlocks[] = {
    {.first = 15, .familyLine = 10, .label = "监视地址", .inUse = {{{.line = 10, .value = 2, .equal = false}}}},
};
constexpr LayoutBlock kGraphicMoveBlocks[] = {{.first = 525, .family = F::kWord, .label = "监视地址"}};
// The bar and the tank graph; the limits are read from words only while the range is shown
// and variable.
constexpr LayoutBlock kBarGraphBlocks[] = {
    {.first = 12, .family = F::kWord, .label = "监视地址"},
    {.first = 28, .family = F::kWord, .label = "低限值地址", .inUse = {{{24, 1}, {25, 1}}}, .categorySuffix = kRangePage},
    {.first = 33, .family = F::kWord, .label = "高限值地址", .inUse = {{{24, 1}, {25, 1}}}, .categorySuffix = kRangePage},
};
// The XY curve and the trend graph.
constexpr LayoutBlock kReadingGraphBlocks[] = {
    {.first = 45, .family = F::kBit, .label = "读取之触发位地址"},
    {.first = 50, .family = F::kWord, .label = "读取地址"},
    {.first = 62, .family = F::kBit, .label = "清除之触发位地址"},
};
constexpr LayoutBlock kFlowBlockBlocks[] = {{.first = 16, .family = F::kBit, .label = "触控地址"}};
constexpr LayoutBlock kTimerBlocks[] = {{.first = 4, .family = F::kBit, .label = "触控地址", .inUse = {{{2, 1}}}}};
// After the key's actions.
constexpr LayoutBlock kMultiFunctionKeyBlocks[] = {
    {.first = 11, .family = F::kBit, .label = "高级页面-控制位地址", .inUse = {{{10, 1}}}},
};

// Eight records of 6 lines fill 46 to 93, and eight address blocks of 5 lines fill 94 to 133,
// right up to the macro flag at 134. The third action (k = 2) has its record at 46 + 12 = 58 and
// its address at 94 + 10 = 104. More actions would run into the macro lines.
constexpr ActionLayout kKeyActions{
    .countLine = 45, .maxActions = 8, .recordFirst = 46, .recordLines = 6, .blockFirst = 94, .valueOffset = 3, .modeOffset = 5};

// Each row gives first line, step, number of texts and the line holding the count in use, -1 where
// there is none. The two labels lie 14 lines apart and carry different captions, so they are two
// rows of one text each.
constexpr TextLines kTwoStateTexts[] = {{27, 0, 1, -1, "标识页面-状态0文本", ""},
                                        {41, 0, 1, -1, "标识页面-状态1文本", ""}};
constexpr TextLines kLabelText[] = {{27, 0, 1, -1, "标识页面-文本", ""}};
constexpr TextLines kStateTexts[] = {{16, 7, 32, 522, "文字页面-状态", "文本"}};
constexpr TextLines kMessageTexts[] = {{24, 5, 128, 15, "文字页面-状态", "文本"}};
constexpr TextLines kWeekdayTexts[] = {{6, 1, 7, -1, "文字页面-状态", "文本"}};
constexpr TextLines kStaticText[] = {{13, 0, 1, -1, "文本", ""}};

// The history data display's columns: at most 32 items, whose flags end before line 57.
constexpr ItemFlags kHistoryDataItems{.countLine = 24, .first = 25, .maxItems = 32, .columnsLine = 57};
static_assert(kHistoryDataItems.first + kHistoryDataItems.maxItems <= kHistoryDataItems.columnsLine);

// Each range names its first and last line, both included, and the text those lines hold. A range
// at the end of a list stops at the kind's line count less one, here 99 of 100 lines, so a changed
// line count in the kind table means a changed range here.
constexpr ReservedLines kBitButtonReserved[] = {{80, 99, "0"}};
constexpr ReservedLines kBitLampReserved[] = {{56, 79, "0"}};
constexpr ReservedLines kWordButtonReserved[] = {{60, 79, "0"}};
constexpr ReservedLines kScreenButtonReserved[] = {{62, 69, "0"}};
constexpr ReservedLines kFunctionButtonReserved[] = {{48, 69, "0"}};
// The gap at 21 to 25 holds empty strings and the tail holds "0", the same as the default record
// fills in; the two have to agree.
constexpr ReservedLines kKeyReserved[] = {{21, 25, ""}, {136, 169, "0"}};
constexpr ReservedLines kMultiStateButtonReserved[] = {{555, 569, "0"}};
constexpr ReservedLines kMultiStateLampReserved[] = {{530, 549, "0"}};
constexpr ReservedLines kMessageDisplayReserved[] = {{662, 669, "0"}};
constexpr ReservedLines kNumericInputReserved[] = {{74, 79, "0"}};
constexpr ReservedLines kAsciiInputReserved[] = {{53, 69, "0"}};
constexpr ReservedLines kNumericDisplayReserved[] = {{52, 69, "0"}};
constexpr ReservedLines kAsciiDisplayReserved[] = {{27, 49, "0"}};
constexpr ReservedLines kScaleReserved[] = {{10, 19, "0"}};
constexpr ReservedLines kMeterReserved[] = {{35, 59, "0"}};
constexpr ReservedLines kSliderReserved[] = {{1, 9, "0"}, {35, 59, "0"}};
constexpr ReservedLines kClockReserved[] = {{13, 29, "0"}};
constexpr ReservedLines kWeekdayReserved[] = {{62, 79, "0"}};
constexpr ReservedLines kDynamicCircleReserved[] = {{22, 39, "0"}};
constexpr ReservedLines kDynamicRectangleReserved[] = {{23, 39, "0"}};
constexpr ReservedLines kPictureDisplayReserved[] = {{244, 259, "0"}};
constexpr ReservedLines kGraphicMoveReserved[] = {{535, 549, "0"}};
// Shared by the bar and the tank graph, both 77 lines long, hence the uneven end at 76.
constexpr ReservedLines kBarGraphReserved[] = {{43, 76, "0"}};
constexpr ReservedLines kXYCurveReserved[] = {{57, 57, ""}, {91, 99, "0"}};
constexpr ReservedLines kTrendGraphReserved[] = {{87, 99, "0"}};
constexpr ReservedLines kAlarmBarReserved[] = {{19, 29, "0"}};
constexpr ReservedLines kStaticTextReserved[] = {{15, 15, "2"}, {16, 29, "0"}};
constexpr ReservedLines kStaticPictureReserved[] = {{6, 19, "0"}};
constexpr ReservedLines kTableReserved[] = {{9, 29, "0"}};
constexpr ReservedLines kFlowBlockReserved[] = {{25, 59, "0"}};
constexpr ReservedLines kHistoryTrendReserved[] = {{80, 109, "0"}};
constexpr ReservedLines kTimerReserved[] = {{10, 39, ""}};

// Kind order.
constexpr PartLayout kLayouts[] = {
    {.kind = 1, .category = "位按钮", .blocks = kBitButtonBlocks, .touchFirst = 10, .macroFlag = 78,
     .macroNumber = 79, .fixedStates = 2, .shownStateLine = 56, .texts = kTwoStateTexts,
     .reserved = kBitButtonReserved},
    {.kind = 2, .category = "字按钮", .blocks = kWordButtonBlocks, .touchFirst = 10, .macroFlag = 57,
     .macroNumber = 58, .texts = kLabelText, .reserved = kWordButtonReserved},
    {.kind = 3, .category = "画面按钮", .touchFirst = 10, .macroFlag = 51, .macroNumber = 52, .screenLine = 46,
     .screenListLine = 47, .hiddenFlag = 54, .texts = kLabelText, .reserved = kScreenButtonReserved},
    {.kind = 4, .category = "功能按钮", .touchFirst = 10, .macroFlag = 46, .macroNumber = 47, .texts = kLabelText,
     .reserved = kFunctionButtonReserved},
    {.kind = 5, .visibility = false, .reserved = kScaleReserved},
    {.kind = 6, .category = "多态按钮", .blocks = kMultiStateButtonBlocks, .touchFirst = 536, .macroFlag = 552,
     .macroNumber = 553, .stateCountLine = 522, .shownStateLine = 524, .texts = kStateTexts,
     .reserved = kMultiStateButtonReserved},
    {.kind = 7, .category = "消息显示", .blocks = kMessageDisplayBlocks, .stateCountLine = 15, .shownStateLine = 14,
     .texts = kMessageTexts, .reserved = kMessageDisplayReserved},
    {.kind = 12, .category = "数值输入与显示", .blocks = kNumericInputBlocks, .macroFlag = 70, .macroNumber = 71,
     .reserved = kNumericInputReserved},
    {.kind = 13, .category = "ASC字输入与显示", .blocks = kAsciiInputBlocks, .touchFirst = 10, .macroFlag = 49,
     .macroNumber = 50, .reserved = kAsciiInputReserved},
    {.kind = 14, .category = "位指示灯", .blocks = kBitLampBlocks, .fixedStates = 2, .shownStateLine = 25,
     .texts = kTwoStateTexts, .reserved = kBitLampReserved},
    {.kind = 15, .category = "多态指示灯", .blocks = kMultiStateLampBlocks, .stateCountLine = 522,
     .shownStateLine = 524, .texts = kStateTexts, .reserved = kMultiStateLampReserved},
    {.kind = 16, .category = "数值显示", .blocks = kNumericDisplayBlocks, .reserved = kNumericDisplayReserved},
    {.kind = 17, .category = "ASC字显示", .blocks = kAsciiDisplayBlocks, .reserved = kAsciiDisplayReserved},
    {.kind = 19, .category = "仪表", .blocks = kMeterBlocks, .reserved = kMeterReserved},
    {.kind = 20, .visibility = false, .reserved = kClockReserved},
    {.kind = 21, .visibility = false, .reserved = kClockReserved},
    {.kind = 22, .visibility = false, .texts = kWeekdayTexts, .reserved = kWeekdayReserved},
    {.kind = 23, .category = "动态圆", .blocks = kDynamicShapeBlocks, .reserved = kDynamicCircleReserved},
    {.kind = 24, .category = "动态矩阵", .blocks = kDynamicShapeBlocks, .reserved = kDynamicRectangleReserved},
    {.kind = 25, .category = "GIF显示器", .blocks = kGifDisplayBlocks},
    {.kind = 26, .category = "图片显示器", .blocks = kPictureDisplayBlocks, .stateCountLine = 12,
     .shownStateLine = 14, .reserved = kPictureDisplayReserved},
    {.kind = 27, .category = "图形移动", .blocks = kGraphicMoveBlocks, .stateCountLine = 522, .shownStateLine = 524,
     .texts = kStateTexts, .reserved = kGraphicMoveReserved},
    {.kind = 28, .category = "柱状图", .blocks = kBarGraphBlocks, .reserved = kBarGraphReserved},
    // The tank graph keeps the bar graph's lines and is listed under its own name.
    {.kind = 29, .category = "罐体图", .blocks = kBarGraphBlocks, .reserved = kBarGraphReserved},
    {.kind = 30, .category = "XY-曲线图", .blocks = kReadingGraphBlocks, .reserved = kXYCurveReserved},
    {.kind = 31, .category = "趋势图", .blocks = kReadingGraphBlocks, .reserved = kTrendGraphReserved},
    {.kind = 32, .category = "报警显示器"},
    {.kind = 33, .category = "动态报警条", .reserved = kAlarmBarReserved},
    {.kind = 34, .category = "历史报警显示器"},
    {.kind = 56, .visibility = false, .texts = kStaticText, .reserved = kStaticTextReserved},
    {.kind = 57, .visibility = false, .reserved = kStaticPictureReserved},
    {.kind = 58, .visibility = false, .reserved = kTableReserved},
    {.kind = 77, .category = "历史数据显示器", .items = &kHistoryDataItems},
    {.kind = 78, .category = "多功能键", .blocks = kMultiFunctionKeyBlocks, .actions = &kKeyActions,
     .macroFlag = 134, .macroNumber = 135, .texts = kLabelText, .reserved = kKeyReserved},
    {.kind = 79, .category = "流动块", .blocks = kFlowBlockBlocks, .reserved = kFlowBlockReserved},
    {.kind = 80, .category = "历史趋势图", .reserved = kHistoryTrendReserved},
    // The timer is never shown: no visibility block. Its macro is in use while its function
    // line (9) reads 0, the macro function.
    {.kind = 81, .category = "定时器", .blocks = kTimerBlocks, .visibility = false, .macroFlag = 9,
     .macroNumber = 1, .macroOn = 0, .reserved = kTimerReserved},
    {.kind = 82, .category = "滑块模拟量开关", .blocks = kSliderBlocks, .visibility = false, .reserved = kSliderReserved},
};

// FindPartLayout searches by halves, so a row out of kind order has to stop the build. Two rows of
// the same kind would pass, and the search would return the first.
static_assert(std::is_sorted(std::begin(kLayouts), std::end(kLayouts),
                             [](const PartLayout& a, const PartLayout& b) { return a.kind < b.kind; }));

// Reads line n, counted from 0, as a number. A negative n or one past the end gives 0, so a list
// that is too short behaves as if the absent line held 0: counts are empty, flags are off and a
// family line means a bit.
int32_t ValueOf(std::span<const std::string> lines, int n) {
  return n >= 0 && size_t(n) < lines.size() ? address::ReadDecimal(lines[size_t(n)]) : 0;
}

// A flag is on at exactly 1; a line that reads 2 counts as off, not as true.
bool On(std::span<const std::string> lines, int n) { return ValueOf(lines, n) == 1; }

}  // namespace

// Decides whether an action of the multi-function key has an address and of which family. Type 3
// and types outside 0 to 6 give kNone, which makes BlocksInUse pass over their block.
AddressFamily ActionFamily(int32_t type) {
  switch (type) {
    case 0: case 1: case 2: case 6: return F::kBit;
    case 4: case 5: return F::kWord;
    default: return F::kNone;
  }
}

// Covers the same types as ActionFamily and has to grow with it: a type added there alone would be
// listed with an empty label.
std::string_view ActionLabel(int32_t type) {
  switch (type) {
    case 0: return "置位线圈地址";
    case 1: return "复位线圈地址";
    case 2: return "线圈置位地址";
    case 4: return "设置数据地址";
    case 5: return "用户输入地址";
    case 6: return "点动地址";  // the coil dialog's label
    default: return {};
  }
}

// Returns a pointer into the static table, or nullptr for a kind without a layout row. Kind 8
// shows why the equality test is needed: the search stops at 12, the next kind present, which is
// not a match.
const PartLayout* FindPartLayout(int32_t kind) {
  auto it = std::lower_bound(std::begin(kLayouts), std::end(kLayouts), kind,
                             [](const PartLayout& l, int32_t k) { return l.kind < k; });
  return it != std::end(kLayouts) && it->kind == kind ? it : nullptr;
}

std::span<const PartLayout> PartLayouts() { return kLayouts; }

// Collects the addresses a part really uses, in a fixed order: key actions, the layout's own
// blocks, touch control and notify bits, visibility bit. Each entry carries two line numbers,
// first where the address is read from and last where the block itself lies; they differ when a
// monitor address repeats the write address. A kind without a layout gives an empty list.
std::vector<BlockInUse> BlocksInUse(int32_t kind, std::span<const std::string> lines) {
  std::vector<BlockInUse> used;
  const PartLayout* layout = FindPartLayout(kind);
  if (!layout) return used;
  const std::string category(layout->category);
  if (const ActionLayout* a = layout->actions) {
    // The count comes from the part's data, so it is held to the room in the list: 9 becomes 8,
    // which keeps the loop out of the address blocks behind the records, and a negative count
    // becomes 0.
    const int count = std::clamp(ValueOf(lines, a->countLine), 0, a->maxActions);
    for (int k = 0; k < count; ++k) {
      const int32_t type = ValueOf(lines, a->recordFirst + a->recordLines * k);
      // The block's place follows from the action's position, not from how many entries were added
      // before it. If action 0 has no address, action 1 still has its block at 94 + 5 = 99.
      const int first = a->blockFirst + 5 * k;
      if (ActionFamily(type) != F::kNone) used.push_back({category, ActionLabel(type), first, ActionFamily(type), first});
    }
  }
  for (const LayoutBlock& b : layout->blocks) {
    if (!std::all_of(b.inUse.begin(), b.inUse.end(), [&](const LineIs& c) {
          return c.line < 0 || (ValueOf(lines, c.line) == c.value) == c.equal;
        }))
      continue;
    const AddressFamily family = b.familyLine < 0 ? b.family : ValueOf(lines, b.familyLine) == 0 ? F::kBit : F::kWord;
    const int first = b.repeats >= 0 && On(lines, b.repeatFlag) ? b.repeats : b.first;
    used.push_back({category + std::string(b.categorySuffix), b.label, first, family, b.first});
  }
  // Kinds with the common touch block give its first line; a negative value means there is none.
  // The numeric input has no touchFirst and lists its control and notify bits among its own blocks
  // instead, so they are not added twice.
  if (const int t = layout->touchFirst; t >= 0) {
    const std::string advanced = category + std::string(kAdvanced);
    if (On(lines, t)) used.push_back({advanced, "控制位地址", t + kTouchControlBlock, F::kBit, t + kTouchControlBlock});
    if (On(lines, t + kTouchNotifyFlag))
      used.push_back({advanced, "通知位地址", t + kTouchNotifyBlock, F::kBit, t + kTouchNotifyBlock});
  }
  if (layout->visibility && On(lines, kVisibilityFlag))
    used.push_back({category + "-显现页面-", "控制位地址", kVisibilityBlock, F::kBit, kVisibilityBlock});
  return used;
}

std::vector<int> ShownItems(int32_t kind, std::span<const std::string> lines) {
  std::vector<int> shown;
  const PartLayout* layout = FindPartLayout(kind);
  if (!layout || !layout->items) return shown;
  const ItemFlags& items = *layout->items;
  const int count = std::clamp(ValueOf(lines, items.countLine), 0, items.maxItems);
  for (int i = 0; i < count; ++i)
    if (On(lines, items.first + i)) shown.push_back(i);
  return shown;
}

// Lists the address blocks that take part in a multiple copy, each with its number in the order.
// The first lines repeat those in the layout table instead of being read from it, so a block that
// moves there has to be moved here too.
std::vector<MultiCopyBlock> MultiCopyBlocks(int32_t kind, std::span<const std::string> lines) {
  // A second address follows the first with the same copy number: bit button (while line 66
  // is on), numeric and ASCII input (ASCII while line 45 is on), the multi-state button's
  // monitor address unless line 530 says it is the write address.
  auto pair = [&](int first, int second, bool withSecond) {
    std::vector<MultiCopyBlock> blocks{{first, 0, false}};
    if (withSecond) blocks.push_back({second, 1, true});
    return blocks;
  };
  switch (kind) {
    case 1: return pair(68, 73, On(lines, 66));
    case 6: return pair(531, 525, !On(lines, 530));
    case 12: return pair(19, 25, true);
    case 13: return pair(34, 39, On(lines, 45));
    case 2: return {{52, 0, false}};
    case 7: return {{17, 0, false}};
    case 14: return {{20, 0, false}};
    case 15: case 27: return {{525, 0, false}};
    case 16: case 17: case 79: case 82: return {{16, 0, false}};
    case 19: return {{18, 0, false}};
    case 23: case 24: return {{13, 0, false}};
    case 26: return {{15, 0, false}};
    case 28: return {{12, 0, false}};
    // The graphs' three addresses are numbered 0, 1 and 2 in the order of their layout blocks:
    // read trigger, read address, clear trigger. None is marked as sharing the first one's number,
    // unlike the second block of a pair.
    case 30: case 31: return {{45, 0, false}, {50, 1, false}, {62, 2, false}};
    case 81:
      if (On(lines, 2)) return {{4, 0, false}};
      return {};
    default: return {};
  }
}

}  // namespace kv::parts
