// Saving and reading all project records.
#include "project/project_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "project/alarm_records.h"
#include "project/macro_records.h"
#include "project/recipe_records.h"
#include "project/record_places.h"
#include "project/screen_records.h"

namespace kv::project {

std::optional<RecordError> SaveProjectRecords(const ProjectTables& t, vx::VxDocument& document) {
  const int sheets = std::clamp(document.GetSheetCount(), 0, kScreenTableEntries);
  std::vector<std::string> screens(static_cast<size_t>(sheets));
  for (int i = 0; i < sheets; ++i)
    if (auto error = WriteScreenRecord(t.screens[size_t(i)], i, screens[size_t(i)])) return error;
  std::string system, recipes, collector, bitAlarms, analogAlarms, transfers, macros;
  const bool withRecipes = t.system.recipesEnabled != 0, withCollector = t.system.collectorCount != 0;
  if (auto error = WriteSystemSettingsRecord(t, system)) return error;
  if (withRecipes)
    if (auto error = MakeRecipeText(t, recipes)) return error;
  if (withCollector)
    if (auto error = WriteHistoryRecord(t.collector, collector)) return error;
  if (auto error = WriteDigitalAlarmRecord(t.bitAlarms, bitAlarms)) return error;
  if (auto error = WriteAnalogAlarmRecord(t.analogAlarms, analogAlarms)) return error;
  if (auto error = WriteTransferAndMacroRecord(t, transfers)) return error;
  if (auto error = WriteMacroListRecord(t, macros)) return error;

  for (int i = 0; i < sheets; ++i) SetDescriptionText(*document.GetSheet(i), screens[size_t(i)]);
  if (vx::VxSheet* first = document.GetSheet(0)) SetHintText(*first, system);
  vx::VxUnit* lock1 = FindBorderUnit(document, u"Lock1");
  vx::VxUnit* lock2 = FindBorderUnit(document, u"Lock2");
  vx::VxUnit* lock3 = FindBorderUnit(document, u"Lock3");
  vx::VxUnit* lock4 = FindBorderUnit(document, u"Lock4");
  if (withRecipes && lock2) SetDescriptionText(*lock2, recipes);
  if (withCollector && lock3) SetDescriptionText(*lock3, collector);
  if (lock1) {
    SetDescriptionText(*lock1, bitAlarms);
    SetHintText(*lock1, analogAlarms);
  }
  if (lock4) {
    SetDescriptionText(*lock4, transfers);
    SetHintText(*lock4, macros);
  }
  SaveProjectStamps(document, t.projectLock);
  return std::nullopt;
}

void LoadProjectRecords(ProjectTables& t, const vx::VxDocument& document, int formatVersion) {
  LoadSystemSettings(t, document);
  LoadScreenTable(t, document);
  if (t.system.recipesEnabled != 0) LoadRecipes(t, document);
  if (formatVersion == 1 || formatVersion == 2)
    LoadDigitalAlarmsV2(t, document);
  else if (formatVersion == 3)
    LoadDigitalAlarmsV3(t, document);
  LoadAnalogAlarms(t, document, formatVersion);
  if (t.system.collectorCount != 0) LoadHistoryRecorder(t, document);
  LoadTransferAndMacroSettings(t, document);
  LoadMacroList(t, document);
  t.projectLock = LoadProjectLock(document);
}

void ClearRecordTables(ProjectTables& t) {
  t.recipes = RecipeTable{};
  t.collector = HistoryCollector{};
  for (size_t k = 1; k < t.bitAlarms.entries.size(); ++k) t.bitAlarms.entries[k] = DigitalAlarmEntry{};
  for (size_t k = 1; k < t.analogAlarms.entries.size(); ++k) t.analogAlarms.entries[k] = AnalogAlarmEntry{};
  t.transfers = DataTransferList{};
  t.globalMacros = GlobalMacroList{};
  t.initMacros = InitMacroList{};
  t.macros = MacroTable{};
  t.macroVariables.fill(MacroVariableTable{});
}

}  // namespace kv::project
