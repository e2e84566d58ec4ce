// The macro manager "宏指令编辑器" (dialog 593): the project's macros in two lists,
// "已编译成功" (their last build succeeded; parts name them by their place in this list)
// and "未完成编译", with new, delete, edit, copy, paste and help. Writing and building a
// macro happens on the macro compiler page, which the manager opens; every change of the
// compiled list is passed on, so that the parts, timers and both macro lists keep naming
// the same macros.
#pragma once
#include <functional>
#include <string>

#include "macro/macro_filing.h"
#include "macrobuild/macro_builder.h"
#include "platform/ui/dialog.h"
#include "project/tables.h"

namespace kv {

class MacroCompilerPage;

inline constexpr int kDlgMacroManager = 593;

class CMacrion : public kv::ui::Dialog {
 public:
  enum Id {
    kIdCompiled = 1011,
    kIdNotCompiled = 1034,
    kIdNew = 1304,
    kIdDelete = 1305,
    kIdEdit = 1306,
    kIdCopy = 1307,
    kIdPaste = 1308,
    kIdHelp = 1309,
  };

  // `followers` keep the references in step; `modified` runs when the manager closes.
  CMacrion(project::ProjectTables& tables, std::string programDir, macro::MacroRefFollowers followers,
           std::function<void()> modified, QWidget* parent = nullptr);

  void SetToolchain(macro::MacroToolchain toolchain) { toolchain_ = std::move(toolchain); }
  // The compiler page the manager has open, while it is open (for tests).
  MacroCompilerPage* OpenPage() const { return page_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillLists();
  // The selected macro: its list (kCompiled, kNotCompiled) and place; false without one.
  bool Selected(int* mode, int* position) const;
  void Select(int mode, int position);
  void OnNewMacro();
  void OnEditMacro(int listId);
  void OnDeleteMacro();
  void OnCopyMacro();
  void OnPasteMacro();
  void OnMacroHelp();
  void RunPage(macro::MacroPageState state);
  void Close(int result);

  project::ProjectTables& tables_;
  std::string programDir_;
  macro::MacroRefFollowers followers_;
  std::function<void()> modified_;
  macro::MacroToolchain toolchain_;
  MacroCompilerPage* page_ = nullptr;
  // The copy buffer: the copied macro's list (0 none) and place.
  int copyMode_ = 0;
  int copyPosition_ = 0;
  bool copyValid_ = false;
};

}  // namespace kv
