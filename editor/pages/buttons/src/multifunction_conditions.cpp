// The multi-function key's advanced and visibility pages.
#include "pages/buttons/multifunction_conditions.h"

#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
using K = KeyConditionPage;

namespace {

// The address line, the check and the address field must all name the same slot, because the
// keypad, the check and the saved line meet there. The same goes for the visibility tables below.
constexpr PageLine kAdvancedLines[] = {
    {10, LineForm::kFlag, K::kIdBit},
    {11, LineForm::kAddress, K::kIdAddress, CMultiFucHigepage::kSlot},
    {16, LineForm::kMember, K::kMemberState},
    {17, LineForm::kFlag, K::kIdLevel},
    {18, LineForm::kChoice, CMultiFucHigepage::kIdLevels},
};
constexpr PageCheck kAdvancedChecks[] = {
    {PageCheck::Kind::kBitAddress, K::kIdBit, K::kIdAddress, CMultiFucHigepage::kSlot, "高级页面-控制位地址"},
};
constexpr AddressField kAdvancedAddresses[] = {
    {K::kIdAddress, CMultiFucHigepage::kIdKeypad, CMultiFucHigepage::kSlot, kAddressBit},
};
constexpr PageLine kAppearLines[] = {
    {1, LineForm::kFlag, K::kIdBit},
    {2, LineForm::kMember, K::kMemberState},
    {3, LineForm::kFlag, K::kIdLevel},
    {4, LineForm::kChoice, CMultiFucAppear::kIdLevels},
    {5, LineForm::kAddress, K::kIdAddress, CMultiFucAppear::kSlot},
};
constexpr PageCheck kAppearChecks[] = {
    {PageCheck::Kind::kBitAddress, K::kIdBit, K::kIdAddress, CMultiFucAppear::kSlot, "显现页面-受控位地址"},
};
constexpr AddressField kAppearAddresses[] = {
    {K::kIdAddress, CMultiFucAppear::kIdKeypad, CMultiFucAppear::kSlot, kAddressBit},
};

// The initialisers are positional, and several neighbours share a type (texts, then control ids),
// so two swapped entries would still compile and show up only in the dialog.
const K::Form kAdvanced{591, "高级", "触控有效", "有效状态：", "有效最低等级：", CMultiFucHigepage::kIdKeypad,
                        CMultiFucHigepage::kIdState0, CMultiFucHigepage::kIdLevels, kAdvancedLines, kAdvancedChecks,
                        kAdvancedAddresses};
const K::Form kAppear{592, "显现", "", "显现状态：", "最低显现用户等级：", CMultiFucAppear::kIdKeypad,
                      CMultiFucAppear::kIdState0, CMultiFucAppear::kIdLevels, kAppearLines, kAppearChecks,
                      kAppearAddresses};

// Builds either page from one list. The keypad, the 0 radio and the level list take their ids from
// the form because each page has its own, while the other controls use the shared ids of
// KeyConditionPage.
ui::DialogTemplate ConditionTemplate(const K::Form& f) {
  std::vector<ui::ControlSpec> c = {
      {ControlKind::CheckBox, K::kIdBit, {16, 20, 80, 10}, "受位控制"},
      {ControlKind::Static, K::kIdBitLabel, {16, 38, 44, 10}, "控 制 位："},
      {ControlKind::Edit, K::kIdAddress, {62, 36, 100, 13}, ""},
      {ControlKind::Button, f.keypad, {166, 35, 16, 16}, "..."},
      {ControlKind::Static, K::kIdStateLabel, {16, 58, 44, 10}, f.stateLabel},
      {ControlKind::Radio, K::kIdState1, {62, 58, 24, 10}, "1", ui::cs::kGroup},
      {ControlKind::Radio, f.state0, {92, 58, 24, 10}, "0"},
      {ControlKind::CheckBox, K::kIdLevel, {16, 80, 90, 10}, "受用户等级控制"},
      {ControlKind::Static, K::kIdLevelLabel, {16, 98, 70, 10}, f.levelLabel},
      {ControlKind::ComboBox, f.levels, {90, 96, 40, 100}, ""},
  };
  // A form without a group caption gets no frame. When there is one it goes to the front, ahead of
  // the controls it surrounds.
  if (*f.group != '\0') c.insert(c.begin(), {ControlKind::GroupBox, ui::kIdStatic, {8, 6, 225, 110}, f.group});
  return {f.dialog, f.caption, 241, f.dialog == 591 ? 208 : 254, std::move(c)};
}

}  // namespace

// The state radios write the member as soon as they are clicked, and the member is what the line
// table saves. The keypad handler takes the first address field, so a form needs at least one.
KeyConditionPage::KeyConditionPage(const Form& form, parts::PartPropertyImage& image)
    : PartPage(ConditionTemplate(form), image, form.lines, form.checks, form.addresses), form_(form) {
  OnCommand(kIdBit, [this] { OnBitControl(); });
  OnCommand(kIdLevel, [this] { OnLevelControl(); });
  OnCommand(kIdState1, [this] { SetMember(kMemberState, 1); });
  OnCommand(form.state0, [this] { SetMember(kMemberState, 0); });
  OnCommand(form.keypad, [this] { OnKeypad(form_.addresses[0]); });
}

// The level list is filled before LoadLines so that a stored choice can be selected; row 0 shows
// level 1. The two handlers then run to match the visible controls to the loaded flags. If both
// flags were stored as set, OnBitControl runs first and clears the level flag, so bit control
// wins.
bool KeyConditionPage::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetItemContent(form_.levels);
  for (int level = 1; level <= 8; ++level) AddItemString(form_.levels, std::to_string(level));
  LoadLines();
  ShowState();
  OnBitControl();
  OnLevelControl();
  return true;
}

// A state other than 0 or 1 selects neither radio, leaving the stored member as it is.
void KeyConditionPage::ShowState() {
  const int state = Member(kMemberState);
  if (state != 0 && state != 1) return;
  CheckItem(kIdState1, state == 1 ? 1 : 0);
  CheckItem(form_.state0, state == 0 ? 1 : 0);
}

// Bit and level control exclude each other. Turning the bit on clears the level check box and
// hides the level controls directly; turning it off hides just its own controls and leaves the
// level setting alone.
void KeyConditionPage::OnBitControl() {
  const bool bit = ItemCheck(kIdBit) != 0;
  if (bit) {
    CheckItem(kIdLevel, 0);
    ShowItem(kIdLevelLabel, false);
    ShowItem(form_.levels, false);
  }
  for (int id : {int(kIdBitLabel), int(kIdStateLabel), int(kIdState1), form_.state0, int(kIdAddress), form_.keypad})
    ShowItem(id, bit);
}

// The counterpart of OnBitControl: switching level on clears the bit box and hides its six
// controls. With both boxes off, neither set of controls is shown.
void KeyConditionPage::OnLevelControl() {
  const bool level = ItemCheck(kIdLevel) != 0;
  if (level) {
    CheckItem(kIdBit, 0);
    for (int id : {int(kIdBitLabel), int(kIdStateLabel), int(kIdState1), form_.state0, int(kIdAddress), form_.keypad})
      ShowItem(id, false);
  }
  ShowItem(kIdLevelLabel, level);
  ShowItem(form_.levels, level);
}

CMultiFucHigepage::CMultiFucHigepage(parts::PartPropertyImage& image) : KeyConditionPage(kAdvanced, image) {}
CMultiFucAppear::CMultiFucAppear(parts::PartPropertyImage& image) : KeyConditionPage(kAppear, image) {}

}  // namespace kv::pages
