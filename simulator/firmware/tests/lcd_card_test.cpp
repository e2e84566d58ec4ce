// The test card: one frame using every primitive, presented and handed to the host display
// as the panel would, written as PNG and compared pixel for pixel with the stored card.
// Set KV_UPDATE_GOLDEN=1 to write the stored card from the current rendering.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_poly.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/rle.h"
#include "simulator/firmware/tests/png_support.h"

namespace {

// A short read still passes; only a missing file or an empty read makes the card test stop before
// it draws.
bool load_font_image() {
  FILE* f = std::fopen((std::string(KV_PROGRAM_DIR) + "/dat/ziku.xbin").c_str(), "rb");
  if (f == nullptr) return false;
  size_t n = std::fread(gbk_font, 1, gbk_font_size, f);
  std::fclose(f);
  return n > 0;
}

const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

void draw_card() {
  // Colours are given with red in the low byte. The background goes down first because later
  // shapes draw over it.
  lcd_fill_rect(0, 0, 479, 319, 0x302010, 0);
  // A run-length picture: a 40 x 30 gradient, decoded and drawn row by row.
  std::vector<uint8_t> s = {0, 40, 0, 30, 0, 0, 0x09, 0x60, 0, 0, 0, 0};
  // Each row is two packets: a count of 20 with a 0 byte and 20 separate pixels, then a count of
  // 20 with 0x80 and one pixel to repeat. Pixels are stored low byte first, so 0x1F, 0xF8 is
  // 0xF81F. The header's 0x0960 is 2400, the decoded size in bytes: 40 x 30 x 2.
  for (int row = 0; row < 30; ++row) {
    s.push_back(20);
    s.push_back(0);
    for (int i = 0; i < 20; ++i) {
      uint16_t v = rgb565_pack(uint8_t(i * 12), uint8_t(row * 8), 128);
      s.push_back(uint8_t(v));
      s.push_back(uint8_t(v >> 8));
    }
    s.push_back(20);
    s.push_back(0x80);
    s.push_back(0x1F);
    s.push_back(0xF8);
  }
  uint16_t pic[40 * 30];
  uint32_t got = rle_picture_decode(s.data(), pic, uint32_t(s.size()));
  // The decoder's result counts bytes, hence the halving. Pixel 41 lands at (431, 281), the second
  // column of the second row.
  for (uint32_t i = 0; i < got / 2; ++i) lcd_put_pixel(430 + i % 40, 280 + i / 40, pic[i], 0);

  lcd_draw_shaded_frame(20, 20, 120, 60, 6, 6, 0xC0C0C0, 300);
  // The frame lies outside its rectangle, so this fill from 20 to 20 + 120 and 20 to 20 + 60 meets
  // its inner edge.
  lcd_fill_rect(20, 20, 140, 80, 0x804000, 300);
  lcd_draw_rect(25, 25, 135, 75, 0xFFFFFF, 300);
  for (int i = 0; i < 12; ++i) lcd_draw_line(160, 20, 160 + i * 10, 80, 0x00FFFF, 0);
  lcd_draw_circle(330, 50, 30, 0x00FF00, 0);
  lcd_fill_circle(410, 50, 25, 0xFF00FF, 0);
  // Each lcd_line_to starts where the last one ended, so the order of these calls closes the
  // triangle at (20, 100).
  lcd_move_to(20, 100);
  lcd_line_to(200, 130, 0, 3, 0xFFFF00, 0);
  lcd_line_to(20, 160, 1, 2, 0xFF8000, 0);
  lcd_line_to(20, 100, 0, 5, 0x0080FF, 0);
  // The edges cross one another, so the card also fixes how a self-intersecting polygon is filled.
  PolyVertex star[5] = {{300, 100}, {330, 170}, {260, 125}, {340, 125}, {270, 170}};
  lcd_fill_polygon(5, star, 0x40C0FF);
  for (int style = 0; style < 5; ++style) {
    lcd_draw_styled_line(380 + style * 18, 100, 390 + style * 18, 170, 0, style, 0xFFFFFF, 0);
  }
  lcd_draw_aa_line(20, 180, 220, 200, colour_to_rgb565(0xFFFFFF));
  lcd_draw_text(20, 210, 1, 1, 0xFFFFFF, bytes("Kestrun 0123 {}#%&*@$ \xB0\xA1\xC4\xE3\xBA\xC3"), 0);
  lcd_draw_text(20, 230, 2, 2, 0x00FFFF, bytes("Ab\xD6\xD0"), 0);
  lcd_draw_text_clipped(200, 210, 240, 120, 0, 1, 1, 0xFFFF00, bytes("clipped text here "), 0, 0);
  lcd_draw_big_text(470, 180, 0x00FF00, 0, 24, "12:34", 5, 0, 0, 1);
  // draw_number_value takes its value from this global, so it must be set before the call.
  number_value = -3.25;
  draw_number_value(470, 215, 0xFFFFFF, 0x800000, 2, 255, 32, 0, 0, 0, 1);
  lcd_draw_number_string(470, 255, 0xFF8080, 0, 1, "0A/F", 4, 255, 0, 0);
  lcd_present();
}

TEST(LcdCard, RendersThePixelExactTestCard) {
  ASSERT_TRUE(load_font_image());
  lcd_reset();
  ASSERT_EQ(host_display_alloc(lcd_columns, lcd_rows), 1);
  draw_card();
  lcd_flush_to_host();
  // The picture must be taken after the flush and before host_display_free.
  rgb_image actual = host_picture();
  host_display_free();
  lcd_reset();

  // The PNG holds exactly the frame.
  const std::string written =
      (std::filesystem::temp_directory_path() / ("lcd_card_" + std::to_string(::getpid()) + ".png")).string();
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's file.
  ASSERT_TRUE(write_png(written, actual));
  rgb_image back;
  ASSERT_TRUE(read_png(written, &back));
  std::filesystem::remove(written);
  EXPECT_EQ(back.rgb, actual.rgb);
  std::string kept;
  EXPECT_EQ(golden_differences("lcd_test_card.png", actual, {}, &kept), 0u) << "rendering kept in " << kept;
}

}  // namespace
