// The find-macro dialog "查找宏指令" (dialog 299) of the view's macro search: the macro is
// chosen by its position in the compiled list (numbers from 0, the names beside them), or
// by a typed name matched with or without letter case. Its OK leaves the choice in
// g_macroSearchText and g_macroSearchExactCase; a search by number ignores case.
#pragma once
#include "platform/ui/dialog.h"
#include "project/tables.h"

namespace kv {

inline constexpr int kDlgFindMacro = 299;

class FindMacroDialog : public kv::ui::Dialog {
 public:
  enum Id {
    kIdByNumber = 1017,
    kIdByName = 1018,
    kIdNumberLabel = 1274,
    kIdNumbers = 1020,
    kIdNames = 1021,
    kIdNameLabel = 1275,
    kIdName = 1025,
    kIdMatchCase = 1029,
  };
  // The search modes; none is chosen when the dialog opens.
  static constexpr int kModeNone = -1;
  static constexpr int kModeByNumber = 1;
  static constexpr int kModeByName = 2;

  explicit FindMacroDialog(const project::MacroTable& macros, QWidget* parent = nullptr);
  int Mode() const { return mode_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ChooseByNumber();
  void ChooseByName();
  // The name field focused with its whole text selected.
  void FocusName();
  int CompiledCount() const;

  const project::MacroTable& macros_;
  int mode_ = kModeNone;
};

}  // namespace kv
