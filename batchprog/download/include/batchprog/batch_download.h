// The two procedures of the batch download program, each run on a worker thread: the batch
// download of the project packaged in the program's own file, and the flash format.
//
// Both talk to the panel through the editor's link (transfer/usb_link.h): its frames,
// hand-shake and time-outs, its run state (the worker state: -1 stops every step), the
// editor's entry transfer with the MD5 skip, its panel file names and its one model
// check, so a panel the editor downloads to is never refused here. Everything they report
// goes through the link's event queue, so the link's own lines and theirs reach the dialog
// in the order they happened:
//   Log             a line for list 1001; value kUnstampedLine: added without time stamp
//   TotalProgress   bar 1005 and label 1008
//   FileProgress    bar 1006 and label 1007
//   ButtonsEnabled  value 0: buttons 1002 to 1004 locked while the format command runs
//   FormatCounter   value 1: button 1002 shows the busy caption; 0: the idle caption
//   Message         a message box; result is a BatchMessage, which gives caption and icon
//   RestoreIdle, DownloadDone, FormatDone: posted by BatchWorker when a worker ends
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "common/batch_package.h"
#include "common/zip_archive.h"
#include "transfer/usb_link.h"

namespace kv::batch {

// Pauses of the procedures in milliseconds; the link's own are in transfer::LinkTiming.
struct BatchTiming {
  int connectReplyMs = 1000;    // after the connect frame, before its reply is read
  int settleMs = 1000;          // after the panel was accepted
  int skipPauseMs = 100;        // after an entry that is not for this panel
  int retryPauseMs = 100;       // between two tries of one entry
  int afterEntryMs = 80;        // after each entry sent
  int restartPauseMs = 300;     // after the restart command
  int disconnectPauseMs = 200;  // after each of the four disconnects
  int endPauseMs = 100;         // before a complete download returns
};

// The local time of the PC, broken down: the panel clock's setting and the log's stamps.
using LocalTime = std::function<std::tm()>;
std::tm SystemLocalTime();

// The connect frame's payload is 1, the connect code of the project's model number and
// 30 zero bytes: the editor's connect request with a screen count of 1 and both clear
// flags 0. The code is the model's connect code (transfer::ModelConnectCode).
uint8_t BatchConnectCode(uint8_t model);

// The entry whose bytes 160..166 set the panel's clock; it is stamped before it is sent.
inline constexpr std::string_view kDateStampEntry = "systempara.dat";
inline constexpr size_t kDateStampOffset = 160;
inline constexpr size_t kDateStampSize = 7;
// Writes the 7 clock bytes as the compiler writes them: year modulo 100, month 1..12,
// day, hour, minute, second, day of the week (Monday 1 .. Sunday 7), each binary.
void WriteDateStamp(uint8_t* out, const std::tm& time);

// How the last batch download ended.
enum class BatchStatus {
  Completed,          // every entry sent or already on the panel, the panel restarted
  NoPackage,          // the program's file holds no package
  NoPanel,            // no panel on the bus (the link has shown why)
  NoReply,            // the connect reply was missing or not a reply
  ColourTextPanel,    // hardware code 200, 210, 220 or 230
  ModelMismatch,      // a panel of another model than the project's
  ArchiveUnreadable,  // the archive cannot be opened or read, or an entry has no panel name
  Stopped,            // a stop request, a time-out or an entry that failed three tries
  OutOfMemory,        // an entry could not be held in memory
};
const char* BatchStatusName(BatchStatus status);

// Which message box a Message event asks for (its TransferEvent::result). The link's own
// messages (no panel, no access, panel busy) carry 0.
enum class BatchMessage { Link = 0, ArchiveError = 1, FormatResult = 2 };
// Log events with this value are added as they are, without the time stamp.
inline constexpr int64_t kUnstampedLine = 0;

struct BatchOptions {
  std::string password;  // of the compiled archive: kv::ArchivePassword()
  BatchTiming timing;
  LocalTime localTime = SystemLocalTime;
  uint64_t maxEntrySize = uint64_t(256) << 20;  // larger entries make the archive unreadable
};

struct FormatReport {
  bool connected = false;              // a valid connect reply came
  int result = transfer::kSendNothing; // the format command's: kSendNothing when not sent
  uint32_t freeKiB = 0;                // from the panel's acceptance
};

class BatchProcedures {
 public:
  // The package is read on the first download (LoadPackage) unless it holds one already.
  BatchProcedures(transfer::UsbLink& link, PackageBlock& package, BatchOptions options);

  // The batch download. True only after a complete download; every other ending logs
  // what happened (a stopped or failed one the aborted line) and returns false. The link
  // is closed at every end.
  bool RunBatchDownload();
  // The flash format. 1 when the format command was sent (its result reported in a
  // message box), 0 when no panel was found or it did not answer the connect frame.
  int RunFormatCommand();

  BatchStatus Status() const { return status_; }
  const FormatReport& LastFormat() const { return format_; }
  transfer::UsbLink& Link() const { return link_; }
  PackageBlock& Package() const { return package_; }
  const BatchOptions& Options() const { return options_; }

 private:
  bool Fail(BatchStatus status);
  void Log(const std::string& text) const { link_.Log(text); }
  void LogModels(int model, int hardwareCode) const;
  void Message(BatchMessage kind, std::string text) const;
  bool OpenArchive(ZipReader& zip);
  void SendEntries(const ZipReader& zip, int model, int hardwareCode);

  transfer::UsbLink& link_;
  PackageBlock& package_;
  BatchOptions options_;
  BatchStatus status_ = BatchStatus::Completed;
  FormatReport format_;
};

// The one worker of the program. The handle of a started worker is in the run state
// before its thread runs; when the procedure returns, the worker gives the buttons back
// (RestoreIdle), sets the run state to -1 and posts DownloadDone (result: BatchStatus)
// or FormatDone (result: the format command's, value: free KiB).
class BatchWorker {
 public:
  explicit BatchWorker(BatchProcedures& procedures) : procedures_(procedures) {}
  ~BatchWorker();  // stops a running worker and waits for it
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;

  // False while a worker runs.
  bool StartDownload();
  bool StartFormat();
  // Sets the run state to -1: the link stops at its next step.
  void Stop();
  // Waits for the worker; the link's time-outs bound the wait.
  void Join();
  bool Running() const { return running_.load(); }

 private:
  bool Launch(bool download);

  BatchProcedures& procedures_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int64_t nextHandle_ = 1;
};

}  // namespace kv::batch
