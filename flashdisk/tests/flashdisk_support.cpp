/*
 * Builds an archive from name and data pairs in their given order; a failing step records a fatal
 * failure and returns from this helper only.
 */
#include "flashdisk_support.h"

#include <gtest/gtest.h>

#include "common/zip_archive.h"

namespace flashdisk_test {

void WriteArchive(const std::filesystem::path& path, const Entries& entries, const std::string& password) {
  kv::ZipWriter zip;
  ASSERT_EQ(zip.Create(path.string(), password), kv::ZipError::Ok);
  for (const auto& [name, data] : entries) ASSERT_EQ(zip.AddBuffer(name, data.data(), data.size()), kv::ZipError::Ok);
  ASSERT_EQ(zip.Close(), kv::ZipError::Ok);
}

}  // namespace flashdisk_test
