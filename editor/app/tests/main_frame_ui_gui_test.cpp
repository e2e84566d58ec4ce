// The editor's main frame with the real view in it, offscreen: the menus and command bars
// as the layout table places them, their pictures and the toolbox's, the toolbox and its
// clicks, the status bar and its position and size boxes, the state combo, the layout and
// the recent projects kept from one frame to the next.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/format.h"
#include "editor/frame/command_icons.h"
#include "editor/frame/command_layout.h"
#include "editor/frame/crash_handler.h"
#include "editor/frame/editor_app.h"
#include "editor/frame/versions.h"
#include "editor/shell/shell_state.h"
#include "editor_ui_support.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "platform/ini_file.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/task_panel.h"
#include "platform/ui/timers.h"
#include "project/tables.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::EditorUi;

// Drives a real CMainFrame with a RecordingView in it and checks what a user would see and what
// reaches the view. Each test gets folders, a manual timer service and a dialog service of its
// own; the EditorUi it makes lives inside their lifetime, so several frames in turn can share the
// same settings and layout files. An answer to a question is queued before the command that asks
// it, and the boxes shown are read back afterwards. The project tables belong to the whole
// process, so a test that changes them by hand puts them back.
class FrameUi : public ::testing::Test {
 protected:
  std::string Project(const std::string& name = "demo.qvhmi") {
    const std::string path = (folders_.Files() / name).string();
    test::WriteOneScreenProject(path);
    return path;
  }
  // Types `last` into the box after putting `before` in it, as a user's keystroke.
  static void Type(QLineEdit* box, const QString& before, const QString& last) {
    // In Qt setText raises textChanged but not textEdited, while a key event that alters the text
    // raises both. That keeps the preparation apart from the user's edit.
    box->setText(before);
    box->setCursorPosition(int(before.size()));
    // An empty `last` means Backspace: "5" with "" leaves an empty box. Otherwise the first
    // character gives the key code, and the line edit inserts the event's text, so one character
    // is typed at the end of `before`.
    const int key = last.isEmpty() ? int(Qt::Key_Backspace) : int(last.at(0).unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, last);
    QApplication::sendEvent(box, &press);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : answers_.messageBoxes()) texts.push_back(box.text);
    return texts;
  }

  test::EditorFolders folders_;
  kv::ui::ManualTimerService timers_;
  RecordingDialogService answers_;
};

// Gives a bar's command ids in order, with 0 for a separator, the same form as
// CommandBarLayout::commands, so that order and gaps are compared in one step. The ids come from
// the actions' object names; a name that is not a number would read as 0 too.
std::vector<int> BarCommands(QToolBar* bar) {
  std::vector<int> ids;
  for (QAction* action : bar->actions()) ids.push_back(action->isSeparator() ? 0 : action->objectName().toInt());
  return ids;
}

// Walks the menu tree depth first, an item before its submenu, and appends to `ids` without
// clearing it. Items with command 0 add nothing themselves, but their submenus are still walked.
void CollectMenuIds(const std::vector<kv::ui::MenuItem>& items, std::vector<int>& ids) {
  for (const kv::ui::MenuItem& item : items) {
    if (item.command != 0) ids.push_back(item.command);
    CollectMenuIds(item.items, ids);
  }
}

