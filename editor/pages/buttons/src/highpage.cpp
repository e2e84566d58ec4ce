// The shared advanced page.
#include "pages/buttons/highpage.h"

#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CHighpage;

namespace {

constexpr PageLine kLines[] = {
    {10, LineForm::kFlag, I::kIdTouchByBit},
    {11, LineForm::kMember, I::kMemberNotifyState},
    {12, LineForm::kMember, I::kMemberValidState},
    {13, LineForm::kFlag, I::kIdTouchByLevel},
    {14, LineForm::kChoice, I::kIdLevel},
    {15, LineForm::kFlag, I::kIdNotify},
    {16, LineForm::kAddress, I::kIdControlBit, 2},
    {21, LineForm::kAddress, I::kIdNotifyBit, 3},
};

constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kBitAddress, I::kIdTouchByBit, I::kIdControlBit, 2, "高级页面-控制位地址"},
    {PageCheck::Kind::kBitAddress, I::kIdNotify, I::kIdNotifyBit, 3, "高级页面-通知位地址"},
};

constexpr AddressField kAddresses[] = {
    {I::kIdControlBit, I::kIdControlKeypad, 2, kAddressBit},
    {I::kIdNotifyBit, I::kIdNotifyKeypad, 3, kAddressBit},
};

constexpr int kBitControls[] = {I::kIdControlLabel, I::kIdValidLabel, I::kIdValid1,
                                I::kIdValid0,       I::kIdControlBit, I::kIdControlKeypad};
constexpr int kNotifyControls[] = {I::kIdNotifyLabel, I::kIdNotifyStateLabel, I::kIdNotify1,
                                   I::kIdNotify0,     I::kIdNotifyBit,        I::kIdNotifyKeypad};

ui::DialogTemplate Template() {
  return {323,
          "高级",
          241,
          200,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 7, 227, 100}, "触控有效"},
           {ControlKind::CheckBox, I::kIdTouchByBit, {15, 20, 80, 10}, "受位控制"},
           {ControlKind::Static, I::kIdControlLabel, {25, 38, 45, 10}, "控 制 位："},
           {ControlKind::Edit, I::kIdControlBit, {72, 36, 100, 12}},
           {ControlKind::Button, I::kIdControlKeypad, {176, 34, 16, 16}, "..."},
           {ControlKind::Static, I::kIdValidLabel, {25, 56, 45, 10}, "有效状态："},
           {ControlKind::Radio, I::kIdValid1, {72, 56, 25, 10}, "1", cs::kGroup},
           {ControlKind::Radio, I::kIdValid0, {100, 56, 25, 10}, "0"},
           {ControlKind::CheckBox, I::kIdTouchByLevel, {15, 74, 100, 10}, "受用户等级控制"},
           {ControlKind::Static, I::kIdLevelLabel, {25, 90, 60, 10}, "有效最低等级："},
           {ControlKind::ComboBox, I::kIdLevel, {88, 88, 50, 80}},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 112, 227, 80}, "通知"},
           {ControlKind::CheckBox, I::kIdNotify, {15, 125, 60, 10}, "启用"},
           {ControlKind::Static, I::kIdNotifyLabel, {25, 143, 45, 10}, "通知位："},
           {ControlKind::Edit, I::kIdNotifyBit, {72, 141, 100, 12}},
           {ControlKind::Button, I::kIdNotifyKeypad, {176, 139, 16, 16}, "..."},
           {ControlKind::Static, I::kIdNotifyStateLabel, {25, 163, 45, 10}, "状  态："},
           {ControlKind::Radio, I::kIdNotify1, {72, 163, 25, 10}, "1", cs::kGroup},
           {ControlKind::Radio, I::kIdNotify0, {100, 163, 25, 10}, "0"}}};
}

}  // namespace

CHighpage::CHighpage(parts::PartPropertyImage& image) : PartPage(Template(), image, kLines, kChecks, kAddresses) {
  OnCommand(kIdTouchByBit, [this] { OnTouchByBit(); });
  OnCommand(kIdTouchByLevel, [this] { OnTouchByLevel(); });
  OnCommand(kIdNotify, [this] { OnNotifyEnable(); });
  OnCommand(kIdValid1, [this] { SetMember(kMemberValidState, 1); });
  OnCommand(kIdValid0, [this] { SetMember(kMemberValidState, 0); });
  OnCommand(kIdNotify1, [this] { SetMember(kMemberNotifyState, 1); });
  OnCommand(kIdNotify0, [this] { SetMember(kMemberNotifyState, 0); });
}

bool CHighpage::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetItemContent(kIdLevel);
  for (const char* level : {"1", "2", "3", "4", "5", "6", "7", "8"}) AddItemString(kIdLevel, level);
  LoadLines();
  const int valid = Member(kMemberValidState), notify = Member(kMemberNotifyState);
  CheckRadioButton(kIdValid1, kIdValid0, valid == 1 ? kIdValid1 : valid == 0 ? kIdValid0 : 0);
  CheckRadioButton(kIdNotify1, kIdNotify0, notify == 1 ? kIdNotify1 : notify == 0 ? kIdNotify0 : 0);
  OnTouchByBit();
  OnTouchByLevel();
  OnNotifyEnable();
  return true;
}

void CHighpage::OnTouchByBit() {
  const bool on = ItemCheck(kIdTouchByBit) != 0;
  if (on) {
    CheckItem(kIdTouchByLevel, 0);
    ShowItem(kIdLevelLabel, false);
    ShowItem(kIdLevel, false);
  }
  for (int id : kBitControls) ShowItem(id, on);
}

void CHighpage::OnTouchByLevel() {
  const bool on = ItemCheck(kIdTouchByLevel) != 0;
  if (on) {
    CheckItem(kIdTouchByBit, 0);
    for (int id : kBitControls) ShowItem(id, false);
  }
  ShowItem(kIdLevelLabel, on);
  ShowItem(kIdLevel, on);
}

void CHighpage::OnNotifyEnable() {
  const bool on = ItemCheck(kIdNotify) != 0;
  for (int id : kNotifyControls) ShowItem(id, on);
}

}  // namespace kv::pages
