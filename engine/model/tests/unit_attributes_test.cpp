// The unit base's common attributes in XML and binary form: what is written (only what
// differs from the defaults), the reading rules with their fallbacks for values out of
// range, unknown attributes kept as property values, and damaged binary records.
#include <gtest/gtest.h>

#include <functional>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_value.h"

namespace vx {
namespace {

// A unit without document whose class id a test chooses, with its fields in reach.
class ProbeUnit : public VxUnit {
public:
    // While the base constructor runs, a virtual ClassId call does not reach this class. The
    // select mode that lines have by default is therefore set here, or WriteXml would write it as
    // a difference.
    explicit ProbeUnit(int32_t classId = kClassUnit) : VxUnit(nullptr), classId_(classId) {
        if (classId == kClassLine) selectMode_ = 1;
    }
    int32_t ClassId() const override { return classId_; }

    // Gives the fields values that differ from their defaults, so that each one appears in the
    // output. Some also test the formatting: quotes, angle brackets and an ampersand in the
    // description, a line end in the hint, and a bottom of 1e-7 that must come out without an
    // exponent.
    void SetEverything() {
        StoreName(u"pump1");
        cursor_ = 5;
        description_ = u"a \"big\" <pump> & co";
        xOrigin_ = 1.5;
        yOrigin_ = -2;
        SetRect(0, 0, 10.5, 1e-7);
        angle_ = 45.25;
        alpha_ = 50;
        selectMode_ = 1;
        // The three bits turn into separate attributes, two of them with the sense reversed:
        // hidden becomes visible="false" and disabled becomes enabled="false".
        state_ = kStateHidden | kStateLocked | kStateDisabled;
        protect_ = 1023;
        zoomMin_ = 0.5;
        zoomMax_ = 4;
        tag_ = -7;
        id_ = 123456;
        hint_ = u"line 1\r\nline 2";
        showHint_ = false;
        printable_ = false;
        shadowVisible_ = true;
        shadowOffsetX_ = 3;
        shadowOffsetY_ = -3.5;
        shadowAlpha_ = 0;
        shadowColor_ = 0xFF00AA;
    }

