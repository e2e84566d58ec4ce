// The editor program's start.
#include "editor/frame/editor_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "editor/frame/crash_handler.h"
#include "editor/frame/main_frame.h"
#include "editor/frame/splash_window.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/app_paths.h"
#include "project/tables.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "filetype/project_file_type.h"
#include "platform/font_faces.h"
#include "platform/program_dir.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/qt_language.h"

namespace kv {

namespace {

// "-x", or "/" and letters only ("/DEBUGMODE"); "/srv/demo.qvhmi" is a path.
bool IsSwitch(const std::string& arg) {
  // An empty argument is no switch either, so a caller that looks for a path has to skip empties
  // itself, as ParseCommandLine does.
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  if (arg[0] != '/' || arg.size() == 1) return false;
  for (size_t i = 1; i < arg.size(); ++i)
    if (!((arg[i] >= 'A' && arg[i] <= 'Z') || (arg[i] >= 'a' && arg[i] <= 'z'))) return false;
  return true;
}

// A variable that is set but empty counts as unset, so DISPLAY="" does not pass for a display.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

StartOptions ParseCommandLine(const std::vector<std::string>& args) {
  StartOptions options;
  if (!args.empty() && args.front().find("/DEBUGMODE") != std::string::npos) options.debugMode = true;
  for (const std::string& arg : args)
    if (!IsSwitch(arg) && !arg.empty()) {
      options.openPath = arg;
      break;
    }
  // Takes the first argument that begins with `name` and stores what follows it. The result tells
  // that the argument was there, not that it had text: "--crash-report=" alone returns true and
  // stores "".
  const auto value = [&](std::string_view name, std::string* to) {
    for (const std::string& arg : args)
      if (arg.starts_with(name)) {
        *to = arg.substr(name.size());
        return true;
      }
    return false;
  };
  options.afterCrash = value(kArgCrashReport, &options.crashReport);
  value(kArgRecoveryOf, &options.recoveryOf);
  value(kArgRecoveryCopy, &options.recoveryCopy);
  // A copy is of use only with the project it belongs to: OpenRecoveryCopy gives the frame that
  // project's path, which would otherwise be empty.
  if (options.recoveryOf.empty()) options.recoveryCopy.clear();
  return options;
}

bool AskRestartAfterCrash(const StartOptions& options) {
  std::error_code ec;
  // The file is looked for again here, since it may have gone since the crash; the question then
  // gets "" and says that nothing could be saved.
  const std::string copy =
      !options.recoveryCopy.empty() && std::filesystem::is_regular_file(options.recoveryCopy, ec) ? options.recoveryCopy : "";
  return Dialogs().MessageBox(RestartQuestion(options.recoveryOf, copy), "提示", mb::kYesNo | mb::kIconInformation) ==
         DialogButton::Yes;
}

void OpenRecoveryCopy(CMainFrame& frame, const StartOptions& options) {
  std::error_code ec;
  if (options.recoveryCopy.empty() || !std::filesystem::is_regular_file(options.recoveryCopy, ec) || frame.View() == nullptr)
    return;
  // The path goes to the view through this global, so it has to be set before OpenProjectFile.
  g_openPath = options.recoveryCopy;
  frame.View()->OpenProjectFile();
  if (!frame.IsProjectOpen()) return;
  // Comes after the load, so that the paths end up naming the crashed project and not the copy,
  // whatever the load put there.
  g_projectPath = frame.projectPath = options.recoveryOf;
  kv::project::Tables().system.projectPath = options.recoveryOf;
  g_projectFolder = GetDirectoryFromPath(options.recoveryOf);
  // The recovered state is only in the copy so far. Marked as modified, the project makes
  // CMainFrame::OnClose ask about saving instead of discarding it silently.
  frame.View()->SetModified(true);
  frame.AddToRecentFileList(options.recoveryOf);
  frame.UpdateTitle();
}

bool HasDisplay() { return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

std::string_view NoDisplayText() {
  return "Kestrun needs a display to show its windows, and none is set (DISPLAY or WAYLAND_DISPLAY).\n"
         "Start it from a desktop session, or run it without one: QT_QPA_PLATFORM=offscreen Kestrun\n";
}

// A folder fails the test as well as a missing file. With the error code passed in, a path that
// cannot be examined gives false and the message, not an exception.
bool CheckProjectPath(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return true;
  ShowShellMessage("无法打开工程文件，文件不存在：\n" + path, mb::kOk | mb::kIconExclamation);
  return false;
}

void CleanProgramFolder() {
  // Errors are dropped on purpose: files that are already gone or cannot be removed must not stop
  // the start.
  std::error_code ignored;
  std::filesystem::remove(ProgramPath("setup.bmp"), ignored);
  std::filesystem::remove(ProgramPath("Init.dll"), ignored);
  if (std::filesystem::exists(ProgramPath("Monitor\\Driver"), ignored)) DeleteDirectory(ProgramPath("Monitor\\Driver"), 1);
}

int RunEditor(int argc, char** argv, const ViewFactory& makeView) {
  const StartOptions options = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  // Has to come before QApplication is built, because Qt ends the process itself when it finds no
  // usable display. The text goes to stderr, as no window can show it.
  if (!HasDisplay()) {
    const std::string_view text = NoDisplayText();
    std::fwrite(text.data(), 1, text.size(), stderr);
    return kExitNoDisplay;
  }
  // Before Qt loads its font database: text is drawn with the faces the suite names.
  UseSuiteFontConfiguration();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrun"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kestrun"));
  kv::ui::LoadQtTranslation(app);
  kv::ui::QtDialogService dialogs;
  SetDialogService(&dialogs);
  // Clears the service on every return below. Declared after `dialogs` and before `frame`, it is
  // destroyed between them: the frame can still show messages while it goes, and the pointer never
  // outlives the service.
  struct Restore {
    ~Restore() { SetDialogService(nullptr); }
  } restore;

  g_debugMode = options.debugMode ? 1 : 0;
  g_programFolder = GetAppDirectory();
  if (!options.openPath.empty() && !CheckProjectPath(options.openPath)) return 1;
  CleanProgramFolder();
  if (const auto type = filetype::RegisterProjectFileType(ProgramDir(), filetype::UserDataDir()); !type.ok)
    WriteDebugLog("project file type not registered: " + type.error);

  if (options.afterCrash && !AskRestartAfterCrash(options)) return 0;

  SplashWindow::EnableSplashScreen(!options.afterCrash);
  // This and the settings file must be set before the frame exists: its constructor reads the
  // settings path and its OnCreate reads the crash handler flag.
  CMainFrame::EnableCrashHandler(true);
  CMainFrame::SetUserSettingsFile(UserSettingsPath());
  CMainFrame frame;
  if (!frame.Create()) return 1;  // its message was shown
  // An empty factory is allowed and leaves the frame without a view; a factory that returns null
  // ends the start.
  if (makeView && makeView(frame) == nullptr) return 1;
  frame.ShowMaximizedOnScreen();
  if (options.afterCrash) {
    OpenRecoveryCopy(frame, options);
  } else if (!options.openPath.empty()) {
    g_openPath = options.openPath.substr(0, 259);
    if (frame.View() != nullptr) frame.View()->OpenProjectFile();
  }
  return app.exec();
}

}  // namespace kv
