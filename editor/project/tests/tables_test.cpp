// The new-project reset in its order and with what it keeps, the start-up switches, a new
// screen's entry and the link records of the address helpers.
#include "project/tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/program_dir.h"
#include "project_doc_support.h"
#include "tests/support/test_files.h"

namespace kv::project {
namespace {

// Eight different values, so a password stored at the wrong level would show.
constexpr std::array<int32_t, 8> kPasswords = {11, 22, 33, 44, 55, 66, 77, 88};

TEST(ProjectTables, ResetGivesNewProjectDefaults) {
  auto t = test::SampleTables(3);
  // Differs from the sample's station 7, so the 9 expected in both alarm read addresses below must
  // have been taken from this link during the reset.
  t->links[0].plcStation = 9;
  t->globalMacros.entries[4] = {5, 6};
  t->globalMacros.count = 1;
  t->globalMacros.hasGlobalMacros = 1;
  t->initMacros.entries[15] = {1, 2};
  // Entries at high indexes are filled as well as the counters, so a reset that cleared only the
  // counters or the first rows would fail the loops below.
  t->macros.entries[199] = {3, "m", "x = 1;", {1, 2, 3, 4, 5}, "a", "b"};
  t->macros.compiledCount = 4;
  t->macros.uncompiledCount = 1;
  t->bitAlarms.entries[0] = {1, "zero", 3, 4};
  t->analogAlarms.entries[0] = {1, "zero", "5", "25", 6};
  ResetProjectTables(*t, kPasswords);

  for (const MacroSlotRef& e : t->globalMacros.entries) EXPECT_EQ(e, (MacroSlotRef{-1, -1}));
  for (const MacroSlotRef& e : t->initMacros.entries) EXPECT_EQ(e, (MacroSlotRef{-1, -1}));
  EXPECT_EQ(t->globalMacros.count + t->globalMacros.hasGlobalMacros + t->initMacros.count, 0);
  EXPECT_EQ(t->macros.compiledCount + t->macros.uncompiledCount, 0);
  for (const MacroRecord& m : t->macros.entries) EXPECT_EQ(m, MacroRecord{});

  const SystemSettings& s = t->system;
  EXPECT_EQ(s.startScreen, 0);
  EXPECT_EQ(s.screenSaverMinutes, 1);
  EXPECT_EQ(s.blinkTenths, 10);
  EXPECT_EQ(s.panelSetting5, 10);
  EXPECT_EQ(s.panelSetting6, 5);
  EXPECT_EQ(s.alarmSound, 1);
  EXPECT_EQ(s.touchSound, 0);
  EXPECT_EQ(s.levelPasswords, kPasswords);
  EXPECT_EQ(s.defaultUserLevel, 0);
  EXPECT_EQ(s.collectorCount + s.recipesEnabled, 0);
  EXPECT_EQ(t->access, AccessSettings{});
  // The two item tables reset differently: the status items get an address whose first member is
  // 100, as the clock addresses do, while the control items become plain default items.
  for (const PlcItem& i : t->hmiStatus) EXPECT_EQ(i, (PlcItem{0, {100, 0, 0, "", ""}}));
  for (const PlcItem& i : t->plcControl) EXPECT_EQ(i, PlcItem{});
  EXPECT_EQ(t->clock.clockSwitches, (std::array<int32_t, 3>{0, 0, 0}));
  for (const ClockDirection& d : t->clock.directions) EXPECT_EQ(d, (ClockDirection{0, 0, 0, 60}));
  for (const StoredAddress& a : t->clock.clockAddresses) EXPECT_EQ(a, (StoredAddress{100, 0, 0, "", ""}));

  // The alarm areas: one empty row each, the read address at link 1's PLC station.
  EXPECT_EQ(t->bitAlarms.readAddress, (StoredAddress{0, 0, 9, "", ""}));
  EXPECT_EQ(t->bitAlarms.entries[0], DigitalAlarmEntry{});
  EXPECT_EQ(t->bitAlarms.sizeIndex, 0);
  EXPECT_EQ(t->bitAlarms.scanSeconds, 1);
  EXPECT_EQ(t->analogAlarms.readAddress, (StoredAddress{0, 0, 9, "", ""}));
  // The limits are texts, so an empty analog row holds "0" in both and not an empty string.
  EXPECT_EQ(t->analogAlarms.entries[0], (AnalogAlarmEntry{0, "", "0", "0", 0}));
  EXPECT_EQ(t->analogAlarms.scanSeconds, 1);
}

// What the reset does not name keeps its value: screens, links, the panel model and the
// switches from the screen-saver screen on, alarm entries from 1, recipes, the collector,
// the data transfers and the macro variables.
TEST(ProjectTables, ResetKeepsWhatItDoesNotName) {
  auto t = test::SampleTables(3);
  t->bitAlarms.entries[7] = {1, "seven", 3, 0};
  // Row 128 is the last analog alarm row: 32 words with four limits each, counted from 1. The
  // reset clears only entry 0, which both alarm tables have in front of their rows.
  t->analogAlarms.entries[128] = {1, "last", "-0", "5", 6};
  t->recipes.recipeName = "r";
  t->recipes.recipeValues[102399] = 7;
  t->collector.collectorName = "c";
  t->transfers.entries[2].mode = 1;
  t->transfers.count = 3;
  t->macroVariables[5].variableRows = 4;
  // The snapshot is taken after all the edits and just before the reset, so each comparison below
  // is with the values the reset met. The tables are large, with over a hundred thousand recipe
  // values alone, hence the copy on the heap.
  auto before = std::make_unique<ProjectTables>(*t);
  ResetProjectTables(*t, kPasswords);
  EXPECT_EQ(t->screens, before->screens);
  EXPECT_EQ(t->links, before->links);
  EXPECT_EQ(t->bitAlarms.entries[7], before->bitAlarms.entries[7]);
  EXPECT_EQ(t->analogAlarms.entries[128], before->analogAlarms.entries[128]);
  EXPECT_EQ(t->recipes, before->recipes);
  EXPECT_EQ(t->collector, before->collector);
  EXPECT_EQ(t->transfers, before->transfers);
  EXPECT_EQ(t->macroVariables, before->macroVariables);
  // The system settings are reset only in part, so they are compared field by field; a comparison
  // of the whole struct would fail on the start screen or passwords.
  const SystemSettings& s = t->system;
  const SystemSettings& b = before->system;
  EXPECT_EQ(s.panelModel, b.panelModel);
  EXPECT_EQ(s.displayMode, b.displayMode);
  EXPECT_EQ(s.screenWidth, b.screenWidth);
  EXPECT_EQ(s.screenSaverScreenOn, b.screenSaverScreenOn);
  EXPECT_EQ(s.loadScreenSeconds, b.loadScreenSeconds);
  EXPECT_EQ(s.compileMode, b.compileMode);
  EXPECT_EQ(s.customWidth, b.customWidth);
  EXPECT_EQ(s.retainInternalRegisters, b.retainInternalRegisters);
  EXPECT_EQ(s.englishKeyboard, b.englishKeyboard);
  EXPECT_EQ(s.highSpeedLink1, b.highSpeedLink1);
}

TEST(ProjectTables, StartupSwitchesNewScreensAndLinkRecords) {
  auto t = test::SampleTables(1);
  // These are the same values that ReadSystemSettingsRecord falls back to when a record ends
  // before its switches.
  SetStartupSystemOptions(t->system);
  EXPECT_EQ(t->system.retainHistoryData + t->system.retainHistoryAlarms + t->system.retainInternalRegisters, 0);
  EXPECT_EQ(t->system.showMousePointer, 1);
  EXPECT_EQ(t->system.showLevelLock, 1);
  EXPECT_EQ(t->system.englishKeyboard, 0);

  const ScreenTableEntry e = NewScreenEntry(t->system);
  EXPECT_EQ(e.backgroundKind, 0);
  EXPECT_EQ(e.pageKind, 0);
  EXPECT_EQ(e.backColor, 0xFF9900);
  // Width and height come from the system settings passed in, so a new screen has the size of the
  // project's panel.
  EXPECT_EQ(e.width, 481);
  EXPECT_EQ(e.height, 801);

  kv::LinkSettings records[2];
  // Filled with a non-zero pattern so that bytes FillLinkRecords leaves alone can be seen. The sum
  // at the end is 0 only if it also clears the members that have no counterpart in the links.
  std::memset(records, 0xAB, sizeof records);
  t->links[1].addressMode = 1;
  FillLinkRecords(t->links, records);
  EXPECT_EQ(records[0].plcFamily, 19);
  EXPECT_EQ(records[0].plcModel, 1);
  EXPECT_EQ(records[0].plcStation, 7);
  EXPECT_EQ(records[0].addressMode, 0);
  EXPECT_EQ(records[1].plcFamily, 18);
  EXPECT_EQ(records[1].plcModel, 2);
  EXPECT_EQ(records[1].plcStation, 8);
  EXPECT_EQ(records[1].addressMode, 1);
  EXPECT_EQ(records[1].head[0] + records[1].serial[0] + records[1].more[7], 0);
}

TEST(ProjectTables, TheProgramsTables) {
  kv::test::TempDir dir("kv_project_tables");
  // The program directory must be set before the reset, because ResetProjectTables without
  // arguments looks there for the passwords. The empty temporary directory forces the default
  // ones.
  SetProgramDirForTesting(dir.path().string());
  EXPECT_EQ(&Tables(), &Tables());
  ResetProjectTables();  // the settings file's passwords; none here, so the defaults
  EXPECT_EQ(Tables().globalMacros.entries[0], (MacroSlotRef{-1, -1}));
  EXPECT_EQ(Tables().system.levelPasswords[0], 1111);
  // The directory and Tables() are shared by the whole process. The checks above are all EXPECT,
  // which carry on after a failure, so this line is still reached; the tables themselves stay
  // reset for whatever test runs next.
  SetProgramDirForTesting("");
}

}  // namespace
}  // namespace kv::project
