// The built program Lumbervex in the program folder, run as a process: a copy with a
// package appended finds the package and its title in its own file; the program as built
// (no package) and a copy whose package asks for the login end with their exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include "batchprog/batch_app.h"
#include "batchprog/batch_texts.h"
#include "batchprog/download/tests/batch_test_files.h"
#include "common/archive_password.h"
#include "common/batch_package.h"
#include "common/file_io.h"
#include "common/gbk.h"
#include "tests/support/test_files.h"

namespace kv::batch {
namespace {

const std::string kProgram = std::string(KV_PROGRAM_DIR) + "/Lumbervex";

// How a headless run is started: the environment before the program's name.
constexpr char kOffscreenAsked[] = "QT_QPA_PLATFORM=offscreen ";
constexpr char kNoDisplay[] = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ";

// Runs the program headless; its output and error streams together, and its exit code.
std::string RunHeadless(const std::string& program, int* exitCode, const char* environment = kOffscreenAsked) {
  int status = 0;
  const std::string out = kv::test::RunCommand(std::string(environment) + kHeadlessVariable + "=1 " +
                                                   kv::test::Quote(program) + " 2>&1",
                                               &status);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// A copy of the built program with a package appended, as the editor's batch publishing
// writes it.
std::string Packaged(const kv::test::TempDir& dir, const char* title, const char* loginPassword) {
  std::vector<uint8_t> image;
  EXPECT_TRUE(ReadWholeFile(kProgram, image));
  PackageBlock p;
  EXPECT_TRUE(p.SetProgramImage(image.data(), uint32_t(image.size())));
  p.SetModelAndScreens(7, 3);
  const std::vector<uint8_t> archive =
      test::Archive({{"compile/sheetpara.dat", test::Bytes(40, 1)}}, std::string(kDefaultArchivePassword));
  p.SetArchive(archive.data(), uint32_t(archive.size()));
  const std::string t = gbk::FromUtf8(title);
  p.SetTitle(reinterpret_cast<const uint8_t*>(t.data()), uint32_t(t.size()));
  p.SetLoginPassword(loginPassword ? 1 : 0, loginPassword);
  const std::string path = dir / "Lumbervex";
  EXPECT_TRUE(p.Write(path));
  EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
  return path;
}

TEST(Lumbervex, FindsItsPackageAndTitleInItsOwnFile) {
  struct Case {
    const char* name;
    const char* environment;
  } cases[] = {
      {"offscreen platform asked for", kOffscreenAsked},
      {"headless alone, no display", kNoDisplay},
  };
  kv::test::TempDir dir("kv_lumbervex");
  const std::string program = Packaged(dir, "批量下载测试", nullptr);
  for (const auto& c : cases) {
    int code = -1;
    const std::string out = RunHeadless(program, &code, c.environment);
    EXPECT_EQ(code, 0) << c.name << ": " << out;
    EXPECT_NE(out.find("caption: 批量下载测试\n"), std::string::npos) << c.name << ": " << out;
    EXPECT_NE(out.find("model: 7\n"), std::string::npos) << c.name << ": " << out;
  }
}

TEST(Lumbervex, EndsWithItsExitCodeWithoutAPackageOrTheLogin) {
  int code = -1;
  std::string out = RunHeadless(kProgram, &code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find(text::kNoPackage), std::string::npos) << out;
  EXPECT_NE(out.find(std::string("log: ") + text::kBanner + "\n"), std::string::npos) << out;

  kv::test::TempDir dir("kv_lumbervex");
  out = RunHeadless(Packaged(dir, "批量下载测试", "secret"), &code);
  EXPECT_EQ(code, 2) << out;
}

}  // namespace
}  // namespace kv::batch
