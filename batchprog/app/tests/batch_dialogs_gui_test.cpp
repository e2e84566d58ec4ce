// The dialogs of the batch download program on real widgets, with the emulated panel in
// process: the main dialog's controls and caption, the start without a package or with a
// damaged one, the login, the keys, a download and a format through the buttons, closing
// while the worker runs, the about box.
#include "batchprog/batch_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "batchprog/batch_texts.h"
#include "batchprog/download/tests/batch_test_files.h"
#include "common/file_io.h"
#include "common/gbk.h"
#include "emulated_panel.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "tests/support/test_files.h"
#include "transfer/frame.h"

namespace kv::batch {
namespace {

namespace tr = kv::transfer;
using test::Bytes;
using test::Entry;

// sendEvent delivers synchronously, so the dialog has handled both events when this returns and a
// test can check the effect on its next line. Because nothing is queued, the two events can live
// on the stack.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// Titles and login passwords go into a package as GBK bytes, while the literals in these tests are
// UTF-8. Captions read back from a dialog are compared as UTF-8 again.
std::string Gbk(const char* utf8) { return gbk::FromUtf8(utf8); }

// Each test fills the package with Package(), builds a dialog with Make() and then drives it
// either directly after Create() or from an action queued for its modal loop. The dialog is a
// local of the test, so it is gone before the panel, clock and package it was given.
class BatchDialogTest : public ::testing::Test {
 protected:
  BatchOptions Options() {
    BatchOptions o;
    // The same password is the default in Package(), so archives open unless a test passes another
    // one there.
    o.password = test::kTestPassword;
    // A fixed time makes the log stamps predictable: every stamped line in these tests starts with
    // 14:05:09.
    o.localTime = [] { return test::Sunday(); };
    return o;
  }

  // Starts from a reset block, so a test may call it again for every case of a loop. Without a
  // loginPassword no login is set and the main dialog opens at once. The password argument only
  // changes how the archive is made, not what the dialog tries.
  void Package(const std::vector<Entry>& entries, const std::string& titleGbk = Gbk("批量测试工程"),
               const char* loginPassword = nullptr, const std::string& password = test::kTestPassword) {
    package.Reset();
    package.SetModelAndScreens(7, 2);
    const std::vector<uint8_t> archive = test::Archive(entries, password);
    package.SetArchive(archive.data(), uint32_t(archive.size()));
    package.SetTitle(reinterpret_cast<const uint8_t*>(titleGbk.data()), uint32_t(titleGbk.size()));
    if (loginPassword) package.SetLoginPassword(1, loginPassword);
  }

  // Every dialog of a test shares the one emulated panel, so its frame counts and stored files
  // carry over from run to run until panel.Reset().
  std::unique_ptr<BatchDownloadDialog> Make() {
    return std::make_unique<BatchDownloadDialog>(package, panel, clock, Options());
  }

  // Lets the worker end and shows what it posted.
  static void Finish(BatchDownloadDialog& d) {
    // The wait has to come first: the worker posts its last events, which give the buttons back,
    // just as it ends. Taking events earlier could miss them and leave the dialog looking busy.
    d.WaitForWorker();
    d.TakeEvents();
  }

  // The state after a run, not that of a new dialog: a dialog just created has all three buttons
  // enabled, while after a run the close button stays disabled until the next download.
  static void ExpectIdle(const BatchDownloadDialog& d) {
    EXPECT_TRUE(d.IsItemEnabled(kIdFormat));
    EXPECT_TRUE(d.IsItemEnabled(kIdStart));
    EXPECT_FALSE(d.IsItemEnabled(kIdClose));
  }

