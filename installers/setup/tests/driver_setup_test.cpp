// The installers' operations without root: the panel's rule written, found, refused and
// removed in a temporary staging folder or stand-in system root, the udevadm and usermod
// command lines recorded by a fake runner, the cable's group by a user database of the
// test's own, the invoking user, the file type's data folder.
#include "installers/driver_setup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filetype/project_file_type.h"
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
using test::FakeAccounts;

const char kRuleLine[] = "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"05ac\", ATTR{idProduct}==\"8888\", TAG+=\"uaccess\"\n";
// The order is part of the check, as whole lists are compared: udev has to reload its rules before
// the trigger replays the device events, or the old rules would be applied. The ids are those of
// kRuleLine, so a change there belongs here too.
const std::vector<std::string> kReloadLines = {
    "udevadm control --reload",
    "udevadm trigger --subsystem-match=usb --attr-match=idVendor=05ac --attr-match=idProduct=8888",
};

// The mask keeps the set-id and sticky bits as well, so a comparison with 0644 also proves those
// are off. A link is followed to its target.
fs::perms PermsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

// The runner and accounts here serve the tests with a single setup. The tables build a runner for
// each case, since a shared one would carry commands from one row into the next.
class DriverSetupTest : public ::testing::Test {
 protected:
  std::string RulesFolder() const { return dir / "etc/udev/rules.d"; }
  std::string Rules() const { return dir / "etc/udev/rules.d/70-kestrun-hmi.rules"; }
  void PutRule(const std::string& text) const { WriteFile(Rules(), text); }

  TempDir dir{"kv_setup"};
  RecordingProcessRunner runner;
  FakeAccounts accounts;
};

TEST_F(DriverSetupTest, TheRuleGivesThePanelsUsbIdToTheSeatAndNamesTheProgram) {
  const std::string rule = PanelRuleText();
  // sizeof counts the closing zero, hence the - 1. This has to be an ASSERT: with a shorter text
  // the subtraction below would wrap around and substr would throw.
  ASSERT_GE(rule.size(), sizeof kRuleLine - 1);
  EXPECT_EQ(rule.substr(rule.size() - (sizeof kRuleLine - 1)), kRuleLine) << "the rule is the last line";
  const std::string comments = rule.substr(0, rule.size() - (sizeof kRuleLine - 1));
  EXPECT_TRUE(Contains(comments, "Faldrin"));
  // Steps from line start to line start, one past each newline. For "# a\n# b\n" the positions are
  // 0 and 4, then 8, which is the size and ends the loop.
  for (size_t at = 0; at < comments.size(); at = comments.find('\n', at) + 1) EXPECT_EQ(comments[at], '#');
}

