// The project download: connect for both panel generations, identification and model
// check, then every entry of the compiled archive as a file (header with MD5, data frames
// of at most 505 bytes, end of file), firmware images of the other generation filtered
// out, restart and link end. Runs on the transfer worker; reports by posted events.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/usb_link.h"

namespace kv::transfer {

// How a download ended. Every value but Completed is reported as what it is.
enum class DownloadStatus {
  Completed = 0,      // every entry sent or already on the panel
  Cancelled,          // the owner asked to stop
  ConnectFailed,      // no identification after both connect requests
  ColourTextPanel,    // a colour text panel, which this download does not serve
  ModelMismatch,      // a panel of another model than the project's
  ArchiveUnreadable,  // the archive is missing, truncated, corrupt or has another password
  BadArchiveEntry,    // an entry with an unsafe name, a target another entry has, or an absurd size
  NoScreens,          // the project has no screens
  TimedOut,           // the panel stopped answering; the link has been aborted
  EntryFailed,        // an entry failed three tries
  OutOfMemory,        // an entry could not be held in memory
};
const char* DownloadStatusText(DownloadStatus status);

struct DownloadOptions {
  int modelIndex = 0;       // the project's panel model
  int screenCount = 0;      // sheets of the open project
  bool clearAlarms = true;  // the owner's "清除历史报警记录"
  bool clearHistory = true; // the owner's "清除历史数据记录"
  std::string archivePath;  // the compiled archive "Kestrun.hmi" of the work folder
  std::string password;     // the archive password setting (kv::ArchivePassword())
  uint64_t maxEntrySize = uint64_t(256) << 20;  // larger entries are refused
};

struct DownloadOutcome {
  DownloadStatus status = DownloadStatus::Completed;
  std::string detail;  // what failed, for the log and the tests
};

// The whole procedure. Ends with the device closed, busy cleared and the run state -1;
// posts DownloadDone with the status.
DownloadOutcome DownloadProject(UsbLink& link, const DownloadOptions& options);

// Target of an archive entry on the panel's drive D:, by the panel file-name rule
// (common/panel_file_name.h): "compile/" dropped, screen pictures into the folder n / 30,
// cut to the header's 32-byte name field; unsafe names are not valid. A ".ypg" name without "_" is
// valid but has no target: its data go to the panel without a file header.
struct EntryTarget {
  bool valid = false;
  std::string target;  // "D:\..." at most 32 bytes; empty when the entry has none
  int screen = -1;     // n of a screen picture
  std::string error;   // why an entry cannot be sent
};
EntryTarget TargetForEntry(std::string_view entryName);

// The per-file progress text of an entry.
std::string EntryProgressText(std::string_view entryName);

// 1 when the entry is a firmware RAM image that a panel with this hardware code must not
// get: each panel receives only its own generation's image of the project model.
int IsRamImageSkipped(int modelIndex, std::string_view entryName, int hardwareCode);

// One entry: header, then data frames unless the panel holds the file already, end of
// file. Returns kSendDone, kSendStopped, kSendTimeout or kSendRefused.
int SendArchiveEntry(UsbLink& link, const uint8_t* data, std::string_view entryName, uint32_t size);
// The file header; 1 when the panel answered with the file's own MD5 (skip the data),
// else 0: also when the header was refused, not answered or not sent (no target).
int SendFileHeader(UsbLink& link, std::string_view entryName, const uint8_t* data, uint32_t size);

}  // namespace kv::transfer
