// The tables and rules of part insertion and editing.
#include "view/part_editing.h"

#include <array>
#include <cmath>

namespace kv {

vx::VxUnit* g_currentUnit = nullptr;
int32_t g_currentKind = 0;
int g_editExisting = 0;
int g_drawingToolActive = 0;
int g_propertiesFromMenu = 0;

namespace {

constexpr InsertCommand kInsertCommands[] = {
    {53042, 1},  {53043, 2},  {53044, 3},  {53045, 4},  {53046, 14}, {53047, 15}, {53048, 6},  {53049, 16},
    {53050, 12}, {53051, 17}, {53052, 13}, {53053, 28}, {53054, 20}, {53055, 21}, {53056, 22}, {53059, 25},
    {53060, 31}, {53061, 30}, {53062, 23}, {53063, 24}, {53064, 32}, {53066, 34}, {53067, 27}, {53068, 19},
    {53070, 7},  {53071, 78}, {53072, 79}, {15010, 56}, {15011, 58}, {15012, 5},  {53076, 82},
};

constexpr ShapeTool kShapeTools[] = {
    {50, 15007, u"Rect", 0, "RC", true, false},  {51, 15001, u"Line", 0, "LI", false, true},
    {52, 15002, u"Line", 1, "PL", false, true},  {53, 15008, u"Circle", 0, "CI", true, true},
    {54, 15009, u"Line", 2, "PG", true, false},  {55, 15003, u"Line", 3, "LB", false, false},
    {59, 15004, u"line", 4, "LK", false, false}, {60, 15005, u"line", 7, "LJ", false, false},
    {61, 15006, u"line", 8, "LH", false, false},
};

// Pages shared by many kinds.
constexpr SheetPage kVisibility{kVisibilityPageDialog, "显现"};
constexpr SheetPage kMark{435, "标示"};
constexpr SheetPage kMarkWord{233, "标示"};
constexpr SheetPage kHigh{323, "高级"};
constexpr SheetPage kStateText{254, "文字"};
constexpr SheetPage kStatePicture{258, "图片"};
constexpr SheetPage kGraphPen{242, "笔"};
constexpr SheetPage kAlarmControl{329, "一般"};
constexpr SheetPage kRange{126, "范围"};
constexpr SheetPage kHistogram{125, "一般"};
constexpr SheetPage kLineShape{356, "直线"};

template <size_t N>
using Pages = std::array<SheetPage, N>;

constexpr Pages<4> k1{{{118, "一般"}, kMark, kHigh, kVisibility}};
constexpr Pages<4> k2{{{121, "一般"}, kMarkWord, kHigh, kVisibility}};
constexpr Pages<4> k3{{{122, "一般"}, kMarkWord, kHigh, kVisibility}};
constexpr Pages<4> k4{{{244, "一般"}, kMarkWord, kHigh, kVisibility}};
constexpr Pages<1> k5{{{206, "刻度"}}};
constexpr Pages<5> k6{{{478, "一般"}, kStateText, kStatePicture, {479, "高级"}, kVisibility}};
constexpr Pages<3> k7{{{266, "一般"}, {268, "文字"}, kVisibility}};
constexpr Pages<3> k12{{{123, "一般"}, {124, "高级"}, kVisibility}};
constexpr Pages<3> k13{{{445, "一般"}, kHigh, kVisibility}};
constexpr Pages<3> k14{{{232, "一般"}, kMark, kVisibility}};
constexpr Pages<4> k15{{{255, "一般"}, kStateText, kStatePicture, kVisibility}};
constexpr Pages<3> k16{{{440, "一般"}, {110, "高级"}, kVisibility}};
constexpr Pages<2> k17{{{320, "一般"}, kVisibility}};
constexpr Pages<3> k19{{{261, "一般"}, {262, "刻度"}, kVisibility}};
constexpr Pages<1> k20{{{441, "时间显示"}}};
constexpr Pages<1> k21{{{442, "日期显示"}}};
constexpr Pages<2> k22{{{237, "一般"}, {236, "文字"}}};
constexpr Pages<2> k23{{{251, "一般"}, kVisibility}};
constexpr Pages<2> k24{{{250, "一般"}, kVisibility}};
constexpr Pages<3> k25{{{239, "一般"}, {297, "高级"}, kVisibility}};
constexpr Pages<3> k26{{{449, "一般"}, {451, "图片"}, kVisibility}};
constexpr Pages<4> k27{{{263, "一般"}, kStateText, kStatePicture, kVisibility}};
constexpr Pages<3> k28{{kHistogram, kRange, kVisibility}};
constexpr Pages<4> k30{{{452, "一般"}, kGraphPen, {453, "XY轴"}, kVisibility}};
constexpr Pages<4> k31{{{240, "一般"}, kGraphPen, {243, "XY轴"}, kVisibility}};
constexpr Pages<2> k32{{kAlarmControl, kVisibility}};
constexpr Pages<2> k33{{{459, "一般"}, kVisibility}};
constexpr Pages<1> k50{{{355, "矩形"}}};
constexpr Pages<1> k51{{kLineShape}};
constexpr Pages<1> k52{{{357, "连接线"}}};
constexpr Pages<1> k53{{{358, "圆/椭圆"}}};
constexpr Pages<1> k54{{{359, "多边形"}}};
constexpr Pages<1> k55{{{360, "曲线"}}};
constexpr Pages<1> k56{{{361, "静态文本"}}};
constexpr Pages<1> k57{{{448, "静态图片"}}};
constexpr Pages<1> k58{{{259, "一般"}}};
constexpr Pages<2> k70{{{346, "一般"}, {347, "参数"}}};
constexpr Pages<2> k71{{{431, "系统参数"}, {667, "等级密码"}}};
constexpr Pages<1> k72{{{443, "状态"}}};
constexpr Pages<1> k73{{{444, "时钟"}}};
constexpr Pages<2> k74{{{456, "一般"}, {457, "数据项"}}};
constexpr Pages<1> k75{{{458, "PLC控制"}}};
constexpr Pages<2> k76{{{476, "一般"}, {477, "数据项"}}};
constexpr Pages<3> k77{{{480, "一般"}, {481, "数据"}, kVisibility}};
constexpr Pages<4> k78{{{587, "功能"}, kMarkWord, {591, "高级"}, {592, "显现"}}};
constexpr Pages<2> k79{{{293, "一般"}, kVisibility}};
constexpr Pages<4> k80{{{283, "一般"}, {280, "笔"}, {281, "XY轴"}, kVisibility}};
constexpr Pages<1> k81{{{614, "定时器"}}};
constexpr Pages<2> k82{{{635, "一般"}, {636, "刻度"}}};

constexpr PartSheet kPartSheets[] = {
    {1, "位按钮", k1, AfterOk::kNone},
    {2, "字按钮", k2, AfterOk::kNone},
    {3, "画面按钮", k3, AfterOk::kNone},
    {4, "功能按钮", k4, AfterOk::kNone},
    {5, "刻度", k5, AfterOk::kNone},
    {6, "多态按钮", k6, AfterOk::kNone},
    {7, "消息显示", k7, AfterOk::kNone},
    {12, "数值输入与显示", k12, AfterOk::kNone},
    {13, "ASC输入与显示", k13, AfterOk::kNone},
    {14, "位指示灯", k14, AfterOk::kNone},
    {15, "多状态指示灯", k15, AfterOk::kNone},
    {16, "数值显示", k16, AfterOk::kNone},
    {17, "ASC显示", k17, AfterOk::kNone},
    {19, "仪表", k19, AfterOk::kNone},
    {20, "时间显示", k20, AfterOk::kNone},
    {21, "日期显示", k21, AfterOk::kNone},
    {22, "星期显示", k22, AfterOk::kNone},
    {23, "动态圆", k23, AfterOk::kNone},
    {24, "动态矩形", k24, AfterOk::kNone},
    {25, "GIF显示器", k25, AfterOk::kNone},
    {26, "图片显示器", k26, AfterOk::kNone},
    {27, "图形移动", k27, AfterOk::kNone},
    {28, "柱状图", k28, AfterOk::kNone},
    {29, "罐体图", k28, AfterOk::kNone},
    {30, "XY曲线图", k30, AfterOk::kXYCurveLook},
    {31, "趋势图", k31, AfterOk::kTrendGraphLook},
    {32, "报警显示器", k32, AfterOk::kAlarmTableLook},
    {33, "报警条", k33, AfterOk::kNone},
    {34, "历史报警显示器", k32, AfterOk::kAlarmTableLook},
    {50, "矩形", k50, AfterOk::kShapeStyle},
    {51, "直线", k51, AfterOk::kLineStyle},
    {52, "连接线", k52, AfterOk::kLineStyle},
    {53, "圆/椭圆", k53, AfterOk::kShapeStyle},
    {54, "多边形", k54, AfterOk::kShapeStyle},
    {55, "曲线", k55, AfterOk::kLineStyle},
    {56, "静态文本", k56, AfterOk::kStaticText},
    {57, "静态图片", k57, AfterOk::kNone},
    {58, "表格", k58, AfterOk::kNone},
    {59, "自由直线", k51, AfterOk::kLineStyle},
    {60, "平直连接线", k51, AfterOk::kLineStyle},
    {61, "曲线连接线", k51, AfterOk::kLineStyle},
    {70, "通信口属性", k70, AfterOk::kNone},
    {71, "触摸屏一般设置", k71, AfterOk::kNone},
    {72, "状态", k72, AfterOk::kNone},
    {73, "时钟设置", k73, AfterOk::kNone},
    {74, "配方", k74, AfterOk::kNone},
    {75, "PLC控制", k75, AfterOk::kNone},
    {76, "历史数据记录器", k76, AfterOk::kNone},
    {77, "历史数据显示器", k77, AfterOk::kReplaceFromBuffer},
    {78, "多功能键", k78, AfterOk::kReplaceFromBuffer},
    {79, "流动块", k79, AfterOk::kNone},
    {80, "历史趋势图", k80, AfterOk::kHistoryTrendLook},
    {81, "定时器", k81, AfterOk::kNone},
    {82, "滑块模拟量开关", k82, AfterOk::kNone},
};

// The project tree's sheets: the same pages under the titles of the settings sheet.
constexpr PartSheet kSettingsSheets[] = {
    {74, "配方", k74, AfterOk::kNone},
    {76, "历史数据", k76, AfterOk::kNone},
    {81, "定时器", k81, AfterOk::kNone},
};

constexpr int kFontSizes[] = {7, 8, 9, 10, 12, 14, 16, 19, 20, 21, 24, 29, 32, 35, 48, 56, 64, 80, 96, 112, 128};

}  // namespace

std::span<const InsertCommand> InsertCommands() { return kInsertCommands; }
std::span<const ShapeTool> ShapeTools() { return kShapeTools; }

const ShapeTool* FindShapeTool(int32_t kind) {
  for (const ShapeTool& t : kShapeTools)
    if (t.kind == kind) return &t;
  return nullptr;
}

bool IsNoPartUnit(int32_t id) { return id == 100 || id == 2000 || id <= 0 || id == 1000 || (id >= 3000 && id <= 4999); }

const PartSheet* FindPartSheet(int32_t kind) {
  for (const PartSheet& s : kPartSheets)
    if (s.kind == kind) return &s;
  return nullptr;
}

const PartSheet* FindSettingsSheet(int32_t code) {
  for (const PartSheet& s : kSettingsSheets)
    if (s.kind == code) return &s;
  return nullptr;
}

int FontSizeFromIndex(int index) { return index >= 0 && index <= 20 ? kFontSizes[index] : 24; }

PartBox RotatedPartBox(double x, double y, double ox, double oy, double w, double h, double angle) {
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0) return {x, y, w, h};
  constexpr double kPi = 3.14159265359;
  const double r = a * kPi / 180;
  const double x1 = ox + (x - ox) * std::cos(r) - (y - oy) * std::sin(r);
  const double y1 = oy + (x - ox) * std::sin(r) + (y - oy) * std::cos(r);
  auto rad = [&](double degrees) { return degrees * kPi / 180; };
  PartBox box{x1, y1, w, h};
  if (a <= 90) {
    box.left = x1 - h * std::sin(rad(a));
  } else if (a <= 180) {
    const double q = rad(a - 90);
    box.left = x1 - (w * std::sin(q) + h * std::cos(q));
    box.top = y1 - h * std::sin(q);
  } else if (a <= 270) {
    const double q = rad(a - 180);
    box.left = x1 - w * std::cos(q);
    box.top = y1 - (h * std::cos(q) + w * std::sin(q));
  } else {
    box.top = y1 - w * std::cos(rad(a - 270));
  }
  return box;
}

}  // namespace kv
