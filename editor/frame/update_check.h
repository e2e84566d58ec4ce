// The update check: the editor asks its update host (the setting update/address of
// config.dll, empty by default: no check) for the manifest "/QVHMIV3.3/config.txt", an INI
// text naming the newest version, its change text and its installer; compares the version
// with the installed one, number by number; and reports to the view with message 9024.
// The installer download of the update dialog and its checks live here too, free of
// widgets: the dialogs (update_dialogs.h) show what these functions report.
//
// Manifest, section `update`: url (the host, "host[:port]" or an http(s) address), dir,
// ver, ver2, file, message, title, type, sha256 (the installer's SHA-256 in hex); section
// `download`: share and sample (the links of commands 33182 and 33183). Every value counts
// at most 254 bytes; the text is UTF-8 when it is valid UTF-8, else GBK.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/messages.h"

namespace kv {

// The view's message of a check's result: wParam kUpdateNewer opens the update dialog,
// kUpdateNewest says "当前已经最新版本！", kUpdateFailed shows the message's text.
inline constexpr int kMsgUpdateCheckResult = 9024;
inline constexpr int kUpdateNewest = 0;
inline constexpr int kUpdateNewer = 1;
inline constexpr int kUpdateFailed = 2;

inline constexpr std::string_view kManifestPath = "/QVHMIV3.3/config.txt";
inline constexpr std::string_view kNewestText = "当前已经最新版本！";

// The update values: what the last manifest said and the installed version's texts. One
// record for the process, behind a lock (CurrentUpdates, the functions below).
struct UpdateInfo {
  std::string url;      // the host of the change text and the installer
  std::string dir = "QVHMI";
  std::string ver;      // the newest version number, digits and full stops
  std::string ver2;     // the newest version as shown
  std::string file;     // the installer's file name
  std::string message;  // the change text's file name
  std::string title;    // the update dialog's caption
  std::string sha256;   // the installer's SHA-256, hex
  std::string share;    // the links of the download section
  std::string sample;
  int type = 0;  // 0 no update; 1 offered; 2 mandatory; 3 and above offered (2 and up hide the main window)
  std::string localVersion;      // reported by RQGetVersion
  std::string localVersionText;  // reported by RQGetVersionEx; shown as the current version
  std::vector<std::string> messageLines;  // the change text's lines
  std::string outcome;  // the last check's outcome in words ("" before any check)
  int checksDone = 0;   // checks ended so far
};

// A copy of the update values, taken under their lock.
UpdateInfo CurrentUpdates();
// Runs `change` on the update values under their lock.
void ChangeUpdates(const std::function<void(UpdateInfo&)>& change);

// Reads a manifest's text into `info` (its manifest values; a missing key reads as empty
// and `type` as 0, `type` as far as its first non-digit). 1 when url, ver and type are all
// non-empty, else 0.
int ReadUpdateManifest(std::string_view text, UpdateInfo* info);

// Versions compare number by number ("3.2.1.1" is newer than "3.1.1500.618"; missing
// numbers count 0). 1 when `offered` is newer than `local`, 0 when not, also when either is
// no version (empty, not digits and single full stops, a number beyond 19 digits).
int CompareVersions(std::string_view offered, std::string_view local);
// The version rule: 0 for type 0, else CompareVersions(ver, localVersion).
int CompareManifestVersion(const UpdateInfo& info);

// The address of a file of the host: url, dir and the name, dir and name percent-encoded.
// None when url is no host or address (blanks, control characters, another scheme) or the
// name is empty, holds '/', '\\', ".." or a control character.
std::optional<std::string> BuildHostFileUrl(const UpdateInfo& info, std::string_view name);
inline std::optional<std::string> BuildMessageUrl(const UpdateInfo& info) { return BuildHostFileUrl(info, info.message); }
inline std::optional<std::string> BuildInstallerUrl(const UpdateInfo& info) { return BuildHostFileUrl(info, info.file); }

// The change text's lines without their line breaks (UTF-8 when valid, else GBK).
std::vector<std::string> ChangeTextLines(std::string_view bytes);

// The update host of config.dll (update/address); empty: no check.
std::string UpdateAddress();

// The bounds of one check's fetches.
struct UpdateCheckLimits {
  long connectSeconds = 5;
  long totalSeconds = 10;  // each of the manifest and the change text
  size_t manifestBytes = 64 * 1024;
  size_t changeTextBytes = 256 * 1024;
};

// One check, as the worker runs it: the manifest, the change text (kept from the last
// good fetch when it cannot be had), the installed version, the links of commands 33182 and
// 33183, the outcome. Gives the 9024 parameter; a failure's words in `failure`.
int RunUpdateCheck(const std::string& address, const std::atomic<bool>* cancel, std::string* failure,
                   const UpdateCheckLimits& limits = {});

// The view's update-check workers: each check runs on its own thread and reports with
// message 9024 to the poster. A check at start-up (`manual` false) runs only with the
// update/auto setting on and reports only a newer version; a check the user asked for always
// reports. The object cancels and waits for its workers when it goes.
class UpdateChecker {
 public:
  explicit UpdateChecker(ui::MessagePoster view) : view_(std::move(view)) {}
  ~UpdateChecker();
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  void Start(bool manual);
  // Checks started and not yet ended.
  int Running() const { return running_.load(); }

 private:
  ui::MessagePoster view_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> running_{0};
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

// ---- the installer download ----------------------------------------------------------

// What the update dialog's status line and bar show as the download goes: the bar's
// position (0 to 100; -1 busy, when the length is 0 or unknown) with every piece, and the
// status line at most every 800 ms: "[%u%%] %u KB/S" below 1024 KB/s, "[%u%%] %.2f MB/S"
// from it; with no length the received kilobytes stand in the brackets.
class DownloadMeter {
 public:
  explicit DownloadMeter(int64_t startMs) : startMs_(startMs), lastStatusMs_(startMs) {}
  struct Step {
    int position = 0;
    std::optional<std::string> status;
  };
  Step Update(uint64_t received, int64_t announced, int64_t nowMs);

 private:
  int64_t startMs_;
  int64_t lastStatusMs_;
};
// The status text of a percentage (or, below 0, none) and a rate in KB/s.
std::string DownloadStatusText(int percent, uint64_t receivedKb, double kbPerSecond);

struct InstallerDownload {
  enum class Result { kDone, kCancelled, kFailed, kMismatch };
  Result result = Result::kFailed;
  std::string path;    // the saved installer (kDone)
  std::string detail;  // the failure in words
};
// The installer of `info` into `folder` under its plain name, through the atomic writer:
// the file appears only whole and only when its SHA-256 is the manifest's; a partial or
// mismatching download leaves nothing. `progress` sees the received and announced bytes.
InstallerDownload DownloadInstaller(const UpdateInfo& info, const std::string& folder, const std::atomic<bool>& cancel,
                                    const std::function<void(uint64_t received, int64_t announced)>& progress);

}  // namespace kv
