// The history trend graph's pages.
#include "pages/alarms/history_trend_pages.h"

#include <QComboBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/general_page.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button.h"
#include "project/tables.h"
#include "view/sm_view.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;

namespace {

using T = CPageHisTrend;
using X = CPageHisTrendXY;

struct TrendColour {
  int line;
  int control;
};

// ---- 283 "一般" ---------------------------------------------------------------------

constexpr PageLine kTrendLines[] = {
    {0, LineForm::kText, T::kIdName},
    {78, LineForm::kChoice, T::kIdCollector},
    {80, LineForm::kZero, 0, 30},
};
constexpr TrendColour kTrendColours[] = {{75, T::kIdBorderColor}, {76, T::kIdBackColor}, {77, T::kIdPlotColor}};

ui::DialogTemplate TrendTemplate() {
  return {283,
          "一般",
          250,
          150,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Edit, T::kIdName, {130, 4, 60, 12}, "", cs::kHidden},
           {ControlKind::Static, ui::kIdStatic, {130, 22, 50, 10}, "边框色："},
           {ControlKind::ColorPicker, T::kIdBorderColor, {185, 20, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {130, 42, 50, 10}, "背景色："},
           {ControlKind::ColorPicker, T::kIdBackColor, {185, 40, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {130, 62, 50, 10}, "底        色："},
           {ControlKind::ColorPicker, T::kIdPlotColor, {185, 60, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 106, 55, 10}, "数 据 收 集："},
           {ControlKind::ComboBox, T::kIdCollector, {64, 104, 100, 80}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 126, 55, 10}, "曲 线 总 数："},
           {ControlKind::ComboBox, T::kIdPenCount, {64, 124, 40, 120}, ""}}};
}

// ---- 280 "笔" -----------------------------------------------------------------------

constexpr int kPenLines = 5;  // per pen from 10 + 5k: source, minimum, maximum, style, colour

PageLine PenLine(int pen, int field, LineForm form, int control) { return {10 + kPenLines * pen + field, form, control}; }

const std::array<PageLine, 4 * CPageHisTrendPen::kPens>& PenLines() {
  static const auto lines = [] {
    std::array<PageLine, 4 * CPageHisTrendPen::kPens> l{};
    for (int k = 0; k < CPageHisTrendPen::kPens; ++k) {
      const CPageHisTrendPen::PenIds& p = CPageHisTrendPen::kPenIds[k];
      l[size_t(4 * k)] = PenLine(k, 0, LineForm::kChoice, p.source);
      l[size_t(4 * k + 1)] = PenLine(k, 1, LineForm::kText, p.minimum);
      l[size_t(4 * k + 2)] = PenLine(k, 2, LineForm::kText, p.maximum);
      l[size_t(4 * k + 3)] = PenLine(k, 3, LineForm::kChoice, p.style);
    }
    return l;
  }();
  return lines;
}

// Lays the pens out in two columns, filled row by row. Pen 5 is in the right column of the third
// row, at x = 7 + 122 = 129 and y = 4 + 2 * 58 = 120, under the title "曲线 #6".
ui::DialogTemplate PenTemplate() {
  ui::DialogTemplate t{280, "笔", 250, 236, {}};
  for (int k = 0; k < CPageHisTrendPen::kPens; ++k) {
    const CPageHisTrendPen::PenIds& p = CPageHisTrendPen::kPenIds[k];
    const int x = 7 + (k % 2) * 122, y = 4 + (k / 2) * 58;
    t.controls.push_back({ControlKind::GroupBox, p.group, {x, y, 118, 56}, "曲线 #" + std::to_string(k + 1)});
    t.controls.push_back({ControlKind::Static, ui::kIdStatic, {x + 4, y + 12, 40, 10}, "数据来源："});
    t.controls.push_back({ControlKind::ComboBox, p.source, {x + 46, y + 10, 68, 80}, ""});
    t.controls.push_back({ControlKind::Static, ui::kIdStatic, {x + 4, y + 26, 28, 10}, "最小值："});
    t.controls.push_back({ControlKind::Edit, p.minimum, {x + 32, y + 24, 26, 12}, ""});
    t.controls.push_back({ControlKind::Static, ui::kIdStatic, {x + 60, y + 26, 28, 10}, "最大值："});
    t.controls.push_back({ControlKind::Edit, p.maximum, {x + 88, y + 24, 26, 12}, ""});
    t.controls.push_back({ControlKind::Static, ui::kIdStatic, {x + 4, y + 40, 28, 10}, "线样式："});
    t.controls.push_back({ControlKind::ComboBox, p.style, {x + 32, y + 38, 36, 80}, ""});
    t.controls.push_back({ControlKind::Static, ui::kIdStatic, {x + 70, y + 40, 20, 10}, "颜  色："});
    t.controls.push_back({ControlKind::ColorPicker, p.colour, {x + 90, y + 38, 24, 14}, ""});
  }
  return t;
}

