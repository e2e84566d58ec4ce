#include "engine/model/vx_page.h"

#include <gtest/gtest.h>

#include "engine/document/vx_document.h"
#include "engine/model/vx_graph_driver.h"

namespace vx {
namespace {

using kv::draw::Rgb;

constexpr kv::draw::Color kGrey = Rgb(100, 100, 100), kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0),
                          kMargin = Rgb(192, 192, 192);

TEST(PageGui, PaperWithShadowOutlineAndDottedMargins) {
    VxDocument doc(true);
    doc.FileFields().paperBounds = VxRect{0, 0, 100, 50};
    doc.FileFields().paperMargin = VxRect{21, 29.69, 21, 29.69};  // a tenth of each side
    kv::draw::Bitmap target;
    ASSERT_TRUE(target.Create(120, 70, kGrey));
    {
        VxGraphics dc(target);
        dc.SetViewportOrigin({5, 5});
        doc.Page()->Paint(dc);
    }
    auto at = [&](int x, int y) { return target.GetPixel(x + 5, y + 5); };
    // Outline on the first and last column and row, white paper inside.
    EXPECT_EQ(at(0, 0), kBlack);
    EXPECT_EQ(at(99, 20), kBlack);
    EXPECT_EQ(at(50, 49), kBlack);
    EXPECT_EQ(at(50, 25), kWhite);
    // Shadow 5 pixels along the right and the bottom, offset by 5.
    EXPECT_EQ(at(102, 30), kBlack);
    EXPECT_EQ(at(102, 2), kGrey);
    EXPECT_EQ(at(30, 52), kBlack);
    EXPECT_EQ(at(2, 52), kGrey);
    EXPECT_EQ(at(106, 30), kGrey);
    // The margin frame lies a tenth inside: dotted, so some of its pixels are grey-blue.
    int frame = 0, gaps = 0;
    for (int x = 11; x < 89; ++x) (at(x, 5) == kMargin ? frame : gaps)++;
    EXPECT_GT(frame, 20);
    EXPECT_GT(gaps, 20);
    EXPECT_EQ(at(50, 4), kWhite);
}

}  // namespace
}  // namespace vx
