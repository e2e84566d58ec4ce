// The commands of the 帮助 menu that reach outside the editor: the panel firmware update,
// the one-click USB driver installer, the web links and the shipped help.
#pragma once
#include <string>
#include <string_view>

namespace kv {

class CMainFrame;

inline constexpr int kCmdHelpDocument = 57670;
inline constexpr int kCmdInstallUsbDriver = 33166;
inline constexpr int kCmdFirmwareUpdate = 33177;
inline constexpr int kCmdShareLink = 33182;
inline constexpr int kCmdSampleLink = 33183;
inline constexpr int kCmdHomeLink = 33184;

// The help file in the program folder and the driver installer in its USB folder.
inline constexpr std::string_view kHelpFile = "Kestrun.html";
inline constexpr std::string_view kUsbInstaller = "USB/Faldrin";

// The links' settings in config.dll, used when the update manifest names none.
inline constexpr std::string_view kLinkSection = "link";

// Binds the help commands' rows.
void AddHelpCommands(CMainFrame& frame);

// The `download` addresses of the last update manifest read (empty: none); the update check
// sets them, from any thread.
void SetManifestLinks(std::string share, std::string sample);

}  // namespace kv
