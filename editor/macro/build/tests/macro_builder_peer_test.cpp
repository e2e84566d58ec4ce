// The build driver with the real ARM toolchain (gcc-arm-none-eabi), confined: a macro using
// variables of every data type, one with a syntax error and one that does not link, with
// the files they leave in the build folder and the addresses their images are linked at;
// the macro library, which needs nothing but libgcc; and hostile macros that would reach the
// program folder, read the machine's files or take its memory.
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

// A file of the last build.
fs::path In(const MacroBuilder& builder, const std::string& name) { return fs::path(builder.BuildFolder()) / name; }
std::string ReadIn(const MacroBuilder& builder, const std::string& name) { return kv::test::ReadFile(In(builder, name)); }

TEST(MacroBuildPeer, AMacroWithVariablesOfEveryTypeBuilds) {
  test::MacroFolder f;
  const auto shipped = f.ProgramFiles();
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  const MacroBuildResult r = builder.Build(EveryType(), {});
  ASSERT_EQ(r.status, MacroBuildStatus::kBuilt) << r.message << (r.lines.empty() ? "" : r.lines.front());
  EXPECT_EQ(r.lines, std::vector<std::string>{kBuildSucceededLine});
  ASSERT_FALSE(r.image.empty());
  EXPECT_EQ(kv::test::ReadBytes(In(builder, "EveryType.bin")), r.image);
  EXPECT_EQ(ReadIn(builder, "EveryType.c"), EveryType().source) << "the source byte for byte";
  EXPECT_EQ(ReadIn(builder, "MacroInit.h"), f.Read("MacroInit.sam")) << "the header is the bare template again";
  EXPECT_EQ(ReadIn(builder, "cerr.txt"), "");
  EXPECT_EQ(ReadIn(builder, "lerr.txt"), "");
  for (const char* name : {"makefile", "smake.bat", "MacroInit.o", "EveryType.o", "EveryType.axf"})
    EXPECT_TRUE(fs::exists(In(builder, name))) << name;
  EXPECT_EQ(f.ProgramFiles(), shipped) << "the program folder is only read";

  // The start-up module first, at the code address; the data at the data address.
  const std::string symbols = Symbols(In(builder, "EveryType.axf"));
  EXPECT_NE(symbols.find("00719000 T MacroInit_entry"), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("00729000 D calls"), std::string::npos) << symbols;
  // Each variable at its panel word: 0x821c00 + 4i.
  const std::string code = Disassembly(In(builder, "EveryType.axf"));
  for (const char* word : {"00821c00", "00821c04", "00821c08", "00821c0c", "00821c10", "00821c14", "00821c18",
                           "00821c1c"})
    EXPECT_NE(code.find(word), std::string::npos) << word;
  // The initial value of "calls" is carried behind the code in the flat image.
  ASSERT_GE(r.image.size(), 4u);
  EXPECT_EQ(r.image[r.image.size() - 4], 3);

  // The same macro linked where the project compile puts its second macro.
  const MacroBuildResult moved = builder.Build(EveryType(), {0x7193f4, 0x799800, true});
  ASSERT_EQ(moved.status, MacroBuildStatus::kBuilt);
  const std::string movedSymbols = Symbols(In(builder, "EveryType.axf"));
  EXPECT_NE(movedSymbols.find("007193f4 T MacroInit_entry"), std::string::npos) << movedSymbols;
  EXPECT_NE(movedSymbols.find("00799800 D calls"), std::string::npos) << movedSymbols;
}

TEST(MacroBuildPeer, ASyntaxErrorIsListedWithItsLine) {
  test::MacroFolder f;
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  const MacroBuildResult r =
      builder.Build({"Broken", "#include \"MacroInit.h\"\nvoid Macro_main( )\n{\n  int x = 1\n}\n", {}}, {});
  ASSERT_EQ(r.status, MacroBuildStatus::kFailed);
  EXPECT_TRUE(r.image.empty());
  ASSERT_GE(r.lines.size(), 2u);
  const auto error = std::find_if(r.lines.begin(), r.lines.end(),
                                  [](const std::string& l) { return l.find(": error: ") != std::string::npos; });
  ASSERT_NE(error, r.lines.end());
  EXPECT_EQ(error->rfind("Broken.c:5:1: error: ", 0), 0u) << *error;
  EXPECT_EQ(DiagnosticEditorLine(*error, "Broken"), 4);
  EXPECT_EQ(r.lines.back().substr(r.lines.back().find(' ')), " errors!  编译失败!");
  EXPECT_TRUE(r.message.empty()) << "no limit was reached: " << r.message;
  EXPECT_FALSE(fs::exists(In(builder, "Broken.bin")));
  EXPECT_NE(ReadIn(builder, "cerr.txt").find("Broken.c:5:1: error:"), std::string::npos);
  EXPECT_EQ(ReadIn(builder, "MacroInit.h"), f.Read("MacroInit.sam"));
}

