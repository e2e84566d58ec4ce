// Fuzz target: the panel name of any archive entry name, for the download and for the
// flash-disk image, is either refused or a name on the panel's drive that names no folder
// above it and holds no control byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/panel_file_name.h"

namespace {

void Check(std::string_view entry, size_t limit, kv::LongPanelName longName) {
  const kv::PanelFile f = kv::PanelFileName(entry, limit, longName);
  if (!f.valid()) {
    if (!f.name.empty()) __builtin_trap();
    return;
  }
  if (f.name.rfind("D:\\", 0) != 0) __builtin_trap();
  if (f.name.find("..\\") != std::string::npos || f.name.find(':', 2) != std::string::npos) __builtin_trap();
  for (const char c : f.name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '/') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view entry(reinterpret_cast<const char*>(data), size);
  Check(entry, kv::kDownloadNameField, kv::LongPanelName::Cut);
  Check(entry, kv::kFlashDiskNameMax, kv::LongPanelName::Refuse);
  return 0;
}
