// The help commands of the main frame.
#include "editor/frame/help_commands.h"

#include <filesystem>
#include <mutex>

#include "editor/frame/main_frame.h"
#include "editor/shell/app_settings.h"
#include "editor/shell/shell_message.h"
#include "platform/http_get.h"
#include "platform/process.h"
#include "platform/program_dir.h"
#include "platform/settings.h"
#include "platform/ui/help_window.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell_open.h"
#include "transfer/ui/firmware_update.h"

namespace kv {

namespace {

// Carries out the help menu's commands: each handler checks its file or address first and shows a
// message when it cannot go on. The web links prefer the addresses of the last update manifest,
// which SetManifestLinks stores under a mutex, and fall back to the settings file. AddHelpCommands
// binds the handlers to the frame and also hands the guide's opener to the property sheets.
constexpr const char* kNoInstaller = "缺少驱动安装程序，请重新安装软件！";
constexpr const char* kNoHelp = "缺少帮助文档，请重新安装软件！";
constexpr const char* kHelpTitle = "Kestrun 帮助";
constexpr const char* kNoAddress = "没有设置网址！";
constexpr const char* kBadAddress = "网址无效，未打开：\r\n";

struct ManifestLinks {
  std::mutex mutex;
  std::string share;
  std::string sample;
};
// Built on the first call, which C++ makes safe even when two threads arrive together.
ManifestLinks& Links() {
  static ManifestLinks links;
  return links;
}

// The manifest's address when it has one, else the setting `key` of the links' section.
void OpenLink(const std::string& fromManifest, std::string_view key) {
  std::string address = fromManifest;
  if (address.empty()) address = ReadIniString(kLinkSection, key, SettingsPath());
  if (address.empty()) {
    ShowShellMessage(kNoAddress, mb::kOk | mb::kIconExclamation);
    return;
  }
  // Checked for both sources, so an address from the manifest is held to the same rule as one from
  // the settings.
  if (!IsWebAddress(address)) {
    ShowShellMessage(kBadAddress + address, mb::kOk | mb::kIconExclamation);
    return;
  }
  ui::ShellOpen(address);
}

void InstallUsbDriver() {
  const std::string program = ProgramPath(kUsbInstaller);
  std::error_code error;
  if (!std::filesystem::is_regular_file(program, error)) {
    ShowShellMessage(kNoInstaller, mb::kOk | mb::kIconExclamation);
    return;
  }
  // An installer that is there but cannot be started gives the same message as a missing one.
  if (!StartDetached(program, {}, nullptr, ProgramPath("USB")))
    ShowShellMessage(kNoInstaller, mb::kOk | mb::kIconExclamation);
}

// The user guide, at the section `topic` ("" for its start), in the suite's help window:
// it needs no browser on the machine.
void OpenHelp(const std::string& topic) {
  const std::string file = ProgramPath(kHelpFile);
  std::error_code error;
  // The window is tried only when the file is there; either failure shows the message with the
  // full path looked for.
  if (!std::filesystem::is_regular_file(file, error) || !ui::ShowHelpWindow(file, topic, kHelpTitle))
    ShowShellMessage(std::string(kNoHelp) + "\r\n" + file, mb::kOk | mb::kIconExclamation);
}

}  // namespace

void SetManifestLinks(std::string share, std::string sample) {
  std::lock_guard<std::mutex> lock(Links().mutex);
  Links().share = std::move(share);
  Links().sample = std::move(sample);
}

void AddHelpCommands(CMainFrame& frame) {
  // Returns a copy made under the lock, so the mutex is free again before OpenLink shows a message
  // or opens anything. It runs at each click, so a manifest read after start-up still counts.
  auto manifest = [](std::string ManifestLinks::*member) {
    std::lock_guard<std::mutex> lock(Links().mutex);
    return Links().*member;
  };
  frame.Commands().Add({.id = kCmdFirmwareUpdate, .handler = [] { transfer::RunFirmwareUpdate(); }});
  frame.Commands().Add({.id = kCmdInstallUsbDriver, .handler = InstallUsbDriver});
  frame.Commands().Add({.id = kCmdHelpDocument, .handler = [] { OpenHelp({}); }});
  // Every sheet's 帮助 opens the guide at the sheet's section.
  ui::PropertySheet::SetHelpHandler(OpenHelp);
  frame.Commands().Add({.id = kCmdShareLink, .handler = [manifest] { OpenLink(manifest(&ManifestLinks::share), "share"); }});
  frame.Commands().Add({.id = kCmdSampleLink, .handler = [manifest] { OpenLink(manifest(&ManifestLinks::sample), "sample"); }});
  // No manifest address exists for this link, so the empty text sends OpenLink straight to the
  // setting.
  frame.Commands().Add({.id = kCmdHomeLink, .handler = [] { OpenLink({}, "home"); }});
}

}  // namespace kv
