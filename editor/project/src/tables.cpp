// The editor's project tables, their new-project reset and the link records of the
// address helpers.
#include "project/tables.h"
#include "project/link_records.h"


#include "platform/settings.h"

namespace kv::project {

ProjectTables& Tables() {
  static ProjectTables* tables = new ProjectTables();  // lives until the process ends
  return *tables;
}

void FillLinkRecords(const std::array<LinkSettings, 2>& links, kv::LinkSettings (&records)[2]) {
  for (size_t i = 0; i < 2; ++i) {
    records[i] = {};
    records[i].plcFamily = links[i].deviceMaker;
    records[i].plcModel = links[i].deviceModel;
    records[i].plcStation = links[i].plcStation;
    records[i].addressMode = links[i].addressMode;
  }
}

const kv::LinkSettings* OpenProjectLinkRecords() {
  static kv::LinkSettings records[2];
  FillLinkRecords(Tables().links, records);
  return records;
}

namespace {

StoredAddress Address(int32_t link, int32_t station = 0) {
  StoredAddress a;
  a.link = link;
  a.station = station;
  return a;
}

}  // namespace

void ResetProjectTables(ProjectTables& t, const std::array<int32_t, 8>& levelPasswords) {
  // 1, 2: the macro lists and both macro counts.
  t.globalMacros.entries.fill(MacroSlotRef{});
  t.globalMacros.count = t.globalMacros.hasGlobalMacros = 0;
  t.initMacros.entries.fill(MacroSlotRef{});
  t.initMacros.count = t.initMacros.hasInitMacros = 0;
  t.macros.compiledCount = t.macros.uncompiledCount = 0;
  // 3: every macro slot emptied.
  t.macros.entries.fill(MacroRecord{});
  // 4: the panel settings a new project starts with.
  SystemSettings& s = t.system;
  s.startScreen = 0;
  s.screenSaverMinutes = 1;
  s.blinkTenths = 10;
  s.panelSetting5 = 10;
  s.panelSetting6 = 5;
  s.alarmSound = 1;
  s.touchSound = 0;
  s.levelPasswords = levelPasswords;
  s.defaultUserLevel = 0;
  // 5 to 8.
  t.access = AccessSettings{};
  for (PlcItem& item : t.hmiStatus) item = {0, Address(100)};
  for (PlcItem& item : t.plcControl) item = {0, Address(0)};
  for (int32_t& on : t.clock.clockSwitches) on = 0;
  for (ClockDirection& d : t.clock.directions) d = {0, 0, 0, 60};
  for (StoredAddress& a : t.clock.clockAddresses) a = Address(100);
  // 9, 10: the alarm areas' headers and their unused entry 0; the alarms keep theirs.
  const int32_t station = t.links[0].plcStation;
  t.bitAlarms.readAddress = Address(0, station);
  t.bitAlarms.entries[0] = DigitalAlarmEntry{};
  t.bitAlarms.sizeIndex = 0;
  t.bitAlarms.scanSeconds = 1;
  t.analogAlarms.readAddress = Address(0, station);
  t.analogAlarms.sizeIndex = 0;
  t.analogAlarms.scanSeconds = 1;
  t.analogAlarms.entries[0] = {0, "", "0", "0", 0};
  // 11: no collector, no recipes.
  s.collectorCount = 0;
  s.recipesEnabled = 0;
}

void ResetProjectTables() { ResetProjectTables(Tables(), LevelPasswordDefaults()); }

void SetStartupSystemOptions(SystemSettings& s) {
  s.retainHistoryData = s.retainHistoryAlarms = s.retainInternalRegisters = 0;
  s.showMousePointer = s.showLevelLock = 1;
  s.englishKeyboard = 0;
}

ScreenTableEntry NewScreenEntry(const SystemSettings& system) {
  ScreenTableEntry e;
  e.backColor = kNewScreenColor;
  e.width = system.screenWidth;
  e.height = system.screenHeight;
  return e;
}

}  // namespace kv::project
