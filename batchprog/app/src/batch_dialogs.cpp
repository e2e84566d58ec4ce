// The main dialog, the login dialog and the about box of the batch download program.
#include "batchprog/batch_dialogs.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "batchprog/batch_texts.h"
#include "common/format.h"
#include "common/gbk.h"
#include "platform/dialog_service.h"
#include "platform/ui/keys.h"

#ifndef LUMBERVEX_VERSION
// Stands in when the build defines no version. It has to be a string, as AboutTemplate passes it
// to Format.
#define LUMBERVEX_VERSION "0"
#endif

namespace kv::batch {

using transfer::TransferEvent;
using transfer::TransferEventKind;
using ui::ControlKind;

namespace {

// The entry bar sits above the overall bar, although the overall bar has the lower id. Each label
// shares the row of its bar, so move them together.
ui::DialogTemplate MainTemplate() {
  return {102, text::kProgramName, 320, 210,
          {
              {ControlKind::ListBox, kIdLog, {7, 7, 306, 128}, "", ui::cs::kVScroll},
              {ControlKind::Progress, kIdEntryBar, {7, 142, 268, 10}, ""},
              {ControlKind::Static, kIdEntryLabel, {280, 143, 33, 8}, "100%"},
              {ControlKind::Progress, kIdOverallBar, {7, 158, 268, 10}, ""},
              {ControlKind::Static, kIdOverallLabel, {280, 159, 33, 8}, "100%"},
              {ControlKind::Button, kIdFormat, {7, 182, 70, 18}, text::kFormatButton},
              {ControlKind::Button, kIdStart, {166, 182, 70, 18}, text::kStartButton},
              {ControlKind::Button, kIdClose, {243, 182, 70, 18}, text::kCloseButton},
          }};
}

// The password field has the same number, 1008, as the overall label of dialog 102. That works
// because each dialog looks up its own items.
ui::DialogTemplate LoginTemplate() {
  return {129, text::kLoginCaption, 200, 76,
          {
              {ControlKind::Static, ui::kIdStatic, {10, 14, 30, 8}, text::kLoginLabel},
              {ControlKind::Edit, kIdPassword, {42, 12, 148, 12}, "", ui::cs::kPassword},
              {ControlKind::Button, kIdLogin, {42, 32, 60, 16}, text::kLoginButton},
              {ControlKind::Button, kIdLoginClose, {130, 32, 60, 16}, text::kLoginClose},
              {ControlKind::Static, ui::kIdStatic, {10, 58, 180, 8}, text::kLoginHint, ui::cs::kCenter},
          }};
}

constexpr int kAboutPicture = 1011;

ui::DialogTemplate AboutTemplate() {
  return {100, text::kAboutCaption, 200, 78,
          {
              {ControlKind::Picture, kAboutPicture, {10, 10, 21, 20}, ""},
              {ControlKind::Static, ui::kIdStatic, {40, 10, 150, 8}, text::kAboutName},
              {ControlKind::Static, ui::kIdStatic, {40, 22, 150, 8}, Format(text::kAboutVersion, LUMBERVEX_VERSION)},
              {ControlKind::Static, ui::kIdStatic, {40, 34, 150, 8}, text::kAboutSuite},
              {ControlKind::Button, ui::kIdOk, {140, 54, 50, 16}, text::kAboutOk, ui::cs::kDefault},
          }};
}

// Link, and a number that matches no enumerator, leave the switch and get the no-panel caption.
// With no default label, a compiler can warn when a new enumerator is not handled.
const char* CaptionOf(BatchMessage kind) {
  switch (kind) {
    case BatchMessage::ArchiveError: return text::kArchiveErrorCaption;
    case BatchMessage::FormatResult: return text::kFormatCaption;
    case BatchMessage::Link: break;
  }
  return text::kNoPanelCaption;
}

}  // namespace

// Needs a living QApplication, as QPixmap does, and is called on the user-interface thread.
QIcon ProgramIcon() {
  // A panel with a downward arrow: drawn here, so the program carries no picture file.
  QPixmap pixmap(32, 32);
  // A new QPixmap has undefined content, so it is cleared before the rounded panel leaves its
  // corners uncovered.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 40, 90), 2));
  p.setBrush(QColor(40, 90, 170));
  p.drawRoundedRect(QRectF(2, 4, 28, 24), 4, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // A strip 12 wide and 2 high from (10, 12), narrowing to the tip at (16, 22).
  const QPointF arrow[] = {{10, 12}, {22, 12}, {22, 14}, {16, 22}, {10, 14}};
  p.drawPolygon(arrow, 5);
  // The painter has to let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(pixmap);
}

// ---------------------------------------------------------------------------------------
// Dialog 102

BatchDownloadDialog::BatchDownloadDialog(PackageBlock& package, transfer::PanelTransport& transport,
                                         transfer::LinkClock& clock, BatchOptions options, QWidget* parent)
    : Dialog(MainTemplate(), parent),
      package_(package),
      options_(options),
      link_(transport, run_, clock),
      procedures_(link_, package, std::move(options)),
      worker_(procedures_) {
  // The link posts into events_, which TakeEvents empties, so this comes before a worker can
  // start. options_ received its copy before the parameter was moved into procedures_, which keeps
  // localTime usable for AppendLog.
  link_.SetEvents(&events_);
  OnCommand(kIdFormat, [this] { StartFormat(); });
  OnCommand(kIdStart, [this] { StartDownload(); });
  OnCommand(kIdClose, [this] { OnCancel(); });
}

// Stop comes first, or Join would wait for the whole transfer. This also runs when nothing was
// started and after OnCancel has done the same, so both calls must accept an idle worker.
BatchDownloadDialog::~BatchDownloadDialog() {
  worker_.Stop();
  worker_.Join();
}

// Loads the package, asks for the login, then sets the caption. Each early exit ends the dialog
// with the same "cancel" result, so ending_ is what tells the cases apart and is set before
// EndDialog.
bool BatchDownloadDialog::OnInitDialog() {
  setWindowIcon(ProgramIcon());
  SetItemRange(kIdOverallBar, 0, 100);
  SetItemRange(kIdEntryBar, 0, 100);
  if (!package_.LoadPackage()) {
    AppendLog(text::kBanner, false);
    // An empty stamped line still shows the time. Without a package the log ends up with four
    // lines: the banner, two stamps, and a third stamp once the box is answered.
    AppendLog("", true);
    AppendLog("", true);
    Dialogs().MessageBox(text::kNoPackage, text::kProgramName, mb::kOk | mb::kIconExclamation);
    AppendLog("", true);
    ending_ = BatchEnding::NoPackage;
    EndDialog(ui::kIdCancel);
    return true;
  }
  if (package_.PasswordFlag() != 0) {
    // Starts as "cancel", so a headless start falls into the refusal below without opening the
    // login dialog.
    int result = ui::kIdCancel;
    if (!headless_) {
      LoginDialog login(package_);
      result = login.DoModal();
    }
    if (result != ui::kIdOk) {
      ending_ = BatchEnding::LoginRefused;
      EndDialog(ui::kIdCancel);
      return true;
    }
  }
  const std::vector<uint8_t>& title = package_.Title();
  // The title is GBK bytes; the view takes its length from the vector, so no terminator is needed.
  SetCaption(gbk::ToUtf8(std::string_view(reinterpret_cast<const char*>(title.data()), title.size())));
  // The caption is already set, as RunLumbervex prints it after the dialog. ending_ stays Closed,
  // which gives exit code 0.
  if (headless_) {
    EndDialog(ui::kIdCancel);
    return true;
  }
  // The worker's events only wait in the queue; without this timer nothing would show them.
  SetTimer(kPollTimer, kPollIntervalMs);
  return true;
}

// Blocks the user interface until the worker has ended. The timers go after the join, and the poll
// timer then fetches no more events.
void BatchDownloadDialog::OnCancel() {
  worker_.Stop();
  worker_.Join();
  KillTimer(kPollTimer);
  KillTimer(kFormatTimer);
  EndDialog(ui::kIdCancel);
}

// True means the key is used up. Enter is used up even while the start button is disabled, so it
// cannot press another button that has the focus; Alt+Enter passes through.
bool BatchDownloadDialog::PreTranslateKey(int virtualKey, unsigned modifiers) {
  if (virtualKey == ui::vk::kEscape) return true;
  if (virtualKey == ui::vk::kReturn && !(modifiers & ui::km::kAlt)) {
    if (IsItemEnabled(kIdStart)) SendCommand(kIdStart);
    return true;
  }
  return false;
}

void BatchDownloadDialog::OnTimer(int id) {
  if (id == kPollTimer) {
    TakeEvents();
  } else if (id == kFormatTimer) {
    // The count was shown as 1 when the timer started, so the first tick shows 2 and the fourth,
    // after about two seconds, shows 5.
    SetItemText(kIdFormat, Format(text::kFormatBusyCaption, ++formatCount_));
  }
}

void BatchDownloadDialog::OnSysCommand(int command) {
  // These sixteen numbers differ only in their low four bits, which Windows uses itself in system
  // commands.
  if (command < 16 || command > 31) return;
  AboutDialog about(this);
  about.DoModal();
}

void BatchDownloadDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* about = menu.addAction(QString::fromUtf8(text::kAboutMenuEntry));
  // exec returns null when the menu is dismissed, which does not match the entry.
  if (menu.exec(event->globalPos()) == about) OnSysCommand(kAboutCommand);
}

void BatchDownloadDialog::AppendLog(const std::string& line, bool stamped) {
  std::string shown = line;
  if (stamped) {
    // The time is taken when the line is shown, not when the worker posted it. A line that waited
    // behind a message box carries the later time.
    const std::tm t = options_.localTime();
    shown = Format(text::kLogLine, t.tm_hour, t.tm_min, t.tm_sec, line.c_str());
  }
  const int at = AddItemString(kIdLog, shown);
  // The selection follows the newest line.
  SetItemSel(kIdLog, at);
}

// Reads the list control itself, the only store of the log, so the lines include their time
// stamps.
std::vector<std::string> BatchDownloadDialog::LogLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < ItemCount(kIdLog); ++i) lines.push_back(ItemString(kIdLog, i));
  return lines;
}

