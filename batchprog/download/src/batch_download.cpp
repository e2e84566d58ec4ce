// The batch download and the flash format of the batch download program, and its worker.
#include "batchprog/batch_download.h"

#include <cstdio>
#include <new>
#include <vector>

#include "batchprog/batch_models.h"
#include "batchprog/batch_texts.h"
#include "common/format.h"
#include "common/gbk.h"
#include "common/panel_clock.h"
#include "transfer/download.h"
#include "transfer/frame.h"
#include "transfer/panel_models.h"

namespace kv::batch {

using transfer::TransferEvent;
using transfer::TransferEventKind;

namespace {

// The match is case-sensitive, so the caller passes a name that is already in lower case.
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// RAM images are named "qvram..." in the archive; a panel of the old firmware generation
// takes them as "hmiram...".
constexpr std::string_view kRamImageMarker = "qvram";
constexpr std::string_view kOldFirmwareRamImageMarker = "hmiram";
constexpr int kOldFirmwareMark = 49;

}  // namespace

std::tm SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own buffer; plain localtime returns a shared static one that
  // another thread could overwrite while the worker reads it.
  localtime_r(&now, &local);
  return local;
}

uint8_t BatchConnectCode(uint8_t model) { return transfer::ModelConnectCode(model); }

// Writes seven plain binary bytes, not BCD, so out needs room for seven. A tm_year of 124 gives
// (124 + 1900) % 100 = 24, a tm_mon of 4 gives 5 for May, and Sunday, 0 in std::tm, becomes 7.
void WriteDateStamp(uint8_t* out, const std::tm& time) {
  out[0] = uint8_t((time.tm_year + 1900) % 100);
  out[1] = uint8_t(time.tm_mon + 1);
  out[2] = uint8_t(time.tm_mday);
  out[3] = uint8_t(time.tm_hour);
  out[4] = uint8_t(time.tm_min);
  out[5] = uint8_t(time.tm_sec);
  out[6] = PanelWeekdayByte(time.tm_wday);
}

const char* BatchStatusName(BatchStatus status) {
  // There is no default case, so a compiler can warn when a new status has no name here; a value
  // outside the enum falls through to the empty text.
  switch (status) {
    case BatchStatus::Completed: return "completed";
    case BatchStatus::NoPackage: return "no package";
    case BatchStatus::NoPanel: return "no panel";
    case BatchStatus::NoReply: return "no connect reply";
    case BatchStatus::ColourTextPanel: return "colour text panel";
    case BatchStatus::ModelMismatch: return "model mismatch";
    case BatchStatus::ArchiveUnreadable: return "archive unreadable";
    case BatchStatus::Stopped: return "stopped";
    case BatchStatus::OutOfMemory: return "out of memory";
  }
  return "";
}

BatchProcedures::BatchProcedures(transfer::UsbLink& link, PackageBlock& package, BatchOptions options)
    : link_(link), package_(package), options_(std::move(options)) {}

// The kind travels in the event's result field, so a receiver can tell the messages apart without
// comparing their texts.
void BatchProcedures::Message(BatchMessage kind, std::string text) const {
  TransferEvent e(TransferEventKind::Message, std::move(text));
  e.result = int(kind);
  link_.Post(std::move(e));
}

void BatchProcedures::LogModels(int model, int hardwareCode) const {
  Log(Format(text::kProjectModel, ModelNameList(model).c_str()));
  Log(Format(text::kPanelModel, ModelNameList(hardwareCode).c_str()));
  Log(text::kModelMismatch);
}

// An ending before the entry loop: the link is closed, the status kept.
bool BatchProcedures::Fail(BatchStatus status) {
  status_ = status;
  link_.CloseDevice();
  return false;
}

