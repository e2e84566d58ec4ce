// The crash handler in the real frame and view, each crash in a child process of its own:
// the report in the Log folder, the recovery copy that holds the unsaved change, the
// project file left as it was, and the ends of a crash without a project, of
// std::terminate and of a fault inside the handler.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "common/gbk.h"
#include "editor/frame/crash_handler.h"
#include "editor_ui_support.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/timers.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A real fault the sanitizers let through: a store into a page that may only be read.
void Fault() {
  void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 42;
}

struct Ending {
  bool signaled = false;
  int signal = 0;
  bool hung = false;
};

// Runs `body` in a child process and waits for its end (at most 60 s).
Ending InChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  Ending ending;
  int status = 0;
  for (int waited = 0;; waited += 20) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (waited > 60000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ending.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ending.signaled = WIFSIGNALED(status);
  ending.signal = ending.signaled ? WTERMSIG(status) : 0;
  return ending;
}

class Crash : public ::testing::Test {
 protected:
  // The crash reports in Log; the debug log beside them is not one (a start after a crash
  // logs there that it removed the crashed editor's work folder).
  std::vector<fs::path> Reports() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folders_.Program() / "Log", ec))
      if (entry.path().filename() != "debug.log") files.push_back(entry.path());
    return files;
  }
  void ClearReports() {
    std::error_code ec;
    fs::remove_all(folders_.Program() / "Log", ec);
  }
  int UnitsOfFirstSheet(const std::string& path) {
    vx::VxDocument doc(true);
    if (vx::VxLoadDocumentFile(doc, Utf8ToUtf16(path), false) != 0 || doc.GetSheetCount() == 0) return -1;
    return doc.GetSheet(0)->UnitCount();
  }

  test::EditorFolders folders_;
  kv::ui::ManualTimerService timers_;
  RecordingDialogService answers_;
};

