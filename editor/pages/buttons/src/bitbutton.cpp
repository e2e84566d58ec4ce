// The bit button's general page.
#include "pages/buttons/bitbutton.h"

#include "common/gbk.h"
#include "pages/buttons/gallery_look.h"
#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CBitbutton;

namespace {

constexpr PageLine kLines[] = {
    {0, LineForm::kText, I::kIdName},
    {56, LineForm::kMember, kMemberState},
    {57, LineForm::kMember, LookMember(0, kLookStyle)},
    {58, LineForm::kMember, LookMember(0, kLookBorder)},
    {59, LineForm::kMember, LookMember(0, kLookFore)},
    {60, LineForm::kMember, LookMember(0, kLookBack)},
    {61, LineForm::kMember, LookMember(1, kLookStyle)},
    {62, LineForm::kMember, LookMember(1, kLookBorder)},
    {63, LineForm::kMember, LookMember(1, kLookFore)},
    {64, LineForm::kMember, LookMember(1, kLookBack)},
    {65, LineForm::kMember, I::kMemberFunction},
    {66, LineForm::kFlag, I::kIdMonitor},
    {67, LineForm::kFlag, I::kIdSameAsWrite},
    {68, LineForm::kAddress, I::kIdWriteAddress, I::kWriteSlot},
    {73, LineForm::kAddress, I::kIdMonitorAddress, I::kMonitorSlot},
    {78, LineForm::kFlag, I::kIdUseMacro},
    {79, LineForm::kChoice, I::kIdMacro, -1, I::kIdUseMacro},
    {80, LineForm::kZero, 0, 20},
};

// The monitor entry names the kIdMonitor box where the write entry has 0, as the monitor address
// is on view only while that box is checked.
constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kBitAddress, 0, I::kIdWriteAddress, I::kWriteSlot, "写入地址"},
    {PageCheck::Kind::kBitAddress, I::kIdMonitor, I::kIdMonitorAddress, I::kMonitorSlot, "监视地址"},
};

constexpr AddressField kAddresses[] = {
    {I::kIdWriteAddress, I::kIdWriteKeypad, I::kWriteSlot, kAddressBit},
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressBit},
};

// The state label and both state buttons belong to the group too, so clearing the monitor box also
// takes away the switch between states 0 and 1. kIdMonitor itself must stay out of the list, or
// the user could not check it again.
constexpr int kMonitorControls[] = {I::kIdStateLabel, kIdState0,         kIdState1,       I::kIdSameAsWrite,
                                    I::kIdMonitorLabel, I::kIdMonitorAddress, I::kIdMonitorKeypad};

