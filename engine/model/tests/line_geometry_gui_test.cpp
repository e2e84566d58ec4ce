// Line geometry against real unit regions: ends linked at a unit's centre drawn, hit and
// filled only up to that unit's outline while the stored points stay.
#include <gtest/gtest.h>

#include "engine/model/tests/paint_support.h"
#include "engine/model/vx_graph_driver.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

using kv::test::Narrow;
using testing::AddLine;
using testing::AddShape;
using testing::PaintDocument;

TEST(LineLinkedEnds, CutAtACentreLinkedUnitWhileStoredPointsStay) {
    PaintDocument d(true);
    VxShape* box = AddShape(d.sheet, u"rect", {100, 30, 140, 70}, 1, 0x00FF00);
    VxLine* line = AddLine(d.sheet, {{20, 50}, {120, 50}}, {6, 2});
    line->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(line, box, u"p1", u"center"), 0);

    const std::vector<VxPoint> drawn = line->DrawnClientPoints();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, 20) << "the free end is not cut";
    EXPECT_NEAR(drawn[1].x, 100, 1) << "the linked end stops at the box's outline";
    EXPECT_EQ(drawn[1].y, 50);
    EXPECT_EQ(Narrow(line->FormatPoints()), "20,50,6 120,50,2");

    line->InvalidateBoundsCache();
    EXPECT_EQ(line->HitTest({60, 50}), 1);
    EXPECT_EQ(line->HitTest({115, 50}), 0) << "the part inside the box is not the line";

    VxPoint end{120, 50};
    EXPECT_FALSE(line->ClipLinkedEnd(0, end, {20, 50})) << "foot 0 has no link";
    VxShape* other = AddShape(d.sheet, u"rect", {0, 0, 10, 10}, 1, 0);
    VxLine* footLinked = AddLine(d.sheet, {{20, 150}, {5, 5}}, {6, 2});
    footLinked->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(footLinked, other, u"p1", u"center"), 0);
    VxPoint inside{5, 5};
    EXPECT_FALSE(footLinked->ClipLinkedEnd(1, inside, {6, 6})) << "a neighbour inside the unit leaves the end";
    EXPECT_EQ(inside.x, 5);
}

TEST(LineLinkedEnds, LinesLinkedAtEachOthersCentresStayFinite) {
    PaintDocument d(true);
    VxLine* a = AddLine(d.sheet, {{0, 0}, {40, 40}, {0, 80}}, {6, 2, 3}, {}, 1);
    VxLine* b = AddLine(d.sheet, {{100, 0}, {60, 40}, {100, 80}}, {6, 2, 3}, {}, 1);
    a->SetLinkMode(3);
    b->SetLinkMode(3);
    ASSERT_EQ(d.sheet->SetLink(a, b, u"p1", u"center"), 0);
    ASSERT_EQ(d.sheet->SetLink(b, a, u"p0", u"center"), 0);
    EXPECT_EQ(a->DrawnClientPoints().size(), 3u);
    EXPECT_EQ(b->HitTest({200, 200}), 0);
}

}  // namespace
}  // namespace vx
