// The numeric display's advanced page.
#include "pages/numbers/xp_property_page2.h"

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/frame/dialog_edit_field.h"
#include "editor/shell/number_checks.h"
#include "platform/dialog_service.h"
#include "project/link_records.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CXPPropertyPage2;

namespace {

constexpr int kDataTypeList = 1169;  // the general page's data-type list

constexpr PageLine kLines[] = {
    {24, LineForm::kFlag, I::kIdScaling},
    {25, LineForm::kFlag, I::kIdRangeDisplay},
    {26, LineForm::kFlag, I::kIdVariableRange},
    {27, LineForm::kTextMember, I::kGain},
    {28, LineForm::kTextMember, I::kOffset},
    {29, LineForm::kTextMember, I::kLowLimit},
    {30, LineForm::kTextMember, I::kHighLimit},
    {31, LineForm::kMember, 0},
    {32, LineForm::kMember, 1},
    {33, LineForm::kMember, 2},
    {34, LineForm::kMember, 3},
    {35, LineForm::kAddress, I::kIdLow, I::kLowSlot},
    {40, LineForm::kAddress, I::kIdHigh, I::kHighSlot},
};

// The colour buttons, each with the member of its line (31 to 34).
constexpr struct {
  int control;
  int member;
} kColours[] = {{I::kIdHighText, 0}, {I::kIdHighBack, 1}, {I::kIdLowText, 2}, {I::kIdLowBack, 3}};

constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kWordAddress, I::kIdVariableRange, I::kIdLow, I::kLowSlot, "高级页面-低限值地址"},
    {PageCheck::Kind::kWordAddress, I::kIdVariableRange, I::kIdHigh, I::kHighSlot, "高级页面-高限值地址"},
};

constexpr AddressField kAddresses[] = {
    {I::kIdLow, I::kIdLowKeypad, I::kLowSlot, kAddressWord},
    {I::kIdHigh, I::kIdHighKeypad, I::kHighSlot, kAddressWord},
};

constexpr int kScaleControls[] = {I::kIdGainLabel, I::kIdOffsetLabel, I::kIdGain, I::kIdOffset};
constexpr int kRangeControls[] = {I::kIdLowLabel,      I::kIdHighLabel,    I::kIdHighGroup,    I::kIdHighTextLabel,
                                  I::kIdHighBackLabel, I::kIdLowGroup,     I::kIdLowTextLabel, I::kIdLowBackLabel,
                                  I::kIdVariableRange, I::kIdLow,          I::kIdHigh,         I::kIdHighText,
                                  I::kIdLowText,       I::kIdHighBack,     I::kIdLowBack};

ui::DialogTemplate Template() {
  return {110,
          "高级",
          241,
          254,
          {{ControlKind::CheckBox, I::kIdScaling, {10, 8, 60, 10}, "缩放"},
           {ControlKind::Static, I::kIdGainLabel, {20, 26, 40, 10}, "增  益："},
           {ControlKind::Edit, I::kIdGain, {62, 24, 70, 12}, ""},
           {ControlKind::Static, I::kIdOffsetLabel, {20, 44, 40, 10}, "偏移量："},
           {ControlKind::Edit, I::kIdOffset, {62, 42, 70, 12}, ""},
           {ControlKind::CheckBox, I::kIdRangeDisplay, {10, 64, 60, 10}, "范围显示"},
           {ControlKind::CheckBox, I::kIdVariableRange, {80, 64, 60, 10}, "范围可变"},
           {ControlKind::Static, I::kIdLowLabel, {20, 82, 40, 10}, "低限值："},
           {ControlKind::Edit, I::kIdLow, {62, 80, 100, 12}, ""},
           {ControlKind::Button, I::kIdLowKeypad, {166, 78, 16, 16}, "..."},
           {ControlKind::Static, I::kIdHighLabel, {20, 100, 40, 10}, "高限值："},
           {ControlKind::Edit, I::kIdHigh, {62, 98, 100, 12}, ""},
           {ControlKind::Button, I::kIdHighKeypad, {166, 96, 16, 16}, "..."},
           {ControlKind::GroupBox, I::kIdHighGroup, {10, 120, 220, 54}, "高位色"},
           {ControlKind::Static, I::kIdHighTextLabel, {20, 136, 40, 10}, "文本颜色："},
           {ControlKind::ColorPicker, I::kIdHighText, {62, 134, 44, 14}, ""},
           {ControlKind::Static, I::kIdHighBackLabel, {20, 154, 40, 10}, "背 景 色："},
           {ControlKind::ColorPicker, I::kIdHighBack, {62, 152, 44, 14}, ""},
           {ControlKind::GroupBox, I::kIdLowGroup, {10, 182, 220, 54}, "低位色"},
           {ControlKind::Static, I::kIdLowTextLabel, {20, 198, 40, 10}, "文本颜色："},
           {ControlKind::ColorPicker, I::kIdLowText, {62, 196, 44, 14}, ""},
           {ControlKind::Static, I::kIdLowBackLabel, {20, 216, 40, 10}, "背 景 色："},
           {ControlKind::ColorPicker, I::kIdLowBack, {62, 214, 44, 14}, ""}}};
}

}  // namespace

