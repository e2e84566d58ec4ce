// The panel file-name rule of compiled-archive entries.
#include "common/panel_file_name.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The entry's compile folder is matched without regard to case or slash direction and replaced by
// the panel's drive, and ASCII letters become lower case. Page files also get a numbered
// directory, with 30 screens to each: 59 / 30 = 1, but 60 / 30 = 2. Text that is no number before
// "_page.ypg" counts as screen 0, while a bare "page.ypg" is refused. Other files have screen -1.
TEST(PanelFileName, NamesOnThePanel) {
  using P = PanelFileProblem;
  struct Case {
    const char* entry;
    P problem;
    const char* name;  // "" unless valid
    int screen;
  } cases[] = {
      {"compile/12_page.ypg", P::None, "D:\\0\\12_page.ypg", 12},
      {"Compile\\45_Page.YPG", P::None, "D:\\1\\45_page.ypg", 45},
      {"COMPILE/59_page.ypg", P::None, "D:\\1\\59_page.ypg", 59},
      {"compile/60_page.ypg", P::None, "D:\\2\\60_page.ypg", 60},
      {"compile/x_page.ypg", P::None, "D:\\0\\x_page.ypg", 0},
      {"compile/systempara.dat", P::None, "D:\\systempara.dat", -1},
      {"Compile/QVRam5A.dat", P::None, "D:\\qvram5a.dat", -1},
      {"writecontrolpara.dat", P::None, "D:\\writecontrolpara.dat", -1},
      // GBK characters pass untouched, the trail byte 0x41 ('A') included.
      {"compile/\xC6\xF8\x81\x41.DAT", P::None, "D:\\\xC6\xF8\x81\x41.dat", -1},
      {"compile/page.ypg", P::NoScreenNumber, "", -1},
      {"compile/", P::Unsafe, "", -1},
      {"compile/.", P::Unsafe, "", -1},
      {"compile/..", P::Unsafe, "", -1},
      {"compile/../x.dat", P::Unsafe, "", -1},
      {"compile/sub/x.dat", P::Unsafe, "", -1},
      {"compile\\sub\\x.dat", P::Unsafe, "", -1},
      {"compile/c:x.dat", P::Unsafe, "", -1},
      {"compile/a\tb.dat", P::Unsafe, "", -1},
      {"compile/a\x7f.dat", P::Unsafe, "", -1},
      {"other/x.dat", P::Unsafe, "", -1},
  };
  for (const auto& c : cases) {
    // These names fit the field, so the policy for long names must make no difference to them.
    for (LongPanelName policy : {LongPanelName::Cut, LongPanelName::Refuse}) {
      const PanelFile f = PanelFileName(c.entry, kDownloadNameField, policy);
      EXPECT_EQ(f.problem, c.problem) << c.entry;
      EXPECT_EQ(f.name, c.name) << c.entry;
      EXPECT_EQ(f.screen, c.screen) << c.entry;
      // An error text must be present exactly when the result is not valid.
      EXPECT_EQ(f.error.empty(), f.valid()) << c.entry;
    }
  }
}

// The download's header field holds 32 bytes and cuts a longer name without a terminator;
// the flash-disk image's field holds 35 bytes and its terminator, and refuses more.
TEST(PanelFileName, LongNamesByTarget) {
  using P = PanelFileProblem;
  // The limit covers the whole panel path, not just the file name. "D:\", 25 letters and ".dat"
  // make 3 + 25 + 4 = 32 bytes and fit; one more letter makes 33, and the cut takes the last 't'.
  // For a page file the directory and screen number use up room too, so its extension can be lost
  // entirely.
  struct Case {
    const char* entry;
    size_t field;
    LongPanelName policy;
    P problem;
    const char* name;
  } cases[] = {
      {"compile/abcdefghijklmnopqrstuvwxy.dat", 32, LongPanelName::Cut, P::None, "D:\\abcdefghijklmnopqrstuvwxy.dat"},
      {"compile/abcdefghijklmnopqrstuvwxyz.dat", 32, LongPanelName::Cut, P::None, "D:\\abcdefghijklmnopqrstuvwxyz.da"},
      {"compile/1_abcdefghijklmnopqrstuvwxyz.ypg", 32, LongPanelName::Cut, P::None, "D:\\0\\1_abcdefghijklmnopqrstuvwxy"},
      {"compile/abcdefghijklmnopqrstuvwxyz12.dat", 35, LongPanelName::Refuse, P::None,
       "D:\\abcdefghijklmnopqrstuvwxyz12.dat"},
      {"compile/abcdefghijklmnopqrstuvwxyz123.dat", 35, LongPanelName::Refuse, P::TooLong, ""},
  };
  for (const auto& c : cases) {
    const PanelFile f = PanelFileName(c.entry, c.field, c.policy);
    EXPECT_EQ(f.problem, c.problem) << c.entry;
    EXPECT_EQ(f.name, c.name) << c.entry;
    // This holds for a refused entry as well, because its name is left empty.
    EXPECT_LE(f.name.size(), c.field) << c.entry;
  }
}

}  // namespace
}  // namespace kv
