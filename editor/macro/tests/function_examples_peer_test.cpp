// The function list's help examples with the real ARM toolchain: every example, as the
// list shows it, builds in one macro against the macro library.
#include <gtest/gtest.h>

#include <string>

#include "editor/macro/build/tests/macro_folder_fixture.h"
#include "macro/function_list_dialog.h"
#include "macrobuild/macro_builder.h"

namespace kv {
namespace {

TEST(FunctionExamplesPeer, EveryHelpExampleBuilds) {
  std::string body;
  for (int i = 0; i < MacroFunctionCount(); ++i) {
    const std::string help = MacroFunctionHelp(i);
    const size_t at = help.find("[Example]\r\n");
    ASSERT_NE(at, std::string::npos) << MacroFunctionName(i);
    body += "  {\r\n" + help.substr(at + 11) + "\r\n  }\r\n";
  }
  macro::test::MacroFolder f;
  const std::string source = "#include \"MacroInit.h\"\r\n\r\nvoid Macro_main( )\r\n{\r\n" + body + "}\r\n";
  const macro::MacroBuildResult r = macro::MacroBuilder(f.ProgramDir(), f.WorkDir()).Build({"Examples", source, {}}, {});
  EXPECT_EQ(r.status, macro::MacroBuildStatus::kBuilt) << source << ::testing::PrintToString(r.lines);
}

}  // namespace
}  // namespace kv
