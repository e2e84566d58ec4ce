// ZIP reader and writer over libzip. Archives are read from their file, or from a private
// copy of bytes in memory, and written to memory; a file target is written at Close through a temporary file in the
// same folder, renamed over the target once every byte is on disk.
#include "common/zip_archive.h"

#include "common/file_io.h"
#include "common/paths.h"
#include "common/random_bytes.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <mutex>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace kv {

const char* ZipErrorText(ZipError error) {
  // ORDER ZipError: one text per code, in the order of the enum.
  switch (error) {
    case ZipError::Ok: return "no error";
    case ZipError::OpenFailed: return "the file could not be opened or read";
    case ZipError::NotAnArchive: return "not a ZIP archive, or truncated";
    case ZipError::Corrupt: return "an entry's data or CRC is wrong";
    case ZipError::WrongPassword: return "wrong or missing password";
    case ZipError::NotFound: return "no such entry";
    case ZipError::UnsafeName: return "an entry name leaves the target folder";
    case ZipError::TooLarge: return "an entry is too large";
    case ZipError::DuplicateName: return "the archive already holds an entry of that name";
    case ZipError::WriteFailed: return "writing the archive or a file failed";
    case ZipError::NotOpen: return "no archive is open";
    case ZipError::Unsupported: return "unsupported compression or encryption method";
  }
  return "unknown error";
}

namespace {

ZipError FromLibzipOpen(int code) {
  switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_SEEK:
    case ZIP_ER_CRC:
      return ZipError::NotAnArchive;
    case ZIP_ER_EXISTS:  // two entries of one name: which one is meant cannot be known
      return ZipError::DuplicateName;
    case ZIP_ER_MEMORY:
      return ZipError::TooLarge;
    default:
      return ZipError::OpenFailed;
  }
}

ZipError FromLibzipRead(int code, bool encrypted) {
  switch (code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return ZipError::WrongPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
      return ZipError::Unsupported;
    default:
      // A wrong password passes the one-byte check of traditional encryption once in 256
      // tries; the data then fails to inflate or its CRC is wrong.
      return encrypted ? ZipError::WrongPassword : ZipError::Corrupt;
  }
}

// The bytes of an archive with no entries: the end-of-central-directory record alone.
std::vector<uint8_t> EmptyArchive() {
  std::vector<uint8_t> bytes(22, 0);
  bytes[0] = 'P'; bytes[1] = 'K'; bytes[2] = 5; bytes[3] = 6;
  return bytes;
}

// Traditional PKWARE encryption, done here rather than by libzip, both ways: libzip 1.7 updates the
// keys through zlib's crc32() twice for every byte, which costs more than deflating. Here
// the keys step through the CRC-32 table directly.
class PkwareCipher {
 public:
  static constexpr size_t kHeaderSize = 12;  // random bytes, the last one the check byte

  explicit PkwareCipher(std::string_view password) : table_(get_crc_table()) {
    for (char c : password) Step(uint8_t(c), keys_[0], keys_[1], keys_[2]);
  }
  ~PkwareCipher() {
    // The keys stand for the password: leave no copy of them behind.
    volatile uint32_t* keys = keys_;
    for (int i = 0; i < 3; ++i) keys[i] = 0;
  }
  PkwareCipher(const PkwareCipher&) = delete;
  PkwareCipher& operator=(const PkwareCipher&) = delete;

  // Decrypts `size` bytes in place.
  void Decrypt(uint8_t* bytes, size_t size) {
    uint32_t k0 = keys_[0], k1 = keys_[1], k2 = keys_[2];
    for (size_t i = 0; i < size; ++i) {
      const uint32_t t = (k2 | 2) & 0xFFFF;
      const uint8_t plain = uint8_t(bytes[i] ^ uint8_t((t * (t ^ 1)) >> 8));
      bytes[i] = plain;
      Step(plain, k0, k1, k2);
    }
    keys_[0] = k0;
    keys_[1] = k1;
    keys_[2] = k2;
  }

  // Encrypts `size` bytes in place.
  void Encrypt(uint8_t* bytes, size_t size) {
    uint32_t k0 = keys_[0], k1 = keys_[1], k2 = keys_[2];
    for (size_t i = 0; i < size; ++i) {
      const uint8_t plain = bytes[i];
      const uint32_t t = (k2 | 2) & 0xFFFF;
      bytes[i] = uint8_t(plain ^ uint8_t((t * (t ^ 1)) >> 8));
      Step(plain, k0, k1, k2);
    }
    keys_[0] = k0;
    keys_[1] = k1;
    keys_[2] = k2;
  }