  // Declared before the panel because the panel's initializer uses it; members are built in this
  // order and destroyed in reverse.
  tr::test::ManualClock clock;
  tr::test::EmulatedPanel panel{clock};
  PackageBlock package;
  RecordingDialogService dialogs;
};

TEST_F(BatchDialogTest, TheMainDialogOpensWithItsControlsAndThePackageTitle) {
  Package({{"compile/sheetpara.dat", Bytes(40, 1)}});
  auto d = Make();
  ASSERT_TRUE(d->Create());
  EXPECT_EQ(d->ResourceId(), 102);
  EXPECT_EQ(d->Caption(), "批量测试工程");
  struct Case {
    int id;
    const char* type;
    const char* text;
  } cases[] = {
      {kIdLog, "QListWidget", ""},           {kIdFormat, "QPushButton", "格式化HMI"},
      {kIdStart, "QPushButton", "开始下载"}, {kIdClose, "QPushButton", "关闭"},
      {kIdOverallBar, "QProgressBar", ""},   {kIdEntryBar, "QProgressBar", ""},
      {kIdEntryLabel, "QLabel", "100%"},     {kIdOverallLabel, "QLabel", "100%"},
  };
  for (const Case& c : cases) {
    QWidget* w = d->Item(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_STREQ(w->metaObject()->className(), c.type) << c.id;
    // An empty text in the table means that the control's text is not checked, as for the list and
    // the bars.
    if (*c.text) {
      EXPECT_EQ(d->ItemText(c.id), c.text) << c.id;
    }
    EXPECT_TRUE(w->isEnabled()) << c.id;
  }
  EXPECT_FALSE(d->windowIcon().isNull());
  EXPECT_TRUE(dialogs.messageBoxes().empty());
  // Closed is already the ending of a dialog that opened normally, before anyone closes it.
  EXPECT_EQ(d->Ending(), BatchEnding::Closed);
}

TEST_F(BatchDialogTest, WithoutAPackageTheBannerAndTheMessageEndTheProgram) {
  // The package is empty, and the test program's own file holds none either.
  auto d = Make();
  // No modal action is queued, so the call can only return because the dialog ends itself.
  EXPECT_EQ(d->DoModal(), ui::kIdCancel);
  EXPECT_EQ(d->Ending(), BatchEnding::NoPackage);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, text::kNoPackage);
  // The mask leaves just the icon bits, so the choice of buttons in the flags does not matter.
  EXPECT_EQ(dialogs.messageBoxes()[0].flags & mb::kIconMask, mb::kIconExclamation);
  // The banner is added without a time stamp; the three lines after it are empty texts, of which
  // only the stamp and its two spaces remain.
  EXPECT_EQ(d->LogLines(), (std::vector<std::string>{text::kBanner, "14:05:09  ", "14:05:09  ", "14:05:09  "}));
}

TEST_F(BatchDialogTest, DamagedPackagesAreNoPackagesAndAnOuterPackageIsRead) {
  kv::test::TempDir dir("kv_batch");
  // A program image and a package of several 4 KiB blocks that do not compress.
  std::mt19937 random(7);
  // Random bytes hardly compress, so the archive stays about as large as the noise and the package
  // spans several blocks. The fixed seed gives the same bytes in every run.
  std::vector<uint8_t> image(5000), noise(12000);
  for (auto& b : image) b = uint8_t(random());
  for (auto& b : noise) b = uint8_t(random());
  // Appends a package with the given title to any program bytes and returns the whole resulting
  // file. Each call overwrites the same path, so the bytes are read back before the next one.
  auto write = [&](const std::vector<uint8_t>& program, const char* title) {
    PackageBlock p;
    p.SetProgramImage(program.data(), uint32_t(program.size()));
    p.SetModelAndScreens(7, 2);
    const std::vector<uint8_t> archive = test::Archive({{"compile/noise.dat", noise}});
    p.SetArchive(archive.data(), uint32_t(archive.size()));
    const std::string t = Gbk(title);
    p.SetTitle(reinterpret_cast<const uint8_t*>(t.data()), uint32_t(t.size()));
    p.SetLoginPassword(0, nullptr);
    const std::string path = dir / "packaged";
    EXPECT_TRUE(p.Write(path));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
  };
  const std::vector<uint8_t> packaged = write(image, "内层");
  // More than 12288 bytes guarantees at least the cuts at 4096, 8192 and 12288. The first falls
  // inside the 5000-byte program image, the other two inside the package.
  ASSERT_GT(packaged.size(), 3 * 4096u);

  struct Case {
    std::string name;
    std::vector<uint8_t> file;
    const char* caption;  // null: no package
  };
  std::vector<Case> cases;
  // The bound is strict, so the complete file never lands among the damaged cases.
  for (size_t cut = 4096; cut < packaged.size(); cut += 4096)
    cases.push_back({"cut at " + std::to_string(cut), {packaged.begin(), packaged.begin() + long(cut)}, nullptr});
  std::vector<uint8_t> changed = packaged;
  // Byte 5000 + 3000 = 8000 of the file, well inside the package. Flipping one bit with XOR is
  // certain to change the byte, whatever it was.
  changed[image.size() + 3000] ^= 0x10;
  cases.push_back({"a changed byte", changed, nullptr});
  std::vector<uint8_t> twice = packaged;
  // Copies only the part behind the program image, giving image, package, package. This must be
  // refused, unlike the next case, where the first package belongs to the program image of the
  // second.
  twice.insert(twice.end(), packaged.begin() + long(image.size()), packaged.end());
  cases.push_back({"the package appended twice", twice, nullptr});
  cases.push_back({"a package appended to a packaged program", write(packaged, "外层"), "外层"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "program";
    kv::test::WriteFile(path, c.file.data(), c.file.size());
    package.Reset();
    package.MapPackageFile(path);
    // Recorded message boxes add up over the whole test, so each case compares with the count
    // before its dialog.
    const size_t boxes = dialogs.messageBoxes().size();
    auto d = Make();
    ASSERT_TRUE(d->Create());
    if (c.caption) {
      EXPECT_EQ(d->Ending(), BatchEnding::Closed);
      EXPECT_EQ(d->Caption(), c.caption);
      EXPECT_EQ(dialogs.messageBoxes().size(), boxes);
    } else {
      // Create() still succeeds without a package; the refusal shows in the ending and the message
      // box.
      EXPECT_EQ(d->Ending(), BatchEnding::NoPackage);
      ASSERT_EQ(dialogs.messageBoxes().size(), boxes + 1);
      EXPECT_EQ(dialogs.messageBoxes().back().text, text::kNoPackage);
    }
  }
}

TEST_F(BatchDialogTest, TheLoginTakesThePasswordAndEndsTheProgramOtherwise) {
  struct Case {
    const char* name;
    const char* stored;  // UTF-8; stored as GBK
    std::function<void(LoginDialog&)> act;
    bool opens;
    const char* message;  // null: none
  } cases[] = {
      {"the right password", "secret",
       [](LoginDialog& l) {
         l.SetItemText(kIdPassword, "secret");
         l.Click(kIdLogin);
       },
       true, nullptr},
      {"three wrong ones are silent", "secret",
       [](LoginDialog& l) {
         // Three wrong entries leave the login open without a message; the right password is still
         // accepted afterwards.
         for (int i = 0; i < 3; ++i) {
           l.SetItemText(kIdPassword, "guess");
           l.Click(kIdLogin);
           EXPECT_TRUE(l.InModalLoop());
         }
         EXPECT_EQ(l.WrongEntries(), 3);
         l.SetItemText(kIdPassword, "secret");
         l.Click(kIdLogin);
       },
       true, nullptr},
      {"the fourth wrong one ends it", "secret",
       [](LoginDialog& l) {
         // The fourth wrong entry closes the login, and the count of 4 appears in the message
         // text.
         for (int i = 0; i < 4; ++i) {
           l.SetItemText(kIdPassword, "guess");
           l.Click(kIdLogin);
         }
       },
       false, "密码已输错4次，程序将退出！"},
      {"Enter and Escape do nothing", "secret",
       [](LoginDialog& l) {
         // The right password is in place before the keys are sent, so if Enter acted as the login
         // button the loop would end and the check below would fail.
         l.SetItemText(kIdPassword, "secret");
         PressKey(l.Item(kIdPassword), Qt::Key_Return);
         PressKey(l.Item(kIdPassword), Qt::Key_Escape);
         EXPECT_TRUE(l.InModalLoop());
         EXPECT_EQ(l.WrongEntries(), 0);
         l.Click(kIdLogin);
       },
       true, nullptr},
      {"button 1010 cancels", "secret", [](LoginDialog& l) { l.Click(kIdLoginClose); }, false, nullptr},
      {"the close box cancels", "secret", [](LoginDialog& l) { l.close(); }, false, nullptr},
      {"sixteen bytes", "abcdefghijklmnop",
       [](LoginDialog& l) {
         l.SetItemText(kIdPassword, "abcdefghijklmnop");
         l.Click(kIdLogin);
       },
       true, nullptr},
      {"the edit holds no more than sixteen", "abcdefghijklmnop",
       [](LoginDialog& l) {
         // Seventeen characters: the edit drops the final q, and what remains equals the stored
         // password. Were all seventeen compared, the login would be refused.
         l.SetItemText(kIdPassword, "abcdefghijklmnopq");
         l.Click(kIdLogin);
       },
       true, nullptr},
      {"a Chinese password", "密码测试",
       [](LoginDialog& l) {
         // These four characters take 12 bytes in UTF-8 but 8 in GBK, so the entry matches only if
         // it is compared in the stored encoding.
         l.SetItemText(kIdPassword, "密码测试");
         l.Click(kIdLogin);
       },
       true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary GBK string lives until the end of this full expression, so its c_str() stays
    // valid throughout the call.
    Package({{"compile/sheetpara.dat", Bytes(40, 1)}}, Gbk("批量测试工程"), Gbk(c.stored).c_str());
    const size_t boxes = dialogs.messageBoxes().size();
    auto d = Make();
    // Runs inside DoModal() below, in the login's loop, which comes first. The captured references
    // are therefore still alive.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* login = dynamic_cast<LoginDialog*>(window);
      ASSERT_NE(login, nullptr);
      EXPECT_EQ(login->ResourceId(), 129);
      EXPECT_EQ(login->Caption(), text::kLoginCaption);
      EXPECT_EQ(login->ItemAs<QLineEdit>(kIdPassword)->echoMode(), QLineEdit::Password);
      c.act(*login);
    });
    // The main dialog gets a modal loop only after an accepted login. Queued for a refused one,
    // this action would stay pending and fail the count check below.
    if (c.opens) {
      ui::QueueModalActionForTesting([&](QWidget* window) {
        EXPECT_EQ(window, d.get());
        EXPECT_EQ(d->Caption(), "批量测试工程");
        d->close();
      });
    }
    EXPECT_EQ(d->DoModal(), ui::kIdCancel);
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
    // DoModal() returns kIdCancel either way, so only the ending tells a refused login from a
    // closed main dialog.
    EXPECT_EQ(d->Ending(), c.opens ? BatchEnding::Closed : BatchEnding::LoginRefused);
    if (c.message) {
      ASSERT_EQ(dialogs.messageBoxes().size(), boxes + 1);
      EXPECT_EQ(dialogs.messageBoxes().back().text, c.message);
    } else {
      EXPECT_EQ(dialogs.messageBoxes().size(), boxes);
    }
  }
}

TEST_F(BatchDialogTest, EnterStartsADownloadOnlyWhileTheButtonIsEnabledAndEscapeIsSwallowed) {
  Package({{"compile/sheetpara.dat", Bytes(40, 1)}});
  auto d = Make();
  ui::QueueModalActionForTesting([&](QWidget*) {
    QWidget* list = d->Item(kIdLog);
    PressKey(list, Qt::Key_Escape);
    EXPECT_TRUE(d->InModalLoop());
    PressKey(list, Qt::Key_Return);
    EXPECT_FALSE(d->IsItemEnabled(kIdStart));
    PressKey(list, Qt::Key_Return);  // the button is disabled: nothing happens
    Finish(*d);
    // Return was pressed twice but the panel saw one connect frame, so the second press started
    // nothing.
    EXPECT_EQ(panel.Count(tr::kCmdConnect), 1);
    ExpectIdle(*d);
    // With the focus on the format button, Enter still starts a download: the connect count rises
    // to 2 while no format command is sent.
    PressKey(d->Item(kIdFormat), Qt::Key_Return);  // Enter is button 1003 wherever the focus is
    Finish(*d);
    EXPECT_EQ(panel.Count(tr::kCmdConnect), 2);
    EXPECT_EQ(panel.Count(tr::kCmdFormatFlash), 0);
    EXPECT_TRUE(d->InModalLoop());
    d->close();
  });
  EXPECT_EQ(d->DoModal(), ui::kIdCancel);
}

TEST_F(BatchDialogTest, ADownloadShowsItsLogBarsAndLabelsAndEmptiesTheLogOfTheRunBefore) {
  // Covers an empty entry, an ordinary one and the entry stamped with the time; its 200 bytes are
  // enough to hold the clock bytes 160 to 166.
  Package({{"compile/empty.dat", {}}, {"compile/two.dat", Bytes(1010, 2)}, {"compile/systempara.dat", Bytes(200, 3)}});
  auto d = Make();
  ASSERT_TRUE(d->Create());
  ASSERT_TRUE(d->Click(kIdStart));
  // The click switches the buttons before it returns, so these checks need no events from the
  // worker. Closing is possible while a download runs.
  EXPECT_FALSE(d->IsItemEnabled(kIdFormat));
  EXPECT_FALSE(d->IsItemEnabled(kIdStart));
  EXPECT_TRUE(d->IsItemEnabled(kIdClose));
  Finish(*d);
  const std::vector<std::string> lines = d->LogLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "14:05:09  正在连接HMI，请稍后...");
  EXPECT_EQ(lines[1], "14:05:09  连接成功，开始下载...");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "14:05:09  [N] 未知文件下载.compile/two.dat"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "14:05:09  已将当前时间写入系统参数文件."), lines.end());
  // rfind with position 0 tests for a prefix; the elapsed time that follows is left open.
  EXPECT_EQ(lines.back().rfind("14:05:09  下载完毕，共计耗时：", 0), 0u) << lines.back();
  EXPECT_EQ(d->ItemSel(kIdLog), int(lines.size()) - 1);
  EXPECT_EQ(d->ItemText(kIdEntryLabel), "100%");
  EXPECT_EQ(d->ItemText(kIdOverallLabel), "100%");
  EXPECT_EQ(d->ItemPos(kIdOverallBar), 100);
  // Compared with the bar's own maximum rather than 100, so the check does not depend on the bar's
  // range.
  EXPECT_EQ(d->ItemPos(kIdEntryBar), d->ItemAs<QProgressBar>(kIdEntryBar)->maximum());
  ExpectIdle(*d);

  ASSERT_TRUE(d->Click(kIdStart));
  Finish(*d);
  const std::vector<std::string> again = d->LogLines();
  ASSERT_FALSE(again.empty());
  // The connecting line is first again, which shows that the start emptied the list. The entry
  // sent as [N] before now reads [Y], since the panel kept its files between the runs.
  EXPECT_EQ(again[0], "14:05:09  正在连接HMI，请稍后...");
  EXPECT_NE(std::find(again.begin(), again.end(), "14:05:09  [Y] 未知文件下载.compile/two.dat"), again.end());
}

