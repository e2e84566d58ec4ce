// The panel file-name rule of compiled-archive entries.
#include "common/panel_file_name.h"

#include <utility>

#include "common/gbk.h"
#include "common/paths.h"

namespace kv {

namespace {

constexpr std::string_view kCompileFolder = "compile/";

PanelFile Refused(PanelFileProblem problem, std::string why, int screen = -1) {
  PanelFile f;
  f.problem = problem;
  f.error = std::move(why);
  f.screen = screen;
  return f;
}

}  // namespace

PanelFile PanelFileName(std::string_view entryName, size_t maxBytes, LongPanelName longName) {
  std::string name = ToNativePath(entryName);
  if (gbk::LowerAscii(name.substr(0, kCompileFolder.size())) == kCompileFolder) name.erase(0, kCompileFolder.size());
  name = gbk::LowerAscii(name);
  // Backslashes are already '/', so this one test refuses both separators and a drive letter, and
  // the name cannot add a folder level of its own.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/:") != std::string::npos)
    return Refused(PanelFileProblem::Unsafe, "not a plain file name");
  // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and refused as
  // control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return Refused(PanelFileProblem::Unsafe, "control character in the name");
  PanelFile f;
  if (name.find(".ypg") != std::string::npos) {
    if (name.find('_') == std::string::npos)
      return Refused(PanelFileProblem::NoScreenNumber, "screen picture without '_'");
    int screen = 0;
    // Reads leading digits only. The limit stops it after nine significant digits, so the int
    // cannot overflow; a name without leading digits gives screen 0.
    for (size_t i = 0; i < name.size() && name[i] >= '0' && name[i] <= '9' && screen < 100000000; ++i)
      screen = screen * 10 + (name[i] - '0');
    f.screen = screen;
    // Thirty screens share a folder: "Compile\45_Main.ypg" gives screen 45 and "D:\1\45_main.ypg".
    f.name = "D:\\" + std::to_string(screen / 30) + "\\" + name;
  } else {
    f.name = "D:\\" + name;
  }
  // The limit counts the whole path, with the drive prefix and the folder number.
  if (f.name.size() > maxBytes) {
    if (longName == LongPanelName::Refuse)
      return Refused(PanelFileProblem::TooLong,
                     "panel file name longer than " + std::to_string(maxBytes) + " bytes", f.screen);
    f.name.resize(maxBytes);
  }
  f.problem = PanelFileProblem::None;
  return f;
}

}  // namespace kv
