// The editor's main frame offscreen, in a program folder of the test's own: start-up,
// work folder, close question, project state, keys and the about box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "editor/frame/about_box.h"
#include "editor/frame/main_frame.h"
#include "editor/frame/versions.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/work_folder.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/settings.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class FakeView : public FrameView {
 public:
  bool modified = false;
  int saves = 0, news = 0, labels = 0, opens = 0, cleanups = 0;
  void OpenProjectFile() override { ++opens; }
  void SaveProject() override { ++saves; }
  void NewProject() override { ++news; }
  void OnAddressLabels() override { ++labels; }
  bool IsProjectModified() override { return modified; }
  // Only calls that ask for all files are counted.
  void DeleteWorkFolderFiles(bool all) override { cleanups += all ? 1 : 0; }
};

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Create needs this device table; without it the start ends with error 10014, as a test below
    // shows.
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQDevice.dll", program_.path() / "RQDevice.dll");
    // Has to come before a frame is created, because Create makes the work folder below this
    // folder.
    SetProgramDirForTesting(program_.path().string());
    g_workFolder.clear();
  }
  void TearDown() override {
    SetProgramDirForTesting("");
    g_workFolder.clear();
  }
  // sendEvent delivers the key before it returns, so a test can check the counters right after.
  // Only the press is sent, no release.
  void Key(QWidget* target, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
  }

  test::TempDir program_{"kv_frame"};
  RecordingDialogService answers_;
};

TEST_F(Frame, StartUpMakesTheWorkFolderAndCloseRemovesIt) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.StartupError(), 0);
  EXPECT_EQ(g_pMainFrame, &frame);
  EXPECT_EQ(g_pActiveFrame, &frame);
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kestrun"));
  ASSERT_FALSE(g_workFolder.empty());
  const fs::path work(g_workFolder);
  EXPECT_EQ(work.parent_path(), program_.path() / kWorkFolderBase);
  EXPECT_TRUE(fs::is_directory(work));
  EXPECT_FALSE(FontNameList.empty());
  EXPECT_LE(FontNameList.size(), kMaxFontNames);
  // The faces projects name come first, on the faces of the suite's font configuration.
  EXPECT_EQ(std::vector<std::string>(FontNameList.begin(), FontNameList.begin() + std::min<ptrdiff_t>(3, ptrdiff_t(FontNameList.size()))),
            (std::vector<std::string>{"宋体", "新宋体", "黑体"}));
  EXPECT_NE(std::find(FontNameList.begin(), FontNameList.end(), "Tahoma"), FontNameList.end());
  // A file in a subfolder means the close has to remove a tree, not just an empty folder.
  test::WriteFile(work / "Compile" / "x.bin", "compiled");

  FakeView view;
  frame.SetView(&view);
  frame.showMaximized();
  frame.close();  // no project: the frame closes at once
  EXPECT_FALSE(frame.isVisible());
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(g_workFolder.empty());
  // The close asked the view exactly once to delete all its files.
  EXPECT_EQ(view.cleanups, 1);
  EXPECT_TRUE(FontNameList.empty());
  EXPECT_TRUE(answers_.messageBoxes().empty());
}

// The tables are shared by the whole process. Each field first gets a value other than the
// expected one, so the checks pass only if Create really wrote it: 33 tenths must become 10, for
// example.
TEST_F(Frame, StartUpGivesTheProjectTablesTheirFirstValues) {
  project::ProjectTables& t = project::Tables();
  t.system.showMousePointer = 0;
  t.system.blinkTenths = 33;
  t.system.retainInternalRegisters = 1;
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(t.system.showMousePointer, 1);        // the start-up options
  EXPECT_EQ(t.system.retainInternalRegisters, 0);
  EXPECT_EQ(t.system.blinkTenths, 10);            // the new-project defaults
  EXPECT_EQ(t.system.levelPasswords, LevelPasswordDefaults());
}

