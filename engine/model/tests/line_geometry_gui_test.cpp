// Line geometry against real unit regions: ends linked at a unit's centre drawn, hit and
// filled only up to that unit's outline while the stored points stay; the line's hit codes
// with point editing, control points and linked ends; cursors and tools of the point tools
// and link lines; point handles; mirroring, sizes and the point lookups; table cells.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/tests/paint_support.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_text.h"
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
    // The second point lies at the box's centre, ((100 + 140) / 2, (30 + 70) / 2) = (120, 50).
    // Kind 6 starts a figure and kind 2 draws a straight segment to the point.
    VxLine* line = AddLine(d.sheet, {{20, 50}, {120, 50}}, {6, 2});
    line->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(line, box, u"p1", u"center"), 0);

    const std::vector<VxPoint> drawn = line->DrawnClientPoints();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, 20) << "the free end is not cut";
    EXPECT_NEAR(drawn[1].x, 100, 1) << "the linked end stops at the box's outline";
    EXPECT_EQ(drawn[1].y, 50);
    EXPECT_EQ(Narrow(line->FormatPoints()), "20,50,6 120,50,2");

    // Dropping the cache makes the hit tests below work from fresh bounds, now that the link is in
    // place.
    line->InvalidateBoundsCache();
    EXPECT_EQ(line->HitTest({60, 50}), 1);
    EXPECT_EQ(line->HitTest({115, 50}), 0) << "the part inside the box is not the line";

    VxPoint end{120, 50};
    EXPECT_FALSE(line->ClipLinkedEnd(0, end, {20, 50})) << "foot 0 has no link";
    VxShape* other = AddShape(d.sheet, u"rect", {0, 0, 10, 10}, 1, 0);
    VxLine* footLinked = AddLine(d.sheet, {{20, 150}, {5, 5}}, {6, 2});
    footLinked->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(footLinked, other, u"p1", u"center"), 0);
    // With its end at (5, 5) and the neighbour at (6, 6), both inside the box from 0 to 10, the
    // segment never crosses the outline. There is nothing to cut at, so the point keeps its value.
    VxPoint inside{5, 5};
    EXPECT_FALSE(footLinked->ClipLinkedEnd(1, inside, {6, 6})) << "a neighbour inside the unit leaves the end";
    EXPECT_EQ(inside.x, 5);
}

TEST(LineLinkedEnds, TheShadowIsCutAtTheLinkedUnitMovedWithIt) {
    // The shadow 30 pixels down misses the box where it stands: only the box moved along
    // with the shadow stops it.
    PaintDocument d(true);
    // The box spans y 30 to 70 and the shadow runs at y 80, below it. Moved down by 30, the box
    // spans 60 to 100 and does meet the shadow.
    VxShape* box = AddShape(d.sheet, u"rect", {100, 30, 140, 70}, 1, 0x00FF00);
    VxLine* line = AddLine(d.sheet, {{20, 50}, {120, 50}}, {6, 2}, {1, 1, 0x0000FF});
    line->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(line, box, u"p1", u"center"), 0);
    line->put_ShadowVisible(1);
    line->put_ShadowOffsetY(30);
    line->put_ShadowColor(0x404040);
    // Setting up the shadow may mark the document, so the flag is cleared here to make the later
    // check speak for the painting alone.
    d.doc.ClearModified();

    kv::draw::Bitmap b;
    ASSERT_TRUE(b.Create(200, 200, 0xFFFFFF));
    VxGraphics dc(b);
    line->PaintShadow(line, dc);
    EXPECT_EQ(b.GetPixel(60, 80), 0x404040u) << "the shadow";
    // x = 97 is just short of the outline at 100 and still painted, while 110 lies past it.
    EXPECT_EQ(b.GetPixel(97, 80), 0x404040u);
    EXPECT_EQ(b.GetPixel(110, 80), 0xFFFFFFu) << "cut at the moved box's outline";
    EXPECT_EQ(b.GetPixel(60, 50), 0xFFFFFFu) << "the line itself is not drawn";

    EXPECT_EQ(Narrow(line->FormatPoints()), "20,50,6 120,50,2");
    EXPECT_EQ(box->Top(), 30) << "the box stays where it is";
    EXPECT_EQ(box->Left(), 100);
    EXPECT_FALSE(d.doc.IsModified()) << "nothing went through the hub";
    EXPECT_NEAR(line->DrawnClientPoints()[1].x, 100, 1) << "the line is cut at the box again";
}

