// The panel settings sheets of the 设置 menu and the project tree, bound into the main
// frame's commands and runners, and the sheets of the settings kinds that the view's
// property dispatch opens with the same pages.
#pragma once
#include <cstdint>
#include <string_view>

namespace kv {
class SettingsHost;
}

namespace kv::project {

// Gives the frame's settings commands and runners their sheets.
void BindSettingsSheets(SettingsHost& frame);

// The sheet of settings kind 71 ("触摸屏一般设置": system parameters and level passwords),
// 72 ("状态") or 76 (the history data collector, "历史数据" unless `caption` names another
// title), run modally: its result; kIdCancel for another kind.
int RunSettingsKindSheet(SettingsHost& frame, int32_t kind, std::string_view caption = {});

}  // namespace kv::project
