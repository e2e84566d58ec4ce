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

void FillLinks(const ProjectTables& t, const kv::DeviceTable& devices, compiler::ProjectView& view) {
  kv::LinkSettings records[2];
  FillLinkRecords(t.links, records);
  view.linkSettings = {records[0], records[1]};
  for (size_t k = 0; k < 2; ++k) {
    const LinkSettings& l = t.links[k];
    view.linkSerialSettings[k] = {l.deviceMaker, l.deviceModel, l.addressInterval, l.baudRate, l.dataBits,
                                  l.parity,      l.stopBits,    l.panelStation,    l.plcStation, l.commTimeMs,
                                  l.retries,     l.addressMode};
    const kv::DeviceRecord* device = kv::FindDevice(devices, l.deviceMaker, l.deviceModel);
    view.linkDevices[k] = {device != nullptr, device ? std::string(kv::FieldText(device->driverName)) : ""};
  }
}

// The compiled macros: records 0 .. compiled count - 1 with their variable lists, whose
// stored count is the number of variables plus one.
void FillMacros(const ProjectTables& t, compiler::ProjectView& view) {
  view.compiledMacros.clear();
  view.macroVariables.clear();
  const int compiled = std::clamp(t.macros.compiledCount, 0, kMacroSlots);
  for (int m = 0; m < compiled; ++m) {
    const MacroRecord& record = t.macros.entries[size_t(m)];
    const MacroVariableTable& table = t.macroVariables[size_t(m)];
    compiler::CompiledMacro macro{record.name, record.source, {}};
    std::vector<compiler::StoredAddress> addresses;
    const int count = std::clamp(table.variableRows - 1, 0, int(table.variables.size()));
    for (int i = 0; i < count; ++i) {
      const MacroVariable& v = table.variables[size_t(i)];
      const compiler::StoredAddress address{v.link, 0, v.station, v.number, v.type};
      macro.variables.push_back({v.name, v.dataType, v.wordLength, v.access, address});
      addresses.push_back(address);
    }
    view.compiledMacros.push_back(std::move(macro));
    view.macroVariables.push_back(std::move(addresses));
  }
}

void FillTransfers(const DataTransferList& from, compiler::DataTransferList& to) {
  to.count = from.count;
  to.entries.clear();
  for (size_t k = 0; k < std::min(size_t(std::max(from.count, 0)), from.entries.size()); ++k) {
    const DataTransferEntry& e = from.entries[k];
    to.entries.push_back({e.mode, e.intervalSeconds, e.dataType, e.count, ViewAddress(e.sourceAddress),
                          ViewAddress(e.targetAddress), ViewAddress(e.triggerAddress)});
  }
}

void FillRecipe(const ProjectTables& t, compiler::RecipeSettings& v) {
  const RecipeTable& r = t.recipes;
  v.recipesEnabled = t.system.recipesEnabled == 1;
  v.recipeName = r.recipeName;
  v.itemCount = r.itemCount;
  v.recipeCount = r.recipeCount;
  v.dataType = r.dataType;
  v.writeToPlc = r.writeToPlc;
  v.readFromPlc = r.readFromPlc;
  v.readSameAsWrite = r.readSameAsWrite;
  v.writeAddress = ViewAddress(r.writeAddress);
  v.readAddress = ViewAddress(r.readAddress);
  const size_t recipes = std::min(size_t(std::max(r.recipeCount, 0)), r.recipeNames.size());
  v.recipeNames.assign(r.recipeNames.begin(), r.recipeNames.begin() + long(recipes));
  const size_t words = size_t(std::clamp<int64_t>(v.TableWords(), 0, int64_t(r.recipeValues.size())));
  v.recipeValues.assign(r.recipeValues.begin(), r.recipeValues.begin() + long(words));
}

void FillAlarms(const ProjectTables& t, compiler::ProjectView& view) {
  const DigitalAlarmArea& bits = t.bitAlarms;
  compiler::DigitalAlarmTable& d = view.digitalAlarmTable;
  d.alarmCount = bits.sizeIndex;
  d.readAddress = ViewAddress(bits.readAddress);
  d.scanSeconds = bits.scanSeconds;
  d.alarms.clear();
  // Rows 1..N; entry 0 is never used.
  for (size_t row = 1; row < bits.entries.size() && int64_t(row) <= int64_t(bits.sizeIndex); ++row) {
    const DigitalAlarmEntry& e = bits.entries[row];
    d.alarms.push_back({e.alarmCheckBox, e.alarmText, e.jumpScreen, e.returnScreen});
  }
  const AnalogAlarmArea& words = t.analogAlarms;
  compiler::AnalogAlarmZones& z = view.analogAlarmZones;
  z = {words.sizeIndex, ViewAddress(words.readAddress), words.scanSeconds, {}, {}};
  // Rows 1..4 x words; a word's data type is kept at its first row.
  for (size_t row = 1; row < words.entries.size() && int64_t(row) <= 4 * int64_t(words.sizeIndex); ++row) {
    const AnalogAlarmEntry& e = words.entries[row];
    z.limits.push_back({e.limitCheckBox, e.limitText, e.limitInteger, e.limitFraction});
    if ((row - 1) % 4 == 0) z.dataTypes.push_back(e.groupDataType);
  }
}

void FillCollector(const ProjectTables& t, compiler::HistoryCollector& v) {
  const HistoryCollector& h = t.collector;
  v.exists = t.system.collectorCount == 1;
  v.sampleLength = h.sampleLength;
  v.sampleTotal = h.sampleTotal;
  v.samplingMode = h.samplingMode;
  v.intervalSeconds = h.intervalSeconds;
  v.hourMinutes = h.hourMinutes;
  v.stopWhenFull = h.stopWhenFull;
  v.notifyWhenFull = h.notifyWhenFull;
  v.fullLimitPercent = h.fullLimitPercent;
  v.readAddress = ViewAddress(h.readAddress);
  v.triggerAddress = ViewAddress(h.triggerBit);
  v.notifyAddress = ViewAddress(h.notifyBit);
  for (size_t i = 0; i < compiler::kHistoryItems; ++i) {
    const HistoryChannel& c = h.channels[i];
    v.items[i] = {c.channelName, c.channelDataType, c.totalDigits, c.decimals, c.scaling,
                  c.gain,        c.gainDecimals,    c.offset,      c.offsetDecimals};
  }
}

}  // namespace

void FillCompilerView(const ProjectTables& t, int sheetCount, int32_t panelType,
                      compiler::ProjectView& view, const kv::DeviceTable& devices) {
  const SystemSettings& s = t.system;
  compiler::ScreenTable& screens = view.screenTable;
  screens.screens.clear();
  for (int i = 0; i < std::min(sheetCount, kScreenTableEntries); ++i) {
    const ScreenTableEntry& e = t.screens[size_t(i)];
    screens.screens.push_back({uint32_t(e.backColor), e.pageKind, e.width, e.height, e.placement,
                               e.posX, e.posY, e.titleBar != 0, e.closeButton != 0, e.title, e.reserved});
  }
  screens.panelWidth = s.screenWidth;
  screens.panelHeight = s.screenHeight;

  compiler::SystemSettings& v = view.systemSettings;
  v.panelType = panelType;
  v.panelModel = s.panelModel;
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

  FillLinks(t, devices, view);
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
  FillMacros(t, view);
  FillTransfers(t.transfers, view.dataTransferList);
  FillRecipe(t, view.recipeSettings);
  FillAlarms(t, view);
  FillCollector(t, view.historyCollector);
  view.projectPath = s.projectPath;
}

}  // namespace kv::project
