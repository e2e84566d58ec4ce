// The coil address dialog.
#include "address_dialogs/coil_address_dialog.h"

#include "address_dialogs/address_input_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/editing_tables.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"

namespace kv {

// Edits the coil address of one multi-function action. OnInitDialog shows the action's current
// target under texts chosen by its kind, OnKeypad lets the address keypad fill the edit, and OnOK
// runs the entry check on whatever the edit then holds. The action index, the slot and the
// expected kind come in through globals that must be set before the dialog runs. The action itself
// is only read here; the result is left in the slot.
int g_multiFunctionActionIndex = 0;

using kv::ui::ControlKind;

namespace {

kv::ui::DialogTemplate Template() {
  using D = CoilAddressDialog;
  return {kDlgCoilAddress,
          "功能-线圈",
          180,
          64,
          {{ControlKind::Static, D::kIdLabel, {8, 12, 50, 10}, "地址:"},
           {ControlKind::Edit, D::kIdAddress, {60, 10, 90, 13}, ""},
           {ControlKind::Button, D::kIdKeypad, {154, 9, 18, 15}, "..."},
           {ControlKind::Button, kv::ui::kIdOk, {60, 40, 50, 14}, "确定", kv::ui::cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {118, 40, 50, 14}, "取消"}}};
}

// The caption and label of an action type; null for a type that keeps the template's.
struct CoilTexts {
  const char* caption;
  const char* label;
};
// Kinds 0 to 2 index the table directly and 6 has its own entry. All texts are static, so the
// returned pointer stays valid after the call.
const CoilTexts* TextsOf(int32_t type) {
  static constexpr CoilTexts kTexts[] = {{"功能-置位线圈", "置位地址:"},
                                         {"功能-复位线圈", "复位地址:"},
                                         {"功能-线圈交替", "交替地址:"}};
  static constexpr CoilTexts kJog = {"功能-线圈点动", "点动地址:"};
  if (type >= 0 && type <= 2) return &kTexts[type];
  return type == 6 ? &kJog : nullptr;
}

}  // namespace

CoilAddressDialog::CoilAddressDialog() : Dialog(Template()) { OnCommand(kIdKeypad, [this] { OnKeypad(); }); }

bool CoilAddressDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  const int index = g_multiFunctionActionIndex;
  // An index outside the actions leaves the template's caption, label and empty address.
  if (index >= 0 && size_t(index) < MultiFunctionActions.size()) {
    const MultiFunctionAction& action = MultiFunctionActions[size_t(index)];
    if (const CoilTexts* texts = TextsOf(action.kind)) {
      SetCaption(texts->caption);
      SetItemText(kIdLabel, texts->label);
    }
    SetItemText(kIdAddress, gbk::ToUtf8(action.target));
  }
  return true;
}

void CoilAddressDialog::OnKeypad() {
  const int slot = g_addressSlotIndex;
  // By now the keypad has stored the address in the slot, so the edit only repeats the slot's
  // text. After leaving the keypad the edit keeps what it had.
  if (RunAddressKeypad(slot, g_expectedAddressKind)) SetItemText(kIdAddress, gbk::ToUtf8(g_addressSlots[size_t(slot)].text));
}

void CoilAddressDialog::OnOK() {
  DialogEditField field(*this, kIdAddress);
  // A refused entry returns before EndDialog, which keeps the dialog open for a correction.
  if (!CheckAddressEntry(gbk::FromUtf8(ItemText(kIdAddress)), g_addressSlotIndex, g_expectedAddressKind, &field, "地址",
                         project::OpenProjectLinkRecords()))
    return;
  EndDialog(kv::ui::kIdOk);
}

}  // namespace kv
