// The installers' dialogs on real widgets over a temporary staging folder or stand-in
// system root: Faldrin's four buttons and their messages, Halvorn's status, bar and button
// around its worker, its keys and its link, and the about boxes.
#include "installers/installer_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "installers/installer_texts.h"
#include "platform/recording_dialog_service.h"
#include "platform/recording_process_runner.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/shell_open.h"
#include "installers/setup/tests/setup_test_support.h"

namespace kv::installers {
namespace {

namespace fs = std::filesystem;
using kv::test::ReadFile;
using kv::test::TempDir;
using kv::test::WriteFile;
using test::Contains;

// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// their effects can be checked on return.
void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

QColor TextColor(QWidget* w) { return w->palette().color(QPalette::WindowText); }

// GoogleTest builds a new fixture for each test, so the recorded boxes and commands start empty
// and the temporary folder is not shared.
class InstallerDialogTest : public ::testing::Test {
 protected:
  std::string Rules() const { return dir / "etc/udev/rules.d/70-kestrun-hmi.rules"; }
  // The last message box: its text, and that it is the installers' information box.
  std::string LastMessage() const {
    // With no box yet, the empty text makes the caller's comparison fail, where back() on an empty
    // list would be undefined.
    if (dialogs.messageBoxes().empty()) return {};
    const auto& box = dialogs.messageBoxes().back();
    // EXPECT rather than ASSERT: ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_EQ(box.caption, text::kMessageCaption);
    EXPECT_EQ(box.flags, mb::kOk | mb::kIconInformation);
    return box.text;
  }

