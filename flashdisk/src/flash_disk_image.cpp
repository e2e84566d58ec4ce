// Writer and checker of the flash-disk update image (layout in flash_disk_image.h).
#include "flashdisk/flash_disk_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "common/byte_order.h"
#include "common/crc16.h"
#include "common/file_io.h"
#include "common/md5.h"
#include "common/panel_file_name.h"
#include "common/zip_archive.h"

namespace kv::flashdisk {
namespace {

// Debug trace lines go to the debugger's channel, never to the user: here standard error,
// and only when KV_DEBUG_TRACE is set.
void Trace(const char* format, ...) {
  if (!std::getenv("KV_DEBUG_TRACE")) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

uint16_t Crc(const uint8_t* p, size_t n) { return Crc16Modbus(p, n); }

// Whether the user may write `path`: some write bit set and write access granted. The
// bits are looked at too, so a file or folder marked read-only stays so even for root.
bool Writable(const std::string& path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// An existing image is replaced only when the user may write it and its folder.
bool MayReplace(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return true;  // nothing there to replace
  if (S_ISREG(st.st_mode) && !Writable(path, st)) return false;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  struct stat dir;
  return ::stat(folder.c_str(), &dir) == 0 && Writable(folder, dir);
}

// Writes the image (header, directory and data): the body checksum covers its first
// (size - 64) bytes with the body checksum 0, and the header checksum is then worked out
// again. The file is replaced through the atomic writer, so the older image stays whole
// until the new one is complete; a link, folder or FIFO in its place is refused. False
// when the image may not or cannot be replaced.
bool WriteImage(const std::string& path, std::vector<uint8_t>& image) {
  const size_t n = image.size();
  Trace("file size: %d / %04X", int(n), unsigned(n));
  if (n > kHeaderSize) {  // a header alone keeps its body checksum 0
    WriteBe32(image.data() + 36, Crc(image.data(), n - kHeaderSize));
    WriteBe32(image.data() + 60, Crc(image.data(), 60));
  }
  if (!MayReplace(path)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), n);
  return n > 0 && WriteFileReplacing(path, bytes) == FileStatus::kOk;
}

}  // namespace

uint8_t KeyByte(const uint8_t k[4]) {
  return static_cast<uint8_t>((unsigned(k[0]) * k[1] + unsigned(k[2]) * k[3]) % 251);
}

bool PanelFileName(std::string_view entryName, std::string& out) {
  const PanelFile f = kv::PanelFileName(entryName, kv::kFlashDiskNameMax, kv::LongPanelName::Refuse);
  if (!f.valid()) return false;
  out = f.name;
  return true;
}

int ConvertToFlashDisk(const std::string& archivePath, const std::string& imagePath,
                       const ConvertOptions& options, const std::string& archivePassword) {
  if (archivePath.empty()) return 0;
  ZipReader zip;
  if (zip.OpenFile(archivePath, archivePassword) != ZipError::Ok) return 0;
  const auto& entries = zip.Entries();
  const uint32_t count = static_cast<uint32_t>(entries.size());
  // The sizes the archive states are summed before anything is extracted; extraction
  // then holds each entry to its stated size.
  uint64_t total = kHeaderSize * (uint64_t(count) + 1);
  for (const ZipEntryInfo& entry : entries)
    if (!entry.isDirectory) total += entry.size;
  if (total > kMaxImageSize) {
    Trace("image of %llu bytes is over the limit of %llu", static_cast<unsigned long long>(total),
          static_cast<unsigned long long>(kMaxImageSize));
    return 0;
  }

  // Header and directory first; each entry's data is appended as it is extracted.
  std::vector<uint8_t> image(size_t(kHeaderSize) * (size_t(count) + 1), 0);
  image.reserve(size_t(total));
  uint8_t* header = image.data();
  std::random_device random;
  std::memcpy(header, "QVRQ", 4);
  uint8_t keyBytes[4];
  for (auto& k : keyBytes) k = static_cast<uint8_t>(random());
  std::memcpy(header + 8, keyBytes, 4);
  WriteBe32(header + 12, count);
  header[20] = options.byte20;
  header[21] = options.connectCode;
  WriteBe32(header + 24, options.sheetCount);
  for (int i = 40; i < 60; ++i) header[i] = static_cast<uint8_t>(random());
  const uint8_t key = KeyByte(keyBytes);
  Trace("nKey=%02X  nTotalSize = %d/%04X", key, int(image.size()), unsigned(image.size()));

  std::vector<uint8_t> data;
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].size == 0 || entries[i].isDirectory) continue;
    if (zip.Extract(i, data, kMaxImageSize - image.size()) != ZipError::Ok) return 0;
    std::string panelName;
    if (!PanelFileName(entries[i].name, panelName)) return 0;
    uint8_t* record = image.data() + kHeaderSize * (size_t(i) + 1);
    WriteBe32(record, static_cast<uint32_t>(data.size()));
    WriteBe32(record + 4, Crc(data.data(), data.size()));
    WriteBe32(record + 8, static_cast<uint32_t>(image.size()));
    uint8_t* name = record + 12;
    std::memcpy(name, panelName.data(), panelName.size());
    for (size_t j = 0; j < kNameField; ++j) name[j] ^= key;
    MD5().DigestBuffer(data.data(), static_cast<uint32_t>(data.size()), record + 48);
    image.insert(image.end(), data.begin(), data.end());
    Trace("nTotalSize = %d/%04X", int(image.size()), unsigned(image.size()));
  }
  header = image.data();
  WriteBe32(header + 16, static_cast<uint32_t>(image.size()));
  WriteBe32(header + 60, Crc(header, 60));
  if (count == 0) {
    WriteImage(imagePath, image);
    return 0;
  }
  return WriteImage(imagePath, image) ? 1 : 0;
}

