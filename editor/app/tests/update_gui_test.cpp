// The update check in the real main frame offscreen, against a scripted update host on
// 127.0.0.1: 软件更新 (33176) opens the settings dialog, 检查新版 checks, the offer opens the
// update dialog, 开始更新 downloads the installer, checks its SHA-256 and asks before it
// runs; the editor then closes the normal way. Also a cancelled download, the newest
// version, no address, and a start-up check that neither delays the editor nor runs
// with the setting off.
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/sha256.h"
#include "editor/frame/help_commands.h"
#include "editor/frame/main_frame.h"
#include "editor/frame/update_check.h"
#include "editor/frame/update_dialogs.h"
#include "editor_ui_support.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/shell_open.h"
#include "tests/support/input_events.h"
#include "tests/support/local_http_server.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::EditorUi;

// Runs the editor's update check, offer and download through a real main frame against scripted
// server replies. Each test builds an EditorUi; work that happens inside a modal dialog is queued
// beforehand as an action, because the call that opens the dialog does not return to the test body
// while it is open. Results are read from dialog items, the download folder, recorded message
// boxes and the frame's visibility. WaitFor ties this together: it polls a condition and processes
// Qt events between polls, so that results can reach the dialogs while a test waits.
bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    // The clock is read only after done() has failed, so the condition is tested at least once,
    // even with a limit of 0 seconds.
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The fixture's destructor body runs before its members are destroyed, and a test's own EditorUi
// is gone before that. The shell-open handler, which captures this, is therefore removed while
// opened_ still exists.
class UpdateCommands : public ::testing::Test {
 protected:
  UpdateCommands() {
    // The user's download folder, as the desktop's folder list names it.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Sends downloads below the test's own files, where the tests look for setup.sh.
    test::WriteFile(fs::path(config) / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + Downloads().string() + "\"\n");
    // Records the target and reports success, so a link command opens nothing on the desktop.
    ui::SetShellOpenHandlerForTesting([this](const std::string& target) {
      opened_.push_back(target);
      return true;
    });
  }
  ~UpdateCommands() override {
    ui::SetShellOpenHandlerForTesting({});
    SetManifestLinks({}, {});
    // The update info and the manifest links are held outside the fixture, so they are reset here;
    // otherwise one test's offer would still be set in the next.
    ChangeUpdates([](UpdateInfo& info) { info = UpdateInfo{}; });
  }
  fs::path Downloads() const { return folders_.Files() / "下载"; }
  // Written only by the script from Installer(), so its existence shows that the installer ran.
  fs::path Marker() const { return folders_.Files() / "installed"; }
  std::string Installer() const { return "#!/bin/sh\necho ran > '" + Marker().string() + "'\n"; }
  // The checksum is taken from the installer argument, not from what /QVHMI/setup.sh returns. Each
  // test sets that body itself, which lets one serve a file that does not match. The text in rest
  // lands before [download], so a line such as type=1 still belongs to [update].
  void Serve(const std::string& rest, const std::string& installer) {
    server_.Set("/QVHMIV3.3/config.txt",
                {.body = "[update]\r\nurl=" + server_.Base() + "\r\ndir=QVHMI\r\nver=9.0.0.1\r\nver2=V9.0\r\n"
                         "file=setup.sh\r\nmessage=news.txt\r\ntitle=Kestrun 新版本\r\nsha256=" +
                         Sha256::ToHex(Sha256::Of(installer.data(), installer.size())) + "\r\n" + rest +
                         "[download]\r\nshare=" + server_.Base() + "/share\r\n"});
    server_.Set("/QVHMI/news.txt", {.body = "新增功能\r\n修正问题\r\n"});
  }
  void SetConfig(const std::string& text) { test::WriteFile(folders_.Program() / "config.dll", text); }
  std::string Settings(int autoCheck) const {
    return "[update]\r\naddress=" + server_.Base() + "\r\nauto=" + std::to_string(autoCheck) + "\r\n";
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : answers_.messageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // Must stay declared before folders_: members are built in declaration order, and the
  // initializer of folders_ calls Settings(), which reads server_.Base().
  test::ScriptedHttpServer server_;
  test::EditorFolders folders_{Settings(0)};
  RecordingDialogService answers_;
  std::vector<std::string> opened_;
};

TEST_F(UpdateCommands, CheckOfferDownloadChecksumQuestionInstallAndClose) {
  const std::string installer = Installer();
  Serve("type=1\r\n", installer);
  server_.Set("/QVHMI/setup.sh", {.body = installer});
  EditorUi ui;
  ASSERT_NE(ui.view, nullptr);
  ui.frame->show();
  QApplication::processEvents();
  EXPECT_TRUE(server_.Requests().empty()) << "update/auto 0: the start-up check contacts nothing";

  // Queued before the command, because the question is asked while RunCommand is still running.
  answers_.QueueButton(DialogButton::Yes);  // run the installer
  // An ASSERT inside an action leaves only the lambda, and an action that never runs checks
  // nothing. These flags let the test body prove that both dialogs opened.
  bool settingsShown = false;
  bool offerShown = false;
  // Actions are queued in the order the dialogs open. This one is still inside its WaitFor when
  // the offer opens the update dialog, which takes the second action.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(dialog, nullptr);
    settingsShown = true;
    EXPECT_EQ(dialog->ResourceId(), 642);
    EXPECT_EQ(dialog->Caption(), "自动升级设置");
    EXPECT_EQ(dialog->ItemCheck(kIdUpdateAuto), 0);
    // The two dialogs use the same ids for different items. Here kIdUpdateCancel is the check
    // button and kIdUpdateStatus closes the dialog; in the update dialog they are the cancel
    // button and the status text.
    EXPECT_EQ(dialog->ItemText(kIdUpdateCancel), "检查新版");
    ASSERT_TRUE(dialog->Click(kIdUpdateCancel));
    // The offer arrives as 9024 while this dialog is open; the update dialog runs and
    // starts the installer.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Marker()); }));
    EXPECT_TRUE(WaitFor([&] { return dialog->ItemText(kIdUpdateOutcome) == "发现新版本：V9.0"; }, 3));
    dialog->Click(kIdUpdateStatus);  // 取消
  });
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<UpdateMessageDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    offerShown = true;
    EXPECT_EQ(dialog->ResourceId(), 641);
    EXPECT_EQ(dialog->Caption(), "Kestrun 新版本");
    EXPECT_EQ(dialog->ItemText(kIdUpdateOffered), "V9.0");
    EXPECT_EQ(dialog->ItemText(kIdUpdateLines), "新增功能\r\n修正问题\r\n");
    EXPECT_TRUE(ui.frame->isVisible()) << "type 1 keeps the main window";
    // Enter and Escape neither close the dialog nor start anything, also on the focused
    // start button.
    test::KeyPress(dialog->Item(kIdUpdateStart), Qt::Key_Return);
    test::KeyPress(dialog->Item(kIdUpdateStart), Qt::Key_Escape);
    EXPECT_TRUE(dialog->InModalLoop());
    EXPECT_FALSE(dialog->Downloading());
    ASSERT_TRUE(dialog->Click(kIdUpdateStart));
    // Read straight after the click with no events processed in between, so this sees the first
    // state of the download.
    EXPECT_FALSE(dialog->IsItemEnabled(kIdUpdateStart));
    EXPECT_EQ(dialog->ItemText(kIdUpdateStatus), "正在校验下载地址...");
  });
  ASSERT_TRUE(ui.frame->RunCommand(kCmdUpdateSettings));
  EXPECT_TRUE(settingsShown);
  EXPECT_TRUE(offerShown);
  EXPECT_EQ(test::ReadFile(Downloads() / "setup.sh"), installer);
  ASSERT_FALSE(answers_.messageBoxes().empty());
  const auto& question = answers_.messageBoxes().back();
  EXPECT_NE(question.text.find((Downloads() / "setup.sh").string()), std::string::npos);
  // The mask leaves only the button bits of the flags, so an icon bit would not disturb the
  // comparison.
  EXPECT_EQ(question.flags & mb::kButtonMask, mb::kYesNo);
  // The installer runs, and the editor closes as 退出 closes it.
  EXPECT_TRUE(WaitFor([&] { return !ui.frame->isVisible(); }));
  // The manifest's share link is what 33182 opens now.
  ASSERT_TRUE(ui.frame->RunCommand(kCmdShareLink));
  EXPECT_EQ(opened_, std::vector<std::string>{server_.Base() + "/share"});
}