// ---- 281 "XY轴" ---------------------------------------------------------------------

constexpr PageLine kAxisLines[] = {
    {50, LineForm::kFlag, X::kIdTimeScale},   {51, LineForm::kFlag, X::kIdTimeGrid},
    {54, LineForm::kText, X::kIdTimeMain},    {55, LineForm::kText, X::kIdTimeSub},
    {56, LineForm::kFlag, X::kIdShowTime},    {57, LineForm::kChoice, X::kIdTimeFormat},
    {58, LineForm::kChoice, X::kIdTimeFont},  {59, LineForm::kText, X::kIdHours},
    {60, LineForm::kText, X::kIdMinutes},     {61, LineForm::kText, X::kIdSeconds},
    {62, LineForm::kFlag, X::kIdValueScale},  {63, LineForm::kFlag, X::kIdValueGrid},
    {66, LineForm::kText, X::kIdValueMain},   {67, LineForm::kText, X::kIdValueSub},
    {68, LineForm::kFlag, X::kIdShowLabels},  {69, LineForm::kChoice, X::kIdValueFont},
    {70, LineForm::kText, X::kIdMinimum},     {71, LineForm::kText, X::kIdMaximum},
    {72, LineForm::kText, X::kIdDigits},      {73, LineForm::kText, X::kIdDecimals},
    {74, LineForm::kChoice, X::kIdPosition},
};
// These four lines are the gaps in kAxisLines; LoadColours and StoreColours serve them.
constexpr TrendColour kAxisColours[] = {{52, X::kIdTimeAxisColor},
                                        {53, X::kIdTimeGridColor},
                                        {64, X::kIdValueAxisColor},
                                        {65, X::kIdValueGridColor}};

// The labels of the axis page that the visibility rules show and hide.
enum AxisLabel {
  // The values are control ids of this dialog and must match the labels in AxisTemplate. Some of
  // them, 1337 for one, also occur on the pen page, which is no clash because each page looks up
  // its own controls.
  kTimeAxisColourLabel = 1336, kTimeGridColourLabel = 1337, kTimeMainLabel = 1338, kTimeSubLabel = 1339,
  kTimeFontLabel = 1340, kTimeFormatLabel = 1359, kTimeRangeGroup = 1360, kHoursLabel = 1361,
  kMinutesLabel = 1364, kSecondsLabel = 1314,
  kValueAxisColourLabel = 1345, kValueGridColourLabel = 1346, kValueMainLabel = 1347, kValueSubLabel = 1348,
  kValueFontLabel = 1349, kMinimumLabel = 1350, kMaximumLabel = 1351, kDigitsLabel = 1352,
  kDecimalsLabel = 1353, kPositionLabel = 1312,
};
// The spins and their fields.
struct AxisSpin {
  // The spin's own id, the field it steps, and the range it is given.
  int spin, buddy, low, high;
  ui::DluRect place;
};
// The ranges 3 to 10 and 0 to 3 are repeated in the constructor's Clamp calls, so a change is
// needed in both places. Each spin starts where its field ends: 66 + 30 = 96 on the left, 196 + 30
// = 226 on the right. ShowAxes names these spin ids as plain numbers.
constexpr AxisSpin kAxisSpins[] = {
    {1362, X::kIdTimeMain, 3, 10, {96, 56, 10, 12}},    {1363, X::kIdTimeSub, 0, 3, {96, 72, 10, 12}},
    {1365, X::kIdHours, 0, 23, {96, 146, 10, 12}},      {1373, X::kIdMinutes, 0, 59, {96, 162, 10, 12}},
    {1381, X::kIdSeconds, 0, 59, {96, 178, 10, 12}},    {1366, X::kIdValueMain, 3, 10, {226, 56, 10, 12}},
    {1135, X::kIdValueSub, 0, 3, {226, 72, 10, 12}},    {1367, X::kIdDigits, 1, 10, {226, 178, 10, 12}},
    {1368, X::kIdDecimals, 0, 2, {226, 194, 10, 12}},
};

