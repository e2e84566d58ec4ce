// The build driver without the toolchain: the checks of names, variables and sources, the
// header's definitions, the editor line of a diagnostic, the build's own folder, and builds
// whose toolchain is missing or hangs or whose sandbox cannot start.
#include "macrobuild/macro_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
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
      {"the start-up module", "MacroInit", "宏指令名称不能与宏指令编译文件MacroInit.sam同名!"},
      {"it in another case", "macroINIT", "宏指令名称不能与宏指令编译文件MacroInit.sam同名!"},
      {"the makefile", "makefile", "宏指令名称不能与宏指令编译文件makefile同名!"},
      {"the build script", "smake", "宏指令名称不能与宏指令编译文件smake.bat同名!"},
      {"the error file", "cerr", "宏指令名称不能与宏指令编译文件cerr.txt同名!"},
      {"a name that only starts like one", "MacroInit2", ""},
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

// A toolchain folder holding the given programs, each a shell script.
struct FakeToolchain {
  void Add(const std::string& name, const std::string& script) {
    const fs::path p = dir.path() / name;
    kv::test::WriteFile(p, "#!/bin/sh\n" + script);
    fs::permissions(p, fs::perms::owner_all);
  }
  MacroToolchain Toolchain(int seconds = 60) const {
    MacroToolchain t;
    t.toolDir = dir.path().string();
    t.timeoutSeconds = seconds;
    return t;
  }
  kv::test::TempDir dir{"kv_macro_tools"};
};

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MacroBuild, EachBuildHasItsOwnFolderWithTheShippedFiles) {
  test::MacroFolder f;
  FakeToolchain tools;
  // The compiler and objcopy make their outputs; the linker names its output with -o too.
  tools.Add("arm-none-eabi-gcc", "while [ $# -gt 1 ]; do [ \"$1\" = -o ] && echo made > \"$2\"; shift; done\n");
  tools.Add("arm-none-eabi-objcopy", "echo image > \"$4\"\n");
  const auto before = f.ProgramFiles();
  std::string first;
  {
    MacroBuilder builder(f.ProgramDir(), f.WorkDir(), tools.Toolchain());
    MacroBuildResult r = builder.Build(Input("void Macro_main(void){}\n"), {});
    ASSERT_EQ(r.status, MacroBuildStatus::kBuilt) << r.message << ::testing::PrintToString(r.lines);
    EXPECT_EQ(std::string(r.image.begin(), r.image.end()), "image\n");
    first = builder.BuildFolder();
    EXPECT_EQ(fs::path(first).parent_path(), f.work.path());
    for (const char* name : kShippedMacroFiles)
      EXPECT_EQ(kv::test::ReadFile(fs::path(first) / name), f.Read(name)) << name;
    EXPECT_EQ(kv::test::ReadFile(fs::path(first) / "MacroInit.h"), f.Read("MacroInit.sam"));
    EXPECT_EQ(kv::test::ReadFile(fs::path(first) / "M.c"), "void Macro_main(void){}\n");

    r = builder.Build(Input("void Macro_main(void){}\n"), {});
    ASSERT_EQ(r.status, MacroBuildStatus::kBuilt);
    EXPECT_NE(builder.BuildFolder(), first);
    EXPECT_FALSE(fs::exists(first)) << "the next build removes the folder of the last";
    EXPECT_EQ(Names(f.work.path()), std::vector<std::string>{fs::path(builder.BuildFolder()).filename().string()});
  }
  EXPECT_TRUE(Names(f.work.path()).empty()) << "the builder takes its folder when it goes";
  EXPECT_EQ(f.ProgramFiles(), before) << "nothing of a build in the program folder";
}

