// What a compile reads of the project's tables: the entries of the document's sheets and
// the used part of each list, however a damaged project states its counts.
#include "compiler/project_view.h"

#include <gtest/gtest.h>

namespace kv::compiler {
namespace {

TEST(ProjectView, ScreensAreTheEntriesOfTheDocumentsSheets) {
  auto tables = std::make_shared<project::ProjectTables>();
  for (int i = 0; i < project::kScreenTableEntries; ++i) tables->screens[size_t(i)].pageKind = i;
  ProjectView view;
  view.tables = tables;
  const struct {
    const char* name;
    int sheets;
    size_t screens;
  } cases[] = {{"no sheets", 0, 0}, {"two sheets", 2, 2}, {"a negative count", -3, 0},
               {"more sheets than the table holds", 250, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.sheetCount = c.sheets;
    ASSERT_EQ(view.Screens().size(), c.screens);
    EXPECT_EQ(view.Screens().data(), tables->screens.data()) << "the table's own entries";
    EXPECT_EQ(view.Screen(-1), nullptr);
    EXPECT_EQ(view.Screen(int(c.screens)), nullptr);
    if (c.screens > 0) EXPECT_EQ(view.Screen(int(c.screens) - 1)->pageKind, int(c.screens) - 1);
  }
}

// Rows 1..N of the bit alarms and 1..4 x words of the analog limits; entry 0 of each area
// is never used, and a damaged size reads the rows the area has.
TEST(ProjectView, AlarmRowsFollowTheAreasSizes) {
  auto tables = std::make_shared<project::ProjectTables>();
  ProjectView view;
  view.tables = tables;
  const struct {
    const char* name;
    int32_t size;
    size_t bits, limits;
  } cases[] = {{"none", 0, 0, 0}, {"two", 2, 2, 8}, {"negative", -1, 0, 0}, {"32 words", 32, 32, 128},
               {"beyond the limits", 33, 33, 128}, {"beyond the bit alarms", 600, 512, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tables->bitAlarms.sizeIndex = tables->analogAlarms.sizeIndex = c.size;
    ASSERT_EQ(view.BitAlarms().size(), c.bits);
    ASSERT_EQ(view.AnalogLimits().size(), c.limits);
    EXPECT_EQ(view.BitAlarms().data(), &tables->bitAlarms.entries[1]);
    EXPECT_EQ(view.AnalogLimits().data(), &tables->analogAlarms.entries[1]);
  }
}

TEST(ProjectView, RecipesAndCollectorAreCompiledWhenSwitchedOn) {
  auto tables = std::make_shared<project::ProjectTables>();
  ProjectView view;
  view.tables = tables;
  for (const int32_t on : {0, 1, 2, -1}) {
    tables->system.recipesEnabled = tables->system.collectorCount = on;
    EXPECT_EQ(view.RecipesEnabled(), on == 1) << on;
    EXPECT_EQ(view.CollectorExists(), on == 1) << on;
  }
}

}  // namespace
}  // namespace kv::compiler
