// The alarm tables' general page.
#include "pages/alarms/alarm_control_page.h"

#include "pages/alarms/table_block.h"

#include <QLineEdit>

#include <algorithm>

#include "common/gbk.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CAlarmControl;

namespace {

constexpr PageLine kTableLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kFlag, I::kIdVertical},
    {11, LineForm::kFlag, I::kIdHorizontal},
    {15, LineForm::kChoice, I::kIdTitleSize},
    {19, LineForm::kFlag, I::kIdDate},
    {20, LineForm::kFlag, I::kIdTime},
    {21, LineForm::kChoice, I::kIdTextSize},
    {23, LineForm::kText, I::kIdRows},
    {24, LineForm::kText, I::kIdTimeTitle},
    {25, LineForm::kText, I::kIdDateTitle},
    {26, LineForm::kText, I::kIdMessageTitle},
};

// The colour buttons and their lines. The title row's background is line 17 and its text
// line 18, as the view's look and the default record read them.
struct ColourLine {
  // The index in the stored list, used both for reading in OnInitDialog and for writing in
  // StoreLines.
  int line;
  int control;
};
// These lines are left out of kTableLines, because a colour needs its own conversion on the way in
// and out. A new colour belongs here only.
constexpr ColourLine kTableColours[] = {
    {12, I::kIdGridColor},      {13, I::kIdForeColor},       {14, I::kIdBorderColor},
    {17, I::kIdTitleBackColor}, {18, I::kIdTitleTextColor},  {22, I::kIdTextColor},
};

// The number 329 is the one RegisterAlarmPages binds to this page. The reverse-order radio comes
// first, in line with the range from kIdReverseOrder to kIdTimeOrder that the CheckRadioButton
// calls name.
ui::DialogTemplate TableTemplate() {
  return {329,
          "一般",
          250,
          236,
          {{ControlKind::Static, ui::kIdStatic, {7, 6, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {40, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 4, 110, 56}, "格线"},
           {ControlKind::CheckBox, I::kIdVertical, {14, 16, 40, 10}, "垂直"},
           {ControlKind::CheckBox, I::kIdHorizontal, {60, 16, 40, 10}, "水平"},
           {ControlKind::Static, ui::kIdStatic, {14, 34, 35, 10}, "颜色："},
           {ControlKind::ColorPicker, I::kIdGridColor, {52, 32, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 10, 40, 10}, "前景色："},
           {ControlKind::ColorPicker, I::kIdForeColor, {170, 8, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 30, 40, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColor, {170, 28, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 64, 236, 74}, "标题列"},
           {ControlKind::Static, ui::kIdStatic, {14, 78, 40, 10}, "字体大小："},
           {ControlKind::ComboBox, I::kIdTitleSize, {56, 76, 60, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 78, 40, 10}, "字    体："},
           {ControlKind::ComboBox, I::kIdFont, {166, 76, 70, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 96, 40, 10}, "文字颜色："},
           {ControlKind::ColorPicker, I::kIdTitleTextColor, {56, 94, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 96, 40, 10}, "背 景 色："},
           {ControlKind::ColorPicker, I::kIdTitleBackColor, {166, 94, 44, 14}, ""},
           {ControlKind::CheckBox, I::kIdDate, {14, 116, 50, 10}, "日期显示"},
           {ControlKind::Edit, I::kIdDateTitle, {66, 114, 50, 12}, ""},
           {ControlKind::CheckBox, I::kIdTime, {124, 116, 50, 10}, "时间显示"},
           {ControlKind::Edit, I::kIdTimeTitle, {176, 114, 50, 12}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 142, 236, 52}, "文本"},
           {ControlKind::Static, ui::kIdStatic, {14, 156, 40, 10}, "字体大小："},
           {ControlKind::ComboBox, I::kIdTextSize, {56, 154, 60, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 156, 40, 10}, "文 本 色："},
           {ControlKind::ColorPicker, I::kIdTextColor, {166, 154, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 176, 40, 10}, "行    数："},
           {ControlKind::Edit, I::kIdRows, {56, 174, 30, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {124, 176, 30, 10}, "消息:"},
           {ControlKind::Edit, I::kIdMessageTitle, {156, 174, 70, 12}, ""},
           {ControlKind::Radio, I::kIdReverseOrder, {14, 202, 100, 10}, "按时间倒序显示", cs::kGroup},
           {ControlKind::Radio, I::kIdTimeOrder, {124, 202, 100, 10}, "按时间顺序显示"}}};
}

}  // namespace

CAlarmControl::CAlarmControl(parts::PartPropertyImage& image) : PartPage(TableTemplate(), image, kTableLines) {
  // Stands at x 87, just right of the row field, which ends at 56 + 30 = 86.
  AddCustomControl(kIdRowsSpin, new ui::SpinButton(), {87, 174, 10, 12});
  OnCommand(kIdDate, [this] { ShowTitles(); });
  OnCommand(kIdTime, [this] { ShowTitles(); });
  // Checking one radio through the range clears the other, so StoreLines needs to look at only one
  // of them.
  OnCommand(kIdReverseOrder, [this] { CheckRadioButton(kIdReverseOrder, kIdTimeOrder, kIdReverseOrder); });
  OnCommand(kIdTimeOrder, [this] { CheckRadioButton(kIdReverseOrder, kIdTimeOrder, kIdTimeOrder); });
}

bool CAlarmControl::OnInitDialog() {
  // The size lists must be full before LoadLines, since a kChoice line holds a position in its
  // list.
  for (const char* size : kTableTitleSizes) AddItemString(kIdTitleSize, size);
  for (const char* size : kTableTextSizes) AddItemString(kIdTextSize, size);
  // The count is kept because SelectTableFont needs it to search the list and to find its fallback
  // entry.
  const int fonts = FillTableFonts(*this, kIdFont, kFontEntries);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdRowsSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdRows));
    spin->SetRange(0, 20);
  }
  PartPage::OnInitDialog();
  LoadLines();
  // A colour is stored as a decimal number, so "255" becomes 0x0000FF.
  for (const ColourLine& c : kTableColours) SetItemColor(c.control, draw::Color(uint32_t(LineNumber(c.line))));
  SelectTableFont(*this, kIdFont, fonts, Image()[16]);
  // A title of "0" shows its default while its column is shown.
  if (Image()[24] == "0") SetItemText(kIdTimeTitle, LineNumber(20) == 1 ? "时间" : "");
  if (Image()[25] == "0") SetItemText(kIdDateTitle, LineNumber(19) == 1 ? "日期" : "");
  if (Image()[26] == "0") SetItemText(kIdMessageTitle, "消息");
  // Only "0" means reverse order. Any other text, an empty line included, selects time order, and
  // StoreLines then writes it as "1".
  CheckRadioButton(kIdReverseOrder, kIdTimeOrder, Image()[27] == "0" ? kIdReverseOrder : kIdTimeOrder);
  // LoadLines has set the two column boxes by now, so the visibility of the title fields can
  // follow them.
  ShowTitles();
  return true;
}

