// Script text of units ("programe"): parsing into the member table, writing it back in
// both file forms, stored property values restored after loading, property paths, and
// documents whose scripts must not run.
#include <gtest/gtest.h>

#include <string>

#include "engine/control/vx_errors.h"
#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

using testing::BytesOfUnits;
using testing::Narrow;
using testing::RunOnUnit;
using testing::XmlOf;

// The two aliases name the codes the parsing table expects. An unknown scope word such as "global"
// has no code of its own and comes back as kErrCannotReadFile, so the second alias keeps the table
// from reading as if a file were involved.
constexpr int kFunctionSyntax = kErrFunctionSyntax;
constexpr int kUnknownScope = kErrCannotReadFile;

// Puts a body into the comment form of a script text. The closing marker follows the body
// directly, so callers end the body with their own CR LF to get the marker on a separate line.
std::u16string Wrapped(std::u16string_view body) { return u"<!--\r\n" + std::u16string(body) + u"-->\r\n"; }

// Answers a marker text when the member is missing or is not a function, so a comparison fails
// with a readable value instead of going through a null pointer or reading the wrong payload.
std::u16string BodyOf(const VxUnit& unit, std::u16string_view name) {
    VxScriptValue* m = unit.FindMember(name);
    if (m == nullptr || m->type != kVxFunction) return u"(none)";
    return std::u16string(VxStringView(m->payload.fn->body));
}

// Reads the document text and answers its unit "box" of the first sheet, or null.
VxUnit* LoadBox(VxDocument& doc, const std::string& xml) {
    // A read error and a document without sheets both give null. A test that cares about the
    // return code calls VxReadDocumentBytes itself.
    if (VxReadDocumentBytes(doc, xml) != 0 || doc.GetSheetCount() == 0) return nullptr;
    return doc.GetSheet(0)->UnitByName(u"box");
}

// Each test gets a new fixture: a document opened for editing with one active sheet and one rect
// named "box". sheet and box are plain pointers to what doc and VxCreateUnit handed out; nothing
// here deletes them, and they are of use only while doc lives.
class UnitScriptTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the script functions are registered before
    // a document is loaded or a script runs.
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        // The last two numbers are width and height, not a corner: PropertyPathsReadAndSet moves
        // Left to 30 and then expects Left + Width to be 80.
        box = VxCreateUnit(doc, sheet, u"rect", 10, 10, 50, 50);
        box->StoreName(u"box");
    }
    // The document read back from its XML text (and, when asked, again through binary).
    std::u16string ReloadedXml(bool throughBinary) {
        VxDocument copy(true);
        // One form is read, not both in turn: with throughBinary the bytes come from the binary
        // text alone. VxReadDocumentBytes is not told which form it gets.
        std::string bytes = throughBinary ? BytesOfUnits(VxDocumentBinaryText(doc)) : BytesOfUnits(XmlOf(doc));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a string.
        EXPECT_EQ(VxReadDocumentBytes(copy, bytes), 0);
        return XmlOf(copy);
    }

    VxDocument doc{true};
    VxSheet* sheet = nullptr;
    VxUnit* box = nullptr;
};

