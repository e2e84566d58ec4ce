// The history data display's pages.
#include "pages/alarms/history_data_pages.h"

#include "pages/alarms/table_block.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/general_page.h"
#include "parts/property_path.h"
#include "platform/ui/grid.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button.h"
#include "project/tables.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;

namespace {

using H = CHistory_Data_Normal;

// The title row's height and font size by line 15, the data rows' height by line 21.
constexpr int kTitleHeights[] = {20, 28, 37, 44, 52, 60};
// Runs in step with kTitleHeights and the entries of kTableTitleSizes: a stored 2 stands for
// "32字高" and gives font size 32 in a row 37 high.
constexpr int kTitleFonts[] = {16, 24, 32, 40, 48, 56};
// One height for each entry of kTableTextSizes, set by the second number of its text: 16 gives 20,
// 32 gives 37 and 48 gives 52. So "32x16" shares 20 with "16x16".
constexpr int kRowHeights[] = {20, 37, 20, 37, 52, 37, 52};
// The widest a column gets; BuildPreview narrows the columns when together they would exceed the
// screen.
constexpr int kColumnWidth = 80;
constexpr int kMaxFontNames = 1024;
// The end, not included, of the lines that StoreLines resets.
constexpr int kDisplayLines = 100;
constexpr int kFirstItemLine = 25;

constexpr PageLine kDisplayLinesTable[] = {
    {0, LineForm::kText, H::kIdName},       {10, LineForm::kFlag, H::kIdVertical},
    {11, LineForm::kFlag, H::kIdHorizontal}, {15, LineForm::kChoice, H::kIdTitleSize},
    {19, LineForm::kFlag, H::kIdDate},       {20, LineForm::kFlag, H::kIdTime},
    {21, LineForm::kChoice, H::kIdTextSize}, {23, LineForm::kText, H::kIdRows},
};

// The value in fresh is used only while g_editExisting is 0; otherwise the colour comes from the
// stored line.
struct DisplayColour {
  int line;
  int control;
  uint32_t fresh;  // a new part's colour
};
constexpr DisplayColour kDisplayColours[] = {
    {12, H::kIdGridColor, 0x00C000},      {13, H::kIdForeColor, 0xC0C0C0},    {14, H::kIdBorderColor, 0},
    {17, H::kIdTitleBackColor, 0x00FFFF}, {18, H::kIdTitleTextColor, 0},      {22, H::kIdTextColor, 0},
};

// There are no fields for column titles, since BuildPreview supplies the captions. The preview
// frame only marks a place: OnInitDialog lays the drawing control inside it.
ui::DialogTemplate DisplayTemplate() {
  return {480,
          "一般",
          250,
          236,
          {{ControlKind::GroupBox, kIdPreviewFrame, {130, 4, 112, 60}, ""},
           {ControlKind::Edit, H::kIdName, {40, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 4, 118, 56}, "格线"},
           {ControlKind::CheckBox, H::kIdVertical, {14, 16, 40, 10}, "垂直"},
           {ControlKind::CheckBox, H::kIdHorizontal, {60, 16, 40, 10}, "水平"},
           {ControlKind::Static, ui::kIdStatic, {14, 34, 35, 10}, "颜色："},
           {ControlKind::ColorPicker, H::kIdGridColor, {52, 32, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 70, 40, 10}, "前景色："},
           {ControlKind::ColorPicker, H::kIdForeColor, {56, 68, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 70, 40, 10}, "边框色："},
           {ControlKind::ColorPicker, H::kIdBorderColor, {166, 68, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 86, 236, 56}, "标题列"},
           {ControlKind::Static, ui::kIdStatic, {14, 98, 40, 10}, "字体大小："},
           {ControlKind::ComboBox, H::kIdTitleSize, {56, 96, 60, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 98, 40, 10}, "字    体："},
           {ControlKind::ComboBox, H::kIdFont, {166, 96, 70, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 116, 40, 10}, "背 景 色："},
           {ControlKind::ColorPicker, H::kIdTitleBackColor, {56, 114, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 116, 40, 10}, "文字颜色："},
           {ControlKind::ColorPicker, H::kIdTitleTextColor, {166, 114, 44, 14}, ""},
           {ControlKind::CheckBox, H::kIdDate, {14, 130, 50, 10}, "日期显示"},
           {ControlKind::CheckBox, H::kIdTime, {124, 130, 50, 10}, "时间显示"},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 146, 236, 52}, "数据"},
           {ControlKind::Static, ui::kIdStatic, {14, 160, 40, 10}, "字体大小："},
           {ControlKind::ComboBox, H::kIdTextSize, {56, 158, 60, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 160, 40, 10}, "文 本 色："},
           {ControlKind::ColorPicker, H::kIdTextColor, {166, 158, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 180, 40, 10}, "行    数："},
           {ControlKind::Edit, H::kIdRows, {56, 178, 30, 12}, ""}}};
}