TEST_F(FrameUi, MenusAndBarsShowEveryDeclaredRow) {
  EditorUi ui;
  ASSERT_NE(ui.view, nullptr);
  CMainFrame& frame = *ui.frame;
  std::vector<std::string> titles;
  for (QAction* menu : frame.menuBar()->actions()) titles.push_back(menu->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"文件(&F)", "编辑(&E)", "查看(&L)", "画面(&P)", "设置(&S)", "下载(&D)", "帮助(&H)"}));

  // Every command the menus and bars place is a row of the table, in the menus as given.
  std::vector<int> placed;
  // The menus and bars go into one list, and a command placed in both is in it twice. That does no
  // harm, as the list is used to look ids up in the table and to find the expected ones.
  CollectMenuIds(MainMenu(), placed);
  for (const CommandBarLayout& bar : CommandBarLayouts())
    for (int id : bar.commands)
      if (id != 0) placed.push_back(id);
  for (int id : placed) EXPECT_NE(frame.Commands().Action(id), nullptr) << id;
  // The view's main-menu commands and the frame's own all have their place.
  std::vector<int> expected = {32790, 57601, 57602, 32791, 32856, 32812, 57643, 57644, 57635, 57634, 33035, 57637,
                               32792, 33186, 32835, 32780, 32781, 32837, 2778,  32779, 32840, 33160, 33161, 670,
                               672,   671,   673,   674,   675,   676,   32776, 32777, 32783, 32787, 32784, 32785,
                               32782, 32987, 32938, 32939, 33016, 33109, 33110, 33154, 32771, 32851, 32852, 33180,
                               33185, 32853, 53080, 53079, 32866, 33037, 33162, 33164, 33131, 33024, 33025, 33119,
                               32814, 33106, 33128, 33111, 33113, 33126, 33116, 33179, 53040, 53041, 33174, 33175,
                               33173, 38000, 33172, 33171, 33170, 33176, 33181, 57670, 33166, 33182, 33183, 33184,
                               33167, 33168, 57664, 57616, 57617, 57618, 57619};
  // These ids run without a gap, 13 of them from 32955 to 32967.
  for (int id = 32955; id <= 32967; ++id) expected.push_back(id);
  for (int id : expected) EXPECT_NE(std::find(placed.begin(), placed.end(), id), placed.end()) << id;
  // The insertion reports false for an id already in the set, which names a row declared twice.
  std::set<int> ids;
  for (const CommandRow& row : CommandRows()) EXPECT_TRUE(ids.insert(row.id).second) << "twice: " << row.id;

  for (const CommandBarLayout& layout : CommandBarLayouts()) {
    QToolBar* bar = frame.CommandBar(layout.id);
    ASSERT_NE(bar, nullptr) << layout.id;
    EXPECT_EQ(bar->windowTitle().toStdString(), layout.title);
    EXPECT_EQ(BarCommands(bar), layout.commands) << layout.title;
    EXPECT_EQ(bar->iconSize(), QSize(35, 35));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  }
  EXPECT_EQ(frame.Commands().Action(32790)->iconText(), QStringLiteral("新建工程"));  // no "(&N)...", no shortcut
  EXPECT_EQ(frame.Commands().Action(32791)->text(), QStringLiteral("保存(&S)\tCtrl+S"));
  // Owners bind rows without texts of their own: what a row says is what the user sees.
  EXPECT_EQ(frame.Commands().Action(33106)->toolTip(), QStringLiteral("编译下载当前工程到HMI"));
  EXPECT_EQ(frame.Commands().Action(32935)->statusTip(), QStringLiteral("将当前画面图形保存为图库控件"));
  EXPECT_EQ(frame.Commands().Action(53040)->statusTip(), QStringLiteral("信息输出窗口"));
  EXPECT_EQ(frame.Commands().Action(53074)->toolTip(), QStringLiteral("新建定时器"));
  EXPECT_EQ(frame.Commands().Action(15001)->text(), QStringLiteral("直线"));
  const QList<QAction*> standard = frame.CommandBar(kBarStandard)->actions();
  for (int split : {670, 674, 2778, 3101}) {
    // A split button's action in the bar is not the one Commands() holds, so it is found among the
    // bar's actions by its object name. The first entry of its menu must be the first id
    // SplitButtonItems gives.
    const auto at = std::find_if(standard.begin(), standard.end(), [&](QAction* a) { return a->objectName().toInt() == split; });
    ASSERT_NE(at, standard.end()) << split;
    QWidget* control = frame.CommandBar(kBarStandard)->widgetForAction(*at);
    auto* tool = qobject_cast<QToolButton*>(control);
    ASSERT_NE(tool, nullptr) << split;
    EXPECT_EQ(tool->popupMode(), QToolButton::MenuButtonPopup) << split;
    ASSERT_NE(tool->menu(), nullptr);
    EXPECT_EQ(tool->menu()->actions().front()->objectName().toInt(), SplitButtonItems(split).front());
  }
  QComboBox* combo = frame.StateCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("0"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("1"));
  EXPECT_EQ(combo->currentIndex(), 0);

  // Rows of owners still to come show disabled; the view's own are bound.
  frame.UpdateCommandUI();
  for (int unbound : {57643, 57644, 670, 674})
    EXPECT_FALSE(frame.Commands().Action(unbound)->isEnabled()) << unbound;
  EXPECT_TRUE(frame.Commands().Action(32790)->isEnabled());
  EXPECT_TRUE(frame.Commands().Action(kCmdToggleStandardBar)->isEnabled());

  // An owner binds a declared row instead of adding one (platform/ui's CommandTable tests);
  // 宏指令编辑器, the last row to find its owner, is the view's: a second binding is refused.
  int raised = 0;
  // Add returns false for a row that already has its handler, and the text read afterwards shows
  // that the refused call left the row as it was.
  EXPECT_FALSE(frame.Commands().Add({.id = 33131, .handler = [&] { ++raised; }}));
  EXPECT_EQ(frame.Commands().Action(33131)->text(), QStringLiteral("宏指令编辑器"));
  // 多重复制 is the view's, with its shortcut.
  EXPECT_FALSE(frame.Commands().Add({.id = 33035, .handler = [&] { ++raised; }}));
  EXPECT_EQ(frame.Commands().Action(33035)->text(), QStringLiteral("多重复制(&D)\tCtrl+D"));
  // The compile commands' owner has bound its declared row: a second binding is refused.
  EXPECT_FALSE(frame.Commands().Add({.id = 33024, .handler = [&] { ++raised; }}));

  // ON and OFF: the view binds them, the rule is the frame's.
  for (int id : {kCmdStateOn, kCmdStateOff}) EXPECT_FALSE(frame.Commands().Add({.id = id, .handler = [] {}}));
  EXPECT_FALSE(frame.Commands().State(kCmdStateOn).enabled);  // no project
  ASSERT_TRUE(test::OpenProject(ui, Project()));
  // The field is set directly and no UpdateCommandUI follows: State works the rule out when it is
  // asked. With 1, ON is checked and OFF is not; before the project was open ON was disabled.
  frame.stateSimulation = 1;
  EXPECT_TRUE(frame.Commands().State(kCmdStateOn).enabled);
  EXPECT_TRUE(frame.Commands().State(kCmdStateOn).checked);
  EXPECT_FALSE(frame.Commands().State(kCmdStateOff).checked);
}

TEST_F(FrameUi, ViewTogglesShowAndHideBarsAndStatusBar) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  // isVisible is true for a widget only while its window is shown too, so the frame must be on the
  // screen before the bars are asked.
  frame.ShowMaximizedOnScreen();
  const std::pair<int, QWidget*> toggles[] = {{kCmdToggleStandardBar, frame.CommandBar(kBarStandard)},
                                              {kCmdTogglePropertiesBar, frame.CommandBar(kBarProperties)},
                                              {kCmdToggleDebugBar, frame.CommandBar(kBarDebug)},
                                              {kCmdToggleStatusBar, frame.statusBar()},
                                              {kCmdToggleToolbox, frame.Pane(kPaneToolbox)}};
  // Each command runs twice, once to hide and once to show, so every widget is left as it was
  // found and the next pair starts from a full frame. The check mark must follow the widget both
  // times.
  for (const auto& [command, widget] : toggles) {
    EXPECT_TRUE(frame.Commands().State(command).checked) << command;
    ASSERT_TRUE(frame.RunCommand(command));
    EXPECT_FALSE(widget->isVisible()) << command;
    EXPECT_FALSE(frame.Commands().State(command).checked) << command;
    ASSERT_TRUE(frame.RunCommand(command));
    EXPECT_TRUE(widget->isVisible()) << command;
  }
}

