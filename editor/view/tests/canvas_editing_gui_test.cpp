// The canvas's own input in the real frame and view: a drag stops at the page's edge
// except for lines; the view's keys (select all, delete, nudge at a zoom, Ctrl+Shift+Z)
// act only when aimed at the view; the right-click menu with its sub-menus and rules,
// shown only on the page of an open project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "parts/property_path.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"
#include "view/edit_commands.h"
#include "view_support.h"

namespace kv {
namespace {

using ui::PopupMenuItem;

// A rectangle and a line (kind 51) on the 800 x 480 page (801 x 481 in the screen table).
void AddParts(vx::VxDocument& doc) {
  // Later tests aim at page points worked out from these places and sizes, so moving a unit here
  // means moving their points too.
  vx::VxSheet* sheet = doc.GetSheet(0);
  vx::VxUnit* box = vx::VxCreateUnit(doc, sheet, u"rect", 600, 200, 80, 40);
  box->StoreName(u"box");
  box->put_Id(50);
  // Made as a rect like the box, so when it passes the page's edge the reason is not its shape.
  vx::VxUnit* line = vx::VxCreateUnit(doc, sheet, u"rect", 600, 350, 80, 20);
  line->StoreName(u"line");
  line->put_Id(51);
  // An animation part: its path line and its moving unit joined into one element.
  doc.SetActiveSheetIndex(0);
  // The path runs from x 100 to 250 at y 100, and the mover covers x 100 to 140 and y 90 to 130.
  // So (120, 110) hits the mover clear of the path, and (200, 100) hits the path clear of the
  // mover.
  vx::VxUnit* path = vx::VxCreateUnit(doc, sheet, u"line", 100, 100, 150, 0);
  path->StoreName(u"MoveLine2");
  vx::VxUnit* mover = vx::VxCreateUnit(doc, sheet, u"rect", 100, 90, 40, 40);
  mover->StoreName(u"MoveMoveUnit2");
  // The merge is handed no units and joins what is selected, so the selection has to hold these
  // two and nothing else.
  sheet->ClearSelection();
  sheet->Select(path);
  sheet->Select(mover);
  vx::VxElement* part = vx::VxMergeElement(doc, sheet);
  // The name, the id and the description are what the split tests compare once the part is joined
  // again.
  part->StoreName(u"MEveAnimate0000");
  part->put_Id(27);
  part->SetDescription(u"MEveAnimate0000\r\n");
  sheet->ClearSelection();
}

// Gives each test its own project with the units of AddParts, opened in a real frame, and helpers
// that turn page coordinates into mouse and menu events on the canvas.
class CanvasEditing : public ::testing::Test {
 protected:
  // The order matters: the parts are written into the file before it is opened, and the document
  // and its window are fetched from the view after that.
  CanvasEditing() {
    const std::string path = e_.files / "canvas.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(1), 1, "0", &AddParts);
    e_.OpenWithCommand(path);
    doc_ = e_.view->Canvas().Document();
    window_ = doc_->Window().Widget();
    // The window gets its size and its pending events are handled before a test starts, so that At
    // converts page points against a settled layout.
    window_->window()->resize(1600, 900);
    window_->window()->show();
    QApplication::processEvents();
  }
  // The menu handler is global, so it is emptied here to keep one test's handler from answering
  // the next test's menu.
  ~CanvasEditing() override { ui::SetPopupMenuHandlerForTesting({}); }
  // Looks up the active sheet at each call, so after a page change it yields the new page. A test
  // that still needs the old one must keep its pointer.
  vx::VxSheet& Screen() { return *doc_->ActiveSheet(); }
  // Gives null when the page has no unit of that name at its top level; the tests use this to see
  // that a part was deleted, split or joined.
  vx::VxUnit* U(const char16_t* name) { return Screen().UnitByName(name); }
  QWidget* Canvas() { return window_->viewport(); }
  // Converts a page point to whole client pixels, rounding to the nearest because SheetToClient
  // leaves fractions in the point it changes in place.
  QPoint At(double x, double y) {
    vx::VxPoint p{x, y};
    doc_->SheetToClient(p);
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
  }
  void Select(const char16_t* name) {
    Screen().ClearSelection();
    if (name != nullptr) Screen().Select(U(name));
  }
  double Left(const char16_t* name) {
    double v = 0;
    U(name)->get_Left(v);
    return v;
  }
  // A press, the moves with the button held and the release, inside the drag's loop.
  void Drag(QPoint from, std::vector<QPoint> moves) {
    // The first move starts the drag, whose own loop then holds up this call. The remaining moves
    // and the release are therefore queued beforehand and sent from inside that loop. `moves`
    // needs at least one point, and with just one the queued action only releases there.
    QWidget* canvas = Canvas();
    ui::QueueModalActionForTesting([canvas, moves](QWidget*) {
      for (size_t i = 1; i < moves.size(); ++i) test::MouseMove(canvas, moves[i], Qt::LeftButton);
      test::MouseRelease(canvas, moves.back());
    });
    test::MousePress(canvas, from);
    test::MouseMove(canvas, moves.front(), Qt::LeftButton);
    // An action still queued means that no drag loop ever started, and the checks after it would
    // be looking at an undragged part.
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0) << "the drag ran";
  }
  // A right click at a page point; the menu the view shows (empty for none), answered
  // with `choose`.
  std::vector<PopupMenuItem> RightClick(double x, double y, int choose = 0) {
    // Stays empty when the view shows no menu, since the handler is then not called.
    std::vector<PopupMenuItem> shown;
    // The handler refers to locals of this call, so it is removed again before returning. Its
    // result stands for the item the user picks.
    ui::SetPopupMenuHandlerForTesting([&](const std::vector<PopupMenuItem>& items) {
      shown = items;
      return choose;
    });
    const QPoint p = At(x, y);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, Canvas()->mapToGlobal(p));
    // sendEvent returns after the event is handled, so `shown` is filled and a chosen command has
    // run by the next line.
    QApplication::sendEvent(Canvas(), &event);
    ui::SetPopupMenuHandlerForTesting({});
    return shown;
  }

