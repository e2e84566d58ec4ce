// The download dialog: its controls, the password rules, the log, the three control
// states and the taking of the workers' events.
#include "transfer/ui/download_dialog.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "platform/settings.h"
#include "platform/ui/keys.h"
#include "transfer/ui/batch_publish.h"
#include "transfer/ui/flash_disk_export.h"

namespace kv::transfer {

using ui::ControlKind;

namespace {

// Starts downloads and formats from a modal dialog and shows how they go on. A click locks the
// controls and starts a worker of the UsbHost; reports come back as TransferEvents in the host's
// queue, which a timer empties into Show on the dialog's side. The link, the run state, the
// workers and the queue belong to the host, which must outlive the dialog, so a transfer can go on
// after the dialog is gone. SetOwnerPresent tells the host which of the two takes the events, and
// a refused start puts the controls back.
constexpr char kCaption[] = "下载  (小提示：按Enter回车键即可自动下载！)";
constexpr char kPasswordCaption[] = "下载";
constexpr char kReadyLine[] = "编译完成，请点击下载按钮...";
constexpr char kCancelQuestion[] =
    "当前正在下载工程，是否强制取消下载？\r\n\r\n提示：取消下载后请手动断电重启触摸屏.";
constexpr char kFormatIdleCaption[] = "格式化Flash";
// A worker the dialog did not start still runs (the dialog was closed during a format and
// opened again before it ended).
constexpr char kWorkerBusy[] = "上一次传输尚未结束，请稍后再试！";
constexpr char kNoWorker[] = "无法启动传输线程，请稍后再试！";

constexpr int kFormatCounterMs = 700;
constexpr int kCancelPauseMs = 100;

// The option controls a transfer locks, in the order the dialog enables them.
constexpr int kOptionControls[] = {kIdPassword, kIdPasswordOption, kIdClearAlarms, kIdClearHistory,
                                   kIdStartScreen, kIdRecipes, kIdPasswordNote};

ui::DialogTemplate DownloadTemplate() {
  using ui::cs::kDefault;
  using ui::cs::kPassword;
  using ui::cs::kVScroll;
  // Each control is kind, id, {x, y, width, height}, text and style. The button row steps by 66
  // (7, 73, 139, 205, 271, 337), and the last one is 71 wide so that it ends at 408, the right
  // edge of the log (7 + 401).
  return {272, kCaption, 416, 286,
          {
              {ControlKind::ListBox, kIdDownloadLog, {7, 7, 401, 125}, "", kVScroll},
              {ControlKind::Static, ui::kIdStatic, {7, 141, 40, 8}, "当前进度:"},
              {ControlKind::Progress, kIdFileBar, {50, 140, 320, 10}, ""},
              {ControlKind::Static, kIdFilePercent, {376, 141, 32, 8}, "100%"},
              {ControlKind::Static, ui::kIdStatic, {7, 157, 40, 8}, "总体进度:"},
              {ControlKind::Progress, kIdTotalBar, {50, 156, 320, 10}, ""},
              {ControlKind::Static, kIdTotalPercent, {376, 157, 32, 8}, "100%"},
              {ControlKind::CheckBox, kIdPasswordOption, {7, 178, 50, 10}, "密码设置"},
              {ControlKind::Edit, kIdPassword, {60, 176, 90, 13}, "", kPassword},
              {ControlKind::Static, kIdPasswordNote, {156, 179, 252, 8}, "* 若设置此项,下载不需要密码,上载时需要此密码"},
              {ControlKind::CheckBox, kIdClearAlarms, {7, 200, 90, 10}, "清除历史报警记录"},
              {ControlKind::CheckBox, kIdClearHistory, {100, 200, 90, 10}, "清除历史数据记录"},
              {ControlKind::CheckBox, kIdRecipes, {193, 200, 70, 10}, "配方下载"},
              {ControlKind::CheckBox, kIdStartScreen, {266, 200, 110, 10}, "下载后启动程序画面"},
              {ControlKind::Button, kIdMakeFlashDisk, {7, 252, 62, 22}, "制作U盘下载"},
              {ControlKind::Button, kIdBatchPublish, {73, 252, 62, 22}, "制作批量下载"},
              {ControlKind::Button, kIdFormat, {139, 252, 62, 22}, "格式化HMI"},
              {ControlKind::Button, kIdDownload, {205, 252, 62, 22}, "下载", kDefault},
              {ControlKind::Button, kIdStop, {271, 252, 62, 22}, "停止"},
              {ControlKind::Button, kIdCloseDownload, {337, 252, 71, 22}, "关闭"},
          }};
}

// The ranges are spelled out so that the locale has no say, and each byte of a multi-byte UTF-8
// character falls outside them.
bool PasswordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // localtime_r fills the caller's own struct, where localtime would share one static buffer with
  // other callers.
  localtime_r(&now, &t);
  return t;
}

}  // namespace

