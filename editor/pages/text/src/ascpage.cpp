// The ASCII display's general page.
#include "pages/text/ascpage.h"

#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CAscpage;

namespace {

constexpr PageLine kDisplayLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kChoice, I::kIdPattern},
    {11, LineForm::kMember, I::kBorder},
    {12, LineForm::kMember, I::kBack},
    {13, LineForm::kMember, I::kText},
    {14, LineForm::kMember, I::kFore},
    {15, LineForm::kTextMember, I::kPreviewText},
    {16, LineForm::kAddress, I::kIdMonitorAddress, I::kMonitorSlot},
    {21, LineForm::kNumber, I::kIdWords},
    {22, LineForm::kChoice, I::kIdFontSize},
    {23, LineForm::kMember, I::kCarried},
    {24, LineForm::kMember, I::kFontPoints},
    {25, LineForm::kMember, I::kAlignment},
    {26, LineForm::kFlag, I::kIdByteSwap},
    {27, LineForm::kZero, 0, 23},
};

// The 0 stands where a check box could be named, so this check has no condition.
constexpr PageCheck kDisplayChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, I::kIdMonitorAddress, I::kMonitorSlot, "监视地址"},
};

constexpr AddressField kDisplayAddresses[] = {
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressWord},
};

ui::DialogTemplate DisplayTemplate() {
  ui::DialogTemplate page{320, "一般", 241, 200, AsciiLookPage::LookControls()};
  page.controls.insert(page.controls.end(),
                       {{ControlKind::Static, I::kIdMonitorLabel, {7, 106, 45, 10}, "监视地址："},
                        {ControlKind::Edit, I::kIdMonitorAddress, {52, 104, 90, 12}, ""},
                        {ControlKind::Button, I::kIdMonitorKeypad, {145, 102, 16, 16}, "..."},
                        {ControlKind::Static, ui::kIdStatic, {7, 122, 45, 10}, "总 字 数："},
                        {ControlKind::Edit, I::kIdWords, {52, 120, 40, 12}, "", cs::kNumber},
                        {ControlKind::CheckBox, I::kIdByteSwap, {125, 122, 90, 10}, "高/低字节互换"},
                        {ControlKind::Static, ui::kIdStatic, {7, 138, 45, 10}, "字体大小："},
                        {ControlKind::ComboBox, I::kIdFontSize, {52, 136, 64, 120}, ""},
                        {ControlKind::GroupBox, ui::kIdStatic, {7, 154, 227, 28}, "排列"},
                        {ControlKind::Radio, I::kIdAlignLeft, {14, 166, 40, 10}, "居左", cs::kGroup},
                        {ControlKind::Radio, I::kIdAlignCenter, {84, 166, 40, 10}, "居中"},
                        {ControlKind::Radio, I::kIdAlignRight, {154, 166, 40, 10}, "居右"}});
  return page;
}

}  // namespace

CAscpage::CAscpage(parts::PartPropertyImage& image)
    : AsciiLookPage(DisplayTemplate(), image, kDisplayLines, kDisplayChecks, kDisplayAddresses, true) {}

bool CAscpage::OnInitDialog() {
  // The 26 must stay the byte swap's line in kDisplayLines, since LoadAsciiPage corrects that line
  // before loading. If nothing was loaded, SetReady is skipped and word count edits stay ignored.
  if (!LoadAsciiPage(26)) return true;
  SetReady();
  return true;
}

}  // namespace kv::pages
