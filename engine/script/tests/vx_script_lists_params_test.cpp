// Members of list objects and of SystemParams, as scripts use them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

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