TEST_F(UpdateCommands, AMismatchingInstallerIsDeletedAndNeverRun) {
  Serve("type=1\r\n", Installer());
  // The extra line changes the hash, while the manifest still carries the one of the plain
  // Installer().
  server_.Set("/QVHMI/setup.sh", {.body = Installer() + "rm -rf /\n"});
  EditorUi ui;
  // Checks directly, without the settings dialog. The result code is handed to the view by hand
  // further down, and that opens the update dialog.
  ASSERT_EQ(RunUpdateCheck(server_.Base(), nullptr, nullptr), kUpdateNewer);
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<UpdateMessageDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Click(kIdUpdateStart));
    // Relies on Click leaving Downloading() true at once; otherwise the wait would end before the
    // download had begun.
    EXPECT_TRUE(WaitFor([&] { return !dialog->Downloading(); }));
    EXPECT_EQ(dialog->ItemText(kIdUpdateStatus), "下载的安装程序校验不符，已删除！\n下载失败，请去官网下载最新版本！");
    EXPECT_TRUE(dialog->IsItemEnabled(kIdUpdateStart));
    dialog->Click(kIdUpdateCancel);
  });
  ui.view->OnUpdateCheckResult({kMsgUpdateCheckResult, kUpdateNewer});
  EXPECT_FALSE(fs::exists(Downloads() / "setup.sh"));
  EXPECT_FALSE(fs::exists(Marker()));
  // Exactly one box: the failure was reported and no question about running the file was asked.
  // The box separates its lines with CR LF, the dialog's status with LF alone.
  EXPECT_EQ(Messages(), std::vector<std::string>{"下载的安装程序校验不符，已删除！\r\n下载失败，请去官网下载最新版本！"});
}

