// Line units: the points text (reading rules, errors, round trip), point edits and
// attribute changes through the hub with exact undo, path reversal, resizing of the
// bounds, and the line's attributes in XML and binary form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "engine/control/vx_errors.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_points_text.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

using kv::test::Narrow;

std::string KindsOf(const VxLine& line) {
    std::string out;
    for (uint8_t k : line.Kinds()) out += std::to_string(k);
    return out;
}

// A line has one point from the start. The damaged binary cases further down rely on this count of
// 1 to show that nothing was taken over.
TEST(LinePoints, NewLineHasOneMoveToPoint) {
    VxLine line(nullptr);
    ASSERT_EQ(line.PointCount(), 1);
    EXPECT_EQ(line.Kinds()[0], kPointMoveTo);
    EXPECT_EQ(line.Right() - line.Left(), 0);
    EXPECT_EQ(Narrow(line.FormatPoints()), "0,0,6");
}

// The number of points follows from the commas, not the tokens: it is half their count, while an
// odd count or none leaves the line as it was with code 0. The text 0,0 5,5 1,1,2 has four commas,
// so two points are read and the third token is dropped. 1,2,3,4,5 6,7,8 has six and promises
// three, yet the two tokens present are accepted.
TEST(LinePoints, ReadingTheText) {
    struct Case {
        const char* name;
        std::u16string text;
        int rc;
        const char* points;  // the text written back; the previous points when ignored
        const char* kinds;
    };
    const Case cases[] = {
        {"closed figure", u"0,0,6 100,0,2 100,50,3", 0, "0,0,6 100,0,2 100,50,3", "623"},
        {"first point becomes move-to", u"1,2,2 3,4,2", 0, "1,2,6 3,4,2", "62"},
        {"kind keeps its low four bits", u"0,0,6 5,5,20", 0, "0,0,6 5,5,4", "64"},
        {"missing kind reads 0", u"0,0 5,5 1,1,2", 0, "0,0,6 5,5,0", "60"},
        {"line breaks separate tokens", u"0,0,6\r\n12.5,-3,2", 0, "0,0,6 12.5,-3,2", "62"},
        {"one comma is ignored", u"10,10", 0, "7,7,6", "6"},
        {"odd commas are ignored", u"1,2,2 3,4", 0, "7,7,6", "6"},
        {"no comma is ignored", u"12", 0, "7,7,6", "6"},
        {"token without comma", u"1,2,2 x 3,4,2", kErrReadLinePoints, "7,7,6", "6"},
        {"fewer tokens than commas promise", u"1,2,3,4,5 6,7,8", 0, "1,2,6 6,7,8", "68"},
    };
    for (const Case& c : cases) {
        VxLine line(nullptr);
        // Gives the line recognisable points, so an ignored text shows as 7,7,6 and not as the
        // 0,0,6 of a new line.
        ASSERT_EQ(line.ReadPointsText(u"7,7,6"), 0);
        EXPECT_EQ(line.ReadPointsText(c.text), c.rc) << c.name;
        EXPECT_EQ(Narrow(line.FormatPoints()), c.points) << c.name;
        EXPECT_EQ(KindsOf(line), c.kinds) << c.name;
    }
}

TEST(LinePoints, BoundsFollowThePoints) {
    VxLine line(nullptr);
    ASSERT_EQ(line.ReadPointsText(u"0,0,6 100,0,2 100,50,3"), 0);
    EXPECT_EQ(line.Left(), 0);
    EXPECT_EQ(line.Top(), 0);
    EXPECT_EQ(line.Right(), 100);
    EXPECT_EQ(line.Bottom(), 50);
}

