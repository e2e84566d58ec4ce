// Link lines: the orthogonal router with its side choice and canonical cases, curved
// links, moving a line's feet (bezier tangents, axis-parallel link-line ends), the
// orientation of route segments, the cleanup of coincident points, and linked units
// pulling the ends through the change hub.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_unit_factory.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

using kv::test::Narrow;

// A line without document: client coordinates are its local ones, edits apply directly.
std::unique_ptr<VxLine> MakeLine(std::vector<VxPoint> points, std::vector<uint8_t> kinds = {}, bool link = false) {
    auto line = std::make_unique<VxLine>(nullptr);
    // Without kinds, each point is entered as line-to, the first included; the tests that check
    // kinds still expect a leading 6, the move-to kind.
    if (kinds.empty()) kinds.assign(points.size(), kPointLineTo);
    line->AssignPoints(std::move(points), std::move(kinds));
    if (link) line->SetType(u"linkline");
    return line;
}

// %g keeps six significant digits, which allows short literals in the tables but hides smaller
// differences. Tests that need exact coordinates compare the doubles themselves.
std::string PointsOf(const VxLine& line) {
    std::string out;
    for (const VxPoint& p : line.Points()) {
        if (!out.empty()) out += ' ';
        auto number = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", v);
            return std::string(buf);
        };
        out += "(" + number(p.x) + "," + number(p.y) + ")";
    }
    return out;
}

std::string KindsOf(const VxLine& line) {
    std::string out;
    for (uint8_t k : line.Kinds()) out += std::to_string(k);
    return out;
}

// A unit standing at one end of a route: a rectangle, possibly turned about its centre.
struct EndUnit {
    VxRect bounds;
    double angle = 0;
};

// Gives null when the table names no unit, which is how Route is told that an end is free. The
// caller owns the unit and keeps it until Route has returned.
std::unique_ptr<VxShape> MakeUnit(const std::optional<EndUnit>& spec) {
    if (!spec) return nullptr;
    auto unit = std::make_unique<VxShape>(nullptr);
    unit->SetRect(spec->bounds.left, spec->bounds.top, spec->bounds.right, spec->bounds.bottom);
    // The origin goes to the centre before the angle is set, so the turn leaves the centre in
    // place: bounds 0,10,40,30 turn about (20,20).
    unit->SetOrigin((spec->bounds.left + spec->bounds.right) / 2, (spec->bounds.top + spec->bounds.bottom) / 2);
    if (spec->angle != 0) unit->put_Angle(spec->angle);
    return unit;
}

// Each case routes from p to q and compares the whole corner list. Without a document the
// clearance is 20 units. When both ends are on left sides and the start comes first, the route
// leaves x 0 for -20, passes below the unit at 40 + 20 = 60, rises midway between the units at (40
// + 100) / 2 = 70 and enters the left side at x 100.
TEST(LineRoute, CanonicalCases) {
    struct Case {
        const char* name;
        VxPoint p, q;
        std::optional<EndUnit> start, end;
        const char* route;
    };
    const Case cases[] = {
        {"level ends: one straight segment", {0, 0}, {100, 0}, {}, {}, "(0,0) (100,0)"},
        {"free ends across: a step in the middle", {0, 0}, {100, 50}, {}, {}, "(0,0) (50,0) (50,50) (100,50)"},
        {"free ends downwards: the step turned", {0, 0}, {50, 100}, {}, {}, "(0,0) (0,50) (50,50) (50,100)"},
        {"free ends leftwards", {100, 50}, {0, 0}, {}, {}, "(100,50) (50,50) (50,0) (0,0)"},
        {"right side to left side",
         {40, 20},
         {100, 80},
         EndUnit{{0, 0, 40, 40}},
         EndUnit{{100, 60, 140, 100}},
         "(40,20) (70,20) (70,80) (100,80)"},
        {"both on left sides: around the start",
         {0, 20},
         {100, 20},
         EndUnit{{0, 0, 40, 40}},
         EndUnit{{100, 0, 140, 40}},
         "(0,20) (-20,20) (-20,60) (70,60) (70,20) (100,20)"},
        {"both on left sides, end first: around the end",
         {100, 20},
         {0, 20},
         EndUnit{{100, 0, 140, 40}},
         EndUnit{{0, 0, 40, 40}},
         "(100,20) (70,20) (70,60) (-20,60) (-20,20) (0,20)"},
        {"left side to a top side straight across",
         {100, 20},
         {60, 50},
         EndUnit{{100, 0, 140, 40}},
         EndUnit{{40, 50, 80, 90}},
         "(100,20) (60,20) (60,50)"},
        {"left side to a top side beside it: round its far side",
         {100, 60},
         {120, 0},
         EndUnit{{100, 40, 140, 80}},
         EndUnit{{100, 0, 140, 20}},
         "(100,60) (80,60) (80,-20) (120,-20) (120,0)"},
        {"left side to a top side above and behind: seven points",
         {100, 120},
         {60, 0},
         EndUnit{{100, 100, 140, 140}},
         EndUnit{{0, 0, 120, 40}},
         "(100,120) (80,120) (80,70) (140,70) (140,-20) (60,-20) (60,0)"},
        {"a start unit holding the end: the side from the direction",
         {10, 10},
         {30, 20},
         EndUnit{{0, 0, 40, 40}},
         {},
         "(10,10) (20,10) (20,20) (30,20)"},
        {"zero-size units are left by their left sides",
         {0, 0},
         {100, 50},
         EndUnit{{0, 0, 0, 0}},
         EndUnit{{100, 50, 100, 50}},
         "(0,0) (-20,0) (-20,50) (100,50)"},
    };
    for (const Case& c : cases) {
        // The middle point lies off both axes from p, so a router that kept old inner points would
        // fail both the comparison and the axis check. Only the two ends count as input.
        auto line = MakeLine({c.p, {c.p.x + 1, c.p.y + 1}, c.q});
        auto start = MakeUnit(c.start), end = MakeUnit(c.end);
        line->Route(start.get(), end.get());
        EXPECT_EQ(PointsOf(*line), c.route) << c.name;
        const std::string kinds = KindsOf(*line);
        EXPECT_EQ(kinds, "6" + std::string(kinds.size() - 1, '2')) << c.name;
        // Compares the doubles exactly, since a slant too small for six digits would pass the text
        // comparison above.
        for (int i = 1; i < line->PointCount(); ++i) {
            const VxPoint a = line->Points()[i - 1], b = line->Points()[i];
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << c.name << ": segment " << i - 1 << " is not axis-parallel";
        }
    }
}

