// Fuzz target: open an archive from memory (with a password, so encrypted entries are
// decrypted too) and extract every entry with a small size limit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::ZipReader reader;
  if (reader.OpenMemory(data, size, "pw") != kv::ZipError::Ok) return 0;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < reader.Entries().size(); ++i) {
    (void)kv::ZipIsSafeEntryName(reader.Entries()[i].name);
    (void)reader.Extract(i, out, 1 << 20);
  }
  return 0;
}
