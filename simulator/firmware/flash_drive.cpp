// The emulated flash drive: the in-memory file list, the Flash folder overlay and the
// firmware's file operations (see flash_drive.h).
#include "simulator/firmware/flash_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/file_io.h"
#include "common/format.h"
#include "common/zip_archive.h"
#include "simulator/firmware/host_services.h"

struct FlashFile {
  std::string name;           // bare name as the archive or the folder spelled it
  std::vector<uint8_t> data;  // data.size() is the file's length
};

// The list has no order requirement beyond "archive order, then files added by reads";
// searches return the first match. The mutex only guards against host threads touching
// the store while the firmware runs; the firmware's tasks already run one at a time.
static std::mutex flash_mutex;
static std::vector<FlashFile> flash_list;
static std::string flash_archive_path;
static std::string flash_archive_password;
static std::string flash_error;
static uint8_t file_shared_buffer[file_shared_buffer_size];

static void flash_fail(const std::string& text) {
  flash_error = text;
  std::fprintf(stderr, "QVHMI flash: %s\n", text.c_str());
}

static bool names_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string path_basename(const char* path) {
  if (path == nullptr) return {};
  const char* tail = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') tail = p + 1;
  }
  return tail;
}

std::string flash_safe_name(const char* path) {
  std::string name = path_basename(path);
  if (name.empty() || name == "." || name == ".." || name.size() > flash_max_name) return {};
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return {};
  }
  return name;
}

std::string flash_folder() { return host_program_folder() + "/Flash"; }

static std::string folder_file_path(const std::string& name) { return flash_folder() + "/" + name; }

static FlashFile* flash_file_find(const std::string& bare) {
  if (bare.empty()) return nullptr;
  for (FlashFile& f : flash_list) {
    if (names_equal(f.name, bare)) return &f;
  }
  return nullptr;
}

// The name the Flash folder spells `bare` with: the disk keeps case, the panel's drive
// does not, so the exact name is tried first and then the folder is searched without
// regard to case. Returns `bare` itself when the folder has no such file.
static std::string folder_name_of(const std::string& bare) {
  struct stat st{};
  if (lstat(folder_file_path(bare).c_str(), &st) == 0) return bare;
  std::string found = bare;
  if (DIR* dir = opendir(flash_folder().c_str())) {
    while (dirent* d = readdir(dir)) {
      if (names_equal(d->d_name, bare)) {
        found = d->d_name;
        break;
      }
    }
    closedir(dir);
  }
  return found;
}

// Reads the Flash folder's file of that name through the bounded reader: a regular file of
// at most flash_max_file_size bytes, with no link in its place or in the Flash folder's.
// Returns 1 and fills `out`; 0 when there is no such file; -1 when it is empty or cannot
// be used (the reason is logged with `instead`, what the caller uses in its place).
static int folder_read(const std::string& bare, std::vector<uint8_t>& out, std::string* found_name,
                       const char* instead = "") {
  *found_name = folder_name_of(bare);
  const kv::FileStatus status =
      kv::ReadFileBelow(host_program_folder(), "Flash/" + *found_name, out, flash_max_file_size);
  if (status == kv::FileStatus::kMissing) return 0;
  if (status == kv::FileStatus::kOk && !out.empty()) return 1;
  flash_fail("\"" + *found_name + "\" in the Flash folder cannot be used (" +
             (status == kv::FileStatus::kOk ? std::string("it is empty") : kv::FileStatusText(status)) + ")" + instead);
  return -1;
}

// Makes the Flash folder when it is missing; false (logged) when it is a link or no folder.
static bool folder_ensure() {
  const kv::FileStatus status = kv::MakeFolderBelow(host_program_folder(), "Flash");
  if (status == kv::FileStatus::kOk) return true;
  flash_fail("the Flash folder " + flash_folder() + " cannot be used: " + kv::FileStatusText(status));
  return false;
}

