// The pictures of the commands and of the toolbox's items. A command's picture is our own
// drawing of its name, "UILayer/Icons/<name>.svg" in the program folder, where we ship
// one, else the desktop icon theme's icon of the name (the standard names: "document-new",
// "edit-copy", "zoom-in", ...); the names of the editor's own commands begin with
// "kestrun-", which no theme has and for which no theme is searched. Each name is looked
// up once per start. A toolbox item's picture is its part
// kind's own look, "UILayer/Toolbox/<kind>.png" (painted from the kind's template at build
// time), or for a drawn shape our drawing "UILayer/Icons/kestrun-part-<kind>.svg".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <QIcon>

namespace kv {

// The names of the editor's own pictures begin with it.
inline constexpr std::string_view kOwnIconPrefix = "kestrun-";
// The theme looked in after the desktop's: the one the suite installs with it.
inline constexpr char kFallbackIconTheme[] = "Adwaita";

// Once per process, before the first picture: the desktop's icon folders searched (a
// platform without a desktop searches none), its theme or else the fallback.
void UseDesktopIconTheme();
// Null when neither the theme nor the program folder has a picture of the name.
QIcon CommandIcon(std::string_view name);
// The next CommandIcon of each name looks again (a start of its own, as a bench makes).
void ForgetCommandIcons();
// Null when the program folder has no picture of the kind.
QIcon ToolboxIcon(int32_t kind);
// Our own drawing of the name in the program folder.
std::string OwnIconPath(std::string_view name);
std::string ToolboxIconPath(int32_t kind);

}  // namespace kv