// A side has to be judged after the unit's turn. The middle of the local right side lies 20 to the
// right of the centre (20,20); the quarter turn carries it 20 below the centre, to (20,40), which
// is where the line starts.
TEST(LineRoute, TurnedUnitIsLeftByTheSideThatFacesTheRoute) {
    // A 40 x 20 box turned by 90 degrees: its own right side now faces down.
    auto line = MakeLine({{20, 40}, {20, 120}});
    auto start = MakeUnit(EndUnit{{0, 10, 40, 30}, 90});
    VxPoint foot{40, 20};  // the middle of the unturned right side
    start->LocalToClient(&foot, 1);
    ASSERT_NEAR(foot.x, 20, 1e-9);
    ASSERT_NEAR(foot.y, 40, 1e-9);
    line->Route(start.get(), nullptr);
    ASSERT_GE(line->PointCount(), 2);
    const VxPoint first = line->Points()[1];
    EXPECT_EQ(first.x, 20);
    EXPECT_GT(first.y, 40) << "the route leaves downwards, away from the unit: " << PointsOf(*line);
}

TEST(LineRoute, CoincidingEndsAndDegenerateLines) {
    auto same = MakeLine({{10, 10}, {10, 10}});
    same->Route(nullptr, nullptr);
    ASSERT_GE(same->PointCount(), 2);
    EXPECT_EQ(same->Points().front().x, 10);
    EXPECT_EQ(same->Points().back().y, 10) << "the ends stay where they are";

    auto single = MakeLine({{5, 5}});
    single->Route(nullptr, nullptr);
    EXPECT_EQ(PointsOf(*single), "(5,5)") << "a one-point line has nothing to route";

    // 1e300 fits a double, whose maximum is about 1.8e308, but its square does not: routing by
    // squared lengths would meet infinity here.
    auto far = MakeLine({{0, 0}, {1e300, -1e300}});
    far->Route(nullptr, nullptr);
    EXPECT_EQ(far->Points().back().x, 1e300);
}

TEST(LineRoute, ClearanceIsTwentyWindowPixels) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(u"main");
    doc.SetActiveSheet(sheet);
    // At zoom 2 the clearance is 20 / 2 = 10 sheet units, so the route goes out to x -10 and under
    // the unit at 40 + 10 = 50. The rise at x 70 is the middle between 40 and 100 and does not
    // depend on the zoom.
    ASSERT_TRUE(doc.SetZoom(2));
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 20, 100, 0));
    auto* left = VxCreateUnit(doc, sheet, u"rect", 0, 0, 40, 40);
    auto* right = VxCreateUnit(doc, sheet, u"rect", 100, 0, 40, 40);
    line->Route(left, right);
    EXPECT_EQ(Narrow(line->FormatPoints()), "0,20,6 -10,20,2 -10,50,2 70,50,2 70,20,2 100,20,2")
        << "both ends on left sides, 10 sheet units clear at zoom 2";
}