// Writes the file through the suite's transactional writer, so the old content survives
// any failure on the way; nothing is written through a link, and a missing Flash folder
// is made.
static bool folder_write(const std::string& bare, const uint8_t* data, size_t length) {
  kv::FileStatus status = kv::WriteFileBelow(host_program_folder(), "Flash/" + folder_name_of(bare),
                                             std::string_view(reinterpret_cast<const char*>(data), length));
  if (status == kv::FileStatus::kOk) return true;
  flash_fail("cannot write \"" + bare + "\" to the Flash folder: " + kv::FileStatusText(status));
  return false;
}

void flash_set_archive(const std::string& path, const std::string& password) {
  std::lock_guard lk(flash_mutex);
  flash_archive_path = path;
  flash_archive_password = password;
}

// Replaces archive copies by the files the panel wrote back in earlier runs. A folder
// file that cannot be used keeps its entry's archive data (folder_read logs why).
static void flash_overlay_from_folder() {
  if (flash_list.empty() || !folder_ensure()) return;
  for (FlashFile& f : flash_list) {
    std::vector<uint8_t> data;
    std::string found;
    if (folder_read(f.name, data, &found, "; the archive's copy is used") > 0) f.data = std::move(data);
  }
}

// Bytes the store holds.
static uint64_t flash_store_bytes() {
  uint64_t total = 0;
  for (const FlashFile& f : flash_list) total += f.data.size();
  return total;
}