TEST(LineFiles, XmlAttributesAndRanges) {
    struct Case {
        const char16_t* attribute;
        const char16_t* value;
        std::function<int32_t(const VxLine&)> read;
        int32_t expected;
    };
    // Turns a getter with an output parameter into a function that returns the value. The start
    // value -1 is not among the expected ones, so a getter that writes nothing fails the case.
    auto get = [](int (VxLine::*getter)(int32_t&) const) {
        return [getter](const VxLine& l) { int32_t v = -1; (l.*getter)(v); return v; };
    };
    // A value out of range is no error: the read returns 0 and the field shows 0. The pairs mark
    // the upper limit, as with lineiconlocation, where 2 is kept and 3 is not. LinkMode in mixed
    // case shows that the case of attribute names does not matter.
    const Case cases[] = {
        {u"startarrow", u"300", get(&VxLine::GetStartArrow), 0},
        {u"endarrow", u"12", get(&VxLine::GetEndArrow), 12},
        {u"lineiconlocation", u"3", get(&VxLine::GetLineIconLocation), 0},
        {u"lineiconlocation", u"2", get(&VxLine::GetLineIconLocation), 2},
        {u"linkmode", u"-1", get(&VxLine::GetLinkMode), 0},
        {u"LinkMode", u"3", get(&VxLine::GetLinkMode), 3},
        {u"endcap", u"2", get(&VxLine::GetEndCap), 0},
        {u"fillmode", u"1", get(&VxLine::GetFillMode), 1},
    };
    for (const Case& c : cases) {
        VxLine line(nullptr);
        EXPECT_EQ(line.ReadXmlAttribute(c.attribute, c.value), 0);
        EXPECT_EQ(c.read(line), c.expected) << Narrow(c.attribute) << "=" << Narrow(c.value);
    }
    VxLine line(nullptr);
    EXPECT_EQ(line.ReadXmlAttribute(u"points", u"1,1,6 q"), 0) << "odd commas: ignored";
    // Four commas promise two points, so q is reached as the second token and refused for having
    // no comma.
    EXPECT_EQ(line.ReadXmlAttribute(u"points", u"1,1,6 q 2,2,2"), kErrReadLinePoints);
}

// Sets non-zero values, so an attribute lost on the way shows as a difference. The points hold a
// bezier run, a closing line and a second figure, with a fraction, a negative and a very small
// coordinate among them.
void Decorate(VxLine& line) {
    line.ReadXmlAttribute(u"points", u"0,0,6 12.5,3,4 20,1e-7,4 30,0,4 40,-10,3 0,100,6 5,5,2");
    line.SetStartArrow(3);
    line.SetEndArrow(4);
    line.SetEndCap(1);
    line.SetLineIcon(5);
    line.SetLineIconLocation(2);
    line.SetJoinIcon(6);
    line.SetLineOffset(1.5);
    line.SetFillMode(1);
    line.SetLinkMode(3);
    line.SetLineColor(0xFF);
}

void ExpectSameLine(const VxLine& a, const VxLine& b) {
    EXPECT_EQ(a.FormatPoints(), b.FormatPoints());
    // This y is 1e-7, which a writer with six fixed decimals would turn into 0; hence a comparison
    // without tolerance.
    EXPECT_EQ(a.Points()[2].y, b.Points()[2].y) << "coordinates come back exactly";
    EXPECT_EQ(a.Bottom(), b.Bottom());
    for (auto getter : {&VxLine::GetStartArrow, &VxLine::GetEndArrow, &VxLine::GetEndCap, &VxLine::GetLineIcon,
                        &VxLine::GetLineIconLocation, &VxLine::GetJoinIcon, &VxLine::GetFillMode,
                        &VxLine::GetLinkMode}) {
        // Different start values make the comparison fail if a getter writes nothing.
        int32_t x = -1, y = -2;
        (a.*getter)(x);
        (b.*getter)(y);
        EXPECT_EQ(x, y);
    }
    EXPECT_EQ(a.LineColor(), b.LineColor());
    double x = 0, y = 0;
    a.GetLineOffset(x);
    b.GetLineOffset(y);
    EXPECT_EQ(x, y);
}

// Sends one line through both formats, each into a fresh line without a document, so whatever the
// copies hold beyond the defaults came from the stored form alone.
TEST(LineFiles, XmlAndBinaryRoundTrip) {
    VxLine source(nullptr);
    Decorate(source);

    VxXmlNode node;
    source.WriteXmlAttributes(node);
    ASSERT_GT(node.AttributeCount(), 0);
    const VxXmlNode* points = node.Attribute(node.AttributeCount() - 1);
    EXPECT_EQ(points->Name(), u"points") << "written last";
    VxLine fromXml(nullptr);
    ASSERT_EQ(fromXml.LoadFromXml(node), 0);
    ExpectSameLine(source, fromXml);
    EXPECT_EQ(fromXml.Type(), u"line") << "an empty type becomes line";

    VxStringBuffer buffer;
    source.WriteBinary(buffer);
    VxBinaryCursor cursor(buffer.Text());
    VxLine fromBinary(nullptr);
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    ExpectSameLine(source, fromBinary);
}