// The rows depend on the project's collector, so OnInitDialog makes them and the template holds
// just the empty grid.
ui::DialogTemplate ItemsTemplate() {
  return {481, "数据", 250, 236, {{ControlKind::Grid, CHistory_Data::kIdGrid, {7, 7, 236, 222}, ""}}};
}

// The collector's sampling length, 0 without a collector.
int CollectorItems() {
  // The collector's data counts only when the project has exactly one. The clamp gives the callers
  // a count they can use directly as the bound for channels.
  const project::ProjectTables& t = project::Tables();
  return t.system.collectorCount == 1 ? std::clamp(t.collector.sampleLength, 0, project::kHistoryChannels) : 0;
}

// A stored position outside the table takes the nearest end. With six entries, 9 reads entry 5 and
// -1 reads entry 0, so a bad line cannot read past the array.
int Indexed(const int* table, int size, int index) { return table[std::clamp(index, 0, size - 1)]; }

}  // namespace

// ---- CHistory_Data_Normal -----------------------------------------------------------

CHistory_Data_Normal::CHistory_Data_Normal(parts::PartPropertyImage& image)
    : PartPage(DisplayTemplate(), image, kDisplayLinesTable) {
  preview_ = new vx::VxControl();
  // Added with an empty rectangle, because its place follows from the frame's geometry, which
  // OnInitDialog reads.
  AddCustomControl(kIdPreview, preview_, {});
  AddCustomControl(kIdRowsSpin, new ui::SpinButton(), {87, 178, 10, 12});
}

CHistory_Data_Normal::~CHistory_Data_Normal() = default;

// Prepares the lists and the preview, then takes one of two ways: a new part gets built-in
// defaults, an existing one has its stored lines loaded.
bool CHistory_Data_Normal::OnInitDialog() {
  PartPage::OnInitDialog();
  fonts_ = FillTableFonts(*this, kIdFont, kMaxFontNames);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdRowsSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdRows));
    spin->SetRange(0, 20);
  }
  ResetPreview(*preview_);
  // Leaves 5 free at the sides and the bottom and 10 at the top, where the group box has its edge
  // and caption. The raise that follows keeps the frame from covering the drawing.
  if (QWidget* frame = Item(kIdPreviewFrame)) preview_->setGeometry(frame->geometry().adjusted(5, 10, -5, -5));
  preview_->raise();
  for (const char* size : kTableTitleSizes) AddItemString(kIdTitleSize, size);
  for (const char* size : kTableTextSizes) AddItemString(kIdTextSize, size);
  // The index in FontNameList, or -1 when the font is missing. It is used below as a position in
  // the combo box, so both must keep the same order.
  const int simSun = [&] {
    for (int i = 0; i < fonts_; ++i)
      if (FontNameList[size_t(i)] == "宋体") return i;
    return -1;
  }();
  if (g_editExisting == 0) {
    for (int box : {kIdVertical, kIdHorizontal, kIdDate, kIdTime}) CheckItem(box, 1);
    SetItemText(kIdRows, "5");
    // The font list starts at its first entry as a fallback; 宋体 replaces that choice below when it
    // was found.
    for (int list : {kIdTitleSize, kIdFont, kIdTextSize}) SetItemSel(list, 0);
    for (const DisplayColour& c : kDisplayColours) SetItemColor(c.control, draw::Color(c.fresh));
    if (simSun >= 0) SetItemSel(kIdFont, simSun);
    // The name is the one value a new part takes from the image.
    SetItemText(kIdName, gbk::ToUtf8(Image()[0]));
    return true;
  }
  LoadLines();
  for (const DisplayColour& c : kDisplayColours) SetItemColor(c.control, draw::Color(uint32_t(LineNumber(c.line))));
  SelectTableFont(*this, kIdFont, fonts_, Image()[16]);
  return true;
}

// BuildPreview turns the row field's line into a number of rectangles, so its text is checked
// before anything else.
bool CHistory_Data_Normal::CheckAddresses() {
  return CheckTableRows(*this, kIdRows) && PartPage::CheckAddresses();
}

