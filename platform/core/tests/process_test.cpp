/*
 * Starts real programs through kv::RunProcess, kv::Process and the system runner, and checks what
 * comes back. The child shells leave their evidence in files inside temporary folders, which the
 * tests read once the process has ended. Exit codes are passed through, death by a signal becomes
 * 128 plus its number, and a program that could not be started gives -1 with an error text.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

// A small script run by /bin/sh as a program with arguments: it writes each argument it
// received in brackets to the file named by its first argument.
const char kEcho[] = "out=$1; shift; for a; do printf '[%s]' \"$a\"; done > \"$out\"";

TEST(Process, ArgumentsArriveUnchanged) {
  kv::test::TempDir dir("kv_proc");
  const std::string out = dir / "args.txt";
  // Each value would change if a shell parsed it again: split at the space, stripped of quotes,
  // run as a command or, for the empty one, dropped. It must arrive as "[]".
  const std::vector<std::string> tricky = {"a b", "'q'", "\"dq\"", "; touch " + (dir / "pwned"), "$(id)", "", "中文"};
  // After -c and the script, sh takes the next argument as $0, so `out` becomes $1 and the
  // script's shift leaves just the tricky values.
  std::vector<std::string> args = {"-c", kEcho, "sh", out};
  args.insert(args.end(), tricky.begin(), tricky.end());
  std::string error;
  ASSERT_EQ(kv::RunProcess("/bin/sh", args, &error), 0) << error;
  std::string expected;
  for (const auto& a : tricky) expected += "[" + a + "]";
  EXPECT_EQ(kv::test::ReadFile(out), expected);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(Process, ExitCodesSignalsAndWorkingFolder) {
  struct Case { const char* name; std::string script; int code; };
  const Case cases[] = {
      {"success", "exit 0", 0},
      {"failure code", "exit 7", 7},
      {"killed by a signal", "kill -9 $$", 128 + 9},
  };
  // The bare name "sh" has to be found on PATH. Signal 9 gives 128 + 9 = 137.
  for (const auto& c : cases) EXPECT_EQ(kv::RunProcess("sh", {"-c", c.script}), c.code) << c.name;

  kv::test::TempDir dir("kv_proc_cwd");
  ASSERT_EQ(kv::RunProcess("/bin/sh", {"-c", "pwd > here.txt"}, nullptr, dir.path().string()), 0);
  EXPECT_EQ(kv::test::ReadFile(dir / "here.txt"), std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(Process, OutputGoesToItsFileButNeverThroughALink) {
  kv::test::TempDir dir("kv_proc_out");
  kv::Process p;
  std::string error;
  // cat ends at once only if standard input is at its end; an inherited terminal would keep Wait
  // blocked.
  ASSERT_TRUE(p.Start("/bin/sh", {"-c", "echo out; echo err >&2; cat"}, &error, {}, dir / "out.txt")) << error;
  EXPECT_EQ(p.Wait(), 0) << "its input is empty";
  EXPECT_EQ(kv::test::ReadFile(dir / "out.txt"), "out\nerr\n");

  kv::test::WriteFile(dir.path() / "target.txt", "kept");
  std::filesystem::create_symlink(dir.path() / "target.txt", dir.path() / "link.txt");
  kv::Process linked;
  EXPECT_FALSE(linked.Start("/bin/sh", {"-c", "echo x"}, &error, {}, dir / "link.txt"));
  // Unchanged content shows the target was not truncated before the start was refused.
  EXPECT_EQ(kv::test::ReadFile(dir / "target.txt"), "kept");
}

TEST(Process, WaitTryWaitAndKill) {
  kv::Process idle;
  EXPECT_EQ(idle.Wait(), -1);
  int code = 0;
  EXPECT_FALSE(idle.TryWait(&code));

  kv::Process sleeper;
  ASSERT_TRUE(sleeper.Start("sleep", {"30"}));
  EXPECT_FALSE(sleeper.TryWait(&code));
  EXPECT_FALSE(sleeper.Start("sleep", {"1"})) << "one process per handle";
  sleeper.Kill();
  EXPECT_EQ(sleeper.Wait(), 128 + 9);
  // The system hands out a child's status once, so the handle has to remember it after Wait.
  EXPECT_TRUE(sleeper.TryWait(&code));
  EXPECT_EQ(code, 128 + 9);
}

TEST(Process, StartFailuresNameTheProgram) {
  struct Case { const char* name; std::string program; std::string workingDir; };
  const Case cases[] = {
      {"missing path", "/nonexistent/Monitor_1_2.exe", ""},
      {"missing name on PATH", "kv-no-such-program", ""},
      {"not executable", "/etc/passwd", ""},
      {"missing working folder", "/bin/true", "/nonexistent/folder"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(kv::RunProcess(c.program, {}, &error, c.workingDir), -1) << c.name;
    // The program is named even when the working folder is what is missing.
    EXPECT_NE(error.find(c.program), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_EQ(kv::RunProcess("", {}, &error), -1);
  EXPECT_FALSE(error.empty());
}

TEST(Process, TheSystemRunnerRunsProgramsToTheirEnd) {
  kv::ProcessRunner& runner = kv::SystemProcessRunner();
  EXPECT_EQ(runner.Run("sh", {"-c", "exit 3"}), 3);
  std::string error;
  EXPECT_EQ(runner.Run("kv-no-such-program", {}, &error), -1);
  EXPECT_NE(error.find("kv-no-such-program"), std::string::npos) << error;
}

}  // namespace
