// The gallery commands through the real main frame: 打开图库 picks an entry in the gallery
// list and places it where the user draws; 生成图库 makes an entry of the screen and stores
// it in one of the user's galleries through the gallery manager.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "editor/frame/command_layout.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/gallery_folders.h"
#include "galleries/gallery_list_dialog.h"
#include "galleries/gallery_manager_dialog.h"
#include "galleries/gallery_support.h"
#include "galleries/make_gallery_dialog.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window.h"
#include "tests/support/gallery_files.h"
#include "tests/support/input_events.h"
#include "view/edit_commands.h"
#include "view/part_editing.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kv::test::Editor;

using test::Frame;
using test::GalleryXml;
using test::ProtectOf;
using test::SelectModeOf;

// Gives each test an editor with a project open and a gallery folder beside the program, laid out
// as category, group and gallery file. The files are chosen so that the list has something to
// show, something to leave out and something it cannot load.
class GalleryCommands : public ::testing::Test {
 protected:
  // Written as SetUp and not as a constructor because the ASSERT macros return from the function,
  // which a constructor does not allow. The galleries are on disk before any command can look for
  // them.
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    const fs::path base = e_.program.path() / "RQShapeA";
    // The title shown in the tree is the part before the first dot, here "my", while the full file
    // name is what gets opened. The third entry is the marker that the list refuses to hand over.
    test::WriteFile(base / "常用图形" / "按钮" / "my.icons.dll", GalleryXml({"A0", "A1", "morvandel"}));
    test::WriteFile(base / "常用图形" / "按钮" / "x.dll.bak", GalleryXml({"B0"}));
    // Has the right ending, so it appears in the list, but its content is no document. The folder
    // a.dll below is the opposite case: a fitting name that is not a file.
    test::WriteFile(base / "常用图形" / "按钮" / "坏.dll", "no document at all");
    fs::create_directories(base / "常用图形" / "按钮" / "a.dll");
    // Holds five entries, so the one the wizard test adds must become the sixth, at index 5.
    test::WriteFile(base / "我的自定义" / "组" / "五.dll", GalleryXml({"E0", "E1", "E2", "E3", "E4"}));
    test::WriteFile(base / "我的自定义" / "组" / "六.dll", GalleryXml({"F0", "F1", "F2", "F3", "F4", "F5"}));
    path_ = (e_.files.path() / "gallery.qvhmi").string();
    test::WriteProjectFile(path_, *test::ExampleTables(1), 1);
    e_.OpenWithCommand(path_);
    ASSERT_NE(Doc(), nullptr);
  }

  vx::VxDocument* Doc() { return e_.view->Canvas().Document(); }
  // The user has the canvas's grid on.
  void ShowGrid() {
    // The flag alone changes nothing on the canvas; the view has to apply it to the engine. Tests
    // turn the grid on first because otherwise they could not tell whether it was put back after a
    // dialog had hidden it.
    g_gridHidden = 0;
    e_.view->ApplyGridSetting();
  }
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }
  QTreeWidgetItem* Item(QTreeWidget& tree, const std::string& text) {
    // Searches the whole tree at every depth for the exact text. No match and several matches both
    // give null, so a title has to be unique to be found.
    const QList<QTreeWidgetItem*> found = tree.findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.front() : nullptr;
  }
  // Also gives null when the preview has no sheet, so callers can assert on the result alone.
  static vx::VxUnit* Entry(vx::VxControl& preview, const std::u16string& name) {
    vx::VxSheet* sheet = preview.ActiveSheet();
    return sheet != nullptr ? sheet->UnitByName(name) : nullptr;
  }

  Editor e_;
  std::string path_;
};

