// Fonts and text out: size, weight, escapement, character widths and background mode.
#include <gtest/gtest.h>

#include "draw_support.h"
#include "platform/draw/draw.h"

namespace kv::draw {
namespace {

using test::CountPixels;
using test::InkBounds;
using test::kBlack;
using test::kRed;
using test::kWhite;

const std::u16string kText = u"HHHHHHHH";

FontDesc Desc(int height, int weight = 0, int escapement = 0, const char* face = "",
              bool italicUnderlined = false) {
  FontDesc d;
  d.face = face;
  d.height = height;
  d.weight = weight;
  d.escapement = escapement;
  d.italic = d.underline = d.strikeOut = italicUnderlined;
  return d;
}

TEST(Font, HeightWeightAndWidths) {
  const Font small(Desc(-12, 0, 0));
  const Font large(Desc(-24, 0, 0));
  const Font bold(Desc(-24, 700, 0));
  const Font cell(Desc(30, 0, 0));
  ASSERT_FALSE(small.IsNull());
  EXPECT_GT(large.TextExtent(kText).cx, small.TextExtent(kText).cx * 3 / 2);
  EXPECT_GT(large.CellHeight(), small.CellHeight());
  EXPECT_NEAR(cell.CellHeight(), 30, 2);  // a positive height is the whole cell
  EXPECT_GE(bold.TextExtent(kText).cx, large.TextExtent(kText).cx);

  const std::vector<int> w = large.CharWidths(u'A', u'Z');
  ASSERT_EQ(w.size(), 26u);
  EXPECT_GT(w[u'W' - u'A'], w[u'I' - u'A']);
  int sum = 0;
  for (char16_t c : kText) sum += large.CharWidths(c, c).at(0);
  EXPECT_EQ(sum, large.TextExtent(kText).cx);
  EXPECT_TRUE(large.CharWidths(u'Z', u'A').empty());
  EXPECT_TRUE(Font().CharWidths(u'A', u'B').empty());
  EXPECT_EQ(Font().TextExtent(kText), (Size{0, 0}));
}

TEST(Font, GlyphOutlinesLieInTheCharacterCell) {
  const Font font(Desc(-40));
  const std::vector<Font::OutlinePoint> o = font.GlyphOutline(u'O');
  ASSERT_GT(o.size(), 4u);
  EXPECT_EQ(o.front().kind, 6);
  int curves = 0;
  for (const Font::OutlinePoint& p : o) {
    curves += p.kind == 4;
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, font.CellHeight());
    EXPECT_GE(p.x, -1);
    EXPECT_LE(p.x, font.CharWidths(u'O', u'O').at(0) + 1);
  }
  EXPECT_EQ(curves % 3, 0) << "curve points come in threes";
  EXPECT_TRUE(font.GlyphOutline(u' ').empty()) << "no ink";
  EXPECT_TRUE(Font().GlyphOutline(u'O').empty());
}

TEST(Font, ExtremeDescriptionsStaySafe) {
  for (const FontDesc& d : std::vector<FontDesc>{Desc(0, 0, 0),
                            Desc(-12, 5000, 0, "no such face", true),
                            Desc(-1000000, -3, 123456)}) {
    const Font f(d);
    EXPECT_FALSE(f.IsNull());
    EXPECT_GT(f.CellHeight(), 0);
  }
}

TEST(Text, EscapementTurnsTheInk) {
  struct Case {
    const char* name;
    int escapement;
    bool wide;  // ink wider than tall
  } cases[] = {{"level", 0, true}, {"quarter turn", 900, false}, {"half turn", 1800, true},
               {"three quarters", 2700, false}};
  for (const Case& c : cases) {
    Bitmap b;
    ASSERT_TRUE(b.Create(200, 200));
    Device dev(b);
    dev.SelectFont(Font(Desc(-16, 0, c.escapement)));
    dev.SetBkMode(BackgroundMode::Transparent);
    ASSERT_TRUE(dev.TextOut({100, 100}, kText)) << c.name;
    const Rect ink = InkBounds(b, kWhite);
    ASSERT_FALSE(ink.IsEmpty()) << c.name;
    EXPECT_EQ(ink.Width() > ink.Height(), c.wide) << c.name;
    // The ink lies inside the rotated cell that TextBounds reports.
    const Rect cell = dev.TextBounds({100, 100}, kText);
    EXPECT_LE(cell.left, ink.left) << c.name;
    EXPECT_LE(cell.top, ink.top) << c.name;
    EXPECT_GE(cell.right, ink.right) << c.name;
    EXPECT_GE(cell.bottom, ink.bottom) << c.name;
  }
  // A quarter turn counter-clockwise runs the text upwards from the start point.
  Bitmap b;
  ASSERT_TRUE(b.Create(200, 200));
  Device dev(b);
  dev.SelectFont(Font(Desc(-16, 0, 900)));
  dev.SetBkMode(BackgroundMode::Transparent);
  dev.TextOut({100, 150}, kText);
  EXPECT_LE(InkBounds(b, kWhite).bottom, 151);
}

TEST(Text, BackgroundModeAndColours) {
  const Font font(Desc(-16, 0, 0));
  for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
    Bitmap b;
    ASSERT_TRUE(b.Create(200, 40));
    Device dev(b);
    dev.SelectFont(font);
    dev.SetBkMode(mode);
    dev.SetBkColor(kRed);
    dev.SetTextColor(kBlack);
    ASSERT_TRUE(dev.TextOut({5, 5}, kText));
    const Size ext = font.TextExtent(kText);
    const int red = CountPixels(b, kRed);
    if (mode == BackgroundMode::Opaque) {
      EXPECT_GT(red, ext.cx * ext.cy / 2);
      EXPECT_EQ(b.GetPixel(5, 5), kRed);          // the cell's corner
      EXPECT_EQ(b.GetPixel(5 + ext.cx, 5), kWhite);  // just beyond the cell
    } else {
      EXPECT_EQ(red, 0);
    }
    EXPECT_GT(CountPixels(b, kBlack), 0);
  }
}

TEST(Text, EmptyTextAndNullDevice) {
  Bitmap b;
  ASSERT_TRUE(b.Create(20, 20));
  Device dev(b);
  EXPECT_TRUE(dev.TextOut({0, 0}, u""));  // the default font; nothing to draw
  EXPECT_EQ(CountPixels(b, kWhite), 400);
  Bitmap null;
  Device none(null);
  EXPECT_FALSE(none.TextOut({0, 0}, kText));
}

}  // namespace
}  // namespace kv::draw
