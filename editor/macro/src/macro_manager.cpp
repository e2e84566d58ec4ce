// The macro manager.
#include "macro/macro_manager.h"

#include <QListWidget>

#include <algorithm>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_message.h"
#include "macro/macro_compiler_page.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell_open.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;
using State = macro::MacroPageState;

namespace {

// The manager shows one macro table as two lists and runs the commands to create, edit, delete,
// copy and paste on it. A macro is named by a mode, which tells the list, and a position, which is
// its row there. Creating and editing open the compiler page modally; deleting and pasting go
// through the macro functions together with the reference followers. After each of these the lists
// are refilled from the table, so rows and positions agree again. A copy remembers only mode and
// position, not the macro's content, so it depends on the table staying in order.
kv::ui::DialogTemplate ManagerTemplate() {
  using M = CMacrion;
  return {kDlgMacroManager,
          "宏指令编辑器",
          300,
          190,
          {{ControlKind::GroupBox, kv::ui::kIdStatic, {7, 5, 105, 180}, "已编译成功"},
           {ControlKind::ListBox, M::kIdCompiled, {12, 16, 95, 164}, "", cs::kVScroll},
           {ControlKind::GroupBox, kv::ui::kIdStatic, {117, 5, 105, 180}, "未完成编译"},
           {ControlKind::ListBox, M::kIdNotCompiled, {122, 16, 95, 164}, "", cs::kVScroll},
           {ControlKind::Button, M::kIdNew, {232, 10, 60, 14}, "新增宏指令"},
           {ControlKind::Button, M::kIdDelete, {232, 30, 60, 14}, "删除宏指令"},
           {ControlKind::Button, M::kIdEdit, {232, 50, 60, 14}, "编辑宏指令"},
           {ControlKind::Button, M::kIdCopy, {232, 70, 60, 14}, "复制宏指令"},
           {ControlKind::Button, M::kIdPaste, {232, 90, 60, 14}, "粘贴宏指令"},
           {ControlKind::Button, M::kIdHelp, {232, 110, 60, 14}, "宏指令说明"},
           {ControlKind::Button, kv::ui::kIdOk, {232, 168, 60, 14}, "关闭窗口", cs::kDefault}}};
}

}  // namespace

CMacrion::CMacrion(project::ProjectTables& tables, std::string programDir, macro::MacroRefFollowers followers,
                   std::function<void()> modified, QWidget* parent)
    : Dialog(ManagerTemplate(), parent),
      tables_(tables),
      programDir_(std::move(programDir)),
      followers_(std::move(followers)),
      modified_(std::move(modified)) {
  OnCommand(kIdNew, [this] { OnNewMacro(); });
  OnCommand(kIdDelete, [this] { OnDeleteMacro(); });
  OnCommand(kIdEdit, [this] {
    int mode = 0, position = 0;
    // The mode is turned back into a list id because OnEditMacro also serves the double clicks,
    // which know only their list.
    if (Selected(&mode, &position)) OnEditMacro(mode == State::kCompiled ? kIdCompiled : kIdNotCompiled);
  });
  OnCommand(kIdCopy, [this] { OnCopyMacro(); });
  OnCommand(kIdPaste, [this] { OnPasteMacro(); });
  OnCommand(kIdHelp, [this] { OnMacroHelp(); });
  // At most one macro is selected: a selection in one list clears the other's.
  OnNotify(kIdCompiled, kv::ui::Notify::SelChange, [this] {
    // Only a real selection clears the other list. A change to no selection does nothing, so the
    // two handlers cannot wipe out each other's choice.
    if (ItemSel(kIdCompiled) >= 0) SetItemSel(kIdNotCompiled, -1);
  });
  OnNotify(kIdNotCompiled, kv::ui::Notify::SelChange, [this] {
    if (ItemSel(kIdNotCompiled) >= 0) SetItemSel(kIdCompiled, -1);
  });
  OnNotify(kIdCompiled, kv::ui::Notify::DblClick, [this] { OnEditMacro(kIdCompiled); });
  OnNotify(kIdNotCompiled, kv::ui::Notify::DblClick, [this] { OnEditMacro(kIdNotCompiled); });
}

bool CMacrion::OnInitDialog() {
  Dialog::OnInitDialog();
  // Mode 0 stands for nothing copied; OnPasteMacro returns at once on it.
  copyMode_ = 0;
  copyPosition_ = 0;
  FillLists();
  return true;
}

// Compiled macros fill the table from slot 0 upwards, the others from the last slot downwards, and
// the free slots lie between. In both lists the row equals the position counted from that list's
// own end.
void CMacrion::FillLists() {
  ResetItemContent(kIdCompiled);
  ResetItemContent(kIdNotCompiled);
  const project::MacroTable& m = tables_.macros;
  for (int p = 0; p < std::clamp(m.compiledCount, 0, project::kMacroSlots); ++p)
    AddItemString(kIdCompiled, gbk::ToUtf8(m.entries[size_t(p)].name));
  // The second list gets at most the slots the first one leaves, so no slot is shown twice. With
  // 200 slots and 150 compiled macros, a count of 60 is cut to 50.
  const int notCompiled = std::clamp(m.uncompiledCount, 0, project::kMacroSlots - ItemCount(kIdCompiled));
  for (int q = 0; q < notCompiled; ++q)
    AddItemString(kIdNotCompiled, gbk::ToUtf8(m.entries[size_t(project::kMacroSlots - 1 - q)].name));
}