 private:
  // The keys take in one byte of the password or of the plain data.
  void Step(uint8_t c, uint32_t& k0, uint32_t& k1, uint32_t& k2) const {
    k0 = table_[(k0 ^ c) & 0xFF] ^ (k0 >> 8);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = table_[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
  }

  const z_crc_t* table_;
  uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

}  // namespace

bool ZipIsSafeEntryName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  const std::string s = ToNativePath(name);
  if (s[0] == '/') return false;
  if (s.size() >= 2 && s[1] == ':') return false;  // "C:" and "C:\..." leave any folder
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// ---------------------------------------------------------------------------- reader

struct ZipReader::Impl {
  std::vector<uint8_t> bytes;  // the archive; libzip reads from it
  zip_t* archive = nullptr;
  std::string password;        // for the entries decrypted here (SealedEntry)
  std::vector<ZipEntryInfo> entries;
  std::vector<bool> readable;  // per entry: a compression and encryption method we read
};

ZipReader::ZipReader() : impl_(new Impl) {}
ZipReader::~ZipReader() {
  Close();
  delete impl_;
}

void ZipReader::Close() {
  if (impl_->archive) zip_discard(impl_->archive);
  impl_->archive = nullptr;
  impl_->entries.clear();
  impl_->readable.clear();
  std::fill(impl_->password.begin(), impl_->password.end(), '\0');
  impl_->password.clear();
  impl_->bytes.clear();
  impl_->bytes.shrink_to_fit();
}

bool ZipReader::IsOpen() const { return impl_->archive != nullptr; }

ZipError ZipReader::OpenFile(const std::string& path, const std::string& password) {
  Close();
  // libzip reads the entries from the file itself, so an archive is never held in memory
  // whole; the bounded open refuses what is no regular file before anything is read.
  int fd = -1;
  uint64_t size = 0;
  if (OpenFileBounded(path, kDefaultReadLimit, fd, size) != FileStatus::kOk) return ZipError::OpenFailed;
  if (size < 22) {
    ::close(fd);
    return ZipError::NotAnArchive;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return ZipError::OpenFailed;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(file, 0, zip_int64_t(size), &error);
  if (!source) {
    std::fclose(file);
    zip_error_fini(&error);
    return ZipError::OpenFailed;
  }
  return OpenSource(source, password);
}

ZipError ZipReader::OpenMemory(const void* data, size_t size, const std::string& password) {
  Close();
  if (size < 22 || data == nullptr) return ZipError::NotAnArchive;
  impl_->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(impl_->bytes.data(), size, 0, &error);
  zip_error_fini(&error);
  if (!source) {
    Close();
    return ZipError::TooLarge;
  }
  return OpenSource(source, password);
}

ZipError ZipReader::OpenSource(void* from, const std::string& password) {
  auto* source = static_cast<zip_source_t*>(from);
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) {
    ZipError result = FromLibzipOpen(zip_error_code_zip(&error));
    zip_source_free(source);
    zip_error_fini(&error);
    Close();
    return result;
  }
  zip_error_fini(&error);
  impl_->archive = archive;
  if (!password.empty()) zip_set_default_password(archive, password.c_str());
  impl_->password = password;

  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      Close();
      return ZipError::NotAnArchive;
    }
    ZipEntryInfo info;
    info.name = st.name;
    info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    info.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    info.isDirectory = !info.name.empty() && (info.name.back() == '/' || info.name.back() == '\\');
    info.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // Methods are checked here rather than left to libzip: its refusal of an unknown
    // method when an entry is opened loses memory.
    const bool compression = (st.valid & ZIP_STAT_COMP_METHOD) &&
                             (st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE);
    const bool encryption = !info.encrypted || st.encryption_method == ZIP_EM_TRAD_PKWARE;
    impl_->readable.push_back(compression && encryption);
    impl_->entries.push_back(std::move(info));
  }
  return ZipError::Ok;
}

const std::vector<ZipEntryInfo>& ZipReader::Entries() const { return impl_->entries; }

int ZipReader::Find(std::string_view name) const {
  for (size_t i = 0; i < impl_->entries.size(); ++i)
    if (impl_->entries[i].name == name) return int(i);
  return -1;
}

namespace {

// The data of an entry, as zip_fread gives it: bytes, 0 at the end, or -1 with the libzip
// error code in `error`.
class EntryData {
 public:
  virtual ~EntryData() = default;
  virtual zip_int64_t Read(uint8_t* out, size_t size) = 0;
  // Whether the end of the data found it whole without checking its CRC, which the caller
  // then does as libzip's end of data would.
  virtual bool CrcLeftToCaller() const { return false; }
  int error = ZIP_ER_OK;
};

// An entry libzip reads whole: decrypted (when it is), inflated and checked.
class LibzipEntry : public EntryData {
 public:
  explicit LibzipEntry(zip_file_t* file) : file_(file) {}
  ~LibzipEntry() override { zip_fclose(file_); }
  zip_int64_t Read(uint8_t* out, size_t size) override {
    const zip_int64_t n = zip_fread(file_, out, size);
    if (n < 0) error = zip_error_code_zip(zip_file_get_error(file_));
    return n;
  }

