// File names as documents and scripts write them: roots, expansion against the document's
// file, relative names for saving, and the pieces of a name. Both "\" and "/" separate
// folders on input; names for the file system come out with "/", names stored in files
// with "\" as the system writes them.
//
// Expansion is confined: a name that would lead outside the document's folder, the
// engine's folder or a folder the host trusts (through "..", a drive or a rooted name, or
// any UNC name) expands to an empty text, so a document from elsewhere cannot reach
// arbitrary files. "http:" names are returned unchanged; fetching them is up to the
// download service and its setting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

// "X:" for a second-character colon; "http:" or "file:" (any case) for a name longer than
// 7 characters with a colon fifth; "\\server\share" for a UNC name; else empty.
std::u16string PathRoot(std::u16string_view path);

// The folder that holds the engine's libraries and resource documents; names may expand
// into it. Empty (the default) trusts no engine folder.
void SetVxEngineFolder(std::u16string_view folder);
// A further folder names may expand into (the host's project folder); empty clears them.
void AddVxTrustedFolder(std::u16string_view folder);
void ClearVxTrustedFolders();

// Expands name against the document file base: a name with a root stands as it is (when it
// lies in a trusted place); otherwise the folder of base (or the current folder when base
// has no folder) is put in front, one leading "..\" climbing one level of it. The result
// uses "/" with "." and ".." levels worked out, or is empty when the name is empty or
// leads outside the document's folder, the engine's folder and the trusted folders.
std::u16string ResolvePath(std::u16string_view base, std::u16string_view name);

// For the files a script reads or writes: name expanded against the script's own file
// (the document's) as ResolvePath does, with stricter rules. The script's folder is its
// file's folder (the current folder only for a script without a file, such as a host
// statement or a document made in memory, none for a file fetched from the network);
// "http:" names are refused; and where the result really leads, links followed, must
// still lie in the script's folder, the engine's folder or a trusted folder. Empty when
// refused.
std::u16string ResolveScriptFile(std::u16string_view scriptFile, std::u16string_view name);

// target relative to the folder of the file base ("..\c\x.bmp"), or target unchanged when
// the roots differ. Folder names compare without regard to case.
std::u16string MakeRelativePath(std::u16string_view base, std::u16string_view target);

// Up to and including the last "/", ":" or "\"; empty when there is none.
std::u16string ExtractFilePath(std::u16string_view path);
// After the last "/", ":" or "\"; the whole path when there is none.
std::u16string ExtractFileName(std::u16string_view path);
// From the last point of the file name, the point included; empty when there is none.
std::u16string ExtractFileExt(std::u16string_view path);
// ExtractFilePath without the root.
std::u16string PathWithoutRoot(std::u16string_view path);

// The save dialog, through the dialog service: the type list (the system's form,
// "label|patterns|...|"), an empty name field, the extension ".tbl" added to a name typed
// without one, the question before an existing file is replaced. The chosen name; empty
// when the user cancelled.
std::u16string AskSaveFileName(std::string_view filter);

// -1 when nothing of that name exists or it is a folder; otherwise the file's time in
// local time as a DOS date (high 16 bits) and DOS time (low 16 bits); -1 for times DOS
// cannot hold. Linux file systems do not all keep a creation time, so this is the time
// of the last modification.
int32_t FileDateTime(std::u16string_view path);

}  // namespace vx
VX_PUBLIC_END
