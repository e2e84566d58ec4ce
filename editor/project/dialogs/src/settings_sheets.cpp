// The settings sheets bound into the main frame.
#include "project/tables.h"
#include "project/settings_sheets.h"

#include "editor/shell/frame/main_frame.h"
#include "project/link_pages.h"

namespace kv::project {

void BindSettingsSheets(CMainFrame& frame) {
  frame.dialogs.linkSheet = [&frame](int link) { link == 1 ? RunLink2Sheet(frame) : RunLink1Sheet(frame); };
}

}  // namespace kv::project
