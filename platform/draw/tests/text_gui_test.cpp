// Fonts and text out: size, weight, escapement, character widths and background mode.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <cmath>
#include <cstring>

#include "draw_support.h"
#include "platform/draw/draw.h"
#include "platform/font_faces.h"

namespace kv::draw {
namespace {

using test::CountPixels;
using test::InkBounds;
using test::RowPattern;
using test::kBlack;
using test::kRed;
using test::kWhite;

// Eight equal capitals make a line much longer than it is high, so a turn of the text shows in the
// ink's bounds.
const std::u16string kText = u"HHHHHHHH";

// Escapement is in tenths of a degree, counter-clockwise, so 900 is a quarter turn. The last flag
// sets italic, underline and strike-out together.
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
  // Twice the height should give about twice the width; asking for more than 3/2 leaves room for
  // rounding of the advances.
  EXPECT_GT(large.TextExtent(kText).cx, small.TextExtent(kText).cx * 3 / 2);
  EXPECT_GT(large.CellHeight(), small.CellHeight());
  EXPECT_NEAR(cell.CellHeight(), 30, 2);  // a positive height is the whole cell
  EXPECT_GE(bold.TextExtent(kText).cx, large.TextExtent(kText).cx);

  const std::vector<int> w = large.CharWidths(u'A', u'Z');
  // Both ends of the range belong to it, and the widths are indexed from its first character.
  ASSERT_EQ(w.size(), 26u);
  EXPECT_GT(w[u'W' - u'A'], w[u'I' - u'A']);
  int sum = 0;
  // The extent must be the plain sum of the advances, without kerning, or text laid out character
  // by character would drift from text drawn whole.
  for (char16_t c : kText) sum += large.CharWidths(c, c).at(0);
  EXPECT_EQ(sum, large.TextExtent(kText).cx);
  EXPECT_TRUE(large.CharWidths(u'Z', u'A').empty());
  EXPECT_TRUE(Font().CharWidths(u'A', u'B').empty());
  EXPECT_EQ(Font().TextExtent(kText), (Size{0, 0}));
}

TEST(Font, TheFontGenerationMovesOnWhenTheApplicationsFontsChange) {
  const uint64_t before = FontDatabaseGeneration();
  // Asking must not itself move the number on, or whoever compares it would see a change each
  // time.
  EXPECT_EQ(FontDatabaseGeneration(), before) << "steady while the fonts stay";
  // The test needs this font file on the machine; Qt returns -1 when it cannot load it, which
  // stops the test at the next line.
  const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_GE(id, 0);
  const uint64_t added = FontDatabaseGeneration();
  EXPECT_NE(added, before) << "a font added";
  QFontDatabase::removeApplicationFont(id);
  EXPECT_NE(FontDatabaseGeneration(), added) << "a font removed";
}

TEST(Font, GlyphOutlinesLieInTheCharacterCell) {
  const Font font(Desc(-40));
  const std::vector<Font::OutlinePoint> o = font.GlyphOutline(u'O');
  ASSERT_GT(o.size(), 4u);
  // The outline uses the path kinds: 6 starts a figure and 4 is a Bezier point.
  EXPECT_EQ(o.front().kind, 6);
  int curves = 0;
  for (const Font::OutlinePoint& p : o) {
    curves += p.kind == 4;
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, font.CellHeight());
    // One pixel of slack on either side lets the curve overhang its advance width slightly; there
    // is none in height.
    EXPECT_GE(p.x, -1);
    EXPECT_LE(p.x, font.CharWidths(u'O', u'O').at(0) + 1);
  }
  // A cubic Bezier takes two control points and an end point, so a remainder would mean a curve
  // cut short.
  EXPECT_EQ(curves % 3, 0) << "curve points come in threes";
  EXPECT_TRUE(font.GlyphOutline(u' ').empty()) << "no ink";
  EXPECT_TRUE(Font().GlyphOutline(u'O').empty());
}

