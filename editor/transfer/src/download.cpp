// The project download procedure and its entry rules.
#include "transfer/download.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <new>
#include <vector>

#include "common/format.h"
#include "common/gbk.h"
#include "common/md5.h"
#include "common/panel_file_name.h"
#include "common/paths.h"
#include "common/zip_archive.h"
#include "transfer/frame.h"
#include "transfer/panel_models.h"

namespace kv::transfer {

namespace {

// Entry names are GBK: only ASCII letters fold, the bytes of two-byte characters stay.
std::string Lower(std::string_view text) { return gbk::LowerAscii(text); }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

constexpr std::string_view kCompilePrefix = "compile/";

// The entry name without its "compile/" folder, '/' separated.
std::string Remainder(std::string_view entryName) {
  std::string name = ToNativePath(entryName);
  // The folder is matched in the lowered copy but erased from the original, so the rest of the
  // name keeps its case. The offsets agree because lowering does not change the length.
  if (Lower(name).starts_with(kCompilePrefix)) name.erase(0, kCompilePrefix.size());
  return name;
}

void FileProgress(const UsbLink& link, int64_t range, int64_t position, std::string text) {
  TransferEvent e(TransferEventKind::FileProgress, std::move(text));
  e.range = range;
  e.value = position;
  link.Post(std::move(e));
}

void TotalProgress(const UsbLink& link, int64_t position, std::string text) {
  TransferEvent e(TransferEventKind::TotalProgress, std::move(text));
  e.value = position;
  link.Post(std::move(e));
}

}  // namespace

// There is no default case, so a compiler can warn when a new status lacks its text; the empty
// string after the switch catches values outside the enumeration.
const char* DownloadStatusText(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::Completed: return "下载完毕";
    case DownloadStatus::Cancelled: return "手动取消下载";
    case DownloadStatus::ConnectFailed: return "连接HMI失败";
    case DownloadStatus::ColourTextPanel: return "彩色文本HMI不支持此下载";
    case DownloadStatus::ModelMismatch: return "连接的HMI型号与当前组态选择的不一致";
    case DownloadStatus::ArchiveUnreadable: return "工程数据文件无法读取";
    case DownloadStatus::BadArchiveEntry: return "工程数据文件中有无效的条目";
    case DownloadStatus::NoScreens: return "工程没有画面";
    case DownloadStatus::TimedOut: return "HMI应答超时";
    case DownloadStatus::EntryFailed: return "文件三次发送失败";
    case DownloadStatus::OutOfMemory: return "内存不足";
  }
  return "";
}

static_assert(kDownloadNameField == kTargetNameSize, "the panel name rule cuts to the header's name field");

// Long names are cut to the header's name field, so two different entries can end up with the same
// target; CheckEntries refuses such an archive. A valid result may still have an empty target,
// which SendFileHeader must handle.
EntryTarget TargetForEntry(std::string_view entryName) {
  const PanelFile f = PanelFileName(entryName, kDownloadNameField, LongPanelName::Cut);
  EntryTarget t;
  t.screen = f.screen;
  t.target = f.name;
  // A screen picture without "_" has no panel name: its data go without a file header.
  t.valid = f.valid() || f.problem == PanelFileProblem::NoScreenNumber;
  if (!t.valid) t.error = f.error;
  return t;
}

// Screen pictures are recognised first and named by their number; one without a number gives an
// empty text. Other names are searched for the table's patterns anywhere in the lowered entry
// name, and the first matching row wins. A name that matches no row is shown itself, in lower
// case.
std::string EntryProgressText(std::string_view entryName) {
  const std::string rest = Remainder(entryName);
  if (Contains(Lower(rest), ".ypg")) {
    const EntryTarget t = TargetForEntry(entryName);
    if (t.screen < 0) return {};
    return Format("正在下载..画面数据 %d", t.screen);
  }
  static constexpr struct {
    const char* pattern;
    const char* text;
  } kTexts[] = {
      {"alarmfile.dat", "正在下载..报警信息"},
      {"com1parafile.dat", "正在下载..COM1参数"},
      {"com2parafile.dat", "正在下载..COM2参数"},
      {"com1prog.bin", "正在下载..COM1驱动"},
      {"com2prog.bin", "正在下载..COM2驱动"},
      {"macrovarfile.dat", "正在下载..宏变量"},
      {"historyfile.dat", "正在下载..历史数据采集信息"},
      {"macroprogfile.dat", "正在下载..宏指令"},
      {"sheetpara.dat", "正在下载..页面参数文件"},
      {"systempara.dat", "正在下载..系统参数文件"},
      {"writecontrolpara.dat", "正在下载..控件参数文件"},
      {"trendparafile.dat", "正在下载..趋势图文件"},
      {"recipefile.dat", "正在下载..配方文件"},
      {"ziku.xbin", "正在下载..简繁字库"},
      {"qvram", "正在下载..系统固件"},
      {"hmiram", "正在下载..系统固件"},
  };
  const std::string lower = Lower(entryName);
  for (const auto& row : kTexts)
    if (Contains(lower, row.pattern)) return row.text;
  return "未知文件下载." + lower;
}

