// Filled units: fill and stroke setters through the hub with undo, reading fallbacks of the
// file attributes, XML and binary round trips, and the outline path operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace vx {
namespace {

using FilledUnitTest = testing::SheetFixture;

TEST_F(FilledUnitTest, SettersGoThroughTheHubAndUndoRestores) {
    struct Case {
        const char* name;
        std::function<void(VxFilledUnit&)> set;
        // Returning double lets one table cover the integer properties and the fractional line
        // width; the values used here are exact in a double, so they can be compared with
        // EXPECT_EQ.
        std::function<double(const VxFilledUnit&)> read;
    };
    // Each value has to differ from that of a new unit. A setter given the current value records
    // nothing, and the case would then fail at the first comparison.
    const Case cases[] = {
        {"BackColor", [](VxFilledUnit& u) { u.SetBackColor(0x0000FF); }, [](const VxFilledUnit& u) { return u.BackColor(); }},
        {"FrontColor", [](VxFilledUnit& u) { u.SetFrontColor(0x00FF00); }, [](const VxFilledUnit& u) { return u.FrontColor(); }},
        {"LineColor", [](VxFilledUnit& u) { u.SetLineColor(0xFF0000); }, [](const VxFilledUnit& u) { return u.LineColor(); }},
        {"LineType", [](VxFilledUnit& u) { u.SetLineType(3); }, [](const VxFilledUnit& u) { return u.LineType(); }},
        {"LineWidth", [](VxFilledUnit& u) { u.SetLineWidth(2.5); }, [](const VxFilledUnit& u) { return u.LineWidth(); }},
        {"Pattern", [](VxFilledUnit& u) { u.SetPattern(7); }, [](const VxFilledUnit& u) { return u.Pattern(); }},
    };
    for (const Case& c : cases) {
        // A new unit for each case means that the value read first is the default, untouched by
        // earlier cases.
        auto* u = Insert(new VxFilledUnit(&doc));
        double before = c.read(*u);
        c.set(*u);
        EXPECT_NE(c.read(*u), before) << c.name;
        ASSERT_TRUE(doc.CanUndo()) << c.name;
        doc.Undo();
        EXPECT_EQ(c.read(*u), before) << c.name << " after undo";
        doc.Redo();
        EXPECT_NE(c.read(*u), before) << c.name << " after redo";
    }
}

TEST_F(FilledUnitTest, OutOfRangeValuesAreRefusedAndRecordNothing) {
    auto* u = Insert(new VxFilledUnit(&doc));
    // Both sides of the range are tried, and each refused call must leave the pattern at its
    // initial 0. The final check also relies on Insert leaving no undo step of its own.
    u->SetPattern(300);
    u->SetPattern(-1);
    u->SetLineWidth(-3);
    u->SetBackColor(0xFFFFFF);  // unchanged
    EXPECT_EQ(u->Pattern(), 0);
    EXPECT_EQ(u->LineWidth(), 1.0);
    EXPECT_FALSE(doc.CanUndo());
}

TEST(FilledUnitFiles, XmlReadingFallsBackToDefaults) {
    struct Case {
        const char16_t* attribute;
        const char16_t* value;
        std::function<double(const VxFilledUnit&)> read;
        double expected;
    };
    // Fallbacks differ by attribute. A bad pattern reads as 1, although a new unit has 0. A line
    // width of -2 gives 1, but "wide" has no leading number and gives 0. Line type 258 keeps its
    // low byte, 258 - 256 = 2. Numbers may have a tail, as in 2.5px, while a colour such as 12x is
    // rejected whole. Attribute names match in any case.
    const Case cases[] = {
        {u"pattern", u"300", [](const VxFilledUnit& u) { return u.Pattern(); }, 1},
        {u"Pattern", u"-4", [](const VxFilledUnit& u) { return u.Pattern(); }, 1},
        {u"pattern", u"241", [](const VxFilledUnit& u) { return u.Pattern(); }, 241},
        {u"linewidth", u"-2", [](const VxFilledUnit& u) { return u.LineWidth(); }, 1},
        {u"linewidth", u"2.5px", [](const VxFilledUnit& u) { return u.LineWidth(); }, 2.5},
        {u"linewidth", u"wide", [](const VxFilledUnit& u) { return u.LineWidth(); }, 0},
        {u"linetype", u"-1", [](const VxFilledUnit& u) { return u.LineType(); }, 1},
        {u"LINETYPE", u"258", [](const VxFilledUnit& u) { return u.LineType(); }, 2},
        {u"backcolor", u"red", [](const VxFilledUnit& u) { return u.BackColor(); }, 0xFFFFFF},
        {u"backcolor", u"$FF", [](const VxFilledUnit& u) { return u.BackColor(); }, 0xFF},
        {u"frontcolor", u"12x", [](const VxFilledUnit& u) { return u.FrontColor(); }, 0},
        {u"linecolor", u"255", [](const VxFilledUnit& u) { return u.LineColor(); }, 255},
    };
    for (const Case& c : cases) {
        VxFilledUnit u(nullptr);
        // The result is 0 for malformed values too: they are replaced quietly and do not stop the
        // reading.
        EXPECT_EQ(u.ReadXmlAttribute(c.attribute, c.value), 0);
        EXPECT_EQ(c.read(u), c.expected) << std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value));
    }
}

