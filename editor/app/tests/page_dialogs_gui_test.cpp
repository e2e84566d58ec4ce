// Screens and windows from the project tree of the real main frame offscreen: the tree's
// commands open the dialogs 351, 447 and 302, which add, rename, resize and copy pages;
// their refusals keep the dialog open, the page limit refuses before any dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "common/gbk.h"
#include "editor/shell/app_settings.h"
#include "editor/shell/editing_tables.h"
#include "editor_ui_support.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/recording_dialog_service.h"
#include "platform/settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/spin_button.h"
#include "project/tables.h"
#include "view/page_dialogs.h"

namespace kv {
namespace {

using project::Tables;
using test::EditorUi;

// Runs the page commands of the project tree against a one-screen project and checks the dialogs,
// the tables, the tree and the sheets together. SetUp writes and opens that project; a test then
// selects a tree item, calls Run with a callback that works the dialog, and compares the results
// once the dialog has closed. Selection comes before the command, because the properties and copy
// commands work on the selected page. Run returns the id of the dialog that opened, so a test also
// proves that the right one came up, or none. Sheets, table entries and tree labels share one page
// index, which screens and windows count together.
class PageDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (folders_.Files() / "p.qvhmi").string();
    // Panel sizes are stored as pixels plus one: 801 x 481 is the 800 x 480 panel. They are set
    // before the project is written, and the ASSERTs after opening make sure that these sizes are
    // the ones in force.
    Tables().system.screenWidth = 801;
    Tables().system.screenHeight = 481;
    Tables().system.panelModel = 3;
    test::WriteOneScreenProject(path_);  // one 800 x 480 screen "画面0"
    ASSERT_NE(ui_.view, nullptr);
    // The mouse is over no tree item, so a selection stays where the test puts it.
    ui_.frame->cursorPos = [] { return QPoint(-10000, -10000); };
    ASSERT_TRUE(test::OpenProject(ui_, path_));
    ASSERT_EQ(Tables().system.screenWidth, 801);
    ASSERT_EQ(Tables().system.screenHeight, 481);
  }

  // Runs the command with `drive` acting on the dialog it opens; the dialog's id, 0 when
  // none opened.
  int Run(int command, const std::function<void(ui::Dialog&)>& drive) {
    int shown = 0;
    bool standing = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      if (dialog == nullptr) return;
      if (standing) return dialog->EndDialog(ui::kIdCancel);
      shown = dialog->ResourceId();
      QApplication::processEvents();
      drive(*dialog);
      // A refusal, or a failed ASSERT in `drive`, leaves the dialog open. Ending it here lets
      // RunCommand return.
      if (dialog->InModalLoop()) dialog->EndDialog(ui::kIdCancel);
    });
    ui_.frame->RunCommand(command);
    // This is the normal course at the page limit: the command gives its message, no dialog opens
    // and Run returns 0. The action would otherwise wait in the queue with references to locals of
    // this call.
    if (shown == 0) {
      // No dialog took the action: a stand-in does, so no later dialog gets it.
      standing = true;
      ui::Dialog standIn({1, "", 20, 20, {}});
      standIn.DoModal();
    }
    return shown;
  }
  // OK with the name; the message it gave, empty when the dialog closed without one.
  std::string OkWith(ui::Dialog& d, const std::string& name) {
    // The record of boxes grows over the whole test, so the count decides whether this click gave
    // a message. Reading the last one alone would report an old refusal after a success.
    const size_t before = answers_.messageBoxes().size();
    d.SetItemText(kIdPageName, name);
    d.Click(ui::kIdOk);
    return answers_.messageBoxes().size() > before ? answers_.messageBoxes().back().text : std::string();
  }
  void Select(QTreeWidgetItem* item) {
    QTreeWidget* tree = ui_.frame->ProjectTree();
    tree->clearSelection();
    // Child gives null for a label that is not there, so a wrong label also ends here with nothing
    // selected, and the command finds no page to work on.
    if (item == nullptr) return;
    tree->setCurrentItem(item);
    item->setSelected(true);
  }
  // Compares the whole label, index included, among the direct children; "001:泵站" does not match
  // once the page is renamed or has another index.
  QTreeWidgetItem* Child(QTreeWidgetItem* node, const char* text) {
    for (int i = 0; i < node->childCount(); ++i)
      if (node->child(i)->text(0) == QString::fromUtf8(text)) return node->child(i);
    return nullptr;
  }
  // Sheet names are held in GBK, while the literals in these tests are UTF-8.
  std::string SheetName(int i) { return gbk::ToUtf8(ui_.view->GetScreenName(i)); }
  vx::VxControl& Canvas() { return ui_.view->Canvas(); }

  // The order counts: ui_ comes after folders_ and answers_, so the frame is built when both are
  // in place and is destroyed before them.
  test::EditorFolders folders_;
  RecordingDialogService answers_;
  EditorUi ui_;
  std::string path_;
};