void CHistory_Data_Normal::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  for (const DisplayColour& c : kDisplayColours)
    lines[size_t(c.line)] = std::to_string(int32_t(uint32_t(ItemColor(c.control)) & 0xFFFFFF));
  if (ItemSel(kIdFont) >= 0) lines[16] = gbk::FromUtf8(ItemString(kIdFont, ItemSel(kIdFont)));
  const int items = CollectorItems();
  // Stored with the part so that the data page can tell later how many flags were saved, even if
  // the collector has changed since.
  lines[24] = std::to_string(items);
  // The item lines follow from the data page; the rest of the list is not used.
  for (int i = kFirstItemLine; i < kDisplayLines; ++i) lines[size_t(i)] = "0";
}

void CHistory_Data_Normal::BuildPreview(parts::PartPropertyImage& lines) {
  auto value = [&](int line) { return LineValue(lines[size_t(line)]); };
  const int titleHeight = Indexed(kTitleHeights, 6, value(15)), titleFont = Indexed(kTitleFonts, 6, value(15));
  const int rowHeight = Indexed(kRowHeights, 7, value(21));
  const bool vertical = value(10) == 1, horizontal = value(11) == 1, date = value(19) == 1, time = value(20) == 1;
  const int32_t grid = value(12), fore = value(13), titleBack = value(17), titleText = value(18);
  // One caption per column, from left to right: date, time, then the chosen items. The texts are
  // kept in GBK, like the channel names, and converted once when they are drawn.
  std::vector<std::string> captions;
  if (date) captions.push_back(gbk::FromUtf8("日期"));
  if (time) captions.push_back(gbk::FromUtf8("时间"));
  const project::HistoryCollector& collector = project::Tables().collector;
  const int items = CollectorItems();
  for (int k = 0; k < items; ++k)
    if (value(kFirstItemLine + k) == 1) captions.push_back(collector.channels[size_t(k)].channelName);
  const int columns = int(captions.size());
  lines[57] = std::to_string(columns);
  int width = kColumnWidth;
  if (g_pSmView != nullptr && columns > 0) {
    // The active sheet's index picks the entry in the screen table. An index outside the table
    // gives width 0, which leaves the columns at full width.
    const int32_t screen = g_pSmView->Canvas().ActiveSheetIndex();
    const int32_t screenWidth = screen >= 0 && screen < project::kScreenTableEntries
                                    ? project::Tables().screens[size_t(screen)].width
                                    : 0;
    // On a screen 800 wide, 12 columns would need 80 * 12 = 960, so each gets 800 / 12 = 66 and
    // the table becomes 66 * 12 = 792 wide.
    if (screenWidth > 0 && screenWidth < kColumnWidth * columns) width = screenWidth / columns;
  }
  const int total = width * columns;
  const int rows = std::max(0, value(23));
  // Starts from an empty preview, so that a second apply does not draw over the first table.
  // Document and sheet are fetched only after the reset.
  ResetPreview(*preview_);
  vx::VxDocument* doc = preview_->Document();
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (doc == nullptr || sheet == nullptr) return;
  // Draws one bar across the full table width and returns null when no unit could be created,
  // which the title's caller tests before naming it.
  auto rect = [&](int top, int height, int32_t back) {
    vx::VxUnit* r = vx::VxCreateUnit(*doc, sheet, u"rect", 0, top, total, height);
    if (r == nullptr) return r;
    parts::SetPropertyByPath(*r, "BackColor", back);
    parts::SetPropertyByPath(*r, "LineColor", grid);
    if (!horizontal) parts::SetPropertyByPath(*r, "LineType", int32_t{0});
    return r;
  };
  if (vx::VxUnit* title = rect(0, titleHeight, titleBack)) title->SetName(u"Title");
  // The rows stack below the title. With a title of 28 and rows of 37, row 2 starts at 28 + 2 * 37
  // = 102.
  for (int i = 0; i < rows; ++i) rect(titleHeight + i * rowHeight, rowHeight, fore);
  const std::u16string fontName = gbk::ToUtf16(lines[16]);
  for (int j = 0; j < columns; ++j) {
    vx::VxUnit* text = vx::VxCreateUnit(*doc, sheet, u"text", j * width, 0, width, titleHeight);
    if (text == nullptr) continue;
    text->SetName(u"Caption" + gbk::ToUtf16(std::to_string(j)));
    parts::SetPropertyByPath(*text, "FontColor", titleText);
    parts::SetPropertyByPath(*text, "TextAlign", int32_t{5});
    parts::SetPropertyByPath(*text, "Pattern", int32_t{0});
    parts::SetPropertyByPath(*text, "FontName", fontName);
    // Without horizontal grid lines the caption's outline takes the title's background colour, so
    // that it does not stand out as a box.
    if (!horizontal) parts::SetPropertyByPath(*text, "LineColor", titleBack);
    parts::SetPropertyByPath(*text, "Text", gbk::ToUtf16(captions[size_t(j)]));
    parts::SetPropertyByPath(*text, "FontSize", int32_t(titleFont));
  }
  // Each line stands at the left edge of its column and reaches from the top of the title to the
  // bottom of the last row.
  if (vertical)
    for (int j = 0; j < columns; ++j)
      if (vx::VxUnit* line = vx::VxCreateUnit(*doc, sheet, u"line", j * width, 0, 0, rows * rowHeight + titleHeight))
        parts::SetPropertyByPath(*line, "LineColor", grid);
}