 private:
  zip_file_t* file_;
};

// An entry with traditional encryption, decrypted here with the cipher above (libzip's own
// decryption costs more than all the rest of the reading): libzip hands over the data as
// stored, and it is decrypted, inflated when deflated, and checked as libzip checks it.
// Open takes the entry when the last byte of the encryption header is the high byte of its
// CRC, as this writer makes it; an entry that fails the check (a wrong password, or another
// writer's check byte) is read by libzip itself, which tells the two apart.
class SealedEntry : public EntryData {
 public:
  SealedEntry(zip_file_t* raw, const std::string& password, const zip_stat_t& st)
      : raw_(raw), cipher_(password), deflated_(st.comp_method == ZIP_CM_DEFLATE), size_(st.size),
        crc_(uint32_t(st.crc)) {}
  ~SealedEntry() override {
    if (inflating_) inflateEnd(&z_);
    zip_fclose(raw_);
  }

  // False when the header is not there whole or fails the check.
  bool Open() {
    uint8_t header[PkwareCipher::kHeaderSize];
    if (!Fill(header, sizeof header, true)) return false;
    if (header[sizeof header - 1] != uint8_t(crc_ >> 24)) return Fail(ZIP_ER_WRONGPASSWD);
    if (deflated_) {
      if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return Fail(ZIP_ER_MEMORY);
      inflating_ = true;
    }
    return true;
  }

  bool CrcLeftToCaller() const override { return true; }

  zip_int64_t Read(uint8_t* out, size_t size) override {
    if (error != ZIP_ER_OK) return -1;
    if (done_) return End();
    if (size == 0) return 0;
    size_t got = 0;
    if (!deflated_) {
      const zip_int64_t n = zip_fread(raw_, out, size);
      if (n < 0) return Fail(ZIP_ER_READ) ? 0 : -1;
      cipher_.Decrypt(out, size_t(n));
      got = size_t(n);
      if (n == 0) done_ = true;
    } else {
      while (got == 0 && !done_) {
        if (z_.avail_in == 0 && !rawEnd_) {
          const zip_int64_t n = zip_fread(raw_, in_, sizeof in_);
          if (n < 0) return Fail(ZIP_ER_READ) ? 0 : -1;
          if (n == 0) rawEnd_ = true;
          cipher_.Decrypt(in_, size_t(n));
          z_.next_in = in_;
          z_.avail_in = uInt(n);
        }
        z_.next_out = out;
        z_.avail_out = uInt(std::min<size_t>(size, size_t(1) << 30));
        const int status = inflate(&z_, Z_NO_FLUSH);
        got = size_t(z_.next_out - out);
        if (status == Z_STREAM_END) {
          done_ = true;
        } else if (status == Z_BUF_ERROR && z_.avail_in == 0 && rawEnd_) {
          return Fail(ZIP_ER_EOF) ? 0 : -1;  // the stream stops short
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
          return Fail(ZIP_ER_COMPRESSED_DATA) ? 0 : -1;
        }
      }
    }
    total_ += got;
    if (got > 0) return zip_int64_t(got);
    return End();
  }

 private:
  // Reads exactly size bytes of the stored data, decrypted.
  bool Fill(uint8_t* to, size_t size, bool decrypt) {
    size_t have = 0;
    while (have < size) {
      const zip_int64_t n = zip_fread(raw_, to + have, size - have);
      if (n <= 0) return Fail(n < 0 ? ZIP_ER_READ : ZIP_ER_EOF);
      have += size_t(n);
    }
    if (decrypt) cipher_.Decrypt(to, size);
    return true;
  }
  // At the end: the data must be of the entry's size (its CRC the caller checks, who
  // computes it anyway: CrcLeftToCaller).
  zip_int64_t End() {
    if (total_ != size_) return Fail(ZIP_ER_CRC) ? 0 : -1;
    return 0;
  }
  // Keeps the first error; always false.
  bool Fail(int code) {
    if (error == ZIP_ER_OK) error = code;
    return false;
  }

  zip_file_t* raw_;
  PkwareCipher cipher_;
  bool deflated_;
  uint64_t size_;
  uint32_t crc_;
  z_stream z_{};
  bool inflating_ = false;
  bool rawEnd_ = false;
  bool done_ = false;
  uint8_t in_[16384];
  uint64_t total_ = 0;
};

}  // namespace

