// The build driver without the toolchain: the checks of names, variables and sources, the
// header's definitions, the editor line of a diagnostic, the clean-up of the macro folder,
// and builds whose toolchain is missing or hangs.
#include "macrobuild/macro_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "macro_folder_fixture.h"

namespace kv::macro {
namespace {

namespace fs = std::filesystem;

TEST(MacroName, TheChecksInTheirOrder) {
  struct Case {
    const char* label;
    std::string name;
    std::string message;
  } cases[] = {
      {"empty", "", "请输入宏指令名称!"},
      {"40 bytes", std::string(40, 'a'), ""},
      {"41 bytes", std::string(41, 'a'), "请输入宏指令名称的长度在1-40之间!"},
      {"a blank", "two words", "宏指令名称只能由数字、字符和下划线组成!"},
      {"a path", "../up", "宏指令名称只能由数字、字符和下划线组成!"},
      {"a Chinese name", "宏", "宏指令名称只能由数字、字符和下划线组成!"},
      {"digits and underscore", "_9lives", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMacroName(c.name), c.message) << c.label;
}

MacroBuildInput Input(std::string source, size_t variables = 0) {
  MacroBuildInput in{"M", std::move(source), {}};
  for (size_t i = 0; i < variables; ++i) in.variables.push_back({"v" + std::to_string(i), 1});
  return in;
}

TEST(MacroInput, RefusalsOfVariablesAndSources) {
  struct Case {
    const char* label;
    MacroBuildInput input;
    bool refused;
  } cases[] = {
      {"50 variables", Input("", 50), false},
      {"51 variables", Input("", 51), true},
      {"a name of 10", {"M", "", {{"abcdefghij", 0}}}, false},
      {"a name of 11", {"M", "", {{"abcdefghijk", 0}}}, true},
      {"a leading digit", {"M", "", {{"1x", 0}}}, true},
      {"a line end in the name", {"M", "", {{"a\n#x", 0}}}, true},
      {"a source of 512 KB", Input(std::string(512 * 1024, ' ')), false},
      {"a source of 1 MB", Input(std::string(1024 * 1024, ' ')), true},
      {"the header", Input("#include \"MacroInit.h\"\n"), false},
      {"a system header", Input("  # include <string.h>\n#include <sys/types.h>\n"), false},
      {"an absolute name", Input("#include \"/etc/passwd\"\n"), true},
      {"an absolute system name", Input("#include </etc/passwd>\n"), true},
      {"a folder above", Input("#include \"../secret.h\"\n"), true},
      {"a system name above", Input("#include <../../../etc/passwd>\n"), true},
      {"a sub-folder", Input("#include \"sub/x.h\"\n"), true},
      {"through a macro", Input("#define F \"/etc/passwd\"\n#include F\n"), true},
      {"after a comment", Input("#/* x */include \"/etc/passwd\"\n"), true},
      {"across a splice", Input("#inc\\\nlude \"/etc/passwd\"\n"), true},
      {"as a digraph", Input("%:include \"/etc/passwd\"\n"), true},
      {"include_next", Input("#include_next </etc/passwd>\n"), true},
      {"embedded with incbin", Input("asm(\".incbin \\\"/etc/passwd\\\"\");\n"), true},
      {"in a comment", Input("// #include \"/etc/passwd\"\n/* #include </x>\n*/\n"), false},
      {"in a string", Input("const char* s = \"#include </etc/passwd>\";\n"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(!CheckMacroInput(c.input).empty(), c.refused) << c.label;
  EXPECT_EQ(CheckMacroInput(Input("int a;\n\n#include \"/etc/passwd\"\n")),
            "第3行: 宏指令只能包含宏指令文件夹中的文件和编译工具自带的头文件!");
  EXPECT_EQ(CheckMacroInput(Input("", 51)), "全局变量最大数目为50条!");
}

TEST(MacroHeader, DefinitionsOfEveryTypeAtTheirAddresses) {
  EXPECT_EQ(VariableDefinitions({}), "\r\n#endif");
  std::vector<MacroVariableDef> all;
  for (int t = 0; t < 9; ++t) all.push_back({"v" + std::to_string(t), t});
  EXPECT_EQ(VariableDefinitions(all),
            "#define v0 (*(volatile char*)0x821c00)\r\n"
            "#define v1 (*(volatile unsigned short*)0x821c04)\r\n"
            "#define v2 (*(volatile unsigned int*)0x821c08)\r\n"
            "#define v3 (*(volatile short*)0x821c0c)\r\n"
            "#define v4 (*(volatile int*)0x821c10)\r\n"
            "#define v5 (*(volatile unsigned short*)0x821c14)\r\n"
            "#define v6 (*(volatile unsigned int*)0x821c18)\r\n"
            "#define v7 (*(volatile float*)0x821c1c)\r\n"
            "#define v8 (*(volatile int*)0x821c20)\r\n"
            "\r\n#endif");
  EXPECT_EQ(VariableDefinitions({{"a", 7}}, true), "#define a\t\t(*(volatile float*)0x821c00)\r\n\r\n#endif");
  std::vector<MacroVariableDef> fifty(50, {"x", 0});
  const std::string text = VariableDefinitions(fifty);
  EXPECT_NE(text.find("0x821c80)"), std::string::npos) << "the 33rd";
  EXPECT_NE(text.find("0x821cc4)\r\n\r\n#endif"), std::string::npos) << "the 50th is the last";
}

TEST(MacroDiagnostics, TheEditorLineOfAnOutputLine) {
  struct Case {
    const char* line;
    int editorLine;
  } cases[] = {
      {"Pump.c:10:3: error: expected ';' before '}' token", 9},
      {"Pump.c:1:1: warning: data definition has no type", 0},
      {"Pump.c: In function 'Macro_main':", -1},
      {"Pump.c:(.text+0x8): undefined reference to `nowhere'", -1},
      {"MacroInit.h:4:1: error: unknown type name 'x'", -1},
      {"Pumps.c:4:1: error: x", -1},
      {"Pump.c:0:1: error: x", -1},
      {"2 errors!  编译失败!", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DiagnosticEditorLine(c.line, "Pump"), c.editorLine) << c.line;
}

TEST(MacroFolderCleanUp, OnlyTheBuildsOwnFilesGoAndNoLinkIsFollowed) {
  test::MacroFolder f;
  kv::test::TempDir outside("kv_macro_outside");
  kv::test::WriteFile(outside.path() / "keep.bin", "outside");
  for (const char* name : {"MacroInit.h", "makefile", "smake.bat", "cerr.txt", "lerr.txt", "MacroInit.o", "A.o", "A.axf",
                           "A.bin", "B.bin", "A.c", "B.c", "notes.txt", "run.bat", "old.bak"})
    kv::test::WriteFile(f.Path(name), "x");
  fs::create_symlink(outside.path() / "keep.bin", f.Path("linked.bin"));
  fs::create_directory(f.Path("sub.o"));
  MacroBuilder builder(f.ProgramDir());
  builder.RemoveBuildFiles(false, "A.c");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(f.program.path() / "macro")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"B.c", "MacroInit.c", "MacroInit.ld", "MacroInit.sam", "MacroLib.a",
                                            "MacroLib.h", "notes.txt", "old.bak", "run.bat", "sub.o"}));
  EXPECT_EQ(kv::test::ReadFile(outside.path() / "keep.bin"), "outside");
  kv::test::WriteFile(f.Path("A.bin"), "x");
  builder.RemoveBuildFiles(true);
  EXPECT_TRUE(fs::exists(f.Path("A.bin"))) << "the project compile keeps the images";
}

// A toolchain folder holding the given programs, each a shell script.
struct FakeToolchain {
  void Add(const std::string& name, const std::string& script) {
    const fs::path p = dir.path() / name;
    kv::test::WriteFile(p, "#!/bin/sh\n" + script);
    fs::permissions(p, fs::perms::owner_all);
  }
  MacroToolchain Toolchain(int seconds = 60) const { return {dir.path().string(), "arm-none-eabi-", seconds}; }
  kv::test::TempDir dir{"kv_macro_tools"};
};

TEST(MacroBuild, AMissingToolchainNamesThePackages) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exit 0\n");
  const MacroBuildResult r = MacroBuilder(f.ProgramDir(), tools.Toolchain()).Build(Input(""), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kToolMissing);
  EXPECT_EQ(r.message,
            "找不到宏指令编译工具 arm-none-eabi-objcopy，请安装软件包 gcc-arm-none-eabi、binutils-arm-none-eabi 和 "
            "libnewlib-arm-none-eabi!");
}

TEST(MacroBuild, AHangingToolchainIsStoppedInTime) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exec sleep 600\n");
  tools.Add("arm-none-eabi-objcopy", "exit 0\n");
  const MacroBuildResult r = MacroBuilder(f.ProgramDir(), tools.Toolchain(1)).Build(Input("void Macro_main(void){}\n"), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kTimedOut);
  EXPECT_EQ(r.message, "宏指令编译超时: arm-none-eabi-gcc 运行超过 1 秒，已停止编译!");
  EXPECT_EQ(f.Read("MacroInit.h"), f.Read("MacroInit.sam")) << "the header returns to the template";
}

TEST(MacroBuild, ACancelStopsTheToolchain) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exec sleep 600\n");
  tools.Add("arm-none-eabi-objcopy", "exit 0\n");
  const MacroBuildResult r =
      MacroBuilder(f.ProgramDir(), tools.Toolchain()).Build(Input(""), {}, [] { return true; });
  EXPECT_EQ(r.status, MacroBuildStatus::kCancelled);
}

TEST(MacroBuild, RefusedInputAndALinkedFolderWriteNothing) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exit 0\n");
  tools.Add("arm-none-eabi-objcopy", "exit 0\n");
  kv::test::WriteFile(f.Path("old.bin"), "x");
  MacroBuildResult r = MacroBuilder(f.ProgramDir(), tools.Toolchain()).Build({"bad name", "", {}}, {});
  EXPECT_EQ(r.status, MacroBuildStatus::kRefused);
  EXPECT_EQ(r.message, "宏指令名称只能由数字、字符和下划线组成!");
  r = MacroBuilder(f.ProgramDir(), tools.Toolchain()).Build(Input("#include \"/etc/passwd\"\n"), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kRefused);
  EXPECT_TRUE(fs::exists(f.Path("old.bin"))) << "nothing touched";
  EXPECT_FALSE(fs::exists(f.Path("M.c")));

  kv::test::TempDir elsewhere("kv_macro_elsewhere");
  fs::create_directories(elsewhere.path() / "program");
  fs::create_symlink(f.program.path() / "macro", elsewhere.path() / "program" / "macro");
  r = MacroBuilder((elsewhere.path() / "program").string(), tools.Toolchain()).Build(Input(""), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kFileError);
  EXPECT_NE(r.message.find("是一个链接"), std::string::npos);
  EXPECT_FALSE(fs::exists(f.Path("M.c")));
  EXPECT_TRUE(fs::exists(f.Path("old.bin")));
}

}  // namespace
}  // namespace kv::macro
