// The compiler's view from the project tables.
#include "project/compiler_view.h"

#include <algorithm>
#include <memory>

namespace kv::project {
namespace {

compiler::StoredAddress ViewAddress(const StoredAddress& a) {
  return {a.link, a.device, a.station, a.number, a.type};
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
  view.tables = std::make_shared<const ProjectTables>(t);
  view.sheetCount = sheetCount;
  view.panelType = panelType;

  FillLinks(t, devices, view);
  FillMacros(t, view);
  FillTransfers(t.transfers, view.dataTransferList);
  FillRecipe(t, view.recipeSettings);
  FillAlarms(t, view);
  FillCollector(t, view.historyCollector);
  view.projectPath = t.system.projectPath;
}

}  // namespace kv::project
