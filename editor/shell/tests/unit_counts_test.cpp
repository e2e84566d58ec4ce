// Unit counts of a sheet, running part names and the sheet limit per panel model.
#include "editor/shell/unit_counts.h"

#include <gtest/gtest.h>

#include "engine/api/document.h"

namespace kv {
namespace {

class UnitCounts : public ::testing::Test {
 protected:
  void Add(const char16_t* name, int32_t id) {
    auto* u = new vx::VxUnit(&doc_);
    u->StoreName(name);
    u->put_Id(id);
    ASSERT_TRUE(sheet_->AppendUnit(u));
  }
  vx::VxDocument doc_{true};
  vx::VxSheet* sheet_ = doc_.AddSheet(u"main");
};

TEST_F(UnitCounts, EmptySheetAndNoSheet) {
  EXPECT_EQ(CountUnitsNamed(sheet_, "BB"), 0);
  EXPECT_EQ(CountUnitsOfKind(sheet_, 1), 0);
  EXPECT_EQ(CountUnitsNamed(nullptr, "BB"), 0);
  EXPECT_EQ(CountUnitsOfKind(nullptr, 1), 0);
  EXPECT_EQ(RunningPartName(sheet_, "BB", 0), "BB0000");
  EXPECT_EQ(RunningPartName(nullptr, "HAD", 12345), "HAD12345");
}

TEST_F(UnitCounts, CountsByKindAndName) {
  Add(u"BL0000", 14);
  Add(u"bl0001", 14);
  Add(u"LC0000", 31);
  Add(u"LC0001", 30);
  Add(u"xab0000y", 0);
  EXPECT_EQ(CountUnitsOfKind(sheet_, 14), 2);  // the graphs are no lamps
  EXPECT_EQ(CountUnitsOfKind(sheet_, 31), 2);  // XY curves and trends count together
  EXPECT_EQ(CountUnitsOfKind(sheet_, 30), 2);
  EXPECT_EQ(CountUnitsNamed(sheet_, "BL"), 2);  // names are upper-cased, the text is not
  EXPECT_EQ(CountUnitsNamed(sheet_, "bl"), 0);
  EXPECT_EQ(CountUnitsNamed(sheet_, "AB"), 1);
}

// After a deletion the count names a part that is still there: the next free number.
TEST_F(UnitCounts, RunningNamesSkipNamesInUse) {
  Add(u"BB0001", 1);
  Add(u"BB0002", 1);
  EXPECT_EQ(RunningPartName(sheet_, "BB", CountUnitsOfKind(sheet_, 1)), "BB0003");
  EXPECT_EQ(RunningPartName(sheet_, "BB", 1), "BB0003");
  EXPECT_EQ(RunningPartName(sheet_, "BB", 0), "BB0000");
  EXPECT_EQ(RunningPartName(sheet_, "BB", -4), "BB0000");
}

TEST(ModelItemLimit, Table) {
  const struct {
    uint32_t model;
    int limit;
  } cases[] = {{0, 50},  {9, 50},  {1, 80},   {2, 80},   {4, 80},   {3, 70},  {24, 70}, {5, 40},
               {6, 120}, {11, 120}, {7, 85},  {16, 85},  {18, 100}, {25, 100}, {26, 80}, {40, 80},
               {UINT32_MAX, 80}};
  for (const auto& c : cases) EXPECT_EQ(GetModelItemLimit(c.model), c.limit) << c.model;
  // Model 5 takes a copy at 39 sheets and refuses it at 40.
  EXPECT_LT(39, GetModelItemLimit(5));
  EXPECT_FALSE(40 < GetModelItemLimit(5));
}

}  // namespace
}  // namespace kv
