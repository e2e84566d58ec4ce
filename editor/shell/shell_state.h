// Program-wide values of the shell that every part of the editor reads by name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// The program folder, set at start-up.
extern std::string g_programFolder;
// The project the view opens next: set from the command line, the recent-file list and
// the view (at most 259 bytes).
extern std::string g_openPath;
// The open project: the file the save writes (the project tables keep a copy of it in the
// system settings record), its folder (set when its tables are read), and the file the
// last open chose.
extern std::string g_projectPath;
extern std::string g_projectFolder;
extern std::string g_lastOpenedPath;
// Key autosave of section backup of the settings file, read when the view is first shown:
// 0 backs the project up on every save, anything else does not.
extern int g_autoBackupSetting;
// Set by the crash handler before it saves the open project: that save first restores the
// pages for editing, and it writes no backup.
extern int g_crashSaveMode;
// The macro name the macro usage search looks for, and whether letter case must match.
extern std::string g_macroSearchText;
extern int g_macroSearchExactCase;
// The part name the find-part command looks for.
extern std::string g_partSearchText;
// The library document being loaded into a preview control.
extern std::string g_libraryDocumentPath;
// The picture file last chosen on a picture page.
extern std::string g_pictureFilePath;
// The installed font families, for the font lists of the part pages; at most
// kMaxFontNames, filled by the main frame at start-up.
inline constexpr size_t kMaxFontNames = 1024;
extern std::vector<std::string> FontNameList;

// Work buffers of the screen compile; an entry may be empty. Freed by ClearBufferList at
// the end of a compile and at close.
extern std::vector<std::unique_ptr<std::uint8_t[]>> BufferList;
void ClearBufferList();

}  // namespace kv