// The close button is enabled here because it is the way to stop a running transfer; it also ends
// the dialog, through OnCancel.
void BatchDownloadDialog::SetRunning() {
  EnableItem(kIdFormat, false);
  EnableItem(kIdStart, false);
  EnableItem(kIdClose, true);
}

// The reverse of SetRunning: the close button goes off, and the window's close box remains the way
// out.
void BatchDownloadDialog::SetIdle() {
  EnableItem(kIdFormat, true);
  EnableItem(kIdStart, true);
  EnableItem(kIdClose, false);
}

// The buttons are set here, on the user-interface thread, before the worker starts, so a
// second press cannot start a second worker.
void BatchDownloadDialog::StartDownload() {
  if (worker_.Running()) return;
  // Only a download empties the log; the lines of a format are added below the earlier ones.
  ResetItemContent(kIdLog);
  SetRunning();
  worker_.StartDownload();
}

void BatchDownloadDialog::StartFormat() {
  if (worker_.Running()) return;
  SetRunning();
  worker_.StartFormat();
}

void BatchDownloadDialog::TakeEvents() {
  if (taking_) return;  // a message box shown below runs the poll timer again
  // While this is set, nested calls return at once. Events queued behind a message therefore wait
  // until its box is answered and keep their order.
  taking_ = true;
  TransferEvent e;
  while (events_.TryTake(e)) Show(e);
  taking_ = false;
}

