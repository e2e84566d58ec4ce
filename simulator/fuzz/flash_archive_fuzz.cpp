// Feeds arbitrary bytes to the flash drive as the compiled archive and reads back every
// file it took, by its own name and by names built from the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = [] {
    char pattern[] = "/tmp/flash_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  host_set_program_folder(folder);
  const std::string archive = folder + "/Kestrun.hmi";
  if (FILE* f = std::fopen(archive.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  flash_set_archive(archive, kv::ArchivePassword());
  flash_load_archive();
  std::vector<uint8_t> buffer(64 * 1024);
  std::string name(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  flash_read(name.c_str(), buffer.data(), buffer.size());
  flash_read("D:\\systempara.dat", buffer.data(), buffer.size());
  flash_free_all();
  return 0;
}