  // Declared ahead of the two pointers below, which are borrowed from the view it holds and are
  // not deleted here.
  test::Editor e_;
  vx::VxDocument* doc_ = nullptr;
  ui::Window* window_ = nullptr;
};

// Both parts start at left 600 and are pulled 160 to the right, which would put them at 760. The
// box is held at 801 - 80 = 721, while the line has to get past that.
TEST_F(CanvasEditing, ADragStopsAtThePagesEdgeButALineDoesNot) {
  Select(u"box");
  Drag(At(640, 220), {At(660, 220), At(800, 220)});
  EXPECT_EQ(Left(u"box"), 801 - 80) << "left = page width + 1 - width";
  Select(u"line");
  Drag(At(640, 360), {At(660, 360), At(800, 360)});
  EXPECT_GT(Left(u"line"), 801 - 80);
}

TEST_F(CanvasEditing, ATableBorderDraggedOnTheCanvasMovesTheCellsOnBothSides) {
  vx::VxText* cells[2];
  for (int i = 0; i < 2; ++i) {
    // The cells span x 100 to 200 and 200 to 300, both from y 100 to 140, so they share the border
    // at x 200 and the press at (200, 120) lands halfway down it.
    cells[i] = static_cast<vx::VxText*>(vx::VxCreateUnit(*doc_, &Screen(), u"text", 100 + 100.0 * i, 100, 100, 40));
    cells[i]->put_SelectMode(1);
  }
  Screen().ClearSelection();
  Drag(At(200, 120), {At(200, 120), At(230, 120)});
  EXPECT_EQ(cells[0]->Right(), 230);
  EXPECT_EQ(cells[1]->Left(), 230);
  // The outer edge stays, so the second cell shrinks from 100 to 70 wide instead of being pushed
  // along.
  EXPECT_EQ(cells[1]->Right(), 300);
  test::KeyPress(window_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cells[0]->Right(), 200) << "one undo step";
  EXPECT_EQ(cells[1]->Left(), 200);
}