// The panel install into a staging folder, from what stands there before: nothing is
// applied to the running system, whatever happens.
TEST_F(DriverSetupTest, PanelInstallIntoAStagingFolder) {
  struct Case {
    const char* name;
    // Runs after the loop has cleared the previous case, so it describes the whole starting state.
    std::function<void()> before;
    bool ok;
    const char* message;
    std::string detail;            // a part of the detail
    std::function<void()> after;  // what must hold afterwards
  };
  const std::string rules = Rules();
  const std::string victim = dir / "victim";
  // Only a file with exactly the text of PanelRuleText() counts as installed. Having the rule line
  // in it is not enough ("changed"), nor is the full text with more behind it ("huge file"), and
  // even an empty file is left as it is.
  const Case cases[] = {
      {"fresh", [] {}, true, text::kPanelInstalled, rules,
       [&] {
         EXPECT_EQ(ReadFile(rules), PanelRuleText());
         // The loop sets the umask to 077, under which a file created with 0644 would end up as
         // 0600, so the mode has to be set independently of it.
         EXPECT_EQ(PermsOf(rules), fs::perms(0644)) << "whatever the umask";
         EXPECT_EQ(std::distance(fs::directory_iterator(RulesFolder()), fs::directory_iterator()), 1)
             << "no temporary file stays";
       }},
      {"identical", [&] { PutRule(PanelRuleText()); }, true, text::kPanelAlready, rules,
       [&] { EXPECT_EQ(ReadFile(rules), PanelRuleText()); }},
      {"changed", [&] { PutRule("# mine\n" + std::string(kRuleLine)); }, false, text::kPanelInstallFailed,
       rules + text::kNotOurs, [&] { EXPECT_EQ(ReadFile(rules), "# mine\n" + std::string(kRuleLine)); }},
      {"empty file", [&] { PutRule(""); }, false, text::kPanelInstallFailed, rules + text::kNotOurs,
       [&] { EXPECT_EQ(ReadFile(rules), ""); }},
      {"huge file", [&] { PutRule(PanelRuleText() + std::string(100000, '#')); }, false, text::kPanelInstallFailed,
       rules + text::kNotOurs, [&] { EXPECT_EQ(fs::file_size(rules), PanelRuleText().size() + 100000); }},
      {"link to a file", [&] {
         WriteFile(victim, "precious");
         // create_symlink makes no parent folders, so the rules folder must exist first.
         fs::create_directories(RulesFolder());
         fs::create_symlink(victim, rules);
       },
       false, text::kPanelInstallFailed, rules + text::kIsLink,
       [&] {
         EXPECT_TRUE(fs::is_symlink(rules));
         EXPECT_EQ(ReadFile(victim), "precious");
       }},
      {"dangling link", [&] {
         fs::create_directories(RulesFolder());
         fs::create_symlink(victim, rules);
       },
       false, text::kPanelInstallFailed, rules + text::kIsLink,
       [&] {
         // is_symlink looks at the link itself; exists would follow it and answer false, as the
         // target is missing.
         EXPECT_TRUE(fs::is_symlink(rules));
         EXPECT_FALSE(fs::exists(victim)) << "nothing is written through the link";
       }},
      {"folder in its place", [&] { fs::create_directories(rules); }, false, text::kPanelInstallFailed,
       rules + text::kNotAFile, [&] { EXPECT_TRUE(fs::is_directory(rules)); }},
      {"rules folder cannot be made", [&] { WriteFile(dir / "etc/udev", "a file"); }, false,
       text::kPanelInstallFailed, text::kCannotMakeFolder + RulesFolder(),
       [&] { EXPECT_EQ(ReadFile(dir / "etc/udev"), "a file"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "etc");
    // The victim lies beside etc, so clearing etc does not remove it, and the dangling link needs
    // it gone.
    fs::remove_all(victim);
    c.before();
    RecordingProcessRunner caseRunner;
    DriverSetup setup(test::StagedTarget(dir), caseRunner, accounts);
    // The umask belongs to the whole process. It is put back right after the call, before the
    // checks and before the next case creates its files.
    const mode_t mask = ::umask(077);
    const SetupResult r = setup.InstallPanel();
    ::umask(mask);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(Contains(r.detail, c.detail)) << r.detail;
    EXPECT_TRUE(caseRunner.Lines().empty());
    c.after();
  }
}

TEST_F(DriverSetupTest, AnUnwritableRulesFolderIsReportedWithItsReason) {
  // Permission bits do not hold root back, so the install would succeed and the checks below would
  // fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  fs::create_directories(RulesFolder());
  // Without the write bit no file can be created in the folder, though it can still be listed and
  // entered.
  fs::permissions(RulesFolder(), fs::perms(0555));
  const SetupResult r = DriverSetup(test::StagedTarget(dir), runner, accounts).InstallPanel();
  // Given back before the checks, so that the folder's contents can be deleted again whatever
  // their outcome.
  fs::permissions(RulesFolder(), fs::perms(0755));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Contains(r.detail, text::kCannotWrite + Rules())) << r.detail;
  EXPECT_FALSE(fs::exists(Rules()));
}

TEST_F(DriverSetupTest, AStagingFolderThatIsAFileIsRefusedByEveryOperation) {
  const std::string file = dir / "not-a-folder";
  WriteFile(file, "x");
  SetupTarget target = test::StagedTarget(dir);
  target.destDir = file;
  DriverSetup setup(target, runner, accounts);
  // The braced list is evaluated from left to right in full, so all three operations have run
  // before the first result is checked.
  for (const SetupResult& r : {setup.InstallPanel(), setup.RemovePanel(), setup.RegisterFileType()}) {
    EXPECT_FALSE(r.ok) << r.message;
    // Compared as a whole, not as a part: the detail must hold this reason and nothing else.
    EXPECT_EQ(r.detail, text::kDestNotFolder + file);
  }
  EXPECT_EQ(ReadFile(file), "x");
  EXPECT_TRUE(runner.Lines().empty());
}

// The panel install into the running system (the temporary folder as its root): udev is
// told only by root, and only after a rule was written.
TEST_F(DriverSetupTest, PanelInstallIntoTheRunningSystem) {
  struct Case {
    const char* name;
    bool root;
    bool ruleThere;
    // The exit code the runner gives for udevadm. -1 plays a missing program; 1 plays a refused
    // reload, whose detail must show "(exit code 1)".
    int udevadmCode;
    bool ok;
    const char* message;
    std::vector<std::string> details;
    std::vector<std::string> commands;
    // The labels InstallPanel must hand to its callback, in order. The list ends where the work
    // stops: after a failed reload there is no kStepTrigger.
    std::vector<std::string> steps;
  };
  using namespace text;
  const std::string rules = Rules();
  // A failed reload leaves the install a success, since the rule is already on disk, but the
  // trigger is not tried. Without root an identical rule still succeeds because nothing has to be
  // written; a missing one is refused before the write step, although the temporary folder itself
  // would allow it.
  const Case cases[] = {
      {"root", true, false, 0, true, kPanelInstalled, {rules, kRuleApplied}, kReloadLines,
       {kStepFolder, kStepExisting, kStepWrite, kStepReload, kStepTrigger}},
      {"root, installed already", true, true, 0, true, kPanelAlready, {rules}, {}, {kStepFolder, kStepExisting}},
      {"not root", false, false, 0, false, kPanelInstallFailed,
       {kNeedRoot, "pkexec /opt/Kestrun/USB/Faldrin /s", "sudo /opt/Kestrun/USB/Faldrin /s"}, {},
       {kStepFolder, kStepExisting}},
      {"not root, installed already", false, true, 0, true, kPanelAlready, {rules}, {}, {kStepFolder, kStepExisting}},
      {"udevadm missing", true, false, -1, true, kPanelInstalled, {rules, kReloadFailed, "udevadm control --reload"},
       {kReloadLines[0]}, {kStepFolder, kStepExisting, kStepWrite, kStepReload}},
      {"reload refused", true, false, 1, true, kPanelInstalled, {kReloadFailed, "udevadm control --reload (exit code 1)"},
       {kReloadLines[0]}, {kStepFolder, kStepExisting, kStepWrite, kStepReload}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "etc");
    if (c.ruleThere) PutRule(PanelRuleText());
    RecordingProcessRunner caseRunner;
    caseRunner.SetExitCode("udevadm", c.udevadmCode);
    DriverSetup setup(test::SystemTarget(dir, c.root), caseRunner, accounts);
    std::vector<std::string> steps;
    const SetupResult r = setup.InstallPanel([&](const char* step) { steps.push_back(step); });
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.message);
    for (const std::string& part : c.details) EXPECT_TRUE(Contains(r.detail, part)) << part << " in " << r.detail;
    EXPECT_EQ(caseRunner.Lines(), c.commands);
    EXPECT_EQ(steps, c.steps);
    // Holds for each row: a success leaves the rule on disk, whether new or already there, and the
    // refused install leaves none.
    EXPECT_EQ(fs::exists(rules), c.ok);
  }
}

