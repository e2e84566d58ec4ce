// The numeric display's general page.
#include "pages/numbers/datashow.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/frame/dialog_edit_field.h"
#include "editor/shell/frame/style_combos.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/numbers/numeric_types.h"
#include "pages/numbers/xp_property_page2.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CDataShow;

namespace {

constexpr double kTop = 18, kLeft = 18;
constexpr int kNormalSizes[] = {16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128};
constexpr const char* kDigitalSizes[] = {"一号字体", "二号字体", "三号字体"};
constexpr int kDigitalPixels[] = {32, 64, 128};
constexpr const char* kNormalFont = "宋体";
constexpr const char* kDigitalFont = "DigifaceWide";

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

constexpr AddressField kAddresses[] = {
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressWord},
};

// The colour buttons: their member and the preview's property.
constexpr ColourBinding kColours[] = {
    {I::kIdForeColor, I::kFore, "SHAPE0.rc2.frontColor"},
    {I::kIdBackColor, I::kBack, "SHAPE0.rc2.backColor"},
    {I::kIdTextColor, I::kText, "SHAPE0.txt1.fontcolor"},
    {I::kIdBorderColor, I::kBorder, "SHAPE0.rc1.backColor"},
};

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
           {ControlKind::Static, I::kIdDisplayTypeLabel, {125, 106, 45, 10}, "显示类别："},
           {ControlKind::ComboBox, I::kIdDisplayType, {170, 104, 64, 60}, ""},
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

// A text of decimal digits only (empty included: the callers test that first).
bool AllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The first total - decimals characters, ".", the last decimals characters.
std::string WithPoint(const std::string& digits, int total, int decimals) {
  auto take = [&](int n) { return n < 0 ? size_t(0) : std::min(size_t(n), digits.size()); };
  const size_t head = take(total - decimals), tail = take(decimals);
  return digits.substr(0, head) + "." + digits.substr(digits.size() - tail);
}

}  // namespace

CDataShow::CDataShow(parts::PartPropertyImage& image) : GeneralPage(Template(), image, kLines, kChecks, kAddresses) {
  AddCustomControl(kIdTotalSpin, new ui::SpinButton(), {93, 158, 10, 12});
  AddCustomControl(kIdDecimalsSpin, new ui::SpinButton(), {211, 158, 10, 12});
  OnCommand(kIdAppearance, [this] { OnAppearance(); });
  for (const auto& c : kColours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(kIdDataType, ui::Notify::SelChange, [this] { OnDataTypeChange(); });
  OnNotify(kIdDisplayType, ui::Notify::SelChange, [this] { OnDisplayTypeChange(); });
  OnNotify(kIdTotal, ui::Notify::Changed, [this] { OnTotalDigitsChange(); });
  OnNotify(kIdDecimals, ui::Notify::Changed, [this] { OnDecimalDigitsChange(); });
  OnCommand(kIdAlignLeft, [this] { OnAlign(0); });
  OnCommand(kIdAlignCenter, [this] { OnAlign(1); });
  OnCommand(kIdAlignRight, [this] { OnAlign(2); });
  OnCommand(kIdNoLeadingZeros, [this] { SetMember(kLeading, 0); });
  OnCommand(kIdLeadingZeros, [this] { SetMember(kLeading, 1); });
  OnCommand(kIdLeadingSpaces, [this] { SetMember(kLeading, 2); });
  OnNotify(kIdFontSize, ui::Notify::SelChange, [this] { OnFontSizeChange(); });
  OnNotify(kIdFontKind, ui::Notify::SelChange, [this] { OnFontKindChange(); });
  OnNotify(kIdPattern, ui::Notify::SelChange, [this] { OnPatternChange(); });
}

CXPPropertyPage2* CDataShow::Advanced() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CXPPropertyPage2*>(sheet->Page(1)) : nullptr;
}

void CDataShow::SetPath(const char* path, int32_t value) {
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, path, value);
}

