// The download dialog on real widgets over the emulated panel: its controls and the
// password option, the password checks, the keys, a download and a stop, the close box in
// each state, the format counter, closing while the panel formats, and the two buttons
// that open the export and the batch publish.
#include "transfer/ui/download_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "emulated_panel.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "transfer/frame.h"
#include "transfer/ui/batch_publish.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

// Sends both events straight to the widget, whatever has the focus, and returns when they have
// been handled. As with real keys, Qt offers a press that the widget ignores to its parent, which
// is how a key pressed in the list reaches the dialog.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// Builds the line as the dialog logs it, time included. It matches only in a dialog that was given
// the same fixed time, as Open() does.
std::string Line(const char* text) { return DownloadLogLine(test::FixedTime(), text); }

// Compares whole lines and says nothing about their order or number.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The controls that are locked while a download runs. Enabled and visible are separate: the
// password box and its note count as enabled when idle even while the unticked option hides them.
constexpr int kOptions[] = {kIdPassword, kIdPasswordOption, kIdClearAlarms, kIdClearHistory,
                            kIdStartScreen, kIdRecipes, kIdPasswordNote};

// Sets up a project, an emulated panel and the host that links the dialog to it. The order of the
// members matters: the panel uses the clock and the host uses both, so the host is declared after
// them and is destroyed before them. Each test keeps its dialogs as locals, which end before the
// host they were opened on.
class DownloadDialogTest : public ::testing::Test {
 protected:
  DownloadDialogTest() : usb(panel, clock) {
    // 3000 bytes need more than one data frame, so a download held or stopped at its first frame
    // still has something left to send.
    test::WriteCompiledArchive(work / kCompiledArchiveName, {{"compile/sheetpara.dat", std::string(3000, 's')}});
    project.workFolder = work.path().string();
    project.modelIndex = 7;
    project.screenCount = 1;
  }

  // Creates the dialog without a modal loop, so a test can drive it step by step. It is not shown
  // either. Tests that use the close box call show() themselves.
  std::unique_ptr<DownloadDialog> Open() {
    auto d = std::make_unique<DownloadDialog>(usb, project);
    // Has to come before Create(), which already writes the first line of the log with its time.
    d->SetLocalTime(test::FixedTime);
    EXPECT_TRUE(d->Create());
    return d;
  }
  // Lets the worker end and shows what it posted.
  void Finish(DownloadDialog& d) {
    // The order matters. Only after the worker has ended is everything it posted in the queue, and
    // taking the events earlier could miss the last ones. A worker held at a gate never ends, so a
    // test has to open the gate before it calls Finish().
    usb.Workers().Join();
    d.TakeEvents();
  }
  // Holds for a project without an upload password. With one, the password controls stay locked
  // even when idle.
  void ExpectIdle(const DownloadDialog& d) {
    for (int id : {kIdDownload, kIdCloseDownload, kIdFormat, kIdBatchPublish, kIdMakeFlashDisk})
      EXPECT_TRUE(d.IsItemEnabled(id)) << id;
    EXPECT_FALSE(d.IsItemEnabled(kIdStop));
    for (int id : kOptions) EXPECT_TRUE(d.IsItemEnabled(id)) << id;
  }
  // The Close button is locked during a download, which leaves Stop and the close box of the
  // window as the ways to end it. The two buttons that open other tasks stay usable.
  void ExpectDownloading(const DownloadDialog& d) {
    for (int id : {kIdStop, kIdBatchPublish, kIdMakeFlashDisk}) EXPECT_TRUE(d.IsItemEnabled(id)) << id;
    for (int id : {kIdDownload, kIdCloseDownload, kIdFormat}) EXPECT_FALSE(d.IsItemEnabled(id)) << id;
    for (int id : kOptions) EXPECT_FALSE(d.IsItemEnabled(id)) << id;
  }

