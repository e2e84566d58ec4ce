// The hashed name lookups the readers use: case folding as EqualNoCase folds, and no name
// found that the index lacks.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/vx_name_index.h"

namespace vx {
namespace {

// Two lookups are checked here: a small VxNameIndex built in place, which gives a name's number or
// a "none" value, and VxAttributeByName, which gives a VxAttr or kNone. The first is tried on a
// table of chosen names. The second is compared with a plain linear search over the full name
// list, for each name in several letter cases and for texts one unit away from it, so a hash or
// comparison that skips part of a name shows up as a wrong match.
TEST(NameIndexTest, FindsNamesWithoutRegardToAsciiCaseOnly) {
    // Enough names to fill several probe sequences of the table.
    const VxNameIndex index{{u"name", 1},     {u"type", 2},         {u"linecolor", 3}, {u"backcolor", 4},
                            {u"fontname", 5}, {u"fontsize", 6},     {u"bounds", 7},    {u"origin", 8},
                            {u"picture", 9},  {u"picturedata", 10}, {u"a", 11},        {u"\u00e9t\u00e9", 12}};
    // The misses are picked to sit close to real entries: "font" begins two names, and "fontsiza"
    // has the length of "fontsize" and differs in its last letter only. The accented capital is
    // U+00C9 and the small one U+00E9, exactly 0x20 apart like ASCII letters, so folding by that
    // bit without a range check would wrongly match them.
    const struct {
        const char* row;
        std::u16string name;
        int id;
    } kCases[] = {
        {"exact", u"linecolor", 3},
        {"upper", u"LINECOLOR", 3},
        {"mixed", u"BackColor", 4},
        {"one letter", u"A", 11},
        {"a name that starts another", u"picture", 9},
        {"the longer one", u"PictureData", 10},
        {"prefix of a name", u"font", -1},
        {"name with a tail", u"names", -1},
        {"empty", u"", -1},
        {"non-ASCII as written", u"\u00e9t\u00e9", 12},
        {"non-ASCII letters do not fold", u"\u00c9T\u00c9", -1},
        {"same length, other letters", u"fontsiza", -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(index.Find(c.name), c.id) << c.row;
    // Without a second argument a miss gives -1, as the rows above expect; a caller for whom -1 is
    // no good passes its own value.
    EXPECT_EQ(index.Find(u"unknown", 99), 99) << "the caller's none";
}

// Every attribute name with the number it has had since the readers first shared one
// lookup; a name is matched unit by unit, only an ASCII letter's case folding.
TEST(NameIndexTest, AttributeNamesGiveTheirNumbersAndNoOtherNameDoes) {
    using A = VxAttr;
    // Names here must be lowercase ASCII letters only: the search below lowers just its input, and
    // the uppercase forms are made by subtracting 32 from every unit, which would spoil a digit or
    // an underscore.
    const struct {
        std::u16string_view name;
        VxAttr attr;
    } kNames[] = {
        {u"name", A::kName}, {u"type", A::kType}, {u"cursor", A::kCursor}, {u"description", A::kDescription},
        {u"origin", A::kOrigin}, {u"bounds", A::kBounds}, {u"angle", A::kAngle}, {u"alpha", A::kAlpha},
        {u"selectmode", A::kSelectMode}, {u"visible", A::kVisible}, {u"locked", A::kLocked},
        {u"enabled", A::kEnabled}, {u"protect", A::kProtect}, {u"zoommin", A::kZoomMin},
        {u"zoommax", A::kZoomMax}, {u"tag", A::kTag}, {u"id", A::kId}, {u"hint", A::kHint},
        {u"showhint", A::kShowHint}, {u"printable", A::kPrintable}, {u"shadowvisible", A::kShadowVisible},
        {u"shadowoffsetx", A::kShadowOffsetX}, {u"shadowoffsety", A::kShadowOffsetY},
        {u"shadowalpha", A::kShadowAlpha}, {u"shadowcolor", A::kShadowColor}, {u"link", A::kLink},
        {u"linetype", A::kLineType}, {u"linewidth", A::kLineWidth}, {u"linecolor", A::kLineColor},
        {u"backcolor", A::kBackColor}, {u"frontcolor", A::kFrontColor}, {u"pattern", A::kPattern},
        {u"picture", A::kPicture}, {u"picturedata", A::kPictureData}, {u"text", A::kText},
        {u"border", A::kBorder}, {u"maxlen", A::kMaxLen}, {u"autosize", A::kAutoSize},
        {u"fontname", A::kFontName}, {u"fontsize", A::kFontSize}, {u"fontstyle", A::kFontStyle},
        {u"fontcolor", A::kFontColor}, {u"wordwrap", A::kWordWrap}, {u"readonly", A::kReadOnly},
        {u"multiline", A::kMultiLine}, {u"textalign", A::kTextAlign}, {u"lineinterval", A::kLineInterval},
        {u"wordinterval", A::kWordInterval}, {u"borderinterval", A::kBorderInterval},
        {u"fontbold", A::kFontBold}, {u"fontitalic", A::kFontItalic}, {u"fontunderline", A::kFontUnderline},
        {u"startarrow", A::kStartArrow}, {u"endarrow", A::kEndArrow}, {u"lineicon", A::kLineIcon},
        {u"joinicon", A::kJoinIcon}, {u"endcap", A::kEndCap}, {u"fillmode", A::kFillMode},
        {u"linkmode", A::kLinkMode}, {u"lineiconlocation", A::kLineIconLocation},
        {u"lineoffset", A::kLineOffset}, {u"points", A::kPoints}, {u"paperwidth", A::kPaperWidth},
        {u"paperheight", A::kPaperHeight}, {u"orientation", A::kOrientation}, {u"margin", A::kMargin},
    };
    // The slow but plain answer to compare with. A changed name cannot simply be expected to miss,
    // because it may be another entry: the last unit of "shadowoffsetx" is 0x78, and flipping its
    // lowest bit gives 0x79, which makes "shadowoffsety".
    auto expected = [&](const std::u16string& name) {
        std::u16string lower = name;
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
        for (const auto& n : kNames)
            if (n.name == lower) return n.attr;
        return A::kNone;
    };
    for (const auto& n : kNames) {
        const std::string row(n.name.begin(), n.name.end());
        std::u16string upper(n.name), mixed(n.name);
        for (size_t i = 0; i < upper.size(); ++i) {
            upper[i] -= u'a' - u'A';
            // Every second unit is raised, so "name" becomes "nAmE" and both cases occur within
            // one text.
            if (i % 2 == 1) mixed[i] = upper[i];
        }
        EXPECT_EQ(VxAttributeByName(n.name), n.attr) << row;
        EXPECT_EQ(VxAttributeByName(upper), n.attr) << row;
        EXPECT_EQ(VxAttributeByName(mixed), n.attr) << row;
        // A view into a longer text is read to its own length only.
        const std::u16string longer = std::u16string(n.name) + u"xyzw";
        // The unit after the view is 'x', not a terminator, so a lookup that ran on to a null
        // would miss the name.
        EXPECT_EQ(VxAttributeByName(std::u16string_view(longer).substr(0, n.name.size())), n.attr) << row;
        // One unit changed anywhere: its case is the only change that keeps the name.
        for (size_t i = 0; i < n.name.size(); ++i) {
            const char16_t c = n.name[i];
            // Flipping 0x20 changes the letter's case and must still match. Flipping 0x40 gives a
            // digit or punctuation, and 0x01 a neighbouring code. Adding 0x100 keeps the low byte,
            // which catches a comparison of bytes instead of whole units; adding 0x80 leaves
            // ASCII. The zero unit counts as part of the text and must not end it.
            for (char16_t other : {char16_t(c ^ 0x20), char16_t(c ^ 0x40), char16_t(c ^ 0x01), char16_t(c + 0x100),
                                   char16_t(c + 0x80), char16_t(0), char16_t(u'_')}) {
                // A fresh copy each time keeps the text exactly one unit away from the name.
                std::u16string changed(n.name);
                changed[i] = other;
                EXPECT_EQ(VxAttributeByName(changed), expected(changed)) << row << " unit " << i << ": " << int(other);
            }
        }
        // A unit less or more at either end.
        const std::u16string name(n.name);
        for (const std::u16string& near : {name.substr(1), name.substr(0, name.size() - 1), u"x" + name, name + u"s",
                                           name + u" ", u" " + name})
            EXPECT_EQ(VxAttributeByName(near), expected(near)) << row;
    }
    // "lineiconlocations" is one unit longer than the longest name, and single letters are shorter
    // than the shortest, "id". The last three would match under Unicode case rules: U+0130 and
    // U+0131 are the dotted capital and dotless small i, and U+212A is the Kelvin sign, whose
    // lowercase is k, which would turn the text into "link".
    for (std::u16string_view other : {u"", u"i", u"I", u"d", u"ids", u"lineiconlocations", u"\u0130d", u"\u0131d", u"lin\u212a"})
        EXPECT_EQ(VxAttributeByName(other), A::kNone);
}

}  // namespace
}  // namespace vx
