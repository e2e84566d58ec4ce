// Unit base: rotation and coordinate conversion, visibility at a zoom, names and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"

using namespace vx;

namespace {

// A unit whose fields tests may set directly.
struct TestUnit : VxUnit {
    using VxUnit::VxUnit;
    // The fields are written past the unit's own setters, so the cached values for the angle are
    // refreshed last, once angle_ holds its new value.
    void Place(double l, double t, double r, double b, double ox, double oy, double angle) {
        SetRect(l, t, r, b);
        xOrigin_ = ox;
        yOrigin_ = oy;
        angle_ = angle;
        UpdateAngleCache();
    }
    void SetProtectBits(uint16_t p) { protect_ = p; }
    // A zero on either side means no limit on that side; the zoom range test below depends on
    // this.
    void SetZoomRange(double lo, double hi) { zoomMin_ = lo; zoomMax_ = hi; }
};

// The absolute tolerance of 1e-9 absorbs the rounding of sines and cosines. The checks are EXPECT
// rather than ASSERT, so a wrong x still lets y be reported, and the label tells which case
// failed.
void ExpectNear(VxPoint got, VxPoint want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

}  // namespace

TEST(VxUnitCoordinatesTest, RotationAboutTheOriginAndItsInverse) {
    struct Case { const char* name; double angle; VxPoint origin; VxPoint local; VxPoint sheet; };
    // Positive angles turn +x towards +y. For 180 about (5,5), the point (10,0) lies at offset
    // (5,-5), which turns into (-5,5) and lands on (0,10). The first row has an origin away from
    // zero to show that the origin does not matter at angle 0.
    const Case cases[] = {
        {"no rotation", 0, {3, 4}, {10, 0}, {10, 0}},
        {"90 about (0,0)", 90, {0, 0}, {10, 0}, {0, 10}},
        {"180 about (5,5)", 180, {5, 5}, {10, 0}, {0, 10}},
        {"270 about (0,0)", 270, {0, 0}, {10, 0}, {0, -10}},
        {"45 about (0,0)", 45, {0, 0}, {10, 0}, {10 / std::sqrt(2.0), 10 / std::sqrt(2.0)}},
    };
    for (const Case& c : cases) {
        TestUnit u(nullptr);
        u.Place(0, 0, 20, 20, c.origin.x, c.origin.y, c.angle);
        VxPoint p = c.local;
        // The conversion overwrites p, so the inverse below starts from the computed sheet point
        // and not from the table's value.
        u.LocalToSheet(p);
        ExpectNear(p, c.sheet, c.name);
        u.SheetToLocal(p);
        ExpectNear(p, c.local, c.name);
    }
    // The exact cases give exact results, not cosine rounding.
    TestUnit u(nullptr);
    // A cosine of 90 degrees worked out through radians is about 6e-17, which would leave a tiny
    // nonzero x for (10,0). The exact comparisons below therefore hold only if right angles are
    // treated apart.
    u.Place(0, 0, 1, 1, 0, 0, 90);
    VxPoint p{10, 0};
    u.LocalToSheet(p);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 10.0);
}

TEST(VxUnitCoordinatesTest, ChildRotatesAboutItsOwnOriginThenTheElements) {
    VxElement element(nullptr);
    auto* child = new TestUnit(nullptr);
    child->Place(10, 0, 20, 10, 10, 0, 90);
    ASSERT_TRUE(element.AppendUnit(child));
    VxChange rotate(&element, kChangeAngle, 0, 90);
    ASSERT_TRUE(element.ApplyChange(rotate));
    // (20,0): about (10,0) by 90 -> (10,10); then about (0,0) by 90 -> (-10,10).
    VxPoint p{20, 0};
    child->LocalToSheet(p);
    ExpectNear(p, {-10, 10}, "child of rotated element");
    // The inverse has to undo the turns in the opposite order, the element's first: (-10,10) goes
    // back about (0,0) to (10,10), then about (10,0) to (20,0).
    child->SheetToLocal(p);
    ExpectNear(p, {20, 0}, "back");
}

