// The main-frame base: one command table behind menus and bars, panes, status panes,
// creation, close and the frame's key hook.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "platform/ui/keys.h"
#include "platform/ui/main_frame.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

// Builds a small frame on MainFrame and checks what the base does with it. Create calls OnCreate,
// which fills the command table and then describes menus, a bar, a pane and status panes that
// refer to commands by id. The rules of the commands read frameState, so a test opens a "project"
// by setting it to 11, directly or through command 32805. The counters and the key list record
// which hooks and handlers ran, and the two flags make creation or closing fail.
class TestFrame : public MainFrame {
 public:
  int frameState = 0;  // 11 while a project is open
  int saves = 0;
  bool refuseClose = false;
  int closeAsks = 0;
  bool failCreate = false;
  std::vector<int> keys;
  QLineEdit* edit = new QLineEdit(this);  // owned even when creation fails

 protected:
  int OnCreate() override {
    // A result of -1 makes Create answer false, before any command, menu or pane exists.
    if (failCreate) return -1;
    Commands().Add({.id = 57603,
                    .caption = "保存工程(&S)",
                    .tooltip = "保存当前工程",
                    .handler = [this] { ++saves; },
                    .update = [this](CommandState& s) { s.enabled = frameState == 11; },
                    .shortcut = "Ctrl+S"});
    Commands().Add({.id = 32805,
                    .caption = "ON",
                    .tooltip = "部件状态预览",
                    .handler = [this] { frameState = 11; },
                    .update = [this](CommandState& s) { s.checked = frameState == 11; },
                    .checkable = true});
    Commands().Add({.id = 57664, .caption = "关于软件(&A)...", .tooltip = "显示程序信息", .handler = [] {}});
    // An entry with an id stands for that command and can leave its caption empty, as the shared
    // action brings it. An empty entry is a separator, and one with id 0 and children opens a
    // submenu.
    SetMenu({{"文件(&F)", 0, {{"", 57603, {}}, {}, {"状态", 0, {{"", 32805, {}}}}}},
             {"帮助(&H)", 0, {{"", 57664, {}}}}});
    // The 0 between the two ids becomes a separator, so the bar holds three actions.
    AddCommandBar(159, "标准", {57603, 0, 32805});
    AddPane(61452, "工程管理", edit);
    SetStatusPanes({{0, 0, "就绪"}, {1, 80, "X"}, {2, 80, "Y"}});
    return 0;
  }
  bool OnClose() override {
    ++closeAsks;
    return !refuseClose;
  }
  bool PreTranslateKey(int key, unsigned mods) override {
    keys.push_back(key);
    // Returning true consumes the key, so neither the focused edit nor the Ctrl+S shortcut of the
    // same command acts on it again. The modifiers are compared as a whole: Ctrl together with
    // Shift doesn't match.
    if (key == 'S' && mods == km::kControl) {
      Commands().Run(57603);
      return true;
    }
    return false;
  }
};

TEST(CommandTable, EachCommandIsDeclaredOnceAndRunsOnlyWhenItsRuleAllows) {
  TestFrame frame;
  ASSERT_TRUE(frame.Create());
  // The id already has its handler and rule, so the second Add is refused and the first caption
  // stays.
  EXPECT_FALSE(frame.Commands().Add({.id = 57603, .caption = "again"}));
  QAction* save = frame.Commands().Action(57603);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("保存工程(&S)"));
  EXPECT_EQ(save->toolTip(), QStringLiteral("保存当前工程"));
  EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  // The menu and the bar show the same action.
  QToolBar* bar = frame.CommandBar(159);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->actions().contains(save));
  EXPECT_EQ(bar->actions().size(), 3);  // save, separator, ON
  QMenu* file = frame.menuBar()->actions().at(0)->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->actions().at(0), save);
  EXPECT_TRUE(file->actions().at(1)->isSeparator());
  ASSERT_NE(file->actions().at(2)->menu(), nullptr);
  EXPECT_EQ(file->actions().at(2)->menu()->actions().at(0), frame.Commands().Action(32805));

  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(frame.RunCommand(57603));
  save->trigger();  // a disabled action does nothing
  EXPECT_EQ(frame.saves, 0);
  EXPECT_FALSE(frame.Commands().Action(32805)->isChecked());
  frame.Commands().Action(32805)->trigger();  // the frame state changes: the rules follow
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(frame.Commands().Action(32805)->isChecked());
  // The action and RunCommand lead to the same handler, so the two calls make two saves.
  save->trigger();
  EXPECT_TRUE(frame.RunCommand(57603));
  EXPECT_EQ(frame.saves, 2);
  // Setting the field by hand tells the table nothing; the actions change once UpdateCommandUI
  // asks the rules again. Triggering command 32805 above needed no such call.
  frame.frameState = 0;
  frame.UpdateCommandUI();
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(frame.Commands().Action(32805)->isChecked());
  // An unknown id reads as a disabled command and can't be run.
  EXPECT_FALSE(frame.Commands().State(4242).enabled);
  EXPECT_FALSE(frame.RunCommand(4242));
}