// The labels that ShowAxes hides have ids of their own. The two outer group boxes can share
// kIdStatic, since nothing hides them.
ui::DialogTemplate AxisTemplate() {
  return {281,
          "XY轴",
          250,
          236,
          {{ControlKind::GroupBox, ui::kIdStatic, {4, 2, 120, 230}, "X轴"},
           {ControlKind::CheckBox, X::kIdTimeScale, {10, 12, 60, 10}, "显示刻度"},
           {ControlKind::CheckBox, X::kIdTimeGrid, {10, 24, 70, 10}, "显示Y轴格线"},
           {ControlKind::Static, kTimeAxisColourLabel, {10, 38, 50, 10}, "轴/刻度颜色："},
           {ControlKind::ColorPicker, X::kIdTimeAxisColor, {66, 36, 40, 12}, ""},
           {ControlKind::Static, kTimeGridColourLabel, {10, 48, 50, 10}, "格 线 颜 色："},
           {ControlKind::ColorPicker, X::kIdTimeGridColor, {66, 46, 40, 12}, ""},
           {ControlKind::Static, kTimeMainLabel, {10, 58, 50, 10}, "主 分 割 数："},
           {ControlKind::Edit, X::kIdTimeMain, {66, 56, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, kTimeSubLabel, {10, 74, 50, 10}, "次 分 割 数："},
           {ControlKind::Edit, X::kIdTimeSub, {66, 72, 30, 12}, "", cs::kNumber},
           {ControlKind::CheckBox, X::kIdShowTime, {10, 90, 60, 10}, "显示时间"},
           {ControlKind::Static, kTimeFormatLabel, {10, 104, 40, 10}, "格    式："},
           {ControlKind::ComboBox, X::kIdTimeFormat, {56, 102, 60, 60}, ""},
           {ControlKind::Static, kTimeFontLabel, {10, 120, 40, 10}, "字    体："},
           {ControlKind::ComboBox, X::kIdTimeFont, {56, 118, 60, 80}, ""},
           {ControlKind::GroupBox, kTimeRangeGroup, {8, 136, 112, 60}, "时间范围"},
           {ControlKind::Static, kHoursLabel, {14, 148, 40, 10}, "小时："},
           {ControlKind::Edit, X::kIdHours, {66, 146, 30, 12}, ""},
           {ControlKind::Static, kMinutesLabel, {14, 164, 40, 10}, "分钟："},
           {ControlKind::Edit, X::kIdMinutes, {66, 162, 30, 12}, ""},
           {ControlKind::Static, kSecondsLabel, {14, 180, 40, 10}, "秒："},
           {ControlKind::Edit, X::kIdSeconds, {66, 178, 30, 12}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {126, 2, 120, 230}, "Y轴"},
           {ControlKind::CheckBox, X::kIdValueScale, {132, 12, 60, 10}, "显示刻度"},
           {ControlKind::CheckBox, X::kIdValueGrid, {132, 24, 70, 10}, "显示X轴格线"},
           {ControlKind::Static, kValueAxisColourLabel, {132, 38, 50, 10}, "轴/刻度颜色："},
           {ControlKind::ColorPicker, X::kIdValueAxisColor, {196, 36, 40, 12}, ""},
           {ControlKind::Static, kValueGridColourLabel, {132, 48, 50, 10}, "格 线 颜 色："},
           {ControlKind::ColorPicker, X::kIdValueGridColor, {196, 46, 40, 12}, ""},
           {ControlKind::Static, kValueMainLabel, {132, 58, 50, 10}, "主 分 割 数："},
           {ControlKind::Edit, X::kIdValueMain, {196, 56, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, kValueSubLabel, {132, 74, 50, 10}, "次 分 割 数："},
           {ControlKind::Edit, X::kIdValueSub, {196, 72, 30, 12}, "", cs::kNumber},
           {ControlKind::CheckBox, X::kIdShowLabels, {132, 90, 70, 10}, "显示刻度标示"},
           {ControlKind::Static, kPositionLabel, {132, 104, 40, 10}, "位    置："},
           {ControlKind::ComboBox, X::kIdPosition, {176, 102, 60, 60}, ""},
           {ControlKind::Static, kValueFontLabel, {132, 120, 40, 10}, "字    体："},
           {ControlKind::ComboBox, X::kIdValueFont, {176, 118, 60, 80}, ""},
           {ControlKind::Static, kMinimumLabel, {132, 148, 50, 10}, "最 小 值："},
           {ControlKind::Edit, X::kIdMinimum, {196, 146, 40, 12}, ""},
           {ControlKind::Static, kMaximumLabel, {132, 164, 50, 10}, "最 大 值："},
           {ControlKind::Edit, X::kIdMaximum, {196, 162, 40, 12}, ""},
           {ControlKind::Static, kDigitsLabel, {132, 180, 50, 10}, "总 位 数："},
           {ControlKind::Edit, X::kIdDigits, {196, 178, 30, 12}, ""},
           {ControlKind::Static, kDecimalsLabel, {132, 196, 50, 10}, "小数位数："},
           {ControlKind::Edit, X::kIdDecimals, {196, 194, 30, 12}, ""}}};
}

// Both font lists are filled from this array and the stored line holds the position, "16" being 2.
// Changing the order would alter the meaning of saved graphs.
constexpr const char* kLabelFonts[] = {"8", "12", "16", "24"};

// Stores each colour as decimal text of its low 24 bits, 0x00FF00 as "65280". The mask keeps the
// top byte out of the file's number.
void StoreColours(const ui::Dialog& page, std::span<const TrendColour> colours, parts::PartPropertyImage& lines) {
  for (const TrendColour& c : colours)
    lines[size_t(c.line)] = std::to_string(int32_t(uint32_t(page.ItemColor(c.control)) & 0xFFFFFF));
}

// Reads back the decimal numbers that StoreColours writes, using the same table of lines and
// controls.
void LoadColours(ui::Dialog& page, std::span<const TrendColour> colours, const parts::PartPropertyImage& lines) {
  for (const TrendColour& c : colours) page.SetItemColor(c.control, draw::Color(uint32_t(LineValue(lines[size_t(c.line)]))));
}

// Finds another page of the sheet by its class, so that pages can work together without holding
// pointers to each other. The result is null without a sheet or when the sheet has no such page,
// and callers must test for it.
template <class Page>
Page* SheetPage(ui::PropertySheet* sheet) {
  if (sheet == nullptr) return nullptr;
  for (int i = 0; i < sheet->PageCount(); ++i)
    if (auto* page = dynamic_cast<Page*>(sheet->Page(i))) return page;
  return nullptr;
}

void Warn(const std::string& text, const char* caption = "Kestrun") {
  Dialogs().MessageBox(text, caption, mb::kOk | mb::kIconExclamation);
}

}  // namespace

// Accepts a digit or a minus sign first, then digits with at most one dot. "-12.5" and "3." pass,
// while an empty text, ".5", "+1", "1e5" and "1.2.3" fail. Both Validate methods call it before
// they convert a limit with strtod.
bool IsSignedDecimalText(std::string_view text) {
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '-')) return false;
  int dots = 0;
  for (char c : text.substr(1)) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots <= 1;
}