TEST(VxUnitCoordinatesTest, ClientConversionFollowsZoomAndFixedSize) {
    VxDocument doc(true);
    doc.SetRange({0, 0, 100, 100});
    VxSheet* sheet = doc.AddSheet(u"s");
    auto* plain = new TestUnit(&doc);
    plain->Place(10, 10, 20, 20, 10, 10, 0);
    auto* fixed = new TestUnit(&doc);
    fixed->Place(10, 10, 20, 20, 10, 10, 0);
    // From here the two units differ only in this bit, so any difference in their client points
    // comes from it.
    fixed->SetProtectBits(kProtectFixedSize);
    sheet->AppendUnit(plain);
    sheet->AppendUnit(fixed);
    doc.SetZoom(2);
    VxPoint corners[2] = {{10, 10}, {20, 20}};
    plain->LocalToClient(corners, 2);
    ExpectNear(corners[0], {20, 20}, "plain left-top");
    ExpectNear(corners[1], {40, 40}, "plain right-bottom");
    VxPoint fc[2] = {{10, 10}, {20, 20}};
    // Only the origin of a fixed-size unit follows the zoom. The origin (10,10) goes to (20,20),
    // and the corner's offset of (10,10) is added unscaled, giving (30,30) where the plain unit
    // gives (40,40).
    fixed->LocalToClient(fc, 2);
    ExpectNear(fc[0], {20, 20}, "fixed origin lands at the zoomed place");
    ExpectNear(fc[1], {30, 30}, "fixed keeps its client size");
    fixed->ClientToLocal(fc, 2);
    ExpectNear(fc[1], {20, 20}, "fixed inverse");
    // Lengths follow the same rule as points: at zoom 2 a length of 5 stays 5 for the fixed-size
    // unit and becomes 10 for the plain one.
    EXPECT_DOUBLE_EQ(fixed->ZoomLength(5), 5);
    EXPECT_DOUBLE_EQ(plain->ZoomLength(5), 10);

    doc.SetCoordinate(1);  // y grows upwards from the range's bottom
    VxPoint up{10, 10};
    // The height is measured from the range's bottom at 100 and then zoomed: (100 - 10) * 2 = 180,
    // while x is still 10 * 2 = 20.
    plain->LocalToClient(&up, 1);
    ExpectNear(up, {20, 180}, "y-up mode");
    plain->ClientToLocal(&up, 1);
    ExpectNear(up, {10, 10}, "y-up inverse");
}

namespace {

// An element whose placement and protect bits tests may set directly.
struct TestElement : VxElement {
    using VxElement::VxElement;
    // Sets only the pivot and the angle and leaves the rectangle alone; as in TestUnit, the cache
    // must be refreshed after angle_ is written.
    void Turn(double ox, double oy, double angle) {
        xOrigin_ = ox;
        yOrigin_ = oy;
        angle_ = angle;
        UpdateAngleCache();
    }
    void SetProtectBits(uint16_t p) { protect_ = p; }
};

}  // namespace

