// Hit testing: unit regions of the graphics driver, the outline point toward a unit, the
// rectangle test of rubber-band selection, frame-handle cursors and line hit codes.
#include <gtest/gtest.h>

#include "engine/model/tests/paint_support.h"
#include "engine/model/vx_graph_driver.h"

namespace vx {
namespace {

using testing::AddElement;
using testing::AddLine;
using testing::AddShape;
using testing::AddText;
using testing::PaintDocument;

// Rubber-band cases: whether the rectangle meets the unit.
struct RectangleCase {
    const char* name;
    VxUnit* unit;
    VxIntRect rect;
    bool meets;
};

// The rectangles are passed one at a time, as an array of one, so a failure carries the name of
// its own case. EXPECT rather than ASSERT lets the remaining cases run after a failure.
void ExpectRectangles(std::initializer_list<RectangleCase> cases) {
    for (const RectangleCase& c : cases) EXPECT_EQ(c.unit->IntersectsRects(&c.rect, 1), c.meets) << c.name;
}

// Several units share the frame (10, 10, 50, 50) and are all asked about (30, 30), so their
// different answers must come from fill or picture and not from where they lie on the sheet.
TEST(UnitRegion, WhatEachClassCovers) {
    PaintDocument d(true);
    VxShape* unfilled = AddShape(d.sheet, u"rect", {10, 10, 50, 50}, 0, 0);
    VxShape* filled = AddShape(d.sheet, u"rect", {10, 10, 50, 50}, 1, 0);
    VxShape* circle = AddShape(d.sheet, u"circle", {100, 0, 200, 100}, 1, 0);
    VxShape* pictured = AddShape(d.sheet, u"rect", {10, 10, 50, 50}, 0, 0);
    kv::draw::Bitmap image;
    ASSERT_TRUE(image.Create(4, 4, 0xFF));
    pictured->SetPictureBitmap(&image);
    // The text is empty, so the hit expected at (70, 70) has to come from its frame and not from
    // any letters.
    VxText* text = AddText(d.sheet, {60, 60, 90, 80}, u"");
    VxLine* polygon = AddLine(d.sheet, {{0, 100}, {40, 100}, {40, 140}}, {6, 2, 3}, {}, 1);
    // Same points and kinds as polygon; only the fill differs, which is what makes (35, 110)
    // belong to one and not to the other.
    VxLine* open = AddLine(d.sheet, {{0, 100}, {40, 100}, {40, 140}}, {6, 2, 3});
    VxElement* element = AddElement(d.sheet);
    AddShape(element, u"rect", {150, 150, 160, 160}, 1, 0);
    AddShape(element, u"rect", {180, 180, 190, 190}, 0, 0);
    // Filled like the first child, so that the miss at (175, 155) follows from the lock and not
    // from a lacking fill.
    VxShape* locked = AddShape(element, u"rect", {170, 150, 180, 160}, 1, 0);
    locked->SetLockedState(true);
    element->Refresh();
    struct Case {
        const char* name;
        VxUnit* unit;
        VxIntPoint point;
        bool inside;
    };
    // The circle has its centre at (150, 50) and a radius of 50: (102, 2) is 48 away on both axes,
    // about 67.9 in all, hence in the frame but outside the figure. The triangle's slanted side
    // runs along y = x + 100: at x = 35 it reaches down to 135, so 110 is inside; at x = 5 it ends
    // at 105, so 135 is outside.
    const Case cases[] = {
        {"unfilled shape: no region", unfilled, {30, 30}, false},
        {"filled shape inside", filled, {30, 30}, true},
        {"filled shape outside", filled, {60, 30}, false},
        {"circle centre", circle, {150, 50}, true},
        {"a picture without pattern", pictured, {30, 30}, true},
        {"circle corner of its frame", circle, {102, 2}, false},
        {"text frame", text, {70, 70}, true},
        {"filled line inside the triangle", polygon, {35, 110}, true},
        {"filled line outside the triangle", polygon, {5, 135}, false},
        {"open line: no region", open, {35, 110}, false},
        {"element: filled child", element, {155, 155}, true},
        {"element: unfilled child has none", element, {185, 185}, false},
        {"element: locked child left out", element, {175, 155}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitContainsPoint(*c.unit, c.point), c.inside) << c.name;
    }
    EXPECT_TRUE(GetUnitRegionRects(*unfilled, {0, 0, 200, 200}).empty());
    const std::vector<VxIntRect> rects = GetUnitRegionRects(*filled, {0, 0, 200, 200});
    // Asserted because rects[0] is read next, which an empty vector does not have.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 10);
    EXPECT_EQ(rects[0].right, 50);
}

TEST(UnitRegion, OutlinePointTowardTheCentre) {
    PaintDocument d(true);
    VxShape* shape = AddShape(d.sheet, u"rect", {40, 40, 80, 80}, 1, 0);
    // The shape's centre is (60, 60), so the way from (0, 60) is level and meets the left edge at
    // (40, 60). The -1 values lie off the shape and so tell an unwritten result from a written
    // one.
    VxPoint out{-1, -1};
    EXPECT_TRUE(shape->OutlinePointToward({0, 60}, out));
    EXPECT_EQ(out.x, 40);
    EXPECT_EQ(out.y, 60);
    // Set back because the call above wrote 40 and 60; a refused call must return false and leave
    // the -1 standing.
    out = {-1, -1};
    EXPECT_FALSE(shape->OutlinePointToward({50, 50}, out)) << "a point inside";
    EXPECT_EQ(out.x, -1);
    kv::draw::PointF to{60, 60}, found;
    EXPECT_FALSE(NearestOutlinePoint(*shape, {50, 50}, to, found));
    EXPECT_EQ(to.x, 60) << "to is left alone";
    VxShape* unfilled = AddShape(d.sheet, u"rect", {40, 40, 80, 80}, 0, 0);
    EXPECT_FALSE(unfilled->OutlinePointToward({0, 60}, out)) << "no region, no outline point";
}

TEST(UnitRegion, RectanglesMeetTheRegionOrSpanTheUnit) {
    PaintDocument d(true);
    VxShape* circle = AddShape(d.sheet, u"circle", {0, 0, 100, 100}, 1, 0);
    VxShape* unfilled = AddShape(d.sheet, u"rect", {0, 0, 100, 100}, 0, 0);
    // The rectangle (0, 0, 5, 5) comes nearest to the circle's centre (50, 50) with its corner (5,
    // 5), still about 63.6 away against a radius of 50. The unfilled shape has no region to meet,
    // so a rectangle inside it misses, while one reaching past both its top and its bottom counts.
    ExpectRectangles({
        {"frame corner outside the circle", circle, {0, 0, 5, 5}, false},
        {"inside the circle", circle, {45, 45, 55, 55}, true},
        {"away from the unit", circle, {150, 150, 160, 160}, false},
        {"spans the unit across", circle, {-10, 40, 110, 41}, true},
        {"unfilled: inside the frame", unfilled, {45, 45, 55, 55}, false},
        {"unfilled: spanning it", unfilled, {40, -10, 41, 110}, true},
    });
    // Touches gives its answer through the last argument, apart from the returned 0; starting from
    // false makes sure the true was written by the call.
    bool touches = false;
    EXPECT_EQ(circle->Touches(45, 45, 55, 55, touches), 0);
    EXPECT_TRUE(touches);
}

TEST(UnitHit, CursorForAngle) {
    const struct {
        double angle;
        int cursor;
    } cases[] = {{0, 119}, {22, 119}, {45, 112}, {100, 118}, {135, 107}, {200, 119}, {250, 118}, {315, 107}, {340, 119}};
    for (const auto& c : cases) EXPECT_EQ(CursorForAngle(c.angle), c.cursor) << c.angle;
}

// Texts answer the frame handles of the unit base.
TEST(UnitHit, HandleCursorsAndTools) {
    PaintDocument d(true);
    VxText* shape = AddText(d.sheet, {40, 40, 140, 100}, u"");
    struct Case {
        const char* name;
        VxIntPoint point;
        int flags;
        bool selected;
        int cursor, tool;
    };
    // The text spans 40 to 140 by 40 to 100, which makes (90, 70) its centre. The corner (40, 40)
    // is asked twice: it is a handle while the text is selected and part of the body while it is
    // not.
    const Case cases[] = {
        {"body: move", {90, 70}, 0, true, 103, 148},
        {"body with Ctrl: copy", {90, 70}, 8, true, 106, 152},
        {"unselected handle position: move", {40, 40}, 0, false, 103, 148},
        {"left edge", {40, 70}, 0, true, 119, 153},
        {"top edge", {90, 40}, 0, true, 118, 153},
        {"top-left corner", {40, 40}, 0, true, 112, 153},
        {"top-right corner", {140, 40}, 0, true, 107, 153},
        {"off the unit", {10, 10}, 0, true, 0, -1},
    };
    for (const Case& c : cases) {
        shape->SetSelected(c.selected);
        // Selection changes from case to case, so bounds kept from the case before are dropped
        // ahead of the question.
        shape->InvalidateBoundsCache();
        int tool = -1, hit = -1;
        EXPECT_EQ(shape->GetHandleCursor(c.flags, c.point, tool, hit), c.cursor) << c.name;
        EXPECT_EQ(tool, c.tool) << c.name;
    }
    shape->SetSelected(true);
    d.doc.SetCoordinate(1);
    // Here hit is an input as well: (0, 0) lies off the text, so the cursor must follow from the
    // 13 passed in. That is the code HitTest gives for the top-left corner (40, 40), whose cursor
    // was 112 in the cases above and becomes 107 with the other y direction.
    int tool = -1, hit = 13;
    EXPECT_EQ(shape->GetHandleCursor(0, {0, 0}, tool, hit), 107) << "y counted upwards swaps the diagonals";
}

TEST(UnitHit, HighlightedUnitOffersHandlesAndAWiderRectangle) {
    PaintDocument d(true);
    VxText* shape = AddText(d.sheet, {40, 40, 140, 100}, u"");
    EXPECT_EQ(shape->HitTest({40, 40}), 1);
    const VxRect plain = shape->GetClientBounds();
    SetCurrentUnit(shape);
    // The bounds worked out for plain would otherwise still be held, without the wider margin of a
    // current unit.
    shape->InvalidateBoundsCache();
    EXPECT_EQ(shape->HitTest({40, 40}), 13);
    const VxRect wide = shape->GetClientBounds();
    EXPECT_EQ(wide.left, plain.left - kVxHitTolerance);
    // The current unit is set outside the document, so it is cleared while shape still exists; a
    // later test must not start with a pointer to it.
    SetCurrentUnit(nullptr);
}

TEST(LineHit, PointsSegmentsAndInside) {
    PaintDocument d(true);
    VxLine* line = AddLine(d.sheet, {{20, 20}, {100, 20}, {100, 100}, {20, 100}}, {6, 2, 2, 3});
    VxLine* filled = AddLine(d.sheet, {{120, 20}, {190, 20}, {190, 90}, {120, 90}}, {6, 2, 2, 3}, {}, 1);
    struct Case {
        const char* name;
        VxLine* unit;
        bool selected;
        VxIntPoint point;
        int hit;
    };
    // The handle cases allow a small miss: (21, 21) is one pixel off the first point on both axes
    // and (20, 98) is two above the last. At (60, 60) the point is 40 away from each side, so only
    // a fill could make it a hit.
    const Case cases[] = {
        {"first point of a selected line", line, true, {21, 21}, 21},
        {"last point", line, true, {20, 98}, 22},
        {"inner point", line, true, {100, 20}, 23},
        {"a point of a line not selected is its body", line, false, {100, 20}, 1},
        {"near a segment", line, false, {60, 22}, 1},
        {"on the closing segment", line, false, {20, 60}, 1},
        {"middle of an unfilled figure", line, false, {60, 60}, 0},
        {"middle of a filled figure", filled, false, {150, 50}, 1},
        {"far away", line, false, {180, 180}, 0},
    };
    for (const Case& c : cases) {
        c.unit->SetSelected(c.selected);
        c.unit->InvalidateBoundsCache();
        EXPECT_EQ(c.unit->HitTest(c.point), c.hit) << c.name;
    }
    // A line made without a document must still answer HitTest, with 0.
    VxLine orphan(nullptr);
    EXPECT_EQ(orphan.HitTest({0, 0}), 0) << "no document, no hit";
}

TEST(LineHit, RectanglesMeetSegments) {
    PaintDocument d(true);
    VxLine* diagonal = AddLine(d.sheet, {{0, 0}, {100, 100}}, {6, 2});
    VxLine* triangle = AddLine(d.sheet, {{0, 100}, {100, 100}, {100, 0}}, {6, 2, 3}, {}, 1);
    // The diagonal runs along y = x, and in the second rectangle y stays at or below 30 while x
    // starts at 60. The triangle's slanted side is x + y = 100: the third rectangle, with sums
    // from 130 up, touches no side and meets through the fill, and the last one, with sums up to
    // 40, stays outside.
    ExpectRectangles({
        {"across the diagonal", diagonal, {40, 45, 60, 55}, true},
        {"beside the diagonal", diagonal, {60, 10, 90, 30}, false},
        {"inside the filled triangle", triangle, {70, 60, 80, 70}, true},
        {"in the triangle's frame but outside it", triangle, {5, 5, 20, 20}, false},
    });
}

TEST(LineBounds, GrowForMarkersDoubleLinesAndArrows) {
    testing::ArrowLibrary arrows;
    PaintDocument d(true);
    VxLine* plain = AddLine(d.sheet, {{50, 50}, {150, 50}}, {6, 2});
    const VxRect base = plain->GetClientBounds();
    VxLine* point = AddLine(d.sheet, {{50, 50}}, {6});
    EXPECT_EQ(point->GetClientBounds().left, 50 - 5 - 3) << "the stroke margin and the marker";
    VxLine* twin = AddLine(d.sheet, {{50, 50}, {150, 50}}, {6, 2});
    twin->SetLineOffset(8);
    // An offset of 8 raises the top by 16, twice the offset.
    EXPECT_EQ(twin->GetClientBounds().top, base.top - 16);
    VxLine* arrowed = AddLine(d.sheet, {{50, 50}, {150, 50}}, {6, 2}, {1, 6, 0});
    arrowed->SetEndArrow(1);
    arrowed->InvalidateBoundsCache();
    const VxRect line = arrowed->GetClientBounds();
    const VxRect arrow = arrowed->GetDecoration(u"arrow2")->GetClientBounds();
    EXPECT_GT(arrow.left, 80) << "the arrow is placed at the end";
    // The line's bounds have to take in the arrow, since client bounds decide what a repaint
    // draws.
    EXPECT_GE(line.right, arrow.right);
    EXPECT_LE(line.top, arrow.top);
}

TEST(Markers, KeptForTheirOwnerOnly) {
    PaintDocument a(true), b(true);
    // Added ahead of the Clear, so it must be gone afterwards: two markers are left of the three
    // added. Clear also names the owner of those that follow.
    VxMarkers::Add({10, 10}, 1);
    VxMarkers::Clear(&a.doc);
    // Coordinates are rounded to the nearest whole pixel: 10.6 becomes 11 and 20.4 becomes 20.
    VxMarkers::Add({10.6, 20.4}, 1);
    VxMarkers::Add({40, 40}, 4);
    ASSERT_EQ(VxMarkers::List().size(), 2u);
    EXPECT_EQ(VxMarkers::List()[0].x, 11);
    EXPECT_EQ(VxMarkers::List()[0].y, 20);
    kv::draw::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(60, 60, 0xFFFFFF));
    kv::draw::Device dc(bitmap);
    // The other document draws first, while the bitmap is still blank; once the owner has drawn,
    // the pixel could no longer tell the two apart.
    VxMarkers::Draw(&b.doc, dc);
    EXPECT_EQ(bitmap.GetPixel(40, 40), 0xFFFFFFu) << "another document draws none";
    VxMarkers::Draw(&a.doc, dc);
    EXPECT_NE(bitmap.GetPixel(40, 40), 0xFFFFFFu);
    // The list is not part of either document, so it is emptied here for the tests that follow.
    VxMarkers::Clear(nullptr);
    EXPECT_TRUE(VxMarkers::List().empty());
}

TEST(GraphDriverBlend, BytesMixByPercent) {
    // The bitmap called null is one on which Create was not called; BlendDib must refuse it on
    // either side.
    kv::draw::Bitmap target, other, null;
    ASSERT_TRUE(target.Create(3, 2, 0));
    ASSERT_TRUE(other.Create(3, 2, kv::draw::Rgb(200, 200, 200)));
    // The result goes into the first bitmap: 0 moved 25 percent of the way to 200 gives 50.
    EXPECT_TRUE(BlendDib(target, other, 25));
    EXPECT_EQ(target.GetPixel(2, 1), kv::draw::Rgb(50, 50, 50));
    EXPECT_FALSE(BlendDib(target, null, 50));
    EXPECT_FALSE(BlendDib(null, other, 50));
}

}  // namespace
}  // namespace vx