TEST(MacroBuildPeer, AnUndefinedFunctionFailsTheLink) {
  test::MacroFolder f;
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  const MacroBuildResult r =
      builder.Build({"Unlinked", "void nowhere(void);\nvoid Macro_main(void)\n{\n  nowhere();\n}\n", {}}, {});
  ASSERT_EQ(r.status, MacroBuildStatus::kFailed);
  const auto undefined = std::find_if(r.lines.begin(), r.lines.end(), [](const std::string& l) {
    return l.find("undefined reference to `nowhere'") != std::string::npos;
  });
  EXPECT_NE(undefined, r.lines.end());
  for (const std::string& line : r.lines) EXPECT_NE(line[0], '/') << "the linker is named ld: " << line;
  EXPECT_NE(ReadIn(builder, "lerr.txt").find("undefined reference"), std::string::npos);
  EXPECT_NE(ReadIn(builder, "cerr.txt").find("undefined reference"), std::string::npos) << "merged";
  EXPECT_FALSE(fs::exists(In(builder, "Unlinked.bin")));

  // Data beyond the 2048 bytes of a macro does not link either.
  const MacroBuildResult big = builder.Build({"Big", "char room[4096];\nvoid Macro_main(void) { room[1] = 1; }\n", {}}, {});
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
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  const MacroBuildResult r = builder.Build({"Convert",
                                            "#include \"MacroInit.h\"\nchar t[16];\nvoid Macro_main(void)\n{\n"
                                            "  v = BIN2BCD(ASCII2DEC(t, FLOAT2ASCII(v * 0.5f, t)));\n}\n",
                                            {{"v", 7}}},
                                           {});
  ASSERT_EQ(r.status, MacroBuildStatus::kBuilt) << ::testing::PrintToString(r.lines);
  const std::string symbols = Symbols(In(builder, "Convert.axf"));
  for (const char* name : {" T BIN2BCD", " T ASCII2DEC", " T FLOAT2ASCII", " __aeabi_fmul"})
    EXPECT_NE(symbols.find(name), std::string::npos) << name << "\n" << symbols;
  EXPECT_EQ(symbols.find("MacroSlots"), std::string::npos) << "no panel service, no slot word";
}

