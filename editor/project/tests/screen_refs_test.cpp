// The panel settings' screens after a page is deleted.
#include "project/screen_refs.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::project {
namespace {

// An index below the deleted page stays, one above it drops by one (4 becomes 3), and the deleted
// page itself falls back to 0.
TEST(ScreenRefs, ShiftAfterDelete) {
  const struct {
    int deleted, value, want;
  } cases[] = {{3, 2, 2}, {3, 3, 0}, {3, 4, 3}, {0, 0, 0}, {0, 5, 4}};
  for (const auto& c : cases) EXPECT_EQ(ShiftIndexAfterDelete(c.deleted, c.value), c.want) << c.deleted << " " << c.value;
}

TEST(ScreenRefs, SaverAndLoadScreenMoveOnlyWhileSwitchedOn) {
  auto tables = std::make_unique<ProjectTables>();
  SystemSettings& s = tables->system;
  s.startScreen = 4;
  s.screenSaverScreenOn = 1;
  s.screenSaverScreen = 2;  // the deleted screen itself
  s.loadScreenOn = 0;
  s.loadScreen = 5;
  RenumberScreenRefsAfterDelete(*tables, 2);
  EXPECT_EQ(s.startScreen, 3);
  EXPECT_EQ(s.screenSaverScreen, 0);
  EXPECT_EQ(s.loadScreen, 5);
  // The second deletion works on the renumbered values: start screen 3 becomes 2, and the load
  // screen, now switched on, finally moves from 5 to 4.
  s.loadScreenOn = 1;
  RenumberScreenRefsAfterDelete(*tables, 1);
  EXPECT_EQ(s.startScreen, 2);
  EXPECT_EQ(s.loadScreen, 4);
  EXPECT_EQ(s.screenSaverScreen, 0);
}

}  // namespace
}  // namespace kv::project
