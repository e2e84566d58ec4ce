// The update check and the installer download.
#include "editor/frame/update_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/file_io.h"
#include "common/format.h"
#include "common/gbk.h"
#include "common/sha256.h"
#include "common/utf8.h"
#include "editor/frame/help_commands.h"
#include "editor/frame/local_version.h"
#include "editor/shell/app_settings.h"
#include "platform/http_get.h"
#include "platform/settings.h"

namespace kv {

namespace {

// Computed in size_t because 2 << 30 overflows a 32-bit int; the result is 2147483648 bytes.
// DownloadInstaller passes it as the request's byte limit.
constexpr size_t kInstallerLimit = size_t(2) << 30;
constexpr int64_t kStatusIntervalMs = 800;
constexpr const char* kNoAddress = "没有设置更新地址，未检查新版！";

// The process's single record. Check workers write it while dialogs read it from another thread,
// so CurrentUpdates and ChangeUpdates take the mutex before they touch `info`.
struct UpdateStore {
  std::mutex mutex;
  UpdateInfo info;
};
// A function-local static is built on first use, and C++ makes that thread-safe, so the order of
// static initialisers in other units does not matter.
UpdateStore& Store() {
  static UpdateStore store;
  return store;
}

// UTF-8 is tested first because plain ASCII passes that test and comes back unchanged; GBK
// conversion is the fallback for the remaining bytes.
std::string Decoded(std::string_view bytes) { return IsValidUtf8(bytes) ? std::string(bytes) : gbk::ToUtf8(bytes); }

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != head[i]) return false;
  return true;
}

// The numbers of a version, or none when it is not digits and single full stops.
std::optional<std::vector<uint64_t>> VersionNumbers(std::string_view text) {
  std::vector<uint64_t> numbers;
  size_t i = 0;
  while (true) {
    const size_t start = i;
    uint64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // The 20th digit of a run refuses the text. Nineteen nines, 9999999999999999999, still fit
      // below the uint64_t maximum of 18446744073709551615, so the sum on the next line cannot
      // wrap. Leading zeros count as digits too.
      if (i - start >= 19) return std::nullopt;  // beyond what a number holds
      n = n * 10 + uint64_t(text[i] - '0');
    }
    // A run without digits ends here, which refuses "", ".1", "1..2" and also "1.", whose full
    // stop is followed by the end of the text.
    if (i == start) return std::nullopt;
    numbers.push_back(n);
    if (i == text.size()) return numbers;
    if (text[i] != '.') return std::nullopt;
    ++i;
  }
}

// A name of the host's folder: no separator, no "..", nothing below a blank.
bool IsPlainName(std::string_view name) {
  // ".." is searched for anywhere, so "a..b" is refused as well as "..". Single full stops inside
  // a name, as in "setup.exe", pass.
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  // The cast keeps bytes from 0x80 up out of the control range where char is signed, so UTF-8
  // names pass. A blank (0x20) passes too and is encoded later.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// Encodes one path segment byte by byte: a blank becomes %20 and a three-byte UTF-8 character
// becomes three escapes. A '/' would be escaped as well, so a whole path must not be passed in.
std::string PercentEncoded(std::string_view segment) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : segment) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The words are fragments: RunUpdateCheck sets them between its own prefix and "！", and
// DownloadInstaller hands them on as `detail`. The return after the switch serves a value outside
// the listed ones.
const char* ReasonOf(HttpStatus status) {
  switch (status) {
    case HttpStatus::kOk: return "";
    case HttpStatus::kRefused: return "地址无效";
    case HttpStatus::kNoAnswer: return "无法连接服务器";
    case HttpStatus::kTimedOut: return "服务器没有应答";
    case HttpStatus::kHttpError: return "服务器没有这个文件";
    case HttpStatus::kTooLarge: return "文件过大";
    case HttpStatus::kCutShort: return "文件不完整";
    case HttpStatus::kCancelled: return "已取消";
    case HttpStatus::kSinkRefused: return "文件无法保存";
    case HttpStatus::kFailed: return "网络错误";
  }
  return "网络错误";
}

