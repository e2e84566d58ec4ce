// The action dialogs of the multi-function key.
#include "pages/buttons/multifunction_dialogs.h"

#include "address_dialogs/address_input_dialog.h"
#include "address_dialogs/coil_address_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "pages/part_page.h"
#include "platform/dialog_service.h"
#include "project/link_records.h"
#include "view/sm_view.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;

namespace {

// Gives the record that OnModifyAction selected through the shared index, or null when the index
// is out of range. The pointer leads into the shared table itself, so writing through it changes
// the action directly.
MultiFunctionAction* EditedAction() {
  const int index = g_multiFunctionActionIndex;
  return index >= 0 && size_t(index) < MultiFunctionActions.size() ? &MultiFunctionActions[size_t(index)] : nullptr;
}

ui::DialogTemplate ScreenNumberTemplate() {
  using D = ScreenNumberDialog;
  return {589,
          "画面号",
          156,
          119,
          {{ControlKind::GroupBox, ui::kIdStatic, {8, 6, 140, 80}, "跳转至"},
           {ControlKind::Radio, D::kIdStart, {16, 20, 60, 10}, "起始画面", ui::cs::kGroup},
           {ControlKind::Radio, D::kIdPrevious, {16, 38, 60, 10}, "前幅画面"},
           {ControlKind::Radio, D::kIdNumbered, {16, 56, 60, 10}, "画面序号"},
           {ControlKind::ComboBox, D::kIdScreens, {80, 54, 60, 100}, ""},
           {ControlKind::Button, ui::kIdOk, {20, 96, 50, 14}, "确定", ui::cs::kDefault},
           {ControlKind::Button, ui::kIdCancel, {86, 96, 50, 14}, "取消"}}};
}

ui::DialogTemplate UserInputTemplate() {
  using D = UserInputDialog;
  return {590,
          "功能-用户输入",
          180,
          100,
          {{ControlKind::Static, ui::kIdStatic, {8, 10, 50, 10}, "数据类别："},
           {ControlKind::ComboBox, D::kIdType, {60, 8, 90, 100}, ""},
           {ControlKind::Static, ui::kIdStatic, {8, 30, 50, 10}, "写入地址："},
           {ControlKind::Edit, D::kIdAddress, {60, 28, 90, 13}, ""},
           {ControlKind::Button, D::kIdKeypad, {154, 27, 18, 15}, "..."},
           {ControlKind::Static, D::kIdValueLabel, {8, 50, 50, 10}, "设置数据："},
           {ControlKind::Edit, D::kIdValue, {60, 48, 90, 13}, ""},
           {ControlKind::Button, ui::kIdOk, {40, 76, 50, 14}, "确定", ui::cs::kDefault},
           {ControlKind::Button, ui::kIdCancel, {100, 76, 50, 14}, "取消"}}};
}

}  // namespace

// The screen number is used only outside modes 0 and 1: JumpText(2, 5) gives 至5号画面, while
// JumpText(0, 5) ignores the 5. The text is UTF-8, and the caller converts it to GBK for the
// record.
std::string JumpText(int mode, int screen) {
  if (mode == 0) return "至起始画面";
  if (mode == 1) return "至前幅画面";
  return "至" + std::to_string(screen) + "号画面";
}

ScreenNumberDialog::ScreenNumberDialog() : Dialog(ScreenNumberTemplate()) {
  OnCommand(kIdStart, [this] { OnMode(0); });
  OnCommand(kIdPrevious, [this] { OnMode(1); });
  OnCommand(kIdNumbered, [this] { OnMode(2); });
}

// Row i of the list shows the number i, so a selected row is itself the screen number, here and in
// OnOK.
bool ScreenNumberDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  ResetItemContent(kIdScreens);
  // Without a view the list stays empty, and the numbered mode then cannot be confirmed.
  const int screens = g_pSmView != nullptr ? g_pSmView->Canvas().SheetCount() : 0;
  for (int i = 0; i < screens; ++i) AddItemString(kIdScreens, std::to_string(i));
  const MultiFunctionAction* action = EditedAction();
  if (action == nullptr) return true;
  const int screen = LineValue(action->value);
  // A stored screen that no longer exists is not selected: with three screens, rows 0 to 2 exist
  // and a stored 5 shows an empty choice.
  SetItemSel(kIdScreens, screen >= 0 && screen < screens ? screen : -1);
  // Any mode other than 0 or 1 is treated as the numbered screen.
  const int mode = action->mode == 0 || action->mode == 1 ? action->mode : 2;
  CheckItem(kIdStart, mode == 0 ? 1 : 0);
  CheckItem(kIdPrevious, mode == 1 ? 1 : 0);
  CheckItem(kIdNumbered, mode == 2 ? 1 : 0);
  // Called directly so that mode_ and the state of the screen list match the radio just checked,
  // before the user clicks anything.
  OnMode(mode);
  return true;
}

