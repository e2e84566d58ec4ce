// The numeric input's general page.
#include "pages/numbers/datainput.h"

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "pages/numbers/datainputhigepage.h"
#include "pages/numbers/numeric_types.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CDatainput;

namespace {

// Ties together the write address, the monitored address and the digit layout of a numeric input,
// on top of the look handled by the base class. A new data type resets the display type and passes
// on to the digit ranges, the preview and the second page's limits and scaling. While the
// same-address box is ticked, the monitor edit follows the write edit as it changes, and the
// monitor slot is copied when an address is entered and again before storing. On apply, the second
// page's values are checked before the addresses, and StoreLines then fills the lines, adding the
// keypad title that the line table leaves out.
constexpr PageLine kLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kMember, I::kFore},
    {11, LineForm::kMember, I::kText},
    {12, LineForm::kMember, I::kBorder},
    {13, LineForm::kChoice, I::kIdPattern},
    {14, LineForm::kMember, I::kBack},
    {15, LineForm::kChoice, I::kIdDataType},
    {16, LineForm::kChoice, I::kIdDisplayType},
    {17, LineForm::kMember, I::kCarried},
    {18, LineForm::kMember, I::kFontPixels},
    {19, LineForm::kAddress, I::kIdWriteAddress, I::kWriteSlot},
    {24, LineForm::kFlag, I::kIdSameAddress},
    {25, LineForm::kAddress, I::kIdMonitorAddress, I::kMonitorSlot},
    {30, LineForm::kChoice, I::kIdFontSize},
    {31, LineForm::kText, I::kIdTotal},
    {32, LineForm::kText, I::kIdDecimals},
    {33, LineForm::kMember, I::kAlignment},
    {34, LineForm::kTextMember, I::kDigitsText},
    {68, LineForm::kMember, I::kLeading},
    {69, LineForm::kChoice, I::kIdFontKind},
    {70, LineForm::kFlag, I::kIdUseMacro},
    {71, LineForm::kChoice, I::kIdMacro, -1, I::kIdUseMacro},
    {72, LineForm::kFlag, I::kIdPassword},
    {74, LineForm::kZero, 0, 6},
};

constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, I::kIdWriteAddress, I::kWriteSlot, "写入地址"},
    {PageCheck::Kind::kWordAddress, 0, I::kIdMonitorAddress, I::kMonitorSlot, "监视地址"},
};

constexpr AddressField kAddresses[] = {
    {I::kIdWriteAddress, I::kIdWriteKeypad, I::kWriteSlot, kAddressWord},
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressWord},
};

// The macro label and list start hidden; ShowMacroList, called from OnInitDialog and on each click
// of the box, settles whether they appear. Total and decimals take digits only, so the handlers
// can read them as integers.
ui::DialogTemplate Template() {
  return {123,
          "一般",
          241,
          286,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 6, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {155, 6, 60, 12}, "", cs::kHidden | cs::kReadOnly},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, I::kIdForeColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, I::kIdBackColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "文本色："},
           {ControlKind::ColorPicker, I::kIdTextColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColor, {162, 74, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 92, 35, 10}, "样  式："},
           {ControlKind::ComboBox, I::kIdPattern, {162, 90, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 104, 45, 10}, "键盘标题："},
           {ControlKind::Edit, I::kIdTitle, {52, 102, 90, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 120, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, I::kIdDataType, {52, 118, 70, 100}, ""},
           {ControlKind::Static, I::kIdDisplayTypeLabel, {125, 120, 41, 10}, "显示类别："},
           {ControlKind::ComboBox, I::kIdDisplayType, {166, 118, 74, 60}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 136, 45, 10}, "写入地址："},
           {ControlKind::Edit, I::kIdWriteAddress, {52, 134, 90, 12}, ""},
           {ControlKind::Button, I::kIdWriteKeypad, {145, 132, 16, 16}, "..."},
           {ControlKind::CheckBox, I::kIdSameAddress, {7, 150, 120, 10}, "监视地址与写入地址相同"},
           {ControlKind::Static, I::kIdMonitorLabel, {7, 166, 45, 10}, "监视地址："},
           {ControlKind::Edit, I::kIdMonitorAddress, {52, 164, 90, 12}, ""},
           {ControlKind::Button, I::kIdMonitorKeypad, {145, 162, 16, 16}, "..."},
           {ControlKind::CheckBox, I::kIdPassword, {170, 150, 60, 10}, "密码输入"},
           {ControlKind::Static, ui::kIdStatic, {7, 182, 45, 10}, "字    体："},
           {ControlKind::ComboBox, I::kIdFontKind, {52, 180, 60, 40}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 182, 45, 10}, "字体大小："},
           {ControlKind::ComboBox, I::kIdFontSize, {170, 180, 64, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 198, 45, 10}, "总 位 数："},
           {ControlKind::Edit, I::kIdTotal, {52, 196, 40, 12}, "", cs::kNumber},
           {ControlKind::Static, I::kIdDecimalsLabel, {125, 198, 45, 10}, "小数位数："},
           {ControlKind::Edit, I::kIdDecimals, {170, 196, 40, 12}, "", cs::kNumber},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 212, 110, 40}, "排列"},
           {ControlKind::Radio, I::kIdAlignLeft, {14, 222, 30, 10}, "居左", cs::kGroup},
           {ControlKind::Radio, I::kIdAlignCenter, {14, 231, 30, 10}, "居中"},
           {ControlKind::Radio, I::kIdAlignRight, {14, 240, 30, 10}, "居右"},
           {ControlKind::GroupBox, ui::kIdStatic, {124, 212, 110, 40}, "调整"},
           {ControlKind::Radio, I::kIdNoLeadingZeros, {131, 222, 60, 10}, "前头去零", cs::kGroup},
           {ControlKind::Radio, I::kIdLeadingZeros, {131, 231, 60, 10}, "零领头"},
           {ControlKind::Radio, I::kIdLeadingSpaces, {131, 240, 60, 10}, "空格领头"},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 254, 227, 28}, "宏指令"},
           {ControlKind::CheckBox, I::kIdUseMacro, {14, 266, 60, 10}, "使用宏指令"},
           {ControlKind::Static, I::kIdMacroLabel, {80, 266, 50, 10}, "宏指令名称：", cs::kHidden},
           {ControlKind::ComboBox, I::kIdMacro, {130, 264, 100, 80}, "", cs::kHidden}}};
}

