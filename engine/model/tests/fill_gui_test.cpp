#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_fill.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_resources.h"
#include "engine/model/vx_startup.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vx {
namespace {

using kv::draw::Bitmap;
using kv::draw::Color;
using kv::draw::Device;
using kv::draw::Rgb;

constexpr std::int32_t kFront = 0x000000, kBack = 0xC86400;  // black to (0, 100, 200)
constexpr Color kPaper = Rgb(1, 2, 3);

VxFillSpec Spec(int pattern, double right, double bottom, double zoom = 1) {
    VxFillSpec s;
    s.pattern = pattern;
    s.frontColor = kFront;
    s.backColor = kBack;
    s.right = right;
    s.bottom = bottom;
    s.zoom = zoom;
    return s;
}

TEST(Fill, GradientBandCountsFollowThePixelSize) {
    struct Case {
        const char* name;
        VxFillSpec spec;
        int bands;
    };
    const Case cases[] = {
        {"left to right over 100", Spec(242, 100, 50), 100},       {"top to bottom over 50", Spec(244, 100, 50), 50},
        {"both sides meet at the centre", Spec(243, 100, 50), 50}, {"capped at 255", Spec(242, 1000, 10), 255},
        {"narrower than a pixel", Spec(242, 0.3, 10), 1},          {"zoom counts", Spec(244, 10, 50, 2), 100},
        {"centre of a 100 x 40", Spec(241, 100, 40), 50},          {"diagonal doubles", Spec(246, 100, 40), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GradientBandCount(c.spec), c.bands);
    }
    const VxFillSpec s = Spec(242, 100, 50);
    EXPECT_EQ(GradientBandColor(s, 0, 100), Rgb(0, 0, 0));
    EXPECT_EQ(GradientBandColor(s, 99, 100), Rgb(0, 99, 198));
}

TEST(Fill, GradientsPaintTheirBandShapes) {
    Bitmap bmp;
    bmp.Create(10, 10, kPaper);
    Device dc(bmp);
    FillPattern(dc, Spec(243, 10, 4), {}, {0, 0});
    // Both edges start at the front colour; the centre line is nearest the back colour.
    EXPECT_EQ(bmp.GetPixel(0, 1), Rgb(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(9, 1), Rgb(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(4, 1), GradientBandColor(Spec(243, 10, 4), 4, 5));
    EXPECT_EQ(bmp.GetPixel(5, 1), GradientBandColor(Spec(243, 10, 4), 4, 5));
    EXPECT_EQ(bmp.GetPixel(0, 5), kPaper);

    // Centre gradient: rectangular rings reach the corners, a circle leaves them.
    Bitmap rings, circle;
    rings.Create(20, 20, kPaper);
    circle.Create(20, 20, kPaper);
    {
        Device r(rings), c(circle);
        FillPattern(r, Spec(241, 20, 20), {}, {0, 0});
        VxFillSpec round = Spec(241, 20, 20);
        round.circle = true;
        FillPattern(c, round, {}, {0, 0});
    }
    EXPECT_EQ(rings.GetPixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(circle.GetPixel(0, 0), kPaper);
    EXPECT_EQ(circle.GetPixel(0, 10), Rgb(0, 0, 0));
    EXPECT_EQ(rings.GetPixel(10, 10), circle.GetPixel(10, 10));
    EXPECT_NE(rings.GetPixel(10, 10), Rgb(0, 0, 0));
}

// The bands of a gradient painted one polygon (or ellipse path) at a time, each in its own
// solid brush: the look the gradients have always had.
void PaintBandByBand(Device& dc, const VxFillSpec& spec) {
    const int n = GradientBandCount(spec);
    dc.SelectPen(kv::draw::Pen::Null());
    auto device = [&spec](kv::draw::PointF p) { return spec.toDevice ? spec.toDevice(p) : p; };
    for (int k = 0; k < n; ++k) {
        dc.SelectBrush(kv::draw::Brush::Solid(GradientBandColor(spec, k, n)));
        if (spec.pattern == 241 && spec.circle) {
            // Rings of half the size each way, as GradientSizes halves code 241.
            const double w = (spec.right - spec.left) / 2 / n, h = (spec.bottom - spec.top) / 2 / n;
            const double l = spec.left + k * w, t = spec.top + k * h, r = spec.right - k * w, b = spec.bottom - k * h;
            const double q = 0.5522847498, cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
            kv::draw::Path path;
            path.MoveTo(device({r, cy}));
            path.BezierTo(device({r, cy + q * ry}), device({cx + q * rx, b}), device({cx, b}));
            path.BezierTo(device({cx - q * rx, b}), device({l, cy + q * ry}), device({l, cy}));
            path.BezierTo(device({l, cy - q * ry}), device({cx - q * rx, t}), device({cx, t}));
            path.BezierTo(device({cx + q * rx, t}), device({r, cy - q * ry}), device({r, cy}));
            path.CloseFigure();
            dc.FillPath(path);
            continue;
        }
        for (const auto& quad : GradientBand(spec, k, n)) {
            kv::draw::Point pts[4];
            for (int i = 0; i < 4; ++i) {
                const kv::draw::PointF d = device(quad[i]);
                pts[i] = {RoundToInt(d.x), RoundToInt(d.y)};
            }
            dc.Polygon(pts, 4);
        }
    }
}

TEST(Fill, GradientsInOnePassLookAsTheirBandsOneByOne) {
    // Every code, upright and turned by 30 degrees, small (a few pixels per band step of
    // colour) and large (capped band counts), and the ellipse of code 241: the one-pass fill
    // gives the band-by-band pixels within the tolerance of the golden images (no channel
    // more than 4% off, at most one pixel in a thousand beyond that).
    struct Size {
        const char* name;
        double right, bottom, angle;
    };
    const Size sizes[] = {{"70 x 40", 70, 40, 0}, {"300 x 120", 300, 120, 0}, {"70 x 40 turned", 70, 40, 30},
                          {"300 x 120 turned", 300, 120, 30}};
    for (const Size& size : sizes) {
        for (int code = kFirstGradient; code <= kLastGradient + 1; ++code) {
            const bool circle = code > kLastGradient;
            VxFillSpec spec = Spec(circle ? 241 : code, size.right, size.bottom);
            spec.circle = circle;
            spec.frontColor = 0x2040FF;  // (255, 64, 32) to (0, 100, 200)
            const double a = size.angle * kVxPi / 180, ca = std::cos(a), sa = std::sin(a);
            if (size.angle != 0)
                spec.toDevice = [ca, sa](kv::draw::PointF p) {
                    return kv::draw::PointF{60 + p.x * ca - p.y * sa, 20 + p.x * sa + p.y * ca};
                };
            SCOPED_TRACE(std::string(size.name) + " code " + std::to_string(spec.pattern) + (circle ? " ellipse" : ""));
            Bitmap bands, onePass;
            ASSERT_TRUE(bands.Create(400, 240, kPaper));
            ASSERT_TRUE(onePass.Create(400, 240, kPaper));
            {
                Device b(bands), o(onePass);
                PaintBandByBand(b, spec);
                FillPattern(o, spec, {}, {0, 0});
            }
            int differing = 0, painted = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 400; ++x) {
                    const Color p = bands.GetPixel(x, y), q = onePass.GetPixel(x, y);
                    if (p != kPaper) ++painted;
                    const int d = std::max({std::abs(kv::draw::RedOf(p) - kv::draw::RedOf(q)),
                                            std::abs(kv::draw::GreenOf(p) - kv::draw::GreenOf(q)),
                                            std::abs(kv::draw::BlueOf(p) - kv::draw::BlueOf(q))});
                    if (d > 255 * 4 / 100) ++differing;
                }
            EXPECT_GT(painted, size.right * size.bottom / 2);
            EXPECT_LE(differing, 400 * 240 / 1000);
        }
    }
}

TEST(Fill, BrushesAnchorAtTheSheetOriginAndTilesRepeat) {
    // A vertical line every 8 pixels: the set bit takes the back colour.
    VxPatternEntry lines;
    lines.kind = VxPatternEntry::Kind::Brush;
    lines.rows.fill(0x80);
    int painted = 0;
    VxPatternEntry tile;
    tile.kind = VxPatternEntry::Kind::Tile;
    tile.tileBounds = {10, 10, 14, 13};
    tile.paintTile = [&painted](Device& d) {
        ++painted;
        d.SetPixel({10, 10}, Rgb(255, 0, 0));
    };
    const std::vector<VxPatternEntry> table = {VxPatternEntry{}, lines, lines, tile};

    Bitmap bmp;
    bmp.Create(24, 12, kPaper);
    Device dc(bmp);
    VxFillSpec a = Spec(2, 5, 4), b = Spec(2, 16, 4);
    b.left = 5;
    FillPattern(dc, a, table, {0, 0});
    FillPattern(dc, b, table, {0, 0});
    const Color back = Rgb(0, 100, 200);
    EXPECT_EQ(bmp.GetPixel(0, 2), back);
    EXPECT_EQ(bmp.GetPixel(8, 2), back);  // continues across the common edge at x = 5
    EXPECT_EQ(bmp.GetPixel(5, 2), Rgb(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(17, 2), kPaper);

    // Tiles of 4 x 3 laid from the sheet origin: columns 0, 4, 8 and rows 3, 6, 9 meet 0..10 x 5..11.
    VxFillSpec t = Spec(3, 10, 11);
    t.top = 5;
    FillPattern(dc, t, table, {0, 0});
    EXPECT_EQ(painted, 3 * 3);
    EXPECT_EQ(bmp.GetPixel(4, 6), Rgb(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(8, 9), Rgb(255, 0, 0));

    // Codes without an entry, 0 and the picture codes draw nothing.
    Bitmap none;
    none.Create(4, 4, kPaper);
    Device nd(none);
    for (int code : {0, 4, 200, 254, 255}) FillPattern(nd, Spec(code, 4, 4), table, {0, 0});
    EXPECT_EQ(none.GetPixel(1, 1), kPaper);
}

TEST(Fill, UnitFillsAreClippedToTheRegionAndHatchedWhenSelected) {
    VxPatternEntry solid;
    solid.kind = VxPatternEntry::Kind::Brush;
    solid.rows.fill(0xFF);  // every bit takes the back colour
    VxPatternEntry vertical;
    vertical.kind = VxPatternEntry::Kind::Brush;
    vertical.rows.fill(0x7F);  // one column in the front colour
    const std::vector<VxPatternEntry> table = {VxPatternEntry{}, solid, vertical};
    const kv::draw::Region triangle = [] {
        const kv::draw::Point pts[] = {{0, 0}, {8, 0}, {0, 8}};
        return kv::draw::Region::FromPolygon(pts, 3, kv::draw::FillMode::Alternate);
    }();
    struct Case {
        const char* name;
        bool hasRegion, hasParent;
        VxSelectionHatch hatch;
        Color inside, outside, hatchColumn;
    };
    const Color back = Rgb(0, 100, 200);
    const Case cases[] = {
        {"clipped to the region", true, true, {}, back, kPaper, back},
        {"no region on a sheet child paints nothing", false, true, {}, kPaper, kPaper, kPaper},
        {"no region and no parent paints unclipped", false, false, {}, back, back, back},
        {"selected in run mode is hatched", true, true, {true, 2, 0xFF0000}, back, kPaper, Rgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bmp;
        bmp.Create(10, 10, kPaper);
        Device dc(bmp);
        FillUnit(dc, Spec(1, 8, 8), c.hasRegion ? &triangle : nullptr, c.hasParent, nullptr, nullptr, table, {0, 0},
                 c.hatch);
        EXPECT_EQ(bmp.GetPixel(1, 1), c.inside);
        EXPECT_EQ(bmp.GetPixel(6, 6), c.outside);
        EXPECT_EQ(bmp.GetPixel(0, 2), c.hatchColumn);
        kv::draw::Region clip;
        EXPECT_FALSE(dc.ClipRegion(clip));
    }
    // Pictures are drawn after the fill, in the same clip.
    Bitmap red;
    red.Create(2, 2, Rgb(255, 0, 0));
    VxPicture picture(red);
    VxPictureOwner owner;
    owner.pattern = 254;
    owner.right = owner.bottom = 8;
    Bitmap bmp;
    bmp.Create(10, 10, kPaper);
    Device dc(bmp);
    FillUnit(dc, Spec(254, 8, 8), &triangle, true, &picture, &owner, table, {0, 0});
    EXPECT_EQ(bmp.GetPixel(1, 1), Rgb(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(6, 6), kPaper);
    EXPECT_EQ(ContrastColor(Rgb(255, 0, 0)), Rgb(204, 0, 0));
    EXPECT_EQ(ContrastColor(Rgb(0, 0, 0)), Rgb(51, 51, 51));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A unit painting one pixel at its top-left corner, as a pattern sheet's drawing.
class Dot : public VxUnit {
public:
    explicit Dot(VxDocument* d) : VxUnit(d) {}
    void Paint(VxGraphics& dc) override { dc.SetPixel({RoundToInt(Left()), RoundToInt(Top())}, Rgb(255, 0, 0)); }
};

TEST(Fill, PatternLibraryEntriesBecomeBrushesAndTiles) {
    VxDocument library(false);
    VxSheet* sheet = library.AddSheet(u"tile");
    auto* dot = new Dot(&library);
    dot->SetRect(2, 1, 6, 4);  // a 4 x 3 tile whose drawing marks its corner
    sheet->AppendUnit(dot);
    sheet->SetVisibleState(false);
    std::vector<VxPatternInfo> info(3);
    info[1].kind = VxPatternInfo::Kind::Brush;
    info[1].rows.fill(0x80);
    info[2].kind = VxPatternInfo::Kind::Tile;
    info[2].sheet = sheet;
    const std::vector<VxPatternEntry> table = PatternEntriesFrom(info);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].kind, VxPatternEntry::Kind::Null);
    EXPECT_EQ(table[1].kind, VxPatternEntry::Kind::Brush);
    EXPECT_EQ(table[1].rows, info[1].rows);
    ASSERT_EQ(table[2].kind, VxPatternEntry::Kind::Tile);
    EXPECT_EQ(table[2].tileBounds, (kv::draw::Rect{2, 1, 6, 4}));

    Bitmap bmp;
    bmp.Create(12, 9, kPaper);
    Device dc(bmp);
    FillPattern(dc, Spec(2, 12, 9), table, {0, 0});
    // Tiles from the sheet origin every 4 x 3 pixels, each with its corner dot.
    for (const kv::draw::Point p : {kv::draw::Point{0, 0}, {4, 3}, {8, 6}})
        EXPECT_EQ(bmp.GetPixel(p.x, p.y), Rgb(255, 0, 0));
    EXPECT_EQ(bmp.GetPixel(1, 1), kPaper);
    EXPECT_FALSE(sheet->IsVisible());  // shown only while it is drawn

    // Before start-up has loaded the library the built-in table serves.
    const std::vector<VxPatternEntry> builtIn = {VxPatternEntry{}};
    EXPECT_EQ(&LibraryPatterns(builtIn), &builtIn);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(Fill, ContrastColourStepsTheValueByAFifthOrAHalf) {
    // Bright colours get darker, dark ones lighter; hue and saturation stay.
    const Color bright = Rgb(200, 100, 0), dark = Rgb(40, 20, 0);
    const Color small = ContrastColor(bright), large = ContrastColor(bright, false);
    EXPECT_NEAR(kv::draw::RedOf(small), 149, 1);
    EXPECT_NEAR(kv::draw::GreenOf(small), 75, 1);
    EXPECT_NEAR(kv::draw::RedOf(large), 72, 1);
    EXPECT_NEAR(kv::draw::GreenOf(large), 36, 1);
    EXPECT_EQ(kv::draw::BlueOf(large), 0);
    EXPECT_NEAR(kv::draw::RedOf(ContrastColor(dark, false)), 168, 1);
    // Black has no hue: it becomes grey.
    const Color grey = ContrastColor(Rgb(0, 0, 0), false);
    EXPECT_NEAR(kv::draw::RedOf(grey), 128, 1);
    EXPECT_EQ(kv::draw::RedOf(grey), kv::draw::BlueOf(grey));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// After start-up the fills come from the pattern library (here its built-in form).
TEST(Fill, DefaultPatternLibraryGivesSolidAndHatchedFills) {
    const kv::test::TempDir temp("kv_fill_library");
    const std::filesystem::path& dir = temp.path();
    VxStartUp(dir.u16string() + u"/");
    const std::vector<VxPatternEntry> builtIn = {VxPatternEntry{}};
    const std::vector<VxPatternEntry>& table = LibraryPatterns(builtIn);
    ASSERT_NE(&table, &builtIn);
    ASSERT_GT(table.size(), 7u);
    EXPECT_EQ(&LibraryPatterns(builtIn), &table);  // kept while the library is unchanged
    auto paint = [&](int code) {
        Bitmap bmp;
        bmp.Create(8, 8, kPaper);
        Device dc(bmp);
        FillPattern(dc, Spec(code, 8, 8), table, {0, 0});
        return bmp;
    };
    const Color back = Rgb(0, 100, 200), front = Rgb(0, 0, 0);
    // Code 1: solid in the back colour.
    const Bitmap solid = paint(1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(solid.GetPixel(x, y), back) << x << "," << y;
    // Code 2: whole rows of the front colour (horizontal lines); code 3 whole columns.
    auto rowsOf = [&](const Bitmap& b, bool columns) {
        int lines = 0;
        for (int i = 0; i < 8; ++i) {
            bool all = true;
            for (int j = 0; j < 8; ++j) all = all && (columns ? b.GetPixel(i, j) : b.GetPixel(j, i)) == front;
            lines += all;
        }
        return lines;
    };
    EXPECT_GE(rowsOf(paint(2), false), 1);
    EXPECT_EQ(rowsOf(paint(2), true), 0);
    EXPECT_GE(rowsOf(paint(3), true), 1);
    VxTearDown();
    EXPECT_EQ(&LibraryPatterns(builtIn), &builtIn);
}

}  // namespace
}  // namespace vx
