// The batch download package: the block the editor appends to a copy of the batch
// download program, and the rules that program uses to find and check it in its own file.
// One implementation serves both sides, so writer and reader cannot drift apart.
//
// File layout (all numbers big-endian; L program image length, n archive length,
// t title length, N = L + n + t + 209 the file length):
//   [0, L)          the program image
//   [L, N - 38)     the package, every byte XORed with kPackageKey:
//     +0   "QV"                  +2   header A (32)        +34  creation time UTC (7)
//     +41  panel model (1)       +42  screen count (2)    +44  header B (32)
//     +76  random block (32)     +108 archive length n (4) +112 archive (n)
//     +112+n title length t (2)  +114+n title (t)          +114+n+t reserved zeros (38)
//     +152+n+t password flag (1) +153+n+t password field (16) +169+n+t "RQ"
//   [N - 38, N)     trailer: CRC-16/MODBUS of bytes [0, N - 38) (2), the check text and
//                   zeros (32), L (4)
//
// The password field never holds the login password itself, as a zero-padded text there
// would be readable by anyone who opens the program file. With the flag set it holds an
// 8-byte random salt followed by the first 8 bytes of PBKDF2-HMAC-SHA-256(password, salt,
// kPasswordIterations), and CheckLoginPassword verifies a typed text against it. This is
// a deliberate choice over storing the padded text: the batch download program, the only
// reader of the field, checks a typed password and never needs the text itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr uint8_t kPackageKey = 0xA7;
inline constexpr char kPackageCheckText[] = "KESTRUN BATCH PACKAGE 0001.";  // 27 bytes
static_assert(sizeof kPackageCheckText == 28);
inline constexpr uint32_t kPackageOverhead = 209;   // package fixed fields plus trailer
inline constexpr uint32_t kPackageTrailerSize = 38;
// The work of one login check: 210,000 rounds make each guess of a copied package costly.
// A package is only ever read by the copy of the batch program it is appended to, so the
// count may change between versions without breaking a package made before.
inline constexpr uint32_t kPasswordIterations = 210000;
inline constexpr size_t kLoginPasswordMax = 16;     // bytes of the login password text

class PackageBlock {
 public:
  PackageBlock();

  // Writer side, in the order the batch generator calls them.
  void Reset();
  void SetHeaderA(const uint8_t* bytes32);           // null: 1 then 31 zero bytes
  void SetHeaderB(const uint8_t* bytes32);
  void SetCreationTime(const uint8_t* bytes7);       // null: now, UTC
  void SetModelAndScreens(uint8_t model, uint16_t screens);
  void FillRandomBlock();                            // 32 bytes of 0..127
  void SetArchive(const uint8_t* data, uint32_t length);  // ignored when empty
  void SetTitle(const uint8_t* data, uint32_t length);    // ignored when empty or > 65535
  // flag 1 with a text: stores the salted hash of the text (at most 16 bytes; longer texts
  // are refused and leave the field as it was, returning false). A null text fills the
  // field with random bytes 0..254.
  bool SetLoginPassword(uint8_t flag, const char* text);
  bool SetProgramImage(const uint8_t* data, uint32_t length);  // false when empty
  bool SetPackageOffset(uint32_t offset);            // 0 refused
  uint32_t ComputeFileSize();
  // Writes image, package and trailer to `path` through the atomic file writer. False
  // without an archive or program image, or when any write fails. A block without a title
  // is written with title length 0, which a reader refuses.
  bool Write(const std::string& path);

  // Reader side. 1 when a valid block was found and its values taken, 0 otherwise; a
  // failed parse leaves no archive and no title.
  int ParsePackageBlock(const uint8_t* file, size_t size, uint8_t key = kPackageKey);
  // Reads a file (empty name: the running program's own file) and parses it.
  int MapPackageFile(const std::string& path = {});
  // 1 when the reader holds an archive, trying the program's own file when it does not.
  int LoadPackage();

  // True when `typed` is the login password this block was written with.
  bool CheckLoginPassword(std::string_view typed) const;

  uint8_t Model() const { return model_; }
  uint16_t ScreenCount() const { return screens_; }
  const std::vector<uint8_t>& Archive() const { return archive_; }
  const std::vector<uint8_t>& Title() const { return title_; }
  uint8_t PasswordFlag() const { return passwordFlag_; }
  const uint8_t* PasswordField() const { return password_; }
  const uint8_t* CreationTime() const { return created_; }
  const uint8_t* RandomBlock() const { return random_; }
  uint32_t PackageOffset() const { return packageOffset_; }
  uint32_t PackageLength() const { return packageLength_; }

 private:
  void ClearValues();

  uint8_t startTag_[2];
  uint8_t headerA_[32];
  uint8_t created_[7];
  uint8_t model_ = 0;
  uint16_t screens_ = 0;
  uint8_t headerB_[32];
  uint8_t random_[32];
  std::vector<uint8_t> archive_;
  std::vector<uint8_t> title_;
  uint8_t passwordFlag_ = 0;
  uint8_t password_[16];
  uint8_t endTag_[2];
  uint8_t checkText_[32];
  uint32_t packageOffset_ = 0;
  uint32_t packageLength_ = 0;
  std::vector<uint8_t> programImage_;
};

}  // namespace kv