ui::DialogTemplate Template() {
  return {118,
          "一般",
          241,
          230,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {155, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, I::kIdStateLabel, {125, 28, 35, 10}, "状  态:"},
           {ControlKind::Button, kIdState1, {162, 26, 20, 14}, "1"},
           {ControlKind::Button, kIdState0, {186, 26, 20, 14}, "0"},
           {ControlKind::Static, ui::kIdStatic, {125, 46, 35, 10}, "边框色:"},
           {ControlKind::ColorPicker, kIdBorderColor, {162, 44, 44, 14}},
           {ControlKind::Static, ui::kIdStatic, {125, 62, 35, 10}, "前景色:"},
           {ControlKind::ColorPicker, kIdForeColor, {162, 60, 44, 14}},
           {ControlKind::Static, ui::kIdStatic, {125, 78, 35, 10}, "背景色:"},
           {ControlKind::ColorPicker, kIdBackColor, {162, 76, 44, 14}},
           {ControlKind::Static, ui::kIdStatic, {125, 94, 35, 10}, "样  式:"},
           {ControlKind::ComboBox, kIdStyle, {162, 92, 72, 120}},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 100, 152, 28}, "功能"},
           {ControlKind::Radio, I::kIdSet, {12, 112, 35, 10}, "置位", cs::kGroup},
           {ControlKind::Radio, I::kIdSet + 1, {48, 112, 35, 10}, "复位"},
           {ControlKind::Radio, I::kIdSet + 2, {84, 112, 35, 10}, "点动"},
           {ControlKind::Radio, I::kIdAlternate, {120, 112, 35, 10}, "交替"},
           {ControlKind::Static, ui::kIdStatic, {7, 134, 45, 10}, "写入地址："},
           {ControlKind::Edit, I::kIdWriteAddress, {52, 132, 90, 12}},
           {ControlKind::Button, I::kIdWriteKeypad, {145, 130, 16, 16}, "..."},
           {ControlKind::CheckBox, I::kIdMonitor, {7, 150, 40, 10}, "监视"},
           {ControlKind::CheckBox, I::kIdSameAsWrite, {52, 150, 90, 10}, "与写入地址相同"},
           {ControlKind::Static, I::kIdMonitorLabel, {7, 166, 45, 10}, "监视地址："},
           {ControlKind::Edit, I::kIdMonitorAddress, {52, 164, 90, 12}},
           {ControlKind::Button, I::kIdMonitorKeypad, {145, 162, 16, 16}, "..."},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 196, 230, 28}, "宏指令"},
           {ControlKind::CheckBox, I::kIdUseMacro, {14, 208, 60, 10}, "使用宏指令"},
           {ControlKind::Static, I::kIdMacroLabel, {80, 208, 50, 10}, "宏指令名称："},
           {ControlKind::ComboBox, I::kIdMacro, {132, 206, 100, 80}}}};
}

constexpr SameAddressFields kSame{I::kIdSameAsWrite, I::kIdWriteAddress, I::kWriteSlot,
                                  I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot};

}  // namespace

CBitbutton::CBitbutton(parts::PartPropertyImage& image)
    : TwoStatePage(Template(), image, kLines, kChecks, kAddresses, {false, false}) {
  for (int f = 0; f < 4; ++f) OnCommand(kIdSet + f, [this, f] { SetMember(kMemberFunction, f); });
  OnCommand(kIdMonitor, [this] { OnMonitor(); });
  OnCommand(kIdSameAsWrite, [this] { OnSameAsWrite(); });
  OnNotify(kIdWriteAddress, ui::Notify::Changed, [this] { OnChangeWriteAddress(); });
  OnCommand(kIdUseMacro, [this] { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); });
  OnCommand(kIdAppearance, [this] { OnAppearance(*this); });
}

bool CBitbutton::OnInitDialog() {
  FillMacroList(kIdUseMacro, kIdMacro);
  TwoStatePage::OnInitDialog();
  if (!Loaded()) return true;
  const int function = Member(kMemberFunction);
  // A function outside 0 to 3 selects no radio here, and this method leaves the member as it is.
  // The test also keeps the id within the radio group.
  if (function >= 0 && function <= 3) CheckRadioButton(kIdSet, kIdAlternate, kIdSet + function);
  // OnMonitor shows or hides the whole monitor group, so it runs before OnSameAsWrite, which deals
  // with the address part of that group.
  OnMonitor();
  OnSameAsWrite();
  ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel);
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(79));
  return true;
}

void CBitbutton::OnMonitor() {
  const bool on = ItemCheck(kIdMonitor) != 0;
  for (int id : kMonitorControls) ShowItem(id, on);
}

void CBitbutton::OnSameAsWrite() { ShowSameAddress(kSame); }

void CBitbutton::OnChangeWriteAddress() { FollowWriteAddress(kSame); }

// Entering the monitor address needs no follow-up, so just the write slot gets past the first
// test. The monitor address then follows the write address whether or not entered is set.
void CBitbutton::OnAddressEntered(const AddressField& field, bool entered) {
  if (field.slot != kWriteSlot) return;
  if (entered) OnSameAsWrite();
  OnChangeWriteAddress();
}

}  // namespace kv::pages