TEST(Font, ExtremeDescriptionsStaySafe) {
  // Zero height, an out-of-range weight with an unknown face, and a huge height with a negative
  // weight and more than 34 full turns must each still give a usable font.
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
    // Without a painted cell, only the letters differ from white and count as ink.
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
  // The bottom bound is exclusive, so 151 still allows ink on the start row 150; downward text
  // would go well past it.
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
      // The letters cover part of the cell, so more than half of its area is asked for, not all.
      EXPECT_GT(red, ext.cx * ext.cy / 2);
      EXPECT_EQ(b.GetPixel(5, 5), kRed);          // the cell's corner
      EXPECT_EQ(b.GetPixel(5 + ext.cx, 5), kWhite);  // just beyond the cell
    } else {
      EXPECT_EQ(red, 0);
    }
    // Only fully covered pixels have the exact text colour; blended edges do not count.
    EXPECT_GT(CountPixels(b, kBlack), 0);
  }
}

// Characters drawn in one call paint exactly what TextOut of each character alone at its point
// paints, one after another: faces that have the characters and faces that fall back to
// another for them, characters no face has, turned texts, clips at every edge, styles, sizes
// up to those drawn as outlines, the default font and an opaque background.
TEST(Text, CharactersPaintWhatTextOutOfEachCharacterPaints) {
  constexpr int kWidth = 360, kHeight = 220;
  // The cases are filled in by position and leave off trailing fields that keep their defaults, so
  // a new field belongs at the end.
  struct Case {
    const char* name;
    FontDesc font;
    std::u16string text;
    Point start;
    int gap = 1;            // pixels between cells, as a word interval adds
    bool noFont = false;    // none selected: the default font
    bool opaque = false;
    int clip = 0;           // 1: a box inside the bitmap, 2: a box with a hole
    Point viewport{0, 0};
  };
  auto face = [](const char* family, int height, int weight = 0, bool italic = false, int escapement = 0) {
    FontDesc d;
    d.face = family;
    d.height = height;
    d.weight = weight;
    d.italic = italic;
    d.escapement = escapement;
    return d;
  };
  auto decorated = [&](bool underline, bool strikeOut) {
    FontDesc d = face("DejaVu Sans", -16);
    d.underline = underline;
    d.strikeOut = strikeOut;
    return d;
  };
  const char* const kSans = "DejaVu Sans";
  const char* const kHei = "WenQuanYi Micro Hei";
  const std::u16string kAscii = u"Value 1234 Hg|jW";
  const std::u16string kCjk = u"\u4E2D\u6587\u5B57\u4F53\u6E29\u5EA6\uFF1A\u3002";
  // The character beyond U+FFFF is two char16_t units. Points and single-character calls go by
  // unit, so each half of the pair gets its own cell and is also drawn alone.
  const std::u16string kMixed = u"A\u4E2Db\u00E9\U0001F600z\u3002";
  // The lone surrogate is appended as a number because a universal character name in a literal may
  // not stand for one.
  const std::u16string kOdd = 
      u"\u0378\uFFFF\uE000\u0301\t\n\r\u200B\u00AD\u00A0\u3000\u2028\uFFFC\uFEFF\u0628\u05D0\u0E01\u0E31" + std::u16string(1, char16_t(0xD800)) + u"x";
  const Case cases[] = {
      {"ascii", face(kSans, -16), kAscii, {10, 40}},
      {"ascii tiny", face(kSans, -7), kAscii, {10, 40}},
      {"cjk in a face that has it", face(kHei, -16), kCjk, {10, 40}},
      {"cjk falling back to another face", face(kSans, -16), kCjk, {10, 40}},
      {"mixed faces and a surrogate pair", face(kSans, -16), kMixed, {10, 40}},
      {"characters no face has, marks, controls, right-to-left", face(kSans, -16), kOdd, {10, 40}},
      {"mixed in the cjk face", face(kHei, -16), kMixed + kOdd, {10, 40}},
      {"bold", face(kSans, -16, 700), kAscii + kCjk, {10, 40}},
      {"italic", face(kSans, -16, 0, true), kAscii + kCjk, {10, 40}, 0},
      {"bold italic synthesised", face(kHei, -16, 900, true), kAscii + kCjk, {10, 40}, 0},
      {"thin", face(kSans, -16, 100), kAscii, {10, 40}},
      {"underlined", decorated(true, false), kAscii + kCjk, {10, 40}},
      {"struck out", decorated(false, true), kAscii, {10, 40}},
      {"zoomed out", face(kHei, -9), kMixed + kAscii, {10, 40}},
      {"zoomed in", face(kHei, -23), kMixed + kAscii, {10, 40}},
      {"large", face(kHei, -48), kMixed, {5, 40}},
      {"beyond the glyph cache", face(kHei, -100), u"W\u4E2Dg", {5, 20}},
      {"cell height", face(kSans, 30), kAscii, {10, 40}},
      {"turned a little", face(kHei, -16, 0, false, 300), kAscii + kCjk, {20, 200}},
      {"quarter turn", face(kSans, -16, 0, false, 900), kMixed + kAscii, {40, 210}},
      {"half turn", face(kHei, -16, 0, false, 1800), kMixed + kAscii, {340, 100}},
      {"three quarters", face(kSans, -16, 700, true, 2700), kMixed + kAscii, {100, 10}},
      {"turned at an odd angle", face(kHei, -23, 0, false, 1234), kCjk + kAscii, {300, 210}},
      {"turned large", face(kHei, -80, 0, false, 450), u"W\u4E2D", {60, 200}},
      {"cut by the left edge", face(kHei, -16), kMixed, {-9, 40}},
      {"cut by the top edge", face(kHei, -16), kMixed, {10, -7}},
      {"cut by the right edge", face(kHei, -16), kMixed + kAscii, {kWidth - 120, 40}},
      {"cut by the bottom edge", face(kHei, -16), kMixed, {10, kHeight - 9}},
      {"clipped to a box", face(kHei, -23), kMixed + kAscii, {10, 40}, 1, false, false, 1},
      {"clipped around a hole", face(kSans, -23), kMixed + kAscii, {10, 40}, 1, false, false, 2},
      {"turned and clipped", face(kHei, -23, 0, false, 600), kMixed + kAscii, {30, 200}, 1, false, false, 2},
      {"moved by the viewport", face(kHei, -16), kMixed, {10, 40}, 1, false, false, 1, {-7, 13}},
      {"the default font", FontDesc{}, kMixed + kAscii, {10, 40}, 1, true},
      {"opaque cells", face(kSans, -16, 0, true), kMixed + kAscii, {10, 40}, -1, false, true},
  };
  for (const Case& c : cases) {
    const Font font(c.font);
    // The cells' points as a text lays them out: whole-pixel advances along the baseline.
    std::vector<Point> at;
    // Tenths of a degree to radians: 300 is 30 degrees, about 0.524.
    const double turn = c.font.escapement / 10.0 * 3.14159265358979 / 180;
    double along = 0;
    for (char16_t ch : c.text) {
      // Bitmap y grows downwards while the turn is counter-clockwise, hence the minus. At 900, ten
      // pixels along give (x, y - 10). Rounding happens only here, not in along, so errors do not
      // add up.
      at.push_back({c.start.x + static_cast<int>(std::lround(along * std::cos(turn))),
                    c.start.y - static_cast<int>(std::lround(along * std::sin(turn)))});
      // The cells advance by the width plus the gap. A gap of -1 makes each opaque cell cover the
      // last column of the one before, so the order of painting shows as well.
      along += (c.noFont ? Font(FontDesc{}) : font).CharWidths(ch, ch).at(0) + c.gap;
    }
    Region clip;
    if (c.clip == 1) clip = Region::FromRect({30, 25, 250, 190});
    // The hole lies across the usual start of the text, so glyphs are cut on inner edges too.
    if (c.clip == 2) clip.Combine(Region::FromRect({0, 0, kWidth, kHeight}), Region::FromRect({40, 30, 140, 55}),
                                  CombineMode::Diff);
    enum class Way { Nothing, EachAlone, OneCall };
    // Each run starts from a new bitmap and device with the same settings, so the results can
    // differ only by the text calls.
    auto paint = [&](Way way) {
      Bitmap b;
      b.Create(kWidth, kHeight);
      Device dev(b);
      // A background of two colours, so that the glyphs' edges blend over both.
      dev.FillRect({0, 0, kWidth, kHeight / 2}, Brush::Solid(Rgb(250, 240, 200)));
      // This covers the right half of the first fill too, leaving the lower left quarter in the
      // bitmap's initial white.
      dev.FillRect({kWidth / 2, 0, kWidth, kHeight}, Brush::Solid(Rgb(20, 60, 90)));
      if (!c.noFont) dev.SelectFont(font);
      dev.SetTextColor(Rgb(200, 30, 120));
      dev.SetBkColor(Rgb(90, 200, 90));
      dev.SetBkMode(c.opaque ? BackgroundMode::Opaque : BackgroundMode::Transparent);
      // Clip and origin are set after the fills, which must stay unclipped and unmoved.
      if (c.clip != 0) dev.SelectClipRegion(&clip);
      dev.SetViewportOrigin(c.viewport);
      if (way == Way::OneCall) {
        EXPECT_TRUE(dev.CharactersOut(at.data(), c.text)) << c.name;
      } else if (way == Way::EachAlone) {
        for (size_t i = 0; i < c.text.size(); ++i) EXPECT_TRUE(dev.TextOut(at[i], c.text.substr(i, 1))) << c.name;
      }
      return b;
    };
    // The run without text is the baseline for counting ink. Without that count, two blank results
    // would agree and pass.
    const Bitmap plain = paint(Way::Nothing), each = paint(Way::EachAlone), once = paint(Way::OneCall);
    int differing = 0, ink = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        differing += each.GetPixel(x, y) != once.GetPixel(x, y);
        ink += each.GetPixel(x, y) != plain.GetPixel(x, y);
      }
    EXPECT_EQ(differing, 0) << c.name;
    EXPECT_GT(ink, 0) << c.name << ": the text shows";
  }
  // Nothing to draw, and a device over no bitmap.
  Bitmap b;
  ASSERT_TRUE(b.Create(20, 20));
  Device dev(b);
  // Empty text succeeds and needs no points, so null is accepted for them.
  EXPECT_TRUE(dev.CharactersOut(nullptr, u""));
  EXPECT_EQ(CountPixels(b, kWhite), 400);
  Bitmap null;
  Device none(null);
  const Point p{0, 0};
  // With a character to draw, a device without a bitmap must report failure.
  EXPECT_FALSE(none.CharactersOut(&p, u"A"));
}