// The manifest's values of `from` into `to`, which keeps its version texts, lines and outcome.
void TakeManifestValues(UpdateInfo& to, const UpdateInfo& from) {
  // The whole record is replaced and five fields are put back. A new manifest field is therefore
  // taken over without a change here, while a new field that must outlive a check has to be
  // restored below. Both callers run this inside ChangeUpdates, under the lock.
  UpdateInfo kept = std::move(to);
  to = from;
  to.localVersion = std::move(kept.localVersion);
  to.localVersionText = std::move(kept.localVersionText);
  to.messageLines = std::move(kept.messageLines);
  to.outcome = std::move(kept.outcome);
  to.checksDone = kept.checksDone;
}

// Text and count change under one lock, so a reader that sees a new count also sees its words.
// Each path through RunUpdateCheck comes here once, which keeps checksDone equal to the checks
// ended.
void SetOutcome(const std::string& outcome) {
  ChangeUpdates([&](UpdateInfo& info) {
    info.outcome = outcome;
    ++info.checksDone;
  });
}

}  // namespace

UpdateInfo CurrentUpdates() {
  std::lock_guard<std::mutex> lock(Store().mutex);
  return Store().info;
}

// The mutex is not recursive: `change` must not call CurrentUpdates or ChangeUpdates, and should
// be short, since readers wait for it.
void ChangeUpdates(const std::function<void(UpdateInfo&)>& change) {
  std::lock_guard<std::mutex> lock(Store().mutex);
  change(Store().info);
}

int ReadUpdateManifest(std::string_view bytes, UpdateInfo* info) {
  const std::string text = Decoded(bytes);
  auto read = [&](std::string_view section, std::string_view key) { return ReadIniText(text, section, key); };
  info->url = read("update", "url");
  // This overwrites the default of `dir`, so a manifest without the key leaves it empty and
  // BuildHostFileUrl then adds no folder.
  info->dir = read("update", "dir");
  info->ver = read("update", "ver");
  info->ver2 = read("update", "ver2");
  info->file = read("update", "file");
  info->message = read("update", "message");
  info->title = read("update", "title");
  info->sha256 = read("update", "sha256");
  info->share = read("download", "share");
  info->sample = read("download", "sample");
  const std::string type = read("update", "type");
  int value = 0;
  // "2x" gives 2 and "x" gives 0. The cap keeps a long row of digits from overflowing: the largest
  // intermediate value is 1000000 * 10 + 9.
  for (char c : type) {
    if (c < '0' || c > '9') break;
    value = std::min(value * 10 + (c - '0'), 1000000);
  }
  info->type = value;
  // The raw text of `type` is tested, not its number, so "0" or "x" still makes a complete
  // manifest, one that offers nothing.
  return !info->url.empty() && !info->ver.empty() && !type.empty() ? 1 : 0;
}

int CompareVersions(std::string_view offered, std::string_view local) {
  auto a = VersionNumbers(offered);
  auto b = VersionNumbers(local);
  if (!a || !b) return 0;
  const size_t n = std::max(a->size(), b->size());
  // Vectors compare element by element and a longer one wins a tie, so without the padding "3.2.0"
  // would count as newer than "3.2". With it both are {3,2,0}. Numbers are compared, not text, so
  // "3.10" is newer than "3.9".
  a->resize(n, 0);
  b->resize(n, 0);
  return *a > *b ? 1 : 0;
}

int CompareManifestVersion(const UpdateInfo& info) {
  return info.type == 0 ? 0 : CompareVersions(info.ver, info.localVersion);
}

std::optional<std::string> BuildHostFileUrl(const UpdateInfo& info, std::string_view name) {
  std::string base = info.url;
  if (!StartsWithNoCase(base, "http://") && !StartsWithNoCase(base, "https://")) {
    if (base.find("://") != std::string::npos) return std::nullopt;
    base = "http://" + base;
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!IsWebAddress(base) || !IsPlainName(name)) return std::nullopt;
  if (!info.dir.empty()) {
    // `dir` follows the same rule as a file name, so it is a single folder level; "a/b" gives no
    // address.
    if (!IsPlainName(info.dir)) return std::nullopt;
    base += "/" + PercentEncoded(info.dir);
  }
  return base + "/" + PercentEncoded(name);
}

