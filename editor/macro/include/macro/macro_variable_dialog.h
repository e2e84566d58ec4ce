// The variable dialog "宏代码变量" (dialog 612) of the macro compiler page: one variable's
// name, data type (its word length follows), read/write direction and the PLC address the
// panel exchanges with it. The address is checked and parsed into address slot 1; on
// "确定" the variable is complete and checked.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "project/tables.h"

namespace kv {

inline constexpr int kDlgMacroVariable = 612;

class CMacrionBlSet : public kv::ui::Dialog {
 public:
  enum Id {
    kIdName = 1025,
    kIdType = 1020,
    kIdWordLength = 1016,
    kIdAccess = 1021,
    kIdAddress = 1015,
    kIdKeypad = 1028,
  };
  static constexpr int kSlot = 1;
  enum Mode { kNew = 1, kEdit = 2 };

  // `variable`: the variable edited (mode 2), or for a new one the list's last variable
  // when there is one (its name proposes the next, its type and direction are taken);
  // `names`: the names of every variable row of the list.
  CMacrionBlSet(int mode, project::MacroVariable variable, bool hasLast, std::vector<std::string> names,
                QWidget* parent = nullptr);

  // The variable as accepted.
  const project::MacroVariable& Variable() const { return variable_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int mode_;
  project::MacroVariable variable_;
  bool hasLast_;
  std::vector<std::string> names_;
};

}  // namespace kv