// ---- CPageHisTrend ------------------------------------------------------------------

CPageHisTrend::CPageHisTrend(parts::PartPropertyImage& image) : PartPage(TrendTemplate(), image, kTrendLines) {
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {});
  // Keeps the pen page in step while the user picks a count. The list counts from 0, hence the +
  // 1; no selection gives 0, which ShowPens raises to 1.
  OnNotify(kIdPenCount, ui::Notify::SelChange, [this] {
    if (auto* pens = SheetPage<CPageHisTrendPen>(Sheet())) pens->ShowPens(ItemSel(kIdPenCount) + 1);
  });
  // Shows a new background colour in the preview at once, before anything is applied.
  OnCommand(kIdBackColor, [this] {
    if (vx::VxUnit* frame = PreviewFrame()) parts::SetPropertyByPath(*frame, "BackColor", int32_t(ItemColor(kIdBackColor)));
  });
}

CPageHisTrend::~CPageHisTrend() = default;

// The picture is copied before the colours are set, because PreviewFrame finds its frame inside
// that copy. The collector and count lists are filled before LoadLines selects in them.
bool CPageHisTrend::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetPreview(*preview_);
  if (QWidget* frame = Item(kIdPreviewFrame)) preview_->setGeometry(frame->geometry().adjusted(5, 10, -5, -5));
  preview_->raise();
  // The one collector of the project; without one the list stays empty.
  if (project::Tables().system.collectorCount == 1)
    AddItemString(kIdCollector, gbk::ToUtf8(project::Tables().collector.collectorName));
  // The count n stands at position n - 1; the conversions here and in StoreLines depend on that.
  for (int n = 1; n <= CPageHisTrendPen::kPens; ++n) AddItemString(kIdPenCount, std::to_string(n));
  ShowGraphPicture();
  LoadLines();
  LoadColours(*this, kTrendColours, Image());
  // When the stored line selects nothing but a collector exists, that collector is chosen.
  if (ItemSel(kIdCollector) < 0 && ItemCount(kIdCollector) > 0) SetItemSel(kIdCollector, 0);
  SetItemSel(kIdPenCount, std::clamp(LineNumber(79), 1, CPageHisTrendPen::kPens) - 1);
  // There is no frame when the view had no graph to copy, and then the colour is left alone.
  if (vx::VxUnit* frame = PreviewFrame()) parts::SetPropertyByPath(*frame, "BackColor", int32_t(LineNumber(76)));
  preview_->SetRange(0, 0);
  preview_->SetRange(1, 0);
  preview_->SetRange(2, 92);
  preview_->SetRange(3, 74);
  return true;
}

