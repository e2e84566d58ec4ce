// Helpers shared by tests: a temporary folder that removes itself, whole-file read and
// write, the output of an outside tool, hex text of bytes, ASCII text of UTF-16 units and a
// ZIP archive's stated sizes made false. Header only, so any test
// can include it ("tests/support/test_files.h") without linking anything.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kv::test {

// A fresh folder below the system's temporary folder, removed with everything in it when
// the object goes away.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "kv") {
    std::string pattern = (std::filesystem::temp_directory_path() / (tag + "_XXXXXX")).string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& file, const void* data, size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}
inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  WriteFile(file, text.data(), text.size());
}
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of `size` bytes (1.5 GB unless given) that takes no room on disk, for the limits
// of readers.
inline bool MakeSparseFile(const std::filesystem::path& file, uintmax_t size = uintmax_t(1536) << 20) {
  std::ofstream(file, std::ios::binary | std::ios::trunc);
  std::error_code ec;
  std::filesystem::resize_file(file, size, ec);
  return !ec;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard output of a command line the test itself wrote (never outside input), and its
// exit status through `status` when given.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int rc = ::pclose(pipe);
  if (status) *status = rc;
  return out;
}

// A path quoted for a shell command line written by a test.
inline std::string Quote(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string Hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// UTF-16 units as ASCII text, '?' for every unit beyond it: for comparisons and traces.
inline std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Adds `delta` to the uncompressed size that the ZIP archive in `zip` states for each entry
// (in its central directory, and in its local header where that states one); the data
// stays as it was. False when no directory is found.
inline bool FalsifyStatedSizes(std::string& zip, int32_t delta) {
  auto u16 = [&](size_t at) { return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > zip.size()) return false;
  size_t at = u32(end + 16);
  for (uint32_t i = 0, n = u16(end + 10); i < n; ++i) {
    if (at + 46 > zip.size() || zip.compare(at, 4, "PK\x01\x02", 4) != 0) return false;
    auto falsify = [&](size_t field) {
      const uint32_t size = u32(field) + uint32_t(delta);
      for (int k = 0; k < 4; ++k) zip[field + size_t(k)] = char(size >> (8 * k));
    };
    falsify(at + 24);
    const size_t local = u32(at + 42);
    if (local + 30 <= zip.size() && zip.compare(local, 4, "PK\x03\x04", 4) == 0 && u32(local + 22) != 0)
      falsify(local + 22);
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return true;
}

}  // namespace kv::test
