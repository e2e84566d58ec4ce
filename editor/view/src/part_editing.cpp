// The tables and rules of part insertion and editing.
#include "view/part_editing.h"

#include <array>
#include <cmath>

#include "common/part_kind_codes.h"

namespace kv {

// Holds the lookup tables that tie a part kind to its insert command, drawing tool and property
// sheet, together with the small rules for unit ids, font sizes and rotated boxes. AddPartCommands
// binds the two command tables to InsertPart, which tries the shape tools first and falls back to
// a template when FindShapeTool has no row. The sheet lookups return rows that list dialog pages
// and the step to run after OK. The globals carry the current unit and kind between separate steps
// of the view, so their values must survive from one step to the next.
vx::VxUnit* g_currentUnit = nullptr;
// For a new timer this is set before its sheet runs and read again in PlaceNewPart, where it
// selects the size rule and becomes the unit's id. Changing it in between would place the part as
// another kind.
int32_t g_currentKind = 0;
int g_editExisting = 0;
// BeginShapeTool sets 1 before the engine draws. A cancelled drawing sets it back to 0, and a
// finished one leaves the tool's staysActive flag here as 1 or 0.
int g_drawingToolActive = 0;
int g_propertiesFromMenu = 0;

namespace {

// Command ids must stay distinct from those in kShapeTools, because both tables are bound into one
// command list. History trend (53073) and history data (53069) are absent here since
// AddPartCommands gives them handlers of their own.
constexpr InsertCommand kInsertCommands[] = {
    {53042, part_kind_bit_button},
    {53043, part_kind_word_button},
    {53044, part_kind_screen_button},
    {53045, part_kind_function_button},
    {53046, part_kind_bit_lamp},
    {53047, part_kind_multi_state_lamp},
    {53048, part_kind_multi_state_button},
    {53049, part_kind_numeric_display},
    {53050, part_kind_numeric_entry},
    {53051, part_kind_ascii_display},
    {53052, part_kind_ascii_entry},
    {53053, part_kind_bar_graph},
    {53054, part_kind_time_display},
    {53055, part_kind_date_display},
    {53056, part_kind_weekday_display},
    {53059, part_kind_gif_display},
    {53060, part_kind_trend_graph},
    {53061, part_kind_xy_graph},
    {53062, part_kind_dynamic_circle},
    {53063, part_kind_dynamic_rectangle},
    {53064, part_kind_alarm_control},
    {53066, part_kind_history_alarms},
    {53067, part_kind_graphic_move},
    {53068, part_kind_meter},
    {53070, part_kind_message_display},
    {53071, part_kind_multi_function_key},
    {53072, part_kind_flow_block},
    {15010, part_kind_static_text},
    {15011, part_kind_table},
    {15012, part_kind_scale},
    {53076, part_kind_slider},
};

// The class and number go to NewUnit, and the prefix starts the running name. The first flag marks
// a closed shape and must agree with kPartSheets: closed kinds use kShapeStyle there and the
// others kLineStyle, because the two groups store their style values in different line orders. The
// last flag is staysActive.
constexpr ShapeTool kShapeTools[] = {
    {part_kind_rectangle, 15007, u"Rect", 0, "RC", true, false},
    {part_kind_line, 15001, u"Line", 0, "LI", false, true},
    {part_kind_polyline, 15002, u"Line", 1, "PL", false, true},
    {part_kind_ellipse, 15008, u"Circle", 0, "CI", true, true},
    {part_kind_polygon, 15009, u"Line", 2, "PG", true, false},
    {part_kind_curve, 15003, u"Line", 3, "LB", false, false},
    {part_kind_free_line, 15004, u"line", 4, "LK", false, false},
    {part_kind_straight_connector, 15005, u"line", 7, "LJ", false, false},
    {part_kind_curved_connector, 15006, u"line", 8, "LH", false, false},
};

// Pages shared by many kinds.
constexpr SheetPage kVisibility{kVisibilityPageDialog, "显现"};
constexpr SheetPage kMark{435, "标示"};
// Has the same tab title as kMark but another dialog. The bit button and bit lamp take kMark; the
// word, screen, function and multi function keys take this one.
constexpr SheetPage kMarkWord{233, "标示"};
constexpr SheetPage kHigh{323, "高级"};
constexpr SheetPage kStateText{254, "文字"};
constexpr SheetPage kStatePicture{258, "图片"};
constexpr SheetPage kGraphPen{242, "笔"};
constexpr SheetPage kAlarmControl{329, "一般"};
constexpr SheetPage kRange{126, "范围"};
constexpr SheetPage kHistogram{125, "一般"};
// The straight line, free line and both connectors share this page through k51, so a change to it
// reaches four kinds.
constexpr SheetPage kLineShape{356, "直线"};

// N must equal the number of pages written. Too small a value does not compile, but too large a
// one pads the sheet with empty pages without any error.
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
// Serves both the bar graph and the tank; only the sheet title in kPartSheets differs.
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
// Takes its own dialogs 591 and 592 under the same titles as kHigh and kVisibility, so edits to
// those shared pages do not reach this sheet.
constexpr Pages<4> k78{{{587, "功能"}, kMarkWord, {591, "高级"}, {592, "显现"}}};
constexpr Pages<2> k79{{{293, "一般"}, kVisibility}};
constexpr Pages<4> k80{{{283, "一般"}, {280, "笔"}, {281, "XY轴"}, kVisibility}};
constexpr Pages<1> k81{{{614, "定时器"}}};
constexpr Pages<2> k82{{{635, "一般"}, {636, "刻度"}}};

// Each row gives kind, sheet title, pages and the step after OK. FindPartSheet returns the first
// match, so a second row for a kind would never be reached.
constexpr PartSheet kPartSheets[] = {
    {part_kind_bit_button, "位按钮", k1, AfterOk::kNone},
    {part_kind_word_button, "字按钮", k2, AfterOk::kNone},
    {part_kind_screen_button, "画面按钮", k3, AfterOk::kNone},
    {part_kind_function_button, "功能按钮", k4, AfterOk::kNone},
    {part_kind_scale, "刻度", k5, AfterOk::kNone},
    {part_kind_multi_state_button, "多态按钮", k6, AfterOk::kNone},
    {part_kind_message_display, "消息显示", k7, AfterOk::kNone},
    {part_kind_numeric_entry, "数值输入与显示", k12, AfterOk::kNone},
    {part_kind_ascii_entry, "ASC输入与显示", k13, AfterOk::kNone},
    {part_kind_bit_lamp, "位指示灯", k14, AfterOk::kNone},
    {part_kind_multi_state_lamp, "多状态指示灯", k15, AfterOk::kNone},
    {part_kind_numeric_display, "数值显示", k16, AfterOk::kNone},
    {part_kind_ascii_display, "ASC显示", k17, AfterOk::kNone},
    {part_kind_meter, "仪表", k19, AfterOk::kNone},
    {part_kind_time_display, "时间显示", k20, AfterOk::kNone},
    {part_kind_date_display, "日期显示", k21, AfterOk::kNone},
    {part_kind_weekday_display, "星期显示", k22, AfterOk::kNone},
    {part_kind_dynamic_circle, "动态圆", k23, AfterOk::kNone},
    {part_kind_dynamic_rectangle, "动态矩形", k24, AfterOk::kNone},
    {part_kind_gif_display, "GIF显示器", k25, AfterOk::kNone},
    {part_kind_picture_display, "图片显示器", k26, AfterOk::kNone},
    {part_kind_graphic_move, "图形移动", k27, AfterOk::kNone},
    {part_kind_bar_graph, "柱状图", k28, AfterOk::kNone},
    {part_kind_tank, "罐体图", k28, AfterOk::kNone},
    {part_kind_xy_graph, "XY曲线图", k30, AfterOk::kXYCurveLook},
    {part_kind_trend_graph, "趋势图", k31, AfterOk::kTrendGraphLook},
    {part_kind_alarm_control, "报警显示器", k32, AfterOk::kAlarmTableLook},
    {part_kind_alarm_bar, "报警条", k33, AfterOk::kNone},
    {part_kind_history_alarms, "历史报警显示器", k32, AfterOk::kAlarmTableLook},
    {part_kind_rectangle, "矩形", k50, AfterOk::kShapeStyle},
    {part_kind_line, "直线", k51, AfterOk::kLineStyle},
    {part_kind_polyline, "连接线", k52, AfterOk::kLineStyle},
    {part_kind_ellipse, "圆/椭圆", k53, AfterOk::kShapeStyle},
    {part_kind_polygon, "多边形", k54, AfterOk::kShapeStyle},
    {part_kind_curve, "曲线", k55, AfterOk::kLineStyle},
    {part_kind_static_text, "静态文本", k56, AfterOk::kStaticText},
    {part_kind_static_picture, "静态图片", k57, AfterOk::kNone},
    {part_kind_table, "表格", k58, AfterOk::kNone},
    {part_kind_free_line, "自由直线", k51, AfterOk::kLineStyle},
    {part_kind_straight_connector, "平直连接线", k51, AfterOk::kLineStyle},
    {part_kind_curved_connector, "曲线连接线", k51, AfterOk::kLineStyle},
    {part_kind_link_settings, "通信口属性", k70, AfterOk::kNone},
    {part_kind_panel_settings, "触摸屏一般设置", k71, AfterOk::kNone},
    {part_kind_status_settings, "状态", k72, AfterOk::kNone},
    {part_kind_clock_settings, "时钟设置", k73, AfterOk::kNone},
    {part_kind_recipe, "配方", k74, AfterOk::kNone},
    {part_kind_plc_control, "PLC控制", k75, AfterOk::kNone},
    {part_kind_history_collector, "历史数据记录器", k76, AfterOk::kNone},
    {part_kind_history_data, "历史数据显示器", k77, AfterOk::kReplaceFromBuffer},
    {part_kind_multi_function_key, "多功能键", k78, AfterOk::kReplaceFromBuffer},
    {part_kind_flow_block, "流动块", k79, AfterOk::kNone},
    {part_kind_history_trend, "历史趋势图", k80, AfterOk::kHistoryTrendLook},
    {part_kind_timer, "定时器", k81, AfterOk::kNone},
    {part_kind_slider, "滑块模拟量开关", k82, AfterOk::kNone},
};

// The project tree's sheets: the same pages under the titles of the settings sheet.
constexpr PartSheet kSettingsSheets[] = {
    {part_kind_recipe, "配方", k74, AfterOk::kNone},
    {part_kind_history_collector, "历史数据", k76, AfterOk::kNone},
    {part_kind_timer, "定时器", k81, AfterOk::kNone},
};

// The position is the stored index, so reordering or inserting sizes would change the text of
// existing parts. FontSizeFromIndex has the last index, 20, written into its bounds check.
constexpr int kFontSizes[] = {7, 8, 9, 10, 12, 14, 16, 19, 20, 21, 24, 29, 32, 35, 48, 56, 64, 80, 96, 112, 128};

}  // namespace

std::span<const InsertCommand> InsertCommands() { return kInsertCommands; }
std::span<const ShapeTool> ShapeTools() { return kShapeTools; }

// Null is an ordinary answer: it tells BeginShapeTool that the kind is not drawn, and InsertPart
// then loads a template.
const ShapeTool* FindShapeTool(int32_t kind) {
  for (const ShapeTool& t : kShapeTools)
    if (t.kind == kind) return &t;
  return nullptr;
}

// Both ends of the range count: 3000 and 4999 are no parts, while 2999 and 5000 are. Zero and
// negative ids are no parts either.
bool IsNoPartUnit(int32_t id) { return id == 100 || id == 2000 || id <= 0 || id == 1000 || (id >= 3000 && id <= 4999); }

const PartSheet* FindPartSheet(int32_t kind) {
  for (const PartSheet& s : kPartSheets)
    if (s.kind == kind) return &s;
  return nullptr;
}

// Searches only the three project tree kinds, and returns null for others even when FindPartSheet
// knows them.
const PartSheet* FindSettingsSheet(int32_t code) {
  for (const PartSheet& s : kSettingsSheets)
    if (s.kind == code) return &s;
  return nullptr;
}

// Index 11 gives 29. An index outside 0 to 20 gives 24, the same size as index 10.
int FontSizeFromIndex(int index) { return index >= 0 && index <= 20 ? kFontSizes[index] : 24; }

// Turns the corner (x, y) about (ox, oy), then moves it to the left and top of the rotated
// outline. Width and height come back unrotated. A 40 x 20 box at (0, 0) turned 90 degrees about
// (20, 10) has its corner at (30, -10) and returns left 10, top -10, still 40 x 20.
PartBox RotatedPartBox(double x, double y, double ox, double oy, double w, double h, double angle) {
  // fmod keeps the sign of the angle, so -90 stays -90 here and becomes 270 on the next line.
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  // An unrotated box returns exactly as given, with no rounding from the trigonometry.
  if (a == 0) return {x, y, w, h};
  constexpr double kPi = 3.14159265359;
  const double r = a * kPi / 180;
  const double x1 = ox + (x - ox) * std::cos(r) - (y - oy) * std::sin(r);
  const double y1 = oy + (x - ox) * std::sin(r) + (y - oy) * std::cos(r);
  auto rad = [&](double degrees) { return degrees * kPi / 180; };
  PartBox box{x1, y1, w, h};
  // Each quarter turn has different corners at the far left and top. Up to 90 degrees the turned
  // corner is itself the topmost, so only left moves, by the height's horizontal reach.
  if (a <= 90) {
    box.left = x1 - h * std::sin(rad(a));
  } else if (a <= 180) {
    // Measuring from the start of the quarter keeps sine and cosine non-negative, so the offsets
    // are plain subtractions.
    const double q = rad(a - 90);
    box.left = x1 - (w * std::sin(q) + h * std::cos(q));
    box.top = y1 - h * std::sin(q);
  } else if (a <= 270) {
    const double q = rad(a - 180);
    box.left = x1 - w * std::cos(q);
    box.top = y1 - (h * std::cos(q) + w * std::sin(q));
  } else {
    // In the last quarter the turned corner is already the leftmost, and only the top moves, by
    // the rise of the width.
    box.top = y1 - w * std::cos(rad(a - 270));
  }
  return box;
}

}  // namespace kv
