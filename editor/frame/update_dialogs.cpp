// The update dialog 641 and the update settings dialog 642.
#include "editor/frame/update_dialogs.h"

#include <QStandardPaths>

#include <chrono>
#include <filesystem>

#include "editor/shell/app_settings.h"
#include "editor/shell/shell_message.h"
#include "platform/process.h"
#include "platform/ui/keys.h"

namespace kv {

using ui::ControlKind;

namespace {

// The download worker's messages to dialog 641.
constexpr int kMsgDownloadStatus = 9101;    // text: the status line
constexpr int kMsgDownloadProgress = 9102;  // wParam: the bar's position, -1 busy
constexpr int kMsgDownloadEnded = 9103;     // wParam: InstallerDownload::Result; text: path or failure

constexpr int kOutcomeTimer = 1;
// Dialog 642 gets no message when a check ends; it looks at the shared update values at this
// interval.
constexpr int kOutcomeIntervalMs = 300;

constexpr kv::draw::Color kGrey = kv::draw::Rgb(100, 100, 100);

// The steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// only differences count, which is how DownloadMeter uses it.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The plain numbers are labels without a named constant. OnInitDialog lists the same numbers to
// colour them grey, so a changed id must be changed there too. The "- -" texts stand until it
// fills in the versions.
ui::DialogTemplate UpdateTemplate() {
  return {641, "自动更新", 282, 226,
          {
              {ControlKind::Static, 1035, {14, 12, 40, 10}, "当前版本:"},
              {ControlKind::Static, kIdUpdateCurrent, {56, 12, 80, 10}, "- -"},
              {ControlKind::Static, 1026, {146, 12, 40, 10}, "最新版本:"},
              {ControlKind::Static, kIdUpdateOffered, {188, 12, 80, 10}, "- -"},
              {ControlKind::Static, 1036, {14, 28, 60, 10}, "更新内容:"},
              {ControlKind::Edit, kIdUpdateLines, {14, 40, 254, 92}, "", ui::cs::kMultiline | ui::cs::kReadOnly | ui::cs::kVScroll},
              {ControlKind::Static, 1028, {14, 138, 40, 10}, "下载状态:"},
              {ControlKind::Static, kIdUpdateStatus, {56, 138, 212, 20}, "如长时间没有反应，请去官网手动下载最新版本！", ui::cs::kCenter},
              {ControlKind::Static, 1027, {14, 162, 40, 10}, "更新进度:"},
              {ControlKind::Progress, kIdUpdateBar, {56, 162, 212, 10}, ""},
              {ControlKind::CheckBox, kIdUpdateAuto, {14, 182, 160, 10}, "每次启动软件都自动检查最新版本"},
              {ControlKind::Button, kIdUpdateStart, {150, 202, 56, 16}, "开始更新"},
              {ControlKind::Button, kIdUpdateCancel, {212, 202, 56, 16}, "取消"},
          }};
}

// Reuses ids of dialog 641 with other roles: kIdUpdateCancel is the button that starts a check
// here, and kIdUpdateStatus is the button that closes the dialog.
ui::DialogTemplate SettingsTemplate() {
  return {642, "自动升级设置", 171, 81,
          {
              {ControlKind::CheckBox, kIdUpdateAuto, {14, 12, 140, 10}, "自动检查更新"},
              {ControlKind::Static, kIdUpdateOutcome, {14, 30, 150, 20}, "当前网络环境正常"},
              {ControlKind::Button, kIdUpdateCancel, {40, 58, 56, 16}, "检查新版"},
              {ControlKind::Button, kIdUpdateStatus, {104, 58, 56, 16}, "取消"},
          }};
}

// Each line gets a CR LF, the last one too: {"a", "b"} gives "a\r\nb\r\n", and no lines give an
// empty text.
std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

std::string UserDownloadFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
}

// ---- dialog 641 -------------------------------------------------------------------------

UpdateMessageDialog::UpdateMessageDialog(CAppSettings& settings, QWidget* parent, std::string downloadFolder)
    : Dialog(UpdateTemplate(), parent), settings_(settings), folder_(std::move(downloadFolder)) {
  // An empty folder argument selects the user's download folder.
  if (folder_.empty()) folder_ = UserDownloadFolder();
  OnCommand(kIdUpdateStart, [this] { StartDownload(); });
  OnCommand(kIdUpdateCancel, [this] { OnCancelButton(); });
  OnCommand(kIdUpdateAuto, [this] { settings_.SetAutoUpdate(ItemCheck(kIdUpdateAuto) ? 1 : 0); });
  // The worker touches no control itself; it posts these three messages and the handlers here
  // update the dialog.
  Messages().On(kMsgDownloadStatus, [this](const ui::Message& m) {
    SetItemText(kIdUpdateStatus, m.text);
    return 0;
  });
  Messages().On(kMsgDownloadProgress, [this](const ui::Message& m) {
    if (m.wParam < 0) {
      SetItemRange(kIdUpdateBar, 0, 0);  // busy
    } else {
      // Set again with every position, because an earlier busy message may have left the range at
      // 0 to 0.
      SetItemRange(kIdUpdateBar, 0, 100);
      SetItemPos(kIdUpdateBar, int(m.wParam));
    }
    return 0;
  });
  Messages().On(kMsgDownloadEnded, [this](const ui::Message& m) {
    OnDownloadEnded(int(m.wParam), m.text);
    return 0;
  });
}

// Needed because the worker reads cancel_ through `this`, and because destroying a std::thread
// that is still joinable ends the program.
UpdateMessageDialog::~UpdateMessageDialog() { StopWorker(); }

// Blocks until the worker has returned; the flag goes first so that the wait is short. Calling it
// again, or with no worker started, does no harm thanks to the joinable test.
void UpdateMessageDialog::StopWorker() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

bool UpdateMessageDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // A snapshot: the download later uses the same values the user sees here, even if another check
  // changes the store in the meantime.
  info_ = CurrentUpdates();
  SetItemText(kIdUpdateOffered, info_.ver2);
  SetItemText(kIdUpdateCurrent, info_.localVersionText);
  // An empty title keeps the template's caption.
  if (!info_.title.empty()) SetCaption(info_.title);
  SetItemText(kIdUpdateLines, JoinedLines(info_.messageLines));
  for (int id : {1026, 1027, 1028, 1035, 1036, kIdUpdateAuto}) SetItemTextColor(id, kGrey);
  SetItemTextColor(kIdUpdateCurrent, kv::draw::Rgb(0, 0, 255));
  SetItemTextColor(kIdUpdateOffered, kv::draw::Rgb(255, 0, 0));
  SetItemTextColor(kIdUpdateStatus, kv::draw::Rgb(128, 0, 255));
  SetItemRange(kIdUpdateBar, 0, 100);
  SetItemPos(kIdUpdateBar, 0);
  CheckItem(kIdUpdateAuto, settings_.GetAutoUpdate() != 0 ? 1 : 0);
  FocusItem(kIdUpdateStart);
  // False, by the Win32 dialog convention, because the focus was placed by hand on the line above.
  return false;
}