ZipError ZipReader::Extract(size_t index, std::vector<uint8_t>& out, uint64_t maxSize) const {
  out.clear();
  if (!impl_->archive) return ZipError::NotOpen;
  if (index >= impl_->entries.size()) return ZipError::NotFound;
  const ZipEntryInfo& info = impl_->entries[index];
  if (info.size > maxSize) return ZipError::TooLarge;
  if (!impl_->readable[index]) return ZipError::Unsupported;
  std::unique_ptr<EntryData> file;
  zip_stat_t st;
  zip_stat_init(&st);
  if (info.encrypted && !impl_->password.empty() && zip_stat_index(impl_->archive, index, 0, &st) == 0 &&
      (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD)) ==
          (ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD)) {
    if (zip_file_t* raw = zip_fopen_index(impl_->archive, index, ZIP_FL_ENCRYPTED)) {
      auto sealed = std::make_unique<SealedEntry>(raw, impl_->password, st);
      if (sealed->Open()) file = std::move(sealed);
    }
  }
  if (!file) {
    zip_file_t* opened = zip_fopen_index(impl_->archive, index, 0);
    if (!opened) return FromLibzipRead(zip_error_code_zip(zip_get_error(impl_->archive)), info.encrypted);
    file = std::make_unique<LibzipEntry>(opened);
  }

  // The stated size is only trusted up to what the data really holds: grow as bytes come.
  // Data of the wrong length is Corrupt. For an encrypted entry it is a wrong password, as
  // in FromLibzipRead (a wrong password that passes the check byte inflates to garbage),
  // unless the data, read to its end, has the entry's CRC: then the password was right and
  // the stated size is false, a damaged entry.
  out.reserve(size_t(std::min<uint64_t>(info.size, 1 << 20)));
  uint8_t chunk[16384];
  ZipError result = ZipError::Ok;
  bool wrongLength = false;
  uLong crc = crc32(0, Z_NULL, 0);
  uint64_t total = 0;  // every byte that came, also those past the stated size
  for (;;) {
    zip_int64_t n = file->Read(chunk, sizeof chunk);
    if (n < 0) {
      result = FromLibzipRead(file->error, info.encrypted);
      break;
    }
    if (n == 0) break;
    crc = crc32(crc, chunk, uInt(n));
    total += uint64_t(n);
    if (total > info.size) {
      wrongLength = true;
      // Only an encrypted entry needs the rest, for its CRC; never more than the caller
      // would take.
      if (!info.encrypted || total > maxSize) break;
      continue;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  // The end of the data checks its CRC, libzip's or here.
  if (result == ZipError::Ok && file->CrcLeftToCaller() && total == info.size && uint32_t(crc) != info.crc)
    result = FromLibzipRead(ZIP_ER_CRC, info.encrypted);
  file.reset();
  if (result == ZipError::Ok && total != info.size) wrongLength = true;
  if (wrongLength || result != ZipError::Ok) {
    const bool wholeData = total <= maxSize && uint32_t(crc) == info.crc;
    if (info.encrypted && wholeData && (wrongLength || result == ZipError::WrongPassword) && total != info.size)
      result = ZipError::Corrupt;
    else if (wrongLength && result == ZipError::Ok)
      result = info.encrypted ? ZipError::WrongPassword : ZipError::Corrupt;
  }
  if (result != ZipError::Ok) out.clear();
  return result;
}

ZipError ZipReader::Extract(std::string_view name, std::vector<uint8_t>& out, uint64_t maxSize) const {
  out.clear();
  if (!impl_->archive) return ZipError::NotOpen;
  int index = Find(name);
  if (index < 0) return ZipError::NotFound;
  return Extract(size_t(index), out, maxSize);
}

ZipError ZipReader::ExtractToFile(size_t index, const std::string& path) const {
  std::vector<uint8_t> data;
  ZipError result = Extract(index, data);
  if (result != ZipError::Ok) return result;
  return WriteFileAtomically(path, data.data(), data.size()) ? ZipError::Ok : ZipError::WriteFailed;
}

ZipError ZipReader::ExtractAll(const std::string& folder) const {
  if (!impl_->archive) return ZipError::NotOpen;
  for (const auto& entry : impl_->entries)
    if (!ZipIsSafeEntryName(entry.name)) return ZipError::UnsafeName;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return ZipError::WriteFailed;
  // Below the folder nothing is created through a link: a link that stands in a file's or
  // a folder's place (left there by an earlier archive, say) is refused as a name that
  // leaves the folder.
  auto status = [](FileStatus s) {
    return s == FileStatus::kOk ? ZipError::Ok : s == FileStatus::kLink ? ZipError::UnsafeName : ZipError::WriteFailed;
  };
  for (size_t i = 0; i < impl_->entries.size(); ++i) {
    const ZipEntryInfo& entry = impl_->entries[i];
    // "a//b" and "./a" name what "a/b" and "a" name.
    std::string relative;
    for (const auto& part : fs::path(ToNativePath(entry.name))) {
      const std::string p = part.string();
      if (p.empty() || p == "." || p == "/") continue;
      relative += (relative.empty() ? "" : "/") + p;
    }
    if (relative.empty()) continue;
    if (entry.isDirectory) {
      if (ZipError result = status(MakeFolderBelow(folder, relative)); result != ZipError::Ok) return result;
      continue;
    }
    std::vector<uint8_t> data;
    if (ZipError result = Extract(i, data); result != ZipError::Ok) return result;
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    if (ZipError result = status(WriteFileBelow(folder, relative, bytes)); result != ZipError::Ok) return result;
  }
  return ZipError::Ok;
}

// ---------------------------------------------------------------------------- writer

struct ZipWriter::Impl {
  zip_source_t* buffer = nullptr;  // the archive being built, in memory
  zip_t* archive = nullptr;
  std::string path;                // target file, empty for an archive in memory
  std::string password;
  size_t entries = 0;
  std::vector<uint8_t> result;     // the bytes of a closed archive in memory
  bool fixedDate = false;          // entries dated 1980-01-01 00:00
  bool keepModes = false;          // AddFile stores the file's permission bits
  std::string deflateCache;        // the folder of deflated constant data, empty for none
};

ZipWriter::ZipWriter() : impl_(new Impl) {}
ZipWriter::~ZipWriter() {
  Discard();
  delete impl_;
}

void ZipWriter::Discard() {
  if (impl_->archive) zip_discard(impl_->archive);
  if (impl_->buffer) zip_source_free(impl_->buffer);
  impl_->archive = nullptr;
  impl_->buffer = nullptr;
  impl_->path.clear();
  impl_->password.clear();
  impl_->entries = 0;
}

ZipError ZipWriter::Create(const std::string& path, const std::string& password) {
  Discard();
  impl_->result.clear();
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (path.empty() || (!parent.empty() && !fs::is_directory(parent, ec))) return ZipError::WriteFailed;
  ZipError result = CreateInMemory(password);
  if (result == ZipError::Ok) impl_->path = path;
  return result;
}

ZipError ZipWriter::CreateInMemory(const std::string& password) {
  Discard();
  impl_->result.clear();
  zip_error_t error;
  zip_error_init(&error);
  impl_->buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (impl_->buffer) {
    zip_source_keep(impl_->buffer);  // survives zip_close so its bytes can be taken
    impl_->archive = zip_open_from_source(impl_->buffer, ZIP_TRUNCATE, &error);
  }
  zip_error_fini(&error);
  if (!impl_->archive) {
    Discard();
    return ZipError::WriteFailed;
  }
  impl_->password = password;
  return ZipError::Ok;
}

namespace {

ZipError AddError(zip_t* archive) {
  return zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_EXISTS ? ZipError::DuplicateName
                                                                     : ZipError::WriteFailed;
}

}  // namespace

namespace {

// Every entry is deflated at zip's own default level. libzip's default method takes the
// highest level whatever level is asked, at about twice the time for 1-3% less.
constexpr zip_uint32_t kDeflateLevel = 6;

// Appends the raw deflate stream of `data` to `out`, with the settings libzip's own deflate
// takes (the level above, a 32 KB window, the largest memory level), so an entry deflated
// here holds what libzip would have written.
bool AppendDeflated(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, int(kDeflateLevel), Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  size_t written = out.size();
  out.resize(written + size_t(deflateBound(&z, uLong(size))));
  constexpr size_t kStep = size_t(1) << 30;  // zlib counts input and output in 32 bits
  size_t done = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (written == out.size()) out.resize(out.size() + out.size() / 2);  // past the bound: not expected
    const size_t in = std::min(size - done, kStep);
    z.next_in = const_cast<Bytef*>(data + done);
    z.avail_in = uInt(in);
    z.next_out = out.data() + written;
    z.avail_out = uInt(std::min(out.size() - written, kStep));
    status = deflate(&z, done + in == size ? Z_FINISH : Z_NO_FLUSH);
    done += in - z.avail_in;
    written = size_t(z.next_out - out.data());
  }
  deflateEnd(&z);
  out.resize(written);
  return status == Z_STREAM_END;
}

// The deflated data of constant bytes, kept in a folder: one file per content, named by the
// bytes' size and CRC-32 (which the entry needs anyway; two contents that share them take
// turns in one file), the zlib version and the level, holding a header (the marker and the
// bytes' size, 8 bytes little-endian) and the raw deflate stream AppendDeflated makes. A
// file is used only when its stream inflates to exactly the bytes; any other (cut off,
// damaged, of other bytes, of another program) is deflated over.
constexpr char kCacheMarker[8] = {'K', 'V', 'D', 'E', 'F', 'L', '1', '\n'};
constexpr size_t kCacheHeader = sizeof kCacheMarker + 8;

std::string CacheFileName(const std::string& folder, size_t size, uint32_t crc) {
  char key[40];
  std::snprintf(key, sizeof key, "%zu-%08x", size, unsigned(crc));
  return folder + "/" + key + "-zlib" + ZLIB_VERSION + "-" + std::to_string(kDeflateLevel) + ".deflate";
}

// Whether the raw deflate stream inflates to exactly `size` bytes equal to `data`, and ends
// where the stream does.
bool InflatesTo(const uint8_t* stream, size_t streamSize, const uint8_t* data, size_t size) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::vector<uint8_t> out(64 * 1024);
  size_t in = 0, done = 0;
  int status = Z_OK;
  bool same = true;
  while (same && status == Z_OK) {
    const size_t take = std::min<size_t>(streamSize - in, size_t(1) << 30);
    z.next_in = const_cast<Bytef*>(stream + in);
    z.avail_in = uInt(take);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    in += take - z.avail_in;
    const size_t got = out.size() - z.avail_out;
    same = done + got <= size && std::memcmp(out.data(), data + done, got) == 0;
    done += got;
  }
  inflateEnd(&z);
  return same && status == Z_STREAM_END && in == streamSize && done == size;
}