TEST_F(UpdateCommands, CancelStopsTheDownloadAndAMandatoryUpdateDeclinedCloses) {
  // The 409600 extra bytes and the server's pause keep the download going long enough to be
  // cancelled. A shell would read the '#' run and the script's first line as one comment, so the
  // script could still write the marker if it were run.
  const std::string installer = std::string(400 * 1024, '#') + Installer();
  Serve("type=2\r\n", installer);
  server_.Set("/QVHMI/setup.sh", {.body = installer, .pauseMs = 30});
  EditorUi ui;
  ui.frame->show();
  ASSERT_EQ(RunUpdateCheck(server_.Base(), nullptr, nullptr), kUpdateNewer);
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<UpdateMessageDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(ui.frame->isVisible()) << "type 2 hides the main window";
    ASSERT_TRUE(dialog->Click(kIdUpdateStart));
    EXPECT_TRUE(WaitFor([&] { return dialog->ItemText(kIdUpdateStatus) == "正在下载..."; }));
    ASSERT_TRUE(dialog->Click(kIdUpdateCancel));
    // Cancelling takes effect later than the click, so the status, the buttons and the file are
    // looked at only once the download has ended.
    EXPECT_TRUE(WaitFor([&] { return !dialog->Downloading(); }));
    EXPECT_EQ(dialog->ItemText(kIdUpdateStatus), kDownloadCancelled);
    EXPECT_TRUE(dialog->IsItemEnabled(kIdUpdateStart));
    EXPECT_FALSE(dialog->IsItemEnabled(kIdUpdateCancel));
    EXPECT_FALSE(fs::exists(Downloads() / "setup.sh"));
    dialog->close();  // the caption's close box
  });
  ui.view->OnUpdateCheckResult({kMsgUpdateCheckResult, kUpdateNewer});
  EXPECT_FALSE(fs::exists(Marker()));
  // Leaving a mandatory update closes the editor the normal way.
  EXPECT_TRUE(WaitFor([&] { return !ui.frame->isVisible(); }));
}

TEST_F(UpdateCommands, AManualCheckSaysNewestOrWhyNot) {
  EditorUi ui;
  // Written after the frame exists: the check is expected to use the settings as they stand when
  // the button is clicked.
  SetConfig("[update]\r\nauto=0\r\n");
  auto check = [&] {
    std::string label;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      ASSERT_NE(dialog, nullptr);
      // The count from before the click tells the new box from those that earlier calls of this
      // lambda left behind.
      const size_t before = answers_.messageBoxes().size();
      ASSERT_TRUE(dialog->Click(kIdUpdateCancel));
      EXPECT_TRUE(WaitFor([&] { return answers_.messageBoxes().size() > before; }));
      // The box may be recorded before the label changes, so this waits for the label to leave its
      // in-progress text. A timeout is not reported here; the caller's comparison then fails on
      // the old text.
      WaitFor([&] { return dialog->ItemText(kIdUpdateOutcome) != "正在检查新版..."; }, 2);
      label = dialog->ItemText(kIdUpdateOutcome);
      dialog->Click(kIdUpdateStatus);
    });
    EXPECT_TRUE(ui.frame->RunCommand(kCmdUpdateSettings));
    return label;
  };
  EXPECT_EQ(check(), "没有设置更新地址，未检查新版！");
  EXPECT_EQ(Messages().back(), "没有设置更新地址，未检查新版！");

  SetConfig(Settings(0));
  // Apart from type, this is the manifest that yields kUpdateNewer with type=1, so type=0 alone
  // makes the answer "newest", even with ver=9.0.0.1.
  Serve("type=0\r\n", Installer());
  EXPECT_EQ(check(), kNewestText);
  EXPECT_EQ(Messages().back(), kNewestText);
  EXPECT_EQ(answers_.messageBoxes().back().caption, "Kestrun");

  server_.Set("/QVHMIV3.3/config.txt", {.status = 404});
  EXPECT_EQ(check(), "检查新版失败：服务器没有这个文件！");
  EXPECT_EQ(Messages().back(), "检查新版失败：服务器没有这个文件！");
}

TEST_F(UpdateCommands, TheStartUpCheckDelaysNothing) {
  // Has to precede EditorUi, since the automatic check belongs to the editor's start.
  SetConfig(Settings(1));
  server_.Set("/QVHMIV3.3/config.txt", {.hang = true});
  const auto start = std::chrono::steady_clock::now();
  {
    // The inner scope destroys the editor before the last time check, so the 6 seconds cover
    // start, request and closing together.
    EditorUi ui;
    ASSERT_NE(ui.view, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(WaitFor([&] { return !server_.Requests().empty(); }, 5));
    // The host never answers, so the check is still counted as running when the editor closes.
    EXPECT_EQ(ui.view->UpdateChecks()->Running(), 1);
  }
  // Closing the editor does not wait for the host either.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace kv
