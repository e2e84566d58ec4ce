// Entity escaping of XML text values.
#include <gtest/gtest.h>

#include "engine/model/vx_xml_text.h"

namespace vx {
namespace {

TEST(XmlTextTest, EscapeReplacesTheFiveSpecialCharacters) {
    EXPECT_EQ(VxXmlEscape(u"a\"b&c'd<e>f 中"), u"a&quot;b&amp;c&apos;d&lt;e&gt;f 中");
    EXPECT_EQ(VxXmlEscape(u""), u"");
}

TEST(XmlTextTest, UnescapeDecodesKnownEntitiesOnly) {
    struct Case {
        const char* name;
        std::u16string_view text;
        std::u16string_view plain;
    } cases[] = {
        {"unknown entity kept with its semicolon", u"a&lt;b&x;c", u"a<b&x;c"},
        {"all five", u"&lt;&gt;&amp;&quot;&apos;", u"<>&\"'"},
        {"names without case", u"&LT;&Amp;", u"<&"},
        {"nbsp survives", u"x&nbsp;y", u"x&nbsp;y"},
        {"ampersand without semicolon", u"fish & chips", u"fish & chips"},
        {"empty entity name", u"a&;b", u"a&;b"},
        {"decoded ampersand is not decoded again", u"&amp;lt;", u"&lt;"},
        {"line ends stay", u"1\r\n2", u"1\r\n2"},
    };
    for (const Case& c : cases) EXPECT_EQ(VxXmlUnescape(c.text), c.plain) << c.name;
    std::u16string mixed = u"<tag a=\"x\"> & 'y'";
    EXPECT_EQ(VxXmlUnescape(VxXmlEscape(mixed)), mixed);
}

// The scan looks at four units at a time with the last word overlapping: an "&" at every
// place of texts of every length up to three words, and units that differ from "&" in one
// bit (or sit next to it in a word) are no "&".
TEST(XmlTextTest, EntityScanFindsAnAmpersandAnywhere) {
    const char16_t kNear[] = {u'\'', u'%', u'f', u'\u0126', u'\u2600', u'\u0006', u'\u00a6', u'\uff06'};
    for (size_t n = 0; n <= 12; ++n) {
        for (char16_t other : kNear) {
            std::u16string text(n, other);
            EXPECT_FALSE(VxXmlHasEntity(text)) << n << " units of " << int(other);
            for (size_t at = 0; at < n; ++at) {
                std::u16string with = text;
                with[at] = u'&';
                EXPECT_TRUE(VxXmlHasEntity(with)) << "& at " << at << " of " << n;
                EXPECT_FALSE(VxXmlHasEntity(std::u16string_view(with).substr(0, at))) << "& just past the view";
            }
        }
    }
}

}  // namespace
}  // namespace vx
