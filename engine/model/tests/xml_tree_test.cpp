// The XML node tree: exact writer output, the forgiving parser on good and bad text,
// round trips and nesting far beyond what any reader should recurse into.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/gbk.h"

#include "engine/control/vx_errors.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"

namespace vx {
namespace {

// Write appends into a local buffer, and returning by value gives the caller its own string, so
// the result may be kept after both the buffer and the node are gone.
std::u16string WriteText(const VxXmlNode& node) {
    VxStringBuffer buffer;
    node.Write(buffer);
    return buffer.Text();
}

// A compact picture of a parsed tree: name[attr=value|attr=#]{children}"text", so one
// string comparison checks structure, values, missing values (#) and texts.
std::u16string Shape(const VxXmlNode& n) {
    // The picture is built by recursion, one call per level, so it is used on trees whose depth
    // the parser has capped. The 100000-level tree built in memory further down goes through
    // WriteText instead. The unnamed top adds nothing here, which is why parsed shapes start with
    // a brace.
    std::u16string s = n.Name();
    if (n.AttributeCount() > 0) {
        s += u"[";
        for (int i = 0; i < n.AttributeCount(); ++i) {
            const VxXmlNode* a = n.Attribute(i);
            if (i > 0) s += u"|";
            // Text() is null for an attribute without a value, so HasText has to be asked before
            // the dereference. An empty value prints as "x=" and a missing one as "x=#", two
            // states that the written XML does not tell apart.
            s += a->Name() + u"=" + (a->HasText() ? *a->Text() : u"#");
            // No expected shape has braces after an attribute's value, so a parser that hung an
            // element below an attribute instead of its element would show up in the comparison.
            for (int c = 0; c < a->ChildCount(); ++c) s += u"{" + Shape(*a->Child(c)) + u"}";
        }
        s += u"]";
    }
    if (n.ChildCount() > 0) {
        s += u"{";
        for (int i = 0; i < n.ChildCount(); ++i) s += (i > 0 ? u"," : u"") + Shape(*n.Child(i));
        s += u"}";
    }
    // The test is for having a text, not for a non-empty one: a node with an empty text ends in a
    // pair of quotes. That is how "<a>lost<b/></a>" gives a{b}"" while an element that had no text
    // ends without quotes.
    if (n.HasText()) s += u"\"" + *n.Text() + u"\"";
    return s;
}

// Parses into a fresh top and also expects code 0, so every row that goes through here,
// unterminated tags, quotes and comments included, is expected to parse as a success and not just
// to give the right shape.
std::u16string ParsedShape(std::u16string_view text) {
    VxXmlNode top;
    EXPECT_EQ(top.Parse(text), 0);
    return Shape(top);
}

// The expected text fixes the whole layout: attributes in the order they were added, CR LF after
// each tag that ends a line, a self-closing tag for an element with neither text nor children, and
// true or false spelled out in lower case.
TEST(XmlTreeTest, WriterOutputIsExact) {
    VxXmlNode root(u"vx");
    root.AddIntAttr(u"version", 723);
    root.AddDoubleAttr(u"width", 800.5);
    root.AddBoolAttr(u"locked", false);
    // Stored values are written as they are, so the caller escapes them first. Without VxXmlEscape
    // the inner quotes would end the attribute early in the written text.
    root.AddStringAttr(u"hint", VxXmlEscape(u"a<b & \"c\""));
    VxXmlNode* sheet = root.AddChild(u"sheet");
    sheet->AddStringAttr(u"name", u"主画面");
    // The writer puts a line end after the start tag of an element with text but none after the
    // text. This script ends in "-->", so its end tag follows on the same line, while the text of
    // points brings its own CR LF and has its end tag on a new line.
    sheet->AddChild(u"programe", u"<!--sub main\r\nend sub-->");
    sheet->AddChild(u"points", u"0,0,6\r\n");
    // With no text and no children the element becomes "<page/>". It is added last, which also
    // shows that the end tag of sheet is written before its next sibling.
    root.AddChild(u"page");
    EXPECT_EQ(WriteText(root),
              u"<vx version=\"723\" width=\"800.5\" locked=\"false\" hint=\"a&lt;b &amp; &quot;c&quot;\">\r\n"
              u"<sheet name=\"主画面\">\r\n"
              u"<programe>\r\n<!--sub main\r\nend sub--></programe>\r\n"
              u"<points>\r\n0,0,6\r\n</points>\r\n"
              u"</sheet>\r\n"
              u"<page/>\r\n"
              u"</vx>\r\n");

    VxStringBuffer doc;
    // WriteDocument puts the declaration in front of the same output Write gives. The encoding
    // argument is only checked as a name in the declaration here; the buffer still holds UTF-16
    // text.
    VxXmlNode(u"vx").WriteDocument(doc, u"utf-8");
    EXPECT_EQ(doc.Text(), u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx/>\r\n");
}

// A small document tree; each argument is one detail a case changes.
struct TreeParts {
    // The defaults describe the base tree. A case names the one field it changes, as in {.version
    // = u"724"}, and an empty {} means no change, so altering a default here alters both sides of
    // every comparison.
    std::u16string version = u"723";
    std::u16string kind = u"text";
    std::u16string caption = u"x";
    std::u16string script = u"<!--\r\n-->";
    // Moves the script element in front of the other child of the sheet without changing either of
    // them, so a difference found by that case can come from the order alone.
    bool scriptFirst = false;
};

// Adds everything in a fixed order, because attributes and children are written in the order they
// were added. The extra steps of a case run after this and so append behind the version attribute
// and the sheet.
void BuildTree(VxXmlNode& vx, const TreeParts& p) {
    vx.AddStringAttr(u"version", p.version);
    VxXmlNode* sheet = vx.AddChild(u"sheet");
    sheet->AddStringAttr(u"name", u"a");
    if (p.scriptFirst) sheet->AddChild(u"programe", p.script);
    sheet->AddChild(p.kind)->AddStringAttr(u"caption", p.caption);
    if (!p.scriptFirst) sheet->AddChild(u"programe", p.script);
}

// Two trees write the same text exactly when WritesSameAs says so; only markup held in a
// stored value can make two different trees write one text, and that counts as different.
TEST(XmlTreeTest, TreesThatWriteTheSameTextAreTheSame) {
    using Extra = std::function<void(VxXmlNode&)>;
    // Stands in for an extra step on a side that has none, so the loop can call both steps without
    // checking for an empty function.
    auto nothing = [](VxXmlNode&) {};
    struct Case {
        const char* name;
        TreeParts other;
        Extra extraOne, extraOther;
        // The expected equality of the written texts is kept apart from the expected answer of
        // WritesSameAs, since the last row needs them to differ. There one tree has version 723
        // and a second attribute b, the other a single value 723" b="1, and both write
        // version="723" b="1".
        bool sameText;
        bool same;
    } cases[] = {
        {"the same tree", {}, nothing, nothing, true, true},
        {"an attribute value differs", {.version = u"724"}, nothing, nothing, false, false},
        {"a deep attribute value differs", {.caption = u"y"}, nothing, nothing, false, false},
        {"a text differs", {.script = u"<!--\r\n -->"}, nothing, nothing, false, false},
        {"children in another order", {.scriptFirst = true}, nothing, nothing, false, false},
        {"an element named otherwise", {.kind = u"rect"}, nothing, nothing, false, false},
        {"one attribute more", {}, nothing, [](VxXmlNode& vx) { vx.AddStringAttr(u"caption", u""); }, false, false},
        {"a child more", {}, nothing, [](VxXmlNode& vx) { vx.AddChild(u"sheet"); }, false, false},
        {"an empty text beside children", {}, nothing, [](VxXmlNode& vx) { vx.SetText(u""); }, true, true},
        {"an empty text on a leaf",
         {},
         [](VxXmlNode& vx) { vx.AddChild(u"page"); },
         [](VxXmlNode& vx) { vx.AddChild(u"page", u""); },
         false,
         false},
        {"a value holding what looks like another attribute",
         {.version = u"723\" b=\"1"},
         [](VxXmlNode& vx) { vx.AddStringAttr(u"b", u"1"); },
         nothing,
         true,
         false},
    };
    // Both trees start from the same root name, and only the second takes the changed parts. Each
    // may then get an extra step of its own, so a row can add to either side.
    for (const Case& c : cases) {
        VxXmlNode a(u"vx"), b(u"vx");
        BuildTree(a, {});
        c.extraOne(a);
        BuildTree(b, c.other);
        c.extraOther(b);
        EXPECT_EQ(WriteText(a) == WriteText(b), c.sameText) << c.name;
        EXPECT_EQ(a.WritesSameAs(b), c.same) << c.name;
        // Asked in both directions, because a comparison that walks just one tree's lists would
        // miss an attribute or child that only the other tree has.
        EXPECT_EQ(b.WritesSameAs(a), c.same) << c.name;
    }
    // A valueless attribute writes as an empty value.
    VxXmlNode valueless(u"x"), empty(u"x");
    // The two nodes differ in HasText, yet both write hidden="". WritesSameAs follows what is
    // written, so it must count them as equal.
    valueless.AddValuelessAttr(u"hidden");
    empty.AddStringAttr(u"hidden", u"");
    EXPECT_EQ(WriteText(valueless), WriteText(empty));
    EXPECT_TRUE(valueless.WritesSameAs(empty));
}

// The rows record what the parser does with sloppy input, and readers of such files depend on it.
// For example, in "<a b=/><c/>" the slash behind the equals sign does not close a, so c becomes
// its child, and in "it's" the apostrophe ends the value at "it".
TEST(XmlTreeTest, ParserReadsTheForgivingGrammar) {
    struct Case {
        const char* name;
        // A view with an explicit length lets a row hold a NUL inside its text: 4 units of "<a/>",
        // the NUL and 4 units of "<b/>" make 9. Built from a plain literal pointer, the view would
        // end before the NUL and the row would prove nothing.
        std::u16string_view text;
        std::u16string_view shape;
    } cases[] = {
        {"empty element, values in quotes and apostrophes", u"<a x=\"1\" y='2'/>", u"{a[x=1|y=2]}"},
        {"apostrophe ends a double-quoted value", u"<a x=\"it's\"/>", u"{a[x=it]}"},
        {"text on its own line keeps its line end", u"<p>\r\n0,0,6\r\n</p>", u"{p\"0,0,6\r\n\"}"},
        {"text without any tag", u"just words", u""},
        {"declaration stays open around the root", u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx a=\"1\"/>",
         u"{?xml[version=1.0|encoding=utf-8]{vx[a=1]}}"},
        {"comment is text with its delimiters", u"<programe><!-- a <b> c --></programe>",
         u"{programe\"<!-- a <b> c -->\"}"},
        {"cdata is text with its delimiters", u"<t><![CDATA[x<y]]></t>", u"{t\"<![CDATA[x<y]]>\"}"},
        {"line ends inside a value are kept", u"<a v=\"1\r\n2\n3\"/>", u"{a[v=1\r\n2\n3]}"},
        {"entities are not decoded", u"<a v=\"&lt;&amp;\">x &gt; y</a>", u"{a[v=&lt;&amp;]\"x &gt; y\"}"},
        {"text before a child is dropped", u"<a>lost<b/></a>", u"{a{b}\"\"}"},
        {"text after an empty child has no stray bracket", u"<a><b/>kept</a>", u"{a{b}\"kept\"}"},
        {"end tag names are not compared", u"<a><b>t</x></y>", u"{a{b\"t\"}}"},
        {"surplus end tags at the top are ignored", u"</x></y><a/>", u"{a}"},
        {"attribute without value", u"<a b=/><c/>", u"{a[b=#]{c}}"},
        {"attributes over several lines", u"<a x=\"1\"\r\ny=\"2\"\nz=\"3\"/>", u"{a[x=1|y=2|z=3]}"},
        {"unterminated tag", u"<a x=\"1\"", u"{a[x=1]}"},
        {"unterminated quote", u"<a x=\"1 />", u"{a[x=#]}"},
        {"unterminated comment swallows the rest", u"<a><!-- never closed <b/>", u"{a\"<!-- never closed <b/>\"}"},
        {"parse stops at a NUL", std::u16string_view(u"<a/>\0<b/>", 9), u"{a}"},
        {"siblings and nesting", u"<r><a/><b><c k=\"v\"/></b></r>", u"{r{a,b{c[k=v]}}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsedShape(c.text), c.shape) << c.name;
}

// Bytes parsed where they lie give the tree, code and completeness of their decoded text,
// where invalid or partial sequences stand next to markup and where a GBK trail byte looks
// like markup the parse reads.
TEST(XmlTreeTest, BytesParseToTheTreeOfTheirDecodedText) {
    struct Case {
        const char* name;
        // As above, a row with a NUL gives its length: 3 + 1 + 1 + 4 + 4 = 13 bytes. Literals are
        // split where a letter that is also a hex digit follows an escape, since "\x81A" would be
        // read as one escape.
        std::string_view bytes;
    } cases[] = {
        {"plain document", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx a=\"1\">\r\n<s n='x'/>\r\n</vx>\r\n"},
        {"characters of two to four bytes", "<\xE6\xA0\x87 \xC3\xA9=\"\xF0\x9F\x98\x80\">\xE4\xB8\xAD</\xE6\xA0\x87>"},
        {"lead byte before a quote", "<a v=\"\xC3\" w='\xE2\x82' x=\"\x81\"/>"},
        {"lead byte before a tag", "<a>\xC3<b/>\xE2\x82</a>\x81<c/>"},
        {"lead byte before blanks and line ends", "<a v=\"1\"\xC3\r\nw=\"2\"\x81 x=\"3\"/>"},
        {"lead byte before an equals sign and the end of a name", "<a\xC3 b\x81=\"1\" c\xE2\x82/>"},
        {"overlong and surrogate forms of markup", "<a v=\"\xC0\xA2\xE0\x80\xBC\xED\xA0\x80\"/>\xC0\xAF>"},
        {"stray continuation and invalid bytes", "<a v=\"\x80\xBF\xFF\xFE\">\xF8\x88</a>"},
        {"euro, 0xFF and a lead before 0x7F in GBK", "<a v=\"\x80\xFF\x81\x7F\xA1\xA1\"/>"},
        {"GBK pairs whose trail byte is a letter", "<n\x81" "A m\xB0" "a=\"\xC4@\"/>"},
        {"GBK trail byte that looks like a section's end", "<t><![CDATA[\x81]]><u/>]]><v/></t>"},
        {"GBK trail byte before a section's end", "<t><![CDATA[\x81\x81]]></t><u/>"},
        {"lead byte inside a comment", "<t><!--\xC3\x81--><u/></t>"},
        {"lead byte at the end", "<a v=\"1\"/>\xC3"},
        {"lead byte before a NUL", std::string_view("<a>\xC3\0<b/></a>", 13)},
        {"cut inside a value", "<a v=\"\xE4\xB8"},
        {"cut inside a name", "<a><\xE6\xA0"},
        {"long name of non-ASCII characters",
         "<\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87"
         "\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87"
         "\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87"
         "\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87\xE6\xA0\x87"
         " k=\"v\">t</x>"},
        {"markup inside a value that the parse takes as markup", "<a v=\"x/>\xC3\"><b \xC3=\"1\"></a>"},
        // Attributes one after another, read in one go as long as they keep to name="value"
        // and a blank, and every way out of that shape.
        {"attributes behind blanks and line ends", "<a b=\"1\" c='2'\r\nd=\"3\"\re=\"4\"\nf=\"\"  g=\"5\" >t</a>"},
        {"tag ends right behind a value", "<r><a b=\"1\"/><c d=\"2\">x</c><e f=\"3\"/ ><g h=\"4\"/</r>"},
        {"quotes that do not pair", "<a b=\"1' c='2\" d=\"3\"\"e=\"4\"/>"},
        {"blanks or text around the equals sign", "<a b = \"1\" c= '2' d =x\"3\" e=>\"4\"/>"},
        {"value behind no blank", "<a b=\"1\"c=\"2\"d=\"3\" e=\"4\"/>"},
        {"tags and slashes inside values", "<a b=\"1/2\" c=\"x<y\" d=\"3\"/>z\"><e f=\"</a>\"/>"},
        {"comment inside a value", "<a b=\"<!-- c=\"1\" -->\" d=\"2\"/>"},
        {"text cut behind an equals sign", "<a b=\"1\" c="},
        {"text cut behind an opening quote", "<a b=\"1\" c=\""},
        {"text cut behind a closing quote", "<a b=\"1\" c=\"2\""},
        {"text cut behind a blank", "<a b=\"1\" c=\"2\" "},
        {"text cut behind a slash", "<a b=\"1\" c=\"2\"/"},
        {"text cut behind a carriage return", "<a b=\"1\"\r"},
        {"attributes of the top", "<a/>b=\"1\" c=\"2\"/>d=\"3\">"},
        {"values of one or two times sixteen bytes and around, plain and not",
         "<a b=\"0123456789abcdef\" c=\"0123456789abcdefg\" d=\"0123456789abcdef0123456789abcde\""
         " e=\"0123456789abcdef0123456789abcdef\" f=\"0123456789abcdef0123456789abcdef0\""
         " g=\"0123456789abcdef012\xC3\xA9\" h=\"\xE4\xB8\xAD\" i=\"0123456789abcde\xC3\"/><z>0123456789abcdef0123456789abcdef</z>"},
        {"names of the same places in elements of one name",
         "<r><u n=\"1\" abc=\"2\" a/b=\"3\"/><u n=\"4\" abcd=\"5\" a/b=\"6\"/><u n=\"7\" ab=\"8\" a/b =\"9\"/>"
         "<u n=\"1\" abc=\"2\" a/b=\"3\"/><u n=\"1\" abc=\"2\"\r\n a/b=\"3\"/><v n=\"1\" abc=\"2\"/><u n=\"1\" abc\"2\"/></r>"},
        {"more element names than the places kept for them",
         "<r><e0 n=\"1\" m=\"2\"/><e1 n=\"1\" o=\"2\"/><e2 n=\"1\" m=\"2\"/><e3 n=\"1\" mm=\"2\"/><e4 n=\"1\" m=\"2\"/>"
         "<e5 n=\"1\" m=\"2\"/><e6 n=\"1\" m=\"2\"/><e7 n=\"1\" m=\"2\"/><e8 n=\"1\" m=\"2\"/><e9 n=\"1\" m=\"2\"/>"
         "<e10 n=\"1\" m=\"2\"/><e11 n=\"1\" m=\"2\"/><e12 n=\"1\" m=\"2\"/><e13 n=\"1\" m=\"2\"/><e14 n=\"1\" p=\"2\"/>"
         "<e15 n=\"1\" m=\"2\"/><e16 n=\"1\" m=\"2\"/><e17 n=\"1\" m=\"2\"/><e18 n=\"1\" m=\"2\"/><e19 n=\"1\" m=\"2\"/>"
         "<e0 n=\"1\" m=\"2\"/><e1 n=\"1\" m=\"2\"/><e3 n=\"1\" m=\"2\"/><e14 n=\"1\" pp=\"2\"/><e19 n=\"1\" m=\"2\"/></r>"},
        {"comments and sections with a \">\" before their end",
         "<a><!-->x</a><b><!--a>b->c--d-->y</b><c><![CDATA[>]>]]]]></c><d><!></d><f><!-></f><e><!-- cut>"},
        // A start tag behind a tag, after blanks, read on from the tag, and every way out.
        {"start tags behind tags",
         "<r a=\"1\">\r\n<b c=\"2\"/>\r\n \n<d e=\"3\" f=\"4\">\r\n<g/>\r\n<h i=\"5\"/><j k=\"6\"/>\r\n</d>"
         "<l m=\"7\"/> <!-- x --><n o=\"8\"/>\r\n<p q>\r\n<s t=\"9\"/></p>\r\n<\r\nu v=\"1\"/><w\r\nx=\"2\"/>"
         "<y/ z=\"3\"/><y z=\"4\"/>t<y z=\"5\"/>/><y z=\"6\"/>\r\n<y  z=\"7\" /></r>"},
        {"text cut behind a tag and in the start tag behind it",
         "<r><a b=\"1\"/>\r\n<c d=\"2\"/><a b=\"1\"/>\r\n<c d</r><a b=\"1\"/>\r\n<c d=\"2\"/>\r\n<"},
        {"text cut behind the name of a start tag behind a tag", "<a b=\"1\">\r\n<c "},
        {"text cut behind the first equals sign of a start tag behind a tag", "<a b=\"1\">\r\n<c d="},
        {"a comment inside the names at one place of two elements",
         "<r><a b=\"1\" c<!--x-->d=\"2\"/><a b=\"1\" c<!--x-->d=\"2\"/><a c<!--y-->d=\"3\"/><a c<!--y-->d=\"4\"/></r>"},
        {"many attributes", "<a a0=\"0\" a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\""
                            " a9=\"9\" a10=\"10\" a11=\"11\" a12=\"12\" a13=\"13\" a14=\"14\" a15=\"15\" a16=\"16\"/>"},
    };
    for (const Case& c : cases) {
        // Each row runs in both encodings, whichever one its bytes were written for. Bytes that
        // are well formed in one are often broken in the other, which gives every row a second set
        // of odd sequences.
        for (const bool utf8 : {true, false}) {
            // The reference is made by decoding all the bytes first and parsing the result as
            // text. The byte parse has to agree with it even where a bad sequence swallows or
            // spares a byte of markup.
            const std::u16string decoded = utf8 ? kv::Utf8ToUtf16(c.bytes) : kv::gbk::ToUtf16(c.bytes);
            VxXmlNode fromText, fromBytes;
            bool textComplete = false, bytesComplete = false;
            // The code is compared between the two parses and not with 0, so a row needs no
            // expected result of its own. The flags are read after this statement, once both
            // parses have filled them.
            ASSERT_EQ(fromBytes.ParseBytes(c.bytes, utf8, &bytesComplete), fromText.Parse(decoded, &textComplete))
                << c.name << (utf8 ? " (UTF-8)" : " (GBK)");
            EXPECT_EQ(bytesComplete, textComplete) << c.name << (utf8 ? " (UTF-8)" : " (GBK)");
            EXPECT_EQ(Shape(fromBytes), Shape(fromText)) << c.name << (utf8 ? " (UTF-8)" : " (GBK)");
        }
    }

    // The nesting cap counts the same levels.
    std::string deep;
    // The tags are left open, and the parse still returns 0: unclosed elements are no error, only
    // the depth is. The two-byte name makes levels and bytes differ in number.
    for (int i = 0; i < kVxXmlMaxDepth; ++i) deep += "<\xC3\xA9>";
    VxXmlNode top;
    EXPECT_EQ(top.ParseBytes(deep, true), 0);
    deep += "<a x=\"1\">";
    // One more element is refused, but the tree read so far stays in the top. The same top is
    // parsed into twice, and the depth counted below shows that the second tree replaced the
    // first.
    EXPECT_EQ(top.ParseBytes(deep, true), kErrTooManyEmbed);
    int depth = 0;
    // The count starts at the first child, so the unnamed top is not one of the levels.
    for (const VxXmlNode* n = top.Child(0); n != nullptr; n = n->Child(0)) ++depth;
    EXPECT_EQ(depth, kVxXmlMaxDepth);
    EXPECT_EQ(top.Child(0)->Name(), u"\u00E9");

    // And so do start tags read on from the tag before them, whose attributes are a level
    // below them.
    for (const char* level : {"<a x=\"1\">\r\n", "<a x=\"1\" y=\"2\"/>\r\n<b x=\"1\">\r\n"}) {
        // Collects the codes for one level below the cap and for the cap itself. Elements with
        // attributes fail at the cap, where the bare elements above still passed, because their
        // attributes would lie one level beyond it.
        std::vector<int> codes;
        for (int count : {kVxXmlMaxDepth - 1, kVxXmlMaxDepth}) {
            std::string nested;
            // Each repeat opens one level. In the second pattern the element a closes itself and
            // is a sibling of the b that stays open, so it adds a start tag to read on from
            // without adding depth.
            for (int i = 0; i < count; ++i) nested += level;
            VxXmlNode fromText, fromBytes;
            codes.push_back(fromBytes.ParseBytes(nested, true));
            ASSERT_EQ(codes.back(), fromText.Parse(kv::Utf8ToUtf16(nested))) << level << count;
            EXPECT_EQ(Shape(fromBytes), Shape(fromText)) << level << count;
        }
        EXPECT_EQ(codes, (std::vector<int>{0, kErrTooManyEmbed})) << level;
    }
}

// A hook is told of the same nodes, and drops the same ones, when bytes are parsed where
// they lie as when their decoded text is parsed.
TEST(XmlTreeTest, HookSeesTheSameNodesFromBytesAsFromText) {
    struct Recorder : VxXmlNode::ParseHook {
        // With 3 given to the hook, the declaration is level 1, vx level 2 and the sheets level 3.
        // The t elements at level 4 are not told on their own but are seen inside the text of
        // their sheet.
        Recorder() : ParseHook(3) {}
        std::vector<std::u16string> seen;
        bool Closed(VxXmlNode& node) override {
            VxStringBuffer written;
            // The node is written while the hook runs, because returning true gives it up. What is
            // recorded is a string of its own and not a pointer to the node.
            node.Write(written);
            seen.push_back(written.Text());
            return node.Name() == u"sheet";
        }
    };
    std::string bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx a=\"\xC3\xA9\">\r\n";
    // Each sheet has its own number, so the recorded texts differ and a sheet that is told twice
    // or out of order breaks the comparison.
    for (int s = 0; s < 3; ++s) bytes += "<sheet n=\"" + std::to_string(s) + "\"><t v=\"\xE4\xB8\xAD\"/></sheet>\r\n";
    bytes += "<keep/></vx>\r\n";
    Recorder fromText, fromBytes;
    VxXmlNode textTop, bytesTop;
    ASSERT_EQ(textTop.ParseOwned(kv::Utf8ToUtf16(bytes), nullptr, &fromText), 0);
    ASSERT_EQ(bytesTop.ParseBytes(bytes, true, nullptr, &fromBytes), 0);
    // The root is recorded last and is written after its sheets were dropped, so this comparison
    // also covers what each parse left in the tree by then.
    EXPECT_EQ(fromBytes.seen, fromText.seen);
    // Three sheets, keep, the root.
    EXPECT_EQ(fromText.seen.size(), 5u);
    EXPECT_EQ(Shape(bytesTop), Shape(textTop));
    // Only keep is left under the root, which is the child of the declaration that stays open
    // around it.
    EXPECT_EQ(bytesTop.Child(0)->Child(0)->ChildCount(), 1) << "the sheets were dropped";
}

// A tree stores each name once with a tag, 0 until set, that every node of the name shares
// (elements and attributes alike) and no other name does, letters in another case
// included; the unnamed top keeps none. Each way of making a tree.
TEST(XmlTreeTest, NodesOfOneNameShareItsTag) {
    // The bytes are plain ASCII, so they mean the same in UTF-8 and GBK and one expected shape
    // serves all ways. The name x occurs as an attribute and as an element, with X beside it as
    // the other case.
    const std::string bytes = "<a x=\"1\" X=\"2\"><x x=\"3\"/><b y=\"4\"/></a>";
    using Make = std::function<void(VxXmlNode&)>;
    // An ASSERT inside one of these functions leaves just that function. The check of the shape
    // after the call is what stops the test when a tree was not made.
    const std::pair<const char*, Make> ways[] = {
        {"UTF-8 bytes", [&](VxXmlNode& top) { ASSERT_EQ(top.ParseBytes(bytes, true), 0); }},
        {"GBK bytes", [&](VxXmlNode& top) { ASSERT_EQ(top.ParseBytes(bytes, false), 0); }},
        {"UTF-16 text", [&](VxXmlNode& top) { ASSERT_EQ(top.Parse(kv::Utf8ToUtf16(bytes)), 0); }},
        {"built", [](VxXmlNode& top) {
             VxXmlNode* a = top.AddChild(u"a");
             a->AddStringAttr(u"x", u"1");
             a->AddStringAttr(u"X", u"2");
             a->AddChild(u"x")->AddStringAttr(u"x", u"3");
             a->AddChild(u"b")->AddStringAttr(u"y", u"4");
         }},
    };
    for (const auto& [way, make] : ways) {
        VxXmlNode top;
        make(top);
        ASSERT_EQ(Shape(top), u"{a[x=1|X=2]{x[x=3],b[y=4]}}") << way;
        const VxXmlNode* a = top.Child(0);
        const VxXmlNode* nodes[] = {a, a->Attribute(0), a->Attribute(1), a->Child(0), a->Child(0)->Attribute(0),
                                    a->Child(1), a->Child(1)->Attribute(0)};
        for (const VxXmlNode* node : nodes) EXPECT_EQ(node->NameTag(), 0) << way;
        // The tag is set through the innermost x and must then be read through the x attribute of
        // a and the x element too. X gets another tag, so a lookup that ignored case would show
        // the same digit for both.
        a->Child(0)->Attribute(0)->SetNameTag(7);
        a->Attribute(1)->SetNameTag(9);
        std::u16string tags;
        // The digit is made by adding the tag to '0', which holds for tags 0 to 9. Larger tags
        // would need a real conversion to text.
        for (const VxXmlNode* node : nodes) tags += node->Name() + u":" + char16_t(u'0' + node->NameTag()) + u" ";
        EXPECT_EQ(tags, u"a:0 x:7 X:9 x:7 x:7 b:0 y:0 ") << way;
        top.SetNameTag(5);
        EXPECT_EQ(top.NameTag(), 0) << way;
        EXPECT_EQ(VxXmlNode().NameTag(), 0) << way;
        // A new tree in the same top starts without tags.
        top.Clear();
        // The same names are added again, so a tag of 0 here shows that Clear dropped the old
        // names with their tags and did not hand them on to the new tree.
        make(top);
        EXPECT_EQ(top.Child(0)->Attribute(0)->NameTag(), 0) << way;
    }
}

// The round trip is compared as text. It holds because the parser leaves out the line end that the
// writer puts behind a start tag with text; if it kept it, each pass would add another one.
TEST(XmlTreeTest, WrittenTreesParseBackToTheSameText) {
    VxXmlNode root(u"vx");
    root.AddStringAttr(u"description", VxXmlEscape(u"line 1\r\nline 2 <&> 'q' \"d\""));
    root.AddDoubleAttr(u"tiny", 1e-7);
    VxXmlNode* unit = root.AddChild(u"text");
    unit->AddStringAttr(u"name", u"标签1");
    unit->AddChild(u"programe", u"<!--sub onclick()\r\n  x = 1\r\nend sub-->");
    unit->AddChild(u"empty");
    std::u16string first = WriteText(root);

    VxXmlNode top;
    ASSERT_EQ(top.Parse(first), 0);
    ASSERT_EQ(top.ChildCount(), 1);
    // The child is written, not the top, since parsing puts the root below an unnamed node.
    EXPECT_EQ(WriteText(*top.Child(0)), first);
    const VxXmlNode* description = top.Child(0)->Attribute(0);
    // The parser keeps entities as they stand, so the stored value is still the escaped one and
    // has to be unescaped by whoever reads it.
    EXPECT_EQ(VxXmlUnescape(*description->Text()), u"line 1\r\nline 2 <&> 'q' \"d\"");
}

// The levels are walked with loops here, as a recursive check would itself run out of stack on
// such trees.
TEST(XmlTreeTest, DeepNestingIsCappedAndDeepTreesNeverRecurse) {
    std::u16string deep;
    for (int i = 0; i < 100000; ++i) deep += u"<a>";
    VxXmlNode top;
    EXPECT_EQ(top.Parse(deep), kErrTooManyEmbed);
    int depth = 0;
    for (const VxXmlNode* n = top.Child(0); n != nullptr; n = n->Child(0)) ++depth;
    EXPECT_EQ(depth, kVxXmlMaxDepth);

    // Right at the cap the text still parses.
    std::u16string atCap;
    for (int i = 0; i < kVxXmlMaxDepth; ++i) atCap += u"<a>";
    // The same top is used after a failed parse, which shows that the error does not stick to it.
    EXPECT_EQ(top.Parse(atCap), 0);

    // A tree built in memory can be deeper still: writing and freeing it must not recurse.
    auto built = std::make_unique<VxXmlNode>(u"r");
    VxXmlNode* n = built.get();
    // AddChild returns the new node, so each step hangs the next element below the last one. The
    // depth cap belongs to parsing and does not stop this.
    for (int i = 0; i < 100000; ++i) n = n->AddChild(u"a");
    std::u16string text = WriteText(*built);
    // The root's tags take 5 and 6 units with their line ends. Of the 100000 elements below it,
    // 99999 have a child and take 5 + 6 = 11 units each, and the innermost is written as "<a/>"
    // with a line end, 6 units.
    EXPECT_EQ(text.size(), 5u + 99999 * 11 + 6 + 6);
    // The tree is freed here and not at the end of the scope, so a crash while freeing it points
    // to this step.
    built.reset();
}

}  // namespace
}  // namespace vx
