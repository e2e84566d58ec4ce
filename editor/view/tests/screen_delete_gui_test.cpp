// 删除 on a screen of the project tree, in the real frame and view: after the question the
// screen goes, and the screen buttons of the other screens and the start screen follow it
// (a button to the deleted screen opens screen 0, one to a later screen keeps its screen).
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "project/tables.h"
#include "view_support.h"

namespace kv {
namespace {

// A screen button on screen 0 that opens `target`.
vx::VxUnit* ScreenButton(vx::VxDocument& doc, int target) {
  vx::VxSheet* sheet = doc.GetSheet(0);
  vx::VxUnit* u = vx::VxCreateUnit(doc, sheet, u"rect", 10, 10 + 60 * target, 80, 40);
  u->put_Id(3);
  parts::PartPropertyImage image;
  for (int i = 0; i < parts::PropertyLineCount(3); ++i) image[size_t(i)] = "0";
  image[46] = image[47] = std::to_string(target);
  parts::WritePartProperties(*u, image);
  return u;
}

TEST(TreeScreenDelete, TheOtherScreensButtonsFollowTheDeletedScreen) {
  test::Editor e;
  ASSERT_NE(e.view, nullptr);
  e.frame->cursorPos = [] { return QPoint(-10000, -10000); };  // the mouse is over no tree item
  auto t = test::ExampleTables(4);
  for (int i = 0; i < 4; ++i) t->screens[size_t(i)].pageKind = 0;
  t->system.startScreen = 3;
  const std::string path = (e.files.path() / "four.qvhmi").string();
  test::WriteProjectFile(path, *t, 4, "0", [](vx::VxDocument& doc) {
    ScreenButton(doc, 2);
    ScreenButton(doc, 3);
    ScreenButton(doc, 1);
  });
  e.OpenWithCommand(path);
  ASSERT_EQ(e.view->GetScreenCount(), 4);

  QTreeWidget* tree = e.frame->ProjectTree();
  QTreeWidgetItem* screens = e.frame->ScreenNode();
  ASSERT_NE(screens, nullptr);
  ASSERT_EQ(screens->childCount(), 4);
  tree->clearSelection();
  tree->setCurrentItem(screens->child(2));
  screens->child(2)->setSelected(true);
  e.answers.QueueButton(DialogButton::Ok);
  ASSERT_TRUE(e.frame->RunCommand(kCmdDeleteScreen));
  ASSERT_EQ(e.answers.messageBoxes().size(), 1u);
  EXPECT_EQ(e.answers.messageBoxes()[0].text, "确认删除所选页面?");
  ASSERT_EQ(e.view->GetScreenCount(), 3);

  std::vector<std::string> targets;
  vx::VxSheet* first = e.view->Canvas().Document()->GetSheet(0);
  for (int i = 0; i < first->UnitCount(); ++i) {
    int32_t id = 0;
    first->UnitAt(i)->get_Id(id);
    if (id != 3) continue;
    const std::vector<std::string> lines = test::Lines(*first->UnitAt(i));
    targets.push_back(lines[46] + "/" + lines[47]);
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"0/0", "2/2", "1/1"}));
  EXPECT_EQ(project::Tables().system.startScreen, 2) << "the start screen moves up with its page";
  EXPECT_TRUE(e.view->IsProjectModified());
}

}  // namespace
}  // namespace kv