  TempDir dir{"kv_installer_gui"};
  RecordingProcessRunner runner;
  test::FakeAccounts accounts;
  RecordingDialogService dialogs;
};

TEST_F(InstallerDialogTest, FaldrinShowsItsButtonsInTheirGroups) {
  DriverSetup setup(test::StagedTarget(dir), runner, accounts);
  FaldrinDialog d(setup);
  ASSERT_TRUE(d.Create());
  EXPECT_EQ(d.ResourceId(), 102);
  EXPECT_EQ(d.Caption(), "Kestrun —— USB驱动管理");
  EXPECT_FALSE(d.windowIcon().isNull());
  for (int id : {kIdPanelInstall, kIdPanelRemove, kIdCableInstall, kIdCableRemove}) {
    auto* button = d.ItemAs<QPushButton>(id);
    ASSERT_NE(button, nullptr) << id;
    // The even ids 1000 and 1002 are the install buttons, the odd 1001 and 1003 the remove
    // buttons.
    EXPECT_EQ(d.ItemText(id), id % 2 == 0 ? "安装驱动" : "卸载驱动") << id;
  }
  std::vector<std::string> groups;
  for (QGroupBox* g : d.findChildren<QGroupBox*>()) groups.push_back(g->title().toStdString());
  EXPECT_EQ(groups, (std::vector<std::string>{"HMI组态驱动", "PLC驱动"}));
}

// Each button runs its operation and shows its outcome; the button is enabled again.
TEST_F(InstallerDialogTest, FaldrinsButtonsRunTheOperationsAndShowTheirMessages) {
  DriverSetup setup(test::SystemTarget(dir, true), runner, accounts);
  FaldrinDialog d(setup);
  ASSERT_TRUE(d.Create());
  // The rows depend on their order, since all share one target: the second install finds the first
  // one's rule, and the second removal finds none yet gives the same message. The cable rows must
  // leave the panel's rule file absent.
  struct Step {
    int button;
    const char* message;
    bool ruleAfter;
  } steps[] = {
      {kIdPanelInstall, text::kPanelInstalled, true},  {kIdPanelInstall, text::kPanelAlready, true},
      {kIdPanelRemove, text::kPanelRemoved, false},    {kIdPanelRemove, text::kPanelRemoved, false},
      {kIdCableInstall, text::kCableInstalled, false}, {kIdCableRemove, text::kCableRemoved, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.message);
    ASSERT_TRUE(d.Click(s.button));
    const std::string message = LastMessage();
    EXPECT_EQ(message.substr(0, std::string(s.message).size()), s.message) << message;
    EXPECT_TRUE(d.IsItemEnabled(s.button));
    EXPECT_EQ(fs::exists(Rules()), s.ruleAfter);
  }
  EXPECT_EQ(dialogs.messageBoxes().size(), std::size(steps));
  // Six clicks give five commands: the four panel presses leave two reload and trigger pairs,
  // matching the one press that creates the rule and the one that deletes it, and the cable
  // presses leave a single usermod.
  EXPECT_EQ(runner.Lines(), (std::vector<std::string>{
                                "udevadm control --reload",
                                "udevadm trigger --subsystem-match=usb --attr-match=idVendor=05ac --attr-match=idProduct=8888",
                                "udevadm control --reload",
                                "udevadm trigger --subsystem-match=usb --attr-match=idVendor=05ac --attr-match=idProduct=8888",
                                "usermod -aG dialout alice",
                            }));
}

TEST_F(InstallerDialogTest, FaldrinTellsAUserWhoIsNotRootHowToRunIt) {
  DriverSetup setup(test::SystemTarget(dir, false), runner, accounts);
  FaldrinDialog d(setup);
  ASSERT_TRUE(d.Create());
  ASSERT_TRUE(d.Click(kIdPanelInstall));
  const std::string message = LastMessage();
  EXPECT_TRUE(Contains(message, std::string(text::kPanelInstallFailed) + "\n\n" + text::kNeedRoot)) << message;
  EXPECT_TRUE(Contains(message, "pkexec /opt/Kestrun/USB/Faldrin /s")) << message;
  EXPECT_FALSE(fs::exists(Rules()));
}

TEST_F(InstallerDialogTest, SystemMenuCommandsOpenTheAboutBoxes) {
  DriverSetup setup(test::StagedTarget(dir), runner, accounts);
  FaldrinDialog faldrin(setup);
  HalvornDialog halvorn(setup, dir / "README.md");
  ASSERT_TRUE(faldrin.Create());
  ASSERT_TRUE(halvorn.Create());
  struct Case {
    std::function<void(int)> command;
    const char* caption;
    const char* name;
  } cases[] = {
      {[&](int c) { faldrin.OnSysCommand(c); }, "关于 Faldrin", "Faldrin，1.0 版"},
      {[&](int c) { halvorn.OnSysCommand(c); }, "关于 Halvorn", "Halvorn 1.0 版"},
  };
  for (const Case& c : cases) {
    // The two ends of the accepted range, 16 and 31; their neighbours 32 and 15 are tried below.
    for (int command : {kAboutCommand, 31}) {
      SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(command));
      // Queued before the command is sent, because OnSysCommand does not return until the box
      // closes. The action runs inside that modal loop and ends it by clicking the button.
      ui::QueueModalActionForTesting([&](QWidget* window) {
        auto* about = dynamic_cast<InstallerAboutDialog*>(window);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->ResourceId(), 100);
        EXPECT_EQ(about->Caption(), c.caption);
        std::vector<std::string> lines;
        for (QLabel* label : about->findChildren<QLabel*>()) lines.push_back(label->text().toStdString());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.name), lines.end());
        EXPECT_FALSE(about->ItemAs<QLabel>(1011)->pixmap().isNull());
        EXPECT_EQ(about->ItemText(ui::kIdOk), "确定");
        EXPECT_TRUE(about->Click(ui::kIdOk));
      });
      c.command(command);
      // An action left over would mean that no box had opened and that the checks above had never
      // run.
      EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
    }
    c.command(32);  // not an about command: nothing opens
    c.command(15);
  }
}

class HalvornTest : public InstallerDialogTest {
 protected:
  // Presses the button, lets the worker end and shows what it posted.
  void Install(HalvornDialog& d) {
    ASSERT_TRUE(d.Click(kIdInstall));
    // Holds even if the worker has already ended: the button is enabled again by the done message,
    // which waits for the event loop.
    EXPECT_FALSE(d.IsItemEnabled(kIdInstall)) << "disabled while the worker runs";
    d.WaitForWorker();
    // After the join all messages are already posted, so delivering them now shows the whole
    // outcome; the done handler's own join finds nothing left to wait for.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
};

TEST_F(HalvornTest, TheDialogOpensReady) {
  DriverSetup setup(test::StagedTarget(dir), runner, accounts);
  HalvornDialog d(setup, dir / "README.md");
  ASSERT_TRUE(d.Create());
  EXPECT_EQ(d.ResourceId(), 102);
  EXPECT_EQ(d.Caption(), "Kestrun —— HMI驱动安装工具V1.0");
  EXPECT_EQ(d.ItemText(kIdStatus), "请点击按钮开始自动安装USB驱动！");
  EXPECT_EQ(d.ItemText(kIdStateLabel), "当前状态:");
  EXPECT_EQ(d.ItemText(kIdInstall), "一键安装");
  EXPECT_EQ(TextColor(d.Item(kIdStatus)), QColor(255, 0, 0));
  EXPECT_EQ(TextColor(d.Item(kIdStateLabel)), QColor(100, 100, 100));
  EXPECT_EQ(TextColor(d.Item(kIdLink)), QColor(0, 0, 255));
  auto* bar = d.ItemAs<QProgressBar>(kIdProgress);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 120);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(d.windowIcon().isNull());
}

