// The project file type on the desktop: project files ("*.qvhmi") show the editor's icon
// and open in the editor on a double-click. One function registers it; the driver
// installer calls it, and so does the editor each time it starts.
//
// What it writes into a data folder laid out as the XDG data folders are:
//   applications/kestrun.desktop                         the editor's desktop entry
//   mime/packages/kestrun.xml                            the MIME type and its glob
//   icons/hicolor/scalable/apps/kestrun.svg              the editor's icon
//   icons/hicolor/scalable/mimetypes/application-x-kestrun-project.svg   the files' icon
// and then it has update-mime-database and update-desktop-database bring the desktop's
// caches of that folder up to date, each when it is installed.
//
// The editor calls, at each start:
//   kv::filetype::RegisterProjectFileType(kv::ProgramDir(), kv::filetype::UserDataDir());
// and, as the system's start-up did, goes on whatever the result is.
#pragma once
#include <string>
#include <vector>

#include "platform/process.h"

namespace kv::filetype {

inline constexpr char kMimeType[] = "application/x-kestrun-project";
inline constexpr char kGlob[] = "*.qvhmi";
inline constexpr char kDesktopFile[] = "kestrun.desktop";
inline constexpr char kMimePackage[] = "kestrun.xml";
inline constexpr char kAppIcon[] = "kestrun";
inline constexpr char kFileIcon[] = "application-x-kestrun-project";
// The editor's program in its program folder.
inline constexpr char kEditorProgram[] = "Kestrun";

struct Registration {
  bool ok = false;
  std::string error;                // what failed, naming the file, folder or tool
  std::vector<std::string> written; // the files written, in order
};

// The desktop entry that opens a project with the editor of `programDir` (an absolute
// path): its Exec line quotes the program as desktop entries require. Empty when the path
// cannot stand in a desktop entry (not absolute, not UTF-8, or holding control characters).
std::string DesktopEntryText(const std::string& programDir);
// The MIME type description (shared-mime-info XML).
std::string MimePackageText();

// Whether the desktop's caches of the data folder are brought up to date. A staging folder
// that a package is made from leaves them to the system the package is installed on.
enum class Caches { Update, Leave };

// Registers the project file type for the editor in `programDir` in the data folder
// `dataDir` (see above); the folders are made when missing. Files are replaced whole.
// Fails on the first file that cannot be written and when an update tool that is
// installed ends with an error; an update tool that is not installed is passed over.
Registration RegisterProjectFileType(const std::string& programDir, const std::string& dataDir,
                                     ProcessRunner& runner = SystemProcessRunner(), Caches caches = Caches::Update);

// The user's own data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is known.
std::string UserDataDir();

}  // namespace kv::filetype