// One screen pixel at zoom 2 is half a page unit: 600 goes to 600.5, and two steps back give
// 599.5.
TEST_F(CanvasEditing, ArrowsNudgeByOneScreenPixelAndStopBeforeTheEdge) {
  window_->setFocus();
  Select(u"box");
  e_.view->Canvas().SetZoom(2.0);
  // The zoom is kept in this global as well as in the canvas, so the test sets both to the same
  // value.
  g_zoomFactor = 2.0f;
  test::KeyPress(window_, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(Left(u"box"), 600.5);
  test::KeyPress(window_, Qt::Key_Left);
  test::KeyPress(window_, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(Left(u"box"), 599.5);
  // A step of 0.5 from 720.8 would reach 721.3, past the 721 where a drag stops. The nudge ends
  // one unit short of that, at 720.
  U(u"box")->put_Left(720.8);
  test::KeyPress(window_, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(Left(u"box"), 801 - 80 - 1);
  // A step of 0.5 up from 0.2 would give -0.3, so the top is held at 0.
  U(u"box")->put_Top(0.2);
  test::KeyPress(window_, Qt::Key_Up);
  // Starts at 1 so that a get_Top that wrote nothing could not pass for the expected 0.
  double top = 1;
  U(u"box")->get_Top(top);
  EXPECT_EQ(top, 0);
  // A locked part stays.
  U(u"box")->put_Protect(1);
  test::KeyPress(window_, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(Left(u"box"), 801 - 80 - 1);
}

TEST_F(CanvasEditing, TheViewsKeysActOnlyWhenAimedAtTheView) {
  window_->setFocus();
  // Includes the border units, which is why the counts below subtract 4.
  const int units = Screen().UnitCount();
  // Typing into a position box never deletes the part.
  Select(u"box");
  QLineEdit* box = e_.frame->PositionBox(0);
  ASSERT_FALSE(box->isHidden());
  test::KeyPress(box, Qt::Key_Delete);
  EXPECT_EQ(Screen().UnitCount(), units);
  // The key belongs to the text box here, so the page's selection stays at the one part instead of
  // growing to all of them.
  test::KeyPress(box, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Screen().Selection().size(), 1u);
  // On the canvas: Ctrl+A selects the page's parts, not its four locked border units;
  // Delete takes them in one step.
  test::KeyPress(window_, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(int(Screen().Selection().size()), units - 4);
  test::KeyPress(window_, Qt::Key_Delete);
  EXPECT_EQ(Screen().UnitCount(), 4);
  test::KeyPress(window_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Screen().UnitCount(), units);
  // Undo has just brought the parts back, and this new deletion becomes the latest step, which
  // leaves nothing to redo for the check that follows.
  Select(u"box");
  test::KeyPress(window_, Qt::Key_Delete);
  EXPECT_EQ(U(u"box"), nullptr);
  // Ctrl+Shift+Z is swallowed with nothing to redo; Ctrl+Z undoes, then it redoes.
  test::KeyPress(window_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(U(u"box"), nullptr);
  test::KeyPress(window_, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(U(u"box"), nullptr);
  e_.frame->Commands().State(kCmdRedo);  // the rule keeps what it found
  test::KeyPress(window_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(U(u"box"), nullptr);
}

// The captions of a menu's items, "-" for a separator.
std::vector<std::string> Captions(const std::vector<PopupMenuItem>& items) {
  std::vector<std::string> texts;
  for (const PopupMenuItem& i : items) texts.push_back(i.IsSeparator() ? "-" : i.text);
  return texts;
}
// Gives null when no item has the caption or when the item has no sub-menu. The pointer leads into
// `items`, so that vector must outlive it.
const PopupMenuItem* SubMenu(const std::vector<PopupMenuItem>& items, const std::string& caption) {
  for (const PopupMenuItem& i : items)
    if (i.text == caption && !i.items.empty()) return &i;
  return nullptr;
}

TEST_F(CanvasEditing, TheRightClickMenuOnThePageHasItsSubMenusAndRules) {
  Select(u"box");
  // The point (300, 300) lies on bare page away from the parts, so the menu's states come from the
  // box selected beforehand and not from a part under the cursor.
  const std::vector<PopupMenuItem> menu = RightClick(300, 300);
  EXPECT_EQ(Captions(menu),
            (std::vector<std::string>{"属性(&P)", "-", "插入", "图库", "-", "剪切(&T)         \tCtrl+X", "复制(&C)\tCtrl+C",
                                      "多重复制(&D)\tCtrl+D", "粘贴(&P)\tCtrl+V", "删除(&D)\tDel", "-", "全选(&A)\tCtrl+A", "-",
                                      "对齐", "层次", "旋转", "-", "组合", "-", "图象比例", "-", "网格", "网格宽度", "-",
                                      "模拟状态", "-", "画面"}));
  const PopupMenuItem* insert = SubMenu(menu, "插入");
  ASSERT_NE(insert, nullptr);
  std::vector<int> commands;
  for (size_t i = 0; i < insert->items.size(); ++i) {
    const PopupMenuItem& item = insert->items[i];
    if (item.IsSeparator()) continue;
    commands.push_back(item.command);
    // These three commands run straight on into the next item; the others are each followed by a
    // separator, except the last. The `!last` test also keeps the look at the next item inside the
    // list.
    const bool joined = item.command == 53062 || item.command == 53064 || item.command == 53065;
    const bool last = i + 1 == insert->items.size();
    EXPECT_EQ(!last && insert->items[i + 1].IsSeparator(), !joined && !last) << item.command;
  }
  EXPECT_EQ(commands.size(), 34u);
  EXPECT_EQ(commands.front(), 53042);
  EXPECT_EQ(commands.back(), 53048);
  // The timer opens its sheet first; the alarm bar is the view's own.
  for (const PopupMenuItem& item : insert->items)
    if (item.command == kCmdInsertTimer || item.command == 53042 || item.command == kCmdInsertAlarmBar) {
      EXPECT_TRUE(item.enabled) << item.command;
    }
  const PopupMenuItem* gallery = SubMenu(menu, "图库");
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->items[0].command, kCmdOpenGallery);
  EXPECT_EQ(gallery->items[0].text, "打开图库(&O)");
  // The rows follow the one selected part: copy yes, alignment no.
  EXPECT_TRUE(menu[6].enabled);
  const PopupMenuItem* align = SubMenu(menu, "对齐");
  ASSERT_NE(align, nullptr);
  EXPECT_EQ(align->items.size(), 12u);
  EXPECT_FALSE(align->items[0].enabled);
  const PopupMenuItem* grid = SubMenu(menu, "网格宽度");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->items.size(), 13u);
  EXPECT_TRUE(grid->items[4].checked) << "8";
  // A chosen item runs its command.
  ASSERT_FALSE(RightClick(300, 300, kCmdSelectAll).empty());
  EXPECT_EQ(Screen().Selection().size(), size_t(Screen().UnitCount() - 4)) << "all but the border units";
}

// The page is 800 x 480, so (820, 100) and (100, 490) fall just outside it and (799, 479) is still
// inside its last corner.
TEST_F(CanvasEditing, NoMenuBesideThePageOrWithoutAProject) {
  EXPECT_TRUE(RightClick(820, 100).empty()) << "right of the page";
  EXPECT_TRUE(RightClick(100, 490).empty()) << "below the page";
  EXPECT_FALSE(RightClick(799, 479).empty());
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdClose));
  // At still maps through `doc_` after the close, so the document object has to outlive the
  // project shown in it.
  EXPECT_TRUE(RightClick(100, 100).empty());
}

// Follows the whole round: the first click selects the part, the second splits it and leaves the
// path selected, a drag edits the path, and a click elsewhere joins it again.
TEST_F(CanvasEditing, TwoClicksOnAnAnimationPartSelectItsPathAndTheNextJoinsItAgain) {
  const QPoint onMover = At(120, 110);
  test::MouseClick(Canvas(), onMover);
  ASSERT_EQ(Screen().Selection().size(), 1u);
  ASSERT_EQ(Screen().Selection().front()->Name(), u"MEveAnimate0000");
  EXPECT_FALSE(e_.view->AnimationPartSplit()) << "the first button-up only arms";
  test::MouseClick(Canvas(), onMover);
  ASSERT_TRUE(e_.view->AnimationPartSplit());
  ASSERT_EQ(Screen().Selection().size(), 1u);
  EXPECT_EQ(Screen().Selection().front()->Name(), u"MoveLine2") << "the path alone, to edit";
  EXPECT_EQ(U(u"MEveAnimate0000"), nullptr);
  // The path is dragged while split: the release that ends the drag belongs to the drag.
  Drag(At(200, 100), {At(210, 100), At(220, 100)});
  ASSERT_TRUE(e_.view->AnimationPartSplit()) << "a drag keeps the part split";
  EXPECT_EQ(Left(u"MoveLine2"), 120);
  // This is bare page below the other parts, so the click means leaving the split part.
  test::MouseClick(Canvas(), At(400, 420));
  EXPECT_FALSE(e_.view->AnimationPartSplit());
  // Looked up afresh, because the name was gone from the page while the part was split.
  vx::VxUnit* part = U(u"MEveAnimate0000");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(test::IdOf(*part), 27) << "the kind it had";
  EXPECT_EQ(part->Description(), u"MEveAnimate0000\r\n");
  EXPECT_EQ(U(u"MoveLine2"), nullptr);
  double pathLeft = 0;
  // Once joined, the path is no longer found by name on the page, so it is reached through the
  // part that contains it.
  parts::FindUnitByPath(*part, "MoveLine2")->get_Left(pathLeft);
  EXPECT_EQ(pathLeft, 120) << "the edited path is the part's";
}

// Undo restores the part behind the split's back. The view must then forget the pieces it held, or
// the next click elsewhere would join them a second time.
TEST_F(CanvasEditing, UndoingTheSplitLeavesNothingHeld) {
  const QPoint onMover = At(120, 110);
  test::MouseClick(Canvas(), onMover);
  test::MouseClick(Canvas(), onMover);
  ASSERT_TRUE(e_.view->AnimationPartSplit());
  e_.view->Canvas().Undo();
  ASSERT_NE(U(u"MEveAnimate0000"), nullptr) << "the part is whole again";
  // Counted after the undo, so that it is the click alone that must leave the number unchanged.
  const int units = Screen().UnitCount();
  test::MouseClick(Canvas(), At(400, 420));
  EXPECT_FALSE(e_.view->AnimationPartSplit());
  EXPECT_EQ(Screen().UnitCount(), units) << "nothing joined";
  EXPECT_NE(U(u"MEveAnimate0000"), nullptr);
}

TEST_F(CanvasEditing, AButtonDownIsTracedOnlyWhenTheTraceIsOn) {
  // Static because the message handler is a plain function pointer and its lambda can capture
  // nothing. It outlives the test, hence the clear for a repeated run.
  static std::vector<std::string> traced;
  traced.clear();
  const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::string(context.category) == "kestrun.view") traced.push_back(text.toStdString());
  });
  // The canvas raises the event where the cursor is (it does not while the page is designed).
  auto buttonDown = [&] { vx::VxOnHostNotification(doc_, vx::kNotifyLButtonDown, 0, nullptr); };
  buttonDown();
  EXPECT_EQ(traced, std::vector<std::string>{}) << "off by default";
  QLoggingCategory::setFilterRules("kestrun.view.debug=true");
  buttonDown();
  // The rules and the old handler are put back before the ASSERT below, which would leave the test
  // early on failure and skip them.
  QLoggingCategory::setFilterRules("");
  qInstallMessageHandler(before);
  ASSERT_EQ(traced.size(), 1u);
  // Searching backwards from position 0 can match just at the start, so this checks the prefix and
  // leaves the rest of the text free.
  EXPECT_EQ(traced[0].rfind("OnLButtonDown ", 0), 0u) << traced[0];
}

TEST_F(CanvasEditing, APageChangeWhileSplitJoinsThePartFirst) {
  const QPoint onMover = At(120, 110);
  test::MouseClick(Canvas(), onMover);
  test::MouseClick(Canvas(), onMover);
  ASSERT_TRUE(e_.view->AnimationPartSplit());
  // Kept because Screen() will mean the new page after the change, while the part has to be looked
  // for on the old one.
  vx::VxSheet* first = &Screen();
  e_.view->Canvas().AddSheet();
  // The join has to happen during the change itself, as no click comes between it and the next
  // check.
  ASSERT_EQ(e_.view->Canvas().SetActiveSheetIndex(1), 0);
  EXPECT_FALSE(e_.view->AnimationPartSplit());
  EXPECT_NE(first->UnitByName(u"MEveAnimate0000"), nullptr);
  test::MouseClick(Canvas(), At(300, 300));  // nothing held is touched
  EXPECT_NE(first->UnitByName(u"MEveAnimate0000"), nullptr);
}

}  // namespace
}  // namespace kv
