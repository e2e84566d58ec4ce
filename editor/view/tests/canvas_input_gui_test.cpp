// The mouse and keys on the editor's canvas (control 1002) of a project opened by the open
// command: a click selects a part and never the page's border units, Ctrl+Right nudges the
// part and Undo takes it back, an input method types into a text, a hinted part shows its
// hint after the delay; a rubber band selects parts, a drag moves a part and its handle
// sizes it, each taken back by Undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"
#include "view_support.h"

namespace kv {
namespace {

using test::Editor;

// Parts of the first page, beside its border units.
void AddParts(vx::VxDocument& doc) {
  vx::VxSheet* sheet = doc.GetSheet(0);
  vx::VxUnit* part = vx::VxCreateUnit(doc, sheet, u"rect", 100, 100, 80, 60);
  part->StoreName(u"part");
  part->SetHint(u"启动按钮");
  part->put_ShowHint(1);
  auto* label = static_cast<vx::VxText*>(vx::VxCreateUnit(doc, sheet, u"text", 300, 100, 120, 40));
  label->StoreName(u"label");
}

QWidget* HintWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("VXHintWindow")) return w;
  return nullptr;
}

TEST(CanvasInput, ClicksKeysInputMethodAndHintsReachTheOpenedProject) {
  Editor e;
  ASSERT_NE(e.view, nullptr);
  auto tables = test::ExampleTables(1);
  const std::string path = e.files / "输入.qvhmi";
  test::WriteProjectFile(path, *tables, 1, "0", &AddParts);
  e.OpenWithCommand(path);
  ASSERT_TRUE(e.Messages().empty());
  vx::VxDocument* doc = e.view->Canvas().Document();
  ASSERT_NE(doc, nullptr);
  vx::VxSheet* sheet = doc->ActiveSheet();
  ASSERT_NE(sheet, nullptr);
  vx::VxUnit* part = sheet->UnitByName(u"part");
  auto* label = static_cast<vx::VxText*>(sheet->UnitByName(u"label"));
  ASSERT_TRUE(part != nullptr && label != nullptr);
  ui::Window* window = doc->Window().Widget();
  ASSERT_NE(window, nullptr);
  window->window()->show();
  QApplication::processEvents();
  QWidget* canvas = window->viewport();
  auto at = [doc](double x, double y) {
    vx::VxPoint p{x, y};
    doc->SheetToClient(p);
    return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
  };

  // A click on the part selects it; one on the grey band right of the page selects nothing.
  test::MouseClick(canvas, at(140, 130));
  EXPECT_EQ(sheet->Selection(), std::vector<vx::VxUnit*>{part});
  vx::VxRect page;
  sheet->UnitByName(u"Lock1")->GetBounds(page);
  test::MouseClick(canvas, at(page.left + 20, 50));
  EXPECT_TRUE(sheet->Selection().empty());
  test::MouseClick(canvas, at(140, 130));
  ASSERT_EQ(sheet->Selection(), std::vector<vx::VxUnit*>{part});

  // Ctrl+Right nudges the part one pixel; Undo takes it back.
  window->setFocus();
  QApplication::processEvents();
  vx::VxRect before, after;
  part->GetBounds(before);
  test::KeyPress(window, Qt::Key_Right, Qt::ControlModifier);
  part->GetBounds(after);
  EXPECT_DOUBLE_EQ(after.left - before.left, 1 / doc->Zoom());
  e.view->Canvas().Undo();
  part->GetBounds(after);
  EXPECT_DOUBLE_EQ(after.left, before.left);

  // A double click focuses the text; an input method's commit types into it.
  test::MouseDoubleClick(canvas, at(310, 120));
  ASSERT_EQ(vx::TextFocus().text, label);
  test::CommitText(window, QStringLiteral("中文"));
  EXPECT_EQ(label->Text(), u"中文");

  // The hinted part shows its hint once the mouse rests on it.
  test::MouseMove(canvas, at(150, 140));
  e.timers.Advance(1500);
  QWidget* hint = HintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  e.timers.Advance(2500);
  EXPECT_FALSE(hint->isVisible());
}

