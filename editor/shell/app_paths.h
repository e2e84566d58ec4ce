// Program paths and file helpers of the editor: the program folder and the paths of the
// suite's files beside the editor, path-text helpers that take '\' and '/' alike, copying
// and deleting folders, the debug-mode switch and the run's work folder.
#pragma once
#include <string>
#include <string_view>

namespace kv {

// The run's work folder (set by the main frame at start-up, removed at exit); empty before.
extern std::string g_workFolder;
// 1 when the editor was started with "/DEBUGMODE" as its first argument.
extern int g_debugMode;

// The program folder, without a trailing separator.
std::string GetAppDirectory();
std::string GetHelpFilePath();          // "Kestrun.chm"
std::string GetVerticalLibraryPath();   // "RQVertical.dll"
std::string GetGraphLibraryPath();      // "RQGraph.dll"
std::string GetPartTemplatePath(int kind);  // "Default\<kind>.dll"
std::string GetPartGalleryPath();       // "Default\qvpp.dll"
// There is no system folder of the Windows kind here: always empty.
std::string GetSystemDirectoryPath();

int GetDebugMode();
// The editor is a native program: never a 32-bit program on a 64-bit system.
inline int IsWow64() { return 0; }
// 1 for a non-empty address, 0 otherwise. Opens nothing.
int CheckWebAddress(std::string_view address);

// Path texts; '\' and '/' both separate. Paths count at most 259 bytes where a path is cut.
// The text after the last separator (all of it without one).
std::string GetFileNameFromPath(std::string_view path);
// The name without its folder, up to its first '.': "D:\x\pump.old.dll" gives "pump".
std::string GetFileTitleFromPath(std::string_view path);
// The folder: the path up to its last separator, without it; empty without a separator.
std::string GetDirectoryFromPath(std::string_view path);

// Copies the folder's files and sub-folders into `destination`, which is created when it
// does not exist (one level: its parent must exist). Existing files are replaced; files
// keep their permission bits. Symbolic links are not followed (they are left out and
// logged). 1 when at least one file was copied and every copy succeeded; 0 otherwise.
// Every file that cannot be copied goes to the debug log.
int CopyDirectory(const std::string& source, const std::string& destination);

// Deletes every file in the folder and in its sub-folders; with `removeFolders` also the
// sub-folders and the folder itself. Symbolic links are deleted as links, never followed.
// Refuses (0, logged) an empty path, "/", a folder that is itself a link, and anything that
// is not inside the program folder. 1 when everything asked for was deleted; 0 when a file
// or folder could not be deleted (each is logged) or the folder was refused.
int DeleteDirectory(const std::string& folder, int removeFolders);

// Deletes the files of the folder whose names end in the suffix, compared without regard
// to ASCII case (so ".bin" takes "A.BIN"), as the Windows search for "folder\*suffix" did.
// Sub-folders and what lies inside them stay; a link is deleted as a link, unless it leads
// to a folder; a file that cannot be deleted is left silently.
void DeleteFilesWithSuffix(std::string_view suffix, const std::string& folder);

// True when the file cannot be opened for reading and writing (a missing path counts as
// locked) or another open of it holds an advisory lock (flock); false when it can be had.
// A folder is opened for reading instead. Linux has no share modes: an open by another
// program alone does not lock a file.
bool IsFileLocked(const std::string& path);

}  // namespace kv