TEST(LineLinkedEnds, LinesLinkedAtEachOthersCentresStayFinite) {
    PaintDocument d(true);
    VxLine* a = AddLine(d.sheet, {{0, 0}, {40, 40}, {0, 80}}, {6, 2, 3}, {}, 1);
    VxLine* b = AddLine(d.sheet, {{100, 0}, {60, 40}, {100, 80}}, {6, 2, 3}, {}, 1);
    // Cutting one line needs the outline of the other, which is itself cut at the first. The calls
    // below have to come back instead of following that circle for ever.
    a->SetLinkMode(3);
    b->SetLinkMode(3);
    ASSERT_EQ(d.sheet->SetLink(a, b, u"p1", u"center"), 0);
    ASSERT_EQ(d.sheet->SetLink(b, a, u"p0", u"center"), 0);
    EXPECT_EQ(a->DrawnClientPoints().size(), 3u);
    EXPECT_EQ(b->HitTest({200, 200}), 0);
}

// The handle images of a unit or line painted on white.
kv::draw::Bitmap HandlesOf(VxUnit* unit) {
    kv::draw::Bitmap b;
    EXPECT_TRUE(b.Create(200, 200, 0xFFFFFF));
    VxGraphics dc(b);
    unit->PaintHandles(dc);
    return b;
}

// Looks at three neighbouring pixels in one row, because a dotted line may have a gap exactly at
// x. There is no such tolerance in y.
bool InkNear(const kv::draw::Bitmap& b, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        if (b.GetPixel(x + dx, y) != 0xFFFFFFu) return true;
    return false;
}

// The edited unit and point index are global state. The destructor sets them back to null and -1,
// so an edited point lasts no longer than the scope that made it.
struct EditedPoint {
    EditedPoint(VxUnit* unit, int index) { SetCurrentUnit(unit), SetCurrentPointIndex(index); }
    ~EditedPoint() { SetCurrentUnit(nullptr), SetCurrentPointIndex(-1); }
};

TEST(LineHitCodes, PointEditingControlPointsProtectionAndLinkedEnds) {
    PaintDocument d(true);
    // With kinds 6, 4, 4, 4 the two middle points are control points of one curve, and the last
    // one is where it ends.
    VxLine* curve = AddLine(d.sheet, {{20, 100}, {40, 60}, {80, 60}, {100, 100}}, {6, 4, 4, 4});
    VxLine* diagonal = AddLine(d.sheet, {{20, 120}, {100, 190}}, {6, 2});
    diagonal->put_SelectMode(0);  // with frame handles
    VxLine* link = AddLine(d.sheet, {{120, 20}, {160, 20}, {160, 60}, {190, 60}}, {6, 2, 2, 2});
    link->SetType(u"linkline");
    VxShape* box = AddShape(d.sheet, u"rect", {140, 120, 180, 160}, 1, 0x00FF00);
    // The second point sits at the box's centre, (160, 140), and is linked there.
    VxLine* held = AddLine(d.sheet, {{110, 190}, {160, 140}}, {6, 2});
    held->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(held, box, u"p1", u"center"), 0);
    struct Case {
        const char* name;
        VxLine* line;
        bool selected, edited, pointEdit;
        int protect;
        VxIntPoint point;
        int hit;
    };
    // 22 stands for a point and 23 for a control point, whatever their index; 1 is the body of the
    // line, 0 a miss and 11 the handle in the middle of the right side. For the diagonal that is x
    // = 100 and y = (120 + 190) / 2 = 155. The edited point of the curve is its end, index 3, so
    // the control point at (80, 60) belongs to it and the one at (40, 60) does not.
    const Case cases[] = {
        {"edited line: a control point beside the edited point", curve, false, true, true, 0, {80, 60}, 23},
        {"edited line: a control point away from it is no handle", curve, false, true, true, 0, {40, 60}, 0},
        {"another line: a control point ends the search", curve, true, false, true, 0, {80, 60}, 0},
        {"the end of a selected curve", curve, true, false, true, 0, {100, 98}, 22},
        {"point editing off: the frame handle", diagonal, true, false, false, 0, {100, 155}, 11},
        {"point editing on: no frame handle, no point there", diagonal, true, false, true, 0, {100, 155}, 0},
        {"not selected, point editing off: a point is the body", diagonal, false, false, false, 0, {20, 120}, 1},
        {"link line: an inner point is the body", link, false, false, true, 0, {160, 20}, 1},
        {"link line: its end", link, false, false, true, 0, {190, 60}, 22},
        {"a protected end the links hold", held, true, false, true, kProtectLinkedMove, {160, 140}, 0},
        {"unprotected, the end is a handle", held, true, false, true, 0, {160, 140}, 22},
        {"a centre-linked end by its peer's centre", held, true, false, false, 0, {161, 141}, 22},
        {"not selected: the peer's centre is not the line", held, false, false, false, 0, {161, 141}, 0},
    };
    // The lines are shared by the rows, so each row sets selection, point editing and protection
    // anew. The held line relies on this: its protection from one row must be gone in the next.
    for (const Case& c : cases) {
        c.line->SetSelected(c.selected);
        c.line->SetPointEdit(c.pointEdit);
        c.line->put_Protect(c.protect);
        // Lives until the end of the pass, so the edited point is still set during HitTest and
        // cleared before the next row.
        EditedPoint edited(c.edited ? c.line : nullptr, c.edited ? 3 : -1);
        c.line->InvalidateBoundsCache();
        EXPECT_EQ(c.line->HitTest(c.point), c.hit) << c.name;
        c.line->SetSelected(false);
    }
}

