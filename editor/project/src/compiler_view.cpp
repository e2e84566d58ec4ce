// The compiler's view from the project tables.
#include "project/compiler_view.h"

#include <algorithm>

namespace kv::project {
namespace {

compiler::StoredAddress ViewAddress(const StoredAddress& a) {
  return {a.link, a.device, a.station, a.number, a.type};
}

template <size_t N>
void CopyItems(const std::array<PlcItem, N>& from, std::array<compiler::PlcItem, N>& to) {
  for (size_t i = 0; i < N; ++i) to[i] = {from[i].enabled, ViewAddress(from[i].address)};
}

template <typename List>
std::vector<compiler::MacroListEntry> UsedEntries(const List& list, size_t capacity) {
  std::vector<compiler::MacroListEntry> used;
  const size_t count = std::min({size_t(std::max(list.count, 0)), capacity, list.entries.size()});
  for (size_t i = 0; i < count; ++i) used.push_back({list.entries[i].row, list.entries[i].macroIndex});
  return used;
}

}  // namespace

void FillCompilerView(const ProjectTables& t, int sheetCount, int32_t panelType,
                      compiler::ProjectView& view) {
  const SystemSettings& s = t.system;
  compiler::ScreenTable& screens = view.screenTable;
  screens.screens.clear();
  for (int i = 0; i < std::min(sheetCount, kScreenTableEntries); ++i) {
    const ScreenTableEntry& e = t.screens[size_t(i)];
    screens.screens.push_back({uint32_t(e.backColor), e.pageKind, e.width, e.height, e.placement,
                               e.posX, e.posY, e.titleBar != 0, e.closeButton != 0, e.title});
  }
  screens.panelWidth = s.screenWidth;
  screens.panelHeight = s.screenHeight;

  compiler::SystemSettings& v = view.systemSettings;
  v.panelType = panelType;
  v.displayMode = s.displayMode;
  v.startScreen = s.startScreen;
  v.screenSaverMinutes = s.screenSaverMinutes;
  v.blinkPeriod = s.blinkTenths;
  v.hiddenSetting1 = s.panelSetting5;
  v.hiddenSetting2 = s.panelSetting6;
  v.alarmSound = s.alarmSound;
  v.touchSound = s.touchSound;
  for (size_t i = 0; i < 8; ++i) v.passwords[i] = uint32_t(s.levelPasswords[i]);
  v.defaultUserLevel = s.defaultUserLevel;
  v.screenSaverScreenOn = s.screenSaverScreenOn != 0;
  v.screenSaverScreen = s.screenSaverScreen;
  v.loadScreenOn = s.loadScreenOn != 0;
  v.loadScreen = s.loadScreen;
  v.loadTimeIndex = s.loadScreenSeconds;
  v.keepHistoryData = s.retainHistoryData != 0;
  v.keepHistoryAlarms = s.retainHistoryAlarms != 0;
  v.keepInternalRegisters = s.retainInternalRegisters != 0;
  v.showMousePointer = s.showMousePointer != 0;
  v.showLevelLock = s.showLevelLock != 0;
  v.keyboardLanguage = s.englishKeyboard;
  v.com1HighSpeed = s.highSpeedLink1 != 0;
  v.com2HighSpeed = s.highSpeedLink2 != 0;
  v.topPasswordOn = t.access.topLevelPasswordOn != 0;
  v.topPassword = t.access.topLevelPassword;
  v.uploadOn = t.access.topLevelUpload != 0;
  v.authorityOperationOn = t.access.topLevelOperate != 0;
  v.normalCompileMode = s.compileMode == 1;

  kv::LinkSettings records[2];
  FillLinkRecords(t.links, records);
  view.linkSettings = {records[0], records[1]};
  CopyItems(t.hmiStatus, view.panelStatusSettings);
  CopyItems(t.plcControl, view.plcControlSettings);

  compiler::ClockSettings& c = view.clockSettings;
  c.writeToPlc = t.clock.clockSwitches[0];
  c.syncWithPlc = t.clock.clockSwitches[1];
  c.downloadClock = t.clock.clockSwitches[2];
  for (size_t d = 0; d < 2; ++d) {
    compiler::ClockDirection& dir = d == 0 ? c.write : c.sync;
    dir.startMode = t.clock.directions[d].clockStartMode;
    dir.intervalSeconds = t.clock.directions[d].clockIntervalSeconds;
    dir.data = ViewAddress(t.clock.clockAddresses[2 * d]);
    dir.trigger = ViewAddress(t.clock.clockAddresses[2 * d + 1]);
  }
  view.globalMacroList = UsedEntries(t.globalMacros, compiler::kGlobalMacroCapacity);
  view.initMacroList = UsedEntries(t.initMacros, compiler::kInitMacroCapacity);
  view.projectPath = s.projectPath;
}

}  // namespace kv::project