void CDataShow::SetPreviewText(const std::string& text) {
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(text));
}

void CDataShow::FillDisplayTypes(int type) {
  ResetItemContent(kIdDisplayType);
  if (const NumericTypeInfo* info = NumericTypeOf(type))
    for (const char* item : info->displayTypes) AddItemString(kIdDisplayType, item);
}

void CDataShow::SetDigitRanges(int high) {
  for (int spin : {kIdTotalSpin, kIdDecimalsSpin})
    if (auto* s = ItemAs<ui::SpinButton>(spin)) s->SetRange(0, high);
}

bool CDataShow::OnInitDialog() {
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  if (auto* s = ItemAs<ui::SpinButton>(kIdTotalSpin)) s->SetBuddy(ItemAs<QLineEdit>(kIdTotal));
  if (auto* s = ItemAs<ui::SpinButton>(kIdDecimalsSpin)) s->SetBuddy(ItemAs<QLineEdit>(kIdDecimals));
  ResetItemContent(kIdDataType);
  for (const char* name : NumericTypeNames()) AddItemString(kIdDataType, name);
  ResetItemContent(kIdFontKind);
  for (const char* kind : {"一般字体", "数码字体"}) AddItemString(kIdFontKind, kind);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  vx::VxUnit& part = *Part();
  part.put_Top(kTop);
  part.put_Left(kLeft);

  parts::PartPropertyImage& image = Image();
  // A font kind other than normal or digital is taken as the normal font.
  if (image[51] != "0" && image[51] != "1") image[51] = "0";
  const int type = LineNumber(14);
  FillDisplayTypes(type);
  SetDigitRanges(MaxDisplayDigits(type));
  ResetItemContent(kIdFontSize);
  if (LineNumber(51) == 1)
    for (const char* size : kDigitalSizes) AddItemString(kIdFontSize, size);
  else
    for (int size : kNormalSizes) AddItemString(kIdFontSize, std::to_string(size));
  LoadLines();
  const bool displayTypes = type == kNumericU16 || type == kNumericU32;
  EnableItem(kIdDisplayTypeLabel, displayTypes);
  EnableItem(kIdDisplayType, displayTypes);
  for (const auto& c : kColours) LoadColour(c);
  const int alignment = Member(kAlignment);
  CheckRadioButton(kIdAlignLeft, kIdAlignRight,
                   alignment == 0 ? kIdAlignLeft : alignment == 2 ? kIdAlignRight : alignment == 1 ? kIdAlignCenter : 0);
  if (alignment >= 0 && alignment <= 2) OnAlign(alignment);
  const int leading = Member(kLeading);
  CheckRadioButton(kIdNoLeadingZeros, kIdLeadingSpaces,
                   leading == 0 ? kIdNoLeadingZeros : leading == 1 ? kIdLeadingZeros : leading == 2 ? kIdLeadingSpaces : 0);
  parts::SetPropertyByPath(part, "SHAPE0.visible", true);
  parts::SetPropertyByPath(part, "SHAPE1.visible", false);
  OnDisplayTypeChange();
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
  ready_ = true;
  return true;
}

void CDataShow::OnAlign(int alignment) {
  SetMember(kAlignment, alignment);
  SetPath("SHAPE0.txt1.TextAlign", alignment == 0 ? 4 : alignment == 2 ? 6 : 5);
}

bool CDataShow::IsTotalDigitsValid(int type, int total) {
  return NumericTypeOf(type) != nullptr && total >= 0 && total <= MaxDisplayDigits(type);
}

void CDataShow::SetPreviewDigits(int total, int decimals) {
  if (total >= 0 && total <= 10) SetTextMember(kDigitsText, std::string(size_t(total), '8'));
  const std::string& digits = TextMember(kDigitsText);
  SetPreviewText(decimals == 0 ? digits : WithPoint(digits, total, decimals));
}

