// The XML and binary forms of whole documents: round trips, what defaults write, version
// rules, encodings and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_io.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_value.h"

namespace vx {
namespace {

using testing::BuildSampleDocument;
using testing::BytesOfUnits;
using testing::Narrow;
using testing::XmlOf;

// Joins the pieces as given, with no escaping, so a case can put malformed markup into the file on
// purpose. Without the second argument the root holds one sheet named "s", which is why cases that
// pass only attributes still end up with one sheet.
std::string Utf8Doc(std::string_view rootAttrs, std::string_view children = "<sheet name=\"s\"/>") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx " + std::string(rootAttrs) + ">\r\n" +
           std::string(children) + "</vx>\r\n";
}

TEST(DocumentFormats, WholeDocumentSurvivesXmlAndBinaryRoundTrips) {
    VxDocument original(true);
    BuildSampleDocument(original);
    const std::u16string xml = XmlOf(original);

    VxDocument fromXml(true);
    // The load is asserted because the checks after it only mean something for a document that was
    // read completely.
    ASSERT_EQ(VxReadDocumentBytes(fromXml, BytesOfUnits(xml)), 0);
    EXPECT_EQ(Narrow(XmlOf(fromXml)), Narrow(xml));
    EXPECT_EQ(XmlOf(fromXml), xml);
    // The fields are also compared directly, since a field that both the writer and the reader
    // left out would still give two equal texts.
    EXPECT_TRUE(fromXml.FileFields() == original.FileFields());
    // Index 1 is the sheet that BuildSampleDocument activates last, so the reader has to restore
    // the choice rather than fall back to the first sheet.
    EXPECT_EQ(fromXml.ActiveSheet(), fromXml.GetSheet(1)) << "the remembered sheet becomes active";
    EXPECT_FALSE(fromXml.IsModified()) << "a file of the current version loads unmodified";

}

TEST(DocumentFormats, WholeDocumentSurvivesXmlToBinaryToXml) {
    VxDocument original(true);
    BuildSampleDocument(original);
    // Taken before the binary form is made, so the comparison below holds the document read from
    // binary against the original and not against something that passed through the same
    // conversion.
    const std::u16string xml = XmlOf(original);
    VxDocument fromBinary(true);
    const std::u16string binary = VxDocumentBinaryText(original);
    ASSERT_EQ(VxReadDocumentBytes(fromBinary, BytesOfUnits(binary)), 0);
    EXPECT_EQ(XmlOf(fromBinary), xml) << "XML -> binary -> XML";
    EXPECT_TRUE(fromBinary.FileFields() == original.FileFields());
    // Writing the loaded document again must give the same units, so reading and writing the
    // binary form settles at once instead of changing the file a little with each save.
    EXPECT_EQ(VxDocumentBinaryText(fromBinary), binary);
}

// The binary form compared a sheet at a time answers as the whole form compared: the same
// for the form itself, different for one cut short, one unit longer, one unit changed in
// the fields, in a sheet or in the last unit, and for no text; documents of no sheet, one
// and many.
TEST(DocumentFormats, BinaryFormComparedASheetAtATime) {
    VxDocument empty(true), sample(true);
    BuildSampleDocument(sample);
    for (const VxDocument* doc : {&empty, &sample}) {
        const std::u16string text = VxDocumentBinaryText(*doc);
        // Guarantees that unit 4, the middle unit and the last unit exist before changed() indexes
        // them. Unit 4 lies behind the "vx" prefix and the version's tag and value.
        ASSERT_GT(text.size(), 8u);
        struct Case {
            const char* name;
            std::u16string text;
            bool same;
        };
        const auto changed = [&](size_t at) {
            std::u16string t = text;
            // Flipping one bit gives a different unit whatever stood there, while writing a fixed
            // value could happen to match the old one and leave the text unchanged.
            t[at] = char16_t(t[at] ^ 0x40);
            return t;
        };
        const Case cases[] = {
            {"the form itself", text, true},
            {"cut short", text.substr(0, text.size() - 1), false},
            {"a unit longer", text + u'\0', false},
            {"a field changed", changed(4), false},
            {"a sheet changed", changed(text.size() / 2), false},
            {"the last unit changed", changed(text.size() - 1), false},
            {"no text", u"", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(VxDocumentWritesBinary(*doc, c.text), c.same) << c.name << " of " << doc->GetSheetCount() << " sheets";
    }
}

// Texts a user or a host gives the document, every XML special among them, are written so
// that they read back as they were, in both file forms: names of sheets and units (a name
// holding "<" once made the saved file unreadable), captions, hints, descriptions, texts,
// font names, picture file names and the member lists of groups. UTF-8 has no form for a
// lone surrogate: the file the editor saves holds U+FFFD in its place and stays readable.
TEST(DocumentFormats, TextsWithXmlSpecialsSurviveBothForms) {
    // Each row's text goes into every place of the document that takes free text. Only the lone
    // surrogate row fills inUtf8; the other rows leave it empty, which means the text must come
    // back unchanged from all the forms.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string inUtf8 = {};  // what the UTF-8 form reads back, when not the text
    } cases[] = {
        {"less than", u"a<b"},
        {"greater than", u"a>b"},
        {"ampersand", u"a&b"},
        {"entity written out", u"a&lt;b&amp;"},
        {"double quote", u"a\"b"},
        {"apostrophe", u"a'b"},
        {"every special", u"<>&\"'"},
        {"control characters", u"a\x01\tb\x1F"},
        {"lone surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", u"a\uFFFDb"},
        {"characters of the GBK code page", u"画面一·（甲）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VxDocument original(true);
        original.SetCaption(c.text);
        VxSheet* sheet = original.AddSheet(c.text.c_str());
        ASSERT_NE(sheet, nullptr);
        VxUnit* shape = VxCreateUnit(original, sheet, u"rect", 10, 10, 50, 20);
        ASSERT_NE(shape, nullptr);
        // The name is asserted because the loaded document is searched by it further down.
        ASSERT_TRUE(shape->SetName(c.text));
        shape->SetHint(c.text);
        shape->SetDescription(c.text);
        static_cast<VxFilledUnit*>(shape)->SetPicture(c.text + u".png");
        auto* text = static_cast<VxText*>(VxCreateUnit(original, sheet, u"text", 10, 40, 50, 20));
        ASSERT_NE(text, nullptr);
        // The suffix keeps this name apart from the shape's on the same sheet, so looking up the
        // plain text finds the rectangle, the unit whose hint is checked.
        ASSERT_TRUE(text->SetName(c.text + u"2"));
        text->SetText(c.text);
        text->SetFontName(c.text);
        // The group brings both unit names into the file a second time, as its member list, so
        // names with special characters are also tested there.
        ASSERT_EQ(sheet->AddGroup({shape, text}), 0);
        const std::u16string xml = XmlOf(original);

        std::string utf8;  // the XML form as the editor saves it
        // The writer hands its output over in pieces. The comma expression appends a piece and
        // then returns true, which is the callback's answer to the writer.
        ASSERT_TRUE(VxWriteDocumentXmlUtf8(original, [&](std::string_view piece) { return utf8.append(piece), true; }));
        const struct {
            const char* name;
            std::string bytes;
            bool utf8;
        } forms[] = {{"XML form, UTF-16", BytesOfUnits(xml), false},
                     {"XML form, UTF-8", utf8, true},
                     {"binary form", BytesOfUnits(VxDocumentBinaryText(original)), false}};
        for (const auto& form : forms) {
            SCOPED_TRACE(form.name);
            // For the surrogate row the UTF-8 form expects "a", U+FFFD, "b", while the UTF-16 and
            // binary forms still expect the unit 0xD800 itself. A row with an empty inUtf8 expects
            // its own text in every form.
            const std::u16string& expected = form.utf8 && !c.inUtf8.empty() ? c.inUtf8 : c.text;
            VxDocument read(true);
            ASSERT_EQ(VxReadDocumentBytes(read, form.bytes), 0);
            ASSERT_EQ(read.GetSheetCount(), 1);
            EXPECT_EQ(read.GetSheet(0)->Name(), expected);
            ASSERT_NE(read.GetSheet(0)->UnitByName(expected), nullptr);
            EXPECT_EQ(read.GetSheet(0)->UnitByName(expected)->Hint(), expected);
            EXPECT_EQ(read.Caption(), expected);
            // Writing the loaded document again also covers what has no check of its own here:
            // description, text, font name, picture file and group. It is skipped when U+FFFD
            // replaced the surrogate, because the new XML then differs from the original.
            if (expected == c.text) {
                EXPECT_EQ(XmlOf(read), xml);
            }
        }
    }
}

// A file an earlier build wrote with a raw "<" in a name cannot be read: the "<" cannot be
// told from the start of a tag. With the "<" written as "&lt;" the same file opens and the
// name is what the user gave.
TEST(DocumentFormats, ARawLessThanInANameOfAnEarlierFileIsRefusedAndItsEscapedFormRead) {
    VxDocument raw(true);
    // Only the refusal is required here, not a particular error code.
    EXPECT_NE(VxReadDocumentBytes(raw, Utf8Doc("", "<sheet name=\"a<b\"/>")), 0);
    VxDocument escaped(true);
    ASSERT_EQ(VxReadDocumentBytes(escaped, Utf8Doc("", "<sheet name=\"a&lt;b\"/>")), 0);
    ASSERT_EQ(escaped.GetSheetCount(), 1);
    EXPECT_EQ(escaped.GetSheet(0)->Name(), u"a<b");
}

// A document's tree built a sheet at a time answers and writes as its whole tree: the text
// is the whole tree's, and against a changed tree the comparison says what the whole
// tree's WritesSameAs says.
TEST(DocumentFormats, SheetAtATimeTreeAnswersAsTheWholeTree) {
    // The sample has sheets and the bare document has none, so the root is compared both with and
    // without children.
    VxDocument sample(true), bare(true);
    BuildSampleDocument(sample);
    // A change edits a tree built from the document and never the document itself. The same empty
    // root text counts as equal for the sample and as different for the bare document, since
    // without sheets it alters how the root's tag ends. Rows that step into Child(0) or Child(2)
    // rely on the units BuildSampleDocument creates.
    struct Case {
        const char* name;
        const VxDocument* document;
        void (*change)(VxXmlNode& root);
        bool same;
    } cases[] = {
        {"unchanged", &sample, [](VxXmlNode&) {}, true},
        {"unchanged without sheets", &bare, [](VxXmlNode&) {}, true},
        {"root value", &sample, [](VxXmlNode& r) { r.Attribute(1)->SetText(u"2"); }, false},
        {"one root attribute more", &sample, [](VxXmlNode& r) { r.AddStringAttr(u"zoom", u"2"); }, false},
        {"empty root text beside sheets writes nothing", &sample, [](VxXmlNode& r) { r.SetText(u""); }, true},
        {"empty root text without sheets ends the tag", &bare, [](VxXmlNode& r) { r.SetText(u""); }, false},
        {"root text", &sample, [](VxXmlNode& r) { r.SetText(u"x"); }, false},
        {"one sheet more", &sample, [](VxXmlNode& r) { r.AddChild(u"sheet"); }, false},
        {"a sheet where there is none", &bare, [](VxXmlNode& r) { r.AddChild(u"sheet"); }, false},
        {"a unit's value in the last sheet",
         &sample, [](VxXmlNode& r) { r.Child(r.ChildCount() - 1)->Child(0)->Attribute(0)->SetText(u"zz"); }, false},
        {"a unit of the first sheet gets an empty text",
         &sample, [](VxXmlNode& r) { r.Child(0)->Child(2)->SetText(u""); }, false},
    };
    for (const Case& c : cases) {
        // Both trees come from the same document: one stays untouched as the reference, the other
        // receives the row's change.
        VxXmlNode whole(u"vx"), changed(u"vx");
        VxBuildDocumentNode(*c.document, whole);
        VxBuildDocumentNode(*c.document, changed);
        c.change(changed);
        // The whole tree's answer is checked against the row first, so a wrong expectation in the
        // table stops the test here and is not mistaken for an error of the comparison made a
        // sheet at a time.
        ASSERT_EQ(changed.WritesSameAs(whole), c.same) << c.name << ": the row's expectation";
        EXPECT_EQ(VxDocumentWritesSameAs(*c.document, changed), c.same) << c.name;
        VxStringBuffer text;
        whole.WriteDocument(text, u"utf-8");
        EXPECT_EQ(VxDocumentXmlText(*c.document, u"utf-8"), text.Text()) << c.name;
    }
}

// Two documents compared a sheet at a time answer as their texts do: same exactly when both
// write the same text, whichever is asked first.
TEST(DocumentFormats, TwoDocumentsCompareAsTheirTexts) {
    // Goes from the last sheet to the first and moves one unit by 1, so the difference lies as
    // late in the document as possible. Without any unit it changes nothing, hence the bare
    // document's expectation of "same" in that row.
    auto moveAUnit = [](VxDocument& d) {
        for (int i = d.GetSheetCount() - 1; i >= 0; --i) {
            if (VxUnit* unit = d.GetSheet(i)->UnitAt(0)) {
                unit->MoveBy(1, 0);
                return;
            }
        }
    };
    // On the bare document "a sheet fewer" calls DeleteSheetAt(-1), as the count is 0, and the row
    // requires that this changes nothing. AddSheet(nullptr) adds a sheet without giving a name,
    // which makes the texts differ for both documents.
    struct Case {
        const char* name;
        void (*change)(VxDocument& doc);
        bool sameOnSample, sameOnBare;  // the row's expectation, checked against the texts
    } cases[] = {
        {"unchanged", [](VxDocument&) {}, true, true},
        {"a unit moved in the last sheet that has one", moveAUnit, false, true},
        {"a sheet more", [](VxDocument& d) { d.AddSheet(nullptr); }, false, false},
        {"the caption", [](VxDocument& d) { d.SetCaption(u"other"); }, false, false},
        {"a sheet fewer", [](VxDocument& d) { d.DeleteSheetAt(d.GetSheetCount() - 1); }, false, true},
    };
    VxDocument sample(true), bare(true);
    BuildSampleDocument(sample);
    for (const VxDocument* base : {&sample, &bare}) {
        for (const Case& c : cases) {
            // The sample's copy is read from its text; a bare document's is another bare one.
            VxDocument other(true);
            if (base == &sample) { ASSERT_EQ(VxReadDocumentBytes(other, BytesOfUnits(XmlOf(sample))), 0) << c.name; }
            c.change(other);
            const bool same = base == &sample ? c.sameOnSample : c.sameOnBare;
            // The texts decide what is right: the row is checked against them before the direct
            // comparison is judged.
            ASSERT_EQ(XmlOf(other) == XmlOf(*base), same) << c.name << ": the row's expectation";
            EXPECT_EQ(VxDocumentsWriteSame(*base, other), same) << c.name;
            // Asked the other way round as well, because a walk led by one document's sheets could
            // miss a further sheet in the other.
            EXPECT_EQ(VxDocumentsWriteSame(other, *base), same) << c.name;
        }
    }
}

// Pins the smallest file, in which only two values are written for a document with nothing but a
// sheet added. A new setting that is written even at its default breaks this test in both forms.
TEST(DocumentFormats, DefaultsWriteOnlyVersionAndRange) {
    VxDocument doc(true);
    doc.AddSheet(u"only");
    VxXmlNode root(u"vx");
    VxBuildDocumentNode(doc, root);
    ASSERT_EQ(root.AttributeCount(), 2);
    EXPECT_EQ(Narrow(root.Attribute(0)->Name()), "version");
    EXPECT_EQ(Narrow(*root.Attribute(0)->Text()), "723");
    EXPECT_EQ(Narrow(root.Attribute(1)->Name()), "range");

    const std::u16string bin = VxDocumentBinaryText(doc);
    // "vx", tag 1 with 723, tag 9 with four doubles, the end of the fields.
    ASSERT_GT(bin.size(), 2u + 2 + 1 + 16 + 1);
    EXPECT_EQ(bin.substr(0, 2), u"vx");
    EXPECT_EQ(bin[2], 1);
    EXPECT_EQ(bin[3], 723);
    // Tag 9 stands at unit 4. Its four doubles take 4 * 8 = 32 bytes, or 16 units, at 5 to 20, so
    // the zero that ends the fields is unit 21 and the first sheet's record starts at unit 22. The
    // size check above makes unit 22 readable.
    EXPECT_EQ(bin[4], 9);
    EXPECT_EQ(bin[4 + 1 + 16], 0);
    EXPECT_EQ(bin[4 + 1 + 16 + 1], 50) << "the first sheet follows";
}

// A row gives the root's attributes and what the document holds afterwards. A successful load
// counts as modified when the file names a version other than 723, newer ones included; a missing
// version counts as 723.
TEST(DocumentFormats, RootAttributeRules) {
    struct Case {
        const char* name;
        std::string attrs;
        int rc;
        double zoom;
        int fitMode;
        int grid;
        bool modified;
    };
    // The old zoom is a percentage followed by a mode: "150,1" gives 150 / 100 = 1.5 with fit mode
    // 1, and "50,258" gives 0.5 with fit mode 2. An unknown mode fails the load, but a zoom below
    // the minimum or an unusable grid size does not: the zoom stays 1 and the grid is 8. Only in
    // an old file does grid 2 become 4.
    const Case cases[] = {
        {"current version", "version=\"723\"", 0, 1, 0, 8, false},
        {"no version reads as current", "range=\"0,0,1,1\"", 0, 1, 0, 8, false},
        {"oldest accepted", "version=\"343\"", 0, 1, 0, 8, true},
        {"newest accepted", "version=\"2000\"", 0, 1, 0, 8, true},
        {"too old", "version=\"342\"", kErrWrongFileVersion, 1, 0, 8, false},
        {"too new", "version=\"9999\"", kErrWrongFileVersion, 1, 0, 8, false},
        {"not a number", "version=\"7x\"", kErrWrongFileVersion, 1, 0, 8, false},
        {"old zoom, plain", "version=\"700\" zoom=\"1000,100\"", 0, 10, 0, 8, true},
        {"old zoom, fit", "version=\"700\" zoom=\"150,1\"", 0, 1.5, 1, 8, true},
        {"old zoom, fit width", "version=\"700\" zoom=\"50,258\"", 0, 0.5, 2, 8, true},
        {"old zoom, unknown mode", "version=\"700\" zoom=\"150,7\"", kErrBadString, 1, 0, 8, false},
        {"zoom below the minimum", "zoom=\"0.000001\"", 0, 1, 0, 8, false},
        {"old grid 2 becomes 4", "version=\"700\" gridsize=\"2\"", 0, 1, 0, 4, true},
        {"old grid 0 is ignored", "version=\"700\" gridsize=\"0\"", 0, 1, 0, 8, true},
        {"old grid 40 becomes 8", "version=\"700\" gridsize=\"40\"", 0, 1, 0, 8, true},
        {"current grid 2 becomes 8", "gridsize=\"2\"", 0, 1, 0, 8, false},
        {"current grid 32 kept", "gridsize=\"32\"", 0, 1, 0, 32, false},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        int rc = VxReadDocumentBytes(doc, Utf8Doc(c.attrs));
        EXPECT_EQ(rc, c.rc) << c.name;
        // After a refused load nothing more is compared, so the remaining columns of rows with an
        // error code are never used.
        if (rc != 0) continue;
        EXPECT_DOUBLE_EQ(doc.Zoom(), c.zoom) << c.name;
        EXPECT_EQ(doc.FileFields().fitMode, c.fitMode) << c.name;
        EXPECT_EQ(doc.GridSize(), c.grid) << c.name;
        EXPECT_EQ(doc.IsModified(), c.modified) << c.name;
    }
}

// The versions at which readers change their rules.
TEST(DocumentFormats, VersionThresholds) {
    // Done before any file is read, because the 721 row has an expression evaluated during the
    // load.
    RegisterScriptBuiltins();
    // The rows come in pairs on either side of a change: 459 and 460, 700 and 701, 721 and 722.
    // Moving a threshold by one version therefore fails one row of its pair.
    struct Case {
        const char* name;
        const char* version;
        const char* rootAttrs;
        const char* unitAttrs;
        std::u16string picture;   // background picture file after loading
        double angle;
        std::u16string caption;   // the unit's stored value "caption"
    };
    // Up to version 700 an angle is turned the other way, so 30 becomes 360 - 30 = 330. Up to 721
    // a stored value is evaluated as an expression, so "1 + 2" becomes 3; from 722 on it stays the
    // text.
    const Case cases[] = {
        {"460 ignores the picture", "460", "picture=\"a.bmp\"", "", u"", 0, u"(none)"},
        {"459 reads it", "459", "picture=\"a.bmp\"", "", u"a.bmp", 0, u"(none)"},
        {"700 turns angles", "700", "", "angle=\"30\"", u"", 330, u"(none)"},
        {"701 keeps them", "701", "", "angle=\"30\"", u"", 30, u"(none)"},
        {"721 evaluates stored values", "721", "", "caption=\"1 + 2\"", u"", 0, u"3"},
        {"722 keeps their text", "722", "", "caption=\"1 + 2\"", u"", 0, u"1 + 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root attributes and unit attributes go into one file, whose single rectangle "r" is
        // looked up after the load.
        std::string text = Utf8Doc(std::string("version=\"") + c.version + "\" " + c.rootAttrs,
                                   std::string("<sheet name=\"s\"><rect name=\"r\" ") + c.unitAttrs + "/></sheet>");
        VxDocument doc(true);
        ASSERT_EQ(VxReadDocumentBytes(doc, text), 0);
        EXPECT_EQ(doc.FileFields().pictureFile, c.picture);
        VxUnit* unit = doc.GetSheet(0)->UnitByName(u"r");
        ASSERT_NE(unit, nullptr);
        EXPECT_DOUBLE_EQ(unit->Angle(), c.angle);
        VxScriptValue* caption = unit->FindMember(u"caption");
        // A row without a caption attribute leaves the unit without that member, which shows as
        // "(none)" and so differs from a member with an empty text.
        EXPECT_EQ(caption ? caption->Text() : u"(none)", c.caption);
        EXPECT_TRUE(doc.IsModified()) << "an older file loads modified, to be saved as 723";
    }
}

// A value out of range does not fail the load; the setting gets a permitted value instead. That is
// not always the nearest one: scrollbars 4 becomes 3, but borderstyle 6 becomes 0 and pattern -1
// becomes 1. Both "f" and "no" read as false.
TEST(DocumentFormats, RangeChecksOfRootValues) {
    VxDocument doc(true);
    ASSERT_EQ(VxReadDocumentBytes(doc, Utf8Doc("bordericons=\"9\" borderstyle=\"6\" scrollbars=\"4\" windowstate=\"3\" "
                                               "pattern=\"-1\" paperorientation=\"3\" coordinate=\"2\" "
                                               "ActiveSheetINDEX=\"-4\" papervisible=\"f\" zoomlinewidth=\"no\"")),
              0);
    const VxDocumentFileFields& f = doc.FileFields();
    EXPECT_EQ(f.borderIcons, 7);
    EXPECT_EQ(f.borderStyle, 0);
    EXPECT_EQ(doc.ScrollBars(), 3);
    EXPECT_EQ(f.windowState, 0);
    EXPECT_EQ(f.pattern, 1);
    EXPECT_EQ(f.paperOrientation, 1);
    EXPECT_EQ(doc.Coordinate(), 0);
    EXPECT_EQ(doc.ActiveSheet(), doc.GetSheet(0));
    EXPECT_FALSE(f.paperVisible);
    EXPECT_FALSE(doc.ZoomLineWidth());

    // The tree is built by hand and given to the node reader, so the attribute without a value
    // arrives there without passing through the text parser. Unlike a value out of range, it ends
    // the load. The sheet is added so that a reader that went on would show a count of 1.
    VxXmlNode root(u"vx");
    root.AddValuelessAttr(u"caption");
    root.AddChild(u"sheet");
    VxDocument valueless(true);
    EXPECT_EQ(VxReadDocumentNode(valueless, root), kErrPropertySyntax);
    EXPECT_EQ(valueless.GetSheetCount(), 0) << "the load stops at the attribute";
}

// The sheet count is checked after failed loads too. An unknown element behind a sheet leaves that
// sheet in the document, while a text that ends before the root is closed leaves none, even if a
// complete sheet came first.
TEST(DocumentFormats, RootChildrenAndEnvelope) {
    struct Case {
        const char* name;
        std::string bytes;
        int rc;
        int sheets;
    };
    const std::string utf16 = BytesOfUnits(u"<?xml version=\"1.0\" encoding=\"unicode\"?>\r\n<vx><sheet name=\"a\"/></vx>");
    // In the binary rows the count of a text is 32 bits with the low unit first: 0xFFFF, 0x7FFF is
    // 2147483647 with only three units following, and 0xFFFF, 0xFFFF is -1. Both must be refused
    // before the count is used. Record 51 is unknown where 50 would start a sheet.
    const Case cases[] = {
        {"page element in a current file", Utf8Doc("version=\"723\"", "<page/><sheet/>"), kErrUnknownNode, 0},
        {"page element in an old file", Utf8Doc("version=\"700\"", "<page/><sheet/>"), 0, 1},
        {"unknown root child", Utf8Doc("", "<sheet/><table/>"), kErrUnknownNode, 1},
        {"no declaration", "<vx><sheet/><sheet/></vx>", 0, 2},
        {"declaration only", "<?xml version=\"1.0\"?>", kErrReadFileFail, 0},
        {"no markup at all", "hello", kErrReadFileFail, 0},
        {"empty", "", kErrReadFileFail, 0},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Utf8Doc(""), 0, 1},
        {"text ends inside the root", "<?xml version=\"1.0\"?>\r\n<vx><sheet name=\"a\"/>", kErrReadFileFail, 0},
        {"text ends inside a sheet", "<?xml version=\"1.0\"?>\r\n<vx><sheet name=\"a\"><text", kErrReadFileFail, 0},
        {"text ends inside a value", "<?xml version=\"1.0\"?>\r\n<vx caption=\"ab", kErrReadFileFail, 0},
        {"no declaration, cut", "<vx><sheet/>", kErrReadFileFail, 0},
        {"root closed, unknown content inside", Utf8Doc("", "<sheet><odd x=\"1\">text</odd></sheet>"), 0, 1},
        {"root closed, text after it", Utf8Doc("") + "trailing words", 0, 1},
        {"UTF-16 without mark", utf16, 0, 1},
        {"UTF-16 with mark", "\xFF\xFE" + utf16, 0, 1},
        {"binary prefix, unknown field", BytesOfUnits(std::u16string(u"vx") + char16_t(4) + char16_t(0)), kErrUnknownNode, 0},
        {"binary, unknown sheet record", BytesOfUnits(std::u16string(u"vx") + char16_t(0) + char16_t(51) + char16_t(0)),
         kErrUnknownNode, 0},
        {"binary, text count too large",
         BytesOfUnits(std::u16string(u"vx") + char16_t(10) + char16_t(0xFFFF) + char16_t(0x7FFF) + u"abc"), kErrReadFileFail, 0},
        {"binary, negative text count",
         BytesOfUnits(std::u16string(u"vx") + char16_t(10) + char16_t(0xFFFF) + char16_t(0xFFFF) + u"abc"), kErrReadFileFail, 0},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        EXPECT_EQ(VxReadDocumentBytes(doc, c.bytes), c.rc) << c.name;
        EXPECT_EQ(doc.GetSheetCount(), c.sheets) << c.name;
    }
}

// The binary form stores grid size and zoom as it reads them; the XML reader's and the
// setters' ranges do not apply there.
TEST(DocumentFormats, BinaryGridAndZoomAreStoredAsRead) {
    struct Case {
        const char* name;
        int32_t grid;
        double zoom;
    };
    const Case cases[] = {
        {"grid 2", 2, 1},
        {"grid 40", 40, 1},
        {"grid 0", 0, 1},
        {"zoom below the setter's minimum", 8, 1e-9},
        {"zoom above the setter's maximum", 8, 1e6},
        {"both inside the ranges", 16, 2.5},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        doc.AddSheet(u"a");
        // The Store functions take values that SetGridSize and SetZoom refuse, which is the only
        // way for this test to get them into a file.
        doc.StoreGridSize(c.grid);
        ASSERT_TRUE(doc.StoreZoom(c.zoom)) << c.name;
        VxDocument read(true);
        ASSERT_EQ(VxReadDocumentBytes(read, BytesOfUnits(VxDocumentBinaryText(doc))), 0) << c.name;
        EXPECT_EQ(read.GridSize(), c.grid) << c.name;
        // Compared exactly and not within a tolerance, since the binary form holds the double
        // itself and 1e-9 must come back unchanged.
        EXPECT_EQ(read.Zoom(), c.zoom) << c.name;
    }
    // A zoom no view can work with is not taken, whatever the file holds.
    VxDocument doc(true);
    for (double zoom : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(doc.StoreZoom(zoom)) << zoom;
    // None of the four refused values may have touched the zoom, so it is still the 1 of a new
    // document.
    EXPECT_EQ(doc.Zoom(), 1);
    // StoreZoom accepted the same 1e-9 in the table above. The two functions differ on purpose,
    // and so do StoreGridSize and SetGridSize for 2.
    EXPECT_FALSE(doc.SetZoom(1e-9)) << "the setter keeps its range";
    EXPECT_FALSE(doc.SetGridSize(2));
}

// Every cut of a sample file fails cleanly, in either form, unless the cut XML text still
// holds the root's end tag; nothing crashes, hangs or leaks.
TEST(DocumentFormats, TruncatedFilesAtEveryOffset) {
    VxDocument sample(true);
    BuildSampleDocument(sample);
    const std::string binary = BytesOfUnits(VxDocumentBinaryText(sample));
    const std::string xml = BytesOfUnits(XmlOf(sample));
    // Goes byte by byte, so odd lengths that split a 16-bit unit are tried as well. Length 0, the
    // empty file, must fail too.
    for (size_t n = 0; n < binary.size(); ++n) {
        VxDocument doc(true);
        EXPECT_NE(VxReadDocumentBytes(doc, std::string_view(binary).substr(0, n)), 0) << "binary cut at " << n;
    }
    // The search gives the byte offset where the last end tag starts. The tag's five characters
    // take 10 bytes in UTF-16, so rootEnd is the first length that contains the whole tag.
    const size_t rootEnd = xml.rfind(BytesOfUnits(u"</vx>")) + 10;
    // Steps by two to cut between whole units only. From rootEnd on, a cut loses nothing but what
    // follows the root, and the load has to succeed.
    for (size_t n = 0; n < xml.size(); n += 2) {
        VxDocument doc(true);
        const int rc = VxReadDocumentBytes(doc, std::string_view(xml).substr(0, n));
        if (n < rootEnd) {
            EXPECT_NE(rc, 0) << "XML cut at " << n;
        }
        else EXPECT_EQ(rc, 0) << "XML cut after the root at " << n;
    }
    // The loop stops one byte short of the full length, so the complete binary form is loaded here
    // to show that the failures came from the cuts.
    VxDocument whole(true);
    EXPECT_EQ(VxReadDocumentBytes(whole, binary), 0);
}

}  // namespace
}  // namespace vx