// The face names projects use draw with the faces the suite's font configuration maps them
// onto: the same pixels as those faces named themselves, Chinese text included.
TEST(Text, MappedFaceNamesDrawWithTheirFaces) {
  const auto draw = [](const std::string& face, const std::u16string& text) {
    Bitmap b;
    b.Create(160, 40);
    Device dev(b);
    dev.SelectFont(Font(Desc(-20, 0, 0, face.c_str())));
    dev.SetBkMode(BackgroundMode::Transparent);
    dev.TextOut({2, 2}, text);
    // The ink, cut to its bounds: a Latin face places the Chinese face's glyphs on its own
    // base line.
    const Rect ink = InkBounds(b, kWhite);
    std::string pixels;
    // RowPattern marks only exactly black pixels, while the bounds take in blended edges as well.
    // The line breaks keep pictures of different width from matching.
    for (int y = ink.top; y < ink.bottom; ++y) pixels += RowPattern(b, y, ink.left, ink.right, kBlack) + "\n";
    return pixels;
  };
  for (const MappedFace& m : MappedFaces()) {
    const std::string face(m.face);
    EXPECT_EQ(draw(std::string(m.name), u"Ag19"), draw(face, u"Ag19")) << m.name;
    // Chinese text in a Latin face comes from the Chinese face.
    EXPECT_EQ(draw(std::string(m.name), u"中文"), draw(face == "WenQuanYi Micro Hei Mono" ? face : "WenQuanYi Micro Hei", u"中文"))
        << m.name;
  }
  // If every name led to one face, the comparisons above would still agree; this one shows that
  // faces differ.
  EXPECT_NE(draw("Times New Roman", u"Ag19"), draw("Arial", u"Ag19")) << "serif and sans-serif faces";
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
