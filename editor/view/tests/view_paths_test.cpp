// The names the view makes of the names the user chose.
#include <gtest/gtest.h>

#include "view/sm_view.h"

namespace kv {
namespace {

TEST(ViewPaths, SaveAsGivesTheProjectExtensionToANameWithoutIt) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"/p/line1", "/p/line1.qvhmi"},
      {"/p/line1.qvhmi", "/p/line1.qvhmi"},
      {"/p/line1.QVHMI", "/p/line1.QVHMI"},
      {"/p/line1.glo", "/p/line1.glo.qvhmi"},
      {"/p/line1.qvhmi.bak", "/p/line1.qvhmi.bak"},
      {"/p/line1.QvHmi.old", "/p/line1.QvHmi.old"},
      {"/p/x.qvhmi/line1", "/p/x.qvhmi/line1.qvhmi"},
      {"/p/项目 一", "/p/项目 一.qvhmi"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithProjectExtension(c.typed), c.saved) << c.typed;
}

TEST(ViewPaths, OldProjectsGetTheirNewFormatNameBesideThem) {
  const struct {
    const char* path;
    const char* converted;
  } cases[] = {
      {"/p/line1.glo", "/p/line1_v3.qvhmi"},
      {"/p/Line1.GLO", "/p/Line1_v3.qvhmi"},
      {"/p/a.glo.d/line1.qvhmi", ""},  // ".glo" elsewhere in the path is no old project
      {"/p/line1.qvhmi", ""},
      {"/p/glo", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertedProjectPath(c.path), c.converted) << c.path;
}

}  // namespace
}  // namespace kv