// Follows one entry the whole way: picked in the modal list, passed on through the clipboard, then
// placed on the screen by the view's timer when the user draws a rectangle.
TEST_F(GalleryCommands, TheGalleryListHandsOverOneEntryWhichLandsWhereTheUserDraws) {
  ShowGrid();
  // Plain text is put on the clipboard so that the check after the refusals means something: any
  // units found there could only have come from the list.
  vx::CopyTextToClipboard(u"kept");  // no units on it
  bool ran = false;
  // The action is queued before the command runs, because the command does not return until the
  // dialog has closed. The action runs inside the dialog's modal loop.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* list = dynamic_cast<GalleryListDialog*>(window);
    ASSERT_NE(list, nullptr);
    // A failed ASSERT in the lambda leaves only the lambda. The flag lets the test outside see
    // whether the action ran and had the right dialog.
    ran = true;
    EXPECT_EQ(list->Caption(), "[QVHMI] 图库列表");
    EXPECT_FALSE(vx::SystemParams().showGrid);  // the preview hides it
    QTreeWidget& tree = list->Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(tree.topLevelItem(i)->isExpanded());
      EXPECT_EQ(galleries::ItemData(tree.topLevelItem(i)), galleries::kItemCategory);
    }
    EXPECT_EQ(galleries::ItemData(Item(tree, "按钮")), galleries::kItemGroup);
    // Galleries by title, opened by their full name; no backup, no folder.
    for (const char* absent : {"x", "a", "my.icons"}) EXPECT_EQ(Item(tree, absent), nullptr) << absent;
    QTreeWidgetItem* my = Item(tree, "my");
    ASSERT_NE(my, nullptr);
    EXPECT_EQ(galleries::ItemData(my), galleries::kItemGallery);
    // Selecting a tree item is what loads a gallery into the preview, so the checks below need no
    // further step.
    tree.setCurrentItem(my);
    EXPECT_EQ(fs::path(list->ShownPath()).filename(), "my.icons.dll");
    EXPECT_TRUE(list->Preview().isEnabled());
    ASSERT_NE(Entry(list->Preview(), u"A1"), nullptr);
    // A category shows nothing to pick; a gallery again is loaded again.
    tree.setCurrentItem(Item(tree, "常用图形"));
    EXPECT_TRUE(list->ShownPath().empty());
    EXPECT_FALSE(list->Preview().isEnabled());
    tree.setCurrentItem(Item(tree, "坏"));  // no engine document: nothing to pick, no harm
    list->Click(ui::kIdOk);
    // The modal loop still running is the sign of a refusal: OK closes the dialog only when there
    // is an entry to hand over.
    EXPECT_TRUE(list->InModalLoop());
    tree.setCurrentItem(my);
    EXPECT_TRUE(list->Preview().isEnabled());
    // Fetched after the gallery has been loaded again, so that it is the sheet the preview shows
    // now.
    vx::VxSheet* sheet = list->Preview().ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    // None, two and the marker are refused, the clipboard untouched.
    sheet->ClearSelection();
    list->Click(ui::kIdOk);
    EXPECT_TRUE(list->InModalLoop());
    sheet->Select(Entry(list->Preview(), u"A0"));
    sheet->Select(Entry(list->Preview(), u"A1"));
    list->Click(ui::kIdOk);
    // The notification is handed straight to the host in place of real mouse events. With two
    // entries selected the double-click is refused just as OK is.
    vx::VxOnHostNotification(list->Preview().Document(), vx::kNotifyDblClick, 0, nullptr);
    EXPECT_TRUE(list->InModalLoop());
    sheet->ClearSelection();
    sheet->Select(Entry(list->Preview(), u"morvandel"));
    list->Click(ui::kIdOk);
    EXPECT_TRUE(list->InModalLoop());
    // Covers all the refusals above at once: none of them may have put units on the clipboard.
    EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
    // A double-click on the one selected entry picks it.
    sheet->ClearSelection();
    sheet->Select(Entry(list->Preview(), u"A1"));
    vx::VxOnHostNotification(list->Preview().Document(), vx::kNotifyDblClick, 0, nullptr);
    EXPECT_FALSE(list->InModalLoop());
  });
  // The properties bar's button.
  QToolBar* bar = e_.frame->CommandBar(kBarProperties);
  ASSERT_NE(bar, nullptr);
  QAction* open = e_.frame->Commands().Action(kCmdOpenGallery);
  // Checks that the button really sits on the bar; the null check comes first and protects the use
  // of the pointer.
  ASSERT_TRUE(open != nullptr && bar->actions().contains(open));
  // Brings the action's enabled state up to date first, as a disabled action would ignore the
  // trigger.
  e_.frame->Commands().UpdateActions();
  ASSERT_TRUE(open->isEnabled());
  open->trigger();
  ASSERT_TRUE(ran);
  EXPECT_EQ(g_currentKind, kGalleryPartKind);
  // The command ends with the placement still pending. Nothing is on the screen yet; the view's
  // timer goes on from here.
  ASSERT_TRUE(e_.view->GalleryPlacementPending());
  {
    // The clipboard holds that entry alone, free to edit.
    vx::VxControl scratch;
    scratch.Design(u"");
    scratch.PasteFromClipboard();
    ASSERT_NE(scratch.ActiveSheet(), nullptr);
    ASSERT_EQ(scratch.ActiveSheet()->UnitCount(), 1);
    vx::VxUnit* handed = scratch.ActiveSheet()->UnitAt(0);
    EXPECT_EQ(handed->Name(), u"A1");
    // An entry stored in a gallery carries protect 1023 and select mode 1, as the wizard test
    // shows. The copy handed out must have neither, or the user could not edit it on the screen.
    EXPECT_EQ(ProtectOf(*handed), 0);
    EXPECT_EQ(SelectModeOf(*handed), 0);
  }

  // The view's timer lets the user draw the place, and puts the grid back.
  QWidget* canvas = test::ShowCanvasWindow(*Doc());
  ASSERT_NE(canvas, nullptr);
  // Queued before the timer advances, because the timer's handler waits for the drawing in a loop
  // of its own. The corners (200, 100) and (320, 190) make a place 120 wide and 90 high.
  test::QueueDrawing(canvas, test::SheetToViewport(*Doc(), 200, 100), test::SheetToViewport(*Doc(), 320, 190));
  // Fills the shared property lines with a recognisable text. The placed part must start with
  // empty lines, so any "stale" in it would show that they were taken over from here.
  for (std::string& line : parts::PropertyImage()) line = "stale";
  const int before = Screen().UnitCount();
  // Moves the test's timers on by hand, so the placement runs inside this call and is finished
  // when it returns.
  e_.timers.Advance(100);
  EXPECT_EQ(ui::PendingModalActionsForTesting(), 0) << "the drawing ran";
  EXPECT_TRUE(vx::SystemParams().showGrid);
  EXPECT_FALSE(e_.view->GalleryPlacementPending());
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  // A new unit goes on top, so it is the last one. It carries a generated name, LI0000, and not
  // A1, the name it had in the gallery.
  vx::VxUnit* placed = Screen().UnitAt(Screen().UnitCount() - 1);
  EXPECT_EQ(placed->Name(), u"LI0000");
  EXPECT_EQ(test::IdOf(*placed), kGalleryPartKind);
  EXPECT_EQ(ProtectOf(*placed), 0);
  EXPECT_EQ(SelectModeOf(*placed), 0);
  const std::vector<double> frame = Frame(*placed);
  // The place went through whole viewport pixels and back to page coordinates, hence the tolerance
  // of 2.
  EXPECT_NEAR(frame[0], 200, 2);
  EXPECT_NEAR(frame[1], 100, 2);
  EXPECT_NEAR(frame[2], 120, 2);
  EXPECT_NEAR(frame[3], 90, 2);
  const std::vector<std::string> lines = test::Lines(*placed);
  EXPECT_EQ(lines.size(), size_t(parts::PropertyLineCount(kGalleryPartKind)));
  for (const std::string& line : lines) ASSERT_EQ(line, "");
  EXPECT_TRUE(e_.Messages().empty());
}

