// The two update dialogs. Dialog 641 "自动更新" (UpdateMessageDialog) shows the installed
// and the offered version with the change text and downloads the installer on request,
// with its progress, a cancel, the SHA-256 check and a yes/no question before the installer
// runs; it ends with OK once the installer was started (the caller then closes the editor
// the normal way). Dialog 642 "自动升级设置" (AutoUpdateSettingsDialog, command 33176)
// switches the start-up check and starts a check now; label 1363 shows the last check's
// outcome. Both read the update values (update_check.h); the download runs on a worker
// that reports by posted messages and never touches a control.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "editor/frame/update_check.h"
#include "platform/ui/dialog.h"

namespace kv {

class CAppSettings;

inline constexpr int kIdUpdateAuto = 1029;      // both: the update/auto setting
inline constexpr int kIdUpdateBar = 1053;       // 641: the download's progress, 0 to 100
inline constexpr int kIdUpdateCurrent = 1357;   // 641: the installed version
inline constexpr int kIdUpdateOffered = 1358;   // 641: the offered version (red)
inline constexpr int kIdUpdateLines = 1359;     // 641: the change text
inline constexpr int kIdUpdateStart = 1360;     // 641: 开始更新
inline constexpr int kIdUpdateCancel = 1361;    // 641: 取消; 642: 检查新版
inline constexpr int kIdUpdateStatus = 1362;    // 641: the download's status line; 642: 取消
inline constexpr int kIdUpdateOutcome = 1363;   // 642: the last check's outcome

inline constexpr const char* kDownloadCancelled = "下载时已被用户取消！";
inline constexpr const char* kDownloadFailed = "下载失败，请去官网下载最新版本！";

// The user's download folder (XDG's, else ~/Downloads), where installers are saved.
std::string UserDownloadFolder();

class UpdateMessageDialog : public ui::Dialog {
 public:
  // `downloadFolder` empty: the user's download folder.
  explicit UpdateMessageDialog(CAppSettings& settings, QWidget* parent = nullptr, std::string downloadFolder = {});
  // Cancels a download that still runs and waits for its worker.
  ~UpdateMessageDialog() override;

  bool Downloading() const { return downloading_; }

 protected:
  bool OnInitDialog() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  void OnCancel() override;

 private:
  void StartDownload();
  void OnCancelButton();
  void OnDownloadEnded(int result, const std::string& text);
  void Install(const std::string& path);
  void StopWorker();

  CAppSettings& settings_;
  std::string folder_;
  UpdateInfo info_;
  bool downloading_ = false;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

class AutoUpdateSettingsDialog : public ui::Dialog {
 public:
  AutoUpdateSettingsDialog(CAppSettings& settings, std::function<void()> startCheck, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;

 private:
  void ShowOutcome();

  CAppSettings& settings_;
  std::function<void()> startCheck_;
  int shownChecks_ = -1;
};

}  // namespace kv
