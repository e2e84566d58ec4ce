// The compiler's view filled from the project tables: every field from its table.
#include "project/compiler_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "project_doc_support.h"

namespace kv::project {
namespace {

// Fills the compiler's view from project tables and checks what arrives there. The tests cover the
// snapshot of the tables with the plain project values, the search for each link's device, and the
// list of compiled macros with their variables. Each builds its own tables, calls FillCompilerView
// once and compares the view with values that can be traced back to the set-up.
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


TEST(CompilerView, TheLinkDevices) {
  auto t = test::SampleTables(1);
  t->links[0].deviceMaker = 19;
  t->links[0].deviceModel = 1;
  t->links[1].deviceMaker = 40;  // no such device

  // Entry 0 carries the numbers 19 and 1 that link 0 was given above. No entry has the number 40,
  // so link 1 must end as not found.
  DeviceTable devices{};
  devices[0].number = 19;
  devices[0].kind = 1;
  std::strcpy(devices[0].driverName, "MODBUS");
  devices[1].number = -1;
  compiler::ProjectView view;
  FillCompilerView(*t, 1, 31, view, devices);
  EXPECT_TRUE(view.linkDevices[0].found);
  EXPECT_EQ(view.linkDevices[0].driverName, "MODBUS");
  EXPECT_FALSE(view.linkDevices[1].found);
}

TEST(CompilerView, TheCompiledMacrosWithTheirVariables) {
  auto t = std::make_unique<ProjectTables>();
  t->macros.compiledCount = 2;
  t->macros.uncompiledCount = 1;
  t->macros.entries[0] = {1, "Pump", "void Macro_main(void) {}\n"};
  t->macros.entries[1] = {3, "Fan", "x"};
  // The draft sits in the last slot, far from the compiled macros in slots 0 and 1.
  t->macros.entries[199] = {2, "Draft", "y"};
  // The row count is one more than the number of variables, so 3 rows must give a list of 2.
  t->macroVariables[0].variableRows = 3;  // two variables
  t->macroVariables[0].variables[0] = {"speed", 1, 1, 0, 0, 100, "LW", "12"};
  // The third to fifth numbers, 2, 1 and 3, must arrive as access, link and station. The type
  // stands before the number here, so a swap of the two texts would show as well.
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
  // With rows less one as the length, an untouched list must still come out empty.
  EXPECT_TRUE(view.compiledMacros[1].variables.empty()) << "a list never stored";
  ASSERT_EQ(view.macroVariables.size(), 2u) << "the validation checks the same addresses";
  EXPECT_EQ(view.macroVariables[0][0].type, "LW");
}

}  // namespace
}  // namespace kv::project