// The cache files this process checked, while each stays as it was when checked: a
// second archive of the same bytes takes the stream without reading and inflating the file
// again. A file is the one checked while its device, inode, size and modification time
// are; the bytes are compared whole.
struct CheckedCacheFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t fileSize = 0;
  timespec modified{};
  std::vector<uint8_t> bytes, stream;
};
std::mutex checkedMutex;
std::vector<CheckedCacheFile> checkedFiles;  // the last few, 16 MB of bytes at most
constexpr size_t kCheckedBytes = size_t(16) << 20;

bool SameFileState(const struct stat& st, const CheckedCacheFile& c) {
  return st.st_dev == c.device && st.st_ino == c.inode && st.st_size == c.fileSize &&
         st.st_mtim.tv_sec == c.modified.tv_sec && st.st_mtim.tv_nsec == c.modified.tv_nsec;
}

void RememberChecked(const std::string& file, const uint8_t* data, size_t size, std::vector<uint8_t> stream) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || size > kCheckedBytes) return;
  std::lock_guard<std::mutex> lock(checkedMutex);
  std::erase_if(checkedFiles, [&](const CheckedCacheFile& c) { return c.path == file; });
  size_t held = size;
  for (auto it = checkedFiles.rbegin(); it != checkedFiles.rend(); ++it) held += it->bytes.size();
  while (!checkedFiles.empty() && held > kCheckedBytes) {
    held -= checkedFiles.front().bytes.size();
    checkedFiles.erase(checkedFiles.begin());
  }
  checkedFiles.push_back({file, st.st_dev, st.st_ino, st.st_size, st.st_mtim, {data, data + size}, std::move(stream)});
}

