// The installed suite's version texts: the outside component "RQGetVersion" of the program
// folder reports them; without it the version number is "3.1.1500.618" and the text the
// editor shows stays as it was. Read at start-up for the status bar and the about box.
#pragma once
#include <string>

namespace kv {

// The update values the version rule reads and the version texts it fills.
struct UpdateInfo {
  std::string ver;  // newest version number offered by the update host ("" before a check)
  int type = 0;     // 0: no update offered
  std::string localVersion;      // reported by RQGetVersion
  std::string localVersionText;  // reported by RQGetVersionEx; shown as the current version
};
UpdateInfo& Updates();

// The version rule: 1 when the host offers a newer version than `local`.
int CompareManifestVersion(const UpdateInfo& info);
// Fills localVersion and localVersionText; the version rule's result.
int GetLocalVersion();

}  // namespace kv
