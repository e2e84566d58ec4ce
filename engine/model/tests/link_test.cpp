// Links at units' feet: a line's ends follow the shapes they are linked to, the line's
// foot names and link modes, and links refused for a unit itself or a unit not on the
// sheet.
#include <gtest/gtest.h>

#include "engine/control/vx_errors.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_unit_factory.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

using kv::test::Narrow;

using LinkTest = testing::SheetFixture;

// The tests create units on the fixture's sheet and link pairs of them, either by foot name
// through SetLink or by handing a kChangeLink change to NotifyChange. They then move, delete or
// undo, and read the outcome back from positions, FormatPoints, LinkCount and LinkFoot. Order
// matters: a line needs its link mode set before its ends follow a shape, and an Undo takes back
// the latest recorded step, so refused changes must leave no step behind.
TEST_F(LinkTest, LineEndsFollowTheShapes) {
    auto* left = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* right = VxCreateUnit(doc, sheet, u"circle", 100, 0, 20, 20);
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 10, 10, 100, 0));
    // With mode 0 the ends would stay where they are when a shape moves, as
    // LinkModeDecidesWhetherEndsFollow shows.
    line->SetLinkMode(1);
    ASSERT_EQ(sheet->SetLink(line, left, u"p0", u"center"), 0);
    ASSERT_EQ(sheet->SetLink(line, right, u"P1", u"center"), 0);
    // The argument is the link's position in the order the links were made, the result is the
    // line's own foot.
    EXPECT_EQ(line->LinkFoot(0), 0);
    EXPECT_EQ(line->LinkFoot(1), 1);
    // The rect's centre is 0 + 20/2 = 10 both ways and the circle's is 100 + 20/2 = 110 by 10, so
    // the line already joins both centres and linking moves nothing.
    EXPECT_EQ(Narrow(line->FormatPoints()), "10,10,6 110,10,2");

    right->MoveBy(0, 50);
    EXPECT_EQ(Narrow(line->FormatPoints()), "10,10,6 110,60,2") << "the end follows the moved shape";
    left->MoveBy(-10, 0);
    EXPECT_EQ(Narrow(line->FormatPoints()), "0,10,6 110,60,2");

    line->MoveBy(5, 5);
    EXPECT_EQ(left->Left(), -10) << "moving the line does not drag the shapes";
    EXPECT_EQ(right->Top(), 50);

    // The two steps are the line's move by 5,5 and the left shape's move by -10,0. The right
    // shape's move stays, so that end is still at 60 while the left end returns from 0 to 10.
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(Narrow(line->FormatPoints()), "10,10,6 110,60,2") << "undo takes the move and its follow-up back";
}

TEST_F(LinkTest, LinkModeDecidesWhetherEndsFollow) {
    auto* shape = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 10, 10, 100, 0));
    // The link itself is accepted without a link mode; the mode only matters once the shape moves.
    ASSERT_EQ(sheet->SetLink(line, shape, u"p0", u"center"), 0);
    shape->MoveBy(0, 30);
    EXPECT_EQ(Narrow(line->FormatPoints()), "10,10,6 110,10,2") << "link mode 0 takes part in no link";
}

TEST_F(LinkTest, FootNamesAndRefusedLinks) {
    VxLine line(nullptr);
    const char* names[] = {"p0", "p1", "center", ""};
    // Number 3 is past the last foot and gives an empty name.
    for (int foot = 0; foot < 4; ++foot) EXPECT_EQ(Narrow(line.LinkFootName(foot)), names[foot]) << foot;

    auto* a = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* b = VxCreateUnit(doc, sheet, u"rect", 50, 0, 70, 20);
    doc.UndoBuffer()->Reset();
    EXPECT_EQ(sheet->SetLink(a, a, u"center", u"center"), kErrNoSuchUnit) << "a unit linked to itself";
    ASSERT_EQ(sheet->DeleteUnit(b), 0);
    // It has the right document but was never appended to a sheet, which is not enough for a link.
    VxShape outside(&doc);
    EXPECT_EQ(sheet->SetLink(a, &outside, u"center", u"center"), kErrNoSuchUnit) << "a unit not on the sheet";
    EXPECT_EQ(a->LinkCount(), 0);
}

TEST_F(LinkTest, WhoMayBeDraggedAwayAndFeetByName) {
    auto* shape = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 10, 10, 100, 0));
    line->SetLinkMode(1);
    EXPECT_EQ(line->FindLinkFoot(u"P1"), 1);
    EXPECT_EQ(line->FindLinkFoot(u"Center"), 2);
    EXPECT_EQ(line->FindLinkFoot(u"nose"), -1);
    EXPECT_TRUE(shape->CanMoveWithLinks()) << "no links";
    ASSERT_EQ(sheet->SetLink(line, shape, u"p0", u"center"), 0);
    EXPECT_TRUE(shape->CanMoveWithLinks()) << "the shape's centre pulls the free line end";
    EXPECT_FALSE(line->CanMoveWithLinks()) << "the line's free end stays with the shape";
}

