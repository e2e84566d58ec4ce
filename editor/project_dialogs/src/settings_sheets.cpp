// The settings sheets bound into the main frame.
#include "project/tables.h"
#include "project/settings_sheets.h"

#include "platform/ui/main_frame.h"
#include "project/address_item_pages.h"
#include "project/alarm_area_dialogs.h"
#include "project/clock_page.h"
#include "project/collector_pages.h"
#include "project/compile_options_page.h"
#include "project/link_pages.h"
#include "project/system_parameters.h"
#include "project/transfer_dialogs.h"
#include "widgets/settings_host.h"

namespace kv::project {

namespace {
// Shares its handler with the system parameters command in BindSettingsSheets, so both entries run
// the same function.
constexpr int kCmdParameterSettings = 32853;  // the view's 参数设定(&P): the same sheet
}  // namespace

// Each handler captures the frame by reference and uses it when it runs, so the frame has to live
// as long as the handlers can be called.
void BindSettingsSheets(SettingsHost& frame) {
  // The link number counts from zero: 1 opens the sheet of link 2, and every other value falls
  // back to link 1.
  frame.DialogRunners().linkSheet = [&frame](int link) { link == 1 ? RunLink2Sheet(frame) : RunLink1Sheet(frame); };
  frame.DialogRunners().dataTransferList = [&frame] { ShowDataTransferList(frame); };
  frame.DialogRunners().digitalAlarmDialog = [&frame] { RunDigitalAlarmDialog(frame); };
  frame.DialogRunners().analogAlarmDialog = [&frame] { RunAnalogAlarmDialog(frame); };
  frame.Commands().SetHandler(kCmdCompileOptions, [&frame] { RunCompileOptionsSheet(frame); });
  frame.Commands().SetHandler(kCmdPanelStatus, [&frame] { RunPanelStatusSheet(frame); });
  frame.Commands().SetHandler(kCmdClock, [&frame] { RunClockSheet(frame); });
  // 系统参数 of the settings menu and the view's 参数设定.
  for (int command : {kCmdSystemParameters, kCmdParameterSettings})
    frame.Commands().SetHandler(command, [&frame] { RunSystemParametersSheet(frame); });
  frame.Commands().SetHandler(kCmdPlcControl, [&frame] { RunPlcControlSheet(frame); });
}

// Kinds 71, 76 and 72 lead to a sheet. Any other kind returns kIdCancel without showing one, which
// a caller can't tell from a cancelled sheet.
int RunSettingsKindSheet(SettingsHost& frame, int32_t kind, std::string_view caption) {
  if (kind == 71) return RunGeneralSettingsSheet(frame);
  if (kind == 76) return caption.empty() ? RunCollectorSheet(frame) : RunCollectorSheet(frame, caption);
  if (kind != 72) return kv::ui::kIdCancel;
  kv::ui::PropertySheet sheet(0, "状态");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic("panel-status");
  // The sheet is handed the address of this local page, so the page must stay in scope until
  // DoModal has returned.
  CHMI_Status status(frame);
  sheet.AddPage(&status);
  return sheet.DoModal();
}

}  // namespace kv::project