// Opens the package's archive and reads every entry once, so that a wrong password, a
// damaged entry or one without a panel name is found before anything goes to the panel.
bool BatchProcedures::OpenArchive(ZipReader& zip) {
  const std::vector<uint8_t>& archive = package_.Archive();
  // While the archive itself fails to open, `where` is still empty and the log line carries the
  // error alone; after that it names the entry at which the loop stopped.
  ZipError e = zip.OpenMemory(archive.data(), archive.size(), options_.password);
  std::string where;
  std::vector<uint8_t> data;
  for (size_t i = 0; e == ZipError::Ok && i < zip.Entries().size(); ++i) {
    const ZipEntryInfo& info = zip.Entries()[i];
    if (info.isDirectory) continue;
    where = info.name + ": ";
    // SendArchiveEntry is given the size as a uint32_t, so a larger entry is turned away here even
    // if maxEntrySize would allow it.
    if (info.size > options_.maxEntrySize || info.size > UINT32_MAX) {
      e = ZipError::TooLarge;
    } else if (const transfer::EntryTarget t = transfer::TargetForEntry(info.name); !t.valid) {
      // A bad name is reported with the text from TargetForEntry, not a ZipError, so this branch
      // logs and leaves on its own.
      Log(Format(text::kArchiveFault, (where + t.error).c_str()));
      return false;
    } else {
      // The extracted bytes are only a check and are overwritten by the next entry; SendEntries
      // extracts each file again when its turn comes.
      e = zip.Extract(i, data, options_.maxEntrySize);
    }
  }
  if (e == ZipError::Ok) return true;
  Log(Format(text::kArchiveFault, (where + ZipErrorText(e)).c_str()));
  return false;
}

// Failures are not returned: they request a stop on the run state, and RunBatchDownload reads that
// afterwards. status_ is set here only for causes more exact than a plain stop.
void BatchProcedures::SendEntries(const ZipReader& zip, int model, int hardwareCode) {
  transfer::TransferRunState& run = link_.RunState();
  const BatchTiming& t = options_.timing;
  const auto& entries = zip.Entries();
  const size_t count = entries.size();
  for (size_t m = 0; m < count && !run.Stopped(); ++m) {
    const ZipEntryInfo& info = entries[m];
    // The figure counts entries already dealt with, folders included: entry 1 of 4 shows 25%. An
    // empty archive never enters the loop, so count is not zero in the division.
    const unsigned percent = unsigned(m * 100 / count);
    TransferEvent total(TransferEventKind::TotalProgress, Format(text::kOverallLabel, percent, unsigned(m), unsigned(count)));
    total.value = percent;
    link_.Post(std::move(total));
    if (info.isDirectory) continue;

    std::vector<uint8_t> data;
    ZipError e = ZipError::Ok;
    try {
      e = zip.Extract(m, data, options_.maxEntrySize);
    } catch (const std::bad_alloc&) {
      // The status is set before the stop request, because RunBatchDownload keeps a status other
      // than Completed when it finds the run stopped.
      status_ = BatchStatus::OutOfMemory;
      run.RequestStop();
      break;
    }
    if (e != ZipError::Ok) {  // read once already: only a failing machine gets here
      Log(Format(text::kArchiveFault, (info.name + ": " + ZipErrorText(e)).c_str()));
      status_ = BatchStatus::ArchiveUnreadable;
      run.RequestStop();
      break;
    }

    std::string name = gbk::LowerAscii(info.name);
    // The skip test sees the name before the RAM image is renamed, and a skipped entry counts as
    // dealt with, not as a failure.
    if (transfer::IsRamImageSkipped(model, name, hardwareCode)) {
      Log(Format(text::kSkipped, name.c_str()));
      link_.Pause(t.skipPauseMs);
      continue;
    }
    if (const size_t at = name.find(kRamImageMarker); at != std::string::npos && link_.firmwareMark == kOldFirmwareMark)
      name.replace(at, kRamImageMarker.size(), kOldFirmwareRamImageMarker);
    // The stamp changes the entry on every run, so the panel's MD5 never skips it.
    if (Contains(name, kDateStampEntry) && data.size() >= kDateStampOffset + kDateStampSize) {
      // Only this extracted copy is changed, and the time is taken as the entry goes out, not when
      // the download began.
      WriteDateStamp(data.data() + kDateStampOffset, options_.localTime());
      Log(text::kDateStamped);
    }

    int result = transfer::kSendNothing;
    // A refusal or a timeout gets up to three tries with a pause before the second and third; a
    // stop request ends the tries at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) link_.Pause(t.retryPauseMs);
      result = transfer::SendArchiveEntry(link_, data.data(), name, uint32_t(data.size()));
      if (result == transfer::kSendDone || result == transfer::kSendStopped) break;
    }
    // An entry that failed for good ends the whole download: the loop condition sees the stop, and
    // the untouched Completed status later becomes Stopped.
    if (result != transfer::kSendDone) run.RequestStop();
    link_.Pause(t.afterEntryMs);
  }
}

