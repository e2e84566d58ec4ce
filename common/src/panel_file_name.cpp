// The panel file-name rule of compiled-archive entries.
#include "common/panel_file_name.h"

#include <algorithm>

namespace kv {

namespace {

constexpr std::string_view kCompileFolder = "compile/";

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

PanelFile Refused(const char* why) {
  PanelFile f;
  f.error = why;
  return f;
}

}  // namespace

PanelFile PanelFileName(std::string_view entryName) {
  std::string name = Lower(entryName);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.starts_with(kCompileFolder)) name.erase(0, kCompileFolder.size());
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/:") != std::string::npos)
    return Refused("not a plain file name");
  for (unsigned char c : name)
    if (c < 0x20 || c >= 0x7F) return Refused("not a printable ASCII file name");
  PanelFile f;
  if (name.find(".ypg") != std::string::npos) {
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos || underscore == 0 || underscore > 6 ||
        !std::all_of(name.begin(), name.begin() + long(underscore), [](char c) { return c >= '0' && c <= '9'; }))
      return Refused("screen picture without a screen number");
    f.screen = std::stoi(name.substr(0, underscore));
    f.name = "D:\\" + std::to_string(f.screen / 30) + "\\" + name;
  } else {
    f.name = "D:\\" + name;
  }
  if (f.name.size() > kMaxPanelFileName) return Refused("panel file name longer than 31 bytes");
  f.valid = true;
  return f;
}

}  // namespace kv