TEST_F(LinkTest, LinksToDeletedOrForeignUnitsAreRefused) {
    auto* a = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* b = VxCreateUnit(doc, sheet, u"rect", 50, 0, 70, 20);
    ASSERT_EQ(sheet->SetLink(a, b, u"center", u"center"), 0);
    ASSERT_EQ(sheet->DeleteUnit(b), 0);
    EXPECT_EQ(a->LinkCount(), 0) << "the partner left the sheet";

    struct Case {
        const char* name;
        VxUnit* partner;
    };
    VxShape foreign(nullptr);
    VxSheet* other = doc.AddSheet(u"other");
    // Only the sheet sets this partner apart from one that could be linked.
    auto* elsewhere = new VxShape(&doc);
    other->AppendUnit(elsewhere);
    const Case cases[] = {{"itself", a}, {"deleted unit kept for undo", b}, {"unit of no document", &foreign},
                          {"unit of another sheet", elsewhere}};
    for (const Case& c : cases) {
        // The change goes to the document directly, so the refusal cannot come from SetLink.
        VxChange link(a, kChangeLink, 0);
        link.unitArg = c.partner;
        EXPECT_FALSE(doc.NotifyChange(link)) << c.name;
        EXPECT_EQ(a->LinkCount(), 0) << c.name;
    }
    // One Undo must reach the delete of b; a recorded refusal would be taken back instead and the
    // count would stay 0.
    doc.Undo();
    EXPECT_EQ(a->LinkCount(), 1) << "undoing the delete links the partner again";
    EXPECT_EQ(a->LinkedUnit(0), b);
}

TEST_F(LinkTest, LinkingTwiceKeepsOneLinkAndOneUndoRemovesIt) {
    auto* shape = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 10, 10, 100, 0));
    doc.UndoBuffer()->Reset();
    VxChange first(line, kChangeLink, 0);
    first.unitArg = shape;
    ASSERT_TRUE(doc.NotifyChange(first));
    VxChange second(line, kChangeLink, 1);
    second.unitArg = shape;
    ASSERT_TRUE(doc.NotifyChange(second));
    ASSERT_EQ(line->LinkCount(), 1);
    EXPECT_EQ(line->LinkFoot(0), 1) << "the second foot replaces the first";
    // The link at foot 0 does not come back either: one step leaves the pair unlinked.
    doc.Undo();
    EXPECT_EQ(line->LinkCount(), 0) << "undo of the relink unlinks";
    // A foot of -2 asks for the link to be removed, unlike -1, which stands for a link without a
    // foot.
    VxChange unlink(line, kChangeLink, -2);
    unlink.unitArg = shape;
    EXPECT_FALSE(doc.NotifyChange(unlink)) << "unlinking what is not linked records nothing";
}

TEST_F(LinkTest, ARefreshCycleEnds) {
    auto* a = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    auto* b = VxCreateUnit(doc, sheet, u"rect", 50, 0, 20, 20);
    // The centres are 10,10 and 60,10, so b shifts by -50 and its left edge goes from 50 to 0.
    ASSERT_EQ(sheet->SetLink(a, b, u"center", u"center"), 0);
    EXPECT_EQ(b->Left(), 0) << "both centres are fixed: the partner is pulled onto the centre";
    a->MoveBy(30, 5);
    EXPECT_EQ(b->Left(), 30);
    EXPECT_EQ(b->Top(), 5);
    // If b's follow-up move pulled a in turn, a would not rest at 30.
    EXPECT_EQ(a->Left(), 30);
}

TEST_F(LinkTest, ALinkWithoutFootPullsThePartnerOntoTheLine) {
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 0, 50, 100, 0));
    auto* shape = VxCreateUnit(doc, sheet, u"rect", 40, 0, 20, 20);
    // An unknown foot name is not refused. The line runs from 0,50 to 100,50 and the shape's
    // centre is 50,10, so the nearest point is 50,50 and Top becomes 50 - 10 = 40.
    ASSERT_EQ(sheet->SetLink(line, shape, u"no such foot", u"center"), 0);
    EXPECT_EQ(line->LinkFoot(0), -1);
    EXPECT_EQ(shape->Left(), 40);
    EXPECT_EQ(shape->Top(), 40) << "the shape's centre moved to the nearest point of the line";
}

}  // namespace
}  // namespace vx
