// The project records through the real frame and view, offscreen: a recipe and a collector
// added from the project tree survive save, close and reopen; a file of golden records of
// every kind opens and is saved back byte for byte.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

#include "common/gbk.h"
#include "editor/project/tests/golden_records.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "platform/ui/dialog.h"
#include "platform/ui/popup_menu.h"
#include "project/record_places.h"
#include "view_support.h"

namespace kv {
namespace {

namespace golden = project::test::golden;
using project::Tables;
using test::Editor;

// Child texts in tree order, as UTF-8. A null node gives an empty list, so an expectation of no
// children also holds when the node itself is absent.
std::vector<std::string> Children(QTreeWidgetItem* node) {
  std::vector<std::string> texts;
  for (int i = 0; node != nullptr && i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
  return texts;
}

// Right-clicks a tree item and chooses `command` from its menu.
void ChooseFromTree(Editor& e, QTreeWidgetItem* item, int command) {
  // The handler stands in for the popup: it records what the menu offers and returns `command`
  // whether or not it is there, so the check at the end is what proves the menu really held it.
  QTreeWidget& tree = *e.frame->ProjectTree();
  std::vector<int> offered;
  ui::SetPopupMenuHandlerForTesting([&](const std::vector<ui::PopupMenuItem>& items) {
    for (const auto& i : items) offered.push_back(i.command);
    return command;
  });
  // An item scrolled out of view has no usable rectangle, so scroll first and only then take the
  // centre for the click.
  tree.scrollToItem(item);
  e.frame->OnProjectTreeRClick(tree.visualItemRect(item).center());
  // The handler captures locals by reference and must be removed before they go out of scope.
  ui::SetPopupMenuHandlerForTesting({});
  EXPECT_NE(std::find(offered.begin(), offered.end(), command), offered.end());
}

TEST(ProjectRecordsGui, RecipeAndCollectorFromTheTreeSurviveReopening) {
  Editor e;
  ASSERT_NE(e.view, nullptr);
  const std::string path = e.files / "line.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(2), 2);
  e.OpenWithCommand(path);
  ASSERT_EQ(e.frame->frameState, kFrameProjectOpen);
  // Gives the tree room for its rows, since the right-clicks below are aimed at item rectangles.
  e.frame->ProjectTree()->setMinimumHeight(900);
  e.frame->resize(800, 1200);
  e.frame->show();

  ChooseFromTree(e, e.frame->RecipeNode(), kCmdAddRecipe);
  ChooseFromTree(e, e.frame->HistoryNode(), kCmdAddCollector);
  // Last item of recipe 0 when a recipe has four items (0 x 4 + 3), at the largest value 16
  // unsigned bits hold.
  Tables().recipes.recipeValues[3] = 65535;
  Tables().bitAlarms.entries[512] = {1, "512", 3, 4};
  Tables().macros.compiledCount = 1;
  Tables().macros.entries[0] = {7, "Init", "int x;\r\n", {}, "", ""};
  // The test never sets this flag itself; it is expected from the two tree commands.
  ASSERT_TRUE(e.view->IsProjectModified());
  ASSERT_TRUE(e.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e.frame->RunCommand(kCmdClose));
  EXPECT_EQ(e.frame->frameState, kFrameNoProject);
  // The tables are shared by whichever project is open. Seeing them emptied here shows that the
  // values checked after reopening come from the file.
  EXPECT_EQ(Tables().system.recipesEnabled, 0);
  EXPECT_TRUE(Tables().recipes.recipeNames[0].empty());  // nothing of it stays behind

  // The answer to the file dialog has to be queued before the command that asks for it.
  e.answers.QueueFiles({path});
  ASSERT_TRUE(e.frame->RunCommand(kCmdOpenProject));
  EXPECT_TRUE(e.Messages().empty());
  EXPECT_EQ(Children(e.frame->RecipeNode()), std::vector<std::string>{"配方0"});
  EXPECT_EQ(Children(e.frame->HistoryNode()), std::vector<std::string>{"历史数据收集器0"});
  EXPECT_EQ(Tables().recipes.recipeNames[0], "RECIPE1");
  EXPECT_EQ(Tables().recipes.itemCount, 4);
  EXPECT_EQ(Tables().recipes.recipeValues[3], 65535);
  EXPECT_EQ(Tables().collector.fullLimitPercent, 90);
  EXPECT_EQ(Tables().collector.channels[5].totalDigits, 4);
  EXPECT_EQ(Tables().bitAlarms.entries[512].returnScreen, 4);
  // The line break inside the source must come back as the same CR LF pair.
  EXPECT_EQ(Tables().macros.entries[0].source, "int x;\r\n");

  // Deleted from the tree and saved: gone after the next open, though its text stays.
  ChooseFromTree(e, e.frame->RecipeNode()->child(0), kCmdDeleteRecipe);
  ASSERT_TRUE(e.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e.frame->RunCommand(kCmdClose));
  e.OpenWithCommand(path);
  EXPECT_TRUE(Children(e.frame->RecipeNode()).empty());
  EXPECT_EQ(Tables().system.recipesEnabled, 0);
  EXPECT_EQ(Children(e.frame->HistoryNode()), std::vector<std::string>{"历史数据收集器0"});
}

// Unit texts are UTF-16 while the golden records are GBK bytes; converting back lets the
// comparison be byte for byte.
std::string Text(const std::u16string& s) { return gbk::FromUtf16(s); }

TEST(ProjectRecordsGui, GoldenRecordsAreSavedBackByteForByte) {
  Editor e;
  ASSERT_NE(e.view, nullptr);
  auto t = test::ExampleTables(1);
  // Set in the system table because the golden texts below replace only what the four border units
  // hold.
  t->system.recipesEnabled = 1;
  t->system.collectorCount = 1;
  const std::string path = e.files / "golden.qvhmi";
  // A border unit carries up to two records, one in its description and one in its hint. An empty
  // `hint` leaves the unit's hint as it was. A failed ASSERT leaves only this lambda, not the
  // test.
  const auto put = [](vx::VxDocument& d, const char16_t* unit, const std::string& description, const std::string& hint) {
    vx::VxUnit* u = project::FindBorderUnit(d, unit);
    ASSERT_NE(u, nullptr);
    project::SetDescriptionText(*u, description);
    if (!hint.empty()) project::SetHintText(*u, hint);
  };
  test::WriteProjectFile(path, *t, 1, "0", [&](vx::VxDocument& d) {
    put(d, u"Lock1", golden::BitAlarmRecord(), golden::AnalogAlarmRecord());
    put(d, u"Lock2", golden::RecipeRecord(), "");
    put(d, u"Lock3", golden::CollectorRecord(), "");
    put(d, u"Lock4", golden::TransferRecord(), golden::MacroListRecord());
  });
  e.OpenWithCommand(path);
  ASSERT_EQ(e.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(Children(e.frame->RecipeNode()), std::vector<std::string>{"配方0"});
  EXPECT_EQ(Tables().macros.uncompiledCount, 1);
  // Nothing was edited after opening, so the project is marked modified by hand to give the save
  // something to write.
  e.view->SetModified(true);
  ASSERT_TRUE(e.frame->RunCommand(kCmdSave));
  EXPECT_TRUE(e.Messages().empty());

  // Reads the saved file into a separate document, so the texts compared come from disk and not
  // from the view's own copy.
  vx::VxDocument saved(true);
  ASSERT_EQ(vx::VxLoadDocumentFile(saved, Utf8ToUtf16(path), false), 0);
  const auto unit = [&](const char16_t* name) { return project::FindBorderUnit(saved, name); };
  EXPECT_EQ(Text(unit(u"Lock1")->Description()), golden::BitAlarmRecord());
  EXPECT_EQ(Text(unit(u"Lock1")->Hint()), golden::AnalogAlarmRecord());
  EXPECT_EQ(Text(unit(u"Lock2")->Description()), golden::RecipeRecord());
  EXPECT_EQ(Text(unit(u"Lock3")->Description()), golden::CollectorRecord());
  EXPECT_EQ(Text(unit(u"Lock4")->Description()), golden::TransferRecord());
  EXPECT_EQ(Text(unit(u"Lock4")->Hint()), golden::MacroListRecord());
}

// Opening a project without an alarm or macro record, or making a new one, shows nothing of
// the project before.
TEST(ProjectRecordsGui, NothingOfTheLastProjectShowsThrough) {
  Editor e;
  auto first = test::ExampleTables(1);
  // Entries away from index 0, so that clearing only the start of a table would be noticed.
  first->bitAlarms.entries[7] = {1, "hot", 3, 4};
  first->analogAlarms.entries[5].limitText = "high";
  first->macros.compiledCount = 1;
  first->macros.entries[0] = {1, "m", "int x;", {}, "", ""};
  first->system.recipesEnabled = 1;
  first->recipes.recipeName = "r";
  const std::string a = e.files / "a.qvhmi", b = e.files / "b.qvhmi";
  test::WriteProjectFile(a, *first, 1);
  test::WriteProjectFile(b, *test::ExampleTables(1), 1, "0", [](vx::VxDocument& d) {
    // Records are found by the name of their unit. Renaming Lock1 and Lock4 makes the alarm and
    // macro records absent rather than empty, so loading b has no text to overwrite the old
    // entries with.
    for (const char16_t* name : {u"Lock1", u"Lock4"}) project::FindBorderUnit(d, name)->StoreName(u"gone");
  });
  e.OpenWithCommand(a);
  // Without proof that a's values were loaded, finding them gone later would mean nothing.
  ASSERT_EQ(Tables().bitAlarms.entries[7].alarmText, "hot");
  ASSERT_EQ(Tables().macros.entries[0].source, "int x;");
  // Opened straight over a, with no close command in between to clear the tables.
  e.OpenWithCommand(b);
  ASSERT_EQ(e.frame->frameState, kFrameProjectOpen);
  EXPECT_TRUE(Tables().bitAlarms.entries[7] == project::DigitalAlarmEntry{});
  EXPECT_TRUE(Tables().analogAlarms.entries[5] == project::AnalogAlarmEntry{});
  EXPECT_EQ(Tables().macros.compiledCount, 0);
  EXPECT_TRUE(Tables().macros.entries[0] == project::MacroRecord{});

  // Fills the tables again, since opening b emptied them, before trying the new-project path.
  e.OpenWithCommand(a);
  ASSERT_EQ(Tables().recipes.recipeName, "r");
  // Replaces the wizard with one that is accepted at once, so NewProject runs on without a dialog.
  e.view->SetNewProjectWizard([] { return ui::kIdOk; });
  e.view->NewProject();
  EXPECT_TRUE(Tables().recipes.recipeName.empty());
  EXPECT_TRUE(Tables().bitAlarms.entries[7] == project::DigitalAlarmEntry{});
}

// A refused record fails the save with its place named and leaves the file as it was.
TEST(ProjectRecordsGui, ARefusedRecordLeavesTheFile) {
  Editor e;
  const std::string path = e.files / "p.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(1), 1);
  // Taken before the project is opened, as the reference for the final comparison.
  const std::string before = test::ReadFile(path);
  e.OpenWithCommand(path);
  Tables().macros.compiledCount = 1;
  Tables().macros.entries[0] = {1, "m", "x Kestrun1.0#_%Macrion*_^Save", {}, "", ""};
  // Writing to the tables directly does not go through a command, so the change is flagged here.
  e.view->SetModified(true);
  EXPECT_FALSE(e.view->WriteProject());
  // Must be an ASSERT, because the next line indexes the first message.
  ASSERT_EQ(e.Messages().size(), 1u);
  EXPECT_NE(e.Messages()[0].find("MacroTable entry 0, source"), std::string::npos) << e.Messages()[0];
  EXPECT_EQ(test::ReadFile(path), before);
}

}  // namespace
}  // namespace kv
