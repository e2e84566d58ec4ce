// The pixel layer: cell mapping by orientation and owner, direct mode, colour conversions,
// presenting and the hand-over to the host display.
#include "simulator/firmware/lcd.h"

#include <gtest/gtest.h>

#include "simulator/firmware/host_display.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes points through the pixel layer and inspects the raw back and front buffers, where a
// cell's index is column * lcd_rows + row. Orientation, owner and direct mode together decide
// which cell and which buffer a point reaches. The modes are globals, so a case first resets the
// display, then sets them, then draws. The row and block writers are held to the result of the
// single-pixel writers, and the last test follows a picture from the back buffer through the front
// buffer to the host's image.
class LcdTest : public ::testing::Test {
 protected:
  void SetUp() override { lcd_reset(); }
  void TearDown() override { lcd_reset(); }
};

// One point and the cell it must land in, used for both buffers, whose portrait mappings differ.
struct CellCase {
  const char* name;
  uint8_t portrait;
  int32_t owner;
  uint32_t x, y;
  int column, row;  // -1: dropped
};

// In landscape the column is x - 1 and the row 318 - y, neither below 0: (10, 20) gives column 9,
// row 298. Turned, the same point gives column 318 - 20 = 298 and row 10 - 1 = 9.
TEST_F(LcdTest, BackBufferCellOfAPoint) {
  const CellCase cases[] = {
      {"landscape origin shares column 0", 0, 0, 0, 5, 0, 313},
      {"landscape x 1 same cell as x 0", 0, 0, 1, 5, 0, 313},
      {"landscape y 318 row 0", 0, 0, 10, 318, 9, 0},
      {"landscape y 319 same row as 318", 0, 0, 10, 319, 9, 0},
      {"landscape last column", 0, 0, 479, 0, 478, 318},
      {"x 480 dropped", 0, 0, 480, 0, -1, -1},
      {"y 320 dropped", 0, 0, 0, 320, -1, -1},
      {"negative x dropped", 0, 0, uint32_t(-3), 10, -1, -1},
      {"portrait owner 250 turned", 1, 250, 10, 20, 298, 9},
      {"portrait owner 251 not turned", 1, 251, 10, 20, 9, 298},
      {"portrait turned x 320 dropped", 1, 0, 320, 20, -1, -1},
      {"portrait byte 2 is landscape", 2, 0, 10, 20, 9, 298},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    portrait_mode = c.portrait;
    // The colour only has to be non-zero, since the scan below takes 0 as not written.
    lcd_put_pixel(c.x, c.y, 0x1234, c.owner);
    int found = -1;
    // The whole buffer is scanned, not just the expected cell, so a second write elsewhere is
    // noticed too.
    for (int i = 0; i < lcd_cells; ++i) {
      if (lcd_back_buffer[i] != 0) {
        EXPECT_EQ(found, -1) << "two cells written";
        found = i;
      }
    }
    if (c.column < 0) {
      EXPECT_EQ(found, -1);
      // A dropped point must not mark the buffer as changed either.
      EXPECT_EQ(lcd_back_dirty, 0);
    } else {
      EXPECT_EQ(found, c.column * lcd_rows + c.row);
      EXPECT_EQ(lcd_back_dirty, 1);
    }
  }
}