TEST(VxUnitCoordinatesTest, ClientTransformMovesPointsExactlyAsLocalToClient) {
    // A turned child in a turned element, either of them fixed-size or neither, in both
    // coordinate modes, zoomed and scrolled: the gathered steps give the very doubles the
    // walk up the containers gives, for the child and for the element.
    struct Case { const char* name; bool elementFixed, childFixed; int coordinate; };
    // The two fixed-size flags are crossed with both coordinate modes, except that both flags
    // together are tried with y down only.
    const Case cases[] = {
        {"plain, y down", false, false, 0},  {"plain, y up", false, false, 1},
        {"fixed child", false, true, 0},     {"fixed child, y up", false, true, 1},
        {"fixed element", true, false, 0},   {"fixed element, y up", true, false, 1},
        {"both fixed", true, true, 0},
    };
    // The child's rectangle is (10,5) to (40,25), so the second and third points lie outside it:
    // conversion must work for any point, not just for those within the unit.
    const VxPoint points[] = {{12, 7}, {-3.25, 40.5}, {1e4, -0.1}, {31.7, 18.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxDocument doc(true);
        doc.SetRange({-20, -10, 180, 90});
        // The zoom of 1.7 and a range that does not start at zero bring scaling and shifting into
        // the result, so a step left out or done in another order shows up.
        doc.SetZoom(1.7);
        doc.SetCoordinate(c.coordinate);
        VxSheet* sheet = doc.AddSheet(u"s");
        auto* element = new TestElement(&doc);
        auto* child = new TestUnit(&doc);
        // Neither this 33 nor the element's 250 is a multiple of 90, so real sines and cosines
        // take part and their rounding has to agree as well.
        child->Place(10, 5, 40, 25, 15, 9, 33);
        ASSERT_TRUE(element->AppendUnit(child));
        sheet->AppendUnit(element);
        element->Turn(20, 12, 250);
        if (c.elementFixed) element->SetProtectBits(kProtectFixedSize);
        if (c.childFixed) child->SetProtectBits(kProtectFixedSize);
        for (const VxUnit* unit : {static_cast<const VxUnit*>(child), static_cast<const VxUnit*>(element)}) {
            // The transform is built only after placement, turning, protect bits, zoom and
            // coordinate mode are final, since it gathers its steps from the unit at this point.
            const VxClientTransform transform(*unit);
            VxPoint walked[4], gathered[4];
            std::copy(std::begin(points), std::end(points), walked);
            std::copy(std::begin(points), std::end(points), gathered);
            unit->LocalToClient(walked, 4);
            transform.Apply(gathered, 4);
            for (int i = 0; i < 4; ++i) {
                // The comparison is exact on purpose. Merging the steps into one matrix could be
                // right mathematically and still differ in the last bits from the walk up the
                // containers.
                EXPECT_EQ(gathered[i].x, walked[i].x) << i;
                EXPECT_EQ(gathered[i].y, walked[i].y) << i;
                // The overload for a single point returns its result and leaves the argument
                // alone, so the constant input table can be passed directly.
                const VxPoint one = transform.Apply(points[i]);
                EXPECT_EQ(one.x, walked[i].x) << i;
                EXPECT_EQ(one.y, walked[i].y) << i;
            }
            // A fixed-size unit cannot be split this way, because zooming the finished sheet point
            // would scale its offsets too: in the test above that would put the corner at (40,40)
            // instead of (30,30).
            if (!c.elementFixed && !c.childFixed) {
                // Without a fixed-size unit the steps are the rotations, then the view.
                VxPoint p = points[1];
                unit->LocalToSheet(p);
                doc.SheetToClient(p);
                EXPECT_EQ(p.x, walked[1].x);
                EXPECT_EQ(p.y, walked[1].y);
            }
        }
    }
}

TEST(VxUnitCoordinatesTest, SetOriginKeepsARotatedUnitInPlace) {
    TestUnit u(nullptr);
    u.Place(0, 0, 10, 4, 0, 0, 30);
    VxRect before = u.GetClientBounds();
    // Moving the pivot alone would shift a turned unit. At 30 degrees, going from (0,0) to (7,-3)
    // would move it by about (-0.56,-3.90), so SetOrigin has to make up for that in the unit's
    // placement to keep the bounds.
    u.SetOrigin(7, -3);
    EXPECT_DOUBLE_EQ(u.XOrigin(), 7);
    EXPECT_DOUBLE_EQ(u.YOrigin(), -3);
    VxRect after = u.GetClientBounds();
    EXPECT_NEAR(after.left, before.left, 1e-9);
    EXPECT_NEAR(after.top, before.top, 1e-9);
    EXPECT_NEAR(after.right, before.right, 1e-9);
    EXPECT_NEAR(after.bottom, before.bottom, 1e-9);
}

TEST(VxUnitStateTest, ShownOnlyInsideTheZoomRange) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    auto* u = new TestUnit(&doc);
    sheet->AppendUnit(u);
    struct Case { double zmin, zmax, zoom; bool shown; };
    // Both limits are exclusive: a minimum of 0.5 hides the unit at exactly 0.5 and a maximum of 2
    // hides it at exactly 2. With both at zero even a zoom of 1000 shows it.
    const Case cases[] = {
        {0.5, 0, 0.5, false}, {0.5, 0, 0.51, true}, {0, 2, 2, false}, {0, 2, 1.99, true}, {0, 0, 1000, true},
    };
    for (const Case& c : cases) {
        u->SetZoomRange(c.zmin, c.zmax);
        doc.SetZoom(c.zoom);
        EXPECT_EQ(u->IsShown(), c.shown) << c.zmin << " " << c.zmax << " at " << c.zoom;
    }
    // Zoom and range are put back to values that show the unit, so the hidden state alone decides
    // the next answer.
    doc.SetZoom(1);
    u->SetZoomRange(0, 0);
    u->SetVisibleState(false);
    EXPECT_FALSE(u->IsShown());
    // A hidden sheet still shows while it is the active one.
    EXPECT_FALSE(sheet->IsVisible());
    doc.SetActiveSheet(sheet);
    EXPECT_TRUE(sheet->IsShown());
}

