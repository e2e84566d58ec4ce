// The compile commands and dialog 639 on real widgets: caption by mode, the close-box
// question, Escape and Enter, the start checks' messages, the simulate request.
#include <gtest/gtest.h>

#include <QApplication>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "compiler/compile_commands.h"
#include "editor/compiler/tests/compile_fixture.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal_loop.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;

// ErrorLine, ClearUsage and MessageBox keep their defaults, so errors still fill the real
// g_usageTable and arrive in lines through OutputLine. ClearOutput empties lines, which leaves
// only the latest compile's output to check.
struct RecordingSink : CompileEventSink {
  void ClearOutput() override { lines.clear(); }
  void OutputLine(const std::string& line) override { lines.push_back(line); }
  void ShowOutputPane() override { ++paneShown; }
  void StartSimulator() override { ++simulations; }
  void StartDownload() override { ++downloads; }
  void Finished(bool ok) override { finished.push_back(ok); }
  void DebugLog(const std::string& text) override { debug.push_back(text); }
  std::vector<std::string> lines, debug;
  std::vector<bool> finished;
  int paneShown = 0, simulations = 0, downloads = 0;
};

// A picture display that switches by itself: a part without addresses to validate.
const std::vector<std::string> kSwitchingPicture = {"part", "", "", "", "", "", "", "", "", "", "2"};

// A project with one screen and one part, whose validation can be held until released.
struct Fixture {
  Fixture() {
    vx::VxSheet* s = project.AddScreen(320, 240, 0xFFFFFF, u"main");
    project.AddPart(s, 26, 10, 10, 40, 20, kSwitchingPicture);
    compile.document = &project.doc;
    compile.view = project.project;
    compile.save = [this] { ++saves; return true; };
  }
  // The validation waits until Release; `entered` tells when it started.
  void Hold() {
    // Runs on the worker's thread. Returning 0 reports no errors, so the compile goes on once
    // released. A test that holds must call Release before Finish, or the join would wait forever.
    compile.steps.validate = [this](CompileRun&) {
      std::unique_lock lock(m);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [this] { return released; });
      return 0;
    };
  }
  // Blocks the calling thread until validation has begun. The flag is never reset, so a call that
  // comes late returns at once.
  void WaitEntered() {
    std::unique_lock lock(m);
    cv.wait(lock, [this] { return entered; });
  }
  void Release() {
    {
      std::lock_guard lock(m);
      released = true;
    }
    cv.notify_all();
  }
  // Waits for the worker's end, taking its events as the timer would.
  void Finish() {
    // Join comes first so that the worker's last events are already queued when they are drained;
    // the other way round, they could be missed.
    commands.Worker().Join();
    commands.DrainEvents();
  }

  test::FixtureProject project;
  CompileProject compile;
  RecordingSink sink;
  // Declared after sink, because it keeps a reference to it and must be destroyed first.
  CompileCommands commands{sink};
  RecordingDialogService dialogs;
  int saves = 0;
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, released = false;
};

TEST(CompileCommands, ACompileRunsTheDialogToItsEnd) {
  for (const bool normal : {true, false}) {
    Fixture f;
    f.project.tables->system.compileMode = normal ? 1 : 0;
    f.project.doc.SetModified();
    std::string caption, status;
    int range = -1;
    // Queued before Compile, which blocks in the modal loop; the action then runs inside that loop
    // with the dialog as its window.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->ResourceId(), 639);
      caption = dialog->Caption();
      status = dialog->ItemText(1027);
      // Despite its name, range holds the bar's position, which is expected to be 0 before any
      // progress has been drained.
      range = dialog->ItemPos(1053);
    });
    f.commands.Compile(f.compile);
    f.Finish();
    EXPECT_EQ(caption, normal ? "[普通模式] 正在编译..." : "[极速模式] 正在编译...");
    EXPECT_EQ(range, 0);
    EXPECT_EQ(f.saves, 1);
    EXPECT_FALSE(f.project.doc.IsModified());
    ASSERT_FALSE(f.sink.lines.empty());
    EXPECT_EQ(f.sink.lines.back(), "编译成功，数据已生成.");
    EXPECT_EQ(f.sink.finished, std::vector<bool>{true});
    EXPECT_EQ(f.commands.CompileState(), 2);
    EXPECT_TRUE(fs::exists(f.project.Archive()));
    EXPECT_TRUE(f.dialogs.messageBoxes().empty());
  }
}

