// Shape units: standard outlines, the label inset of circles, and when the cached outline
// is dropped, moved or rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/control/vx_errors.h"
#include "engine/model/tests/paint_support.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"

namespace vx {
namespace {

TEST(ShapeOutline, StandardFigures) {
    struct Case {
        const char* name;
        std::u16string type;
        int count;
        uint8_t lastKind;
    };
    // A rectangle is four points, the last of kind 3, a closing line. A circle is a start point
    // and four Bezier curves of three points each, 1 + 4 * 3 = 13, the last of kind 5, a closing
    // curve. Type names match in any case. A library name gives 0, which leaves the figure to the
    // shape library.
    const Case cases[] = {
        {"rect", u"rect", 4, 3},
        {"circle", u"circle", 13, 5},
        {"capital circle", u"Circle", 13, 5},
        {"library name", u"star5", 0, 0},
    };
    const VxRect bounds{10, 20, 110, 70};
    for (const Case& c : cases) {
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        ASSERT_EQ(VxShape::StandardOutline(c.type, bounds, points, kinds), c.count) << c.name;
        // A zero count comes with no points, and front() and back() must not be called on an empty
        // vector.
        if (c.count == 0) continue;
        EXPECT_EQ(kinds.front(), kPointMoveTo) << c.name;
        EXPECT_EQ(kinds.back(), c.lastKind) << c.name;
        // Every figure touches each edge of its bounds.
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        // The extremes run over the curves' control points as well, so this also shows that no
        // control point lies outside the bounds.
        for (VxPoint p : points) l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
        EXPECT_EQ(l, 10) << c.name;
        EXPECT_EQ(t, 20) << c.name;
        EXPECT_EQ(r, 110) << c.name;
        EXPECT_EQ(b, 70) << c.name;
    }
}

TEST(ShapeOutline, UnknownLibraryShapeIsARectangle) {
    VxShape shape(nullptr);
    shape.SetType(u"nosuchshape");
    shape.SetRect(0, 0, 10, 10);
    // StandardOutline knows no such name and the shape has no document, yet the outline is not
    // left empty: it falls back to the four corners of the bounds.
    EXPECT_EQ(shape.OutlinePoints().size(), 4u);
}

TEST(ShapeOutline, CircleLabelInset) {
    VxShape circle(nullptr);
    circle.SetType(u"circle");
    circle.SetRect(0, 0, 100, 50);
    // With half axes 50 and 25, an inset of 10 puts the label's corner at (40, 15) from the
    // centre: 1600 / 2500 + 225 / 625 = 0.64 + 0.36 = 1, a point on the ellipse.
    VxPoint inset = circle.LabelInset();
    EXPECT_NEAR(inset.x, 10, 1e-9);
    EXPECT_NEAR(inset.y, 10, 1e-9);
    // The label's corner lies on the ellipse.
    double x = 50 - inset.x, y = 25 - inset.y;
    EXPECT_NEAR(x * x / (50.0 * 50) + y * y / (25.0 * 25), 1, 1e-9);

    VxShape rect(nullptr);
    rect.SetType(u"rect");
    rect.SetRect(0, 0, 100, 50);
    EXPECT_EQ(rect.LabelInset().x, 0);
    circle.SetRect(0, 0, 0, 50);
    EXPECT_EQ(circle.LabelInset().x, 0) << "a flat ellipse has no inset";
}

using ShapeTest = testing::SheetFixture;

TEST_F(ShapeTest, BoundsChangesDropTheOutlineAndOffsetMovesIt) {
    struct Case {
        const char* name;
        std::function<void(VxShape&)> change;
        bool dropped;
    };
    const Case cases[] = {
        {"move in frame", [](VxShape& s) { s.put_Left(5); }, true},
        {"move", [](VxShape& s) { s.MoveBy(1, 1); }, true},
        {"width", [](VxShape& s) { s.put_Width(40); }, true},
        {"colour", [](VxShape& s) { s.SetBackColor(0xFF); }, false},
    };
    for (const Case& c : cases) {
        auto* shape = Insert(new VxShape(&doc));
        shape->SetType(u"circle");
        shape->SetRect(0, 0, 20, 10);
        ASSERT_EQ(shape->OutlinePoints().size(), 13u);
        c.change(*shape);
        // HasOutline has to be asked before OutlinePoints, because OutlinePoints rebuilds a
        // dropped outline. The last point equals Left since a circle's outline ends at its
        // leftmost point.
        EXPECT_EQ(!shape->HasOutline(), c.dropped) << c.name;
        EXPECT_EQ(shape->OutlinePoints().back().x, shape->Left()) << c.name << ": rebuilt for the new bounds";
    }

    VxShape shape(nullptr);
    shape.SetType(u"rect");
    shape.SetRect(0, 0, 20, 10);
    shape.OutlinePoints();
    // OffsetBy shifts the cached points along with the bounds: corner 2 goes from (20, 10) to (25,
    // 17) without a rebuild. MoveBy, in the cases above, drops the cache instead.
    shape.OffsetBy(5, 7);
    ASSERT_TRUE(shape.HasOutline()) << "offset keeps the cache";
    EXPECT_EQ(shape.OutlinePoints()[2].x, 25);
    EXPECT_EQ(shape.OutlinePoints()[2].y, 17);
}

TEST(ShapeFiles, EmptyTypeBecomesRectOnLoad) {
    VxShape shape(nullptr);
    VxXmlNode node;
    // The shape has no type set when it writes the node, so loading the same node back shows the
    // default that the reader fills in.
    shape.WriteXmlAttributes(node);
    ASSERT_EQ(shape.LoadFromXml(node), 0);
    EXPECT_EQ(shape.Type(), u"rect");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ShapeTest, LabelTurnsAndMirrorsWithItsShape) {
    auto* shape = Insert(new VxShape(&doc));
    shape->SetRect(0, 0, 100, 50);
    shape->SetOrigin(50, 25);
    VxText* label = shape->SetLabel();
    EXPECT_EQ(label->LabelOwner(), shape);
    EXPECT_EQ(label->GetSheet(), sheet) << "a label's sheet is its shape's";
    EXPECT_TRUE(label->IsInside(shape));

    shape->put_Angle(90);
    VxPoint corner{0, 0};
    label->LocalToSheet(corner);
    // The origin is (50, 25), so the label's corner (0, 0) lies at (-50, -25) from it. Turned by
    // 90 degrees with y pointing down, that becomes (25, -50), which is (75, -25) on the sheet.
    EXPECT_NEAR(corner.x, 75, 1e-9) << "the shape's rotation applies to its label";
    EXPECT_NEAR(corner.y, -25, 1e-9);
    EXPECT_EQ(label->Angle(), 0) << "the label itself stays unrotated";

    shape->put_Angle(0);
    shape->SetRect(0, 0, 100, 50);
    label->SetRect(0, 0, 30, 50);
    // Mirrors about x = 200, which takes the shape from 0..100 to 300..400. The label first goes
    // along to 300..330 and is then mirrored about the shape's centre at 350, ending at 370..400.
    // The rectangles are set again above so that these numbers start from known places.
    VxChange mirror(shape, kChangeMirror, 1, 200, 0);
    doc.NotifyChange(mirror);
    EXPECT_EQ(shape->Left(), 300);
    EXPECT_EQ(label->Left(), 370) << "the label is mirrored about the shape's centre after the shape";
}

TEST_F(ShapeTest, LabelFollowsTheShapeAndTravelsInFiles) {
    auto* shape = Insert(new VxShape(&doc));
    shape->SetType(u"circle");
    shape->SetRect(0, 0, 100, 50);
    // The first call creates the label and lays it out inside the ellipse; later calls return the
    // same one.
    VxText* label = shape->SetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(shape->SetLabel(), label) << "one label";
    EXPECT_EQ(label->Name(), u"text1");
    EXPECT_NEAR(label->Left(), 10, 1e-9) << "inside the ellipse";
    EXPECT_NEAR(label->Right(), 90, 1e-9);
    int32_t align = 0, border = -1;
    label->GetTextAlign(align);
    label->GetBorder(border);
    EXPECT_EQ(align, 5);
    EXPECT_EQ(border, 0);

    shape->put_Width(200);
    EXPECT_GT(label->Right(), 150) << "the label is laid out again";
    shape->MoveBy(10, 0);
    EXPECT_NEAR(label->Left(), shape->Left() + shape->LabelInset().x, 1e-9);
    shape->put_Left(0);
    EXPECT_NEAR(label->Left(), shape->LabelInset().x, 1e-9) << "a move inside the frame takes the label along";
    label->SetText(u"pump");

    // The label travels as a child node of its shape and not as a unit of the sheet. Both round
    // trips read into a shape without a document, so loading a label must not depend on one.
    VxXmlNode node;
    shape->WriteXml(node);
    ASSERT_EQ(node.ChildCount(), 1);
    EXPECT_EQ(node.Child(0)->Name(), u"text");
    VxShape fromXml(nullptr);
    ASSERT_EQ(fromXml.LoadFromXml(node), 0);
    ASSERT_EQ(fromXml.LabelCount(), 1);
    EXPECT_EQ(fromXml.LabelAt(0)->Text(), u"pump");

    VxStringBuffer buffer;
    shape->WriteBinary(buffer);
    VxBinaryCursor cursor(buffer.Text());
    VxShape fromBinary(nullptr);
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    ASSERT_EQ(fromBinary.LabelCount(), 1);
    EXPECT_EQ(fromBinary.LabelAt(0)->Text(), u"pump");
    EXPECT_EQ(fromBinary.LabelAt(0)->Type(), u"text");

    label = shape->LabelAt(0);
    // A busy label refuses removal, so a script that is running on it does not lose its unit. The
    // refusal changes nothing, and the same call succeeds once the flag is cleared.
    label->SetBusy(true);
    EXPECT_EQ(shape->RemoveLabel(), kErrUnitBusy) << "a label whose script runs stays";
    EXPECT_EQ(shape->LabelCount(), 1);
    label->SetBusy(false);
    EXPECT_EQ(shape->RemoveLabel(), 0);
    EXPECT_EQ(shape->LabelCount(), 0);
}

TEST(ShapeFiles, DamagedLabelEndsTheRead) {
    VxStringBuffer buffer;
    buffer.AppendWord(0);   // no attributes
    buffer.AppendWord(53);  // a label whose record is cut short
    buffer.AppendWord(36);
    VxBinaryCursor cursor(buffer.Text());
    VxShape shape(nullptr);
    EXPECT_NE(shape.ReadBinary(cursor), 0);
    // The failed label is not kept, so a caller that ignores the error still sees no half-read
    // label.
    EXPECT_EQ(shape.LabelCount(), 0);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ShapeTest, UnfilledShapesAreHitNearTheirOutlineOnly) {
    struct Case {
        const char* name;
        const char16_t* type;
        int pattern;
        VxPoint sheetPoint;
        int hit;
    };
    // Pattern 0 means unfilled: only points near the outline hit. A filled shape is hit inside its
    // figure, not its bounds: (103, 103) is about 66 away from the circle's centre (150, 150) and
    // the radius is 50, so it misses.
    const Case cases[] = {
        {"rect edge", u"rect", 0, {100, 150}, 1},
        {"rect middle", u"rect", 0, {150, 150}, 0},
        {"filled rect middle", u"rect", 1, {150, 150}, 1},
        {"circle corner unfilled", u"circle", 0, {101, 101}, 0},
        {"filled circle corner is outside", u"circle", 1, {103, 103}, 0},
        {"filled circle centre", u"circle", 1, {150, 150}, 1},
        {"beside the shape", u"rect", 1, {300, 150}, 0},
    };
    for (const Case& c : cases) {
        auto* shape = Insert(new VxShape(&doc));
        shape->SetType(c.type);
        shape->SetRect(100, 100, 200, 200);
        shape->SetPattern(c.pattern);
        VxPoint p = c.sheetPoint;
        // HitTest takes client pixels while the cases are written in sheet coordinates, so the
        // point is converted and rounded first. Shapes of earlier cases stay on the sheet but do
        // not matter, as only the new shape is asked.
        doc.SheetToClient(p);
        EXPECT_EQ(shape->HitTest(VxIntPoint{RoundToInt(p.x), RoundToInt(p.y)}), c.hit) << c.name;
    }
    VxShape orphan(nullptr);
    orphan.SetRect(0, 0, 10, 10);
    EXPECT_EQ(orphan.HitTest(VxIntPoint{5, 5}), 0) << "no document, no hit";
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The cached outline as "x,y,kind" triples.
std::string Outline(VxShape& shape) {
    std::string out;
    // The loop condition calls OutlinePoints first, which rebuilds a dropped outline before the
    // kinds are read. The %g format prints whole numbers without decimals, so expected strings
    // stay short.
    for (size_t i = 0; i < shape.OutlinePoints().size(); ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%g,%g,%d", i ? " " : "", shape.OutlinePoints()[i].x,
                      shape.OutlinePoints()[i].y, shape.OutlineKinds()[i]);
        out += buffer;
    }
    return out;
}

// A shape library with the figure "tri": its "onresize" puts a triangle in the sheet's
// bounds into its first line; its second unit, a line with "onnodechange", offers node 1.
// The script layer is stood in for by hooks that do what such scripts do.
// The library shape "tri" (an outline line and a node unit, scripted through the hooks).
class LibraryShapeTest : public ShapeTest {
protected:
    // Lives as long as the fixture, so "tri" can be found throughout a test, including when an
    // outline is computed again.
    testing::TriangleLibrary library;
};

TEST_F(LibraryShapeTest, LibraryFiguresFollowTheirBounds) {
    auto* shape = static_cast<VxShape*>(VxCreateUnit(doc, sheet, u"tri", 0, 0, 100, 50));
    ASSERT_NE(shape, nullptr);
    // The script puts the tip at the middle of the top edge and the other two points at the bottom
    // corners. At width 200 the tip moves from 50 to 100.
    EXPECT_EQ(Outline(*shape), "50,0,6 100,50,2 0,50,3");
    shape->put_Width(200);
    EXPECT_EQ(Outline(*shape), "100,0,6 200,50,2 0,50,3") << "a resize computes the figure again";

    auto* unknown = Insert(new VxShape(&doc));
    unknown->SetType(u"no such sheet");
    unknown->SetRect(0, 0, 10, 10);
    EXPECT_EQ(Outline(*unknown), "0,0,6 10,0,2 10,10,2 0,10,3") << "an unknown figure is a rectangle";
}

TEST_F(LibraryShapeTest, NodeDragsRunTheLibraryAndUndo) {
    auto* shape = static_cast<VxShape*>(VxCreateUnit(doc, sheet, u"tri", 0, 0, 100, 50));
    EXPECT_FALSE(shape->HasNode(0)) << "the first unit has no node handler";
    EXPECT_TRUE(shape->HasNode(1));
    EXPECT_EQ(shape->GetNodePoint(1).x, 50) << "node 1 is the first outline point";
    // Clears the steps recorded while the shape was created, so that the Undo below can only act
    // on the node drags.
    doc.UndoBuffer()->Reset();

    shape->DragNodeTo(1, 20, 10);
    EXPECT_EQ(Outline(*shape), "20,10,6 100,50,2 0,50,3");
    // A refused drag must not record an undo step either: the single Undo that follows has to take
    // back the drag of node 1.
    shape->DragNodeTo(0, 1, 1);
    EXPECT_EQ(Outline(*shape), "20,10,6 100,50,2 0,50,3") << "a node the figure lacks does nothing";
    doc.Undo();
    EXPECT_EQ(Outline(*shape), "50,0,6 100,50,2 0,50,3") << "undo puts the node back through the library";
}

}  // namespace
}  // namespace vx