bool BatchProcedures::RunBatchDownload() {
  // Completed is the starting value and gives way only to a failure, which is how the end of this
  // method tells a plain stop from a cause already recorded.
  status_ = BatchStatus::Completed;
  transfer::TransferRunState& run = link_.RunState();
  const BatchTiming& t = options_.timing;
  if (!package_.LoadPackage()) {
    link_.Post(TransferEvent(TransferEventKind::Log, text::kBanner, kUnstampedLine));
    Log("");
    Log(text::kNoPackage);
    Log("");
    status_ = BatchStatus::NoPackage;
    return false;
  }
  const int model = package_.Model();
  if (link_.OpenPanelLink().status != transfer::OpenStatus::Opened) {
    status_ = BatchStatus::NoPanel;
    return false;
  }

  link_.SendConnect(1, BatchConnectCode(uint8_t(model)), false, false);
  link_.Pause(t.connectReplyMs);
  Log(text::kConnecting);
  // The buffer is zeroed because byte 3 is read even after a failed reply, where 0 then means that
  // no code arrived.
  uint8_t reply[transfer::kReplySize] = {};
  const int replied = link_.ReadIdentity(reply, nullptr);
  if (replied == 0) {  // stopped while connecting
    link_.CloseDevice();
    Log(text::kAborted);
    status_ = BatchStatus::Stopped;
    return false;
  }
  const int hardwareCode = reply[3];
  // A reply too short to count may still hold the panel's code; the model names are then logged as
  // a hint, though the ending remains NoReply.
  if (replied != 1) {
    Log(text::kNoReply);
    if (hardwareCode != 0) LogModels(model, hardwareCode);
    return Fail(BatchStatus::NoReply);
  }
  // This check precedes the model comparison, so such a panel gets its own advice lines instead of
  // a model mismatch.
  if (transfer::IsColourTextPanel(hardwareCode)) {
    Log(text::kColourTextPanel);
    Log(text::kColourTextAdvice);
    Log(text::kColourTextEnd);
    return Fail(BatchStatus::ColourTextPanel);
  }
  // Must be stored before SendEntries, which reads it to choose the RAM image name.
  link_.firmwareMark = reply[4];
  // The panel must report the project's model number itself: project 7 refuses a panel with code
  // 57, although both codes belong to some of the same models.
  if (!transfer::IsPanelOfModel(model, hardwareCode, transfer::PanelModelMatch::kIndexOnly)) {
    LogModels(model, hardwareCode);
    return Fail(BatchStatus::ModelMismatch);
  }

  Log(text::kConnected);
  // The time shown at the end runs from here, so it includes the settling, restart and disconnect
  // pauses but not the connecting.
  const uint64_t start = link_.Clock().NowMs();
  link_.Pause(t.settleMs);
  TransferEvent total(TransferEventKind::TotalProgress);
  total.value = 0;
  link_.Post(std::move(total));

  ZipReader zip;
  if (!OpenArchive(zip)) {
    Message(BatchMessage::ArchiveError, text::kArchiveError);
    return Fail(BatchStatus::ArchiveUnreadable);
  }
  SendEntries(zip, model, hardwareCode);
  zip.Close();

  // Both a stop from outside and a failed entry arrive here. The panel gets no restart command,
  // and a more exact status set by SendEntries is kept.
  if (run.Stopped()) {
    if (status_ == BatchStatus::Completed) status_ = BatchStatus::Stopped;
    link_.CloseDevice();
    Log(text::kAborted);
    return false;
  }
  link_.Post(TransferEvent(TransferEventKind::TotalProgress, text::kOverallDone));
  link_.SendRestart();
  link_.Pause(t.restartPauseMs);
  for (int i = 0; i < 4; ++i) {
    link_.AbortLink();  // the disconnect frame and the close while the link is open
    link_.Pause(t.disconnectPauseMs);
  }
  TransferEvent whole(TransferEventKind::TotalProgress);
  whole.value = 100;
  link_.Post(std::move(whole));
  TransferEvent file(TransferEventKind::FileProgress);
  file.range = 100;
  file.value = 100;
  link_.Post(std::move(file));
  // Milliseconds become tenths of a second: 12345 ms gives 123, passed on as 12 and 3.
  const auto tenths = unsigned((link_.Clock().NowMs() - start) / 100);
  Log(Format(text::kFinished, tenths / 10, tenths % 10));
  link_.Pause(t.endPauseMs);
  return true;
}