TEST_F(UnitScriptTest, ScriptTextParsesAndWritesBack) {
    struct Case {
        const char* name;
        std::u16string text;
        int rc;
        std::u16string program;  // GetProgram(false) afterwards
    };
    // The expected programs are exact, down to blanks: the writer drops the space after a
    // parameter comma, writes END FUNCTION in lower case, and turns the flag F into "false"
    // followed by a blank. Names match without regard to case, so F replaces f and the later
    // spelling is written. In the rows that fail, the member at fault is not added, which leaves
    // an empty program unless a good member came before it.
    const Case cases[] = {
        {"public function keeps its scope word", Wrapped(u"public function OnClick(x, y)\r\n  Tag = x\r\nend function\r\n"), 0,
         u"public function OnClick(x,y)\r\n  Tag = x\r\nend function\r\n"},
        {"published, no parameters, empty body", Wrapped(u"published function Go()\r\nEND FUNCTION\r\n"), 0,
         u"published function Go()\r\nend function\r\n"},
        {"second declaration wins",
         Wrapped(u"private function f()\r\nfirst\r\nend function\r\nprivate function F()\r\nsecond\r\nend function\r\n"), 0,
         u"private function F()\r\nsecond\r\nend function\r\n"},
        {"unwrapped text is decoded", u"public function f()\r\nif a &lt; b then x = &quot;&amp;&quot;\r\n   end function", 0,
         u"public function f()\r\nif a < b then x = \"&\"\r\nend function\r\n"},
        {"property line", Wrapped(u"property Value read GetValue write SetValue name Wert editor spin visible F\r\n"), 0,
         u"property Value read GetValue write SetValue name Wert editor spin visible false \r\n"},
        {"unwrapped property line is decoded too", u"property Value name A&amp;B", 0, u"property Value name A&B\r\n"},
        {"an escaped wrapper", u"&lt;!--\r\npublic function f()\r\nx = '&amp;'\r\nend function\r\n--&gt;", 0,
         u"public function f()\r\nx = '&'\r\nend function\r\n"},
        {"not a function", Wrapped(u"public sub f()\r\nend function\r\n"), kFunctionSyntax, u""},
        {"no parentheses", Wrapped(u"public function f\r\nend function\r\n"), kFunctionSyntax, u""},
        {"no end", Wrapped(u"public function f()\r\nx = 1\r\n"), kFunctionSyntax, u""},
        {"unknown scope", Wrapped(u"global function f()\r\nend function\r\n"), kUnknownScope, u""},
        {"property without value", u"property p read", kErrPropertySyntax, u""},
        {"members before a fault stay", Wrapped(u"public function a()\r\nend function\r\nglobal function b()\r\nend function\r\n"),
         kUnknownScope, u"public function a()\r\nend function\r\n"},
    };
    // Each text is read twice: what the second unit gets from the text read before is what
    // the first got from reading it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int pass = 0; pass < 2; ++pass) {
            // A new unit in each pass means that nothing left over from pass 0 can make pass 1
            // succeed.
            VxUnit unit(&doc);
            EXPECT_EQ(unit.SetProgram(c.text), c.rc) << "pass " << pass;
            EXPECT_EQ(unit.GetProgram(false), c.program) << "pass " << pass;
        }
    }
    // The text given here is well formed, so the refusal can come from the busy flag alone.
    VxUnit busy(&doc);
    busy.SetBusy(true);
    EXPECT_EQ(busy.SetProgram(Wrapped(u"public function f()\r\nend function\r\n")), kErrUnitBusy);
    busy.SetBusy(false);

    VxUnit bare(&doc);
    EXPECT_EQ(bare.GetProgram(true), u"") << "no member table, no text";
    // The node is made by hand and starts without children, so the count shows just what
    // WriteXmlChildren adds.
    VxXmlNode node(u"rect");
    bare.WriteXmlChildren(node);
    EXPECT_EQ(node.ChildCount(), 0) << "no programe node";
}

