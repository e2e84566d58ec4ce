// The pattern mapping, the style combo boxes' entries and the looks set on a preview's part.
#include <gtest/gtest.h>

#include <QComboBox>

#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "widgets/style_combos.h"

namespace kv {
namespace {

// Checks the pattern table as plain numbers, the combos through their Qt items, and the part
// styling by reading values back from engine units. The styling tests use a fixture that builds a
// small unit tree whose names match the property paths the code writes. The combo tests create
// widgets and pixmaps, so a QApplication has to exist before they run.
TEST(PatternMapping, IndexesAndCodesAsTheEngineStoresThem) {
  const std::pair<int, int> indexToPattern[] = {{0, 0}, {1, 1}, {4, 5}, {5, 4}, {8, 241}, {17, 250},
                                                {18, 252}, {19, 251}, {20, 253}, {21, 0}, {-1, 0}};
  for (const auto& [index, code] : indexToPattern) EXPECT_EQ(IndexToPattern(index), code) << index;
  // Codes 8, 240 and -5 lie outside the table, 8 and 240 being the edges of the gap between the
  // hatches and the gradients, so they fall back to entry 0.
  const std::pair<int, int> patternToIndex[] = {{253, 20}, {251, 19}, {252, 18}, {5, 4}, {4, 5},
                                                {8, 0},    {240, 0},  {-5, 0}};
  for (const auto& [code, index] : patternToIndex) EXPECT_EQ(PatternToIndex(code), index) << code;
  // The round trip holds only while no code appears twice in the table, because the reverse search
  // stops at the first match.
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(PatternToIndex(IndexToPattern(i)), i);
}

TEST(StyleCombos, PatternCombosShareOneListMadeOnceUntilReleased) {
  // The list is a global that another test may have left filled; dropping it makes the first fill
  // below build it.
  ReleasePatternImages();
  QComboBox first, second;
  FillPatternCombo(&first);
  ASSERT_NE(g_patternImages, nullptr);
  // Kept as a raw pointer to compare identity: a second fill that rebuilt the list would replace
  // the object. It is valid only until the release at the end.
  const ImageList* shared = g_patternImages.get();
  FillPatternCombo(&second);
  EXPECT_EQ(g_patternImages.get(), shared);
  EXPECT_EQ(shared->images.size(), 21u);
  for (QComboBox* combo : {&first, &second}) {
    ASSERT_EQ(combo->count(), 21);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("透明"));
    // Entry 4 is one of the rows whose code differs from its index, so this catches names sorted
    // by code.
    EXPECT_EQ(combo->itemText(4), QStringLiteral("右斜线"));
    EXPECT_EQ(combo->itemText(20), QStringLiteral("右下角辐射"));
    EXPECT_FALSE(combo->itemIcon(20).isNull());
  }
  ReleasePatternImages();
  EXPECT_EQ(g_patternImages, nullptr);
}

TEST(StyleCombos, NumberedCombosFollowTheirImages) {
  struct Case {
    const char* name;
    void (*fill)(ImageList&, QComboBox*);
    int count;
    int width;
  };
  const Case cases[] = {{"line types", FillLineTypeCombo, 15, 48},
                        {"pen styles", FillPenStyleCombo, 8, 48},
                        {"line ends", FillArrowCombo, 6, 16}};
  for (const Case& c : cases) {
    ImageList images;
    QComboBox combo;
    c.fill(images, &combo);
    // A wrong count ends the test here, before the last entry's text is read.
    ASSERT_EQ(combo.count(), c.count) << c.name;
    EXPECT_EQ(int(images.images.size()), c.count) << c.name;
    EXPECT_EQ(images.width, c.width) << c.name;
    EXPECT_EQ(combo.itemText(0), QStringLiteral(" 0")) << c.name;
    // The format pads to two characters, so the last line type reads "14" while the last pen style
    // reads " 7".
    EXPECT_EQ(combo.itemText(c.count - 1), QString::asprintf("%2d", c.count - 1)) << c.name;
    // Filling again replaces the entries instead of adding to them.
    c.fill(images, &combo);
    EXPECT_EQ(combo.count(), c.count) << c.name;
  }
}

// A preview holding a two-state part: SHAPE0 and SHAPE1, each with the rectangles rc1 and
// rc2, the text txt1 and the element ExternUnit.
class PartLook : public ::testing::Test {
 protected:
  PartLook() {
    // The design comes first because the next line dereferences the active sheet, and the units
    // below are created in the preview's document.
    preview_.Design(u"");
    part_ = Element(*preview_.ActiveSheet(), u"BL0000");
    for (const char16_t* state : {u"SHAPE0", u"SHAPE1"}) {
      vx::VxElement* shape = Element(*part_, state);
      for (const char16_t* rc : {u"rc1", u"rc2"}) Add(*shape, u"shape", rc);
      Add(*shape, u"text", u"txt1");
      Element(*shape, u"ExternUnit");
    }
  }
  // Returns the new element so that the constructor can hang children on it; Add below makes leaf
  // units by class name and returns nothing.
  vx::VxElement* Element(vx::VxElement& parent, const char16_t* name) {
    auto* e = new vx::VxElement(preview_.Document());
    e->StoreName(name);
    parent.AppendUnit(e);
    return e;
  }
  void Add(vx::VxElement& parent, const char16_t* kind, const char16_t* name) {
    vx::VxUnit* unit = vx::VxNewUnitOfClass(preview_.Document(), kind);
    unit->StoreName(name);
    parent.AppendUnit(unit);
  }
  // Neither lookup is checked, so only names built by the constructor may be asked for. The static
  // cast relies on the state shapes having been made by Element.
  vx::VxUnit& Sub(const char16_t* state, const char16_t* name) {
    auto* shape = static_cast<vx::VxElement*>(part_->UnitByName(state));
    return *shape->UnitByName(name);
  }
  // Casting to a reference throws std::bad_cast when the unit is of another kind, so a wrong tree
  // fails the test instead of giving a null pointer.
  vx::VxFilledUnit& Rc(const char16_t* state, const char16_t* name) {
    return dynamic_cast<vx::VxFilledUnit&>(Sub(state, name));
  }
  vx::VxText& Text(const char16_t* state) { return dynamic_cast<vx::VxText&>(Sub(state, u"txt1")); }

