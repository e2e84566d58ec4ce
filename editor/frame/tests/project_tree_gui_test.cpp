// The project tree and output panes of the main frame: the outline, the fills of pages,
// links, recipe and collector, the clicks, the context menus, the pane toggles and the
// output lines, also from worker threads.
#include "editor/frame/tests/project_frame.h"

#include <QDockWidget>
#include <QListWidget>
#include <QMouseEvent>

#include <thread>

#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/output_queue.h"

namespace kv {
namespace {

using test::ProjectFrame;
using Strings = std::vector<std::string>;

// The image number is stored beside the page index: Qt::UserRole holds the index, the next role
// the image. An item without one reads as 0.
int ImageOf(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole + 1).toInt(); }

TEST_F(ProjectFrame, OutlineBeforeAnyProject) {
  // Panes and tree are looked up by Qt object name, which is their numeric id written in decimal.
  ASSERT_NE(frame_.findChild<QDockWidget*>("40000"), nullptr);
  ASSERT_NE(frame_.findChild<QDockWidget*>("40002"), nullptr);
  EXPECT_EQ(frame_.findChild<QTreeWidget*>("61452"), &Tree());
  ASSERT_EQ(Tree().topLevelItemCount(), 1);
  QTreeWidgetItem* root = Tree().topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "触摸屏");
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(Children(root), (Strings{"连接", "设置", "画面", "窗口", "历史数据", "报警区", "配方", "资料传输"}));
  // Nodes with an accessor are checked through it, which also proves that the accessor returns the
  // right node. The settings and alarm nodes are reached by their position under the root, 1 and
  // 5.
  const struct {
    QTreeWidgetItem* node;
    const char* text;
    int image;
    Strings children;
  } nodes[] = {
      {frame_.LinkNode(), "连接", 2, {"COM1连接", "COM2连接"}},
      {root->child(1), "设置", 5, {"系统参数", "人机状态", "PLC控制", "时钟设置", "文件保护"}},
      {frame_.ScreenNode(), "画面", 8, {}},
      {frame_.WindowNode(), "窗口", 7, {}},
      {frame_.HistoryNode(), "历史数据", 11, {}},
      {root->child(5), "报警区", 9, {"数位报警区", "类比报警区"}},
      {frame_.RecipeNode(), "配方", 4, {}},
      {frame_.DataTransferNode(), "资料传输", 12, {}},
  };
  for (const auto& n : nodes) {
    ASSERT_NE(n.node, nullptr) << n.text;
    EXPECT_EQ(n.node->text(0).toStdString(), n.text);
    EXPECT_EQ(ImageOf(n.node), n.image) << n.text;
    EXPECT_EQ(Children(n.node), n.children) << n.text;
  }
  const Strings settingsImages = {"5", "1", "10", "6", "3"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::to_string(ImageOf(root->child(1)->child(i))), settingsImages[size_t(i)]);
}

TEST_F(ProjectFrame, PagesFillTheirNodesWithIndexAndName) {
  // A sheet of page kind 2 belongs to neither node.
  OpenProject({{u"主画面", 0}, {u"弹窗", 1}, {u"B", 0}, {u"odd", 2}, {u"W2", 1}});
  // The cursor holds a sheet index, not a position in the tree. Sheet 2 is "B", the second child
  // of its node, and the fill must select that child.
  frame_.pageCursor = 2;
  frame_.FillScreenNodes();
  frame_.FillScreenNodes();  // a second fill replaces the first
  // The number in the text is the sheet index, so it has gaps within a node: "B" is the second
  // screen but shows 002, because the window on sheet 1 is counted too.
  EXPECT_EQ(Children(frame_.ScreenNode()), (Strings{"000:主画面", "002:B"}));
  EXPECT_EQ(Children(frame_.WindowNode()), (Strings{"001:弹窗", "004:W2"}));
  EXPECT_EQ(frame_.ScreenNode()->child(1)->data(0, Qt::UserRole).toInt(), 2);
  EXPECT_EQ(ImageOf(frame_.WindowNode()->child(0)), 7);
  EXPECT_EQ(frame_.SelectedTreeItem(), frame_.ScreenNode()->child(1));
  EXPECT_EQ(frame_.CountScreens(), 2);
  EXPECT_GT(view_.hooks, 0);
}

TEST_F(ProjectFrame, CountScreensOfOneScreenAndTwoWindows) {
  OpenProject({{u"S", 0}, {u"W1", 1}, {u"W2", 1}});
  EXPECT_EQ(frame_.CountScreens(), 1);
}

