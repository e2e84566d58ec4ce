/*
 * Checks that a document's page acts as a view of the paper settings held in the document's file
 * fields. Settings arrive through an XML node, binary records, direct writes to the fields or the
 * page's setters, and are read back from the fields or the page's getters. Unusable sizes and
 * orientations must end up as the defaults, 210 by 296.9 and orientation 1. Hit testing and the
 * margin frame are then checked against those same settings.
 */
#include "engine/model/vx_page.h"

#include <gtest/gtest.h>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace vx {
namespace {

// An old "page" node read by the page writes the document's paper settings.
VxDocumentFileFields ReadOldPage(std::initializer_list<std::pair<std::u16string, std::u16string>> attrs) {
    VxDocument doc(true);
    VxXmlNode node(u"page");
    for (const auto& [name, value] : attrs) node.AddStringAttr(name, value);
    EXPECT_EQ(doc.Page()->LoadFromXml(node), 0);
    // Returned by value, since the document that owns the fields ends with this function.
    return doc.FileFields();
}

TEST(Page, OldPageNodeTakesTenthsOfMillimetresAndDefaults) {
    struct Case {
        const char* name;
        std::u16string attr, value;
        double width, height;
        int32_t orientation;
    };
    // Each row sets a single attribute, so the other columns must show the defaults. Sizes are
    // divided by ten: 2970 becomes 297.
    const Case cases[] = {
        {"width 0 gives the default", u"paperwidth", u"0", 210, 296.9, 1},
        {"width 2970 is 297 mm", u"paperwidth", u"2970", 297, 296.9, 1},
        {"negative height gives the default", u"paperheight", u"-5", 210, 296.9, 1},
        {"height 2100", u"paperheight", u"2100", 210, 210, 1},
        {"not a number", u"paperwidth", u"wide", 210, 296.9, 1},
        {"orientation 2", u"orientation", u"2", 210, 296.9, 2},
        {"orientation 3 gives 1", u"orientation", u"3", 210, 296.9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxDocumentFileFields f = ReadOldPage({{c.attr, c.value}});
        EXPECT_DOUBLE_EQ(f.paperWidth, c.width);
        EXPECT_NEAR(f.paperHeight, c.height, 1e-4);
        EXPECT_EQ(f.paperOrientation, c.orientation);
    }
    // The four numbers are left, top, right and bottom, also in tenths, so 150 becomes a top
    // margin of 15.
    VxDocumentFileFields m = ReadOldPage({{u"margin", u"100,150,200,250"}});
    EXPECT_EQ(m.paperMargin, (VxRect{10, 15, 20, 25}));
    // The unit's own attributes still reach the unit: the bounds become the paper bounds.
    VxDocumentFileFields b = ReadOldPage({{u"bounds", u"5,0,300,50"}, {u"visible", u"false"}});
    EXPECT_EQ(b.paperBounds, (VxRect{5, 0, 300, 50}));
    EXPECT_FALSE(b.paperVisible);
}

TEST(Page, BinaryFieldsAndCutRecords) {
    VxDocument doc(true);
    VxPage* page = doc.Page();
    VxStringBuffer b;
    // Each record is a word tag followed by its payload: four doubles for 25, one word for 26, two
    // integers for 27. Unlike the XML attribute, the width here is in whole millimetres.
    b.AppendWord(25);
    for (double v : {1.0, 2.0, 3.0, 4.0}) b.AppendDouble(v);
    b.AppendWord(26);
    b.AppendWord(2);
    b.AppendWord(27);
    b.AppendInt(297);
    b.AppendInt(0);
    const std::u16string data = b.Text();
    VxBinaryCursor cursor(data);
    // One call consumes exactly one record, so three calls must leave the cursor at the end.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(page->ReadBinaryAttribute(cursor), 0);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(page->Margins(), (VxRect{1, 2, 3, 4}));
    EXPECT_EQ(page->Orientation(), 2);
    EXPECT_DOUBLE_EQ(page->PaperWidth(), 297);
    EXPECT_DOUBLE_EQ(page->PaperHeight(), 296.9);  // 0 is no size
    // A record cut short is refused and changes nothing.
    VxBinaryCursor cut(std::u16string_view(data).substr(0, 6));
    // Six UTF-16 units are 12 bytes, too few for the 32 bytes of the four doubles.
    EXPECT_NE(page->ReadBinaryAttribute(cut), 0);
    EXPECT_EQ(page->Margins(), (VxRect{1, 2, 3, 4}));
}

TEST(Page, HitTestCatchesOnlyTheBorderBand) {
    VxDocument doc(true);
    doc.SetTool(kVxToolSelect);
    VxPage* page = doc.Page();
    ASSERT_EQ(page->ClassId(), -1);
    EXPECT_EQ(std::u16string(page->ClassName()), u"page");
    struct Case {
        const char* name;
        VxIntPoint point;
        int hit;
        int cursor;
    };
    // The paper spans 210 by 296.9 from the origin, and the band reaches to both sides of an edge:
    // x 209 and x 211 both hit. The left and top edges share hit code 1 and cursor 103.
    const Case cases[] = {
        {"one pixel inside the right edge", {209, 100}, 11, 119},
        {"middle of the page", {105, 150}, 0, 0},
        {"one pixel outside the bottom-right corner", {211, 298}, 17, 112},
        {"bottom edge", {100, 296}, 15, 118},
        {"left edge band", {1, 100}, 1, 103},
        {"top edge band", {100, -1}, 1, 103},
        {"far outside", {400, 100}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page->HitTest(c.point), c.hit);
        // Starting hit at -1 shows that a miss really writes 0, and starting with the select tool
        // shows that a miss leaves the tool alone.
        int tool = kVxToolSelect, hit = -1;
        EXPECT_EQ(page->GetHandleCursor(0, c.point, tool, hit), c.cursor);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(tool, c.hit ? kVxToolPageDrag : kVxToolSelect);
    }
    // With another tool the page offers no cursor.
    doc.SetTool(kVxToolSelect + 1);
    int tool = 0, hit = -1;
    EXPECT_EQ(page->GetHandleCursor(0, {209, 100}, tool, hit), 0);
    // A hidden page is not hit.
    doc.FileFields().paperVisible = false;
    // The same point gave 11 while the paper was visible.
    EXPECT_EQ(page->HitTest({209, 100}), 0);
}

TEST(Page, FollowsTheDocumentsPaperSettings) {
    VxDocument doc(true);
    VxPage* page = doc.Page();
    EXPECT_DOUBLE_EQ(page->Right(), 210);
    EXPECT_DOUBLE_EQ(page->Bottom(), 296.9);
    doc.FileFields().paperBounds = VxRect{0, 0, 100, 50};
    doc.FileFields().paperMargin = VxRect{21, 29.69, 21, 29.69};
    // Writing the fields does not replace the page; the same object reports the new bounds at
    // once.
    EXPECT_EQ(doc.Page(), page);
    EXPECT_DOUBLE_EQ(page->Right(), 100);
    // Margins are taken in proportion to the paper: a tenth of each side here.
    const VxRect frame = page->MarginFrame();
    // 21 of 210 and 29.69 of 296.9 are both a tenth, so the 100 by 50 bounds lose 10 at left and
    // right and 5 at top and bottom.
    EXPECT_NEAR(frame.left, 10, 1e-9);
    EXPECT_NEAR(frame.top, 5, 1e-9);
    EXPECT_NEAR(frame.right, 90, 1e-9);
    EXPECT_NEAR(frame.bottom, 45, 1e-9);
    // Settings that are not sizes are refused.
    page->SetPaperSize(-1, 0);
    EXPECT_DOUBLE_EQ(page->PaperWidth(), 210);
    page->SetOrientation(7);
    EXPECT_EQ(page->Orientation(), 1);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(Page, PageNodeOfAnOldDocumentSetsThePaper) {
    VxDocument doc(true);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"700\">\r\n"
        "<page paperwidth=\"2970\" paperheight=\"0\" orientation=\"2\" margin=\"50,60,70,80\"/>\r\n"
        "<sheet name=\"s\"/></vx>\r\n";
    // Here the page node goes through the whole document reader rather than straight to the page,
    // with the same conversions: 2970 gives 297, height 0 gives the default and margin 50 gives 5.
    ASSERT_EQ(VxReadDocumentBytes(doc, xml), 0);
    const VxDocumentFileFields& f = doc.FileFields();
    EXPECT_DOUBLE_EQ(f.paperWidth, 297);
    EXPECT_DOUBLE_EQ(f.paperHeight, 296.9);
    EXPECT_EQ(f.paperOrientation, 2);
    EXPECT_EQ(f.paperMargin, (VxRect{5, 6, 7, 8}));
}

}  // namespace
}  // namespace vx