TEST_F(BatchDialogTest, AnArchiveOfAnotherPasswordIsReportedInAMessageBox) {
  Package({{"compile/sheetpara.dat", Bytes(40, 1)}}, Gbk("批量测试工程"), nullptr, "other-password");
  auto d = Make();
  ASSERT_TRUE(d->Create());
  ASSERT_TRUE(d->Click(kIdStart));
  Finish(*d);
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, text::kArchiveError);
  EXPECT_EQ(dialogs.messageBoxes()[0].caption, text::kArchiveErrorCaption);
  // The archive fails before any entry is sent, so the panel gets no file header.
  EXPECT_EQ(panel.Count(tr::kCmdFileHeader), 0);
  ExpectIdle(*d);
}

TEST_F(BatchDialogTest, TheFormatShowsItsBusyCaptionAndKeepsTheLog) {
  // Replaces real time for the dialog's timers: they fire only when Advance() is called, which
  // makes the busy count below exact.
  ui::ManualTimerService timers;
  Package({{"compile/sheetpara.dat", Bytes(40, 1)}});
  // 65536 KiB, shown in the result message as 64.00 MB.
  panel.Config().freeKiB = 64 * 1024;
  auto d = Make();
  ASSERT_TRUE(d->Create());
  ASSERT_TRUE(d->Click(kIdStart));
  Finish(*d);
  const size_t downloadLines = d->LogLines().size();

  test::Gate gate;
  // Called on the worker's thread. It holds the worker at the format command, so the test can look
  // at the busy state for as long as it needs.
  panel.onFrame = [&](uint8_t command, int) {
    if (command == tr::kCmdFormatFlash) gate.Arrive();
  };
  ASSERT_TRUE(d->Click(kIdFormat));
  gate.WaitReached();
  timers.Advance(kPollIntervalMs);  // the poll timer takes what the worker posted so far
  EXPECT_EQ(d->ItemText(kIdFormat), "格式化中 1");
  EXPECT_FALSE(d->IsItemEnabled(kIdFormat));
  EXPECT_FALSE(d->IsItemEnabled(kIdStart));
  // Unlike a download, a format locks the close button too.
  EXPECT_FALSE(d->IsItemEnabled(kIdClose));
  timers.Advance(1000);
  // The count rises every 500 ms, so 1000 ms take it from 1 to 3.
  EXPECT_EQ(d->ItemText(kIdFormat), "格式化中 3");
  // Must come before Finish(), which would otherwise wait for a worker still held at the gate.
  gate.Open();
  Finish(*d);
  EXPECT_EQ(d->ItemText(kIdFormat), "格式化HMI");
  EXPECT_FALSE(timers.IsSet(d.get(), kFormatTimer));
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "格式化完成！\r\n\r\n剩余空间：64.00 MB");
  EXPECT_EQ(dialogs.messageBoxes()[0].caption, text::kFormatCaption);
  const std::vector<std::string> lines = d->LogLines();
  // Exactly two lines more than after the download: a format adds to the log, where a new download
  // empties it.
  ASSERT_EQ(lines.size(), downloadLines + 2);
  EXPECT_EQ(lines[downloadLines], "14:05:09  正在连接HMI，请稍后...");
  EXPECT_EQ(lines[downloadLines + 1], "14:05:09  连接成功，正在格式化HMI...");
  ExpectIdle(*d);
}