void CDataShow::ResetDigitEdit(int edit) {
  FocusAndSelect(edit);
  SetItemText(edit, "0");
}

void CDataShow::OnDataTypeChange() {
  const int type = ItemSel(kIdDataType);
  const bool displayTypes = type == kNumericU16 || type == kNumericU32;
  EnableItem(kIdDisplayTypeLabel, displayTypes);
  EnableItem(kIdDisplayType, displayTypes);
  if (displayTypes) SetItemSel(kIdDisplayType, 0);
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  const int max = MaxDisplayDigits(type);
  const bool bcd = type == kNumericBcd16 || type == kNumericBcd32;
  for (int id : {kIdDecimalsLabel, kIdDecimals, kIdDecimalsSpin}) EnableItem(id, !bcd);
  if (bcd) {
    SetPreviewDigits(total, 0);
    SetItemText(kIdDecimals, "0");
  }
  SetDigitRanges(max);
  if (max > 0 && max < 10) {
    // Digits the new type cannot show start again from four; decimals beyond it from none.
    if (total > max) SetItemText(kIdTotal, "4");
    if (decimals > max) {
      SetItemText(kIdTotal, "4");
      SetItemText(kIdDecimals, "0");
    }
  }
  FillDisplayTypes(type);
  if (const NumericTypeInfo* info = NumericTypeOf(type); info != nullptr)
    if (CXPPropertyPage2* advanced = Advanced()) advanced->SetDefaultLimits(info->low, info->high);
  SetItemSel(kIdDisplayType, 0);
}

void CDataShow::OnDisplayTypeChange() {
  const int shown = ItemSel(kIdDisplayType), type = ItemSel(kIdDataType);
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  for (int id : {kIdDecimalsLabel, kIdDecimals, kIdDecimalsSpin}) EnableItem(id, shown == 0);
  if ((type == kNumericU16 || type == kNumericU32) && (shown == 1 || shown == 2)) {
    SetPreviewDigits(total, 0);
    SetItemText(kIdDecimals, "0");
    return;
  }
  SetPreviewDigits(total, decimals);
}