// Units that carry one script text each own their members: a function knows its own unit,
// runs for it, and a text changed in one unit (by a single character, or read with and
// without decoding) is read anew there and leaves the others as they were.
TEST_F(UnitScriptTest, UnitsSharingAScriptTextOwnTheirMembers) {
    // GetLevel answers Tag, so reading Level tells which unit's Tag a script sees. The text holds
    // no markup characters besides its wrapper and can go into the XML below as it is.
    const std::u16string text = Wrapped(u"property Level read GetLevel\r\npublic function GetLevel()\r\nRETURN Tag\r\nend function\r\n"
                                        u"public function OnClick(x, y)\r\n  Tag = Tag + x\r\nend function\r\n");
    std::string xml = "<?xml version=\"1.0\"?>\r\n<vx><sheet name=\"main\">";
    for (const char* name : {"a", "b", "c"})
        xml += "<rect name=\"" + std::string(name) + "\"><programe>" + Narrow(text) + "</programe></rect>";
    xml += "</sheet></vx>";
    VxDocument loaded(true);
    ASSERT_EQ(VxReadDocumentBytes(loaded, xml), 0);
    VxUnit* a = loaded.GetSheet(0)->UnitByName(u"a");
    VxUnit* b = loaded.GetSheet(0)->UnitByName(u"b");
    VxUnit* c = loaded.GetSheet(0)->UnitByName(u"c");
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    for (VxUnit* unit : {a, b, c}) {
        VxScriptValue* fn = unit->FindMember(u"OnClick");
        ASSERT_NE(fn, nullptr);
        // owner can name a single unit, so function objects shared between units would make this
        // fail for all but one of them.
        EXPECT_EQ(fn->payload.fn->owner, unit);
        EXPECT_EQ(unit->GetProgram(true), a->GetProgram(true));
    }
    // Equal script text must not lead to shared objects: the function and the property of a and b
    // have to be different allocations, or a change made through one unit would reach the other.
    EXPECT_NE(a->FindMember(u"OnClick")->payload.fn, b->FindMember(u"OnClick")->payload.fn);
    EXPECT_NE(a->FindMember(u"Level")->payload.prop, b->FindMember(u"Level")->payload.prop);

    // Starts at -1, a value none of the scripts produce, so a run that leaves it untouched cannot
    // pass.
    int32_t tag = -1;
    EXPECT_EQ(RunOnUnit(loaded, b, u"OnClick(5, 0)", tag), 0);
    EXPECT_EQ(tag, 5);
    // Level calls a's own GetLevel. a's Tag is still 0, which gives 0 + 1 = 1; had the call gone
    // to b, whose Tag is 5 by now, the result would be 6.
    EXPECT_EQ(RunOnUnit(loaded, a, u"Tag = Level + 1", tag), 0);
    EXPECT_EQ(tag, 1) << "a's own Tag, read through its own property";

    std::u16string changed = text;
    // The search text matches at the right-hand Tag of "Tag = Tag + x", because the left one is
    // followed by "=". Replacing its T gives "Nag + x": the same length, one character different.
    changed[changed.find(u"Tag + x")] = u'N';
    ASSERT_EQ(b->SetProgram(changed), 0);
    EXPECT_EQ(BodyOf(*b, u"OnClick"), u"  Tag = Nag + x");
    EXPECT_EQ(BodyOf(*a, u"OnClick"), u"  Tag = Tag + x");
    // Read after b took the changed text, so c must still get the original body and not the one
    // read last.
    ASSERT_EQ(c->SetProgram(text), 0);
    EXPECT_EQ(BodyOf(*c, u"OnClick"), u"  Tag = Tag + x");

    // The same characters, unwrapped: read decoded they are the text itself; read as they
    // are, "&lt;" stays in the body.
    const std::u16string escaped = u"public function f()\r\nx = a &lt; b\r\nend function\r\n";
    // The second argument says whether entities are decoded. The raw read for b sits between two
    // decoded reads of the same characters, so a result reused without regard to that flag would
    // show up in b or in c.
    ASSERT_EQ(a->SetProgram(escaped, true), 0);
    ASSERT_EQ(b->SetProgram(escaped, false), 0);
    ASSERT_EQ(c->SetProgram(escaped, true), 0);
    EXPECT_EQ(BodyOf(*a, u"f"), u"x = a < b");
    EXPECT_EQ(BodyOf(*b, u"f"), u"x = a &lt; b");
    EXPECT_EQ(BodyOf(*c, u"f"), u"x = a < b");
}

