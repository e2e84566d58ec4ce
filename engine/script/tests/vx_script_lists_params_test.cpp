// Members of list objects and of SystemParams, as scripts use them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// a[0] holds a list of its own, 'p' and 'q'.
constexpr const char16_t* kNestedList = u"a = Array(1)\na[0] = Array(1)\na[0].Add('p')\na[0].Add('q')\n";

class ListsAndParamsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        savedModel_ = SystemParams();
        savedFonts_ = FontNames();
    }
    void TearDown() override {
        SetFontNames(savedFonts_);
        SystemParams() = savedModel_;
    }
    int Run(const char16_t* source, std::u16string* text) {
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
        int error = engine.Run(source, nullptr, &locals, &result);
        *text = result.Text();
        return error;
    }
    struct Case {
        const char* label;
        const char16_t* source;
        int error;
        const char16_t* text;
    };
    void RunCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            SetUp();
            std::u16string text;
            EXPECT_EQ(Run(c.source, &text), c.error);
            if (c.error == 0) {
                EXPECT_EQ(text, c.text);
            }
            TearDown();
        }
    }

private:
    VxSystemParams savedModel_;
    std::vector<std::u16string> savedFonts_;
};

TEST_F(ListsAndParamsTest, ListMembers) {
    RunCases({
        {"Text read joins with CR LF", u"a = Array(3)\na.Add(1)\na.Add(2.5)\na.Add(true)\nRETURN a.Text = '1' + Chr(13) + Chr(10) + '2.5' + Chr(13) + Chr(10) + 'true'", 0, u"true"},
        {"Text longer than a string may be", u"a = Array(3)\ns = Space(9999999)\na.Add(s)\na.Add(s)\nRETURN a.Text", kErrMathOverflow, nullptr},
        {"Text write cuts lines", u"a = Array(1)\na.Text = 'x' + Chr(13) + Chr(10) + 'y' + Chr(13) + Chr(10)\nRETURN a.Count", 0, u"2"},
        {"LoadFromBuffer keeps a last empty line", u"a = Array(1)\na.LoadFromBuffer('x' + Chr(13) + Chr(10) + 'y' + Chr(13) + Chr(10))\nRETURN a.Count", 0, u"3"},
        {"LF CR is two breaks", u"a = Array(1)\na.Text = 'x' + Chr(10) + Chr(13) + 'y'\nRETURN a.Count * 10 + Len(a[1])", 0, u"30"},
        {"Insert at Count appends", u"a = Array(1)\na.Add('p')\na.Insert(1, 'q')\nRETURN a[1]", 0, u"q"},
        {"Insert past Count", u"a = Array(1)\na.Insert(1, 'q')", kErrIndexOutOfRange, nullptr},
        {"Insert negative", u"a = Array(1)\na.Insert(-1, 'q')", kErrIndexOutOfRange, nullptr},
        {"Delete in range", u"a = Array(1)\na.Add(1)\na.Add(2)\na.Delete(0)\nRETURN a[0]", 0, u"2"},
        {"Delete out of range", u"a = Array(1)\na.Delete(0)", kErrIndexOutOfRange, nullptr},
        {"Clear empties", u"a = Array(1)\na.Add(1)\na.Clear()\nRETURN a.Count", 0, u"0"},
        {"SaveToBuffer", u"a = Array(1)\na.Add('m')\na.Add('n')\nRETURN Len(a.SaveToBuffer())", 0, u"4"},
        {"Count is read-only", u"a = Array(1)\na.Count = 3", kErrNoSetter, nullptr},
        {"Text given a number", u"a = Array(1)\na.Text = 1.5", kErrParameterType, nullptr},
        {"accessor is private", u"a = Array(1)\nRETURN a.GetCount()", kErrNoMeaningDot, nullptr},
        {"member names in any case", u"a = Array(1)\na.ADD(1)\nRETURN a.count", 0, u"1"},
        {"a million items", u"a = Array(1000000)\na[999999] = 1\na.Add(2)\nRETURN a.Count * 10 + Len(a.Text) - 1000000 * 10", 0, u"3000011"},
        {"Add beyond the list limit", u"a = Array(1)\na[1048575] = 1\na.Add(2)", kErrIndexOutOfRange, nullptr},
        {"a copy is independent", u"s = 'k'\na = Array(1)\na.Add(s)\ns = 'z'\nRETURN a[0]", 0, u"k"},
    });
}