// The graph itself in the preview, fitted into its box with its proportions kept (the first
// outline of the graph library, which the button pages start from, is no picture of a
// graph).
void CPageHisTrend::ShowGraphPicture() {
  // Without a view there is nothing to copy; the preview stays empty and the page can still be
  // used.
  if (g_pSmView == nullptr) return;
  g_pSmView->CopySelectionToPreview(*preview_);
  vx::VxUnit* graph = PreviewPart(*preview_);
  if (graph == nullptr) return;
  // The copy is unlocked before it is moved and resized below.
  Unlock(*graph);
  double width = 0, height = 0;
  graph->get_Width(width);
  graph->get_Height(height);
  // Guards the divisions against a graph without width or height.
  if (width > 0 && height > 0) {
    // The smaller ratio makes both sides fit. In a box of 100 x 80, for example, a graph of 400 x
    // 200 gives min(0.25, 0.4) = 0.25 and is drawn 100 x 50.
    const double scale = std::min(kPreviewWidth / width, kPreviewHeight / height);
    graph->put_Left(kPreviewLeft);
    graph->put_Top(kPreviewTop);
    graph->put_Width(width * scale);
    graph->put_Height(height * scale);
  }
  // Drops any selection left from the copy, so that only the picture shows.
  if (vx::VxSheet* sheet = preview_->ActiveSheet()) sheet->ClearSelection();
}

// The graph's frame, which its background colour (line 76) fills: the sub-unit the look
// builder draws first, under the plot area.
vx::VxUnit* CPageHisTrend::PreviewFrame() const {
  // A dynamic_cast of null yields null, so an empty preview, a part that is no element and an
  // element without units all end in nullptr.
  auto* graph = dynamic_cast<vx::VxElement*>(PreviewPart(*preview_));
  return graph != nullptr && graph->UnitCount() > 0 ? graph->UnitAt(0) : nullptr;
}

// Checks the other pages along with this one. The first refusal ends the chain, so later checks
// neither show a message nor correct a field. A page that the sheet does not hold is passed over.
bool CPageHisTrend::CheckAddresses() {
  ui::PropertySheet* sheet = Sheet();
  if (auto* pens = SheetPage<CPageHisTrendPen>(sheet); pens != nullptr && !pens->Validate()) return false;
  if (auto* axes = SheetPage<CPageHisTrendXY>(sheet); axes != nullptr && !axes->Validate()) return false;
  return PartPage::CheckAddresses();
}

void CPageHisTrend::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  StoreColours(*this, kTrendColours, lines);
  // Turns the position back into a count. Without a selection, max(-1, 0) + 1 stores 1, so the
  // count never becomes 0.
  lines[79] = std::to_string(std::max(ItemSel(kIdPenCount), 0) + 1);
}