// Gathers the lines, redraws the table from them and hands the result to the view as a single
// part. The order matters, since BuildPreview reads what ApplySheetLines has stored.
bool CHistory_Data_Normal::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  if (sheet == nullptr || !ApplySheetLines(*sheet, Image())) return false;
  BuildPreview(Image());
  vx::VxSheet* previewSheet = preview_->ActiveSheet();
  if (previewSheet != nullptr && previewSheet->UnitCount() > 0 && g_pSmView != nullptr) {
    // The old selection is dropped and every unit selected, so that the merge takes in the whole
    // table.
    previewSheet->ClearSelection();
    for (int i = 0; i < previewSheet->UnitCount(); ++i) previewSheet->Select(previewSheet->UnitAt(i));
    if (vx::VxUnit* table = vx::VxMergeElement(*preview_->Document(), previewSheet)) {
      table->SetName(gbk::ToUtf16(Image()[0]));
      table->put_Id(77);
      g_pSmView->HandBackPart(*table);
    }
  }
  return CPropPageBase::OnApply();
}

// ---- CHistory_Data ------------------------------------------------------------------

CHistory_Data::CHistory_Data(parts::PartPropertyImage& image) : PartPage(ItemsTemplate(), image, {}) {}

// Builds one grid row with a check box for each collector item. Row 0 is the header, hence items +
// 1 rows, and item k stands in row k.
bool CHistory_Data::OnInitDialog() {
  PartPage::OnInitDialog();
  auto* grid = ItemAs<ui::Grid>(kIdGrid);
  if (grid == nullptr) return true;
  const int items = CollectorItems();
  grid->SetCols(2);
  grid->SetRows(items + 1);
  grid->SetFixedRows(1);
  grid->SetColWidth(0, 2000);
  grid->SetColWidth(1, 900);
  grid->SetTextMatrix(0, 0, "名称");
  grid->SetTextMatrix(0, 1, "显示");
  const project::HistoryCollector& collector = project::Tables().collector;
  // The boxes live in their cells and scroll with the grid.
  for (int k = 1; k <= items; ++k) {
    // Rows count from 1 and channels from 0.
    grid->SetTextMatrix(k, 0, gbk::ToUtf8(collector.channels[size_t(k - 1)].channelName));
    grid->SetRowHeight(k, 350);
    auto* box = new QCheckBox();
    grid->setCellWidget(k, 1, box);
    // The box of item k ends up at index k - 1, an order that ItemBox and StoreLines rely on.
    boxes_.push_back(box);
  }
  const int stored = g_editExisting == 1 ? std::clamp(LineNumber(24), 0, items) : items;
  for (int k = 1; k <= stored; ++k) boxes_[size_t(k - 1)]->setChecked(g_editExisting == 0 || LineNumber(24 + k) == 1);
  return true;
}

// Takes the item's number from 1, as the grid rows do, and returns null outside the range, so
// callers must test the result.
QCheckBox* CHistory_Data::ItemBox(int k) const { return k >= 1 && k <= Items() ? boxes_[size_t(k - 1)] : nullptr; }

// Writes only the items that have a box. The lines beyond them keep the "0" that the general page
// put there.
void CHistory_Data::StoreLines(parts::PartPropertyImage& lines) const {
  for (int k = 1; k <= Items(); ++k) lines[size_t(24 + k)] = boxes_[size_t(k - 1)]->isChecked() ? "1" : "0";
}

}  // namespace kv::pages
