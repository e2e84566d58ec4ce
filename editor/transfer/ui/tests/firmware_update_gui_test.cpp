// The firmware dialog on real widgets over the fake update library, on a test clock: how
// each poll ends it, the busy bar, the keys and the close box, a worker that cannot start,
// and the main frame's command around it.
#include "transfer/ui/firmware_update.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>

#include <chrono>
#include <thread>

#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

// Drives the dialog by scripting the fake library's answers, advancing a manual clock and then
// reading the result, the item states and the recorded message boxes. The fixture binds the fake
// library before each test and supplies a starter that launches no worker, so the test itself
// decides what each poll sees. Polls come every 1000 ms and busy ticks every 500 ms, and nothing
// happens between calls to Advance. Only the test of the editor's own starter runs a real thread,
// and it has to wait for that thread's calls.
const std::string kTimedOut =
    "[E1001] 由于USB连接线松动，或断电造成更新失败！\r\n\r\n请立即断电重启触摸屏，以防止刷错固件！";
const std::string kNotRestarted =
    "[E1002] 由于USB连接线松动，或断电造成更新失败！\r\n\r\n请立即断电重启触摸屏，以防止刷错固件！";

// Notes what the library had been asked when each message box came up.
class DialogsSeeingTheLibrary : public RecordingDialogService {
 public:
  explicit DialogsSeeingTheLibrary(const test::FakeFirmware& fake) : fake_(fake) {}
  DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override {
    // The snapshot is taken before the box is recorded, so entry i here belongs to message box i,
    // and a library call made after the message would be missing from it.
    callsAtMessage.push_back(fake_.Calls());
    return RecordingDialogService::MessageBox(text, caption, flags);
  }
  std::vector<std::string> callsAtMessage;

 private:
  // Held by reference: the fake has to outlive this service, so tests declare it first.
  const test::FakeFirmware& fake_;
};

// The members are public because the table of starters below reaches them through a
// FirmwareDialogTest reference. A test body is a member of a derived class, and C++ would not let
// it use protected members through a reference to the base.
class FirmwareDialogTest : public ::testing::Test {
 public:
  FirmwareDialogTest() { test::BindFakeFirmware(program, library); }

  // A starter that notes its owner and starts nothing.
  FirmwareStarter Starter(std::string refusal = {}) {
    // An empty refusal means the worker started; any other text ends the dialog and becomes its
    // message. The lambda keeps the fixture's address, so a starter must not outlive the fixture.
    return [this, refusal](void* owner) {
      startedFor = owner;
      return refusal;
    };
  }

  // No dialog is handed this service, yet advancing it drives their busy and poll timers.
  ui::ManualTimerService timers;
  test::ProgramFolder program;
  FirmwareLibrary library;
  void* startedFor = nullptr;
};