TEST_F(ProjectFrame, TwoHundredAndOneSheetsListOnlyThoseWithARecord) {
  // There are more sheets than screen records. Filling and counting must both stop at the end of
  // the table, since a sheet beyond it has no page kind to read. The untouched records count as
  // screens, so both results equal the table size.
  for (int i = 0; i < 201; ++i) view_.document->AddSheet(nullptr);
  frame_.FillScreenNodes();
  EXPECT_EQ(frame_.ScreenNode()->childCount(), project::kScreenTableEntries);
  EXPECT_EQ(frame_.CountScreens(), project::kScreenTableEntries);
}

TEST_F(ProjectFrame, LinkRecipeAndCollectorNodes) {
  project::ProjectTables& t = project::Tables();
  // Link names are kept in GBK and shown as UTF-8, so the fill has to convert them.
  t.links[0].linkName = gbk::FromUtf8("PLC一");
  t.links[1].linkName = "HMI2";
  frame_.FillLinkNodes();
  frame_.FillLinkNodes();
  EXPECT_EQ(Children(frame_.LinkNode()), (Strings{"PLC一", "HMI2"}));

  t.collector.collectorName = "C1";
  t.recipes.recipeName = "R1";
  // The names are already set here while the count and the enabling flag are still 0. The flags
  // decide whether a child appears, not the names.
  frame_.FillCollectorNode();  // no collector, no recipe: nodes stay empty
  frame_.FillRecipeNode();
  EXPECT_TRUE(Children(frame_.HistoryNode()).empty());
  t.system.collectorCount = 1;
  t.system.recipesEnabled = 1;
  frame_.FillCollectorNode();
  frame_.FillRecipeNode();
  t.collector.collectorName = "C2";
  frame_.FillCollectorNode();  // a renamed collector replaces its child
  EXPECT_EQ(Children(frame_.HistoryNode()), Strings{"C2"});
  EXPECT_EQ(Children(frame_.RecipeNode()), Strings{"R1"});
  // With a count of 0 the fill returns without clearing the node, so it cannot be used to take a
  // deleted collector's item out of the tree.
  t.system.collectorCount = 0;
  t.collector.collectorName = "C3";
  frame_.FillCollectorNode();  // without a collector the old child stays
  EXPECT_EQ(Children(frame_.HistoryNode()), Strings{"C2"});
}

TEST_F(ProjectFrame, AClickOpensAScreenOnlyWhenAScreenWasSelectedBefore) {
  OpenProject({{u"A", 0}, {u"B", 0}, {u"W", 1}});
  Show();
  QTreeWidgetItem* a = frame_.ScreenNode()->child(0);
  QTreeWidgetItem* b = frame_.ScreenNode()->child(1);
  QTreeWidgetItem* w = frame_.WindowNode()->child(0);

  // The first argument is the item selected before the click, the second the point clicked. Both
  // matter: the same point on B gives no request after the "画面" node, but gives one after screen
  // A.
  frame_.OnProjectTreeClick(frame_.ScreenNode(), At(b));  // "画面" itself was selected
  EXPECT_EQ(frame_.pageRequest, 0);
  frame_.OnProjectTreeClick(a, At(b));
  // A screen is not opened within the click. The click leaves a request and the sheet index.
  EXPECT_EQ(frame_.pageRequest, 1);
  EXPECT_EQ(frame_.pageRequestIndex, 1);
  EXPECT_EQ(frame_.SelectedTreeItem(), b);

  view_.calls.clear();
  frame_.OnProjectTreeClick(w, At(w));  // a window opens at once
  EXPECT_EQ(view_.document->ActiveSheet(), view_.document->GetSheet(2));
  // Sheet 2 has the back colour 0x100 + 2 = 258 from OpenProject. The two blanks after "picture"
  // are the recorder's own and a picture name that is a single blank.
  EXPECT_EQ(view_.calls, (Strings{"back 258", "pattern 1", "picture  ", "repaint"}));

  frame_.frameState = kFrameNoProject;  // without a project a click does nothing
  // The earlier click left the request at 1, so it is reset to make a new one visible.
  frame_.pageRequest = 0;
  frame_.OnProjectTreeClick(a, At(a));
  EXPECT_EQ(frame_.pageRequest, 0);
}

