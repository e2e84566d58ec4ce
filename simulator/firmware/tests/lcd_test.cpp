// The pixel layer: cell mapping by orientation and owner, direct mode, colour conversions,
// presenting and the hand-over to the host display.
#include "simulator/firmware/lcd.h"

#include <gtest/gtest.h>

#include "simulator/firmware/host_display.h"

namespace {

class LcdTest : public ::testing::Test {
 protected:
  void SetUp() override { lcd_reset(); }
  void TearDown() override { lcd_reset(); }
};

struct CellCase {
  const char* name;
  uint8_t portrait;
  int32_t owner;
  uint32_t x, y;
  int column, row;  // -1: dropped
};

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
    lcd_put_pixel(c.x, c.y, 0x1234, c.owner);
    int found = -1;
    for (int i = 0; i < lcd_cells; ++i) {
      if (lcd_back_buffer[i] != 0) {
        EXPECT_EQ(found, -1) << "two cells written";
        found = i;
      }
    }
    if (c.column < 0) {
      EXPECT_EQ(found, -1);
      EXPECT_EQ(lcd_back_dirty, 0);
    } else {
      EXPECT_EQ(found, c.column * lcd_rows + c.row);
      EXPECT_EQ(lcd_back_dirty, 1);
    }
  }
}

TEST_F(LcdTest, FrontBufferCellsAndDirectMode) {
  const CellCase cases[] = {
      {"landscape", 0, 0, 10, 20, 9, 298},
      {"portrait turned, row not mirrored", 1, 100, 10, 20, 19, 9},
      {"portrait overlay", 1, 300, 10, 20, 9, 19},
      {"portrait turned x 320 dropped", 1, 100, 320, 20, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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

TEST_F(LcdTest, GetPixelReadsWhatPlotWrote) {
  lcd_plot(100, 50, 0xABCD);
  EXPECT_EQ(lcd_get_pixel(100, 50), 0xABCD);
  EXPECT_EQ(lcd_get_pixel(480, 50), 0);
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
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 252);
  EXPECT_EQ(b, 248);
  EXPECT_EQ(rgb565_pack(248, 252, 248), 0xFFFF);
  EXPECT_EQ(rgb_luminance(255, 255, 255), 255);
  EXPECT_EQ(rgb_luminance(0, 0, 0), 0);
  EXPECT_EQ(rgb_luminance(100, 0, 0), 29);
}

TEST_F(LcdTest, PresentDrawsTheEdgeLineCopiesAndFlushesUpright) {
  ASSERT_EQ(host_display_alloc(lcd_columns, lcd_rows), 1);
  for (int i = 0; i < lcd_cells; ++i) lcd_back_buffer[i] = 0xF800;
  lcd_plot(11, 0, 0x001F);  // top row of the panel, column 10
  lcd_present();
  // The line at x 479 lands in column 478 and is black.
  EXPECT_EQ(lcd_front_buffer[478 * lcd_rows + 5], 0);
  EXPECT_EQ(lcd_front_buffer[477 * lcd_rows + 5], 0xF800);
  uint32_t frames = host_display_frame_count();
  lcd_flush_to_host();
  EXPECT_EQ(host_display_frame_count(), frames + 1);
  const uint32_t* px = host_display_pixels();
  // Buffer rows are bottom-up: panel row y = 0 is buffer row 318.
  EXPECT_EQ(px[318 * lcd_columns + 10], rgb565_to_rgb888(0x001F));
  EXPECT_EQ(px[0], rgb565_to_rgb888(0xF800));
  host_display_free();
}

}  // namespace
