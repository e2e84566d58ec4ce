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

}  // namespace
}  // namespace kv::compiler
