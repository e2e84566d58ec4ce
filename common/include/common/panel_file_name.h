// The panel's file name of a compiled-archive entry, one rule for every program that puts
// the archive on a panel (the download, the flash-disk converter, the batch program).
//
//   "Compile/12_page.ypg"     -> "D:\0\12_page.ypg"   screen pictures into folder n / 30
//   "compile\SystemPara.dat"  -> "D:\systempara.dat"
//
// The folder "compile/" is dropped in any case and '\' counts as '/'; the name is taken in
// lower case. Refused: what remains is empty, "." or "..", holds a separator, ':' or a
// byte outside printable ASCII; a screen picture without its screen number before '_';
// a panel name longer than 31 bytes (the panel's 32-byte field keeps its terminator).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

inline constexpr size_t kMaxPanelFileName = 31;

struct PanelFile {
  bool valid = false;
  std::string name;   // "D:\..."
  int screen = -1;    // n of a screen picture "n_page.ypg"
  std::string error;  // why the entry has no panel name
};

PanelFile PanelFileName(std::string_view entryName);

}  // namespace kv