void ScreenNumberDialog::OnMode(int mode) {
  mode_ = mode;
  EnableItem(kIdScreens, mode == 2);
}

// In numbered mode a screen must be selected; otherwise the dialog stays open and the record is
// unchanged. On success it writes mode, target and value, and OnModifyAction builds the list text
// from the target.
void ScreenNumberDialog::OnOK() {
  MultiFunctionAction* action = EditedAction();
  const int screen = ItemSel(kIdScreens);
  if (action == nullptr || (mode_ == 2 && screen < 0)) return;
  action->mode = mode_;
  action->target = gbk::FromUtf8(JumpText(mode_, screen));
  // Start and previous jumps may have no screen selected, in which case the earlier value is kept.
  if (screen >= 0) action->value = std::to_string(screen);
  EndDialog(ui::kIdOk);
}

UserInputDialog::UserInputDialog() : Dialog(UserInputTemplate()) { OnCommand(kIdKeypad, [this] { OnKeypad(); }); }

// Serves both set data and user input, which differ in caption and in whether the value field is
// shown. For these kinds the record's mode holds the row of the data type, whereas for a jump it
// holds the kind of jump.
bool UserInputDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  ResetItemContent(kIdType);
  for (const char* type : kNumericTypeNames) AddItemString(kIdType, type);
  const MultiFunctionAction* action = EditedAction();
  if (action == nullptr) return true;
  SetItemSel(kIdType, action->mode);
  // This number has to stay equal to CMultiFunction::kSetData, by which OnModifyAction decides
  // whether to add the value to the list text.
  const bool setData = action->kind == 4;
  SetCaption(setData ? "功能-设置数据" : "功能-用户输入");
  ShowItem(kIdValueLabel, setData);
  ShowItem(kIdValue, setData);
  if (setData) SetItemText(kIdValue, gbk::ToUtf8(action->value));
  SetItemText(kIdAddress, gbk::ToUtf8(action->target));
  return true;
}

// The keypad works on the slot chosen by OnModifyAction, and the edit field takes over the slot's
// text only when the keypad reports success.
void UserInputDialog::OnKeypad() {
  const int slot = g_addressSlotIndex;
  if (RunAddressKeypad(slot, g_expectedAddressKind)) SetItemText(kIdAddress, gbk::ToUtf8(g_addressSlots[size_t(slot)].text));
}

// Checks the value against the data type currently selected, not the stored one. An empty entry
// gets its own message first; for other entries an empty result from CheckNumberEntry means
// refusal. Either way the focus returns to the field.
bool UserInputDialog::CheckSetValue() {
  const std::string value = ItemText(kIdValue);
  DialogEditField field(*this, kIdValue);
  if (value.empty()) {
    Dialogs().MessageBox("请输入一正确数给下列项目：\n\n设置值", "功能-用户输入", mb::kOk | mb::kIconError);
    FocusItem(kIdValue);
    return false;
  }
  if (CheckNumberEntry(ItemSel(kIdType), value, "设置值", &field).empty()) {
    FocusItem(kIdValue);
    return false;
  }
  return true;
}

// Address and value are both checked before the record is touched. The target is not written here:
// after OK, OnModifyAction takes it from the address slot.
void UserInputDialog::OnOK() {
  MultiFunctionAction* action = EditedAction();
  if (action == nullptr) return;
  DialogEditField field(*this, kIdAddress);
  if (!CheckAddressEntry(gbk::FromUtf8(ItemText(kIdAddress)), g_addressSlotIndex, g_expectedAddressKind, &field, "地址",
                         project::OpenProjectLinkRecords()))
    return;
  // A refused value leaves the action as it was, its type included.
  if (action->kind == 4 && !CheckSetValue()) return;
  action->mode = ItemSel(kIdType);
  // Only set data stores the typed value; a user input action keeps the value it had, since its
  // field is hidden.
  if (action->kind == 4) action->value = gbk::FromUtf8(ItemText(kIdValue));
  EndDialog(ui::kIdOk);
}

}  // namespace kv::pages
