// The panel file-name rule of compiled-archive entries.
#include "common/panel_file_name.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(PanelFileName, NamesOnThePanel) {
  struct Case {
    const char* entry;
    const char* name;  // "" when refused
    int screen;
  } cases[] = {
      {"compile/12_page.ypg", "D:\\0\\12_page.ypg", 12},
      {"Compile\\45_Page.YPG", "D:\\1\\45_page.ypg", 45},
      {"COMPILE/59_page.ypg", "D:\\1\\59_page.ypg", 59},
      {"compile/60_page.ypg", "D:\\2\\60_page.ypg", 60},
      {"compile/systempara.dat", "D:\\systempara.dat", -1},
      {"Compile/QVRam5A.dat", "D:\\qvram5a.dat", -1},
      {"writecontrolpara.dat", "D:\\writecontrolpara.dat", -1},
      {"compile/abcdefghijklmnopqrstuvwx.dat", "D:\\abcdefghijklmnopqrstuvwx.dat", -1},  // 31 bytes
      {"compile/abcdefghijklmnopqrstuvwxy.dat", "", -1},                               // 32 bytes
      {"compile/1_abcdefghijklmnopqrst.ypg", "D:\\0\\1_abcdefghijklmnopqrst.ypg", 1},   // 31 bytes
      {"compile/page.ypg", "", -1},
      {"compile/x_page.ypg", "", -1},
      {"compile/_page.ypg", "", -1},
      {"compile/1234567_page.ypg", "", -1},
      {"compile/", "", -1},
      {"compile/.", "", -1},
      {"compile/..", "", -1},
      {"compile/../x.dat", "", -1},
      {"compile/sub/x.dat", "", -1},
      {"compile\\sub\\x.dat", "", -1},
      {"compile/c:x.dat", "", -1},
      {"compile/a\tb.dat", "", -1},
      {"compile/a\x7f.dat", "", -1},
      {"compile/\xe7\x94\xbb.dat", "", -1},
      {"other/x.dat", "", -1},
  };
  for (const auto& c : cases) {
    const PanelFile f = PanelFileName(c.entry);
    EXPECT_EQ(f.valid, *c.name != 0) << c.entry;
    EXPECT_EQ(f.valid ? f.name : "", c.name) << c.entry;
    EXPECT_EQ(f.valid ? f.screen : -1, c.screen) << c.entry;
    EXPECT_EQ(f.error.empty(), f.valid) << c.entry;
    EXPECT_LE(f.name.size(), kMaxPanelFileName) << c.entry;
  }
}

}  // namespace
}  // namespace kv
