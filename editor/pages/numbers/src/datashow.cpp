// The numeric display's general page.
#include "pages/numbers/datashow.h"

#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "pages/numbers/numeric_types.h"
#include "pages/numbers/xp_property_page2.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CDataShow;

namespace {

// Binds the property lines of the number display's first page to its controls, and keeps data
// type, display type and digit counts in step while the user edits. The shared loading and preview
// work is in NumericLookPage; this class supplies the tables and the reactions to a new data or
// display type. A new data type sets the digit limits, refills the display types and passes
// default limits to the sheet's second page. That page also has its values checked before the
// addresses here.
constexpr PageLine kLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kMember, I::kCarried},
    {11, LineForm::kMember, I::kFontPixels},
    {12, LineForm::kTextMember, I::kDigitsText},
    {13, LineForm::kChoice, I::kIdPattern},
    {14, LineForm::kChoice, I::kIdDataType},
    {15, LineForm::kChoice, I::kIdDisplayType},
    {16, LineForm::kAddress, I::kIdMonitorAddress, I::kMonitorSlot},
    {21, LineForm::kChoice, I::kIdFontSize},
    {22, LineForm::kText, I::kIdTotal},
    {23, LineForm::kText, I::kIdDecimals},
    {45, LineForm::kMember, I::kBack},
    {46, LineForm::kMember, I::kBorder},
    {47, LineForm::kMember, I::kFore},
    {48, LineForm::kMember, I::kText},
    {49, LineForm::kMember, I::kAlignment},
    {50, LineForm::kMember, I::kLeading},
    {51, LineForm::kChoice, I::kIdFontKind},
    {52, LineForm::kZero, 0, 18},
};

constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, I::kIdMonitorAddress, I::kMonitorSlot, "监视地址"},
};

// The row at 16, the address check and this keypad field must name the same slot to work on one
// address.
constexpr AddressField kAddresses[] = {
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressWord},
};

// kIdName is hidden but stays in the template because row 0 of kLines puts its text there. The
// spin buttons of the two digit edits are not listed, since LoadNumericPage creates them at run
// time.
ui::DialogTemplate Template() {
  return {440,
          "一般",
          241,
          230,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Edit, I::kIdName, {125, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, I::kIdForeColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, I::kIdBackColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "文本色："},
           {ControlKind::ColorPicker, I::kIdTextColor, {162, 74, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 92, 35, 10}, "样  式："},
           {ControlKind::ComboBox, I::kIdPattern, {162, 90, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 106, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, I::kIdDataType, {52, 104, 70, 100}, ""},
           {ControlKind::Static, I::kIdDisplayTypeLabel, {125, 106, 41, 10}, "显示类别："},
           {ControlKind::ComboBox, I::kIdDisplayType, {166, 104, 74, 60}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 124, 45, 10}, "监视地址："},
           {ControlKind::Edit, I::kIdMonitorAddress, {52, 122, 90, 12}, ""},
           {ControlKind::Button, I::kIdMonitorKeypad, {145, 120, 16, 16}, "..."},
           {ControlKind::Static, ui::kIdStatic, {7, 142, 45, 10}, "字    体："},
           {ControlKind::ComboBox, I::kIdFontKind, {52, 140, 60, 40}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 142, 45, 10}, "字体大小："},
           {ControlKind::ComboBox, I::kIdFontSize, {170, 140, 64, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 160, 45, 10}, "总 位 数："},
           {ControlKind::Edit, I::kIdTotal, {52, 158, 40, 12}, "", cs::kNumber},
           {ControlKind::Static, I::kIdDecimalsLabel, {125, 160, 45, 10}, "小数位数："},
           {ControlKind::Edit, I::kIdDecimals, {170, 158, 40, 12}, "", cs::kNumber},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 176, 110, 46}, "排列"},
           {ControlKind::Radio, I::kIdAlignLeft, {14, 188, 30, 10}, "居左", cs::kGroup},
           {ControlKind::Radio, I::kIdAlignCenter, {14, 199, 30, 10}, "居中"},
           {ControlKind::Radio, I::kIdAlignRight, {14, 210, 30, 10}, "居右"},
           {ControlKind::GroupBox, ui::kIdStatic, {124, 176, 110, 46}, "调整"},
           {ControlKind::Radio, I::kIdNoLeadingZeros, {131, 188, 60, 10}, "前头去零", cs::kGroup},
           {ControlKind::Radio, I::kIdLeadingZeros, {131, 199, 60, 10}, "零领头"},
           {ControlKind::Radio, I::kIdLeadingSpaces, {131, 210, 60, 10}, "空格领头"}}};
}

}  // namespace

// The '8' is the sample digit, so a total of 4 shows as 8888. The two 18s place the part, and the
// text is the title of the message box in CheckTexts.
CDataShow::CDataShow(parts::PartPropertyImage& image)
    : NumericLookPage(Template(), image, kLines, kChecks, kAddresses, {'8', 18, 18, "数值显示"}) {}

// 14 and 51 are the data type and font kind rows of kLines and must follow any renumbering there.
// SetReady comes last so that the digit handlers ignore texts written during loading.
bool CDataShow::OnInitDialog() {
  if (!LoadNumericPage(14, 51)) return true;
  OnDisplayTypeChange();
  SetReady();
  return true;
}

void CDataShow::OnDataTypeChange() {
  const int type = ItemSel(kIdDataType);
  EnableItem(kIdDisplayTypeLabel, HasDisplayTypes(type));
  EnableItem(kIdDisplayType, HasDisplayTypes(type));
  if (HasDisplayTypes(type)) SetItemSel(kIdDisplayType, 0);
  // Read before the edits are rewritten, so FitDigitsToType below judges the counts the user had,
  // even when the BCD branch has cleared the decimals.
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  const int max = MaxDisplayDigits(type);
  const bool bcd = type == kNumericBcd16 || type == kNumericBcd32;
  // A hexadecimal or octal display may have disabled the decimals earlier. They come back here
  // unless the type is BCD, since the display type returns to entry 0, the decimal form.
  EnableDecimals(!bcd);
  if (bcd) {
    SetPreviewDigits(total, 0);
    SetItemText(kIdDecimals, "0");
  }
  SetDigitRanges(max, max);
  FitDigitsToType(max, total, decimals);
  FillDisplayTypes(type);
  TellAdvancedLimits(type);
  // FillDisplayTypes has emptied the list, and the selection with it, so the first entry is chosen
  // again.
  SetItemSel(kIdDisplayType, 0);
}

// Entry 0 keeps the decimals enabled. With 4 digits and 2 decimals, choosing entry 1 (hexadecimal)
// turns the preview from 88.88 into 8888 and writes 0 to the decimals.
void CDataShow::OnDisplayTypeChange() {
  const int shown = ItemSel(kIdDisplayType);
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  EnableDecimals(shown == 0);
  if (WithoutPoint()) {
    SetPreviewDigits(total, 0);
    SetItemText(kIdDecimals, "0");
    return;
  }
  SetPreviewDigits(total, decimals);
}

// The pointer is null when there is no sheet, no second page, or a second page of another class,
// and the check then goes straight to the base. A failed CheckValues ends it before the base check
// runs.
bool CDataShow::CheckAddresses() {
  ui::PropertySheet* sheet = Sheet();
  auto* advanced = sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CXPPropertyPage2*>(sheet->Page(1)) : nullptr;
  if (advanced != nullptr && !advanced->CheckValues()) return false;
  return NumericLookPage::CheckAddresses();
}

}  // namespace kv::pages
