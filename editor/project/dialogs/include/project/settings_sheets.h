// The panel settings sheets of the 设置 menu and the project tree, bound into the main
// frame's runners: the two link sheets so far.
#pragma once

namespace kv {
class CMainFrame;
}

namespace kv::project {

// Gives the frame's settings commands and runners their sheets.
void BindSettingsSheets(CMainFrame& frame);

}  // namespace kv::project