bool UpdateMessageDialog::PreTranslateKey(int virtualKey, unsigned) {
  // Neither Enter nor Escape closes the dialog or starts the download.
  return virtualKey == ui::vk::kReturn || virtualKey == ui::vk::kEscape;
}

void UpdateMessageDialog::OnCancel() {
  // The close box: a download that runs stops with the dialog.
  StopWorker();
  downloading_ = false;
  EndDialog(ui::kIdCancel);
}

void UpdateMessageDialog::StartDownload() {
  if (downloading_) return;
  // Assigning to a joinable std::thread would end the program, so an earlier worker is joined
  // first, even when it has already finished.
  if (worker_.joinable()) worker_.join();
  EnableItem(kIdUpdateStart, false);
  // A cancelled download left this button disabled; it must work again for the new one.
  EnableItem(kIdUpdateCancel, true);
  SetItemText(kIdUpdateStatus, "正在校验下载地址...");
  SetItemRange(kIdUpdateBar, 0, 100);
  SetItemPos(kIdUpdateBar, 0);
  // Cleared after the join, so an old worker cannot miss its cancellation, and before the new
  // thread starts, which would otherwise stop at once.
  cancel_ = false;
  downloading_ = true;
  // The poster, the values and the folder are copied into the thread. Only cancel_ is reached
  // through `this`, which is why the dialog has to join the worker before it goes.
  worker_ = std::thread([this, poster = Messages().Poster(), info = info_, folder = folder_] {
    poster.Post(kMsgDownloadStatus, 0, 0, "准备下载...");
    DownloadMeter meter(NowMs());
    bool first = true;
    int position = 0;
    const InstallerDownload done = DownloadInstaller(info, folder, cancel_, [&](uint64_t received, int64_t announced) {
      // The first piece shows that the server has answered: the status changes once, and the bar
      // starts at 0, or busy when no length was announced.
      if (first) {
        first = false;
        poster.Post(kMsgDownloadStatus, 0, 0, "正在下载...");
        position = announced > 0 ? 0 : -1;
        poster.Post(kMsgDownloadProgress, position);
      }
      const DownloadMeter::Step step = meter.Update(received, announced, NowMs());
      // Posted only when the position changes: with a steady length at most 101 messages, 0 to
      // 100, however many pieces arrive. The assignment inside the call remembers the position
      // just sent.
      if (step.position != position) poster.Post(kMsgDownloadProgress, position = step.position);
      if (step.status) poster.Post(kMsgDownloadStatus, 0, 0, *step.status);
    });
    // The last message of the worker, sent for every result. The text is the path after kDone,
    // otherwise the detail, which is empty after a cancellation.
    poster.Post(kMsgDownloadEnded, int(done.result), 0,
                done.result == InstallerDownload::Result::kDone ? done.path : done.detail);
  });
}