// The right side of an element assignment may delete that element or clear the list: the
// value goes to the list as it is then, which grows to take it as for any index past its end.
TEST_F(ListsAndParamsTest, ElementAssignedAfterTheRightSideChangedTheList) {
    AddScriptFunction(u"DropFirst", std::u16string(u"l\0", 2), u"l.Delete(0)\nRETURN 7");
    AddScriptFunction(u"Wipe", std::u16string(u"l\0", 2), u"l.Clear()\nRETURN 'w'");
    RunCases({
        {"its element deleted", u"a = Array(1)\na.Add('p')\na[0] = DropFirst(a)\nRETURN a.Count * 10 + a[0]", 0, u"17"},
        {"the index found again", u"a = Array(1)\na.Add('p')\na.Add('q')\na.Add('r')\na[1] = DropFirst(a)\nRETURN a[0] + Chr(48 + a.Count) + Chr(48 + a[1])", 0, u"q27"},
        {"the list cleared", u"a = Array(1)\na.Add('p')\na.Add('q')\na[1] = Wipe(a)\nRETURN Chr(48 + a.Count) + Chr(48 + a[0]) + a[1]", 0, u"20w"},
    });
}

// A statement reads an element once, when its bracket closes, and goes on with what it
// read: a call later in the statement that takes the element out of its list, clears the
// list, replaces the element or frees the list leaves the value read as it was. A character
// written into an element that the right side took out of its list is lost with it.
TEST_F(ListsAndParamsTest, ElementReadBeforeACallChangedTheList) {
    AddScriptFunction(u"DropFirst", std::u16string(u"l\0", 2), u"l.Delete(0)\nRETURN 7");
    AddScriptFunction(u"Wipe", std::u16string(u"l\0", 2), u"l.Clear()\nRETURN 'w'");
    AddScriptFunction(u"Second", std::u16string(u"v\0w\0", 4), u"RETURN w");
    AddScriptFunction(u"Rewrite", std::u16string(u"l\0", 2), u"l[0] = 'zz'\nRETURN 'w'");
    AddScriptFunction(u"Renumber", std::u16string(u"l\0", 2), u"l[0] = 5\nRETURN 'w'");
    AddScriptFunction(u"Reload", std::u16string(u"l\0", 2), u"l.Text = 'y'\nRETURN 'w'");
    const std::u16string nested = kNestedList;
    const std::u16string cases[] = {
        nested + u"x = a[0][0] + Wipe(a)\nRETURN x + Chr(48 + a.Count)",
        nested + u"x = a[0][0] + Renumber(a)\nRETURN x + Chr(48 + a[0])",
        nested + u"x = a[0][Len(Renumber(a))]\nRETURN x + Chr(48 + a[0])",
        nested + u"x = a[0][Len(Wipe(a))]\nRETURN x + Chr(48 + a.Count)",
        nested + u"a[0].Add(Renumber(a))\nRETURN a[0]",
    };
    RunCases({
        {"the list cleared by a script function", u"a = Array(1)\na.Add('p')\nx = a[0] + Wipe(a)\nRETURN x + Chr(48 + a.Count)", 0, u"pw0"},
        {"the element deleted by a member in an argument", u"a = Array(1)\na.Add('p')\na.Add('q')\nx = a[0] + Second(a.Delete(0), 'w')\nRETURN x + a[0]", 0, u"pwq"},
        {"the list's text replaced", u"a = Array(1)\na.Add('p')\nx = a[0] + Reload(a)\nRETURN x + a[0]", 0, u"pwy"},
        {"the element's text replaced", u"a = Array(1)\na.Add('p')\nx = a[0] + Rewrite(a)\nRETURN x + a[0]", 0, u"pwzz"},
        {"compared in a condition", u"a = Array(1)\na.Add('p')\nIF a[0] + Wipe(a) = 'pw'\nRETURN 'same'\nEND IF", 0, u"same"},
        {"returned", u"a = Array(1)\na.Add('p')\nRETURN a[0] + Wipe(a)", 0, u"pw"},
        {"a nested list's element, the outer list cleared", cases[0].c_str(), 0, u"pw0"},
        {"a nested list's element, the nested list replaced", cases[1].c_str(), 0, u"pw5"},
        {"a nested list indexed after it was replaced", cases[2].c_str(), 0, u"q5"},
        {"a nested list indexed after the outer list was cleared", cases[3].c_str(), 0, u"q0"},
        {"a member called on a nested list that was replaced", cases[4].c_str(), 0, u"5"},
        {"a character written into the element taken out", u"a = Array(1)\na.Add('pq')\na.Add('rs')\na[0][1] = DropFirst(a)\nRETURN a[0] + Chr(48 + a.Count)", 0, u"rs1"},
        {"a character written into the element of a cleared list", u"a = Array(1)\na.Add('pq')\na[0][1] = Len(Wipe(a))\nRETURN a.Count", 0, u"0"},
        {"a character written into the element whose text was replaced", u"a = Array(1)\na.Add('pq')\na[0][1] = Len(Rewrite(a))\nRETURN a[0]", 0, u"zz"},
    });
}

