/*
 * Builds the documents and tables that the record tests save, load and compare.
 * MakeProjectDocument makes the sheets and, through AddNamedUnit, the units that hold record
 * texts; ThroughBothFileForms writes such a document to disk and passes each reloaded copy to the
 * caller's check. The tables grow in steps, FullTables on top of SampleTables on top of NewTables,
 * so a value changed in SampleTables changes FullTables too. Neighbouring fields often get unlike
 * values, so that a swapped or shifted field shows up in a comparison.
 */
#include "project_doc_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/document/vx_document_io.h"
#include "engine/model/vx_unit_factory.h"
#include "tests/support/test_files.h"

namespace kv::project::test {

// A rectangle, as the border units of a project's template are: a unit of the base class
// alone would come back from a file as an element.
vx::VxUnit* AddNamedUnit(vx::VxSheet& sheet, const std::u16string& name) {
  vx::VxUnit* u = vx::VxCreateUnit(*sheet.Document(), &sheet, u"rect", 0, 0, 10, 10);
  u->StoreName(name);
  return u;
}

std::unique_ptr<vx::VxDocument> MakeProjectDocument(int sheets, bool borderUnits) {
  auto doc = std::make_unique<vx::VxDocument>(true);
  for (int i = 0; i < sheets; ++i) {
    // The number in the name is a single character, '0' + i, so names are right for up to ten
    // sheets; i = 10 would give a colon.
    vx::VxSheet* sheet = doc->AddSheet((u"画面" + std::u16string(1, char16_t(u'0' + i))).c_str());
    if (i == 0 && borderUnits)
      for (const char16_t* name : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"}) AddNamedUnit(*sheet, name);
  }
  return doc;
}

// A failed ASSERT in here leaves only this helper: the failure is recorded and the remaining form
// skipped, but the calling test runs on.
void ThroughBothFileForms(const vx::VxDocument& document, const std::function<void(const vx::VxDocument&)>& check) {
  kv::test::TempDir dir("kv_project_records");
  for (const char* name : {"project.qvhmi", "project.bin"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    // Each byte of the path becomes one UTF-16 unit, which is right only for an ASCII path. The
    // const_cast is needed because the save takes a non-const document.
    ASSERT_TRUE(vx::VxSaveDocumentFile(const_cast<vx::VxDocument&>(document), std::u16string(path.begin(), path.end())));
    // A new document for each form, so nothing loaded from the first file can hide a loss in the
    // second. The load reports success as 0.
    vx::VxDocument loaded(true);
    ASSERT_EQ(vx::VxLoadDocumentFile(loaded, std::u16string(path.begin(), path.end()), false), 0);
    check(loaded);
  }
}

std::unique_ptr<ProjectTables> NewTables() { return std::make_unique<ProjectTables>(); }

std::unique_ptr<ProjectTables> SampleTables(int screens) {
  auto t = NewTables();
  // Entries from `screens` on keep the values of fresh tables. The index is not checked, so
  // `screens` must not exceed the table's size.
  for (int i = 0; i < screens; ++i) {
    ScreenTableEntry& e = t->screens[size_t(i)];
    e = {i % 3, 16777215 - i, 2, 255, 65280, "\xB1\xB3\xBE\xB0" + std::to_string(i) + ".bmp",
         1, 0, i % 2, 801, 481, 1, 7, 10 + i, 20 + i, 1, 0, "Main Screen " + std::to_string(i)};
  }
  SystemSettings& s = t->system;
  s.panelModel = 17;
  s.displayMode = 1;
  s.screenWidth = 481;
  s.screenHeight = 801;
  s.startScreen = 2;
  s.screenSaverMinutes = 60;
  s.blinkTenths = 50;
  s.panelSetting5 = 10;
  s.panelSetting6 = 5;
  s.alarmSound = 1;
  s.touchSound = 1;
  // One to eight digits, so a value cut short or read with a neighbour's digits comes back
  // different.
  s.levelPasswords = {1, 22, 333, 4444, 55555, 666666, 7777777, 88888888};
  s.defaultUserLevel = 7;
  s.screenSaverScreenOn = 1;
  s.screenSaverScreen = 3;
  s.loadScreenOn = 1;
  s.loadScreen = 4;
  s.loadScreenSeconds = 9;
  s.compileMode = 1;
  s.customWidth = 1024;
  s.customHeight = 600;
  s.retainHistoryData = 1;
  s.retainHistoryAlarms = 0;
  s.retainInternalRegisters = 1;
  s.showMousePointer = 0;
  s.showLevelLock = 0;
  s.englishKeyboard = 1;
  s.highSpeedLink1 = 1;
  s.highSpeedLink2 = 0;
  // This count and recipesEnabled below must be on for the open to read the collector and recipe
  // records; with both at 0 project_records_test gets empty tables back.
  s.collectorCount = 1;
  s.recipesEnabled = 1;
  t->access = {1, "up123", 1, 0, 1, "top8"};
  for (int p = 0; p < 2; ++p) {
    LinkSettings& l = t->links[size_t(p)];
    l = {std::to_string(p + 1), p == 0 ? "COM1" : "COM2\xC1\xAC\xBD\xD3", 0, 19 - p, 1 + p, p, 6,
         3, 1, 2, 1, 1, 7 + p, 20, 5, p};
  }
  // The two tables run against each other: k = 1 gives 1, 99 and "101" in the first but 0, 1 and
  // "1" in the second, so mixed-up tables or neighbouring items are noticed.
  for (int k = 0; k < kPlcItemCount; ++k) {
    t->hmiStatus[size_t(k)] = {k % 2, {k % 3, 1, 100 - k, std::to_string(100 + k), "LW"}};
    t->plcControl[size_t(k)] = {1 - k % 2, {1, 1, k, std::to_string(k), "D"}};
  }
  t->clock.clockSwitches = {1, 0, 1};
  t->clock.directions = {ClockDirection{1, 2, 1, 60}, ClockDirection{0, 1, 0, 3600}};
  for (int a = 0; a < 4; ++a) t->clock.clockAddresses[size_t(a)] = {2, 1, 5, std::to_string(a * 10), "4x"};
  return t;
}

}  // namespace kv::project::test

namespace kv::project::test {

std::unique_ptr<ProjectTables> FullTables(int screens) {
  auto t = SampleTables(screens);
  RecipeTable& r = t->recipes;
  // The literal is split because a hex escape takes in every hex digit after it: with the 0 joined
  // on, the last escape would be \xBD0, too large for a char.
  r.recipeName = "\xC5\xE4\xB7\xBD" "0";  // 配方0
  r.recipeDescription = "desc";
  r.itemCount = 3;
  r.recipeCount = 2;
  r.dataType = 1;
  r.writeToPlc = 1;
  r.readFromPlc = 0;
  r.readSameAsWrite = 1;
  r.writeAddress = {1, 1, 5, "100", "D"};
  r.readAddress = {2, 1, 7, "200", "4x"};
  r.recipeNames[0] = "A";
  r.recipeNames[1] = "\xC5\xE4\xB7\xBD" "2";
  for (int i = 0; i < 12; ++i) r.recipeValues[size_t(i)] = uint16_t(i * 1000);
  // The largest uint16_t, set among steps of 1000, shows a value squeezed into too few digits or
  // read as signed.
  r.recipeValues[5] = 65535;

  HistoryCollector& c = t->collector;
  c.collectorName = "\xC0\xFA\xCA\xB7\xCA\xFD\xBE\xDD\xCA\xD5\xBC\xAF\xC6\xF7" "0";  // 历史数据收集器0
  c.sampleLength = 2;
  c.sampleTotal = 1000;
  c.samplingMode = 1;
  c.intervalSeconds = 5;
  c.hourMinutes = 60;
  c.stopWhenFull = 1;
  c.notifyWhenFull = 1;
  c.fullLimitPercent = 90;
  c.readAddress = {1, 1, 3, "10", "D"};
  c.triggerBit = {2, 1, 4, "5", "M"};
  c.notifyBit = {0, 1, 100, "7", "LB"};
  for (int j = 0; j < kHistoryChannels; ++j)
    c.channels[size_t(j)] = {"ch" + std::to_string(j), j % 5, j % 3, 4, j % 4, j % 2, 10 + j, 1, -25, 2};

  // Alarms count from 1. Entry 0 is left as it came, and ClearRecordTables does not touch it
  // either.
  DigitalAlarmArea& b = t->bitAlarms;
  b.sizeIndex = 2;
  b.scanSeconds = 3;
  b.readAddress = {1, 1, 5, "100", "D"};
  for (int k = 1; k <= kBitAlarms; ++k)
    b.entries[size_t(k)] = {k % 2, "alarm" + std::to_string(k), uint16_t(k % 200), uint16_t(k * 7 % 200)};
  b.entries[7].alarmText = "\xCE\xC2\xB6\xC8\xB9\xFD\xB8\xDF";  // 温度过高
  b.entries[512].jumpScreen = 3;
  b.entries[512].returnScreen = 4;

  AnalogAlarmArea& a = t->analogAlarms;
  a.sizeIndex = 1;
  a.scanSeconds = 2;
  a.readAddress = {1, 1, 6, "300", "D"};
  // The whole parts are k - 64, so they start negative: k = 1 gives "-63". The last field is k % 7
  // where k % 4 is 1 and otherwise 0: 1 for k = 1, 0 for k = 2, 5 for k = 5.
  for (int k = 1; k <= kAnalogLimits; ++k) {
    AnalogAlarmEntry& e = a.entries[size_t(k)];
    e = {(k + 1) % 2, "limit" + std::to_string(k), Padded(std::to_string(k - 64), 10), Padded("5", 5),
         k % 4 == 1 ? k % 7 : 0};
  }
  // The sign of minus zero lives only in the text: read into an integer and written back, "-0"
  // would turn into "0".
  a.entries[3].limitInteger = Padded("-0", 10);

  for (int i = 0; i < 3; ++i) {
    DataTransferEntry& e = t->transfers.entries[size_t(i)];
    e = {i == 1 ? 2 : 1, 10 + i, i % 3, 4 + i, {1, 1, 2, "10", "M"}, {1, 1, 3, "100", "D"}, {2, 1, 4, "200", "D"}};
  }
  // Must agree with the three entries filled by the loop above.
  t->transfers.count = 3;
  t->globalMacros.hasGlobalMacros = 1;
  t->globalMacros.count = 2;
  t->globalMacros.entries[0] = {1, 0};
  t->globalMacros.entries[1] = {3, 1};
  t->initMacros.hasInitMacros = 1;
  t->initMacros.count = 1;
  t->initMacros.entries[0] = {2, 199};

  MacroTable& m = t->macros;
  // The two counts add up to the three macros below. The third sits in slot 199, behind a long run
  // of empty slots, so a reader that stops at the first gap would lose it.
  m.compiledCount = 2;
  m.uncompiledCount = 1;
  // A lone % and #, a comment and CR LF are allowed in a source and must come back unchanged;
  // project_records_test appends a longer run of signs to get a refusal.
  m.entries[0] = {1, "Init_1", "int a = 1;\r\n  /* 100% #1 */\r\n", {1, 2, 3, 4, 5}, "r1", "r2"};
  m.entries[1] = {2, "Loop", "", {}, "", ""};
  m.entries[199] = {3, "Draft", "// \xB2\xDD\xB8\xE5\r\n", {}, "", ""};  // 草稿
  MacroVariableTable& v = t->macroVariables[0];
  // One row more than the loop fills, so an empty last row has to survive as well.
  v.variableRows = 4;
  for (int i = 0; i < 3; ++i) v.variables[size_t(i)] = {"v" + std::to_string(i), i, 1, 2, 1, 5 + i, "D", std::to_string(100 + i)};
  t->macroVariables[199].variableRows = 1;
  t->projectLock = "0";
  return t;
}

}  // namespace kv::project::test