// The field is a word, the count, then two doubles and a word for each point. The count has to be
// checked against the data that follows: with two doubles a point, room for 2000000000 points
// would take 32 GB. A refused field leaves the new line its single point.
TEST(LineFiles, DamagedBinaryPointsAreRefused) {
    struct Case {
        const char* name;
        int32_t count;
        int pointsFollowing;
    };
    const Case cases[] = {
        {"count zero", 0, 0},
        {"negative count", -5, 1},
        {"count beyond the data", 2000000000, 2},
    };
    for (const Case& c : cases) {
        VxStringBuffer buffer;
        buffer.AppendWord(77);
        buffer.AppendInt(c.count);
        for (int i = 0; i < c.pointsFollowing; ++i) buffer.AppendDouble(1), buffer.AppendDouble(2), buffer.AppendWord(2);
        VxBinaryCursor cursor(buffer.Text());
        VxLine line(nullptr);
        EXPECT_EQ(line.ReadBinaryAttribute(cursor), kErrReadFileFail) << c.name;
        EXPECT_EQ(line.PointCount(), 1) << c.name;
    }
}

// The readers read into the line's own arrays: one that fails or gives no points leaves the
// earlier points, kinds and bounds as they were, whether the line had as many points as its
// arrays have room for or more, and the line reads the next points as a fresh line would.
TEST(LinePoints, AFailedReadLeavesTheEarlierPoints) {
    // The earlier lines have one, one, two and five points, while the failing reads work on two.
    // Stale or missing entries would therefore show whether the arrays had to grow or already held
    // more than needed.
    const char16_t* const earlier[] = {nullptr, u"7,7,6", u"1,2,6 30,40,5", u"0,0,6 10,0,4 20,5,4 30,0,4 9,9,2"};
    // A binary points field of two points whose second x is not finite.
    VxStringBuffer notFinite;
    notFinite.AppendWord(77);
    notFinite.AppendInt(2);
    // The first point is good and the second is not, so the failure comes after a point could
    // already have been stored.
    for (double x : {1.0, std::nan("")}) notFinite.AppendDouble(x), notFinite.AppendDouble(2), notFinite.AppendWord(2);
    struct Read {
        const char* name;
        std::function<int(VxLine&)> read;
        int rc;
    };
    const Read reads[] = {
        {"token without comma", [](VxLine& l) { return l.ReadPointsText(u"1,2,2 x 3,4,2"); }, kErrReadLinePoints},
        {"odd commas", [](VxLine& l) { return l.ReadPointsText(u"1,2,2 3,4"); }, 0},
        {"binary point not finite",
         [&](VxLine& l) {
             // A new cursor for each call starts at the beginning of the buffer; a shared one
             // would stand past the field after the first read.
             VxBinaryCursor cursor(notFinite.Text());
             return l.ReadBinaryAttribute(cursor);
         },
         kErrReadFileFail},
    };
    for (const char16_t* points : earlier) {
        for (const Read& r : reads) {
            const std::string name = std::string(r.name) + " after " + (points ? Narrow(points) : "a new line");
            VxLine line(nullptr);
            if (points != nullptr) { ASSERT_EQ(line.ReadPointsText(points), 0) << name; }
            const std::string text = Narrow(line.FormatPoints());
            const VxRect bounds{line.Left(), line.Top(), line.Right(), line.Bottom()};
            EXPECT_EQ(r.read(line), r.rc) << name;
            EXPECT_EQ(Narrow(line.FormatPoints()), text) << name;
            EXPECT_EQ(line.Kinds().size(), line.Points().size()) << name;
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((VxRect{line.Left(), line.Top(), line.Right(), line.Bottom()}), bounds) << name;
            // Checks for leftovers of the failed read. The first kind 2 becomes 6, and the bounds
            // come from these three points alone: x from -1 to 5, y from 3 to 6.
            ASSERT_EQ(line.ReadPointsText(u"5,6,2 -1,3,2 4,4,3"), 0) << name;
            EXPECT_EQ(Narrow(line.FormatPoints()), "5,6,6 -1,3,2 4,4,3") << name;
            EXPECT_EQ((VxRect{line.Left(), line.Top(), line.Right(), line.Bottom()}), (VxRect{-1, 3, 5, 6})) << name;
        }
    }
}

