// The view's update check: command 33176, the start-up check and message 9024.
#include "editor/frame/update_check.h"
#include "editor/frame/update_dialogs.h"
#include "editor/shell/shell_message.h"
#include "view/sm_view.h"

namespace kv {

void CSmView::AddUpdateCommands() {
  updates_ = std::make_unique<UpdateChecker>(messages_.Poster());
  messages_.On(kMsgUpdateCheckResult, [this](const ui::Message& message) {
    OnUpdateCheckResult(message);
    return 0;
  });
  frame_.Commands().SetHandler(kCmdUpdateSettings, [this] { OnUpdateSettings(); });
  // With update/auto off the start-up check contacts nothing.
  if (frame_.settings.GetAutoUpdate() != 0) StartUpdateCheck(false);
}

void CSmView::StartUpdateCheck(bool manual) {
  if (updates_) updates_->Start(manual);
}

void CSmView::OnUpdateSettings() {
  AutoUpdateSettingsDialog dialog(frame_.settings, [this] { StartUpdateCheck(true); }, &frame_);
  dialog.DoModal();
}

void CSmView::OnUpdateCheckResult(const ui::Message& message) {
  if (message.wParam == kUpdateNewest) {
    ShowShellMessage(kNewestText, mb::kOk | mb::kIconExclamation);
    return;
  }
  if (message.wParam != kUpdateNewer) {
    ShowShellMessage(message.text, mb::kOk | mb::kIconExclamation);
    return;
  }
  if (updateDialogOpen_) return;  // one offer at a time
  updateDialogOpen_ = true;
  const int type = CurrentUpdates().type;
  const bool hide = type >= 2;
  if (hide) frame_.hide();
  int result = ui::kIdCancel;
  {
    UpdateMessageDialog dialog(frame_.settings, hide ? nullptr : &frame_);
    result = dialog.DoModal();
  }
  if (hide) frame_.showMaximized();
  updateDialogOpen_ = false;
  // The installer runs, or a mandatory update was declined: the editor closes as on 退出.
  if (result == ui::kIdOk || type == 2) OnExit();
}

}  // namespace kv
