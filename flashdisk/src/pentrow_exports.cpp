// Pentrow: the flash-disk image converter the editor loads by name at the moment of use.
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings.h"
#include "flashdisk/flash_disk_image.h"

extern char** environ;

namespace {
// The last image RQLoadResource read; it stays for the life of the library.
std::vector<uint8_t> g_loadedImage;
}  // namespace

#define PENTROW_EXPORT extern "C" __attribute__((visibility("default")))

PENTROW_EXPORT int RQConvertToFlashDisk(const char* archivePath, const char* imagePath, uint8_t byte20,
                                        uint8_t connectCode, uint32_t sheetCount) {
  if (!archivePath || !imagePath) return 0;
  kv::flashdisk::ConvertOptions options{byte20, connectCode, sheetCount};
  return kv::flashdisk::ConvertToFlashDisk(archivePath, imagePath, options, kv::ArchivePassword());
}

PENTROW_EXPORT const void* RQLoadResource(const char* imagePath) {
  if (!imagePath) return nullptr;
  std::vector<uint8_t> bytes;
  if (!kv::flashdisk::LoadResource(imagePath, kv::flashdisk::UnpackFolder(), &bytes)) return nullptr;
  g_loadedImage = std::move(bytes);
  return g_loadedImage.data();
}

// Shows the file's folder in the desktop's file manager. Above 32 on success, 0 when the
// file does not exist, 2 when no file manager could be started.
PENTROW_EXPORT int RQSelectDirFile(const char* path) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0) return 0;
  std::string folder(path);
  if (!S_ISDIR(st.st_mode)) {
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
  }
  char opener[] = "xdg-open";
  char* argv[] = {opener, folder.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return 2;
  // Reap the opener when it ends, without holding up the caller.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return 42;
}