// Every line of the output pane shows whole, without scrolling.
void ExpectOutputLinesShow(CMainFrame& frame, int lines) {
  QListWidget* output = frame.OutputList();
  ASSERT_NE(output, nullptr);
  ASSERT_GE(output->count(), lines);
  // Item rectangles are relative to the viewport at its present scroll position, so the list goes
  // to its top first. The containment test takes the whole rectangle: a row cut off at the lower
  // edge fails.
  output->scrollToTop();
  for (int i = 0; i < lines; ++i)
    EXPECT_TRUE(output->viewport()->rect().contains(output->visualItemRect(output->item(i)))) << "line " << i;
}

TEST_F(FrameUi, TheFrameTakesTheScreenAndTheViewTheRest) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  // A compile's first lines: the output pane opens high enough to read six.
  for (int i = 0; i < 8; ++i) frame.AppendOutputLine(("[90001] 第" + std::to_string(i + 1) + "行错误").c_str());
  frame.ShowMaximizedOnScreen();
  QApplication::processEvents();
  // The available area leaves out what the desktop keeps for its own panels. The frame must lie
  // inside it, and may fall short of it by at most 8 pixels each way.
  const QRect area = frame.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(frame.geometry()));
  EXPECT_GE(frame.width(), area.width() - 8);
  EXPECT_GE(frame.height(), area.height() - 8);
  EXPECT_NEAR(frame.Pane(kPaneProjectTree)->width(), 180, 4);
  EXPECT_NEAR(frame.Pane(kPaneToolbox)->width(), 250, 4);
  // The height is measured and kept instead of being compared with a fixed number, since the rows
  // depend on the font. The resized frame below must come back to it within 4 pixels.
  const int outputHeight = frame.Pane(kPaneOutput)->height();
  EXPECT_GE(outputHeight, 100);
  ExpectOutputLinesShow(frame, 6);
  // On a 1600 x 900 area the panes keep their sizes and the view takes the rest.
  frame.showNormal();
  // The maximized state is left before the fixed size is set, and the events are processed before
  // measuring, so that the docks have taken their new places.
  frame.setGeometry(0, 0, 1600, 900);
  QApplication::processEvents();
  EXPECT_NEAR(frame.Pane(kPaneProjectTree)->width(), 180, 4);
  EXPECT_NEAR(frame.Pane(kPaneToolbox)->width(), 250, 4);
  EXPECT_NEAR(frame.Pane(kPaneOutput)->height(), outputHeight, 4);
  ExpectOutputLinesShow(frame, 6);
  // With 180 and 250 taken from 1600, about 1170 are left for the view less the dividers, so the
  // 800 x 480 screen of the test project has room.
  EXPECT_GT(ui.view->width(), 800);
  EXPECT_GT(ui.view->height(), 480);
}

TEST_F(FrameUi, ToolboxHoldsEveryKindAndAClickStartsAnInsertion) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  kv::ui::TaskPanel* toolbox = frame.Toolbox();
  ASSERT_NE(toolbox, nullptr);
  ASSERT_EQ(toolbox->GroupCount(), 2);
  EXPECT_EQ(toolbox->GroupCaption(0), "基本图形");
  EXPECT_EQ(toolbox->GroupCaption(1), "标准控件");
  EXPECT_EQ(frame.Pane(kPaneToolbox)->windowTitle(), QStringLiteral("工具栏"));
  EXPECT_TRUE(toolbox->IsExpanded(0) && toolbox->IsExpanded(1));  // both open at once
  std::vector<int> order;
  std::multiset<int> kinds;
  for (int g = 0; g < 2; ++g)
    for (const auto& item : toolbox->GroupItems(g)) {
      order.push_back(item.data);
      kinds.insert(item.data);
      // Ids follow an item's place in its group. The seventh drawn shape is 15001 + 6 = 15007 and
      // has kind 50; in the second group 53042 is kind 1 and 53042 + 32 = 53074 is kind 81, which
      // the clicks below use. The pointer difference relies on GroupItems giving the same lasting
      // container at each call.
      EXPECT_EQ(item.id, (g == 0 ? 15001 : 53042) + int(&item - toolbox->GroupItems(g).data()));
    }
  EXPECT_EQ(order, (std::vector<int>{51, 52, 55, 59, 60, 61, 50, 53, 54, 56, 58, 5,  1,  2,  3,  4,
                                     14, 15, 6,  16, 12, 17, 13, 28, 20, 21, 22, 57, 26, 25, 31, 30,
                                     23, 24, 32, 33, 34, 27, 19, 77, 7,  78, 79, 80, 81, 29, 82}));
  // Multisets leave the order aside but keep repeats, so a kind missing from the toolbox, or shown
  // twice, makes the two differ.
  std::multiset<int> table;
  for (const auto& info : parts::kPartKinds) table.insert(info.code);
  EXPECT_EQ(kinds, table);
  EXPECT_EQ(toolbox->ItemButton(15001)->text(), QStringLiteral("直线"));
  EXPECT_EQ(toolbox->ItemButton(15001)->toolTip(), QStringLiteral("绘制直线"));
  EXPECT_EQ(toolbox->ItemButton(53042)->toolTip(), QStringLiteral("新建立位按钮"));

  toolbox->ItemButton(53042)->click();  // no project: nothing
  EXPECT_TRUE(ui.view->inserted.empty());
  ASSERT_TRUE(test::OpenProject(ui, Project()));
  toolbox->ItemButton(53074)->click();  // the timer without a macro
  EXPECT_EQ(Messages(), std::vector<std::string>{"如果要使用定时器，请先添加宏指令！"});
  EXPECT_TRUE(ui.view->inserted.empty());
  toolbox->ItemButton(53042)->click();
  toolbox->ItemButton(15007)->click();
  EXPECT_EQ(ui.view->inserted, (std::vector<int32_t>{1, 50}));
  // The count alone decides here whether the timer is refused with a message or goes on to the
  // view. It sits in the process-wide tables and is set back to 0 at the end of the test.
  project::Tables().macros.compiledCount = 1;
  toolbox->ItemButton(53074)->click();
  EXPECT_EQ(ui.view->inserted.back(), 81);
  project::Tables().macros.compiledCount = 0;
}