// A single click, without a drag, puts the chosen entry at the point clicked at its own
// size (the gallery's 80 x 60), where the engine draws no rectangle for the place.
TEST_F(GalleryCommands, AClickPlacesTheEntryAtItsOwnSize) {
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* list = dynamic_cast<GalleryListDialog*>(window);
    ASSERT_NE(list, nullptr);
    list->Tree().setCurrentItem(Item(list->Tree(), "my"));
    vx::VxSheet* sheet = list->Preview().ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->ClearSelection();
    sheet->Select(Entry(list->Preview(), u"A1"));
    // The entry is picked with OK here, while the test above picks it with a double-click; both
    // ways have to lead to a pending placement.
    list->Click(ui::kIdOk);
  });
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdOpenGallery));
  ASSERT_TRUE(e_.view->GalleryPlacementPending());
  QWidget* canvas = test::ShowCanvasWindow(*Doc());
  ASSERT_NE(canvas, nullptr);
  const QPoint at = test::SheetToViewport(*Doc(), 200, 100);
  // The press ends the wait for the drawing, the release the drawing.
  ui::QueueModalActionForTesting([canvas, at](QWidget*) { QTest::mousePress(canvas, Qt::LeftButton, {}, at); });
  // Press and release are two actions because the drawing waits twice, each wait taking one action
  // from the queue. Both are at the same point, so there is no drag and no size to take from it.
  ui::QueueModalActionForTesting([canvas, at](QWidget*) { QTest::mouseRelease(canvas, Qt::LeftButton, {}, at); });
  const int before = Screen().UnitCount();
  e_.timers.Advance(100);
  // An action left in the queue would mean that one of the two waits never took place.
  EXPECT_EQ(ui::PendingModalActionsForTesting(), 0) << "the drawing waited for more";
  ASSERT_EQ(Screen().UnitCount(), before + 1) << "the click placed nothing";
  const std::vector<double> frame = Frame(*Screen().UnitAt(Screen().UnitCount() - 1));
  EXPECT_NEAR(frame[0], 200, 2);
  EXPECT_NEAR(frame[1], 100, 2);
  // The size comes from the entry and not from pixels, so the tolerance is tighter than for the
  // position.
  EXPECT_NEAR(frame[2], 80, 1);
  EXPECT_NEAR(frame[3], 60, 1);
}

