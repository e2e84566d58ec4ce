// Keeps the error reports of the script tests out of the test output; a test that checks
// reports installs its own hook.
#include <gtest/gtest.h>

#include "engine/script/vx_script_engine.h"

namespace {
class QuietReports : public ::testing::Environment {
public:
    void SetUp() override { vx::VxScriptHooksInUse().reportError = [](vx::VxDocument*, std::u16string_view) {}; }
};
const auto* const kQuiet = ::testing::AddGlobalTestEnvironment(new QuietReports);
}  // namespace