TEST_F(BatchDialogTest, ClosingStopsTheWorkerAndWaitsForIt) {
  struct Case {
    const char* name;
    std::function<void(BatchDownloadDialog&)> close;
  } cases[] = {
      {"button 1004", [](BatchDownloadDialog& d) { EXPECT_TRUE(d.Click(kIdClose)); }},
      {"the close box", [](BatchDownloadDialog& d) { d.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame counts below are expected per case, so the second case must not inherit those of
    // the first.
    panel.Reset();
    Package({{"compile/big.dat", Bytes(5000, 1)}});
    auto d = Make();
    // Atomic because the worker's thread sets it while the test's thread polls it.
    std::atomic<bool> reached{false};
    // The panel holds the worker inside the first data frame until the stop comes.
    panel.onFrame = [&](uint8_t command, int) {
      // Connect and file header frames pass through; only file data holds the worker.
      if (command != tr::kCmdFileData) return;
      reached = true;
      while (!d->Procedures().Link().RunState().Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ui::QueueModalActionForTesting([&](QWidget*) {
      ASSERT_TRUE(d->Click(kIdStart));
      while (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      c.close(*d);
      // Closing returns only after the worker has ended. The worker can leave the panel's callback
      // only once the stop is set, so this also shows that closing requests the stop before it
      // waits.
      EXPECT_FALSE(d->Worker().Running());
    });
    EXPECT_EQ(d->DoModal(), ui::kIdCancel);
    EXPECT_EQ(d->Ending(), BatchEnding::Closed);
    // The held frame stays the only data frame: after the stop the worker sends no more of the
    // file, and the link is closed.
    EXPECT_EQ(panel.Count(tr::kCmdFileData), 1);
    EXPECT_FALSE(panel.IsOpen());
  }
}

TEST_F(BatchDialogTest, SystemMenuCommandsOpenTheAboutBox) {
  Package({{"compile/sheetpara.dat", Bytes(40, 1)}});
  auto d = Make();
  ASSERT_TRUE(d->Create());
  for (int command : {kAboutCommand, 31}) {
    SCOPED_TRACE(command);
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* about = dynamic_cast<AboutDialog*>(window);
      ASSERT_NE(about, nullptr);
      EXPECT_EQ(about->ResourceId(), 100);
      EXPECT_EQ(about->Caption(), "关于我们");
      EXPECT_FALSE(about->ItemAs<QLabel>(1011)->pixmap().isNull());
      // Ends the about box's modal loop; OnSysCommand() below returns only after that.
      EXPECT_TRUE(about->Click(ui::kIdOk));
    });
    d->OnSysCommand(command);
    // An action still pending would mean that no about box opened and that none of the checks
    // inside it ran.
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
  }
}

}  // namespace
}  // namespace kv::batch
