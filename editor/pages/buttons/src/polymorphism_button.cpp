// The multi-state button's general page.
#include "pages/buttons/polymorphism_button.h"

#include "editor/shell/address_text.h"
#include "platform/ui/spin_button.h"
#include "project/tables.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CPolymorphismButton;

namespace {

// Sets up the general page of the multi-state button on top of the shared look and state handling.
// Constant tables tie the part's lines to the controls, and the constructor connects the handlers
// for the addresses, the macro and the switching mode. On opening, the macro list is filled before
// OpenStates loads the lines, and the controls that depend on loaded values are brought in line
// after it. The write address leads: its changes are what start the same-address handling.
constexpr int kSwitchingIds[] = {I::kIdInputSwitching, I::kIdIncrementSwitching, I::kIdDecrementSwitching};

// The switching mode is bound to a member and not to a control, which is why OnInitDialog sets the
// three radios from it by hand.
constexpr PageLine kButtonLines[] = {
    {0, LineForm::kText, I::kIdName},
    {522, LineForm::kText, I::kIdCount},
    {523, LineForm::kChoice, I::kIdDataType},
    {I::kShownLine, LineForm::kText, I::kIdState},
    {525, LineForm::kAddress, I::kIdWatchAddress, I::kWatchSlot},
    {530, LineForm::kFlag, I::kIdSameAddress},
    {531, LineForm::kAddress, I::kIdWriteAddress, I::kWriteSlot},
    {552, LineForm::kFlag, I::kIdUseMacro},
    {553, LineForm::kChoice, I::kIdMacro, -1, I::kIdUseMacro},
    {554, LineForm::kMember, I::kMemberSwitchMode},
    {555, LineForm::kZero, 0, 15},
};

constexpr PageCheck kButtonChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, I::kIdWriteAddress, I::kWriteSlot, "写入地址"},
    {PageCheck::Kind::kWordAddress, 0, I::kIdWatchAddress, I::kWatchSlot, "监视地址"},
};

constexpr AddressField kButtonAddresses[] = {
    {I::kIdWriteAddress, I::kIdWriteKeypad, I::kWriteSlot, kAddressWord},
    {I::kIdWatchAddress, I::kIdWatchKeypad, I::kWatchSlot, kAddressWord},
};

// One set of ids for ShowSameAddress and FollowWriteAddress, so that both work on the same pair of
// fields.
constexpr SameAddressFields kSameWord{I::kIdSameAddress, I::kIdWriteAddress, I::kWriteSlot,
                                      I::kIdWatchAddress, I::kIdWatchKeypad, I::kWatchSlot};

// The decrement radio is created hidden and disabled, but it exists, so the loops over
// kSwitchingIds can treat the three modes alike.
ui::DialogTemplate ButtonTemplate() {
  std::vector<ui::ControlSpec> c = MultiStateLookControls();
  const ui::ControlSpec own[] = {
      {ControlKind::Static, ui::kIdStatic, {7, 112, 45, 10}, "数据类别："},
      {ControlKind::ComboBox, I::kIdDataType, {52, 110, 90, 60}, ""},
      {ControlKind::Static, ui::kIdStatic, {7, 130, 45, 10}, "写入地址："},
      {ControlKind::Edit, I::kIdWriteAddress, {52, 128, 90, 12}, ""},
      {ControlKind::Button, I::kIdWriteKeypad, {145, 126, 16, 16}, "..."},
      {ControlKind::Static, I::kIdWatchLabel, {7, 148, 45, 10}, "监视地址："},
      {ControlKind::Edit, I::kIdWatchAddress, {52, 146, 90, 12}, ""},
      {ControlKind::Button, I::kIdWatchKeypad, {145, 144, 16, 16}, "..."},
      {ControlKind::CheckBox, I::kIdSameAddress, {165, 146, 100, 12}, "写入地址与监视地址相同"},
      {ControlKind::Static, I::kIdCountLabel, {7, 166, 45, 10}, "总状态数："},
      {ControlKind::Edit, I::kIdCount, {52, 164, 30, 12}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {7, 182, 125, 58}, "切换方式"},
      {ControlKind::Radio, I::kIdInputSwitching, {15, 194, 100, 10}, "数值输入切换", cs::kGroup},
      {ControlKind::Radio, I::kIdIncrementSwitching, {15, 208, 100, 10}, "数值加1切换"},
      {ControlKind::Radio, I::kIdDecrementSwitching, {15, 222, 100, 10}, "数值减1切换",
       cs::kHidden | cs::kDisabled},
      {ControlKind::GroupBox, ui::kIdStatic, {138, 182, 125, 58}, "宏指令"},
      {ControlKind::CheckBox, I::kIdUseMacro, {146, 194, 80, 10}, "使用宏指令"},
      {ControlKind::Static, I::kIdMacroLabel, {146, 208, 60, 10}, "宏指令名称：", cs::kHidden},
      {ControlKind::ComboBox, I::kIdMacro, {146, 220, 110, 80}, "", cs::kHidden}};
  c.insert(c.end(), std::begin(own), std::end(own));
  return {478, "一般", 270, 260, std::move(c)};
}

}  // namespace

CPolymorphismButton::CPolymorphismButton(parts::PartPropertyImage& image)
    : MultiStatePage(ButtonTemplate(), image, kButtonLines, kButtonChecks, kButtonAddresses, "多态按钮") {
  // Each spin sits flush with its field: the state field starts at 162 and is 30 wide, which gives
  // 192. OpenStates finds both spins by id and connects them.
  AddCustomControl(kIdStateSpin, new ui::SpinButton(), {192, 26, 10, 12});
  AddCustomControl(kIdCountSpin, new ui::SpinButton(), {82, 164, 10, 12});
  OnCommand(kIdSameAddress, [this] { ShowSameAddress(kSameWord); });
  OnNotify(kIdWriteAddress, ui::Notify::Changed, [this] { FollowWriteAddress(kSameWord); });
  OnCommand(kIdUseMacro, [this] { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); });
  // The mode is captured by value because the handler outlives the loop; it is both the index of
  // the radio and the number stored.
  for (int mode = 0; mode < 3; ++mode) OnCommand(kSwitchingIds[mode], [this, mode] { OnSwitching(mode); });
}

bool CPolymorphismButton::OnInitDialog() {
  FillMacroList(kIdUseMacro, kIdMacro);
  // Without loaded lines there is nothing to set the remaining controls from.
  if (!OpenStates(kShownLine)) return true;
  ShowSameAddress(kSameWord);
  ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel);
  // The line is used as a macro choice only while the flag is set; otherwise the selection is left
  // alone.
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(553));
  // A stored mode outside 0 to 2 leaves all three radios unchecked.
  const int mode = Member(kMemberSwitchMode);
  for (int m = 0; m < 3; ++m) CheckItem(kSwitchingIds[m], m == mode ? 1 : 0);
  return true;
}

void CPolymorphismButton::OnSwitching(int mode) {
  for (int m = 0; m < 3; ++m) CheckItem(kSwitchingIds[m], m == mode ? 1 : 0);
  SetMember(kMemberSwitchMode, mode);
}

// Entries in the watch field need no action here. For the write field, the same-address display is
// renewed before the address is followed.
void CPolymorphismButton::OnAddressEntered(const AddressField& field, bool entered) {
  if (field.slot != kWriteSlot) return;
  if (entered) ShowSameAddress(kSameWord);
  FollowWriteAddress(kSameWord);
}

}  // namespace kv::pages