// Leaves with false before the base class's OnApply when there is no sheet or the lines were not
// accepted.
bool CPageHisTrend::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  if (sheet == nullptr || !ApplySheetLines(*sheet, Image())) return false;
  return CPropPageBase::OnApply();
}

// ---- CPageHisTrendPen ---------------------------------------------------------------

const CPageHisTrendPen::PenIds CPageHisTrendPen::kPenIds[kPens] = {
    {1310, 1337, 1328, 1329, 1331, 1028}, {1250, 1339, 1330, 1299, 1332, 1065},
    {1292, 1341, 1297, 1298, 1333, 1055}, {1291, 1343, 1031, 1295, 1353, 1067},
    {1320, 1345, 1033, 1294, 1354, 1068}, {1325, 1347, 1035, 1293, 1355, 1069},
    {1288, 1349, 1039, 1040, 1356, 1070}, {1287, 1351, 1043, 1044, 1357, 1029},
};

CPageHisTrendPen::CPageHisTrendPen(parts::PartPropertyImage& image) : PartPage(PenTemplate(), image, PenLines()) {}

// Fills each pen's lists, loads the lines and then repairs what the project no longer supports.
// The sources need their entries before LoadLines selects in them.
bool CPageHisTrendPen::OnInitDialog() {
  PartPage::OnInitDialog();
  const project::ProjectTables& t = project::Tables();
  // With no collector, or more than one, the count is 0 and the source lists stay empty.
  const int items = t.system.collectorCount == 1 ? std::clamp(t.collector.sampleLength, 0, project::kHistoryChannels) : 0;
  for (int k = 0; k < kPens; ++k) {
    const PenIds& p = kPenIds[k];
    FillPenStyleCombo(images_[k], ItemAs<QComboBox>(p.style));
    for (int i = 0; i < items; ++i) AddItemString(p.source, gbk::ToUtf8(t.collector.channels[size_t(i)].channelName));
  }
  LoadLines();
  for (int k = 0; k < kPens; ++k) {
    const PenIds& p = kPenIds[k];
    SetItemColor(p.colour, draw::Color(uint32_t(LineNumber(14 + kPenLines * k))));
    // An item the collector no longer has: its first, or none without items.
    if (ItemSel(p.source) < 0 || ItemSel(p.source) >= items) SetItemSel(p.source, items > 0 ? 0 : -1);
  }
  // Reads the stored count itself, so the result does not depend on whether the general page has
  // already been opened.
  ShowPens(std::clamp(LineNumber(79), 1, kPens));
  return true;
}

// Keeps the count in pens_, which Validate uses as its bound. The clamp leaves at least one pen,
// so the loop starts at the second and never hides the first.
void CPageHisTrendPen::ShowPens(int count) {
  pens_ = std::clamp(count, 1, kPens);
  for (int k = 1; k < kPens; ++k) {
    const PenIds& p = kPenIds[k];
    const bool shown = k < pens_;
    for (int id : {p.group, p.source, p.minimum, p.maximum, p.style, p.colour}) ShowItem(id, shown);
  }
}

// Checks only the pens in use, so leftover text in a hidden pen cannot block the dialog. The form
// of both texts is tested before they are compared as numbers; equal limits pass.
bool CPageHisTrendPen::Validate() {
  for (int k = 0; k < pens_; ++k) {
    const PenIds& p = kPenIds[k];
    const std::string minimum = ItemText(p.minimum), maximum = ItemText(p.maximum);
    char text[64];
    if (!IsSignedDecimalText(minimum) || !IsSignedDecimalText(maximum)) {
      // The number in the message matches the group title: k = 0 is "曲线 #1".
      std::snprintf(text, sizeof text, "曲线%d#，请输入数字!", k + 1);
      Warn(text);
      return false;
    }
    if (std::strtod(maximum.c_str(), nullptr) < std::strtod(minimum.c_str(), nullptr)) {
      std::snprintf(text, sizeof text, "曲线%d#，最大值小于最小值!", k + 1);
      Warn(text);
      return false;
    }
  }
  return true;
}

