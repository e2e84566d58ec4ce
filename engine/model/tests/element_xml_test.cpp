// An element's children read from XML by node name, written back, and their stored links.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"

using namespace vx;

namespace {

constexpr char16_t kSheetText[] =
    u"<root><sheet name=\"s1\">"
    u"<text name=\"t1\" bounds=\"0,0,10,10\"/>"
    u"<rect name=\"r1\" bounds=\"20,0,30,10\" link=\"t1,center,ghost,center\"/>"
    u"<circle name=\"t1\"/>"
    u"<pump name=\"p\"><line name=\"l1\"/><linkline name=\"l2\"/></pump>"
    u"<group name=\"g\">t1</group>"
    u"</sheet></root>";

std::vector<std::pair<std::u16string, std::u16string>> Children(const VxElement& e) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (int i = 0; i < e.UnitCount(); ++i) out.push_back({e.UnitAt(i)->Name(), e.UnitAt(i)->Type()});
    return out;
}

}  // namespace

TEST(VxElementXmlTest, ChildrenFollowTheirNodeNamesAndRoundTrip) {
    VxDocument doc(true);
    VxXmlNode root;
    ASSERT_EQ(root.Parse(kSheetText), 0);
    const VxXmlNode* sheetNode = root.Child(0)->Child(0);
    ASSERT_NE(sheetNode, nullptr);
    VxSheet sheet(&doc);
    ASSERT_EQ(sheet.LoadFromXml(*sheetNode), 0);

    using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(Children(sheet),
              (Pairs{{u"t1", u"text"}, {u"r1", u"rect"}, {u"t2", u"circle"}, {u"p", u"pump"}, {u"g", u"group"}}))
        << "the second t1 was renamed; in a current file \"group\" is an element like any other name";
    struct Case { const char16_t* name; int32_t classId; };
    const Case cases[] = {{u"t1", kClassText}, {u"r1", kClassShape}, {u"t2", kClassShape}, {u"p", kClassElement}};
    for (const Case& c : cases) {
        VxUnit* u = sheet.UnitByName(c.name);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->ClassId(), c.classId);
        EXPECT_EQ(u->Parent(), &sheet);
    }
    auto* pump = static_cast<VxElement*>(sheet.UnitByName(u"p"));
    EXPECT_EQ(Children(*pump), (Pairs{{u"l1", u"line"}, {u"l2", u"linkline"}}));
    EXPECT_EQ(pump->UnitAt(0)->ClassId(), kClassLine);

    // The stored link text was resolved against the siblings; the unknown name is skipped.
    VxUnit* r1 = sheet.UnitByName(u"r1");
    ASSERT_EQ(r1->LinkCount(), 1);
    EXPECT_EQ(r1->LinkedUnit(0), sheet.UnitByName(u"t1"));
    EXPECT_EQ(r1->LinkFoot(0), 0);

    VxXmlNode written(u"sheet");
    sheet.WriteXml(written);
    VxSheet again(&doc);
    ASSERT_EQ(again.LoadFromXml(written), 0);
    EXPECT_EQ(Children(again), Children(sheet));
    EXPECT_EQ(Children(*static_cast<VxElement*>(again.UnitByName(u"p"))), Children(*pump));
}

TEST(VxElementXmlTest, AChildThatFailsEndsTheLoad) {
    VxDocument doc(true);
    // An attribute without a value is a syntax error of the child.
    VxXmlNode node(u"sheet");
    node.AddChild(u"text")->AddStringAttr(u"name", u"a");
    node.AddChild(u"rect")->AddValuelessAttr(u"bounds");
    node.AddChild(u"text")->AddStringAttr(u"name", u"never read");
    VxSheet sheet(&doc);
    EXPECT_EQ(sheet.LoadFromXml(node), kErrPropertySyntax);
    EXPECT_EQ(sheet.UnitCount(), 1);
}

TEST(VxElementXmlTest, DocumentReadsSheetNodesOnly) {
    VxDocument doc(true);
    VxXmlNode root;
    ASSERT_EQ(root.Parse(u"<doc><sheet name=\"a\"><text/></sheet><sheet name=\"A\"/><page/><bogus/></doc>"), 0);
    const VxXmlNode* top = root.Child(0);
    struct Case { const char* name; int child; int expected; };
    const Case cases[] = {{"sheet", 0, 0}, {"sheet with a taken name", 1, 0}, {"page of a current file", 2, kErrUnknownNode},
                          {"unknown node", 3, kErrUnknownNode}};
    for (const Case& c : cases) EXPECT_EQ(doc.ReadXmlChild(*top->Child(c.child)), c.expected) << c.name;
    ASSERT_EQ(doc.GetSheetCount(), 2);
    EXPECT_EQ(doc.GetSheet(0)->Name(), u"a");
    EXPECT_EQ(doc.GetSheet(0)->UnitCount(), 1);
    EXPECT_NE(doc.GetSheet(1)->Name(), u"A") << "renamed to stay unique";
}

