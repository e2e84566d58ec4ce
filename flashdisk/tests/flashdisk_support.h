// Shared helper of the flash-disk tests: small compiled archives.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace flashdisk_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a compiled archive with these entries under the compiled-archive password.
void WriteArchive(const std::filesystem::path& path, const Entries& entries, const std::string& password);

}  // namespace flashdisk_test
