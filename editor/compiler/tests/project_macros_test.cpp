// The two macro files from built images and the macros' variables.
#include "compiler/project_macros.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_order.h"
#include "editor/compiler/tests/fixture_tables.h"
#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

// Pins the byte layout of the two macro files by building them in memory and reading fixed
// offsets. The program file is a 512-byte header, one count byte and a big-endian 16-bit size per
// image, followed by the images in order; the variable file is a 1001-byte block per compiled
// macro. Both builders return their bytes in a result, and the variable builder also takes an
// address encoder made from the project's link records. A field that does not fit its byte turns
// into an error text, which the writing function passes on without leaving the variable file on
// disk.
TEST(MacroProgFile, SizesAtTheirPlacesAndTheImagesBehindTheHeader) {
  EXPECT_EQ(BuildMacroProgFile({}).bytes, std::vector<uint8_t>(512, 0)) << "no macro: 512 zero bytes";
  const std::vector<uint8_t> first(0x1F4, 0xC3), second(0x300, 0x90);
  const std::vector<uint8_t> file = BuildMacroProgFile({first, second}).bytes;
  ASSERT_EQ(file.size(), 512u + 0x4F4);
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ((std::vector<uint8_t>(file.begin() + 1, file.begin() + 5)), (std::vector<uint8_t>{0x01, 0xF4, 0x03, 0x00}));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 5, file.begin() + 512), std::vector<uint8_t>(507, 0));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 512, file.begin() + 512 + 0x1F4), first);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 512 + 0x1F4, file.end()), second);
}

TEST(MacroVarFile, ABlockPerMacroWithItsVariables) {
  auto tables = std::make_shared<project::ProjectTables>();
  // The project shares the tables, so macros added through `tables` further down are seen by the
  // next build without assigning them again.
  ProjectView project;
  project.tables = tables;
  AddressConverters converters;
  const LinkRecords links = project.Links();
  AddressEncoder addresses(links.data(), converters);
  EXPECT_TRUE(BuildMacroVarFile(project, addresses).bytes.empty()) << "no macro: an empty file";

  test::AddCompiledMacro(*tables, "A", "",
                         {{"speed", 1, 1, 0, 0, 100, "LW", "12"},
                          {"a_long_name_", 7, 2, 2, 0, 100, "LW", "300"},
                          {"lamp", 0, 1, 1, 0, 100, "LB", "5"}});
  tables->macroVariables[0].variables[3] = {"past", 1, 1, 0, 0, 100, "LW", "9"};  // beyond its stored rows
  test::AddCompiledMacro(*tables, "B", "");
  test::AddCompiledMacro(*tables, "Later", "", {{"x", 1, 1, 0, 0, 100, "LW", "1"}});
  tables->macros.compiledCount = 2;  // a macro past the count is not compiled
  const ParameterFile file = BuildMacroVarFile(project, addresses);
  ASSERT_TRUE(file.error.empty()) << file.error;
  // A block is one count byte and 50 entries of 20 bytes: 1 + 50 * 20 = 1001.
  ASSERT_EQ(file.bytes.size(), 2u * 1001);
  const uint8_t* block = file.bytes.data();
  EXPECT_EQ(block[0], 3);
  const uint8_t* e = block + 1;
  // An entry starts with link, station and the second letter of the kind (W for LW), then the
  // variable's three numeric settings.
  EXPECT_EQ((std::vector<uint8_t>(e, e + 6)), (std::vector<uint8_t>{0, 100, 'W', 1, 1, 0}));
  EXPECT_EQ(ReadBe32(e + 6), 12u);
  // The explicit length 10 keeps the zero padding in the comparison; a plain literal would end at
  // the first zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 10), 10), std::string("speed\0\0\0\0\0", 10));
  e = block + 21;
  EXPECT_EQ((std::vector<uint8_t>(e, e + 6)), (std::vector<uint8_t>{0, 100, 'W', 7, 2, 2}));
  EXPECT_EQ(ReadBe32(e + 6), 300u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 10), 10), "a_long_nam") << "its first 10 bytes";
  e = block + 41;
  EXPECT_EQ((std::vector<uint8_t>(e, e + 4)), (std::vector<uint8_t>{0, 100, 'B', 0}));
  EXPECT_EQ(std::vector<uint8_t>(block + 61, block + 1001), std::vector<uint8_t>(940, 0)) << "the unused entries";
  // Macro B has no variables but still takes a whole block with count 0, so a macro's block is
  // found at its index times 1001.
  EXPECT_EQ(std::vector<uint8_t>(file.bytes.begin() + 1001, file.bytes.end()), std::vector<uint8_t>(1001, 0));
}

// A variable field beyond its byte stops the macro files with the file and field named;
// the variable file is not written.
TEST(MacroVarFile, AFieldBeyondItsByteIsRefused) {
  kv::test::TempDir work("kv_macrofields");
  auto tables = std::make_shared<project::ProjectTables>();
  ProjectView project;
  project.tables = tables;
  project.folders.workFolder = work.path().string();
  // With the folder in place, the absent file at the end is due to the refusal and not to a path
  // that cannot be written.
  std::filesystem::create_directories(project.folders.CompileFolder());
  AddressConverters converters;
  test::AddCompiledMacro(*tables, "A", "", {{"speed", 300, 1, 0, 0, 100, "LW", "12"}});
  const std::string error = "macroVarFile.dat 宏指令A-变量speed-数据类型: 300超出范围0~255";
  const LinkRecords links = project.Links();
  AddressEncoder addresses(links.data(), converters);
  EXPECT_EQ(BuildMacroVarFile(project, addresses).error, error);
  EXPECT_EQ(WriteMacroFiles(project, {std::vector<uint8_t>(4, 1)}, converters), error);
  EXPECT_FALSE(std::filesystem::exists(project.folders.CompileFolder() + "/macroVarFile.dat"));
}

}  // namespace
}  // namespace kv::compiler
