// Dotted property paths: nested sub-units, names without regard to case, missing sub-units,
// script variables for unknown members, and the splitter's pieces.
#include "parts/property_path.h"

#include <gtest/gtest.h>

#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/document/vx_document.h"

namespace kv::parts {
namespace {

// A two-state lamp: SHAPE0 and SHAPE1, each holding a rectangle rc1.
class PropertyPath : public ::testing::Test {
 protected:
  // The script classes know the units' properties.
  static void SetUpTestSuite() { vx::VxStartUp(); }
  // Runs once, after the last test's fixture and its document are destroyed, so no unit outlives
  // the engine's start-up state.
  static void TearDownTestSuite() { vx::VxTearDown(); }
  // Builds BL0000 > SHAPE0 and SHAPE1 > rc1. Both rectangles share one name, so only the path's
  // first segment tells them apart.
  PropertyPath() {
    part_ = Element(*sheet_, u"BL0000");
    for (const char16_t* state : {u"SHAPE0", u"SHAPE1"}) {
      vx::VxElement* shape = Element(*part_, state);
      vx::VxUnit* rc = vx::VxNewUnitOfClass(&doc_, u"shape");
      rc->StoreName(u"rc1");
      shape->AppendUnit(rc);
    }
  }
  vx::VxElement* Element(vx::VxElement& parent, const char16_t* name) {
    auto* e = new vx::VxElement(&doc_);
    e->StoreName(name);
    parent.AppendUnit(e);
    return e;
  }
  // The state must be one the constructor made: the result of neither lookup is tested before it
  // is used.
  vx::VxFilledUnit& Rc(const char16_t* state) {
    auto* shape = static_cast<vx::VxElement*>(part_->UnitByName(state));
    return *dynamic_cast<vx::VxFilledUnit*>(shape->UnitByName(u"rc1"));
  }
  std::u16string Variable(vx::VxUnit& unit, const char16_t* name) {
    vx::VxScriptValue* v = unit.FindMember(name);
    return v ? v->Text() : u"<none>";
  }

  // Declaration order matters: the sheet's initializer calls the document, and the constructor
  // body then needs both.
  vx::VxDocument doc_{true};
  vx::VxSheet* sheet_ = doc_.AddSheet(u"main");
  vx::VxElement* part_ = nullptr;
};

TEST_F(PropertyPath, SetsTheMemberOfTheNamedSubUnit) {
  const int32_t before = Rc(u"SHAPE1").BackColor();
  for (const char* path : {"SHAPE0.rc1.BACKCOLOR", "SHAPE0.rc1.backColor"}) {
    // Back to 0 on each pass, or the second spelling would pass on the 255 left by the first.
    Rc(u"SHAPE0").SetBackColor(0);
    const PathSetResult r = SetPropertyByPath(*part_, path, int32_t{255});
    EXPECT_TRUE(r.set) << path;
    EXPECT_EQ(Rc(u"SHAPE0").BackColor(), 255) << path;
  }
  EXPECT_EQ(Rc(u"SHAPE1").BackColor(), before);
}

TEST_F(PropertyPath, PathsThatNameNoSubUnitChangeNothing) {
  Rc(u"SHAPE0").SetBackColor(7);
  // In turn: unknown first segment, empty first, empty middle, unknown second, and a child sought
  // below rc1, which has none. The error stays 0, which sets a missing sub-unit apart from a name
  // the engine rejects.
  for (const char* path : {"SHAPE5.rc1.backcolor", ".rc1.backcolor", "SHAPE0..backcolor", "SHAPE0.rc9.backcolor",
                           "SHAPE0.rc1.x.backcolor"}) {
    const PathSetResult r = SetPropertyByPath(*part_, path, int32_t{255});
    EXPECT_FALSE(r.set) << path;
    EXPECT_EQ(r.error, 0) << path;
  }
  EXPECT_EQ(Rc(u"SHAPE0").BackColor(), 7);
}

TEST_F(PropertyPath, UnknownMembersBecomeScriptVariables) {
  EXPECT_TRUE(SetPropertyByPath(*part_, "SHAPE0.rc1.blink", int32_t{3}).set);
  EXPECT_EQ(Variable(Rc(u"SHAPE0"), u"blink"), u"3");
  EXPECT_TRUE(SetPropertyByPath(*part_, "caption", std::u16string(u"开")).set);
  EXPECT_EQ(Variable(*part_, u"caption"), u"开");
  // A last segment that is no script name is the engine's error; nothing is set.
  const PathSetResult bad = SetPropertyByPath(*part_, "SHAPE0.1x", int32_t{1});
  // SHAPE0 exists, so the walk succeeds and the failure comes from setting "1x" itself.
  EXPECT_FALSE(bad.set);
  EXPECT_NE(bad.error, 0);
}

TEST_F(PropertyPath, OneSegmentSetsTheUnitItself) {
  auto* rect = vx::VxNewUnitOfClass(&doc_, u"shape");
  sheet_->AppendUnit(rect);
  EXPECT_TRUE(SetPropertyByPath(*rect, "Visible", false).set);
  EXPECT_FALSE(rect->IsVisible());
}

TEST_F(PropertyPath, ReadsNumbersOfSubUnitsAndZeroForWhatIsMissing) {
  // The arguments are edges, not sizes: left 100 and right 140 give the width 40 read below.
  Rc(u"SHAPE1").SetRect(100, 50, 140, 90);
  EXPECT_EQ(GetNumberByPath(*part_, "SHAPE1.rc1.left"), 100);
  EXPECT_EQ(GetNumberByPath(*part_, "SHAPE1.rc1.Top"), 50);
  EXPECT_EQ(GetNumberByPath(*part_, "SHAPE1.rc1.width"), 40);
  EXPECT_EQ(FindUnitByPath(*part_, "SHAPE1.rc1"), &Rc(u"SHAPE1"));
  // With no segment to follow, the search ends at the unit it started from.
  EXPECT_EQ(FindUnitByPath(*part_, ""), part_);
  EXPECT_EQ(FindUnitByPath(*part_, "SHAPE1.rc9"), nullptr);
  // A missing sub-unit or member reads as 0; a text is not converted.
  ASSERT_TRUE(SetPropertyByPath(*part_, "SHAPE0.rc1.note", std::u16string(u"12")).set);
  // The empty path names no member, so it reads 0 here although FindUnitByPath accepts it. The
  // note holds "12" and still reads 0 as a number.
  for (const char* path : {"SHAPE9.rc1.left", "SHAPE1.rc1.nothing", "SHAPE0.rc1.note", "", "SHAPE0..left"})
    EXPECT_EQ(GetNumberByPath(*part_, path), 0) << path;
  const auto text = GetPropertyByPath(*part_, "SHAPE0.rc1.note");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::get<std::u16string>(*text), u"12");
}

TEST(SplitText, Pieces) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // There is always one piece more than there are separators: "a..b" has two dots and gives three
  // pieces, and the empty text gives one empty piece.
  for (const Case& c : {Case{"", {""}}, Case{"a..b", {"a", "", "b"}}, Case{"SHAPE0.rc1.x", {"SHAPE0", "rc1", "x"}},
                        Case{".", {"", ""}}, Case{"abc", {"abc"}}}) {
    // The seeded entry shows that the splitter appends and counts only what it adds: "a..b"
    // returns 3 while the vector holds 4. Had it cleared the vector, the erase below would remove
    // a real piece.
    std::vector<std::string> pieces{"kept"};
    EXPECT_EQ(SplitText(c.text, ".", pieces), c.pieces.size()) << c.text;
    pieces.erase(pieces.begin());
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

}  // namespace
}  // namespace kv::parts