// Returns the text to show the user, or an empty string when the password is accepted. The
// character check comes before the length check because size() counts bytes: one Chinese character
// would count as three.
std::string UploadPasswordRefusal(std::string_view text) {
  if (text.empty()) return "密码不能为空!";
  if (!std::all_of(text.begin(), text.end(), PasswordCharacter)) return "密码只能由数字，字符和下划线组成!";
  // Every character is one byte now.
  if (text.size() > 10) return "密码长度必须小于10!";
  return {};
}

// Pads the text to 36 columns, counted in GBK bytes, where a Chinese character takes two as it
// does on screen. The ready line has 12 wide characters and 3 dots, 27 columns, so it gets 9
// spaces. The stamp in front, such as "09:05:03  ", is not part of the 36, and longer text is left
// uncut.
std::string DownloadLogLine(const std::tm& time, std::string_view text) {
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d  ", time.tm_hour, time.tm_min, time.tm_sec);
  std::string line = stamp;
  line += text;
  const size_t width = gbk::FromUtf8(text).size();
  if (width < 36) line.append(36 - width, ' ');
  return line;
}

std::string FormatCounterCaption(int count) { return "正在格式化(" + std::to_string(count) + ")"; }

// The project is taken by value and moved in, so the dialog works on its own copy, while the host
// is held by reference. The clock is a member so that AddLog reads the time through it.
DownloadDialog::DownloadDialog(UsbHost& usb, TransferProject project, QWidget* parent)
    : Dialog(DownloadTemplate(), parent), usb_(usb), project_(std::move(project)), localTime_(LocalNow) {
  OnCommand(kIdPasswordOption, [this] { OnPasswordOption(); });
  OnCommand(kIdCloseDownload, [this] { EndDialog(ui::kIdCancel); });
  OnCommand(kIdDownload, [this] { OnDownload(); });
  OnCommand(kIdStop, [this] { OnStop(); });
  OnCommand(kIdFormat, [this] { OnFormat(); });
  OnCommand(kIdBatchPublish, [this] { OnBatchPublish(); });
  OnCommand(kIdMakeFlashDisk, [this] { OnMakeFlashDisk(); });
}

// Telling the host that its owner is gone comes last; if a worker still runs or events are
// waiting, the host starts its own timer and takes over the queue.
DownloadDialog::~DownloadDialog() {
  KillTimer(kEventTimer);
  KillTimer(kFormatCounterTimer);
  usb_.SetOwnerPresent(false);
}

bool DownloadDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  for (int id : {kIdClearAlarms, kIdClearHistory, kIdStartScreen, kIdRecipes}) CheckItem(id, 1);
  // Stops the host's own event timer, so that from here on the dialog's timer takes the events and
  // none is dropped as progress of a closed dialog.
  usb_.SetOwnerPresent(true);
  EnableItem(kIdStop, false);
  // Without a password in the project, the option is offered unchecked and its field and note stay
  // hidden until OnPasswordOption shows them. With one, the option is checked and locked and the
  // field shows the project's password read-only.
  if (!project_.uploadPassword) {
    CheckItem(kIdPasswordOption, 0);
    EnableItem(kIdPasswordOption, true);
    for (int id : {kIdPassword, kIdPasswordNote}) {
      ShowItem(id, false);
      EnableItem(id, true);
    }
  } else {
    CheckItem(kIdPasswordOption, 1);
    EnableItem(kIdPasswordOption, false);
    SetItemText(kIdPassword, project_.uploadPasswordText);
    for (int id : {kIdPassword, kIdPasswordNote}) {
      ShowItem(id, true);
      EnableItem(id, false);
    }
  }
  AddLog(kReadyLine);
  SetTimer(kEventTimer, kEventIntervalMs);
  return true;
}

void DownloadDialog::OnPasswordOption() {
  const bool shown = ItemCheck(kIdPasswordOption) != 0;
  ShowItem(kIdPassword, shown);
  ShowItem(kIdPasswordNote, shown);
}

// Returns true when the password was refused, not when it is valid; the user has then seen the
// reason, and the caller just returns.
bool DownloadDialog::ValidatePassword(const std::string& text) {
  const std::string refusal = UploadPasswordRefusal(text);
  if (refusal.empty()) return false;
  Dialogs().MessageBox(refusal, kPasswordCaption, mb::kOk | mb::kIconExclamation);
  return true;
}