TEST(VxUnitStateTest, ResizeRulesFromProtectBits) {
    struct Case { uint16_t protect; bool horizontal, vertical; };
    // With the ratio kept, fixing one side locks both directions, since resizing the free side
    // would have to change the fixed one. Keeping the ratio by itself locks neither.
    const Case cases[] = {
        {0, true, true},
        {kProtectFixedWidth, false, true},
        {kProtectFixedHeight, true, false},
        {kProtectKeepRatio, true, true},
        {kProtectKeepRatio | kProtectFixedWidth, false, false},
        {kProtectKeepRatio | kProtectFixedHeight, false, false},
    };
    for (const Case& c : cases) {
        TestUnit u(nullptr);
        u.SetProtectBits(c.protect);
        // Argument 1 asks about the horizontal direction and 2 about the vertical; 0 is answered
        // with true for all of these masks, even when both directions are locked.
        EXPECT_EQ(u.CanResize(1), c.horizontal) << c.protect;
        EXPECT_EQ(u.CanResize(2), c.vertical) << c.protect;
        EXPECT_TRUE(u.CanResize(0));
    }
}

TEST(VxUnitStateTest, StateBitsAnswerTheirOldState) {
    TestUnit u(nullptr);
    EXPECT_FALSE(u.SetSelected(true));
    EXPECT_TRUE(u.IsSelected());
    // Visibility is stored inverted, as a hidden bit, yet the setter answers in terms of
    // visibility: true here means that the unit was visible before.
    EXPECT_TRUE(u.SetVisibleState(false));
    EXPECT_FALSE(u.IsVisible());
    EXPECT_FALSE(u.SetLockedState(true));
    EXPECT_TRUE(u.IsLocked());
    u.SetEnabledState(false);
    // Equality with the whole mask also shows that no other state bit was set along the way.
    EXPECT_EQ(u.StateBits(), kStateSelected | kStateHidden | kStateLocked | kStateDisabled);
    EXPECT_EQ(u.ClassId(), kClassUnit);
    EXPECT_EQ(std::u16string(u.ClassName()), u"unit");
    // The second constructor argument turns an element into a sheet, which shows in its type name
    // and in the sheet bit.
    VxElement e(nullptr), s(nullptr, true);
    EXPECT_EQ(e.ClassId(), kClassElement);
    EXPECT_EQ(e.Type(), u"element");
    EXPECT_EQ(s.Type(), u"sheet");
    EXPECT_NE(s.StateBits() & kStateSheet, 0);
}

TEST(VxUnitNameTest, NamesAreUniqueAmongSiblingsWithoutCase) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    auto* a = new TestUnit(&doc);
    auto* b = new TestUnit(&doc);
    a->StoreName(u"Text1");
    b->StoreName(u"other");
    sheet->AppendUnit(a);
    sheet->AppendUnit(b);
    struct Case { const char* name; std::u16string requested; bool taken; };
    // The cases run in order on the same unit b, so the names add up: it is "other" through the
    // two refusals, then "Zeta", then 32 times y.
    const Case cases[] = {
        {"sibling in another case", u"TEXT1", false},
        {"over 32 characters", std::u16string(33, u'x'), false},
        {"free name", u"Zeta", true},
        {"exactly 32 characters", std::u16string(32, u'y'), true},
    };
    for (const Case& c : cases) {
        // The name is read afresh for each case because a refused request must leave b with
        // whatever the previous case gave it.
        std::u16string before = b->Name();
        EXPECT_EQ(b->SetName(c.requested), c.taken) << c.name;
        EXPECT_EQ(b->Name(), c.taken ? c.requested : before) << c.name;
    }
    // The name index follows the rename.
    EXPECT_EQ(sheet->UnitByName(std::u16string(32, u'Y')), b);
    // The name b bore before its last rename must be gone from the index. The lookup above found b
    // through capital letters, so a leftover "Zeta" would be found here too.
    EXPECT_EQ(sheet->UnitByName(u"zeta"), nullptr);
}