TEST_F(DriverSetupTest, TheAdviceQuotesAProgramFolderWithBlanks) {
  SetupTarget target = test::SystemTarget(dir, false);
  // The blank forces quotes, and the apostrophe cannot simply stand inside single quotes.
  target.programDir = "/home/li/My Kestrun's";
  const SetupResult r = DriverSetup(target, runner, accounts).InstallPanel();
  // In the shell '\'' closes the quoted text, adds an apostrophe and opens the quotes again. The
  // switch stays outside the quotes, as it is an argument of its own.
  EXPECT_TRUE(Contains(r.detail, "pkexec '/home/li/My Kestrun'\\''s/USB/Faldrin' /s")) << r.detail;
}

TEST_F(DriverSetupTest, PanelRemovalDeletesOnlyOurUnchangedRule) {
  struct Case {
    const char* name;
    bool staged;
    bool root;
    std::function<void()> before;
    bool ok;
    const char* message;
    std::string detail;
    // Whether anything, file or link, must still stand at the rule's path.
    bool ruleStays;
    std::vector<std::string> commands;
  };
  using namespace text;
  const std::string rules = Rules();
  const auto ours = [&] { PutRule(PanelRuleText()); };
  // An absent rule counts as removed and triggers no reload, because nothing changed. Our rule
  // goes without root only from a staging folder. The bare kRuleLine is not ours, since the
  // comments belong to the compared text.
  const Case cases[] = {
      {"absent", false, true, [] {}, true, kPanelRemoved, kRuleAbsent + rules, false, {}},
      {"ours, as root", false, true, ours, true, kPanelRemoved, kRuleRemoved + rules, false, kReloadLines},
      {"ours, staged", true, false, ours, true, kPanelRemoved, kRuleRemoved + rules, false, {}},
      {"ours, not root", false, false, ours, false, kPanelRemoveFailed, "pkexec /opt/Kestrun/USB/Faldrin /u", true, {}},
      {"changed", false, true, [&] { PutRule(std::string(kRuleLine)); }, false, kPanelRemoveFailed,
       rules + kNotOurs, true, {}},
      {"a link to our rule", false, true,
       [&] {
         // Placed outside etc so that it outlives the clearing of etc and can be read after the
         // loop.
         WriteFile(dir / "elsewhere", PanelRuleText());
         fs::create_directories(RulesFolder());
         fs::create_symlink(dir / "elsewhere", rules);
       },
       false, kPanelRemoveFailed, rules + kIsLink, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "etc");
    c.before();
    RecordingProcessRunner caseRunner;
    DriverSetup setup(c.staged ? test::StagedTarget(dir, c.root) : test::SystemTarget(dir, c.root), caseRunner,
                      accounts);
    const SetupResult r = setup.RemovePanel();
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(Contains(r.detail, c.detail)) << r.detail;
    // The link is asked about first, because exists follows it and would miss a link whose target
    // had gone.
    EXPECT_EQ(fs::is_symlink(rules) || fs::exists(rules), c.ruleStays);
    EXPECT_EQ(caseRunner.Lines(), c.commands);
  }
  EXPECT_EQ(ReadFile(dir / "elsewhere"), PanelRuleText()) << "what a link names is never removed";
}