std::vector<std::string> ChangeTextLines(std::string_view bytes) {
  const std::string text = Decoded(bytes);
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\n\r\nb\n" gives "a", "" and "b": blank lines are kept, and a final line break adds no
  // empty line after it. The last line may lack its break.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string UpdateAddress() { return ReadIniString("update", "address", SettingsPath()); }

int RunUpdateCheck(const std::string& address, const std::atomic<bool>* cancel, std::string* failure,
                   const UpdateCheckLimits& limits) {
  // Every failure leaves through here, so the outcome is recorded even when the caller passes no
  // `failure`.
  auto fail = [&](const std::string& words) {
    SetOutcome(words);
    if (failure) *failure = words;
    return kUpdateFailed;
  };
  // Without an address nothing is fetched, and the manifest values of an earlier check stay in the
  // store.
  if (address.empty()) return fail(kNoAddress);
  std::string base = address;
  while (!base.empty() && base.back() == '/') base.pop_back();
  HttpRequest request;
  request.url = base + std::string(kManifestPath);
  request.noCache = true;
  request.connectSeconds = limits.connectSeconds;
  request.totalSeconds = limits.totalSeconds;
  request.maxBytes = limits.manifestBytes;
  request.cancel = cancel;
  std::string body;
  const HttpResult fetched = HttpGetText(request, &body);
  if (!fetched.ok()) {
    // As after a check that found nothing: no offer, no links of the manifest.
    ChangeUpdates([](UpdateInfo& info) { TakeManifestValues(info, UpdateInfo{}); });
    SetManifestLinks({}, {});
    return fail(std::string("检查新版失败：") + ReasonOf(fetched.status) + "！");
  }
  UpdateInfo manifest;
  const bool readable = ReadUpdateManifest(body, &manifest) == 1;
  if (!readable) manifest.type = 0;  // nothing is offered by a manifest that lacks its keys
  SetManifestLinks(manifest.share, manifest.sample);
  // Unset means the text was not fetched, and the stored lines stay. A fetched but empty text is a
  // set, empty list and clears them.
  std::optional<std::vector<std::string>> lines;
  if (manifest.type != 0) {
    if (auto url = BuildMessageUrl(manifest)) {
      // The copy carries over the cancel flag and the time limits. The limits count per request,
      // so with the defaults a check may take 10 seconds for each of its two fetches.
      HttpRequest text = request;
      text.url = *url;
      text.maxBytes = limits.changeTextBytes;
      std::string change;
      if (HttpGetText(text, &change).ok()) lines = ChangeTextLines(change);
    }
  }
  // Both fetches are over before the lock is taken, so the dialogs do not wait on the network.
  ChangeUpdates([&](UpdateInfo& info) {
    TakeManifestValues(info, manifest);
    if (lines) info.messageLines = std::move(*lines);
  });
  // Comes after the store has changed: an incomplete manifest, with its type set to 0, has by now
  // replaced any earlier offer.
  if (!readable) return fail("检查新版失败：更新信息无效！");
  // Receives none of the new values as arguments and is called after they are stored; keep this
  // order. Nonzero is taken as newer.
  const int newer = GetLocalVersion();
  SetOutcome(newer ? "发现新版本：" + (manifest.ver2.empty() ? manifest.ver : manifest.ver2) : std::string(kNewestText));
  return newer ? kUpdateNewer : kUpdateNewest;
}

// The flag is set before the joins so that running fetches can stop early. Holding the mutex while
// joining cannot deadlock, because the workers do not take it. The joins end before the members
// the workers use are destroyed.
UpdateChecker::~UpdateChecker() {
  cancel_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::thread& t : threads_) t.join();
}

void UpdateChecker::Start(bool manual) {
  // Counted before the thread exists, so Running() includes this check as soon as Start returns.
  // The update/auto setting is not read here; that decision is the caller's.
  ++running_;
  std::lock_guard<std::mutex> lock(mutex_);
  threads_.emplace_back([this, manual] {
    std::string failure;
    const int result = RunUpdateCheck(UpdateAddress(), &cancel_, &failure);
    // An automatic check that fails or finds nothing posts no message, though its outcome is still
    // in the store. The count drops after the post, so at Running() == 0 the messages are already
    // sent.
    if (!cancel_ && (result == kUpdateNewer || manual)) view_.Post(kMsgUpdateCheckResult, result, 0, failure);
    --running_;
  });
}