int flash_load_archive() {
  std::lock_guard lk(flash_mutex);
  flash_error.clear();
  struct stat st{};
  if (flash_archive_path.empty() || stat(flash_archive_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    flash_fail("no archive at \"" + kv::EscapeControlBytes(flash_archive_path) + "\"");
    return 0;
  }
  kv::ZipReader zip;
  kv::ZipError e = zip.OpenFile(flash_archive_path, flash_archive_password);
  if (e != kv::ZipError::Ok) {
    flash_fail("cannot open the archive \"" + kv::EscapeControlBytes(flash_archive_path) + "\": " + kv::ZipErrorText(e));
    return 0;
  }
  const auto& entries = zip.Entries();
  // The sizes the archive states, summed before anything is read; each entry is held to
  // its stated size when it is extracted.
  uint64_t stated = 0;
  for (const kv::ZipEntryInfo& info : entries)
    if (!info.isDirectory && info.size <= flash_max_file_size) stated += info.size;
  if (stated > flash_max_store_size) {
    flash_fail("the archive's files take " + std::to_string(stated) + " bytes, more than the store's " +
               std::to_string(uint64_t(flash_max_store_size)) + "; nothing is loaded");
    flash_list.clear();
    return 0;
  }
  std::vector<FlashFile> loaded;
  for (size_t i = 0; i < entries.size(); ++i) {
    const kv::ZipEntryInfo& info = entries[i];
    if (info.isDirectory) continue;
    std::string bare = flash_safe_name(info.name.c_str());
    if (bare.empty()) {
      flash_fail("archive entry \"" + kv::EscapeControlBytes(info.name) + "\" has no usable file name; skipped");
      continue;
    }
    if (info.size > flash_max_file_size) {
      flash_fail("archive entry \"" + kv::EscapeControlBytes(info.name) + "\" is too large (" +
                 std::to_string(info.size) + " bytes); skipped");
      continue;
    }
    FlashFile f;
    f.name = bare;
    e = zip.Extract(i, f.data, flash_max_file_size);
    if (e != kv::ZipError::Ok) {
      // A wrong password or damaged data makes the whole archive unusable: the firmware
      // then shows its no-project screen instead of running half a project.
      flash_fail("cannot read archive entry \"" + kv::EscapeControlBytes(info.name) + "\": " + kv::ZipErrorText(e));
      return 0;
    }
    // The drive knows a file by its bare name: of two entries with one name, the firmware
    // only ever reads the first.
    for (const FlashFile& earlier : loaded) {
      if (names_equal(earlier.name, bare)) {
        flash_fail("archive entry \"" + kv::EscapeControlBytes(info.name) + "\" has the name \"" + bare +
                   "\" of an earlier entry on the panel's drive; the earlier one is read");
        break;
      }
    }
    loaded.push_back(std::move(f));
  }
  if (loaded.empty()) {
    // Say why the project is missing; an entry that was skipped has said so already.
    if (flash_error.empty()) flash_fail("the archive holds no files");
    flash_list.clear();
    return 0;
  }
  flash_list = std::move(loaded);
  flash_overlay_from_folder();
  return int(flash_list.size());
}

size_t flash_read(const char* name, uint8_t* destination, size_t capacity) {
  std::lock_guard lk(flash_mutex);
  std::string bare = flash_safe_name(name);
  if (bare.empty()) return 0;
  const std::vector<uint8_t>* data = nullptr;
  FlashFile* f = flash_file_find(bare);
  if (f != nullptr && !f->data.empty()) {
    data = &f->data;
  } else {
    std::vector<uint8_t> from_folder;
    std::string found;
    if (folder_read(bare, from_folder, &found) <= 0) return 0;
    if (flash_store_bytes() + from_folder.size() > flash_max_store_size) {
      flash_fail("\"" + bare + "\" in the Flash folder does not fit the store of " +
                 std::to_string(uint64_t(flash_max_store_size)) + " bytes");
      return 0;
    }
    if (f != nullptr) {
      // An empty entry takes the folder's content, so a second read finds it in memory
      // instead of adding the file once more.
      f->data = std::move(from_folder);
    } else {
      flash_list.push_back(FlashFile{found, std::move(from_folder)});
      f = &flash_list.back();
    }
    data = &f->data;
  }
  if (data->size() > capacity) {
    flash_fail("\"" + bare + "\" (" + std::to_string(data->size()) + " bytes) does not fit the reader's buffer of " +
               std::to_string(capacity) + " bytes");
    return 0;
  }
  std::memcpy(destination, data->data(), data->size());
  return data->size();
}

int flash_write(const char* name, const uint8_t* data, size_t length) {
  std::lock_guard lk(flash_mutex);
  std::string bare = flash_safe_name(name);
  if (bare.empty()) {
    flash_fail("refused to write \"" + kv::EscapeControlBytes(name == nullptr ? "" : name) +
               "\": the name leaves the Flash folder");
    return 0;
  }
  if (length > flash_max_file_size) {
    flash_fail("refused to write \"" + bare + "\": " + std::to_string(length) + " bytes is too large");
    return 0;
  }
  FlashFile* f = flash_file_find(bare);
  if (f != nullptr && !f->data.empty()) {
    f->data.assign(data, data + length);
    bare = f->name;
  }
  return folder_write(bare, data, length) ? 1 : 0;
}

void flash_free_all() {
  std::lock_guard lk(flash_mutex);
  flash_list.clear();
  flash_list.shrink_to_fit();
}

const std::string& flash_last_error() { return flash_error; }

int flash_file_count() {
  std::lock_guard lk(flash_mutex);
  return int(flash_list.size());
}

uint8_t* file_read_shared(const char* name, uint32_t* length) {
  size_t n = flash_read(name, file_shared_buffer, sizeof file_shared_buffer);
  if (length != nullptr) *length = uint32_t(n);
  return n == 0 ? nullptr : file_shared_buffer;
}

int file_read_to(const char* name, uint32_t* length, uint8_t* buffer, size_t capacity) {
  size_t n = flash_read(name, buffer, capacity);
  if (length != nullptr) *length = uint32_t(n);
  return 1;
}

int file_write(const char* name, const uint8_t* data, uint32_t length) {
  flash_write(name, data, length);
  return 1;
}

int file_remove(const char* /*name*/) {
  hw_status_hook();
  return 0;
}