CXPPropertyPage2::CXPPropertyPage2(parts::PartPropertyImage& image)
    : PartPage(Template(), image, kLines, kChecks, kAddresses) {
  OnCommand(kIdScaling, [this] { OnScaling(); });
  OnCommand(kIdRangeDisplay, [this] { OnRangeDisplay(); });
  OnCommand(kIdVariableRange, [this] { OnVariableRange(); });
  for (const auto& c : kColours)
    OnCommand(c.control, [this, &c] { SetMember(c.member, int32_t(ItemColor(c.control))); });
}

bool CXPPropertyPage2::OnInitDialog() {
  PartPage::OnInitDialog();
  LoadLines();
  SetItemText(kIdGain, gbk::ToUtf8(TextMember(kGain)));
  SetItemText(kIdOffset, gbk::ToUtf8(TextMember(kOffset)));
  if (LineNumber(26) == 0) {
    SetItemText(kIdLow, gbk::ToUtf8(TextMember(kLowLimit)));
    SetItemText(kIdHigh, gbk::ToUtf8(TextMember(kHighLimit)));
  }
  for (const auto& c : kColours) SetItemColor(c.control, draw::Color(Member(c.member)));
  OnScaling();
  if (ItemCheck(kIdRangeDisplay) == 0)
    for (int id : kRangeControls) ShowItem(id, false);
  ShowItem(kIdLowKeypad, ItemCheck(kIdVariableRange) != 0);
  ShowItem(kIdHighKeypad, ItemCheck(kIdVariableRange) != 0);
  OnRangeDisplay();
  return true;
}

void CXPPropertyPage2::OnScaling() {
  for (int id : kScaleControls) ShowItem(id, ItemCheck(kIdScaling) != 0);
}

void CXPPropertyPage2::OnRangeDisplay() {
  const bool on = ItemCheck(kIdRangeDisplay) != 0;
  for (int id : kRangeControls) ShowItem(id, on);
  if (on) {
    OnVariableRange();
    return;
  }
  ShowItem(kIdLowKeypad, false);
  ShowItem(kIdHighKeypad, false);
}

void CXPPropertyPage2::OnVariableRange() {
  const bool on = ItemCheck(kIdVariableRange) != 0;
  ShowItem(kIdLowKeypad, on);
  ShowItem(kIdHighKeypad, on);
  if (on) {
    // The addresses the part holds, not the ones last entered on the keypad.
    const parts::PartPropertyImage& lines = Image();
    for (const auto& [edit, first] : {std::pair{kIdLow, 35}, std::pair{kIdHigh, 40}}) {
      const size_t n = size_t(first);
      SetItemText(edit, gbk::ToUtf8(FormatAddressText(LineValue(lines[n]), LineValue(lines[n + 1]),
                                                      LineValue(lines[n + 2]), lines[n + 3], lines[n + 4],
                                                      project::OpenProjectLinkRecords())));
    }
    return;
  }
  SetItemText(kIdLow, gbk::ToUtf8(TextMember(kLowLimit)));
  SetItemText(kIdHigh, gbk::ToUtf8(TextMember(kHighLimit)));
  ClearAddressSlot(kLowSlot);
  ClearAddressSlot(kHighSlot);
}

