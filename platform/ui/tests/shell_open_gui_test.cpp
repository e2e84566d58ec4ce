// ShellOpen: the handler of tests gets the target as given; what is neither an absolute
// path nor an address with a scheme is refused before the desktop is asked.
#include "platform/ui/shell_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::ui {
namespace {

TEST(ShellOpen, TheTestHandlerGetsTheTargetAndGivesTheAnswer) {
  std::vector<std::string> opened;
  SetShellOpenHandlerForTesting([&](const std::string& target) {
    opened.push_back(target);
    return target.front() == '/';
  });
  EXPECT_TRUE(ShellOpen("/opt/Kestrun/USB/README 说明.md"));
  EXPECT_FALSE(ShellOpen("relative.md"));
  SetShellOpenHandlerForTesting({});
  EXPECT_EQ(opened, (std::vector<std::string>{"/opt/Kestrun/USB/README 说明.md", "relative.md"}));
}

TEST(ShellOpen, TargetsTheDesktopCannotTakeAreRefused) {
  for (const char* target : {"", "README.md", "USB/README.md", "not an address"}) {
    EXPECT_FALSE(ShellOpen(target)) << target;
  }
}

}  // namespace
}  // namespace kv::ui