TEST(CommandTable, ADeclaredRowShowsDisabledUntilItsOwnerBindsIt) {
  TestFrame frame;
  ASSERT_TRUE(frame.Create());
  CommandTable& commands = frame.Commands();
  ASSERT_TRUE(commands.Declare({.id = 33024, .caption = "编译(&C)", .tooltip = "编译", .handler = [] {}}));
  EXPECT_FALSE(commands.Declare({.id = 33024}));
  QAction* compile = commands.Action(33024);
  // The icon text loses the mnemonic with its brackets: "编译(&C)" becomes "编译".
  EXPECT_EQ(compile->iconText(), QStringLiteral("编译"));
  frame.UpdateCommandUI();
  EXPECT_FALSE(compile->isEnabled());  // declared handlers are dropped: nobody bound it
  EXPECT_FALSE(frame.RunCommand(33024));
  // The declarer's rule first, then the owner's handler; the row keeps its caption.
  int runs = 0;
  // Add on a declared row fills in what it still lacks. This call brings the rule, the next the
  // handler and shortcut while its caption is ignored, and the third is refused because a handler
  // is there.
  EXPECT_TRUE(commands.Add({.id = 33024, .update = [&frame](CommandState& s) { s.enabled = frame.frameState == 11; }}));
  EXPECT_TRUE(commands.Add({.id = 33024, .caption = "other", .handler = [&] { ++runs; }, .shortcut = "F7"}));
  EXPECT_FALSE(commands.Add({.id = 33024, .handler = [&] { runs += 10; }}));
  EXPECT_EQ(compile->text(), QStringLiteral("编译(&C)"));
  EXPECT_EQ(compile->shortcut(), QKeySequence(QStringLiteral("F7")));
  EXPECT_FALSE(frame.RunCommand(33024));  // the rule holds
  frame.frameState = 11;
  // RunCommand asks the rule at the moment of the call, so the new state counts without an
  // UpdateCommandUI. One run, not 11, shows that the refused handler was never attached.
  EXPECT_TRUE(frame.RunCommand(33024));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(commands.Action(33024), compile);  // the one action menus and bars show
}

TEST(MainFrame, PanesAndStatusPanesById) {
  TestFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.show();
  QDockWidget* pane = frame.Pane(61452);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->widget(), frame.edit);
  EXPECT_TRUE(frame.IsPaneShown(61452));
  frame.ShowPane(61452, false);
  EXPECT_FALSE(frame.IsPaneShown(61452));
  EXPECT_EQ(frame.Pane(1), nullptr);

  EXPECT_EQ(frame.PaneText(0), "就绪");
  frame.SetPaneText(2, "Y: 120");
  EXPECT_EQ(frame.PaneText(2), "Y: 120");
  // PaneIndex turns a pane's id into its position, which are equal here, and answers -1 for an
  // unknown id.
  EXPECT_EQ(frame.PaneIndex(2), 2);
  EXPECT_EQ(frame.PaneIndex(9), -1);
  auto* box = new QLineEdit;
  frame.PlaceInPane(1, box);
  EXPECT_EQ(frame.PaneWidget(1), box);
  // Placing a widget in pane 1 leaves pane 2 with its label.
  EXPECT_TRUE(frame.PaneWidget(2)->inherits("QLabel"));
  frame.SetPaneText(7, "ignored");
  EXPECT_EQ(frame.PaneText(7), "");
}

TEST(MainFrame, AFailedCreationIsReported) {
  TestFrame frame;
  frame.failCreate = true;
  EXPECT_FALSE(frame.Create());
}

TEST(MainFrame, CloseAsksOnCloseEachTime) {
  TestFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.show();
  frame.refuseClose = true;
  frame.close();
  EXPECT_TRUE(frame.isVisible());
  frame.refuseClose = false;
  frame.PostClose();
  EXPECT_TRUE(frame.isVisible());  // not before the event loop runs
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame.isVisible());
  // One ask comes from close and one from the posted close: the earlier refusal is not remembered.
  EXPECT_EQ(frame.closeAsks, 2);
}

TEST(MainFrame, KeysReachTheFrameBeforeItsWidgets) {
  TestFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.show();
  // Without this the rule of the save command would refuse it and the count below would stay 0.
  frame.Commands().Action(32805)->trigger();  // a project is open
  test::PressKey(frame.edit, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(frame.saves, 1);
  // The hook returns false for this key, so it goes on to the edit and types a letter. The hook
  // gets key codes, hence the capital 'Q' in the list for a small "q".
  test::PressKey(frame.edit, Qt::Key_Q, Qt::NoModifier, "q");
  EXPECT_EQ(frame.edit->text(), "q");
  EXPECT_EQ(frame.keys, (std::vector<int>{'S', 'Q'}));
}

}  // namespace
}  // namespace kv::ui
