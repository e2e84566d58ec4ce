// The panel's file name of a compiled-archive entry, one rule for every program that puts
// the archive on a panel (the download, the flash-disk converter, the batch program).
//
//   "Compile/12_page.ypg"     -> "D:\0\12_page.ypg"   screen pictures into folder n / 30
//   "compile\SystemPara.dat"  -> "D:\systempara.dat"
//
// The folder "compile/" is dropped in any case and '\' counts as '/'; ASCII letters are
// taken in lower case (GBK characters stay as they are). The screen number n of a
// ".ypg" name is the run of digits before its first '_' (0 when there is none). Refused:
// what remains is empty, "." or "..", or holds a separator, ':' or a control byte; a
// ".ypg" name without '_'. How long a panel name may be is the target format's: the
// download's file header has a 32-byte field and cuts a longer name to 32 bytes without a
// terminator; the flash-disk image's 36-byte field keeps its terminator and refuses more
// than 35 bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// The name field of the download's file header: a longer name is cut to it.
inline constexpr size_t kDownloadNameField = 32;
// The name field of a flash-disk image record holds 35 bytes and the terminator.
inline constexpr size_t kFlashDiskNameMax = 35;

// What becomes of a panel name longer than the target's field.
enum class LongPanelName { Cut, Refuse };

enum class PanelFileProblem {
  None = 0,
  Unsafe,          // empty, "." or "..", a separator, ':' or a control byte
  NoScreenNumber,  // a screen picture without '_'
  TooLong,         // longer than the target's field, where the target refuses it
};

struct PanelFile {
  PanelFileProblem problem = PanelFileProblem::Unsafe;
  std::string name;   // "D:\...", empty unless valid
  int screen = -1;    // n of a screen picture
  std::string error;  // why the entry has no panel name
  bool valid() const { return problem == PanelFileProblem::None; }
};

// maxBytes: the target's field; longName: cut the name to it or refuse it.
PanelFile PanelFileName(std::string_view entryName, size_t maxBytes, LongPanelName longName);

}  // namespace kv