// Bodies that would end or break an XML comment survive both forms, in files too.
TEST_F(UnitScriptTest, AwkwardBodiesSurviveSaveAndLoad) {
    // The entries hold a comment end, a CDATA end and start, double hyphens, entities that are
    // meant literally together with characters outside ASCII, bare line feeds mixed with CR LF and
    // empty lines at the end, and the closing tags of the elements around the script. All of them
    // must come back character for character.
    const std::u16string bodies[] = {
        u"s = '-->'",
        u"s = ']]>' + \"<![CDATA[\"",
        u"x = x -- 1\r\n' a -- comment",
        u"s = '&amp; &lt; <b>' ' 中文",
        u"a = 1\n  b = 2\r\n\r\n",
        u"s = '</programe></rect><rect name=\"x\">'",
    };
    for (const std::u16string& body : bodies) {
        SCOPED_TRACE(Narrow(body));
        // Read without decoding, since the fourth body contains entities as plain text: decoded,
        // its "&amp;" would become "&" before anything was saved. The display name carries quotes
        // and angle brackets for the same reason as the bodies.
        ASSERT_EQ(box->SetProgram(u"property Level read f name <A&\"B\"> visible false\r\npublic function f(a,b)\r\n" + body +
                                      u"\r\nend function\r\n",
                                  false),
                  0);
        // A sheet holds a script like any unit. This text is in the comment form, and the first
        // body contains the closing marker itself, so the wrapper must not be taken to end at the
        // first marker found.
        ASSERT_EQ(sheet->SetProgram(Wrapped(u"private function Setup()\r\n" + body + u"\r\nend function\r\n"), false), 0);
        // Checks the parse before anything is saved, so a later mismatch points to writing or
        // reading back.
        ASSERT_EQ(BodyOf(*box, u"f"), body);
        const std::u16string xml = XmlOf(doc);
        EXPECT_EQ(ReloadedXml(false), xml);
        EXPECT_EQ(ReloadedXml(true), xml);

        // Equal XML would not reveal a body that was already damaged in the first write and then
        // stayed the same. The loaded members are therefore compared with the body itself, for the
        // unit and for the sheet.
        VxDocument copy(true);
        ASSERT_EQ(VxReadDocumentBytes(copy, BytesOfUnits(xml)), 0);
        VxUnit* again = copy.GetSheet(0)->UnitByName(u"box");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(BodyOf(*again, u"f"), body);
        EXPECT_EQ(again->GetProgram(false), box->GetProgram(false));
        EXPECT_EQ(BodyOf(*copy.GetSheet(0), u"Setup"), body);
    }
    // The comment wrapper is used whenever the text allows it.
    ASSERT_EQ(box->SetProgram(Wrapped(u"public function f()\r\nx = a < b\r\nend function\r\n")), 0);
    // Inside the comment the "<" of the body stands unescaped, which is what the search text looks
    // for.
    EXPECT_NE(XmlOf(doc).find(u"<!--\r\npublic function f()\r\nx = a < b\r\n"), std::u16string::npos);
}

TEST_F(UnitScriptTest, ScriptsSurviveFilesInBothForms) {
    // This body holds a comment end, a bare ampersand and a CDATA end at once, so neither wrapping
    // can carry it unchanged.
    ASSERT_EQ(box->SetProgram(Wrapped(u"public function f()\r\ns = '--> & ]]>'\r\nend function\r\n")), 0);
    const std::u16string xml = XmlOf(doc);
    const std::string dir = ::testing::TempDir();
    // The two saves differ in the path alone; nothing else in the call asks for the text or the
    // binary form.
    for (const char* name : {"scripts.tbl", "scripts.bin"}) {
        SCOPED_TRACE(name);
        std::u16string path;
        // Widens one byte to one UTF-16 unit, which holds for ASCII paths.
        for (char c : dir + name) path += static_cast<char16_t>(c);
        ASSERT_TRUE(VxSaveDocumentFile(doc, path));
        VxDocument loaded(true);
        ASSERT_EQ(VxLoadDocumentFile(loaded, path, false), 0);
        EXPECT_EQ(XmlOf(loaded), xml);
    }
}