// The pixels of an icon at the toolbox's and the bars' size, to compare pictures by.
QImage IconPixels(const QIcon& icon) {
  // One size and one pixel format for both sides, as images of different sizes or formats do not
  // compare as equal.
  return icon.pixmap(QSize(35, 35)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Our own drawing of a name, rendered as the program renders it.
QImage OwnDrawing(std::string_view name) {
  QSvgRenderer drawing(QString::fromStdString(OwnIconPath(name)));
  QImage image(35, 35, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels. Without the fill, the parts the drawing leaves open would
  // differ from run to run and the comparison would fail.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawing.render(&painter);
  return image;
}

// Whole captions: the text fits in its button, and the button in the width of the area
// that shows it.
void ExpectWholeCaption(QToolButton* button, QWidget* area) {
  // The place is taken in the area's own coordinates, since the button may lie several widgets
  // below it. A button partly outside the area fails even when its text fits.
  const int left = button->mapTo(area, QPoint(0, 0)).x();
  EXPECT_TRUE(left >= 0 && left + button->width() <= area->width()) << button->text().toStdString();
  EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << button->text().toStdString();
}

TEST_F(FrameUi, EveryBarButtonAndToolboxItemShowsItsPicture) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  // A tool bar moves buttons that do not fit into an extension popup. The frame is made wide,
  // shown and its events processed first, so that each button has its final place and width when
  // measured.
  frame.resize(1900, 1000);
  frame.show();
  QApplication::processEvents();
  for (const CommandBarLayout& layout : CommandBarLayouts()) {
    QToolBar* bar = frame.CommandBar(layout.id);
    // Plain buttons stand for the command's action, split buttons for an action of their
    // own of the command's id.
    for (QAction* action : bar->actions()) {
      const int id = action->objectName().toInt();
      // The state combo is no QToolButton, so the cast below would give null for it and end the
      // test.
      if (action->isSeparator() || id == kCmdStateCombo) continue;
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_FALSE(button->icon().isNull()) << id;
      EXPECT_FALSE(IconPixels(button->icon()).isNull()) << id;
      EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << id;
      EXPECT_EQ(button->iconSize(), QSize(35, 35)) << id;
      // A split button has an action of its own, so its caption could differ from the command's;
      // both must read the same.
      EXPECT_EQ(button->text(), frame.Commands().Action(id)->iconText()) << id;
      ExpectWholeCaption(button, bar);
    }
  }
  // Our own drawings give the standard pictures too, before any theme.
  for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{32790, "document-new"}, {32783, "zoom-in"}}) {
    // An icon taken from a theme carries its theme name. An empty name therefore tells our drawing
    // from a theme's picture, and the pixel comparison then tells which drawing it is.
    EXPECT_TRUE(frame.Commands().Action(id)->icon().name().isEmpty()) << name;
    EXPECT_EQ(IconPixels(frame.Commands().Action(id)->icon()), OwnDrawing(name)) << name;
  }

  // The alignment and order commands show their pictures in the 编辑 menu.
  QMenu* edit = frame.menuBar()->actions().at(1)->menu();
  ASSERT_NE(edit, nullptr);
  // Counts the items looked at, so that the loop can't pass by finding no submenus or by missing
  // some: the sum below is 17.
  int shown = 0;
  for (QAction* sub : edit->actions()) {
    // Entries without a submenu are left out, and so is the 组合 submenu, which the expected sum
    // does not include.
    if (sub->menu() == nullptr || sub->text() == QStringLiteral("组合")) continue;
    for (QAction* item : sub->menu()->actions()) {
      if (item->isSeparator()) continue;
      EXPECT_FALSE(item->icon().isNull()) << item->objectName().toStdString();
      EXPECT_TRUE(item->isIconVisibleInMenu()) << item->objectName().toStdString();
      ++shown;
    }
  }
  EXPECT_EQ(shown, 8 + 4 + 3 + 2);  // 对齐, 层次, 旋转, 镜像

  // Each toolbox item shows its kind's look: painted from its template at build time, or
  // for a drawn shape our drawing; every caption whole, 历史数据显示器 too.
  kv::ui::TaskPanel* toolbox = frame.Toolbox();
  for (int g = 0; g < toolbox->GroupCount(); ++g)
    for (const auto& item : toolbox->GroupItems(g)) {
      QToolButton* button = toolbox->ItemButton(item.id);
      ASSERT_NE(button, nullptr) << item.id;
      EXPECT_EQ(button->iconSize(), QSize(35, 35));
      ASSERT_FALSE(button->icon().isNull()) << item.id;
      const fs::path look = fs::path(KV_PROGRAM_DIR) / "UILayer" / "Toolbox" / (std::to_string(item.data) + ".png");
      // Chooses which picture is expected. For code 77 the template is Default/77.dll and the
      // picture UILayer/Toolbox/77.png; without a template the drawing would be kestrun-part-77.
      // Code 57 is expected to have a PNG whether or not it has a template.
      const bool templated = fs::exists(fs::path(KV_PROGRAM_DIR) / "Default" / (std::to_string(item.data) + ".dll"));
      if (templated || item.data == 57) {
        ASSERT_TRUE(fs::exists(look)) << item.data;
        EXPECT_EQ(IconPixels(button->icon()), QImage(QString::fromStdString(look.string()))
                                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << item.data;
      } else {
        EXPECT_EQ(IconPixels(button->icon()), OwnDrawing("kestrun-part-" + std::to_string(item.data))) << item.data;
      }
      ExpectWholeCaption(button, toolbox->viewport());
    }
  EXPECT_EQ(toolbox->ItemButton(53069)->text(), QStringLiteral("历史数据显示器"));
}

TEST_F(FrameUi, WithoutAnIconThemeTheBarsShowOurOwnPictures) {
  UseDesktopIconTheme();  // what the program's first picture does, done before the test's change
  const QStringList paths = QIcon::themeSearchPaths();
  // The search paths belong to the whole application. They are emptied before the frame is made,
  // since its commands get their icons then, and put back after the inner scope has destroyed it.
  QIcon::setThemeSearchPaths({});
  {
    EditorUi ui;
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {32790, "document-new"}, {57634, "edit-copy"}, {32783, "zoom-in"}, {2778, "kestrun-align-left"}}) {
      const QIcon icon = ui.frame->Commands().Action(id)->icon();
      ASSERT_FALSE(icon.isNull()) << name;
      EXPECT_TRUE(icon.name().isEmpty()) << name;
      EXPECT_EQ(IconPixels(icon), OwnDrawing(name)) << name;
    }
  }
  QIcon::setThemeSearchPaths(paths);
}

