// The border units of a page: where they lie, how they look, that they are added once and
// as one undo step, and how a page resize moves them and scales the parts.
#include <gtest/gtest.h>

#include <memory>

#include "border/screen_border.h"
#include "engine/api/document.h"
#include "engine/api/model.h"

namespace kv::view {
namespace {

// Checks the border functions on documents built in memory, one Page for each scenario. Units are
// read back through BoxOf and compared with literal numbers or with ScreenBorderRects for the new
// size. Undo is called once and the earlier state expected, which proves that a whole operation is
// a single step.
struct Page {
  std::unique_ptr<vx::VxDocument> doc = std::make_unique<vx::VxDocument>(true);
  // Uses doc in its initializer, so it has to stay declared after it.
  vx::VxSheet* sheet = doc->AddSheet(u"画面0");
  Page() { doc->SetActiveSheetIndex(0); }  // the undo list records the active sheet
};

struct Box {
  double left, top, width, height;
};

Box BoxOf(const vx::VxUnit& u) {
  Box b{};
  u.get_Left(b.left);
  u.get_Top(b.top);
  u.get_Width(b.width);
  u.get_Height(b.height);
  return b;
}

TEST(ScreenBorder, NewScreenGetsTheFourUnits) {
  Page p;
  EXPECT_EQ(AddScreenBorder(*p.doc, *p.sheet, 801, 481), 4);
  const struct {
    const char16_t* name;
    Box box;
    // A -1 in line or lineType means that the value is not checked for that unit: the bands have
    // no expected line colour, the edge lines no expected line type.
    int back, line, lineType;
  } want[] = {
      {u"Lock1", {801, 0, 100000, 100000}, 0x828282, -1, 0},
      {u"Lock2", {0, 481, 100000, 100000}, 0x828282, -1, 0},
      {u"Lock3", {0, 481, 801, 0}, 0xFFFFFF, 0xFFFFFF, -1},
      {u"Lock4", {801, 0, 0, 481}, 0xFFFFFF, 0xFFFFFF, -1},
  };
  ASSERT_EQ(p.sheet->UnitCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const auto& w = want[i];
    auto* u = dynamic_cast<vx::VxShape*>(p.sheet->UnitAt(i));
    ASSERT_NE(u, nullptr);
    SCOPED_TRACE(std::string(u->Name().begin(), u->Name().end()));
    EXPECT_EQ(u->Name(), w.name);
    EXPECT_EQ(u->Type(), u"rect");
    const Box b = BoxOf(*u);
    EXPECT_DOUBLE_EQ(b.left, w.box.left);
    EXPECT_DOUBLE_EQ(b.top, w.box.top);
    EXPECT_DOUBLE_EQ(b.width, w.box.width);
    EXPECT_DOUBLE_EQ(b.height, w.box.height);
    EXPECT_EQ(u->BackColor(), w.back);
    if (w.line >= 0) {
      EXPECT_EQ(u->LineColor(), w.line);
    }
    if (w.lineType >= 0) {
      EXPECT_EQ(u->LineType(), w.lineType);
    }
    // The starting values all differ from the expected ones, so a getter that wrote nothing would
    // fail the test.
    int32_t pattern = 0, id = 0, selectMode = 0;
    bool locked = false, showHint = true;
    u->GetPattern(pattern);
    u->get_Id(id);
    u->get_SelectMode(selectMode);
    u->get_Locked(locked);
    u->get_ShowHint(showHint);
    EXPECT_EQ(pattern, 1);
    EXPECT_EQ(id, kBorderUnitId);
    EXPECT_EQ(selectMode, 1);
    EXPECT_TRUE(locked);
    EXPECT_FALSE(showHint);
  }
}

TEST(ScreenBorder, AddsOnlyWhatTheSheetLacksAsOneUndoStep) {
  Page p;
  ASSERT_EQ(AddScreenBorder(*p.doc, *p.sheet, 801, 481), 4);
  // All four names are found, so nothing is added.
  EXPECT_EQ(AddScreenBorder(*p.doc, *p.sheet, 801, 481), 0);
  EXPECT_EQ(p.sheet->UnitCount(), 4);

  // One of them deleted and another moved: only the missing one comes back, the moved one
  // stays where it is.
  Page q;
  AddScreenBorder(*q.doc, *q.sheet, 801, 481);
  q.sheet->UnitByName(u"Lock1")->put_Left(5);
  q.sheet->DeleteUnit(q.sheet->UnitByName(u"Lock3"));
  ASSERT_EQ(q.sheet->UnitCount(), 3);
  // The size differs from the first call on purpose. The restored "Lock3" lies at 301, the new
  // height, while "Lock1" keeps the 5 it was moved to instead of going to 401.
  EXPECT_EQ(AddScreenBorder(*q.doc, *q.sheet, 401, 301), 1);
  EXPECT_DOUBLE_EQ(BoxOf(*q.sheet->UnitByName(u"Lock1")).left, 5);
  EXPECT_DOUBLE_EQ(BoxOf(*q.sheet->UnitByName(u"Lock3")).top, 301);

  // The whole border is one step of the undo list.
  Page r;
  AddScreenBorder(*r.doc, *r.sheet, 801, 481);
  ASSERT_TRUE(r.doc->CanUndo());
  // One Undo has to remove all four units; a step for each unit would leave three.
  r.doc->Undo();
  EXPECT_EQ(r.sheet->UnitCount(), 0);
}

TEST(ScreenBorder, ResizeMovesTheBorderAndScalesTheParts) {
  Page p;
  AddScreenBorder(*p.doc, *p.sheet, 401, 301);
  // The resize below goes from 401 x 301 to 802 x 602, a factor of 2 both ways: 10.5 becomes 21,
  // 20 becomes 40, 100 becomes 200 and 50 becomes 100.
  vx::VxUnit* part = vx::VxCreateUnit(*p.doc, p.sheet, u"rect", 10.5, 20, 100, 50);
  ASSERT_NE(part, nullptr);
  ResizeScreen(*p.doc, *p.sheet, 802, 602, 401, 301);
  const Box b = BoxOf(*part);
  EXPECT_DOUBLE_EQ(b.left, 21);
  EXPECT_DOUBLE_EQ(b.top, 40);
  EXPECT_DOUBLE_EQ(b.width, 200);
  EXPECT_DOUBLE_EQ(b.height, 100);
  const auto want = ScreenBorderRects(802, 602);
  for (const BorderRect& r : want) {
    const Box got = BoxOf(*p.sheet->UnitByName(r.name));
    EXPECT_DOUBLE_EQ(got.left, r.left);
    EXPECT_DOUBLE_EQ(got.top, r.top);
    EXPECT_DOUBLE_EQ(got.width, r.width);
    EXPECT_DOUBLE_EQ(got.height, r.height);
  }
  p.doc->Undo();  // the resize is one step
  // A part and a border unit are both checked, as the two take different branches in ResizeScreen
  // yet must come back with the same Undo.
  EXPECT_DOUBLE_EQ(BoxOf(*part).left, 10.5);
  EXPECT_DOUBLE_EQ(BoxOf(*p.sheet->UnitByName(u"Lock1")).left, 401);
}

TEST(ScreenBorder, ResizeFromNoSizeMovesOnlyTheBorder) {
  Page p;
  AddScreenBorder(*p.doc, *p.sheet, 0, 0);
  vx::VxUnit* part = vx::VxCreateUnit(*p.doc, p.sheet, u"rect", 10, 20, 30, 40);
  // With an old size of 0 no factor is formed: the part keeps left 10 and width 30, while "Lock4"
  // grows from height 0 to 481.
  ResizeScreen(*p.doc, *p.sheet, 801, 481, 0, 0);
  const Box b = BoxOf(*part);
  EXPECT_DOUBLE_EQ(b.left, 10);
  EXPECT_DOUBLE_EQ(b.width, 30);
  EXPECT_DOUBLE_EQ(BoxOf(*p.sheet->UnitByName(u"Lock4")).height, 481);
}

}  // namespace
}  // namespace kv::view
