// Text services: list and word scanners, name and word rules, colour spaces, clock texts,
// the ANSI boundary and decoding XML file bytes by their declared encoding.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_xml_text.h"

namespace vx {
namespace {

// Every token of a comma list joined by "|", with "!" where NextToken reports a break.
std::u16string Tokens(std::u16string_view text) {
    // Walks the list by handing each returned position back in as the next cursor. The "|" goes in
    // before every token but the first, so an empty token still shows as a separator.
    std::u16string got;
    size_t cursor = 0;
    for (bool first = true;; first = false) {
        std::u16string_view token;
        std::optional<size_t> next = NextToken(text, cursor, u',', token);
        if (!first) got += u"|";
        got += token;
        // No position means the scanner refused what followed the token, as in "1\r\n2", where a
        // second token comes after a line end without a comma. The token already read is kept,
        // giving "1!".
        if (!next) return got + u"!";
        // Reaching the end is not enough to stop, because a comma in last place still has an empty
        // token after it. For ",," the positions returned are 1, 2 and 2: the second stands behind
        // a comma, so the loop goes round once more, and the third equals its cursor and ends it
        // with "||".
        if (*next == text.size() && (*next == cursor || text[*next - 1] != u',')) return got;
        cursor = *next;
    }
}

TEST(TextUtilsTest, NextTokenWalksCommaLists) {
    struct Case {
        const char* name;
        std::u16string_view text;
        std::u16string_view tokens;  // tokens joined by "|", "!" for a broken list
    } cases[] = {
        {"plain list", u"10,20,30", u"10|20|30"},
        {"spaces before tokens", u" 1, 2", u"1|2"},
        {"line break then delimiter", u"1\r\n ,2", u"1|2"},
        {"line break at the end", u"1\r\n", u"1"},
        {"line break then another token", u"1\r\n2", u"1!"},
        {"empty tokens", u",,", u"||"},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.name;
    std::string_view narrow;
    // The position returned is the one just past the comma, index 3 in "ab,cd", and the narrow
    // form takes a char delimiter.
    EXPECT_EQ(NextToken(std::string_view("ab,cd"), 0, ',', narrow), 3u);
    EXPECT_EQ(narrow, "ab");
}

TEST(TextUtilsTest, NextWordSkipsBlanksAndOneLineEnd) {
    std::u16string_view text = u"  one\r\ntwo three\r\n\r\n";
    size_t cursor = 0;
    std::u16string_view word;
    ASSERT_TRUE(NextWord(text, cursor, word));
    EXPECT_EQ(word, u"one");
    EXPECT_EQ(cursor, 7u) << "past CR and the LF after it";
    ASSERT_TRUE(NextWord(text, cursor, word));
    EXPECT_EQ(word, u"two");
    ASSERT_TRUE(NextWord(text, cursor, word));
    EXPECT_EQ(word, u"three");
    // Nothing but line ends follows "three", so the scanner has to report that no word is left
    // rather than hand back an empty one.
    EXPECT_FALSE(NextWord(text, cursor, word));
}

TEST(TextUtilsTest, NameAndWordRules) {
    struct Case {
        std::u16string_view name;
        bool valid;
    } names[] = {
        {u"#tag", true},  {u"_a1", true},   {u"标签", true}, {u"1a", false},
        {u"a b", false},  {u"", false},     {u"a-b", false},
        {u"abcdefghijklmnopqrstuvwxyz012345", true},    // 32
        {u"abcdefghijklmnopqrstuvwxyz0123456", false},  // 33
    };
    for (const Case& c : names) EXPECT_EQ(IsValidName(c.name), c.valid) << std::string(c.name.begin(), c.name.end());

    // Not all punctuation separates: '_', '{' and '~' stay inside a word although '[', '^' and '`'
    // break it. The zero character breaks it too.
    for (char16_t c : {u' ', u'/', u':', u'@', u'[', u'^', u'`', u'\0'}) EXPECT_TRUE(IsWordSeparator(c)) << int(c);
    for (char16_t c : {u'_', u'a', u'0', u'{', u'~', u'中'}) EXPECT_FALSE(IsWordSeparator(c)) << int(c);

    // Both start at 99, so a call that leaves them unwritten fails the checks below.
    size_t start = 99, end = 99;
    // Index 8 is the "g" of "big_world". The word runs from 6 up to the "!" at 15, so the end is
    // exclusive and the underscore does not split it.
    WordBounds(u"hello big_world!", 8, start, end);
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 15u);
    WordBounds(u"abc", 0, start, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    // A position far past the text still finds the last word instead of an empty range.
    WordBounds(u"abc", 50, start, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
}

TEST(TextUtilsTest, ColourSpacesRoundTrip) {
    struct Case {
        double r, g, b, hue;
    } cases[] = {{1, 0, 0, 0}, {0, 1, 0, 120}, {0, 0, 1, 240}, {1, 0, 1, 300}, {0.2, 0.4, 0.6, 210}, {0.5, 0.5, 0.5, 0}};
    for (const Case& c : cases) {
        double h, s, v, r, g, b;
        // Hue is in degrees. For 0.2, 0.4, 0.6 blue is largest and the spread is 0.4, so the hue
        // is 60 * (4 + (0.2 - 0.4) / 0.4) = 210. Grey has no spread and is expected to report 0.
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.hue, 1e-9);
        HsvToRgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-9);
        EXPECT_NEAR(g, c.g, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
    }
    double r, g, b;
    // A hue of 360 must wrap round to the red of hue 0.
    HsvToRgb(360, 1, 1, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
}

TEST(TextUtilsTest, ClockTexts) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 and 0 stand for January 2026. The
    // single-digit fields show that both texts pad with zeros.
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(DateText(t), u"2026-01-05");
    EXPECT_EQ(TimeText(t), u"07:03:09");
}

TEST(TextUtilsTest, DecodeXmlBytesByDeclaredEncoding) {
    const std::string chinese = "\xE4\xB8\xAD";  // 中 in UTF-8
    const std::string gbk = "\xD6\xD0";         // 中 in GBK
    struct Case {
        const char* name;
        // The UTF-16 rows pass an explicit length because their bytes contain zeros, which would
        // otherwise end the literal early. Eight bytes make the four characters of <a/>, low byte
        // first.
        std::string bytes;
        std::u16string_view text;
    } cases[] = {
        {"utf-8 in capitals", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"" + chinese + "\"/>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"中\"/>"},
        {"gb2312 from the ANSI code page", "<?xml encoding=\"gb2312\"?><a n=\"" + gbk + "\"/>",
         u"<?xml encoding=\"gb2312\"?><a n=\"中\"/>"},
        {"no declaration from the ANSI code page", "<a n=\"" + gbk + "\"/>", u"<a n=\"中\"/>"},
        {"invalid utf-8 becomes a replacement", "<?xml encoding=\"utf-8\"?><a n=\"\xC3\x28\"/>",
         u"<?xml encoding=\"utf-8\"?><a n=\"\uFFFD(\"/>"},
        {"utf-8 byte-order mark before the declaration", "\xEF\xBB\xBF<?xml encoding=\"utf-8\"?><a n=\"" + chinese + "\"/>",
         u"\uFEFF<?xml encoding=\"utf-8\"?><a n=\"中\"/>"},
        {"utf-16 as it stands", std::string("<\0a\0/\0>\0", 8), u"<a/>"},
        {"utf-16 lone surrogate kept", std::string("<\0\x00\xD8>\0", 6), u"<\xD800>"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeXmlBytes(c.bytes), c.text) << c.name;
    // The same two bytes convert both ways, which needs the ANSI conversion to work in GBK, as the
    // table rows without a UTF-8 declaration do.
    EXPECT_EQ(AnsiToBstr(gbk), u"中");
    EXPECT_EQ(BstrToAnsi(u"中"), gbk);
}

}  // namespace
}  // namespace vx