TEST_F(DriverSetupTest, CableInstallPutsTheUserIntoDialoutWhenNeeded) {
  struct Case {
    const char* name;
    std::string user;
    bool staged;
    bool root;
    // Changes the case's own accounts, which start with alice and root, each in a group of the
    // same name, and with dialout present but empty.
    std::function<void(FakeAccounts&)> accountsAre;
    int usermodCode;
    bool ok;
    std::vector<std::string> details;
    std::vector<std::string> commands;
  };
  using namespace text;
  const auto none = [](FakeAccounts&) {};
  // A staged run succeeds and only names the usermod command, as the staging folder has no users
  // to change. The -a matters: without it -G would replace the user's other supplementary groups.
  // "-R/tmp" is not in the accounts, so it must end as an unknown user and appear in no command
  // line.
  const Case cases[] = {
      {"member already", "alice", false, true, [](FakeAccounts& a) { a.groups["alice"].insert("dialout"); }, 0, true,
       {"alice", kUserInGroup}, {}},
      {"added by root", "alice", false, true, none, 0, true, {"alice", kUserAdded}, {"usermod -aG dialout alice"}},
      {"not root", "alice", false, false, none, 0, false, {kNeedRoot, "pkexec /opt/Kestrun/USB/Faldrin /s"}, {}},
      {"staged: only reported", "alice", true, false, none, 0, true, {kUserStaged, "usermod -aG dialout alice"}, {}},
      {"usermod fails", "alice", false, true, none, 6, false, {kUsermodFailed, "usermod -aG dialout alice (exit code 6)"},
       {"usermod -aG dialout alice"}},
      {"no dialout group", "alice", false, true, [](FakeAccounts& a) { a.hasDialout = false; }, 0, false, {kNoDialout},
       {}},
      {"unknown user", "mallory", false, true, none, 0, false, {kNoSuchUser, "mallory"}, {}},
      {"a name usermod would take for an option", "-R/tmp", false, true, none, 0, false, {kNoSuchUser}, {}},
      {"root itself", "root", false, true, none, 0, true, {kRootNeedsNoGroup}, {}},
      {"nobody known", "", false, true, none, 0, false, {kNoUser}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row; otherwise a change such as hasDialout = false would reach the rows after
    // it.
    FakeAccounts caseAccounts;
    c.accountsAre(caseAccounts);
    RecordingProcessRunner caseRunner;
    caseRunner.SetExitCode("usermod", c.usermodCode);
    SetupTarget target = c.staged ? test::StagedTarget(dir, c.root) : test::SystemTarget(dir, c.root);
    // The target helpers fill in alice, so the row's user has to be set afterwards.
    target.user = c.user;
    const SetupResult r = DriverSetup(target, caseRunner, caseAccounts).InstallCable();
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.message, c.ok ? kCableInstalled : kCableInstallFailed);
    for (const std::string& part : c.details) EXPECT_TRUE(Contains(r.detail, part)) << part << " in " << r.detail;
    EXPECT_EQ(caseRunner.Lines(), c.commands);
  }
}

TEST_F(DriverSetupTest, CableRemovalLeavesGroupsAloneAndSaysSo) {
  const SetupResult r = DriverSetup(test::SystemTarget(dir, true), runner, accounts).RemoveCable();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, text::kCableRemoved);
  EXPECT_TRUE(Contains(r.detail, text::kGroupsKept));
  // The command is offered as advice and not run. In these accounts alice is not even in dialout,
  // and the advice is given all the same.
  EXPECT_TRUE(Contains(r.detail, "gpasswd -d alice dialout")) << r.detail;
  EXPECT_TRUE(runner.Lines().empty());
}

