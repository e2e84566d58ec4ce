// Page pictures and backgrounds: the picture file into the stores, a window's frame,
// title bar, close box and touch areas, the page loader's frame, and picture files and
// screen tables that are damaged.
#include "simulator/firmware/screen_draw.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/project_files.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/fixture/rle_pictures.h"
#include "simulator/firmware/tests/fixture/screen_project.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

using fixture::Bytes;

// Drives the page drawing code from a small project and looks at the part table, the picture
// stores, the window rectangles and the host display. The fixture holds the project as editable
// lists; a test changes them, calls load_project() to pack them into files and load them, and then
// open_base() and open_window() to bring up pages, the base first because the window's parts are
// placed behind its own. Other tests skip the page loader: they call screen_picture_load(),
// part_picture_split() or screen_draw_background() directly on table entries they have set
// themselves. Two tests compare whole frames with stored pictures.
const uint16_t teal = 0x0410, orange = 0xFC00, grey = 0x8410;

// A picture with detail: bands of colour that change every few pixels.
Bytes striped(uint32_t width, uint32_t height, uint16_t base) {
  std::vector<uint16_t> px(size_t(width) * height);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t(base + ((i % width) / 7) * 33 + (i / width) / 5);
  return rle_encode(px, width, height);
}

class ScreenDraw : public fixture::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    runtime_tables_reset();
    ASSERT_EQ(host_display_alloc(lcd_columns, lcd_rows), 1);
    screens = {fixture::ScreenRec{}, fixture::ScreenRec{}};
    fixture::ScreenRec window;
    window.kind = 1;
    window.width = 200;
    window.height = 100;
    window.title_bar = 1;
    window.close_box = 1;
    window.title = "Pump";
    screens.push_back(window);
    fixture::put_part(pages, 0, 0, fixture::part_record(14, 20, 30, 40, 40));
    fixture::put_part(pages, 0, 1, fixture::part_record(14, 50, 40, 40, 40));
    pages.set_part_count(0, 2);
    pages.page(1);
    fixture::put_part(pages, 2, 0, fixture::part_record(14, 10, 10, 30, 20));
    pages.set_part_count(2, 1);
    // Entry 0 of a page is its background and entry n + 1 belongs to part n. A strip of 40 x 160
    // is four pictures of its 40 x 40 part stacked, and the window's 30 x 80 is four of 30 x 20.
    pictures[0] = {striped(480, 320, teal), rle_solid(40, 160, orange), rle_solid(40, 160, grey)};
    pictures[2] = {striped(200, 100, orange), rle_solid(30, 80, teal)};
  }
  void TearDown() override {
    host_display_free();
    runtime_tables_reset();
  }
  // Packs the files and runs the project load.
  void load_project() {
    // The files are built from the lists as they stand now, so later changes to screens, pages or
    // pictures need another call.
    project.set("sheetPara.dat", fixture::sheet_para(screens));
    project.set("WriteControlPara.dat", pages.bytes());
    for (const auto& [n, p] : pictures) project.set(fixture::page_pictures_name(n), fixture::page_pictures(p));
    load(project);
    project_files_load();
  }
  void open_base(int32_t n) {
    current_screen = uint8_t(n);
    window_open = 0;
    screen_page_load(n, 0);
  }
  void open_window(int32_t n) {
    window_open = 1;
    current_window = uint8_t(n);
    // The page load cuts this sum to the table's size: 80 + 50 gives 130 here and 100 after the
    // load. It fits a byte because each page's count is at most 100 once loaded.
    part_count = uint8_t(page_part_count[current_screen] + page_part_count[n]);
    screen_page_load(n, 1);
  }

  std::vector<fixture::ScreenRec> screens;
  fixture::PageImage pages;
  std::map<int, std::vector<Bytes>> pictures;
};