// Three parts in a row for the drag gestures.
void AddRow(vx::VxDocument& doc) {
  vx::VxSheet* sheet = doc.GetSheet(0);
  const char16_t* names[] = {u"p1", u"p2", u"p3"};
  for (int i = 0; i < 3; ++i) vx::VxCreateUnit(doc, sheet, u"rect", 100 + 100 * i, 150, 60, 40)->StoreName(names[i]);
}

// A press, the moves with the button held and the release, run inside the gesture's loop.
void DragOn(QWidget* canvas, QPoint from, std::vector<QPoint> moves) {
  kv::ui::QueueModalActionForTesting([canvas, moves](QWidget*) {
    for (size_t i = 1; i < moves.size(); ++i) test::MouseMove(canvas, moves[i], Qt::LeftButton);
    test::MouseRelease(canvas, moves.back());
  });
  test::MousePress(canvas, from);
  test::MouseMove(canvas, moves.front(), Qt::LeftButton);
  EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the drag ran";
}

TEST(CanvasInput, ABandSelectsThePartsAndDragsMoveAndSizeThemUntilUndo) {
  Editor e;
  ASSERT_NE(e.view, nullptr);
  auto tables = test::ExampleTables(1);
  const std::string path = e.files / "拖动.qvhmi";
  test::WriteProjectFile(path, *tables, 1, "0", &AddRow);
  e.OpenWithCommand(path);
  ASSERT_TRUE(e.Messages().empty());
  vx::VxDocument* doc = e.view->Canvas().Document();
  ASSERT_NE(doc, nullptr);
  vx::VxSheet* sheet = doc->ActiveSheet();
  vx::VxUnit* parts[] = {sheet->UnitByName(u"p1"), sheet->UnitByName(u"p2"), sheet->UnitByName(u"p3")};
  for (vx::VxUnit* p : parts) ASSERT_NE(p, nullptr);
  ui::Window* window = doc->Window().Widget();
  window->window()->resize(1600, 900);
  window->window()->show();
  QApplication::processEvents();
  QWidget* canvas = window->viewport();
  auto at = [doc](double x, double y) {
    vx::VxPoint p{x, y};
    doc->SheetToClient(p);
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  };

  // A band from above the first part's left to below the last one's right selects all three.
  DragOn(canvas, at(90, 120), {at(150, 150), at(370, 200)});
  std::vector<vx::VxUnit*> selected = sheet->Selection();
  std::sort(selected.begin(), selected.end());
  std::vector<vx::VxUnit*> expected(std::begin(parts), std::end(parts));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(selected, expected);

  // A click beside the parts clears the selection, one on the middle part selects it alone;
  // dragging it moves it; Undo puts it back.
  test::MouseClick(canvas, at(150, 300));
  EXPECT_TRUE(sheet->Selection().empty());
  test::MouseClick(canvas, at(230, 170));
  ASSERT_EQ(sheet->Selection(), std::vector<vx::VxUnit*>{parts[1]});
  vx::VxRect before, after;
  parts[1]->GetBounds(before);
  DragOn(canvas, at(230, 170), {at(240, 180), at(260, 230)});
  parts[1]->GetBounds(after);
  EXPECT_NE(after.top, before.top);
  EXPECT_NE(after.left, before.left);
  e.view->Canvas().Undo();
  parts[1]->GetBounds(after);
  EXPECT_DOUBLE_EQ(after.left, before.left);
  EXPECT_DOUBLE_EQ(after.top, before.top);

  // Its right handle sizes it; Undo gives back the size.
  ASSERT_TRUE(parts[1]->IsSelected());
  DragOn(canvas, at(before.right, (before.top + before.bottom) / 2),
         {at(before.right + 10, 170), at(before.right + 48, 170)});
  parts[1]->GetBounds(after);
  EXPECT_GT(after.right, before.right + 30);
  EXPECT_DOUBLE_EQ(after.left, before.left);
  e.view->Canvas().Undo();
  parts[1]->GetBounds(after);
  EXPECT_DOUBLE_EQ(after.right, before.right);
}

}  // namespace
}  // namespace kv
