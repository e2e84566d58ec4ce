// The editing commands in the real frame and view: the rule of every command of the 编辑,
// 查看 and bar rows for each kind of selection, the position boxes of a selection, and the
// commands that compute something themselves (zoom steps, layers, groups, locks, equal
// sizes, invert, spacing) or refuse (border units, a lone non-group).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"
#include "view/edit_commands.h"
#include "view_support.h"

namespace kv {
namespace {

using test::IdOf;

// Parts of the page beside its four border units: two rectangles, a meter (19, which
// does not rotate) and a timer (81, Protect 236).
void AddParts(vx::VxDocument& doc) {
  // The parts are created in the order a, b, m, t, which is also the order in which the tests
  // below read them back from the page. The page's own border units come before them, at indices 0
  // to 3, so a starts at index 4.
  vx::VxSheet* sheet = doc.GetSheet(0);
  struct Part {
    const char16_t* name;
    int32_t id;
    double left, top, width, height;
  };
  // a and b share the top 100 on purpose, which makes them a tie for the equal-size commands,
  // while m lies lower at 200.
  const Part parts[] = {{u"a", 50, 100, 100, 80, 60}, {u"b", 50, 300, 100, 40, 20}, {u"m", 19, 500, 200, 60, 60},
                        {u"t", 81, 600, 300, 30, 30}};
  for (const Part& p : parts) {
    vx::VxUnit* unit = vx::VxCreateUnit(doc, sheet, u"rect", p.left, p.top, p.width, p.height);
    unit->StoreName(p.name);
    unit->put_Id(p.id);
  }
  // 236 is 11101100 in binary: several bits are set, but the two lowest, which the lock commands
  // set and clear, are not. The timer therefore starts out unlocked despite a nonzero value.
  sheet->UnitByName(u"t")->put_Protect(236);
}

// Gives each test its own editor with a freshly written project already open. Tests reach units by
// name through U and run commands by id through the frame, so the enabling rules and the canvas
// are exercised together.
class EditCommands : public ::testing::Test {
 protected:
  // The file has to be written before the open command runs, since the command gets nothing but
  // its path. AddParts is passed as a callback that adds the test's parts to the page while the
  // file is being made.
  EditCommands() {
    const std::string path = e_.files / "edit.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(1), 1, "0", &AddParts);
    e_.OpenWithCommand(path);
  }
  // Dereferences the active sheet without a check, so it may be used only while a project is open.
  // The test that closes the project stays away from it and from the helpers built on it.
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }
  // Gives null for a name that is not on the page; the delete and ungroup tests rely on that to
  // see that a unit is gone.
  vx::VxUnit* U(const char16_t* name) { return Screen().UnitByName(name); }
  // Replaces the selection, adding the units in the order given. That order is part of what is
  // tested: the rotate rule looks at the first unit, and equal sizes break ties by it. An empty
  // list just clears the selection.
  void Select(std::vector<const char16_t*> names) {
    Screen().ClearSelection();
    for (const char16_t* n : names) Screen().Select(U(n));
  }
  bool Enabled(int id) { return e_.frame->Commands().State(id).enabled; }
  bool Checked(int id) { return e_.frame->Commands().State(id).checked; }
  // A true result does not mean that something changed: ungrouping a lone meter and bringing the
  // topmost unit forward both return true. Tests therefore check the effect as well.
  bool Run(int id) { return e_.frame->Commands().Run(id); }
  double Left(const char16_t* name) {
    double v = 0;
    U(name)->get_Left(v);
    return v;
  }

