// The settings sheets bound into the main frame.
#include "project/tables.h"
#include "project/settings_sheets.h"

#include "editor/shell/frame/main_frame.h"
#include "project/address_item_pages.h"
#include "project/link_pages.h"

namespace kv::project {

// Connects the frame's link, panel status and PLC control commands to their sheets, and opens a
// sheet by kind number. The callbacks keep a reference to the frame, so it must outlive them.
void BindSettingsSheets(CMainFrame& frame) {
  frame.dialogs.linkSheet = [&frame](int link) { link == 1 ? RunLink2Sheet(frame) : RunLink1Sheet(frame); };
  frame.Commands().SetHandler(kCmdPanelStatus, [&frame] { RunPanelStatusSheet(frame); });
  frame.Commands().SetHandler(kCmdPlcControl, [&frame] { RunPlcControlSheet(frame); });
}

// Kind 72 alone opens a sheet; any other returns kIdCancel without showing anything.
int RunSettingsKindSheet(CMainFrame& frame, int32_t kind) {
  if (kind != 72) return kv::ui::kIdCancel;
  kv::ui::PropertySheet sheet(0, "状态");
  sheet.SetTreeViewMode();
  CHMI_Status status(frame);
  sheet.AddPage(&status);
  return sheet.DoModal();
}

}  // namespace kv::project
