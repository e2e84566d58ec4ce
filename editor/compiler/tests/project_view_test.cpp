// What a compile reads of the project's tables: a snapshot of them with the link devices,
// the entries of the document's sheets and the used part of each list, however a damaged
// project states its counts.
#include "compiler/project_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compiler/compile_start.h"

namespace kv::compiler {
namespace {

TEST(ProjectView, ScreensAreTheEntriesOfTheDocumentsSheets) {
  auto tables = std::make_shared<project::ProjectTables>();
  for (int i = 0; i < project::kScreenTableEntries; ++i) tables->screens[size_t(i)].pageKind = i;
  ProjectView view;
  view.tables = tables;
  const struct {
    const char* name;
    int sheets;
    size_t screens;
  } cases[] = {{"no sheets", 0, 0}, {"two sheets", 2, 2}, {"a negative count", -3, 0},
               {"more sheets than the table holds", 250, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.sheetCount = c.sheets;
    ASSERT_EQ(view.Screens().size(), c.screens);
    EXPECT_EQ(view.Screens().data(), tables->screens.data()) << "the table's own entries";
    EXPECT_EQ(view.Screen(-1), nullptr);
    EXPECT_EQ(view.Screen(int(c.screens)), nullptr);
    if (c.screens > 0) {
      EXPECT_EQ(view.Screen(int(c.screens) - 1)->pageKind, int(c.screens) - 1);
    }
  }
}

// Rows 1..N of the bit alarms and 1..4 x words of the analog limits; entry 0 of each area
// is never used, and a damaged size reads the rows the area has.
TEST(ProjectView, AlarmRowsFollowTheAreasSizes) {
  auto tables = std::make_shared<project::ProjectTables>();
  ProjectView view;
  view.tables = tables;
  const struct {
    const char* name;
    int32_t size;
    size_t bits, limits;
  } cases[] = {{"none", 0, 0, 0}, {"two", 2, 2, 8}, {"negative", -1, 0, 0}, {"32 words", 32, 32, 128},
               {"beyond the limits", 33, 33, 128}, {"beyond the bit alarms", 600, 512, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tables->bitAlarms.sizeIndex = tables->analogAlarms.sizeIndex = c.size;
    ASSERT_EQ(view.BitAlarms().size(), c.bits);
    ASSERT_EQ(view.AnalogLimits().size(), c.limits);
    EXPECT_EQ(view.BitAlarms().data(), &tables->bitAlarms.entries[1]);
    EXPECT_EQ(view.AnalogLimits().data(), &tables->analogAlarms.entries[1]);
  }
}

TEST(ProjectView, RecipesAndCollectorAreCompiledWhenSwitchedOn) {
  auto tables = std::make_shared<project::ProjectTables>();
  ProjectView view;
  view.tables = tables;
  for (const int32_t on : {0, 1, 2, -1}) {
    tables->system.recipesEnabled = tables->system.collectorCount = on;
    EXPECT_EQ(view.RecipesEnabled(), on == 1) << on;
    EXPECT_EQ(view.CollectorExists(), on == 1) << on;
  }
}

// The compiled macros are the table's first records, as many as its compiled count says;
// each has the variables its table stores, less the list's placeholder row.
TEST(ProjectView, CompiledMacrosWithTheirVariables) {
  auto tables = std::make_shared<project::ProjectTables>();
  tables->macros.compiledCount = 2;
  tables->macros.uncompiledCount = 1;
  tables->macros.entries[0] = {1, "Pump", "void Macro_main(void) {}\n"};
  tables->macros.entries[1] = {3, "Fan", "x"};
  tables->macros.entries[199] = {2, "Draft", "y"};  // not compiled
  tables->macroVariables[0].variableRows = 3;        // two variables
  tables->macroVariables[1].variableRows = 0;        // a list never stored
  ProjectView view;
  view.tables = tables;
  ASSERT_EQ(view.CompiledMacros().size(), 2u);
  EXPECT_EQ(view.CompiledMacros()[1].name, "Fan");
  EXPECT_EQ(view.MacroVariables(0).size(), 2u);
  EXPECT_EQ(view.MacroVariables(0).data(), tables->macroVariables[0].variables.data());
  EXPECT_TRUE(view.MacroVariables(1).empty());

  const struct {
    int32_t count, rows;
    size_t macros, variables;
  } damaged[] = {{-1, -5, 0, 0}, {250, 99, 200, 50}};
  for (const auto& c : damaged) {
    tables->macros.compiledCount = c.count;
    tables->macroVariables[0].variableRows = c.rows;
    EXPECT_EQ(view.CompiledMacros().size(), c.macros) << c.count;
    EXPECT_EQ(view.MacroVariables(0).size(), c.variables) << c.rows;
  }
}

// The address helpers' records of both links: family, model, PLC station and address mode.
TEST(ProjectView, LinkRecordsOfTheProjectsLinks) {
  auto tables = std::make_shared<project::ProjectTables>();
  tables->links[1] = {.linkNumber = "2", .linkName = {}, .deviceMaker = 19, .deviceModel = 2, .baudRate = 5,
                     .plcStation = 8, .addressMode = 1};
  ProjectView view;
  view.tables = tables;
  const LinkRecords links = view.Links();
  EXPECT_EQ(links[0].plcFamily, 0);
  EXPECT_EQ(links[1].plcFamily, 19);
  EXPECT_EQ(links[1].plcModel, 2);
  EXPECT_EQ(links[1].plcStation, 8);
  EXPECT_EQ(links[1].addressMode, 1);
}

// The compile commands' view: a snapshot of the tables, taken when made, and the device of
// each link found in the device table.
TEST(ProjectView, TheCompileCommandsViewIsASnapshotWithTheLinkDevices) {
  auto tables = std::make_shared<project::ProjectTables>();
  tables->links[0].deviceMaker = 19;
  tables->links[0].deviceModel = 1;
  tables->links[1].deviceMaker = 40;  // no such device
  tables->system.startScreen = 3;
  DeviceTable devices{};
  devices[0].number = 19;
  devices[0].kind = 1;
  std::strcpy(devices[0].driverName, "MODBUS");
  devices[1].number = -1;
  const ProjectView view = CompileViewOf(*tables, 2, 31, devices);
  EXPECT_EQ(view.Tables(), *tables);
  EXPECT_NE(view.tables.get(), tables.get()) << "a snapshot of its own";
  EXPECT_EQ(view.sheetCount, 2);
  EXPECT_EQ(view.panelType, 31);
  EXPECT_TRUE(view.linkDevices[0].found);
  EXPECT_EQ(view.linkDevices[0].driverName, "MODBUS");
  EXPECT_FALSE(view.linkDevices[1].found);
  tables->system.startScreen = 4;
  EXPECT_EQ(view.Tables().system.startScreen, 3) << "later edits do not reach it";
}

}  // namespace
}  // namespace kv::compiler
