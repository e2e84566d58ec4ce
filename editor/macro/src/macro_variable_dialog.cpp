// The macro variable dialog.
#include "macro/macro_variable_dialog.h"

#include <QLineEdit>

#include "address_dialogs/address_input_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/shell_message.h"
#include "macro/macro_variables.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

namespace {

// This dialog edits one macro variable: name, data type, word length, access and address. It opens
// on an existing variable, on a blank form, or on values carried over from the last variable with
// the next name suggested. The address passes through the shared slot g_addressSlots[kSlot], which
// the keypad, the check on OK and the final copy all use. variable_ is written only after name and
// address have been accepted, so a refused OK or a Cancel leaves it as it was passed in.
kv::ui::DialogTemplate VariableTemplate() {
  using V = CMacrionBlSet;
  return {kDlgMacroVariable,
          "宏代码变量",
          200,
          112,
          {{ControlKind::Static, kv::ui::kIdStatic, {10, 10, 45, 10}, "变量名称："},
           {ControlKind::Edit, V::kIdName, {58, 8, 130, 13}, ""},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 28, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, V::kIdType, {58, 26, 130, 80}, ""},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 46, 45, 10}, "字    长："},
           {ControlKind::Edit, V::kIdWordLength, {58, 44, 130, 13}, "", cs::kReadOnly},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 64, 45, 10}, "读  / 写："},
           {ControlKind::ComboBox, V::kIdAccess, {58, 62, 130, 60}, ""},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 82, 45, 10}, "地    址："},
           {ControlKind::Edit, V::kIdAddress, {58, 80, 110, 13}, ""},
           {ControlKind::Button, V::kIdKeypad, {172, 80, 16, 13}, "..."},
           {ControlKind::Button, kv::ui::kIdOk, {84, 96, 50, 14}, "确定", cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {138, 96, 50, 14}, "取消"}}};
}

// Data type 0 takes a bit address and every other type a word address; the keypad and the check on
// OK both get their kind from here, so they agree.
int32_t KindOfType(int dataType) { return dataType == 0 ? kAddressBit : kAddressWord; }

}  // namespace

CMacrionBlSet::CMacrionBlSet(int mode, project::MacroVariable variable, bool hasLast, std::vector<std::string> names,
                             QWidget* parent)
    : Dialog(VariableTemplate(), parent),
      mode_(mode),
      variable_(std::move(variable)),
      hasLast_(hasLast),
      names_(std::move(names)) {
  // The word length field is read-only and follows the type from here. Without a selection the
  // index is -1, which max turns into type 0.
  OnNotify(kIdType, kv::ui::Notify::SelChange,
           [this] { SetItemInt(kIdWordLength, macro::VariableWordLength(std::max(0, ItemSel(kIdType)))); });
  OnCommand(kIdKeypad, [this] {
    // The field is changed only if the keypad returns true, so otherwise a typed address stays.
    if (RunAddressKeypad(kSlot, KindOfType(std::max(0, ItemSel(kIdType)))))
      SetItemText(kIdAddress, gbk::ToUtf8(g_addressSlots[kSlot].text));
  });
}

bool CMacrionBlSet::OnInitDialog() {
  Dialog::OnInitDialog();
  // The combo boxes are filled first because the selections below are indexes into their items.
  for (const char* text : macro::kVariableTypeTexts) AddItemString(kIdType, text);
  for (const char* text : macro::kVariableAccessTexts) AddItemString(kIdAccess, text);
  const project::MacroVariable& v = variable_;
  if (mode_ == kEdit) {
    SetCaption("编辑宏代码变量");
    SetItemText(kIdName, gbk::ToUtf8(v.name));
    // The clamp brings a stored type outside 0 to 7 to the nearest end, so a 9 shows as 7.
    SetItemSel(kIdType, std::clamp(v.dataType, 0, 7));
    SetItemInt(kIdWordLength, v.wordLength);
    SetItemSel(kIdAccess, std::clamp(v.access, 0, 2));
    // The slot takes the stored parts first and its text is then replaced by the formatted
    // address. The field below shows that same text, so slot and field start out equal.
    StoreAddressSlot("", kSlot, v.link, v.station, "1", v.type, v.number);
    g_addressSlots[kSlot].text =
        FormatAddressText(v.link, v.station, 1, v.type, v.number, project::OpenProjectLinkRecords());
    SetItemText(kIdAddress, gbk::ToUtf8(g_addressSlots[kSlot].text));
  } else {
    SetCaption("新建宏代码变量");
    if (!hasLast_) {
      // The slot is global and may still hold the address of an earlier use.
      ClearAddressSlot(kSlot);
      SetItemSel(kIdType, 0);
      SetItemSel(kIdAccess, 0);
      SetItemInt(kIdWordLength, 1);
    } else {
      // Type, word length and access are carried over and the name is counted up, so V9 suggests
      // V10. The address field stays empty, and OnOK refuses an empty address.
      SetItemText(kIdName, gbk::ToUtf8(macro::NextVariableName(v.name)));
      SetItemSel(kIdType, std::clamp(v.dataType, 0, 7));
      SetItemInt(kIdWordLength, v.wordLength);
      SetItemSel(kIdAccess, std::clamp(v.access, 0, 2));
    }
  }
  FocusItem(kIdName);
  // The whole name is selected so that typing replaces it.
  if (auto* edit = ItemAs<QLineEdit>(kIdName)) edit->selectAll();
  return false;
}

void CMacrionBlSet::OnOK() {
  const std::string name = gbk::FromUtf8(ItemText(kIdName));
  // An edited variable that keeps its name skips the name rules; a new or changed name has to pass
  // them.
  if (mode_ != kEdit || name != variable_.name) {
    std::vector<std::string> others = names_;
    if (mode_ == kEdit) std::erase(others, variable_.name);
    if (const std::string error = macro::VariableNameError(name, others); !error.empty()) {
      ShowShellMessage(error, mb::kOk | mb::kIconExclamation);
      return;
    }
  }
  const std::string address = gbk::FromUtf8(ItemText(kIdAddress));
  const int dataType = std::max(0, ItemSel(kIdType));
  if (address.empty()) {
    ShowShellMessage("地址不能为空!", mb::kOk | mb::kIconExclamation);
    FocusItem(kIdAddress);
    if (auto* edit = ItemAs<QLineEdit>(kIdAddress)) edit->selectAll();
    return;
  }
  DialogEditField field(*this, kIdAddress);
  // A refused entry returns with the dialog still open. Link, station, type and number are read
  // from the slot below and not from the text, so this check has to come before the copy.
  if (!CheckAddressEntry(address, kSlot, KindOfType(dataType), &field, "地址", project::OpenProjectLinkRecords()))
    return;
  const AddressSlot& slot = g_addressSlots[kSlot];
  variable_.name = name;
  variable_.dataType = dataType;
  variable_.wordLength = int(ItemInt(kIdWordLength));
  variable_.access = std::max(0, ItemSel(kIdAccess));
  variable_.link = slot.link;
  variable_.station = slot.station;
  // The register name in the slot is what the variable stores as its type; the data type chosen in
  // the combo box is kept apart in dataType.
  variable_.type = slot.regName;
  variable_.number = slot.number;
  EndDialog(kv::ui::kIdOk);
}

}  // namespace kv