// Every value differs from the default. Defaults are not written, so a property left at its
// default would pass the round trip without ever being in the file. The setters are also used here
// on a unit without a document.
void SetAll(VxFilledUnit& u) {
    u.SetLineType(0);
    u.SetLineWidth(0.25);
    u.SetLineColor(0x123456);
    u.SetBackColor(0);
    u.SetFrontColor(0xABCDEF);
    u.SetPattern(242);
}

// Must be kept in step with SetAll. The width 0.25 is exact in binary, so it can be compared
// without a tolerance.
void ExpectAll(const VxFilledUnit& u) {
    EXPECT_EQ(u.LineType(), 0);
    EXPECT_EQ(u.LineWidth(), 0.25);
    EXPECT_EQ(u.LineColor(), 0x123456);
    EXPECT_EQ(u.BackColor(), 0);
    EXPECT_EQ(u.FrontColor(), 0xABCDEF);
    EXPECT_EQ(u.Pattern(), 242);
}

// The leading integer of a value is the leading number cut to 32 bits; values of one to
// nine digits alone are read without the number reader, and every other text by it.
TEST(FilledUnitFiles, LeadingIntegersReadAsTheLeadingNumberCut) {
    // The list lies around the limits of the short path: nine digits against ten, including ten
    // digits worth only 1, and 2147483648, one above the largest 32-bit integer. The non-ASCII
    // characters must not pass for digits; U+0131, for instance, has the low byte 0x31, the code
    // of "1".
    const std::u16string_view kTexts[] = {
        u"0", u"1", u"16", u"255", u"999999999", u"0000000001", u"1000000000", u"2147483648", u"99999999999",
        u"-5", u"-0", u"+7", u" 7", u"7 ", u"1.9", u"-1.9", u"2e3", u"$10", u"$", u"", u"x", u"1x",
        u"12\u0661", u"\u0661", u"\u0131", u"1e400", u"nan", u"9\u0039", u"8\uff10",
    };
    for (std::u16string_view t : kTexts) {
        // Starting from 0 gives texts without any number a defined expected value if the parser
        // leaves the variable alone.
        double v = 0;
        ParseNumberPrefix(t, v);
        // The expected value is computed, not listed, so this checks that the two ways of reading
        // agree and not what either returns.
        EXPECT_EQ(VxLeadingInt(t), VxCutToInt32(v)) << std::string(t.begin(), t.end());
    }
}

TEST(FilledUnitFiles, XmlAndBinaryRoundTrip) {
    VxFilledUnit source(nullptr);
    SetAll(source);

    VxXmlNode node;
    source.WriteXmlAttributes(node);
    // Line type and line width are written first, which puts the line colour at index 2. Colours
    // are written as $ and hexadecimal digits, the form the reader accepts.
    const VxXmlNode* color = node.Attribute(2);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->Name(), u"linecolor");
    EXPECT_EQ(*color->Text(), u"$123456");
    VxFilledUnit fromXml(nullptr);
    ASSERT_EQ(fromXml.LoadFromXml(node), 0);
    ExpectAll(fromXml);

    VxStringBuffer buffer;
    source.WriteBinary(buffer);
    VxBinaryCursor cursor(buffer.Text());
    VxFilledUnit fromBinary(nullptr);
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    ExpectAll(fromBinary);

    VxXmlNode defaults;
    VxFilledUnit(nullptr).WriteXmlAttributes(defaults);
    EXPECT_EQ(defaults.AttributeCount(), 0) << "defaults are not written";
}

