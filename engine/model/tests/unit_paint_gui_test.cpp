// Unit painting on the device: opacity and shadows blended over what lies below, the
// frame handles, the focus rectangle of dotted shapes, and painting that must survive bad
// geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <limits>

#include "engine/model/tests/paint_support.h"
#include "engine/model/vx_fill.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"

namespace vx {
namespace {

using kv::draw::Bitmap;
using kv::draw::Color;
using kv::draw::Rgb;
using testing::AddElement;
using testing::AddLine;
using testing::AddShape;
using testing::PaintDocument;
using testing::Stroke;

constexpr Stroke kNoStroke{0, 1, 0};

// The red byte alone is enough, because the callers blend black and white, where the three
// channels are equal.
int Grey(Color c) { return kv::draw::RedOf(c); }

// Shows the unit's shadow at the offset in the colour.
void CastShadow(VxUnit* unit, double dx, double dy, int32_t color, int alpha = 100) {
    unit->put_ShadowVisible(1);
    unit->put_ShadowOffsetX(dx);
    unit->put_ShadowOffsetY(dy);
    unit->put_ShadowColor(color);
    unit->put_ShadowAlpha(alpha);
}

// Paints the unit on a bitmap of the colour and returns the bitmap.
Bitmap PaintOn(VxUnit* unit, Color background, int width = 200, int height = 200) {
    // Each call starts on fresh paper, so whatever a second painting of the same unit carries over
    // was kept by the unit and not by the bitmap.
    Bitmap bitmap;
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(bitmap.Create(width, height, background));
    VxGraphics dc(bitmap);
    unit->Paint(dc);
    return bitmap;
}

// Calls visit(x, y) for every pixel that is not the colour.
template <class Visit>
void EachPixelNot(const Bitmap& b, Color c, Visit visit) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != c) visit(x, y);
}

int CountNot(const Bitmap& b, Color c) {
    int n = 0;
    EachPixelNot(b, c, [&n](int, int) { ++n; });
    return n;
}

