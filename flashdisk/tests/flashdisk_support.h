// Shared helpers of the flash-disk tests: temporary folders and small compiled archives.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace flashdisk_test {

struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a compiled archive with these entries under the compiled-archive password.
void WriteArchive(const std::filesystem::path& path, const Entries& entries, const std::string& password);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

}  // namespace flashdisk_test