// Adds a screen, then edits screen 0 twice: once with just a new name and once with just a new
// colour, to tell the effects of the two apart.
TEST_F(PageDialogs, AddAndEditScreensFromTheTree) {
  ASSERT_EQ(Run(kCmdAddScreen, [&](ui::Dialog& d) {
              EXPECT_EQ(d.Caption(), "新建画面");
              // One page exists, so the proposed name ends in 2, while the index of the new page
              // is 1.
              EXPECT_EQ(d.ItemText(kIdPageName), "画面2");
              EXPECT_EQ(d.ItemColor(kIdScreenBackColor), 0xFF9900u);
              EXPECT_EQ(OkWith(d, "A B"), "画面名称中不能含有空格!");
              EXPECT_EQ(OkWith(d, "1A"), "名称首位不能为数字!");
              EXPECT_EQ(OkWith(d, ""), "画面名称不能为空!");
              EXPECT_EQ(OkWith(d, "画面0"), "画面名称不能相同!");
              // Four refusals in a row have left the same dialog open; the valid name after them
              // closes it.
              EXPECT_TRUE(d.InModalLoop());
              EXPECT_EQ(OkWith(d, "泵站"), "");
              EXPECT_FALSE(d.InModalLoop());
            }),
            kDlgScreen);
  ASSERT_EQ(Canvas().SheetCount(), 2);
  EXPECT_EQ(SheetName(1), "泵站");
  EXPECT_EQ(Canvas().ActiveSheetIndex(), 1);
  const project::ScreenTableEntry& added = Tables().screens[1];
  // Page kind 0 is a screen and 1 a window. A screen has no size of its own in the dialog and
  // takes the panel's, 801 x 481 as stored.
  EXPECT_EQ(added.pageKind, 0);
  EXPECT_EQ(added.width, 801);
  EXPECT_EQ(added.height, 481);
  EXPECT_EQ(added.backColor, 0xFF9900);
  EXPECT_NE(Child(ui_.frame->ScreenNode(), "001:泵站"), nullptr);
  EXPECT_TRUE(ui_.view->IsProjectModified());

  // The properties of screen 0, which has a pattern: a rename keeps it, a colour ends it.
  Tables().screens[0].backgroundKind = 1;
  // A colour other than the dialog's default, so a rename that wrote the colour back wrongly, or a
  // new colour that was not stored, can show up.
  Tables().screens[0].backColor = 0x123456;
  Select(Child(ui_.frame->ScreenNode(), "000:画面0"));
  ASSERT_EQ(Run(kCmdScreenProperties, [&](ui::Dialog& d) {
              EXPECT_EQ(d.Caption(), "画面属性");
              EXPECT_EQ(d.ItemText(kIdPageName), "画面0");
              EXPECT_EQ(OkWith(d, "泵站"), "画面名称已经存在，请另取名字!");
              EXPECT_EQ(OkWith(d, "主画面"), "");
            }),
            kDlgScreen);
  EXPECT_EQ(SheetName(0), "主画面");
  EXPECT_EQ(Tables().screens[0].backgroundKind, 1);
  EXPECT_NE(Child(ui_.frame->ScreenNode(), "000:主画面"), nullptr);
  // The label holds the name, so the item is looked up again under its new one.
  Select(Child(ui_.frame->ScreenNode(), "000:主画面"));
  ASSERT_EQ(Run(kCmdScreenProperties, [&](ui::Dialog& d) {
              d.SetItemColor(kIdScreenBackColor, 0x00FF00);
              EXPECT_EQ(OkWith(d, "主画面"), "");  // its own name again
            }),
            kDlgScreen);
  // Choosing a colour sets the background kind from 1 back to 0, so the plain colour takes the
  // place of the pattern. The rename before it left the kind at 1.
  EXPECT_EQ(Tables().screens[0].backgroundKind, 0);
  EXPECT_EQ(Tables().screens[0].backColor, 0x00FF00);
}

