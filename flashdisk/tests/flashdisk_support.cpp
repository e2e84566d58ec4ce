#include "flashdisk_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "common/zip_archive.h"

namespace flashdisk_test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path = std::filesystem::temp_directory_path() /
         ("kv_flashdisk_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void WriteArchive(const std::filesystem::path& path, const Entries& entries, const std::string& password) {
  kv::ZipWriter zip;
  ASSERT_EQ(zip.Create(path.string(), password), kv::ZipError::Ok);
  for (const auto& [name, data] : entries) ASSERT_EQ(zip.AddBuffer(name, data.data(), data.size()), kv::ZipError::Ok);
  ASSERT_EQ(zip.Close(), kv::ZipError::Ok);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace flashdisk_test
