// The dialogs of the driver installers: Faldrin's dialog 102 with the panel's and the
// cable's install and remove buttons, Halvorn's dialog 102 with its one-button install on
// a worker, and the about box 100 of both. The dialogs are thin: every operation is
// DriverSetup's (driver_setup.h); a dialog only runs it and shows its outcome.
#pragma once
#include <functional>
#include <string>
#include <thread>

#include "installers/driver_setup.h"
#include "platform/ui/dialog.h"

class QContextMenuEvent;
class QIcon;

namespace kv::installers {

// Faldrin's dialog 102.
inline constexpr int kIdPanelInstall = 1000;
inline constexpr int kIdPanelRemove = 1001;
inline constexpr int kIdCableInstall = 1002;
inline constexpr int kIdCableRemove = 1003;
// Halvorn's dialog 102.
inline constexpr int kIdStatus = 1000;
inline constexpr int kIdProgress = 1001;
inline constexpr int kIdInstall = 1002;
inline constexpr int kIdLink = 1003;
inline constexpr int kIdStateLabel = 1004;
inline constexpr int kProgressMax = 120;
inline constexpr int kProgressStep = 10;
// System menu commands 16 to 31 open the about box.
inline constexpr int kAboutCommand = 16;

// The icon of both programs (window icon and the about box's picture).
QIcon InstallerIcon();

// Dialog 100: the icon, the program's name and version, a line on what it is for, button 1.
class InstallerAboutDialog : public ui::Dialog {
 public:
  InstallerAboutDialog(const char* caption, const char* nameLine, const char* secondLine, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
};

class FaldrinDialog : public ui::Dialog {
 public:
  explicit FaldrinDialog(const DriverSetup& setup, QWidget* parent = nullptr);
  // A command of the system menu: 16 to 31 open the about box modally.
  void OnSysCommand(int command);

 protected:
  bool OnInitDialog() override;
  // The system menu's stand-in: the dialog's context menu holds the about entry.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs an operation on the user-interface thread with its button disabled, then shows
  // its outcome.
  void Run(int button, const std::function<SetupResult()>& operation);

  const DriverSetup& setup_;
};

class HalvornDialog : public ui::Dialog {
 public:
  // `readme` is the installed read-me that link 1003 opens.
  HalvornDialog(const DriverSetup& setup, std::string readme, QWidget* parent = nullptr);
  ~HalvornDialog() override;  // waits for the worker

  // Waits for the worker; it posts its steps and its outcome, which the dialog shows when
  // the event loop delivers them.
  void WaitForWorker();
  void OnSysCommand(int command);

 protected:
  bool OnInitDialog() override;
  // Tab, Enter and Escape are swallowed.
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void StartInstall();
  void Advance();
  void OpenReadme();

  const DriverSetup& setup_;
  std::string readme_;
  std::thread worker_;
};

// The programs: switches first (Faldrin's silent run needs no display); then the dialog in
// a QApplication of their own. Return the exit code (command_line.h).
int RunFaldrin(int argc, char** argv);
int RunHalvorn(int argc, char** argv);

}  // namespace kv::installers
