// The status and PLC control pages and their sheets.
#include "project/tables.h"
#include "project/address_item_pages.h"

#include "editor/shell/address_text.h"
#include "address_dialogs/address_input_dialog.h"
#include "project/address_slots.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

// Builds the page in memory from the rows: each takes 22 units, and the page and its group box
// grow by the same step. Three rows give a page 106 high and a group 92 high, with the edits at y
// 22, 44 and 66.
kv::ui::DialogTemplate ItemsTemplate(int id, const char* caption, const char* group,
                                     const std::vector<AddressItemControls>& items) {
  const int rows = int(items.size());
  kv::ui::DialogTemplate t{id, caption, 250, 40 + 22 * rows, {}};
  t.controls.push_back({ControlKind::GroupBox, kv::ui::kIdStatic, {7, 7, 236, 26 + 22 * rows}, group});
  for (int r = 0; r < rows; ++r) {
    const AddressItemControls& c = items[size_t(r)];
    const int y = 22 + 22 * r;
    t.controls.push_back({ControlKind::CheckBox, c.check, {16, y + 2, 90, 10}, c.caption});
    t.controls.push_back({ControlKind::Edit, c.edit, {110, y, 100, 13}, ""});
    t.controls.push_back({ControlKind::Button, c.keypad, {214, y, 16, 14}, "..."});
  }
  return t;
}

// The sheet gets the address of a page on the stack, which works because DoModal returns before
// either goes out of scope. Both pages load address slots from 0 up, so sharing one sheet would
// make them overwrite each other's addresses.
template <class Page>
int RunAlone(SettingsHost& frame, const char* caption, const char* topic) {
  kv::ui::PropertySheet sheet(0, caption);
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic(topic);
  Page page(frame);
  sheet.AddPage(&page);
  return sheet.DoModal();
}

}  // namespace

// The base is initialised first, so the template reads `items` before it is moved into items_; the
// body must use items_. Each handler captures the row index, which is also the table index and the
// address slot.
AddressItemsPage::AddressItemsPage(SettingsHost& frame, int id, const char* caption, const char* group,
                                   std::array<PlcItem, kPlcItemCount>& table, std::vector<AddressItemControls> items)
    : CPropPageBase(ItemsTemplate(id, caption, group, items)), frame_(frame), table_(table), items_(std::move(items)) {
  for (size_t i = 0; i < items_.size(); ++i) {
    OnCommand(items_[i].check, [this, i] { ShowItemControls(i); });
    OnCommand(items_[i].keypad, [this, i] { OnKeypad(i); });
  }
}

bool AddressItemsPage::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  // Loads every table entry, even one without a row, because OnApply writes all of them back from
  // the slots.
  for (size_t i = 0; i < table_.size(); ++i) LoadAddressSlot(table_[i].address, int(i));
  for (size_t i = 0; i < items_.size(); ++i) {
    SetItemText(items_[i].edit, SlotText(int(i)));
    CheckItem(items_[i].check, table_[i].enabled != 0 ? 1 : 0);
    ShowItemControls(i);
  }
  return true;
}

// Unticking only hides the edit and keypad; the slot keeps its address, which OK still stores.
void AddressItemsPage::ShowItemControls(size_t item) {
  const bool on = ItemCheck(items_[item].check) != 0;
  ShowItem(items_[item].edit, on);
  ShowItem(items_[item].keypad, on);
}

void AddressItemsPage::OnKeypad(size_t item) {
  if (RunAddressKeypad(int(item), kAddressWord)) SetItemText(items_[item].edit, SlotText(int(item)));
}

bool AddressItemsPage::OnApply() {
  // All ticked rows are checked before anything is written, so a refusal in the third row leaves
  // the first two unstored as well. Unticked rows are not checked.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (ItemCheck(items_[i].check) == 0) continue;
    DialogEditField field(*this, items_[i].edit);
    if (!CheckAddressEntry(ItemText(items_[i].edit), int(i), kAddressWord, &field, items_[i].label, OpenProjectLinkRecords()))
      return false;
  }
  // Only entries with a row get a new switch, normalised to 0 or 1; the others keep theirs.
  for (size_t i = 0; i < items_.size(); ++i) table_[i].enabled = ItemCheck(items_[i].check) != 0 ? 1 : 0;
  for (size_t i = 0; i < table_.size(); ++i) table_[i].address = SlotAddress(int(i));
  frame_.SetProjectModified();
  return CPropPageBase::OnApply();
}

// Row order is the binding to the table: the first row edits entry 0, so reordering rows would
// attach them to other entries' stored addresses.
CHMI_Status::CHMI_Status(SettingsHost& frame)
    : AddressItemsPage(frame, kPageHmiStatus, "状态", "HMI信息写入PLC", Tables().hmiStatus,
                       {{1029, 1025, 1028, "当前画面序号", "当前画面序号地址"},
                        {1030, 1015, 1065, "当前配方序号", "当前配方序号地址"},
                        {1031, 1016, 1055, "当前用户等级", "当前用户等级地址"}}) {}

CPLCControl::CPLCControl(SettingsHost& frame)
    : AddressItemsPage(frame, kPagePlcControl, "PLC控制", "PLC控制", Tables().plcControl,
                       {{1029, 1025, 1028, "控制画面切换", "控制画面切换地址"},
                        {1030, 1015, 1065, "控制更改配方", "控制更改配方地址"},
                        {1031, 1016, 1055, "控制写入配方", "控制写入配方地址"},
                        {1032, 1033, 1067, "控制当前权限等级", "控制当前权限等级地址"}}) {}

int RunPanelStatusSheet(SettingsHost& frame) {
  return RunAlone<CHMI_Status>(frame, "触摸屏 —— 人机状态设置", "panel-status");
}
int RunPlcControlSheet(SettingsHost& frame) { return RunAlone<CPLCControl>(frame, "触摸屏 —— PLC控制", "plc-control"); }

}  // namespace kv::project
