// The build driver with the real ARM toolchain (gcc-arm-none-eabi): a macro using variables
// of every data type, one with a syntax error and one that does not link, with the files
// they leave in the macro folder and the addresses their images are linked at; the macro
// library, which needs nothing but libgcc.
#include "macrobuild/macro_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "macro_folder_fixture.h"

namespace kv::macro {
namespace {

namespace fs = std::filesystem;

// The symbol table of a linked image, as the toolchain's nm lists it.
std::string Symbols(const fs::path& axf) { return kv::test::RunCommand("arm-none-eabi-nm " + axf.string()); }
std::string Disassembly(const fs::path& axf) {
  return kv::test::RunCommand("arm-none-eabi-objdump -d " + axf.string());
}

MacroBuildInput EveryType() {
  MacroBuildInput in;
  in.name = "EveryType";
  const char* names[] = {"vBit", "vU16", "vU32", "vS16", "vS32", "vBcd16", "vBcd32", "vFloat"};
  for (int t = 0; t < 8; ++t) in.variables.push_back({names[t], t});
  in.source =
      "#include \"MacroInit.h\"\r\n#include <string.h>\r\n\r\nint calls = 3;\r\nchar scratch[16];\r\n\r\n"
      "void Macro_main( )\r\n{\r\n"
      "  vBit = 1; vU16 = 2; vU32 = 3; vS16 = -4; vS32 = -5; vBcd16 = 0x66; vBcd32 = 0x77;\r\n"
      "  vFloat = vFloat * 1.5f;\r\n  memset(scratch, calls++, sizeof scratch);\r\n}\r\n";
  return in;
}

TEST(MacroBuildPeer, AMacroWithVariablesOfEveryTypeBuilds) {
  test::MacroFolder f;
  MacroBuilder builder(f.ProgramDir());
  const MacroBuildResult r = builder.Build(EveryType(), {});
  ASSERT_EQ(r.status, MacroBuildStatus::kBuilt) << r.message << (r.lines.empty() ? "" : r.lines.front());
  EXPECT_EQ(r.lines, std::vector<std::string>{kBuildSucceededLine});
  ASSERT_FALSE(r.image.empty());
  EXPECT_EQ(kv::test::ReadBytes(f.Path("EveryType.bin")), r.image);
  EXPECT_EQ(f.Read("EveryType.c"), EveryType().source) << "the source byte for byte";
  EXPECT_EQ(f.Read("MacroInit.h"), f.Read("MacroInit.sam")) << "the header is the bare template again";
  EXPECT_EQ(f.Read("cerr.txt"), "");
  EXPECT_EQ(f.Read("lerr.txt"), "");
  for (const char* name : {"makefile", "smake.bat", "MacroInit.o", "EveryType.o", "EveryType.axf"})
    EXPECT_TRUE(fs::exists(f.Path(name))) << name;

  // The start-up module first, at the code address; the data at the data address.
  const std::string symbols = Symbols(f.Path("EveryType.axf"));
  EXPECT_NE(symbols.find("00719000 T MacroInit_entry"), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("00729000 D calls"), std::string::npos) << symbols;
  // Each variable at its panel word: 0x821c00 + 4i.
  const std::string code = Disassembly(f.Path("EveryType.axf"));
  for (const char* word : {"00821c00", "00821c04", "00821c08", "00821c0c", "00821c10", "00821c14", "00821c18",
                           "00821c1c"})
    EXPECT_NE(code.find(word), std::string::npos) << word;
  // The initial value of "calls" is carried behind the code in the flat image.
  ASSERT_GE(r.image.size(), 4u);
  EXPECT_EQ(r.image[r.image.size() - 4], 3);

  // The same macro linked where the project compile puts its second macro.
  const MacroBuildResult moved = builder.Build(EveryType(), {0x7193f4, 0x799800, true});
  ASSERT_EQ(moved.status, MacroBuildStatus::kBuilt);
  const std::string movedSymbols = Symbols(f.Path("EveryType.axf"));
  EXPECT_NE(movedSymbols.find("007193f4 T MacroInit_entry"), std::string::npos) << movedSymbols;
  EXPECT_NE(movedSymbols.find("00799800 D calls"), std::string::npos) << movedSymbols;
}

TEST(MacroBuildPeer, ASyntaxErrorIsListedWithItsLine) {
  test::MacroFolder f;
  kv::test::WriteFile(f.Path("Earlier.bin"), "an earlier image");
  const MacroBuildResult r =
      MacroBuilder(f.ProgramDir()).Build({"Broken", "#include \"MacroInit.h\"\nvoid Macro_main( )\n{\n  int x = 1\n}\n", {}}, {});
  ASSERT_EQ(r.status, MacroBuildStatus::kFailed);
  EXPECT_TRUE(r.image.empty());
  ASSERT_GE(r.lines.size(), 2u);
  const auto error = std::find_if(r.lines.begin(), r.lines.end(),
                                  [](const std::string& l) { return l.find(": error: ") != std::string::npos; });
  ASSERT_NE(error, r.lines.end());
  EXPECT_EQ(error->rfind("Broken.c:5:1: error: ", 0), 0u) << *error;
  EXPECT_EQ(DiagnosticEditorLine(*error, "Broken"), 4);
  EXPECT_EQ(r.lines.back().substr(r.lines.back().find(' ')), " errors!  编译失败!");
  EXPECT_FALSE(fs::exists(f.Path("Broken.bin")));
  EXPECT_FALSE(fs::exists(f.Path("Earlier.bin"))) << "a build removes the images of every macro";
  EXPECT_NE(f.Read("cerr.txt").find("Broken.c:5:1: error:"), std::string::npos);
  EXPECT_EQ(f.Read("MacroInit.h"), f.Read("MacroInit.sam"));
}

TEST(MacroBuildPeer, AnUndefinedFunctionFailsTheLink) {
  test::MacroFolder f;
  const MacroBuildResult r = MacroBuilder(f.ProgramDir())
                                 .Build({"Unlinked", "void nowhere(void);\nvoid Macro_main(void)\n{\n  nowhere();\n}\n", {}}, {});
  ASSERT_EQ(r.status, MacroBuildStatus::kFailed);
  const auto undefined = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) {
    return l.find("undefined reference to `nowhere'") != std::string::npos;
  });
  EXPECT_NE(undefined, r.lines.end());
  for (const std::string& line : r.lines) EXPECT_NE(line[0], '/') << "the linker is named ld: " << line;
  EXPECT_NE(f.Read("lerr.txt").find("undefined reference"), std::string::npos);
  EXPECT_NE(f.Read("cerr.txt").find("undefined reference"), std::string::npos) << "merged";
  EXPECT_FALSE(fs::exists(f.Path("Unlinked.bin")));

