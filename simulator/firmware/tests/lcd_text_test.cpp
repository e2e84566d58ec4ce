// Text: glyph placement and scaling, GBK addressing in the generated font image, string
// limits and terminators, clipping and moving texts.
#include "simulator/firmware/lcd_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "simulator/firmware/font_ascii.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/tests/lcd_support.h"

namespace {

const uint32_t white = 0xFFFFFF;
const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// The points a single-byte glyph lights at (x, y) with factors wm, hm.
std::set<lcd_point> glyph_points(int glyph, int x, int y, int wm, int hm) {
  std::set<lcd_point> out;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c)
      if (ascii_font_8x16[glyph][r] & (0x80 >> c))
        for (int j = 0; j < hm; ++j)
          for (int m = 0; m < wm; ++m) out.insert({x + wm * c + m, y + hm * r + j});
  return out;
}

bool load_font_image() {
  std::string path = std::string(KV_PROGRAM_DIR) + "/dat/ziku.xbin";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  size_t n = std::fread(gbk_font, 1, gbk_font_size, f);
  std::fclose(f);
  return n == 190u * 126u * 32u;
}

class LcdTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lcd_reset();
    std::memset(gbk_font, 0, sizeof gbk_font);
  }
  void TearDown() override {
    lcd_reset();
    lcd_set_part_lookup(nullptr);
  }
};

TEST_F(LcdTextTest, SingleByteGlyphNumbers) {
  struct {
    uint8_t ch;
    int back, front;
  } cases[] = {{'a', 0, 0},  {'z', 25, 25}, {'A', 26, 26}, {'[', 52, 52}, {'!', 53, 53}, {'?', 59, 59},
               {'<', 60, 60}, {' ', 65, 65}, {'/', 66, 66}, {'{', 67, 67}, {'}', 68, 68}, {'#', 69, 69},
               {'$', 74, 74}, {'0', 75, 75}, {'9', 84, 84}, {'+', 85, -1}, {'|', 27, 27}, {'\'', -1, -1},
               {'=', -1, -1}, {'\\', -1, -1}, {']', -1, -1}, {'~', -1, -1}, {0x7F, -1, -1}, {0xB0, -1, -1}};
  for (auto c : cases) {
    EXPECT_EQ(font_ascii_glyph(c.ch, false), c.back) << c.ch;
    EXPECT_EQ(font_ascii_glyph(c.ch, true), c.front) << c.ch;
  }
}