TEST_F(UnitScriptTest, StoredValuesBecomeVariablesAndAreWrittenBack) {
    // The rect has no script, so caption and motor have no declared property to go to and have to
    // become variables of the unit.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\"><sheet name=\"main\">"
        "<rect name=\"box\" bounds=\"0,0,10,10\" caption=\"Start &amp; stop\" motor=\"M1\"/></sheet></vx>";
    VxDocument loaded(true);
    VxUnit* unit = LoadBox(loaded, xml);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->PropertyStore(), nullptr) << "applied values leave the store";
    VxScriptValue* caption = unit->FindMember(u"caption");
    ASSERT_NE(caption, nullptr);
    // The entity is decoded in memory and has to be escaped again on writing, which the search for
    // the caption below checks.
    EXPECT_EQ(caption->Text(), u"Start & stop");
    const std::u16string text = XmlOf(loaded);
    EXPECT_NE(text.find(u"caption=\"Start &amp; stop\""), std::u16string::npos);
    EXPECT_NE(text.find(u"motor=\"M1\""), std::u16string::npos);

    VxDocument fromBinary(true);
    // Taking the loaded document through the binary form must give the same XML, so the variables
    // are carried there as well.
    ASSERT_EQ(VxReadDocumentBytes(fromBinary, BytesOfUnits(VxDocumentBinaryText(loaded))), 0);
    EXPECT_EQ(XmlOf(fromBinary), text);
}

// A property of the unit's script with a scripted setter gets the stored value through
// that setter: converted to the getter's type in current files, evaluated as an
// expression in files of version 721 and older.
TEST_F(UnitScriptTest, StoredValueCallsThePropertySetter) {
    struct Case {
        const char* name;
        const char* version;
        const char* value;
        int32_t tag;
    };
    // The setter doubles its argument, so 24 proves that it ran: 12 * 2 in the first row, (5 + 7)
    // * 2 in the second. A value stored past the setter would leave 12 or less. In the third row
    // the load still succeeds and Tag ends at 0.
    const Case cases[] = {
        {"current file: text converted to the getter's type", "723", "12", 24},
        {"old file: the text is an expression", "700", "5 + 7", 24},
        {"old file: text that does not evaluate is kept as text", "700", "not valid (", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Value attribute stands on the start tag, ahead of the script that declares the
        // property, so the value has to wait until the script has been parsed.
        std::string xml = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"") + c.version +
                          "\"><sheet name=\"main\"><rect name=\"box\" Value=\"" + c.value +
                          "\"><programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
                          "public function GetValue()\r\nRETURN Tag\r\nend function\r\n"
                          "public function SetValue(v)\r\nTag = v * 2\r\nend function\r\n-->\r\n</programe></rect>"
                          "</sheet></vx>";
        VxDocument loaded(true);
        ASSERT_EQ(VxReadDocumentBytes(loaded, xml), 0);
        VxUnit* unit = loaded.GetSheet(0)->UnitByName(u"box");
        ASSERT_NE(unit, nullptr);
        // The last row expects 0, so the start value must be something else to show that get_Tag
        // wrote to it.
        int32_t tag = -1;
        unit->get_Tag(tag);
        EXPECT_EQ(tag, c.tag);
        VxScriptValue* property = unit->FindMember(u"Value");
        ASSERT_NE(property, nullptr);
        ASSERT_EQ(property->type, kVxProperty) << "the declaration stays a property";
        // setter is a pointer to the function member in the unit's table, not a name looked up at
        // each call, so it must equal what FindMember answers.
        EXPECT_EQ(property->payload.prop->setter, unit->FindMember(u"SetValue")) << "resolved on loading";
    }
}