// One button with two roles: during a download it asks the worker to stop and the dialog stays
// open; otherwise it closes the dialog.
void UpdateMessageDialog::OnCancelButton() {
  if (downloading_) {
    cancel_ = true;  // the worker stops after the piece in hand and reports
    return;
  }
  EndDialog(ui::kIdCancel);
}

void UpdateMessageDialog::OnDownloadEnded(int result, const std::string& text) {
  downloading_ = false;
  // The worker posts this message as its last act, so the join takes hardly any time.
  if (worker_.joinable()) worker_.join();
  // Enabled for every result, so a failed or cancelled download can be started again.
  EnableItem(kIdUpdateStart, true);
  switch (InstallerDownload::Result(result)) {
    case InstallerDownload::Result::kDone:
      // A download without an announced length left the bar busy, so the range has to be restored
      // before 100 means full.
      SetItemRange(kIdUpdateBar, 0, 100);
      SetItemPos(kIdUpdateBar, 100);
      SetItemText(kIdUpdateStatus, "下载完成，即将安装！");
      Install(text);
      return;
    case InstallerDownload::Result::kCancelled:
      // With nothing left to cancel the button stays off until StartDownload enables it; the close
      // box still ends the dialog.
      EnableItem(kIdUpdateCancel, false);
      SetItemText(kIdUpdateStatus, kDownloadCancelled);
      return;
    case InstallerDownload::Result::kMismatch: {
      // The posted text is not used here. The words are built twice because the status line breaks
      // with a line feed and the message box with CR LF.
      SetItemText(kIdUpdateStatus, std::string("下载的安装程序校验不符，已删除！\n") + kDownloadFailed);
      ShowShellMessage(std::string("下载的安装程序校验不符，已删除！\r\n") + kDownloadFailed, mb::kOk | mb::kIconExclamation);
      return;
    }
    case InstallerDownload::Result::kFailed:
      // Adds the worker's reason in brackets on a second line, for example "(网络错误)".
      SetItemText(kIdUpdateStatus, std::string(kDownloadFailed) + "\n(" + text + ")");
      return;
  }
}

