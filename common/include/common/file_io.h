// Whole-file reads and writes. A write goes through a temporary file in the target's folder
// that is flushed and renamed over the target, so a failure never leaves a half-written file
// and an older file stays intact.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// False when `path` is not a readable regular file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool ReadWholeFile(const std::string& path, std::string& out);

// False when any step fails; the target is then unchanged and no temporary file remains.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace kv
