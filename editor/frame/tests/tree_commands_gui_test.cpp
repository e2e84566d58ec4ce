// The project tree's commands: deleting screens and windows with their guards and the
// records and references that follow, opening pages, the dialogs' modes, the recipe and
// the collector, and the driver-file copy.
#include "editor/frame/tests/project_frame.h"

#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_state.h"
#include "platform/ui/shell_open.h"

namespace kv {
namespace {

using test::ProjectFrame;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Builds on ProjectFrame, which supplies the frame, a view that logs its calls, and scripted
// dialog answers. A test opens a project from name and kind pairs (0 a screen, 1 a window), queues
// the answers, runs a command, and then compares the sheets, the records and the tree.
class TreeCommands : public ProjectFrame {
 protected:
  // Selects the page item of that text under its node and runs the command.
  void RunOn(QTreeWidgetItem* node, const std::string& text, int command) {
    // A text that matches no child leaves the earlier selection in place, and the command runs on
    // that. Tests therefore give the full item text with its three-digit sheet index, such as
    // "001:S1".
    for (int i = 0; i < node->childCount(); ++i)
      if (node->child(i)->text(0).toStdString() == text) Select(node->child(i));
    frame_.RunCommand(command);
  }
  Strings SheetNames() {
    Strings names;
    for (int i = 0; i < view_.document->GetSheetCount(); ++i) names.push_back(Utf16ToUtf8(view_.document->GetSheet(i)->Name()));
    return names;
  }
  // The parts have the same shape and size and differ only in their id, so a deletion that picks
  // parts by kind has nothing else to go by.
  vx::VxUnit* AddPart(int sheet, int32_t kind) {
    vx::VxUnit* u = vx::VxCreateUnit(*view_.document, view_.document->GetSheet(sheet), u"rect", 0, 0, 10, 10);
    u->put_Id(kind);
    return u;
  }
};

TEST_F(TreeCommands, DeletingTheActiveFirstScreen) {
  OpenProject({{u"S0", 0}, {u"S1", 0}, {u"W2", 1}});
  // Record 1 belongs to S1, the sheet that becomes first and active once S0 is gone. Its distinct
  // values show up in the view's calls below.
  project::Tables().screens[1].backgroundKind = 1;  // a pattern
  project::Tables().screens[1].pattern = 3;
  project::Tables().screens[1].patternBackColor = 11;
  project::Tables().screens[1].patternFrontColor = 12;
  project::Tables().system.startScreen = 2;
  // The answer is queued before the command because the box is opened and answered inside RunOn.
  answers_.QueueButton(DialogButton::Ok);
  RunOn(frame_.ScreenNode(), "000:S0", kCmdDeleteScreen);

  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "确认删除所选页面?");
  EXPECT_EQ(answers_.messageBoxes()[0].flags, mb::kOkCancel | mb::kIconQuestion);
  // These are the values of S1's record, not of the deleted S0's, so the records must have moved
  // up before the background is applied.
  EXPECT_EQ(view_.calls, (Strings{"pattern 3", "back 11", "front 12", "picture  "}));
  EXPECT_EQ(SheetNames(), (Strings{"S1", "W2"}));
  // Record j describes sheet j again; the references follow.
  EXPECT_EQ(project::Tables().screens[0].backColor, 0x101);
  // 0x102 began as the colour of record 2. With record 0 removed, record 1 moves to 0 and record 2
  // to 1, and the page kind moves along with the colour.
  EXPECT_EQ(project::Tables().screens[1].backColor, 0x102);
  EXPECT_EQ(project::Tables().screens[1].pageKind, 1);
  // The start screen is an index: 2 pointed at W2, which is now sheet 1.
  EXPECT_EQ(project::Tables().system.startScreen, 1);
  EXPECT_EQ(Children(frame_.ScreenNode()), Strings{"000:S1"});
  // The number in the text is the sheet's index in the whole document, not its place under the
  // node, so W2 goes from 002 to 001.
  EXPECT_EQ(Children(frame_.WindowNode()), Strings{"001:W2"});
}

TEST_F(TreeCommands, GuardsAndCancelChangeNothing) {
  OpenProject({{u"S0", 0}, {u"W1", 1}});
  project::Tables().system.startScreen = 1;
  // W1 does not count here: S0 is the only screen, so the guard refuses before any question is
  // asked, and no answer is queued for it.
  RunOn(frame_.ScreenNode(), "000:S0", kCmdDeleteScreen);  // the last screen
  answers_.QueueButton(DialogButton::Cancel);
  RunOn(frame_.WindowNode(), "001:W1", kCmdDeleteWindow);
  ASSERT_EQ(answers_.messageBoxes().size(), 2u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "最后一个页面不能删除!");
  EXPECT_EQ(answers_.messageBoxes()[1].text, "确认删除所选页面或窗口?");
  EXPECT_EQ(SheetNames(), (Strings{"S0", "W1"}));
  EXPECT_EQ(project::Tables().system.startScreen, 1);
  EXPECT_EQ(Children(frame_.WindowNode()), Strings{"001:W1"});  // refilled all the same

  // Removes W1 behind the frame's back to reach the other guard, which counts sheets of both
  // kinds. No window item is left to select, so the cursor is set by hand and a screen item is
  // selected instead.
  view_.document->DeleteSheetAt(1);
  frame_.FillWindowNodes();
  frame_.windowCursor = 0;
  Select(frame_.ScreenNode()->child(0));
  frame_.RunCommand(kCmdDeleteWindow);  // one sheet left at all
  EXPECT_EQ(answers_.messageBoxes().back().text, "最后一个页面或窗口不能删除!");
  EXPECT_EQ(SheetNames(), Strings{"S0"});
}

TEST_F(TreeCommands, DeletingAWindowThatIsNotActiveKeepsTheBackground) {
  OpenProject({{u"S0", 0}, {u"W1", 1}, {u"S2", 0}});
  answers_.QueueButton(DialogButton::Ok);
  RunOn(frame_.WindowNode(), "001:W1", kCmdDeleteWindow);
  // S0 stays the active sheet, so the view has no new background to take.
  EXPECT_TRUE(view_.calls.empty());
  EXPECT_EQ(SheetNames(), (Strings{"S0", "S2"}));
  EXPECT_EQ(Children(frame_.ScreenNode()), (Strings{"000:S0", "001:S2"}));
}

TEST_F(TreeCommands, AnItemMatchingNoSheetDeletesNothing) {
  OpenProject({{u"S0", 0}, {u"S1", 0}});
  // The tree is not refilled after this, so its item still reads "001:S1" while no sheet has that
  // name.
  view_.document->GetSheet(1)->SetName(u"renamed");
  // The deletion is confirmed, so it is the failed name lookup that saves the sheet. The tree is
  // refilled even so and shows the new name.
  answers_.QueueButton(DialogButton::Ok);
  RunOn(frame_.ScreenNode(), "001:S1", kCmdDeleteScreen);
  EXPECT_EQ(SheetNames(), (Strings{"S0", "renamed"}));
  EXPECT_EQ(Children(frame_.ScreenNode()), (Strings{"000:S0", "001:renamed"}));
  RunOn(frame_.ScreenNode(), "001:renamed", kCmdOpenScreen);
  EXPECT_EQ(frame_.pageRequest, 1);
  // Cleared because the request from the successful open would otherwise hide whether the second
  // one asked for anything.
  frame_.pageRequest = 0;
  view_.document->GetSheet(1)->SetName(u"again");
  RunOn(frame_.ScreenNode(), "001:renamed", kCmdOpenScreen);
  EXPECT_EQ(frame_.pageRequest, 0);  // no request for a name no sheet has
}

TEST_F(TreeCommands, AScreenOpensThroughTheRequestAWindowAtOnce) {
  OpenProject({{u"S0", 0}, {u"S1", 0}, {u"W2", 1}});
  RunOn(frame_.ScreenNode(), "001:S1", kCmdOpenScreen);
  EXPECT_EQ(frame_.pageRequest, 1);
  EXPECT_EQ(frame_.pageRequestIndex, 1);
  EXPECT_EQ(view_.document->ActiveSheet(), view_.document->GetSheet(0));  // the view's timer switches
  EXPECT_TRUE(view_.calls.empty());
  RunOn(frame_.WindowNode(), "002:W2", kCmdOpenWindow);
  EXPECT_EQ(view_.document->ActiveSheet(), view_.document->GetSheet(2));
  // 258 is 0x102, the colour of record 2, so opening a window applies that sheet's own record and
  // repaints at once.
  EXPECT_EQ(view_.calls, (Strings{"back 258", "pattern 1", "picture  ", "repaint"}));
}

TEST_F(TreeCommands, DialogModesAndCursors) {
  OpenProject({{u"S0", 0}, {u"S1", 0}, {u"W2", 1}});
  std::vector<int> modes;
  // The handlers stand in for the dialogs and log the mode they would open with. The offsets 0,
  // 100 and 200 tell the three dialogs apart in one list.
  frame_.dialogs.screenDialog = [&] { modes.push_back(g_screenDialogRequest.mode); };
  frame_.dialogs.windowDialog = [&] { modes.push_back(100 + frame_.windowDialogMode); };
  frame_.dialogs.copyDialog = [&] { modes.push_back(200 + g_copyPageKind); };
  RunOn(frame_.ScreenNode(), "001:S1", kCmdScreenProperties);
  EXPECT_EQ(frame_.pageCursor, 1);
  frame_.RunCommand(kCmdAddScreen);
  RunOn(frame_.WindowNode(), "002:W2", kCmdWindowProperties);
  EXPECT_EQ(frame_.windowCursor, 2);
  frame_.RunCommand(kCmdAddWindow);
  frame_.RunCommand(kCmdCopyScreen);
  frame_.RunCommand(kCmdCopyWindow);
  // For screens and windows 1 means properties and 0 means add, giving 1, 0, 101, 100. For the
  // copy dialog 0 is a screen and 1 a window, giving 200 and 201.
  EXPECT_EQ(modes, (std::vector<int>{1, 0, 101, 100, 200, 201}));
  frame_.frameState = kFrameNoProject;  // the commands need an open project
  EXPECT_FALSE(frame_.RunCommand(kCmdAddScreen));
}

TEST_F(TreeCommands, RecipeAddedDeletedAndAddedAgain) {
  OpenProject({{u"S0", 0}});
  project::RecipeTable& r = project::Tables().recipes;
  // Leftovers planted so that the add must reset the table: the value 9 has to become 0 and "old"
  // has to become "RECIPE1".
  r.recipeValues[5] = 9;
  r.recipeNames[0] = "old";
  frame_.RunCommand(kCmdAddRecipe);
  EXPECT_EQ(Children(frame_.RecipeNode()), Strings{"配方0"});
  // The table holds the name in GBK while the tree item is UTF-8, so only the table's side is
  // converted.
  EXPECT_EQ(gbk::ToUtf8(r.recipeName), "配方0");
  EXPECT_EQ(r.itemCount, 4);
  EXPECT_EQ(r.recipeCount, 1);
  EXPECT_EQ(r.readSameAsWrite, 1);
  EXPECT_EQ(r.writeAddress.link, 1);
  EXPECT_EQ(r.readAddress.number, "0");
  EXPECT_EQ(r.recipeNames[0], "RECIPE1");
  EXPECT_EQ(r.recipeValues[5], 0);
  EXPECT_EQ(project::Tables().system.recipesEnabled, 1);
  EXPECT_TRUE(view_.modified);

  // Cleared so that the deletion has to set the mark itself. The add had already set it.
  view_.modified = false;
  r.recipeName = "mine";
  frame_.RunCommand(kCmdDeleteRecipe);  // no question
  EXPECT_TRUE(answers_.messageBoxes().empty());
  EXPECT_TRUE(Children(frame_.RecipeNode()).empty());
  EXPECT_EQ(project::Tables().system.recipesEnabled, 0);
  EXPECT_EQ(r.recipeName, "mine");  // the contents stay; the save skips them
  EXPECT_TRUE(view_.modified);
  frame_.RunCommand(kCmdAddRecipe);
  // Adding again starts from the defaults, so "mine", which survived the deletion, is replaced.
  EXPECT_EQ(gbk::ToUtf8(r.recipeName), "配方0");
}

TEST_F(TreeCommands, CollectorAddedAndDeletedWithItsParts) {
  OpenProject({{u"S0", 0}, {u"S1", 0}, {u"W2", 1}});
  frame_.RunCommand(kCmdAddCollector);
  const project::HistoryCollector& c = project::Tables().collector;
  EXPECT_EQ(Children(frame_.HistoryNode()), Strings{"历史数据收集器0"});
  EXPECT_EQ(project::Tables().system.collectorCount, 1);
  EXPECT_EQ(c.fullLimitPercent, 90);
  EXPECT_EQ(c.notifyBit.link, 1);
  // Looks at a channel far from the first, so defaults given only to the first few would not pass.
  EXPECT_EQ(c.channels[31].totalDigits, 4);
  EXPECT_EQ(c.channels[31].decimals, 0);
  EXPECT_TRUE(view_.modified);

  // Sheets 0 and 2 each get two history parts with a part of another kind between them. Sheet 1
  // stays empty, so the deletion has to go on past a sheet with nothing to remove.
  for (int sheet : {0, 2}) {
    AddPart(sheet, kKindHistoryData);
    AddPart(sheet, 3);
    AddPart(sheet, kKindHistoryTrend);
  }
  answers_.QueueButton(DialogButton::No);
  frame_.RunCommand(kCmdDeleteCollector);
  // After No all three parts are still on the sheet.
  EXPECT_EQ(view_.document->GetSheet(0)->UnitCount(), 3);
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].caption, "提示");
  EXPECT_EQ(answers_.messageBoxes()[0].flags, mb::kYesNo | mb::kIconInformation);

  view_.modified = false;
  answers_.QueueButton(DialogButton::Yes);
  frame_.RunCommand(kCmdDeleteCollector);
  // Of the three parts the two history kinds go and the one with id 3 stays.
  EXPECT_EQ(view_.document->GetSheet(0)->UnitCount(), 1);
  EXPECT_EQ(view_.document->GetSheet(2)->UnitCount(), 1);
  // Deleting the parts also changes the active sheet: it ends on the last one, although the test
  // never opened that sheet.
  EXPECT_EQ(view_.document->ActiveSheet(), view_.document->GetSheet(2));
  EXPECT_EQ(project::Tables().system.collectorCount, 0);
  EXPECT_TRUE(Children(frame_.HistoryNode()).empty());
  EXPECT_TRUE(view_.modified);
}

