// Writer and reader of the batch download package (layout in batch_package.h).
#include "common/batch_package.h"

#include <cstring>
#include <ctime>

#include "common/byte_order.h"
#include "common/crc16.h"
#include "common/file_io.h"
#include "common/paths.h"
#include "common/random_bytes.h"
#include "common/sha256.h"

namespace kv {
namespace {

// Builds a program file with a data package appended, and reads such a package back. The setters
// fill one PackageBlock; Write then lays down the program image, the XOR-scrambled block and a
// plain trailer holding a CRC, a check text and the block's offset. Reading runs backwards: the
// trailer is checked first, its offset leads to the block, and the block is unscrambled and parsed
// field by field. Write needs an archive and a program image set beforehand, while headers left
// null get a leading 1 and 31 zeros.
void DefaultHeader(uint8_t* out) {
  std::memset(out, 0, 32);
  out[0] = 1;
}

// The key is cut to 8 bytes because it shares the 16-byte password field with its 8-byte salt.
void DerivePasswordKey(std::string_view password, const uint8_t salt[8], uint8_t key[8]) {
  Pbkdf2HmacSha256(password, salt, 8, kPasswordIterations, key, 8);
}

// A reader over the unscrambled package that refuses to step past its end.
struct Cursor {
  const uint8_t* p;
  size_t left;
  // Comparing n with what is left, rather than advancing the pointer first, keeps a huge length
  // from overflowing. A refused call leaves the cursor where it was.
  bool Take(void* out, size_t n) {
    if (n > left) return false;
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  bool Skip(size_t n) {
    if (n > left) return false;
    p += n;
    left -= n;
    return true;
  }
};

}  // namespace

PackageBlock::PackageBlock() { Reset(); }

// Leaves the check text, program image and package offset alone, so it can also wipe a half-parsed
// block.
void PackageBlock::ClearValues() {
  std::memset(startTag_, 0, sizeof startTag_);
  std::memset(headerA_, 0, sizeof headerA_);
  std::memset(created_, 0, sizeof created_);
  model_ = 0;
  screens_ = 0;
  std::memset(headerB_, 0, sizeof headerB_);
  std::memset(random_, 0, sizeof random_);
  archive_.clear();
  title_.clear();
  passwordFlag_ = 0;
  std::memset(password_, 0, sizeof password_);
  std::memset(endTag_, 0, sizeof endTag_);
}

// The defaults must follow ClearValues, which zeroes both tags and the random block.
void PackageBlock::Reset() {
  ClearValues();
  std::memcpy(startTag_, "QV", 2);
  std::memcpy(endTag_, "RQ", 2);
  std::memset(random_, 0xFF, sizeof random_);
  std::memset(checkText_, 0, sizeof checkText_);
  std::memcpy(checkText_, kPackageCheckText, 27);
  packageOffset_ = 0;
}

void PackageBlock::SetHeaderA(const uint8_t* bytes32) {
  if (bytes32) std::memcpy(headerA_, bytes32, 32); else DefaultHeader(headerA_);
}

void PackageBlock::SetHeaderB(const uint8_t* bytes32) {
  if (bytes32) std::memcpy(headerB_, bytes32, 32); else DefaultHeader(headerB_);
}

// Seven bytes: the year in two, then month, day, hour, minute and second, in UTC when taken from
// the clock. tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2 and is
// stored as 2024 and 3.
void PackageBlock::SetCreationTime(const uint8_t* bytes7) {
  if (bytes7) {
    std::memcpy(created_, bytes7, 7);
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  WriteBe16(created_, static_cast<uint16_t>(utc.tm_year + 1900));
  created_[2] = static_cast<uint8_t>(utc.tm_mon + 1);
  created_[3] = static_cast<uint8_t>(utc.tm_mday);
  created_[4] = static_cast<uint8_t>(utc.tm_hour);
  created_[5] = static_cast<uint8_t>(utc.tm_min);
  created_[6] = static_cast<uint8_t>(utc.tm_sec);
}

void PackageBlock::SetModelAndScreens(uint8_t model, uint16_t screens) {
  model_ = model;
  screens_ = screens;
}

void PackageBlock::FillRandomBlock() { FillRandomBytes(random_, sizeof random_, 127); }

// Null or empty input is ignored and the earlier archive stays.
void PackageBlock::SetArchive(const uint8_t* data, uint32_t length) {
  if (data && length > 0) archive_.assign(data, data + length);
}

void PackageBlock::SetTitle(const uint8_t* data, uint32_t length) {
  // The title's length is stored in 16 bits, so a longer one is ignored and the earlier title
  // stays.
  if (data && length > 0 && length <= 0xFFFF) title_.assign(data, data + length);
}

// With a text, the 16 bytes become a fresh salt followed by the key derived from it; a null text
// leaves only random filler of 0..254. A text that is too long changes nothing.
bool PackageBlock::SetLoginPassword(uint8_t flag, const char* text) {
  if (!text) {
    passwordFlag_ = flag;
    FillRandomBytes(password_, sizeof password_, 254);
    return true;
  }
  std::string_view typed(text);
  if (typed.size() > kLoginPasswordMax) return false;
  passwordFlag_ = flag;
  FillRandomBytes(password_, 8, 255);
  DerivePasswordKey(typed, password_, password_ + 8);
  return true;
}

bool PackageBlock::CheckLoginPassword(std::string_view typed) const {
  // Flag 0 means no password is asked for, so whatever was typed passes.
  if (passwordFlag_ == 0) return true;
  if (typed.size() > kLoginPasswordMax) return false;
  uint8_t key[8];
  DerivePasswordKey(typed, password_, key);
  uint8_t diff = 0;  // compare every byte, so the time taken says nothing of the match
  for (int i = 0; i < 8; ++i) diff |= key[i] ^ password_[8 + i];
  return diff == 0;
}

bool PackageBlock::SetProgramImage(const uint8_t* data, uint32_t length) {
  if (!data || length == 0) return false;
  programImage_.assign(data, data + length);
  // The block follows the image directly, so its offset is the image's length. This replaces an
  // offset set earlier through SetPackageOffset.
  packageOffset_ = length;
  return true;
}

bool PackageBlock::SetPackageOffset(uint32_t offset) {
  if (offset == 0) return false;
  packageOffset_ = offset;
  return true;
}

uint32_t PackageBlock::ComputeFileSize() {
  const auto n = static_cast<uint32_t>(archive_.size());
  const auto t = static_cast<uint32_t>(title_.size());
  // 171 is the sum of the block's fixed fields, from start tag to end tag, without the trailer. An
  // archive of 1000 bytes and a title of 20 give 1191.
  packageLength_ = 171 + n + t;
  return static_cast<uint32_t>(programImage_.size()) + n + t + kPackageOverhead;
}

bool PackageBlock::Write(const std::string& path) {
  if (archive_.empty() || programImage_.empty()) return false;
  // Summed in 64 bits because ComputeFileSize adds in 32 and would wrap; it may only be trusted
  // after this check.
  const uint64_t total = uint64_t(programImage_.size()) + archive_.size() + title_.size() + kPackageOverhead;
  if (total > UINT32_MAX) return false;
  const uint32_t fileSize = ComputeFileSize();
  const size_t imageLength = programImage_.size();

  std::vector<uint8_t> out;
  out.reserve(fileSize);
  out.insert(out.end(), programImage_.begin(), programImage_.end());
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  put(startTag_, 2);
  put(headerA_, 32);
  put(created_, 7);
  out.push_back(model_);
  AppendBe16(out, screens_);
  put(headerB_, 32);
  put(random_, 32);
  AppendBe32(out, static_cast<uint32_t>(archive_.size()));
  put(archive_.data(), archive_.size());
  AppendBe16(out, static_cast<uint16_t>(title_.size()));
  put(title_.data(), title_.size());
  out.insert(out.end(), 38, 0);
  out.push_back(passwordFlag_);
  put(password_, 16);
  put(endTag_, 2);
  // Only the block is scrambled; the program image stays byte for byte as given.
  for (size_t i = imageLength; i < out.size(); ++i) out[i] ^= kPackageKey;

  uint8_t trailer[kPackageTrailerSize] = {};
  // The CRC covers the image and the already scrambled block, so a reader can check it before
  // unscrambling. It must be taken before the trailer is appended.
  PutCrcHighFirst(trailer, Crc16Modbus(out.data(), out.size()));
  std::memcpy(trailer + 2, checkText_, 27);
  WriteBe32(trailer + 34, packageOffset_);
  put(trailer, sizeof trailer);
  if (out.size() != fileSize) return false;

  return WriteFileAtomically(path, out.data(), out.size());
}

// Returns 1 on success and 0 on failure. Whatever the object held is reset first, so a failed
// parse leaves no archive behind.
int PackageBlock::ParsePackageBlock(const uint8_t* file, size_t size, uint8_t key) {
  Reset();
  if (!file || size <= 4 || size < kPackageTrailerSize) return 0;
  const size_t offset = ReadBe32(file + size - 4);
  const size_t trailerAt = size - kPackageTrailerSize;
  // The block must start before the trailer. Offset 0 is accepted: the file is then a package
  // without a program in front.
  if (offset >= size || offset >= trailerAt) return 0;
  if (GetCrcHighFirst(file + trailerAt) != Crc16Modbus(file, trailerAt)) return 0;
  if (std::memcmp(file + trailerAt + 2, checkText_, 27) != 0) return 0;

  std::vector<uint8_t> work(file + offset, file + trailerAt);
  for (auto& b : work) b ^= key;

  // Every length is checked against the end of the package before its bytes are read.
  Cursor c{work.data(), work.size()};
  uint8_t tag[2];
  uint8_t word[4];
  // Held locally until the end tag has matched, so the archive and title are only taken over from
  // a complete block.
  std::vector<uint8_t> archive, title;
  bool ok = c.Take(tag, 2) && std::memcmp(tag, "QV", 2) == 0 && c.Take(headerA_, 32) && c.Take(created_, 7) &&
            c.Take(&model_, 1) && c.Take(word, 2);
  if (ok) {
    screens_ = ReadBe16(word);
    ok = c.Take(headerB_, 32) && c.Take(random_, 32) && c.Take(word, 4);
  }
  if (ok) {
    const uint32_t n = ReadBe32(word);
    ok = n > 0 && n <= c.left;
    if (ok) {
      archive.assign(c.p, c.p + n);
      c.Skip(n);
      ok = c.Take(word, 2);
    }
  }
  if (ok) {
    const uint16_t t = ReadBe16(word);
    ok = t > 0 && t <= c.left;
    if (ok) {
      title.assign(c.p, c.p + t);
      c.Skip(t);
      // The end tag must also be the block's last bytes; anything left over rejects the package.
      ok = c.Skip(38) && c.Take(&passwordFlag_, 1) && c.Take(password_, 16) && c.Take(tag, 2) &&
           std::memcmp(tag, "RQ", 2) == 0 && c.left == 0;
    }
  }
  if (!ok) {
    // The header fields were read straight into the members, so a late failure has to wipe them.
    ClearValues();
    std::memcpy(startTag_, "QV", 2);
    std::memcpy(endTag_, "RQ", 2);
    return 0;
  }
  archive_ = std::move(archive);
  title_ = std::move(title);
  packageOffset_ = static_cast<uint32_t>(offset);
  packageLength_ = static_cast<uint32_t>(work.size());
  // The image in front of the package is not kept, so Write refuses until SetProgramImage is
  // called again.
  programImage_.clear();
  return 1;
}

// An empty path means the running program's own file, which carries its package at its end.
int PackageBlock::MapPackageFile(const std::string& path) {
  const std::string name = path.empty() ? ExecutablePath() : path;
  if (name.empty()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(name, bytes) || bytes.empty()) return 0;
  return ParsePackageBlock(bytes.data(), bytes.size());
}

int PackageBlock::LoadPackage() {
  // The file is read only while no archive is held. The result can be ignored, since a failed read
  // leaves the archive empty and a parsed one has at least one byte.
  if (archive_.empty()) MapPackageFile();
  return archive_.empty() ? 0 : 1;
}

}  // namespace kv
