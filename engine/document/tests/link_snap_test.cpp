// Link snapping: a dragged end snapping onto feet, junction lines and line corners, the
// links it makes once and drops when it leaves, the centre foot by CenterLink, Shift and
// Snap stopping line snapping only, one undo taking back the move with its links, and the
// snap marks of a document that goes away.
#include <gtest/gtest.h>

#include "engine/document/vx_commit.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit_factory.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

using kv::test::Narrow;

class LinkSnapTest : public testing::SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        saved = SystemParams();
        box = VxCreateUnit(doc, sheet, u"rect", 0, 0, 40, 40);
        line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 100, 100, 50, 0));
        line->SetLinkMode(1);
        doc.UndoBuffer()->Reset();
        box->GetLinkFootPoint(0, centre);
    }
    void TearDown() override { SystemParams() = saved; }

    VxPoint Client(VxUnit* unit, VxPoint local) const {
        unit->LocalToClient(&local, 1);
        return local;
    }

    VxSystemParams saved;
    VxUnit* box = nullptr;
    VxLine* line = nullptr;
    VxPoint centre;
};

TEST_F(LinkSnapTest, AnEndLinksOnceAndLetsGoWhenDraggedAway) {
    VxPoint p{centre.x + 3, centre.y - 4};
    EXPECT_FALSE(doc.SnapToLinkFoot(line, box, 1, p, true));
    EXPECT_EQ(p.x, centre.x);
    EXPECT_EQ(p.y, centre.y);
    ASSERT_EQ(line->LinkCount(), 1);
    EXPECT_EQ(line->LinkFoot(0), 1);
    ASSERT_EQ(box->LinkCount(), 1);
    EXPECT_EQ(box->LinkFoot(0), 0) << "the box by its centre foot";
    ASSERT_FALSE(VxMarkers::List().empty());
    EXPECT_EQ(VxMarkers::List().back().kind, 1) << "the snapped mark";

    p = {centre.x - 2, centre.y + 1};
    EXPECT_FALSE(doc.SnapToLinkFoot(line, box, 1, p, true));
    EXPECT_EQ(line->LinkCount(), 1) << "dragging on within the tolerance links no second time";

    p = {300, 300};
    EXPECT_TRUE(doc.SnapToLinkFoot(line, nullptr, 1, p, true));
    EXPECT_EQ(line->LinkCount(), 0) << "dragged away: unlinked on both sides";
    EXPECT_EQ(box->LinkCount(), 0);
    EXPECT_EQ(p.x, 300);
}

TEST_F(LinkSnapTest, AFixedFootKeepsAPartnerThatHoldsItByAFreeFoot) {
    auto* junction = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 200, 200, 0));
    junction->SetLinkMode(2);
    ASSERT_EQ(sheet->SetLink(line, junction, u"p0", u"center"), 0);
    VxPoint p{500, 500};
    EXPECT_TRUE(doc.SnapToLinkFoot(junction, nullptr, 2, p, true));
    EXPECT_EQ(junction->LinkCount(), 1) << "the line's free end holds the junction's centre";
    EXPECT_EQ(line->LinkCount(), 1);
}

TEST_F(LinkSnapTest, TheCentreFootFollowsCenterLink) {
    SystemParams().centerLink = false;
    VxPoint p = centre;
    EXPECT_TRUE(doc.SnapToLinkFoot(line, box, 1, p, true)) << "a box offers only its centre";
    EXPECT_EQ(line->LinkCount(), 0);
    SystemParams().centerLink = true;
    EXPECT_FALSE(doc.SnapToLinkFoot(line, box, 1, p, true));
    EXPECT_EQ(line->LinkCount(), 1);
}

TEST_F(LinkSnapTest, AJunctionLineTakesTheEndAtItsNearestPoint) {
    auto* junction = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 200, 200, 0));
    junction->SetLinkMode(2);
    VxPoint p = Client(junction, {50, 203});
    const VxPoint on = Client(junction, {50, 200});
    EXPECT_FALSE(doc.SnapToLinkFoot(line, junction, 1, p, true));
    EXPECT_EQ(p.x, on.x);
    EXPECT_EQ(p.y, on.y);
    ASSERT_EQ(junction->LinkCount(), 1);
    EXPECT_EQ(junction->LinkFoot(0), -1) << "linked by the line itself, at no foot";
    EXPECT_EQ(line->LinkFoot(0), 1);
}

TEST_F(LinkSnapTest, LineSnappingStopsWithShiftOrSnapOffButFeetStillSnap) {
    auto* plain = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 300, 100, 0));
    plain->InsertPoint(2, 100, 400, kPointLineTo);
    struct Case {
        const char* name;
        bool snap, shift;
        VxPoint from, to;
        bool free;
    };
    const Case cases[] = {
        {"near a corner", true, false, {103, 297}, {100, 300}, false},
        {"near a straight segment's middle", true, false, {52, 304}, {50, 300}, false},
        {"near the line: pulled onto it", true, false, {20, 303}, {20, 300}, false},
        {"away from the line", true, false, {20, 320}, {20, 320}, true},
        {"Shift held", true, true, {103, 297}, {103, 297}, true},
        {"Snap off", false, false, {103, 297}, {103, 297}, true},
    };
    for (const Case& c : cases) {
        SystemParams().snap = c.snap;
        VxPoint p = Client(plain, c.from);
        const VxPoint to = Client(plain, c.to);
        EXPECT_EQ(doc.SnapToLinkFoot(line, plain, 1, p, true, c.shift), c.free) << c.name;
        EXPECT_EQ(p.x, to.x) << c.name;
        EXPECT_EQ(p.y, to.y) << c.name;
        EXPECT_EQ(line->LinkCount(), 0) << c.name << ": line snapping makes no link";
    }
    SystemParams().snap = false;
    VxPoint p{centre.x + 1, centre.y + 1};
    EXPECT_FALSE(doc.SnapToLinkFoot(line, box, 1, p, true, true)) << "feet snap whatever Shift and Snap say";
}

TEST_F(LinkSnapTest, OneUndoTakesBackTheMoveAndTheLinks) {
    {
        VxCommit commit(doc);
        VxPoint p{centre.x + 2, centre.y + 2};
        doc.SnapToLinkFoot(line, box, 1, p, true);
        VxPoint local = p;
        line->ClientToLocal(&local, 1);
        line->MovePoint(1, local.x, local.y);
        commit.Push();
    }
    ASSERT_EQ(line->LinkCount(), 1);
    EXPECT_EQ(Narrow(line->FormatPoints()), "100,100,6 20,20,2");
    doc.Undo();
    EXPECT_EQ(line->LinkCount(), 0);
    EXPECT_EQ(box->LinkCount(), 0);
    EXPECT_EQ(Narrow(line->FormatPoints()), "100,100,6 150,100,2");
}

TEST_F(LinkSnapTest, TheMarksOfADocumentThatGoesAwayGoWithIt) {
    {
        VxDocument gone(true);
        VxPoint p{10, 10};
        gone.SnapToLinkFoot(nullptr, nullptr, 0, p, false);
        VxMarkers::Add(p, 2);
        ASSERT_EQ(VxMarkers::Owner(), &gone);
    }
    EXPECT_EQ(VxMarkers::Owner(), nullptr);
    EXPECT_TRUE(VxMarkers::List().empty());
    // Another document takes the marks over without reaching the one that went.
    VxPoint p{centre.x + 1, centre.y + 1};
    EXPECT_FALSE(doc.SnapToLinkFoot(line, box, 1, p, true));
    EXPECT_EQ(VxMarkers::Owner(), &doc);
}

}  // namespace
}  // namespace vx
