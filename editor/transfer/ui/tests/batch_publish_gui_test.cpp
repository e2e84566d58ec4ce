// The batch publish dialog on real widgets: its controls, its settings across openings,
// the save dialog of each option, the checks in their order with the focus, a run with
// its counter and the close requests it ignores, and the program it leaves.
#include "transfer/ui/batch_publish.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "common/batch_package.h"
#include "common/gbk.h"
#include "platform/recording_dialog_service.h"
#include "platform/settings.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

// Drives the batch publish dialog on real Qt widgets with everything around it replaced: message
// and file boxes are recorded and answered from a queue, timers move by hand, secrets go to a fake
// store, and the program and work folders are temporary. A test queues the answers it needs before
// the click that asks for them, then compares the recorded boxes, the controls and the files.
// PressKey sends a key straight to a widget, without needing the window to be active.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

class BatchPublishTest : public ::testing::Test {
 protected:
  BatchPublishTest() {
    program.CopyBuilt("Lumbervex");
    test::WriteCompiledArchive(work / kCompiledArchiveName, {{"compile/sheetpara.dat", std::string(90, 's')}});
    project.workFolder = work.path().string();
    project.modelIndex = 12;
    project.screenCount = 5;
  }
  std::unique_ptr<BatchPublishDialog> Open() {
    auto d = std::make_unique<BatchPublishDialog>(project);
    EXPECT_TRUE(d->Create());
    return d;
  }
  // Publishes to `path` and waits for the run's end.
  void Publish(BatchPublishDialog& d, const std::string& path) {
    dialogs.QueueFiles({path});
    ASSERT_TRUE(d.Click(kIdBatchPublishButton));
    // The worker's end is taken by calling TakeEvents directly, because the manual timers do not
    // fire by themselves.
    d.WaitForWorker();
    d.TakeEvents();
  }

  ui::ManualTimerService timers;
  RecordingDialogService dialogs;
  test::FakeSecretStore secrets;
  test::ProgramFolder program;
  kv::test::TempDir work{"kv_xferui_work"};
  kv::test::TempDir out{"kv_xferui_out"};
  TransferProject project;
};