TEST(VxElementXmlTest, OldGroupNodesAreChecked) {
    struct Case { const char* name; const char16_t* group; int expected; };
    const Case cases[] = {
        {"group of children read before", u"<group name=\"g\">a,b</group>", 0},
        {"no attribute", u"<group>a</group>", kErrGroupDeclare},
        {"a second attribute", u"<group name=\"g\" id=\"1\">a</group>", kErrGroupDeclare},
        {"another attribute than name", u"<group id=\"g\">a</group>", kErrGroupDeclare},
        {"empty name", u"<group name=\"\">a</group>", kErrGroupDeclare},
        {"a member that is not a child", u"<group name=\"g\">a,zz</group>", kErrUnitName},
        {"a member read only later", u"<group name=\"g\">c</group>", kErrUnitName},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        doc.SetVersion(700);
        VxXmlNode root;
        std::u16string text = u"<sheet><text name=\"a\"/><rect name=\"b\"/>" + std::u16string(c.group) +
                              u"<text name=\"c\"/></sheet>";
        ASSERT_EQ(root.Parse(text), 0) << c.name;
        VxSheet sheet(&doc);
        EXPECT_EQ(sheet.LoadFromXml(*root.Child(0)), c.expected) << c.name;
        EXPECT_EQ(sheet.UnitByName(u"g"), nullptr) << c.name << ": an old group node makes no child";
    }
}

TEST(VxElementXmlTest, BinaryChildRecordsRoundTripAndBadRecordsFail) {
    VxDocument doc(true);
    VxXmlNode root;
    ASSERT_EQ(root.Parse(u"<sheet><text name=\"t\" bounds=\"1,2,30,40\"/><shape name=\"s\"/>"
                         u"<pump name=\"p\"><line name=\"l\"/><linkline name=\"k\"/></pump></sheet>"),
              0);
    VxSheet sheet(&doc);
    ASSERT_EQ(sheet.LoadFromXml(*root.Child(0)), 0);
    VxStringBuffer buffer;
    sheet.WriteBinary(buffer);
    ASSERT_EQ(buffer.Error(), 0);

    VxSheet again(&doc);
    VxBinaryCursor cursor(buffer.Text());
    ASSERT_EQ(again.ReadBinary(cursor), 0);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(Children(again), Children(sheet));
    EXPECT_EQ(again.UnitByName(u"s")->ClassId(), kClassElement) << "a current file's \"shape\" is an element";
    auto* pump = static_cast<VxElement*>(again.UnitByName(u"p"));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(Children(*pump), Children(*static_cast<VxElement*>(sheet.UnitByName(u"p"))));
    EXPECT_EQ(pump->UnitAt(1)->ClassId(), kClassLine);
    double width = 0;
    again.UnitByName(u"t")->get_Width(width);
    EXPECT_EQ(width, 29);

    // Where the child records start: after the attribute run and its zero.
    VxSheet probe(&doc);
    VxStringBuffer attributes;
    probe.WriteBinaryAttributes(attributes);
    const std::u16string head = attributes.Text() + u'\0';
    const std::u16string type = std::u16string(u"\x0004\x0000", 2) + u"text";
    struct Case { const char* name; std::u16string data; int expected; };
    const Case cases[] = {
        {"child record cut in its type text", head + u"\x00ff" + std::u16string(u"\x0009\x0000te", 4), kErrReadFileFail},
        {"child record without its end", head + u"\x00ff" + type + u"\x0000", kErrReadFileFail},
        {"empty type text", head + u"\x00ff" + std::u16string(u"\x0000\x0000", 2) + std::u16string(2, u'\0'), kErrReadFileFail},
        {"unknown child tag", head + u"\x0063" + std::u16string(2, u'\0'), kErrUnknownNode},
    };
    for (const Case& c : cases) {
        VxSheet bad(&doc);
        VxBinaryCursor in(c.data);
        EXPECT_EQ(bad.ReadBinary(in), c.expected) << c.name;
        EXPECT_EQ(bad.UnitCount(), 0) << c.name;
    }
}