// The same for the globals a called function stores into: the statement that read one
// goes on with the text or list it read.
TEST_F(ListsAndParamsTest, GlobalReadBeforeACallReplacedIt) {
    AddScriptFunction(u"SetText", u"", u"g = 'z'\nRETURN 'w'");
    AddScriptFunction(u"SetNumber", u"", u"g = 1\nRETURN 'w'");
    AddScriptFunction(u"DropList", u"", u"gl = 0\nRETURN 'w'");
    {
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
        ASSERT_EQ(engine.Run(u"g = 0\ngl = 0", nullptr, &VxScriptGlobals(), &result), 0);
    }
    // Each case gives the globals their values first: g a text, gl a list of 'p' and 'q'.
    const std::u16string reset = u"g = 'p'\ngl = Array(1)\ngl.Add('p')\ngl.Add('q')\n";
    const std::u16string cases[] = {
        reset + u"x = g + SetText()\nRETURN x + g",
        reset + u"x = g + SetNumber()\nRETURN x + Chr(48 + g)",
        reset + u"x = gl[0] + DropList()\nRETURN x + Chr(48 + gl)",
        reset + u"x = gl[Len(DropList())]\nRETURN x + Chr(48 + gl)",
    };
    RunCases({
        {"a text replaced by a text", cases[0].c_str(), 0, u"pwz"},
        {"a text replaced by a number", cases[1].c_str(), 0, u"pw1"},
        {"a list's element, the list freed", cases[2].c_str(), 0, u"pw0"},
        {"a list indexed after it was freed", cases[3].c_str(), 0, u"q0"},
    });
    VxScriptGlobals().Remove(u"g");
    VxScriptGlobals().Remove(u"gl");
}