// Returns 1 to leave the entry out and 0 to send it. Entries that are not RAM images always give
// 0. An image goes out only when the panel's hardware code is one of the two codes of the
// project's model and the name is the one belonging to that code; a model code of 0 matches no
// panel.
int IsRamImageSkipped(int modelIndex, std::string_view entryName, int hardwareCode) {
  std::string name = Lower(ToNativePath(entryName));
  if (!Contains(name, "qvram") && !Contains(name, "hmiram")) return 0;
  if (const size_t at = name.find(kCompilePrefix); at != std::string::npos)
    name.erase(at, kCompilePrefix.size());
  const int code3A = HardwareCode3A(modelIndex);
  const int code5A = HardwareCode5A(modelIndex);
  if (code3A != 0 && code3A == hardwareCode) return name == Lower(Download3AName(modelIndex)) ? 0 : 1;
  if (code5A != 0 && code5A == hardwareCode) return name == Lower(Archive5AName(modelIndex)) ? 0 : 1;
  return 1;
}

// Returns 1 only when the acknowledgement repeats the MD5 of the file: one status byte, then the
// 16 digest bytes, hence at least 17 bytes. The digest is compared with bytes 40 to 55 of the
// header just built. A result of 1 lets SendArchiveEntry skip the data altogether.
int SendFileHeader(UsbLink& link, std::string_view entryName, const uint8_t* data, uint32_t size) {
  const EntryTarget target = TargetForEntry(entryName);
  // Without a target no header is sent. The 0 makes the caller go on with the data, which is what
  // a screen picture without a panel name needs.
  if (target.target.empty()) {
    if (target.valid) link.Post(TransferEvent(TransferEventKind::DebugLog, "File error, not found _page.ypg."));
    return 0;
  }
  const auto header = BuildFileHeader(target.target, data, size);
  uint8_t reply[128] = {};
  int replyLength = 0;
  const int r = link.SendFrame(true, header.data(), header.size(), reply, &replyLength);
  return r == kSendDone && replyLength >= 17 && std::memcmp(reply + 1, header.data() + 40, 16) == 0;
}

// Sends one entry as header, data frames and end of file. It returns kSendDone also when the panel
// already holds the file; any other result of a frame is passed on at once, and SendEntry decides
// whether to start the entry again from its header.
int SendArchiveEntry(UsbLink& link, const uint8_t* data, std::string_view entryName, uint32_t size) {
  if (link.RunState().Stopped()) return kSendStopped;
  if (const EntryTarget target = TargetForEntry(entryName); !target.valid) {
    // DownloadProject refuses such an archive before it sends anything.
    link.Post(TransferEvent(TransferEventKind::DebugLog, "File error, " + target.error + ": " + std::string(entryName)));
    return kSendRefused;
  }
  // This first event carries the entry's size as range; the later ones pass -1 there and the bytes
  // sent as position.
  FileProgress(link, size, 0, {});
  const uint32_t frameTotal = size / kMaxDataPayload;
  const std::string text = EntryProgressText(entryName);
  // A header the panel refused, or one without an answer, only means the panel does not
  // hold the file: the data follow, and a stopped run state ends them at the first frame.
  if (SendFileHeader(link, entryName, data, size)) {
    link.Log("[Y] " + text);
    return kSendDone;
  }
  link.Log("[N] " + text);
  link.Pause(link.Timing().entryPauseMs);
  uint32_t sent = 0;
  uint32_t frames = 0;
  for (;;) {
    // Testing the remainder with <= means a size of exactly two full payloads goes out in two
    // frames, with no empty one after them. An empty entry still sends one frame with no payload.
    // The subtraction cannot wrap, since sent never exceeds size.
    const bool last = size - sent <= kMaxDataPayload;
    const uint32_t n = last ? size - sent : uint32_t(kMaxDataPayload);
    const auto frame = BuildFrame(kCmdFileData, data + sent, n);
    const int r = link.SendFrame(true, frame.data(), frame.size());
    if (r != kSendDone) return r;
    sent += n;
    ++frames;
    // The product is formed in 64 bits because sent * 100 would overflow 32 bits from about 43 MB
    // on; the max avoids a division by zero for an empty entry.
    const unsigned percent = unsigned(uint64_t(sent) * 100 / std::max<uint32_t>(size, 1));
    FileProgress(link, -1, sent, Format("%u%% - %u/%u", percent, frames, std::max<uint32_t>(frameTotal, 1)));
    if (last) break;
  }
  FileProgress(link, -1, sent, "100%");
  const int r = link.SendEndOfFile();
  // A stop that came in during the end of file is reported as stopped, although the panel
  // acknowledged the command.
  if (r == kSendDone && link.RunState().Stopped()) return kSendStopped;
  return r;
}

