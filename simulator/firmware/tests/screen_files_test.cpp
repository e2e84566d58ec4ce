// Loaders of the screen files: the screen count, the page image's part counts, the screen
// table and the font image.
#include "simulator/firmware/screen_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

using fixture::Bytes;

// Runs the loaders on a small project whose files are made short, missing, too long or over their
// limits, and checks the globals they fill. Several globals that a load should overwrite or leave
// alone get marker values beforehand, so an untouched value can be told from a written one.
// page_count_load() runs before the page image and screen table loaders, which depend on the
// screen count.
class ScreenFiles : public fixture::ProjectTest {};

TEST_F(ScreenFiles, ScreenCountFromThePageImage) {
  struct row { const char* name; int byte0; uint8_t expected; };
  const row rows[] = {{"three screens", 3, 3}, {"255 means none", 255, 0}, {"120 counts as 100", 120, 100},
                      {"exactly 100", 100, 100}, {"none", 0, 0}};
  for (const row& r : rows) {
    fixture::PageImage pages;
    pages.count = r.byte0;
    pages.page(0);
    project.set("WriteControlPara.dat", pages.bytes());
    load(project);
    // 42 is none of the expected counts, so a row passes when the loader has written the value, 0
    // included.
    screen_count = 42;
    page_count_load();
    EXPECT_EQ(screen_count, r.expected) << r.name;
  }
  project.remove("WriteControlPara.dat");
  load(project);
  page_count_load();
  EXPECT_EQ(screen_count, 0) << "a missing page image leaves the count as it was";
}

TEST_F(ScreenFiles, PartCountsOfEachPage) {
  fixture::PageImage pages;
  pages.set_part_count(0, 12);
  pages.set_part_count(1, 100);
  pages.set_part_count(2, 101);
  pages.set_part_count(3, 255);
  // The last byte of the last page, at 3 * 25600 + 25599 = 102399, shows that the image is read to
  // its end.
  pages.page(3)[25599] = 0x5A;
  pages.count = 5;  // one screen more than the file holds
  const Bytes image = pages.bytes();
  project.set("WriteControlPara.dat", image);
  load(project);
  page_count_load();
  // The file ends after page 3, so screen 4 has no page and the 9 must turn into 0. Counts of 101
  // and 255 are cut to 100.
  page_part_count[4] = 9;
  page_image_load();
  EXPECT_EQ(screen_count, 5);
  EXPECT_EQ(page_image_length, image.size());
  EXPECT_EQ(page_image[3 * 25600 + 25599], 0x5A);
  const uint8_t expected[5] = {12, 100, 100, 100, 0};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(page_part_count[s], expected[s]) << "screen " << s;
}

TEST_F(ScreenFiles, ScreenTableRecords) {
  fixture::ScreenRec window;
  window.kind = 1;
  window.width = 200;
  window.height = 100;
  window.placement = 1;
  window.spare = 7;
  window.x = 300;
  window.y = 0x1234;
  window.title_bar = 1;
  window.close_box = 1;
  window.title = "报警窗口 alarms";
  fixture::PageImage pages;
  pages.count = 3;
  Bytes sheets = fixture::sheet_para({fixture::ScreenRec{}, window});
  // A record is 69 bytes, so 138 bytes hold two of the three the page image announces.
  sheets.resize(69 * 2);  // a table that ends after the second record
  project.set("WriteControlPara.dat", pages.bytes());
  project.set("sheetPara.dat", sheets);
  load(project);
  page_count_load();
  // A stale width that the load must clear although the file has no record for it.
  screen_table[2].width = 999;
  const std::string log = log_of([] { screen_table_load(); });
  EXPECT_NE(log.find("2 of 3 screen records"), std::string::npos) << log;
  EXPECT_EQ(screen_table[0].width, 480);
  EXPECT_EQ(screen_table[0].height, 320);
  const ScreenRecord& r = screen_table[1];
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.height, 100);
  EXPECT_EQ(r.placement, 1);
  EXPECT_EQ(r.spare, 7);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 0x1234);
  EXPECT_EQ(r.title_bar, 1);
  EXPECT_EQ(r.close_box, 1);
  EXPECT_EQ(std::string(r.title), "报警窗口 alarms");
  EXPECT_EQ(screen_table[2].width, 0) << "a record beyond the file stays empty";
}

TEST_F(ScreenFiles, FontImage) {
  const Bytes font = fixture::small_font();
  load(project);
  EXPECT_EQ(font_present(), 1);
  font_load();
  EXPECT_EQ(std::memcmp(gbk_font, font.data(), font.size()), 0);

  // The marker has to outlive two loads, one without a font file and one with a font a byte longer
  // than the buffer. That font is filled with 1, so a copied first byte would show.
  gbk_font[0] = 0x11;
  fixture::ProjectArchive no_font;
  no_font.remove("ziku.xbin");
  no_font.set("sheetPara.dat", Bytes(10, 0));
  ASSERT_GT(flash.load(no_font), 0);
  EXPECT_EQ(font_present(), 0);
  font_load();
  EXPECT_EQ(gbk_font[0], 0x11) << "a missing font leaves the image";

  fixture::ProjectArchive too_large;
  too_large.set("ziku.xbin", Bytes(gbk_font_size + 1, 1));
  ASSERT_GT(flash.load(too_large), 0);
  const std::string log = log_of([] { font_load(); });
  EXPECT_EQ(gbk_font[0], 0x11) << "a font longer than its buffer is refused";
  EXPECT_NE(log.find("ziku.xbin"), std::string::npos) << log;
}

}  // namespace