// A list taken from an element, a variable or a call refers to that list (the same list, not
// a copy) and keeps it for as long as it holds it: the list that held it being cleared, an
// element deleted, the statement ending or the variable that held it replaced leave it as
// it was.
TEST_F(ListsAndParamsTest, ListTakenFromAnElementOutlivesItsHolder) {
    AddScriptFunction(u"Nested", u"", u"l = Array(1)\nl[0] = Array(1)\nl[0].Add('p')\nRETURN l[0]");
    AddScriptFunction(u"Inner", std::u16string(u"l\0", 2), u"RETURN l[0]");
    AddScriptFunction(u"WipeAll", std::u16string(u"l\0", 2), u"l.Clear()\nRETURN 0");
    AddScriptFunction(u"Hold", std::u16string(u"l\0", 2), u"b = l[0]\nl.Clear()\nRETURN b[0] + Chr(48 + l.Count)");
    const std::u16string nested = kNestedList;
    const std::u16string cases[] = {
        nested + u"b = a[0]\na.Clear()\nRETURN b[0] + b[1] + Chr(48 + a.Count)",
        nested + u"b = a[0]\na.Delete(0)\nRETURN b[1] + Chr(48 + b.Count)",
        nested + u"b = a[0]\na = 0\nRETURN b[0] + Chr(48 + b.Count)",
        nested + u"b = a[0]\nb.Add('r')\nRETURN a[0][2]",
        nested + u"a = a[0]\nRETURN a[1] + Chr(48 + a.Count)",
        nested + u"a[0][0] = Array(1)\na[0][0].Add('n')\nb = a[0][0]\na.Clear()\nRETURN b[0]",
        nested + u"b = Inner(a)\na.Clear()\nRETURN b[1]",
        nested + u"b = a[0]\nx = WipeAll(a)\nRETURN b[0] + Chr(48 + a.Count)",
        nested + u"RETURN Hold(a)",
        nested + u"b = a[0]\nc = b\nb = 0\na.Clear()\nRETURN c[1]",
        nested + u"g = Array(1)\ng.Add(a[0])\na.Clear()\nRETURN g[0][0]",
    };
    RunCases({
        {"the holding list cleared", cases[0].c_str(), 0, u"pq0"},
        {"the holding element deleted", cases[1].c_str(), 0, u"q2"},
        {"the holding variable replaced", cases[2].c_str(), 0, u"p2"},
        {"the same list, not a copy", cases[3].c_str(), 0, u"r"},
        {"a list replaced by its own element", cases[4].c_str(), 0, u"q2"},
        {"a list two levels down", cases[5].c_str(), 0, u"n"},
        {"an element of a function's local list", u"b = Nested()\nRETURN b[0] + Chr(48 + b.Count)", 0, u"p1"},
        {"returned from an argument's element", cases[6].c_str(), 0, u"q"},
        {"the argument cleared by the callee", cases[7].c_str(), 0, u"p0"},
        {"held in the callee, the argument cleared", cases[8].c_str(), 0, u"p0"},
        {"passed on and the first holder replaced", cases[9].c_str(), 0, u"q"},
        {"added to another list", cases[10].c_str(), 0, u"p"},
        {"a list in its own elements", u"a = Array(1)\na[0] = a\na.Add(a)\nb = a[1]\na = 0\nRETURN Chr(48 + b[0].Count) + Chr(48 + b.Count)", 0, u"22"},
    });
}

// A scripted function called with an object before it that is not a unit (a list) has no
// unit to run for: the list is read as no unit, never as one.
TEST_F(ListsAndParamsTest, ScriptedCallAfterAListRunsForNoUnit) {
    AddScriptFunction(u"Inner", std::u16string(u"l\0", 2), u"RETURN l[0]");
    RunCases({{"the list before the function", u"a = Array(1)\na.Add('p')\nRETURN a Inner(a)", 0, u"p"}});
}

// The same after a planned call handed the statement back: the function is called from the
// rebuilt stack, still with the list before it.
TEST_F(ListsAndParamsTest, ScriptedCallAfterAListInAHandedBackStatement) {
    AddScriptFunction(u"Down", std::u16string(u"n\0", 2), u"IF n > 0\nRETURN Down(n - 1) + n\nEND IF\nRETURN 0");
    AddScriptFunction(u"Self", std::u16string(u"l\0", 2), u"l[0] = l\nRETURN l[0]");
    AddScriptFunction(u"Nothing", std::u16string(), u"x = 1");
    RunCases({{"a list, then a function of no result", u"a = Array(1)\na.Add(1)\ns = Down( Self(a) Nothing\t() >0\nRETURN s", -1112, nullptr}});
}

int32_t KeptCount() { return static_cast<int32_t>(VxScriptKeptRecords().records.size()); }