  // Data beyond the 2048 bytes of a macro does not link either.
  const MacroBuildResult big =
      MacroBuilder(f.ProgramDir()).Build({"Big", "char room[4096];\nvoid Macro_main(void) { room[1] = 1; }\n", {}}, {});
  EXPECT_EQ(big.status, MacroBuildStatus::kFailed);
}

TEST(MacroBuildPeer, TheLibraryNeedsNothingButLibgcc) {
  test::MacroFolder f;
  const std::string undefined = kv::test::RunCommand("arm-none-eabi-nm -u " + f.Path("MacroLib.a").string());
  std::vector<std::string> needs;
  for (size_t at = 0; (at = undefined.find(" U ", at)) != std::string::npos; at += 3)
    needs.push_back(undefined.substr(at + 3, undefined.find('\n', at) - at - 3));
  ASSERT_FALSE(needs.empty()) << undefined;
  for (const std::string& name : needs)
    EXPECT_EQ(name.rfind("__aeabi_", 0), 0u) << "the panel has no " << name;

  // A macro that keeps a value through the library's conversions links and calls them.
  const MacroBuildResult r = MacroBuilder(f.ProgramDir())
                                 .Build({"Convert",
                                         "#include \"MacroInit.h\"\nchar t[16];\nvoid Macro_main(void)\n{\n"
                                         "  v = BIN2BCD(ASCII2DEC(t, FLOAT2ASCII(v * 0.5f, t)));\n}\n",
                                         {{"v", 7}}},
                                        {});
  ASSERT_EQ(r.status, MacroBuildStatus::kBuilt) << ::testing::PrintToString(r.lines);
  const std::string symbols = Symbols(f.Path("Convert.axf"));
  for (const char* name : {" T BIN2BCD", " T ASCII2DEC", " T FLOAT2ASCII", " __aeabi_fmul"})
    EXPECT_NE(symbols.find(name), std::string::npos) << name << "\n" << symbols;
  EXPECT_EQ(symbols.find("MacroSlots"), std::string::npos) << "no panel service, no slot word";
}

TEST(MacroBuildPeer, TheMakefileRepeatsTheBuild) {
  test::MacroFolder f;
  ASSERT_EQ(MacroBuilder(f.ProgramDir()).Build(EveryType(), {}).status, MacroBuildStatus::kBuilt);
  const std::vector<uint8_t> image = kv::test::ReadBytes(f.Path("EveryType.bin"));
  // The header the build used, then make as a user would run it.
  MacroBuildInput in = EveryType();
  const std::string sam = f.Read("MacroInit.sam");
  kv::test::WriteFile(f.Path("MacroInit.h"), sam.substr(0, sam.size() - 6) + VariableDefinitions(in.variables));
  for (const char* name : {"EveryType.bin", "EveryType.axf", "EveryType.o", "MacroInit.o"}) fs::remove(f.Path(name));
  int status = -1;
  kv::test::RunCommand("sh " + f.Path("smake.bat").string() + " >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kv::test::ReadBytes(f.Path("EveryType.bin")), image);
}

}  // namespace
}  // namespace kv::macro
