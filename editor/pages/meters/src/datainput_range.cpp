// The bar and tank graphs' range page.
#include "pages/meters/datainput_range.h"

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "platform/dialog_service.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using R = CDatainputRange;

namespace {

// The first number in each row is an index into the part's stored lines. An address row takes five
// lines from its index, so the low limit fills 28 to 32 and the high limit 33 to 37, which is why
// the colours start at 38. Constants have lines of their own, 26 and 27, apart from the addresses.
constexpr PageLine kRangeLines[] = {
    {24, LineForm::kFlag, R::kIdShown},
    {25, LineForm::kFlag, R::kIdVariable},
    {26, LineForm::kTextMember, R::kLowText},
    {27, LineForm::kTextMember, R::kHighText},
    {28, LineForm::kAddress, R::kIdLow, R::kLowSlot},
    {33, LineForm::kAddress, R::kIdHigh, R::kHighSlot},
    {38, LineForm::kMember, R::kLowPattern},
    {39, LineForm::kMember, R::kLowBack},
    {40, LineForm::kMember, R::kHighPattern},
    {41, LineForm::kMember, R::kHighBack},
};

// Each row names the "范围可变" check box as its condition, because the limit fields hold addresses
// only while it is checked and plain numbers otherwise.
constexpr PageCheck kRangeChecks[] = {
    {PageCheck::Kind::kWordAddress, R::kIdVariable, R::kIdLow, R::kLowSlot, "高级页面-低限值地址"},
    {PageCheck::Kind::kWordAddress, R::kIdVariable, R::kIdHigh, R::kHighSlot, "高级页面-高限值地址"},
};

constexpr AddressField kRangeAddresses[] = {
    {R::kIdLow, R::kIdLowKeypad, R::kLowSlot, kAddressWord},
    {R::kIdHigh, R::kIdHighKeypad, R::kHighSlot, kAddressWord},
};

// Pairs each colour picker with the member its line was loaded into. The opening page goes through
// it to fill the pickers.
constexpr struct {
  int control, member;
} kRangeColours[] = {{R::kIdLowPattern, R::kLowPattern},
                     {R::kIdLowBack, R::kLowBack},
                     {R::kIdHighPattern, R::kHighPattern},
                     {R::kIdHighBack, R::kHighBack}};

// Everything "显示" shows and hides but the keypads, which also follow "范围可变".
constexpr int kRangeControls[] = {R::kIdVariable,       R::kIdLowLabel,     R::kIdHighLabel,   R::kIdLow,
                                  R::kIdHigh,           R::kIdLowPatternLabel, R::kIdLowBackLabel, R::kIdHighPatternLabel,
                                  R::kIdHighBackLabel,  R::kIdLowGroup,     R::kIdHighGroup,   R::kIdLowPattern,
                                  R::kIdLowBack,        R::kIdHighPattern,  R::kIdHighBack};

// Everything except "显示" starts hidden, so a control added here with `h` stays invisible unless it
// is also listed in kRangeControls or shown by the keypad code.
ui::DialogTemplate RangeTemplate() {
  constexpr unsigned h = cs::kHidden;
  return {126,
          "范围",
          241,
          230,
          {{ControlKind::CheckBox, R::kIdShown, {10, 8, 60, 10}, "显示"},
           {ControlKind::CheckBox, R::kIdVariable, {10, 24, 60, 10}, "范围可变", h},
           {ControlKind::Static, R::kIdLowLabel, {10, 42, 40, 10}, "低限值：", h},
           {ControlKind::Edit, R::kIdLow, {52, 40, 90, 12}, "", h},
           {ControlKind::Button, R::kIdLowKeypad, {145, 38, 16, 16}, "...", h},
           {ControlKind::Static, R::kIdHighLabel, {10, 60, 40, 10}, "高限值：", h},
           {ControlKind::Edit, R::kIdHigh, {52, 58, 90, 12}, "", h},
           {ControlKind::Button, R::kIdHighKeypad, {145, 56, 16, 16}, "...", h},
           {ControlKind::GroupBox, R::kIdLowGroup, {7, 80, 110, 50}, "低位色", h},
           {ControlKind::Static, R::kIdLowPatternLabel, {12, 94, 40, 10}, "图样色：", h},
           {ControlKind::ColorPicker, R::kIdLowPattern, {55, 92, 44, 14}, "", h},
           {ControlKind::Static, R::kIdLowBackLabel, {12, 112, 40, 10}, "背景色：", h},
           {ControlKind::ColorPicker, R::kIdLowBack, {55, 110, 44, 14}, "", h},
           {ControlKind::GroupBox, R::kIdHighGroup, {124, 80, 110, 50}, "高位色", h},
           {ControlKind::Static, R::kIdHighPatternLabel, {129, 94, 40, 10}, "图样色：", h},
           {ControlKind::ColorPicker, R::kIdHighPattern, {172, 92, 44, 14}, "", h},
           {ControlKind::Static, R::kIdHighBackLabel, {129, 112, 40, 10}, "背景色：", h},
           {ControlKind::ColorPicker, R::kIdHighBack, {172, 110, 44, 14}, "", h}}};
}

std::string StoredAddressText(const parts::PartPropertyImage& image, size_t first) {
  return FormatAddressText(LineValue(image[first]), LineValue(image[first + 1]), LineValue(image[first + 2]),
                           image[first + 3], image[first + 4], project::OpenProjectLinkRecords());
}

}  // namespace