TEST(VxUnitNameTest, DescriptionMarksModifiedOnlyWhenItChanges) {
    VxDocument doc(true);
    TestUnit u(&doc);
    // Writing an empty description over an empty one is no change, so the document stays
    // unmodified.
    u.SetDescription(u"");
    EXPECT_FALSE(doc.IsModified());
    u.SetDescription(u"abc");
    EXPECT_TRUE(doc.IsModified());
    // The flag is cleared first, since otherwise the repeated write of the same text could not be
    // told from the earlier one.
    doc.ClearModified();
    u.SetDescription(u"abc");
    EXPECT_FALSE(doc.IsModified());
    u.SetHint(u"ABC");
    EXPECT_TRUE(doc.IsModified());
}

TEST(VxUnitHitTest, SelectedUnitsShowTheirHandlesInDesignMode) {
    struct Case { const char* name; VxIntPoint p; uint16_t protect; int expected; };
    // The frame runs from (10,10) to (110,60), so the middle handles sit at x 60 and y 35. Answer
    // 0 is outside, 1 the body, and 10 to 17 the handles. The point (7,35) lies 3 outside the left
    // edge and still hits its handle.
    const Case cases[] = {
        {"top-left corner", {10, 10}, 0, 13},
        {"top-right corner", {110, 10}, 0, 14},
        {"bottom-left corner", {10, 60}, 0, 16},
        {"bottom-right corner within the tolerance", {112, 62}, 0, 17},
        {"top middle", {60, 10}, 0, 12},
        {"bottom middle", {60, 60}, 0, 15},
        {"left middle", {7, 35}, 0, 10},
        {"right middle", {110, 35}, 0, 11},
        {"inside, no handle", {50, 30}, 0, 1},
        {"outside", {150, 150}, 0, 0},
        {"fixed width: side handle becomes the body", {110, 35}, kProtectFixedWidth, 1},
        {"fixed width: top handle stays", {60, 10}, kProtectFixedWidth, 12},
        {"fixed width: corner stays", {10, 10}, kProtectFixedWidth, 13},
        {"fixed height: top handle becomes the body", {60, 10}, kProtectFixedHeight, 1},
        {"fixed height: corner stays", {110, 60}, kProtectFixedHeight, 17},
        {"fixed both ways: corner becomes the body", {10, 10}, kProtectFixedWidth | kProtectFixedHeight, 1},
    };
    VxDocument doc(true);
    doc.SetRange({0, 0, 200, 200});
    for (const Case& c : cases) {
        TestUnit u(&doc);
        u.Place(10, 10, 110, 60, 10, 10, 0);
        // A side handle needs its own direction to be free, while a corner lasts as long as either
        // direction is. That is why a corner turns into the body only when both bits are set.
        u.SetProtectBits(c.protect);
        u.SetSelected(true);
        EXPECT_EQ(u.HitTest(c.p), c.expected) << c.name;
    }

    TestUnit u(&doc);
    u.Place(10, 10, 110, 60, 10, 10, 0);
    EXPECT_EQ(u.HitTest({10, 10}), 1) << "not selected";
    u.SetSelected(true);
    // The unit is still selected here, so the select mode alone takes the handles away, and the
    // body goes on answering 1.
    u.put_SelectMode(1);
    EXPECT_EQ(u.HitTest({10, 10}), 1) << "select mode 1 shows no frame handles";
    TestUnit small(&doc);
    small.Place(0, 0, 10, 10, 0, 0, 0);
    small.SetSelected(true);
    EXPECT_EQ(small.HitTest({0, 0}), 1) << "no corner handles on a unit of four tolerances or less";
    // Only the corners give way on a small unit; the middle of its bottom edge is still a handle.
    EXPECT_EQ(small.HitTest({5, 10}), 15);
    // The constructor argument false makes a run mode document. The unit is placed and selected as
    // before, so the mode is the only thing that differs.
    VxDocument run(false);
    run.SetRange({0, 0, 200, 200});
    TestUnit r(&run);
    r.Place(10, 10, 110, 60, 10, 10, 0);
    r.SetSelected(true);
    EXPECT_EQ(r.HitTest({10, 10}), 1) << "run mode has no handles";
}

