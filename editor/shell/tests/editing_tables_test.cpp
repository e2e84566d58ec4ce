// The usage table's count, its growth and the first values of the editing state.
#include "editor/shell/editing_tables.h"

#include <gtest/gtest.h>

#include "editor/shell/shell_state.h"

namespace kv {
namespace {

// Exercises the usage table, whose count is kept apart from its rows: Append writes at the count
// and grows the storage when needed, and lowering the count leaves old rows in place. The later
// tests check the starting values of global editing state and the emptying of BufferList. Row
// fills just the fields these tests compare.
UsageRow Row(int screen, std::string label = {}, int place = 0) {
  UsageRow row;
  row.screen = screen;
  row.label = std::move(label);
  row.place = place;
  return row;
}

TEST(UsageTable, AppendsAtTheCountAndGrowsPastItsRows) {
  UsageTable table;
  table.SetCount(1);  // the address search leaves row 0 empty
  table.Row(0).label = "old";
  // Row 0 is already counted, so entry i lands in row i + 1 and the count ends at kUsageRows + 6.
  for (int i = 0; i < UsageTable::kUsageRows + 5; ++i) table.Append(Row(i, "写入地址"));
  ASSERT_EQ(table.Count(), UsageTable::kUsageRows + 6);
  EXPECT_GE(table.Capacity(), table.Count());
  EXPECT_EQ(table.Row(0).label, "old");
  EXPECT_EQ(table.Row(1).screen, 0);
  EXPECT_EQ(table.Row(UsageTable::kUsageRows + 5).screen, UsageTable::kUsageRows + 4);
  EXPECT_EQ(table.Row(UsageTable::kUsageRows + 5).label, "写入地址");
}

TEST(UsageTable, ANewBuildOverwritesFromItsCount) {
  UsageTable table;
  for (int i = 0; i < 3; ++i) table.Append(Row(7));
  table.SetCount(0);
  table.Append(Row(1, {}, 1));
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Row(0).screen, 1);
  EXPECT_EQ(table.Row(0).place, 1);
  EXPECT_EQ(table.Row(1).screen, 7);  // left from the earlier build, beyond the count
  // A negative count is taken as 0.
  table.SetCount(-4);
  EXPECT_EQ(table.Count(), 0);
}

TEST(EditingState, FirstValues) {
  // These are process-wide objects, so the values hold only while no earlier test in the same run
  // has changed them.
  EXPECT_EQ(g_screenDialogRequest.mode, -1);
  EXPECT_EQ(g_screenDialogRequest.view, nullptr);
  EXPECT_EQ(g_usageTable.Capacity(), UsageTable::kUsageRows);
  EXPECT_EQ(g_usageTable.Row(0).checkCode, 1);
  EXPECT_EQ(StateTextTable.size(), 32u);
  EXPECT_EQ(MessageTextTable.size(), 128u);
  EXPECT_EQ(MultiFunctionActions.size(), 8u);
}

TEST(ShellState, ClearBufferListFreesEveryBlock) {
  BufferList.push_back(std::make_unique<std::uint8_t[]>(64));
  // A null entry in the list must not disturb the clearing.
  BufferList.push_back(nullptr);
  ClearBufferList();
  EXPECT_TRUE(BufferList.empty());
  ClearBufferList();  // an empty list stays empty
  EXPECT_TRUE(BufferList.empty());
}

}  // namespace
}  // namespace kv