void DownloadDialog::OnDownload() {
  if (ItemCheck(kIdPasswordOption)) {
    const std::string text = ItemText(kIdPassword);
    if (ValidatePassword(text)) return;
    usb_.uploadPassword = true;
    usb_.uploadPasswordText = text;
  } else {
    usb_.uploadPassword = false;
    usb_.uploadPasswordText.clear();
  }
  if (usb_.Workers().Running()) {
    ShowShellMessage(kWorkerBusy, mb::kOk | mb::kIconExclamation);
    return;
  }
  // The link is opened before any control is locked, so a failure can return here with nothing to
  // undo.
  const OpenResult opened = usb_.Link().OpenPanelLink();
  TakeEvents();  // the link's own message when it failed
  if (opened.status != OpenStatus::Opened) return;
  // From here the link counts as busy, which OnClose reads; a start that fails below has to clear
  // it again.
  usb_.Link().busy = true;
  SetDownloadingControls();
  ResetItemContent(kIdDownloadLog);
  // The total bar keeps this fixed range and is moved by percentages, while the file bar gets a
  // new range from its events.
  SetItemRange(kIdTotalBar, 0, 100);

  DownloadOptions options;
  options.modelIndex = project_.modelIndex;
  options.screenCount = project_.screenCount;
  options.clearAlarms = ItemCheck(kIdClearAlarms) != 0;
  options.clearHistory = ItemCheck(kIdClearHistory) != 0;
  options.archivePath = project_.ArchivePath();
  options.password = ArchivePassword();
  // StartWorker calls the lambda before it returns, so capturing by reference is sound; the
  // options are moved into the worker and must not be read afterwards.
  const char* refusal = StartWorker([&] { return usb_.Workers().StartTransferThread(std::move(options)); });
  if (refusal) {
    // Undoes the opening and the locking in full before the message box, so the dialog behind the
    // box is idle again and the next click can open the link anew.
    usb_.Link().CloseDevice();
    usb_.Link().busy = false;
    RestoreIdleControls();
    ShowShellMessage(refusal, mb::kOk | mb::kIconExclamation);
  }
}

// Why a worker did not start, or null when it runs.
const char* DownloadDialog::StartWorker(const std::function<bool()>& start) {
  try {
    if (start()) return nullptr;
    return kWorkerBusy;
  } catch (const std::system_error&) {
    usb_.RunState().RequestStop();
    return kNoWorker;
  }
}

// Asks for the stop without waiting for the worker; the controls change when its events are taken.
void DownloadDialog::OnStop() { usb_.RunState().RequestStop(); }

void DownloadDialog::OnFormat() {
  if (usb_.Workers().Running()) {
    ShowShellMessage(kWorkerBusy, mb::kOk | mb::kIconExclamation);
    return;
  }
  // Locked before the start, so no second click can slip in; the refusal branch below unlocks them
  // again.
  EnableTransferButtons(false);
  FormatOptions options;
  options.modelIndex = project_.modelIndex;
  options.screenCount = project_.screenCount;
  options.clearAlarms = ItemCheck(kIdClearAlarms) != 0;
  options.clearHistory = ItemCheck(kIdClearHistory) != 0;
  // Captures the host and not the dialog, because a format may outlast the dialog. The host joins
  // its workers when it is destroyed, so the pointer holds for as long as the worker can ask.
  options.ownerPresent = [usb = &usb_] { return usb->OwnerPresent(); };
  if (const char* refusal = StartWorker([&] { return usb_.Workers().StartFormatThread(std::move(options)); })) {
    EnableTransferButtons(true);
    ShowShellMessage(refusal, mb::kOk | mb::kIconExclamation);
  }
}

void DownloadDialog::OnClose() {
  if (!usb_.Link().busy) EndDialog(ui::kIdCancel);
  if (usb_.RunState().Stopped()) return;
  // A Yes requests the stop and pauses 100 ms; this branch does not end the dialog itself.
  if (ShowShellMessage(kCancelQuestion, mb::kYesNo | mb::kIconExclamation) == DialogButton::Yes) {
    usb_.RunState().RequestStop();
    usb_.Clock().SleepMs(kCancelPauseMs);
  }
}

// Returning true swallows the key. Escape is swallowed so that it cannot close the dialog, and
// Enter starts a download whichever control has the focus, but does nothing while the Download
// button is disabled, as during a transfer.
bool DownloadDialog::PreTranslateKey(int virtualKey, unsigned) {
  if (virtualKey == ui::vk::kEscape) return true;
  if (virtualKey == ui::vk::kReturn) {
    if (Item(kIdDownload) && IsItemEnabled(kIdDownload)) OnDownload();
    return true;
  }
  return false;
}

void DownloadDialog::OnTimer(int id) {
  if (id == kFormatCounterTimer) StepFormatCounter();
  else if (id == kEventTimer) TakeEvents();
}

void DownloadDialog::OnBatchPublish() { RunBatchPublishDialog(project_); }

void DownloadDialog::OnMakeFlashDisk() { MakeFlashDisk(project_); }

// Selects the line just added, so the selection follows the newest entry, and returns its index.
int DownloadDialog::AddLog(const std::string& text) {
  const int at = AddItemString(kIdDownloadLog, DownloadLogLine(localTime_(), text));
  SetItemSel(kIdDownloadLog, at);
  return at;
}