TEST_F(ScreenDraw, TheFirstScreenAndAWindowOverIt) {
  load_project();
  open_base(0);
  EXPECT_EQ(part_count, 2);
  EXPECT_EQ(part_table[1].x, 50);
  EXPECT_EQ(part_table[1].kind, 14);
  // The part pictures are packed in the base screen's store.
  EXPECT_EQ(part_table[0].picture_offset, 0u);
  EXPECT_EQ(part_table[0].picture_size, 40u * 160u * 2u);
  EXPECT_EQ(part_table[1].picture_offset, 40u * 160u * 2u);
  // Sizes and offsets count bytes but the store is indexed by 16-bit cells, so byte offset 12800
  // is cell 6400, the first pixel of the second part.
  EXPECT_EQ(screen_part_pictures[40 * 160], grey);
  EXPECT_EQ(sys_requests[sys_request_refresh_screen], 1);
  EXPECT_EQ(lcd_back_dirty, 0) << "the loader showed its frame";
  std::string kept;
  EXPECT_EQ(golden_differences("screen_first.png", host_picture(), {}, &kept), 0u) << kept;

  open_window(2);
  EXPECT_EQ(part_count, 3);
  // The centred 200 x 100 window starts at (480 - 200) / 2 = 140 and (320 - 100) / 2 = 110; part
  // positions count from there, below the title bar.
  EXPECT_EQ(part_table[2].x, 140 + 10) << "window parts move with the window origin";
  EXPECT_EQ(part_table[2].y, 110 + 10);
  EXPECT_EQ(part_table[0].x, 20) << "the base screen's parts stay";
  EXPECT_EQ(window_part_pictures[0], teal);
  EXPECT_EQ(window_rect.x, 140);
  EXPECT_EQ(window_rect.y, 84);
  EXPECT_EQ(window_rect.width, 200);
  EXPECT_EQ(window_rect.height, 126);
  EXPECT_EQ(close_box_rect.x, 340 - 27);
  EXPECT_EQ(close_box_rect.y, 110 - 26);
  EXPECT_EQ(sys_requests[sys_request_refresh_window], 1);
  EXPECT_EQ(sys_requests[sys_request_refresh_screen], 0);
  EXPECT_EQ(golden_differences("screen_window.png", host_picture(), {}, &kept), 0u) << kept;
}

TEST_F(ScreenDraw, AWindowOverAFullBaseScreenStopsAtTheTable) {
  for (size_t i = 0; i < 80; ++i) fixture::put_part(pages, 0, i, fixture::part_record(14, uint16_t(i), 0, 4, 4));
  pages.set_part_count(0, 80);
  // Kind 15 against 14 shows which page an entry came from, and x equal to the index shows which
  // part: slot 99 holds window part 19 at 140 + 19.
  for (size_t i = 0; i < 50; ++i) fixture::put_part(pages, 2, i, fixture::part_record(15, uint16_t(i), 0, 4, 4));
  pages.set_part_count(2, 50);
  load_project();
  open_base(0);
  open_window(2);
  EXPECT_EQ(part_count, 100) << "80 base parts and the first 20 of the window";
  EXPECT_EQ(part_table[79].kind, 14);
  EXPECT_EQ(part_table[80].kind, 15);
  EXPECT_EQ(part_table[99].x, 140 + 19);
  EXPECT_EQ(part_table[0].x, 0) << "the base screen's entries are kept";
}

