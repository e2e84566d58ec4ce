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

namespace {

// The texts of every record of a project of `sheets` pages.
struct RecordTexts {
  std::vector<std::string> screens;
  std::string system, recipes, collector, bitAlarms, analogAlarms, transfers, macros;
};

// Stops at the first record that cannot be written and returns its error; `out` may then be half
// filled and must not be used. The caller limits `sheets` to the screen table's size, since it
// indexes t.screens.
std::optional<RecordError> BuildRecordTexts(const ProjectTables& t, int sheets, RecordTexts& out) {
  out.screens.assign(static_cast<size_t>(sheets), std::string());
  for (int i = 0; i < sheets; ++i)
    if (auto error = WriteScreenRecord(t.screens[size_t(i)], i, out.screens[size_t(i)])) return error;
  if (auto error = WriteSystemSettingsRecord(t, out.system)) return error;
  // A record that is switched off keeps its empty text. The save tests the same two flags again
  // before it stores these texts.
  if (t.system.recipesEnabled != 0)
    if (auto error = MakeRecipeText(t, out.recipes)) return error;
  if (t.system.collectorCount != 0)
    if (auto error = WriteHistoryRecord(t.collector, out.collector)) return error;
  if (auto error = WriteDigitalAlarmRecord(t.bitAlarms, out.bitAlarms)) return error;
  if (auto error = WriteAnalogAlarmRecord(t.analogAlarms, out.analogAlarms)) return error;
  if (auto error = WriteTransferAndMacroRecord(t, out.transfers)) return error;
  if (auto error = WriteMacroListRecord(t, out.macros)) return error;
  return std::nullopt;
}

}  // namespace

// A dry run of the save: it builds the same texts with the same page limit and throws them away,
// so it reports the error SaveProjectRecords would return.
std::optional<RecordError> CheckProjectRecords(const ProjectTables& t, int sheets) {
  RecordTexts texts;
  return BuildRecordTexts(t, std::clamp(sheets, 0, kScreenTableEntries), texts);
}

// Builds every text before it touches the document, so a record that cannot be written leaves the
// document as it was.
std::optional<RecordError> SaveProjectRecords(const ProjectTables& t, vx::VxDocument& document) {
  const int sheets = std::clamp(document.GetSheetCount(), 0, kScreenTableEntries);
  RecordTexts texts;
  if (auto error = BuildRecordTexts(t, sheets, texts)) return error;
  const bool withRecipes = t.system.recipesEnabled != 0, withCollector = t.system.collectorCount != 0;
  for (int i = 0; i < sheets; ++i) SetDescriptionText(*document.GetSheet(i), texts.screens[size_t(i)]);
  // Sheet 0 carries two records: its own screen record as description and the system settings as
  // hint.
  if (vx::VxSheet* first = document.GetSheet(0)) SetHintText(*first, texts.system);
  vx::VxUnit* lock1 = FindBorderUnit(document, u"Lock1");
  vx::VxUnit* lock2 = FindBorderUnit(document, u"Lock2");
  vx::VxUnit* lock3 = FindBorderUnit(document, u"Lock3");
  vx::VxUnit* lock4 = FindBorderUnit(document, u"Lock4");
  // With recipes or the collector off, the unit's description is left alone, not emptied, so an
  // older text there survives the save.
  if (withRecipes && lock2) SetDescriptionText(*lock2, texts.recipes);
  if (withCollector && lock3) SetDescriptionText(*lock3, texts.collector);
  // Lock1 and Lock4 hold two records each, one as description and one as hint. The load functions
  // have to look for them in the same places.
  if (lock1) {
    SetDescriptionText(*lock1, texts.bitAlarms);
    SetHintText(*lock1, texts.analogAlarms);
  }
  if (lock4) {
    SetDescriptionText(*lock4, texts.transfers);
    SetHintText(*lock4, texts.macros);
  }
  SaveProjectStamps(document, t.projectLock);
  return std::nullopt;
}

// The system settings come first because recipesEnabled and collectorCount, read from them, decide
// whether the recipe and history records are read. LoadRecipes may then set recipesEnabled again,
// from whether it finds a text.
void LoadProjectRecords(ProjectTables& t, const vx::VxDocument& document, int formatVersion) {
  LoadSystemSettings(t, document);
  LoadScreenTable(t, document);
  if (t.system.recipesEnabled != 0) LoadRecipes(t, document);
  // The version picks the bit alarm layout. With any other version neither loader runs and
  // t.bitAlarms keeps what it held before the call.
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

// Resets the recipe, collector, alarm, transfer and macro tables. The screens, the system settings
// and the project lock are not touched, so their values outlive the call.
void ClearRecordTables(ProjectTables& t) {
  t.recipes = RecipeTable{};
  t.collector = HistoryCollector{};
  // Both alarm loops start at 1, so entry 0 keeps its contents.
  for (size_t k = 1; k < t.bitAlarms.entries.size(); ++k) t.bitAlarms.entries[k] = DigitalAlarmEntry{};
  for (size_t k = 1; k < t.analogAlarms.entries.size(); ++k) t.analogAlarms.entries[k] = AnalogAlarmEntry{};
  t.transfers = DataTransferList{};
  t.globalMacros = GlobalMacroList{};
  t.initMacros = InitMacroList{};
  t.macros = MacroTable{};
  t.macroVariables.fill(MacroVariableTable{});
}

}  // namespace kv::project
