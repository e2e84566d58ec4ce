// The find-macro dialog.
#include "macro/find_macro_dialog.h"

#include <algorithm>

#include <QLineEdit>

#include "common/format.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

namespace {

// Lets the user pick a macro either by number from the compiled records or by typing a name, and
// leaves the result in g_macroSearchText and g_macroSearchExactCase. The radio buttons set mode_
// and swap two sets of controls that lie over each other in the template, so one set has to be
// hidden while the other shows. OnOK checks the input for the current mode and closes the dialog
// only when it passes.
kv::ui::DialogTemplate Template() {
  using D = FindMacroDialog;
  return {kDlgFindMacro,
          "查找宏指令",
          200,
          112,
          {{ControlKind::Radio, D::kIdByNumber, {14, 10, 70, 10}, "按宏编号查询", cs::kGroup},
           {ControlKind::Radio, D::kIdByName, {104, 10, 70, 10}, "按宏名称查询"},
           {ControlKind::Static, D::kIdNumberLabel, {14, 32, 60, 10}, "请选择宏编号:"},
           {ControlKind::ComboBox, D::kIdNumbers, {14, 44, 50, 80}, "", cs::kVScroll},
           {ControlKind::ComboBox, D::kIdNames, {70, 44, 116, 80}, "", cs::kVScroll},
           {ControlKind::Static, D::kIdNameLabel, {14, 32, 60, 10}, "请输入宏名称:"},
           {ControlKind::Edit, D::kIdName, {14, 44, 172, 13}, ""},
           {ControlKind::CheckBox, D::kIdMatchCase, {14, 64, 80, 10}, "区分大小写"},
           {ControlKind::Button, kv::ui::kIdOk, {40, 88, 50, 15}, "确定", cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {110, 88, 50, 15}, "取消"}}};
}

// The program's message box without an icon.
void Say(const char* text) { ShowShellMessage(text, mb::kOk); }

}  // namespace

FindMacroDialog::FindMacroDialog(const project::MacroTable& macros, QWidget* parent)
    : Dialog(Template(), parent), macros_(macros) {
  OnCommand(kIdByNumber, [this] { ChooseByNumber(); });
  OnCommand(kIdByName, [this] { ChooseByName(); });
  // Number and name of a macro are chosen together.
  OnNotify(kIdNumbers, kv::ui::Notify::SelChange, [this] { SetItemSel(kIdNames, ItemSel(kIdNumbers)); });
  OnNotify(kIdNames, kv::ui::Notify::SelChange, [this] { SetItemSel(kIdNumbers, ItemSel(kIdNames)); });
}

// Clamped so that a count outside the table's range cannot lead the fill loop or OnOK beyond
// entries.
int FindMacroDialog::CompiledCount() const { return std::clamp(macros_.compiledCount, 0, project::kMacroSlots); }

bool FindMacroDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  if (CompiledCount() == 0) {
    for (int id : {int(kIdByNumber), int(kIdByName), kv::ui::kIdOk}) EnableItem(id, false);
  }
  for (int id : {kIdNumbers, kIdNames, kIdName, kIdMatchCase, kIdNumberLabel, kIdNameLabel}) ShowItem(id, false);
  // One loop fills both lists, so row i in each stands for compiled record i. The selection
  // handlers and OnOK rely on this.
  for (int i = 0; i < CompiledCount(); ++i) {
    AddItemString(kIdNumbers, Format("%d", i));
    AddItemString(kIdNames, macros_.entries[size_t(i)].name);
  }
  // Nothing is chosen until the user picks.
  SetItemSel(kIdNumbers, -1);
  SetItemSel(kIdNames, -1);
  return true;
}

void FindMacroDialog::ChooseByNumber() {
  CheckItem(kIdByName, 0);
  for (int id : {kIdName, kIdMatchCase, kIdNameLabel}) ShowItem(id, false);
  for (int id : {kIdNumbers, kIdNames, kIdNumberLabel}) ShowItem(id, true);
  mode_ = kModeByNumber;
}

void FindMacroDialog::ChooseByName() {
  CheckItem(kIdByNumber, 0);
  for (int id : {kIdNumbers, kIdNames, kIdNumberLabel}) ShowItem(id, false);
  for (int id : {kIdName, kIdMatchCase, kIdNameLabel}) ShowItem(id, true);
  FocusName();
  mode_ = kModeByName;
}

void FindMacroDialog::FocusName() {
  FocusItem(kIdName);
  // Selecting the whole text lets the next typed character replace it.
  if (auto* edit = ItemAs<QLineEdit>(kIdName)) edit->selectAll();
}

void FindMacroDialog::OnOK() {
  switch (mode_) {
    case kModeByNumber: {
      const int chosen = ItemSel(kIdNumbers);
      if (chosen < 0 || chosen >= CompiledCount()) {
        Say("请选择宏编号!");
        return;
      }
      // A chosen number is handed on as the macro's name: row 3 gives entries[3].name.
      g_macroSearchText = macros_.entries[size_t(chosen)].name;
      g_macroSearchExactCase = 0;
      break;
    }
    case kModeByName:
      // The text is stored before the check, so a refused empty input also leaves the search text
      // empty.
      g_macroSearchText = ItemText(kIdName);
      if (g_macroSearchText.empty()) {
        Say("请输入宏名称!");
        FocusName();
        return;
      }
      g_macroSearchExactCase = ItemCheck(kIdMatchCase) == 1 ? 1 : 0;
      break;
    // Reached while neither way of searching has been chosen; the search text is cleared and the
    // dialog stays open.
    default:
      g_macroSearchText.clear();
      g_macroSearchExactCase = 0;
      Say("请选择其中一种查询方式!");
      return;
  }
  EndDialog(kv::ui::kIdOk);
}

}  // namespace kv