TEST_F(GalleryCommands, ACancelledListPlacesNothingAndPutsTheGridBack) {
  ShowGrid();
  vx::CopyTextToClipboard(u"kept");  // no units on it
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* list = dynamic_cast<GalleryListDialog*>(window);
    ASSERT_NE(list, nullptr);
    list->Tree().setCurrentItem(Item(list->Tree(), "my"));
    vx::VxSheet* sheet = list->Preview().ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    // An entry is selected, so OK would have succeeded. Escape must still leave the clipboard and
    // the screen alone.
    sheet->Select(sheet->UnitAt(0));
    test::KeyPress(list, Qt::Key_Escape);
  });
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdOpenGallery));
  EXPECT_FALSE(e_.view->GalleryPlacementPending());
  EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
  // The grid is still hidden right after the dialog has closed. It is the view's timer that brings
  // it back, even when there is nothing to place.
  EXPECT_FALSE(vx::SystemParams().showGrid);
  e_.timers.Advance(100);
  EXPECT_TRUE(vx::SystemParams().showGrid);
  // Without a gallery folder the tree is simply empty.
  fs::remove_all(e_.program.path() / "RQShapeA");
  // Starts at -1 so that an action that never ran cannot be mistaken for an empty tree, which
  // gives 0.
  int roots = -1;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* list = dynamic_cast<GalleryListDialog*>(window);
    ASSERT_NE(list, nullptr);
    roots = list->Tree().topLevelItemCount();
    list->Click(ui::kIdCancel);
  });
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdOpenGallery));
  EXPECT_EQ(roots, 0);
  EXPECT_TRUE(e_.Messages().empty());
}

// Three rectangles on the screen, the first three units after its border.
std::vector<vx::VxUnit*> AddRects(vx::VxControl& canvas) {
  // The rectangles start at 100, 200 and 300 and are 60 wide, so together they reach from 100 to
  // 360: a width of 260 at a height of 40. The wizard test checks this width.
  std::vector<vx::VxUnit*> rects;
  for (int i = 0; i < 3; ++i)
    rects.push_back(vx::VxCreateUnit(*canvas.Document(), canvas.ActiveSheet(), u"rect", 100 + 100 * i, 100, 60, 40));
  return rects;
}

