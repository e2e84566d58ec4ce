// The built programs Faldrin and Halvorn as a user or a package script starts them: the
// switches into a staging folder and back, and the refusals (two switches, unknown ones,
// a staging folder that is a file, no display), each with its exit code and message.
// Every run names a staging folder or ends before it does anything, so the running
// system is never touched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "installers/driver_setup.h"
#include "installers/installer_texts.h"
#include "tests/support/test_files.h"

namespace kv::installers {
namespace {

namespace fs = std::filesystem;
using kv::test::Quote;
using kv::test::ReadFile;
using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

class InstallerPrograms : public ::testing::Test {
 protected:
  // Runs a program of the USB folder without a display, with DESTDIR as given.
  Outcome Start(const std::string& program, const std::string& args, const std::string& destDir) {
    const std::string errFile = dir / "stderr.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DESTDIR=" + Quote(destDir) +
                                " " + Quote(std::string(KV_USB_DIR) + "/" + program) + " " + args + " 2>" +
                                Quote(errFile);
    Outcome run;
    int status = 0;
    run.out = RunCommand(command, &status);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errFile);
    return run;
  }
  std::string Stage() const { return dir / "stage"; }
  std::string Rules() const { return Stage() + "/etc/udev/rules.d/70-kestrun-hmi.rules"; }

  TempDir dir{"kv_installer_programs"};
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(InstallerPrograms, FaldrinInstallsIntoAStagingFolderAndRemovesAgain) {
  Outcome run = Start("Faldrin", "/S", Stage());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Contains(run.out, text::kPanelInstalled)) << run.out;
  EXPECT_TRUE(Contains(run.out, text::kCableInstalled));
  EXPECT_TRUE(Contains(run.out, text::kFileTypeRegistered));
  EXPECT_EQ(ReadFile(Rules()), PanelRuleText());
  EXPECT_TRUE(fs::exists(Stage() + "/usr/share/applications/kestrun.desktop"));
  EXPECT_FALSE(fs::exists(Stage() + "/usr/share/mime/mime.cache")) << "a package's caches are its system's";

  run = Start("Faldrin", "/u", Stage());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, text::kPanelRemoved)) << run.out;
  EXPECT_FALSE(fs::exists(Rules()));
}

TEST_F(InstallerPrograms, RefusalsDoNothingAndSaySo) {
  WriteFile(dir / "a-file", "x");
  struct Case {
    const char* program;
    const char* args;
    std::string destDir;
    int code;
    const char* message;
  } cases[] = {
      {"Faldrin", "/S /u", Stage(), 2, text::kBothSwitches},
      {"Faldrin", "/x", Stage(), 2, text::kUnknownSwitch},
      {"Faldrin", "", Stage(), 2, text::kNoDisplay},
      {"Faldrin", "/s", dir / "a-file", 1, text::kDestNotFolder},
      {"Halvorn", "", Stage(), 2, text::kHalvornNoDisplay},
      {"Halvorn", "/s", Stage(), 2, text::kHalvornNoSwitches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const Outcome run = Start(c.program, c.args, c.destDir);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_FALSE(fs::exists(Stage())) << "nothing was written";
  }
  EXPECT_EQ(ReadFile(dir / "a-file"), "x");
}

}  // namespace
}  // namespace kv::installers
