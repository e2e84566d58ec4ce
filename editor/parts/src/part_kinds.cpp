// The table of part kinds.
#include "parts/part_kinds.h"

#include <algorithm>
#include <iterator>

namespace kv::parts {
namespace {

using F = AddressFamily;
using G = RecordGroup;

// Code order; FindPartKind searches it by code.
constexpr PartKindInfo kKinds[] = {
    {1, "位按钮", "BB", 100, true, F::kBit, 1, G::kBitButtonAndLamp},
    {2, "字按钮", "WB", 80, true, F::kWord, 1, G::kWordScreenFunctionButtons},
    {3, "画面按钮", "SB", 70, true, F::kNone, 0, G::kWordScreenFunctionButtons},  // no PLC address
    {4, "功能按钮", "FB", 70, true, F::kNone, 0, G::kWordScreenFunctionButtons},
    {5, "刻度", "", 20, true, F::kNone, 0, G::kScaleMeterBarTank},
    {6, "多态按钮", "MS", 570, true, F::kWord, 2, G::kMultiStateButton},
    {7, "消息显示", "MD", 670, true, F::kWord, 1, G::kMessageDisplay},
    {12, "数值输入与显示", "NE", 80, true, F::kWord, 2, G::kNumericAndAscii},
    {13, "ASC字输入与显示", "AI", 70, true, F::kWord, 2, G::kNumericAndAscii},
    {14, "位指示灯", "BL", 80, true, F::kBit, 1, G::kBitButtonAndLamp},
    {15, "多态指示灯", "ML", 550, true, F::kWord, 1, G::kMultiStateLamp},
    {16, "数值显示", "ND", 70, true, F::kWord, 1, G::kNumericAndAscii},
    {17, "ASC字显示", "AS", 50, true, F::kWord, 1, G::kNumericAndAscii},
    {19, "仪表", "M0", 60, true, F::kWord, 1, G::kScaleMeterBarTank},
    {20, "时间显示", "TD", 30, true, F::kNone, 0, G::kTimeDateWeekday},
    {21, "日期显示", "DD", 30, true, F::kNone, 0, G::kTimeDateWeekday},
    {22, "星期显示", "DW", 80, true, F::kNone, 0, G::kTimeDateWeekday},
    {23, "动态圆", "DC", 40, true, F::kWord, 1, G::kDynamicShapesAndFlow},
    {24, "动态矩阵", "DR", 40, true, F::kWord, 1, G::kDynamicShapesAndFlow},
    {25, "GIF显示器", "GD", 20, true, F::kNone, 0, G::kGifAndPictureDisplay},
    {26, "图片显示", "DP", 260, true, F::kBit, 1, G::kGifAndPictureDisplay},
    {27, "图形移动", "MO", 550, true, F::kWord, 1, G::kGraphicMove},
    {28, "柱状图", "BG", 77, true, F::kWord, 1, G::kScaleMeterBarTank},
    {29, "罐体图", "GT", 77, true, F::kWord, 1, G::kScaleMeterBarTank},
    // The XY curve and the trend graph: bit, word, and bit with the next number.
    {30, "XY曲线", "LC", 100, true, F::kNone, 3, G::kGraphs},
    {31, "趋势图", "LC", 100, true, F::kBit, 3, G::kGraphs},
    {32, "报警控件", "AD", 50, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    {33, "报警条", "AB", 30, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    {34, "历史报警对话框", "HAD", 50, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    // The drawn shapes: their lists are made by the drawing tools.
    {50, "矩形", "", 20, false, F::kNone, 0, G::kNone},
    {51, "直线", "", 20, false, F::kNone, 0, G::kNone},
    {52, "连接线", "", 20, false, F::kNone, 0, G::kNone},
    {53, "圆/椭圆", "", 20, false, F::kNone, 0, G::kNone},
    {54, "多边形", "", 20, false, F::kNone, 0, G::kNone},
    {55, "曲线", "", 20, false, F::kNone, 0, G::kNone},
    {56, "静态文本", "", 30, true, F::kNone, 0, G::kTextPictureTableTimer},
    {57, "静态图片", "SP", 20, true, F::kNone, 0, G::kTextPictureTableTimer},
    {58, "表格", "", 30, true, F::kNone, 0, G::kTextPictureTableTimer},
    {59, "自由直线", "", 20, false, F::kNone, 0, G::kNone},
    {60, "平直连接线", "", 20, false, F::kNone, 0, G::kNone},
    {61, "曲线连接线", "", 20, false, F::kNone, 0, G::kNone},
    {77, "历史数据显示器", "HI", 100, true, F::kNone, 0, G::kAlarmsAndHistoryDisplay},
    {78, "多功能键", "MF", 170, true, F::kNone, 0, G::kMultiFunctionKey},
    {79, "流动块", "", 60, true, F::kBit, 1, G::kDynamicShapesAndFlow},
    {80, "历史趋势图", "HT", 110, true, F::kNone, 0, G::kGraphs},
    {81, "定时器", "", 40, true, F::kNone, 0, G::kTextPictureTableTimer},
    {82, "滑块模拟量开关", "SD", 60, true, F::kWord, 1, G::kScaleMeterBarTank},
};

static_assert(std::is_sorted(std::begin(kKinds), std::end(kKinds),
                             [](const PartKindInfo& a, const PartKindInfo& b) { return a.code < b.code; }));

}  // namespace

const PartKindInfo* PartKindList::begin() const { return std::begin(kKinds); }
const PartKindInfo* PartKindList::end() const { return std::end(kKinds); }

const PartKindInfo* FindPartKind(int32_t code) {
  auto it = std::lower_bound(std::begin(kKinds), std::end(kKinds), code,
                             [](const PartKindInfo& k, int32_t c) { return k.code < c; });
  return it != std::end(kKinds) && it->code == code ? it : nullptr;
}

int PropertyLineCount(int32_t code) {
  const PartKindInfo* k = FindPartKind(code);
  return k ? k->lines : kOutsideKindLines;
}

std::string PartHelpTopic(int32_t code) { return "part-" + std::to_string(code); }

std::string_view PartKindName(int32_t code) {
  const PartKindInfo* k = FindPartKind(code);
  return k ? k->name : kOutsideKindName;
}

AddressFamily DefaultAddressFamily(int32_t code) {
  const PartKindInfo* k = FindPartKind(code);
  return k ? k->family : AddressFamily::kNone;
}

}  // namespace kv::parts
