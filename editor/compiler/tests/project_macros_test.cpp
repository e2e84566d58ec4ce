// The two macro files from built images and the macros' variables.
#include "compiler/project_macros.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_order.h"
#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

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
  ProjectView project;
  AddressConverters converters;
  AddressEncoder addresses(project.linkSettings.data(), converters);
  EXPECT_TRUE(BuildMacroVarFile(project, addresses).bytes.empty()) << "no macro: an empty file";

  CompiledMacro a{"A", "", {}};
  a.variables.push_back({"speed", 1, 1, 0, {0, 0, 100, "12", "LW"}});
  a.variables.push_back({"a_long_name_", 7, 2, 2, {0, 0, 100, "300", "LW"}});
  a.variables.push_back({"lamp", 0, 1, 1, {0, 0, 100, "5", "LB"}});
  project.compiledMacros = {a, CompiledMacro{"B", "", {}}};
  const ParameterFile file = BuildMacroVarFile(project, addresses);
  ASSERT_TRUE(file.error.empty()) << file.error;
  ASSERT_EQ(file.bytes.size(), 2u * 1001);
  const uint8_t* block = file.bytes.data();
  EXPECT_EQ(block[0], 3);
  const uint8_t* e = block + 1;
  EXPECT_EQ((std::vector<uint8_t>(e, e + 6)), (std::vector<uint8_t>{0, 100, 'W', 1, 1, 0}));
  EXPECT_EQ(ReadBe32(e + 6), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 10), 10), std::string("speed\0\0\0\0\0", 10));
  e = block + 21;
  EXPECT_EQ((std::vector<uint8_t>(e, e + 6)), (std::vector<uint8_t>{0, 100, 'W', 7, 2, 2}));
  EXPECT_EQ(ReadBe32(e + 6), 300u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 10), 10), "a_long_nam") << "its first 10 bytes";
  e = block + 41;
  EXPECT_EQ((std::vector<uint8_t>(e, e + 4)), (std::vector<uint8_t>{0, 100, 'B', 0}));
  EXPECT_EQ(std::vector<uint8_t>(block + 61, block + 1001), std::vector<uint8_t>(940, 0)) << "the unused entries";
  EXPECT_EQ(std::vector<uint8_t>(file.bytes.begin() + 1001, file.bytes.end()), std::vector<uint8_t>(1001, 0));
}

// A variable field beyond its byte stops the macro files with the file and field named;
// the variable file is not written.
TEST(MacroVarFile, AFieldBeyondItsByteIsRefused) {
  kv::test::TempDir work("kv_macrofields");
  ProjectView project;
  project.folders.workFolder = work.path().string();
  std::filesystem::create_directories(project.folders.CompileFolder());
  AddressConverters converters;
  CompiledMacro a{"A", "", {}};
  a.variables.push_back({"speed", 300, 1, 0, {0, 0, 100, "12", "LW"}});
  project.compiledMacros = {a};
  const std::string error = "macroVarFile.dat 宏指令A-变量speed-数据类型: 300超出范围0~255";
  AddressEncoder addresses(project.linkSettings.data(), converters);
  EXPECT_EQ(BuildMacroVarFile(project, addresses).error, error);
  EXPECT_EQ(WriteMacroFiles(project, {std::vector<uint8_t>(4, 1)}, converters), error);
  EXPECT_FALSE(std::filesystem::exists(project.folders.CompileFolder() + "/macroVarFile.dat"));
}

}  // namespace
}  // namespace kv::compiler