// A kind describes the segment that ends at its point, so reversing must move it to the segment's
// other end. In the first case the closing line from 30 to 40 is kind 3, line-to 2 plus close 1;
// reversed, it ends at 30 as plain 2. The bezier now ends at 0, the figure's new last point, and
// takes the close bit: 4 + 1 = 5. The order of the figures turns round too.
TEST(LinePoints, ReversalKeepsSegmentsAndClosing) {
    struct Case {
        const char* name;
        std::u16string points;
        const char* reversed;
    };
    const Case cases[] = {
        {"bezier then closing line", u"0,0,6 10,0,4 20,0,4 30,0,4 40,0,3", "40,0,6 30,0,2 20,0,4 10,0,4 0,0,5"},
        {"two open figures", u"0,0,6 1,0,2 5,5,6 6,5,2 7,5,2", "7,5,6 6,5,2 5,5,2 1,0,6 0,0,2"},
        {"closed first figure", u"0,0,6 1,0,2 1,1,3 5,5,6 6,5,2", "6,5,6 5,5,2 1,1,6 1,0,2 0,0,3"},
    };
    for (const Case& c : cases) {
        VxLine line(nullptr);
        ASSERT_EQ(line.ReadPointsText(c.points), 0);
        line.ReversePath();
        EXPECT_EQ(Narrow(line.FormatPoints()), c.reversed) << c.name;
        line.ReversePath();
        EXPECT_EQ(line.FormatPoints(), c.points) << c.name << ": reversing twice gives the path back";
    }
}

using LineEditTest = testing::SheetFixture;

// Every attribute the line writes, its bounds and origin included.
std::string Snapshot(const VxLine& line) {
    // Attributes and numbers go into one string, so a single comparison covers the whole line.
    // Bounds and origin are added from the getters, with the six decimals of std::to_string.
    VxXmlNode node;
    line.WriteXmlAttributes(node);
    std::string out;
    for (int i = 0; i < node.AttributeCount(); ++i)
        out += Narrow(node.Attribute(i)->Name()) + "=" + Narrow(*node.Attribute(i)->Text()) + " ";
    for (double v : {line.Left(), line.Top(), line.Right(), line.Bottom(), line.XOrigin(), line.YOrigin()})
        out += std::to_string(v) + " ";
    return out;
}

// Each edit must be exactly one undo step that brings back the entire snapshot, not just the field
// it changed. Shrinking to one point, for instance, has to restore five points with their kinds
// and the old bounds.
TEST_F(LineEditTest, EditsAreUndoneExactly) {
    struct Case {
        const char* name;
        std::function<void(VxLine&)> edit;
    };
    const Case cases[] = {
        {"move point", [](VxLine& l) { l.MovePoint(1, 250.25, -40); }},
        {"insert point", [](VxLine& l) { l.InsertPoint(1, 5, 5, kPointLineTo); }},
        {"delete point", [](VxLine& l) { l.DeletePoint(0); }},
        {"point kind", [](VxLine& l) { l.SetPointKind(2, kPointLineTo | kPointClose); }},
        {"reverse", [](VxLine& l) { l.ReversePath(); }},
        {"shrink count", [](VxLine& l) { l.SetPointCount(1); }},
        {"grow count", [](VxLine& l) { l.SetPointCount(8); }},
        {"resize bounds", [](VxLine& l) { l.put_Width(50); }},
        {"move", [](VxLine& l) { l.MoveBy(3, 4); }},
        {"move inside frame", [](VxLine& l) { l.put_Left(30); }},
        {"start arrow", [](VxLine& l) { l.SetStartArrow(2); }},
        {"end arrow", [](VxLine& l) { l.SetEndArrow(3); }},
        {"line icon", [](VxLine& l) { l.SetLineIcon(4); }},
        {"join icon", [](VxLine& l) { l.SetJoinIcon(5); }},
        {"line offset", [](VxLine& l) { l.SetLineOffset(2.5); }},
        {"fill mode", [](VxLine& l) { l.SetFillMode(1); }},
        {"end cap", [](VxLine& l) { l.SetEndCap(1); }},
        {"icon location", [](VxLine& l) { l.SetLineIconLocation(1); }},
    };
    for (const Case& c : cases) {
        auto* line = Insert(new VxLine(&doc));
        // Loading the points records no undo step, so the only step on the history for this line
        // is the edit itself.
        ASSERT_EQ(line->ReadPointsText(u"0,0,6 100,0,2 100,50,2 0,50,4 3,3,4 7,7,5"), 0);
        const std::string before = Snapshot(*line);
        c.edit(*line);
        // Without this check an edit that did nothing would pass the comparison after the undo.
        EXPECT_NE(Snapshot(*line), before) << c.name << ": the edit changed the line";
        ASSERT_TRUE(doc.CanUndo()) << c.name;
        doc.Undo();
        EXPECT_EQ(Snapshot(*line), before) << c.name;
    }
}