// A child's class follows its node or record name without regard to ASCII case; a shape
// keeps the name as it was spelled as its type, every other name makes an element of that
// type (cut to 32 characters). Only an old file's XML knows "shape" as a shape.
TEST(VxElementXmlTest, ChildKindsFollowNamesWithoutRegardToCase) {
    const std::u16string longName(40, u'w');
    struct Case { std::u16string node; int32_t classId; std::u16string type; int32_t oldClassId; };
    const Case cases[] = {
        {u"text", kClassText, u"text", kClassText},
        {u"TEXT", kClassText, u"text", kClassText},
        {u"rect", kClassShape, u"rect", kClassShape},
        {u"Rect", kClassShape, u"Rect", kClassShape},
        {u"CIRCLE", kClassShape, u"CIRCLE", kClassShape},
        {u"Line", kClassLine, u"line", kClassLine},
        {u"LinkLine", kClassLine, u"linkline", kClassLine},
        {u"Shape", kClassElement, u"Shape", kClassShape},
        {u"texts", kClassElement, u"texts", kClassElement},
        {u"rec", kClassElement, u"rec", kClassElement},
        {u"lin\u00e9", kClassElement, u"lin\u00e9", kClassElement},
        {u"r\u0117ct", kClassElement, u"r\u0117ct", kClassElement},
        {longName, kClassElement, longName.substr(0, kVxMaxNameLength), kClassElement},
    };
    VxXmlNode node(u"sheet");
    for (size_t i = 0; i < std::size(cases); ++i)
        node.AddChild(cases[i].node)->AddStringAttr(u"name", u"c" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    for (int32_t version : {kVxEngineVersion, kVxVersionPicturesNotRead - 1}) {
        VxDocument doc(true);
        doc.SetVersion(version);
        VxSheet sheet(&doc);
        ASSERT_EQ(sheet.LoadFromXml(node), 0);
        ASSERT_EQ(sheet.UnitCount(), static_cast<int>(std::size(cases)));
        const bool old = version < kVxVersionPicturesNotRead;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const VxUnit* child = sheet.UnitAt(static_cast<int>(i));
            const std::string what = (old ? "old file, child " : "child ") + std::to_string(i);
            EXPECT_EQ(child->ClassId(), old ? cases[i].oldClassId : cases[i].classId) << what;
            EXPECT_EQ(child->Type(), cases[i].type) << what;
        }
        if (old) continue;
        // The binary form writes the types and reads the same kinds back.
        VxStringBuffer buffer;
        sheet.WriteBinary(buffer);
        VxSheet again(&doc);
        VxBinaryCursor cursor(buffer.Text());
        ASSERT_EQ(again.ReadBinary(cursor), 0);
        EXPECT_EQ(Children(again), Children(sheet));
        for (int i = 0; i < again.UnitCount(); ++i)
            EXPECT_EQ(again.UnitAt(i)->ClassId(), sheet.UnitAt(i)->ClassId()) << "binary, child " << i;
    }
}