bool AppendChecked(const std::string& file, const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> lock(checkedMutex);
  for (const CheckedCacheFile& c : checkedFiles) {
    if (c.path != file || !SameFileState(st, c) || c.bytes.size() != size) continue;
    if (std::memcmp(c.bytes.data(), data, size) != 0) return false;
    out.insert(out.end(), c.stream.begin(), c.stream.end());
    return true;
  }
  return false;
}

// Appends the deflated data of constant bytes, from the cache when it holds them checked,
// else deflated and written to it.
bool AppendDeflatedThroughCache(const std::string& folder, const uint8_t* data, size_t size, uint32_t crc,
                                std::vector<uint8_t>& out) {
  const std::string file = CacheFileName(folder, size, crc);
  if (AppendChecked(file, data, size, out)) return true;
  std::vector<uint8_t> cached;
  if (ReadFileBounded(file, cached, kCacheHeader + size + size / 8 + 1024) == FileStatus::kOk &&
      cached.size() >= kCacheHeader && std::memcmp(cached.data(), kCacheMarker, sizeof kCacheMarker) == 0) {
    uint64_t stated = 0;
    for (int i = 7; i >= 0; --i) stated = stated << 8 | cached[sizeof kCacheMarker + size_t(i)];
    if (stated == size && InflatesTo(cached.data() + kCacheHeader, cached.size() - kCacheHeader, data, size)) {
      out.insert(out.end(), cached.begin() + kCacheHeader, cached.end());
      RememberChecked(file, data, size, std::vector<uint8_t>(cached.begin() + kCacheHeader, cached.end()));
      return true;
    }
  }
  std::vector<uint8_t> fresh(kCacheMarker, kCacheMarker + sizeof kCacheMarker);
  for (int i = 0; i < 8; ++i) fresh.push_back(uint8_t(uint64_t(size) >> (8 * i)));
  if (!AppendDeflated(data, size, fresh)) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A cache that cannot be written is no error.
  if (WriteFileAtomically(file, fresh.data(), fresh.size(), FileSync::kCached))
    RememberChecked(file, data, size, std::vector<uint8_t>(fresh.begin() + kCacheHeader, fresh.end()));
  out.insert(out.end(), fresh.begin() + kCacheHeader, fresh.end());
  return true;
}

