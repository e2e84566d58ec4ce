// Large numeric fonts and number display: glyph numbers and cells, padding, password and
// overflow stars, text position, font codes and the time helpers.
#include "simulator/firmware/lcd_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_part.h"
#include "simulator/firmware/tests/lcd_support.h"

namespace {

// lookup copies this record out whenever it is asked, so a test can change a field between two
// draws and the next lookup returns the new value.
lcd_part_info test_part;
bool lookup(int32_t part, lcd_part_info* out) {
  // Part 5 is the only one that exists here; drawing with another index finds no part.
  if (part != 5) return false;
  *out = test_part;
  return true;
}

class LcdNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lcd_reset();
    // Clears the fields that an earlier test set, such as password or second_style, before the
    // common values go in.
    test_part = {};
    test_part.x = 100;
    test_part.y = 50;
    test_part.width = 200;
    test_part.height = 40;
    test_part.font_code = 16;
    lcd_set_part_lookup(lookup);
  }
  void TearDown() override {
    // The lookup is global too, so it is removed lest later tests find part 5.
    lcd_set_part_lookup(nullptr);
    lcd_reset();
  }
};

TEST(BigFont, GlyphNumbers) {
  struct {
    uint8_t ch;
    int32_t code;
    int glyph;
  } cases[] = {{'0', 16, 0}, {'9', 16, 9}, {'.', 16, 10}, {'-', 16, 11}, {':', 16, 12}, {' ', 16, 13},
               {'A', 16, 14}, {'z', 16, 39}, {'#', 16, 41}, {'*', 16, 45}, {'!', 16, 46}, {'/', 16, 48},
               {';', 16, 53}, {'@', 16, 54}, {'\\', 16, 56}, {'`', 16, 64}, {'=', 16, 40}, {'/', 1, 20},
               {'/', 3, 20}, {'_', 16, 40}};
  // Letters share one set of glyphs for both cases: 'A' is 14 and 'z' is 14 + 25 = 39. The font
  // code matters for some characters: '/' is 48 in code 16 but 20 in codes 1 and 3.
  for (auto c : cases) EXPECT_EQ(big_font_glyph(c.ch, c.code), c.glyph) << c.ch << " code " << c.code;
}

TEST_F(LcdNumberTest, GlyphCells) {
  struct {
    const char* name;
    int32_t code;
    int x0, y0, x1, y1;  // the cell an opaque glyph fills
  } cases[] = {
      {"4 x 8", 8, 20, 20, 23, 27},       {"6 x 12", 12, 20, 20, 25, 31},   {"8 x 16", 16, 20, 20, 27, 35},
      {"code 0 is 8 x 16", 0, 20, 20, 27, 35}, {"12 x 24", 24, 20, 20, 31, 43}, {"28 x 56", 56, 20, 20, 47, 75},
      {"second style one row lower", 1, 20, 21, 35, 52}, {"32 x 64 second style", 2, 20, 21, 51, 84},
      {"code 3 scaled", 3, 20, 21, 83, 148}, {"code 64 scaled by 4", 64, 20, 21, 51, 84},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    // Opaque drawing paints the background as well, so the whole cell lights up and its size can
    // be measured.
    lcd_draw_big_digit(20, 20, '8', 0xFFFFFF, 0x0000FF, c.code, 1, 0);
    auto lit = lcd_lit_points();
    // Points sort by x, then y, so the first is the top left corner and the last the bottom right.
    // Together with the full count they prove a solid cell: 8 x 16 at (20, 20) is 128 points
    // ending at (27, 35).
    EXPECT_EQ(lit.size(), size_t(c.x1 - c.x0 + 1) * size_t(c.y1 - c.y0 + 1));
    EXPECT_EQ(*lit.begin(), lcd_point(c.x0, c.y0));
    EXPECT_EQ(*lit.rbegin(), lcd_point(c.x1, c.y1));
    int fg = 0;
    // The background reads back as red, so only glyph pixels equal 0xFFFF. The transparent pass
    // below must light exactly this many.
    for (auto p : lit) fg += lcd_get_pixel(uint32_t(p.first), uint32_t(p.second)) == 0xFFFF;
    EXPECT_GT(fg, 0);
    // Transparent: only the set pixels.
    lcd_reset();
    lcd_draw_big_digit(20, 20, '8', 0xFFFFFF, 0x0000FF, c.code, 0, 0);
    EXPECT_EQ(int(lcd_lit_points().size()), fg);
  }
  // A font code of 65536 makes blocks of 4096 pixels: the loops keep to the part on the
  // display, so its first block fills the screen from the glyph's corner and it returns.
  lcd_reset();
  lcd_draw_big_digit(20, 20, '8', 0xFFFFFF, 0x0000FF, 65536, 1, 0);
  auto lit = lcd_lit_points();
  // Columns 20 to 479 and rows 21 to 318 are 460 x 298 = 137080 points. Row 318 is the last that
  // lcd_lit_points reads.
  EXPECT_EQ(lit.size(), size_t(479 - 20 + 1) * size_t(318 - 21 + 1));
  EXPECT_EQ(*lit.begin(), lcd_point(20, 21));
  lcd_reset();
  lcd_draw_big_digit(INT32_MIN, INT32_MAX, '8', 0xFFFFFF, 0x0000FF, INT32_MAX, 1, 0);
  EXPECT_TRUE(lcd_lit_points().empty());
  // A glyph beyond its table is blank: the 4 x 8 table holds 16 glyphs, 'Z' is 39.
  lcd_reset();
  lcd_draw_big_digit(20, 20, 'Z', 0xFFFFFF, 0, 8, 0, 0);
  EXPECT_TRUE(lcd_lit_points().empty());
}

