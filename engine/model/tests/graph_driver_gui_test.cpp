/*
 * Exercises the graph driver's helpers for pens, dash patterns, colours, segment clipping and path
 * stroking. Pen and clipping checks compare returned values, while stroking checks paint on an
 * in-memory bitmap and read single pixels back. LineTypes() and GreyPrint() give access to state
 * that outlives a test, so the tests that write to them put it back at their end.
 */
#include "engine/model/vx_graph_driver.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using kv::draw::Bitmap;
using kv::draw::Device;
using kv::draw::PointF;
using kv::draw::Rgb;

TEST(GraphDriver, PensFollowLineTypeAndWidth) {
    struct Case {
        const char* name;
        VxLineStyle style;
        kv::draw::PenStyle penStyle;
        bool geometric;
        int width;
        std::vector<int> dashes;
        kv::draw::LineCap cap;
    };
    using kv::draw::LineCap;
    using kv::draw::PenStyle;
    // Widths are rounded before the pen is chosen: 1.4 becomes 1 and gives a plain pen, 1.5
    // becomes 2 and gives a geometric one. A dashed type is geometric even at width 1. Type 40
    // lies past the table and falls back to a solid line.
    const Case cases[] = {
        {"type 0 draws nothing", {0, 3, 0}, PenStyle::Null, false, 1, {}, LineCap::Round},
        {"width 0 is one pixel", {1, 0, 0}, PenStyle::Solid, false, 1, {}, LineCap::Round},
        {"width 1.4 is a plain pen", {1, 1.4, 0}, PenStyle::Solid, false, 1, {}, LineCap::Round},
        {"width 1.5 is geometric 2", {1, 1.5, 0}, PenStyle::Solid, true, 2, {}, LineCap::Flat},
        {"dash-dot at width 3", {4, 3, 0}, PenStyle::User, true, 3, {27, 18, 9, 18}, LineCap::Flat},
        {"dashes at width 1", {3, 1, 0}, PenStyle::User, true, 1, {3, 3}, LineCap::Flat},
        {"round line end", {1, 4, 0, true, 1}, PenStyle::Solid, true, 4, {}, LineCap::Round},
        {"beyond the table is solid", {40, 2, 0}, PenStyle::Solid, true, 2, {}, LineCap::Flat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::draw::Pen pen = MakeStrokePen(c.style);
        EXPECT_EQ(pen.style, c.penStyle);
        // A null pen draws nothing, so the width and cap in its row are filler.
        if (c.penStyle == PenStyle::Null) continue;
        EXPECT_EQ(pen.geometric, c.geometric);
        EXPECT_EQ(pen.width, c.width);
        EXPECT_EQ(pen.dashes, c.dashes);
        // The cap counts for geometric pens; Round in the plain rows is not compared.
        if (c.geometric) {
            EXPECT_EQ(pen.cap, c.cap);
        }
    }
}

TEST(GraphDriver, DashTableEntriesAreParsed) {
    // A copy is needed because the assignments below write straight into the shared table.
    std::vector<std::string> saved = LineTypes();
    LineTypes()[2] = "5";
    LineTypes()[3] = "1,2,3,4,5,6,7,8";
    LineTypes()[5] = "-2.5, 4.4";
    int d[kMaxDashValues];
    EXPECT_EQ(GetDashPattern(2, d), 1);
    // One dash value makes no pattern, so the pen stays solid although the entry parses.
    EXPECT_EQ(MakeStrokePen({2, 2, 0}).style, kv::draw::PenStyle::Solid);
    // Eight numbers are listed but six are taken, in order, so the last slot holds 6.
    EXPECT_EQ(GetDashPattern(3, d), 6);
    EXPECT_EQ(d[5], 6);
    ASSERT_EQ(GetDashPattern(5, d), 2);
    // Signs are dropped and fractions rounded: -2.5 becomes 3 and 4.4 becomes 4.
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], 4);
    // An index on either side of the table gives no values instead of reading outside it.
    EXPECT_EQ(GetDashPattern(-1, d), 0);
    EXPECT_EQ(GetDashPattern(16, d), 0);
    LineTypes() = saved;
}