  vx::VxControl preview_;
  vx::VxElement* part_ = nullptr;
};

TEST_F(PartLook, ShapePatternOfOneState) {
  // Read before the call, so the check on the untouched state does not depend on the engine's
  // default pattern.
  const int state0 = Rc(u"SHAPE0", u"rc2").Pattern();
  ApplyShapePattern(*part_, 242, 1);
  EXPECT_EQ(Rc(u"SHAPE1", u"rc2").Pattern(), 242);
  EXPECT_EQ(Rc(u"SHAPE1", u"rc1").Pattern(), 1) << "solid under a pattern";
  EXPECT_TRUE(Sub(u"SHAPE1", u"ExternUnit").IsVisible());
  EXPECT_EQ(Rc(u"SHAPE0", u"rc2").Pattern(), state0) << "state 0 is not touched";

  // Runs on the state just given a pattern, so the zeros and the hidden element must come from
  // this call and not from initial values.
  ApplyShapePattern(*part_, 0, 1);
  EXPECT_EQ(Rc(u"SHAPE1", u"rc2").Pattern(), 0);
  EXPECT_EQ(Rc(u"SHAPE1", u"rc1").Pattern(), 0);
  EXPECT_FALSE(Sub(u"SHAPE1", u"ExternUnit").IsVisible());

  ApplyShapePattern(*part_, 5, 7);  // a state the part does not have: nothing, no failure
}

TEST_F(PartLook, PartStyleOfStateZeroInThePreview) {
  // The font is a face of the engine's font table (a name it does not know is not set).
  ApplyPartStyle(preview_, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 5, 20, "WenQuanYi Micro Hei");
  // The four colours all differ, so two swapped arguments or paths would show up in these checks.
  EXPECT_EQ(Rc(u"SHAPE0", u"rc1").BackColor(), 0x0000FF);
  EXPECT_EQ(Rc(u"SHAPE0", u"rc2").BackColor(), 0x00FF00);
  EXPECT_EQ(Rc(u"SHAPE0", u"rc2").FrontColor(), 0x123456);
  EXPECT_EQ(Rc(u"SHAPE0", u"rc2").Pattern(), 5);
  EXPECT_EQ(Rc(u"SHAPE0", u"rc1").Pattern(), 1);
  EXPECT_TRUE(Sub(u"SHAPE0", u"ExternUnit").IsVisible());
  // The getters write into these variables; starting from zero, a value that was never filled in
  // cannot match the expected one.
  int32_t color = 0, size = 0;
  Text(u"SHAPE0").GetFontColor(color);
  Text(u"SHAPE0").GetFontSize(size);
  EXPECT_EQ(color, 0xFF0000);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(Text(u"SHAPE0").FontName(), u"WenQuanYi Micro Hei");
  EXPECT_NE(Rc(u"SHAPE1", u"rc1").BackColor(), 0x0000FF) << "only state 0";

  // Without a Design call this control takes the early return in ApplyPartStyle; the test passes
  // if the call simply comes back.
  vx::VxControl empty;  // no document: nothing happens
  ApplyPartStyle(empty, 1, 2, 3, 4, 5, 6, "Tahoma");
}

}  // namespace
}  // namespace kv