void CPageHisTrendPen::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  // The colours of all pens are written, hidden ones included, so a later, higher count brings
  // them back.
  for (int k = 0; k < kPens; ++k)
    lines[size_t(14 + kPenLines * k)] = std::to_string(int32_t(uint32_t(ItemColor(kPenIds[k].colour)) & 0xFFFFFF));
}

// ---- CPageHisTrendXY ----------------------------------------------------------------

CPageHisTrendXY::CPageHisTrendXY(parts::PartPropertyImage& image) : PartPage(AxisTemplate(), image, kAxisLines) {
  // One box can affect several groups of controls, so any click works out the visibility of all of
  // them anew.
  for (int box : {kIdTimeScale, kIdTimeGrid, kIdShowTime, kIdValueScale, kIdValueGrid, kIdShowLabels})
    OnCommand(box, [this] { ShowAxes(); });
  OnNotify(kIdTimeMain, ui::Notify::Changed, [this] { Clamp(kIdTimeMain, 3, 10); });
  OnNotify(kIdValueMain, ui::Notify::Changed, [this] { Clamp(kIdValueMain, 3, 10); });
  OnNotify(kIdTimeSub, ui::Notify::Changed, [this] { Clamp(kIdTimeSub, 0, 3); });
  OnNotify(kIdValueSub, ui::Notify::Changed, [this] { Clamp(kIdValueSub, 0, 3); });
  // Digits and decimals limit each other, so they have handlers of their own and do not use Clamp.
  OnNotify(kIdDigits, ui::Notify::Changed, [this] { OnDigits(); });
  OnNotify(kIdDecimals, ui::Notify::Changed, [this] { OnDecimals(); });
}

// Adds the spins and fills the lists, then loads lines and colours. ShowAxes must come after
// LoadLines, because it reads the check boxes.
bool CPageHisTrendXY::OnInitDialog() {
  PartPage::OnInitDialog();
  for (const AxisSpin& s : kAxisSpins) ui::AddSpinButton(*this, s.spin, s.buddy, s.low, s.high, s.place);
  for (const char* format : {"HH:MM", "HH:MM:SS"}) AddItemString(kIdTimeFormat, format);
  for (const char* font : kLabelFonts) {
    AddItemString(kIdTimeFont, font);
    AddItemString(kIdValueFont, font);
  }
  for (const char* side : {"左", "右", "左和右"}) AddItemString(kIdPosition, side);
  LoadLines();
  LoadColours(*this, kAxisColours, Image());
  ShowAxes();
  // Set last, because loading changes the fields one after another. A check halfway through could
  // compare decimals with digits that are not loaded yet, and rewrite a stored value or show a
  // message.
  ready_ = true;
  return true;
}

// Visibility has two levels. An axis counts as shown when its scale or its grid is checked, and
// its labels need their own box checked as well. With the time grid and the time display on but
// the scale off, the label settings show while the axis colour stays hidden.
void CPageHisTrendXY::ShowAxes() {
  const bool timeAxis = ItemCheck(kIdTimeScale) != 0 || ItemCheck(kIdTimeGrid) != 0;
  const bool timeLabels = timeAxis && ItemCheck(kIdShowTime) != 0;
  const bool valueAxis = ItemCheck(kIdValueScale) != 0 || ItemCheck(kIdValueGrid) != 0;
  const bool valueLabels = valueAxis && ItemCheck(kIdShowLabels) != 0;
  // The casts are needed because a braced list must hold a single type, and the labels and the
  // controls come from different declarations.
  for (int id : {int(kTimeAxisColourLabel), int(kIdTimeAxisColor)}) ShowItem(id, ItemCheck(kIdTimeScale) != 0);
  for (int id : {int(kTimeGridColourLabel), int(kIdTimeGridColor)}) ShowItem(id, ItemCheck(kIdTimeGrid) != 0);
  // 1362 and 1363 are the spins of the two division fields in kAxisSpins; they have to vanish
  // together with their fields.
  for (int id : {int(kTimeMainLabel), int(kTimeSubLabel), int(kIdTimeMain), int(kIdTimeSub), 1362, 1363,
                 int(kIdShowTime)})
    ShowItem(id, timeAxis);
  // 1365, 1373 and 1381 are the spins for hours, minutes and seconds.
  for (int id : {int(kTimeFontLabel), int(kTimeFormatLabel), int(kTimeRangeGroup), int(kHoursLabel),
                 int(kMinutesLabel), int(kSecondsLabel), int(kIdTimeFormat), int(kIdTimeFont), int(kIdHours),
                 int(kIdMinutes), int(kIdSeconds), 1365, 1373, 1381})
    ShowItem(id, timeLabels);
  for (int id : {int(kValueAxisColourLabel), int(kIdValueAxisColor)}) ShowItem(id, ItemCheck(kIdValueScale) != 0);
  for (int id : {int(kValueGridColourLabel), int(kIdValueGridColor)}) ShowItem(id, ItemCheck(kIdValueGrid) != 0);
  for (int id : {int(kValueMainLabel), int(kValueSubLabel), int(kIdValueMain), int(kIdValueSub), 1366, 1135,
                 int(kIdShowLabels)})
    ShowItem(id, valueAxis);
  // 1367 and 1368 are the spins for digits and decimals.
  for (int id : {int(kValueFontLabel), int(kMinimumLabel), int(kMaximumLabel), int(kDigitsLabel),
                 int(kDecimalsLabel), int(kIdValueFont), int(kIdMinimum), int(kIdMaximum), int(kIdDigits),
                 int(kIdDecimals), 1367, 1368, int(kPositionLabel), int(kIdPosition)})
    ShowItem(id, valueLabels);
}