void CXPPropertyPage2::SetDefaultLimits(const std::string& low, const std::string& high) {
  SetTextMember(kLowLimit, low);
  SetTextMember(kHighLimit, high);
  if (ItemCheck(kIdVariableRange) != 0) return;
  SetItemText(kIdLow, low);
  SetItemText(kIdHigh, high);
}

void CXPPropertyPage2::CheckScale(int edit, int member, int refused, const char* label) {
  if (ItemCheck(kIdScaling) == 0) {
    result_ = kPassed;
    return;
  }
  const std::string text = gbk::FromUtf8(ItemText(edit));
  if (!text.empty() && (IsIntegerText(text) || IsRealNumberText(text))) {
    SetTextMember(member, text);
    result_ = kPassed;
    return;
  }
  result_ = refused;
  SetItemText(edit, "0");
  Dialogs().MessageBox(std::string("请输入一正确数给下列项目，否则自动设置为0：\n\n") + label, "数值显示",
                       mb::kOk | mb::kIconError);
}

void CXPPropertyPage2::CheckGain() { CheckScale(kIdGain, kGain, kGainRefused, "增益"); }
void CXPPropertyPage2::CheckOffset() { CheckScale(kIdOffset, kOffset, kOffsetRefused, "偏移量"); }
void CXPPropertyPage2::CheckLowLimit() { CheckLimit(false); }
void CXPPropertyPage2::CheckHighLimit() { CheckLimit(true); }

int CXPPropertyPage2::DataType() const {
  ui::PropertySheet* sheet = Sheet();
  ui::PropertyPage* general = sheet != nullptr ? sheet->Page(0) : nullptr;
  return general != nullptr ? general->ItemSel(kDataTypeList) : -1;
}

void CXPPropertyPage2::CheckLimit(bool high) {
  if (ItemCheck(kIdRangeDisplay) == 0) {
    result_ = kPassed;
    return;
  }
  if (ItemCheck(kIdVariableRange) != 0) return;
  const int refused = high ? kHighRefused : kLowRefused;
  const int type = DataType();
  const int first = high ? kIdHigh : kIdLow, second = high ? kIdLow : kIdHigh;
  auto label = [](int edit) { return edit == kIdLow ? "低限值" : "高限值"; };
  if (ItemText(first).empty()) {
    result_ = refused;
    Dialogs().MessageBox(std::string("请输入一正确数给下列项目：\n\n") + label(first), "数值显示-高级页面",
                         mb::kOk | mb::kIconError);
    FocusAndSelect(first);
    return;
  }
  std::string values[2];
  for (int i = 0; i < 2; ++i) {
    const int edit = i == 0 ? first : second;
    DialogEditField field(*this, edit);
    values[i] = CheckNumberEntry(type, gbk::FromUtf8(ItemText(edit)), label(edit), &field);
    if (values[i].empty()) {
      result_ = refused;
      FocusAndSelect(edit);
      return;
    }
  }
  const double low = std::strtod((high ? values[1] : values[0]).c_str(), nullptr);
  const double top = std::strtod((high ? values[0] : values[1]).c_str(), nullptr);
  if (low > top) {
    result_ = refused;
    Dialogs().MessageBox("最小值大于最大值!", "数值显示-高级页面", mb::kOk | mb::kIconError);
    FocusAndSelect(kIdLow);
    return;
  }
  SetTextMember(high ? kHighLimit : kLowLimit, gbk::FromUtf8(ItemText(first)));
  result_ = kPassed;
}

bool CXPPropertyPage2::CheckAddresses() {
  if (ItemCheck(kIdRangeDisplay) == 0) return true;
  return PartPage::CheckAddresses();
}

}  // namespace kv::pages