// Examples: (42, 0, 512.7) gives "[42%] 512 KB/S", with the fraction cut off; (-1, 2048, 1536)
// gives "[2048 KB] 1.50 MB/S".
std::string DownloadStatusText(int percent, uint64_t receivedKb, double kbPerSecond) {
  const std::string head = percent >= 0 ? Format("[%d%%]", percent) : Format("[%llu KB]", (unsigned long long)receivedKb);
  if (kbPerSecond < 1024) return head + Format(" %u KB/S", unsigned(kbPerSecond));
  return head + Format(" %.2f MB/S", kbPerSecond / 1024);
}

DownloadMeter::Step DownloadMeter::Update(uint64_t received, int64_t announced, int64_t nowMs) {
  Step step;
  // A length of 0 or none gives no percentage: the bar shows that it is busy.
  const int percent = announced > 0 ? int(std::min<uint64_t>(100, received * 100 / uint64_t(announced))) : -1;
  step.position = percent;
  // lastStatusMs_ begins at the start time, so the first status text comes 800 ms into the
  // download at the earliest.
  if (nowMs - lastStatusMs_ >= kStatusIntervalMs) {
    lastStatusMs_ = nowMs;
    // The rate is the average since the start, not the current speed; the minimum of 1 ms avoids a
    // division by zero. Example: 3145728 of 12582912 bytes after 2000 ms are 25 percent and 3072
    // KB / 2 s = 1536, shown as "[25%] 1.50 MB/S".
    const double seconds = double(std::max<int64_t>(nowMs - startMs_, 1)) / 1000.0;
    step.status = DownloadStatusText(percent, received / 1024, double(received / 1024) / seconds);
  }
  return step;
}

InstallerDownload DownloadInstaller(const UpdateInfo& info, const std::string& folder, const std::atomic<bool>& cancel,
                                    const std::function<void(uint64_t received, int64_t announced)>& progress) {
  // `result` starts as kFailed, so the early returns need to set only `detail`.
  InstallerDownload out;
  const std::optional<std::string> url = BuildInstallerUrl(info);
  if (!url) {
    out.detail = "安装程序的地址无效";
    return out;
  }
  // The digest is parsed before any request: a manifest without a well-formed SHA-256 downloads
  // nothing.
  const std::optional<Sha256::Digest> expected = Sha256::FromHex(info.sha256);
  if (!expected) {
    out.detail = "更新信息没有安装程序的校验值";
    return out;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // BuildInstallerUrl has already put info.file through IsPlainName, so the name holds no
  // separator and no ".."; keep that call ahead of this join.
  const std::string path = (std::filesystem::path(folder) / info.file).string();
  HttpRequest request;
  request.url = *url;
  request.noCache = true;
  request.connectSeconds = 10;
  request.totalSeconds = 0;
  request.stallSeconds = 30;
  request.maxBytes = kInstallerLimit;
  request.cancel = &cancel;
  HttpResult fetched;
  bool mismatch = false;
  const FileStatus written = WriteFileReplacingInPieces(path, [&](const FilePieceWriter& write) {
    Sha256 hash;
    uint64_t received = 0;
    fetched = HttpGet(request, [&](std::string_view piece, int64_t announced) {
      // Written first, then hashed and counted, so the hash and the progress cover only pieces the
      // writer accepted.
      if (!write(piece)) return false;
      hash.Update(piece.data(), piece.size());
      received += piece.size();
      progress(received, announced);
      return true;
    });
    if (!fetched.ok()) return false;
    // Reached only after a complete fetch, so a cancelled or broken download is not reported as a
    // mismatch. Returning false keeps the writer from putting the file in place.
    mismatch = hash.Final() != *expected;
    return !mismatch;
  });
  // The order matters: a mismatch also makes the writer fail while the fetch itself was fine, so
  // it is tested before `written`, which would otherwise blame the saving.
  if (fetched.status == HttpStatus::kCancelled) {
    out.result = InstallerDownload::Result::kCancelled;
  } else if (mismatch) {
    out.result = InstallerDownload::Result::kMismatch;
    out.detail = "安装程序的校验值不符";
  } else if (!fetched.ok()) {
    out.detail = ReasonOf(fetched.status);
  } else if (written != FileStatus::kOk) {
    out.detail = "安装程序无法保存到 " + path;
  } else {
    out.result = InstallerDownload::Result::kDone;
    out.path = path;
  }
  return out;
}

}  // namespace kv
