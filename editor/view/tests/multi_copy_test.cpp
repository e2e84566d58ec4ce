// Multi-copy's arithmetic: where the copies go and in which order their addresses count.
#include <gtest/gtest.h>

#include "view/multi_copy.h"

namespace kv {
namespace {

std::vector<std::pair<double, double>> Places(const MultiCopySettings& s, double left, double top, double w, double h,
                                              double W, double H) {
  std::vector<std::pair<double, double>> places;
  for (const MultiCopyCell& c : MultiCopyCells(s, left, top, w, h, W, H)) places.emplace_back(c.left, c.top);
  return places;
}

TEST(MultiCopyArithmetic, CellsThatFitTheScreen) {
  MultiCopySettings spaced;
  spaced.xCount = 5;
  spaced.yCount = 1;
  EXPECT_EQ(Places(spaced, 0, 0, 50, 20, 240, 100),
            (std::vector<std::pair<double, double>>{{0, 0}, {60, 0}, {120, 0}, {180, 0}}));
  MultiCopySettings overlapped = spaced;
  overlapped.type = 0;
  overlapped.xSpacing = 0;
  // All on one place, as long as left + c x w stays on the screen.
  EXPECT_EQ(Places(overlapped, 0, 0, 50, 20, 240, 100).size(), 5u);
  overlapped.xCount = 9;
  EXPECT_EQ(Places(overlapped, 0, 0, 50, 20, 240, 100).size(), 5u);  // 4 x 50 fits, 5 x 50 does not
  // A row that ends early does not end the next one; the grid holds at most 200 x 200.
  MultiCopySettings big;
  big.xCount = big.yCount = 9999;
  big.xSpacing = big.ySpacing = 0;
  big.type = 0;
  const auto cells = MultiCopyCells(big, 0, 0, 0, 0, 10, 10);
  EXPECT_EQ(cells.size(), size_t(kMultiCopyGrid) * kMultiCopyGrid);
  EXPECT_EQ(cells.back().row, kMultiCopyGrid - 1);
  EXPECT_TRUE(Places(spaced, 220, 0, 50, 20, 240, 100).empty());
}

TEST(MultiCopyArithmetic, VisitsSkipTheSourceCell) {
  using V = std::vector<std::pair<int, int>>;
  EXPECT_EQ(MultiCopyVisits(1, 1, 1), (V{{1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(MultiCopyVisits(1, 1, 0), (V{{0, 1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(MultiCopyVisits(0, 2, 1), (V{{0, 1}, {0, 2}}));  // one row: along it either way
  EXPECT_EQ(MultiCopyVisits(0, 0, 0), V{});
}

}  // namespace
}  // namespace kv
