// The compile options page 668 "编译参数" of the sheet "触摸屏 —— 编译优化": the compile
// mode of the project (普通编译 or 极速编译, exactly one ticked) and whether saving writes
// the backup ZIP ("autosave" of section "backup" in config.dll: "0" on, "1" off). Both
// take effect on OK; a changed mode marks the project modified.
#pragma once
#include "widgets/new_wizard.h"

namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kPageCompileOptions = 668;

namespace co {
inline constexpr int kNormal = 1388;
inline constexpr int kFast = 1389;
inline constexpr int kBackup = 1390;
inline constexpr int kNormalNote = 1391;
}  // namespace co

class CompileOptionsPage : public CPropPageBase {
 public:
  explicit CompileOptionsPage(SettingsHost& frame);
  // Writes the backup switch to config.dll (a file it cannot write refuses the OK with
  // nothing stored), then the compile mode.
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  // A click on one mode box: the other takes the opposite state.
  void OnModeBox(int clicked, int other);

  SettingsHost& frame_;
};

int RunCompileOptionsSheet(SettingsHost& frame);

}  // namespace kv::project