namespace {

// One run of the procedure, with the state its endings share.
class Download {
 public:
  // The options are held by reference and must outlive the run. An object serves one run only,
  // since the status, detail and kept entries are not reset at the start.
  Download(UsbLink& link, const DownloadOptions& options)
      : link_(link), options_(options), run_(link.RunState()) {}

  DownloadOutcome Run();

 private:
  bool Connect();
  bool OpenArchive();
  bool CheckEntries();
  void EntryLoop();
  void SendEntry(const std::string& name, const std::vector<uint8_t>& data);
  // The ending of a failure before the entry loop.
  DownloadOutcome FailEnd(DownloadStatus status, std::string detail);
  DownloadOutcome NormalEnd();
  DownloadOutcome Finish(DownloadStatus status, std::string detail);
  void Log(const std::string& text) { link_.Log(text); }
  void DebugLog(const std::string& text) { link_.Post(TransferEvent(TransferEventKind::DebugLog, text)); }
  // Ends the entry loop: the run state goes to -1 and the first reason is kept.
  void Stop(DownloadStatus status, std::string detail) {
    if (status_ == DownloadStatus::Completed) {
      status_ = status;
      detail_ = std::move(detail);
    }
    run_.RequestStop();
  }

  UsbLink& link_;
  const DownloadOptions& options_;
  TransferRunState& run_;
  // Zeroed so that the hardware code in byte 3 and the firmware mark in byte 4 have defined values
  // even when nothing was read.
  uint8_t identity_[1024] = {};
  int identityLength_ = 0;
  int identityResult_ = -1;
  ZipReader zip_;
  // Entries the archive's first reading keeps for the entry loop, by index (up to
  // kKeptBytes together): each is then decrypted and inflated once.
  static constexpr uint64_t kKeptBytes = uint64_t(64) << 20;
  std::vector<std::optional<std::vector<uint8_t>>> kept_;
  uint64_t start_ = 0;
  // The link counts time-outs over its whole life. This baseline lets NormalEnd tell a time-out of
  // this run from earlier ones.
  int timeOutsBefore_ = 0;
  // Completed also means that no reason has been recorded yet: Stop overwrites nothing else, and
  // NormalEnd replaces it when the run state was stopped without a reason.
  DownloadStatus status_ = DownloadStatus::Completed;
  std::string detail_;
};

// The event carries the status and its text; the detail is not posted and reaches only the caller,
// through the outcome.
DownloadOutcome Download::Finish(DownloadStatus status, std::string detail) {
  TransferEvent e(TransferEventKind::DownloadDone, DownloadStatusText(status));
  e.result = int(status);
  link_.Post(std::move(e));
  return {status, std::move(detail)};
}

DownloadOutcome Download::FailEnd(DownloadStatus status, std::string detail) {
  link_.Post(TransferEvent(TransferEventKind::RestoreIdle));
  run_.RequestStop();
  link_.CloseDevice();
  zip_.Close();
  kept_.clear();
  // Cleared before DownloadDone is posted, so an owner reacting to that event no longer finds the
  // link busy.
  link_.busy = false;
  return Finish(status, std::move(detail));
}

// A stop requested meanwhile makes ReadIdentity give 0: that counts as an answer, with
// the all-zero identification, and the run state then ends the download after the check.
bool Download::Connect() {
  // Tries the 3A code of the model first and the 5A code only when no identification came. The
  // connect request itself gives no answer, so ReadIdentity alone decides whether the panel took
  // it.
  const int m = options_.modelIndex;
  link_.SendConnect(options_.screenCount, HardwareCode3A(m), options_.clearAlarms, options_.clearHistory);
  Log("正在连接HMI-3A，请稍后...");
  identityResult_ = link_.ReadIdentity(identity_, &identityLength_);
  if (identityResult_ == -1) {
    Log("正在连接HMI-5A，请稍后...");
    link_.SendConnect(options_.screenCount, HardwareCode5A(m), options_.clearAlarms, options_.clearHistory);
    // Bytes left by the first attempt must not be taken for part of the second identification.
    std::memset(identity_, 0, sizeof identity_);
    identityResult_ = link_.ReadIdentity(identity_, &identityLength_);
  }
  return identityResult_ != -1;
}

// Opens the archive and reads every entry once, so that a wrong password or damaged data
// is found before anything goes to the panel.
bool Download::OpenArchive() {
  ZipError e = zip_.OpenFile(options_.archivePath, options_.password);
  std::vector<uint8_t> data;
  kept_.assign(e == ZipError::Ok ? zip_.Entries().size() : 0, std::nullopt);
  uint64_t keptBytes = 0;
  for (size_t i = 0; e == ZipError::Ok && i < zip_.Entries().size(); ++i) {
    const ZipEntryInfo& info = zip_.Entries()[i];
    if (info.isDirectory || info.size > options_.maxEntrySize) continue;  // CheckEntries tells
    e = zip_.Extract(i, data, options_.maxEntrySize);
    if (e != ZipError::Ok) detail_ = info.name + ": ";
    else if (keptBytes + data.size() <= kKeptBytes) {
      keptBytes += data.size();
      kept_[i] = std::move(data);
      // Gives the moved-from vector a defined empty state before the next Extract uses it.
      data = {};
    }
  }
  if (e == ZipError::Ok) return true;
  // After a failed extraction the entry's name already stands in front; after a failed open the
  // error text stands alone.
  detail_ += ZipErrorText(e);
  return false;
}

// Refuses an archive with an entry the panel must not get: a name that could reach beyond
// the file itself, two entries that would land on one target, an absurd size.
bool Download::CheckEntries() {
  std::map<std::string, std::string> targets;  // target -> entry name
  for (const ZipEntryInfo& info : zip_.Entries()) {
    if (info.isDirectory) continue;
    std::string why;
    // The 32-bit limit holds whatever maxEntrySize allows, because SendEntry narrows the size to
    // uint32_t and the file header has four bytes for it.
    if (info.size > options_.maxEntrySize || info.size > UINT32_MAX) {
      why = Format("size %llu too large", (unsigned long long)info.size);
    } else if (const EntryTarget t = TargetForEntry(info.name); !t.valid) {
      why = t.error;
    } else if (!t.target.empty()) {
      // emplace leaves an existing key alone, so on a clash the iterator still names the earlier
      // entry for the message. Entries without a target are not compared, as they have no panel
      // name to collide on.
      if (const auto [at, fresh] = targets.emplace(t.target, info.name); !fresh)
        why = "same target " + t.target + " as " + at->second;
    }
    if (!why.empty()) {
      Log(Format("工程数据文件中有无效的条目：%s（%s），请重新编译！", info.name.c_str(), why.c_str()));
      status_ = DownloadStatus::BadArchiveEntry;
      detail_ = info.name + ": " + why;
      return false;
    }
  }
  return true;
}

void Download::SendEntry(const std::string& name, const std::vector<uint8_t>& data) {
  // Each attempt repeats the whole entry, header included. Three refusals in a row fall out of the
  // loop and end the download with EntryFailed; a stop returns earlier and leaves the status for
  // NormalEnd to settle.
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (SendArchiveEntry(link_, data.data(), name, uint32_t(data.size()))) {
      case kSendDone:
        return;
      case kSendStopped:
        Log("You have cancled , retrying...");
        return;
      case kSendTimeout:
        // The link is aborted and the run state -1: the next try reports the stop.
        Log("Timeout , retrying...");
        break;
      default:
        Log("CRC error , retrying...");
        break;
    }
  }
  Stop(DownloadStatus::EntryFailed, name);
}