// Runs only after kDone, so the file at `path` has matched the manifest's SHA-256. Answering no
// keeps the file and the dialog, and the status line then tells where the file is.
void UpdateMessageDialog::Install(const std::string& path) {
  const std::string question = "新版本的安装程序已下载并通过校验：\r\n" + path + "\r\n\r\n是否现在运行安装程序？运行后软件将关闭。";
  if (ShowShellMessage(question, mb::kYesNo | mb::kIconQuestion) != DialogButton::Yes) {
    SetItemText(kIdUpdateStatus, "安装程序已保存在 " + path);
    return;
  }
  namespace fs = std::filesystem;
  std::error_code error;
  // A freshly written file usually has no execute permission on POSIX systems. The add option
  // leaves the other permission bits alone, and the error_code form reports a failure instead of
  // throwing.
  fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add,
                  error);
  std::string why;
  // An error from the permissions skips the start altogether. The installer runs with its own
  // folder as working directory.
  if (error || !StartDetached(path, {}, &why, fs::path(path).parent_path().string())) {
    const std::string words = "安装程序无法运行：" + path;
    SetItemText(kIdUpdateStatus, words);
    ShowShellMessage(words, mb::kOk | mb::kIconExclamation);
    return;
  }
  // Reached only once the installer has started. The other ways out of this dialog end with
  // kIdCancel, so kIdOk tells the caller that the installer is running.
  EndDialog(ui::kIdOk);
}

// ---- dialog 642 -------------------------------------------------------------------------

AutoUpdateSettingsDialog::AutoUpdateSettingsDialog(CAppSettings& settings, std::function<void()> startCheck,
                                                   QWidget* parent)
    : Dialog(SettingsTemplate(), parent), settings_(settings), startCheck_(std::move(startCheck)) {
  // Saved with each click; the dialog has no OK button, and closing it takes nothing back.
  OnCommand(kIdUpdateAuto, [this] { settings_.SetAutoUpdate(ItemCheck(kIdUpdateAuto) ? 1 : 0); });
  OnCommand(kIdUpdateCancel, [this] {
    // Set before the check starts; the text stands until the timer finds a higher checksDone and
    // shows the outcome.
    SetItemText(kIdUpdateOutcome, "正在检查新版...");
    // Calling an empty std::function would throw, so a dialog made without a callback only changes
    // the text.
    if (startCheck_) startCheck_();
  });
  OnCommand(kIdUpdateStatus, [this] { EndDialog(ui::kIdCancel); });
}

bool AutoUpdateSettingsDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  const int on = settings_.GetAutoUpdate() != 0 ? 1 : 0;
  CheckItem(kIdUpdateAuto, on);
  // Writes the value back as 0 or 1, so any other nonzero setting becomes 1 when the dialog opens.
  settings_.SetAutoUpdate(on);
  // Shows an outcome that is already there at once, without waiting for the first timer tick.
  ShowOutcome();
  SetTimer(kOutcomeTimer, kOutcomeIntervalMs);
  return true;
}

void AutoUpdateSettingsDialog::OnTimer(int id) {
  if (id == kOutcomeTimer) ShowOutcome();
}

void AutoUpdateSettingsDialog::ShowOutcome() {
  const UpdateInfo info = CurrentUpdates();
  // The count, not the text, marks a new outcome. Two checks may end in the same words, and
  // comparing texts would then leave "正在检查新版..." standing. Count and words come from one copy, so
  // they belong together.
  if (info.checksDone != shownChecks_ && !info.outcome.empty()) SetItemText(kIdUpdateOutcome, info.outcome);
  shownChecks_ = info.checksDone;
}

}  // namespace kv