  test::Editor e_;
};

// The command rows the rules govern, by rule.
const std::map<std::string, std::vector<int>>& RuleRows() {
  // Each key is a label local to these tests, and the commands under it are expected to be enabled
  // and disabled together. 反选 has no row because no rule governs it; it stays enabled even without
  // a project. The grid widths are represented by the first and the thirteenth.
  static const std::map<std::string, std::vector<int>> rows = {
      {"SEL", {kCmdCut, kCmdCopy, kCmdDelete}},
      {"ROT", {kCmdFreeRotate, kCmdMirrorHorizontal, kCmdMirrorVertical}},
      {"LAYER", {kCmdBringToTop, kCmdSendToBottom, kCmdBringForward, kCmdSendBackward}},
      {"MULTI",
       {kCmdAlignLeft, kCmdAlignTop, kCmdAlignRight, kCmdAlignBottom, kCmdAlignVCenter, kCmdAlignHCenter,
        kCmdSpaceHorizontally, kCmdSpaceVertically, kCmdSameWidth, kCmdSameHeight, kCmdSameSize}},
      {"GROUP", {kCmdGroup}},
      {"UNGROUP", {kCmdUngroup}},
      {"LOCK", {kCmdLockUnits}},
      {"UNLOCK", {kCmdUnlockUnits}},
      {"ONE", {kCmdMultiCopy}},
      {"P", {kCmdSelectAll, kCmdZoomIn, kCmdZoomReset, kCmdZoomOut, kCmdPanView, kCmdGrid, kCmdBorderScale,
             kCmdGridWidthFirst, kCmdGridWidthFirst + 12}},
  };
  return rows;
}

// Every command of every rule is checked for each selection, including those that must be off, so
// a command that is wrongly enabled fails as surely as one that is wrongly disabled.
TEST_F(EditCommands, EachRuleEnablesItsCommandsForTheSelectionsItAllows) {
  struct Case {
    const char* what;
    std::vector<const char16_t*> selection;
    bool all = false;  // 全选: every part of the page, not its border units
    std::vector<std::string> enabled;  // the rules that are on; the others are off
  };
  // "a meter first" holds a rectangle that could rotate, yet ROT is off because the meter leads
  // the selection. UNGROUP is on even for a plain rectangle: the refusal comes when the command
  // runs. UNLOCK is in none of the rows, as no part starts out locked.
  const Case cases[] = {
      {"nothing selected", {}, false, {"P"}},
      {"one part", {u"a"}, false, {"P", "SEL", "ROT", "LAYER", "UNGROUP", "LOCK", "ONE"}},
      {"a meter first", {u"m", u"a"}, false, {"P", "SEL", "LAYER", "MULTI", "GROUP", "UNGROUP", "LOCK"}},
      {"two parts", {u"a", u"b"}, false, {"P", "SEL", "ROT", "LAYER", "MULTI", "GROUP", "UNGROUP", "LOCK"}},
      {"the whole page", {}, true, {"P", "SEL", "ROT", "LAYER", "MULTI", "GROUP", "UNGROUP", "LOCK"}},
  };
  for (const Case& c : cases) {
    // The whole page is selected through the command itself, not by name, so the rules see just
    // the selection a user would get.
    if (c.all) {
      ASSERT_TRUE(Run(kCmdSelectAll));
    }
    else Select(c.selection);
    for (const auto& [rule, ids] : RuleRows()) {
      const bool on = std::find(c.enabled.begin(), c.enabled.end(), rule) != c.enabled.end();
      for (int id : ids) EXPECT_EQ(Enabled(id), on) << c.what << ": rule " << rule << ", command " << id;
    }
  }
  // A locked unit can be unlocked, not locked again; the timer's own bits do not count.
  Select({u"t"});
  // With Protect 236 the two lock bits are clear, so the timer counts as unlocked. Locking makes
  // it 239, and the two commands swap their states.
  EXPECT_TRUE(Enabled(kCmdLockUnits));
  EXPECT_FALSE(Enabled(kCmdUnlockUnits));
  ASSERT_TRUE(Run(kCmdLockUnits));
  EXPECT_FALSE(Enabled(kCmdLockUnits));
  EXPECT_TRUE(Enabled(kCmdUnlockUnits));
}

// Follows one delete through undo and redo, reading the command states after each step, then
// pastes a copy with a real click on the page.
TEST_F(EditCommands, UndoRedoPasteAndSaveFollowTheCanvas) {
  EXPECT_FALSE(Enabled(kCmdUndo));
  EXPECT_FALSE(Enabled(kCmdRedo));
  EXPECT_FALSE(Enabled(kCmdSave)) << "nothing changed since the open";
  Select({u"a"});
  ASSERT_TRUE(Run(kCmdDelete));
  EXPECT_EQ(U(u"a"), nullptr);
  // The same edit turns on both saving and undo; both were off straight after the open.
  EXPECT_TRUE(Enabled(kCmdSave));
  EXPECT_TRUE(Enabled(kCmdUndo));
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_NE(U(u"a"), nullptr);
  EXPECT_TRUE(Enabled(kCmdRedo));
  // The global is checked beside the command state because the two have to agree: 1 while a redo
  // is waiting, 0 once it has been used.
  EXPECT_EQ(g_redoEnabled, 1);
  ASSERT_TRUE(Run(kCmdRedo));
  EXPECT_FALSE(Enabled(kCmdRedo));
  EXPECT_EQ(g_redoEnabled, 0);

  // The copy is placed where the next click on the page lands.
  Select({u"b"});
  ASSERT_TRUE(Run(kCmdCopy));
  ASSERT_TRUE(Enabled(kCmdPaste));
  // Counted after the redo has removed a again, so the only difference the paste can make is the
  // one new unit.
  const int before = Screen().UnitCount();
  ASSERT_TRUE(Run(kCmdPaste));
  vx::VxDocument* doc = e_.view->Canvas().Document();
  ui::Window* window = doc->Window().Widget();
  // The window has to be shown and its events processed before the click, so that the viewport has
  // its real size and place when the sheet point is converted.
  window->window()->show();
  QApplication::processEvents();
  vx::VxPoint p{400, 300};
  // Converts the point in place, from page coordinates to those of the viewport. Cutting off the
  // fraction afterwards is good enough here, because just the number of units is checked, not
  // where the copy lands.
  doc->SheetToClient(p);
  test::MouseClick(window->viewport(), QPoint(int(p.x), int(p.y)));
  EXPECT_EQ(Screen().UnitCount(), before + 1);
}

// Ctrl+V and 粘贴 wait for the click that places the copy: the status bar says so until the
// wait ends.
TEST_F(EditCommands, PasteSaysWhatTheNextClickDoes) {
  const std::string hint = "单击画面放置粘贴的对象（右键取消）";
  vx::VxDocument* doc = e_.view->Canvas().Document();
  ui::Window* window = doc->Window().Widget();
  window->window()->show();
  window->setFocus();
  QApplication::processEvents();
  QWidget* viewport = window->viewport();
  // The command toggles, so running it with the grid already on would hide it. Snapping has to be
  // on for the landing point worked out below.
  if (!vx::SystemParams().showGrid) {
    ASSERT_TRUE(Run(kCmdGrid));
  }
  ASSERT_TRUE(vx::SystemParams().showGrid);
  // Takes the point by value because the conversion overwrites it; click keeps its page
  // coordinates for later calls. Rounding to the nearest pixel matters here, since the landing
  // position is compared exactly.
  auto at = [doc](vx::VxPoint p) {
    doc->SheetToClient(p);
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
  };
  const vx::VxPoint click{403, 302};
  // The expected position comes from the document's own snapping, not from a fixed number. Neither
  // 403 nor 302 is a multiple of 8, the grid width the editor starts with, so a copy left at the
  // raw click should show up as a mismatch.
  vx::VxPoint landing = click;
  doc->SnapPointToGrid(landing);
  Select({u"b"});
  ASSERT_TRUE(Run(kCmdCopy));
  const int before = Screen().UnitCount();
  EXPECT_EQ(e_.frame->PaneText(0), "");

  // Ctrl+V, a move, then the right button: nothing is pasted.
  test::KeyPress(window, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e_.frame->PaneText(0), hint);
  test::MouseMove(viewport, at(click));
  EXPECT_EQ(e_.frame->PaneText(0), hint) << "a move keeps the wait";
  // Answers any popup menu at once with 0, no choice, so that a right click cannot leave the test
  // waiting in an open menu.
  ui::SetPopupMenuHandlerForTesting([](const std::vector<ui::PopupMenuItem>&) { return 0; });
  test::MouseClick(viewport, at(click), {}, Qt::RightButton);
  // Qt delivers a context menu request as an event separate from the button, so it is sent by hand
  // at the same point, given in both viewport and screen coordinates.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at(click), viewport->mapToGlobal(at(click)));
  QApplication::sendEvent(viewport, &menu);
  // The handler is set through a free function and not through the fixture, so it is cleared again
  // before the test goes on.
  ui::SetPopupMenuHandlerForTesting({});
  EXPECT_EQ(e_.frame->PaneText(0), "");
  EXPECT_EQ(Screen().UnitCount(), before);

  // 粘贴, then a click: the copy lands on the grid point of the click and the text goes.
  ASSERT_TRUE(Run(kCmdPaste));
  EXPECT_EQ(e_.frame->PaneText(0), hint);
  test::MouseMove(viewport, at(click));
  test::MouseClick(viewport, at(click));
  // Asserted, not just expected, because the lines below take the first selected unit. The placed
  // copy is the one selected unit; the original b no longer is.
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  ASSERT_EQ(Screen().Selection().size(), 1u);
  double left = 0, top = 0;
  Screen().Selection().front()->get_Left(left);
  Screen().Selection().front()->get_Top(top);
  EXPECT_EQ(left, landing.x);
  EXPECT_EQ(top, landing.y);
  EXPECT_EQ(e_.frame->PaneText(0), "");
}

// Ctrl+C puts the parts on the desktop's clipboard, where another editor finds them; what
// another editor put there is what Ctrl+V pastes.
TEST_F(EditCommands, CopyAndPasteGoThroughTheDesktopClipboard) {
  vx::VxDocument* doc = e_.view->Canvas().Document();
  ui::Window* window = doc->Window().Widget();
  window->window()->show();
  window->setFocus();
  QApplication::processEvents();
  Select({u"b"});
  test::KeyPress(window, Qt::Key_C, Qt::ControlModifier);
  // The returned data belongs to the clipboard and is not freed here. One copy offers both the
  // units for another editor and a picture for other programs.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("application/x-vectrel-units"));
  EXPECT_TRUE(data->hasFormat("image/png"));

  // Units of another editor: a rectangle named "far".
  const std::u16string far = u"<rect name=\"far\" bounds=\"0,0,30,30\"/>";
  // The units travel as UTF-16 text with the low byte first: "<" becomes the bytes 3C 00. The
  // comma joins both appends into the single statement of the loop.
  QByteArray bytes;
  for (char16_t c : far) bytes.append(char(c & 0xFF)), bytes.append(char(c >> 8));
  auto* other = new QMimeData;
  // Once handed over, the clipboard owns the object, so there is no delete. It also replaces the b
  // copied above, which means that only the foreign unit can be pasted.
  other->setData("application/x-vectrel-units", bytes);
  QGuiApplication::clipboard()->setMimeData(other);
  ASSERT_TRUE(Enabled(kCmdPaste));
  test::KeyPress(window, Qt::Key_V, Qt::ControlModifier);
  vx::VxPoint p{400, 300};
  doc->SheetToClient(p);
  test::MouseClick(window->viewport(), QPoint(int(p.x), int(p.y)));
  EXPECT_NE(U(u"far"), nullptr);

  // The paste state follows the clipboard's present content, not an earlier copy made in this
  // editor.
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(Enabled(kCmdPaste)) << "nothing on the clipboard";
}

// After the close the frame is still there and answers for its commands, but there is no canvas
// content for the rules to look at. Even the rows that need no selection must then be off.
TEST_F(EditCommands, WithoutAProjectOnlyNewOpenExitAndRulelessCommandsAreEnabled) {
  ASSERT_TRUE(Run(kCmdClose));
  ASSERT_FALSE(e_.frame->IsProjectOpen());
  // 反选 stands among the commands that work without a project because it has no enabling rule at
  // all.
  for (int id : {kCmdNewProject, kCmdOpenProject, kCmdExit, kCmdInvertSelection}) EXPECT_TRUE(Enabled(id)) << id;
  for (const auto& [rule, ids] : RuleRows())
    for (int id : ids) EXPECT_FALSE(Enabled(id)) << rule << " " << id;
  for (int id : {kCmdSave, kCmdSaveAs, kCmdClose, kCmdUndo, kCmdRedo, kCmdPaste}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(EditCommands, GridAndBorderChecksStartAsTheEditorStarts) {
  EXPECT_FALSE(Checked(kCmdGrid)) << "the grid starts hidden";
  EXPECT_FALSE(Checked(kCmdBorderScale));
  // The width commands have consecutive ids, one for each width, so a width's command is the first
  // id plus its distance from the smallest width. Only the command for 8 may be checked.
  for (int n = kGridWidthSmallest; n <= kGridWidthLargest; ++n)
    EXPECT_EQ(Checked(kCmdGridWidthFirst + n - kGridWidthSmallest), n == 8) << n;
  ASSERT_TRUE(Run(kCmdGrid));
  EXPECT_TRUE(Checked(kCmdGrid));
  EXPECT_TRUE(vx::SystemParams().showGrid);
  // The smallest width is 4, so offset 12 chooses 4 + 12 = 16. Offset 4 is the earlier width 8,
  // whose check has to go when another width is chosen.
  ASSERT_TRUE(Run(kCmdGridWidthFirst + 12));
  EXPECT_TRUE(Checked(kCmdGridWidthFirst + 12));
  EXPECT_FALSE(Checked(kCmdGridWidthFirst + 4));
  EXPECT_EQ(e_.view->Canvas().GridSize(), 16);
  ASSERT_TRUE(Run(kCmdBorderScale));
  EXPECT_TRUE(Checked(kCmdBorderScale));
}

// Selecting a unit fills the boxes from it. The test also guards the reverse path: setting the
// text of a box must not be taken for an edit by the user and written back to the unit.
TEST_F(EditCommands, OneSelectedPartShowsItsKindPositionAndSizeWithoutChangingIt) {
  QComboBox* combo = e_.frame->StateCombo();
  ASSERT_NE(combo, nullptr);
  Select({u"a"});
  // Left, top, width and height of a, in the order of the boxes, each with one decimal.
  const char* texts[] = {"100.0", "100.0", "80.0", "60.0"};
  for (int i = 0; i < 4; ++i) {
    QLineEdit* box = e_.frame->PositionBox(i);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden()) << i;
    EXPECT_EQ(box->text().toStdString(), texts[i]) << i;
  }
  EXPECT_EQ(e_.frame->PaneText(1), "矩形");
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(e_.frame->singleSelection, 1);
  EXPECT_FALSE(e_.view->IsProjectModified()) << "filling the boxes writes nothing back";
  // A write-back of unchanged values would still leave an undo step, so the undo state is checked
  // besides the modified flag.
  EXPECT_FALSE(e_.view->Canvas().CanUndo());

  // With two units there is no single position to show, so the boxes are hidden and the state
  // combo is disabled; an empty selection hides the boxes as well.
  Select({u"a", u"b"});
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(e_.frame->PositionBox(i)->isHidden()) << i;
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(e_.frame->singleSelection, 0);
  Select({});
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(e_.frame->PositionBox(i)->isHidden()) << i;
}

// Each step adds or subtracts 0.15. The loops run the command until the factor stops changing and
// count the steps that had an effect; the bound of 200 ends them if a limit were missing.
TEST_F(EditCommands, ZoomStepsByAHundredAndFiftiethsBetweenItsLimits) {
  int in = 0;
  for (float last = -1; last != g_zoomFactor && in < 200; ++in) {
    last = g_zoomFactor;
    Run(kCmdZoomIn);
    if (last == g_zoomFactor) break;
  }
  // From 1.0, 100 steps reach 16.0 and one more still goes through: 1 + 101 * 0.15 = 16.15. The
  // comparison leaves some room because 0.15 has no exact float form and the error adds up.
  EXPECT_EQ(in, 101);
  EXPECT_NEAR(g_zoomFactor, 16.15, 1e-3);
  EXPECT_NEAR(e_.view->Canvas().Zoom(), 16.15, 1e-3);
  EXPECT_FALSE(e_.view->IsProjectModified()) << "zoom is no change of the project";
  ASSERT_TRUE(Run(kCmdZoomReset));
  EXPECT_EQ(g_zoomFactor, 1.0f);
  int out = 0;
  for (float last = -1; out < 200; ++out) {
    last = g_zoomFactor;
    Run(kCmdZoomOut);
    if (last == g_zoomFactor) break;
  }
  // 1 - 6 * 0.15 = 0.10. A seventh step would give -0.05, so it leaves the factor as it is.
  EXPECT_EQ(out, 6);
  EXPECT_NEAR(g_zoomFactor, 0.10, 1e-3);
}

// The pair is selected as b, a although a lies below b on the page. After each move a must still
// be directly below b.
TEST_F(EditCommands, LayersKeepTheSelectionsOrderAndTheBottomStaysAboveTheBorder) {
  Select({u"b", u"a"});
  ASSERT_TRUE(Run(kCmdSendToBottom));
  // The bottom for a part is index 4, just above the border units, which keep indices 0 to 3.
  EXPECT_EQ(Screen().IndexOfUnit(U(u"a")), 4);
  EXPECT_EQ(Screen().IndexOfUnit(U(u"b")), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IdOf(*Screen().UnitAt(i)), kBorderUnitKind) << i;
  ASSERT_TRUE(Run(kCmdBringToTop));
  // With four border units and four parts n is 8, so the top places are 6 for a and 7 for b. One
  // step backward makes them 5 and 6.
  const int n = Screen().UnitCount();
  EXPECT_EQ(Screen().IndexOfUnit(U(u"a")), n - 2);
  EXPECT_EQ(Screen().IndexOfUnit(U(u"b")), n - 1);
  ASSERT_TRUE(Run(kCmdBringForward)) << "at the top already: nothing moves";
  EXPECT_EQ(Screen().IndexOfUnit(U(u"b")), n - 1);
  ASSERT_TRUE(Run(kCmdSendBackward));
  EXPECT_EQ(Screen().IndexOfUnit(U(u"a")), n - 3);
  EXPECT_EQ(Screen().IndexOfUnit(U(u"b")), n - 2);
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Screen().IndexOfUnit(U(u"b")), n - 1) << "one step undoes the whole move";
}

TEST_F(EditCommands, GroupsAreNamedAndOnlyGroupsSplit) {
  Select({u"a", u"b"});
  ASSERT_TRUE(Run(kCmdGroup));
  ASSERT_EQ(Screen().Selection().size(), 1u);
  // The pointer is kept to select the group again below. It is not used after the ungroup command
  // has split the group.
  vx::VxUnit* group = Screen().Selection().front();
  EXPECT_EQ(IdOf(*group), kGroupUnitId);
  EXPECT_EQ(group->Name(), u"GP0000");
  Select({u"m"});
  // The command is enabled for a lone meter and reports success, but all it does is show the
  // message.
  ASSERT_TRUE(Run(kCmdUngroup));
  ASSERT_EQ(e_.answers.messageBoxes().size(), 1u);
  EXPECT_EQ(e_.answers.messageBoxes()[0].text, "选择对象为图库控件，不能拆分!");
  EXPECT_EQ(e_.answers.messageBoxes()[0].caption, "提示");
  // Of several, the group splits and the meter is passed over silently.
  Screen().ClearSelection();
  Screen().Select(group);
  Screen().Select(U(u"m"));
  ASSERT_TRUE(Run(kCmdUngroup));
  // Still the one box from before: the message is for a selection without any group to split. The
  // group is gone from the page, and its member a can be found by name again.
  EXPECT_EQ(e_.answers.messageBoxes().size(), 1u);
  EXPECT_EQ(U(u"GP0000"), nullptr);
  EXPECT_NE(U(u"a"), nullptr);
  EXPECT_NE(U(u"m"), nullptr);
}

TEST_F(EditCommands, LockSetsTheLowBitsAndUnlockKeepsBitsTwoToNine) {
  Select({u"a", u"t"});
  ASSERT_TRUE(Run(kCmdLockUnits));
  int32_t protect = 0;
  U(u"t")->get_Protect(protect);
  // 236 | 3 is 239. Unlocking clears just the two low bits, so 239 goes back to 236 and the
  // timer's own bits survive, while a goes from 3 to 0.
  EXPECT_EQ(protect, 236 | 3);
  U(u"a")->get_Protect(protect);
  EXPECT_EQ(protect, 3);
  ASSERT_TRUE(Run(kCmdUnlockUnits));
  U(u"t")->get_Protect(protect);
  EXPECT_EQ(protect, 236);
  U(u"a")->get_Protect(protect);
  EXPECT_EQ(protect, 0);
}

TEST_F(EditCommands, EqualSizesTakeTheTopmostFirstOfTies) {
  // b and a share the smallest top: b comes first in the selection.
  Select({u"m", u"b", u"a"});
  // The size comes from the topmost unit, not from the first one selected: m is first but lies at
  // 200. Of b and a, both at 100, b comes earlier, so m and a become 40 by 20.
  ASSERT_TRUE(Run(kCmdSameSize));
  for (const char16_t* n : {u"m", u"a"}) {
    double w = 0, h = 0;
    U(n)->get_Width(w);
    U(n)->get_Height(h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
  }
  // A single undo has to bring back both width and height. If a kept its width of 40, the next
  // check would not find 80.
  ASSERT_TRUE(Run(kCmdUndo));
  // The same tie in the other order: now a comes first, so b takes its width of 80 and keeps its
  // own height of 20.
  Select({u"a", u"b"});
  ASSERT_TRUE(Run(kCmdSameWidth));
  double w = 0, h = 0;
  U(u"b")->get_Width(w);
  U(u"b")->get_Height(h);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 20) << "width only";
}

TEST_F(EditCommands, InvertSelectsEverythingButTheBorderUnits) {
  Select({u"a"});
  ASSERT_TRUE(Run(kCmdInvertSelection));
  std::vector<std::u16string> names;
  for (const vx::VxUnit* u : Screen().Selection()) names.push_back(u->Name());
  // The result is in page order, and the border units are missing from it although they were not
  // selected either.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"m", u"t"}));
  Select({});
  ASSERT_TRUE(Run(kCmdInvertSelection));
  EXPECT_EQ(Screen().Selection().size(), 4u);
  // Inverting a full selection gives an empty one, which shows that the border units do not slip
  // in as the remainder.
  ASSERT_TRUE(Run(kCmdInvertSelection));
  EXPECT_TRUE(Screen().Selection().empty());
}

TEST_F(EditCommands, SelectAllTakesThePartsAndLeavesTheLockedBorder) {
  const int units = Screen().UnitCount();
  ASSERT_TRUE(Run(kCmdSelectAll));
  std::vector<std::u16string> names;
  for (const vx::VxUnit* u : Screen().Selection()) names.push_back(u->Name());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"b", u"m", u"t"}));
  // 全选 then 删除 clears the page of its parts in one undo step; the border stays.
  ASSERT_TRUE(Run(kCmdDelete));
  // The four parts are gone while the border, looked up by name, is still there. One undo then
  // restores the full count.
  EXPECT_EQ(Screen().UnitCount(), units - 4);
  for (const char16_t* border : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"}) EXPECT_NE(U(border), nullptr);
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Screen().UnitCount(), units);
}