// On false the two outputs are left as they were, so callers use them only after true.
bool CMacrion::Selected(int* mode, int* position) const {
  if (const int p = ItemSel(kIdCompiled); p >= 0) {
    *mode = State::kCompiled;
    *position = p;
    return true;
  }
  if (const int q = ItemSel(kIdNotCompiled); q >= 0) {
    *mode = State::kNotCompiled;
    *position = q;
    return true;
  }
  return false;
}

// Sets both lists, so the one not meant loses its selection; a mode that is neither of the two
// clears both.
void CMacrion::Select(int mode, int position) {
  SetItemSel(kIdCompiled, mode == State::kCompiled ? position : -1);
  SetItemSel(kIdNotCompiled, mode == State::kNotCompiled ? position : -1);
}

void CMacrion::RunPage(State state) {
  MacroCompilerPage page(state, tables_, programDir_, this);
  page.SetToolchain(toolchain_);
  page.OnCompiledRemoved(followers_.compiledRemoved);
  page.OnFiled(modified_);
  // The page lives on this stack frame, so page_ points to it only while DoModal runs and must be
  // null again before the function returns.
  page_ = &page;
  page.DoModal();
  page_ = nullptr;
  // The page filed its builds into the table: the lists show it, the macro last built
  // selected where it went.
  FillLists();
  // The selection comes after the refill, which empties the lists. A page closed while still in
  // the mode for a new macro selects nothing.
  if (page.State().mode == State::kCompiled || page.State().mode == State::kNotCompiled)
    Select(page.State().mode, page.State().position);
}

void CMacrion::OnNewMacro() {
  // The limit is checked before the page opens, so nobody writes a macro for which no number is
  // left.
  if (macro::NextMacroNumber(tables_.macros) > project::kMacroSlots) {
    Dialogs().MessageBox("最多只能建200条宏指令!", "Kestrun", mb::kOk | mb::kIconExclamation);
    return;
  }
  RunPage({State::kNew, -1});
}

void CMacrion::OnEditMacro(int listId) {
  const int position = ItemSel(listId);
  if (position < 0) return;
  RunPage({listId == kIdCompiled ? State::kCompiled : State::kNotCompiled, position});
}

void CMacrion::OnDeleteMacro() {
  int mode = 0, position = 0;
  // DeleteMacro is reached only with a selection. If it returns false, the lists and the
  // remembered copy stay as they are.
  if (!Selected(&mode, &position) || !macro::DeleteMacro(tables_, mode, position, followers_)) return;
  FillLists();
  // The row above the deleted one is selected: deleting row 3 selects row 2, deleting row 0
  // selects nothing.
  if (position > 0) Select(mode, position - 1);
  // A copy of a macro that moved or went no longer names what was copied.
  if (copyMode_ == mode && copyPosition_ >= position) copyValid_ = false;
}

void CMacrion::OnCopyMacro() {
  int mode = 0, position = 0;
  // Set even when nothing is selected; mode 0 below then blocks the paste.
  copyValid_ = true;
  if (Selected(&mode, &position)) {
    copyMode_ = mode;
    copyPosition_ = position;
  } else {
    copyMode_ = 0;
  }
}

void CMacrion::OnPasteMacro() {
  if (!copyValid_ || copyMode_ == 0) return;
  if (!macro::PasteMacro(tables_, copyMode_, copyPosition_, followers_)) {
    // PasteMacro can fail for other reasons too, so the message about the limit appears only when
    // the numbers have run out.
    if (macro::NextMacroNumber(tables_.macros) > project::kMacroSlots)
      Dialogs().MessageBox("最多只能建200条宏指令!", "Kestrun", mb::kOk | mb::kIconExclamation);
    return;
  }
  FillLists();
  // Selects the row after the copied macro. The remembered position does not move, so a second
  // paste starts from the same row.
  Select(copyMode_, copyPosition_ + 1);
}

// The guide's macro chapter, in the suite's help window as every sheet's 帮助.
void CMacrion::OnMacroHelp() { kv::ui::PropertySheet::ShowHelp("macros"); }

// OK and Cancel both end here. Changes are made in the table as each command runs, so Cancel takes
// nothing back and the callback is run either way.
void CMacrion::Close(int result) {
  copyValid_ = false;
  // The counts are the table's own: the page and the manager change them as they file.
  if (modified_) modified_();
  EndDialog(result);
}

void CMacrion::OnOK() { Close(kv::ui::kIdOk); }
void CMacrion::OnCancel() { Close(kv::ui::kIdCancel); }

}  // namespace kv