// A coordinate that is not a finite double reads as 0 and the rest of its token is kept, while the
// comma rules still decide whether the text is read. In the text 1 ,2,3 4,5,2 the four commas
// promise two points, but the space makes the first token a bare 1, which has no comma and gives
// the error.
TEST(LinePoints, DamagedNumbersReadAsZero) {
    struct Case {
        const char* name;
        const char16_t* text;
        int rc;
        const char* points;
    };
    const Case cases[] = {
        {"commas only: one token, the points it holds", u",,,,", 0, "0,0,6"},
        {"a number too large for a double", u"1e400,1,2 3,4,2", 0, "0,1,6 3,4,2"},
        {"not a number", u"nan,1,2 3,4,2", 0, "0,1,6 3,4,2"},
        {"infinite y", u"1,-inf,2 3,4,2", 0, "1,0,6 3,4,2"},
        {"spaces around commas: odd count", u"1 , 2 , 2 3,4", 0, "7,7,6"},
        {"spaces around commas: a token without comma", u"1 ,2,3 4,5,2", kErrReadLinePoints, "7,7,6"},
        {"line feeds between points", u"1,2,2\n3,4,2\r\n5,6,3", 0, "1,2,6 3,4,2 5,6,3"},
    };
    for (const Case& c : cases) {
        VxLine line(nullptr);
        ASSERT_EQ(line.ReadPointsText(u"7,7,6"), 0);
        EXPECT_EQ(line.ReadPointsText(c.text), c.rc) << c.name;
        EXPECT_EQ(Narrow(line.FormatPoints()), c.points) << c.name;
    }
}