// A source over bytes it owns, handed to libzip without a copy, with the modification time
// the entry gets. A plain entry holds the file's bytes, which libzip deflates. An entry with
// a password is sealed when it is added: deflated and encrypted here, behind its encryption
// header, and stated as such (method, encryption, CRC and both sizes), so libzip copies it
// as it stands. Its header ends in the CRC's high byte, the check byte readers take when
// the entry has no data descriptor.
struct OwnedSource {
  std::vector<uint8_t> data;
  zip_uint64_t position = 0;
  time_t mtime = 0;
  bool sealed = false;
  zip_uint64_t size = 0;  // of a sealed entry: the size and CRC of the file's bytes
  zip_uint32_t crc = 0;
  zip_error_t error;
};

time_t LocalDosEpoch() {
  std::tm t{};
  t.tm_year = 80;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Deflates (through the cache folder when one is given) and encrypts `bytes` into the
// source's data.
bool Seal(OwnedSource& s, const std::vector<uint8_t>& bytes, const std::string& password, const std::string& cache) {
  s.sealed = true;
  s.size = bytes.size();
  for (size_t done = 0; done < bytes.size();) {  // crc32 counts in 32 bits as well
    const size_t n = std::min<size_t>(bytes.size() - done, size_t(1) << 30);
    s.crc = zip_uint32_t(crc32(s.crc, bytes.data() + done, uInt(n)));
    done += n;
  }
  s.data.assign(PkwareCipher::kHeaderSize, 0);
  FillRandomBytes(s.data.data(), PkwareCipher::kHeaderSize - 1);
  s.data[PkwareCipher::kHeaderSize - 1] = uint8_t(s.crc >> 24);
  if (!(cache.empty() ? AppendDeflated(bytes.data(), bytes.size(), s.data)
                      : AppendDeflatedThroughCache(cache, bytes.data(), bytes.size(), s.crc, s.data)))
    return false;
  s.data.shrink_to_fit();
  PkwareCipher(password).Encrypt(s.data.data(), s.data.size());
  return true;
}

zip_int64_t OwnedSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* s = static_cast<OwnedSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      s->position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min(length, s->data.size() - s->position);
      if (n > 0) std::memcpy(data, s->data.data() + s->position, size_t(n));
      s->position += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->data.size();
      st->mtime = s->mtime;
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      if (s->sealed) {
        st->size = s->size;
        st->comp_size = s->data.size();
        st->crc = s->crc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_TRAD_PKWARE;
        st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
      }
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// A source for an entry: sealed when there is a password, deflated through the cache
// folder when one is given.
zip_source_t* MakeSource(zip_t* archive, std::vector<uint8_t> bytes, bool fixedDate, const std::string& password,
                         const std::string& cache) {
  auto* state = new OwnedSource;
  if (password.empty()) {
    state->data = std::move(bytes);
  } else if (!Seal(*state, bytes, password, cache)) {
    delete state;
    return nullptr;
  }
  state->mtime = fixedDate ? LocalDosEpoch() : std::time(nullptr);
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, OwnedSourceCallback, state);
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

}  // namespace

ZipError ZipWriter::AddBuffer(std::string_view name, const void* data, size_t size) {
  if (!impl_->archive) return ZipError::NotOpen;
  // libzip reads the data at Close: the entry keeps a copy.
  const auto* bytes = static_cast<const uint8_t*>(data);
  return AddBytes(name, size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>());
}

ZipError ZipWriter::AddConstantBuffer(std::string_view name, const void* data, size_t size) {
  if (!impl_->archive) return ZipError::NotOpen;
  const auto* bytes = static_cast<const uint8_t*>(data);
  return AddBytes(name, size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>(), true);
}

void ZipWriter::UseDeflateCache(std::string folder) { impl_->deflateCache = std::move(folder); }

