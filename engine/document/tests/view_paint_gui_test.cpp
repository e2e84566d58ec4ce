// Painting of the view without a window: the grid's dots and lines, its colour, its first
// line below a negative start, the background fill, and the design marks over the units.
#include <gtest/gtest.h>

#include "engine/document/tests/paint_probe.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_system_params.h"

namespace vx {
namespace {

using kv::draw::Rgb;

class ViewPaint : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SystemParams();
        doc.FileFields().paperVisible = false;
        doc.SetActiveSheet(doc.AddSheet(u"main"));
        doc.SetGridSize(8);
        ASSERT_TRUE(bitmap.Create(64, 48, Rgb(9, 9, 9)));
    }
    void TearDown() override { SystemParams() = saved_; }
    void Grid(VxIntRect r) {
        VxGraphics dc(bitmap);
        doc.PaintGrid(dc, r);
    }
    VxSystemParams saved_;
    VxDocument doc{true};
    kv::draw::Bitmap bitmap;
};

TEST_F(ViewPaint, GridDotsAtEveryCrossingInAGreyOfHalfLightness) {
    SystemParams().gridMode = 0;
    Grid({0, 0, 64, 48});
    const kv::draw::Color grey = Rgb(128, 128, 128);  // white moved down by 0.5
    EXPECT_EQ(bitmap.GetPixel(0, 0), grey);
    EXPECT_EQ(bitmap.GetPixel(8, 16), grey);
    EXPECT_EQ(bitmap.GetPixel(56, 40), grey);
    EXPECT_EQ(bitmap.GetPixel(4, 0), Rgb(9, 9, 9)) << "between crossings nothing is written";
    EXPECT_EQ(bitmap.GetPixel(8, 9), Rgb(9, 9, 9));
    // A dark background gives a lighter grid.
    doc.FileFields().backColor = 0x000000;
    Grid({0, 0, 64, 48});
    EXPECT_EQ(bitmap.GetPixel(8, 8), Rgb(128, 128, 128));
}

TEST_F(ViewPaint, GridLinesAlternateSolidAndDashed) {
    SystemParams().gridMode = 1;
    // Scrolled so that the sheet's origin lies at client (16, 16): the lines through it
    // are solid, their neighbours dashed three on, three off.
    doc.SetScrollPosition({-16, -16});
    Grid({0, 0, 64, 48});
    const kv::draw::Color line = Rgb(204, 204, 204), back = Rgb(9, 9, 9);
    for (int y : {0, 1, 2, 3, 4, 5, 30, 47}) EXPECT_EQ(bitmap.GetPixel(16, y), line) << "solid at y " << y;
    for (int y : {0, 1, 2, 6, 7}) EXPECT_EQ(bitmap.GetPixel(24, y), line) << "dashed, on at y " << y;
    for (int y : {3, 4, 5, 9, 10, 11}) EXPECT_EQ(bitmap.GetPixel(24, y), back) << "dashed, off at y " << y;
    EXPECT_EQ(bitmap.GetPixel(8, 0), line);
    EXPECT_EQ(bitmap.GetPixel(8, 3), back);
    // Only the rectangle is drawn.
    ASSERT_TRUE(bitmap.Create(64, 48, back));
    Grid({20, 20, 40, 40});
    EXPECT_EQ(bitmap.GetPixel(16, 30), back);
    EXPECT_EQ(bitmap.GetPixel(32, 30), line);
}

TEST_F(ViewPaint, AGridRectangleStartingBelowZeroStillHasItsFirstLine) {
    SystemParams().gridMode = 1;
    doc.SetScrollPosition({-3, 0});  // client x 0 is sheet x -3
    Grid({0, 0, 64, 48});
    EXPECT_EQ(bitmap.GetPixel(3, 10), Rgb(204, 204, 204)) << "the solid line through the origin";
    // The line at sheet -8 lies left of the bitmap; the one at 8 is there.
    EXPECT_EQ(bitmap.GetPixel(11, 0), Rgb(204, 204, 204));
}

TEST_F(ViewPaint, TheViewPaintsBackgroundGridUnitsAndDesignMarks) {
    SystemParams().showGrid = true;
    SystemParams().gridMode = 0;
    doc.FileFields().backColor = 0xFF0000;  // blue
    auto* probe = testing::AddProbe(doc.ActiveSheet(), Rgb(255, 0, 0), 20, 20, 40, 40);
    const VxIntRect all{0, 0, 64, 48};
    {
        VxGraphics dc(bitmap);
        doc.PaintView(dc, &all, 1);
    }
    EXPECT_EQ(bitmap.GetPixel(3, 3), Rgb(0, 0, 255));
    EXPECT_NE(bitmap.GetPixel(8, 8), Rgb(0, 0, 255)) << "a grid dot";
    EXPECT_EQ(bitmap.GetPixel(30, 30), Rgb(255, 0, 0));
    EXPECT_EQ(probe->paints, 1);
    // A unit outside the rectangles painted is not painted.
    probe->paints = 0;
    const VxIntRect corner{0, 0, 10, 10};
    {
        VxGraphics dc(bitmap);
        doc.PaintView(dc, &corner, 1);
    }
    EXPECT_EQ(probe->paints, 0);
    // A run document draws no grid.
    VxDocument run(false);
    run.FileFields().paperVisible = false;
    run.FileFields().backColor = 0xFF0000;
    run.SetActiveSheet(run.AddSheet(u"s"));
    ASSERT_TRUE(bitmap.Create(64, 48));
    {
        VxGraphics dc(bitmap);
        run.PaintView(dc, &all, 1);
    }
    EXPECT_EQ(bitmap.GetPixel(8, 8), Rgb(0, 0, 255));
}

TEST_F(ViewPaint, APatternedBackgroundIsLaidOverTheView) {
    // Horizontal hatch: lines in the front colour on the back colour.
    doc.FileFields().pattern = 2;
    doc.FileFields().backColor = 0xFFFFFF;
    doc.FileFields().frontColor = 0x0000FF;  // red
    SystemParams().showGrid = false;
    const VxIntRect all{0, 0, 64, 48};
    {
        VxGraphics dc(bitmap);
        doc.PaintView(dc, &all, 1);
    }
    int red = 0, white = 0;
    for (int y = 0; y < 48; ++y) {
        red += bitmap.GetPixel(30, y) == Rgb(255, 0, 0);
        white += bitmap.GetPixel(30, y) == Rgb(255, 255, 255);
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(white, red);
}

}  // namespace
}  // namespace vx
