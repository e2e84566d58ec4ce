// The fields of one compiled parameter file over its bytes. A one-byte field holds 0 to
// 255; any other value is refused, naming the file and the field, and the file is not
// written. The first failure is the file's error. Only a field that the project carries
// as stored, which no dialog sets and the user cannot mend, keeps its low byte.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::compiler {

class FileFields {
 public:
  FileFields(const char* fileName, std::span<uint8_t> bytes) : fileName_(fileName), bytes_(bytes) {}

  uint8_t* At(size_t at) { return &bytes_[at]; }
  // One byte; a value outside 0..255 fails the file and leaves the byte 0.
  void Byte(size_t at, int64_t value, std::string_view field) {
    if (value < 0 || value > 255) {
      Fail(field, std::to_string(value) + "超出范围0~255");
      return;
    }
    bytes_[at] = uint8_t(value);
  }
  // A field carried as stored: its low byte.
  void StoredByte(size_t at, int64_t value) { bytes_[at] = uint8_t(value & 0xFF); }
  // "<file> <entry>: <why>", kept when it is the first.
  void Fail(std::string_view entry, const std::string& why) {
    if (error_.empty()) error_ = std::string(fileName_) + " " + std::string(entry) + ": " + why;
  }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  const char* fileName_;
  std::span<uint8_t> bytes_;
  std::string error_;
};

}  // namespace kv::compiler