TEST(MacroBuild, WithoutTheSandboxTheToolchainIsNeverRun) {
  test::MacroFolder f;
  FakeToolchain tools;
  const fs::path ran = tools.dir.path() / "ran";
  tools.Add("arm-none-eabi-gcc", "touch " + ran.string() + "\n");
  tools.Add("arm-none-eabi-objcopy", "touch " + ran.string() + "\n");
  // A PATH whose bwrap cannot start (as where namespaces are not allowed), or that has none.
  kv::test::TempDir bin("kv_macro_bin");
  for (const char* program : {"prlimit", "true", "sh"}) fs::create_symlink("/usr/bin/" + std::string(program), bin.path() / program);
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", bin.path().c_str(), 1);
  const MacroBuildResult missing = MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build(Input(""), {});
  kv::test::WriteFile(bin.path() / "bwrap", "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
  fs::permissions(bin.path() / "bwrap", fs::perms::owner_all);
  const MacroBuildResult failing = MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build(Input(""), {});
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(missing.status, MacroBuildStatus::kNoSandbox);
  EXPECT_EQ(missing.message,
            "无法启动宏指令编译的隔离环境(bwrap)，为安全起见不编译宏指令。请安装软件包 bubblewrap 和 util-linux!");
  EXPECT_EQ(failing.status, MacroBuildStatus::kNoSandbox);
  EXPECT_EQ(failing.message,
            "无法启动宏指令编译的隔离环境(bwrap: No permissions to create new namespace)，为安全起见不编译宏指令。"
            "请安装软件包 bubblewrap 和 util-linux!");
  EXPECT_FALSE(fs::exists(ran)) << "the toolchain ran unconfined";
}

TEST(MacroBuild, AMissingToolchainNamesThePackages) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exit 0\n");
  const MacroBuildResult r = MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build(Input(""), {});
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
  MacroBuilder builder(f.ProgramDir(), f.WorkDir(), tools.Toolchain(1));
  const MacroBuildResult r = builder.Build(Input("void Macro_main(void){}\n"), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kTimedOut);
  EXPECT_EQ(r.message, "宏指令编译超时: arm-none-eabi-gcc 运行超过 1 秒，已停止编译!");
  EXPECT_EQ(kv::test::ReadFile(fs::path(builder.BuildFolder()) / "MacroInit.h"), f.Read("MacroInit.sam"))
      << "the header returns to the template";
}

TEST(MacroBuild, ACancelStopsTheToolchain) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exec sleep 600\n");
  tools.Add("arm-none-eabi-objcopy", "exit 0\n");
  const MacroBuildResult r =
      MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build(Input(""), {}, [] { return true; });
  EXPECT_EQ(r.status, MacroBuildStatus::kCancelled);
}

TEST(MacroBuild, RefusedInputAndALinkedFolderWriteNothing) {
  test::MacroFolder f;
  FakeToolchain tools;
  tools.Add("arm-none-eabi-gcc", "exit 0\n");
  tools.Add("arm-none-eabi-objcopy", "exit 0\n");
  const auto before = f.ProgramFiles();
  MacroBuildResult r = MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build({"bad name", "", {}}, {});
  EXPECT_EQ(r.status, MacroBuildStatus::kRefused);
  EXPECT_EQ(r.message, "宏指令名称只能由数字、字符和下划线组成!");
  r = MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build({"MacroInit", "", {}}, {});
  EXPECT_EQ(r.status, MacroBuildStatus::kRefused);
  r = MacroBuilder(f.ProgramDir(), f.WorkDir(), tools.Toolchain()).Build(Input("#include \"/etc/passwd\"\n"), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kRefused);
  EXPECT_EQ(f.ProgramFiles(), before) << "nothing touched";
  EXPECT_TRUE(Names(f.work.path()).empty());

  kv::test::TempDir elsewhere("kv_macro_elsewhere");
  fs::create_directories(elsewhere.path() / "program");
  fs::create_symlink(f.program.path() / "macro", elsewhere.path() / "program" / "macro");
  r = MacroBuilder((elsewhere.path() / "program").string(), f.WorkDir(), tools.Toolchain()).Build(Input(""), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kFileError);
  EXPECT_NE(r.message.find("是一个链接"), std::string::npos);

  // Without a work folder there is nowhere to build.
  r = MacroBuilder(f.ProgramDir(), "", tools.Toolchain()).Build(Input(""), {});
  EXPECT_EQ(r.status, MacroBuildStatus::kFileError);
  EXPECT_EQ(r.message, "找不到编译目录 ，无法编译宏指令!");
  EXPECT_EQ(f.ProgramFiles(), before);
  EXPECT_TRUE(Names(f.work.path()).empty());
}

}  // namespace
}  // namespace kv::macro