// CurveRoute takes the corners of a finished route in pairs as the control points of one bezier
// each, and joins two curves at the middle between the second corner of a pair and the next
// corner. A last corner without a partner is used twice. Seven points have five corners, which
// makes three curves and so 3 * 3 + 1 = 10 points.
TEST(LineRoute, CurvedLinks) {
    struct Case {
        const char* name;
        std::vector<VxPoint> route;
        const char* points;
        const char* kinds;
    };
    const Case cases[] = {
        {"two points stay straight", {{0, 0}, {10, 0}}, "(0,0) (10,0)", "62"},
        {"three: both control points on the corner",
         {{0, 0}, {10, 0}, {10, 10}},
         "(0,0) (10,0) (10,0) (10,10)",
         "6444"},
        {"four: one curve", {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, "(0,0) (10,0) (10,10) (20,10)", "6444"},
        {"five: a middle between the second and third corner",
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}},
         "(0,0) (10,0) (10,10) (15,10) (20,10) (20,10) (20,20)",
         "6444444"},
        {"six",
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {30, 20}},
         "(0,0) (10,0) (10,10) (15,10) (20,10) (20,20) (30,20)",
         "6444444"},
        {"seven: a middle after each pair of corners",
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {30, 20}, {30, 30}},
         "(0,0) (10,0) (10,10) (15,10) (20,10) (20,20) (25,20) (30,20) (30,20) (30,30)",
         "6444444444"},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.route);
        line->CurveRoute();
        EXPECT_EQ(PointsOf(*line), c.points) << c.name;
        EXPECT_EQ(KindsOf(*line), c.kinds) << c.name;
    }
}

// MoveFoot takes an end, 0 for the first and 1 for the last, not a point index. A bezier control
// point next to the end shifts by the same vector: the end moves by (5,5), and (20,10) becomes
// (25,15).
TEST(LineFeet, MovingAnEnd) {
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        // Decides whether corners are made or moved to keep segments parallel to the axes. On a
        // two-point link line the new corner takes its x from the last end and its y from the
        // first, so the first segment stays horizontal whichever end moves.
        bool link;
        int foot;
        VxPoint to;
        const char* result;
    };
    const Case cases[] = {
        {"curved last segment keeps its tangent",
         {{0, 0}, {10, 0}, {20, 10}, {30, 10}},
         {6, 4, 4, 4},
         false,
         1,
         {35, 15},
         "(0,0) (10,0) (25,15) (35,15)"},
        {"curved first segment keeps its tangent",
         {{0, 0}, {10, 0}, {20, 10}, {30, 10}},
         {6, 4, 4, 4},
         false,
         0,
         {-5, 5},
         "(-5,5) (5,5) (20,10) (30,10)"},
        {"straight plain line: the end alone",
         {{0, 0}, {10, 0}, {20, 10}},
         {6, 2, 2},
         false,
         1,
         {25, 30},
         "(0,0) (10,0) (25,30)"},
        {"two-point link line, last end: a corner appears",
         {{0, 0}, {100, 0}},
         {6, 2},
         true,
         1,
         {100, 50},
         "(0,0) (100,0) (100,50)"},
        {"two-point link line, first end", {{0, 0}, {100, 0}}, {6, 2}, true, 0, {0, 50}, "(0,50) (100,50) (100,0)"},
        {"orthogonal route: the last corner follows",
         {{0, 0}, {50, 0}, {50, 50}, {100, 50}},
         {6, 2, 2, 2},
         true,
         1,
         {120, 70},
         "(0,0) (50,0) (50,70) (120,70)"},
        {"orthogonal route: the first corner follows",
         {{0, 0}, {50, 0}, {50, 50}, {100, 50}},
         {6, 2, 2, 2},
         true,
         0,
         {-10, 20},
         "(-10,20) (50,20) (50,50) (100,50)"},
        {"a route end moved onto its corner loses the doubled point",
         {{0, 0}, {50, 0}, {50, 50}, {100, 50}},
         {6, 2, 2, 2},
         true,
         1,
         {50, 50},
         "(0,0) (50,0) (50,50)"},
        {"one-point link line", {{5, 5}}, {6}, true, 1, {7, 8}, "(7,8)"},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.points, c.kinds, c.link);
        line->MoveFoot(c.foot, c.to);
        EXPECT_EQ(PointsOf(*line), c.result) << c.name;
    }
    // One bad coordinate refuses the whole move: the finite 5 beside it is not taken either.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto line = MakeLine({{0, 0}, {100, 0}}, {6, 2}, true);
    line->MoveFoot(1, {nan, 5});
    line->MoveFoot(0, {5, std::numeric_limits<double>::infinity()});
    EXPECT_EQ(PointsOf(*line), "(0,0) (100,0)") << "non-finite points are refused";
}