// Tokens of plain numbers are read in one pass; every other token by finding its commas.
// Both roads give the same points (bits of each coordinate), kinds and code: a table of
// tokens at the edge of the plain shape, then random texts made of pieces of both kinds.
TEST(LinePoints, PlainTokensReadAsTheCommaSearchReadsThem) {
    // Compares the stored bytes, because == would take 0.0 and -0.0 for equal.
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    int failures = 0;
    // Parses the text twice: the last argument true allows the one-pass reading, false has each
    // token read by its commas. Code, sizes and kinds are compared first, so the loop indexes both
    // point lists only when they are equally long. At most ten failures are reported.
    auto same = [&](std::u16string_view text) {
        std::vector<VxPoint> plain, searched;
        std::vector<uint8_t> plainKinds, searchedKinds;
        const int rc = line_detail::ParsePointsText(text, plain, plainKinds, true);
        const int expected = line_detail::ParsePointsText(text, searched, searchedKinds, false);
        bool ok = rc == expected && plain.size() == searched.size() && plainKinds == searchedKinds;
        for (size_t i = 0; ok && i < plain.size(); ++i)
            ok = bits(plain[i].x) == bits(searched[i].x) && bits(plain[i].y) == bits(searched[i].y);
        if (!ok && ++failures <= 10) ADD_FAILURE() << "[" << Narrow(text) << "]";
    };
    // Includes numbers on which two readers could easily part: 9007199254740993 is 2^53 + 1, which
    // no double holds and which must round the same way on both roads, and 9e9 as a kind lies
    // beyond a 32-bit integer.
    const std::u16string_view kEdges[] = {
        u"1,2,6",        u"1,2",          u"-1.5,2.25,3",   u"1e3,2E-2,4",   u"1e,2,3",       u"1,2e,3",
        u"1,2,3e",       u"1,2,",         u"1,,3",          u",2,3",         u"1,2,3,4",      u"1,2,3,4,5,6",
        u"1.,2,3",       u"1,.5,3",       u"+1,2,3",        u"1,+2,3",       u"1,2,+3",       u"1,2,-3",
        u"1,2,19",       u"1,2,1e9",      u"1,2,9e9",       u"1,2,-9e9",     u"1,2,2.9",      u"1,2,-0.5",
        u"1x,2,3",       u"1,2x,3",       u"1,2,3x",        u"1\u0661,2,3", u"1,2\r\n3,4", u"1,2\t3,4",
        u"1e400,2,3",    u"inf,2,3",      u"1,nan,3",       u"1,2,3 4,5,6", u" 1,2,3  4,5 ",  u"1,2 x 3,4",
        u"1,2 3,4 x",    u"9007199254740993,1,2", u"1,2,6\n",
    };
    for (std::u16string_view text : kEdges) same(text);

    const std::u16string_view kPieces[] = {u"1",  u"-2", u"12.5", u"0.25", u"1e3", u"-7E-2", u"6",   u"2",
                                           u"1e", u".5", u"5.",   u"+3",   u"x",   u"",      u"inf", u"3.5x",
                                           u"99999999999999999999"};
    const std::u16string_view kSeparators[] = {u",", u",", u",", u",", u",", u" ", u"\r\n", u",,"};
    std::mt19937 random(7);
    std::u16string text;
    for (int i = 0; i < 20000 && failures == 0; ++i) {
        text.clear();
        for (int k = 0, count = 1 + static_cast<int>(random() % 12); k < count; ++k) {
            if (k > 0) text += kSeparators[random() % 8];
            // Three draws in four come from the first eight pieces, which are well-formed numbers,
            // and the rest from all 17. This keeps many tokens plain while odd ones still turn up;
            // the two limits must follow the table when pieces are added or reordered.
            text += kPieces[random() % (random() % 4 == 0 ? 17 : 8)];
        }
        same(text);
    }
}

// Reading has no limit at 4999 points, but editing has. The text holds 5000 tokens with two commas
// each, and the longer line must pass through XML and binary unchanged.
TEST_F(LineEditTest, FiveThousandPoints) {
    std::u16string text;
    for (int i = 0; i < 5000; ++i) {
        if (i > 0) text += u' ';
        for (char c : std::to_string(i) + "," + std::to_string(i % 7) + ",2") text += static_cast<char16_t>(c);
    }
    auto* line = Insert(new VxLine(&doc));
    ASSERT_EQ(line->ReadPointsText(text), 0);
    ASSERT_EQ(line->PointCount(), 5000) << "files keep every point they hold";
    EXPECT_EQ(line->Kinds().front(), kPointMoveTo);
    EXPECT_EQ(line->Right(), 4999);
    VxXmlNode node(u"line");
    line->WriteXmlAttributes(node);
    VxStringBuffer buffer;
    line->WriteBinary(buffer);
    VxLine fromXml(nullptr), fromBinary(nullptr);
    ASSERT_EQ(fromXml.LoadFromXml(node), 0);
    VxBinaryCursor cursor(buffer.Text());
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    EXPECT_EQ(fromXml.FormatPoints(), line->FormatPoints());
    EXPECT_EQ(fromBinary.FormatPoints(), line->FormatPoints());

    // From 5000 points the count is cut to 4999 and then 4998, which leaves room for one more. The
    // first insertion after that fills the last place and the second has no effect.
    line->InsertPoint(1, 5, 5, kPointLineTo);
    line->SetPointCount(4999);
    line->SetPointCount(4998);
    EXPECT_EQ(line->PointCount(), 4998) << "edits take up to 4999 points";
    line->InsertPoint(1, 5, 5, kPointLineTo);
    line->InsertPoint(1, 5, 5, kPointLineTo);
    EXPECT_EQ(line->PointCount(), 4999) << "an insertion beyond 4999 points is refused";
}