void Download::EntryLoop() {
  const auto& entries = zip_.Entries();
  const size_t count = entries.size();
  // The pause after an entry runs while the next one is extracted and digested.
  uint64_t gapEnd = 0;
  for (size_t i = 0; i < count && !run_.Stopped(); ++i) {
    const ZipEntryInfo& info = entries[i];
    // The percentage counts entries finished before this one: at i = 3 of 8 it shows 37% and 3/8.
    // The full 100% is posted by NormalEnd.
    TotalProgress(link_, int64_t(i * 100 / count), Format("%zu%%  %zu/%zu", i * 100 / count, i, count));
    if (info.isDirectory) continue;
    std::string name = ToNativePath(info.name);
    std::string lower = Lower(name);
    if (Contains(lower, "start.xbin")) continue;
    // With firmware mark '1' the image is sent under its hmiram name. Both copies are changed at
    // the same offset to stay in step, and this must precede IsRamImageSkipped, which compares the
    // final name.
    if (const size_t at = lower.find("qvram"); at != std::string::npos && link_.firmwareMark == '1') {
      name.replace(at, 5, "hmiram");
      lower.replace(at, 5, "hmiram");
    }
    if (IsRamImageSkipped(options_.modelIndex, name, identity_[3])) continue;
    std::vector<uint8_t> data;
    ZipError e = ZipError::Ok;
    try {
      // Moving the kept data out and resetting the slot frees each entry's memory at the end of
      // its own iteration instead of holding it for the whole download.
      if (i < kept_.size() && kept_[i]) data = std::move(*kept_[i]), kept_[i].reset();
      else e = zip_.Extract(i, data, options_.maxEntrySize);
    } catch (const std::bad_alloc&) {
      DebugLog("malloc memory failed.");
      Stop(DownloadStatus::OutOfMemory, info.name);
      break;
    }
    if (e != ZipError::Ok) {  // read once already: only a failing machine gets here
      DebugLog(Format("[81008] 打开工程数据文件Zip失败！ %s: %s", info.name.c_str(), ZipErrorText(e)));
      Stop(DownloadStatus::ArchiveUnreadable, info.name + ": " + ZipErrorText(e));
      break;
    }
    // Waits only for what is left of the pause: if 30 of 50 ms went into extracting this entry, 20
    // remain. Before the first entry the deadline is 0, so there is nothing to wait for.
    link_.Clock().SleepUntilUs(gapEnd);
    SendEntry(name, data);
    gapEnd = link_.Clock().DeadlineAfterMs(link_.Timing().entryPauseMs);
  }
  // The last entry has no successor to absorb its pause, so it is waited out here before the
  // ending commands.
  link_.Clock().SleepUntilUs(gapEnd);
}