// Each case runs two closes. The first must leave the frame visible and the work folder in place
// whatever the answer, and record the answer in closeRequest; the second, in the closing state,
// removes both.
TEST_F(Frame, ClosingWithAnOpenProjectAsksAndLeavesTheAnswerForTheView) {
  struct Case {
    const char* name;
    bool modified;
    DialogButton answer;
    int request;
    bool asked;
  } cases[] = {
      {"Yes saves", true, DialogButton::Yes, kCloseSave, true},
      {"No discards", true, DialogButton::No, kCloseDiscard, true},
      {"Cancel keeps everything", true, DialogButton::Cancel, kCloseCancel, true},
      {"an unchanged project is not asked about", false, DialogButton::Yes, kCloseDiscard, false},
  };
  for (const Case& c : cases) {
    // Each case has its own recorder, so the count of boxes starts from zero.
    RecordingDialogService answers;
    // An answer is queued only where a question is expected, so none is left over in the
    // unmodified case.
    if (c.asked) answers.QueueButton(c.answer);
    CMainFrame frame;
    ASSERT_TRUE(frame.Create()) << c.name;
    // A copy, because closing clears g_workFolder and the path is still needed to check that the
    // folder is gone.
    const std::string work = g_workFolder;
    FakeView view;
    view.modified = c.modified;
    frame.SetView(&view);
    frame.show();
    // No project is loaded; the state alone makes close() take the path for an open project.
    frame.frameState = kFrameProjectOpen;
    frame.close();
    EXPECT_TRUE(frame.isVisible()) << c.name;
    EXPECT_EQ(frame.closeRequest, c.request) << c.name;
    EXPECT_TRUE(fs::is_directory(work)) << c.name;
    // ASSERT also guards the access to element 0 below.
    ASSERT_EQ(answers.messageBoxes().size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(answers.messageBoxes()[0].text, "是否保存当前工程？");
      EXPECT_EQ(answers.messageBoxes()[0].caption, "关闭工程");
      EXPECT_EQ(answers.messageBoxes()[0].flags, mb::kYesNoCancel | mb::kIconQuestion);
    }
    // The view's timer has saved or discarded: the next close really closes.
    frame.frameState = kFrameClosing;
    frame.close();
    EXPECT_FALSE(frame.isVisible()) << c.name;
    EXPECT_FALSE(fs::exists(work)) << c.name;
  }
}

// Each case damages a fresh program folder in one way and expects a single message box with its
// error number. Create must then return false and leave neither a work folder nor a registered
// main frame.
TEST_F(Frame, StartUpErrorsAreShownAndEndTheCreation) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    int error;
    const char* text;
  } cases[] = {
      {"no device table", [&] { fs::remove(program_.path() / "RQDevice.dll"); }, 10014,
       "[10014] 安装文件出错，请重新安装软件！"},
      {"a work-folder base that is a link",
       [&] { fs::create_directory_symlink(fs::temp_directory_path(), program_.path() / kWorkFolderBase); }, 50002,
       "[50002] 初始化出错，获取编译目录失败！"},
  };
  for (const Case& c : cases) {
    // The fixture sets up once per test, not per case, so the loop does it by hand: reset the
    // globals, empty the folder, then SetUp copies the device table again before it is spoiled.
    TearDown();
    // Removes a link left in the folder without following it, so the system's temporary folder it
    // points to is not touched.
    fs::remove_all(program_.path());
    // remove_all took the folder itself too, and SetUp copies into it.
    fs::create_directory(program_.path());
    SetUp();
    c.spoil();
    RecordingDialogService answers;
    CMainFrame frame;
    EXPECT_FALSE(frame.Create()) << c.name;
    EXPECT_EQ(frame.StartupError(), c.error) << c.name;
    ASSERT_EQ(answers.messageBoxes().size(), 1u) << c.name;
    EXPECT_EQ(answers.messageBoxes()[0].text, c.text);
    EXPECT_EQ(answers.messageBoxes()[0].caption, "Kestrun");
    EXPECT_EQ(answers.messageBoxes()[0].flags, mb::kOk | mb::kIconExclamation);
    EXPECT_TRUE(g_workFolder.empty()) << c.name;
    EXPECT_EQ(g_pMainFrame, nullptr) << c.name;
  }
}

// Editors started at the same moment on one install share its program folder: the device
// table is read where it is, with no copy in a folder of the program folder that another
// start could take away, and what another left in that folder's place stops no start.
TEST_F(Frame, StartUpReadsTheDeviceTableWithoutACopyBesideIt) {
  {
    // The inner scope destroys this frame before the second one is created below.
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    EXPECT_EQ(frame.StartupError(), 0);
    EXPECT_FALSE(fs::exists(program_.path() / "Kestrun_Dev"));
    // The table was filled even though no copy was made.
    EXPECT_NE(g_deviceTable[0].number, -1);
  }
  // The first frame was destroyed without close(), so the global is cleared by hand for the second
  // start.
  g_workFolder.clear();
  // A plain file now stands where such a folder would be. The second start must neither fail on it
  // nor change its content.
  test::WriteFile(program_.path() / "Kestrun_Dev", "another start's");
  RecordingDialogService answers;
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.StartupError(), 0);
  EXPECT_TRUE(answers.messageBoxes().empty());
  EXPECT_EQ(test::ReadFile(program_.path() / "Kestrun_Dev"), "another start's");
}