TEST(LineCursors, PointToolsAndLinkLineSegments) {
    PaintDocument d(true);
    VxLine* line = AddLine(d.sheet, {{20, 20}, {100, 20}, {100, 100}}, {6, 2, 2});
    // The four segments are horizontal, vertical, rising and falling on screen, where y grows
    // downwards. The rows below aim at a spot on each, such as (120, 170), halfway between (100,
    // 190) and (140, 150).
    VxLine* link = AddLine(d.sheet, {{20, 150}, {100, 150}, {100, 190}, {140, 150}, {180, 190}}, {6, 2, 2, 2, 2});
    link->SetType(u"linkline");
    line->SetSelected(true);
    struct Case {
        const char* name;
        VxLine* line;
        int toolIn;
        VxIntPoint point;
        int cursor, toolOut;
    };
    // A point tool that is already chosen keeps its number and affects just the cursor. With tool
    // 0 the call picks one itself: 144 over a point handle, 145 over a segment of a link line.
    const Case cases[] = {
        {"add point over a segment", line, 125, {60, 21}, 115, 125},
        {"add point over a point", line, 125, {100, 100}, 115, 125},
        {"delete point over a point", line, 126, {100, 20}, 102, 126},
        {"break the line over a segment", line, 124, {100, 60}, 102, 124},
        {"change segment over a straight one", line, 122, {60, 20}, 122, 122},
        {"move a point handle", line, 0, {20, 20}, 115, 144},
        {"link line: a horizontal segment moves up and down", link, 0, {60, 150}, 118, 145},
        {"link line: a vertical segment moves sideways", link, 0, {100, 170}, 119, 145},
        {"link line: a rising diagonal", link, 0, {120, 170}, 107, 145},
        {"link line: a falling diagonal", link, 0, {160, 170}, 112, 145},
    };
    for (const Case& c : cases) {
        int tool = c.toolIn, hit = -1;
        EXPECT_EQ(c.line->GetHandleCursor(0, c.point, tool, hit), c.cursor) << c.name;
        EXPECT_EQ(tool, c.toolOut) << c.name;
    }
    ASSERT_EQ(line->SegmentAt({60, 20}), 0);
    // Both insertions go to index 1, so the later one ends up first: (20, 20), (30, 20), (40, 20),
    // (100, 20). The first segment is now a curve, but all its points have y = 20, so (60, 20)
    // still lies on it and the different cursor comes from the kind of segment alone.
    line->SetPointKind(1, kPointBezier);
    line->InsertPoint(1, 40, 20, kPointBezier);
    line->InsertPoint(1, 30, 20, kPointBezier);
    int tool = 122, hit = -1;
    EXPECT_EQ(line->GetHandleCursor(0, {60, 20}, tool, hit), 121) << "a curved segment";
}

