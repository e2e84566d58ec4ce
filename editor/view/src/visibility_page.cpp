// The visibility page.
#include "view/visibility_page.h"

#include <cstdlib>

#include "address_dialogs/address_input_dialog.h"
#include "editor/shell/address_text.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "widgets/dialog_edit_field.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

namespace {

// Text that does not start with a number gives 0, so an empty line of the property list reads as
// an unticked box, state 0 or the first level.
int Number(const std::string& line) { return std::atoi(line.c_str()); }

kv::ui::DialogTemplate Template() {
  using I = VisibilityPage;
  return {kVisibilityPageDialog,
          "显现",
          241,
          161,
          {{ControlKind::GroupBox, kv::ui::kIdStatic, {7, 7, 227, 147}, "权限设置"},
           {ControlKind::CheckBox, I::kIdBitControl, {20, 22, 80, 10}, "受位控制"},
           {ControlKind::Static, I::kIdBitLabel, {30, 40, 45, 10}, "控 制 位："},
           {ControlKind::Edit, I::kIdAddress, {78, 38, 100, 13}},
           {ControlKind::Button, I::kIdKeypad, {182, 36, 16, 16}, "..."},
           {ControlKind::Static, I::kIdStateLabel, {30, 60, 45, 10}, "显现状态："},
           {ControlKind::Radio, I::kIdState1, {78, 60, 25, 10}, "1", cs::kGroup},
           {ControlKind::Radio, I::kIdState0, {110, 60, 25, 10}, "0"},
           {ControlKind::CheckBox, I::kIdLevelControl, {20, 85, 100, 10}, "受用户等级控制"},
           {ControlKind::Static, I::kIdLevelLabel, {30, 105, 80, 10}, "最低显现用户等级："},
           {ControlKind::ComboBox, I::kIdLevel, {112, 103, 50, 80}}}};
}

}  // namespace

// The page keeps a reference to the caller's property list, which must outlive it. The radio
// buttons only set state_, and Store reads that member, not the buttons.
VisibilityPage::VisibilityPage(parts::PartPropertyImage& image) : PropertyPage(Template()), image_(image) {
  OnCommand(kIdBitControl, [this] { OnBitControl(); });
  OnCommand(kIdLevelControl, [this] { OnLevelControl(); });
  OnCommand(kIdState1, [this] { state_ = 1; });
  OnCommand(kIdState0, [this] { state_ = 0; });
  OnCommand(kIdKeypad, [this] { OnKeypad(); });
}

bool VisibilityPage::OnInitDialog() {
  PropertyPage::OnInitDialog();
  ResetItemContent(kIdLevel);
  for (const char* level : {"1", "2", "3", "4", "5", "6", "7", "8"}) AddItemString(kIdLevel, level);
  CheckItem(kIdBitControl, Number(image_[1]) != 0);
  CheckItem(kIdLevelControl, Number(image_[3]) != 0);
  state_ = Number(image_[2]) != 0 ? 1 : 0;
  // The list line holds the zero-based combo position, not the level shown: a stored 2 selects
  // "3".
  SetItemSel(kIdLevel, Number(image_[4]));
  // The shared slot must be filled before ShowAddressText, which formats the edit's text from it.
  StoreAddressSlot("", kVisibilityAddressSlot, Number(image_[5]), Number(image_[6]), image_[7], image_[8], image_[9]);
  CheckRadioButton(kIdState1, kIdState0, state_ == 1 ? kIdState1 : kIdState0);
  ShowAddressText();
  OnBitControl();
  OnLevelControl();
  return true;
}

void VisibilityPage::ShowAddressText() {
  const AddressSlot& s = g_addressSlots[kVisibilityAddressSlot];
  SetItemText(kIdAddress,
              FormatAddressText(s.link, s.station, s.plcNo, s.regName, s.number, project::OpenProjectLinkRecords()));
}

// The two boxes exclude each other, but both may be clear. Ticking this one clears the other and
// hides its controls here, while unticking leaves the level group alone.
void VisibilityPage::OnBitControl() {
  const bool on = ItemCheck(kIdBitControl) != 0;
  if (on) {
    CheckItem(kIdLevelControl, 0);
    ShowItem(kIdLevelLabel, false);
    ShowItem(kIdLevel, false);
  }
  for (int id : {kIdBitLabel, kIdStateLabel, kIdAddress, kIdState1, kIdState0, kIdKeypad}) ShowItem(id, on);
}

void VisibilityPage::OnLevelControl() {
  const bool on = ItemCheck(kIdLevelControl) != 0;
  if (on) {
    CheckItem(kIdBitControl, 0);
    for (int id : {kIdBitLabel, kIdStateLabel, kIdAddress, kIdState1, kIdState0, kIdKeypad}) ShowItem(id, false);
  }
  ShowItem(kIdLevelLabel, on);
  ShowItem(kIdLevel, on);
}

void VisibilityPage::OnKeypad() {
  if (RunAddressKeypad(kVisibilityAddressSlot, kAddressBit)) ShowAddressText();
}

// The address matters only under bit control, so with that box clear the edit's text is not looked
// at.
bool VisibilityPage::Check() {
  if (ItemCheck(kIdBitControl) == 0) return true;
  DialogEditField field(*this, kIdAddress);
  return CheckAddressEntry(ItemText(kIdAddress), kVisibilityAddressSlot, kAddressBit, &field, kVisibilityAddressLabel,
                           project::OpenProjectLinkRecords());
}

// Writes the same lines OnInitDialog reads. The address comes from the shared slot, not the edit,
// and is written even with bit control off, so it is kept for later.
void VisibilityPage::Store(parts::PartPropertyImage& image) const {
  image[1] = std::to_string(ItemCheck(kIdBitControl) != 0 ? 1 : 0);
  image[2] = std::to_string(state_);
  image[3] = std::to_string(ItemCheck(kIdLevelControl) != 0 ? 1 : 0);
  // With no level selected the negative index becomes 0, the first level.
  image[4] = std::to_string(std::max(0, ItemSel(kIdLevel)));
  const AddressSlot& s = g_addressSlots[kVisibilityAddressSlot];
  image[5] = std::to_string(s.link);
  image[6] = std::to_string(s.station);
  image[7] = std::to_string(s.plcNo);
  image[8] = s.regName;
  image[9] = s.number;
}

bool VisibilityPage::OnApply() {
  // Without appliesItself_ the page neither checks nor stores here. Otherwise a failed check
  // returns before the list is touched.
  if (!appliesItself_) return PropertyPage::OnApply();
  if (!Check()) return false;
  Store(image_);
  return PropertyPage::OnApply();
}

}  // namespace kv