std::string UnpackFolder() {
  std::string desktop;
  if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); xdg && *xdg) {
    desktop = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    desktop = std::string(home) + "/Desktop";
  } else {
    desktop = ".";
  }
  return desktop + "/QVDisk";
}

bool LoadResource(const std::string& imagePath, const std::string& folder, std::vector<uint8_t>* bytes) {
  std::vector<uint8_t> file;
  if (ReadFileBounded(imagePath, file, kMaxImageSize) != FileStatus::kOk) return false;
  if (file.size() < kHeaderSize || std::memcmp(file.data(), "QVRQ", 4) != 0) return false;
  if ((ReadBe32(file.data() + 60) & 0xFFFF) != Crc(file.data(), 60)) return false;
  if (ReadBe32(file.data() + 16) != file.size()) return false;
  const uint32_t count = ReadBe32(file.data() + 12);
  if (count != 0 && (file.size() - kHeaderSize) / kRecordSize < count) return false;

  // The folder above the unpack folder is the caller's; below it nothing is written
  // through a link, whatever the image's names say.
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::filesystem::path target(trimmed);
  std::string above = target.parent_path().string();
  const std::string unpack = target.filename().string();
  if (above.empty()) above = ".";
  std::error_code ec;
  std::filesystem::create_directories(above, ec);
  if (MakeFolderBelow(above, unpack) != FileStatus::kOk) return false;
  const uint8_t key = KeyByte(file.data() + 8);
  bool ok = true;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* rec = file.data() + kHeaderSize + size_t(i) * kRecordSize;
    const uint32_t size = ReadBe32(rec), offset = ReadBe32(rec + 8);
    if (offset == 0 || size == 0 || offset > file.size() || size > file.size() - offset) continue;
    const uint8_t* data = file.data() + offset;
    const uint16_t crc = Crc(data, size);
    if (crc != (ReadBe32(rec + 4) & 0xFFFF)) Trace("crc failed : %04X - %04X", crc, ReadBe32(rec + 4) & 0xFFFF);
    char name[kNameField + 1] = {};
    for (size_t j = 0; j < kNameField; ++j) name[j] = static_cast<char>(rec[12 + j] ^ key);
    std::string panelName(name);
    const size_t slash = panelName.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? panelName : panelName.substr(slash + 1);
    // Only a plain file name below the folder: nothing that climbs out of it.
    if (base.empty() || base == "." || base == "..") continue;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    ok = WriteFileBelow(above, unpack + "/" + base, content) == FileStatus::kOk && ok;
  }
  if (bytes) *bytes = std::move(file);
  return ok;
}

}  // namespace kv::flashdisk
