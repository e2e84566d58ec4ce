// The 帮助 menu's commands in the real main frame offscreen: the firmware update's first
// checks, the driver installer started without waiting, the links and the shipped help,
// with a recording ShellOpen handler and a stub installer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <thread>

#include "editor/frame/help_commands.h"
#include "editor/frame/main_frame.h"
#include "editor_ui_support.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/help_window.h"
#include "platform/ui/shell_open.h"
#include "widgets/style_combos.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::EditorUi;

class HelpCommands : public ::testing::Test {
 protected:
  HelpCommands() {
    ui::SetShellOpenHandlerForTesting([this](const std::string& target) {
      opened_.push_back(target);
      return true;
    });
  }
  ~HelpCommands() override {
    ui::SetShellOpenHandlerForTesting({});
    SetManifestLinks({}, {});
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : answers_.messageBoxes()) texts.push_back(box.text);
    return texts;
  }

  test::EditorFolders folders_{"[link]\r\nshare=https://share.example.test/s\r\nhome=https://www.example.test/\r\n"
                               "sample=ftp://files.example.test/\r\n"};
  RecordingDialogService answers_;
  std::vector<std::string> opened_;
};

TEST_F(HelpCommands, TheHelpMenuPlacesEveryCommand) {
  EditorUi ui;
  ui.frame->UpdateCommandUI();
  for (int id : {kCmdHelpDocument, kCmdInstallUsbDriver, kCmdFirmwareUpdate, kCmdShareLink, kCmdSampleLink, kCmdHomeLink})
    EXPECT_TRUE(ui.frame->Commands().Action(id)->isEnabled()) << id;
  EXPECT_EQ(ui.frame->Commands().Action(kCmdFirmwareUpdate)->text(), QStringLiteral("更新固件"));
  EXPECT_EQ(ui.frame->Commands().Action(kCmdShareLink)->text(), QStringLiteral("网盘资料"));
}

TEST_F(HelpCommands, FirmwareUpdateWarnsThenReportsTheMissingLibrary) {
  EditorUi ui;
  ASSERT_TRUE(ui.frame->RunCommand(kCmdFirmwareUpdate));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"固件即将升级，可能需要几分钟.\r\n\r\n请勿断电或拔掉USB连接线！",
                                                  "D5缺少文件，请重新安装软件！"}));
}

TEST_F(HelpCommands, DriverInstallerStartsWithoutWaiting) {
  EditorUi ui;
  // Missing: a message, nothing started.
  ASSERT_TRUE(ui.frame->RunCommand(kCmdInstallUsbDriver));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"缺少驱动安装程序，请重新安装软件！"}));

  const fs::path usb = folders_.Program() / "USB";
  fs::create_directories(usb);
  const fs::path marker = folders_.Files() / "started";
  test::WriteFile(usb / "Faldrin", "#!/bin/sh\necho \"$PWD\" > '" + marker.string() + "'\nsleep 5\n");
  fs::permissions(usb / "Faldrin", fs::perms::owner_all);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(ui.frame->RunCommand(kCmdInstallUsbDriver));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));  // not waited for
  // A minute at most, for a loaded machine; the loop ends as the marker comes.
  for (int i = 0; i < 6000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(HelpCommands, LinksOpenTheManifestsAddressElseTheSetting) {
  EditorUi ui;
  // Before any update check: the settings; a link that is not http(s) is not opened.
  ASSERT_TRUE(ui.frame->RunCommand(kCmdShareLink));
  ASSERT_TRUE(ui.frame->RunCommand(kCmdHomeLink));
  ASSERT_TRUE(ui.frame->RunCommand(kCmdSampleLink));
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://share.example.test/s", "https://www.example.test/"}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "网址无效，未打开：\r\nftp://files.example.test/");

  opened_.clear();
  SetManifestLinks("http://127.0.0.1/share", "https://127.0.0.1/sample");
  ASSERT_TRUE(ui.frame->RunCommand(kCmdShareLink));
  ASSERT_TRUE(ui.frame->RunCommand(kCmdSampleLink));
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://127.0.0.1/share", "https://127.0.0.1/sample"}));

  // A manifest link with a blank or a control character is refused too.
  opened_.clear();
  SetManifestLinks("http://127.0.0.1/a b", "http://127.0.0.1/\x01");
  ASSERT_TRUE(ui.frame->RunCommand(kCmdShareLink));
  ASSERT_TRUE(ui.frame->RunCommand(kCmdSampleLink));
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(HelpCommands, HelpOpensTheShippedFileElseTellsItIsMissing) {
  EditorUi ui;
  ASSERT_TRUE(ui.frame->RunCommand(kCmdHelpDocument));
  EXPECT_EQ(ui::HelpWindow(), nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"缺少帮助文档，请重新安装软件！\r\n" +
                                                  (folders_.Program() / kHelpFile).string()}));

  // The guide opens in the suite's own window, with no browser asked.
  const fs::path shipped = fs::path(KV_PROGRAM_DIR) / kHelpFile;
  ASSERT_TRUE(fs::exists(shipped));
  fs::copy_file(shipped, folders_.Program() / kHelpFile);
  ASSERT_TRUE(ui.frame->RunCommand(kCmdHelpDocument));
  EXPECT_TRUE(opened_.empty());
  ASSERT_NE(ui::HelpReader(), nullptr);
  EXPECT_TRUE(ui::HelpWindow()->isVisible());
  EXPECT_EQ(ui::HelpReader()->source(), QUrl::fromLocalFile(QString::fromStdString((folders_.Program() / kHelpFile).string())));
  EXPECT_FALSE(ui::HelpReader()->toPlainText().isEmpty());
  EXPECT_EQ(Messages().size(), 1u);
  delete ui::HelpWindow();
}

TEST_F(HelpCommands, ClosingTheFrameFreesThePatternImages) {
  EditorUi ui;
  QComboBox combo;
  FillPatternCombo(&combo);
  EXPECT_NE(g_patternImages, nullptr);
  ASSERT_TRUE(ui.frame->close());
  EXPECT_EQ(g_patternImages, nullptr);
}

}  // namespace
}  // namespace kv