// Children read with names that clash: a taken name (compared without regard to ASCII case)
// takes the stem without its trailing digits and the lowest free number; a missing or empty
// name takes the type. The names, and which child each name finds afterwards, are pinned
// for the XML read and for a binary read of what the XML read built.
TEST(VxElementXmlTest, ClashingChildNamesAreMadeUnique) {
    struct Child { const char16_t* node; std::u16string name; bool named = true; };
    // found: the index of the child that each child's name finds (-1: none).
    struct Case {
        const char* name;
        std::vector<Child> children;
        std::vector<std::u16string> expected;
        std::vector<int> found;
    };
    const std::u16string zeroB(u"a\0b", 3);
    const std::u16string x32(32, u'x'), x31(31, u'x');
    const Case cases[] = {
        {"one name in any case",
         {{u"text", u"a"}, {u"rect", u"a"}, {u"circle", u"A"}, {u"line", u"a1"}, {u"text", u"A1"}},
         {u"a", u"a1", u"A2", u"a3", u"A4"},
         {0, 1, 2, 3, 4}},
        {"missing and empty names",
         {{u"text", u"", false}, {u"text", u""}, {u"rect", u"", false}, {u"pump", u""}, {u"pump", u"", false},
          {u"linkline", u""}},
         {u"text1", u"text2", u"rect1", u"pump1", u"pump2", u"linkline1"},
         {0, 1, 2, 3, 4, 5}},
        {"trailing digits dropped from the stem",
         {{u"text", u"t7"}, {u"rect", u"t7"}, {u"rect", u"t07"}, {u"circle", u"T2"}, {u"text", u"7"},
          {u"text", u"7"}, {u"rect", u"t"}},
         {u"t7", u"t1", u"t07", u"T2", u"7", u"1", u"t"},
         {0, 1, 2, 3, 4, 5, 6}},
        {"names that differ in case only beyond ASCII",
         {{u"text", u"\u00c4"}, {u"rect", u"\u00e4"}, {u"circle", u"\u00c4"}, {u"line", u"\u00e41"}},
         {u"\u00c4", u"\u00e4", u"\u00c41", u"\u00e41"},
         {0, 1, 2, 3}},
        {"a name matched up to a zero inside it",
         {{u"text", zeroB}, {u"rect", u"a"}, {u"circle", zeroB}, {u"line", u"a"}},
         {zeroB, u"a", zeroB + u"1", u"a1"},
         {1, 1, 1, 3}},
        {"names of the longest length",
         {{u"text", x32}, {u"rect", std::u16string(32, u'X')}, {u"circle", x31 + u"5"}, {u"line", x31 + u"5"}},
         {x32, std::u16string(31, u'X') + u"1", x31 + u"5", x31 + u"2"},
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        VxXmlNode node(u"sheet");
        for (const Child& child : c.children) {
            VxXmlNode* n = node.AddChild(child.node);
            if (child.named) n->AddStringAttr(u"name", child.name);
        }
        VxSheet sheet(&doc);
        ASSERT_EQ(sheet.LoadFromXml(node), 0) << c.name;
        VxStringBuffer buffer;
        sheet.WriteBinary(buffer);
        VxSheet again(&doc);
        VxBinaryCursor cursor(buffer.Text());
        ASSERT_EQ(again.ReadBinary(cursor), 0) << c.name;
        for (const VxSheet* read : {&sheet, &again}) {
            std::vector<std::u16string> names;
            for (int i = 0; i < read->UnitCount(); ++i) names.push_back(read->UnitAt(i)->Name());
            EXPECT_EQ(names, c.expected) << c.name;
            std::vector<int> found;
            for (int i = 0; i < read->UnitCount(); ++i)
                found.push_back(read->IndexOfUnit(read->UnitByName(read->UnitAt(i)->Name())));
            EXPECT_EQ(found, c.found) << c.name;
        }
    }
}

// Children of an element are unique among themselves only; a child removed from a full
// element leaves the others found by name.
TEST(VxElementXmlTest, NamesAreUniqueAmongSiblingsAndSurviveRemovals) {
    VxDocument doc(true);
    VxXmlNode node(u"sheet");
    VxXmlNode* pump = node.AddChild(u"pump");
    pump->AddStringAttr(u"name", u"x");
    for (const char16_t* name : {u"x", u"X", u"x"}) pump->AddChild(u"rect")->AddStringAttr(u"name", name);
    for (int i = 0; i < 40; ++i) node.AddChild(u"text")->AddStringAttr(u"name", i % 3 == 0 ? u"x" : u"y");
    VxSheet sheet(&doc);
    ASSERT_EQ(sheet.LoadFromXml(node), 0);
    auto* inner = static_cast<VxElement*>(sheet.UnitAt(0));
    ASSERT_EQ(inner->UnitCount(), 3);
    EXPECT_EQ(inner->UnitAt(0)->Name(), u"x");
    EXPECT_EQ(inner->UnitAt(1)->Name(), u"X1");
    EXPECT_EQ(inner->UnitAt(2)->Name(), u"x2");
    ASSERT_EQ(sheet.UnitCount(), 41);
    EXPECT_EQ(sheet.UnitAt(1)->Name(), u"x1");
    EXPECT_EQ(sheet.UnitAt(2)->Name(), u"y");
    EXPECT_EQ(sheet.UnitAt(3)->Name(), u"y1");

    // Take children out from the middle, the bottom and the top; the rest stay findable.
    std::vector<VxUnit*> removed = {sheet.UnitAt(20), sheet.UnitAt(0), sheet.UnitAt(40), sheet.UnitAt(7)};
    for (VxUnit* unit : removed) {
        const std::u16string name = unit->Name();
        EXPECT_TRUE(sheet.RemoveUnit(unit));
        EXPECT_EQ(sheet.UnitByName(name), nullptr) << "name " << std::string(name.begin(), name.end());
        delete unit;
    }
    ASSERT_EQ(sheet.UnitCount(), 37);
    for (int i = 0; i < sheet.UnitCount(); ++i) EXPECT_EQ(sheet.UnitByName(sheet.UnitAt(i)->Name()), sheet.UnitAt(i));
    // A child deleted while in the element drops out of the index.
    VxUnit* doomed = sheet.UnitAt(5);
    const std::u16string doomedName = doomed->Name();
    delete doomed;
    EXPECT_EQ(sheet.UnitCount(), 36);
    EXPECT_EQ(sheet.UnitByName(doomedName), nullptr);
}

namespace {

// The names of an element's children in z-order, and the index of the child each name finds.
std::pair<std::vector<std::u16string>, std::vector<int>> NamesAndFinds(const VxElement& e) {
    std::pair<std::vector<std::u16string>, std::vector<int>> out;
    for (int i = 0; i < e.UnitCount(); ++i) {
        out.first.push_back(e.UnitAt(i)->Name());
        out.second.push_back(e.IndexOfUnit(e.UnitByName(e.UnitAt(i)->Name())));
    }
    return out;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

// Hundreds of children whose names share their first eight letters, in no order, then a
// clash and a child without a name: each keeps its name and is found by it in any case; the
// clash takes the one free number, through the XML and the binary read alike.
TEST(VxElementXmlTest, ManyChildrenOfLongSharedStemsAndALateClash) {
    VxXmlNode node(u"sheet");
    std::vector<std::u16string> expected;
    for (int i = 1; i <= 300; ++i) {
        const int k = i * 7919 % 301;
        if (k == 150) continue;
        expected.push_back(u"longstem_" + Wide(std::to_string(k)));
        node.AddChild(i % 3 ? u"rect" : u"text")->AddStringAttr(u"name", expected.back());
    }
    node.AddChild(u"text")->AddStringAttr(u"name", u"LONGSTEM_7");
    expected.push_back(u"LONGSTEM_150");
    node.AddChild(u"text");
    expected.push_back(u"text1");
    VxDocument doc(true);
    VxSheet sheet(&doc);
    ASSERT_EQ(sheet.LoadFromXml(node), 0);
    VxStringBuffer buffer;
    sheet.WriteBinary(buffer);
    VxSheet again(&doc);
    VxBinaryCursor cursor(buffer.Text());
    ASSERT_EQ(again.ReadBinary(cursor), 0);
    for (const VxSheet* read : {&sheet, &again}) {
        const auto [names, finds] = NamesAndFinds(*read);
        EXPECT_EQ(names, expected);
        for (int i = 0; i < static_cast<int>(finds.size()); ++i) EXPECT_EQ(finds[i], i) << i;
        EXPECT_EQ(read->UnitByName(u"LONGSTEM_42"), read->UnitByName(u"longstem_42"));
        EXPECT_NE(read->UnitByName(u"LongStem_42"), nullptr);
        EXPECT_EQ(read->UnitByName(u"longstem_150"), read->UnitAt(read->UnitCount() - 2));
        EXPECT_EQ(read->UnitByName(u"longstem_0"), nullptr);
        EXPECT_EQ(read->UnitByName(u"longstem_"), nullptr);
    }
}

namespace {

// What a reader sees of an element's names: the children's names in z-order and, for each
// name and for that name in other cases and cut short, the index of the child it finds.
std::vector<int> Finds(const VxElement& e, const std::vector<std::u16string>& names) {
    std::vector<int> out;
    for (const std::u16string& name : names) {
        std::u16string upper = name, lower = name;
        for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? c - 32 : c;
        for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
        for (const std::u16string& probe : {name, upper, lower, name.substr(0, name.size() / 2)})
            out.push_back(e.IndexOfUnit(e.UnitByName(probe)));
    }
    return out;
}

std::vector<std::u16string> ChildNames(const VxElement& e) {
    std::vector<std::u16string> out;
    for (int i = 0; i < e.UnitCount(); ++i) out.push_back(e.UnitAt(i)->Name());
    return out;
}

// A child as a file gives it: a rect or text node with a name, or without one (null).
struct FileChild {
    bool text;
    std::optional<std::u16string> name;
};

// The children put into an element one at a time, each kept under its name if no sibling
// bears it and renamed otherwise: the road a child takes once its element's index is in use.
void AddOneByOne(VxDocument& doc, VxElement& element, const std::vector<FileChild>& children) {
    for (const FileChild& child : children) {
        VxUnit* unit = child.text ? static_cast<VxUnit*>(new VxText(&doc)) : new VxShape(&doc);
        if (!child.text) unit->SetType(u"rect");
        if (child.name) unit->StoreName(*child.name);
        element.EnsureUniqueName(unit);
        ASSERT_TRUE(element.AppendUnit(unit));
    }
}

std::vector<FileChild> RandomChildren(std::mt19937& random, int count) {
    // Few letters, so that names clash in any case and with the numbered names given to
    // the children renamed: "rect" and "text" stems, digits, a zero unit, a letter beyond
    // ASCII in both cases, and now and then a name of more than 32 units.
    static const char16_t kUnits[] = {u'a', u'A', u'b', u'1', u'2', u'0', u'\0', u'\u00e9', u'\u00c9', u'_'};
    static const char16_t* const kStems[] = {u"", u"rect", u"Text", u"a", u"longstem_longstem_"};
    std::vector<FileChild> out;
    for (int i = 0; i < count; ++i) {
        FileChild child{random() % 2 == 0, std::nullopt};
        if (random() % 8 != 0) {
            std::u16string name = kStems[random() % 5];
            const int tail = random() % 15 == 0 ? 40 : static_cast<int>(random() % 4);
            for (int k = 0; k < tail; ++k) name += kUnits[random() % (k == 0 ? 10 : 6)];
            child.name = name;
        }
        out.push_back(child);
    }
    return out;
}

}  // namespace

// Children read by a load wait for the name index and are sorted into it at its first use:
// the names they end with, and what every name finds, are those of children added one at
// a time, through the XML and the binary read, for named cases and random ones; and so
// they stay through renames, direct name changes, removals and additions after the load.
TEST(VxElementXmlTest, LoadedNamesMatchChildrenAddedOneByOne) {
    struct Case {
        const char* name;
        std::vector<FileChild> children;
    };
    const std::u16string zero(u"a\0b", 3);
    std::vector<Case> cases = {
        {"unique names in order", {{true, u"a"}, {false, u"b"}, {true, u"c"}, {false, u"d"}}},
        {"unique names against the order", {{true, u"rect9"}, {false, u"Rect10"}, {true, u"b"}, {false, u"A"}}},
        {"the same name in other cases", {{true, u"x"}, {false, u"X"}, {true, u"x"}, {false, u"x1"}}},
        {"names that clash with numbered ones", {{false, std::nullopt}, {false, u"rect1"}, {false, u"RECT2"},
                                                  {false, u""}, {true, u"text1"}, {true, std::nullopt}}},
        {"a zero unit first and later", {{true, zero}, {false, u"a"}, {true, zero}, {false, u"b"}, {true, u"A"}}},
        {"a clash as the first child's", {{true, u"q"}, {true, u"Q"}, {true, u"q1"}, {false, u"q"}}},
        {"long names cut and clashing", {{true, std::u16string(40, u'z')}, {false, std::u16string(32, u'Z')},
                                         {true, std::u16string(31, u'z') + u"1"}}},
        {"letters beyond ASCII", {{true, u"\u00e9"}, {false, u"\u00c9"}, {true, u"\u00e9"}, {false, u"e"}}},
    };
    std::mt19937 random(2024);
    for (int i = 0; i < 40; ++i) cases.push_back({"random", RandomChildren(random, 1 + static_cast<int>(random() % 120))});

    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string label = std::string(c.name) + " #" + std::to_string(k);
        VxDocument doc(true);
        VxXmlNode node(u"sheet");
        for (const FileChild& child : c.children) {
            VxXmlNode* n = node.AddChild(child.text ? u"text" : u"rect");
            if (child.name) n->AddStringAttr(u"name", *child.name);
        }
        VxSheet fromXml(&doc), fromBinary(&doc), reference(&doc), binaryReference(&doc);
        ASSERT_EQ(fromXml.LoadFromXml(node), 0) << label;
        AddOneByOne(doc, reference, c.children);
        // The binary form holds the names as the XML read left them.
        std::vector<FileChild> written;
        for (int i = 0; i < fromXml.UnitCount(); ++i)
            written.push_back({fromXml.UnitAt(i)->ClassId() == kClassText, fromXml.UnitAt(i)->Name()});
        VxStringBuffer buffer;
        fromXml.WriteBinary(buffer);
        VxBinaryCursor cursor(buffer.Text());
        ASSERT_EQ(fromBinary.ReadBinary(cursor), 0) << label;
        AddOneByOne(doc, binaryReference, written);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // Later edits, the same on each: the names a rename, a change of a name as it is
        // stored, a removal and an addition leave, and what they find after each.
        std::mt19937 edits(static_cast<unsigned>(k));
        std::vector<int> steps;
        for (int e = 0; e < 4; ++e) steps.push_back(static_cast<int>(edits() % 4));
        const std::vector<FileChild> more = RandomChildren(edits, 3);
        std::vector<std::u16string> probes = ChildNames(reference);
        for (const FileChild& child : c.children)
            if (child.name) probes.push_back(*child.name);
        auto history = [&](VxSheet& sheet) {
            std::vector<std::pair<std::vector<std::u16string>, std::vector<int>>> seen;
            seen.push_back({ChildNames(sheet), Finds(sheet, probes)});
            for (size_t e = 0; e < steps.size() && sheet.UnitCount() > 0; ++e) {
                VxUnit* unit = sheet.UnitAt(static_cast<int>((e * 7 + k) % static_cast<size_t>(sheet.UnitCount())));
                switch (steps[e]) {
                case 0: unit->SetName(e % 2 ? u"renamed" : u"A"); break;
                case 1: unit->StoreName(u"stored"); break;
                case 2:
                    EXPECT_TRUE(sheet.RemoveUnit(unit));
                    delete unit;
                    break;
                default: AddOneByOne(doc, sheet, more); break;
                }
                seen.push_back({ChildNames(sheet), Finds(sheet, probes)});
            }
            return seen;
        };
        EXPECT_EQ(history(fromXml), history(reference)) << label << " (XML)";
        EXPECT_EQ(history(fromBinary), history(binaryReference)) << label << " (binary)";
    }
}

// The table of waiting names grows as a sheet's children pass half its slots (128 at
// first, then 256, 512, ...): sheets of children around each step and past several keep
// the names, and what every name finds, of children added one at a time.
TEST(VxElementXmlTest, LoadedNamesStayExactAsTheirTableGrows) {
    std::mt19937 random(77);
    for (const int count : {127, 128, 129, 257, 1100}) {
        // Different names in mixed cases and lengths up to the count, so that every child
        // is claimed through the table; then clashes in other cases, with the numbered
        // names a child without a name gets, and a few random children.
        std::vector<FileChild> children;
        for (int i = 0; i < count; ++i) {
            std::u16string name = i % 3 == 0 ? u"Part" : i % 3 == 1 ? u"pArt_longer_stem" : u"p";
            for (const char c : std::to_string(i)) name += static_cast<char16_t>(c);
            children.push_back({i % 2 == 0, name});
        }
        for (const char16_t* clash : {u"PART0", u"P2", u"part_LONGER_stem1", u"rect1", u"Text1"})
            children.push_back({false, std::u16string(clash)});
        children.push_back({true, std::nullopt});
        children.push_back({false, std::nullopt});
        for (const FileChild& child : RandomChildren(random, 8)) children.push_back(child);
        VxDocument doc(true);
        VxXmlNode node(u"sheet");
        for (const FileChild& child : children) {
            VxXmlNode* n = node.AddChild(child.text ? u"text" : u"rect");
            if (child.name) n->AddStringAttr(u"name", *child.name);
        }
        VxSheet fromXml(&doc), reference(&doc);
        ASSERT_EQ(fromXml.LoadFromXml(node), 0) << count;
        AddOneByOne(doc, reference, children);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        std::vector<std::u16string> probes = ChildNames(reference);
        for (const FileChild& child : children)
            if (child.name) probes.push_back(*child.name);
        EXPECT_EQ(ChildNames(fromXml), ChildNames(reference)) << count;
        EXPECT_EQ(Finds(fromXml, probes), Finds(reference, probes)) << count;
    }
}

namespace {

std::vector<std::string> g_seen;

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Load events of elements named "renamer" and "rereader" look up and change the siblings
// read before them, while the sheet is still being read.
int SiblingEvents(VxUnit* unit, std::u16string_view event) {
    VxElement* parent = unit->Parent();
    if (event != u"oncreate" || parent == nullptr) return 0;
    auto look = [&](const char16_t* name) {
        const VxUnit* found = parent->UnitByName(name);
        g_seen.push_back(Narrow(name) + "->" + (found ? Narrow(found->Name()) : "none"));
    };
    if (unit->Name() == u"renamer") {
        look(u"A");
        if (VxUnit* b = parent->UnitByName(u"b")) g_seen.push_back(b->SetName(u"c") ? "renamed" : "refused");
    } else if (unit->Name() == u"rereader") {
        // The sibling is read again under another name; its own load event looks around
        // before its element sorts it under the new name.
        g_seen.push_back(parent->UnitAt(1)->LoadFromBuffer(u"<pump name=\"longstem_z\"/>") == 0 ? "reread" : "failed");
    } else if (unit->Name() == u"longstem_z") {
        look(u"longstem_b");
        look(u"longstem_z");
    }
    return 0;
}

}  // namespace

// Scripts that run while a sheet is read (the load events of its element children) find
// and rename the children read before them as they would if each child had been put into
// the name index the moment it was read, and the children after them are named by what
// the scripts left.
TEST(VxElementXmlTest, LoadEventsSeeTheSiblingsReadBefore) {
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<std::string> seen;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {"a sibling renamed to a name a later child bears",
         u"<sheet><text name=\"b\"/><rect name=\"a\"/><pump name=\"renamer\"/><text name=\"c\"/>"
         u"<circle name=\"b\"/><line name=\"d\"/></sheet>",
         {"A->a", "renamed"},
         {u"c", u"a", u"renamer", u"c1", u"b", u"d"}},
        {"a sibling read again looks up the others before it is sorted anew",
         u"<sheet><text name=\"longstem_b\"/><pump name=\"longstem_a\"/><pump name=\"rereader\"/>"
         u"<text name=\"longstem_z\"/><circle name=\"longstem_a\"/></sheet>",
         {"longstem_b->none", "longstem_z->longstem_z", "reread"},
         {u"longstem_b", u"longstem_z", u"rereader", u"longstem_z1", u"longstem_a"}},
        {"an element's own children are looked up apart from the sheet's",
         u"<sheet><text name=\"b\"/><rect name=\"a\"/><pump name=\"renamer\"><pump name=\"renamer\"/>"
         u"<text name=\"b\"/></pump><text name=\"B\"/></sheet>",
         {"A->none", "A->a", "renamed"},
         {u"c", u"a", u"renamer", u"B"}},
    };
    ScriptHooks().runEvent = &SiblingEvents;
    for (const Case& c : cases) {
        VxDocument doc(true);
        VxXmlNode top;
        ASSERT_EQ(top.Parse(c.text), 0) << c.name;
        VxSheet sheet(&doc);
        g_seen.clear();
        ASSERT_EQ(sheet.LoadFromXml(*top.Child(0)), 0) << c.name;
        EXPECT_EQ(g_seen, c.seen) << c.name;
        const auto [names, finds] = NamesAndFinds(sheet);
        EXPECT_EQ(names, c.names) << c.name;
        for (int i = 0; i < static_cast<int>(finds.size()); ++i) EXPECT_EQ(finds[i], i) << c.name << " child " << i;
    }
    ScriptHooks() = VxScriptHooks{};
}

// The same among more than a thousand siblings, so that the name index spans many blocks
// when the scripts run: the sibling renamed during the load is found under its new name by
// the children after it, the one read anew is sorted under its new name, and the late
// clashes are renamed; afterwards every child is found by its name.
TEST(VxElementXmlTest, LoadEventsAmongAThousandSiblings) {
    std::u16string text = u"<sheet><text name=\"b\"/><pump name=\"longstem_a\"/><rect name=\"a\"/>";
    std::vector<std::u16string> names = {u"c", u"longstem_z", u"a"};
    auto add = [&](const char16_t* node, std::u16string name) {
        text += u"<" + std::u16string(node) + u" name=\"" + name + u"\"/>";
        names.push_back(std::move(name));
    };
    for (int i = 0; i < 1000; ++i) add(u"rect", u"n" + Wide(std::to_string(i * 7919 % 1000)));
    add(u"pump", u"renamer");
    add(u"pump", u"rereader");
    for (int i = 0; i < 300; ++i) add(u"text", u"M" + Wide(std::to_string(i)));
    text += u"<circle name=\"c\"/><circle name=\"b\"/><text name=\"longstem_z\"/></sheet>";
    for (const char16_t* name : {u"c1", u"b", u"longstem_z1"}) names.push_back(name);

    ScriptHooks().runEvent = &SiblingEvents;
    VxDocument doc(true);
    VxXmlNode top;
    ASSERT_EQ(top.Parse(text), 0);
    VxSheet sheet(&doc);
    g_seen.clear();
    ASSERT_EQ(sheet.LoadFromXml(*top.Child(0)), 0);
    ScriptHooks() = VxScriptHooks{};
    EXPECT_EQ(g_seen, (std::vector<std::string>{"A->a", "renamed", "longstem_b->none", "longstem_z->longstem_z",
                                                 "reread"}));
    const auto [read, finds] = NamesAndFinds(sheet);
    EXPECT_EQ(read, names);
    for (int i = 0; i < static_cast<int>(finds.size()); ++i) EXPECT_EQ(finds[i], i) << "child " << i;
    EXPECT_EQ(sheet.UnitByName(u"longstem_a"), nullptr);
    const auto n999 = std::find(names.begin(), names.end(), u"n999") - names.begin();
    EXPECT_EQ(sheet.UnitByName(u"N999"), sheet.UnitAt(static_cast<int>(n999)));
}
