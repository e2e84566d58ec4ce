// ZIP archive reader and writer on libzip, with traditional PKWARE password encryption.
// The compiled archive, the project backup, the batch package, the simulator and the
// flash-disk converter all go through this one wrapper. Entry names always use '/'.
// No exceptions: every operation returns a ZipError (Ok on success).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class ZipError {
  Ok = 0,
  OpenFailed,      // the file could not be opened or read
  NotAnArchive,    // not a ZIP archive, or truncated past recovery
  Corrupt,         // an entry's data or CRC is wrong
  WrongPassword,   // an encrypted entry and no password or the wrong one
  NotFound,        // no entry of that name or index
  UnsafeName,      // an entry name that would leave the target folder
  TooLarge,        // an entry larger than the caller's limit
  DuplicateName,   // adding a name the archive already holds, or opening one that holds a name twice
  WriteFailed,     // writing or renaming the output failed
  NotOpen,         // the reader or writer holds no archive
  Unsupported,     // a compression or encryption method we cannot read
};

// A short English text for the error, for logs and messages.
const char* ZipErrorText(ZipError error);

struct ZipEntryInfo {
  std::string name;         // as stored, '/' separated
  uint64_t size = 0;        // uncompressed size
  uint64_t compressedSize = 0;
  uint32_t crc = 0;
  bool isDirectory = false;  // the name ends in '/'
  bool encrypted = false;
};

// True when extracting `name` below a folder stays inside it: not empty, not absolute,
// no drive letter, no ".." component, backslashes treated as separators.
bool ZipIsSafeEntryName(std::string_view name);

class ZipReader {
 public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens an archive; the password (may be empty) is used for every encrypted entry. The
  // entries are read from the file as they are extracted. OpenFailed when the path names
  // no regular file (a folder, FIFO or device) or one over the bounded reader's limit.
  ZipError OpenFile(const std::string& path, const std::string& password = {});
  // Opens an archive held in memory; the reader keeps its own copy of the bytes.
  ZipError OpenMemory(const void* data, size_t size, const std::string& password = {});
  void Close();
  bool IsOpen() const;

  const std::vector<ZipEntryInfo>& Entries() const;
  // Index of the entry with exactly this name, or -1.
  int Find(std::string_view name) const;

  // Reads a whole entry into memory; entries larger than maxSize give TooLarge.
  ZipError Extract(size_t index, std::vector<uint8_t>& out, uint64_t maxSize = uint64_t(1) << 31) const;
  ZipError Extract(std::string_view name, std::vector<uint8_t>& out, uint64_t maxSize = uint64_t(1) << 31) const;
  // Writes one entry to a file path chosen by the caller.
  ZipError ExtractToFile(size_t index, const std::string& path) const;
  // Extracts every entry below `folder`, creating folders; refuses unsafe names before
  // writing anything. Each file is written through the atomic writer, and nothing is
  // written through a link below `folder` (UnsafeName when one stands in the way).
  ZipError ExtractAll(const std::string& folder) const;

 private:
  ZipError OpenSource(void* source, const std::string& password);  // takes the zip_source_t

  struct Impl;
  Impl* impl_;
};

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();  // discards an archive that was not closed
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts a new archive written to `path` at Close (through a temporary file renamed
  // over the target, so a failure leaves an older file intact). A non-empty password
  // encrypts every entry with traditional PKWARE encryption.
  ZipError Create(const std::string& path, const std::string& password = {});
  // Starts a new archive in memory; TakeMemory returns its bytes after Close.
  ZipError CreateInMemory(const std::string& password = {});

  // Entries added from now on are dated 1980-01-01 00:00 in every time zone, instead of
  // the current time: two archives of the same files then hold the same entries.
  void UseFixedEntryDate();
  // Files added from now on through AddFile and AddFolder keep their permission bits, so
  // a program packed on this system is still executable when unpacked.
  void KeepFileModes();

  ZipError AddBuffer(std::string_view name, const void* data, size_t size);
  // Bytes that are the same in many archives (a program's own files): in an archive with a
  // password and with a deflate cache set, their deflated data is read from the cache
  // folder, under the size and CRC-32 of the bytes and the deflate's settings, once checked
  // to inflate to exactly these bytes; otherwise they are deflated as AddBuffer deflates
  // them and the cache file is written. The entry holds the same data either way.
  ZipError AddConstantBuffer(std::string_view name, const void* data, size_t size);
  // The folder of deflated constant data for AddConstantBuffer (made when first written;
  // empty for none). A cache file that cannot be read, checked or written costs only the
  // deflate.
  void UseDeflateCache(std::string folder);
  ZipError AddFile(std::string_view name, const std::string& path);
  // Adds a folder entry ("name/").
  ZipError AddDirectory(std::string_view name);
  // Adds every file below `path` under the prefix `name` ("" for the archive's root).
  ZipError AddFolder(std::string_view name, const std::string& path);

  ZipError Close();
  void Discard();
  std::vector<uint8_t> TakeMemory();

 private:
  // The entry owns `bytes`; constant: deflated through the cache (AddConstantBuffer).
  ZipError AddBytes(std::string_view name, std::vector<uint8_t> bytes, bool constant = false);

  struct Impl;
  Impl* impl_;
};

}  // namespace kv