// The sudo name comes first and is taken as it stands: bob is not in the accounts. Next comes the
// pkexec text, read as a uid, and last the process's own uid. An empty sudo name counts as unset.
// A pkexec text that is no valid uid gives no user instead of falling back to uid 0: "4294967296"
// is 2^32, which would wrap to 0, and so to root, in 32 bits.
TEST_F(DriverSetupTest, TheInvokingUserIsWhoRanSudoOrPkexec) {
  struct Case {
    const char* sudo;
    const char* pkexec;
    unsigned uid;
    const char* user;
  } cases[] = {
      {"bob", nullptr, 0, "bob"},    {"bob", "1000", 0, "bob"},   {nullptr, "1000", 0, "alice"},
      {"", "1000", 0, "alice"},      {nullptr, "10x", 0, ""},     {nullptr, "-1", 0, ""},
      {nullptr, "4294967296", 0, ""}, {nullptr, nullptr, 1000, "alice"}, {nullptr, nullptr, 0, "root"},
      {nullptr, nullptr, 4242, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InvokingUser(c.sudo, c.pkexec, c.uid, accounts), c.user)
        << (c.sudo ? c.sudo : "-") << " " << (c.pkexec ? c.pkexec : "-") << " " << c.uid;
  }
}

// Relies only on the user and group root, which the system has. A missing group and a missing user
// must give different answers, the same distinction FakeAccounts makes.
TEST_F(DriverSetupTest, TheSystemsUserDatabaseAnswersForRoot) {
  const Accounts& system = SystemAccounts();
  EXPECT_EQ(system.NameOfUid(0), "root");
  EXPECT_EQ(system.InGroup("root", "root"), Accounts::Membership::Member) << "the primary group counts";
  EXPECT_EQ(system.InGroup("root", "kv-no-such-group"), Accounts::Membership::NoSuchGroup);
  EXPECT_EQ(system.InGroup("kv-no-such-user", "root"), Accounts::Membership::NoSuchUser);
}

// Where the installer registers the file type, and what it asks the desktop to update.
TEST_F(DriverSetupTest, TheFileTypeGoesWhereTheRunBelongs) {
  // Lies in the temporary folder, so the "user" row does not write into the real data folder of
  // whoever runs the tests.
  const std::string home = dir / "home-data";
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the text getenv returned. From here on previous only
  // tells whether the variable was set.
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  struct Case {
    const char* name;
    SetupTarget target;
    std::string dataDir;
    std::vector<std::string> commands;
  };
  SetupTarget stagedFromInside = test::StagedTarget(dir);
  // The program folder now includes the staging folder's own path. That prefix must be dropped
  // from the entry, which has to say /opt/Kestrun as in the other rows.
  stagedFromInside.programDir = dir / "opt/Kestrun";
  const std::string usr = dir / "usr/share";
  const std::string local = dir / "usr/local/share";
  // A normal user gets XDG_DATA_HOME, root the local share folder under the system root, and a
  // staged run usr/share. Staged runs leave the databases alone; the others update the MIME
  // database first, then the desktop one.
  const Case cases[] = {
      {"user", test::SystemTarget(dir, false), home,
       {"update-mime-database " + home + "/mime", "update-desktop-database " + home + "/applications"}},
      {"root", test::SystemTarget(dir, true), local,
       {"update-mime-database " + local + "/mime", "update-desktop-database " + local + "/applications"}},
      {"staged", test::StagedTarget(dir), usr, {}},
      {"staged, run from the staging folder", stagedFromInside, usr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingProcessRunner caseRunner;
    const SetupResult r = DriverSetup(c.target, caseRunner, accounts).RegisterFileType();
    EXPECT_TRUE(r.ok) << r.detail;
    EXPECT_EQ(r.message, text::kFileTypeRegistered);
    const std::string entry = c.dataDir + "/applications/kestrun.desktop";
    EXPECT_TRUE(Contains(r.detail, entry)) << r.detail;
    EXPECT_TRUE(Contains(ReadFile(entry), "Exec=\"/opt/Kestrun/Kestrun\" %f\n")) << "the editor as installed";
    EXPECT_EQ(caseRunner.Lines(), c.commands);
    // Both staged rows use the same folder, so without this the second could pass on the entry the
    // first one wrote.
    fs::remove_all(c.dataDir);
  }
  // The variable belongs to the whole process and would reach later tests. The loop uses EXPECT,
  // as a failing ASSERT would return before this point.
  if (previous) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kv::installers
