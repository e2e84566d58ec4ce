// Fuzz target: the batch program looks for its package at the end of its own file; any
// bytes there are either a package whose every length lies inside the file, or nothing.
#include <cstddef>
#include <cstdint>

#include "common/batch_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::PackageBlock block;
  if (block.ParsePackageBlock(data, size) == 1) {
    if (block.ComputeFileSize() > size + kv::kPackageOverhead) __builtin_trap();
  }
  return 0;
}
