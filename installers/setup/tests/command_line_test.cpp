// Faldrin's switches, its silent run into a staging folder, and when a window can be shown.
#include "installers/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "installers/installer_texts.h"
#include "platform/recording_process_runner.h"
#include "setup_test_support.h"

namespace kv::installers {
namespace {

namespace fs = std::filesystem;
using kv::test::ReadFile;
using kv::test::TempDir;
using kv::test::WriteFile;
using test::Contains;

// Covers the command line in three parts: arguments turned into a mode or a complaint, silent runs
// of the setup operations, and the question whether a window can open. The first and last walk
// tables and pass their input straight to ParseSwitches and HasDisplay, so the real arguments and
// environment play no part. The silent runs share a fixture whose folder lasts for one test, so a
// later run finds what an earlier one left behind.
TEST(Switches, SlashSAndSlashUInAnyCaseAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // Compared only for accepted arguments; in the refused rows it is a filler.
    Mode mode;
    const char* error;  // a part of the complaint
  } cases[] = {
      {{}, true, Mode::Interactive, ""},
      {{"/s"}, true, Mode::Install, ""},
      {{"/S"}, true, Mode::Install, ""},
      {{"/u"}, true, Mode::Remove, ""},
      {{"/U"}, true, Mode::Remove, ""},
      {{"/s", "/S"}, true, Mode::Install, ""},
      {{"/S", "/u"}, false, Mode::Interactive, text::kBothSwitches},
      {{"/u", "/s"}, false, Mode::Interactive, text::kBothSwitches},
      {{"/su"}, false, Mode::Interactive, "/su"},
      {{"/silent"}, false, Mode::Interactive, "/silent"},
      {{"-s"}, false, Mode::Interactive, "-s"},
      {{"/s", "extra"}, false, Mode::Interactive, "extra"},
      {{""}, false, Mode::Interactive, text::kUnknownSwitch},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make an empty argument visible: {""} is shown as [] and {} as nothing.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    const Switches s = ParseSwitches(c.args);
    EXPECT_EQ(s.ok, c.ok) << shown;
    if (c.ok) {
      EXPECT_EQ(s.mode, c.mode) << shown;
      EXPECT_TRUE(s.error.empty()) << shown;
    } else {
      EXPECT_TRUE(Contains(s.error, c.error)) << shown << ": " << s.error;
      EXPECT_TRUE(Contains(s.error, text::kUsage)) << shown;
    }
  }
}

class SilentRun : public ::testing::Test {
 protected:
  // Clears both streams first, so the checks after a run see that run's text alone. The setup is
  // built anew each time, while the folder, the runner and the accounts carry over.
  int Run(Mode mode) {
    out.str("");
    err.str("");
    DriverSetup setup(test::StagedTarget(dir), runner, accounts);
    return RunSilently(mode, setup, out, err);
  }
  std::string Rules() const { return dir / "etc/udev/rules.d/70-kestrun-hmi.rules"; }

  TempDir dir{"kv_silent"};
  RecordingProcessRunner runner;
  test::FakeAccounts accounts;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(SilentRun, InstallThenRemoveReportEachOperationOnTheOutput) {
  EXPECT_EQ(Run(Mode::Install), kExitOk);
  EXPECT_EQ(err.str(), "");
  for (const char* message : {text::kPanelInstalled, text::kCableInstalled, text::kFileTypeRegistered})
    EXPECT_TRUE(Contains(out.str(), std::string(message) + "\n")) << out.str();
  EXPECT_EQ(ReadFile(Rules()), PanelRuleText());
  EXPECT_TRUE(fs::exists(dir / "usr/share/applications/kestrun.desktop"));

  EXPECT_EQ(Run(Mode::Install), kExitOk) << "a second install finds everything in place";
  EXPECT_TRUE(Contains(out.str(), text::kPanelAlready));

  EXPECT_EQ(Run(Mode::Remove), kExitOk);
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(Contains(out.str(), text::kPanelRemoved));
  EXPECT_TRUE(Contains(out.str(), text::kCableRemoved));
  EXPECT_FALSE(fs::exists(Rules()));
  // The runner has served all three runs above, so this one check covers them together.
  EXPECT_TRUE(runner.Lines().empty()) << "a staging folder changes nothing of the running system";
}

TEST_F(SilentRun, AFailureGoesToTheErrorStreamAndTheOtherOperationsStillRun) {
  // A rule with foreign text makes the panel's install refuse, which sets the exit code but must
  // not stop the cable and the file type.
  WriteFile(Rules(), "# the administrator's own rule\n");
  EXPECT_EQ(Run(Mode::Install), kExitFailed);
  EXPECT_TRUE(Contains(err.str(), std::string(text::kPanelInstallFailed) + "\n" + Rules())) << err.str();
  EXPECT_FALSE(Contains(out.str(), text::kPanelInstallFailed));
  EXPECT_TRUE(Contains(out.str(), text::kCableInstalled));
  EXPECT_TRUE(Contains(out.str(), text::kFileTypeRegistered));

  // Removal fails on the same foreign rule, and the file must come through both runs unchanged.
  EXPECT_EQ(Run(Mode::Remove), kExitFailed);
  EXPECT_TRUE(Contains(err.str(), text::kPanelRemoveFailed));
  EXPECT_EQ(ReadFile(Rules()), "# the administrator's own rule\n");
}

// An empty DISPLAY counts as unset. The offscreen platform is enough by itself, while naming xcb
// or wayland does not replace the missing server.
TEST(Display, AWindowNeedsADisplayServerOrAQtPlatformWithoutOne) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool display;
  } cases[] = {
      {{}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"DISPLAY", ""}}, false},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {{{"QT_QPA_PLATFORM", "xcb"}}, false},
      {{{"QT_QPA_PLATFORM", "wayland"}}, false},
  };
  for (const Case& c : cases) {
    // Answers like getenv, with null for an unset name. The pointer leads into the case's own map,
    // which outlives the call.
    const bool display = HasDisplay([&](const char* name) -> const char* {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    std::string shown;
    for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
    EXPECT_EQ(display, c.display) << shown;
  }
}

}  // namespace
}  // namespace kv::installers