// The digit count covers decimals but not the sign: 3.5 with 5 digits and 2 decimals gets three
// places before the point, and -7 with 3 digits becomes -007. In the clamped case ten decimals
// would need 12 characters, so the cut at 11 leaves nine zeros.
TEST_F(LcdNumberTest, Formatting) {
  struct {
    const char* name;
    double value;
    int32_t decimals, digits, padding;
    const char* text;
  } cases[] = {
      {"zeros 3.5", 3.5, 2, 5, number_pad_zeros, "003.50"},
      {"blanks 3.5", 3.5, 2, 5, number_pad_blanks, "  3.50"},
      {"zeros -7", -7, 0, 3, number_pad_zeros, "-007"},
      {"blanks -7", -7, 0, 3, number_pad_blanks, "  -7"},
      {"blanks 0.5", 0.5, 1, 0, number_pad_blanks, " .5"},
      {"no padding", 42, 1, 9, number_pad_none, "42.0"},
      {"shorter field keeps text", 12345, 0, 2, number_pad_zeros, "12345"},
      {"decimals clamped to 10", 1, 14, 0, number_pad_none, "1.000000000"},
      {"long number cut at 11", 123456789012.0, 0, 0, number_pad_none, "12345678901"},
      {"digit count beyond the buffer", 1, 0, 250, number_pad_zeros, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The digit count comes from the part rather than from an argument, so it has to be set before
    // the draw.
    test_part.digit_count = uint8_t(c.digits);
    test_part.width = 479;
    test_part.font_code = 8;
    number_value = c.value;
    draw_number_value(470, 0, 0xFFFFFF, 0, c.decimals, 5, 16, c.padding, 0, 0, 0);
    if (c.text != nullptr) {
      EXPECT_STREQ(number_text, c.text);
    } else {
      // Padding fills the buffer up to its terminator. The zeros go on the left, so the number's
      // own digit must still be the last character.
      EXPECT_EQ(std::strlen(number_text), size_t(number_text_size - 1));
      EXPECT_EQ(number_text[number_text_size - 2], '1');
    }
  }
}

// Points that the string `text` drawn with no part rules leaves.
std::set<lcd_point> plain_string(int32_t right_x, int32_t y, int32_t code, const std::string& text) {
  lcd_reset();
  // Part index 200 turns the part rules off, which makes this a plain reference drawing.
  lcd_draw_number_string(right_x, y, 0xFFFFFF, 0, code, text.c_str(), int32_t(text.size()), 200, 0, 0);
  return lcd_lit_points();
}

TEST_F(LcdNumberTest, PartRulesOfNumberStrings) {
  struct {
    const char* name;
    uint8_t kind, password, digits;
    uint16_t width;
    int32_t code;
    const char* text;
    int32_t expect_right;
    std::string expect_text;
    int32_t expect_code;
  } cases[] = {
      {"password entry shows its digit count centred", lcd_part_kind_numeric_entry, 1, 4, 200, 16, "12", 100 + 200 - (200 - 32) / 2, "****", 16},
      {"password flag on a display is ignored", 3, 1, 4, 200, 16, "12", 300, "12", 16},
      {"too wide: stars that fit, centred, plain font", 3, 0, 0, 40, 1, "123", 100 + 40 - (40 - 32) / 2, "**", 32},
      {"fits: drawn as given", 3, 0, 0, 48, 1, "123", 300, "123", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_part.kind = c.kind;
    test_part.password = c.password;
    test_part.digit_count = c.digits;
    test_part.width = c.width;
    // The reference is drawn with the result already worked out. For the password, four stars of 8
    // pixels are 32 wide, so the right edge moves from 300 to 300 - 84 = 216. For the narrow part,
    // three 16-pixel characters need 48 of 40 pixels, so two stars fit and end at 140 - 4 = 136. A
    // width of exactly 48 still counts as fitting.
    auto expected = plain_string(c.expect_right, 60, c.expect_code, c.expect_text);
    // plain_string leaves its drawing on the display, which would hide pixels missing from the
    // second one.
    lcd_reset();
    lcd_draw_number_string(300, 60, 0xFFFFFF, 0, c.code, c.text, int32_t(std::strlen(c.text)), 5, 0, 0);
    EXPECT_EQ(lcd_lit_points(), expected);
  }
  // Part index 200 and above skips both rules; spaces are not painted even when opaque.
  test_part.kind = lcd_part_kind_numeric_entry;
  test_part.password = 1;
  test_part.digit_count = 4;
  lcd_reset();
  lcd_draw_number_string(300, 60, 0xFFFFFF, 0x0000FF, 16, "1 2", 3, 200, 0, 1);
  // Two digits of 8 x 16 give 256 points. A painted space would add 128, and the password rule
  // would have shown four stars.
  EXPECT_EQ(lcd_lit_points().size(), 2u * 8u * 16u);
}

TEST_F(LcdNumberTest, TextPosition) {
  // The position depends on the length of number_text: three characters of 8 pixels are 24 wide in
  // font 16.
  std::strcpy(number_text, "123");
  struct {
    uint8_t alignment, font, second_style;
    int32_t x, y;
  } cases[] = {
      {0, 16, 0, 100 + 24, 50 + (40 - 16) / 2},
      {1, 16, 0, 100 + (200 - 24) / 2 + 24, 62},
      {2, 16, 0, 299, 62},
      {0, 64, 0, 100 + 96, 50},      // a 64-pixel font in a 40-pixel part: raised to the top
      {0, 1, 1, 100 + 48, 50 + 4},   // second style 16 x 32
      {7, 16, 0, 124, 62},           // unknown alignment stays inside the part
  };
  // The x returned is the right end of the text, because number strings are placed by their right
  // edge. Left alignment gives 100 + 24 = 124, and centring gives 100 + 88 + 24 = 212.
  for (auto c : cases) {
    test_part.alignment = c.alignment;
    test_part.font_code = c.font;
    test_part.second_style = c.second_style;
    EXPECT_EQ(part_text_x(5), c.x) << int(c.alignment) << "/" << int(c.font);
    EXPECT_EQ(part_text_y(5), c.y) << int(c.alignment) << "/" << int(c.font);
  }
  std::strcpy(number_text, "1234567890123456789012345678901");
  test_part.alignment = 0;
  test_part.font_code = 16;
  // 31 characters of 8 pixels are 248 wide, more than the part's 200.
  EXPECT_EQ(part_text_x(5), 300);  // clamped to the part's right edge
}

TEST(NumberHelpers, FontCodesAndTime) {
  EXPECT_EQ(font_code_to_height(0, 3, 0), 40);
  EXPECT_EQ(font_code_to_height(0, 0, 0), 16);
  EXPECT_EQ(font_code_to_height(0, 9, 0), 112);
  // An index past the table falls back to the same height as index 0.
  EXPECT_EQ(font_code_to_height(0, 11, 0), 16);
  EXPECT_EQ(font_code_to_height(0, 2, 1), 3);
  EXPECT_EQ(number_string_advance(2), 32);
  EXPECT_EQ(big_text_advance(2), 23);
  EXPECT_EQ(big_text_advance(3), 31);
  EXPECT_EQ(number_string_advance(8), 16);
  EXPECT_EQ(number_string_advance(96), 48);
  // The second argument is the offset of the first digit, so 2 picks the "26" out of "2026".
  EXPECT_EQ(parse_two_digits("2026", 2), 26);
  int32_t t[3];
  // Passing midnight wraps to 0:00:15, and the change of day is not reported. The call further
  // down adds 3725 seconds, or 1:02:05, which carries through all three fields.
  time_add_seconds(23, 59, 30, 45, t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 15);
  time_add_seconds(10, 20, 30, 3600 + 120 + 5, t);
  EXPECT_EQ(t[0], 11);
  EXPECT_EQ(t[1], 22);
  EXPECT_EQ(t[2], 35);
}

TEST_F(LcdNumberTest, BigTextRunsLeftFromItsFirstCharacter) {
  lcd_draw_big_text(100, 10, 0xFFFFFF, 0, 16, "1-", 2, 0, 0, 0);
  auto both = lcd_lit_points();
  lcd_reset();
  // The x given to lcd_draw_big_text is the right edge: the first character's cell starts at 100 -
  // 8 = 92 and the next one goes to its left, at 84.
  lcd_draw_big_digit(92, 10, '1', 0xFFFFFF, 0, 16, 0, 0);
  lcd_draw_big_digit(84, 10, '-', 0xFFFFFF, 0, 16, 0, 0);
  EXPECT_EQ(lcd_lit_points(), both);
}

}  // namespace
