// The editor program's start: the command line, the display check, the housekeeping of the
// program folder, the main frame shown maximised, and the project named on the command line.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct StartOptions {
  bool debugMode = false;  // the first argument contains "/DEBUGMODE"
  std::string openPath;    // the first argument that is no switch ("-x", or "/" and letters)
  // Set by the editor that crashed (crash_handler.h): its report, the project that was
  // open ("" for none) and its recovery copy ("" when none could be written).
  bool afterCrash = false;
  std::string crashReport;
  std::string recoveryOf;
  std::string recoveryCopy;
};

// The arguments after the program's name.
StartOptions ParseCommandLine(const std::vector<std::string>& args);

// Whether Qt can show windows: a platform was chosen (QT_QPA_PLATFORM) or a display is
// named (DISPLAY, WAYLAND_DISPLAY).
bool HasDisplay();
// What the editor says when there is none.
std::string_view NoDisplayText();
// Exit code of a start without a display.
inline constexpr int kExitNoDisplay = 2;

// Whether the project named on the command line can be opened; tells the user when not.
bool CheckProjectPath(const std::string& path);

// Deletes what older versions left in the program folder ("setup.bmp", "Init.dll" and the
// folder "Monitor\Driver").
void CleanProgramFolder();

class CMainFrame;
class FrameView;
// Makes the screen editor view in the frame (the frame's view from then on) and runs its
// first update; null when that failed (its message was shown).
using ViewFactory = std::function<FrameView*(CMainFrame& frame)>;

// After a crash: asks whether to go on (saying what became of the project); false for No.
bool AskRestartAfterCrash(const StartOptions& options);
// Opens the recovery copy as the project that crashed: the project's path, marked modified,
// so that a save writes the project's own file.
void OpenRecoveryCopy(CMainFrame& frame, const StartOptions& options);

// The program: 0 after a normal end, non-zero when the start failed (after its message).
// Each start registers the project file type with the desktop first, whatever comes of it.
int RunEditor(int argc, char** argv, const ViewFactory& makeView);

}  // namespace kv
