// CSmView: the page and settings commands of the 画面 and 设置 menus that the view owns: a
// new screen within the model's page limit, the active page's settings, deleting and
// repairing pages, stepping to the previous and next screen or window, the alarm and
// recipe settings, and the upload that is not offered.
#include <algorithm>

#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/unit_counts.h"
#include "engine/api/document.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/page_dialogs.h"
#include "view/sm_view.h"

namespace kv {

namespace {
constexpr int kCmdRepairScreens = 33180;
constexpr int kCmdPrevScreen = 32938;
constexpr int kCmdNextScreen = 32939;
constexpr int kCmdDigitalAlarms = 53080;
constexpr int kCmdAnalogAlarms = 53079;
constexpr int kCmdRecipeSettings = 32866;
constexpr int kCmdUpload = 33128;
// The most steps the page search takes (the screen table's size).
constexpr int kPageSteps = project::kScreenTableEntries;
}  // namespace

void CSmView::AddScreenCommands() {
  auto& commands = frame_.Commands();
  const auto P = frame_.ProjectOpenRule();
  auto bind = [&](int id, std::function<void()> handler, std::function<void(kv::ui::CommandState&)> rule) {
    if (!commands.Add({.id = id, .handler = handler, .update = rule})) commands.SetHandler(id, handler);
  };
  // A command whose dialog is not there yet stays disabled.
  auto withDialog = [this](const std::function<void()>& dialog) {
    return [this, &dialog](kv::ui::CommandState& s) { s.enabled = frame_.IsProjectOpen() && bool(dialog); };
  };
  bind(kCmdNewScreen, [this] { OnNewScreen(); }, P);
  bind(kCmdScreenSettings, [this] { OnScreenProperties(); }, P);
  bind(kCmdRemoveScreen, [this] { frame_.OnDeleteScreen(); }, P);
  bind(kCmdRepairScreens, [this] { OnRepairScreens(); }, P);
  bind(kCmdPrevScreen, [this] { StepScreen(-1); }, P);
  bind(kCmdNextScreen, [this] { StepScreen(1); }, P);
  bind(kCmdDigitalAlarms, [this] { frame_.dialogs.digitalAlarmDialog(); }, withDialog(frame_.dialogs.digitalAlarmDialog));
  bind(kCmdAnalogAlarms, [this] { frame_.dialogs.analogAlarmDialog(); }, withDialog(frame_.dialogs.analogAlarmDialog));
  bind(kCmdRecipeSettings, [this] { OnRecipeSettings(); }, P);
  bind(kCmdUpload, [] { ShowShellMessage("功能暂未开放！", mb::kOk | mb::kIconExclamation); }, P);
}

void CSmView::OnNewScreen() {
  const int limit = MaxPagesByModel(uint32_t(project::Tables().system.panelModel));
  if (canvas_.SheetCount() >= limit) {
    ShowShellMessage("当前页面或窗口已达最大数!", mb::kOk | mb::kIconExclamation);
    return;
  }
  frame_.OnAddScreen();
}

void CSmView::OnScreenProperties() {
  const int index = canvas_.ActiveSheetIndex();
  if (index < 0 || index >= project::kScreenTableEntries) return;
  switch (project::Tables().screens[size_t(index)].pageKind) {
    case 0: {
      g_screenDialogRequest.mode = 2;
      AddScreenDialog dialog(*this);
      dialog.DoModal();
      break;
    }
    case 1: {
      frame_.windowDialogMode = 2;
      AddWindowDialog dialog(*this);
      dialog.DoModal();
      break;
    }
    default: break;
  }
}

void CSmView::OnRepairScreens() {
  const DialogButton answer = ShowShellMessage(
      "温馨提示：修复前请先手动备份工程源码以防出错！\r\n\r\n当出现画面背景色无法更改或者有些按钮无法显示时，可使用此功能检查并修复.",
      mb::kYesNo | mb::kIconExclamation);
  if (answer == DialogButton::Yes) frame_.RestorePagesForEditing();
}

void CSmView::StepScreen(int direction) {
  const int from = canvas_.ActiveSheetIndex();
  const int count = std::min(canvas_.SheetCount(), int(project::kScreenTableEntries));
  if (from < 0 || from >= count) return;
  const int32_t kind = project::Tables().screens[size_t(from)].pageKind;
  for (int step = 1, i = from + direction; step <= kPageSteps && i >= 0 && i < count; ++step, i += direction) {
    if (project::Tables().screens[size_t(i)].pageKind != kind) continue;
    frame_.pageRequestIndex = i;
    frame_.pageRequest = 1;
    previewAfterPageRequest_ = true;
    return;
  }
}

void CSmView::OnRecipeSettings() {
  switch (project::Tables().system.recipesEnabled) {
    case 0: ShowShellMessage("配方不存在，请创建配方!", mb::kOk | mb::kIconExclamation); break;
    case 1: frame_.OnRecipeProperties(); break;
    default: break;
  }
}

}  // namespace kv
