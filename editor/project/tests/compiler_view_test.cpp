// The compiler's view filled from the project tables: every field from its table.
#include "project/compiler_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "project_doc_support.h"

namespace kv::project {
namespace {

TEST(CompilerView, FromTheTables) {
  auto t = test::SampleTables(3);
  t->system.projectPath = "/p/a.qvhmi";
  compiler::ProjectView view;
  FillCompilerView(*t, 2, 31, view);
  EXPECT_EQ(*view.tables, *t) << "the compile reads the tables as they are";
  EXPECT_NE(view.tables.get(), t.get()) << "from a snapshot of its own";
  EXPECT_EQ(view.sheetCount, 2);
  EXPECT_EQ(view.panelType, 31);

  EXPECT_EQ(view.linkSettings[0].plcFamily, 19);
  EXPECT_EQ(view.linkSettings[1].plcStation, 8);
  EXPECT_EQ(view.projectPath, "/p/a.qvhmi");
}


TEST(CompilerView, TheFilesTablesAndTheLinkDevices) {
  auto t = test::SampleTables(1);
  t->system.panelModel = 30;
  t->links[0].deviceMaker = 19;
  t->links[0].deviceModel = 1;
  t->links[1].deviceMaker = 40;  // no such device
  t->links[0].commTimeMs = 300;
  t->links[0].addressInterval = 11;
  t->transfers.count = 2;
  // Trigger, source, target.
  t->transfers.entries[1] = {2, 30, 1, 4, {1, 1, 2, "9", "0x"}, {1, 1, 2, "1", "4x"}, {2, 1, 3, "2", "4x"}};
  t->recipes.recipeCount = 2;
  t->recipes.itemCount = 3;
  t->recipes.dataType = 1;
  t->recipes.recipeNames[1] = "second";
  t->recipes.recipeValues[11] = 0xBEEF;
  t->recipes.recipeValues[12] = 0xDEAD;  // beyond the 2 x 3 x 2 words
  t->recipes.readAddress = {1, 1, 4, "7", "4x"};
  t->bitAlarms.sizeIndex = 2;
  t->bitAlarms.scanSeconds = 5;
  t->bitAlarms.entries[2] = {1, "hot", 4, 0};
  t->analogAlarms.sizeIndex = 3;
  t->collector.sampleTotal = 1000;
  t->collector.notifyBit = {0, 1, 100, "5", "LB"};
  t->collector.channels[31] = {"c31", 2, 1, 5, 1, 1, -15, 1, 3, 0};

  DeviceTable devices{};
  devices[0].number = 19;
  devices[0].kind = 1;
  std::strcpy(devices[0].driverName, "MODBUS");
  devices[1].number = -1;
  compiler::ProjectView view;
  FillCompilerView(*t, 1, 31, view, devices);

  const compiler::LinkSerialSettings& com1 = view.linkSerialSettings[0];
  EXPECT_EQ(com1.plcFamily, 19);
  EXPECT_EQ(com1.plcModel, 1);
  EXPECT_EQ(com1.baudRate, 3);
  EXPECT_EQ(com1.dataBits, 1);
  EXPECT_EQ(com1.parity, 2);
  EXPECT_EQ(com1.stopBits, 1);
  EXPECT_EQ(com1.commTimeMs, 300);
  EXPECT_EQ(com1.addressInterval, 11);
  EXPECT_EQ(com1.retries, 5);
  EXPECT_EQ(view.linkSerialSettings[1].addressMode, 1);
  EXPECT_TRUE(view.linkDevices[0].found);
  EXPECT_EQ(view.linkDevices[0].driverName, "MODBUS");
  EXPECT_FALSE(view.linkDevices[1].found);

  ASSERT_EQ(view.dataTransferList.entries.size(), 2u);
  const compiler::DataTransferEntry& x = view.dataTransferList.entries[1];
  EXPECT_EQ(x.mode, 2);
  EXPECT_EQ(x.intervalSeconds, 30);
  EXPECT_EQ(x.count, 4);
  EXPECT_EQ(x.triggerAddress.type, "0x");
  EXPECT_EQ(x.sourceAddress.number, "1");
  EXPECT_EQ(x.targetAddress.station, 3);

  const compiler::RecipeSettings& r = view.recipeSettings;
  EXPECT_TRUE(r.recipesEnabled);
  ASSERT_EQ(r.recipeNames.size(), 2u);
  EXPECT_EQ(r.recipeNames[1], "second");
  ASSERT_EQ(r.recipeValues.size(), 12u);
  EXPECT_EQ(r.recipeValues[11], 0xBEEF);
  EXPECT_EQ(r.readAddress.station, 4);

  ASSERT_EQ(view.digitalAlarmTable.alarms.size(), 2u) << "rows 1 and 2";
  EXPECT_EQ(view.digitalAlarmTable.alarmCount, 2);
  EXPECT_EQ(view.digitalAlarmTable.scanSeconds, 5);
  EXPECT_EQ(view.digitalAlarmTable.alarms[1].text, "hot");
  EXPECT_EQ(view.digitalAlarmTable.alarms[1].jumpScreen, 4);
  EXPECT_EQ(view.analogAlarmZones.sizeValue, 3);

  const compiler::HistoryCollector& h = view.historyCollector;
  EXPECT_TRUE(h.exists);
  EXPECT_EQ(h.sampleTotal, 1000);
  EXPECT_EQ(h.notifyAddress.type, "LB");
  EXPECT_EQ(h.items[31].name, "c31");
  EXPECT_EQ(h.items[31].totalDigits, 5);
  EXPECT_EQ(h.items[31].decimals, 1);
  EXPECT_EQ(h.items[31].dataType, 2);
  EXPECT_EQ(h.items[31].gain, -15);
  EXPECT_EQ(h.items[31].gainDecimals, 1);
  EXPECT_EQ(h.items[31].offset, 3);

  t->transfers.count = 15;  // damaged: the count as stored, the entries the table has
  t->system.collectorCount = 0;
  t->system.recipesEnabled = 0;
  FillCompilerView(*t, 1, 31, view, devices);
  EXPECT_EQ(view.dataTransferList.count, 15);
  EXPECT_EQ(view.dataTransferList.entries.size(), 10u);
  EXPECT_FALSE(view.historyCollector.exists);
  EXPECT_FALSE(view.recipeSettings.recipesEnabled);
}

TEST(CompilerView, TheCompiledMacrosWithTheirVariables) {
  auto t = std::make_unique<ProjectTables>();
  t->macros.compiledCount = 2;
  t->macros.uncompiledCount = 1;
  t->macros.entries[0] = {1, "Pump", "void Macro_main(void) {}\n"};
  t->macros.entries[1] = {3, "Fan", "x"};
  t->macros.entries[199] = {2, "Draft", "y"};
  t->macroVariables[0].variableRows = 3;  // two variables
  t->macroVariables[0].variables[0] = {"speed", 1, 1, 0, 0, 100, "LW", "12"};
  t->macroVariables[0].variables[1] = {"lamp", 0, 1, 2, 1, 3, "M", "5"};
  compiler::ProjectView view;
  FillCompilerView(*t, 1, 0, view);
  ASSERT_EQ(view.compiledMacros.size(), 2u) << "the macros not compiled stay out";
  EXPECT_EQ(view.compiledMacros[0].name, "Pump");
  EXPECT_EQ(view.compiledMacros[0].source, "void Macro_main(void) {}\n");
  ASSERT_EQ(view.compiledMacros[0].variables.size(), 2u);
  const compiler::MacroVariableEntry& lamp = view.compiledMacros[0].variables[1];
  EXPECT_EQ(lamp.name, "lamp");
  EXPECT_EQ(lamp.access, 2);
  EXPECT_EQ(lamp.address.link, 1);
  EXPECT_EQ(lamp.address.station, 3);
  EXPECT_EQ(lamp.address.type, "M");
  EXPECT_EQ(lamp.address.number, "5");
  EXPECT_TRUE(view.compiledMacros[1].variables.empty()) << "a list never stored";
  ASSERT_EQ(view.macroVariables.size(), 2u) << "the validation checks the same addresses";
  EXPECT_EQ(view.macroVariables[0][0].type, "LW");
}

}  // namespace
}  // namespace kv::project