// A setter that never ends cannot keep a document from loading: the scripts of a load
// share one bound.
TEST_F(UnitScriptTest, EndlessSetterDoesNotHangTheLoad) {
    // The unit named "other" comes after the endless one in the sheet, so finding it complete
    // shows that the load went on past the setter that was cut short.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"main\">"
        "<rect name=\"box\" Value=\"1\"><programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
        "public function GetValue()\r\nRETURN 0\r\nend function\r\n"
        "public function SetValue(v)\r\nWHILE true\r\nWEND\r\nend function\r\n-->\r\n</programe></rect>"
        "<rect name=\"other\" caption=\"kept\"/></sheet></vx>";
    VxDocument loaded(true);
    {
        // A tighter bound than the load's own keeps the test short; an inner guard never
        // loosens an outer one.
        VxScriptBudget tight(200'000);
        // LoadBox answers null on a read error, so this also shows that a setter stopped by the
        // bound does not make the load fail.
        ASSERT_NE(LoadBox(loaded, xml), nullptr);
    }
    VxUnit* other = loaded.GetSheet(0)->UnitByName(u"other");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->FindMember(u"caption"), nullptr) << "units after the endless one still load";
    int32_t tag = 0;
    EXPECT_EQ(RunOnUnit(loaded, other, u"Tag = 5", tag), 0) << "after the load scripts run freely";
    EXPECT_EQ(tag, 5);
}

TEST_F(UnitScriptTest, PropertyPathsReadAndSet) {
    // The value is made void and then given its type and payload by hand. The two belong together,
    // because the type tells which payload member is valid.
    VxScriptValue left(nullptr, nullptr, kVxVoid);
    left.type = kVxDouble;
    left.payload.d = 30;
    box->SetPropertyValue(u"Left", left);
    EXPECT_DOUBLE_EQ(box->Left(), 30) << "a class property goes through its setter";
    EXPECT_TRUE(doc.IsModified());

    VxScriptValue text(nullptr, VxAllocString(std::u16string_view(u"pump 1")), kVxString, true);
    box->SetPropertyValue(u"pumpName", text);
    VxScriptValue* label = box->FindMember(u"pumpName");
    ASSERT_NE(label, nullptr) << "an unknown name becomes a stored variable";
    EXPECT_EQ(label->Text(), u"pump 1");
    VxScriptValue number(nullptr, nullptr, kVxInt);
    number.payload.i = 7;
    // label is still the pointer found before this call, and its text is read again afterwards.
    // Setting a stored variable must therefore change the member in place and not replace it.
    box->SetPropertyValue(u"pumpName", number);
    EXPECT_EQ(label->Text(), u"7") << "a stored variable keeps the value as text";

    struct Case {
        const char16_t* path;
        bool found;
        std::u16string text;
    };
    // A path may be a whole expression: Left is 30 by now and Width 50, hence 80. Unknown names
    // and an empty path answer null and not an empty value.
    const Case cases[] = {
        {u"Left", true, u"30"},
        {u"pumpName", true, u"7"},
        {u"Left + Width", true, u"80"},
        {u"nothing.here", false, u""},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        VxScriptValue* v = box->GetPropertyValue(c.path);
        EXPECT_EQ(v != nullptr, c.found);
        if (v) {
            EXPECT_EQ(v->Text(), c.text);
        }
        // The caller owns the answered value and frees it here. The call is also made for the rows
        // that found nothing, so Delete must accept null.
        VxScriptValue::Delete(v);
    }
}

