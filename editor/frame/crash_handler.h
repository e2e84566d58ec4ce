// The crash handler: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT (run on an alternate
// stack, so a stack overflow is reported too) and on std::terminate it writes a report
// "Log/YYYY-MM-DD hhmmss.txt" in the program folder (versions, signal, fault address, the
// module and offset of the fault, registers, at most 20 frames with each module's line
// once), lets a forked child save the open project into a recovery copy beside it (never
// the project file itself; the child is killed after a time limit), and starts a new
// editor from the program folder that tells the user what was kept and offers to go on
// with it. The process then ends with the signal's default action. A fault inside the
// handler ends the process at once with the default action.
#pragma once
#include <functional>
#include <string>

namespace kv {

struct CrashSetup {
  // Saves the open project into `path` (a temporary name the handler renames); true when
  // it was written. Runs in the forked child. Empty, or false: no copy.
  std::function<bool(const std::string& path)> saveProject;
  // The open project's file; empty without one (then nothing is saved).
  std::function<std::string()> projectPath;
  // The editor started after the crash; empty for none.
  std::string restartProgram{};
  // How long the child may take to save.
  int saveTimeLimitMs = 20000;
};

// Installs the handler (again: replaces the setup). The program folder, the version texts
// and the process path are taken now.
void InstallCrashHandler(CrashSetup setup);

// The recovery copy of a project: "<folder>/<name>.recovered.qvhmi".
std::string RecoveryCopyPath(const std::string& projectPath);

// Arguments of the editor started after a crash.
inline constexpr const char* kArgCrashReport = "--crash-report=";
inline constexpr const char* kArgRecoveryOf = "--recovery-of=";
inline constexpr const char* kArgRecoveryCopy = "--recovery-copy=";

// The question the new editor asks, saying truly what became of the project: `project`
// empty (none was open), `copy` empty (it could not be saved).
std::string RestartQuestion(const std::string& project, const std::string& copy);

}  // namespace kv