// Reached after the entry loop, whether it ran through or was stopped. The status has to be
// settled from the run state here, because the run state is set to stopped further down even after
// a complete download.
DownloadOutcome Download::NormalEnd() {
  zip_.Close();
  kept_.clear();
  TotalProgress(link_, -1, "100%");
  if (run_.Stopped()) {
    // Stopped, timed out or failed: the panel holds part of the project.
    if (status_ == DownloadStatus::Completed)
      status_ = link_.TimeOuts() != timeOutsBefore_ ? DownloadStatus::TimedOut : DownloadStatus::Cancelled;
    link_.CloseDevice();
    link_.busy = false;
    Log("手动取消下载，请断电重启触摸屏！");
  } else {
    Log("下载完毕，正在重启触摸屏...");
  }
  link_.SendRestart();
  TotalProgress(link_, 100, {});
  // start_ is taken after the model check, so connecting is not counted but the settling pause is.
  // Whole seconds are shown: 125400 ms gives 125.
  Log(Format("下载完成，共计耗时：%u秒", unsigned((link_.Clock().NowMs() - start_) / 1000)));
  if (link_.firmwareMark == '1') {
    Log("由于检测到触摸屏固件为旧版V3.0，将会自动更新固件至5.0");
    Log("  请再次点击下载按钮，以便完成剩余工程下载！");
    Log("  再次下载完成后，请重新校正触摸屏即可.");
  }
  link_.Post(TransferEvent(TransferEventKind::RestoreIdle));
  const LinkTiming& t = link_.Timing();
  link_.Pause(t.endPauseMs[0]);
  link_.SendLinkEnd();
  link_.Pause(t.endPauseMs[1]);
  link_.CloseDevice();
  link_.Pause(t.endPauseMs[2]);
  link_.busy = false;
  run_.RequestStop();
  return Finish(status_, detail_);
}