// Two nested dialogs: OK in the wizard opens the gallery manager, which stores the entry at once.
// The test checks the result in the wizard, in the manager and finally in the file.
TEST_F(GalleryCommands, TheWizardMakesAnEntryOfTheSelectionAndTheManagerStoresIt) {
  vx::VxSheet& screen = Screen();
  const std::vector<vx::VxUnit*> rects = AddRects(e_.view->Canvas());
  for (vx::VxUnit* r : rects) ASSERT_NE(r, nullptr);
  screen.ClearSelection();
  for (vx::VxUnit* r : rects) screen.Select(r);
  // Taken before the wizard opens, to show at the end that making an entry leaves the screen's own
  // units as they were.
  const int screenUnits = screen.UnitCount();
  const fs::path five = e_.program.path() / "RQShapeA" / "我的自定义" / "组" / "五.dll";
  bool wizardRan = false, managerRan = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* wizard = dynamic_cast<MakeGalleryDialog*>(window);
    ASSERT_NE(wizard, nullptr);
    wizardRan = true;
    EXPECT_EQ(wizard->Caption(), "[QVHMI] 生成图库");
    // The wizard notes the selection before it builds the entry of the whole screen, which clears
    // it. Without that note the selected area could not be offered later.
    EXPECT_EQ(wizard->Captured(), rects);
    // Opening made the whole screen, border and records left out, the entry "AA".
    EXPECT_EQ(wizard->CheckedRadioButton(MakeGalleryDialog::kIdWholeScreen, MakeGalleryDialog::kIdImportPicture),
              MakeGalleryDialog::kIdWholeScreen);
    EXPECT_TRUE(screen.Selection().empty());
    EXPECT_TRUE(wizard->IsItemEnabled(MakeGalleryDialog::kIdImportPicture));
    vx::VxSheet* preview = wizard->Preview().ActiveSheet();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->UnitCount(), 1);
    // The preview shows the entry fitted into 60 by 60, while the copy on the clipboard keeps its
    // real width of 300 + 60 - 100 = 260. The two are checked apart so that the fitting does not
    // slip into the stored entry.
    EXPECT_EQ(Frame(*preview->UnitAt(0))[2], 60);
    EXPECT_EQ(Frame(*preview->UnitAt(0))[3], 60);
    {
      vx::VxControl scratch;
      scratch.Design(u"");
      scratch.PasteFromClipboard();
      ASSERT_EQ(scratch.ActiveSheet()->UnitCount(), 1);
      vx::VxUnit* entry = scratch.ActiveSheet()->UnitAt(0);
      EXPECT_EQ(entry->Name(), u"AA");
      EXPECT_EQ(Frame(*entry)[2], 260);  // the three rectangles, no page border
    }
    // The selection captured at opening: the same three, selected again.
    wizard->Click(MakeGalleryDialog::kIdSelectedArea);
    // Compares the units and their order, not just the number, with those selected before the
    // wizard opened.
    EXPECT_EQ(screen.Selection(), rects);
    ASSERT_EQ(preview->UnitCount(), 1);
    EXPECT_TRUE(wizard->IsItemEnabled(ui::kIdOk));
    // Queued from inside the wizard's own action, just before the OK that opens the manager, so
    // that the manager's loop finds it.
    ui::QueueModalActionForTesting([&](QWidget* inner) {
      auto* manager = dynamic_cast<GalleryManagerDialog*>(inner);
      ASSERT_NE(manager, nullptr);
      managerRan = true;
      QTreeWidget& tree = manager->Tree();
      ASSERT_EQ(tree.topLevelItemCount(), 1);  // only the user's own galleries
      EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "我的自定义");
      EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
      // No gallery is chosen yet, so there is nothing to add to or delete from.
      EXPECT_FALSE(manager->IsItemEnabled(GalleryManagerDialog::kIdAdd));
      EXPECT_FALSE(manager->IsItemEnabled(GalleryManagerDialog::kIdDelete));
      tree.setCurrentItem(Item(tree, "五"));
      ASSERT_TRUE(manager->Click(GalleryManagerDialog::kIdAdd));
      vx::VxSheet* gallery = manager->Preview().ActiveSheet();
      ASSERT_EQ(gallery->UnitCount(), 6);
      vx::VxUnit* added = gallery->UnitAt(5);
      // On adding, the entry of 260 by 40 is brought to the gallery's entry size of 80 by 60, and
      // it is locked with protect 1023 and select mode 1.
      EXPECT_EQ(Frame(*added), (std::vector<double>{110, 90, 80, 60}));
      EXPECT_EQ(ProtectOf(*added), 1023);
      EXPECT_EQ(SelectModeOf(*added), 1);
      // Cancelling does not take the addition back: the file read below already holds it.
      manager->Click(ui::kIdCancel);
    });
    wizard->Click(ui::kIdOk);
    EXPECT_FALSE(wizard->InModalLoop());
  });
  QAction* make = e_.frame->Commands().Action(kCmdMakeGallery);
  ASSERT_TRUE(make != nullptr && e_.frame->CommandBar(kBarProperties)->actions().contains(make));
  e_.frame->Commands().UpdateActions();
  ASSERT_TRUE(make->isEnabled());
  make->trigger();
  ASSERT_TRUE(wizardRan);
  ASSERT_TRUE(managerRan);
  EXPECT_EQ(screen.UnitCount(), screenUnits);
  // The entry was saved at once and reads back.
  vx::VxDocument saved(true);
  ASSERT_EQ(vx::VxLoadDocumentFile(saved, five.u16string(), false), 0);
  // Falls back to the first sheet, since a document loaded without a view may have no active one.
  vx::VxSheet* sheet = saved.ActiveSheet() ? saved.ActiveSheet() : saved.GetSheet(0);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->UnitCount(), 6);
  EXPECT_EQ(sheet->UnitAt(5)->Name(), u"AA");
  EXPECT_EQ(Frame(*sheet->UnitAt(5)), (std::vector<double>{110, 90, 80, 60}));
  EXPECT_TRUE(e_.Messages().empty());
}

