// The document paints into any drawing device: one unit, a selection, the whole drawing,
// and the range scaled into a rectangle.
#include <gtest/gtest.h>

#include "engine/document/tests/paint_probe.h"
#include "engine/document/vx_document_paint.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_system_params.h"

namespace vx {
namespace {

using kv::draw::Rgb;
using testing::AddProbe;
using testing::PaintProbe;

constexpr kv::draw::Color kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255), kGrey = Rgb(100, 100, 100),
                          kGreen = Rgb(0, 160, 0);

class DocumentPainting : public ::testing::Test {
protected:
    // Design documents show hidden units of the active sheet unless told otherwise.
    void SetUp() override {
        SystemParams().showInVisible = false;
        doc.FileFields().paperVisible = false;
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        ASSERT_TRUE(target.Create(60, 40, kGrey));
    }
    void TearDown() override { SystemParams().showInVisible = true; }
    VxDocument doc{true};
    VxSheet* sheet = nullptr;
    kv::draw::Bitmap target;
};

TEST_F(DocumentPainting, AHiddenUnitPaintsWhenAskedForAloneAndStaysHidden) {
    PaintProbe* probe = AddProbe(sheet, kRed, 10, 10, 20, 20);
    probe->SetVisibleState(false);
    VxGraphics dc(target);
    doc.PaintTo(dc, probe);
    EXPECT_EQ(target.GetPixel(15, 15), kRed);
    EXPECT_FALSE(probe->IsVisible());
    // The whole drawing leaves it out.
    probe->paints = 0;
    doc.PaintTo(dc, nullptr);
    EXPECT_EQ(probe->paints, 0);
}

TEST_F(DocumentPainting, WholeDrawingIsThePageThenTheShownSheetsInZOrder) {
    PaintProbe* below = AddProbe(sheet, kRed, 10, 10, 30, 30);
    PaintProbe* above = AddProbe(sheet, kBlue, 20, 20, 40, 30);
    VxSheet* other = doc.AddSheet(u"other");  // neither active nor shown
    PaintProbe* elsewhere = AddProbe(other, kGreen, 0, 0, 5, 5);
    doc.FileFields().paperVisible = true;
    doc.FileFields().paperBounds = VxRect{2, 2, 50, 35};
    VxGraphics dc(target);
    doc.PaintTo(dc, nullptr);
    EXPECT_EQ(target.GetPixel(15, 15), kRed);
    EXPECT_EQ(target.GetPixel(25, 25), kBlue);
    EXPECT_EQ(target.GetPixel(45, 20), Rgb(255, 255, 255));  // the paper
    EXPECT_EQ(target.GetPixel(1, 1), kGrey);
    EXPECT_EQ(below->paints, 1);
    EXPECT_EQ(above->paints, 1);
    EXPECT_EQ(elsewhere->paints, 0);
}

TEST_F(DocumentPainting, SelectionGroupPaintsItsShownMembers) {
    PaintProbe* a = AddProbe(sheet, kRed, 0, 0, 10, 10);
    PaintProbe* b = AddProbe(sheet, kBlue, 20, 0, 30, 10);
    PaintProbe* hidden = AddProbe(sheet, kGreen, 40, 0, 50, 10);
    hidden->SetVisibleState(false);
    sheet->Select(a);
    sheet->Select(b);
    sheet->Select(hidden);
    VxUnit* selection = sheet->SelectionGroup();
    ASSERT_NE(selection, nullptr);
    VxGraphics dc(target);
    doc.PaintTo(dc, selection);
    EXPECT_EQ(a->paints, 1);
    EXPECT_EQ(b->paints, 1);
    EXPECT_EQ(hidden->paints, 0);
}

TEST_F(DocumentPainting, PaintInKeepsTheRangesAspectCentred) {
    // A 100 x 50 range drawn into 300 x 100 is 200 wide, with 50 empty pixels either side.
    ASSERT_TRUE(doc.SetRange(VxRect{0, 0, 100, 50}));
    doc.FileFields().backColor = 0x00FFFF;  // yellow
    AddProbe(sheet, kRed, 0, 0, 100, 50);
    auto paintIn = [&](int width, int height) {
        kv::draw::Bitmap b;
        EXPECT_TRUE(b.Create(width, height, kGrey));
        VxGraphics dc(b);
        doc.PaintIn(dc, width, height);
        return b;
    };
    const kv::draw::Bitmap wide = paintIn(300, 100);
    EXPECT_EQ(wide.GetPixel(49, 50), kGrey);
    EXPECT_EQ(wide.GetPixel(51, 50), kRed);
    EXPECT_EQ(wide.GetPixel(248, 50), kRed);
    EXPECT_EQ(wide.GetPixel(251, 50), kGrey);
    // Taller than the aspect: centred vertically.
    const kv::draw::Bitmap tall = paintIn(100, 100);
    EXPECT_EQ(tall.GetPixel(50, 24), kGrey);
    EXPECT_EQ(tall.GetPixel(50, 30), kRed);
    EXPECT_EQ(tall.GetPixel(50, 76), kGrey);
}

TEST_F(DocumentPainting, PaintInCountsYUpwardsInThatCoordinateMode) {
    ASSERT_TRUE(doc.SetRange(VxRect{0, 0, 100, 50}));
    doc.SetCoordinate(1);
    AddProbe(sheet, kRed, 0, 40, 100, 50);  // the upper band when y counts upwards
    kv::draw::Bitmap picture;
    ASSERT_TRUE(picture.Create(100, 50, kGrey));
    VxGraphics dc(picture);
    doc.PaintIn(dc, 100, 50);
    EXPECT_EQ(picture.GetPixel(50, 3), kRed);
    EXPECT_NE(picture.GetPixel(50, 45), kRed);
}

TEST_F(DocumentPainting, PaintInOfAnUnpaintableRangeFillsTheBackground) {
    // A range far too large for one picture gives the background colour, not a crash.
    ASSERT_TRUE(doc.SetRange(VxRect{0, 0, 1e7, 1e7}));
    doc.FileFields().backColor = 0x00FFFF;
    VxGraphics dc(target);
    doc.PaintIn(dc, 60, 40);
    EXPECT_EQ(target.GetPixel(30, 20), Rgb(255, 255, 0));
    // Empty targets draw nothing.
    doc.PaintIn(dc, 0, 10);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(BlendBitmap, OpacityTransparentColourAndTheDestinationEdges) {
    using kv::draw::Rgb;
    kv::draw::Bitmap target, source;
    ASSERT_TRUE(target.Create(4, 4, Rgb(0, 0, 200)));
    ASSERT_TRUE(source.Create(3, 3, Rgb(200, 100, 0)));
    source.SetPixel(1, 1, Rgb(255, 0, 255));  // the transparent colour
    kv::draw::Device dc(target);
    dc.SetViewportOrigin({1, 0});
    // (1, 1) in client pixels is (2, 1) in the bitmap; the source's last column falls off.
    ASSERT_TRUE(BlendBitmap(dc, 1, 1, source, 25, Rgb(255, 0, 255)));
    EXPECT_EQ(target.GetPixel(2, 1), Rgb(50, 25, 150));
    EXPECT_EQ(target.GetPixel(3, 2), Rgb(0, 0, 200));  // the transparent pixel is skipped
    EXPECT_EQ(target.GetPixel(1, 1), Rgb(0, 0, 200));
    // Opacity 100 copies; -1 keys nothing.
    ASSERT_TRUE(BlendBitmap(dc, -2, -1, source, 100, -1));
    EXPECT_EQ(target.GetPixel(0, 0), Rgb(255, 0, 255));
    // Far outside, or without pixels: nothing happens.
    EXPECT_TRUE(BlendBitmap(dc, 1 << 30, -(1 << 30), source, 50, -1));
    EXPECT_FALSE(BlendBitmap(dc, 0, 0, kv::draw::Bitmap(), 50, -1));
}

}  // namespace
}  // namespace vx