void CDataShow::OnTotalDigitsChange() {
  if (!ready_) return;
  const std::string text = ItemText(kIdTotal);
  if (text.empty()) {
    ShowShellMessage("请输入总字数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdTotal);
    return;
  }
  const int total = AllDigits(text) && text.size() <= 3 ? std::stoi(text) : -1;
  if (!IsTotalDigitsValid(ItemSel(kIdDataType), total)) {
    ShowShellMessage("请输入一个正确的总字数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdTotal);
    return;
  }
  const int decimals = int(ItemInt(kIdDecimals));
  if (total < decimals) {
    Dialogs().MessageBox("总位数不能小于小数位数，请重新输入总位数!!", kProgramTitle, mb::kOk);
    FocusAndSelect(kIdTotal);
    return;
  }
  SetPreviewDigits(total, decimals);
}

void CDataShow::OnDecimalDigitsChange() {
  if (!ready_) return;
  const std::string text = ItemText(kIdDecimals);
  if (text.empty()) {
    ShowShellMessage("请输入小数位数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdDecimals);
    return;
  }
  if (!AllDigits(text) || text.size() > 3) {
    ShowShellMessage("请输入一个正确的小数位数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdDecimals);
    return;
  }
  const int decimals = std::stoi(text), total = int(ItemInt(kIdTotal));
  const std::string& digits = TextMember(kDigitsText);
  if (decimals == 0) {
    SetPreviewText(digits);
  } else if (total >= decimals) {
    SetPreviewText(WithPoint(digits, total, decimals));
  } else {
    ShowShellMessage("请在总字数输入一个小于总位数的数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdDecimals);
  }
}

void CDataShow::OnFontSizeChange() {
  if (ItemSel(kIdFontKind) == 1) {
    ApplyDigitalFont();
    return;
  }
  const int index = ItemSel(kIdFontSize);
  SetMember(kFontPixels, index >= 1 && index <= 10 ? kNormalSizes[index] : 16);
  SetPath("SHAPE0.txt1.FontSize", Member(kFontPixels));
}

void CDataShow::ApplyDigitalFont() {
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontname", gbk::ToUtf16(kDigitalFont));
  const int index = std::max(ItemSel(kIdFontSize), 0);
  SetMember(kFontPixels, index <= 2 ? kDigitalPixels[index] : 32);
  SetPath("SHAPE0.txt1.FontSize", Member(kFontPixels));
}

void CDataShow::OnFontKindChange() {
  ResetItemContent(kIdFontSize);
  if (ItemSel(kIdFontKind) == 1) {
    ApplyDigitalFont();
    for (const char* size : kDigitalSizes) AddItemString(kIdFontSize, size);
    // Stored until a size is picked; the preview shows the first size.
    SetMember(kFontPixels, 29);
  } else {
    for (int size : kNormalSizes) AddItemString(kIdFontSize, std::to_string(size));
    if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontname", Utf8ToUtf16(kNormalFont));
    SetPath("SHAPE0.txt1.FontSize", 16);
  }
  SetItemSel(kIdFontSize, 0);
}

void CDataShow::OnPatternChange() {
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdPattern)), 0);
}

void CDataShow::OnAppearance() {
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(this)) return;
  ApplyAppearance();
}

void CDataShow::ApplyAppearance() {
  vx::VxControl& preview = Preview();
  vx::VxUnit* part = PasteOutline();
  if (part == nullptr) return;
  parts::SetPropertyByPath(*part, "SHAPE1.Visible", false);
  parts::SetPropertyByPath(*part, "SHAPE0.Visible", true);
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  const int type = ItemSel(kIdDataType), shown = ItemSel(kIdDisplayType);
  const bool noPoint = (type == kNumericU16 || type == kNumericU32) && (shown == 1 || shown == 2);
  const std::string& digits = TextMember(kDigitsText);
  SetPreviewText(decimals != 0 && !noPoint ? WithPoint(digits, total, decimals) : digits);
  const bool digital = ItemSel(kIdFontKind) == 1;
  ApplyPartStyle(preview, Member(kBorder), Member(kBack), Member(kText), Member(kFore),
                 IndexToPattern(ItemSel(kIdPattern)), Member(kFontPixels), digital ? kDigitalFont : kNormalFont);
  const int alignment = Member(kAlignment);
  SetPath("SHAPE0.txt1.TextAlign", alignment == 0 ? 4 : alignment == 2 ? 6 : 5);
  Lock(*part);
  if (vx::VxSheet* sheet = preview.ActiveSheet()) sheet->ClearSelection();
}

bool CDataShow::CheckAddresses() {
  if (CXPPropertyPage2* advanced = Advanced()) {
    advanced->CheckGain();
    if (advanced->CheckResult() == CXPPropertyPage2::kGainRefused) return false;
    advanced->CheckOffset();
    if (advanced->CheckResult() == CXPPropertyPage2::kOffsetRefused) return false;
    advanced->CheckLowLimit();
    if (advanced->CheckResult() == CXPPropertyPage2::kLowRefused) return false;
    advanced->CheckHighLimit();
    if (advanced->CheckResult() == CXPPropertyPage2::kHighRefused) return false;
  }
  return GeneralPage::CheckAddresses();
}

bool CDataShow::CheckTexts(const parts::PartPropertyImage& lines) {
  if (ItemInt(kIdTotal) < ItemInt(kIdDecimals)) {
    Dialogs().MessageBox("小数位数不能大于总位数，请重新输入总数位数!! \n\n总位数", "数值显示",
                         mb::kOk | mb::kIconError);
    FocusAndSelect(kIdTotal);
    return false;
  }
  return GeneralPage::CheckTexts(lines);
}

}  // namespace kv::pages
