// Fuzz target: any bytes given to the unpacker as a flash-disk image are checked and, when
// they pass, unpacked into a folder of their own; nothing is written anywhere else.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "flashdisk/flash_disk_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string work = [] {
    char pattern[] = "/tmp/flash_image_fuzz_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  const std::string image = work + "/Kestrun.disk";
  if (std::FILE* f = std::fopen(image.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::error_code ec;
  std::filesystem::remove_all(work + "/QVDisk", ec);
  kv::flashdisk::LoadResource(image, work + "/QVDisk");
  // Only the image and the unpack folder stand in the work folder.
  for (const auto& entry : std::filesystem::directory_iterator(work, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "Kestrun.disk" && name != "QVDisk") __builtin_trap();
  }
  return 0;
}