CDatainputRange::CDatainputRange(parts::PartPropertyImage& image)
    : PartPage(RangeTemplate(), image, kRangeLines, kRangeChecks, kRangeAddresses) {
  OnCommand(kIdShown, [this] { OnShown(); });
  OnCommand(kIdVariable, [this] { OnVariable(); });
}

bool CDatainputRange::OnInitDialog() {
  PartPage::OnInitDialog();
  LoadLines();
  for (const auto& c : kRangeColours) SetItemColor(c.control, draw::Color(Member(c.member)));
  // Runs after LoadLines because it reads both check boxes to decide what is visible.
  OnShown();
  if (Variable()) {
    ShowItem(kIdLowKeypad, Shown());
    ShowItem(kIdHighKeypad, Shown());
  } else {
    ShowItem(kIdLowKeypad, false);
    ShowItem(kIdHighKeypad, false);
    SetItemText(kIdLow, gbk::ToUtf8(TextMember(kLowText)));
    SetItemText(kIdHigh, gbk::ToUtf8(TextMember(kHighText)));
  }
  return true;
}

void CDatainputRange::OnShown() {
  const bool shown = Shown();
  for (int id : kRangeControls) ShowItem(id, shown);
  // The keypads need both checks, so they are left out of the loop above, which would show them
  // for constant limits too.
  ShowItem(kIdLowKeypad, shown && Variable());
  ShowItem(kIdHighKeypad, shown && Variable());
}

void CDatainputRange::OnVariable() {
  if (!Variable()) {
    ShowItem(kIdLowKeypad, false);
    ShowItem(kIdHighKeypad, false);
    // Back to constants: the last accepted limits return to the edits, and both address slots are
    // cleared so that no address stays behind them.
    SetItemText(kIdLow, gbk::ToUtf8(TextMember(kLowText)));
    SetItemText(kIdHigh, gbk::ToUtf8(TextMember(kHighText)));
    ClearAddressSlot(kHighSlot);
    ClearAddressSlot(kLowSlot);
    return;
  }
  ShowItem(kIdLowKeypad, Shown());
  ShowItem(kIdHighKeypad, Shown());
  // The addresses are read from the part's lines, not from the slots, since switching to constants
  // clears those.
  SetItemText(kIdLow, gbk::ToUtf8(StoredAddressText(Image(), 28)));
  SetItemText(kIdHigh, gbk::ToUtf8(StoredAddressText(Image(), 33)));
}

// Both limits are checked on either call, but only the one named by lowFirst is stored, so both
// calls are needed to keep both. The edits hold UTF-8 while the checks and text members work in
// GBK, hence the conversions.
bool CDatainputRange::Validate(int type, bool lowFirst) {
  const int firstEdit = lowFirst ? kIdLow : kIdHigh, secondEdit = lowFirst ? kIdHigh : kIdLow;
  auto refuse = [&](int edit, const char* text) {
    if (text != nullptr) Dialogs().MessageBox(text, "柱状图", mb::kOk | mb::kIconError);
    FocusAndSelect(edit);
    // Records which call failed, not which field: a low-first check that refuses the high limit
    // still leaves kLowRefused. A null text moves the focus without opening a box here.
    checkResult_ = lowFirst ? kLowRefused : kHighRefused;
    return false;
  };
  const std::string first = gbk::FromUtf8(ItemText(firstEdit)), second = gbk::FromUtf8(ItemText(secondEdit));
  if (first.empty())
    return refuse(firstEdit, lowFirst ? "请输入一正确数给下列项目：\n\n范围页面-低限值"
                                      : "请输入一正确数给下列项目：\n\n范围页面-高限值");
  // Variable limits are addresses, so number and order checks do not apply; only an empty first
  // field is refused before this point.
  if (Variable()) {
    checkResult_ = kPassed;
    return true;
  }
  DialogEditField firstField(*this, firstEdit), secondField(*this, secondEdit);
  const std::string checked =
      CheckNumberEntry(type, first, lowFirst ? "范围页面-低限值" : "范围页面-高限值!", &firstField);
  if (checked.empty()) return refuse(firstEdit, nullptr);
  const std::string other =
      CheckNumberEntry(type, second, lowFirst ? "范围页面-高限值" : "范围页面-低限值", &secondField);
  if (other.empty()) return refuse(secondEdit, nullptr);
  // Puts the pair back in low, high order whichever was checked first. Low 10 with high 5 is
  // refused with the focus on the low field, even from ValidateHighLimit; equal limits pass.
  const double low = std::atof((lowFirst ? checked : other).c_str());
  const double high = std::atof((lowFirst ? other : checked).c_str());
  if (low > high) return refuse(kIdLow, "低限值大于高限值!");
  // Keeps the text as typed, not the checked form used for the comparison.
  SetTextMember(lowFirst ? kLowText : kHighText, first);
  checkResult_ = kPassed;
  return true;
}

bool CDatainputRange::ValidateLowLimit(int type) { return Validate(type, true); }
bool CDatainputRange::ValidateHighLimit(int type) { return Validate(type, false); }

// A hidden range passes at once, so an address left in its fields cannot block OK.
bool CDatainputRange::CheckAddresses() { return !Shown() || PartPage::CheckAddresses(); }

void CDatainputRange::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  lines[38] = std::to_string(int32_t(ItemColor(kIdLowPattern)));
  lines[39] = std::to_string(int32_t(ItemColor(kIdLowBack)));
  lines[40] = std::to_string(int32_t(ItemColor(kIdHighPattern)));
  lines[41] = std::to_string(int32_t(ItemColor(kIdHighBack)));
}

}  // namespace kv::pages
