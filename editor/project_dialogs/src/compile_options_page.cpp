// The compile options page and its sheet.
#include "project/tables.h"
#include "project/compile_options_page.h"

#include "editor/shell/app_settings.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "platform/settings.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdStatic;

kv::ui::DialogTemplate OptionsTemplate() {
  return {kPageCompileOptions, "编译参数", 242, 179,
          {
              {ControlKind::GroupBox, kIdStatic, {7, 7, 228, 60}, "编译方式"},
              {ControlKind::CheckBox, co::kNormal, {16, 22, 60, 10}, "普通编译"},
              {ControlKind::Static, co::kNormalNote, {80, 23, 150, 10}, "(有重叠控件时请选择此项.)"},
              {ControlKind::CheckBox, co::kFast, {16, 42, 60, 10}, "极速编译"},
              {ControlKind::GroupBox, kIdStatic, {7, 76, 228, 36}, "工程备份"},
              {ControlKind::CheckBox, co::kBackup, {16, 91, 120, 10}, "启用自动备份工程文件"},
          }};
}

}  // namespace

// The two mode boxes are check boxes, not radios, so each needs a handler that sets the other.
CompileOptionsPage::CompileOptionsPage(SettingsHost& frame) : CPropPageBase(OptionsTemplate()), frame_(frame) {
  OnCommand(co::kNormal, [this] { OnModeBox(co::kNormal, co::kFast); });
  OnCommand(co::kFast, [this] { OnModeBox(co::kFast, co::kNormal); });
}

// Mode 1 is shown as normal and any other value as fast, so exactly one box starts ticked. The
// backup setting is stored the other way round: 0 means that backup is on.
bool CompileOptionsPage::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  const bool normal = Tables().system.compileMode == 1;
  CheckItem(co::kNormal, normal ? 1 : 0);
  CheckItem(co::kFast, normal ? 0 : 1);
  CheckItem(co::kBackup, g_autoBackupSetting == 0 ? 1 : 0);
  SetItemTextColor(co::kNormalNote, kv::draw::Rgb(255, 0, 0));
  return true;
}

// Gives the other box the opposite state. Clearing a box therefore ticks its partner, and the page
// cannot end up with both or neither.
void CompileOptionsPage::OnModeBox(int clicked, int other) { CheckItem(other, ItemCheck(clicked) != 0 ? 0 : 1); }

// The settings file is written first, since that step can fail: on failure neither the setting in
// memory nor the project has changed.
bool CompileOptionsPage::OnApply() {
  const int backupOff = ItemCheck(co::kBackup) != 0 ? 0 : 1;
  if (!WriteIniString("backup", "autosave", backupOff == 0 ? "0" : "1", SettingsPath())) {
    ShowShellMessage("无法写入设置文件 config.dll，编译选项未保存!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  g_autoBackupSetting = backupOff;
  const int32_t mode = ItemCheck(co::kNormal) != 0 ? 1 : 0;
  // The backup choice belongs to the program and not to the project, so the project is marked as
  // modified for a changed compile mode alone.
  if (mode != Tables().system.compileMode) {
    Tables().system.compileMode = mode;
    frame_.SetProjectModified();
  }
  return CPropPageBase::OnApply();
}

int RunCompileOptionsSheet(SettingsHost& frame) {
  kv::ui::PropertySheet sheet(0, "触摸屏 —— 编译优化");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic("compile-options");
  CompileOptionsPage options(frame);
  sheet.AddPage(&options);
  return sheet.DoModal();
}

}  // namespace kv::project