// What a statement takes out of a list stays while a running statement may read it, and no
// longer: a loop that adds and deletes keeps nothing from one statement to the next, a
// called function keeps only what its caller read (here, in the expression, a[0]), and a
// run leaves nothing kept, whether it ends in a statement or in an expression.
TEST_F(ListsAndParamsTest, ElementsTakenOutAreFreedWhenTheStatementEnds) {
    VxAddScriptFunction(u"Kept", u"", '1', reinterpret_cast<void*>(&KeptCount));
    AddScriptFunction(u"DeleteAndCount", std::u16string(u"l\0", 2), u"l.Delete(0)\nl.Delete(0)\nRETURN Kept()");
    std::u16string text;
    ASSERT_EQ(Run(u"a = Array(1)\nn = 0\nmost = 0\ninside = 0\n"
                  u"WHILE n < 1000\na.Add('x')\na.Add('y')\na.Delete(0)\nk = Kept()\nIF k > most\nmost = k\nEND IF\n"
                  u"a.Add('z')\na.Add('z')\nk = DeleteAndCount(a)\nIF k > inside\ninside = k\nEND IF\nn = n + 1\nWEND\n"
                  u"RETURN Str(most, 0) + Str(inside, 0) + Str(a.Count, 0)", &text), 0);
    EXPECT_EQ(text, u"001000");
    EXPECT_EQ(KeptCount(), 0);

    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
    ASSERT_EQ(engine.Run(u"a = Array(1)\na.Add('p')\na.Add('q')", nullptr, &locals, &result), 0);
    ASSERT_EQ(engine.Evaluate(u"a[0] + Chr(48 + DeleteAndCount(a))", nullptr, &locals, &result), 0);
    EXPECT_EQ(result.Text(), u"p1");
    EXPECT_EQ(KeptCount(), 0);
    VxScriptGlobals().Remove(u"Kept");
}

// A called function frees what it takes out of a list once no statement around it reads it:
// a long loop inside one call keeps no more than a pass makes, while an element the caller's
// statement read before the call stays until that statement ends.
TEST_F(ListsAndParamsTest, ACallFreesWhatItTookOutWhenNoCallerReadsIt) {
    VxAddScriptFunction(u"Kept", u"", '1', reinterpret_cast<void*>(&KeptCount));
    AddScriptFunction(u"Churn", std::u16string(u"l\0", 2),
                      u"n = 0\nmost = 0\nWHILE n < 100000\nl.Add('x')\nl.Add(Array(1))\nl.Delete(1)\nl.Delete(1)\n"
                      u"k = Kept()\nIF k > most\nmost = k\nEND IF\nn = n + 1\nWEND\nRETURN most");
    AddScriptFunction(u"Drop", std::u16string(u"l\0", 2), u"l.Delete(0)\nl.Clear()\nRETURN Kept()");
    AddScriptFunction(u"Outer", std::u16string(u"l\0", 2), u"RETURN l[0][0] + Chr(48 + Drop(l[0]))");
    std::u16string text;
    ASSERT_EQ(Run(u"a = Array(1)\na.Add('p')\nRETURN Str(Churn(a), 0) + Str(a.Count, 0)", &text), 0);
    EXPECT_EQ(text, u"01");
    EXPECT_EQ(KeptCount(), 0);
    const std::u16string nested = kNestedList;
    const std::u16string cases[] = {
        // the caller read a[0][0] ('p'): its record stays, the one of 'q' goes
        nested + u"x = a[0][0] + Chr(48 + Drop(a[0]))\nRETURN x + Chr(48 + Kept())",
        // read two calls up
        nested + u"RETURN Outer(a) + Chr(48 + a[0].Count)",
        // nothing read: both go
        nested + u"x = Drop(a[0])\nRETURN Chr(48 + x)",
    };
    RunCases({
        {"an element the caller read", cases[0].c_str(), 0, u"p10"},
        {"an element read two calls up", cases[1].c_str(), 0, u"p10"},
        {"nothing read", cases[2].c_str(), 0, u"0"},
    });
    EXPECT_EQ(KeptCount(), 0);
    VxScriptGlobals().Remove(u"Kept");
}

