// Where a state's 40 x 41 picture goes on the position grid.
#include <gtest/gtest.h>

#include "pages/two_state_page.h"

namespace kv::pages {
namespace {

// Runs PlacePicture over a table of grid positions and compares each corner with a worked value.
// Positions 9 and -1 lie off the grid and expect the rectangle's own corner, without the margin.
TEST(PlacePicture, FollowsTheGridInsideTheRectangleWithTheMargin) {
  const struct {
    const char* name;
    int position;
    double margin, left, top, width, height;
    double x, y;
  } cases[] = {
      {"bottom right", 8, 3, 10, 20, 80, 82, 47, 58},
      {"centre", 4, 3, 10, 20, 80, 82, 30, 40.5},
      {"top left", 0, 3, 10, 20, 80, 82, 13, 23},
      {"lamp centre", 4, 0, 0, 0, 100, 60, 30, 9.5},
      {"off the grid", 9, 3, 10, 20, 80, 82, 10, 20},
      {"negative", -1, 3, 10, 20, 80, 82, 10, 20},
  };
  for (const auto& c : cases) {
    const PicturePlace p = PlacePicture(c.position, c.margin, c.left, c.top, c.width, c.height);
    // Exact comparison works because these values, halves included, have exact doubles: 20 + (82 -
    // 41) / 2 is 40.5.
    EXPECT_EQ(p.left, c.x) << c.name;
    EXPECT_EQ(p.top, c.y) << c.name;
  }
}

}  // namespace
}  // namespace kv::pages