TEST_F(LcdTextTest, StringsPlaceAndScaleGlyphs) {
  struct {
    const char* name;
    void (*draw)();
    std::set<lcd_point> expected;
  } cases[] = {
      {"AB side by side", [] { lcd_draw_text(10, 20, 1, 1, white, bytes("AB"), 0); },
       [] { auto s = glyph_points(26, 10, 20, 1, 1); auto b = glyph_points(27, 18, 20, 1, 1); s.insert(b.begin(), b.end()); return s; }()},
      {"scaled 2 x 3", [] { lcd_draw_ascii_char(40, 30, 2, 3, white, 'g', 0); }, glyph_points(6, 40, 30, 2, 3)},
      {"vertical bar draws B", [] { lcd_draw_text(10, 20, 1, 1, white, bytes("|"), 0); }, glyph_points(27, 10, 20, 1, 1)},
      {"0x1A ends a plain string", [] { lcd_draw_text(10, 20, 1, 1, white, bytes("A\x1A" "B"), 0); },
       glyph_points(26, 10, 20, 1, 1)},
      {"clipped drops the last character", [] { lcd_draw_text_clipped(10, 0, 20, 400, 0, 1, 1, white, bytes("AB"), 0, 0); },
       glyph_points(26, 10, 20, 1, 1)},
      {"clipped: 0x1A is a byte without glyph",
       [] { lcd_draw_text_clipped(10, 0, 20, 400, 0, 1, 1, white, bytes("\x1A" "A "), 0, 0); },
       glyph_points(26, 20, 20, 1, 1)},
      {"clipped: outside the range not drawn",
       [] { lcd_draw_text_clipped(10, 15, 20, 30, 0, 1, 1, white, bytes("AAAAA "), 0, 0); },
       [] { auto s = glyph_points(26, 20, 20, 1, 1); auto b = glyph_points(26, 30, 20, 1, 1); s.insert(b.begin(), b.end()); return s; }()},
      {"zero factors draw nothing", [] { lcd_draw_text(10, 20, 0, 1, white, bytes("AB"), 0); }, {}},
      {"lead 0x81 trail 0x7F is two bytes without glyphs",
       [] { lcd_draw_text(10, 20, 1, 1, white, bytes("\x81\x7F"), 0); }, {}},
      {"negative and off-screen positions are clipped",
       [] { lcd_draw_text(-4, 310, 1, 1, white, bytes("A"), 0); lcd_draw_text(2000000000, 0, 1000, 1000, white, bytes("AAA"), 0); },
       [] {
         // x 0 shares its cell with x 1 and y 319 with y 318.
         std::set<lcd_point> s;
         for (auto p : glyph_points(26, -4, 310, 1, 1)) {
           if (p.first >= 0 && p.second <= 319) s.insert({std::max(p.first, 1), std::min(p.second, 318)});
         }
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    c.draw();
    EXPECT_EQ(lcd_lit_points(), c.expected);
  }
}

TEST_F(LcdTextTest, PlainStringStopsAt200CharactersFrontDoesNot) {
  std::string s(250, 'a');
  // Character k starts at x = 8 k - 1520: 190..199 land at 0..79, 200..249 beyond.
  lcd_draw_text(-1520, 100, 1, 1, white, bytes(s.c_str()), 0);
  lcd_draw_text_front(-1520, 100, 1, 1, white, bytes(s.c_str()), 0);
  // The back buffer holds exactly characters 190 to 199.
  std::set<lcd_point> expected;
  for (int k = 190; k < 200; ++k)
    for (auto p : glyph_points(0, 8 * k - 1520, 100, 1, 1))
      if (p.first >= 1) expected.insert(p);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(lcd_lit_points(), expected);
  // The front buffer goes on to the last character, at x 8 x 249 - 1520 = 472.
  int glyph_right = 0;
  for (auto p : glyph_points(0, 0, 0, 1, 1)) glyph_right = std::max(glyph_right, p.first);
  int front_max = 0;
  for (int col = 0; col < lcd_columns - 1; ++col)
    for (int row = 0; row < lcd_rows; ++row)
      if (lcd_front_buffer[col * lcd_rows + row]) front_max = std::max(front_max, col + 1);
  EXPECT_EQ(front_max, 472 + glyph_right);
}

TEST_F(LcdTextTest, GbkGlyphsComeFromTheGeneratedImage) {
  ASSERT_TRUE(load_font_image()) << "the build writes dat/ziku.xbin into the program folder";
  EXPECT_EQ(gbk_glyph_number(0xB0, 0xA1), 9026u);
  EXPECT_EQ(gbk_glyph_number(0x81, 0x40), 0u);
  EXPECT_EQ(gbk_glyph_number(0xFE, 0xFE), 126u * 190u - 1u);
  const uint8_t* glyph = gbk_font + 288832;
  int set_bits = 0;
  std::set<lcd_point> expected;
  for (int r = 0; r < 16; ++r)
    for (int k = 0; k < 2; ++k)
      for (int u = 0; u < 8; ++u)
        if (glyph[2 * r + k] & (0x80 >> u)) {
          ++set_bits;
          expected.insert({50 + 8 * k + u, 40 + r});
        }
  EXPECT_GT(set_bits, 30);  // a real CJK glyph, not a blank
  lcd_draw_text(50, 40, 1, 1, white, bytes("\xB0\xA1"), 0);
  EXPECT_EQ(lcd_lit_points(), expected);

  struct {
    const char* name;
    const char* text;
    bool draws;
  } pairs[] = {{"lead 0x80 is no pair", "\x80\xA1", false}, {"lead 0xFF is no pair", "\xFF\xA1", false},
               {"trail 0xFF is no pair", "\xB0\xFF", false}, {"trail 0x3F is no pair: a lead without glyph, then '?'", "\xB0\x3F", true},
               {"lone lead at the end", "\xB0", false}};
  for (auto p : pairs) {
    SCOPED_TRACE(p.name);
    lcd_reset();
    lcd_draw_text(50, 40, 1, 1, white, bytes(p.text), 0);
    lcd_draw_gbk_char(100, 40, 1, 1, white, uint8_t(p.text[0]), uint8_t(p.text[1]), 0);
    EXPECT_EQ(lcd_lit_points().empty(), !p.draws);
  }
}

uint8_t scroll_index = 0;
bool one_part(int32_t part, lcd_part_info* out) {
  if (part != 3) return false;
  *out = {};
  out->x = 100;
  out->width = 64;
  out->scroll_index = &scroll_index;
  return true;
}

TEST_F(LcdTextTest, MovingTexts) {
  lcd_set_part_lookup(one_part);
  const char* text = "ABCDEFGHIJKL";
  MovingTextState state{0, white, bytes(text), 12};
  // Stepping left: the index moves one character per frame and wraps after the end.
  scroll_index = 0;
  text_scroll_left(100, 10, 1, 1, 3, &state);
  auto first = lcd_lit_points();
  EXPECT_EQ(scroll_index, 1);
  EXPECT_FALSE(first.empty());
  for (auto p : first) EXPECT_LE(p.first, 100 + 64);
  scroll_index = 12;
  lcd_reset();
  text_scroll_left(100, 10, 1, 1, 3, &state);
  EXPECT_TRUE(lcd_lit_points().empty());
  EXPECT_EQ(scroll_index, 13);
  text_scroll_left(100, 10, 1, 1, 3, &state);
  EXPECT_EQ(scroll_index, 0);
  // By pixel, direction 0: at most width / 8 characters, no gap.
  lcd_reset();
  text_scroll_by_pixel(100, 10, 1, 1, 3, &state);
  std::set<lcd_point> expected;
  for (int k = 0; k < 8; ++k) {
    auto g = glyph_points(26 + k, 100 + 8 * k, 10, 1, 1);
    expected.insert(g.begin(), g.end());
  }
  EXPECT_EQ(lcd_lit_points(), expected);
  // By pixel, direction 1: a character reaching the right edge wraps one part width back
  // and is drawn only strictly inside the part.
  lcd_reset();
  state.direction = 1;
  text_scroll_by_pixel(150, 10, 1, 1, 3, &state);
  expected = glyph_points(26, 150, 10, 1, 1);  // 'A'; 'B' wraps to x 94, left of the part
  for (int k = 2; k < 8; ++k) {
    auto g = glyph_points(26 + k, 102 + 8 * (k - 2), 10, 1, 1);
    expected.insert(g.begin(), g.end());
  }
  EXPECT_EQ(lcd_lit_points(), expected);
  state.direction = 0;
  // Stepping right starts half a part width of characters (64 / 8 / 2 = 4) before the end
  // and walks back one character per frame, each frame drawn from x + 1 with 2 pixels
  // between characters up to the limit 100 + 64 - 6 = 158; after the first character it
  // wraps to the last one.
  auto step_frame = [](std::initializer_list<int> characters) {
    std::set<lcd_point> out;
    int x = 101;
    for (int c : characters) {
      auto g = glyph_points(26 + c, x, 10, 1, 1);
      out.insert(g.begin(), g.end());
      x += 10;
    }
    return out;
  };
  const std::set<lcd_point> frames[] = {
      step_frame({8, 9, 10, 11}),           // I J K L
      step_frame({7, 8, 9, 10, 11}),        // H .. L
      step_frame({6, 7, 8, 9, 10, 11}),     // G .. L, L at 151
      step_frame({5, 6, 7, 8, 9, 10}),      // F .. K: L at 161 is past the limit
  };
  text_scroll_right_reset();
  for (const auto& frame : frames) {
    lcd_reset();
    text_scroll_right(100, 10, 1, 1, 3, &state);
    EXPECT_EQ(lcd_lit_points(), frame);
  }
  for (int k = 0; k < 5; ++k) text_scroll_right(100, 10, 1, 1, 3, &state);  // E, D, C, B, A
  lcd_reset();
  text_scroll_right(100, 10, 1, 1, 3, &state);
  EXPECT_EQ(lcd_lit_points(), step_frame({11})) << "after A the last character";
  // No part, no state: nothing.
  lcd_reset();
  text_scroll_left(100, 10, 1, 1, 7, &state);
  text_scroll_by_pixel(100, 10, 1, 1, 3, nullptr);
  text_scroll_right(100, 10, 1, 1, 3, nullptr);
  EXPECT_TRUE(lcd_lit_points().empty());
}

}  // namespace