// The order matters: the panel is identified and matched to the model, then the archive is read
// and its names checked, and only then does EntryLoop send file data. Failures up to that point
// leave through FailEnd, later ones through NormalEnd.
DownloadOutcome Download::Run() {
  const int m = options_.modelIndex;
  link_.busy = true;
  timeOutsBefore_ = link_.TimeOuts();
  if (!Connect()) {
    Log(Format("当前工程型号: %s", ModelDisplayName(m).c_str()));
    Log(Format("当前硬件型号: %s", ModelNameForHardwareCode(identity_[3]).c_str()));
    Log("连接HMI失败，请检查背面标签的型号是否与工程一致！ ");
    return FailEnd(DownloadStatus::ConnectFailed, "no identification");
  }
  const int h = identity_[3];
  if (IsColourTextPanel(h)) {
    Log("当前硬件型号为：彩色文本QM53");
    Log("请在官网 www.kestrun.example 下载专用软件即可！");
    Log(" ");
    return FailEnd(DownloadStatus::ColourTextPanel, Format("hardware code %d", h));
  }
  // Stored on the link because both the renaming in EntryLoop and the closing hints in NormalEnd
  // read it from there.
  link_.firmwareMark = identity_[4];
  if (!IsPanelOfModel(m, h, PanelModelMatch::kIndexOrListedCodes)) {
    link_.Pause(link_.Timing().mismatchPauseMs);
    link_.Post(TransferEvent(TransferEventKind::RestoreIdle));
    // Codes 7 and 3 are shared by several models, so all candidates are listed instead of a single
    // name.
    if (h == 7)
      Log(Format("硬件型号: %s 或 %s", ModelDisplayName(7).c_str(), ModelDisplayName(12).c_str()));
    else if (h == 3)
      Log(Format("硬件型号: %s 或 %s 或 %s", ModelDisplayName(3).c_str(), ModelDisplayName(15).c_str(),
                 ModelDisplayName(17).c_str()));
    else if (h == 97)
      Log("硬件型号: QM52(480*272))");
    else
      Log(Format("硬件型号: %s", ModelNameForHardwareCode(h).c_str()));
    Log(Format("工程型号: %s", ModelDisplayName(m).c_str()));
    Log("连接的HMI型号与当前组态选择的不一致!");
    Log("");
    Log("解决办法：");
    Log("  先查看触摸屏背面纸质标签，查看该硬件型号");
    Log("  再请依次单击菜单中的设置/系统参数，重新选择相应的型号！");
    Log(Format("  Ret=%d  RecvType=%d  ProjType=%d", identity_[0], h, m));
    Log("");
    return FailEnd(DownloadStatus::ModelMismatch, Format("hardware code %d, model %d", h, m));
  }
  Log("连接成功，开始下载...");
  start_ = link_.Clock().NowMs();
  link_.Pause(link_.Timing().connectSettleMs);
  TotalProgress(link_, 0, {});

  if (!OpenArchive()) {
    Log("下载失败，找不到工程数据，请重新编译！");
    // FailEnd runs first, so the owner receives DownloadDone before the explanatory message, with
    // the device already closed.
    DownloadOutcome out = FailEnd(DownloadStatus::ArchiveUnreadable, detail_);
    DebugLog("[81008] 打开工程数据文件Zip失败！");
    link_.Post(TransferEvent(TransferEventKind::Message, "[81008] 打开工程数据文件Zip失败！"));
    return out;
  }
  if (!CheckEntries()) return FailEnd(status_, detail_);
  if (options_.screenCount == 0) {
    const std::string text = Format("[81009] 获取工程画面信息失败！ PageCount = %d", options_.screenCount);
    DownloadOutcome out = FailEnd(DownloadStatus::NoScreens, text);
    DebugLog(text);
    link_.Post(TransferEvent(TransferEventKind::Message, text));
    return out;
  }
  EntryLoop();
  return NormalEnd();
}

}  // namespace

// The temporary lives until Run has returned, which keeps the reference to options valid
// throughout.
DownloadOutcome DownloadProject(UsbLink& link, const DownloadOptions& options) {
  return Download(link, options).Run();
}

}  // namespace kv::transfer