// Links a user's folder stands behind, in place of the work folder or of its compile
// folder: the command's start removes the links themselves, never what they name, and the
// compile writes a folder of its own; the user's folder keeps exactly its file.
TEST(CompileCommands, LinksInTheWorkFoldersNeverLeadTheCompileToTheUsersFiles) {
  const struct {
    const char* name;
    bool workFolder;  // else the compile folder
  } cases[] = {{"a link in place of the work folder", true}, {"a link in place of the compile folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const std::string user = f.project.dir / "user";
    fs::create_directories(user);
    kv::test::WriteFile(user + "/private.dat", "the user's own");
    const CompileFolders& folders = f.compile.view.folders;
    // The second case needs a real work folder to put the link in; in the first case the link
    // takes that folder's own place.
    if (!c.workFolder) fs::create_directories(folders.workFolder);
    fs::create_directory_symlink(user, c.workFolder ? folders.workFolder : folders.CompileFolder());
    f.project.doc.SetModified();
    f.commands.Compile(f.compile);
    f.Finish();
    EXPECT_EQ(f.sink.finished, std::vector<bool>{true});
    EXPECT_FALSE(fs::is_symlink(folders.workFolder));
    EXPECT_FALSE(fs::is_symlink(folders.CompileFolder()));
    EXPECT_TRUE(fs::exists(f.project.Archive()));
    std::vector<std::string> left;
    // Both the list of names and the file's content are checked, so a file added, removed or
    // overwritten through the link would show.
    for (const auto& entry : fs::directory_iterator(user)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"private.dat"});
    EXPECT_EQ(kv::test::ReadFile(user + "/private.dat"), "the user's own");
  }
}

// Validation is held in each case, so the worker cannot finish before the close box is tried. The
// first case sets compileDone by hand to act as a compile past its file stage.
TEST(CompileCommands, TheCloseBoxAsksBeforeStoppingTheCompile) {
  struct Case {
    const char* name;
    bool done;          // the file stage has ended
    DialogButton answer;
    bool asked, closed;
  } cases[] = {
      {"after the file stage", true, DialogButton::Ok, false, true},
      {"No keeps the dialog", false, DialogButton::No, true, false},
      {"Yes stops the compile", false, DialogButton::Yes, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.Hold();
    // Ok stands for "no question expected" in the table, so nothing is queued for that case.
    if (c.answer != DialogButton::Ok) f.dialogs.QueueButton(c.answer);
    bool stillOpen = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      f.WaitEntered();
      if (c.done) f.commands.Worker().Flags().compileDone = true;
      window->close();
      stillOpen = dialog->InModalLoop();
      // Only the No case gets here. Setting compileDone makes the second close go through without
      // asking, so the count of message boxes stays at 1.
      if (stillOpen) {
        f.commands.Worker().Flags().compileDone = true;
        window->close();  // ends it for the test
      }
    });
    f.commands.Compile(f.compile);
    // Compile has returned because the dialog closed, yet the worker still waits in validation and
    // must be let go before the join.
    f.Release();
    f.Finish();
    EXPECT_EQ(f.dialogs.messageBoxes().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(f.dialogs.messageBoxes()[0].text, "是否强制中止编译？？");
      EXPECT_EQ(f.dialogs.messageBoxes()[0].caption, "Kestrun");
      EXPECT_EQ(f.dialogs.messageBoxes()[0].flags, mb::kYesNo | mb::kIconExclamation);
    }
    EXPECT_EQ(stillOpen, !c.closed);
    const bool cancelled = c.answer == DialogButton::Yes;
    // Only Yes cancels. In the other two cases the dialog closes but the compile runs on.
    EXPECT_EQ(f.commands.Worker().Outcome() == CompileOutcome::Cancelled, cancelled);
    EXPECT_EQ(std::count(f.sink.lines.begin(), f.sink.lines.end(), " 用户手动取消编译."), cancelled ? 1 : 0);
    if (cancelled) {
      // A cancelled compile leaves no files in the compile folder.
      EXPECT_TRUE(test::FileNames(f.project.CompileFolder()).empty());
      EXPECT_EQ(f.sink.finished, std::vector<bool>{false});
    }
  }
}