// Runs a dialog through three undecided polls and then one deciding poll per case. The time-out
// row also sets status 3 and restart 1, which alone would mean success, to show that the time-out
// wins and that neither of them is even read.
TEST_F(FirmwareDialogTest, EachPollEndingAndItsMessage) {
  const test::FakeFirmware fake(library);
  struct Case {
    const char* name;
    int status, timeOut, restart;
    int result;
    const std::string* message;
    const char* callsOfTheLastPoll;
  } cases[] = {
      {"status 3", 3, 0, 0, kFirmwareSucceeded, nullptr, "GetTimeOut GetStatus"},
      {"status 2 with a restart", 2, 0, 1, kFirmwareSucceeded, nullptr, "GetTimeOut GetStatus GetStatus GetRestart"},
      {"status 2 without a restart", 2, 0, 0, kFirmwareFailed, &kNotRestarted,
       "GetTimeOut GetStatus GetStatus GetRestart SetTimeOut(1)"},
      {"a time-out", 3, 1, 1, kFirmwareFailed, &kTimedOut, "GetTimeOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogsSeeingTheLibrary dialogs(fake);
    // Clears the calls of the previous case, so that the check after Create sees only what Create
    // itself asked of the library.
    fake.Reset();
    FirmwareUpdateDialog d(library, Starter());
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.ResourceId(), 645);
    EXPECT_EQ(d.Caption(), "正在升级固件，请稍后...");
    EXPECT_EQ(fake.Calls(), "SetTimeOut(0) SetParent(owner)");
    EXPECT_EQ(startedFor, &d);
    // Three polls while the update runs, then the library's answer.
    fake.Set(1, 0, 0);
    timers.Advance(3000);
    EXPECT_EQ(d.result(), 0) << "still running";
    EXPECT_TRUE(timers.IsSet(&d, kPollTimer));
    // Reset also sets the three answers back to 0, so it has to come before Set; the other way
    // round would wipe the case's answers.
    fake.Reset();
    fake.Set(c.status, c.timeOut, c.restart);
    timers.Advance(1000);
    EXPECT_EQ(d.result(), c.result);
    EXPECT_FALSE(timers.IsSet(&d, kBusyTimer));
    EXPECT_FALSE(timers.IsSet(&d, kPollTimer));
    // The busy tick at the same moment came first; the poll's calls follow it.
    EXPECT_EQ(fake.Calls(), c.callsOfTheLastPoll);
    if (c.message) {
      ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
      EXPECT_EQ(dialogs.messageBoxes()[0].text, *c.message);
      EXPECT_EQ(dialogs.messageBoxes()[0].caption, "Kestrun");
      EXPECT_EQ(dialogs.messageBoxes()[0].flags & mb::kIconMask, mb::kIconExclamation);
      // For status 2 without a restart this proves that SetTimeOut(1) was already in the log when
      // the box came up, not just by the end of the poll.
      EXPECT_EQ(dialogs.callsAtMessage[0], c.callsOfTheLastPoll) << "the library was told before the message";
    } else {
      EXPECT_TRUE(dialogs.messageBoxes().empty());
    }
  }
}

// The seventh tick brings the step to 105, which the bar shows as its maximum of 100; the eighth
// starts again at 15, not at 0.
TEST_F(FirmwareDialogTest, TheBarCyclesThroughStepsOf15AndIsNeverEmpty) {
  RecordingDialogService dialogs;
  // Nine ticks take 4.5 seconds, so polls come due as well; status 1 keeps them from ending the
  // dialog.
  test::FakeFirmware(library).Set(1, 0, 0);
  FirmwareUpdateDialog d(library, Starter());
  ASSERT_TRUE(d.Create());
  std::vector<int> shown;
  for (int i = 0; i < 9; ++i) {
    timers.Advance(500);
    shown.push_back(d.ItemPos(kIdFirmwareBar));
  }
  EXPECT_EQ(shown, (std::vector<int>{15, 30, 45, 60, 75, 90, 100, 15, 30}));
  EXPECT_EQ(d.ItemAs<QProgressBar>(kIdFirmwareBar)->maximum(), 100);
}

TEST_F(FirmwareDialogTest, KeysDoNothingAndTheCloseBoxEndsWithoutAMessage) {
  RecordingDialogService dialogs;
  test::FakeFirmware(library).Set(1, 0, 0);
  FirmwareUpdateDialog d(library, Starter());
  // DoModal blocks, so the action is queued beforehand and runs inside the loop.
  ui::QueueModalActionForTesting([&](QWidget*) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      // Qt passes a key that the bar ignores on to its parent widgets, so the dialog itself gets
      // to see it.
      QApplication::sendEvent(d.Item(kIdFirmwareBar), &press);
      EXPECT_TRUE(d.InModalLoop()) << key;
    }
    // One poll with status 1 passes, showing that the keys did not leave an end pending either.
    timers.Advance(1000);
    EXPECT_TRUE(d.InModalLoop());
    d.close();
  });
  EXPECT_EQ(d.DoModal(), kFirmwareFailed);
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  EXPECT_FALSE(timers.IsSet(&d, kPollTimer));
}

