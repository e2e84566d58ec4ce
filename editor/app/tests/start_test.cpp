// The built editor without a display: it says so and ends instead of aborting in Qt.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process.h"

namespace kv {
namespace {

TEST(EditorProgram, WithoutADisplayItEndsWithItsOwnCode) {
  const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  for (const char* n : names) ::unsetenv(n);
  std::string error;
  const int code = RunProcess(std::string(KV_PROGRAM_DIR) + "/Kestrun", {}, &error);
  EXPECT_EQ(code, 2) << error;
}

}  // namespace
}  // namespace kv