// The bar starts at 10 and advances by 10 with each step of the install the worker
// reports; a finished install fills it.
TEST_F(HalvornTest, TheWorkerInstallsThePanelsRuleAndEndsWithItsMessage) {
  // The failing rows stop at 30: 10 at the press, then two steps of 10. ruleIsOurs is false both
  // when the user's own file is kept and when no file is written.
  struct Case {
    const char* name;
    SetupTarget target;
    std::string before;  // the rule file's content before ("" for none)
    const char* message;
    int bar;
    bool ruleIsOurs;
  } cases[] = {
      {"fresh, staged", test::StagedTarget(dir), "", text::kPanelInstalled, 120, true},
      {"again", test::StagedTarget(dir), PanelRuleText(), text::kPanelAlready, 120, true},
      {"as root", test::SystemTarget(dir, true), "", text::kPanelInstalled, 120, true},
      {"a rule of the user's", test::StagedTarget(dir), "# mine\n", text::kPanelInstallFailed, 30, false},
      {"not root", test::SystemTarget(dir, false), "", text::kPanelInstallFailed, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts without a rule file; otherwise the one written by the row before would turn
    // a fresh install into a repeated one.
    fs::remove_all(dir / "etc");
    if (!c.before.empty()) WriteFile(Rules(), c.before);
    DriverSetup setup(c.target, runner, accounts);
    HalvornDialog d(setup, dir / "README.md");
    ASSERT_TRUE(d.Create());
    Install(d);
    // The status holds only the message's first line, so it is compared whole, while the box may
    // say more and is compared by its start.
    EXPECT_EQ(d.ItemText(kIdStatus), c.message);
    EXPECT_EQ(d.ItemPos(kIdProgress), c.bar);
    EXPECT_TRUE(d.IsItemEnabled(kIdInstall));
    const std::string message = LastMessage();
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
    // The file's existence is tested first so that ReadFile is not called for a missing file, as
    // in the "not root" row.
    EXPECT_EQ(fs::exists(Rules()) && ReadFile(Rules()) == PanelRuleText(), c.ruleIsOurs);
  }
  EXPECT_EQ(dialogs.messageBoxes().size(), std::size(cases));
}

TEST_F(HalvornTest, TabEnterAndEscapeAreSwallowed) {
  DriverSetup setup(test::StagedTarget(dir), runner, accounts);
  HalvornDialog d(setup, dir / "README.md");
  ASSERT_TRUE(d.Create());
  // The window is really shown, because the checks of visibility and focus below mean nothing on a
  // hidden one.
  d.show();
  d.FocusItem(kIdInstall);
  // Each key could have a visible effect if it got through: Tab moving the focus, Enter pressing
  // the button, Escape closing the dialog. Key_Enter is the one on the keypad.
  for (int key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    PressKey(d.Item(kIdInstall), key);
    EXPECT_TRUE(d.isVisible()) << key;
    EXPECT_EQ(d.FocusedItem(), kIdInstall) << key;
  }
  EXPECT_TRUE(dialogs.messageBoxes().empty()) << "Enter did not press the button";
  EXPECT_FALSE(fs::exists(Rules()));
}

TEST_F(HalvornTest, TheLinkOpensTheReadMeAndShowsItWasFollowed) {
  std::vector<std::string> opened;
  // Replaces the real opening, so no program starts; the lambda records the target and reports
  // success.
  ui::SetShellOpenHandlerForTesting([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  DriverSetup setup(test::StagedTarget(dir), runner, accounts);
  const std::string readme = dir / "USB/README.md";
  HalvornDialog d(setup, readme);
  ASSERT_TRUE(d.Create());
  QWidget* link = d.Item(kIdLink);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->toolTip().toStdString(), readme);
  const QPointF inside(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, inside, link->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(link, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, link->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(link, &release);
  // The handler refers to the local list, so it is taken out before that list goes out of scope.
  ui::SetShellOpenHandlerForTesting({});
  EXPECT_EQ(opened, std::vector<std::string>{readme});
  // Sent events do not move the real pointer, so underMouse() is false and the release paints the
  // dark blue rather than the red.
  EXPECT_EQ(TextColor(link), QColor(5, 34, 143));
}

}  // namespace
}  // namespace kv::installers