TEST_F(BatchPublishTest, OpensWithItsControlsAndKeepsItsSettingsWithThePasswordInTheSecretStore) {
  // Puts a password in plain text into the settings file, which the dialog must read and which
  // must be gone from the file by the end of the test.
  kv::test::WriteFile(SettingsPath(), "[lumbervex]\r\npassword=old secret\r\n");
  auto d = Open();
  EXPECT_EQ(d->ItemText(kIdBatchPassword), "old secret") << "a plain value of an older editor is still read";
  d->SetItemText(kIdBatchPassword, "");
  EXPECT_EQ(d->ResourceId(), 662);
  EXPECT_EQ(d->Caption(), "项目发布 —— 制作批量下载工具V1.0");
  struct Control {
    int id;
    const char* type;
    const char* text;
  } controls[] = {
      {kIdBatchTitle, "QLineEdit", ""},
      {kIdBatchVersion, "QLineEdit", ""},
      {kIdBatchLogin, "QCheckBox", "登录密码"},
      {kIdBatchPassword, "QLineEdit", ""},
      {kIdBatchUsb, "QCheckBox", "是否将USB驱动打包发布 (适合新电脑未装QVHMI组态软件)"},
      {kIdBatchPublishButton, "QPushButton", "立即发布程序"},
      {kIdBatchClose, "QPushButton", "关闭窗口"},
  };
  for (const Control& c : controls) {
    if (c.id == kIdBatchPassword) continue;  // read above
    QWidget* w = d->Item(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_STREQ(w->metaObject()->className(), c.type) << c.id;
    EXPECT_EQ(d->ItemText(c.id), c.text) << c.id;
  }
  EXPECT_EQ(d->ItemAs<QLineEdit>(kIdBatchPassword)->echoMode(), QLineEdit::Password);

  // The four ways to close differ in whether they save: the button and the close box do, Escape
  // and Enter do not.
  struct Closing {
    const char* name;
    void (*close)(BatchPublishDialog&);
    bool saves;
  } closings[] = {
      {"the close button", [](BatchPublishDialog& b) { EXPECT_TRUE(b.Click(kIdBatchClose)); }, true},
      {"the close box", [](BatchPublishDialog& b) { b.close(); }, true},
      {"Escape", [](BatchPublishDialog& b) { PressKey(b.Item(kIdBatchTitle), Qt::Key_Escape); }, false},
      {"Enter", [](BatchPublishDialog& b) { PressKey(b.Item(kIdBatchTitle), Qt::Key_Return); }, false},
  };
  int round = 0;
  for (const Closing& c : closings) {
    SCOPED_TRACE(c.name);
    auto first = Open();
    first->show();
    const std::string title = "三号线 " + std::to_string(++round);
    // Read before the edits, as what a closing without saving has to leave in place: in rounds 3
    // and 4 that is the title and password of round 2.
    const BatchSettings before = ReadBatchSettings(SettingsPath(), secrets);
    first->SetItemText(kIdBatchTitle, title);
    first->SetItemText(kIdBatchVersion, "V2." + std::to_string(round));
    const std::string password = "pw " + std::to_string(round);
    first->SetItemText(kIdBatchPassword, password);
    // Login and USB take opposite values and swap each round, so the two saving rounds store both
    // states of each: 1 and 0, then 0 and 1.
    first->CheckItem(kIdBatchLogin, round % 2);
    first->CheckItem(kIdBatchUsb, 1 - round % 2);
    c.close(*first);
    EXPECT_TRUE(first->isHidden());
    auto again = Open();
    EXPECT_EQ(again->ItemText(kIdBatchTitle), c.saves ? title : before.title);
    EXPECT_EQ(again->ItemText(kIdBatchPassword), c.saves ? password : before.password);
    if (c.saves) {
      EXPECT_EQ(again->ItemText(kIdBatchVersion), "V2." + std::to_string(round));
      EXPECT_EQ(again->ItemCheck(kIdBatchLogin), round % 2);
      EXPECT_EQ(again->ItemCheck(kIdBatchUsb), 1 - round % 2);
    }
  }
  // Neither the key, nor a password typed in a round, nor the old plain value may be left in the
  // file.
  const std::string settings = kv::test::ReadFile(SettingsPath());
  EXPECT_EQ(settings.find("password"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("pw"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("secret"), std::string::npos) << settings;
  // Two rounds have saved a password, yet one secret exists, so a later save replaces the earlier
  // one.
  EXPECT_EQ(secrets.secrets.size(), 1u);
  EXPECT_TRUE(dialogs.messageBoxes().empty());
}

// A machine without a secret service: the dialog says once that the password is not
// remembered, and the next opening shows it empty.
TEST_F(BatchPublishTest, WithoutASecretServiceThePasswordIsNotRememberedAndThatIsSaidOnce) {
  // Makes the fake store fail with this text, which the dialog's message has to quote in its
  // brackets.
  secrets.unavailable = "Cannot autolaunch D-Bus without X11 $DISPLAY";
  // Each round opens a new dialog and tries to save again, so a single message at the end shows
  // that the notice is given once across dialogs and not once per dialog.
  for (int round = 0; round < 2; ++round) {
    auto d = Open();
    d->show();
    EXPECT_EQ(d->ItemText(kIdBatchPassword), "");
    d->SetItemText(kIdBatchTitle, "线");
    d->SetItemText(kIdBatchPassword, "pw");
    EXPECT_TRUE(d->Click(kIdBatchClose));
    EXPECT_TRUE(d->isHidden()) << "the dialog closes all the same";
  }
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text,
            "登录密码不会被记住：没有可用的密钥服务（Cannot autolaunch D-Bus without X11 $DISPLAY）。");
  auto again = Open();
  // The title is still saved, so a failing secret store costs the password and not the other
  // settings.
  EXPECT_EQ(again->ItemText(kIdBatchTitle), "线");
  EXPECT_EQ(again->ItemText(kIdBatchPassword), "");
  // The password must not fall back to the settings file in plain text when the store is
  // unavailable.
  EXPECT_EQ(kv::test::ReadFile(SettingsPath()).find("pw"), std::string::npos);
}

TEST_F(BatchPublishTest, TheSaveDialogOfEachOptionAndACancelledChoice) {
  struct Case {
    const char* name;
    int usb;
    const char* extension;
    const char* filter;
  } cases[] = {
      {"one program", 0, "", "批量下载程序(*)|*||"},
      {"with the USB folder", 1, ".zip", "批量下载程序(*.zip)|*.zip||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Open();
    d->CheckItem(kIdBatchUsb, c.usb);
    // Queued before the click, because the save dialog is answered while Click is still running.
    dialogs.QueueCancel();
    // The recorder keeps the requests of earlier cases too, so the count is compared with the one
    // before the click.
    const size_t asked = dialogs.fileDialogs().size();
    ASSERT_TRUE(d->Click(kIdBatchPublishButton));
    ASSERT_EQ(dialogs.fileDialogs().size(), asked + 1);
    const FileDialogRequest& r = dialogs.fileDialogs().back().request;
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.defaultExtension, c.extension);
    EXPECT_EQ(r.filter, c.filter);
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(dialogs.messageBoxes().empty()) << "a cancelled choice is silent";
    // After a cancel the button is usable with its first caption, not the one that a finished run
    // leaves.
    EXPECT_TRUE(d->IsItemEnabled(kIdBatchPublishButton));
    EXPECT_FALSE(d->Running());
    EXPECT_EQ(d->ItemText(kIdBatchPublishButton), "立即发布程序");
  }
}

// Each case sets up a later failure as well where it can: the first also lacks the archive and
// must complain about the title, the second also lacks a password and must complain about the
// archive. That fixes the order of the checks and not just their texts.
TEST_F(BatchPublishTest, TheChecksInTheirOrderWriteNothing) {
  struct Case {
    const char* name;
    const char* title;
    bool archive;
    bool login;
    std::string password;
    const char* message;
    int focus;  // 0: not checked
  } cases[] = {
      {"empty title, before the archive", "", false, true, "", "请输入软件的标题！", 0},
      {"no archive", "线", false, true, "", "工程文件不存在，请重新编译工程！", 0},
      {"empty login password", "线", true, true, "", "请输入登录密码！", 0},
      {"17 bytes", "线", true, true, std::string(17, 'p'), "密码长度最大为 16 字符！", kIdBatchPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up anew in each case, since an earlier case may have removed the archive.
    if (!c.archive) std::filesystem::remove(work / kCompiledArchiveName);
    else test::WriteCompiledArchive(work / kCompiledArchiveName, {{"compile/a.dat", "a"}});
    auto d = Open();
    d->show();
    d->SetItemText(kIdBatchTitle, c.title);
    d->CheckItem(kIdBatchLogin, c.login ? 1 : 0);
    d->SetItemText(kIdBatchPassword, c.password);
    // The focus starts on the title, so finding it on the password afterwards proves that the
    // check moved it.
    d->FocusItem(kIdBatchTitle);
    const size_t boxes = dialogs.messageBoxes().size();
    // A path is ready in case a check lets the run through; the folder would then not be empty at
    // the end of the case.
    dialogs.QueueFiles({out / "x"});
    ASSERT_TRUE(d->Click(kIdBatchPublishButton));
    ASSERT_EQ(dialogs.messageBoxes().size(), boxes + 1);
    EXPECT_EQ(dialogs.messageBoxes().back().text, c.message);
    EXPECT_EQ(dialogs.messageBoxes().back().caption, "Kestrun");
    if (c.focus) {
      EXPECT_EQ(d->FocusedItem(), c.focus);
    }
    EXPECT_FALSE(d->Running());
    EXPECT_TRUE(d->IsItemEnabled(kIdBatchPublishButton));
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
  }
}

TEST_F(BatchPublishTest, ARunCountsIgnoresCloseRequestsAndLeavesTheProgram) {
  // Declared before the dialog and so destroyed after it, because the generator below holds it by
  // reference on the worker's side.
  test::Gate gate;
  auto d = Open();
  d->show();
  // Wraps the real generator, so the worker waits at the gate but still writes a true program once
  // the gate opens.
  d->SetGenerator([&gate](const BatchJob& job) {
    gate.Arrive();
    return GenerateBatchProgram(job);
  });
  d->SetItemText(kIdBatchTitle, "三号线");
  d->CheckItem(kIdBatchLogin, 1);
  // Sixteen bytes is the longest password accepted; the test of the checks has 17 refused.
  d->SetItemText(kIdBatchPassword, std::string(16, 'k'));
  dialogs.QueueFiles({out / "line3"});
  ASSERT_TRUE(d->Click(kIdBatchPublishButton));
  // Returns once the worker is inside the generator, so the checks below see a run in progress
  // whatever the thread timing.
  gate.WaitReached();
  EXPECT_TRUE(d->Running());
  EXPECT_FALSE(d->IsItemEnabled(kIdBatchPublishButton));
  timers.Advance(1000);
  EXPECT_EQ(d->ItemText(kIdBatchPublishButton), "请稍后,正在生成 0");
  // With the first second this makes three, and the caption shows 2: the count starts at 0 on the
  // first tick.
  timers.Advance(2000);
  EXPECT_EQ(d->ItemText(kIdBatchPublishButton), "请稍后,正在生成 2");
  // Every close request waits for the run.
  d->close();
  EXPECT_TRUE(d->Click(kIdBatchClose));
  PressKey(d->Item(kIdBatchTitle), Qt::Key_Escape);
  PressKey(d->Item(kIdBatchTitle), Qt::Key_Return);
  EXPECT_TRUE(d->isVisible());
  // The close requests must not save either, as saving belongs to a closing that really happens.
  EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "nothing saved yet";

  gate.Open();
  d->WaitForWorker();
  // The dialog learns of the end through its poll timer, so the worker is waited for first and the
  // timer is then moved by one interval.
  timers.Advance(kBatchPollIntervalMs);
  EXPECT_FALSE(d->Running());
  EXPECT_EQ(d->ItemText(kIdBatchPublishButton), "生成");
  EXPECT_TRUE(d->IsItemEnabled(kIdBatchPublishButton));
  EXPECT_FALSE(timers.IsSet(d.get(), kBatchCounterTimer));
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "生成批量下载器 —— 操作成功！");
  EXPECT_EQ(dialogs.messageBoxes()[0].caption, "Kestrun");
  // The mask leaves the icon bits alone, so the choice of buttons does not matter here.
  EXPECT_EQ(dialogs.messageBoxes()[0].flags & mb::kIconMask, mb::kIconQuestion);

  PackageBlock read;
  // Reads the written file back through the package reader, which proves the stored values and not
  // just that a file appeared.
  ASSERT_EQ(read.MapPackageFile(out / "line3"), 1);
  EXPECT_EQ(read.Model(), 12);
  EXPECT_EQ(read.ScreenCount(), 5);
  // The title is stored in GBK, so the UTF-8 text is converted before the comparison.
  EXPECT_EQ(std::string(read.Title().begin(), read.Title().end()), gbk::FromUtf8("三号线"));
  EXPECT_TRUE(read.CheckLoginPassword(std::string(16, 'k')));
  // The result is a program to be run, so the executable bit has to be set.
  EXPECT_EQ(::access((out / "line3").c_str(), X_OK), 0);

  d->close();
  EXPECT_TRUE(d->isHidden()) << "closes once the run has ended";
}

TEST_F(BatchPublishTest, AFailedRunSaysSoAndTheDialogStaysUsable) {
  auto d = Open();
  d->SetItemText(kIdBatchTitle, "线");
  // The parent folder does not exist, so the checks before the run pass and the failure comes from
  // the run itself.
  Publish(*d, out / "no/such/folder/line3");
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "生成批量下载器 —— 操作失败！");
  EXPECT_EQ(d->ItemText(kIdBatchPublishButton), "生成");
  EXPECT_TRUE(d->IsItemEnabled(kIdBatchPublishButton));

  // Uses the same dialog again, which shows that the failed run left no state that blocks the next
  // one.
  Publish(*d, out / "line3");
  ASSERT_EQ(dialogs.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.messageBoxes()[1].text, "生成批量下载器 —— 操作成功！");
}

}  // namespace
}  // namespace kv::transfer