TEST_F(TreeCommands, TheCurrentPageAfterACompile) {
  OpenProject({{u"S0", 0}, {u"S1", 0}});
  // BufferList is global. The entry is planted so that its being empty afterwards proves the call
  // cleared it.
  BufferList.push_back(std::make_unique<std::uint8_t[]>(8));
  frame_.currentPage = 1;
  frame_.projectPath = "/p/x.qvhmi";
  frame_.ActivateCurrentPage(true);
  EXPECT_EQ(view_.document->ActiveSheet(), view_.document->GetSheet(1));
  EXPECT_TRUE(BufferList.empty());
  QApplication::processEvents();  // the reload for editing was posted
  // 257 is 0x101, the colour of record 1. The background comes from the direct call, the "design"
  // entry from the posted event.
  EXPECT_EQ(view_.calls, (Strings{"back 257", "design /p/x.qvhmi"}));

  view_.calls.clear();
  frame_.currentPage = -1;  // no page: nothing shown, nothing posted
  frame_.ActivateCurrentPage(true);
  QApplication::processEvents();
  EXPECT_TRUE(view_.calls.empty());
}

// Adds a small driver tree to the program folder and catches the request to open a folder, so
// nothing opens on the desktop. The copy ends on a worker, and its message box is the sign that it
// has finished.
class DriverCopy : public TreeCommands {
 protected:
  void SetUp() override {
    TreeCommands::SetUp();
    test::WriteFile(program_.path() / "USB" / "x64" / "panel.inf", "driver");
    ui::SetShellOpenHandlerForTesting([this](const std::string& target) {
      opened_.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it is taken out before the object goes away.
    ui::SetShellOpenHandlerForTesting({});
    TreeCommands::TearDown();
  }
  // Runs the command and waits for the worker's end to be reported.
  void Copy() {
    // Waits for one box more than there were before, so earlier boxes do not end the wait. The
    // bound on the spins turns a lost report into a failed count in the test instead of an endless
    // loop.
    const size_t before = answers_.messageBoxes().size();
    frame_.RunCommand(kCmdCopyDriverFiles);
    for (int spins = 0; answers_.messageBoxes().size() == before && spins < 100000; ++spins)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  Strings opened_;
};

TEST_F(DriverCopy, CopiesIntoTheChosenFolderAndOpensIt) {
  test::TempDir target("kv_drivers");
  answers_.QueueFiles({target.path().string()});
  Copy();
  ASSERT_EQ(answers_.fileDialogs().size(), 1u);
  EXPECT_EQ(answers_.fileDialogs()[0].request.kind, FileDialogRequest::Kind::Folder);
  EXPECT_EQ(answers_.fileDialogs()[0].request.title, "请选择文件夹：");
  // The folder USB itself is created inside the chosen folder, with its subfolders, and that new
  // folder is the one opened.
  EXPECT_EQ(test::ReadFile(target.path() / "USB" / "x64" / "panel.inf"), "driver");
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "拷贝完成！");
  EXPECT_EQ(opened_, Strings{(target.path() / "USB").string()});
}

TEST_F(DriverCopy, AFolderThatCannotBeWrittenIsReported) {
  test::TempDir target("kv_drivers");
  // A plain file already has the name USB, so the folder cannot be created there, whatever rights
  // the test runs with.
  test::WriteFile(target.path() / "USB", "a file where the folder would go");
  answers_.QueueFiles({target.path().string()});
  Copy();
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  // Only the fixed words are looked for, so the message may carry more than them.
  EXPECT_NE(answers_.messageBoxes()[0].text.find("拷贝驱动文件失败"), std::string::npos);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(DriverCopy, CancelCopiesNothing) {
  answers_.QueueCancel();
  // Copy() is not used here: a cancelled dialog brings no message box, so it would spin to its
  // limit.
  frame_.RunCommand(kCmdCopyDriverFiles);
  QApplication::processEvents();
  EXPECT_TRUE(answers_.messageBoxes().empty());
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace kv