// Reading a unit again (its text or another unit's) replaces its script and its labels;
// the old labels are freed, not left behind.
TEST_F(UnitScriptTest, ReloadReplacesScriptAndLabels) {
    // The cast is unchecked and relies on the factory making a VxFilledUnit for "rect"; labels are
    // reached through that type.
    auto* source = static_cast<VxFilledUnit*>(box);
    source->SetLabel();
    ASSERT_EQ(source->SetProgram(Wrapped(u"public function f()\r\nend function\r\n")), 0);
    auto* other = static_cast<VxFilledUnit*>(VxCreateUnit(doc, sheet, u"rect", 0, 0, 5, 5));
    other->SetLabel();
    ASSERT_EQ(other->SetProgram(Wrapped(u"public function g()\r\nend function\r\n")), 0);

    // other has a label and the function g of its own by now. One label afterwards, not two, and
    // no g show that Assign replaces and does not add.
    ASSERT_EQ(other->Assign(*source), 0);
    EXPECT_EQ(other->LabelCount(), 1);
    EXPECT_NE(other->FindMember(u"f"), nullptr);
    EXPECT_EQ(other->FindMember(u"g"), nullptr);

    std::u16string text;
    ASSERT_EQ(source->SaveToBuffer(text), 0);
    EXPECT_NE(text.find(u"<rect name=\"box\""), std::u16string::npos);
    EXPECT_NE(text.find(u"public function f()"), std::u16string::npos) << "the unit's text carries its script";
    // Created with another position and size and no name, so equal text at the end means that all
    // of it came from the buffer.
    auto* copy = static_cast<VxFilledUnit*>(VxCreateUnit(doc, sheet, u"rect", 0, 0, 5, 5));
    ASSERT_EQ(copy->LoadFromBuffer(text), 0);
    std::u16string again;
    copy->SaveToBuffer(again);
    EXPECT_EQ(again, text);

    // The wrapper is opened here but not closed, with nothing after it. That reads without an
    // error as an empty script, and since the text names no label, the old label goes as well.
    ASSERT_EQ(source->LoadFromBuffer(u"<rect name=\"box\"><programe>&lt;!--\r\n</programe></rect>"), 0);
    EXPECT_EQ(source->LabelCount(), 0);
    EXPECT_EQ(source->FindMember(u"f"), nullptr);
    EXPECT_EQ(source->GetProgram(false), u"");
}

// Stored values that cannot be applied on loading are written back as they came: a
// property whose getter cannot run (a fetched document runs no script) and a sheet's own
// property while the sheet is edited.
TEST_F(UnitScriptTest, UnappliedValuesAreWrittenBack) {
    // The same declaration serves the box and the sheet, so both have a property Value with a
    // scripted setter and a stored value to apply.
    const char* declare =
        "<programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
        "public function GetValue()\r\nRETURN Tag\r\nend function\r\n"
        "public function SetValue(v)\r\nTag = v\r\nend function\r\n-->\r\n</programe>";
    const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"main\" Value=\"7\">") +
                            "<rect name=\"box\" Value=\"12\">" + declare + "</rect>" + declare + "</sheet></vx>";
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "fetched" : "local");
        VxDocument loaded(true);
        // Has to be set before the read, because setters are called while the document loads.
        loaded.SetScriptsBlocked(blocked);
        VxUnit* unit = LoadBox(loaded, xml);
        ASSERT_NE(unit, nullptr);
        int32_t tag = -1;
        unit->get_Tag(tag);
        // Blocked, the setter does not run and Tag stays 0. Local, it stores 12, and the getter
        // gives that 12 back on writing, so both cases end in the same attribute.
        EXPECT_EQ(tag, blocked ? 0 : 12);
        const std::u16string text = XmlOf(loaded);
        EXPECT_NE(text.find(u"<sheet name=\"main\" Value=\"7\""), std::u16string::npos) << Narrow(text);
        const size_t rect = text.find(u"<rect name=\"box\"");
        ASSERT_NE(rect, std::u16string::npos);
        // The search is cut to the start tag of the rect, from its name to the next ">", so a
        // match elsewhere in the text does not count.
        EXPECT_NE(text.substr(rect, text.find(u'>', rect) - rect).find(u" Value=\"12\""), std::u16string::npos)
            << Narrow(text);
        VxDocument fromBinary(true);
        fromBinary.SetScriptsBlocked(blocked);
        ASSERT_EQ(VxReadDocumentBytes(fromBinary, BytesOfUnits(VxDocumentBinaryText(loaded))), 0);
        EXPECT_EQ(XmlOf(fromBinary), text);
    }
}