TEST_F(EditCommands, DeleteCutAndCopyRefuseASelectionHoldingABorderUnit) {
  Select({u"a", u"Lock1"});
  const int units = Screen().UnitCount();
  // A single border unit blocks the whole selection, so a stays as well. The result of Run is left
  // unchecked; what counts is the unchanged number of units.
  for (int id : {kCmdDelete, kCmdCut, kCmdCopy}) {
    Run(id);
    EXPECT_EQ(Screen().UnitCount(), units) << id;
  }
  // A refused command must not leave an empty undo step behind.
  EXPECT_FALSE(e_.view->Canvas().CanUndo());
  // Without the border units the cut is one undo step.
  Select({u"a", u"b"});
  ASSERT_TRUE(Run(kCmdCut));
  EXPECT_EQ(Screen().UnitCount(), units - 2);
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Screen().UnitCount(), units);
}

// Tests the arithmetic alone, without an editor. The outer two units stay, and the space between
// them that the inner units do not fill is divided into equal gaps.
TEST(EqualSpacing, InnerUnitsTakeEqualGapsAndEqualPositionsKeepTheirOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> in;  // position, size, in selection order
    std::vector<double> out;                    // positions in selection order
  };
  // In the first case 300 - 50 - 50 = 200 is shared by two gaps of 100, so the middle unit goes to
  // 0 + 50 + 100 = 150. In the overlapping case 150 - 100 - 100 = -50 gives gaps of -25, and the
  // middle unit goes to 75.
  const Case cases[] = {
      {"three in order", {{0, 50}, {100, 50}, {300, 50}}, {0, 150, 300}},
      {"three out of order", {{300, 50}, {0, 50}, {100, 50}}, {300, 0, 150}},
      {"overlapping: a negative gap", {{0, 100}, {10, 100}, {150, 100}}, {0, 75, 150}},
      {"two: nothing moves", {{0, 50}, {300, 50}}, {0, 300}},
  };
  for (const Case& c : cases) {
    std::vector<SpacingEntry> entries;
    // The unit pointers are just tags, the selection index plus one, so that the first is not
    // null. They point to no unit, which works only as long as SpaceEvenly carries them along
    // without following them.
    for (size_t i = 0; i < c.in.size(); ++i)
      entries.push_back({c.in[i].first, c.in[i].second, reinterpret_cast<vx::VxUnit*>(i + 1)});
    SpaceEvenly(entries);
    std::vector<double> out(c.in.size());
    // SpaceEvenly may leave the entries in position order, so the tag is used to put each result
    // back at its place in the selection.
    for (const SpacingEntry& e : entries) out[reinterpret_cast<size_t>(e.unit) - 1] = e.position;
    EXPECT_EQ(out, c.out) << c.what;
  }
  // Two at the same left: the first of the selection stays first.
  std::vector<SpacingEntry> ties = {{0, 10, reinterpret_cast<vx::VxUnit*>(1)},
                                    {50, 10, reinterpret_cast<vx::VxUnit*>(2)},
                                    {50, 10, reinterpret_cast<vx::VxUnit*>(3)},
                                    {100, 10, reinterpret_cast<vx::VxUnit*>(4)}};
  ASSERT_TRUE(SpaceEvenly(ties));
  EXPECT_EQ(ties[1].unit, reinterpret_cast<vx::VxUnit*>(2));
  EXPECT_EQ(ties[2].unit, reinterpret_cast<vx::VxUnit*>(3));
  // Four units of size 10 leave 100 - 10 - 20 = 70 for three gaps of about 23.33, so the first
  // inner unit starts at about 33.33. A third has no exact double form, so the comparison allows
  // for rounding.
  EXPECT_DOUBLE_EQ(ties[1].position, 0 + 10 + (100 - 10 - 20) / 3.0);
}

// The same numbers as the first arithmetic case, now through the command and real units. m is
// selected first but lies furthest right, so the outer units are found by position and not by
// selection order.
TEST_F(EditCommands, SpacingMovesOnlyTheInnerParts) {
  U(u"a")->put_Left(0);
  U(u"b")->put_Left(100);
  U(u"m")->put_Left(300);
  for (const char16_t* n : {u"a", u"b", u"m"}) U(n)->put_Width(50);
  Select({u"m", u"a", u"b"});
  ASSERT_TRUE(Run(kCmdSpaceHorizontally));
  EXPECT_EQ(Left(u"a"), 0);
  EXPECT_EQ(Left(u"b"), 150);
  EXPECT_EQ(Left(u"m"), 300);
}

}  // namespace
}  // namespace kv
