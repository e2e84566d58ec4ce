// Writer and checker of the flash-disk update image (layout in flash_disk_image.h).
#include "flashdisk/flash_disk_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "common/byte_order.h"
#include "common/crc16.h"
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

struct Record {
  uint32_t size = 0;
  uint32_t crc = 0;
  uint32_t offset = 0;
  uint8_t name[kNameField] = {};
  uint8_t md5[16] = {};
  std::vector<uint8_t> data;
};

void PutRecord(std::vector<uint8_t>& out, const Record& r) {
  AppendBe32(out, r.size);
  AppendBe32(out, r.crc);
  AppendBe32(out, r.offset);
  out.insert(out.end(), r.name, r.name + kNameField);
  out.insert(out.end(), r.md5, r.md5 + 16);
}

bool WriteAll(std::FILE* f, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Whether the user may write `path`: some write bit set and write access granted. The
// bits are looked at too, so a file or folder marked read-only stays so even for root.
bool Writable(const std::string& path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// An existing image is replaced only when the user may write it and its folder.
bool MayReplace(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return true;  // nothing there to replace
  if (!S_ISLNK(st.st_mode) && !Writable(path, st)) return false;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? "." : parent.string();
  struct stat dir;
  return ::stat(folder.c_str(), &dir) == 0 && Writable(folder, dir);
}

// Writes the image: header, directory and data, then the body checksum over the first
// (size - 64) bytes and the header again. Removes an older file first; false when it
// may not or cannot be removed, or anything fails.
bool WriteImage(const std::string& path, std::vector<uint8_t> header, const std::vector<uint8_t>& body) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec)) {
    if (!MayReplace(path) || ::unlink(path.c_str()) != 0) return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = WriteAll(f, header) && WriteAll(f, body);
  Trace("file size: %d / %04X", int(header.size() + body.size()), unsigned(header.size() + body.size()));
  // The file as first written is header plus body; its first N - 64 bytes are checked.
  std::vector<uint8_t> whole(header);
  whole.insert(whole.end(), body.begin(), body.end());
  const size_t n = whole.size();
  if (!body.empty()) {  // a header alone keeps its body checksum 0
    WriteBe32(header.data() + 36, Crc(whole.data(), n - kHeaderSize));
    WriteBe32(header.data() + 60, Crc(header.data(), 60));
    ok = ok && std::fflush(f) == 0 && std::fseek(f, 0, SEEK_SET) == 0 && WriteAll(f, header);
  }
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) ::unlink(path.c_str());
  return ok && n > 0;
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
  struct stat st;
  if (archivePath.empty() || ::stat(archivePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  ZipReader zip;
  if (zip.OpenFile(archivePath, archivePassword) != ZipError::Ok) return 0;
  const auto& entries = zip.Entries();
  const uint32_t count = static_cast<uint32_t>(entries.size());

  std::random_device random;
  std::vector<uint8_t> header(kHeaderSize, 0);
  std::memcpy(header.data(), "QVRQ", 4);
  uint8_t keyBytes[4];
  for (auto& k : keyBytes) k = static_cast<uint8_t>(random());
  std::memcpy(header.data() + 8, keyBytes, 4);
  WriteBe32(header.data() + 12, count);
  header[20] = options.byte20;
  header[21] = options.connectCode;
  WriteBe32(header.data() + 24, options.sheetCount);
  for (int i = 40; i < 60; ++i) header[i] = static_cast<uint8_t>(random());
  const uint8_t key = KeyByte(keyBytes);
  uint64_t offset = kHeaderSize * (uint64_t(count) + 1);
  Trace("nKey=%02X  nTotalSize = %d/%04X", key, int(offset), unsigned(offset));

  std::vector<Record> records(count);
  for (uint32_t i = 0; i < count; ++i) {
    Record& r = records[i];
    if (entries[i].size == 0 || entries[i].isDirectory) continue;
    if (zip.Extract(i, r.data) != ZipError::Ok) return 0;
    std::string panelName;
    if (!PanelFileName(entries[i].name, panelName)) return 0;
    r.size = static_cast<uint32_t>(r.data.size());
    r.crc = Crc(r.data.data(), r.data.size());
    std::memcpy(r.name, panelName.data(), panelName.size());
    for (auto& b : r.name) b ^= key;
    MD5().DigestBuffer(r.data.data(), r.size, r.md5);
    r.offset = static_cast<uint32_t>(offset);
    offset += r.size;
    if (offset > UINT32_MAX) return 0;
    Trace("nTotalSize = %d/%04X", int(offset), unsigned(offset));
  }
  if (count == 0) {
    WriteBe32(header.data() + 16, kHeaderSize);
    WriteBe32(header.data() + 60, Crc(header.data(), 60));
    WriteImage(imagePath, header, {});
    return 0;
  }
  WriteBe32(header.data() + 16, static_cast<uint32_t>(offset));
  WriteBe32(header.data() + 60, Crc(header.data(), 60));
  std::vector<uint8_t> body;
  body.reserve(static_cast<size_t>(offset - kHeaderSize));
  for (const auto& r : records) PutRecord(body, r);
  for (const auto& r : records) body.insert(body.end(), r.data.begin(), r.data.end());
  return WriteImage(imagePath, header, body) ? 1 : 0;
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
  std::ifstream in(imagePath, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < kHeaderSize || std::memcmp(file.data(), "QVRQ", 4) != 0) return false;
  if ((ReadBe32(file.data() + 60) & 0xFFFF) != Crc(file.data(), 60)) return false;
  if (ReadBe32(file.data() + 16) != file.size()) return false;
  const uint32_t count = ReadBe32(file.data() + 12);
  if (count != 0 && (file.size() - kHeaderSize) / kRecordSize < count) return false;

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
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
    std::ofstream out(folder + "/" + base, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), size);
    ok = out.good() && ok;
  }
  if (bytes) *bytes = std::move(file);
  return ok;
}

}  // namespace kv::flashdisk