// One window goes through its whole life: refused inputs, creation, an edit that changes nothing,
// a resize, the screen dialog, a copy. Each step relies on the sizes and names left by the one
// before.
TEST_F(PageDialogs, AddResizeAndCopyWindowsFromTheTree) {
  ASSERT_EQ(Run(kCmdAddWindow, [&](ui::Dialog& d) {
              EXPECT_EQ(d.Caption(), "新建窗口");
              EXPECT_EQ(d.ItemText(kIdPageName), "窗口2");
              EXPECT_EQ(d.ItemText(kIdWindowWidth), "240");
              EXPECT_EQ(d.ItemText(kIdWindowHeight), "180");
              EXPECT_FALSE(d.IsItemVisible(kIdWindowX));
              EXPECT_FALSE(d.IsItemVisible(kIdWindowXSpin));
              // The width's spin steps within the panel's width.
              auto* spin = d.ItemAs<ui::SpinButton>(kIdWindowWidthSpin);
              ASSERT_NE(spin, nullptr);
              // The upper bound is the stored panel width, 800 pixels plus one. One click on the
              // up button then takes the default 240 to 241.
              EXPECT_EQ(spin->High(), 801);
              spin->UpButton()->click();
              EXPECT_EQ(d.ItemText(kIdWindowWidth), "241");
              EXPECT_TRUE(d.IsItemVisible(kIdWindowTitle));
              // Each row names the field it spoils, which is also the field that must have the
              // focus after the refusal.
              const struct {
                const char* name;
                int id;
                const char* text;
              } bad[] = {
                  {"width not a number", kIdWindowWidth, "12a"},
                  {"negative width", kIdWindowWidth, "-1"},
                  {"wider than the panel", kIdWindowWidth, "801"},
                  {"higher than the panel", kIdWindowHeight, "481"},
                  {"past the right edge", kIdWindowX, "10"},
              };
              d.SetItemText(kIdPageName, "弹窗");
              for (const auto& c : bad) {
                SCOPED_TRACE(c.name);
                // The fields are set to good values before one is spoiled, so nothing lingers from
                // the row before. The last row needs width 800: with x at 10 the window would end
                // at 810, past the 800 pixels of the panel, while 240 wide it would fit.
                d.SetItemText(kIdWindowWidth, c.id == kIdWindowX ? "800" : "240");
                d.SetItemText(kIdWindowHeight, "180");
                d.SetItemText(kIdWindowX, "0");
                d.SetItemText(c.id, c.text);
                const size_t before = answers_.messageBoxes().size();
                d.Click(ui::kIdOk);
                ASSERT_EQ(answers_.messageBoxes().size(), before + 1);
                EXPECT_EQ(answers_.messageBoxes().back().text, "输入有误!");
                // In the last row x gets the focus although the position fields have not been
                // shown yet; its text counts even so.
                EXPECT_EQ(d.FocusedItem(), c.id);
                EXPECT_TRUE(d.InModalLoop());
              }
              // The last row left x at 10 with a width of 800. Put back to 0, the size passes and
              // the name is what gets refused.
              d.SetItemText(kIdWindowX, "0");
              // Windows and screens share one set of names, so the name of a screen is refused for
              // a window.
              EXPECT_EQ(OkWith(d, "画面0"), "画面或窗口名称不能相同!");
              // Checking the button changes its state; the command sent after it stands for the
              // user's click and makes the page show the position fields.
              d.CheckRadioButton(kIdWindowCentred, kIdWindowAtPosition, kIdWindowAtPosition);
              d.SendCommand(kIdWindowAtPosition);
              EXPECT_TRUE(d.IsItemVisible(kIdWindowX));
              d.SetItemText(kIdWindowWidth, "300");
              d.SetItemText(kIdWindowHeight, "200");
              d.SetItemText(kIdWindowX, "10");
              d.SetItemText(kIdWindowY, "20");
              d.SetItemText(kIdWindowTitle, "标题");
              EXPECT_EQ(OkWith(d, "弹窗"), "");
            }),
            kDlgWindow);
  ASSERT_EQ(Canvas().SheetCount(), 2);
  const project::ScreenTableEntry& w = Tables().screens[1];
  EXPECT_EQ(w.pageKind, 1);
  // Stored sizes are again one more than typed, 300 x 200 becoming 301 x 201, while the position
  // 10, 20 is stored as it is.
  EXPECT_EQ(w.width, 301);
  EXPECT_EQ(w.height, 201);
  EXPECT_EQ(w.posX, 10);
  EXPECT_EQ(w.posY, 20);
  EXPECT_EQ(w.placement, 1);
  EXPECT_EQ(w.titleBar, 1);
  EXPECT_EQ(gbk::ToUtf8(w.title), "标题");
  QTreeWidgetItem* item = Child(ui_.frame->WindowNode(), "001:弹窗");
  ASSERT_NE(item, nullptr);
  // The size typed is the next window's default.
  std::string width, height;
  // The settings keep the typed text, without the added one, so the next dialog can show it
  // directly.
  ui_.frame->settings.GetWindowSize(&width, &height);
  EXPECT_EQ(width, "300");
  EXPECT_EQ(height, "200");

  // Unchanged properties leave the window's parts where they were; a new size scales them.
  vx::VxUnit* rect = test::AddSelectedRect(ui_, 30, 40, 100, 50);
  ASSERT_NE(rect, nullptr);
  Select(item);
  ASSERT_EQ(Run(kCmdWindowProperties, [&](ui::Dialog& d) {
              EXPECT_EQ(d.Caption(), "窗口属性");
              EXPECT_EQ(d.ItemText(kIdWindowWidth), "300");
              EXPECT_EQ(d.ItemText(kIdWindowTitle), "标题");
              EXPECT_EQ(OkWith(d, "画面0"), "画面或窗口名称已经存在，请另取名字!");
              EXPECT_EQ(d.ItemText(kIdWindowX), "10");
              EXPECT_TRUE(d.IsItemVisible(kIdWindowX));
              EXPECT_EQ(OkWith(d, "弹窗"), "");
            }),
            kDlgWindow);
  // The rectangle was made at 30 with a width of 100, so its edges are 30 and 130. OK with the old
  // size must not scale it, not even by a rounding error.
  EXPECT_DOUBLE_EQ(rect->Left(), 30);
  EXPECT_DOUBLE_EQ(rect->Right(), 130);
  Select(Child(ui_.frame->WindowNode(), "001:弹窗"));
  ASSERT_EQ(Run(kCmdWindowProperties, [&](ui::Dialog& d) {
              // Twice the size in both directions, and it still fits: from 10, 20 it reaches 610,
              // 420 on a panel of 800 x 480.
              d.SetItemText(kIdWindowWidth, "600");
              d.SetItemText(kIdWindowHeight, "400");
              EXPECT_EQ(OkWith(d, "大窗"), "");
            }),
            kDlgWindow);
  EXPECT_EQ(Tables().screens[1].width, 601);
  EXPECT_EQ(SheetName(1), "大窗");
  // Asks for growth over the old width of 100 and leaves the exact factor open.
  EXPECT_GT(rect->Right() - rect->Left(), 100);

  // The screen dialog on a window (the view's 属性 with the window selected in the tree)
  // renames it and leaves it a window of its size.
  Select(Child(ui_.frame->WindowNode(), "001:大窗"));
  ASSERT_EQ(Run(kCmdScreenProperties, [&](ui::Dialog& d) { EXPECT_EQ(OkWith(d, "大窗"), ""); }), kDlgScreen);
  EXPECT_EQ(Tables().screens[1].pageKind, 1);
  EXPECT_EQ(Tables().screens[1].width, 601);
  EXPECT_NE(Child(ui_.frame->WindowNode(), "001:大窗"), nullptr);

  // A copy takes the source's size and its own name as its title.
  Select(Child(ui_.frame->WindowNode(), "001:大窗"));
  ASSERT_EQ(Run(kCmdCopyWindow, [&](ui::Dialog& d) {
              EXPECT_EQ(d.Caption(), "复制当前窗口");
              EXPECT_EQ(d.ItemText(kIdCopyLabel), "窗口名称:");
              // The copy needs a name of its own; even the source's is refused, unlike in the
              // properties dialog, where a page may keep its name.
              EXPECT_EQ(OkWith(d, "大窗"), "该画面名称已经存在!");
              EXPECT_EQ(OkWith(d, "副本"), "");
            }),
            kDlgCopyPage);
  ASSERT_EQ(Canvas().SheetCount(), 3);
  const project::ScreenTableEntry& copy = Tables().screens[2];
  EXPECT_EQ(copy.pageKind, 1);
  EXPECT_EQ(copy.width, 601);
  // Size and position come from the source, which stands at 10; the title is the exception and
  // follows the new name.
  EXPECT_EQ(copy.posX, 10);
  EXPECT_EQ(gbk::ToUtf8(copy.title), "副本");
  EXPECT_EQ(SheetName(2), "副本");
  EXPECT_EQ(Canvas().ActiveSheetIndex(), 2);
  EXPECT_NE(Child(ui_.frame->WindowNode(), "002:副本"), nullptr);

  // A screen copy; then one with nothing selected.
  Select(Child(ui_.frame->ScreenNode(), "000:画面0"));
  ASSERT_EQ(Run(kCmdCopyScreen, [&](ui::Dialog& d) {
              EXPECT_EQ(d.Caption(), "复制当前画面");
              EXPECT_EQ(OkWith(d, "画面9"), "");
            }),
            kDlgCopyPage);
  // The fourth page, index 3. As the copy of a screen it keeps kind 0 and the panel's width,
  // although the page before it is a window.
  EXPECT_EQ(Tables().screens[3].pageKind, 0);
  EXPECT_EQ(Tables().screens[3].width, 801);
  EXPECT_NE(Child(ui_.frame->ScreenNode(), "003:画面9"), nullptr);
  Select(nullptr);
  ASSERT_EQ(Run(kCmdCopyScreen, [&](ui::Dialog& d) {
              // With nothing selected the dialog opens all the same and refuses at OK, so the
              // sheet count below stays at 4.
              EXPECT_EQ(OkWith(d, "画面10"), "没有选择要复制的画面!");
              EXPECT_TRUE(d.InModalLoop());
            }),
            kDlgCopyPage);
  EXPECT_EQ(Canvas().SheetCount(), 4);

  // The names and sizes are those the file keeps.
  ASSERT_TRUE(ui_.view->WriteProject());
  // The reset comes between writing and opening so that the names and sizes are read from the file
  // and are not left over in memory.
  ui_.view->ResetProject();
  ASSERT_TRUE(test::OpenProject(ui_, path_));
  EXPECT_EQ(SheetName(2), "副本");
  EXPECT_EQ(Tables().screens[1].width, 601);
}

