// The address find dialog.
#include "address_dialogs/address_find_dialog.h"

namespace kv {

// Asks for a search text in one edit and hands it over through a global. The edit starts empty on
// each opening, and only OnOK writes the global, so a cancelled run leaves the earlier text in
// place.
std::string g_addressSearchText;

using kv::ui::ControlKind;

namespace {

kv::ui::DialogTemplate Template() {
  return {kDlgAddressFind,
          "地址查找",
          200,
          74,
          {{ControlKind::Static, kv::ui::kIdStatic, {10, 10, 180, 10}, "请输入你要查找的地址："},
           {ControlKind::Edit, AddressFindDialog::kIdText, {10, 24, 180, 13}, ""},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 42, 180, 10}, "(备注：字母请区分大小写)"},
           {ControlKind::Button, kv::ui::kIdOk, {84, 54, 50, 14}, "查找", kv::ui::cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {140, 54, 50, 14}, "取消"}}};
}

}  // namespace

AddressFindDialog::AddressFindDialog() : Dialog(Template()) {}

bool AddressFindDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetItemText(kIdText, "");
  FocusItem(kIdText);
  return false;
}

void AddressFindDialog::OnOK() {
  // Taken as typed, without a check: confirming an empty edit replaces the earlier text with an
  // empty one.
  g_addressSearchText = ItemText(kIdText);
  EndDialog(kv::ui::kIdOk);
}

}  // namespace kv
