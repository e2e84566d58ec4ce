// The table of part kinds.
#include "parts/part_kinds.h"

#include <algorithm>
#include <iterator>

#include "common/part_kind_codes.h"

namespace kv::parts {
namespace {

using F = AddressFamily;
using G = RecordGroup;

// Code order; FindPartKind searches it by code.
constexpr PartKindInfo kKinds[] = {
    {part_kind_bit_button, "位按钮", "BB", 100, true, F::kBit, 1, G::kBitButtonAndLamp},
    {part_kind_word_button, "字按钮", "WB", 80, true, F::kWord, 1, G::kWordScreenFunctionButtons},
    {part_kind_screen_button, "画面按钮", "SB", 70, true, F::kNone, 0, G::kWordScreenFunctionButtons},  // no PLC address
    {part_kind_function_button, "功能按钮", "FB", 70, true, F::kNone, 0, G::kWordScreenFunctionButtons},
    {part_kind_scale, "刻度", "", 20, true, F::kNone, 0, G::kScaleMeterBarTank},
    {part_kind_multi_state_button, "多态按钮", "MS", 570, true, F::kWord, 2, G::kMultiStateButton},
    {part_kind_message_display, "消息显示", "MD", 670, true, F::kWord, 1, G::kMessageDisplay},
    {part_kind_numeric_entry, "数值输入与显示", "NE", 80, true, F::kWord, 2, G::kNumericAndAscii},
    {part_kind_ascii_entry, "ASC字输入与显示", "AI", 70, true, F::kWord, 2, G::kNumericAndAscii},
    {part_kind_bit_lamp, "位指示灯", "BL", 80, true, F::kBit, 1, G::kBitButtonAndLamp},
    {part_kind_multi_state_lamp, "多态指示灯", "ML", 550, true, F::kWord, 1, G::kMultiStateLamp},
    {part_kind_numeric_display, "数值显示", "ND", 70, true, F::kWord, 1, G::kNumericAndAscii},
    {part_kind_ascii_display, "ASC字显示", "AS", 50, true, F::kWord, 1, G::kNumericAndAscii},
    {part_kind_meter, "仪表", "M0", 60, true, F::kWord, 1, G::kScaleMeterBarTank},
    {part_kind_time_display, "时间显示", "TD", 30, true, F::kNone, 0, G::kTimeDateWeekday},
    {part_kind_date_display, "日期显示", "DD", 30, true, F::kNone, 0, G::kTimeDateWeekday},
    {part_kind_weekday_display, "星期显示", "DW", 80, true, F::kNone, 0, G::kTimeDateWeekday},
    {part_kind_dynamic_circle, "动态圆", "DC", 40, true, F::kWord, 1, G::kDynamicShapesAndFlow},
    {part_kind_dynamic_rectangle, "动态矩阵", "DR", 40, true, F::kWord, 1, G::kDynamicShapesAndFlow},
    {part_kind_gif_display, "GIF显示器", "GD", 20, true, F::kNone, 0, G::kGifAndPictureDisplay},
    {part_kind_picture_display, "图片显示", "DP", 260, true, F::kBit, 1, G::kGifAndPictureDisplay},
    {part_kind_graphic_move, "图形移动", "MO", 550, true, F::kWord, 1, G::kGraphicMove},
    {part_kind_bar_graph, "柱状图", "BG", 77, true, F::kWord, 1, G::kScaleMeterBarTank},
    {part_kind_tank, "罐体图", "GT", 77, true, F::kWord, 1, G::kScaleMeterBarTank},
    // The XY curve and the trend graph: bit, word, and bit with the next number.
    {part_kind_xy_graph, "XY曲线", "LC", 100, true, F::kNone, 3, G::kGraphs},
    {part_kind_trend_graph, "趋势图", "LC", 100, true, F::kBit, 3, G::kGraphs},
    {part_kind_alarm_control, "报警控件", "AD", 50, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    {part_kind_alarm_bar, "报警条", "AB", 30, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    {part_kind_history_alarms, "历史报警对话框", "HAD", 50, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    // The drawn shapes: their lists are made by the drawing tools.
    {part_kind_rectangle, "矩形", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_line, "直线", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_polyline, "连接线", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_ellipse, "圆/椭圆", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_polygon, "多边形", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_curve, "曲线", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_static_text, "静态文本", "", 30, true, F::kNone, 0, G::kTextPictureTableTimer},
    {part_kind_static_picture, "静态图片", "SP", 20, true, F::kNone, 0, G::kTextPictureTableTimer},
    {part_kind_table, "表格", "", 30, true, F::kNone, 0, G::kTextPictureTableTimer},
    {part_kind_free_line, "自由直线", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_straight_connector, "平直连接线", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_curved_connector, "曲线连接线", "", 20, false, F::kNone, 0, G::kNone},
    {part_kind_history_data, "历史数据显示器", "HI", 100, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    {part_kind_multi_function_key, "多功能键", "MF", 170, true, F::kNone, 0, G::kMultiFunctionKey},
    {part_kind_flow_block, "流动块", "", 60, true, F::kBit, 1, G::kDynamicShapesAndFlow},
    {part_kind_history_trend, "历史趋势图", "HT", 110, true, F::kNone, 0, G::kGraphs},
    {part_kind_timer, "定时器", "", 40, true, F::kNone, 0, G::kTextPictureTableTimer},
    {part_kind_slider, "滑块模拟量开关", "SD", 60, true, F::kWord, 1, G::kScaleMeterBarTank},
};

// Stops the build when a row is out of code order, because FindPartKind searches by halves and
// could miss rows of an unsorted table. Equal neighbours pass this check, so a new row also needs
// a code of its own: of two equal rows the search would return the first.
static_assert(std::is_sorted(std::begin(kKinds), std::end(kKinds),
                             [](const PartKindInfo& a, const PartKindInfo& b) { return a.code < b.code; }));

}  // namespace

// Together with end() this lets a range-for over a PartKindList walk the kinds in code order. The
// pointers go straight into kKinds, which lasts as long as the program, so they may be kept.
const PartKindInfo* PartKindList::begin() const { return std::begin(kKinds); }
const PartKindInfo* PartKindList::end() const { return std::end(kKinds); }

// Finds a row by binary search and returns a pointer into the table, or nullptr for a code without
// a row. The lookups below test for that null and put a fallback in its place.
const PartKindInfo* FindPartKind(int32_t code) {
  auto it = std::lower_bound(std::begin(kKinds), std::end(kKinds), code,
                             [](const PartKindInfo& k, int32_t c) { return k.code < c; });
  // The search stops at the first row whose code is not less than the wanted one, so a code that
  // falls in a gap lands on the next larger kind; the equality test rejects that row. The test
  // against the end comes first because a code above the last row leaves nothing to dereference.
  return it != std::end(kKinds) && it->code == code ? it : nullptr;
}

int PropertyLineCount(int32_t code) {
  const PartKindInfo* k = FindPartKind(code);
  return k ? k->lines : kOutsideKindLines;
}

// Builds the topic from the number alone, without a table lookup: code 7 gives "part-7", and a
// code that has no row gets a topic as well.
std::string PartHelpTopic(int32_t code) { return "part-" + std::to_string(code); }

// The view points at a literal in the table, so it does not expire. The wording is separate from
// the category in the layout table and can differ from it, as for the picture display, so neither
// can stand in for the other.
std::string_view PartKindName(int32_t code) {
  const PartKindInfo* k = FindPartKind(code);
  return k ? k->name : kOutsideKindName;
}

// An unknown code and a kind without a default family both give kNone. Nor does kNone prove that a
// part has no addresses: the XY curve's row has it because its addresses mix bits and words.
AddressFamily DefaultAddressFamily(int32_t code) {
  const PartKindInfo* k = FindPartKind(code);
  return k ? k->family : AddressFamily::kNone;
}

}  // namespace kv::parts