TEST(VxUnitAssignTest, CopiesThroughTheWrittenFormAndKeepsNamesUnique) {
    VxDocument doc(true);
    VxSheet sheet(&doc);
    auto* a = new TestUnit(&doc);
    a->Place(1, 2, 30, 40, 5, 6, 90);
    a->StoreName(u"a");
    a->put_Alpha(77);
    auto* b = new TestUnit(&doc);
    b->StoreName(u"b");
    // The tag is set on the target and left at its default on the source, so the copy must bring
    // the 9 back to 0 and not merely skip default values.
    b->put_Tag(9);
    sheet.AppendUnit(a);
    sheet.AppendUnit(b);
    b->SetSelected(true);
    ASSERT_EQ(b->Assign(*a), 0);
    // The starting values differ from the expected ones, so a getter that writes nothing cannot
    // pass; tag starts at -1 because 0 is the expected answer.
    double width = 0, angle = 0;
    int32_t alpha = 0, tag = -1;
    b->get_Width(width), b->get_Angle(angle), b->get_Alpha(alpha), b->get_Tag(tag);
    EXPECT_EQ(width, 29);
    EXPECT_EQ(angle, 90);
    EXPECT_EQ(alpha, 77);
    EXPECT_EQ(tag, 0) << "a default value of the source is copied too";
    EXPECT_EQ(b->Name(), u"b") << "a sibling already bears the source's name";
    // The selection belongs to the unit on the sheet and not to what is copied: a is not selected,
    // yet b stays so.
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(sheet.UnitByName(u"b"), b);

    // Elements: this element's children make way for copies of the source's.
    auto* source = new VxElement(&doc);
    source->StoreName(u"src");
    source->AppendUnit(new TestUnit(&doc));
    source->UnitAt(0)->StoreName(u"x");
    auto* target = new VxElement(&doc);
    target->StoreName(u"dst");
    target->AppendUnit(new TestUnit(&doc));
    target->UnitAt(0)->StoreName(u"old");
    sheet.AppendUnit(source);
    sheet.AppendUnit(target);
    ASSERT_EQ(target->Assign(*source), 0);
    ASSERT_EQ(target->UnitCount(), 1);
    EXPECT_EQ(target->UnitAt(0)->Name(), u"x");
    // The copied child must point to its new container, and be an object of its own, for the
    // source to keep its child untouched.
    EXPECT_EQ(target->UnitAt(0)->Parent(), target);
    EXPECT_NE(target->UnitAt(0), source->UnitAt(0));
    EXPECT_EQ(source->UnitCount(), 1);
    EXPECT_EQ(target->Name(), u"dst");
    // Assigning to the sheet would make its children give way, the source among them, so the call
    // is refused before anything is removed: a, b, source and target still make four.
    EXPECT_EQ(sheet.Assign(*source), kErrUnitBusy) << "the source lies inside the sheet";
    EXPECT_EQ(sheet.UnitCount(), 4);
}

// Units of one type name share it: changing, copying or cutting one unit's type leaves the
// others as they were, and a name spelled in another case is kept as spelled.
TEST(VxUnitNameTest, TypeNamesChangeAloneThoughShared) {
    VxDocument doc(true);
    VxSheet sheet(&doc);
    auto* a = new TestUnit(&doc);
    auto* b = new TestUnit(&doc);
    auto* c = new TestUnit(&doc);
    for (TestUnit* u : {a, b, c}) sheet.AppendUnit(u);
    EXPECT_EQ(a->Type(), u"");
    a->SetType(u"rect");
    b->SetType(u"rect");
    c->SetType(u"Rect");
    b->SetType(u"circle");
    EXPECT_EQ(a->Type(), u"rect");
    EXPECT_EQ(b->Type(), u"circle");
    EXPECT_EQ(c->Type(), u"Rect");

    // A copy takes the source's type, shared or its own, and keeps it when the source changes.
    for (const std::u16string& type : {std::u16string(u"rect"), std::u16string(u"pump"), std::u16string()}) {
        // The three types are one that was already in use, one that is new, and the empty one that
        // units start with.
        a->SetType(type);
        ASSERT_EQ(b->Assign(*a), 0);
        EXPECT_EQ(b->Type(), type);
        // The source changes after the copy, so b keeps its type only if it does not follow a's.
        a->SetType(u"valve");
        EXPECT_EQ(b->Type(), type);
        EXPECT_EQ(a->Type(), u"valve");
    }
    c->SetType(std::u16string(40, u'q'));
    EXPECT_EQ(c->Type(), std::u16string(kVxMaxNameLength, u'q'));
    // This makes 34 characters, cut to "rect" and 28 spaces. Trailing spaces are kept, so the
    // result must not be taken for the plain "rect".
    c->SetType(std::u16string(u"rect") + std::u16string(30, u' '));
    EXPECT_EQ(c->Type(), u"rect" + std::u16string(28, u' ')) << "cut to 32, then no longer a shared name";
    c->SetType(u"");
    EXPECT_EQ(c->Type(), u"");
    EXPECT_EQ(a->Type(), u"valve");
}