TEST_F(ScreenDraw, WindowFramesAndTouchAreas) {
  struct Case {
    const char* name;
    uint16_t width, height;
    uint8_t placement, title_bar, close_box;
    uint16_t x, y;
    WindowRect rect;
  };
  // Either a title bar or a close box adds 26 rows above the picture, so the one placed at y 40
  // starts at 14 and is 76 high. A width over 480 gives x 0 and width 480. A position past the
  // display is limited to 480, 320 in the rectangle.
  const Case cases[] = {
      {"centred with a title bar", 200, 100, 0, 1, 0, 0, 0, {140, 84, 200, 126}},
      {"a close box raises the area as a title bar does", 200, 100, 0, 0, 1, 0, 0, {140, 84, 200, 126}},
      {"neither: the picture only", 200, 100, 0, 0, 0, 0, 0, {140, 110, 200, 100}},
      {"placed at x, y", 100, 50, 1, 1, 1, 30, 40, {30, 14, 100, 76}},
      {"wider than the display: drawn from x 0", 600, 100, 0, 0, 0, 0, 0, {0, 110, 480, 100}},
      {"placed beyond the display: drawn at 0", 100, 50, 1, 0, 0, 900, 900, {480, 320, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_tables_reset();
    screen_table[3] = ScreenRecord{};
    ScreenRecord& r = screen_table[3];
    r.kind = 1;
    r.width = c.width;
    r.height = c.height;
    r.placement = c.placement;
    r.title_bar = c.title_bar;
    r.close_box = c.close_box;
    r.x = c.x;
    r.y = c.y;
    screen_draw_background(3);
    EXPECT_EQ(window_rect.x, c.rect.x);
    EXPECT_EQ(window_rect.y, c.rect.y);
    EXPECT_EQ(window_rect.width, c.rect.width);
    EXPECT_EQ(window_rect.height, c.rect.height);
  }
}

TEST_F(ScreenDraw, DamagedPictureFilesAndTablesAreCut) {
  load_project();
  const Bytes good = fixture::page_pictures(pictures[0]);
  struct Case {
    const char* name;
    std::function<Bytes()> file;
    int32_t handled;
    uint32_t part0_size;
  };
  // The count sits at byte 4 and eight-byte entries of offset and size follow from byte 8, so
  // bytes 16 and 20 belong to entry 1, the picture of part 0. The returned lambda copies the good
  // file and the change, because it runs after this call has returned.
  auto with_directory = [&](uint32_t count, std::function<void(Bytes&)> change) {
    return [=] {
      Bytes b = good;
      kv::WriteBe32(&b[4], count);
      change(b);
      return b;
    };
  };
  // The handled count covers the background and also entries whose picture is refused: a bad
  // offset still gives 3, with size 0 for its part. A table of 300 entries gives 101, the
  // background and 100 parts. With a size of 0xFFFFFFF0 the part must still decode in full,
  // although a 32-bit sum of offset and size would wrap to below the offset.
  const Case cases[] = {
      {"whole file", [&] { return good; }, 3, 40u * 160u * 2u},
      {"missing file", [] { return Bytes{}; }, 0, 0},
      {"shorter than its count", [&] { return Bytes(good.begin(), good.begin() + 6); }, 0, 0},
      {"truncated in the pictures: the last stream is cut",
       [&] { return Bytes(good.begin(), good.end() - 8); }, 3, 40u * 160u * 2u},
      {"offset past the file", with_directory(3, [](Bytes& b) { kv::WriteBe32(&b[16], 0x7FFFFFF0); }), 3, 0},
      {"size past the file", with_directory(3, [](Bytes& b) { kv::WriteBe32(&b[20], 0xFFFFFFF0); }), 3,
       40u * 160u * 2u},
      {"300 entries: up to the last part of the table", with_directory(300, [](Bytes&) {}), 101, 40u * 160u * 2u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.file();
    if (file.empty()) {
      project.remove(fixture::page_pictures_name(0));
    } else {
      project.set(fixture::page_pictures_name(0), file);
    }
    load(project);
    part_table[0] = PartEntry{};
    part_table[0].kind = 14;
    EXPECT_EQ(screen_picture_load(0, 0), c.handled);
    EXPECT_EQ(part_table[0].picture_size, c.part0_size);
  }
}

TEST_F(ScreenDraw, PicturesThatDoNotFitTheirStoreAreLeftOut) {
  load_project();
  // Two pictures whose decoded size passes the part store: the first fits, the second
  // (a full store's worth) does not and gets size 0; the one after still loads.
  std::vector<Bytes> many = {rle_solid(480, 320, teal), rle_solid(480, 1000, orange), rle_solid(480, 5000, grey),
                             rle_solid(8, 8, teal)};
  project.set(fixture::page_pictures_name(0), fixture::page_pictures(many));
  load(project);
  for (int i = 0; i < 3; ++i) part_table[i] = PartEntry{};
  // All four entries count as handled, the refused one too. It takes no room: the last picture
  // starts at byte 960000, right behind the 480 x 1000 one.
  EXPECT_EQ(screen_picture_load(0, 0), 4);
  EXPECT_EQ(part_table[0].picture_size, 480u * 1000u * 2u);
  EXPECT_EQ(part_table[1].picture_size, 0u) << "5000 rows do not fit behind the first picture";
  EXPECT_EQ(part_table[2].picture_size, 8u * 8u * 2u);
  EXPECT_EQ(part_table[2].picture_offset, 480u * 1000u * 2u);
}

TEST_F(ScreenDraw, MessageDataFollowsItsFramePicture) {
  load_project();
  // Kind 7: a 32-bit stream length, the stream, then the message data.
  Bytes entry(4, 0);
  const Bytes stream = rle_solid(10, 5, teal);
  kv::WriteBe32(&entry[0], uint32_t(stream.size()));
  entry.insert(entry.end(), stream.begin(), stream.end());
  // More data than is kept: the frame of 10 x 5 pixels takes 100 bytes, the messages get 100 more,
  // and the next part starts at byte 200.
  for (int i = 0; i < 296; ++i) entry.push_back(uint8_t(i));
  project.set(fixture::page_pictures_name(0), fixture::page_pictures({rle_solid(8, 8, 0), entry, rle_solid(4, 4, grey)}));
  load(project);
  part_table[0] = PartEntry{};
  // Must be set before the load, which reads the entry as length, stream and data for this kind of
  // part.
  part_table[0].kind = part_kind_message_display;
  part_table[1] = PartEntry{};
  EXPECT_EQ(screen_picture_load(0, 0), 3);
  EXPECT_EQ(part_table[0].picture_size, 2u * 100u) << "the frame picture and as much again for the messages";
  const uint8_t* data = reinterpret_cast<const uint8_t*>(screen_part_pictures) + 100;
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[99], 99);
  EXPECT_EQ(part_table[1].picture_offset, 200u);
}

TEST_F(ScreenDraw, GraphPicturesKeepTheirPlotBlockPacked) {
  // A 4 x 3 trend part with a 2 x 2 plot area: its second image's bottom-left 2 x 2 block
  // moves to the start of the second image.
  part_table[0] = PartEntry{};
  part_table[0].kind = part_kind_trend_graph;
  part_table[0].width = 4;
  part_table[0].height = 3;
  part_table[0].cfg_int[68] = 2;
  part_table[0].cfg_int[69] = 2;
  uint16_t* second = screen_part_pictures + 12;
  for (int i = 0; i < 12; ++i) second[i] = uint16_t(100 + i);
  // The size covers both images, 4 x 3 cells of two bytes twice, 48 in all. In the second, rows 1
  // and 2 start at 104 and 108, so the block is 104, 105, 108, 109.
  EXPECT_EQ(part_picture_split(screen_part_pictures, 0, 0), 4u * 3u * 4u);
  const uint16_t packed[4] = {104, 105, 108, 109};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(second[i], packed[i]) << i;
  EXPECT_EQ(part_picture_split(screen_part_pictures, part_picture_store_cells - 10, 0), 0u) << "past the store";
}

TEST_F(ScreenDraw, ScreenTablesAndCountsOutOfRange) {
  struct Case {
    const char* name;
    int count;           // byte 0 of the page image
    size_t sheet_records;
    uint8_t screens;     // screen_count after the load
  };
  const Case cases[] = {
      {"no screens (0)", 0, 3, 0},
      {"none (255)", 255, 3, 0},
      {"120 counts as 100", 120, 3, 100},
      {"short sheet table", 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the test, not for each case, so the tables of the last case are cleared
    // here.
    fixture::reset_project_tables();
    runtime_tables_reset();
    pages.count = c.count;
    std::vector<fixture::ScreenRec> sheet(screens.begin(), screens.begin() + long(c.sheet_records));
    // The shortened list is swapped in for the load and the full one swapped back after it, since
    // the next case cuts its own from the member.
    screens.swap(sheet);
    load_project();
    screens.swap(sheet);
    EXPECT_EQ(screen_count, c.screens);
    open_base(0);
    if (c.screens == 0) {
      EXPECT_EQ(part_count, 0) << "nothing to open";
    } else {
      EXPECT_EQ(part_count, 2);
    }
    // A window whose record is missing loads as a screen would, at the origin.
    if (c.screens >= 3) {
      open_window(2);
      EXPECT_LE(part_count, 3);
    }
  }
}

TEST_F(ScreenDraw, TheStartPictureAndTheNoProjectScreen) {
  load_project();
  start_picture_show(0);
  EXPECT_EQ(lcd_back_dirty, 0) << "straight into the front buffer";
  lcd_flush_to_host();
  std::string kept;
  EXPECT_EQ(golden_differences("screen_start_picture.png", host_picture(), {}, &kept), 0u) << kept;
  no_project_screen();
  lcd_flush_to_host();
  // The version block carries the build's date and time: left out of the comparison.
  const image_area version_block = {0, 0, 480, 80};
  EXPECT_EQ(golden_differences("screen_no_project.png", host_picture(), version_block, &kept), 0u) << kept;
  const rgb_image shown = host_picture();
  int white = 0;
  // Index 1 of a pixel is green; full green in RGB565 is 63, and 63 * 4 = 0xFC. The first 480 * 80
  // pixels are the block left out above.
  for (int i = 0; i < 480 * 80; ++i) white += shown.rgb[size_t(i) * 3 + 1] == 0xFC;
  EXPECT_GT(white, 100) << "the version block is drawn";
}

}  // namespace