// Turns one event into changes of the controls. The worker only posts, so the controls are touched
// on the user-interface thread alone.
void BatchDownloadDialog::Show(const TransferEvent& e) {
  switch (e.kind) {
    case TransferEventKind::Log:
      AppendLog(e.text, e.value != kUnstampedLine);
      break;
    case TransferEventKind::TotalProgress:
      // A negative value or an empty text leaves that part as it is: value 40 with no text moves
      // the bar to 40 and keeps the label.
      if (e.value >= 0) SetItemPos(kIdOverallBar, int(e.value));
      if (!e.text.empty()) SetItemText(kIdOverallLabel, e.text);
      break;
    case TransferEventKind::FileProgress:
      // An empty file has the range 0..0, which a bar would show as busy.
      if (e.range >= 0) SetItemRange(kIdEntryBar, 0, int(std::max<int64_t>(e.range, 1)));
      // Set after the range, so the position is measured against the current entry: range 5000
      // with value 1200 must not meet the 800 of the entry before.
      if (e.value >= 0) SetItemPos(kIdEntryBar, int(e.value));
      if (!e.text.empty()) SetItemText(kIdEntryLabel, e.text);
      break;
    case TransferEventKind::ButtonsEnabled:
      // Zero turns off the close button as well, which SetRunning leaves on; other values restore
      // the idle state.
      if (e.value == 0) {
        EnableItem(kIdFormat, false);
        EnableItem(kIdStart, false);
        EnableItem(kIdClose, false);
      } else {
        SetIdle();
      }
      break;
    case TransferEventKind::RestoreIdle:
      SetIdle();
      break;
    case TransferEventKind::FormatCounter:
      // Value 1 starts the busy caption, showing 1 at once rather than after the first 500 ms;
      // other values stop the timer and put the idle caption back.
      if (e.value == 1) {
        formatCount_ = 1;
        SetItemText(kIdFormat, Format(text::kFormatBusyCaption, formatCount_));
        SetTimer(kFormatTimer, 500);
      } else {
        KillTimer(kFormatTimer);
        SetItemText(kIdFormat, text::kFormatIdleCaption);
      }
      break;
    case TransferEventKind::Message:
      // Waits here for the answer while timers go on, which is why TakeEvents guards itself. The
      // event's result field carries the BatchMessage that picks the caption.
      Dialogs().MessageBox(e.text, CaptionOf(BatchMessage(e.result)), mb::kOk | mb::kIconExclamation);
      break;
    // The buttons are not touched here; ButtonsEnabled or RestoreIdle has to bring them back.
    case TransferEventKind::DownloadDone:
    case TransferEventKind::FormatDone:
      worker_.Join();  // it has posted its last event
      break;
    case TransferEventKind::DebugLog:  // the program keeps no debug log
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Dialog 129

LoginDialog::LoginDialog(const PackageBlock& package, QWidget* parent)
    : Dialog(LoginTemplate(), parent), package_(package) {
  OnCommand(kIdLogin, [this] { CheckPassword(); });
  OnCommand(kIdLoginClose, [this] { EndDialog(ui::kIdCancel); });
}

bool LoginDialog::OnInitDialog() {
  LimitItemText(kIdPassword, int(kLoginPasswordMax));
  return Dialog::OnInitDialog();
}

// The modifiers do not matter, so Alt+Enter is swallowed too, unlike in dialog 102. A stray Enter
// cannot use up an attempt.
bool LoginDialog::PreTranslateKey(int virtualKey, unsigned) {
  return virtualKey == ui::vk::kEscape || virtualKey == ui::vk::kReturn;
}

// The field gives UTF-8 and the package compares GBK bytes, so the text is converted before it is
// measured and checked.
void LoginDialog::CheckPassword() {
  std::string typed = gbk::FromUtf8(ItemText(kIdPassword));
  if (typed.size() > kLoginPasswordMax) {
    // Cut as the password field would, without splitting a double-byte character.
    size_t keep = 0;
    // Were the limit 4, one single-byte letter and two double-byte characters would give keep 1,
    // then 3, and stop, as 5 is too many. keep stays below the text's size, so resize only
    // shortens.
    while (keep < typed.size()) {
      const size_t width = gbk::IsLeadByte(uint8_t(typed[keep])) ? 2 : 1;
      if (keep + width > kLoginPasswordMax) break;
      keep += width;
    }
    typed.resize(keep);
  }
  if (package_.CheckLoginPassword(typed)) {
    EndDialog(ui::kIdOk);
    return;
  }
  // Entries one to three leave the dialog open for another try; the fourth goes on with wrong_ at
  // 4, the number the message receives.
  if (++wrong_ <= 3) return;
  Dialogs().MessageBox(Format(text::kLoginRefused, wrong_), text::kLoginRefusedCaption, mb::kOk | mb::kIconExclamation);
  // OnInitDialog of dialog 102 sees this as anything but OK and ends with LoginRefused.
  EndDialog(ui::kIdCancel);
}

// ---------------------------------------------------------------------------------------
// Dialog 100

AboutDialog::AboutDialog(QWidget* parent) : Dialog(AboutTemplate(), parent) {}

bool AboutDialog::OnInitDialog() {
  // The picture is skipped if the item is not a QLabel.
  if (auto* picture = ItemAs<QLabel>(kAboutPicture)) picture->setPixmap(ProgramIcon().pixmap(32, 32));
  return Dialog::OnInitDialog();
}

}  // namespace kv::batch
