// The page and settings commands of the view in the real frame: a new screen within the
// model's page limit, the active page's own dialog, stepping among screens or among
// windows without wrapping, repair, the recipe and upload commands, and the alarm rows that
// wait for their dialogs.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "editor/frame/command_layout.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_path.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/page_dialogs.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int kPrev = 32938, kNext = 32939, kRepair = 33180, kRecipe = 32866, kUpload = 33128;

class ScreenCommands : public ::testing::Test {
 protected:
  // Four pages: screen, window, screen, window.
  ScreenCommands() {
    auto tables = test::ExampleTables(4);
    for (int i = 0; i < 4; ++i) tables->screens[size_t(i)].pageKind = i % 2;
    const std::string path = e_.files / "pages.qvhmi";
    test::WriteProjectFile(path, *tables, 4);
    e_.OpenWithCommand(path);
  }
  bool Run(int id) { return e_.frame->Commands().Run(id); }
  // The page the timer is asked to show after a step from `from`; -1 for none.
  int StepFrom(int from, int command) {
    e_.view->Canvas().SetActiveSheetIndex(from);
    e_.frame->pageRequest = 0;
    e_.frame->pageRequestIndex = -1;
    Run(command);
    return e_.frame->pageRequest == 1 ? e_.frame->pageRequestIndex : -1;
  }
  std::vector<std::string> Texts() { return e_.Messages(); }

  test::Editor e_;
};

TEST_F(ScreenCommands, PreviousAndNextStayAmongPagesOfTheirKindWithoutWrapping) {
  struct Case {
    int from, command, to;
  } cases[] = {{0, kNext, 2}, {2, kNext, -1}, {1, kNext, 3}, {3, kNext, -1},
               {0, kPrev, -1}, {2, kPrev, 0}, {3, kPrev, 1}, {1, kPrev, -1}};
  for (const Case& c : cases) EXPECT_EQ(StepFrom(c.from, c.command), c.to) << c.from << " " << c.command;
  // The timer shows the page.
  StepFrom(0, kNext);
  e_.timers.Advance(100);
  EXPECT_EQ(e_.view->Canvas().ActiveSheetIndex(), 2);
}

TEST_F(ScreenCommands, ANewScreenRespectsTheModelsPageLimit) {
  int opened = 0;
  e_.frame->dialogs.screenDialog = [&] { ++opened; };
  project::Tables().system.panelModel = 5;  // 40 pages
  ASSERT_TRUE(Run(kCmdNewScreen));
  EXPECT_EQ(opened, 1);
  while (e_.view->Canvas().SheetCount() < 40) e_.view->Canvas().AddSheet();
  ASSERT_TRUE(Run(kCmdNewScreen));
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(e_.answers.messageBoxes().size(), 1u);
  EXPECT_EQ(e_.answers.messageBoxes()[0].text, "当前页面或窗口已达最大数!");
  EXPECT_EQ(e_.answers.messageBoxes()[0].caption, "Kestrun");
}

// 新建画面 and the tree's 添加画面 stop at the new-screen limit of the panel model, not at the
// copy's; the screen table's 200 entries bound a model whose limit is larger.
TEST_F(ScreenCommands, NewScreensStopAtThePanelModelsOwnLimit) {
  int opened = 0;
  e_.frame->dialogs.screenDialog = [&] { ++opened; };
  const struct {
    int32_t model;
    int limit;
  } cases[] = {{5, 40}, {18, 85}, {23, 100}, {24, 100}, {40, 100}, {19, 200}};  // by limit, as pages are added
  for (const auto& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    project::Tables().system.panelModel = c.model;
    while (e_.view->Canvas().SheetCount() < c.limit - 1) e_.view->Canvas().AddSheet();
    for (const auto& [name, run] : {std::pair<const char*, std::function<void()>>{"新建画面", [&] { Run(kCmdNewScreen); }},
                                    {"添加画面", [&] { e_.frame->RunCommand(kCmdAddScreen); }}}) {
      SCOPED_TRACE(name);
      const int before = opened;
      const size_t shown = e_.answers.messageBoxes().size();
      e_.view->Canvas().AddSheet();  // the limit reached
      run();
      EXPECT_EQ(opened, before);
      ASSERT_EQ(e_.answers.messageBoxes().size(), shown + 1);
      EXPECT_EQ(e_.answers.messageBoxes().back().text, "当前页面或窗口已达最大数!");
      e_.view->Canvas().Document()->DeleteSheetAt(e_.view->Canvas().SheetCount() - 1);  // one below it
      run();
      EXPECT_EQ(opened, before + 1);
    }
  }
}