// Fills the project to the limit of 40 pages straight on the canvas, then tries each way to add
// one more. The add commands refuse before a dialog opens; the copy dialog and a directly opened
// screen dialog refuse at OK.
TEST_F(PageDialogs, AddingStopsAtTheModelsPageLimit) {
  Tables().system.panelModel = 5;  // 40 pages
  while (Canvas().SheetCount() < 40) Canvas().AddSheet();
  for (int command : {kCmdAddScreen, kCmdAddWindow}) {
    SCOPED_TRACE(command);
    // Counted for each command, since both give the same text and the second could otherwise pass
    // on the message of the first.
    const size_t before = answers_.messageBoxes().size();
    EXPECT_EQ(Run(command, [](ui::Dialog&) {}), 0);
    ASSERT_EQ(answers_.messageBoxes().size(), before + 1);
    EXPECT_EQ(answers_.messageBoxes().back().text, "当前页面或窗口已达最大数!");
  }
  Select(ui_.frame->ScreenNode()->child(0));
  ASSERT_EQ(Run(kCmdCopyScreen, [&](ui::Dialog& d) { EXPECT_EQ(OkWith(d, "多一个"), "当前页面或窗口已达最大数!"); }),
            kDlgCopyPage);
  EXPECT_EQ(Canvas().SheetCount(), 40);
  // The dialog checks too when another opener runs it for a new screen.
  g_screenDialogRequest.mode = 0;
  bool refused = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* d = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(d, nullptr);
    refused = OkWith(*d, "多二") == "当前页面或窗口已达最大数!";
    // The refusal keeps the dialog open, so it has to be ended here for screenDialog to return.
    d->EndDialog(ui::kIdCancel);
  });
  ui_.frame->dialogs.screenDialog();
  // Stays false if no dialog opened or another message came, so a check that never ran cannot
  // pass.
  EXPECT_TRUE(refused);
  EXPECT_EQ(Canvas().SheetCount(), 40);
}

}  // namespace
}  // namespace kv