// Needs no Create, as it works on the frame's fields alone. The fields set up to transferBusy must
// return to their defaults; those from projectFormatVersion on must keep the values given here.
TEST_F(Frame, ResetProjectStateKeepsWhatTheProjectNeedsNext) {
  CMainFrame frame;
  frame.frameState = kFrameProjectOpen;
  frame.closeRequest = kCloseSave;
  frame.stateSimulation = 1;
  frame.defaultFontName = "黑体";
  frame.transferBusy = 1;
  frame.projectFormatVersion = 3;
  frame.projectPath = "/srv/p.qvhmi";
  // Index 699 is the last of the 700 lines, so a list that was cleared or shortened would be
  // noticed.
  frame.PartPropertyImage[699] = "line 699";
  frame.pageCursor = 4;
  frame.compileFinished = 1;
  frame.ResetProjectState();
  EXPECT_EQ(frame.frameState, kFrameNoProject);
  EXPECT_EQ(frame.closeRequest, kCloseNone);
  EXPECT_EQ(frame.stateSimulation, 0);
  EXPECT_EQ(frame.defaultFontName, "宋体");
  EXPECT_EQ(frame.transferBusy, 0);
  EXPECT_EQ(frame.projectFormatVersion, 3);
  EXPECT_EQ(frame.projectPath, "/srv/p.qvhmi");
  EXPECT_EQ(frame.versionStamp, "Kestrun QVDraw3.0 2015.04");
  EXPECT_EQ(frame.PartPropertyImage.size(), 700u);
  EXPECT_EQ(frame.PartPropertyImage[699], "line 699");
  EXPECT_EQ(frame.pageCursor, 4);
  EXPECT_EQ(frame.compileFinished, 1);
}

TEST_F(Frame, SaveNewAndAddressLabelKeysReachTheView) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.show();
  // The keys go to a child widget, as they do in use, so the frame has to catch them on their way.
  QWidget* inside = frame.centralWidget();
  Key(inside, Qt::Key_S, Qt::ControlModifier);  // without a view: taken, nothing happens
  FakeView view;
  frame.SetView(&view);
  Key(inside, Qt::Key_S, Qt::ControlModifier);
  Key(inside, Qt::Key_N, Qt::ControlModifier);
  Key(inside, Qt::Key_F2, Qt::NoModifier);
  // S without Ctrl must not save.
  Key(inside, Qt::Key_S, Qt::NoModifier);
  // One save for three presses of S: neither the one before the view was set nor the plain one
  // counts.
  EXPECT_EQ(view.saves, 1);
  EXPECT_EQ(view.news, 1);
  EXPECT_EQ(view.labels, 1);
  // The rule reads frameState when it is called, so the same object gives false first and true
  // after the state changes.
  auto rule = frame.ProjectOpenRule();
  kv::ui::CommandState state;
  rule(state);
  EXPECT_FALSE(state.enabled);
  frame.frameState = kFrameProjectOpen;
  rule(state);
  EXPECT_TRUE(state.enabled);
  // In this state close() asks nothing; with the project still open it would only store a request
  // and the frame would stay.
  frame.frameState = kFrameClosing;
  frame.close();
}

TEST_F(Frame, TheAboutBoxShowsTheVersionsById) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  // RunCommand does not return while the box is open, so the checks are queued beforehand and run
  // inside its modal loop.
  kv::ui::QueueModalActionForTesting([](QWidget* w) {
    auto* about = dynamic_cast<CAboutDlg*>(w);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->ResourceId(), 100);
    EXPECT_EQ(about->Caption(), "关于 软件");
    for (int id : {kAboutProduct, kAboutNotice, kAboutMaker, kAboutBuildTime, kAboutExeVersion})
      EXPECT_FALSE(about->ItemText(id).empty()) << id;
    EXPECT_EQ(about->ItemText(kAboutExeVersion), GetExeVersion());
    EXPECT_TRUE(std::regex_match(about->ItemText(kAboutExeVersion), std::regex("\\d+\\.\\d+\\.\\d+\\.\\d+")));
    EXPECT_TRUE(std::regex_match(about->ItemText(kAboutBuildTime),
                                 std::regex("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}")));
    EXPECT_NE(about->findChild<QWidget*>("1364"), nullptr);
    EXPECT_NE(about->findChild<QWidget*>("1365"), nullptr);
    // Ends the modal loop, so that RunCommand below can return.
    about->Click(kv::ui::kIdOk);
  });
  EXPECT_TRUE(frame.RunCommand(kCmdAbout));
  // Nothing pending proves that the queued checks ran; otherwise they could be missed without a
  // failure.
  EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
  EXPECT_TRUE(frame.RunCommand(kCmdMakerNews));  // hands the address on, opens nothing
  // The toolkit version has three parts of its own and a fixed fourth part 0; only the major
  // number 6 is required.
  EXPECT_TRUE(std::regex_match(GetToolkitVersion(), std::regex("6\\.\\d+\\.\\d+\\.0")));
}

}  // namespace
}  // namespace kv