TEST_F(ScreenCommands, PagePropertiesOpenTheDialogOfTheActivePagesKind) {
  std::vector<std::string> seen;
  for (int page : {0, 1}) {
    e_.view->Canvas().SetActiveSheetIndex(page);
    ui::QueueModalActionForTesting([&](QWidget* window) {
      if (dynamic_cast<AddScreenDialog*>(window) != nullptr) seen.push_back("screen");
      if (dynamic_cast<AddWindowDialog*>(window) != nullptr) seen.push_back("window");
      if (auto* dialog = dynamic_cast<ui::Dialog*>(window)) dialog->EndDialog(ui::kIdCancel);
    });
    ASSERT_TRUE(Run(kCmdScreenSettings));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"screen", "window"}));
  EXPECT_EQ(e_.frame->pageCursor, 0);
  EXPECT_EQ(e_.frame->windowCursor, 1) << "the active page, not the tree's";
}

TEST_F(ScreenCommands, RepairAsksFirstAndShowsTheBorderAgain) {
  vx::VxUnit* border = e_.view->Canvas().ActiveSheet()->UnitByName(u"Lock1");
  ASSERT_NE(border, nullptr);
  border->put_Visible(0);
  e_.answers.QueueButton(DialogButton::No);
  ASSERT_TRUE(Run(kRepair));
  EXPECT_FALSE(border->IsVisible());
  e_.answers.QueueButton(DialogButton::Yes);
  ASSERT_TRUE(Run(kRepair));
  EXPECT_TRUE(border->IsVisible());
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0].substr(0, 12), "温馨提示");
}

TEST_F(ScreenCommands, RecipeUploadAndAlarmRows) {
  std::vector<int32_t> sheets;
  e_.frame->dialogs.partSheet = [&](int32_t code) { sheets.push_back(code); };
  project::Tables().system.recipesEnabled = 0;
  ASSERT_TRUE(Run(kRecipe));
  project::Tables().system.recipesEnabled = 1;
  ASSERT_TRUE(Run(kRecipe));
  EXPECT_EQ(sheets, std::vector<int32_t>{74});
  ASSERT_TRUE(Run(kUpload));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"配方不存在，请创建配方!", "功能暂未开放！"}));
  // The alarm areas open their dialogs, and without a dialog the command waits.
  EXPECT_TRUE(e_.frame->Commands().State(53080).enabled);
  EXPECT_TRUE(e_.frame->Commands().State(53079).enabled);
  e_.frame->dialogs.digitalAlarmDialog = nullptr;
  EXPECT_FALSE(e_.frame->Commands().State(53080).enabled);
}

TEST_F(ScreenCommands, AScreenSteppedToShowsThePreviewsState) {
  fs::copy(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default", fs::copy_options::recursive);
  e_.view->Canvas().SetActiveSheetIndex(2);
  vx::VxSheet* third = e_.view->Canvas().ActiveSheet();
  const int before = third->UnitCount();
  e_.DropNextPart();
  ASSERT_TRUE(Run(53046));  // a bit lamp
  ASSERT_EQ(third->UnitCount(), before + 1);
  vx::VxUnit* lamp = third->UnitAt(before);
  auto shown = [&](const char* path) {
    vx::VxUnit* u = parts::FindUnitByPath(*lamp, path);
    return u != nullptr && u->IsVisible();
  };
  e_.view->Canvas().SetActiveSheetIndex(0);
  // A new lamp shows state 1, as its record says; the selector asks for state 0.
  ASSERT_TRUE(shown("SHAPE1"));
  ASSERT_TRUE(Run(kCmdStateOff));
  ASSERT_FALSE(shown("SHAPE0")) << "the lamp's page is not shown yet";
  ASSERT_EQ(StepFrom(0, kNext), 2);
  e_.timers.Advance(100);
  ASSERT_EQ(e_.view->Canvas().ActiveSheetIndex(), 2);
  EXPECT_TRUE(shown("SHAPE0"));
  EXPECT_FALSE(shown("SHAPE1"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A project made through the wizard, then a screen added from the frame with the name the
// screen dialog offers: the tree lists both under one naming rule.
TEST(ScreenNames, AWizardsProjectAndItsAddedScreenFollowOneRule) {
  test::Editor e;
  ASSERT_TRUE(e.NewProject("names", "", 19));
  std::string offered = "<no dialog>";
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<AddScreenDialog*>(window);
    if (dialog == nullptr) return;
    offered = dialog->ItemText(kIdPageName);
    dialog->Click(ui::kIdOk);
    if (dialog->InModalLoop()) dialog->EndDialog(ui::kIdCancel);
  });
  e.frame->RunCommand(kCmdAddScreen);
  EXPECT_EQ(offered, "画面2");
  std::vector<std::string> items;
  for (int i = 0; i < e.frame->ScreenNode()->childCount(); ++i)
    items.push_back(e.frame->ScreenNode()->child(i)->text(0).toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"000:画面1", "001:画面2"}));
  std::vector<std::string> sheets;
  for (int i = 0; i < e.view->Canvas().SheetCount(); ++i)
    sheets.push_back(Utf16ToUtf8(e.view->Canvas().Document()->GetSheet(i)->Name()));
  EXPECT_EQ(sheets, (std::vector<std::string>{"画面1", "画面2"}));
}

}  // namespace
}  // namespace kv