TEST_F(ListsAndParamsTest, SystemParamsDefaultsAndRules) {
    RunCases({
        {"defaults", u"RETURN Hex(SystemParams.DefaultBackColor) + Str(SystemParams.ShowHintDelay, 0) + SystemParams.DefaultFontName", 0, u"$FFFFFF1500Times New Roman"},
        {"undo size too large keeps", u"SystemParams.UndoBufferSize = 10485761\nRETURN SystemParams.UndoBufferSize", 0, u"10485760"},
        {"undo size negative keeps", u"SystemParams.UndoBufferSize = -1\nRETURN SystemParams.UndoBufferSize", 0, u"10485760"},
        {"undo size in range", u"SystemParams.UndoBufferSize = 0\nRETURN SystemParams.UndoBufferSize", 0, u"0"},
        {"grid mode 2 keeps", u"SystemParams.GridMode = 2\nRETURN SystemParams.GridMode", 0, u"0"},
        {"grid mode 1", u"SystemParams.gridmode = 1\nRETURN SystemParams.GRIDMODE", 0, u"1"},
        {"line type low 4 bits", u"SystemParams.SelectionLineType = 18\nRETURN SystemParams.SelectionLineType", 0, u"2"},
        {"hint delay negative keeps", u"SystemParams.ShowHintDelay = -5\nRETURN SystemParams.ShowHintDelay", 0, u"1500"},
        {"font size 0", u"SystemParams.DefaultFontSize = 0", kErrParamMismatch, nullptr},
        {"font size 256", u"SystemParams.DefaultFontSize = 256", kErrParamMismatch, nullptr},
        {"font size 255", u"SystemParams.DefaultFontSize = 255\nRETURN SystemParams.DefaultFontSize", 0, u"255"},
        {"unknown font keeps", u"SystemParams.DefaultFontName = 'NoSuchFont'\nRETURN SystemParams.DefaultFontName", 0, u"Times New Roman"},
        {"zoom max zero keeps", u"SystemParams.ZoomMax = 0\nRETURN SystemParams.ZoomMax", 0, u"1000000"},
        {"show grid off", u"SystemParams.ShowGrid = false\nRETURN SystemParams.ShowGrid", 0, u"false"},
        {"bool given an int", u"SystemParams.Snap = 1", kErrParameterType, nullptr},
        {"int given a string", u"SystemParams.GridMode = 'a'", kErrParameterType, nullptr},
        {"unknown member", u"RETURN SystemParams.NoSuch", kErrNoMeaningDot, nullptr},
    });
}

TEST_F(ListsAndParamsTest, SettingsReachTheEngineRecord) {
    SetFontNames({u"Times New Roman", u"Tahoma"});
    std::u16string text;
    ASSERT_EQ(Run(u"SystemParams.DefaultFontName = 'tahoma'\nSystemParams.ShowGrid = false\nSystemParams.UndoBufferSize = 100", &text), 0);
    EXPECT_EQ(SystemParams().defaultFontName, u"Tahoma");
    EXPECT_EQ(SystemParams().defaultFontIndex, FindFontName(u"Tahoma"));
    EXPECT_FALSE(SystemParams().showGrid);
    EXPECT_EQ(SystemParams().undoBufferSize, 100);
    // The smooth driver is bound by 1 (also twice) and unbound by 0; 2 is only stored.
    ASSERT_EQ(Run(u"SystemParams.GraphDriver = 1\nSystemParams.GraphDriver = 1", &text), 0);
    EXPECT_TRUE(SystemParams().graphDriverLoaded);
    ASSERT_EQ(Run(u"SystemParams.GraphDriver = 0", &text), 0);
    EXPECT_FALSE(SystemParams().graphDriverLoaded);
    ASSERT_EQ(Run(u"SystemParams.GraphDriver = 2\nRETURN SystemParams.GraphDriver", &text), 0);
    EXPECT_EQ(text, u"2");
    EXPECT_FALSE(SystemParams().graphDriverLoaded);
    // The zoom range bounds the form's zoom.
    ASSERT_EQ(Run(u"SystemParams.ZoomMin = 0.5\nSystemParams.ZoomMin = -1\nRETURN SystemParams.ZoomMin", &text), 0);
    EXPECT_EQ(text, u"0.5");
}

}  // namespace
}  // namespace vx
