// The view's geometry without a window: coordinates in both modes, the zoom series and the
// grid step, snapping, the rotation grip and the content that fitting fits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/document/tests/doc_fixture.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_system_params.h"

namespace vx {
namespace {

using testing::DocFixture;

class ViewGeometry : public DocFixture {
protected:
    // The system parameters are global and outlive the fixture. Putting the grid back here also
    // covers a test that stops early after switching it off.
    void TearDown() override {
        SystemParams().showGrid = true;
        DocFixture::TearDown();
    }
};

TEST_F(ViewGeometry, ClientAndSheetPointsInBothModes) {
    doc.StoreRange({50, 60, 450, 360});
    for (int mode : {0, 1}) {
        // Mode 0 counts y downwards, so the top edge 60 maps to client 0; mode 1 counts upwards
        // and the bottom edge 360 does.
        doc.SetCoordinate(mode);
        doc.StoreZoom(1);
        doc.SetScrollPosition({0, 0});
        // y up: the range's bottom-left corner is the client origin.
        VxPoint corner{50, mode ? 360.0 : 60.0};
        doc.SheetToClient(corner);
        EXPECT_EQ(corner.x, 0) << mode;
        EXPECT_EQ(corner.y, 0) << mode;
        doc.StoreZoom(2.5);
        doc.SetScrollPosition({13, -7});
        // The points include one outside the range, since the conversion must not clamp. With an
        // odd zoom and scroll, the way there and back is exact only up to rounding.
        for (VxPoint p : {VxPoint{0, 0}, VxPoint{123.25, -40}, VxPoint{450, 360}}) {
            VxPoint q = p;
            doc.SheetToClient(q);
            doc.ClientToSheet(q);
            EXPECT_NEAR(q.x, p.x, 1e-9) << mode;
            EXPECT_NEAR(q.y, p.y, 1e-9) << mode;
        }
        VxRect r{100, 100, 200, 150};
        // With y up the two edges trade places on conversion, so they must be put in order again.
        doc.SheetRectToClient(r);
        EXPECT_LE(r.top, r.bottom) << "an ordered rectangle stays ordered, mode " << mode;
        EXPECT_LE(r.left, r.right) << mode;
    }
}

TEST_F(ViewGeometry, ZoomSeriesAndGridStep) {
    const struct {
        double v, next;
    } series[] = {{0.000001, 0.000002}, {0.05, 0.1}, {0.1, 0.2}, {0.2, 0.5}, {0.5, 1},
                  {1, 2},               {2, 5},     {5, 10},    {50, 100}, {0.3, 0.5}};
    // 0.3 is no member of the series: the next step is the first member above it, 0.5.
    for (const auto& s : series) EXPECT_DOUBLE_EQ(NextZoomStep(s.v), s.next) << s.v;
    // Grid size 8: 8 times the member of the series nearest to 1 / zoom (0.25 lies nearer
    // to 0.2 than to 0.5, 3.33 nearer to 2 than to 5).
    const struct {
        double zoom, step;
    } steps[] = {{1, 8}, {2, 4}, {0.1, 80}, {0.3, 16}, {4, 1.6}, {1.0 / 3, 16}, {0.25, 40}};
    doc.SetGridSize(8);
    // For example, zoom 0.25 gives 1 / zoom = 4, nearest to 5, so 8 * 5 = 40; zoom 4 gives 0.25,
    // nearest to 0.2, so 1.6.
    for (const auto& s : steps) {
        doc.StoreZoom(s.zoom);
        EXPECT_NEAR(doc.GridStep(), s.step, 1e-9) << "zoom " << s.zoom;
    }
}

TEST_F(ViewGeometry, SnappingOnlyInDesignModeWithTheGridShown) {
    doc.SetGridSize(8);
    doc.StoreZoom(2);  // a step of 4
    SystemParams().showGrid = true;
    // 9.9 / 4 = 2.475 rounds to 2, giving 8; -6 / 4 = -1.5 rounds to -2, giving -8.
    EXPECT_EQ(doc.SnapToGrid(9.9), 8);
    EXPECT_EQ(doc.SnapToGrid(-6), -8) << "halves away from zero";
    VxPoint p{7.2, 1.1};
    doc.SnapPointToGrid(p);
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 0);
    SystemParams().showGrid = false;
    EXPECT_EQ(doc.SnapToGrid(9.9), 9.9);
    SystemParams().showGrid = true;
    VxDocument run(false);
    EXPECT_EQ(run.SnapToGrid(9.9), 9.9);
}

TEST_F(ViewGeometry, RotationGripStaysFortyPixelsFromTheCentre) {
    // AddBox takes edges, not sizes: this box spans 20 to 60 and 100 to 140, so the origin set
    // next is its centre.
    VxUnit* box = AddBox(20, 100, 60, 140);
    box->SetOrigin(40, 120);
    sheet->Select(box);
    for (double zoom : {1.0, 2.0}) {
        doc.StoreZoom(zoom);
        doc.UpdateRotateHandle();
        EXPECT_EQ(doc.RotateCenter().x, 40);
        EXPECT_EQ(doc.RotateCenter().y, 120);
        EXPECT_NEAR(doc.RotateHandle().x, 40, 1e-9);
        // The distance is fixed in client pixels, so in sheet units it shrinks with the zoom: 40
        // at zoom 1, 20 at zoom 2.
        EXPECT_NEAR(doc.RotateHandle().y, 120 - 40 / zoom, 1e-9) << "above the origin at zoom " << zoom;
    }
    // Several units: from the centre of their bounds, straight up.
    sheet->Select(AddBox(100, 100, 120, 120));
    doc.StoreZoom(1);
    doc.UpdateRotateHandle();
    EXPECT_EQ(doc.RotateCenter().x, 70);
    EXPECT_EQ(doc.RotateCenter().y, 120);
    EXPECT_EQ(doc.RotateHandle().y, 80);
}

TEST_F(ViewGeometry, ContentBounds) {
    // Hidden first, so that the page does not widen the bounds checked before it is switched on.
    doc.FileFields().paperVisible = false;
    doc.StoreRange({0, 0, 500, 400});
    VxRect content;
    doc.GetContentBounds(content);
    EXPECT_EQ(content, (VxRect{0, 0, 500, 400})) << "an empty sheet gives the range";
    AddBox(10, 20, 30, 40);
    VxUnit* turned = AddBox(100, 100, 140, 100);
    turned->SetOrigin(100, 100);
    turned->put_Angle(90);
    // Its box reaches to 600, but the expected right and bottom edges are its origin, 310 and 320.
    VxUnit* fixed = AddBox(300, 300, 600, 600);
    fixed->SetOrigin(310, 320);
    fixed->put_Protect(kProtectFixedSize);
    doc.GetContentBounds(content);
    EXPECT_NEAR(content.left, 10, 1e-9);
    EXPECT_NEAR(content.top, 20, 1e-9);
    EXPECT_NEAR(content.right, 310, 1e-9) << "a fixed-size unit counts by its origin";
    EXPECT_NEAR(content.bottom, 320, 1e-9);
    // The page counts when it is visible.
    doc.FileFields().paperVisible = true;
    doc.FileFields().paperBounds = {-50, 0, 210, 297};
    doc.GetContentBounds(content);
    EXPECT_EQ(content.left, -50);
}

TEST_F(ViewGeometry, ZoomIsClampedAndRefusesWhatNoViewCanUse) {
    // The whole set is copied because TearDown restores showGrid alone.
    const VxSystemParams saved = SystemParams();
    SystemParams().zoomMax = 50;
    EXPECT_TRUE(doc.SetZoom(80));
    EXPECT_EQ(doc.Zoom(), 50);
    EXPECT_TRUE(doc.IsModified());
    // Refused, not clamped: 80 was lowered to 50 above, while 1e6 is turned down and the zoom
    // stays at 50.
    for (double bad : {0.0, -1.0, std::nan(""), 1.0 / 0.0, 1e-9, 1e6}) EXPECT_FALSE(doc.SetZoom(bad)) << bad;
    EXPECT_EQ(doc.Zoom(), 50);
    doc.FileFields().fitMode = 2;
    doc.SetZoom(3);
    EXPECT_EQ(doc.FitMode(), 0) << "an explicit zoom leaves the fit mode";
    SystemParams() = saved;
}

}  // namespace
}  // namespace vx