// The total digits' spin range and whether decimals are offered, by data and display type.
struct DigitRule {
  int total;
  bool decimals;
};

// The totals are the digits of the largest value in each notation. For 16 bits that is 65535 (5),
// FFFF (4) or 177777 (6); for 32 bits 4294967295 (10), FFFFFFFF (8) or 37777777777 (11). Display
// type 1 is thus hexadecimal and 2 octal, both without decimals, and any other value falls back to
// decimal. Other data types ignore the display type.
DigitRule RuleOf(int type, int shown) {
  if (type == kNumericU16) return shown == 1 ? DigitRule{4, false} : shown == 2 ? DigitRule{6, false} : DigitRule{5, true};
  if (type == kNumericU32) return shown == 1 ? DigitRule{8, false} : shown == 2 ? DigitRule{11, false} : DigitRule{10, true};
  return {MaxDisplayDigits(type), true};
}

// The monitor slot takes the write slot's address (not its text).
void MonitorTheWriteAddress() { CopyAddressFields(I::kWriteSlot, I::kMonitorSlot); }

}  // namespace

CDatainput::CDatainput(parts::PartPropertyImage& image)
    : NumericLookPage(Template(), image, kLines, kChecks, kAddresses, {'9', kPreviewTop, kPreviewLeft, "数值显示与输入"}) {
  OnNotify(kIdWriteAddress, ui::Notify::Changed, [this] { OnWriteAddressChange(); });
  OnCommand(kIdSameAddress, [this] { OnSameAddress(); });
  OnCommand(kIdUseMacro, [this] { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); });
}

bool CDatainput::OnInitDialog() {
  FillMacroList(kIdUseMacro, kIdMacro);
  // The macro list is filled first so that its items exist when the lines are loaded. Without a
  // part on the preview the page stops here, and SetReady isn't reached.
  if (!LoadNumericPage(15, 69)) return true;
  const std::string& title = Image()[73];
  SetItemText(kIdTitle, title == "0" ? std::string(kDefaultTitle) : gbk::ToUtf8(title));
  const int type = LineNumber(15);
  const bool decimals = type != kNumericBcd16 && type != kNumericBcd32 && (!HasDisplayTypes(type) || LineNumber(16) == 0);
  EnableDecimals(decimals);
  // Applies the loaded tick as a click would: the monitor controls are either enabled, or disabled
  // and given the write address.
  OnSameAddress();
  ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel);
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(71));
  SetReady();
  return true;
}