TEST_F(Crash, AFaultWritesTheReportAndARecoveryCopyAndLeavesTheProject) {
  const std::string project = (folders_.Files() / "demo.qvhmi").string();
  test::WriteOneScreenProject(project);
  const std::string before = test::ReadFile(project);
  const int units = UnitsOfFirstSheet(project);
  ASSERT_GT(units, 0);
  // The editor started after the crash: here a script that notes its arguments.
  const fs::path restarted = folders_.Files() / "restarted.txt";
  test::WriteFile(folders_.Program() / "Kestrun", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + restarted.string() + "'\n");
  fs::permissions(folders_.Program() / "Kestrun", fs::perms::owner_all);
  const Ending ending = InChild([&] {
    CMainFrame::EnableCrashHandler(true);
    test::EditorUi ui;
    if (ui.view == nullptr || !test::OpenProject(ui, project)) ::_exit(3);
    test::AddSelectedRect(ui, 10, 20, 30, 40);
    ui.view->SetModified(true);
    Fault();
  });
  ASSERT_FALSE(ending.hung);
  ASSERT_TRUE(ending.signaled);
  EXPECT_EQ(ending.signal, SIGSEGV);

  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(std::regex_match(reports[0].filename().string(), std::regex(R"(\d{4}-\d{2}-\d{2} \d{6}\.txt)")));
  const std::string report = test::ReadFile(reports[0]);
  for (const char* line : {"ExeVersion: ", "\r\nSystem:  Linux ", "Process:  ", "Signal:  11 (SIGSEGV)", "Fault Address:  ",
                           "Module:  ", "Registers:", "Call Stack:", "  Exception Offset"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  // At most 20 frames, and each module's line once.
  const std::regex offset(R"(\r\n  \+[0-9A-F]{8})"), module(R"(\r\n([0-9A-F]{16})  /)");
  EXPECT_LE(std::distance(std::sregex_iterator(report.begin(), report.end(), offset), std::sregex_iterator()), 20);
  std::set<std::string> bases;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), module); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(bases.insert((*it)[1]).second) << (*it)[1];
  EXPECT_FALSE(bases.empty());

  const std::string copy = RecoveryCopyPath(project);
  ASSERT_TRUE(fs::is_regular_file(copy));
  EXPECT_EQ(UnitsOfFirstSheet(copy), units + 1);  // the change is kept
  EXPECT_EQ(test::ReadFile(project), before);      // the project file is untouched
  for (const auto& entry : fs::directory_iterator(folders_.Files()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  // A minute at most, for a loaded machine; the loop ends as the restarted editor writes.
  for (int i = 0; i < 3000 && !fs::exists(restarted); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(test::ReadFile(restarted), std::string(kArgCrashReport) + reports[0].string() + "\n" + kArgRecoveryOf +
                                           project + "\n" + kArgRecoveryCopy + copy + "\n");
}

TEST_F(Crash, EverySignalAndTerminateEndWithAReportOnly) {
  struct Case {
    const char* name;
    int signal;
    std::function<void()> crash;
  } cases[] = {
      {"SIGBUS", SIGBUS, [] { ::raise(SIGBUS); }},
      {"SIGILL", SIGILL, [] { ::raise(SIGILL); }},
      {"SIGFPE", SIGFPE, [] { ::raise(SIGFPE); }},
      {"SIGABRT", SIGABRT, [] { std::abort(); }},
      {"std::terminate", SIGABRT, [] { std::terminate(); }},
  };
  for (const Case& c : cases) {
    ClearReports();
    const Ending ending = InChild([&] {
      CMainFrame::EnableCrashHandler(true);
      test::EditorUi ui;  // no project
      c.crash();
    });
    ASSERT_FALSE(ending.hung) << c.name;
    EXPECT_TRUE(ending.signaled) << c.name;
    EXPECT_EQ(ending.signal, c.signal) << c.name;
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u) << c.name;
    const std::string report = test::ReadFile(reports[0]);
    EXPECT_NE(report.find(std::string("(") + c.name + ")"), std::string::npos) << c.name;
    // A signal raised by the program has no fault address but its sender.
    EXPECT_EQ(report.find("Fault Address:"), std::string::npos) << c.name;
    EXPECT_EQ(report.find("Sent By:  process ") != std::string::npos, c.signal != SIGABRT || c.name[0] == 'S') << c.name;
  }
  for (const auto& entry : fs::directory_iterator(folders_.Files()))
    ADD_FAILURE() << "nothing is saved without a project: " << entry.path();
}

TEST_F(Crash, AFaultInsideTheHandlerEndsAtOnce) {
  const std::string project = (folders_.Files() / "demo.qvhmi").string();
  const Ending ending = InChild([&] {
    InstallCrashHandler({.saveProject = [](const std::string&) {
                           for (;;) ::pause();
                           return true;
                         },
                         .projectPath = [project] { return project; },
                         .saveTimeLimitMs = 20000});
    // While the handler of the first crash waits for the save, a second one hits it.
    const pthread_t crashed = ::pthread_self();
    std::thread([crashed] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::pthread_kill(crashed, SIGSEGV);
    }).detach();
    ::raise(SIGFPE);
  });
  ASSERT_FALSE(ending.hung);
  ASSERT_TRUE(ending.signaled);
  EXPECT_EQ(ending.signal, SIGSEGV);  // the second one's default action, long before the limit
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(Crash, ASaveThatHangsIsStoppedAndNoCopyIsKept) {
  const std::string project = (folders_.Files() / "demo.qvhmi").string();
  test::WriteOneScreenProject(project);
  const Ending ending = InChild([&] {
    InstallCrashHandler({.saveProject = [](const std::string&) {
                           for (;;) ::pause();
                           return true;
                         },
                         .projectPath = [project] { return project; },
                         .saveTimeLimitMs = 300});
    ::raise(SIGILL);
  });
  ASSERT_FALSE(ending.hung);
  EXPECT_EQ(ending.signal, SIGILL);
  EXPECT_FALSE(fs::exists(RecoveryCopyPath(project)));
  EXPECT_EQ(Reports().size(), 1u);
}

}  // namespace
}  // namespace kv