// A desktop theme with a picture of a name we draw and of one we do not: our drawing
// comes first, the theme gives only what we lack, nothing is searched for the editor's own
// names, and each name is looked up once however many commands show it.
TEST_F(FrameUi, OurOwnPicturesComeFirstAndEachNameIsLookedUpOnce) {
  UseDesktopIconTheme();
  const QStringList paths = QIcon::themeSearchPaths();
  // Paths and name are saved after UseDesktopIconTheme has run, so what is put back at the end is
  // the state the program works with.
  const QString theme = QIcon::themeName();
  test::TempDir icons{"kv_ui_theme"};
  const fs::path folder = icons.path() / "kvtheme" / "32x32" / "actions";
  // The folder must match the Directories entry of index.theme below, or Qt finds none of the
  // pictures in the theme.
  fs::create_directories(folder);
  test::WriteFile(icons.path() / "kvtheme" / "index.theme",
                  "[Icon Theme]\nName=kvtheme\nDirectories=32x32/actions\n\n[32x32/actions]\nSize=32\nType=Fixed\n");
  // Plain red can't be taken for one of our drawings, so a picture wrongly fetched from the theme
  // shows in the pixels.
  QImage red(32, 32, QImage::Format_ARGB32);
  red.fill(Qt::red);
  for (const char* name : {"document-new", "media-playback-start", "kestrun-align-left"})
    ASSERT_TRUE(red.save(QString::fromStdString((folder / (std::string(name) + ".png")).string())));
  QIcon::setThemeSearchPaths({QString::fromStdString(icons.path().string())});
  QIcon::setThemeName(QStringLiteral("kvtheme"));
  // Icons found earlier in the process are kept by name, so they must be dropped once the test's
  // theme is set. The same call at the end keeps pictures of this theme from reaching later tests.
  ForgetCommandIcons();
  {
    EditorUi ui;
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{32790, "document-new"}, {2778, "kestrun-align-left"}}) {
      const QIcon icon = ui.frame->Commands().Action(id)->icon();
      EXPECT_TRUE(icon.name().isEmpty()) << name;
      EXPECT_EQ(IconPixels(icon), OwnDrawing(name)) << name;
    }
    EXPECT_EQ(CommandIcon("media-playback-start").name(), QStringLiteral("media-playback-start"));
    EXPECT_TRUE(CommandIcon("kestrun-no-such-picture").isNull());
    // Copies of one QIcon share a cache key, while an icon loaded a second time gets a new one.
    // Equal keys thus show that the command and the direct call were given the same stored icon,
    // and the next line shows the same for a theme picture.
    EXPECT_EQ(CommandIcon("document-new").cacheKey(), ui.frame->Commands().Action(32790)->icon().cacheKey());
    EXPECT_EQ(CommandIcon("media-playback-start").cacheKey(), CommandIcon("media-playback-start").cacheKey());
  }
  QIcon::setThemeName(theme);
  QIcon::setThemeSearchPaths(paths);
  ForgetCommandIcons();
}

TEST_F(FrameUi, TheToolboxGroupsOpenAsTheSettingsSay) {
  // Written before the frame is made, which takes the groups' state from it: base=0 closes group 0
  // and control=1 opens group 1.
  test::WriteFile(folders_.Program() / "config.dll", "[Tool]\r\nbase=0\r\ncontrol=1\r\n");
  EditorUi ui;
  EXPECT_FALSE(ui.frame->Toolbox()->IsExpanded(0));
  EXPECT_TRUE(ui.frame->Toolbox()->IsExpanded(1));
}

TEST_F(FrameUi, StatusBarHasItsPanesAndHiddenBoxes) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  // The last entry is null because the version pane's text depends on the build; the loop stops
  // before it, and the pane is checked for the version text instead.
  const char* texts[kStatusPanes] = {"", "按钮名称", "控件坐标", "左:", "", "上:", "", "控件大小", "宽:", "", "高:", "", nullptr};
  for (int i = 0; i < kStatusPanes - 1; ++i) EXPECT_EQ(frame.PaneText(i), texts[i]) << i;
  EXPECT_NE(frame.PaneText(kStatusPaneVersion).find(GetExeVersion()), std::string::npos);
  EXPECT_EQ(frame.PaneIndex(61466), kStatusPaneVersion);
  // The panes left empty behind the four captions, for left, top, width and height in that order.
  // Box i has the id kBoxLeft + i, so the box in pane 9 is number 2.
  const int boxPanes[4] = {4, 6, 9, 11};
  for (int i = 0; i < 4; ++i) {
    QLineEdit* box = frame.PositionBox(i);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName().toInt(), kBoxLeft + i);
    EXPECT_EQ(frame.PaneWidget(boxPanes[i]), box);
    // The frame is not shown in this test, so isVisible would be false for a box that is not
    // hidden too. isVisibleTo asks whether the box would appear if the frame did.
    EXPECT_FALSE(box->isVisibleTo(&frame));
  }
  EXPECT_GE(frame.PaneWidget(4)->parentWidget()->width(), 40);
}

