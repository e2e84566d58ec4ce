// Members of units read and set through scripts: each setter's change reaches the
// document's change hub, refused values change nothing, accessors stay private.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

// Each test starts from a new document whose one shape is known to scripts as the global SHAPE0.
// Tests run script text through Run, then compare the error code, the text of the result and the
// undo stack. That stack is how a test tells a change that went through the document's change hub
// from a value that was refused. The raw pointers to sheet and shape hold only until the next
// Reset, which replaces the document.
class UnitMembersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override { Reset(); }
    // A fresh document holding one shape SHAPE0 at 10,20 - 110,70.
    void Reset() {
        // The table of globals outlives the document, so the entry for the old shape has to go
        // before that shape does. Tests also call Reset halfway through, when the entry still
        // exists.
        VxScriptGlobals().Remove(u"SHAPE0");
        // Depth and Recorded work with positions in the undo stack. The largest buffer keeps older
        // records from being dropped, which would shift those positions. It is set before the
        // document is made.
        SystemParams().undoBufferSize = VxSystemParams::kMaxUndoBufferSize;
        // The new document is built first, and only then does the assignment destroy the previous
        // one. Pointers from an earlier Reset are dangling from here until they are set again
        // below.
        docHolder_ = std::make_unique<VxDocument>(true);
        VxDocument& doc_ = *docHolder_;
        sheet_ = doc_.AddSheet(u"main");
        doc_.SetActiveSheet(sheet_);
        shape_ = new VxShape(&doc_);
        shape_->SetRect(10, 20, 110, 70);
        // The shape enters the sheet through the change hub, as any edit would. Tests therefore
        // sample Depth after Reset, so whatever this step records is not counted as theirs.
        VxChange insert(sheet_, kChangeInsertUnit);
        insert.unitArg = shape_;
        doc_.NotifyChange(insert);
        shape_->SetName(u"SHAPE0");
        // The value does not own the shape (false) and is read-only (true), so removing the global
        // leaves the shape alone. The type code is built from the unit's own script class, which
        // picks the members a script can reach.
        VxScriptGlobals().Add(new VxScriptValue(u"SHAPE0", shape_, kVxObjectBase + shape_->ScriptClassId(), false, true));
    }
    void TearDown() override { VxScriptGlobals().Remove(u"SHAPE0"); }

    // Runs one script and returns its error code, 0 for success. The table of locals is new for
    // each call, so only globals and the document carry over from one Run to the next. With self
    // set, the script runs as that unit's own and reaches its members by bare name.
    int Run(const char16_t* source, std::u16string* text = nullptr, VxUnit* self = nullptr) {
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(docHolder_.get(), u"test", self, nullptr);
        int error = engine.Run(source, self, &locals, &result);
        if (text) *text = result.Text();
        return error;
    }
    const VxUndoStack& Stack() { return docHolder_->UndoBuffer()->UndoStack(); }
    int Depth() { return Stack().Count(); }
    // Whether a record of that code was pushed at or after index from.
    bool Recorded(int from, int code) {
        // Looks at the whole range rather than just the top, since one script can push several
        // records and a test may run many scripts before it asks.
        for (int i = from; i < Depth(); ++i)
            if (Stack().At(i)->code == code) return true;
        return false;
    }

    std::unique_ptr<VxDocument> docHolder_;
    VxSheet* sheet_ = nullptr;
    VxShape* shape_ = nullptr;
};

