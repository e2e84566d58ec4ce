// Text units: defaults, properties through the hub with undo, refused values, reading
// rules of the XML attributes (old file versions included), fonts kept as written, and
// the XML and binary round trips.
#include <gtest/gtest.h>

#include <functional>

#include "engine/control/vx_errors.h"
#include "engine/model/tests/text_fixture.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_font_cache.h"

namespace vx {
namespace {

// The getters return a status code and deliver the value through a reference. This helper drops
// the code and returns the value, with T deduced from the getter's signature. Because v starts
// value-initialised, a getter that wrote nothing would show up as zero or false.
template <class T>
T Get(const VxText& t, int (VxText::*getter)(T&) const) {
    T v{};
    (t.*getter)(v);
    return v;
}

// Flattens what WriteXmlAttributes produces into "name=value " pairs in node order, so two texts
// can be compared by one string. Only written attributes are visible, so a property left out of
// the XML can't be seen to differ. Code units from 128 up become '?', which makes different
// non-ASCII strings of equal length compare equal.
std::string Snapshot(const VxText& text) {
    VxXmlNode node;
    text.WriteXmlAttributes(node);
    std::string out;
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const VxXmlNode* a = node.Attribute(i);
        std::u16string line = a->Name() + u"=" + *a->Text() + u" ";
        for (char16_t c : line) out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

// Other tests lean on these values: the setter cases need values that differ from them, and the
// reading cases fall back to some of them.
TEST(TextModel, NewTextDefaults) {
    VxText t(nullptr);
    EXPECT_TRUE(Get(t, &VxText::GetReadOnly));
    EXPECT_TRUE(Get(t, &VxText::GetMultiline));
    EXPECT_TRUE(Get(t, &VxText::GetWordWrap));
    EXPECT_FALSE(Get(t, &VxText::GetAutoSize));
    EXPECT_EQ(Get(t, &VxText::GetTextAlign), 5);
    EXPECT_EQ(Get(t, &VxText::GetBorder), 15);
    EXPECT_EQ(Get(t, &VxText::GetBorderInterval), 2);
    EXPECT_EQ(Get(t, &VxText::GetFontSize), 16);
    EXPECT_EQ(t.FontName(), u"Times New Roman");
}

using TextTest = testing::SheetFixture;

using testing::MeasuredTextTest;

TEST_F(MeasuredTextTest, LinesBreakAtBreaksAndWrapAtDelimiters) {
    auto* t = Insert(new VxText(&doc));
    t->SetRect(0, 0, 54, 100);  // 50 units inside the border intervals: five characters
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"empty text", u"", {u""}},
        {"CR LF, lone CR, lone LF", u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
        {"a final break ends with an empty line", u"ab\r\n", {u"ab", u""}},
        {"wrapped after the space", u"abc def", {u"abc ", u"def"}},
        {"no delimiter: broken where it does not fit", u"abcdefgh", {u"abcde", u"fgh"}},
    };
    // One text serves all the cases, so each SetText also has to replace the lines left by the
    // case before it.
    for (const Case& c : cases) {
        t->SetText(c.text);
        EXPECT_EQ(Lines(*t), c.lines) << c.name;
    }
    // The string starts non-empty so that the next check shows the failing call clears its output
    // rather than leaving it alone.
    std::u16string line = u"x";
    EXPECT_EQ(t->GetLine(5, line), kErrIndexOutOfRange);
    EXPECT_EQ(line, u"");
    EXPECT_EQ(t->GetLine(-1, line), kErrIndexOutOfRange);

    // Seven characters of 10 units need 70, more than the 50 available, so the single line
    // expected here comes from the switch and not from the text fitting.
    t->SetText(u"abc def");
    t->SetWordWrap(0);
    EXPECT_EQ(Lines(*t), std::vector<std::u16string>{u"abc def"}) << "word wrap off";
    t->SetWordWrap(1);
    // Width 4 less the two border intervals of 2 leaves no room at all. Breaking must still take
    // at least one character per line, or it would make no progress, so "abc def" gives 7 lines.
    t->put_Width(4);
    EXPECT_EQ(t->GetLineCount(), 7) << "narrower than a character: one character a line";
    t->SetText(u"a\r\nb");
    t->SetMultiline(0);
    EXPECT_EQ(t->GetLineCount(), 1) << "a single-line text has one line";
}

TEST_F(MeasuredTextTest, AutoSizeKeepsTheAlignedEdge) {
    auto* t = Insert(new VxText(&doc));
    t->SetRect(100, 100, 200, 150);
    t->SetText(u"abcd");
    t->SetTextAlign(9);
    // Empties the history so that the steps recorded from here on are exactly auto size, text and
    // font size, which the three undos below take back in reverse order.
    doc.UndoBuffer()->Reset();
    t->SetAutoSize(1);
    EXPECT_EQ(t->Right(), 200) << "right alignment keeps the right edge";
    // Four characters of 10 units plus an interval of 2 on either side make a width of 44, so the
    // left edge moves from 100 to 156 while the right one stays. The height is one line of 20 plus
    // 4, which puts the top at 126.
    EXPECT_EQ(t->Left(), 200 - 40 - 4);
    EXPECT_EQ(t->Bottom(), 150) << "bottom alignment keeps the bottom edge";
    EXPECT_EQ(t->Top(), 150 - 20 - 4);
    t->SetText(u"abcdefgh");
    EXPECT_EQ(t->Left(), 200 - 80 - 4) << "the bounds follow the text";
    // At size 30 the eight characters still measure 80 units with this fixture's measurer, so the
    // left edge stays at 116.
    t->SetFontSize(30);
    EXPECT_EQ(t->Left(), 200 - 80 - 4) << "measured by the font";
    doc.Undo();
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(t->Left(), 100) << "undoing auto size gives the bounds back";
    EXPECT_EQ(t->Top(), 100);
}

TEST_F(MeasuredTextTest, FontsFollowRotationsAndAreReleased) {
    // The cache outlives the units of this test, so the count is compared with its value at the
    // start and not with zero.
    const int before = Cache()->Count();
    {
        auto* shape = Insert(new VxShape(&doc));
        shape->SetRect(0, 0, 100, 50);
        VxText* label = shape->SetLabel();
        ASSERT_NE(label->DrawingFont(), nullptr);
        EXPECT_EQ(label->MeasuringFont()->angle, 0);
        // Only the drawing font takes the angle. The measuring font stays at 0 and, further down,
        // unzoomed, so line breaks and line height don't depend on how the text is shown.
        shape->put_Angle(30);
        EXPECT_DOUBLE_EQ(label->DrawingFont()->angle, 30) << "the label's font turns with its shape";
        EXPECT_DOUBLE_EQ(label->MeasuringFont()->angle, 0);
        doc.SetCoordinate(1);
        // With y upwards the same turn is expressed as 360 - 30 = 330.
        EXPECT_DOUBLE_EQ(label->DrawingFont()->angle, 330) << "y counting upwards turns the other way";
        doc.SetZoom(2);
        // Size 16 at zoom 2 gives a drawing height of 32, while measuring stays at 16 and the line
        // height at 20.
        EXPECT_EQ(label->DrawingFont()->height, 32) << "the drawing font is zoomed, labels included";
        EXPECT_EQ(label->MeasuringFont()->height, 16);
        EXPECT_EQ(label->LineHeight(), 20);
        sheet->DeleteUnit(shape);
        // After the reset no undo step is left that could bring the shape back, so the shape and
        // its label are gone and their fonts can be expected back. Neither pointer may be used
        // after this.
        doc.UndoBuffer()->Reset();
    }
    EXPECT_EQ(Cache()->Count(), before) << "destroyed texts release their fonts";
}

TEST_F(MeasuredTextTest, FontsAreTakenAgainOnlyWhenTheirKeyOrCacheChanges) {
    auto* t = Insert(new VxText(&doc));
    const VxFontCacheEntry* measuring = t->MeasuringFont();
    const VxFontCacheEntry* drawing = t->DrawingFont();
    ASSERT_NE(measuring, nullptr);
    // Both numbers are needed: an update that took the same entry again without releasing it would
    // keep the pointer and the count but raise the references.
    const int references = measuring->references, count = Cache()->Count();
    t->UpdateFonts();
    EXPECT_EQ(t->MeasuringFont(), measuring) << "unchanged keys keep their entries";
    EXPECT_EQ(t->DrawingFont(), drawing);
    EXPECT_EQ(measuring->references, references);
    EXPECT_EQ(Cache()->Count(), count);

    // Static, so that the captureless lambda below can return its address. The factory yields null
    // handles, and the entries are counted all the same.
    static VxFontCache other(
        VxFontFactory{[](int32_t, int32_t, uint8_t, double) -> void* { return nullptr; }, [](void*) {}});
    TextMeasurer().fontCache = [] { return &other; };
    t->UpdateFonts();
    // At zoom 1 and angle 0 the measuring and drawing fonts have the same key, so they share one
    // entry.
    EXPECT_EQ(other.Count(), 1) << "another cache gives the fonts";
    EXPECT_EQ(t->MeasuringFont(), t->DrawingFont());
    // Removing the cache has no effect on the text until UpdateFonts runs. That call must hand the
    // held entry back to the cache it came from, which is why the other cache ends at 0.
    TextMeasurer().fontCache = nullptr;
    t->UpdateFonts();
    EXPECT_EQ(t->MeasuringFont(), nullptr) << "without a cache a text holds none";
    EXPECT_EQ(t->DrawingFont(), nullptr);
    EXPECT_EQ(other.Count(), 0);
}

TEST_F(TextTest, FontSizeZeroAndUnknownFontNames) {
    auto* t = Insert(new VxText(&doc));
    t->SetFontSize(0);
    t->SetFontSize(300);
    EXPECT_EQ(Get(*t, &VxText::GetFontSize), 16);
    EXPECT_FALSE(doc.CanUndo()) << "sizes outside 1..255 record nothing";

    // The table of font names is shared by the whole program, so it is saved here and put back at
    // the end; otherwise later tests would see just these two faces.
    const std::vector<std::u16string> saved = FontNames();
    SetFontNames({u"Arial", u"SimSun"});
    t->SetFontName(u"No Such Face");
    EXPECT_EQ(t->FontName(), u"Times New Roman") << "a face the machine lacks is not set";
    // The lookup ignores case and stores the table's entry, not the caller's string.
    t->SetFontName(u"arial");
    EXPECT_EQ(t->FontName(), u"Arial") << "the table's spelling";
    SetFontNames(saved);
}

TEST_F(TextTest, PropertiesGoThroughTheHubAndUndoRestores) {
    struct Case {
        const char* name;
        std::function<void(VxText&)> set;
    };
    // Each value must differ from the default of a new text and show in the written XML, or the
    // before and after snapshots would be equal. A new property needs a row here that meets both
    // conditions.
    const Case cases[] = {
        {"AutoSize", [](VxText& t) { t.SetAutoSize(1); }},
        {"Border", [](VxText& t) { t.SetBorder(5); }},
        {"BorderInterval", [](VxText& t) { t.SetBorderInterval(4); }},
        {"FontColor", [](VxText& t) { t.SetFontColor(0xFF); }},
        {"FontName", [](VxText& t) { t.SetFontName(u"Arial"); }},
        {"FontSize", [](VxText& t) { t.SetFontSize(24); }},
        {"FontStyle", [](VxText& t) { t.SetFontStyle(kFontBold | kFontItalic); }},
        {"LineInterval", [](VxText& t) { t.SetLineInterval(3); }},
        {"WordInterval", [](VxText& t) { t.SetWordInterval(1); }},
        {"MaxLen", [](VxText& t) { t.SetMaxLen(10); }},
        {"Multiline", [](VxText& t) { t.SetMultiline(0); }},
        {"ReadOnly", [](VxText& t) { t.SetReadOnly(0); }},
        {"WordWrap", [](VxText& t) { t.SetWordWrap(0); }},
        {"Text", [](VxText& t) { t.SetText(u"a <b> & \"c\"\r\nline 2"); }},
        {"TextAlign", [](VxText& t) { t.SetTextAlign(9); }},
    };
    for (const Case& c : cases) {
        auto* t = Insert(new VxText(&doc));
        const std::string before = Snapshot(*t);
        c.set(*t);
        const std::string after = Snapshot(*t);
        EXPECT_NE(after, before) << c.name;
        ASSERT_TRUE(doc.CanUndo()) << c.name;
        // A single undo has to restore the whole snapshot, so a setter that recorded its change in
        // several steps would fail here.
        doc.Undo();
        EXPECT_EQ(Snapshot(*t), before) << c.name << " after undo";
        doc.Redo();
        EXPECT_EQ(Snapshot(*t), after) << c.name << " after redo";
    }
}

// Texts of the default face share one name: a change, an undo, a read or a copy of one
// text's face leaves the others' and a new text's face as they were.
TEST_F(TextTest, OneTextsFaceChangesAloneThoughFacesAreShared) {
    const std::vector<std::u16string> saved = FontNames();
    SetFontNames({u"Arial", u"Times New Roman"});
    auto* a = Insert(new VxText(&doc));
    auto* b = Insert(new VxText(&doc));
    auto* c = Insert(new VxText(&doc));
    a->SetFontName(u"arial");
    EXPECT_EQ(a->FontName(), u"Arial");
    EXPECT_EQ(b->FontName(), kVxDefaultFontName);
    // The reader gets the raw attribute value and decodes the entity itself. Unlike SetFontName it
    // doesn't check the table, so a face that isn't listed is kept.
    ASSERT_EQ(c->ReadXmlAttribute(u"fontname", u"Courier &amp; Co"), 0);
    EXPECT_EQ(c->FontName(), u"Courier & Co");
    EXPECT_EQ(b->FontName(), kVxDefaultFontName);
    EXPECT_EQ(a->FontName(), u"Arial");
    // The copy is taken before c changes its face again, so b would follow c to the default if the
    // two shared a name that could be altered in place.
    ASSERT_EQ(b->Assign(*c), 0);
    ASSERT_EQ(c->ReadXmlAttribute(u"fontname", u""), 0);
    EXPECT_EQ(c->FontName(), kVxDefaultFontName) << "an empty name reads as the default face";
    EXPECT_EQ(b->FontName(), u"Courier & Co") << "the copy keeps its face";
    // Reading and assigning record no undo step, so the step taken back is the SetFontName on a,
    // although it was the earliest of the changes.
    doc.Undo();
    EXPECT_EQ(a->FontName(), kVxDefaultFontName);
    EXPECT_EQ(b->FontName(), u"Courier & Co");
    doc.Redo();
    EXPECT_EQ(a->FontName(), u"Arial");
    VxText fresh(nullptr);
    EXPECT_EQ(fresh.FontName(), kVxDefaultFontName);
    SetFontNames(saved);
}

TEST_F(TextTest, RefusedValuesChangeNothing) {
    struct Case {
        const char* name;
        std::function<int(VxText&)> set;
        int rc;
    };
    // Only a text align outside 1..9 reports an error. The other refused values return 0 just as
    // an accepted one does, so a caller can't tell from the code that nothing was set.
    const Case cases[] = {
        {"text align 0", [](VxText& t) { return t.SetTextAlign(0); }, kErrTextAlignValue},
        {"text align 10", [](VxText& t) { return t.SetTextAlign(10); }, kErrTextAlignValue},
        {"font size 0", [](VxText& t) { return t.SetFontSize(0); }, 0},
        {"font size 300", [](VxText& t) { return t.SetFontSize(300); }, 0},
        {"empty font name", [](VxText& t) { return t.SetFontName(u""); }, 0},
        {"negative max length", [](VxText& t) { return t.SetMaxLen(-1); }, 0},
        {"same word wrap", [](VxText& t) { return t.SetWordWrap(1); }, 0},
    };
    for (const Case& c : cases) {
        auto* t = Insert(new VxText(&doc));
        const std::string before = Snapshot(*t);
        EXPECT_EQ(c.set(*t), c.rc) << c.name;
        EXPECT_EQ(Snapshot(*t), before) << c.name;
        // This relies on the fixture's Insert leaving nothing to undo, so a step found here could
        // only come from the setter.
        EXPECT_FALSE(doc.CanUndo()) << c.name;
    }
    auto* t = Insert(new VxText(&doc));
    // 31 is binary 11111; keeping the low four bits gives 15. An oversized border is therefore
    // masked by the setter, not refused, whereas the XML reader turns 16 into 0.
    t->SetBorder(31);
    EXPECT_EQ(Get(*t, &VxText::GetBorder), 15) << "only the four side bits are kept";
}

TEST_F(TextTest, EditableInRunModeOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool design, editable, disabled, locked;
        bool expected;
    };
    // A sheet lock wins in both modes. Being read-only matters in run mode but not in design mode,
    // and a disabled text is tested in run mode only.
    const Case cases[] = {
        {"run, read-only", false, false, false, false, false},
        {"run, editable", false, true, false, false, true},
        {"run, editable but disabled", false, true, true, false, false},
        {"run, editable but locked on the sheet", false, true, false, true, false},
        {"design, read-only", true, false, false, false, true},
        {"design, locked on the sheet", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        // The mode is fixed when the document is built, so each case makes its own document and
        // sends the insert change itself instead of using the fixture's.
        VxDocument d(c.design);
        VxSheet* s = d.AddSheet(u"main");
        d.SetActiveSheet(s);
        auto* t = new VxText(&d);
        VxChange insert(s, kChangeInsertUnit);
        insert.unitArg = t;
        d.NotifyChange(insert);
        t->SetReadOnly(!c.editable);
        t->put_Enabled(!c.disabled);
        t->put_Locked(c.locked);
        EXPECT_EQ(t->IsEditable(), c.expected) << c.name;
    }
    EXPECT_FALSE(VxText(nullptr).IsEditable()) << "no document";
}

TEST(TextFiles, XmlReadingRules) {
    struct Case {
        const char* name;
        const char16_t* attribute;
        const char16_t* value;
        std::function<int32_t(const VxText&)> read;
        int32_t expected;
    };
    auto size = [](const VxText& t) { return Get(t, &VxText::GetFontSize); };
    auto border = [](const VxText& t) { return Get(t, &VxText::GetBorder); };
    // Bad values don't all fall back alike: font size and text align return to their defaults, 16
    // and 5, while border, the intervals and the maximum length become 0, even where the default
    // is not 0. Font style is masked, 31 to 15. Numbers may be hexadecimal with a leading $, and
    // attribute names match in any case.
    const Case cases[] = {
        {"font size 0", u"fontsize", u"0", size, 16},
        {"font size 300", u"fontsize", u"300", size, 16},
        {"font size 9", u"FontSize", u"9", size, 9},
        {"border 5", u"border", u"5", border, 5},
        {"border hex", u"border", u"$A", border, 10},
        {"border 16", u"border", u"16", border, 0},
        {"border text", u"border", u"all", border, 0},
        {"border interval 16", u"borderinterval", u"16",
         [](const VxText& t) { return Get(t, &VxText::GetBorderInterval); }, 0},
        {"line interval 256", u"lineinterval", u"256", [](const VxText& t) { return Get(t, &VxText::GetLineInterval); },
         0},
        {"max length negative", u"maxlen", u"-3", [](const VxText& t) { return Get(t, &VxText::GetMaxLen); }, 0},
        {"font style bits", u"fontstyle", u"31", [](const VxText& t) { return Get(t, &VxText::GetFontStyle); }, 15},
        {"word wrap false", u"wordwrap", u"false",
         [](const VxText& t) { return int32_t(Get(t, &VxText::GetWordWrap)); }, 0},
        {"read only false", u"readonly", u"F", [](const VxText& t) { return int32_t(Get(t, &VxText::GetReadOnly)); },
         0},
        {"multiline other", u"multiline", u"yes",
         [](const VxText& t) { return int32_t(Get(t, &VxText::GetMultiline)); }, 1},
        {"auto size", u"autosize", u"True", [](const VxText& t) { return int32_t(Get(t, &VxText::GetAutoSize)); }, 1},
        {"font colour", u"fontcolor", u"$FF00", [](const VxText& t) { return Get(t, &VxText::GetFontColor); }, 0xFF00},
        {"text align 0 now", u"textalign", u"0", [](const VxText& t) { return Get(t, &VxText::GetTextAlign); }, 5},
    };
    for (const Case& c : cases) {
        VxText t(nullptr);
        // The result is 0 even for a value that can't be used: it says the attribute was
        // recognised, not that its value was taken.
        EXPECT_EQ(t.ReadXmlAttribute(c.attribute, c.value), 0) << c.name;
        EXPECT_EQ(c.read(t), c.expected) << c.name;
    }
}

TEST(TextFiles, OlderVersionsAndFontNames) {
    struct Case {
        const char* name;
        int32_t version;
        const char16_t* attribute;
        const char16_t* value;
        int32_t align;
        int32_t style;
    };
    // The document's version selects the rule. The same "24" is a code for alignment 4 in version
    // 700, but out of range in version 723, where it gives the default 5. The separate bold,
    // italic and underline flags of older files each set one bit of the font style.
    const Case cases[] = {
        {"old align code", 700, u"textalign", u"24", 4, 0},
        {"old align unknown", 700, u"textalign", u"5", 5, 0},
        {"current align 24", 723, u"textalign", u"24", 5, 0},
        {"old bold", 710, u"fontbold", u"true", 5, kFontBold},
        {"old italic", 710, u"fontitalic", u"T", 5, kFontItalic},
        {"old underline", 710, u"fontunderline", u"1", 5, kFontUnderline},
    };
    for (const Case& c : cases) {
        VxDocument doc(true);
        // The version must be set before the attribute is read, since the text looks it up through
        // its document.
        doc.SetVersion(c.version);
        VxText t(&doc);
        EXPECT_EQ(t.ReadXmlAttribute(c.attribute, c.value), 0) << c.name;
        EXPECT_EQ(Get(t, &VxText::GetTextAlign), c.align) << c.name;
        EXPECT_EQ(Get(t, &VxText::GetFontStyle), c.style) << c.name;
    }
    // No version is set, so a new document counts as current and the old flag is not recognised,
    // which the non-zero result reports.
    VxDocument current(true);
    VxText t(&current);
    EXPECT_NE(t.ReadXmlAttribute(u"fontbold", u"true"), 0) << "current files leave it to the unit's store";

    // A face this machine lacks is kept as written and written back unchanged.
    EXPECT_EQ(t.ReadXmlAttribute(u"fontname", u"微软雅黑 Light"), 0);
    VxXmlNode node;
    t.WriteXmlAttributes(node);
    VxText back(nullptr);
    ASSERT_EQ(back.LoadFromXml(node), 0);
    EXPECT_EQ(back.FontName(), u"微软雅黑 Light");
}

TEST(TextFiles, XmlAndBinaryRoundTrip) {
    // The source has no document, so the setters must also work with no hub to pass through. The
    // values are chosen away from the defaults, so that an attribute lost on the way would change
    // the snapshot.
    VxText source(nullptr);
    source.SetAutoSize(1);
    source.SetBorder(5);
    source.SetBorderInterval(7);
    source.SetFontColor(0x102030);
    source.SetFontName(u"Courier & Co");
    source.SetFontSize(30);
    source.SetFontStyle(kFontStrikeOut);
    source.SetLineInterval(2);
    source.SetWordInterval(3);
    source.SetMaxLen(40);
    source.SetMultiline(0);
    source.SetReadOnly(0);
    source.SetWordWrap(0);
    // The angle bracket, the quotes and the line break are characters that XML text can't always
    // carry as they are, so this value exercises both escaping and decoding.
    source.SetText(u"x < y\r\n'quoted'");
    source.SetTextAlign(7);
    source.SetPattern(1);
    const std::string expected = Snapshot(source);

    VxXmlNode node;
    source.WriteXmlAttributes(node);
    VxText fromXml(nullptr);
    ASSERT_EQ(fromXml.LoadFromXml(node), 0);
    EXPECT_EQ(fromXml.Type(), u"text");
    EXPECT_EQ(Snapshot(fromXml), expected);
    // Checked directly as well, because the snapshot only compares written forms and doesn't show
    // the decoded string.
    EXPECT_EQ(fromXml.Text(), u"x < y\r\n'quoted'");

    VxStringBuffer buffer;
    source.WriteBinary(buffer);
    VxBinaryCursor cursor(buffer.Text());
    VxText fromBinary(nullptr);
    ASSERT_EQ(fromBinary.ReadBinary(cursor), 0);
    EXPECT_EQ(Snapshot(fromBinary), expected);

    VxXmlNode defaults;
    VxText(nullptr).WriteXmlAttributes(defaults);
    // The exact string also fixes the order of the attributes. Everything else at its default is
    // left out of the file and comes back from the constructor, so changing a default would change
    // how files already saved are read.
    EXPECT_EQ(Snapshot(VxText(nullptr)), "border=15 fontname=Times New Roman fontsize=16 ")
        << "border, font name and size are always written";
}

}  // namespace
}  // namespace vx