// The register of live units answers for every unit while units are made and destroyed in
// a mixed order, and forgets each destroyed one.
TEST(VxUnitTest, LiveUnitsAreKnownThroughMixedCreationAndDestruction) {
    // Counts are compared with this starting value, so units living elsewhere in the process do
    // not disturb the test.
    const std::size_t before = VxUnitCount();
    std::vector<std::unique_ptr<VxUnit>> units;
    for (int i = 0; i < 3000; ++i) units.push_back(std::make_unique<VxUnit>(nullptr));
    EXPECT_EQ(VxUnitCount(), before + 3000);
    std::vector<const VxUnit*> gone;
    // Every third in a stride that visits the units out of their order of making.
    for (int k = 0; k < 3000; ++k) {
        // 7919 and 3000 have no common factor, so i takes every index below 3000 exactly once: 0,
        // 1919, 838 and so on. Units added during the loop have indices from 3000 up and are not
        // touched.
        int i = (k * 7919) % 3000;
        if (i % 3 != 0) continue;
        // The address is saved before the unit goes and is afterwards only compared and looked up,
        // never followed.
        gone.push_back(units[i].get());
        units[i].reset();
        // New units between the destructions reuse freed addresses and slots.
        if (k % 5 == 0) units.push_back(std::make_unique<VxUnit>(nullptr));
    }
    // A third of the 3000 units go and one comes back whenever k is a multiple of 15, so this
    // reaches 3000 - 1000 + 200 = 2200.
    std::size_t alive = 0;
    for (const auto& unit : units) {
        if (!unit) continue;
        ++alive;
        EXPECT_TRUE(VxUnitExists(unit.get()));
    }
    EXPECT_EQ(VxUnitCount(), before + alive);
    for (const VxUnit* unit : gone) {
        // A new unit may have been given a destroyed unit's address, and then the register rightly
        // knows it; only addresses not taken again must be forgotten.
        bool reused = std::any_of(units.begin(), units.end(), [&](const auto& u) { return u.get() == unit; });
        EXPECT_EQ(VxUnitExists(unit), reused);
    }
    units.clear();
    EXPECT_EQ(VxUnitCount(), before);
}