// No modal action is queued here, so DoModal has to return by itself. The second row uses the
// editor's own starter, which refuses because the fixture's folder holds no image.
TEST_F(FirmwareDialogTest, AWorkerThatCannotStartEndsTheDialogWithTwo) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas capture nothing and get the fixture as their argument.
    FirmwareStarter (*starter)(FirmwareDialogTest&);
    std::string message;
  } cases[] = {
      {"the starter says why", [](FirmwareDialogTest& t) { return t.Starter("no thread"); }, "no thread"},
      {"no firmware image in the program folder",
       [](FirmwareDialogTest& t) { return ProgramFolderFirmwareStarter(t.library); },
       "固件升级未能开始：找不到固件文件 firmware.bin，请重新安装软件！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDialogService dialogs;
    FirmwareUpdateDialog d(library, c.starter(*this));
    EXPECT_EQ(d.DoModal(), kFirmwareFailed);
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, c.message);
    EXPECT_FALSE(timers.IsSet(&d, kBusyTimer));
    EXPECT_FALSE(timers.IsSet(&d, kPollTimer));
  }
}

TEST_F(FirmwareDialogTest, TheEditorsStarterHandsTheImageToTheLibraryOnAThread) {
  RecordingDialogService dialogs;
  // Nobody waits for the worker, so the library it calls stays loaded for the run, as the
  // editor's binding does.
  static FirmwareLibrary* kept = new FirmwareLibrary;
  ASSERT_EQ(BindFirmwareLibrary(*kept), FirmwareBinding::Bound);
  const test::FakeFirmware fake(*kept);
  fake.Reset();
  kv::test::WriteFile(program / kFirmwareImageFile, std::string(2048, '\x5A'));
  FirmwareUpdateDialog d(*kept, ProgramFolderFirmwareStarter(*kept));
  // Create shows no modal loop, so this thread stays free to watch the worker's calls arrive.
  ASSERT_TRUE(d.Create());
  // The worker runs on its own; wait for it to reach the library's start.
  for (int i = 0; i < 5000 && fake.Calls().find("Start") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The order is fixed although two threads are involved: the dialog makes its two calls before it
  // starts the worker, and the clock never advances, so no poll adds calls of its own. The 2048 is
  // the size of the image file written above.
  EXPECT_EQ(fake.Calls(), "SetTimeOut(0) SetParent(owner) Init(4660,1256,block,owner) ResetBuffer(2048) Start");
  EXPECT_TRUE(dialogs.messageBoxes().empty());
}

TEST_F(FirmwareDialogTest, TheCommandWarnsBindsAndRunsTheDialog) {
  RecordingDialogService dialogs;
  const test::FakeFirmware fake(library);
  // The warning box is only recorded and opens no window, so the queued action meets the firmware
  // dialog itself.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    EXPECT_NE(dynamic_cast<FirmwareUpdateDialog*>(window), nullptr);
    fake.Set(3, 0, 0);
    timers.Advance(1000);
  });
  EXPECT_EQ(RunFirmwareUpdate(library, Starter()), kFirmwareSucceeded);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "固件即将升级，可能需要几分钟.\r\n\r\n请勿断电或拔掉USB连接线！");
  EXPECT_EQ(dialogs.messageBoxes()[0].flags & mb::kIconMask, mb::kIconInformation);

  // Without a library: the warning, then the numbered message, and no dialog.
  test::ProgramFolder empty;
  FirmwareLibrary none;
  EXPECT_EQ(RunFirmwareUpdate(none, Starter()), 0);
  // One box from the first run, then the warning and the binding message of the second.
  ASSERT_EQ(dialogs.messageBoxes().size(), 3u);
  EXPECT_EQ(dialogs.messageBoxes()[2].text, "D5缺少文件，请重新安装软件！");
  EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
}

}  // namespace
}  // namespace kv::transfer