// A plain function with a global counter, because the script table takes a bare function address
// and has no place for state.
int g_setterCalls = 0;
int32_t CountCall() { return ++g_setterCalls; }

// A load reads the bytes twice (a trial read, then the real one); the scripts run once.
TEST_F(UnitScriptTest, ScriptsOfALoadRunOnce) {
    VxAddScriptFunction(u"CountCall", nullptr, u'1', reinterpret_cast<void*>(&CountCall));
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"main\">"
        "<rect name=\"box\" Value=\"1\"><programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
        "public function GetValue()\r\nRETURN 0\r\nend function\r\n"
        "public function SetValue(v)\r\nCountCall()\r\nend function\r\n-->\r\n</programe></rect></sheet></vx>";
    g_setterCalls = 0;
    VxDocument loaded(true);
    // A count of 2 would mean that the setter had also run in the trial read, which must leave no
    // side effects.
    ASSERT_EQ(VxLoadDocumentBuffer(loaded, xml), 0);
    EXPECT_EQ(g_setterCalls, 1);
    // The table of script globals is shared by the whole process, so the name is taken out again
    // before other tests run.
    VxScriptGlobals().Remove(u"CountCall");
}

int g_events = 0;
// Returns the running count, so the first event that gets through answers 1 and one that is held
// back leaves the 0 of RunUnitEvent.
int CountEvent(VxUnit*, std::u16string_view) { return ++g_events; }

// A document fetched from the network keeps its scripts but runs none of them.
TEST_F(UnitScriptTest, BlockedDocumentRunsNoScript) {
    // Version 700 is chosen because a value in so old a file counts as an expression: if it were
    // evaluated, Value would read 12 and not "5 + 7".
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"700\"><sheet name=\"main\">"
        "<rect name=\"box\" Value=\"5 + 7\"><programe><!--\r\n"
        "public function f()\r\nTag = 99\r\nend function\r\n-->\r\n</programe></rect></sheet></vx>";
    VxDocument fetched(true);
    fetched.SetScriptsBlocked(true);
    VxUnit* unit = LoadBox(fetched, xml);
    ASSERT_NE(unit, nullptr);
    VxScriptValue* value = unit->FindMember(u"Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Text(), u"5 + 7") << "the old-form value is not evaluated";

    int32_t tag = 0;
    // A blocked call looks to the caller like a missing function, although f is in the member
    // table, as the next check of its body shows.
    EXPECT_EQ(RunOnUnit(fetched, unit, u"f()", tag), kErrSubNotFound);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(BodyOf(*unit, u"f"), u"Tag = 99") << "the script is kept for saving";

    // The hook is global to the process, so the old one is kept and put back after the event
    // checks.
    auto saved = ScriptHooks().runEvent;
    ScriptHooks().runEvent = &CountEvent;
    g_events = 0;
    EXPECT_EQ(RunUnitEvent(unit, u"onclick"), 0);
    EXPECT_EQ(g_events, 0);
    EXPECT_EQ(RunUnitEvent(box, u"onclick"), 1) << "a document of this machine runs its events";
    ScriptHooks().runEvent = saved;

    // The control case: the same text in a document that is not blocked runs f and sets Tag to 99,
    // so the refusal above came from the flag and not from the script.
    VxDocument local(true);
    VxUnit* same = LoadBox(local, xml);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(RunOnUnit(local, same, u"f()", tag), 0);
    EXPECT_EQ(tag, 99);
}

}  // namespace
}  // namespace vx