TEST(GraphDriver, StrokesAndSkipsLineTypeZero) {
    Bitmap bmp;
    bmp.Create(20, 10);
    Device dc(bmp);
    const PointF pts[] = {{1, 5}, {18, 5}};
    const std::uint8_t kinds[] = {kv::draw::kPtMoveTo, kv::draw::kPtLineTo};
    EXPECT_FALSE(StrokePath(dc, {0, 1, 0}, pts, kinds, 2, false));
    EXPECT_EQ(bmp.GetPixel(5, 5), Rgb(255, 255, 255));
    EXPECT_TRUE(StrokePath(dc, {1, 1, 0x0000FF}, pts, kinds, 2, false));
    // The low byte of a colour is red, so 0x0000FF reads back as Rgb(255, 0, 0).
    EXPECT_EQ(bmp.GetPixel(5, 5), Rgb(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(5, 4), Rgb(255, 255, 255));

    // Dash-dot at width 3: dashes of 27, 18, 9 and 18 pixels along the line.
    Bitmap dashed;
    dashed.Create(100, 10);
    Device dd(dashed);
    const PointF line[] = {{0, 5}, {99, 5}};
    ASSERT_TRUE(StrokePath(dd, {4, 3, 0}, line, kinds, 2, false));
    // One period is 27 + 18 + 9 + 18 = 72 pixels: ink at 0 to 26 and 45 to 53, gaps at 27 to 44
    // and 54 to 71. The samples stay clear of the borders between them.
    for (int x : {2, 25, 47, 52}) EXPECT_EQ(dashed.GetPixel(x, 5), Rgb(0, 0, 0)) << x;
    for (int x : {29, 43, 56, 70}) EXPECT_EQ(dashed.GetPixel(x, 5), Rgb(255, 255, 255)) << x;
}

TEST(GraphDriver, ColoursResolveSystemAndGreyPrinting) {
    // The high bit marks a system colour, whose index is in the low bits, here 5.
    EXPECT_EQ(ResolveColor(-2147483648 + 5, false), SystemColor(5));
    EXPECT_EQ(ResolveColor(0x123456, true), 0x123456u);
    GreyPrint() = {true, 0xFFFFFF};
    EXPECT_EQ(ResolveColor(0xFFFFFF, true), 0xFFFFFFu);
    // For printing, the grey is the mean of the channels: 255 / 3 = 85, which is 0x55 in each
    // byte. Without printing the same red turns black.
    EXPECT_EQ(ResolveColor(0x0000FF, true), 0x555555u);
    EXPECT_EQ(ResolveColor(0x0000FF, false), 0u);
    // The second field names the colour that comes out white, here green even when not printing.
    GreyPrint() = {true, 0x00FF00};
    EXPECT_EQ(ResolveColor(0x00FF00, false), 0xFFFFFFu);
    GreyPrint() = {};
}

TEST(GraphDriver, SegmentsEnterRectanglesAndRegions) {
    const kv::draw::Rect r{10, 10, 20, 20};
    struct Case {
        const char* name;
        PointF from, to;
        bool ok;
        PointF at;
    };
    // The first row meets y = 10 a third of the way down, at x = 22 - 10 / 3, about 18.67. It
    // passes x = 20 earlier, at y = 6, which is outside the rectangle. A segment that starts
    // inside has no entry point and fails.
    const Case cases[] = {
        {"above right, crossing the top edge", {22, 0}, {12, 30}, true, {22 - 10.0 / 3, 10}},
        {"above right, through the right edge", {30, 5}, {10, 25}, true, {20, 15}},
        {"straight down from above", {15, 0}, {15, 30}, true, {15, 10}},
        {"from the left", {0, 15}, {30, 15}, true, {10, 15}},
        {"horizontal along the top edge", {0, 10}, {15, 10}, true, {10, 10}},
        {"below, moving away", {15, 30}, {15, 40}, false, {}},
        {"inside", {15, 15}, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointF at;
        ASSERT_EQ(ClipSegmentToRect(c.from, c.to, r, at), c.ok);
        if (c.ok) {
            EXPECT_NEAR(at.x, c.at.x, 1e-9);
            EXPECT_NEAR(at.y, c.at.y, 1e-9);
        }
    }

    const PointF square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    kv::draw::Region region = PolygonRegion(square, 4);
    EXPECT_TRUE(region.Contains({15, 15}));
    EXPECT_FALSE(region.Contains({25, 15}));
    PointF to{15, 15}, out;
    // The target is passed in and moved: (15, 15) is pulled back to the left edge at (10, 15).
    // When the start is already inside the region, the call fails and leaves the target alone.
    ASSERT_TRUE(NearestOutlinePoint(region, {0, 15}, to, out));
    EXPECT_EQ(to, (PointF{10, 15}));
    PointF inside{0, 0};
    EXPECT_FALSE(NearestOutlinePoint(region, {15, 15}, inside, out));
    EXPECT_EQ(inside, (PointF{0, 0}));
    EXPECT_FALSE(NearestOutlinePoint(kv::draw::Region(), {0, 15}, to, out));
}

TEST(GraphDriver, SmoothStrokesKeepFractionalPoints) {
    const PointF points[2] = {{10.3, 21}, {90.3, 21}};  // between two pixel rows
    const std::uint8_t kinds[2] = {6, 2};
    struct Case {
        const char* name;
        bool smooth;
        bool printing;
        bool blended;  // partly covered pixels on both rows the line touches
    };
    const Case cases[] = {
        {"rounded", false, false, false}, {"smooth", true, false, true}, {"smooth but printing", true, true, false}};
    for (const Case& c : cases) {
        Bitmap b;
        ASSERT_TRUE(b.Create(100, 40, Rgb(255, 255, 255)));
        Device dc(b);
        VxLineStyle style{1, 1, 0};
        // Printing overrides the smooth flag, so the third case expects the same unblended pixels
        // as the first.
        style.printing = c.printing;
        EXPECT_TRUE(StrokePath(dc, style, points, kinds, 2, c.smooth)) << c.name;
        const int upper = kv::draw::RedOf(b.GetPixel(50, 20)), lower = kv::draw::RedOf(b.GetPixel(50, 21));
        // Blended means that both rows hold a value strictly between black and white; one solid
        // row and one white row do not count.
        EXPECT_EQ(upper > 0 && upper < 255 && lower > 0 && lower < 255, c.blended) << c.name;
    }
}

}  // namespace
}  // namespace vx