  // Time for the dialog's timers moves only through Advance(), so posted events are shown only
  // when a test advances the timers or calls TakeEvents().
  ui::ManualTimerService timers;
  RecordingDialogService dialogs;
  test::ProgramFolder program;
  kv::test::TempDir work{"kv_xferui_work"};
  // Separate from the timers above: the link measures its waiting by this clock, so a test can
  // tell how long a read took without really waiting.
  test::ManualClock clock;
  test::EmulatedPanel panel{clock};
  UsbHost usb;
  TransferProject project;
};

// Checks each control for its class, text and tick, then the password option in two projects.
// Without an upload password the user may switch it on and off. With one it is fixed and shows the
// project's password.
TEST_F(DownloadDialogTest, OpensWithItsControlsAndThePasswordOptionOfTheProject) {
  auto d = Open();
  EXPECT_EQ(d->ResourceId(), 272);
  EXPECT_EQ(d->Caption(), "下载  (小提示：按Enter回车键即可自动下载！)");
  struct Control {
    int id;
    const char* type;
    const char* text;  // null: not compared
    int check;         // -1: not a check box
  } controls[] = {
      {kIdDownloadLog, "QListWidget", nullptr, -1},  {kIdFileBar, "QProgressBar", "", -1},
      {kIdFilePercent, "QLabel", "100%", -1},   {kIdTotalBar, "QProgressBar", "", -1},
      {kIdTotalPercent, "QLabel", "100%", -1},  {kIdPasswordOption, "QCheckBox", "密码设置", 0},
      {kIdPassword, "QLineEdit", "", -1},       {kIdPasswordNote, "QLabel", "* 若设置此项,下载不需要密码,上载时需要此密码", -1},
      {kIdClearAlarms, "QCheckBox", "清除历史报警记录", 1}, {kIdClearHistory, "QCheckBox", "清除历史数据记录", 1},
      {kIdRecipes, "QCheckBox", "配方下载", 1},  {kIdStartScreen, "QCheckBox", "下载后启动程序画面", 1},
      {kIdMakeFlashDisk, "QPushButton", "制作U盘下载", -1}, {kIdBatchPublish, "QPushButton", "制作批量下载", -1},
      {kIdFormat, "QPushButton", "格式化HMI", -1}, {kIdDownload, "QPushButton", "下载", -1},
      {kIdStop, "QPushButton", "停止", -1},      {kIdCloseDownload, "QPushButton", "关闭", -1},
  };
  for (const Control& c : controls) {
    // ASSERT, because the lines below use the pointer.
    QWidget* w = d->Item(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_STREQ(w->metaObject()->className(), c.type) << c.id;
    if (c.text) {
      EXPECT_EQ(d->ItemText(c.id), c.text) << c.id;
    }
    if (c.check >= 0) {
      EXPECT_EQ(d->ItemCheck(c.id), c.check) << c.id;
    }
  }
  EXPECT_EQ(d->ItemAs<QLineEdit>(kIdPassword)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(d->LogLines(), std::vector<std::string>{Line("编译完成，请点击下载按钮...")});
  EXPECT_EQ(d->ItemSel(kIdDownloadLog), 0);
  ExpectIdle(*d);

  // Without a project password the box and the note come and go with the option; the text stays.
  EXPECT_FALSE(d->IsItemVisible(kIdPassword));
  EXPECT_FALSE(d->IsItemVisible(kIdPasswordNote));
  ASSERT_TRUE(d->Click(kIdPasswordOption));
  EXPECT_TRUE(d->IsItemVisible(kIdPassword));
  EXPECT_TRUE(d->IsItemVisible(kIdPasswordNote));
  d->SetItemText(kIdPassword, "abc");
  ASSERT_TRUE(d->Click(kIdPasswordOption));
  EXPECT_FALSE(d->IsItemVisible(kIdPassword));
  // Hiding the box must not clear it, so a user who unticks and ticks the option again finds the
  // text as it was.
  EXPECT_EQ(d->ItemText(kIdPassword), "abc");

  // With one the option is ticked and locked, the box shows it locked.
  project.uploadPassword = true;
  project.uploadPasswordText = "up_10";
  // Opened after the project was changed, because the dialog sets the password controls from the
  // project when it is created.
  auto locked = Open();
  EXPECT_EQ(locked->ItemCheck(kIdPasswordOption), 1);
  EXPECT_FALSE(locked->IsItemEnabled(kIdPasswordOption));
  EXPECT_EQ(locked->ItemText(kIdPassword), "up_10");
  EXPECT_TRUE(locked->IsItemVisible(kIdPassword));
  EXPECT_FALSE(locked->IsItemEnabled(kIdPassword));
  EXPECT_TRUE(locked->IsItemVisible(kIdPasswordNote));
  EXPECT_FALSE(locked->IsItemEnabled(kIdPasswordNote));
}

// The allowed characters are checked before the length: twelve characters with a blank among them
// bring the message about characters, not the one about length. Ten allowed characters pass and
// eleven do not. With the option unticked, the text in the box is neither checked nor used.
TEST_F(DownloadDialogTest, APasswordIsCheckedBeforeTheLinkOpens) {
  struct Case {
    const char* name;
    bool ticked;
    const char* text;
    const char* message;  // null: the download starts
  } cases[] = {
      {"ten allowed characters", true, "Ab_3456789", nullptr},
      {"eleven", true, "Ab_34567890", "密码长度必须小于10!"},
      {"a hyphen", true, "ab-c", "密码只能由数字，字符和下划线组成!"},
      {"a blank in twelve characters", true, "abcdef ghijk", "密码只能由数字，字符和下划线组成!"},
      {"empty", true, "", "密码不能为空!"},
      {"unticked: not checked", false, "a b-c", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the panel, so what the last one left there is cleared. The message boxes are
    // not cleared, which is why they are counted from where each case starts.
    panel.Reset();
    const size_t boxes = dialogs.messageBoxes().size();
    auto d = Open();
    d->CheckItem(kIdPasswordOption, c.ticked ? 1 : 0);
    d->SetItemText(kIdPassword, c.text);
    ASSERT_TRUE(d->Click(kIdDownload));
    if (c.message) {
      ASSERT_EQ(dialogs.messageBoxes().size(), boxes + 1);
      EXPECT_EQ(dialogs.messageBoxes().back().text, c.message);
      EXPECT_EQ(dialogs.messageBoxes().back().caption, "下载");
      EXPECT_EQ(dialogs.messageBoxes().back().flags & mb::kIconMask, mb::kIconExclamation);
      // A refusal comes before anything has begun: the link is not open and no worker runs, so
      // there is nothing to undo.
      EXPECT_FALSE(panel.IsOpen());
      EXPECT_FALSE(usb.Workers().Running());
      ExpectIdle(*d);
      continue;
    }
    // Holds even if the worker is already done, because the controls change only when its events
    // are taken.
    ExpectDownloading(*d);
    Finish(*d);
    EXPECT_EQ(dialogs.messageBoxes().size(), boxes);
    // The file arrives without the "compile/" of its name in the archive. If it were missing, the
    // lookup would add an empty entry and the size would not match.
    EXPECT_EQ(panel.files["D:\\sheetpara.dat"].data.size(), 3000u);
    EXPECT_EQ(usb.uploadPassword, c.ticked);
    // In the unticked case the box still holds "a b-c", but the host must get an empty password.
    EXPECT_EQ(usb.uploadPasswordText, c.ticked ? c.text : "");
    ExpectIdle(*d);
  }
}

// Runs in a real modal loop, since whether Escape closes the dialog shows only there. DoModal()
// returns only when the dialog ends, so the steps are queued beforehand and run from inside the
// loop. For the same reason the last of them has to close the dialog.
TEST_F(DownloadDialogTest, EnterDownloadsOnlyWhileTheButtonIsEnabledAndEscapeNeverCloses) {
  auto d = std::make_unique<DownloadDialog>(usb, project);
  ui::QueueModalActionForTesting([&](QWidget*) {
    QWidget* list = d->Item(kIdDownloadLog);
    PressKey(list, Qt::Key_Escape);
    EXPECT_TRUE(d->InModalLoop());
    PressKey(d->Item(kIdFormat), Qt::Key_Return);  // Enter is the Download button wherever the focus is
    EXPECT_FALSE(d->IsItemEnabled(kIdDownload));
    PressKey(list, Qt::Key_Return);  // disabled now: nothing happens
    PressKey(list, Qt::Key_Escape);
    Finish(*d);
    // One connection, although Enter was pressed twice before the download was finished. No format
    // started, although the first Enter was sent to the Format button.
    EXPECT_EQ(panel.Count(kCmdConnect), 1);
    EXPECT_EQ(panel.Count(kCmdFormatFlash), 0);
    EXPECT_TRUE(d->InModalLoop());
    PressKey(list, Qt::Key_Return);
    Finish(*d);
    EXPECT_EQ(panel.Count(kCmdConnect), 2);
    // Ends the loop. Without this click DoModal() would not return.
    EXPECT_TRUE(d->Click(kIdCloseDownload));
  });
  EXPECT_EQ(d->DoModal(), ui::kIdCancel);
  // Shows that the queued steps were really taken up. Had they never run, their checks would have
  // been skipped.
  EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
}

// Widgets may be touched only on the thread of the interface, so the worker puts events in the
// host's queue and the dialog turns them into log lines and bar positions in TakeEvents(). The
// test separates the two by joining the worker first and taking the events later.
TEST_F(DownloadDialogTest, TheWorkerPostsAndTheDialogShowsOnItsOwnThread) {
  auto d = Open();
  // A value that a finished download would replace by 100. Finding 40 after the worker has ended
  // proves that the worker did not move the bar itself.
  d->SetItemPos(kIdTotalBar, 40);
  ASSERT_TRUE(d->Click(kIdDownload));
  ExpectDownloading(*d);
  EXPECT_TRUE(d->LogLines().empty()) << "a download starts with an empty log";
  usb.Workers().Join();
  // The worker has ended; until its events are taken no control has changed.
  ExpectDownloading(*d);
  EXPECT_TRUE(d->LogLines().empty());
  EXPECT_EQ(d->ItemPos(kIdTotalBar), 40);
  EXPECT_GT(usb.Events().Size(), 0u);

  d->TakeEvents();
  const std::vector<std::string> lines = d->LogLines();
  // ASSERT, because the first two lines are read by index below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], Line("正在尝试连接HMI..."));
  EXPECT_TRUE(Contains(lines, Line("连接成功，开始下载..."))) << lines[1];
  EXPECT_TRUE(Contains(lines, Line("下载完毕，正在重启触摸屏...")));
  EXPECT_EQ(d->ItemSel(kIdDownloadLog), int(lines.size()) - 1) << "the list shows its last line";
  EXPECT_EQ(d->ItemPos(kIdTotalBar), 100);
  EXPECT_EQ(d->ItemText(kIdTotalPercent), "100%");
  EXPECT_EQ(d->ItemPos(kIdFileBar), d->ItemAs<QProgressBar>(kIdFileBar)->maximum());
  EXPECT_EQ(panel.files["D:\\sheetpara.dat"].data, std::vector<uint8_t>(3000, 's'));
  ExpectIdle(*d);
  EXPECT_FALSE(usb.Link().busy);
  // The run state counts as stopped after a normal end too, so it cannot tell a finished download
  // from a cancelled one. The log has to do that.
  EXPECT_TRUE(usb.RunState().Stopped());
}

TEST_F(DownloadDialogTest, StopEndsTheDownloadAndRestoresIdle) {
  // The panel's callback runs on the worker's thread and keeps a reference to this gate, so the
  // worker has to be joined before the gate goes out of scope. Finish() sees to that.
  test::Gate gate;
  panel.onFrame = [&](uint8_t command, int occurrence) {
    // Occurrences count from 0, so only the first data frame holds the worker and the later ones
    // pass.
    if (command == kCmdFileData && occurrence == 0) gate.Arrive();
  };
  auto d = Open();
  ASSERT_TRUE(d->Click(kIdDownload));
  // Makes sure that the download is in the middle of a file when Stop is clicked. Without it the
  // click could come before the first frame or after the last.
  gate.WaitReached();
  ASSERT_TRUE(d->Click(kIdStop));
  // The click only sets the state and does not wait. The worker is still held at the gate and
  // notices the stop when it goes on.
  EXPECT_TRUE(usb.RunState().Stopped());
  gate.Open();
  Finish(*d);
  EXPECT_TRUE(Contains(d->LogLines(), Line("手动取消下载，请断电重启触摸屏！")));
  // Exactly the frame that was under way. After the stop no further data may go out.
  EXPECT_EQ(panel.Count(kCmdFileData), 1);
  ExpectIdle(*d);
  EXPECT_FALSE(usb.Link().busy);
}

// The panel never acknowledges the first data frame: the Stop button, or the close box
// answered Yes, meets the worker waiting for that acknowledgement, and the download ends
// with the cancel text within a second instead of after its read time-outs.
TEST_F(DownloadDialogTest, AStopWhileAnAcknowledgementIsAwaitedEndsWithinASecond) {
  const struct {
    const char* name;
    bool closeBox;
  } cases[] = {{"the Stop button", false}, {"the close box answered Yes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    panel.InjectFault(test::PanelFault::Drop, kCmdFileData, 0);
    test::Gate gate;
    panel.onFrame = [&](uint8_t command, int occurrence) {
      if (command == kCmdFileData && occurrence == 0) gate.Arrive();
    };
    auto d = Open();
    d->show();
    ASSERT_TRUE(d->Click(kIdDownload));
    gate.WaitReached();
    if (c.closeBox) {
      // Queued before close(), because the question is asked and answered inside that call.
      dialogs.QueueButton(DialogButton::Yes);
      d->close();
    } else {
      ASSERT_TRUE(d->Click(kIdStop));
    }
    // ASSERT, because without a stop the worker would run into its read time-outs and the time
    // measured below would mean nothing.
    ASSERT_TRUE(usb.RunState().Stopped());
    // Read while the worker stands at the gate, so all waiting for the acknowledgement falls after
    // this moment. The second is one of the manual clock, not of real time.
    const uint64_t stoppedAt = clock.NowMs();
    gate.Open();
    Finish(*d);
    EXPECT_LT(clock.NowMs() - stoppedAt, 1000u);
    EXPECT_TRUE(Contains(d->LogLines(), Line("手动取消下载，请断电重启触摸屏！")));
    EXPECT_FALSE(Contains(d->LogLines(), Line("超时包2."))) << "the stop, not a time-out, ended it";
    EXPECT_EQ(panel.Count(kCmdFileData), 1);
    ExpectIdle(*d);
    EXPECT_FALSE(usb.Link().busy);
  }
}

// During a download the close box never closes the dialog at once. Yes only asks the worker to
// stop, and the dialog stays until a second close after the worker has ended. No changes nothing.
// In the idle case the answer in the table is not used, since no question comes.
TEST_F(DownloadDialogTest, TheCloseBoxClosesWhenIdleAndAsksDuringADownload) {
  const std::string question =
      "当前正在下载工程，是否强制取消下载？\r\n\r\n提示：取消下载后请手动断电重启触摸屏.";
  struct Case {
    const char* name;
    bool downloading;
    DialogButton answer;
  } cases[] = {
      {"idle", false, DialogButton::No},
      {"downloading, No", true, DialogButton::No},
      {"downloading, Yes", true, DialogButton::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    test::Gate gate;
    panel.onFrame = [&](uint8_t command, int occurrence) {
      if (command == kCmdFileData && occurrence == 0) gate.Arrive();
    };
    auto d = Open();
    d->show();
    const size_t boxes = dialogs.messageBoxes().size();
    if (!c.downloading) {
      d->close();
      EXPECT_TRUE(d->isHidden());
      EXPECT_EQ(d->result(), ui::kIdCancel);
      EXPECT_EQ(dialogs.messageBoxes().size(), boxes) << "no question when idle";
      continue;
    }
    ASSERT_TRUE(d->Click(kIdDownload));
    gate.WaitReached();
    dialogs.QueueButton(c.answer);
    d->close();
    ASSERT_EQ(dialogs.messageBoxes().size(), boxes + 1);
    EXPECT_EQ(dialogs.messageBoxes().back().text, question);
    EXPECT_EQ(dialogs.messageBoxes().back().caption, "Kestrun");
    EXPECT_EQ(dialogs.messageBoxes().back().flags, mb::kYesNo | mb::kIconExclamation);
    EXPECT_TRUE(d->isVisible()) << "a busy download keeps the dialog open";
    EXPECT_EQ(usb.RunState().Stopped(), c.answer == DialogButton::Yes);
    gate.Open();
    Finish(*d);
    // With Yes the count stays at the one frame held at the gate. With No the rest of the 3000
    // bytes follows.
    EXPECT_EQ(panel.Count(kCmdFileData) > 1, c.answer == DialogButton::No) << "No leaves the download running";
    ExpectIdle(*d);
    d->close();
    EXPECT_TRUE(d->isHidden()) << "closed once the download has ended";
    EXPECT_EQ(dialogs.messageBoxes().size(), boxes + 1) << "and without a question";
  }
}

// The worker is held at the format command, as a panel that takes long would hold it, while the
// test moves the timers by hand and reads the counter on the button.
TEST_F(DownloadDialogTest, TheFormatCountsOnItsButtonAndEndsWithFormatFlash) {
  // 64 * 1024 KiB are 64 MB, the free space that the success message below shows as 64.00 MB.
  panel.Config().freeKiB = 64 * 1024;
  test::Gate gate;
  panel.onFrame = [&](uint8_t command, int) {
    if (command == kCmdFormatFlash) gate.Arrive();
  };
  auto d = Open();
  ASSERT_TRUE(d->Click(kIdFormat));
  // Stop is disabled here too, unlike in a download: the dialog offers no way to break off a
  // format.
  for (int id : {kIdDownload, kIdStop, kIdCloseDownload, kIdFormat}) EXPECT_FALSE(d->IsItemEnabled(id)) << id;
  gate.WaitReached();
  timers.Advance(kEventIntervalMs);  // the event timer takes what the worker posted so far
  EXPECT_EQ(d->ItemText(kIdFormat), "正在格式化(1)");
  // Each 700 ms add one: from 1 to 2 here, and the 1400 ms below add two more, up to 4.
  timers.Advance(700);
  EXPECT_EQ(d->ItemText(kIdFormat), "正在格式化(2)");
  timers.Advance(1400);
  EXPECT_EQ(d->ItemText(kIdFormat), "正在格式化(4)");
  for (int id : {kIdDownload, kIdStop, kIdCloseDownload, kIdFormat}) EXPECT_FALSE(d->IsItemEnabled(id)) << id;
  gate.Open();
  Finish(*d);
  EXPECT_EQ(d->ItemText(kIdFormat), "格式化Flash");
  // The counter must end with the format, or it would go on writing numbers over the button's
  // text.
  EXPECT_FALSE(timers.IsSet(d.get(), kFormatCounterTimer));
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "格式化flash成功！请下载工程！\r\n\r\n剩余空间：64.00 MB");
  EXPECT_EQ(dialogs.messageBoxes()[0].caption, "Kestrun");
  const std::vector<std::string> lines = d->LogLines();
  EXPECT_TRUE(Contains(lines, Line("正在连接HMI，请稍后...")));
  EXPECT_TRUE(Contains(lines, Line("连接成功！")));
  ExpectIdle(*d);
  EXPECT_TRUE(usb.RunState().Stopped());
}

// A format does not keep the dialog open as a download does. When the dialog is gone, the host
// takes over the events with a timer of its own, shows the result and stops that timer, so the
// next dialog finds the queue empty.
TEST_F(DownloadDialogTest, ClosingWhileThePanelFormatsLosesOnlyTheProgress) {
  test::Gate gate;
  panel.onFrame = [&](uint8_t command, int) {
    if (command == kCmdFormatFlash) gate.Arrive();
  };
  auto d = Open();
  d->show();
  ASSERT_TRUE(d->Click(kIdFormat));
  gate.WaitReached();
  // The answer to the question about the running format. After No the worker goes on without a
  // dialog.
  dialogs.QueueButton(DialogButton::No);
  d->close();  // no download is busy: the dialog ends, and the running format is asked about
  EXPECT_TRUE(d->isHidden());
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  // Only destroying the dialog, not hiding it, is followed by the check that the host has no owner
  // any more.
  d.reset();
  EXPECT_FALSE(usb.OwnerPresent());
  EXPECT_TRUE(timers.IsSet(&usb, UsbHost::kOrphanTimer)) << "the host takes the events now";

  gate.Open();
  usb.Workers().Join();
  // One tick is enough, because the worker was joined first and everything it posted is already
  // waiting.
  timers.Advance(UsbHost::kOrphanIntervalMs);
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[1].text, "格式化flash失败！请稍后重试！\r\n\nr\nfailed pointer pDownload.");
  EXPECT_FALSE(timers.IsSet(&usb, UsbHost::kOrphanTimer));
  EXPECT_EQ(usb.Events().Size(), 0u);
  EXPECT_FALSE(panel.IsOpen());

  // The next dialog starts clean and downloads.
  auto again = Open();
  // Only the opening line, so nothing of the format reached the new dialog.
  EXPECT_EQ(again->LogLines().size(), 1u);
  ASSERT_TRUE(again->Click(kIdDownload));
  Finish(*again);
  EXPECT_TRUE(Contains(again->LogLines(), Line("下载完毕，正在重启触摸屏...")));
}

// Both openings of the batch publish use the same secret store, so the second shows what the first
// one kept when it was closed.
TEST_F(DownloadDialogTest, ItsButtonsOpenTheBatchPublishAndTheFlashDiskExport) {
  auto d = Open();
  // Set up before the first opening and kept until the last, so that the password does not depend
  // on whether this machine has a secret service.
  test::FakeSecretStore secrets;
  bool opened = false;
  // Has to be queued before the click, which returns only when the opened dialog has ended. Each
  // queued action serves one opening, so the second opening below needs its own.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* publish = dynamic_cast<BatchPublishDialog*>(window);
    ASSERT_NE(publish, nullptr);
    EXPECT_EQ(publish->ResourceId(), 662);
    // A failed ASSERT in here leaves only this function, not the test, so the flag tells the code
    // outside that the right dialog was reached.
    opened = true;
    publish->SetItemText(kIdBatchPassword, "line 3");
    publish->close();
  });
  ASSERT_TRUE(d->Click(kIdBatchPublish));
  EXPECT_TRUE(opened);
  // Opened again, it shows the login password it keeps in the secret store.
  std::string shown;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* publish = dynamic_cast<BatchPublishDialog*>(window);
    ASSERT_NE(publish, nullptr);
    // Copied out while the dialog still exists, since the comparison comes after it has closed.
    shown = publish->ItemText(kIdBatchPassword);
    publish->close();
  });
  ASSERT_TRUE(d->Click(kIdBatchPublish));
  EXPECT_EQ(shown, "line 3");

  ASSERT_TRUE(d->Click(kIdMakeFlashDisk));  // this program folder holds no converter
  // Exactly one box in the whole test: opening and closing the batch publish twice brought none,
  // so this one comes from the flash disk button.
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "文件丢失，请重新安装软件！\r\n模块名：Pentrow.so");
}

}  // namespace
}  // namespace kv::transfer