// In portrait the front buffer counts rows from the other end than the back buffer: (10, 20)
// turned gives column 20 - 1 = 19 and row 9, and an overlay owner gets the two swapped.
TEST_F(LcdTest, FrontBufferCellsAndDirectMode) {
  const CellCase cases[] = {
      {"landscape", 0, 0, 10, 20, 9, 298},
      {"portrait turned, row not mirrored", 1, 100, 10, 20, 19, 9},
      {"portrait overlay", 1, 300, 10, 20, 9, 19},
      {"portrait turned x 320 dropped", 1, 100, 320, 20, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ways to the front buffer must agree: the front writer itself, and the ordinary writer
    // with direct mode on. Neither may touch the back buffer or its dirty flag.
    for (int direct = 0; direct < 2; ++direct) {
      lcd_reset();
      portrait_mode = c.portrait;
      if (direct) {
        lcd_direct_mode = 1;
        lcd_put_pixel(c.x, c.y, 0xFFFF, c.owner);
      } else {
        lcd_put_pixel_front(c.x, c.y, 0xFFFF, c.owner);
      }
      EXPECT_EQ(lcd_back_dirty, 0);
      for (int i = 0; i < lcd_cells; ++i) EXPECT_EQ(lcd_back_buffer[i], 0);
      if (c.column >= 0) {
        EXPECT_EQ(lcd_front_buffer[c.column * lcd_rows + c.row], 0xFFFF);
      }
    }
  }
}

// The row and block writers against the pixel writers they stand for: same cells, same
// values (where points share a cell the later one wins), same dirty flag.
TEST_F(LcdTest, RowAndBlockWritersMatchThePixelWriters) {
  struct Setting { const char* name; uint8_t portrait; int32_t owner; int32_t direct; };
  const Setting settings[] = {
      {"landscape", 0, 0, 0},           {"landscape direct", 0, 7, 1},    {"portrait turned", 1, 100, 0},
      {"portrait overlay", 1, 300, 0},  {"portrait turned direct", 1, 0, 1}, {"portrait overlay direct", 1, 500, 1},
  };
  struct Span { const char* name; int32_t x0, x1, y0, y1; };
  const Span spans[] = {
      {"inside", 10, 20, 30, 33},         {"from x 0 over the shared cell", 0, 5, 0, 2},
      {"bottom rows share a cell", 3, 3, 317, 319}, {"reversed ends", 40, 35, 100, 100},
      {"past both sides", -50, 600, 300, 330}, {"wholly left", -20, -1, 5, 6},
      {"whole plane", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, {"turned limit", 318, 322, 10, 10},
  };
  std::vector<uint16_t> cells(700);
  // Each cell has its own non-zero value, so a run shifted by a single pixel shows up.
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t(0x100 + i);
  std::vector<uint16_t> back(lcd_cells), front(lcd_cells);
  for (const Setting& st : settings) {
    for (const Span& sp : spans) {
      SCOPED_TRACE(std::string(st.name) + ", " + sp.name);
      // Held in 64 bits, because the whole plane span ends at INT32_MAX and the loops and sums
      // below would overflow in 32.
      const int64_t lo = std::min(sp.x0, sp.x1), hi = std::max(sp.x0, sp.x1);
      // Visits the span point by point, limited to two pixels beyond the display. That keeps the
      // whole plane span short and still offers points that must be dropped. Rows and columns
      // ascend, which settles who wins a shared cell: x 1 overwrites x 0.
      auto each_point = [&](auto put) {
        for (int64_t y = std::max<int64_t>(sp.y0, -2); y <= std::min<int64_t>(sp.y1, 322); ++y) {
          for (int64_t x = std::max<int64_t>(lo, -2); x <= std::min<int64_t>(hi, 482); ++x) put(x, y);
        }
      };
      // A row or block writer beside the pixel writer that serves as its reference. The table is
      // built inside the loops because its lambdas refer to the current setting and span.
      struct Writer {
        const char* name;
        std::function<void()> rows;
        std::function<void(int64_t, int64_t)> pixel;
      };
      // The x that belongs to the first source cell. For a span starting at -50 it is -2, so x 482
      // reads cell 484, well inside the 700.
      const int64_t row_start = std::max<int64_t>(lo, -2);
      const Writer writers[] = {
          {"fill block", [&] { lcd_fill_block(sp.x0, sp.x1, sp.y0, sp.y1, 0xBEEF, st.owner); },
           [&](int64_t x, int64_t y) { lcd_put_pixel(uint32_t(x), uint32_t(y), 0xBEEF, st.owner); }},
          {"fill block front", [&] { lcd_fill_block_front(sp.x0, sp.x1, sp.y0, sp.y1, 0xBEEF, st.owner); },
           [&](int64_t x, int64_t y) { lcd_put_pixel_front(uint32_t(x), uint32_t(y), 0xBEEF, st.owner); }},
          {"put rows",
           [&] {
             for (int64_t y = std::max<int64_t>(sp.y0, -2); y <= std::min<int64_t>(sp.y1, 322); ++y) {
               // Both ends count, hence the + 1: from -2 to 482 makes 485 cells.
               lcd_put_row(int32_t(row_start), uint32_t(y), cells.data(), uint32_t(std::min<int64_t>(hi, 482) - row_start + 1),
                           st.owner);
             }
           },
           [&](int64_t x, int64_t y) { lcd_put_pixel(uint32_t(x), uint32_t(y), cells[size_t(x - row_start)], st.owner); }},
          {"put rows front",
           [&] {
             for (int64_t y = std::max<int64_t>(sp.y0, -2); y <= std::min<int64_t>(sp.y1, 322); ++y) {
               lcd_put_row_front(int32_t(row_start), uint32_t(y), cells.data(),
                                 uint32_t(std::min<int64_t>(hi, 482) - row_start + 1), st.owner);
             }
           },
           [&](int64_t x, int64_t y) {
             lcd_put_pixel_front(uint32_t(x), uint32_t(y), cells[size_t(x - row_start)], st.owner);
           }},
      };
      for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // The reference is drawn first and copied, because the second drawing goes into the same
        // global buffers.
        lcd_reset();
        portrait_mode = st.portrait;
        lcd_direct_mode = st.direct;
        each_point(w.pixel);
        back.assign(lcd_back_buffer, lcd_back_buffer + lcd_cells);
        front.assign(lcd_front_buffer, lcd_front_buffer + lcd_cells);
        // Saved before the reset, so that the comparison at the end sees the state the pixel
        // writer left.
        const uint8_t dirty = lcd_back_dirty;
        lcd_reset();
        // The modes are set again after the reset, so that both drawings run under the same
        // setting.
        portrait_mode = st.portrait;
        lcd_direct_mode = st.direct;
        w.rows();
        EXPECT_TRUE(std::equal(back.begin(), back.end(), lcd_back_buffer));
        EXPECT_TRUE(std::equal(front.begin(), front.end(), lcd_front_buffer));
        EXPECT_EQ(lcd_back_dirty, dirty);
      }
    }
  }
}

TEST_F(LcdTest, GetPixelReadsWhatPlotWrote) {
  lcd_plot(100, 50, 0xABCD);
  EXPECT_EQ(lcd_get_pixel(100, 50), 0xABCD);
  // Reading outside the display gives 0 and touches no cell.
  EXPECT_EQ(lcd_get_pixel(480, 50), 0);
  // Reads follow the orientation as well: x 400 is valid in landscape but too large once the point
  // is turned.
  portrait_mode = 1;
  EXPECT_EQ(lcd_get_pixel(400, 10), 0);  // a turned point beyond 319 is dropped
}

TEST(LcdColour, Conversions) {
  struct {
    uint32_t colour;
    uint16_t rgb565;
  } cases[] = {{0x0000FF, 0xF800}, {0xFF0000, 0x001F}, {0x00FF00, 0x07E0}, {0x030307, 0}, {0xFF123456, 0x51A2}};
  for (auto c : cases) EXPECT_EQ(colour_to_rgb565(c.colour), c.rgb565) << std::hex << c.colour;
  uint8_t r, g, b;
  rgb565_split(0xFFFF, &r, &g, &b);
  // The low bits stay 0 after splitting: 31 << 3 = 248 and 63 << 2 = 252, so full white does not
  // come back as 255. Packing restores the same 16-bit value.
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 252);
  EXPECT_EQ(b, 248);
  EXPECT_EQ(rgb565_pack(248, 252, 248), 0xFFFF);
  EXPECT_EQ(rgb_luminance(255, 255, 255), 255);
  EXPECT_EQ(rgb_luminance(0, 0, 0), 0);
  EXPECT_EQ(rgb_luminance(100, 0, 0), 29);
}