// A part far out on a large screen: every box shows its whole value, the first digit too.
TEST_F(FrameUi, ThePositionBoxesShowTheirWholeValues) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  ASSERT_TRUE(test::OpenProject(ui, Project()));
  vx::VxUnit* unit = test::AddSelectedRect(ui, 10, 20, 30, 40);
  ASSERT_NE(unit, nullptr);
  frame.show();
  // The values given fill the boxes as they are and need not be those of the selected part, which
  // stays at 10, 20. Long ones are chosen to try the width.
  frame.ShowPositionBoxes(1023.5, 767.5, 1024, 768);
  QApplication::processEvents();
  for (int i = 0; i < 4; ++i) {
    QLineEdit* box = frame.PositionBox(i);
    ASSERT_TRUE(box->isVisible()) << i;
    const QString text = box->text();
    // The text's start sits at the box's start: nothing scrolled out at the left.
    box->setCursorPosition(0);
    const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    box->end(false);
    // Moving the cursor to the end scrolls the text when it is too wide. A text of 42 pixels in a
    // box with room for 30 would put the end at most 30 from the start, so the distance equals the
    // text's full width only if nothing was scrolled.
    const int end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_EQ(end - start, box->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    EXPECT_LE(end, box->contentsRect().right()) << text.toStdString();
  }
}

TEST_F(FrameUi, ABoxEditChangesTheSelectedPartAndAFillingDoesNot) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  ASSERT_TRUE(test::OpenProject(ui, Project()));
  vx::VxUnit* unit = test::AddSelectedRect(ui, 10, 20, 30, 40);
  ASSERT_NE(unit, nullptr);
  // Clears what opening the project and adding the part may have left, so that the flag tells
  // about the boxes alone.
  ui.view->SetModified(false);
  frame.ShowPositionBoxes(unit->Left(), 20, 30, 40);
  EXPECT_EQ(frame.PositionBox(0)->text(), QStringLiteral("10.0"));
  EXPECT_TRUE(frame.PositionBox(3)->isVisibleTo(&frame));
  EXPECT_FALSE(ui.view->IsProjectModified());  // filling moves nothing
  EXPECT_EQ(unit->Left(), 10.0);

  // The cases run in order on one part, and each starts from what the earlier ones left. The
  // refused exponent expects 0 in X because "-12" has set it there, while width and height are
  // still 30 and 40 since their cases are all refused.
  struct Case {
    const char* name;
    int box;
    QString before, last;
    bool refused;
    double value;  // the unit's value after the keystroke
  } cases[] = {
      {"a digit moves the part", 0, "1", "5", false, 15},
      {"a decimal point", 1, "7.", "5", false, 7.5},
      {"minus in X gives 0", 0, "-1", "2", false, 0},
      {"minus in Y gives 0", 1, "-", "4", false, 0},
      {"minus in width is refused", 2, "-1", "2", true, 30},
      {"two points are refused", 3, "1.", ".", true, 40},
      {"letters are refused", 2, "ab", "c", true, 30},
      {"an exponent is refused", 0, "1e", "5", true, 0},
      {"an empty box gives 0", 1, "5", "", false, 0},
      {"400 digits are refused", 2, QString(399, QLatin1Char('9')), "9", true, 30},
  };
  for (const Case& c : cases) {
    // Messages pile up over the cases, so each case compares with the count before its own
    // keystroke.
    const size_t before = answers_.messageBoxes().size();
    Type(frame.PositionBox(c.box), c.before, c.last);
    double value = 0;
    switch (c.box) {
      case 0: unit->get_Left(value); break;
      case 1: unit->get_Top(value); break;
      case 2: unit->get_Width(value); break;
      default: unit->get_Height(value); break;
    }
    EXPECT_DOUBLE_EQ(value, c.value) << c.name;
    if (c.refused) {
      // Exactly one more message: the text put in beforehand, such as "-1", must raise none of its
      // own. After the refusal the box falls back to the part's value with one decimal, so a width
      // of 30 reads "30.0".
      ASSERT_EQ(answers_.messageBoxes().size(), before + 1) << c.name;
      EXPECT_EQ(answers_.messageBoxes().back().text, "请输入数字!") << c.name;
      EXPECT_EQ(frame.PositionBox(c.box)->text().toStdString(), Format("%0.1f", c.value)) << c.name;
    } else {
      EXPECT_EQ(answers_.messageBoxes().size(), before) << c.name;
    }
  }
  EXPECT_TRUE(ui.view->IsProjectModified());

  ui.view->Canvas().ActiveSheet()->ClearSelection();  // no selection: nothing
  const size_t before = answers_.messageBoxes().size();
  // With a part selected the letter would be refused with a message. Without one the edit is
  // dropped silently.
  Type(frame.PositionBox(0), "", "x");
  EXPECT_EQ(answers_.messageBoxes().size(), before);
}

TEST_F(FrameUi, AStatePickGoesToTheViewForOnePartOnly) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  QComboBox* combo = frame.StateCombo();
  ASSERT_TRUE(test::OpenProject(ui, Project()));
  frame.UpdateCommandUI();
  EXPECT_FALSE(combo->isEnabled());  // nothing selected
  vx::VxUnit* first = test::AddSelectedRect(ui, 10, 20, 30, 40);
  // The test sets the flag itself, and the combo follows it at the next UpdateCommandUI.
  frame.singleSelection = 1;
  frame.UpdateCommandUI();
  EXPECT_TRUE(combo->isEnabled());
  combo->setCurrentIndex(1);
  // setCurrentIndex does not raise activated, which Qt keeps for the user's own pick, so the test
  // emits it. The view then gets state 1 and the number of states, 2.
  emit combo->activated(1);
  EXPECT_EQ(ui.view->states, (std::vector<std::pair<int, int>>{{1, 2}}));

  vx::VxUnit* second = test::AddSelectedRect(ui, 50, 60, 30, 40);
  // AddSelectedRect clears the selection before it selects the new part, so the first one is added
  // again to have two selected.
  ui.view->Canvas().ActiveSheet()->Select(first);
  frame.singleSelection = 0;
  frame.UpdateCommandUI();
  EXPECT_FALSE(combo->isEnabled());
  // A disabled combo doesn't stop a signal emitted directly. The frame must therefore look at the
  // selection itself, and the view gets no second entry.
  emit combo->activated(1);  // a pick that reaches the frame anyway
  EXPECT_EQ(Messages().back(), "选择的控件数目超过一个!");
  EXPECT_EQ(ui.view->states.size(), 1u);
  (void)second;

  frame.frameState = kFrameNoProject;
  // Set back to 1, so that the missing project is the one reason left for the combo to be
  // disabled.
  frame.singleSelection = 1;
  frame.UpdateCommandUI();
  EXPECT_FALSE(combo->isEnabled());  // no project
}

