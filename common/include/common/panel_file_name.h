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
// ".ypg" name without '_'; a panel name longer than 31 bytes (the panel's 32-byte name
// field keeps its terminator).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

inline constexpr size_t kMaxPanelFileName = 31;

enum class PanelFileProblem {
  None = 0,
  Unsafe,          // empty, "." or "..", a separator, ':' or a control byte
  NoScreenNumber,  // a screen picture without '_'
  TooLong,         // more than kMaxPanelFileName bytes on the panel
};

struct PanelFile {
  PanelFileProblem problem = PanelFileProblem::Unsafe;
  std::string name;   // "D:\...", empty unless valid
  int screen = -1;    // n of a screen picture
  std::string error;  // why the entry has no panel name
  bool valid() const { return problem == PanelFileProblem::None; }
};

PanelFile PanelFileName(std::string_view entryName);

}  // namespace kv