// Serves the click, the opening of the page and a newly entered write address. Unticking leaves
// the monitor edit and slot as they are, so the write address copied earlier stays as a starting
// point to edit.
void CDatainput::OnSameAddress() {
  const bool same = ItemCheck(kIdSameAddress) != 0;
  for (int id : {int(kIdMonitorLabel), int(kIdMonitorAddress), int(kIdMonitorKeypad)}) EnableItem(id, !same);
  if (!same) {
    FocusAndSelect(kIdMonitorAddress);
    return;
  }
  SetItemText(kIdMonitorAddress, ItemText(kIdWriteAddress));
  // The text alone isn't enough: the address proper is held in the slot, and that is what gets
  // stored.
  MonitorTheWriteAddress();
}

// Copies the text only. The slot is brought up to date in OnAddressEntered and, at the latest, in
// StoreLines.
void CDatainput::OnWriteAddressChange() {
  if (ItemCheck(kIdSameAddress) != 0) SetItemText(kIdMonitorAddress, ItemText(kIdWriteAddress));
}

// An entry for the monitor address needs nothing more, hence the early return. When `entered` is
// false only the text is mirrored and the monitor slot isn't touched.
void CDatainput::OnAddressEntered(const AddressField& field, bool entered) {
  if (field.slot != kWriteSlot) return;
  if (entered) OnSameAddress();
  OnWriteAddressChange();
}

// Does nothing while the page is outside a sheet or the sheet has no second page of the expected
// type, so handlers can call it without checking first.
void CDatainput::RefreshAdvancedScaling() {
  ui::PropertySheet* sheet = Sheet();
  if (sheet == nullptr || sheet->PageCount() < 2) return;
  if (auto* advanced = dynamic_cast<ScaleRangePage*>(sheet->Page(1))) advanced->RefreshScaling();
}

void CDatainput::OnDataTypeChange() {
  const int type = ItemSel(kIdDataType);
  EnableItem(kIdDisplayTypeLabel, HasDisplayTypes(type));
  EnableItem(kIdDisplayType, HasDisplayTypes(type));
  EnableDecimals(true);
  // Both are read before the ranges change, so FitDigitsToType judges the digits the user had. A
  // total of 8 taken to a type of 5 digits starts again from 4.
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  const int max = MaxDisplayDigits(type);
  SetDigitRanges(max, max);
  FitDigitsToType(max, total, decimals);
  // Comes after the fit because the preview needs the total that survived it. Decimals are then
  // forced to 0, since BCD is shown without a point.
  if (type == kNumericBcd16 || type == kNumericBcd32) {
    EnableDecimals(false);
    // The total as it stands now: the preview's digits are those that are stored.
    SetPreviewDigits(int(ItemInt(kIdTotal)), 0);
    SetItemText(kIdDecimals, "0");
  }
  TellAdvancedLimits(type);
  FillDisplayTypes(type);
  // Display type 0 is the one that allows decimals, in keeping with the ranges set above for the
  // new type.
  SetItemSel(kIdDisplayType, 0);
  RefreshAdvancedScaling();
}

// Going from decimal to hexadecimal on a 16-bit type lowers the total's range from 5 to 4,
// disables the decimals and sets them to 0. The preview gets 0 decimals as well, so its point
// disappears together with the value.
void CDatainput::OnDisplayTypeChange() {
  const DigitRule rule = RuleOf(ItemSel(kIdDataType), ItemSel(kIdDisplayType));
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  if (rule.decimals) {
    EnableDecimals(true);
    SetDigitRanges(rule.total, rule.total);
    SetPreviewDigits(total, decimals);
    RefreshAdvancedScaling();
    return;
  }
  SetDigitRanges(rule.total, -1);
  EnableDecimals(false);
  SetPreviewDigits(total, 0);
  SetItemText(kIdDecimals, "0");
}

// The value checks also move the accepted gain, offset and limits into the second page's text
// members, so they have to run before any lines are written. Without that page only the addresses
// are checked.
bool CDatainput::CheckAddresses() {
  ui::PropertySheet* sheet = Sheet();
  auto* advanced = sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<ScaleRangePage*>(sheet->Page(1)) : nullptr;
  if (advanced != nullptr && !advanced->CheckValues()) return false;
  return NumericLookPage::CheckAddresses();
}

void CDatainput::StoreLines(parts::PartPropertyImage& lines) const {
  // The monitor address is the write address again, whatever its slot was given since.
  if (ItemCheck(kIdSameAddress) != 0) MonitorTheWriteAddress();
  // The base writes the monitor address from its slot, so the copy above must come first.
  NumericLookPage::StoreLines(lines);
  const std::string title = gbk::FromUtf8(ItemText(kIdTitle));
  lines[73] = title.empty() ? gbk::FromUtf8(kDefaultTitle) : std::string(gbk::CutToBytes(title, kTitleBytes));
}

}  // namespace kv::pages