TEST(UnitPaint, AlphaShowsWhatLiesBelow) {
    struct Case {
        const char* name;
        int alpha;
        int grey;
    };
    // White over black leaves a grey of 255 times the opacity: 20 percent gives 51, and 50 percent
    // gives 127.5, expected as 128. The tolerance of 1 allows for rounding either way.
    const Case cases[] = {{"opaque", 100, 255}, {"half", 50, 128}, {"a fifth", 20, 51}, {"invisible", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        VxShape* shape = AddShape(d.sheet, u"rect", {20, 20, 80, 80}, 1, 0xFFFFFF, kNoStroke);
        ASSERT_EQ(shape->put_Alpha(c.alpha), 0);
        Bitmap b = PaintOn(shape, 0);
        EXPECT_NEAR(Grey(b.GetPixel(50, 50)), c.grey, 1);
        EXPECT_EQ(b.GetPixel(10, 10), 0u) << "outside the unit";
    }
}

TEST(UnitPaint, ShadowOpacityIsShadowAlphaTimesAlpha) {
    struct Case {
        const char* name;
        int alpha, shadowAlpha;
        int shadowGrey;  // black shadow over white
    };
    // The two opacities multiply: 50 percent of 50 percent is 25, so black over white leaves 255 *
    // 0.75, about 191. A shadow alpha of 20 on an opaque unit leaves 255 * 0.8 = 204.
    const Case cases[] = {{"full", 100, 100, 0}, {"shadow alpha 20", 100, 20, 204}, {"both halved", 50, 50, 191}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        VxShape* shape = AddShape(d.sheet, u"rect", {20, 20, 60, 60}, 1, 0x0000FF, kNoStroke);
        shape->put_Alpha(c.alpha);
        CastShadow(shape, 10, 10, 0, c.shadowAlpha);
        Bitmap b = PaintOn(shape, 0xFFFFFF);
        // The shadow covers 30 to 70 and the unit ends at 60, so (65, 65) reads the shadow alone;
        // (15, 15) lies before both.
        EXPECT_NEAR(Grey(b.GetPixel(65, 65)), c.shadowGrey, 1) << "shadow beyond the unit";
        EXPECT_EQ(b.GetPixel(15, 15), 0xFFFFFFu) << "nothing before the unit";
    }
}

TEST(UnitPaint, OnlyTheHighestShadowedUnitPaintsAShadow) {
    PaintDocument d(false);
    VxElement* element = AddElement(d.sheet);
    VxShape* child = AddShape(element, u"rect", {20, 20, 60, 60}, 1, 0x0000FF, kNoStroke);
    element->Refresh();
    CastShadow(element, 10, 10, 0);
    // The element's shadow covers 30 to 70, while the child's own would cover 70 to 110 in green.
    // That makes (65, 65) a pixel of the first alone and (100, 100) the place where the second
    // would show.
    CastShadow(child, 50, 50, 0x00FF00);
    Bitmap b = PaintOn(element, 0xFFFFFF);
    EXPECT_EQ(b.GetPixel(65, 65), 0u) << "the element's shadow";
    EXPECT_EQ(b.GetPixel(100, 100), 0xFFFFFFu) << "the child's own shadow is not painted";
    EXPECT_EQ(b.GetPixel(40, 40), 0x0000FFu) << "the child on top of the shadow";
}

TEST(UnitPaint, ShadowLeavesTheUnitAsItWas) {
    PaintDocument d(false);
    VxLine* line = AddLine(d.sheet, {{10, 10}, {50, 10}, {50, 50}}, {6, 2, 3}, {1, 2, 0xFF}, 1, 0xFF);
    CastShadow(line, 5, 5, 0);
    PaintOn(line, 0xFFFFFF);
    // Had the shadow been painted by shifting the line and not moving it back, this would read 55
    // and Left would be 15. The colour and the pattern are checked for the same reason, as the
    // shadow is painted in a colour of its own.
    EXPECT_EQ(line->Points()[1].x, 50);
    EXPECT_EQ(line->Left(), 10);
    EXPECT_EQ(line->LineColor(), 0xFF);
    EXPECT_EQ(line->Pattern(), 1);
}

TEST(UnitPaint, LineShadowsAreTheFigureAlone) {
    testing::ArrowLibrary arrows;
    PaintDocument d(false);
    VxLine* line = AddLine(d.sheet, {{20, 50}, {120, 50}}, {6, 2}, {1, 1, 0x0000FF});
    line->SetStartArrow(1);
    // The shadow is displaced straight down by 20, so the stroke at y = 50 casts its shadow at y =
    // 70, and the arrow's pixel at (26, 48) corresponds to (26, 68) in the shadow.
    CastShadow(line, 0, 20, 0);
    Bitmap b = PaintOn(line, 0xFFFFFF);
    EXPECT_EQ(b.GetPixel(70, 70), 0u) << "the stroke's shadow";
    EXPECT_EQ(b.GetPixel(26, 48), 0x0000FFu) << "the arrow";
    EXPECT_NE(b.GetPixel(26, 68), 0x0000FFu) << "no arrow in its own colour in the shadow";
}

TEST(UnitPaint, SelectionHandlesNeedEdgesLongerThanTwelvePixels) {
    struct Case {
        const char* name;
        VxRect bounds;
        bool corners;
    };
    const Case cases[] = {{"large unit", {50, 50, 100, 100}, true}, {"10 x 10 unit", {50, 50, 60, 60}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(true);
        VxShape* shape = AddShape(d.sheet, u"rect", c.bounds, 0, 0xFFFFFF, kNoStroke);
        shape->SetSelected(true);
        Bitmap b;
        ASSERT_TRUE(b.Create(200, 200, 0xFFFFFF));
        VxGraphics dc(b);
        // PaintHandles is called without painting the unit itself, so every mark on the bitmap
        // belongs to the handles. The pixels read lie two above the top edge at y = 50: both units
        // show the middle handle there, but the corner one needs the longer edge.
        shape->PaintHandles(dc);
        const int cx = static_cast<int>((c.bounds.left + c.bounds.right) / 2);
        EXPECT_EQ(b.GetPixel(48, 48) == 0, c.corners) << "corner handle";
        EXPECT_EQ(b.GetPixel(cx, 48), 0u) << "top middle handle";
    }
}

TEST(UnitPaint, LibraryFiguresShowTheirNodes) {
    testing::TriangleLibrary library;
    PaintDocument d(true);
    VxShape* tri = AddShape(d.sheet, u"tri", {40, 60, 140, 120}, 1, 0xFFFFFF, kNoStroke);
    VxShape* rect = AddShape(d.sheet, u"rect", {40, 60, 140, 120}, 1, 0xFFFFFF, kNoStroke);
    // The rect serves as the control: it has the same bounds, fill and selection, so a mark at
    // (90, 56) on the tri alone must come from its nodes.
    for (VxShape* shape : {tri, rect}) {
        shape->SetSelected(true);
        Bitmap b;
        ASSERT_TRUE(b.Create(200, 200, 0xFFFFFF));
        VxGraphics dc(b);
        shape->PaintHandles(dc);
        // Node 1, the apex, at (90, 60): the node marker lies just above the top edge's
        // middle handle, which covers only three pixels above the edge.
        EXPECT_EQ(b.GetPixel(90, 56) != 0xFFFFFF, shape == tri) << (shape == tri ? "tri" : "rect");
    }
}

TEST(UnitPaint, ArrowsSitOnTheEndsOfOpenLines) {
    testing::ArrowLibrary library;
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        int pattern;
        bool drawn;
    };
    const Case cases[] = {
        {"two points", {{20, 50}, {120, 50}}, {6, 2}, 0, true},
        {"open polyline", {{20, 50}, {70, 80}, {120, 50}}, {6, 2, 2}, 0, true},
        {"filled figure has none", {{20, 50}, {70, 80}, {120, 50}}, {6, 2, 3}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        VxLine* line = AddLine(d.sheet, c.points, c.kinds, {1, 1, 0x0000FF}, c.pattern, 0xFFFFFF);
        line->SetStartArrow(1);
        VxUnit* arrow = line->GetDecoration(u"arrow1");
        // The arrow unit exists for the filled figure too; there it is just not drawn, so that
        // case is decided by the pixel and not by this pointer.
        ASSERT_NE(arrow, nullptr);
        Bitmap b = PaintOn(line, 0xFFFFFF);
        if (!c.drawn) {
            EXPECT_EQ(b.GetPixel(26, 47), 0xFFFFFFu) << "no arrow";
            continue;
        }
        EXPECT_EQ(arrow->XOrigin(), 20) << "its tip on the first point";
        EXPECT_EQ(arrow->YOrigin(), 50);
        // The height to read depends on the first segment. For the level line it is 52 - 4 = 48;
        // for the polyline, which runs down towards (70, 80), it is 52.
        EXPECT_EQ(b.GetPixel(26, 52 - (c.points[1].y > 50 ? 0 : 4)), 0x0000FFu) << "the arrow in the line colour";
    }
    PaintDocument d(false);
    VxLine* line = AddLine(d.sheet, {{20, 50}, {120, 50}}, {6, 2}, {1, 1, 0x0000FF});
    line->SetStartArrow(1);
    // The angle is read after a painting, when the arrow has been laid along the line.
    PaintOn(line, 0xFFFFFF);
    double angle = 0;
    line->GetDecoration(u"arrow1")->get_Angle(angle);
    EXPECT_EQ(angle, 180) << "a line running right starts with an arrow pointing left";
}

TEST(UnitPaint, LineIconsOnEverySegmentAndJoinIconsOnThePoints) {
    // A 6 x 6 square centred on its origin, as either kind of icon.
    const std::vector<VxPoint> square{{0, 0}, {6, 0}, {6, 6}, {0, 6}};
    // With its origin at (3, 3) the square reaches 3 pixels to each side of the place it is put
    // on.
    testing::DecorationLibrary lineIcons(kLibraryLineIcons, square, {3, 3});
    testing::DecorationLibrary joinIcons(kLibraryJoinIcons, square, {3, 3});
    struct Case {
        const char* name;
        bool segments;  // line icon at every segment, else join icon
        int pattern;
        std::vector<kv::draw::Point> ink, blank;
    };
    // Segment icons sit at the middles (50, 20) and (80, 50), so their squares end at y = 23 and x
    // = 83, where the pixels are read. A filled figure adds the closing side from (80, 80) back to
    // (20, 20), whose middle is (50, 50). The blanks of the first case lie near the points, where
    // a segment icon does not belong.
    const Case cases[] = {
        {"segment icons", true, 0, {{50, 23}, {83, 50}}, {{23, 23}, {82, 22}}},
        {"segment icons of a filled figure close it", true, 1, {{50, 23}, {83, 50}, {48, 52}}, {}},
        {"join icon on the inner point", false, 0, {{82, 22}}, {{22, 22}, {82, 78}}},
        {"join icons on every point of a filled figure", false, 1, {{22, 22}, {82, 22}, {82, 78}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        // An L of two segments: (20, 20) to (80, 20) to (80, 80).
        VxLine* line = AddLine(d.sheet, {{20, 20}, {80, 20}, {80, 80}}, {6, 2, 2}, {1, 1, 0x0000FF}, c.pattern,
                               0xFFFFFF);
        if (c.segments) {
            line->SetLineIconLocation(1);
            line->SetLineIcon(1);
        } else {
            // An open line gets join icons on inner points alone, here (80, 20); when it is
            // filled, its first and last points are joined as well and carry one too.
            line->SetJoinIcon(1);
        }
        Bitmap b = PaintOn(line, 0x808080);
        for (kv::draw::Point p : c.ink) EXPECT_EQ(b.GetPixel(p.x, p.y), 0x0000FFu) << p.x << "," << p.y;
        for (kv::draw::Point p : c.blank) EXPECT_EQ(b.GetPixel(p.x, p.y), 0x808080u) << p.x << "," << p.y;
    }
}

// A bracket 12 wide standing 6 above its origin at its left foot.
const testing::DecorationLine kBracket{{{0, 0}, {0, -6}, {12, -6}, {12, 0}}};

TEST(UnitPaint, LineIconsBendAlongThePath) {
    struct Case {
        const char* name;
        std::vector<testing::DecorationLine> icon;
        int location;
        std::vector<VxPoint> path;
        std::vector<kv::draw::Point> ink, blank;
    };
    // This path is 100 long and the bracket 12 wide. At location 0 one copy starts at the middle,
    // x = 70, and ends at 82. At location 2 copies start at 20 and follow every 12, so eight fit
    // and the last ends at 116; a ninth would reach 128, beyond the end at 120.
    const std::vector<VxPoint> straight{{20, 50}, {120, 50}};
    // 60 to the right, then 60 (or 80) down: the icon's upper side turns to the right.
    const std::vector<VxPoint> corner{{20, 20}, {80, 20}, {80, 80}}, longCorner{{20, 20}, {80, 20}, {80, 100}};
    // Bending turns an icon's x into distance along the path and its height into distance to the
    // side. On the first corner path the foot at 72 is 12 past the bend, thus at y = 32, and the
    // bracket's top runs down x = 86. The filled icon starts at 70 of 140, which is (80, 30), and
    // covers 80 to 86 by 30 to 40. The element's second line lies 6 below the path, from 3 to 9 in
    // each copy, so first from x = 23 to 29.
    const Case cases[] = {
        {"one copy with its origin at the middle", {kBracket}, 0, straight, {{70, 47}, {82, 47}, {76, 44}},
         {{58, 47}, {94, 47}, {20, 47}, {64, 44}}},
        {"copies end to end, none past the end", {kBracket}, 2, straight,
         {{20, 47}, {32, 47}, {104, 47}, {116, 47}, {110, 44}}, {{26, 47}, {110, 47}, {118, 44}}},
        {"copies follow a corner", {kBracket}, 2, corner, {{50, 14}, {83, 32}, {86, 50}, {86, 74}},
         {{74, 50}, {100, 14}, {86, 86}}},
        {"a filled icon fills in the line colour where it bends to",
         {{{{0, 0}, {10, 0}, {10, -6}, {0, -6}}, true, 6}}, 0, longCorner, {{81, 31}, {83, 35}, {85, 39}},
         {{78, 35}, {83, 27}, {83, 43}, {145, 17}}},
        {"an element bends line by line about its own origin",
         {kBracket, {{{3, 6}, {9, 6}}}}, 2, straight, {{20, 47}, {76, 44}, {26, 56}, {110, 56}},
         {{31, 56}, {20, 56}}},
        {"an icon line of one point draws nothing", {{{{5, 5}}}}, 2, straight, {}, {{20, 47}, {50, 45}, {50, 55}}},
        {"an icon without width draws once", {{{{0, 0}, {0, -6}}}}, 2, straight, {{20, 47}}, {{32, 47}, {21, 47}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::DecorationLibrary icons(kLibraryLineIcons, c.icon, {0, 0});
        PaintDocument d(false);
        // The first point gets the same kind as the rest here, while most other lines in these
        // tests open with 6; the path must still start at that point.
        VxLine* line = AddLine(d.sheet, c.path, std::vector<uint8_t>(c.path.size(), kPointLineTo), {1, 1, 0x0000FF});
        line->SetLineIconLocation(c.location);
        line->SetLineIcon(1);
        ASSERT_NE(line->GetDecoration(u"lineicon"), nullptr);
        Bitmap b = PaintOn(line, 0x808080);
        for (kv::draw::Point p : c.ink) EXPECT_EQ(b.GetPixel(p.x, p.y), 0x0000FFu) << p.x << "," << p.y;
        for (kv::draw::Point p : c.blank) EXPECT_EQ(b.GetPixel(p.x, p.y), 0x808080u) << p.x << "," << p.y;
    }
}

TEST(UnitPaint, BentIconOnOneSegmentIsTheIconLaidAtItsMiddle) {
    // On a single straight segment the icon bent from the middle (location 0) is the icon
    // turned along the segment at its middle (location 1), whatever the view does.
    const testing::DecorationLine lopsided{{{0, 0}, {0, -8}, {12, -3}, {12, 2}}};
    struct Case {
        const char* name;
        double zoom;
        bool zoomLineWidth;
        bool yUp;
        double angle;
    };
    const Case cases[] = {
        {"plain", 1, false, false, 0},
        {"zoomed, icon of fixed size", 2, false, false, 0},
        {"zoomed line widths", 2, true, false, 0},
        {"y axis up", 1, false, true, 0},
        {"turned line", 1, false, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The origin at x = 6 halves the icon's width of 12, so both placements centre it on the
        // segment. Its two sides differ in height, -8 against -3, so an icon mirrored or laid
        // backwards would give far more differing pixels than allowed.
        testing::DecorationLibrary icons(kLibraryLineIcons, {lopsided}, {6, 0});
        Bitmap painted[2];
        for (int location : {0, 1}) {
            // Each placement is painted in a document of its own, with the same view settings, so
            // that location is the one difference between the two pictures.
            PaintDocument d(false);
            d.doc.SetZoomLineWidth(c.zoomLineWidth);
            ASSERT_TRUE(d.doc.SetZoom(c.zoom));
            d.doc.SetCoordinate(c.yUp ? 1 : 0);
            VxLine* line = AddLine(d.sheet, {{30, 60}, {80, 40}}, {6, 2}, {1, 1, 0});
            if (c.angle != 0) line->put_Angle(c.angle);
            line->SetLineIconLocation(location);
            line->SetLineIcon(1);
            painted[location] = PaintOn(line, 0xFFFFFF);
        }
        int ink = 0, differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                ink += painted[1].GetPixel(x, y) != 0xFFFFFFu;
                differing += painted[0].GetPixel(x, y) != painted[1].GetPixel(x, y);
            }
        // Guards against two nearly empty pictures agreeing. Unturned and at zoom 1, the one-pixel
        // line covers about 51 pixels by itself, so more than 60 asks for the icon as well.
        EXPECT_GT(ink, 60);
        // A few pixels may fall to either side in rounding, as the two placements reach the same
        // figure by different calculations.
        EXPECT_LE(differing, 4);
    }
}

TEST(UnitPaint, BentIconsOnLongPathsEndInTime) {
    // A path some ten million icons long: the copies stop at a bound, the paint ends.
    testing::DecorationLibrary icons(kLibraryLineIcons, {kBracket}, {0, 0});
    PaintDocument d(false);
    // The two long sides add up to 2e8, which at 12 per copy would make about 16.7 million copies.
    VxLine* line = AddLine(d.sheet, {{0, 50}, {1e8, 50}, {1e8, 60}, {0, 60}}, {6, 2, 2, 3}, {1, 1, 0});
    line->SetLineIconLocation(2);
    line->SetLineIcon(1);
    Bitmap b = PaintOn(line, 0xFFFFFF);
    // The first copy's top runs from x = 0 to 12 at y = 44; this pixel is its right end.
    EXPECT_EQ(b.GetPixel(12, 44), 0u) << "the first copies are drawn";
}

TEST(UnitPaint, DoubleLinesStrokeBothSidesAndNotTheCentre) {
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        std::vector<kv::draw::Point> ink, blank;
    };
    // An offset of 5 puts one stroke on each side of the path: around y = 50 they run at 45 and
    // 55, and around x = 100 at 95 and 105. For the closed square (25, 60) and (35, 60) flank the
    // side at x = 30, which exists only because the figure is closed.
    const Case cases[] = {
        {"straight", {{20, 50}, {120, 50}}, {6, 2}, {{70, 45}, {70, 55}}, {{70, 50}}},
        {"corner", {{20, 20}, {100, 20}, {100, 100}}, {6, 2, 2}, {{60, 15}, {60, 25}, {95, 60}, {105, 60}},
         {{60, 20}, {100, 60}}},
        {"closed square", {{30, 30}, {90, 30}, {90, 90}, {30, 90}}, {6, 2, 2, 3}, {{25, 60}, {35, 60}, {60, 95}},
         {{30, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        VxLine* line = AddLine(d.sheet, c.points, c.kinds, {1, 1, 0});
        ASSERT_EQ(line->SetLineOffset(5), 0);
        Bitmap b = PaintOn(line, 0xFFFFFF);
        for (kv::draw::Point p : c.ink) EXPECT_EQ(b.GetPixel(p.x, p.y), 0u) << p.x << "," << p.y;
        for (kv::draw::Point p : c.blank) EXPECT_EQ(b.GetPixel(p.x, p.y), 0xFFFFFFu) << p.x << "," << p.y;
    }
}

TEST(UnitPaint, LabelsOfOpenLinesFollowTheMiddleOfThePath) {
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        double angle;
    };
    // The second line runs at 225 degrees; its label is expected at 45, half a turn away, so that
    // the text does not stand on its head.
    const Case cases[] = {
        {"left to right", {{20, 20}, {120, 120}}, 45},
        {"right to left reads left to right", {{120, 120}, {20, 20}}, 45},
        {"bent path", {{20, 100}, {70, 100}, {120, 100}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        std::vector<uint8_t> kinds(c.points.size(), kPointLineTo);
        VxLine* line = AddLine(d.sheet, c.points, kinds, {1, 1, 0});
        VxText* label = line->SetLabel();
        ASSERT_NE(label, nullptr);
        label->SetFontName(testing::kTestFontName);
        label->SetText(u"mid");
        // The angle, origin and width checked below are read after this painting, because the
        // label takes its place from the line and its size from the text.
        Bitmap b = PaintOn(line, 0xFFFFFF);
        double angle = -1;
        label->get_Angle(angle);
        EXPECT_NEAR(angle, c.angle, 1e-9);
        // Halfway between the two ends is the middle of the path because the points of each case
        // lie on one straight line. A case with a real bend would need the middle measured along
        // the path.
        const VxPoint middle{(c.points.front().x + c.points.back().x) / 2, (c.points.front().y + c.points.back().y) / 2};
        EXPECT_NEAR(label->XOrigin(), middle.x, 0.5);
        EXPECT_NEAR(label->YOrigin(), middle.y, 0.5);
        EXPECT_LT(label->Right() - label->Left(), 60) << "the label fits its text";
    }
}

TEST(UnitPaint, ElementsOutlinedInSelectModeOneAndTheirNodesMarked) {
    // The hooks are shared state outside the document, so they are saved here and put back right
    // after the handles are painted, ahead of the checks.
    const VxScriptHooks saved = ScriptHooks();
    // Of the units in this test just the pin claims a handler for node changes; the handle it gets
    // is looked for four pixels above its last point, (150, 70).
    ScriptHooks().hasHandler = [](const VxUnit* unit, std::u16string_view name) {
        return unit->Name() == u"pin" && name == u"onnodechange";
    };
    PaintDocument d(true);
    VxElement* element = AddElement(d.sheet);
    AddShape(element, u"rect", {40, 40, 120, 100}, 1, 0xFFFFFF, kNoStroke);
    VxLine* pin = AddLine(element, {{120, 70}, {150, 70}}, {6, 2});
    pin->StoreName(u"pin");
    element->Refresh();
    element->put_SelectMode(1);
    element->SetSelected(true);
    Bitmap b;
    ASSERT_TRUE(b.Create(200, 200, 0x808080));
    {
        // The block ends the graphics object before the hooks are restored and the bitmap is read.
        VxGraphics dc(b);
        element->PaintHandles(dc);
    }
    ScriptHooks() = saved;
    bool selectionColour = false, gapColour = false;
    // Whether a given pixel of a dotted line is dash or gap is not fixed, so a stretch of the top
    // edge is scanned and both colours have to turn up somewhere in it.
    for (int x = 41; x < 100; ++x) {
        selectionColour |= b.GetPixel(x, 40) == ResolveColor(SystemParams().selectionLineColor, false);
        gapColour |= b.GetPixel(x, 40) == 0xFFFFFFu;
    }
    EXPECT_TRUE(selectionColour && gapColour) << "a dotted outline, its gaps in the back colour";
    EXPECT_NE(b.GetPixel(150, 66), 0x808080u) << "the node handle on the pin's last point";
    // The child's fill is white, so grey left at (80, 70) shows that PaintHandles drew the outline
    // without the unit.
    EXPECT_EQ(b.GetPixel(80, 70), 0x808080u) << "nothing inside";
}

TEST(UnitPaint, DottedRectangleOfWidthZeroIsTheFocusRectangle) {
    // On grey, the focus rectangle inverts pixels; the pen draws black dashes and its gaps
    // in the background colour.
    struct Case {
        const char* name;
        double angle;
        bool inverted;
    };
    const Case cases[] = {{"unrotated", 0, true}, {"rotated 10 degrees", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        VxShape* shape = AddShape(d.sheet, u"rect", {40, 40, 120, 100}, 0, 0, {15, 0, 0});
        // The origin is the centre of the frame, so the second case turns the rectangle in place
        // and keeps it on the bitmap.
        shape->SetOrigin(80, 70);
        shape->put_Angle(c.angle);
        Bitmap b = PaintOn(shape, 0x808080);
        const int changed = CountNot(b, 0x808080);
        EXPECT_GT(changed, 0);
        // 0x7F7F7F is 0x808080 with its bits inverted. CountNot gives the pixels of any other
        // colour, so subtracting it from the whole area leaves the number of inverted ones.
        const int inverted = b.Width() * b.Height() - CountNot(b, 0x7F7F7F);
        EXPECT_EQ(inverted == changed, c.inverted) << "every changed pixel inverted";
    }
}

TEST(UnitPaint, BadGeometryPaintsSafely) {
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        Stroke stroke;
        int pattern;
        bool paints;
    };
    const double huge = 1e12;
    // The last field tells whether the geometry may leave ink. Figures of no size, a curve lacking
    // its points and unknown kinds must leave the paper untouched, while huge widths, far
    // coordinates and an unknown line type must still show something.
    const Case cases[] = {
        {"zero-size figure", {{50, 50}, {50, 50}, {50, 50}}, {6, 2, 3}, {1, 1, 0}, 1, false},
        {"bezier run cut short", {{10, 10}, {50, 50}}, {6, 4}, {1, 1, 0}, 0, false},
        {"unknown kinds", {{10, 10}, {50, 50}, {90, 10}}, {6, 9, 200}, {1, 1, 0}, 1, false},
        {"huge width", {{10, 10}, {150, 150}}, {6, 2}, {1, huge, 0}, 0, true},
        {"far outside the window", {{-huge, -huge}, {huge, huge}, {huge, -huge}}, {6, 2, 3}, {1, 3, 0}, 1, true},
        {"larger than a bitmap", {{-5e4, -5e4}, {5e4, 5e4}, {5e4, -5e4}}, {6, 2, 3}, {1, 3, 0}, 1, true},
        {"line type beyond the table", {{10, 10}, {150, 10}}, {6, 2}, {99, 2, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(true);
        VxLine* line = AddLine(d.sheet, c.points, c.kinds, c.stroke, c.pattern, 0);
        Bitmap b = PaintOn(line, 0xFFFFFF);
        EXPECT_EQ(CountNot(b, 0xFFFFFF) > 0, c.paints);
        // Nothing is expected of these calls but that they return: handles, hit test and region go
        // through the same geometry as the painting did.
        line->SetSelected(true);
        VxGraphics dc(b);
        line->PaintHandles(dc);
        line->HitTest({50, 50});
        GetUnitRegionRects(*line, {0, 0, 200, 200});
    }
    PaintDocument d(true);
    VxShape* flat = AddShape(d.sheet, u"circle", {60, 60, 60, 60}, 241, 0xFF, {1, 1, 0});
    Bitmap b = PaintOn(flat, 0xFFFFFF);
    EXPECT_LE(CountNot(b, 0xFFFFFF), 4) << "a zero-size circle is at most a dot";
    // An area of 0 by 0 must give 0 too. The temporary graphics object lives until the end of the
    // whole statement, so the reference to it holds during the call.
    EXPECT_EQ(flat->PaintIn(*std::make_unique<VxGraphics>(b), 0, 0), 0);
}

TEST(UnitPaint, AUnitPaintedAgainAfterAChangeShowsItsNewGeometry) {
    // A gradient or hatched ellipse (clipped to its outline) painted, changed, painted
    // again: a pixel only the new outline covers is painted, one only the old covered is
    // paper again, and the picture is the changed ellipse's in a document of its own. The
    // unit keeps its painted gradient and the region its fills are clipped to; every change
    // of what the pixels follow from must show.
    struct Case {
        const char* name;
        std::function<void(VxUnit*)> change;
        kv::draw::Point gained, vacated;  // client pixels; x < 0 when the change has none
    };
    auto asShape = [](VxUnit* u) { return static_cast<VxShape*>(u); };
    // The ellipse spans 20 to 140 by 40 to 90. Moved to 60 it reaches 180, gaining (170, 65) and
    // giving up (30, 65); at height 20 it ends at y = 60 and leaves (80, 80). Zoom 1.5 stretches
    // it to 30 to 210, and scrolling by 15 brings its right end to 125, short of (136, 65). Colour
    // changes move no outline, so they are judged by the whole picture alone.
    const Case cases[] = {
        {"moved", [](VxUnit* u) { u->put_Left(60); }, {170, 65}, {30, 65}},
        {"widened", [](VxUnit* u) { u->put_Width(170); }, {175, 65}, {-1, 0}},
        {"flattened", [](VxUnit* u) { u->put_Height(20); }, {-1, 0}, {80, 80}},
        {"front colour", [&](VxUnit* u) { asShape(u)->SetFrontColor(0x00FF00); }, {-1, 0}, {-1, 0}},
        {"back colour", [&](VxUnit* u) { asShape(u)->SetBackColor(0xFF0000); }, {-1, 0}, {-1, 0}},
        {"another gradient", [&](VxUnit* u) { asShape(u)->SetPattern(244); }, {-1, 0}, {-1, 0}},
        {"zoomed", [](VxUnit* u) { u->Document()->SetZoom(1.5); }, {190, 100}, {-1, 0}},
        {"scrolled", [](VxUnit* u) { u->Document()->SetScrollPosition({15, 4}); }, {-1, 0}, {136, 65}},
        {"turned",
         [](VxUnit* u) {
             // (80, 65) is the centre of the ellipse, so it turns in place.
             u->SetOrigin(80, 65);
             u->put_Angle(30);
         },
         {-1, 0}, {-1, 0}},
    };
    const VxRect bounds{20, 40, 140, 90};
    // Both the shape under test and its reference are made here, so they differ in nothing but
    // having been painted before the change.
    auto place = [&](VxSheet* sheet, int pattern) {
        VxShape* shape = AddShape(sheet, u"circle", bounds, pattern, 0xFF, kNoStroke);
        shape->SetBackColor(0x00C0FF);  // a hatch shows both colours over the paper
        return shape;
    };
    for (const int pattern : {241, 5})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(pattern);
        PaintDocument d(true);
        VxShape* shape = place(d.sheet, pattern);
        // This first painting gives the unit something to keep; without it the second would have
        // no old gradient or region to reuse by mistake.
        const Bitmap before = PaintOn(shape, 0xFFFFFF);
        c.change(shape);
        const Bitmap after = PaintOn(shape, 0xFFFFFF);
        // The change must show at all. For cases without a gained or vacated pixel this is the
        // check that tells a real change from one that did nothing.
        EXPECT_NE(std::string(reinterpret_cast<const char*>(before.Bits()), before.Stride() * before.Height()),
                  std::string(reinterpret_cast<const char*>(after.Bits()), after.Stride() * after.Height()));
        if (c.gained.x >= 0) {
            EXPECT_EQ(before.GetPixel(c.gained.x, c.gained.y), 0xFFFFFFu);
            EXPECT_NE(after.GetPixel(c.gained.x, c.gained.y), 0xFFFFFFu);
        }
        if (c.vacated.x >= 0) {
            EXPECT_NE(before.GetPixel(c.vacated.x, c.vacated.y), 0xFFFFFFu);
            EXPECT_EQ(after.GetPixel(c.vacated.x, c.vacated.y), 0xFFFFFFu);
        }
        // The reference has not been painted before its change, so nothing kept can enter its
        // picture.
        PaintDocument fresh(true);
        VxShape* placed = place(fresh.sheet, pattern);
        c.change(placed);
        const Bitmap expected = PaintOn(placed, 0xFFFFFF);
        int differing = 0;
        for (int y = 0; y < after.Height(); ++y)
            for (int x = 0; x < after.Width(); ++x)
                if (after.GetPixel(x, y) != expected.GetPixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    // The window a region was built within is what it holds: painted into a narrow window
    // and then into a wide one, the ellipse shows whole.
    for (const int pattern : {241, 5}) {
        SCOPED_TRACE(pattern);
        PaintDocument d(true);
        VxShape* shape = place(d.sheet, pattern);
        // At 60 pixels wide the bitmap cuts off the ellipse, which reaches to 140. A clip region
        // kept from here and used again on the wide bitmap would leave the part beyond 60
        // unpainted.
        PaintOn(shape, 0xFFFFFF, 60, 200);
        const Bitmap wide = PaintOn(shape, 0xFFFFFF);
        PaintDocument fresh(true);
        const Bitmap expected = PaintOn(place(fresh.sheet, pattern), 0xFFFFFF);
        EXPECT_TRUE(std::memcmp(wide.Bits(), expected.Bits(), size_t(wide.Stride()) * wide.Height()) == 0);
    }
}

TEST(UnitPaint, KeptGradientsStayWithinTheirBudget) {
    // Gradient shapes painted with room to keep them and with none give the same pixels; a
    // spent budget keeps nothing more, and what was kept is given back when the units go.
    const std::size_t before = VxFillMemoBytes();
    // The setter returns the budget it replaces, which is put back near the end so that other
    // tests keep theirs. The new one is 64 * 1,048,576 bytes.
    const std::size_t oldBudget = VxSetFillMemoBudget(std::size_t{64} << 20);
    // The amount held is read while the document and its shapes still exist, and handed out
    // through the argument; on return they are destroyed, so the total asked for outside must be
    // back at its starting value.
    auto paintTwice = [](std::size_t& held) {
        PaintDocument d(true);
        VxShape* a = AddShape(d.sheet, u"circle", {20, 40, 140, 90}, 241, 0xFF, kNoStroke);
        VxShape* b = AddShape(d.sheet, u"rect", {30, 100, 180, 190}, 246, 0xFF00, kNoStroke);
        PaintOn(a, 0xFFFFFF);
        PaintOn(b, 0xFFFFFF);
        // The first round lets each shape keep its gradient and the second paints from it. The
        // second pictures are the ones returned, so the comparison covers the kept pixels and not
        // merely the freshly computed ones.
        const Bitmap again = PaintOn(a, 0xFFFFFF);
        const Bitmap other = PaintOn(b, 0xFFFFFF);
        held = VxFillMemoBytes();
        return std::make_pair(again, other);
    };
    std::size_t keptAll = 0, keptNone = 0;
    const auto withRoom = paintTwice(keptAll);
    EXPECT_GT(keptAll, before);
    EXPECT_EQ(VxFillMemoBytes(), before);
    VxSetFillMemoBudget(0);
    const auto spent = paintTwice(keptNone);
    // With no budget nothing may be added even while the shapes are alive.
    EXPECT_EQ(keptNone, before);
    VxSetFillMemoBudget(oldBudget);
    // Pairs of pointers are listed so that the bitmaps are not copied into the list.
    for (const auto& [x, y] : {std::make_pair(&withRoom.first, &spent.first),
                               std::make_pair(&withRoom.second, &spent.second)}) {
        ASSERT_EQ(x->Height(), y->Height());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(x->Bits()), x->Stride() * x->Height()),
                  std::string(reinterpret_cast<const char*>(y->Bits()), y->Stride() * y->Height()));
    }
}

TEST(UnitPaint, RunModeMarksTheSelectionWhenTheDocumentShowsIt) {
    struct Case {
        const char* name;
        std::function<VxUnit*(VxSheet*)> make;
    };
    const Case cases[] = {
        {"filled shape: hatch", [](VxSheet* s) { return AddShape(s, u"rect", {20, 20, 80, 80}, 1, 0xFFFFFF, kNoStroke); }},
        {"line: stroked again", [](VxSheet* s) { return AddLine(s, {{20, 20}, {80, 80}}, {6, 2}, {1, 3, 0}); }},
        {"element: outline",
         [](VxSheet* s) {
             VxElement* e = AddElement(s);
             AddShape(e, u"rect", {20, 20, 80, 80}, 1, 0xFFFFFF, kNoStroke);
             e->Refresh();
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every picture comes from a new document, so a selection mark cannot carry over from one
        // to the next. The pixels are returned as a string of bytes, which compares whole pictures
        // at once.
        auto render = [&](bool selected, bool shown) {
            PaintDocument d(false);
            d.doc.SetShowSelection(shown);
            VxUnit* unit = c.make(d.sheet);
            unit->SetSelected(selected);
            Bitmap b = PaintOn(unit, 0x808080);
            return std::string(reinterpret_cast<const char*>(b.Bits()), b.Stride() * b.Height());
        };
        // Painted with showing turned on but nothing selected. The marked picture must differ from
        // it, and a selected unit in a document that hides the selection must match it byte for
        // byte.
        const std::string plain = render(false, true);
        EXPECT_NE(render(true, true), plain);
        EXPECT_EQ(render(true, false), plain) << "selection not shown";
    }
}

// The painted extent of the pixels that differ from the background.
struct Ink {
    // An empty extent: left and top start above any pixel position and right and bottom below, so
    // the first inked pixel sets all four. On a blank picture right stays -1, which callers can
    // test for.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink InkOf(const Bitmap& b, Color background) {
    Ink ink;
    EachPixelNot(b, background, [&ink](int x, int y) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    });
    return ink;
}

TEST(UnitPaint, TextLinesWrapAlignAndStayInTheirBox) {
    struct Case {
        const char* name;
        int align;
        bool wrap;
        bool twoLines;   // ink below the first line
        bool atLeft;     // ink starts at the inner left edge, else ends at the inner right one
    };
    const Case cases[] = {
        {"wrapped, top left", 1, true, true, true},
        {"not wrapped: one line clipped to the box", 1, false, false, true},
        {"top right: both lines end at the right", 3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintDocument d(false);
        VxText* text = testing::AddText(d.sheet, {20, 20, 120, 100}, u"ww ww ww ww", 0, 20);
        text->SetBorder(0);
        text->SetTextAlign(c.align);
        text->SetWordWrap(c.wrap ? 1 : 0);
        Bitmap b = PaintOn(text, 0xFFFFFF);
        const Ink ink = InkOf(b, 0xFFFFFF);
        // Asserted first, since the limits below mean nothing for the empty extent of a blank
        // picture.
        ASSERT_GE(ink.right, 0) << "some text painted";
        // The box runs from 20 to 120 and the text keeps 2 pixels clear of it, which leaves 22 to
        // 118.
        EXPECT_GE(ink.left, 22) << "inside the border interval";
        EXPECT_LE(ink.right, 118);
        // The first line starts at 20 + 2 and is given 24 pixels of height, so ink beyond y = 46
        // belongs to a second line.
        EXPECT_EQ(ink.bottom > 20 + 2 + 24, c.twoLines);
        EXPECT_EQ(ink.left <= 26, c.atLeft);
        if (!c.atLeft) {
            // Text set to the right should end near the inner edge at 118; 6 pixels are allowed
            // for the space a letter leaves beside it.
            EXPECT_GE(ink.right, 112);
        }
    }
}

TEST(UnitPaint, TextBorderSidesAndShadow) {
    PaintDocument d(false);
    VxText* text = testing::AddText(d.sheet, {20, 20, 120, 60}, u"", 0);
    text->SetBorder(1 | 4);  // left and right
    text->SetLineColor(0x0000FF);
    Bitmap b = PaintOn(text, 0xFFFFFF);
    EXPECT_EQ(b.GetPixel(20, 40), 0x0000FFu) << "left side";
    EXPECT_EQ(b.GetPixel(120, 40), 0x0000FFu) << "right side, end pixel included";
    EXPECT_EQ(b.GetPixel(70, 20), 0xFFFFFFu) << "no top side";
    // The same text now gets a fill, so its whole box casts a shadow: moved by 10 it covers 30 to
    // 130 by 30 to 70. (125, 65) lies in that alone, while (70, 40) lies in both and must show the
    // fill.
    text->SetPattern(1);
    text->SetBackColor(0x00FF00);
    CastShadow(text, 10, 10, 0);
    b = PaintOn(text, 0xFFFFFF);
    EXPECT_EQ(b.GetPixel(125, 65), 0u) << "a filled text casts its box";
    EXPECT_EQ(b.GetPixel(70, 40), 0x00FF00u) << "the text's own fill on top";
}

TEST(UnitPaint, PreviewCentresTheUnitOnTheBackground) {
    PaintDocument d(false);
    d.doc.FileFields().backColor = 0x00FF00;
    VxShape* shape = AddShape(d.sheet, u"rect", {0, 0, 20, 10}, 1, 0x0000FF, kNoStroke);
    Bitmap b;
    // The bitmap starts black, so the green read at (2, 2) must have been painted by PaintIn.
    ASSERT_TRUE(b.Create(100, 100, 0));
    VxGraphics dc(b);
    EXPECT_EQ(shape->PaintIn(dc, 100, 100), 0);
    EXPECT_EQ(b.GetPixel(50, 50), 0x0000FFu) << "the unit in the middle";
    // At its own place on the sheet the shape would cover (2, 2); finding the background there
    // shows that the unit was moved to the middle and not merely drawn once more.
    EXPECT_EQ(b.GetPixel(2, 2), 0x00FF00u) << "the background around it";
}

}  // namespace
}  // namespace vx