TEST_F(UnitMembersTest, ReadsInAnyLetterCase) {
    struct Case {
        const char* label;
        const char16_t* source;
        const char16_t* text;
    };
    // The edges are weighted so that a swapped one shows: 10 + 20 * 1000 + 110 * 1000000 =
    // 110020010. In the same way width 100 and height 50 give 100 + 50 / 1000 = 100.05. ClassId
    // reads 3 while VarType reads 2006, so the two use different numberings.
    const Case cases[] = {
        {"edges", u"RETURN SHAPE0.Left + shape0.TOP * 1000 + Shape0.right * 1000000", u"110020010"},
        {"sizes", u"RETURN shape0.width + SHAPE0.Height / 1000", u"100.05"},
        {"name and class", u"RETURN SHAPE0.name + ':' + CStr(SHAPE0.ClassId)", u"SHAPE0:3"},
        {"visible by default", u"RETURN SHAPE0.visible AND SHAPE0.Enabled", u"true"},
        {"value text is the name", u"RETURN CStr(SHAPE0)", u"SHAPE0"},
        {"VarType of a shape", u"RETURN VarType(SHAPE0)", u"2006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::u16string text;
        EXPECT_EQ(Run(c.source, &text), 0);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(UnitMembersTest, SettersPassTheHubAndRefusalsChangeNothing) {
    struct Case {
        const char* label;
        const char16_t* source;
        int error;
        int code;        // change code on top of the undo stack afterwards; 0: no new record
        const char16_t* check;
        const char16_t* expected;
    };
    // Refusals come in two kinds. A number out of range ends without an error and is visible only
    // through the unchanged value and the missing undo record, while a bad name, a read-only
    // member or a private accessor stops with an error code. The long name has 34 characters, all
    // letters and digits, so only its length can be the reason.
    const Case cases[] = {
        {"left moves", u"SHAPE0.left = 15", 0, 2, u"RETURN SHAPE0.Left", u"15"},
        {"width resizes", u"SHAPE0.Width = 50", 0, 5, u"RETURN SHAPE0.Width", u"50"},
        {"negative width refused", u"SHAPE0.Width = -5", 0, 0, u"RETURN SHAPE0.Width", u"100"},
        {"move by", u"SHAPE0.MoveBy(1, 2)", 0, 7, u"RETURN SHAPE0.Top", u"22"},
        {"hide", u"SHAPE0.Visible = false", 0, 49, u"RETURN SHAPE0.Visible", u"false"},
        {"alpha", u"SHAPE0.Alpha = 40", 0, 11, u"RETURN SHAPE0.Alpha", u"40"},
        {"alpha out of range kept silently", u"SHAPE0.Alpha = 150", 0, 0, u"RETURN SHAPE0.Alpha", u"100"},
        {"shadow alpha out of range", u"SHAPE0.ShadowAlpha = -1", 0, 0, u"RETURN SHAPE0.ShadowAlpha >= 0", u"true"},
        {"select mode out of range", u"SHAPE0.SelectMode = 2", 0, 0, u"RETURN SHAPE0.SelectMode", u"0"},
        {"bad name", u"SHAPE0.Name = '1abc'", kErrUnitName, 0, u"RETURN SHAPE0.Name", u"SHAPE0"},
        {"name too long", u"SHAPE0.Name = 'a234567890123456789012345678901234'", kErrUnitName, 0, u"RETURN SHAPE0.Name", u"SHAPE0"},
        {"read-only right", u"SHAPE0.Right = 5", kErrNoSetter, 0, u"RETURN SHAPE0.Right", u"110"},
        {"accessor private from outside", u"RETURN SHAPE0.GetLeft()", kErrNoMeaningDot, 0, u"RETURN SHAPE0.Left", u"10"},
        {"unknown member", u"SHAPE0.NoSuch = 1", kErrNoMeaningDot, 0, u"RETURN SHAPE0.Left", u"10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row expects the starting rectangle 10,20 - 110,70, for example a Top of 22 after
        // MoveBy(1, 2), so no row may see the changes of another.
        Reset();
        // Taken after Reset, because the new document comes with its own undo stack.
        int before = Depth();
        EXPECT_EQ(Run(c.source), c.error);
        if (c.code) {
            EXPECT_TRUE(Recorded(before, c.code));
        } else {
            // A refused value must not leave even an empty step that the user would have to undo.
            EXPECT_EQ(Depth(), before);
        }
        std::u16string text;
        EXPECT_EQ(Run(c.check, &text), 0);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(UnitMembersTest, LockedDirectionStays) {
    // Protect = 1 holds the shape horizontally only. Left = 0 is ignored without an error, and
    // MoveBy(10, 10) moves just the top, from 20 to 30, so the weighted sum is 10 * 1000 + 30 =
    // 10030.
    ASSERT_EQ(Run(u"SHAPE0.Protect = 1\nSHAPE0.Left = 0\nSHAPE0.MoveBy(10, 10)"), 0);
    std::u16string text;
    EXPECT_EQ(Run(u"RETURN SHAPE0.Left * 1000 + SHAPE0.Top", &text), 0);
    EXPECT_EQ(text, u"10030");
}

TEST_F(UnitMembersTest, EveryMemberRefusesAValueOfTheWrongType) {
    // Near misses count as wrong types too: 1 is refused for the bool Enabled, and true for the
    // number Top.
    const char16_t* const members[] = {
        u"Name = 1.5", u"Visible = 'x'", u"Enabled = 1", u"Locked = 'x'", u"ShowHint = 2.5", u"Printable = 'x'",
        u"ShadowVisible = 'x'", u"Left = 'x'", u"Top = true", u"Width = 'x'", u"Height = 'x'", u"Angle = 'x'",
        u"ZoomMin = 'x'", u"ZoomMax = 'x'", u"ShadowOffsetX = 'x'", u"ShadowOffsetY = 'x'", u"Id = 'x'",
        u"Tag = 'x'", u"Protect = 'x'", u"SelectMode = 'x'", u"Alpha = 'x'", u"ShadowAlpha = 'x'",
        u"ShadowColor = 'x'", u"Cursor = 'x'",
    };
    int before = Depth();
    for (const char16_t* m : members) {
        std::u16string source = std::u16string(u"SHAPE0.") + m;
        // Copying 16-bit characters into a narrow string one by one works here because the member
        // texts are plain ASCII.
        SCOPED_TRACE(std::string(source.begin(), source.end()));
        EXPECT_EQ(Run(source.c_str()), kErrParameterType);
    }
    // One check after the loop is enough, since all rows share one document and a single accepted
    // value would have raised the depth.
    EXPECT_EQ(Depth(), before);
    EXPECT_EQ(shape_->Name(), u"SHAPE0");
}

TEST_F(UnitMembersTest, OwnScriptReachesAccessorsByBareName) {
    std::u16string text;
    // Left must resolve to the shape's member and not to a new local variable. With a local,
    // GetLeft() would still give 10 and the sum would be 40 instead of 60. The same accessor
    // called from outside as SHAPE0.GetLeft() is refused.
    EXPECT_EQ(Run(u"Left = 30\nRETURN GetLeft() + Left", &text, shape_), 0);
    EXPECT_EQ(text, u"60");
}

TEST_F(UnitMembersTest, AValueKeptAfterItsUnitIsDestroyedIsRefused) {
    // The script keeps the unit in a global, then the unit goes.
    ASSERT_EQ(Run(u"RETURN SHAPE0.Left"), 0);
    // Only the shape goes; the global SHAPE0 stays and still refers to it, which is the state
    // under test.
    delete shape_;
    std::u16string text;
    EXPECT_EQ(Run(u"RETURN SHAPE0.Left", &text), kErrNoMeaningDot);
    EXPECT_EQ(Run(u"SHAPE0.Left = 5"), kErrNoMeaningDot);
    EXPECT_EQ(Run(u"SHAPE0.MoveBy(1, 1)"), kErrNoMeaningDot);
    // Using the dead value as a whole is no error: its text is empty, and DoCommand accepts it as
    // an argument. Only reaching for a member with a dot fails.
    EXPECT_EQ(Run(u"RETURN CStr(SHAPE0)", &text), 0);
    EXPECT_EQ(text, u"");
    EXPECT_EQ(Run(u"DoCommand(SHAPE0, 'x')"), 0);
    // A unit made later is followed again.
    Reset();
    // The new shape may be given the memory of the deleted one, so a check that went by address
    // alone could confuse the two.
    EXPECT_EQ(Run(u"RETURN SHAPE0.Left", &text), 0);
    EXPECT_EQ(text, u"10");
}

// What tells a destroyed unit from a live one keeps one entry per unit that exists, not one
// per unit ever destroyed, and a value kept after its unit went is still refused.
TEST_F(UnitMembersTest, DestroyedUnitsLeaveNoEntryBehind) {
    // The count covers the fixture's own units as well, so the test compares differences and not
    // absolute numbers.
    const std::size_t before = VxUnitCount();
    std::vector<std::unique_ptr<VxShape>> shapes;
    // These shapes are never inserted into a sheet; the vector alone owns them, and clearing it
    // destroys all 2000.
    for (int i = 0; i < 2000; ++i) shapes.push_back(std::make_unique<VxShape>(docHolder_.get()));
    EXPECT_EQ(VxUnitCount(), before + 2000);
    VxShape* kept = shapes.back().get();
    VxScriptGlobals().Add(new VxScriptValue(u"KEPT", kept, kVxObjectBase + kept->ScriptClassId(), false, true));
    EXPECT_EQ(Run(u"RETURN KEPT.Left"), 0);
    shapes.clear();
    EXPECT_EQ(VxUnitCount(), before);
    EXPECT_EQ(Run(u"RETURN KEPT.Left"), kErrNoMeaningDot);
    // TearDown removes only SHAPE0, so a test has to take its other globals out of the shared
    // table itself.
    VxScriptGlobals().Remove(u"KEPT");
}

TEST_F(UnitMembersTest, PathsThroughCombinedElementsInAnyCase) {
    // SHAPE1 is an element that only groups a shape rc1.
    auto* element = new VxElement(docHolder_.get());
    element->SetRect(0, 0, 50, 50);
    auto* inner = new VxShape(docHolder_.get());
    inner->SetRect(1, 2, 3, 4);
    inner->SetName(u"rc1");
    ASSERT_TRUE(element->AppendUnit(inner));
    VxChange insert(sheet_, kChangeInsertUnit);
    insert.unitArg = element;
    docHolder_->NotifyChange(insert);
    element->SetName(u"SHAPE1");
    VxScriptGlobals().Add(new VxScriptValue(u"SHAPE1", element, kVxObjectBase + element->ScriptClassId(), false, true));
    // The rows build on each other. The first sets the colour 255 that later ones read, and
    // setting LEFT to 9 on a shape 2 wide is why Right reads 11 afterwards. Setting a read-only
    // member by name is ignored, whereas a direct assignment to it is an error. A missing sub-unit
    // also gives a different code in a dotted path than in a property path. The 2007 is type 2006
    // plus Left 1.
    RunScriptCases(docHolder_.get(), {
        {"path", u"SHAPE1.rc1.backColor = 255\nRETURN SHAPE1.rc1.BackColor", 0, u"255"},
        {"path in other case", u"RETURN shape1.RC1.BACKCOLOR", 0, u"255"},
        {"same wrapper twice", u"RETURN VarType(SHAPE1.rc1) + SHAPE1.rc1.Left", 0, u"2007"},
        {"missing sub-unit", u"RETURN SHAPE1.nothing.BackColor", kErrNoMeaningDot, nullptr},
        {"property path from the element", u"RETURN SHAPE1.GetPropertyValue('RC1.backcolor')", 0, u"255"},
        {"property path through a missing sub-unit", u"RETURN SHAPE1.GetPropertyValue('nothing.BackColor')", kErrNotDefined, nullptr},
        {"set by name", u"SHAPE1.rc1.SetPropertyValue('LEFT', 9)\nRETURN SHAPE1.rc1.Left", 0, u"9"},
        {"set by name read-only stays", u"SHAPE1.rc1.SetPropertyValue('Right', 1)\nRETURN SHAPE1.rc1.Right", 0, u"11"},
        {"set by name wrong type", u"SHAPE1.rc1.SetPropertyValue('Left', 'x')", kErrParameterType, nullptr},
        {"has property", u"RETURN SHAPE1.HasProperty('Visible') AND NOT SHAPE1.HasProperty('MoveTo')", 0, u"true"},
        {"child is not a property", u"RETURN SHAPE1.HasProperty('rc1') OR SHAPE1.HasProperty('nothing')", 0, u"false"},
        {"member wins over child", u"RETURN SHAPE1.Left", 0, u"0"},
        {"back colour of a wrong type", u"SHAPE1.rc1.BackColor = 'red'", kErrParameterType, nullptr},
    });
    // Read from the shape itself, after the last row tried to assign 'red', so it also shows that
    // the refused value left the colour alone.
    EXPECT_EQ(inner->BackColor(), 255);
    // The child's value is made once and handed out again.
    VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + kVxClassElement);
    bool standsAlone = false;
    VxScriptValue* first = cls->Lookup(element, u"RC1", false, &standsAlone);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(standsAlone);
    // Another letter case must find the same value object; a second one would mean a new wrapper
    // for each spelling.
    EXPECT_EQ(cls->Lookup(element, u"rc1", false, &standsAlone), first);
    VxScriptGlobals().Remove(u"SHAPE1");
}

TEST_F(UnitMembersTest, OwnerFormAndItsSheets) {
    // With this sheet there are two, at indexes 0 and 1, so index 2 is the first one refused
    // below.
    docHolder_->AddSheet(u"second");
    auto* partner = new VxShape(docHolder_.get());
    partner->SetName(u"partner");
    VxChange insert(sheet_, kChangeInsertUnit);
    insert.unitArg = partner;
    docHolder_->NotifyChange(insert);
    // Links are kept on both sides.
    shape_->AddLink(partner, 0);
    partner->AddLink(shape_, 0);
    // The zoom row lowers a limit shared by the whole process, so it keeps the result in z and
    // puts the limit back before returning; otherwise later tests would run with a maximum of 50.
    // In the parent row, 0 * Len(...) makes the script read the sheet's name without changing the
    // sum.
    RunScriptCases(docHolder_.get(), {
        {"link count", u"RETURN SHAPE0.LinkCount", 0, u"1"},
        {"linked unit", u"RETURN SHAPE0.Links[0].Name", 0, u"partner"},
        {"link index at the count", u"RETURN SHAPE0.Links[SHAPE0.LinkCount]", kErrIndexOutOfRange, nullptr},
        {"owner is the form", u"RETURN VarType(SHAPE0.Owner)", 0, u"2010"},
        {"parent is the sheet", u"RETURN VarType(SHAPE0.Parent) + 0 * Len(SHAPE0.Parent.Name)", 0, u"2009"},
        {"parent of a sheet is 0", u"RETURN SHAPE0.Parent.Parent", 0, u"0"},
        {"sheet by name in any case", u"RETURN SHAPE0.Owner.MAIN.shape0.Left", 0, u"10"},
        {"sheet by method", u"RETURN SHAPE0.Owner.SheetByName('second').Name", 0, u"second"},
        {"missing sheet is 0", u"RETURN SHAPE0.Owner.SheetByName('none') = 0", 0, u"true"},
        {"sheet count", u"RETURN SHAPE0.Owner.SheetCount", 0, u"2"},
        {"active index out of range", u"SHAPE0.Owner.ActiveSheetIndex = 2", kErrIndexOutOfRange, nullptr},
        {"active index", u"SHAPE0.Owner.ActiveSheetIndex = 1\nRETURN SHAPE0.Owner.ActiveSheet.Name", 0, u"second"},
        {"zoom clamped to the maximum", u"SystemParams.ZoomMax = 50\nSHAPE0.Owner.Zoom = 1000\nz = SHAPE0.Owner.Zoom\nSystemParams.ZoomMax = 1000000\nRETURN z", 0, u"50"},
        {"zoom given a string", u"SHAPE0.Owner.Zoom = 'x'", kErrParameterType, nullptr},
        {"modified off", u"SHAPE0.Owner.Modified = false\nRETURN SHAPE0.Owner.Modified", 0, u"false"},
        {"file name", u"SHAPE0.Owner.FileName = 'a.vx'\nRETURN SHAPE0.Owner.FileName", 0, u"a.vx"},
        {"free on the running document", u"SHAPE0.Owner.Free()", kErrParamMismatch, nullptr},
    });
}

TEST_F(UnitMembersTest, TextAndLineMembers) {
    // Takes any unit, since the type code of the global comes from the unit's own class. The steps
    // follow those of Reset: insert, name, then publish to scripts.
    auto add = [&](VxUnit* unit, const char16_t* name) {
        unit->SetRect(0, 0, 40, 20);
        VxChange insert(sheet_, kChangeInsertUnit);
        insert.unitArg = unit;
        docHolder_->NotifyChange(insert);
        unit->SetName(name);
        VxScriptGlobals().Add(new VxScriptValue(name, unit, kVxObjectBase + unit->ScriptClassId(), false, true));
    };
    add(new VxText(docHolder_.get()), u"txt1");
    add(new VxLine(docHolder_.get()), u"ln1");
    // Sampled after both insertions, so the Recorded checks at the end can match only what the
    // scripts did.
    int before = Depth();
    // Later rows rely on PointCount = 3: the valid indexes are 0 to 2, and ln1.X[ln1.PointCount]
    // is one past the end. Bytes keeps the low 8 bits, so 258 = 256 + 2 reads back as 2. An
    // alignment out of range keeps the old value, but a link mode out of range is stored as 0.
    RunScriptCases(docHolder_.get(), {
        {"text set and read", u"txt1.text = 'ab'\nRETURN TXT1.Text + CStr(VarType(txt1))", 0, u"ab2004"},
        {"font size", u"txt1.FontSize = 20\nRETURN txt1.fontsize", 0, u"20"},
        {"text align out of range kept", u"a = txt1.TextAlign\ntxt1.TextAlign = 10\nRETURN txt1.TextAlign = a", 0, u"true"},
        {"word wrap is a bool", u"txt1.WordWrap = false\nRETURN txt1.WordWrap", 0, u"false"},
        {"text given a number", u"txt1.Text = 1.5", kErrParameterType, nullptr},
        {"font size given a string", u"txt1.FontSize = 'big'", kErrParameterType, nullptr},
        {"filled members on texts", u"txt1.BackColor = 7\nRETURN txt1.BackColor", 0, u"7"},
        {"line arrow", u"ln1.StartArrow = 2\nRETURN ln1.startarrow", 0, u"2"},
        {"link mode outside 1..3 stored as 0", u"ln1.LinkMode = 7\nRETURN ln1.LinkMode", 0, u"0"},
        {"point count zero", u"ln1.PointCount = 0", kErrInvalidNumber, nullptr},
        {"point count", u"ln1.PointCount = 3\nRETURN ln1.PointCount", 0, u"3"},
        {"point set directly", u"ln1.X[1] = 7.5\nln1.Y[1] = 2\nRETURN ln1.X[1] + ln1.Y[1]", 0, u"9.5"},
        {"point index past the end", u"RETURN ln1.X[ln1.PointCount]", kErrIndexOutOfRange, nullptr},
        {"point index negative on set", u"ln1.Y[-1] = 1", kErrIndexOutOfRange, nullptr},
        {"kind low 8 bits", u"ln1.Bytes[1] = 258\nRETURN ln1.Bytes[1]", 0, u"2"},
        {"lines have no text", u"RETURN ln1.Text", kErrNoMeaningDot, nullptr},
        {"shapes have no font", u"RETURN SHAPE0.FontSize", kErrNoMeaningDot, nullptr},
    });
    EXPECT_TRUE(Recorded(before, 22));  // text replaced through the hub
    EXPECT_TRUE(Recorded(before, 15));  // font size
    EXPECT_TRUE(Recorded(before, 32));  // start arrow
    VxScriptGlobals().Remove(u"txt1");
    VxScriptGlobals().Remove(u"ln1");
}

}  // namespace
}  // namespace vx