TEST_F(FrameUi, LayoutAndToolboxStateAreKeptOverTwoFrames) {
  {
    EditorUi ui;
    ui.frame->ShowMaximizedOnScreen();
    ui.frame->ShowPane(kPaneOutput, false);
    ui.frame->Toolbox()->SetExpanded(1, false);
    // The close is what writes the layout file and the toolbox's groups, so the frame is closed
    // properly and not just destroyed.
    ASSERT_TRUE(ui.frame->close());
  }
  const fs::path user = folders_.Program() / "UILayer" / "UILayer.qvhmi";
  ASSERT_TRUE(fs::is_regular_file(user));
  EXPECT_GT(fs::file_size(user), 254u);
  EXPECT_EQ(IniRead((folders_.Program() / "config.dll").string(), "Tool", "control"), "0");
  EXPECT_EQ(IniRead((folders_.Program() / "config.dll").string(), "Tool", "base"), "1");
  {
    EditorUi ui;
    ui.frame->ShowMaximizedOnScreen();
    EXPECT_FALSE(ui.frame->IsPaneShown(kPaneOutput));  // closed at exit stays closed
    EXPECT_TRUE(ui.frame->IsPaneShown(kPaneToolbox));
    EXPECT_TRUE(ui.frame->Toolbox()->IsExpanded(0));
    EXPECT_FALSE(ui.frame->Toolbox()->IsExpanded(1));

    // The reset applies the shipped layout and keeps it as the user's.
    const fs::path base = folders_.Program() / "UILayer" / "UIBase.qvhmi";
    // Makes a base layout with the output pane shown and the project tree hidden, then shows the
    // tree again. The tree's state thus tells whether the reset has been applied: still shown
    // after No, hidden after Yes.
    ui.frame->ShowPane(kPaneOutput, true);
    ui.frame->ShowPane(kPaneProjectTree, false);
    ASSERT_TRUE(ui.frame->SaveLayout(base.string()));
    ui.frame->ShowPane(kPaneProjectTree, true);
    answers_.QueueButton(DialogButton::No);
    ASSERT_TRUE(ui.frame->RunCommand(kCmdResetLayout));
    EXPECT_TRUE(ui.frame->IsPaneShown(kPaneProjectTree));
    answers_.QueueButton(DialogButton::Yes);
    ASSERT_TRUE(ui.frame->RunCommand(kCmdResetLayout));
    EXPECT_EQ(answers_.messageBoxes().back().text, "是否立即复位工作区？");
    EXPECT_FALSE(ui.frame->IsPaneShown(kPaneProjectTree));
    // Shown once more before the user's file is loaded. The tree can go hidden again only if the
    // reset has also written its layout to that file.
    ui.frame->ShowPane(kPaneProjectTree, true);
    ASSERT_TRUE(ui.frame->LoadLayout(user.string()));  // kept as the user's
    EXPECT_FALSE(ui.frame->IsPaneShown(kPaneProjectTree));
  }
}

TEST_F(FrameUi, TheShippedLayoutApplies) {
  EditorUi ui;
  // The toolbox is hidden first, so that finding it shown proves the file was applied and not
  // merely accepted.
  ui.frame->ShowPane(kPaneToolbox, false);
  EXPECT_TRUE(ui.frame->LoadLayout(std::string(KV_PROGRAM_DIR) + "/UILayer/UIBase.qvhmi"));
  EXPECT_TRUE(ui.frame->IsPaneShown(kPaneToolbox));
  EXPECT_TRUE(ui.frame->IsPaneShown(kPaneOutput));
  EXPECT_TRUE(ui.frame->IsPaneShown(kPaneProjectTree));
}

TEST_F(FrameUi, ABadLayoutFileLeavesThePanesAsCreated) {
  const fs::path user = folders_.Program() / "UILayer" / "UILayer.qvhmi";
  std::string good;
  {
    EditorUi ui;
    // The good layout hides the output pane, unlike a new frame. If a spoilt copy were applied
    // after all, the pane would be missing and the case would fail.
    ui.frame->ShowPane(kPaneOutput, false);
    ASSERT_TRUE(ui.frame->SaveLayout(user.string()));
    good = test::ReadFile(user);
  }
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"empty", [&] { test::WriteFile(user, ""); }},
      {"truncated", [&] { test::WriteFile(user, good.substr(0, good.size() / 2)); }},
      {"another version", [&] { test::WriteFile(user, IniSet(good, kLayoutSection, "Version", "2")); }},
      {"garbage state", [&] { test::WriteFile(user, IniSet(good, kLayoutSection, "State", "QUJD")); }},
      {"a folder", [&] {
         fs::remove(user);
         fs::create_directory(user);
       }},
  };
  // Each case starts with nothing at the path; remove_all is used because one case leaves a folder
  // there. The frame is made after the spoiling, so both ways of reading are tried: at the start,
  // which keeps the panes as created, and by LoadLayout, which returns false.
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove_all(user, ec);
    c.spoil();
    EditorUi ui;
    ui.frame->ShowMaximizedOnScreen();
    EXPECT_TRUE(ui.frame->IsPaneShown(kPaneOutput)) << c.name;
    EXPECT_FALSE(ui.frame->LoadLayout(user.string())) << c.name;
  }
  // A UILayer that cannot be written: the close goes on.
  std::error_code ec;
  fs::remove_all(folders_.Program() / "UILayer", ec);
  // A plain file in the folder's place keeps the layout from being written below it, whatever
  // rights the test runs with.
  test::WriteFile(folders_.Program() / "UILayer", "not a folder");
  EditorUi ui;
  EXPECT_TRUE(ui.frame->close());
}

