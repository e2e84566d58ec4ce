// The download dialog 272: the window from which the user sends the compiled project to a
// panel, formats the panel's flash, makes a batch download program and a flash-disk
// image. It only starts work: the download and the format run on the USB object's
// workers, whose events the dialog takes on a poll timer and shows (log lines, bars,
// percentage texts, button states, the format counter, messages).
#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "transfer/event_queue.h"
#include "transfer/ui/transfer_project.h"
#include "transfer/ui/usb_host.h"

namespace kv::transfer {

// Controls of dialog 272.
inline constexpr int kIdDownloadLog = 1011;
inline constexpr int kIdFileBar = 1054;
inline constexpr int kIdFilePercent = 1370;
inline constexpr int kIdTotalBar = 1053;
inline constexpr int kIdTotalPercent = 1371;
inline constexpr int kIdPasswordOption = 1029;
inline constexpr int kIdPassword = 1025;
inline constexpr int kIdPasswordNote = 1027;
inline constexpr int kIdClearAlarms = 1031;
inline constexpr int kIdClearHistory = 1032;
inline constexpr int kIdRecipes = 1033;
inline constexpr int kIdStartScreen = 1034;
inline constexpr int kIdMakeFlashDisk = 1294;
inline constexpr int kIdBatchPublish = 1293;
inline constexpr int kIdFormat = 1292;
inline constexpr int kIdDownload = 1289;
inline constexpr int kIdStop = 1290;
inline constexpr int kIdCloseDownload = 1291;

// Timers of dialog 272.
inline constexpr int kFormatCounterTimer = 1;  // every 700 ms while the panel formats
inline constexpr int kEventTimer = 2;          // the workers' events
inline constexpr int kEventIntervalMs = 30;

// Why an upload password is refused, in the order the rules are tried (empty text, a
// character other than a digit, an ASCII letter or '_', more than 10 characters); empty
// when it is accepted.
std::string UploadPasswordRefusal(std::string_view text);

// One line of the log: "HH:MM:SS  " and the text padded with blanks to 36 bytes as the
// system counts them (GBK).
std::string DownloadLogLine(const std::tm& time, std::string_view text);

// The Format button's caption while the panel formats.
std::string FormatCounterCaption(int count);

class DownloadDialog : public ui::Dialog {
 public:
  DownloadDialog(UsbHost& usb, TransferProject project, QWidget* parent = nullptr);
  ~DownloadDialog() override;  // the host takes the events from now on

  // The time of day of the log lines (tests pin it); default: the local time.
  void SetLocalTime(std::function<std::tm()> localTime) { localTime_ = std::move(localTime); }

  int AddLog(const std::string& text);
  std::vector<std::string> LogLines() const;
  void RestoreIdleControls();
  void EnableTransferButtons(bool enable);
  void StartFormatCounter();
  void StopFormatCounter();
  // Refuses a password with a message box (caption "下载"); true when refused.
  bool ValidatePassword(const std::string& text);

  // Shows what the workers posted. The event timer runs it; tests call it after waiting
  // for a worker.
  void TakeEvents();

 protected:
  bool OnInitDialog() override;
  // Escape is swallowed; Enter is the Download button while it is enabled.
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  // The close box: closes unless a download is busy; asks to cancel a running transfer.
  void OnClose() override;
  // Only the Close button and the close box end the dialog.
  void OnCancel() override {}
  void OnOK() override {}
  void OnTimer(int id) override;

 private:
  void OnPasswordOption();
  void OnDownload();
  void OnStop();
  void OnFormat();
  void OnBatchPublish();
  void OnMakeFlashDisk();
  const char* StartWorker(const std::function<bool()>& start);
  void StepFormatCounter();
  void SetDownloadingControls();
  void Show(const TransferEvent& event);

  UsbHost& usb_;
  TransferProject project_;
  std::function<std::tm()> localTime_;
  int formatCount_ = 0;
  bool taking_ = false;
};

// Runs dialog 272 modally for the project over the editor's USB object (the view's two
// download commands). Returns the dialog's result, which callers do not use.
int RunDownloadDialog(UsbHost& usb, const TransferProject& project);

}  // namespace kv::transfer