// A refusal must leave no undo step either, or the user would undo something that did not happen.
// For the icon location this is the only check that can notice a change, as the points text does
// not show that field. Valid indexes of a two-point line are 0 and 1, so 2 and -1 try both sides.
TEST_F(LineEditTest, RefusedEditsChangeNothing) {
    struct Case {
        const char* name;
        const char16_t* points;
        std::function<void(VxLine&)> edit;
    };
    const Case cases[] = {
        {"delete the only point", u"1,1,6", [](VxLine& l) { l.DeletePoint(0); }},
        {"count 5000", u"1,1,6 2,2,2", [](VxLine& l) { l.SetPointCount(5000); }},
        {"count 0", u"1,1,6 2,2,2", [](VxLine& l) { l.SetPointCount(0); }},
        {"icon location 3", u"1,1,6 2,2,2", [](VxLine& l) { l.SetLineIconLocation(3); }},
        {"move point out of range", u"1,1,6 2,2,2", [](VxLine& l) { l.MovePoint(2, 0, 0); }},
        {"kind out of range", u"1,1,6 2,2,2", [](VxLine& l) { l.SetPointKind(-1, 2); }},
    };
    for (const Case& c : cases) {
        auto* line = Insert(new VxLine(&doc));
        ASSERT_EQ(line->ReadPointsText(c.points), 0);
        const std::u16string before = line->FormatPoints();
        c.edit(*line);
        EXPECT_EQ(line->FormatPoints(), before) << c.name;
        EXPECT_FALSE(doc.CanUndo()) << c.name;
    }
}

// A flat line has height 0, so y cannot be scaled by new height over old. Point 0 stays on the top
// edge at 10 and the others go to the bottom edge, 10 + 20 = 30. The width has a ratio, 200 / 100
// = 2, and so x 50 becomes 100.
TEST_F(LineEditTest, ResizingAFlatLineSpreadsItsPoints) {
    auto* line = Insert(new VxLine(&doc));
    ASSERT_EQ(line->ReadPointsText(u"0,10,6 50,10,2 100,10,2"), 0);
    line->put_Height(20);
    EXPECT_EQ(Narrow(line->FormatPoints()), "0,10,6 50,30,2 100,30,2") << "point 0 on the top edge";
    line->put_Width(200);
    EXPECT_EQ(Narrow(line->FormatPoints()), "0,10,6 100,30,2 200,30,2") << "x maps linearly";
}