TEST(LineHandles, ControlPointsOfTheEditedPointAndNoneInsideALinkLine) {
    PaintDocument d(true);
    VxLine* curve = AddLine(d.sheet, {{20, 100}, {40, 40}, {160, 40}, {180, 100}}, {6, 4, 4, 4});
    kv::draw::Bitmap plain = HandlesOf(curve);
    // (100, 40) is halfway between the two control points.
    EXPECT_FALSE(InkNear(plain, 100, 40)) << "no dotted line away from the edited point";
    EditedPoint edited(curve, 3);
    kv::draw::Bitmap shown = HandlesOf(curve);
    // (170, 70) is the middle between the control point (160, 40) and the edited end (180, 100).
    // The matching spot on the other side, between (20, 100) and (40, 40), is (30, 70).
    EXPECT_TRUE(InkNear(shown, 170, 70)) << "the dotted line from the control point to the edited point";
    EXPECT_FALSE(InkNear(shown, 30, 70)) << "the other control point stays hidden";
    // The edited point is still set here, so the missing handles are due to the switch alone.
    curve->SetPointEdit(false);
    EXPECT_FALSE(InkNear(HandlesOf(curve), 170, 70)) << "point editing off: no point handles";
}

TEST(LineGeometry, MirrorSizesAndPointLookups) {
    // A line without a document is enough for pure geometry.
    VxLine line(nullptr);
    line.AssignPoints({{0, 0}, {10, 5}}, {6, 2});
    // Mode 1 mirrors x about 5, so 0 becomes 10 and 10 becomes 0. Mode 2 below does the same to y
    // about 2.5, turning 0 into 5. Order and kinds of the points stay.
    line.Mirror(1, 5, 2.5);
    EXPECT_EQ(Narrow(line.FormatPoints()), "10,0,6 0,5,2");
    line.Mirror(2, 5, 2.5);
    EXPECT_EQ(Narrow(line.FormatPoints()), "10,5,6 0,0,2");

    line.AssignPoints({{0, 0}, {10.5, 2.4}}, {6, 2});
    int32_t w = 0, h = 0;
    // The size is rounded to whole numbers: 10.5 gives 11 and 2.4 gives 2.
    line.GetNaturalSize(w, h);
    EXPECT_EQ(w, 11) << "halves away from zero";
    EXPECT_EQ(h, 2);

    VxLine closed(nullptr);
    // Kind 3 on the last point closes the figure with a segment back to (0, 0).
    closed.AssignPoints({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, {6, 2, 2, 3});
    struct Case {
        const char* name;
        VxIntPoint point;
        int pointAt, segmentAt;
    };
    // Segments are numbered by their starting point, and a hit may be a little off, as (25, 2) is
    // from y = 0. The closing segment has no number, so a point beside it yields -1.
    const Case cases[] = {
        {"the first point", {1, 1}, 0, 0}, {"an inner point", {50, 48}, 2, 1},
        {"on a segment", {25, 2}, -1, 0},  {"on the closing segment of the last figure", {2, 25}, -1, -1},
        {"nowhere", {100, 100}, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(closed.PointAt(c.point), c.pointAt) << c.name;
        EXPECT_EQ(closed.SegmentAt(c.point), c.segmentAt) << c.name;
    }
    VxLine loop(nullptr);
    loop.AssignPoints({{0, 0}, {50, 0}, {3, 3}}, {6, 2, 2});
    EXPECT_EQ(loop.PointAt({1, 1}), 0) << "near the first and the last point: the first";

    struct Distance {
        const char* name;
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        VxPoint from;
        double distance;
        VxPoint nearest;
    };
    // The nearest point is the foot of the perpendicular if that falls on the segment, and
    // otherwise the closer end. For the diagonal, (0, 10) projects to (5, 5), a distance of
    // sqrt(25 + 25). Curves are measured along the straight lines through their control points:
    // (5, 12) is 2 away from the one at y = 10.
    const Distance distances[] = {
        {"one point", {{3, 4}}, {6}, {0, 0}, 5, {3, 4}},
        {"the foot on a horizontal segment", {{0, 0}, {10, 0}}, {6, 2}, {4, 3}, 3, {4, 0}},
        {"beyond a vertical segment: its end", {{0, 0}, {0, 10}}, {6, 2}, {0, 14}, 4, {0, 10}},
        {"a diagonal's foot", {{0, 0}, {10, 10}}, {6, 2}, {0, 10}, std::sqrt(50.0), {5, 5}},
        {"control points are corners", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {6, 4, 4, 4}, {5, 12}, 2, {5, 10}},
    };
    for (const Distance& c : distances) {
        VxLine l(nullptr);
        l.AssignPoints(c.points, c.kinds);
        VxPoint nearest{};
        EXPECT_NEAR(l.DistanceToPoint(c.from, nearest), c.distance, 1e-9) << c.name;
        EXPECT_NEAR(nearest.x, c.nearest.x, 1e-9) << c.name;
        EXPECT_NEAR(nearest.y, c.nearest.y, 1e-9) << c.name;
    }
}

TEST(LineGeometry, RefreshedBoundsMoveTheLinkedEnds) {
    PaintDocument d(true);
    VxLine* trunk = AddLine(d.sheet, {{0, 0}, {100, 0}}, {6, 2});
    VxLine* branch = AddLine(d.sheet, {{100, 0}, {100, 80}}, {6, 2});
    branch->SetLinkMode(1);
    ASSERT_EQ(d.sheet->SetLink(branch, trunk, u"p0", u"p1"), 0);
    trunk->AssignPoints({{0, 0}, {120, 30}}, {6, 2});
    // Called after the points were replaced, so that the bounds and the branch linked to the
    // trunk's second point follow them. The branch's free end stays at (100, 80).
    trunk->RefreshBounds();
    EXPECT_EQ(trunk->Right(), 120);
    EXPECT_EQ(Narrow(branch->FormatPoints()), "120,30,6 100,80,2") << "the branch's end follows the trunk's";
}

TEST(TableCells, SideBandsCursorsAndFrame) {
    PaintDocument d(true);
    VxText* cell = testing::AddText(d.sheet, {20, 20, 120, 60}, u"");
    cell->put_SelectMode(1);
    struct Case {
        const char* name;
        VxIntPoint point;
        int hit, cursor, tool;
    };
    // The left and right bands share cursor 109, the top and bottom ones 110, and all four select
    // tool 142. The hit code tells the sides apart: 10 left, 11 right, 12 top, 15 bottom.
    const Case cases[] = {
        {"two pixels from the right edge", {118, 40}, 11, 109, 142},
        {"the left edge", {22, 40}, 10, 109, 142},
        {"the bottom edge", {70, 58}, 15, 110, 142},
        {"the top edge", {70, 21}, 12, 110, 142},
        {"inside: the text caret", {70, 40}, 1, 116, 120},
        {"the corner beyond the edges", {121, 61}, 0, 0, -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cell->HitTest(c.point), c.hit) << c.name;
        // -7 is a marker: the last row expects it back, which shows that a miss leaves the tool
        // untouched.
        int tool = -7, hit = -1;
        EXPECT_EQ(cell->GetHandleCursor(0, c.point, tool, hit), c.cursor) << c.name;
        EXPECT_EQ(tool, c.tool) << c.name;
    }
    kv::draw::Bitmap frame = HandlesOf(cell);
    EXPECT_TRUE(InkNear(frame, 70, 20)) << "the dotted frame";

    cell->put_Angle(30);
    VxPoint edge{118, 40};
    // Carries the spot near the right edge along with the rotation, so it still lies in the same
    // band of the turned cell. The hit code therefore remains 11 although no cursor is offered.
    cell->LocalToClient(&edge, 1);
    const VxIntPoint turned{RoundToInt(edge.x), RoundToInt(edge.y)};
    int tool = -7, hit = -1;
    EXPECT_EQ(cell->GetHandleCursor(0, turned, tool, hit), 0) << "a turned cell has no border tool";
    EXPECT_EQ(hit, 11);
}

}  // namespace
}  // namespace vx