std::vector<std::string> DownloadDialog::LogLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < ItemCount(kIdDownloadLog); ++i) lines.push_back(ItemString(kIdDownloadLog, i));
  return lines;
}

// Leaves Stop as the way out of a running download and locks the options, whose values the worker
// has already been given.
void DownloadDialog::SetDownloadingControls() {
  EnableItem(kIdStop, true);
  for (int id : {kIdCloseDownload, kIdDownload, kIdFormat}) EnableItem(id, false);
  for (int id : kOptionControls) EnableItem(id, false);
}

void DownloadDialog::RestoreIdleControls() {
  EnableItem(kIdDownload, true);
  EnableItem(kIdStop, false);
  EnableItem(kIdCloseDownload, true);
  EnableItem(kIdFormat, true);
  for (int id : kOptionControls) EnableItem(id, true);
}

// The state for a format: even Stop is disabled while it runs. Enabling goes through the same
// loop, so Stop has to be switched off again afterwards, as nothing runs then.
void DownloadDialog::EnableTransferButtons(bool enable) {
  for (int id : {kIdDownload, kIdStop, kIdCloseDownload, kIdFormat}) EnableItem(id, enable);
  if (enable) EnableItem(kIdStop, false);
}

// Steps once by hand so that the caption shows 1 at once and not after the first 700 ms; the timer
// then shows 2, 3 and so on.
void DownloadDialog::StartFormatCounter() {
  formatCount_ = 0;
  StepFormatCounter();
  SetTimer(kFormatCounterTimer, kFormatCounterMs);
}

void DownloadDialog::StepFormatCounter() { SetItemText(kIdFormat, FormatCounterCaption(++formatCount_)); }

// The count goes back to 0 so that the next format begins at 1 again.
void DownloadDialog::StopFormatCounter() {
  formatCount_ = 0;
  KillTimer(kFormatCounterTimer);
  SetItemText(kIdFormat, kFormatIdleCaption);
}

// Empties the queue in order, from the timer and from OnDownload. Events that arrive while a
// message box is open stay queued until the outer loop goes on, so they are not shown out of turn.
void DownloadDialog::TakeEvents() {
  if (taking_) return;  // a message box shown below runs the event timer again
  taking_ = true;
  TransferEvent e;
  while (usb_.Events().TryTake(e)) Show(e);
  taking_ = false;
}

// In progress events a negative number or an empty text means "leave as it is", so one event can
// change the bar, the percentage or both.
void DownloadDialog::Show(const TransferEvent& e) {
  switch (e.kind) {
    case TransferEventKind::Log:
      AddLog(e.text);
      break;
    case TransferEventKind::DebugLog:
      usb_.DebugLog(e.text);
      break;
    case TransferEventKind::Message:
      ShowShellMessage(e.text, mb::kOk | mb::kIconExclamation);
      break;
    case TransferEventKind::TotalProgress:
      if (e.value >= 0) SetItemPos(kIdTotalBar, int(e.value));
      if (!e.text.empty()) SetItemText(kIdTotalPercent, e.text);
      break;
    case TransferEventKind::FileProgress:
      // An empty file has the range 0..0, which a bar would show as busy.
      if (e.range >= 0) SetItemRange(kIdFileBar, 0, int(std::clamp<int64_t>(e.range, 1, INT32_MAX)));
      // The bar takes an int, so sizes are cut at 2147483647. For a file of 3000000000 bytes both
      // range and position stop there, and the bar is full from that point on.
      if (e.value >= 0) SetItemPos(kIdFileBar, int(std::min<int64_t>(e.value, INT32_MAX)));
      if (!e.text.empty()) SetItemText(kIdFilePercent, e.text);
      break;
    case TransferEventKind::RestoreIdle:
      RestoreIdleControls();
      break;
    case TransferEventKind::ButtonsEnabled:
      EnableTransferButtons(e.value != 0);
      break;
    case TransferEventKind::FormatCounter:
      // The value 1 starts the counter, and any other value stops it and restores the caption.
      if (e.value == 1) StartFormatCounter();
      else StopFormatCounter();
      break;
    case TransferEventKind::DownloadDone:
      usb_.Workers().Join();  // it has posted its last event
      break;
    case TransferEventKind::FormatDone:
      // Joined before the message box, so the ended worker is not left waiting while the user
      // reads the result.
      usb_.Workers().Join();
      if (!e.text.empty()) ShowShellMessage(e.text, mb::kOk | mb::kIconExclamation);
      break;
  }
}

int RunDownloadDialog(UsbHost& usb, const TransferProject& project) {
  DownloadDialog dialog(usb, project);
  return dialog.DoModal();
}

}  // namespace kv::transfer