TEST(Outline, LengthOfOpenAndClosedFigures) {
    const VxPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const uint8_t kinds[] = {6, 2, 2, 3};
    // The last point has kind 3, yet the closing side counts only when the last argument is true:
    // three sides make 30, and the side back to (0, 0) makes 40.
    EXPECT_DOUBLE_EQ(OutlineLength(square, kinds, 4, false), 30);
    EXPECT_DOUBLE_EQ(OutlineLength(square, kinds, 4, true), 40);
    // Two figures: the jump to the second figure's move-to is not counted.
    const VxPoint two[] = {{0, 0}, {10, 0}, {100, 100}, {100, 110}};
    const uint8_t twoKinds[] = {6, 2, 6, 2};
    EXPECT_DOUBLE_EQ(OutlineLength(two, twoKinds, 4, false), 20);
    // Each figure closes on its own start: 10 out and 10 back, twice.
    EXPECT_DOUBLE_EQ(OutlineLength(two, twoKinds, 4, true), 40);
}

TEST(Outline, SegmentWalkStopsAtTheAcceptedSegment) {
    const VxPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const uint8_t kinds[] = {6, 2, 2, 3};
    int visited = 0;
    // Accepts only the side from (0, 10) back to (0, 0), so the walk has to pass the three drawn
    // sides first.
    auto closingOnly = [&](double x1, double y1, double x2, double y2) {
        ++visited;
        return x1 == 0 && y1 == 10 && x2 == 0 && y2 == 0;
    };
    // The result is the zero-based number of the accepted segment, here the fourth; -1 means that
    // none was accepted.
    EXPECT_EQ(ForEachOutlineSegment(square, kinds, 4, closingOnly), 3);
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(ForEachOutlineSegment(square, kinds, 4, [](double, double, double, double) { return false; }), -1);

    // A bezier run is flattened: its pieces start on the curve and end on its end point.
    const VxPoint curve[] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
    const uint8_t curveKinds[] = {6, 4, 4, 4};
    VxPoint last{};
    int pieces = 0;
    // Returning false keeps the walk going, so last ends up holding the end of the final piece.
    ForEachOutlineSegment(curve, curveKinds, 4, [&](double, double, double x2, double y2) {
        ++pieces;
        last = {x2, y2};
        return false;
    });
    // Joining the four points by straight lines would give exactly three pieces, so more than
    // three shows that the curve was divided. The last piece ends at (100, 0), so no closing
    // segment follows this open figure.
    EXPECT_GT(pieces, 3);
    EXPECT_DOUBLE_EQ(last.x, 100);
    EXPECT_DOUBLE_EQ(last.y, 0);
}

TEST(Outline, SegmentMeetsTheFivePixelBox) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        bool meets;
    };
    // The box reaches 5 units each way from the point and includes its edge: a line at 5 meets it,
    // one at 6 does not. The passing diagonal keeps x at 20 or more, and the last segment stops at
    // -6, one unit before the edge.
    const Case cases[] = {
        {"horizontal through", -50, 0, 50, 0, true},
        {"horizontal 5 below", -50, 5, 50, 5, true},
        {"horizontal 6 below", -50, 6, 50, 6, false},
        {"vertical beside", 8, -50, 8, 50, false},
        {"diagonal through", -20, -20, 20, 20, true},
        {"diagonal passing by", 20, -20, 40, 20, false},
        {"reversed direction", 50, 3, -50, -3, true},
        {"ends short", -50, 0, -6, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentMeetsBox(c.x1, c.y1, c.x2, c.y2, VxIntPoint{0, 0}), c.meets) << c.name;
}

}  // namespace
}  // namespace vx