// Does nothing until OnInitDialog has finished. After that it passes the text, the range and a
// wrapper of the field to the shared number check.
void CPageHisTrendXY::Clamp(int id, int low, int high) {
  if (!ready_) return;
  DialogEditField field(*this, id);
  ClampNumberEntry(ItemText(id), low, high, &field);
}

// More than 10 digits are cut back with a message. Fewer digits than decimals pull the decimals
// down without one: digits 1 with decimals 2 sets decimals to 1. If that change calls OnDecimals,
// it finds equal numbers and stays silent.
void CPageHisTrendXY::OnDigits() {
  if (!ready_) return;
  const long digits = ItemInt(kIdDigits);
  if (digits > 10) {
    SetItemText(kIdDigits, "10");
    Warn("请输入一个0到10之间的整数");
  } else if (digits < ItemInt(kIdDecimals)) {
    SetItemText(kIdDecimals, std::to_string(digits));
  }
}

// The limit set by the digits is tested first. There the text stays as typed after the warning,
// and Validate lowers it when the page is applied. Otherwise a value outside 0 to 2 is replaced:
// digits 5 with decimals 3 resets decimals to 0.
void CPageHisTrendXY::OnDecimals() {
  if (!ready_) return;
  const long decimals = ItemInt(kIdDecimals), digits = ItemInt(kIdDigits);
  if (digits < decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "请输入一个0到%ld之间的整数", digits);
    Warn(text);
  } else if (decimals < 0 || decimals > 2) {
    SetItemText(kIdDecimals, "0");
    Warn("请输入一个0到2的整数", "错误");
  }
}

// Called from the general page's CheckAddresses. Bad limits are refused with a message, whereas
// digits and decimals are corrected and do not stop the apply.
bool CPageHisTrendXY::Validate() {
  const std::string minimum = ItemText(kIdMinimum), maximum = ItemText(kIdMaximum);
  if (!IsSignedDecimalText(minimum) || !IsSignedDecimalText(maximum)) {
    Warn("XY轴：最大值/最小值请输入数字！");
    return false;
  }
  // Equal limits pass; only a maximum below the minimum is refused.
  if (std::strtod(maximum.c_str(), nullptr) - std::strtod(minimum.c_str(), nullptr) < 0) {
    Warn("XY轴：最大值小于最小值！");
    return false;
  }
  // The old value is kept and put back, so a page that was not ready before the check does not
  // become ready through it.
  const bool was = ready_;
  ready_ = false;  // corrected without a message
  // Digits come first, because decimals are measured against the corrected number: digits 12 with
  // decimals 11 become 10 and 10.
  if (ItemInt(kIdDigits) > 10) SetItemText(kIdDigits, "10");
  if (ItemInt(kIdDecimals) > ItemInt(kIdDigits)) SetItemText(kIdDecimals, std::to_string(ItemInt(kIdDigits)));
  ready_ = was;
  return true;
}

void CPageHisTrendXY::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  StoreColours(*this, kAxisColours, lines);
}

}  // namespace kv::pages