    // These getters open the protected fields to the checks in the tests, which work on a const
    // ProbeUnit.
    uint8_t SelectMode() const { return selectMode_; }
    uint16_t ProtectBits() const { return protect_; }
    int16_t CursorId() const { return cursor_; }
    int32_t ShadowColor() const { return shadowColor_; }
    uint8_t ShadowAlpha() const { return shadowAlpha_; }
    double ZoomMin() const { return zoomMin_; }
    bool ShowHint() const { return showHint_; }
    double ShadowOffsetX() const { return shadowOffsetX_; }

private:
    int32_t classId_;
};

// WriteXml fills in the attributes alone; the element name comes from the node made here.
std::u16string XmlOf(const VxUnit& unit, std::u16string_view element = u"unit") {
    VxXmlNode node(element);
    unit.WriteXml(node);
    VxStringBuffer buffer;
    node.Write(buffer);
    return buffer.Text();
}

// The property store's text value of a name, or "(none)".
std::u16string Stored(const VxUnit& unit, const char16_t* name) {
    // A unit may have no store at all. Both that and a missing name give "(none)", which keeps
    // them apart from a stored empty text.
    if (unit.PropertyStore() == nullptr) return u"(none)";
    VxScriptValue* v = unit.PropertyStore()->FindValue(name);
    return v == nullptr ? u"(none)" : v->Text();
}

int LoadXml(VxUnit& unit, std::u16string_view text) {
    VxXmlNode top;
    // EXPECT is used because ASSERT cannot return from a function that yields a value. The parsed
    // elements become children of the top node, so a text with one unit gives one child.
    EXPECT_EQ(top.Parse(text), 0);
    if (top.ChildCount() != 1) return -1;
    return unit.LoadFromXml(*top.Child(0));
}

TEST(UnitAttributesTest, WritesOnlyWhatDiffersFromTheDefaults) {
    ProbeUnit named;
    named.StoreName(u"t1");
    // The rectangle has not been set yet, so no bounds are written. They appear once SetRect has
    // given the unit a size.
    EXPECT_EQ(XmlOf(named), u"<unit name=\"t1\"/>\r\n");
    named.SetRect(0, 0, 10.5, 20);
    EXPECT_EQ(XmlOf(named), u"<unit name=\"t1\" bounds=\"0,0,10.5,20\"/>\r\n");

    ProbeUnit line(kClassLine);
    line.StoreName(u"l1");
    line.SetRect(1, 2, 3, 4);
    EXPECT_EQ(XmlOf(line), u"<unit name=\"l1\"/>\r\n") << "lines write no bounds, select mode 1 is their default";

    ProbeUnit full;
    full.SetEverything();
    // The whole text is compared, so the order of the attributes is fixed along with their values.
    // The colour is written as "$" and hexadecimal digits, and the line end in the hint goes out
    // unescaped.
    EXPECT_EQ(XmlOf(full),
              u"<unit name=\"pump1\" cursor=\"5\" description=\"a &quot;big&quot; &lt;pump&gt; &amp; co\""
              u" origin=\"1.5,-2\" bounds=\"0,0,10.5,0.0000001\" angle=\"45.25\" alpha=\"50\" selectmode=\"1\""
              u" visible=\"false\" locked=\"true\" enabled=\"false\" protect=\"1023\" zoommin=\"0.5\""
              u" zoommax=\"4\" tag=\"-7\" id=\"123456\" hint=\"line 1\r\nline 2\" showHint=\"false\""
              u" printable=\"false\" shadowvisible=\"true\" shadowoffsetx=\"3\" shadowoffsety=\"-3.5\""
              u" shadowalpha=\"0\" shadowcolor=\"$FF00AA\"/>\r\n");
}

TEST(UnitAttributesTest, EveryAttributeSurvivesBothForms) {
    ProbeUnit full;
    full.SetEverything();
    std::u16string xml = XmlOf(full);

    ProbeUnit fromXml;
    ASSERT_EQ(LoadXml(fromXml, xml), 0);
    // Writing the loaded unit again and comparing the texts checks every written attribute at
    // once. The bottom and the hint are also compared directly, which a fault shared by reading
    // and writing could not hide.
    EXPECT_EQ(XmlOf(fromXml), xml);
    EXPECT_EQ(fromXml.Bottom(), 1e-7);
    EXPECT_EQ(fromXml.Hint(), u"line 1\r\nline 2");

    VxStringBuffer binary;
    full.WriteBinary(binary);
    ProbeUnit fromBinary;
    VxBinaryCursor cursor(binary.Text());
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    // Ending exactly at the end shows that the reader takes as many characters as the writer put
    // out; with some left over, a record following this one would be read from the wrong place.
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(XmlOf(fromBinary), xml);
}

TEST(UnitAttributesTest, ReadingRulesAndFallbacks) {
    // Each row feeds one attribute to a new unit. Angles wrap into 0 up to 360, so 370 gives 10
    // and -90 gives 270, while other values out of range fall back to a fixed value: alpha 150 and
    // -1 both give 100. Bounds are taken whole or not at all, so "1,2,3" leaves even the left side
    // at 0. Of the entities in the hint, &lt; is decoded and &nbsp; stays as text.
    struct Case {
        const char* name;
        std::u16string_view attribute, value;
        std::function<bool(const ProbeUnit&)> check;
    } cases[] = {
        {"angle 370 reads as 10", u"angle", u"370", [](auto& u) { return u.Angle() == 10; }},
        {"negative angle", u"angle", u"-90", [](auto& u) { return u.Angle() == 270; }},
        {"huge angle", u"angle", u"1e300", [](auto& u) { return u.Angle() >= 0 && u.Angle() < 360; }},
        {"alpha 150 reads as 100", u"alpha", u"150", [](auto& u) { return u.Alpha() == 100; }},
        {"alpha -1 reads as 100", u"alpha", u"-1", [](auto& u) { return u.Alpha() == 100; }},
        {"protect 2000 reads as 0", u"protect", u"2000", [](auto& u) { return u.ProtectBits() == 0; }},
        {"cursor -5 reads as 0", u"cursor", u"-5", [](auto& u) { return u.CursorId() == 0; }},
        {"cursor with bit 15", u"cursor", u"40000", [](auto& u) { return u.CursorId() == 0; }},
        {"selectmode 2 reads as 0", u"selectmode", u"2", [](auto& u) { return u.SelectMode() == 0; }},
        {"shadowalpha 101 reads as 100", u"shadowalpha", u"101", [](auto& u) { return u.ShadowAlpha() == 100; }},
        {"shadowcolor $FF", u"shadowcolor", u"$FF", [](auto& u) { return u.ShadowColor() == 255; }},
        {"shadowcolor $FFx reads as 0", u"shadowcolor", u"$FFx", [](auto& u) { return u.ShadowColor() == 0; }},
        {"shadowcolor decimal", u"shadowcolor", u"65280", [](auto& u) { return u.ShadowColor() == 0xFF00; }},
        {"zoommin negative reads as 0", u"zoommin", u"-1", [](auto& u) { return u.ZoomMin() == 0; }},
        {"locked by its first letter", u"locked", u"Tak", [](auto& u) { return u.IsLocked(); }},
        {"visible false by F", u"visible", u"f", [](auto& u) { return !u.IsVisible(); }},
        {"showHint in any case", u"SHOWHINT", u"False", [](auto& u) { return !u.ShowHint(); }},
        {"bounds separated by single characters", u"bounds", u"1;2;3;4",
         [](auto& u) { return u.Left() == 1 && u.Bottom() == 4; }},
        {"bounds of 1e300 are refused", u"bounds", u"0,0,1e300,5", [](auto& u) { return u.Right() == 0; }},
        {"bounds cut short are refused", u"bounds", u"1,2,3", [](auto& u) { return u.Left() == 0; }},
        {"shadow offset of 1e300 reads as 0", u"shadowoffsetx", u"1e300",
         [](auto& u) { return u.ShadowOffsetX() == 0; }},
        {"origin", u"origin", u"-1.5,2", [](auto& u) { return u.XOrigin() == -1.5 && u.YOrigin() == 2; }},
        {"hint entities decoded", u"hint", u"a&lt;b&nbsp;", [](auto& u) { return u.Hint() == u"a<b&nbsp;"; }},
        {"name over 32 characters is cut", u"name", u"abcdefghijklmnopqrstuvwxyz0123456789",
         [](auto& u) { return u.Name() == u"abcdefghijklmnopqrstuvwxyz012345"; }},
        {"type over 32 characters is cut", u"type", u"ttttttttttttttttttttttttttttttttttt",
         [](auto& u) { return u.Type().size() == 32; }},
    };
    for (const Case& c : cases) {
        ProbeUnit unit;
        // A value out of range still returns 0. It is a fallback and not an error, so one bad
        // value does not stop the loading of a unit.
        EXPECT_EQ(unit.ReadXmlAttribute(c.attribute, c.value), 0) << c.name;
        EXPECT_TRUE(c.check(unit)) << c.name;
    }
    ProbeUnit unit;
    // An unknown name is reported to the caller, and LoadFromXml turns it into a property value
    // instead of failing, as the next test shows.
    EXPECT_EQ(unit.ReadXmlAttribute(u"caption", u"x"), kErrUnknownNode);
}

TEST(UnitAttributesTest, LoadKeepsUnknownAttributesAndRefusesValuelessOnes) {
    ProbeUnit unit;
    ASSERT_EQ(LoadXml(unit, u"<unit name=\"a\" caption=\"Start &amp; stop\" link=\"B,center,C,center\""
                            u" caption=\"second\"/>"),
              0);
    EXPECT_EQ(Stored(unit, u"caption"), u"second") << "a later value replaces an earlier one";
    // The link attribute is stored under another name, SavedLink, with its text unchanged.
    EXPECT_EQ(Stored(unit, u"SavedLink"), u"B,center,C,center");

    ProbeUnit valueless;
    // An attribute without a value is a syntax error and, unlike an unknown attribute, makes the
    // load fail.
    EXPECT_EQ(LoadXml(valueless, u"<unit name=\"a\" bounds=/>"), kErrPropertySyntax);
}

TEST(UnitAttributesTest, BinaryRecordsThatAreDamaged) {
    auto record = [](std::initializer_list<char16_t> units) { return std::u16string(units); };
    // A record is a run of attributes, each a tag with its value, closed by a zero, then child
    // records closed by another zero; {0, 0} is thus a complete empty unit. Text counts take two
    // 16-bit units, low one first, so {36, 100, 0, u'a'} promises 100 characters and holds one,
    // and two units of 0xFFFF read as -1. A double needs four units, so {28, 1, 2} breaks off
    // halfway.
    struct Case {
        const char* name;
        std::u16string data;
        int result;
    } cases[] = {
        {"unknown attribute tag", record({7, 0, 0, 0}), kErrUnknownNode},
        {"text count beyond the data", record({36, 100, 0, u'a'}), kErrReadFileFail},
        {"negative text count", record({36, 0xFFFF, 0xFFFF}), kErrReadFileFail},
        {"double cut short", record({28, 1, 2}), kErrReadFileFail},
        {"attribute run without its zero", record({15, 50}), kErrReadFileFail},
        {"child record no one reads", record({0, 99, 0}), kErrUnknownNode},
        {"script child without its zero", record({0, 23, 1, 0, u'x'}), kErrReadFileFail},
        {"script child read", record({0, 23, 1, 0, u'x', 0, 0}), 0},
        {"empty record", record({0, 0}), 0},
        {"nothing at all", std::u16string(), kErrReadFileFail},
    };
    for (const Case& c : cases) {
        ProbeUnit unit;
        VxBinaryCursor cursor(c.data);
        // The complete script child reads as tag 23, count 1, the text "x" and its own zero, then
        // the zero that closes the list of children. Leaving out that ending gives
        // kErrReadFileFail.
        EXPECT_EQ(unit.ReadBinary(cursor), c.result) << c.name;
    }

    ProbeUnit unit;
    // Tag 9 introduces the bounds, which are four doubles in a row. They are written through the
    // string buffer to get the same layout that the reader expects.
    std::u16string bounds = record({9});
    VxStringBuffer huge;
    for (double v : {0.0, 0.0, 1e300, 5.0}) huge.AppendDouble(v);
    // Tag 15 carries alpha and tag 84 shadow alpha. Of 0x0132 the low byte 0x32 counts, which is
    // 50. The two zeros close the attributes and the empty list of children.
    bounds += huge.Text() + record({15, 150, 84, 0x0132, 0, 0});
    VxBinaryCursor cursor(bounds);
    // The refused bounds are still read in full, otherwise the attributes behind them would be
    // taken from the middle of a double.
    ASSERT_EQ(unit.ReadBinary(cursor), 0);
    EXPECT_EQ(unit.Right(), 0) << "bounds of 1e300 are refused";
    EXPECT_EQ(unit.Alpha(), 100) << "alpha 150 falls back";
    EXPECT_EQ(unit.ShadowAlpha(), 50) << "the low byte of shadow alpha";
}

TEST(UnitAttributesTest, LoadFromBufferTakesExactlyOneUnit) {
    ProbeUnit unit;
    unit.StoreName(u"old");
    // Two units in the text are not an error: the call returns 0, so the result alone does not
    // tell whether anything was loaded.
    EXPECT_EQ(unit.LoadFromBuffer(u"<text name=\"a\"/><text name=\"b\"/>"), 0);
    EXPECT_EQ(unit.Name(), u"old") << "two units change nothing";

    EXPECT_EQ(unit.LoadFromBuffer(u"<shape name=\"fresh\" alpha=\"20\" caption=\"c\"/>"), 0);
    EXPECT_EQ(unit.Name(), u"fresh");
    // The element name of the text becomes the type of the unit.
    EXPECT_EQ(unit.Type(), u"shape");
    EXPECT_EQ(unit.Alpha(), 20);
    EXPECT_EQ(Stored(unit, u"caption"), u"c");

    std::u16string deep;
    // The elements are nested 5000 deep and none is closed, so the depth limit has to be reported
    // before the missing end tags.
    for (int i = 0; i < 5000; ++i) deep += u"<a>";
    EXPECT_EQ(unit.LoadFromBuffer(deep), kErrTooManyEmbed);
    // The failed load must leave the unit as the last good one made it.
    EXPECT_EQ(unit.Name(), u"fresh");

    unit.SetBusy(true);
    // A busy unit refuses to load even a text that is valid.
    EXPECT_EQ(unit.LoadFromBuffer(u"<text name=\"x\"/>"), kErrUnitBusy);
    unit.SetBusy(false);
}

}  // namespace
}  // namespace vx