TEST(MacroBuildPeer, TheMakefileRepeatsTheBuild) {
  test::MacroFolder f;
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  ASSERT_EQ(builder.Build(EveryType(), {}).status, MacroBuildStatus::kBuilt);
  const std::vector<uint8_t> image = kv::test::ReadBytes(In(builder, "EveryType.bin"));
  // The header the build used, then make as a user would run it.
  MacroBuildInput in = EveryType();
  const std::string sam = f.Read("MacroInit.sam");
  kv::test::WriteFile(In(builder, "MacroInit.h"), sam.substr(0, sam.size() - 6) + VariableDefinitions(in.variables));
  for (const char* name : {"EveryType.bin", "EveryType.axf", "EveryType.o", "MacroInit.o"}) fs::remove(In(builder, name));
  int status = -1;
  kv::test::RunCommand("sh " + In(builder, "smake.bat").string() + " >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kv::test::ReadBytes(In(builder, "EveryType.bin")), image);
}

// A file the toolchain must not see: beside the program's files, with bytes of its own.
constexpr const char* kSecret = "SECRET-7f3a91-not-for-macros";

// The spellings by which a macro's assembler text would take in a file of the machine.
std::vector<std::pair<std::string, std::string>> ReadingSources(const std::string& file) {
  const std::string q = "\\\"" + file + "\\\"";
  return {
      {"split incbin", "asm(\".inc\" \"bin " + q + "\");\nvoid Macro_main(void){}\n"},
      {"escaped incbin", "asm(\".inc\\x62in " + q + "\");\nvoid Macro_main(void){}\n"},
      {"include", "asm(\".include " + q + "\");\nvoid Macro_main(void){}\n"},
      {"split include", "asm(\".inc\" \"lude " + q + "\");\nvoid Macro_main(void){}\n"},
  };
}

TEST(MacroBuildPeer, AMacroCannotReadAFileOutsideItsFolder) {
  test::MacroFolder f;
  kv::test::WriteFile(f.program.path() / "secret.txt", kSecret);
  const auto before = f.ProgramFiles();
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  for (const std::string& file : {(f.program.path() / "secret.txt").string(), std::string("/etc/passwd")}) {
    for (const auto& [label, source] : ReadingSources(file)) {
      ASSERT_EQ(CheckMacroInput({"Reader", source, {}}), "") << label << ": the text check lets it through";
      const MacroBuildResult r = builder.Build({"Reader", source, {}}, {});
      EXPECT_EQ(r.status, MacroBuildStatus::kFailed) << label << " " << file;
      EXPECT_TRUE(r.image.empty()) << label;
      const std::string listed = ::testing::PrintToString(r.lines);
      EXPECT_NE(listed.find(file), std::string::npos) << label << ": the assembler names what it could not find: " << listed;
      // Nothing of the file reached the build's outputs.
      for (const auto& e : fs::directory_iterator(builder.BuildFolder()))
        EXPECT_EQ(kv::test::ReadFile(e.path()).find(kSecret), std::string::npos) << label << ": " << e.path();
    }
  }
  EXPECT_EQ(f.ProgramFiles(), before);
}

TEST(MacroBuildPeer, AMacroNamedAfterAShippedFileReplacesNothing) {
  test::MacroFolder f;
  const auto before = f.ProgramFiles();
  MacroBuilder builder(f.ProgramDir(), f.WorkDir());
  for (const char* file : kShippedMacroFiles) {
    const std::string stem = std::string(file).substr(0, std::string(file).find('.'));
    const MacroBuildResult r = builder.Build({stem, "int hostile = 1;\nvoid Macro_main(void){}\n", {}}, {});
    EXPECT_EQ(r.status, MacroBuildStatus::kRefused) << file;
    EXPECT_NE(r.message.find("宏指令名称不能与宏指令编译文件"), std::string::npos) << r.message;
  }
  EXPECT_EQ(f.ProgramFiles(), before);
  // A later macro links the shipped start-up module, not a hostile one.
  const MacroBuildResult later = builder.Build({"Later", "void Macro_main(void){}\n", {}}, {});
  ASSERT_EQ(later.status, MacroBuildStatus::kBuilt) << later.message;
  EXPECT_EQ(Symbols(In(builder, "Later.axf")).find("hostile"), std::string::npos);
}

TEST(MacroBuildPeer, AMacroThatGoesOverALimitFailsSayingWhich) {
  // Initialisers of 10^8 elements: cc1 would take gigabytes and minutes for them.
  std::string eater;
  eater += "#define A0 1,1,1,1,1,1,1,1,1,1\n";
  for (int i = 1; i <= 7; ++i) {
    eater += "#define A" + std::to_string(i) + " ";
    for (int j = 0; j < 10; ++j) eater += (j ? ",A" : "A") + std::to_string(i - 1);
    eater += "\n";
  }
  eater += "int big[] = {A7};\nvoid Macro_main(void){}\n";
  MacroToolchain memory;
  MacroToolchain cpu;
  cpu.memoryMegabytes = 1 << 16;
  cpu.cpuSeconds = 1;
  MacroToolchain files;
  files.fileMegabytes = 1;
  struct Case {
    const char* label;
    MacroToolchain toolchain;
    std::string source;
    std::string message;
  } cases[] = {
      {"memory", memory, eater, "宏指令编译超出内存限制: arm-none-eabi-gcc 使用的内存超过 1024 MB，已停止编译!"},
      {"processor time", cpu, eater, "宏指令编译超出CPU时间限制: arm-none-eabi-gcc 运行超过 1 秒CPU时间，已停止编译!"},
      {"file size", files, "asm(\".space 0x400000\");\nvoid Macro_main(void){}\n",
       "宏指令编译超出文件大小限制: arm-none-eabi-gcc 写入的文件超过 1 MB，已停止编译!"},
  };
  for (const Case& c : cases) {
    test::MacroFolder f;
    const auto before = f.ProgramFiles();
    MacroBuilder builder(f.ProgramDir(), f.WorkDir(), c.toolchain);
    const MacroBuildResult r = builder.Build({"Eater", c.source, {}}, {});
    EXPECT_EQ(r.status, MacroBuildStatus::kFailed) << c.label;
    EXPECT_EQ(r.message, c.message) << c.label << ": " << ::testing::PrintToString(r.lines);
    EXPECT_EQ(r.lines.back().substr(r.lines.back().find(' ')), " errors!  编译失败!") << c.label;
    EXPECT_EQ(f.ProgramFiles(), before) << c.label;
  }
}

}  // namespace
}  // namespace kv::macro
