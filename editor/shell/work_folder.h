// The run's work folder: "<base>/<date and time>_<number>" in the program folder, made at
// start-up and removed at exit. The compiler, the transfer and the simulator launch build
// their files' paths from it (g_workFolder). The base is "Kestrun_Work": the program itself
// is called "Kestrun" here, without the extension that set the two apart on Windows.
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace kv {

inline constexpr const char* kWorkFolderBase = "Kestrun_Work";

// Start-up errors that end the editor, each shown with caption "Kestrun" and the
// exclamation icon.
inline constexpr int kStartupDeviceTable = 10014;   // the device table is missing or bad
inline constexpr int kStartupProgramFolder = 50001;  // no program folder
inline constexpr int kStartupWorkBase = 50002;       // the base cannot be made (or is a link)
inline constexpr int kStartupWorkFolder = 50003;     // the run's folder cannot be made
// The message of a start-up error ("[50002] 初始化出错，获取编译目录失败！").
std::string_view StartupErrorText(int number);

// "%04d%02d%02d%02d%02d%02d%02d%06d_%04d": the UTC year, month, day, hour, minute, second
// and millisecond, a random number from 1 to 10000, and the process number (its last four
// digits), so two editors started in the same millisecond differ too.
std::string WorkFolderName(const std::tm& utc, int millisecond, int random, int process);

// Whether `name` is one that WorkFolderName makes: 22 or 23 digits, '_', 4 digits.
bool IsWorkFolderName(std::string_view name);

// Makes the run's work folder and sets g_workFolder; an existing folder of that name is
// emptied of files (its sub-folders stay) and used. The editor holds a lock on its folder
// while it runs; the folders of editors that no longer run (killed ones leave theirs) are
// removed first: only folders of the name's pattern, never through a link, never one whose
// lock is held. 0, or the start-up error to show.
int CreateWorkFolder();
// The same with the folder's name given.
int CreateWorkFolderNamed(const std::string& name);

// Empties a work folder before a compile and when a project is reset: the files directly in
// it (a link as a link) and its empty sub-folders go; a sub-folder that holds files stays
// with them. A folder that is itself a link is left alone. Failures are ignored.
void EmptyWorkFolder(const std::string& folder);
// Deletes a file: 1 when it is gone, also when there was none (then nothing is logged); 0
// when it could not be deleted, with "[errno] delete file: <path> error." in the debug log.
int DeleteFileLogged(const std::string& path);

}  // namespace kv