// The first segment parallel to an axis fixes the orientation of its own index, and the other
// indexes alternate from it. With points (0,0) (5,5) (5,10) (10,10), segment 1 is vertical, so the
// slanted segment 0 counts as horizontal and the answers run HVHV.
TEST(LineFeet, SegmentOrientation) {
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        // One letter for each index asked, H or V; the length of this text drives the loop below.
        const char* horizontal;  // per segment index 0.. (one past the last segment too)
    };
    const Case cases[] = {
        {"starts horizontal", {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, "HVHV"},
        {"starts vertical", {{0, 0}, {0, 10}, {10, 10}}, "VHV"},
        {"first parallel segment decides", {{0, 0}, {5, 5}, {5, 10}, {10, 10}}, "HVHV"},
        {"no parallel segment: the last counts as horizontal", {{0, 0}, {5, 5}, {10, 20}}, "VHV"},
        {"zero-length segments decide nothing", {{0, 0}, {0, 0}, {0, 10}}, "HVH"},
        {"one point", {{3, 3}}, "H"},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.points);
        std::string got;
        for (size_t i = 0; i < std::strlen(c.horizontal); ++i)
            got += line->IsFirstSegmentHorizontal(static_cast<int>(i)) ? 'H' : 'V';
        EXPECT_EQ(got, c.horizontal) << c.name;
    }
}

// Points that fall on the same pixel are dropped so that the route stays orthogonal, which may
// move a neighbour. In the short-step case (50,0) and (50,0.3) go and the next corner (100,0.3)
// takes y 0; otherwise the segment from (0,0) would slant. At least two points remain, even when
// five lie on one pixel.
TEST(LineFeet, CoincidentPoints) {
    struct Case {
        const char* name;
        std::vector<VxPoint> points;
        const char* result;
    };
    const Case cases[] = {
        {"a doubled point and its twin go", {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, "(0,0) (100,0)"},
        {"a short step inside the route is folded into the next corner",
         {{0, 0}, {50, 0}, {50, 0.3}, {100, 0.3}, {100, 50}},
         "(0,0) (100,0) (100,50)"},
        {"a short first step", {{0, 0}, {0.2, 0}, {0.2, 50}, {100, 50}}, "(0,0) (0,50) (100,50)"},
        {"points on different pixels stay", {{0, 0}, {50, 0}, {50, 50}}, "(0,0) (50,0) (50,50)"},
        {"two points are never touched", {{0, 0}, {0, 0}}, "(0,0) (0,0)"},
        {"all points on one pixel", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, "(1,1) (1,1)"},
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.points, {}, true);
        line->RemoveCoincidentPoints();
        EXPECT_EQ(PointsOf(*line), c.result) << c.name;
    }
}

using LinkedFeetTest = testing::SheetFixture;

// The box spans 90 to 110 by -10 to 10, so its centre (100,0) is the line's last point. Moved by
// (20,50), it pulls that point to (120,50), and a corner appears at (120,0) as it does when
// MoveFoot moves the last end of a two-point link line.
TEST_F(LinkedFeetTest, AMovedUnitPullsTheLinkLineEndAndOneUndoTakesItBack) {
    auto* box = VxCreateUnit(doc, sheet, u"rect", 90, -10, 20, 20);
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 0, 100, 0));
    line->SetType(u"linkline");
    line->SetLinkMode(1);
    ASSERT_EQ(sheet->SetLink(line, box, u"p1", u"center"), 0);
    // Drops the steps recorded while the scene was built, so the single Undo below can only take
    // back MoveBy and what it caused.
    doc.UndoBuffer()->Reset();

    box->MoveBy(20, 50);
    EXPECT_EQ(Narrow(line->FormatPoints()), "0,0,6 120,0,2 120,50,2") << "the end segment stays vertical";
    // The corner was inserted, not just moved, so undo has to restore the point count as well as
    // the coordinates.
    doc.Undo();
    EXPECT_EQ(Narrow(line->FormatPoints()), "0,0,6 100,0,2");
}

}  // namespace
}  // namespace vx