// Ties each title field to its column's box. Hiding does not touch the text, so checking the box
// again brings back what was typed.
void CAlarmControl::ShowTitles() {
  ShowItem(kIdDateTitle, ItemCheck(kIdDate) != 0);
  ShowItem(kIdTimeTitle, ItemCheck(kIdTime) != 0);
}

// The base class writes the lines of kTableLines; the rest of the method adds those that the table
// leaves out.
void CAlarmControl::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  // The mask keeps the low 24 bits, so 0xFF00FFFF is stored as 0x00FFFF, that is "65535", and the
  // signed number cannot turn negative.
  for (const ColourLine& c : kTableColours)
    lines[size_t(c.line)] = std::to_string(int32_t(uint32_t(ItemColor(c.control)) & 0xFFFFFF));
  // Without a font list the stored face stays.
  if (ItemSel(kIdFont) >= 0) lines[16] = gbk::FromUtf8(ItemString(kIdFont, ItemSel(kIdFont)));
  // The counterpart of the test in OnInitDialog: "0" for reverse order, "1" for time order.
  lines[27] = ItemCheck(kIdReverseOrder) != 0 ? "0" : "1";
}

// The row count goes first. When it is refused, the base check does not run, so the focus stays in
// the row field.
bool CAlarmControl::CheckAddresses() {
  return CheckTableRows(*this, kIdRows) && PartPage::CheckAddresses();
}

// A missing sheet counts as a failure, because the lines are gathered through it. The base class's
// OnApply runs only after the image has been updated.
bool CAlarmControl::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  if (sheet == nullptr || !ApplySheetLines(*sheet, Image())) return false;
  return CPropPageBase::OnApply();
}

}  // namespace kv::pages