TEST_F(LcdTest, PresentDrawsTheEdgeLineCopiesAndFlushesUpright) {
  // The rest of the test reads the host's pixels through a pointer, so it must stop here if there
  // is no image.
  ASSERT_EQ(host_display_alloc(lcd_columns, lcd_rows), 1);
  for (int i = 0; i < lcd_cells; ++i) lcd_back_buffer[i] = 0xF800;
  lcd_plot(11, 0, 0x001F);  // top row of the panel, column 10
  lcd_present();
  // The line at x 479 lands in column 478 and is black.
  EXPECT_EQ(lcd_front_buffer[478 * lcd_rows + 5], 0);
  // The next column keeps its colour, so the edge line is one column wide.
  EXPECT_EQ(lcd_front_buffer[477 * lcd_rows + 5], 0xF800);
  // The counter may already hold frames from earlier, so only its increase is checked.
  uint32_t frames = host_display_frame_count();
  lcd_flush_to_host();
  EXPECT_EQ(host_display_frame_count(), frames + 1);
  // The panel stores column after column, the host image row after row, so the flush exchanges the
  // two: panel cell 10 * lcd_rows + 318 becomes pixel 318 * lcd_columns + 10. The pointer is used
  // only until the image is freed below.
  const uint32_t* px = host_display_pixels();
  // Buffer rows are bottom-up: panel row y = 0 is buffer row 318.
  EXPECT_EQ(px[318 * lcd_columns + 10], rgb565_to_rgb888(0x001F));
  EXPECT_EQ(px[0], rgb565_to_rgb888(0xF800));
  host_display_free();
}

}  // namespace
