// The GIF display's advanced page.
#include "pages/pictures/gifhighpage.h"

#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using H = CGifHighpage;

namespace {

constexpr PageLine kGifTouchLines[] = {
    {12, LineForm::kFlag, H::kIdByBit},
    {13, LineForm::kAddress, H::kIdBit, H::kControlSlot},
    {18, LineForm::kMember, H::kMemberValid},
};

constexpr PageCheck kGifTouchChecks[] = {
    {PageCheck::Kind::kBitAddress, H::kIdByBit, H::kIdBit, H::kControlSlot, "高级页面-控制位地址"},
};

constexpr AddressField kGifTouchAddresses[] = {
    {H::kIdBit, H::kIdKeypad, H::kControlSlot, kAddressBit},
};

ui::DialogTemplate GifTouchTemplate() {
  return {297,
          "高级",
          241,
          200,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 7, 227, 70}, "触控有效"},
           {ControlKind::CheckBox, H::kIdByBit, {15, 20, 80, 10}, "受位控制"},
           {ControlKind::Static, H::kIdBitLabel, {25, 38, 45, 10}, "控 制 位："},
           {ControlKind::Edit, H::kIdBit, {72, 36, 100, 12}},
           {ControlKind::Button, H::kIdKeypad, {176, 34, 16, 16}, "..."},
           {ControlKind::Static, H::kIdValidLabel, {25, 56, 45, 10}, "有效状态："},
           {ControlKind::Radio, H::kIdValid1, {72, 56, 25, 10}, "1", cs::kGroup},
           {ControlKind::Radio, H::kIdValid0, {100, 56, 25, 10}, "0"}}};
}

}  // namespace

CGifHighpage::CGifHighpage(parts::PartPropertyImage& image)
    : PartPage(GifTouchTemplate(), image, kGifTouchLines, kGifTouchChecks, kGifTouchAddresses) {
  OnCommand(kIdByBit, [this] { OnByBit(); });
  OnCommand(kIdValid1, [this] { SetMember(kMemberValid, 1); });
  OnCommand(kIdValid0, [this] { SetMember(kMemberValid, 0); });
}

bool CGifHighpage::OnInitDialog() {
  PartPage::OnInitDialog();
  // Has to come before the radios and OnByBit, which read the member and the tick it fills.
  LoadLines();
  // A state other than 1 or 0 ticks neither radio and is written back as it was.
  const int valid = Member(kMemberValid);
  CheckRadioButton(kIdValid1, kIdValid0, valid == 1 ? kIdValid1 : valid == 0 ? kIdValid0 : 0);
  OnByBit();
  return true;
}

// Shows or hides the dependent controls and does no more: the address and the valid state are not
// cleared here when the tick goes.
void CGifHighpage::OnByBit() {
  const bool on = ItemCheck(kIdByBit) != 0;
  for (int id : {kIdBitLabel, kIdValidLabel, kIdValid1, kIdValid0, kIdBit, kIdKeypad}) ShowItem(id, on);
}

}  // namespace kv::pages