ZipError ZipWriter::AddBytes(std::string_view name, std::vector<uint8_t> bytes, bool constant) {
  const std::string entry = ToNativePath(name);
  if (!ZipIsSafeEntryName(entry) || entry.back() == '/') return ZipError::UnsafeName;
  zip_source_t* source = MakeSource(impl_->archive, std::move(bytes), impl_->fixedDate, impl_->password,
                                    constant ? impl_->deflateCache : std::string());
  if (!source) return ZipError::WriteFailed;
  zip_int64_t index = zip_file_add(impl_->archive, entry.c_str(), source, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    zip_source_free(source);
    return AddError(impl_->archive);
  }
  if (zip_set_file_compression(impl_->archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
    return ZipError::WriteFailed;
  // DOS date 1980-01-01 (day 1, month 1, year 0), time 00:00:00: no time zone applies.
  if (impl_->fixedDate && zip_file_set_dostime(impl_->archive, zip_uint64_t(index), 0, 0x21, 0) != 0)
    return ZipError::WriteFailed;
  // The entry's data is encrypted already: libzip gets no password, marks the entry
  // encrypted and copies the data as it stands.
  if (!impl_->password.empty() &&
      zip_file_set_encryption(impl_->archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, nullptr) != 0)
    return ZipError::Unsupported;
  impl_->entries++;
  return ZipError::Ok;
}

ZipError ZipWriter::AddFile(std::string_view name, const std::string& path) {
  if (!impl_->archive) return ZipError::NotOpen;
  // One read into the buffer the entry then owns: the file's bytes are not copied again.
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, data)) return ZipError::OpenFailed;
  const ZipError added = AddBytes(name, std::move(data));
  struct stat st;
  if (added != ZipError::Ok || !impl_->keepModes || ::stat(path.c_str(), &st) != 0) return added;
  // A Unix entry: the mode sits in the high half of the external attributes.
  const zip_int64_t index = zip_get_num_entries(impl_->archive, 0) - 1;
  const zip_uint32_t attributes = zip_uint32_t(S_IFREG | (st.st_mode & 0777)) << 16;
  if (index < 0 || zip_file_set_external_attributes(impl_->archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                    attributes) != 0)
    return ZipError::WriteFailed;
  return ZipError::Ok;
}

ZipError ZipWriter::AddDirectory(std::string_view name) {
  if (!impl_->archive) return ZipError::NotOpen;
  std::string entry = ToNativePath(name);
  if (!entry.empty() && entry.back() != '/') entry += '/';
  if (!ZipIsSafeEntryName(entry)) return ZipError::UnsafeName;
  if (zip_dir_add(impl_->archive, entry.c_str(), ZIP_FL_ENC_GUESS) < 0) return AddError(impl_->archive);
  impl_->entries++;
  return ZipError::Ok;
}

ZipError ZipWriter::AddFolder(std::string_view name, const std::string& path) {
  if (!impl_->archive) return ZipError::NotOpen;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return ZipError::OpenFailed;
  std::string prefix = ToNativePath(name);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (!prefix.empty()) {
    ZipError result = AddDirectory(prefix);
    if (result != ZipError::Ok) return result;
    prefix += '/';
  }
  // Sorted, so the same folder always gives the same archive.
  std::vector<fs::path> items;
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(it->path());
  if (ec) return ZipError::OpenFailed;
  std::sort(items.begin(), items.end());
  for (const auto& item : items) {
    const std::string entry = prefix + item.lexically_relative(path).generic_string();
    ZipError result = ZipError::Ok;
    if (fs::is_directory(item, ec)) result = AddDirectory(entry);
    else if (fs::is_regular_file(item, ec)) result = AddFile(entry, item.string());
    if (result != ZipError::Ok) return result;
  }
  return ZipError::Ok;
}

ZipError ZipWriter::Close() {
  if (!impl_->archive) return ZipError::NotOpen;
  std::vector<uint8_t> bytes;
  if (impl_->entries == 0) {
    // libzip removes an archive that ends up empty; we write a valid empty one instead.
    bytes = EmptyArchive();
  } else {
    if (zip_close(impl_->archive) != 0) {
      Discard();
      return ZipError::WriteFailed;
    }
    impl_->archive = nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    bool ok = zip_source_stat(impl_->buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
              zip_source_open(impl_->buffer) == 0;
    if (ok) {
      bytes.resize(size_t(st.size));
      ok = zip_source_read(impl_->buffer, bytes.data(), st.size) == zip_int64_t(st.size);
      zip_source_close(impl_->buffer);
    }
    if (!ok) {
      Discard();
      return ZipError::WriteFailed;
    }
  }
  const std::string path = impl_->path;
  Discard();
  if (path.empty()) {
    impl_->result = std::move(bytes);
    return ZipError::Ok;
  }
  return WriteFileAtomically(path, bytes.data(), bytes.size()) ? ZipError::Ok : ZipError::WriteFailed;
}

void ZipWriter::UseFixedEntryDate() { impl_->fixedDate = true; }
void ZipWriter::KeepFileModes() { impl_->keepModes = true; }

std::vector<uint8_t> ZipWriter::TakeMemory() { return std::move(impl_->result); }

}  // namespace kv