// Selects 600 units, 100 more than the limit. The first 500 in selection order are kept and the
// rest are dropped without a message.
TEST_F(GalleryCommands, AtMostFiveHundredSelectedUnitsAreCaptured) {
  std::vector<vx::VxUnit*> units;
  // Lays the units out 60 to a row, 12 apart and 10 in size, so that none overlap: unit 61 is the
  // second of the second row, at (22, 22).
  for (int i = 0; i < 600; ++i)
    units.push_back(vx::VxCreateUnit(*Doc(), &Screen(), u"rect", 10 + i % 60 * 12, 10 + i / 60 * 12, 10, 10));
  Screen().ClearSelection();
  for (vx::VxUnit* unit : units) Screen().Select(unit);
  size_t captured = 0;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* wizard = dynamic_cast<MakeGalleryDialog*>(window);
    ASSERT_NE(wizard, nullptr);
    captured = wizard->Captured().size();
    EXPECT_EQ(wizard->Captured().front(), units.front());
    EXPECT_EQ(wizard->Captured().back(), units[499]);
    wizard->Click(MakeGalleryDialog::kIdSelectedArea);
    // Going back to the selected area selects the captured units only, so the screen then has 500
    // selected and not the original 600.
    EXPECT_EQ(Screen().Selection().size(), 500u);
    wizard->Click(ui::kIdCancel);
  });
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdMakeGallery));
  EXPECT_EQ(captured, 500u);
}

// Opening the wizard makes an entry of the whole screen first, so the selected area has to clear
// that entry again. Otherwise OK would hand on something the user did not choose.
TEST_F(GalleryCommands, TheSelectedAreaWithNothingSelectedSaysSoAndHandsNothingOn) {
  AddRects(e_.view->Canvas());
  Screen().ClearSelection();
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* wizard = dynamic_cast<MakeGalleryDialog*>(window);
    ASSERT_NE(wizard, nullptr);
    wizard->Click(MakeGalleryDialog::kIdSelectedArea);
    EXPECT_EQ(wizard->Preview().ActiveSheet()->UnitCount(), 0);
    EXPECT_FALSE(wizard->IsItemEnabled(ui::kIdOk));
    wizard->Click(ui::kIdCancel);
  });
  // Turned on only after the action is queued but still before the command runs, so the last check
  // can see the grid come back after a cancelled wizard too.
  ShowGrid();
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdMakeGallery));
  // Compared as a whole list: the message appears exactly once, and cancelling adds none of its
  // own.
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{"当前画面没有选择控件"});
  e_.timers.Advance(100);
  EXPECT_TRUE(vx::SystemParams().showGrid);
}

}  // namespace
}  // namespace kv