TEST_F(LineEditTest, LinkModeIsDirectAndReversalSwapsEndFeet) {
    auto* line = Insert(new VxLine(&doc));
    line->SetLinkMode(7);
    int32_t mode = -1;
    line->GetLinkMode(mode);
    EXPECT_EQ(mode, 0);
    line->SetLinkMode(2);
    line->GetLinkMode(mode);
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(doc.CanUndo());

    VxLine partner(nullptr);
    line->AddLink(&partner, 0);
    ASSERT_EQ(line->ReadPointsText(u"0,0,6 10,0,2"), 0);
    line->ReversePath();
    EXPECT_EQ(line->LinkFoot(0), 1) << "the link stays on the same end of the drawing";
    // The line belongs to the fixture's document and outlives partner, which is a local variable,
    // so the link has to go before the test returns.
    line->ClearLinks();
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// An arrow library: entry 0 stands for none, entry 1 an element holding one arrow line,
// entry 2 an arrow whose own start arrow names itself. Emptied afterwards.
class LineDecorationTest : public LineEditTest {
protected:
    void SetUp() override {
        LineEditTest::SetUp();
        auto* arrow = new VxLine(&library);
        arrow->AssignPoints({{10, 10}, {0, 5}, {10, 0}}, {kPointMoveTo, kPointLineTo, kPointLineTo});
        auto* holder = new VxElement(&library);
        holder->AppendUnit(arrow);
        auto* selfish = new VxLine(&library);
        selfish->AssignPoints({{0, 0}, {4, 4}}, {kPointMoveTo, kPointLineTo});
        // The line names entry 2 before the entries are pushed below, so the index refers to
        // itself only once the library is filled.
        selfish->ReadXmlAttribute(u"startarrow", u"2");
        entries.emplace_back(std::make_unique<VxElement>(&library));
        entries.emplace_back(holder);
        entries.emplace_back(selfish);
        // The position in the library is the arrow index, so the order of the three entries
        // matters. The library gets bare pointers, while ownership stays with the fixture's
        // vector.
        for (auto& e : entries) VxDecorationLibrary(kLibraryArrows).push_back(e.get());
    }
    // Runs before the fixture's members are destroyed, so the library does not keep pointers to
    // deleted units for the next test.
    void TearDown() override { VxDecorationLibrary(kLibraryArrows).clear(); }

    // Declared before entries and therefore destroyed after them: the units are deleted while the
    // document they were made with still exists.
    VxDocument library{false};
    std::vector<std::unique_ptr<VxUnit>> entries;
};

// The arrow is a copy that follows the line's width and colour, not the library's own unit. Its
// points span 10 by 10, so Right is 10 at the line's first width; at width 8 it becomes 10 * 8.5 /
// 2.5 = 34.
TEST_F(LineDecorationTest, ArrowsAreCopiesScaledAndColouredWithTheLine) {
    auto* line = Insert(new VxLine(&doc));
    ASSERT_EQ(line->ReadPointsText(u"0,0,6 100,0,2"), 0);
    line->SetLineColor(0x0000FF);
    line->SetStartArrow(1);
    auto* arrow = static_cast<VxLine*>(line->GetDecoration(u"arrow1"));
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->ClassId(), kClassLine) << "an element holding one unit gives that unit";
    EXPECT_EQ(arrow->Left(), 0) << "placed at the origin";
    EXPECT_EQ(arrow->Top(), 0);
    EXPECT_EQ(arrow->Right(), 10);
    EXPECT_EQ(arrow->LineColor(), 0x0000FF);
    EXPECT_EQ(arrow->BackColor(), 0x0000FF);
    EXPECT_EQ(arrow->GetProtect(), 0) << "the document scales line widths with the zoom";

    line->SetLineWidth(8);
    // Fetches the arrow again, because a pointer from before the width change may no longer be the
    // current copy. The colour check below keeps using this pointer, so a colour change has to
    // reach the existing copy.
    arrow = static_cast<VxLine*>(line->GetDecoration(u"arrow1"));
    EXPECT_NEAR(arrow->Right(), 10 * 8.5 / 2.5, 1e-9) << "scaled by s(8) / s(1)";
    EXPECT_EQ(arrow->LineWidth(), 8);
    line->SetLineColor(0x00FF00);
    EXPECT_EQ(arrow->FrontColor(), 0x00FF00);

    line->SetEndArrow(7);
    int32_t end = 0;
    line->GetEndArrow(end);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(line->GetDecoration(u"arrow2"), nullptr) << "an index beyond the library changes the field only";

    doc.SetZoomLineWidth(false);
    EXPECT_EQ(line->GetDecoration(u"arrow1")->GetProtect(), kProtectFixedSize);
    // Four undos match the four edits since the start arrow was set. The index 7 without an arrow
    // counts as a step, while the zoom setting does not; a new edit above needs its own Undo here.
    doc.Undo();  // end arrow
    doc.Undo();  // colour
    doc.Undo();  // width
    doc.Undo();  // start arrow
    EXPECT_EQ(line->GetDecoration(u"arrow1"), nullptr) << "undo takes the arrow away";
    doc.Redo();
    EXPECT_NE(line->GetDecoration(u"arrow1"), nullptr);
}

// Loading must attach arrows just as the setters do. Entry 2 names itself as its start arrow, so
// copying decorations of decorations would go on without end; the copy therefore carries none of
// its own.
TEST_F(LineDecorationTest, LoadedLinesAttachTheirArrowsOnce) {
    VxXmlNode node(u"line");
    node.AddStringAttr(u"startarrow", u"1");
    node.AddStringAttr(u"endarrow", u"2");
    node.AddStringAttr(u"points", u"0,0,6 100,0,2");
    VxLine line(&doc);
    ASSERT_EQ(line.LoadFromXml(node), 0);
    EXPECT_NE(line.GetDecoration(u"arrow1"), nullptr);
    auto* selfish = static_cast<VxLine*>(line.GetDecoration(u"arrow2"));
    ASSERT_NE(selfish, nullptr) << "an arrow naming itself is copied once";
    EXPECT_EQ(selfish->DecorationCount(), 0);
}

}  // namespace
}  // namespace vx