// Returns 1 once the format command was tried, whatever came of it, and 0 if no panel opened or
// replied; the outcome itself is kept in format_.
int BatchProcedures::RunFormatCommand() {
  // Cleared first, so a run that ends before the command does not show the result of an earlier
  // one.
  format_ = {};
  if (link_.OpenPanelLink().status != transfer::OpenStatus::Opened) return 0;
  link_.SendConnect(1, BatchConnectCode(package_.Model()), false, false);
  Log(text::kFormatConnecting);
  uint8_t reply[transfer::kReplySize] = {};
  if (link_.ReadIdentity(reply, nullptr) != 1) {
    // Formatting a panel that did not answer would report a result nobody received.
    Log(text::kFormatNoReply);
    link_.CloseDevice();
    return 0;
  }
  format_.connected = true;
  Log(text::kFormatReply);
  // The buttons are locked only after the panel has replied, so the early returns above have
  // nothing to restore.
  TransferEvent lock(TransferEventKind::ButtonsEnabled);
  lock.value = 0;
  link_.Post(std::move(lock));
  TransferEvent busy(TransferEventKind::FormatCounter);
  busy.value = 1;
  link_.Post(std::move(busy));

  uint8_t ack[transfer::kReplySize] = {};
  int ackLength = 0;
  format_.result = link_.FormatFlash(ack, &ackLength);
  // An accepted format whose answer holds no readable free space still counts as done, with 0 KiB.
  if (format_.result == transfer::kSendDone && !transfer::ParseFreeSpace(ack, ackLength, format_.freeKiB))
    format_.freeKiB = 0;

  TransferEvent idle(TransferEventKind::FormatCounter);
  idle.value = 0;
  link_.Post(std::move(idle));
  link_.Post(TransferEvent(TransferEventKind::RestoreIdle));
  switch (format_.result) {
    case transfer::kSendDone:
      Message(BatchMessage::FormatResult, Format(text::kFormatDone, format_.freeKiB / 1024.0));
      break;
    case transfer::kSendRefused:
      Message(BatchMessage::FormatResult, text::kFormatRefused);
      break;
    case transfer::kSendTimeout:
      Message(BatchMessage::FormatResult, text::kFormatSilent);
      break;
    default:  // stopped: the program is closing
      break;
  }
  link_.CloseDevice();
  return 1;
}

// A std::thread destroyed while joinable ends the program, so the worker is told to stop and then
// waited for.
BatchWorker::~BatchWorker() {
  Stop();
  Join();
}

// Only a request: the worker notices it at its next check, and Join is what waits for the end.
void BatchWorker::Stop() { procedures_.Link().RunState().RequestStop(); }

void BatchWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

bool BatchWorker::StartDownload() { return Launch(true); }
bool BatchWorker::StartFormat() { return Launch(false); }

bool BatchWorker::Launch(bool download) {
  // The exchange tests and sets in one step, so of two simultaneous starts just one goes on.
  if (running_.exchange(true)) return false;
  // The previous worker may have cleared running_ and still be posting its last event. Waiting for
  // it keeps its stop request away from the new run, and thread_ must not be joinable when it is
  // assigned.
  Join();
  transfer::UsbLink& link = procedures_.Link();
  // The handle is in the run state before the worker can make its first check.
  link.RunState().Start(nextHandle_++);
  thread_ = std::thread([this, download, &link] {
    TransferEvent done(download ? TransferEventKind::DownloadDone : TransferEventKind::FormatDone);
    if (download) {
      procedures_.RunBatchDownload();
      done.result = int(procedures_.Status());
      done.text = BatchStatusName(procedures_.Status());
    } else {
      procedures_.RunFormatCommand();
      done.result = procedures_.LastFormat().result;
      done.value = procedures_.LastFormat().freeKiB;
    }
    link.Post(TransferEvent(TransferEventKind::RestoreIdle));
    link.RunState().RequestStop();
    // Cleared before the done event is posted, so whoever receives that event can start the next
    // run at once.
    running_.store(false);
    link.Post(std::move(done));
  });
  return true;
}

}  // namespace kv::batch