TEST_F(ProjectFrame, MouseClicksOnTheTreeReachTheFrame) {
  OpenProject({{u"A", 0}, {u"B", 0}});
  Show();
  QWidget* viewport = Tree().viewport();
  auto click = [&](QTreeWidgetItem* item) {
    const QPoint at = At(item);
    // The frame reads the cursor position itself when the selection changes, so it must agree with
    // the events sent. The point is captured by value because the function stays in the frame
    // after this lambda has returned.
    frame_.cursorPos = [viewport, at] { return viewport->mapToGlobal(at); };
    // Press and release go through the viewport, as real clicks do, so the connection from the
    // tree to the frame is tested too. On release the left button no longer counts as held.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  };
  click(frame_.ScreenNode());
  click(frame_.ScreenNode()->child(1));  // "画面" was selected: this click only selects
  EXPECT_EQ(frame_.SelectedTreeItem(), frame_.ScreenNode()->child(1));
  EXPECT_EQ(frame_.pageRequest, 0);
  // Now screen B is the former selection, so this click does open the page.
  click(frame_.ScreenNode()->child(0));
  EXPECT_EQ(frame_.pageRequest, 1);
  EXPECT_EQ(frame_.pageRequestIndex, 0);
}

TEST_F(ProjectFrame, SelectionFollowsTheMouseWhileItRestsOnAnItem) {
  OpenProject({{u"A", 0}, {u"B", 0}});
  Show();
  QTreeWidgetItem* a = frame_.ScreenNode()->child(0);
  QTreeWidgetItem* b = frame_.ScreenNode()->child(1);
  frame_.cursorPos = [&] { return Tree().viewport()->mapToGlobal(At(a)); };
  // The cursor rests on A, so the frame puts the selection back there. This is why the fixture
  // keeps the cursor far away from the tree: otherwise Select could not hold in the other tests.
  Select(b);  // the arrow keys moved the selection
  EXPECT_EQ(frame_.SelectedTreeItem(), a);
  frame_.cursorPos = [] { return QPoint(-1000, -1000); };
  Select(b);
  EXPECT_EQ(frame_.SelectedTreeItem(), b);
}

TEST_F(ProjectFrame, RightClickMenus) {
  OpenProject({{u"A", 0}, {u"W", 1}});
  Show();
  // Returns the menu as "command text;" for each entry, or an empty string if none was shown. As
  // menuAnswer_ is 0, no command is chosen and the tree stays as it is between cases.
  auto menuOf = [this](QTreeWidgetItem* item) {
    menus_.clear();
    frame_.OnProjectTreeRClick(At(item));
    std::string shown;
    for (const auto& menu : menus_)
      for (const auto& entry : menu) shown += std::to_string(entry.command) + " " + entry.text + ";";
    return shown;
  };
  const struct {
    QTreeWidgetItem* item;
    const char* menu;
  } cases[] = {
      {frame_.ScreenNode(), "61452 添加画面;"},
      {frame_.ScreenNode()->child(0), "61454 打开(&O);61455 删除(&D);61453 属性(&P);61481 复制(&C);"},
      {frame_.WindowNode(), "61456 添加窗口;"},
      {frame_.WindowNode()->child(0), "61458 打开(&O);61459 删除(&D);61457 属性(&P);61482 复制(&C);"},
      {frame_.HistoryNode(), "61463 添加历史数据收集器(&N);"},
      {frame_.RecipeNode(), "61462 添加配方(&N);"},
      {Tree().topLevelItem(0), ""},  // the root has no parent: no menu
      {frame_.LinkNode(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(menuOf(c.item), c.menu) << c.item->text(0).toStdString();

  // The chosen command runs: a new recipe, whose item then has its own menu.
  menuAnswer_ = kCmdAddRecipe;
  // The popup handler now answers with the add command, so this right click creates the recipe.
  // The answer goes back to 0 at once, or the next menu would run the command again.
  menuOf(frame_.RecipeNode());
  menuAnswer_ = 0;
  ASSERT_EQ(Children(frame_.RecipeNode()), Strings{"配方0"});
  EXPECT_EQ(menuOf(frame_.RecipeNode()->child(0)), "61460 打开(&O);61461 删除(&D);");
  EXPECT_EQ(menuOf(frame_.RecipeNode()), "");  // one recipe at most
  // Exactly one box: the second right click on the recipe node gave the message in place of a
  // menu, and none of the earlier clicks raised one.
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "已经存在一个配方，请删除配方后再新建!");
  EXPECT_EQ(answers_.messageBoxes()[0].caption, "Kestrun");
  EXPECT_EQ(answers_.messageBoxes()[0].flags, mb::kIconExclamation);

  // Empty space clears the selection and shows nothing.
  Select(frame_.ScreenNode());
  menus_.clear();
  // Two pixels above the bottom edge lies below the last item, because Show makes the tree 900
  // pixels high.
  frame_.OnProjectTreeRClick(QPoint(5, Tree().viewport()->height() - 2));
  EXPECT_EQ(frame_.SelectedTreeItem(), nullptr);
  EXPECT_TRUE(menus_.empty());
}

TEST_F(ProjectFrame, RightClickWithoutAProjectAsksForOne) {
  Show();
  // OpenProject was not called. The tree outline exists all the same, so the click hits a real
  // node and has to be refused for the missing project.
  frame_.OnProjectTreeRClick(At(frame_.ScreenNode()));
  EXPECT_TRUE(menus_.empty());
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "请先打开或新建一个工程文件！");
}

TEST_F(ProjectFrame, DoubleClickRunsTheItemsCommand) {
  OpenProject({{u"A", 0}, {u"B", 0}});
  project::Tables().links[0].linkName = "COM1连接";
  // One link keeps its default name and one does not, so the link must be found by something other
  // than a fixed text.
  project::Tables().links[1].linkName = "Drive";  // renamed on its link page
  frame_.FillLinkNodes();
  Strings ran;
  // Both the argument and linkCursor are recorded: the cursor must already point at the link when
  // the sheet opens.
  frame_.dialogs.linkSheet = [&](int link) { ran.push_back("link " + std::to_string(link) + " " + std::to_string(frame_.linkCursor)); };
  frame_.Commands().SetHandler(kCmdClock, [&] { ran.push_back("clock"); });
  frame_.dialogs.protectFileDialog = [&] { ran.push_back("protect"); };
  frame_.dialogs.digitalAlarmDialog = [&] { ran.push_back("bit alarms"); };
  frame_.dialogs.dataTransferList = [&] { ran.push_back("transfers"); };
  frame_.dialogs.partSheet = [&](int kind) { ran.push_back("sheet " + std::to_string(kind)); };
  QTreeWidgetItem* root = Tree().topLevelItem(0);
  // Gives the history node the child that the last case needs. Whatever this call records in ran
  // is dropped by the clear at the start of each case.
  frame_.OnAddCollector();
  const std::pair<QTreeWidgetItem*, const char*> cases[] = {
      {frame_.LinkNode()->child(1), "link 1 1"},
      {frame_.LinkNode()->child(0), "link 0 0"},
      {root->child(1)->child(3), "clock"},
      {root->child(1)->child(4), "protect"},
      {root->child(5)->child(0), "bit alarms"},
      {frame_.DataTransferNode(), "transfers"},
      {frame_.HistoryNode()->child(0), "sheet 76"},
  };
  for (const auto& [item, want] : cases) {
    ran.clear();
    // The double click handler takes no point and works on the current selection, so selecting the
    // item is enough.
    Select(item);
    frame_.OnProjectTreeDblClk();
    EXPECT_EQ(ran, Strings{want}) << item->text(0).toStdString();
  }
  Select(frame_.ScreenNode()->child(1));
  frame_.OnProjectTreeDblClk();
  // A screen takes the same way as with a single click, through the page request, and no dialog
  // runs.
  EXPECT_EQ(frame_.pageRequest, 1);
  EXPECT_EQ(frame_.pageRequestIndex, 1);
  ran.clear();
  Select(root);  // no parent: nothing
  frame_.OnProjectTreeDblClk();
  EXPECT_TRUE(ran.empty());
}

TEST_F(ProjectFrame, PaneTogglesAndTheOutputMessage) {
  Show();
  // Both panes start shown. Two runs of the command bring each back, and the check mark of the
  // command has to follow the pane.
  for (const int command : {kCmdToggleOutput, kCmdToggleProjectTree}) {
    const int pane = command == kCmdToggleOutput ? kPaneOutput : kPaneProjectTree;
    EXPECT_TRUE(frame_.Commands().State(command).checked);
    frame_.RunCommand(command);
    EXPECT_FALSE(frame_.IsPaneShown(pane));
    EXPECT_FALSE(frame_.Commands().State(command).checked);
    frame_.RunCommand(command);
    EXPECT_TRUE(frame_.IsPaneShown(pane));
  }
  // The message sets the state given, 0 for hidden and 1 for shown. It does not toggle, so sending
  // 1 twice is harmless.
  frame_.Messages().Send(kMsgShowOutput, 0);
  EXPECT_FALSE(frame_.IsPaneShown(kPaneOutput));
  frame_.Messages().Send(kMsgShowOutput, 1);
  EXPECT_TRUE(frame_.IsPaneShown(kPaneOutput));
  frame_.Messages().Send(kMsgShowOutput, 1);  // shown stays shown
  EXPECT_TRUE(frame_.IsPaneShown(kPaneOutput));
  EXPECT_EQ(frame_.Messages().Send(kMsgIgnored), 0);
  EXPECT_TRUE(frame_.Messages().Has(kMsgNoAction));
  EXPECT_EQ(frame_.Messages().Send(kMsgNoAction, 5, 6), 0);
}

TEST_F(ProjectFrame, ReloadForEditingRestoresThePages) {
  OpenProject({{u"S0", 0}});
  // Stands in for the background that a screen picture leaves behind, which the reload has to
  // remove.
  vx::VxCreateUnit(*view_.document, view_.document->GetSheet(0), u"rect", 0, 0, 1500, 1500)->SetName(u"road");
  frame_.projectPath = "/p/a b.qvhmi";
  // A parameter of 0 must not reach the view; only 1 starts the reload. The path contains a blank
  // and has to arrive unchanged.
  frame_.Messages().Send(kMsgReloadDesign, 0);
  EXPECT_TRUE(view_.calls.empty());
  frame_.Messages().Send(kMsgReloadDesign, 1);
  EXPECT_EQ(view_.calls, Strings{"design /p/a b.qvhmi"});
  EXPECT_EQ(view_.document->GetSheet(0)->UnitByName(u"road"), nullptr);
}

TEST_F(ProjectFrame, OutputLinesCarryTheTimeAndAreSelected) {
  // The clock gives hour, minute and second. One-digit values are padded, so 9, 5, 7 becomes
  // 09:05:07.
  frame_.outputClock = [] { return std::array<int, 3>{9, 5, 7}; };
  EXPECT_EQ(frame_.AppendOutputLine("编译完成"), 0);
  // The result is the row of the new line. A null text still adds a line, holding just the prefix
  // and the time.
  EXPECT_EQ(frame_.AppendOutputLine(nullptr), 1);
  QListWidget& list = *frame_.OutputList();
  EXPECT_EQ(list.item(0)->text().toStdString(), "[QVHMI] 09:05:07 编译完成");
  EXPECT_EQ(list.item(1)->text().toStdString(), "[QVHMI] 09:05:07 ");
  EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(ProjectFrame, WorkersLinesReachThePaneInOrder) {
  frame_.outputClock = [] { return std::array<int, 3>{0, 0, 0}; };
  constexpr int kLines = 150;  // more than the pane's queue held
  std::vector<std::thread> workers;
  for (char who : {'a', 'b'})
    workers.emplace_back([who] {
      for (int i = 0; i < kLines; ++i) EditorOutputQueue().Append(std::string(1, who) + std::to_string(i));
    });
  // Once the threads are joined all 300 lines have been appended, but the list fills only as this
  // thread processes events.
  for (auto& w : workers) w.join();
  QListWidget& list = *frame_.OutputList();
  // The limit on the rounds makes a lost line fail the test instead of hanging it.
  for (int spins = 0; list.count() < 2 * kLines && spins < 1000; ++spins) QApplication::processEvents();
  ASSERT_EQ(list.count(), 2 * kLines);
  // Only the order within one worker is fixed. a0 b0 b1 a1 passes, while a1 before a0 fails,
  // because next[0] still expects 0.
  int next[2] = {0, 0};
  for (int i = 0; i < list.count(); ++i) {
    const std::string text = list.item(i)->text().toStdString().substr(std::string("[QVHMI] 00:00:00 ").size());
    const int who = text[0] - 'a';
    EXPECT_EQ(std::stoi(text.substr(1)), next[who]++) << text;
  }
  EXPECT_EQ(list.currentRow(), list.count() - 1);
}

TEST_F(ProjectFrame, DoubleClickedOutputLinesShowTheirUsageRow) {
  frame_.outputClock = [] { return std::array<int, 3>{0, 0, 0}; };
  frame_.AppendOutputLine("画面0-位按钮-写入地址输入有误");  // neither
  frame_.AppendOutputLine("error: 画面1");
  frame_.AppendOutputLine("位置: 画面2-位按钮");
  // The error line in row 1 shows usage row 1, while the position line in row 2 shows 17, the
  // value entered here. The first line adds nothing to usageRows.
  UsageLineMap[2] = 17;
  QListWidget& list = *frame_.OutputList();
  for (int line : {0, 1, 2}) {
    list.setCurrentRow(line);
    frame_.LocateOutputLine();
  }
  EXPECT_EQ(view_.usageRows, (std::vector<int>{1, 17}));
  // Clearing the selection leaves Qt's current row in place, so the frame must ask for the
  // selected line and not the current one.
  list.clearSelection();
  frame_.LocateOutputLine();  // nothing selected
  EXPECT_EQ(view_.usageRows.size(), 2u);
  // The map is global and SetUp does not reset it, so the entry is cleared for the tests that
  // follow.
  UsageLineMap[2] = 0;
}

}  // namespace
}  // namespace kv
