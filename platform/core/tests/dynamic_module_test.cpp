#include "platform/dynamic_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The build's program folder, where the test module is built.
struct ProgramDirOfBuild {
  ProgramDirOfBuild() { kv::SetProgramDirForTesting(KV_PROGRAM_DIR); }
  ~ProgramDirOfBuild() { kv::SetProgramDirForTesting(""); }
};

TEST(ProgramDir, IsTheFolderOfTheRunningExecutable) {
  EXPECT_EQ(kv::ProgramDir(), fs::canonical("/proc/self/exe").parent_path().string());
  kv::SetProgramDirForTesting("/opt/kv/");
  EXPECT_EQ(kv::ProgramDir(), "/opt/kv");
  EXPECT_EQ(kv::ProgramPath("Default\\1.dll"), "/opt/kv/Default/1.dll");
  EXPECT_EQ(kv::ProgramPath("/config.dll"), "/opt/kv/config.dll");
  kv::SetProgramDirForTesting("");
  EXPECT_EQ(kv::ToNativePath("a\\b/c"), "a/b/c");
}

TEST(DynamicModule, FileNames) {
  struct Case { const char* system; const char* file; };
  const Case cases[] = {
      {"Corvane.dll", "Corvane.so"}, {"Corvane.DLL", "Corvane.so"}, {"Corvane", "Corvane.so"},
      {"Pentrow.so", "Pentrow.so"},  {"sub\\X.dll", "sub/X.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::ModuleFileName(c.system), c.file) << c.system;
}

TEST(DynamicModule, LoadsByFileNameAndBindsExports) {
  ProgramDirOfBuild dir;
  kv::DynamicModule module;
  std::string error;
  ASSERT_TRUE(module.Load("kv_test_module.dll", &error)) << error;
  EXPECT_EQ(module.Path(), std::string(KV_PROGRAM_DIR) + "/kv_test_module.so");
  auto add = module.Function<int (*)(int, int)>("kv_test_add", &error);
  ASSERT_NE(add, nullptr) << error;
  EXPECT_EQ(add(2, 40), 42);

  EXPECT_EQ(module.Symbol("kv_test_hidden", &error), nullptr) << "hidden functions are no exports";
  EXPECT_NE(error.find("kv_test_hidden"), std::string::npos) << error;
  EXPECT_NE(error.find("kv_test_module.so"), std::string::npos) << error;

  kv::DynamicModule moved = std::move(module);
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_TRUE(moved.IsLoaded());
  moved.Unload();
  EXPECT_EQ(moved.Symbol("kv_test_add", &error), nullptr);
  EXPECT_NE(error.find("kv_test_add"), std::string::npos) << error;
}

TEST(DynamicModule, FailuresNameTheFile) {
  ProgramDirOfBuild dir;
  kv::test::TempDir temp("kv_module");
  kv::test::WriteFile(temp / "Broken.so", "not an ELF file");
  struct Case { const char* name; std::string file; bool byPath; };
  const Case cases[] = {
      {"missing module", "kv_no_such_module.dll", false},
      {"name leaving the program folder", "../kv_test_module.dll", false},
      {"absolute name", std::string(KV_PROGRAM_DIR) + "/kv_test_module.dll", false},
      {"not a shared object", temp / "Broken.so", true},
      {"folder", temp.path().string(), true},
  };
  for (const auto& c : cases) {
    kv::DynamicModule module;
    std::string error;
    EXPECT_FALSE(c.byPath ? module.LoadPath(c.file, &error) : module.Load(c.file, &error)) << c.name;
    EXPECT_FALSE(module.IsLoaded()) << c.name;
    const std::string named = c.byPath ? c.file : fs::path(kv::ToNativePath(c.file)).stem().string();
    EXPECT_NE(error.find(named), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
