// The dialogs of the batch download program: the main dialog 102 (log, two bars with their
// labels, the format, start and close buttons), the login dialog 129 and the about box 100.
// The dialogs are thin: the procedures and the worker are batch_download.h's; the main
// dialog takes the worker's events from the link's queue on a poll timer and shows them.
#pragma once
#include <string>
#include <vector>

#include "batchprog/batch_download.h"
#include "platform/ui/dialog.h"
#include "transfer/event_queue.h"
#include "transfer/run_state.h"

class QContextMenuEvent;
class QIcon;

namespace kv::batch {

// Dialog 102.
inline constexpr int kIdLog = 1001;
inline constexpr int kIdFormat = 1002;
inline constexpr int kIdStart = 1003;
inline constexpr int kIdClose = 1004;
inline constexpr int kIdOverallBar = 1005;
inline constexpr int kIdEntryBar = 1006;
inline constexpr int kIdEntryLabel = 1007;
inline constexpr int kIdOverallLabel = 1008;
// Dialog 129.
inline constexpr int kIdPassword = 1008;
inline constexpr int kIdLogin = 1009;
inline constexpr int kIdLoginClose = 1010;
// System menu commands 16 to 31 open the about box.
inline constexpr int kAboutCommand = 16;
// Timers of dialog 102.
inline constexpr int kFormatTimer = 1;  // 500 ms: the busy caption's count
inline constexpr int kPollTimer = 2;    // the worker's events
inline constexpr int kPollIntervalMs = 30;

// How the main dialog ended, which is the program's exit code.
enum class BatchEnding {
  Closed = 0,        // by button 1004 or the close box (or after a headless start)
  NoPackage = 1,     // the program's file holds no package
  LoginRefused = 2,  // the login dialog was cancelled or refused four wrong passwords
};

// The program's icon (the window icon and the about box's picture).
QIcon ProgramIcon();

class BatchDownloadDialog : public ui::Dialog {
 public:
  // The dialog talks to the panel through `transport` on `clock`. The package is read from
  // the program's own file at initialisation unless it holds one already.
  BatchDownloadDialog(PackageBlock& package, transfer::PanelTransport& transport, transfer::LinkClock& clock,
                      BatchOptions options, QWidget* parent = nullptr);
  ~BatchDownloadDialog() override;  // stops the worker and waits for it

  BatchEnding Ending() const { return ending_; }
  // Headless: the dialog ends right after its initialisation, and a package that asks for
  // the login ends it as refused (nobody is there to type the password).
  void SetHeadless(bool headless) { headless_ = headless; }

  // Takes what the worker posted (log lines, bars, labels, buttons, message boxes) and
  // shows it. The poll timer runs it; tests call it after waiting for the worker.
  void TakeEvents();
  // Waits for the worker; the link's time-outs bound the wait.
  void WaitForWorker() { worker_.Join(); }
  // A command of the system menu: 16 to 31 open the about box modally.
  void OnSysCommand(int command);

  std::vector<std::string> LogLines() const;
  BatchProcedures& Procedures() { return procedures_; }
  const BatchWorker& Worker() const { return worker_; }

 protected:
  bool OnInitDialog() override;
  // The close box and button 1004: stop the worker, wait for it, end with "cancel".
  void OnCancel() override;
  // Escape is swallowed; Enter is button 1003 while that is enabled.
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  void OnTimer(int id) override;
  // The system menu's stand-in: the dialog's context menu holds the about entry.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AppendLog(const std::string& text, bool stamped);
  void StartDownload();
  void StartFormat();
  void SetRunning();
  void SetIdle();
  void Show(const transfer::TransferEvent& event);

  PackageBlock& package_;
  BatchOptions options_;
  transfer::EventQueue events_;
  transfer::TransferRunState run_;
  transfer::UsbLink link_;
  BatchProcedures procedures_;
  BatchEnding ending_ = BatchEnding::Closed;
  bool headless_ = false;
  bool taking_ = false;
  int formatCount_ = 0;
  BatchWorker worker_;  // last, so it is stopped before what it uses goes
};

// Dialog 129: the password the package asks for before the main dialog opens. Enter and
// Escape are swallowed; button 1010 and the close box cancel.
class LoginDialog : public ui::Dialog {
 public:
  explicit LoginDialog(const PackageBlock& package, QWidget* parent = nullptr);
  int WrongEntries() const { return wrong_; }

 protected:
  bool OnInitDialog() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;

 private:
  // Button 1009: the typed text (at most kLoginPasswordMax bytes of GBK) against the
  // package's password. Three wrong entries are silent; the fourth shows a message and
  // ends the dialog with "cancel".
  void CheckPassword();

  const PackageBlock& package_;
  int wrong_ = 0;
};

// Dialog 100: the program's icon, its name, version and suite, and button 1.
class AboutDialog : public ui::Dialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
};

}  // namespace kv::batch