// Units on pages picked at random from a wide stretch of addresses, two to a page, so that
// pages claim one home and probe past each other, and then destroyed out of their order,
// emptying pages in the middle of those runs. Each unit is known until it goes, and an
// address inside a unit or just before it is never taken for one.
TEST(VxUnitTest, LiveUnitsAreKnownWhereTheirPagesCollide) {
    // A page of the register: 32 KiB.
    constexpr size_t kPage = 32768, kStretch = size_t{1} << 13, kPages = 600;
    // This reserves 8192 pages of 32 KiB, 256 MiB in all. aligned_alloc wants a size that is a
    // multiple of the alignment, which the product is.
    void* raw = std::aligned_alloc(kPage, kPage * kStretch);
    ASSERT_NE(raw, nullptr);
    const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
    const std::size_t before = VxUnitCount();
    std::vector<VxUnit*> units;
    std::vector<bool> taken(kStretch, false);
    uint32_t seed = 12345;
    // The arithmetic wraps at 32 bits by definition for unsigned values, and the fixed seed gives
    // the same layout on each run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    while (units.size() < 2 * kPages) {
        // The low bits of such a generator repeat after short periods, so eight of them are
        // dropped before the page is chosen.
        const size_t page = (next() >> 8) % kStretch;
        if (taken[page]) continue;
        taken[page] = true;
        // The first unit starts at offset 0, 8 or 16 depending on the page, the second at 16384 +
        // 2048 = 18432. A page is used only once, so the pairs cannot overlap as long as a unit
        // fits in these gaps.
        for (size_t at : {(page % 3) * 8, kPage / 2 + 2048})
            units.push_back(new (reinterpret_cast<void*>(base + page * kPage + at)) VxUnit(nullptr));
    }
    EXPECT_EQ(VxUnitCount(), before + units.size());
    std::vector<size_t> order(units.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A Fisher-Yates shuffle: each place from the last down is swapped with a random one at or
    // before it, so order remains a permutation and each unit is destroyed once.
    for (size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[next() % (i + 1)]);
    std::vector<bool> alive(units.size(), true);
    for (size_t k = 0; k < order.size(); ++k) {
        // The units were built in place inside the raw block, so only their destructors are
        // called; delete would try to free memory that belongs to the block.
        units[order[k]]->~VxUnit();
        alive[order[k]] = false;
        // The full sweep runs for k = 0, 100 up to 1100 and after the last destruction, 13 times
        // in all, because it looks up all 1200 units.
        if (k % 100 != 0 && k + 1 != order.size()) continue;
        for (size_t j = 0; j < units.size(); ++j) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(units[j]);
            ASSERT_EQ(VxUnitExists(units[j]), alive[j]) << k << " " << j;
            // These are computed as integers and never followed: 8 further on, 8 before the start,
            // and 4 further on, which breaks the 8-byte step of the units' own starts.
            for (uintptr_t near : {at + 8, at - 8, at + 4})
                ASSERT_FALSE(VxUnitExists(reinterpret_cast<const VxUnit*>(near))) << j;
        }
    }
    EXPECT_EQ(VxUnitCount(), before);
    // The block is released only after the last destructor has run, since the units lived inside
    // it.
    std::free(raw);
}

// Units of several sizes made and destroyed in a random order, in rounds that leave some
// blocks of a size full, some partly free and some empty: every live unit keeps what was
// set on it and starts on 16 bytes, none shares its memory with another, and a unit is made
// again once all of a size are gone.
TEST(VxUnitTest, UnitsOfEverySizeKeepTheirOwnMemoryThroughMixedCreationAndDestruction) {
    std::mt19937 random(24);
    auto make = [&random]() -> std::unique_ptr<VxUnit> {
        switch (random() % 5) {
        case 0: return std::make_unique<VxText>(nullptr);
        case 1: return std::make_unique<VxShape>(nullptr);
        case 2: return std::make_unique<VxLine>(nullptr);
        case 3: return std::make_unique<VxElement>(nullptr);
        default: return std::make_unique<VxUnit>(nullptr);
        }
    };
    // The left edge is kept beside the unit as its mark: next counts up, so no two units share a
    // value, and memory written by another unit shows as a wrong Left().
    struct Live {
        std::unique_ptr<VxUnit> unit;
        double left;
    };
    std::vector<Live> live;
    double next = 0;
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 400; ++i) {
            Live l{make(), next += 1};
            l.unit->SetRect(l.left, 0, l.left + 1, 1);
            live.push_back(std::move(l));
        }
        // Shuffling first makes the tail that resize destroys a random mix of kinds and ages.
        std::shuffle(live.begin(), live.end(), random);
        // Even rounds keep a third and odd rounds two thirds: 400 units shrink to 133, then 533 to
        // 355, so the number of live units rises and falls between rounds.
        live.resize(round % 2 == 0 ? live.size() / 3 : live.size() * 2 / 3);
        for (const Live& l : live) {
            ASSERT_EQ(l.unit->Left(), l.left) << "round " << round;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(l.unit.get()) % 16, 0u) << "aligned as a heap block";
        }
    }
    std::vector<const VxUnit*> addresses;
    for (const Live& l : live) addresses.push_back(l.unit.get());
    std::sort(addresses.begin(), addresses.end());
    // After sorting, two units at the same address would be neighbours, so finding no equal pair
    // means that the addresses are distinct.
    EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
    live.clear();
    for (int i = 0; i < 10; ++i) {
        std::unique_ptr<VxUnit> unit = make();
        // The marks above started at 1, so -5 cannot be a value left over in reused memory.
        unit->SetRect(-5, 0, 5, 1);
        EXPECT_EQ(unit->Left(), -5) << "made again after all of its size were gone";
    }
}