TEST_F(FrameUi, RecentProjectsAreKeptNewestFirstAndReopen) {
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(Project("p" + std::to_string(i) + ".qvhmi"));
  {
    EditorUi ui;
    // Five projects are opened and four are kept, so the first, paths[0], drops off the end. The
    // frame made after this scope must find the same four.
    for (const std::string& p : paths) ASSERT_TRUE(test::OpenProject(ui, p));
    EXPECT_EQ(ui.frame->RecentFiles().Entries(), (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));
  }
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  ASSERT_EQ(frame.RecentFiles().Entries().size(), 4u);
  EXPECT_EQ(frame.Commands().Action(kCmdRecentFirst)->text().toStdString(), "&1 " + paths[4]);
  EXPECT_TRUE(frame.Commands().Action(kCmdRecentFirst + 3)->isVisible());

  // An entry whose file vanished is dropped with its message; the open project stays.
  ASSERT_TRUE(test::OpenProject(ui, paths[0]));
  // Opening paths[0] again puts it in front and pushes out the oldest, paths[1]. The fourth entry
  // is now paths[2], whose file is removed next and which kCmdRecentFirst + 3 then asks for.
  ASSERT_EQ(frame.RecentFiles().Entries(), (std::vector<std::string>{paths[0], paths[4], paths[3], paths[2]}));
  fs::remove(paths[2]);
  ASSERT_TRUE(frame.RunCommand(kCmdRecentFirst + 3));
  EXPECT_EQ(Messages().back(), "当前工程文件不存在！");
  EXPECT_EQ(frame.RecentFiles().Entries(), (std::vector<std::string>{paths[0], paths[4], paths[3]}));
  // Three entries are left, so the fourth command has nothing to show and is hidden.
  EXPECT_FALSE(frame.Commands().Action(kCmdRecentFirst + 3)->isVisible());
  EXPECT_EQ(g_projectPath, paths[0]);
  EXPECT_TRUE(frame.IsProjectOpen());

  // Unsaved changes: Cancel changes nothing, No opens the entry.
  ui.view->SetModified(true);
  answers_.QueueButton(DialogButton::Cancel);
  // The second entry is paths[4]. The same command runs twice with different answers, which works
  // because Cancel leaves the list in its order.
  ASSERT_TRUE(frame.RunCommand(kCmdRecentFirst + 1));
  EXPECT_EQ(answers_.messageBoxes().back().text, "是否保存当前工程？");
  EXPECT_EQ(answers_.messageBoxes().back().caption, "提示");
  EXPECT_EQ(g_projectPath, paths[0]);
  EXPECT_TRUE(ui.view->IsProjectModified());
  answers_.QueueButton(DialogButton::No);
  ASSERT_TRUE(frame.RunCommand(kCmdRecentFirst + 1));
  EXPECT_EQ(g_projectPath, paths[4]);
  // The changes were given up with No, so the project just opened starts unmodified.
  EXPECT_FALSE(ui.view->IsProjectModified());
  EXPECT_EQ(frame.RecentFiles().Entries().front(), paths[4]);
}

TEST_F(FrameUi, TheEditorAfterACrashOpensTheCopyAsTheProject) {
  const std::string project = Project();
  const std::string copy = RecoveryCopyPath(project);
  EXPECT_EQ(copy, (folders_.Files() / "demo.recovered.qvhmi").string());
  test::WriteOneScreenProject(copy);
  const std::string original = test::ReadFile(project);
  // Each option is one argument, its name joined to its value, as the crash handler passes them
  // on. The report's path is just handed over here; no such file is made.
  StartOptions options = ParseCommandLine({std::string(kArgCrashReport) + "/x/Log/r.txt",
                                           std::string(kArgRecoveryOf) + project, std::string(kArgRecoveryCopy) + copy});
  ASSERT_TRUE(options.afterCrash);
  // The project must not come in as a file to open, or the start would load it in place of the
  // copy.
  EXPECT_TRUE(options.openPath.empty());
  answers_.QueueButton(DialogButton::Yes);
  EXPECT_TRUE(AskRestartAfterCrash(options));
  const std::string asked = answers_.messageBoxes().back().text;
  // A search from the end limited to position 0 finds the text only at the very start, so this
  // checks how the question begins.
  EXPECT_EQ(asked.rfind("非常抱歉，由于检测到进程异常退出，是否立即重新运行？", 0), 0u);
  EXPECT_NE(asked.find(copy), std::string::npos);
  EditorUi ui;
  OpenRecoveryCopy(*ui.frame, options);
  ASSERT_TRUE(ui.frame->IsProjectOpen());
  // The contents come from the copy, but the path is the project's, so a later save goes to the
  // project. Until then the modified flag is set and the project's file keeps its old bytes.
  EXPECT_EQ(g_projectPath, project);
  EXPECT_TRUE(ui.view->IsProjectModified());
  EXPECT_EQ(test::ReadFile(project), original);

  // Without a copy the question says so, and No ends the start.
  options.recoveryCopy = (folders_.Files() / "none.qvhmi").string();
  answers_.QueueButton(DialogButton::No);
  EXPECT_FALSE(AskRestartAfterCrash(options));
  EXPECT_NE(answers_.messageBoxes().back().text.find("未能自动保存"), std::string::npos);
}

TEST_F(FrameUi, TheUsbObjectLivesFromStartToTheRealClose) {
  EditorUi ui;
  CMainFrame& frame = *ui.frame;
  ASSERT_NE(frame.Usb(), nullptr);
  ASSERT_TRUE(test::OpenProject(ui, Project()));
  ui.view->SetModified(true);
  // The answer goes to the question about the unsaved project. Cancel makes close return false,
  // and the frame goes on with all it has.
  answers_.QueueButton(DialogButton::Cancel);
  EXPECT_FALSE(frame.close());
  EXPECT_NE(frame.Usb(), nullptr);  // a cancelled close keeps it
  // The closing state is set by hand and no answer is queued: this close must go through, and it
  // ends the object Usb() gives while the frame itself still exists.
  frame.frameState = kFrameClosing;
  EXPECT_TRUE(frame.close());
  EXPECT_EQ(frame.Usb(), nullptr);
}

}  // namespace
}  // namespace kv