TEST(CompileCommands, EscapeAsksTheQuestionAndEnterDoesNothing) {
  Fixture f;
  f.Hold();
  f.dialogs.QueueButton(DialogButton::Yes);
  bool openAfterEnter = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    f.WaitEntered();
    // Goes to the empty OnOK, so the dialog must still be in its modal loop on the next line.
    dialog->SendCommand(ui::kIdOk);  // what Enter sends
    openAfterEnter = dialog->InModalLoop();
    dialog->SendCommand(ui::kIdCancel);  // what Escape sends
  });
  f.commands.Compile(f.compile);
  f.Release();
  f.Finish();
  EXPECT_TRUE(openAfterEnter);
  // Exactly one box proves that Enter asked nothing and Escape asked once.
  ASSERT_EQ(f.dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(f.dialogs.messageBoxes()[0].text, "是否强制中止编译？？");
  EXPECT_EQ(f.commands.Worker().Outcome(), CompileOutcome::Cancelled);
}

TEST(CompileCommands, StartChecksSpeakBeforeTheDialog) {
  {
    Fixture f;
    f.project.AddScreen(100, 80);
    // The view was copied in the fixture's constructor, so it is copied again to take in the
    // second screen.
    f.compile.view = f.project.project;
    f.project.tables->screens[1].pageKind = 1;
    // Screen 1 was just made a window, which the start checks refuse as the start screen. The
    // refusal comes before the dialog, so save is never called.
    f.project.tables->system.startScreen = 1;
    f.commands.Compile(f.compile);
    ASSERT_EQ(f.dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(f.dialogs.messageBoxes()[0].text, "启动画面不能为窗口，请双击系统参数重新修改！");
    EXPECT_EQ(f.dialogs.messageBoxes()[0].caption, "提示");
    EXPECT_EQ(f.saves, 0) << "no compile started";
  }
  {
    Fixture f;
    // The part starts at x 300 and is 40 wide, so it reaches 340 on a screen 320 wide. The checks
    // report it and still proceed.
    f.project.AddPart(f.project.doc.GetSheet(0), 26, 300, 10, 40, 20, kSwitchingPicture);
    f.commands.CompileAndDownload(f.compile);
    f.Finish();
    ASSERT_GE(f.dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(f.dialogs.messageBoxes()[0].text, "检测到有控件坐标超出范围，已自动调整，请重新检查工程源码！");
    EXPECT_EQ(f.sink.downloads, 1) << "the compile went on, then the download";
  }
}

// The errors of the validation reach the pane with their usage rows, row for row, and the
// next compile empties the table again.
TEST(CompileCommands, ErrorLinesAndUsageRowsStayInStep) {
  Fixture f;
  // Only the first property is filled, so the button's write address is empty and its error line
  // ends in "(空)".
  std::vector<std::string> bitButton(80);
  bitButton[0] = "BB0000";
  f.project.AddPart(f.project.doc.GetSheet(0), 1, 100, 10, 40, 20, bitButton);
  const project::StoredAddress wrong{0, 0, 100, "1", "D"};
  f.project.tables->transfers.count = 1;
  f.project.tables->transfers.entries[0] = {1, 0, 0, 0, wrong, wrong, wrong};
  // Seven stale rows stand in the table beforehand; finding exactly 3 afterwards shows that it was
  // emptied before the errors were appended.
  g_usageTable.SetCount(7);
  f.commands.Compile(f.compile);
  f.Finish();
  // Four lines but three rows: the last line is the summary, which has no usage row. Line n and
  // row n match for the errors before it.
  EXPECT_EQ(f.sink.lines, (std::vector<std::string>{"error: main-位按钮-写入地址输入有误 - rect2 (100, 10) - (空)",
                                                    "error: 资料传输-源地址输入有误 - D1",
                                                    "error: 资料传输-目的地址输入有误 - D1",
                                                    "编译完成，当前共有 3 处错误需要修改！"}));
  ASSERT_EQ(g_usageTable.Count(), 3);
  EXPECT_EQ(g_usageTable.Row(0).screen, 0);
  // The button is the second part on the screen, after the fixture's picture, so its index is 1.
  EXPECT_EQ(g_usageTable.Row(0).part, 1);
  EXPECT_EQ(g_usageTable.Row(0).place, 0);
  EXPECT_EQ(g_usageTable.Row(0).checkCode, 0);
  EXPECT_EQ(g_usageTable.Row(1).place, 1);
  EXPECT_EQ(f.sink.paneShown, 1);
  EXPECT_FALSE(fs::exists(f.project.Archive()));

  // Removes both causes, the transfer and the button, so that the second compile succeeds and must
  // leave the table empty.
  f.project.tables->transfers = {};
  f.project.doc.GetSheet(0)->DeleteUnit(f.project.doc.GetSheet(0)->UnitAt(1));
  f.commands.Compile(f.compile);
  f.Finish();
  EXPECT_EQ(g_usageTable.Count(), 0);
  EXPECT_EQ(f.sink.lines.back(), "编译成功，数据已生成.");
}

TEST(CompileCommands, ASimulateRequestWaitsForACompileThatSucceeds) {
  Fixture f;
  f.project.doc.ClearModified();
  f.commands.Simulate(f.compile);  // not modified: the last archive
  EXPECT_EQ(f.sink.simulations, 1);
  EXPECT_EQ(f.saves, 0);

  f.project.doc.SetModified();
  // One reported error stops the compile, so no StartSimulator event comes and the request stays
  // pending.
  f.compile.steps.validate = [](CompileRun& run) {
    run.Output("error: one");
    return 1;
  };
  f.commands.Simulate(f.compile);
  f.Finish();
  EXPECT_EQ(f.sink.simulations, 1);
  EXPECT_TRUE(f.commands.SimulateRequested());
  EXPECT_EQ(f.sink.paneShown, 1);

  f.compile.steps.validate = nullptr;
  // A plain compile, not Simulate: the pending request alone must start the simulator, taking the
  // count from 1 to 2.
  f.commands.Compile(f.compile);
  f.Finish();
  EXPECT_EQ(f.sink.simulations, 2);
  EXPECT_FALSE(f.commands.SimulateRequested());
}

TEST(CompileCommands, NoSecondCompileWhileAWorkerRuns) {
  Fixture f;
  f.Hold();
  ui::QueueModalActionForTesting([&](QWidget* window) {
    f.WaitEntered();
    EXPECT_FALSE(f.commands.CanCompile());
    // Lets the dialog close without a question while validation is still held, which leaves a
    // running worker with no dialog.
    f.commands.Worker().Flags().compileDone = true;
    window->close();
  });
  f.commands.Compile(f.compile);
  EXPECT_FALSE(f.commands.CanCompile()) << "the worker still holds the engine";
  const int saves = f.saves;
  // Run returns at its first check, before the start checks, the dialog or the save, so the count
  // of saves does not move.
  f.commands.Compile(f.compile);
  EXPECT_EQ(f.saves, saves) << "refused";
  f.Release();
  f.Finish();
  EXPECT_TRUE(f.commands.CanCompile());
}

}  // namespace
}  // namespace kv::compiler
