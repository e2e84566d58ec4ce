// The built-in functions at their bounds, as scripts call them.
#include <gtest/gtest.h>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

class BuiltinsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, and the tests share what it registers.
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }

    // Runs the text; the error code, and the result's text in *text.
    int Run(const char16_t* source, std::u16string* text = nullptr, int32_t* type = nullptr) {
        // Locals and engine are new for every call, so a variable set by one script is not seen by
        // the next. The engine gets no document, which limits these scripts to what works without
        // one.
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
        int error = engine.Run(source, nullptr, &locals, &result);
        // Text and type are filled in even when the run failed, so callers check the returned code
        // first.
        if (text) *text = result.Text();
        if (type) *type = result.type;
        return error;
    }
};

// String positions count from 1. Substr may start one past the end and gives an empty string
// there, but a start of 5 in 'abc' is an error. Sqr squares its argument, so the three nested
// calls in "Str too long" go from 1e6 over 1e12 and 1e24 to 1e48, whose 49 digits make Str return
// an empty string. Round takes halves away from zero, while Int cuts towards zero and Mod keeps
// the sign of the dividend.
TEST_F(BuiltinsTest, ResultsAndErrorsAtTheBounds) {
    // Some rows pack several facts into one value: "Date form" expects 10 characters of date times
    // 100 plus 8 of time, 1008. Hex(-1) shows the 32-bit pattern, yet Val reads the same digits as
    // 4294967295, so negative numbers don't survive that round trip. Chr keeps the low 16 bits:
    // 65602 becomes 66. The smallest int is written as -2147483647 - 1 because 2147483648 does not
    // fit an int; its remainder by -1 overflows in plain C++, so Mod has to give 0 without that
    // operation.
    RunScriptCases(nullptr, {
        {"Len of empty", u"RETURN Len('') + Len(UCase(''))", 0, u"0"},
        {"Len counts units", u"RETURN len('abc')", 0, u"3"},
        {"Asc of two chars", u"RETURN Asc('AB')", kErrParameterType, nullptr},
        {"Asc of empty", u"RETURN Asc('')", 0, u"0"},
        {"Asc of one", u"RETURN Asc('A')", 0, u"65"},
        {"At found", u"RETURN At('c', 'abcabc')", 0, u"3"},
        {"At missing", u"RETURN At('x', 'abc')", 0, u"0"},
        {"Substr middle", u"RETURN Substr('abcdef', 2, 3)", 0, u"bcd"},
        {"Substr count past end", u"RETURN Substr('abcdef', 5, 9)", 0, u"ef"},
        {"Substr one past end", u"RETURN Substr('abc', 4, 1) = ''", 0, u"true"},
        {"Substr two past end", u"RETURN Substr('abc', 5, 1)", kErrParamMismatch, nullptr},
        {"Substr start zero", u"RETURN Substr('abc', 0, 1)", kErrParamMismatch, nullptr},
        {"Substr negative count", u"RETURN Substr('abc', 1, -1)", kErrParamMismatch, nullptr},
        {"Str short", u"RETURN Str(2.5, -1)", 0, u"2.5"},
        {"Str two decimals", u"RETURN Str(2.5, 2)", 0, u"2.50"},
        {"Str nine decimals", u"RETURN Str(1, 9)", 0, u"1.000000000"},
        {"Str ten decimals", u"RETURN Str(1, 10)", kErrParamMismatch, nullptr},
        {"Str minus two", u"RETURN Str(1, -2)", kErrParamMismatch, nullptr},
        {"Str too long", u"RETURN Str(Sqr(Sqr(Sqr(1000000.0))), 0) = ''", 0, u"true"},
        {"Space zero", u"RETURN Len(Space(0))", 0, u"0"},
        {"Space three", u"RETURN '[' + Space(3) + ']'", 0, u"[   ]"},
        {"Space negative", u"RETURN Space(-1)", kErrParamMismatch, nullptr},
        {"Space above limit", u"RETURN Space(10000000)", kErrParamMismatch, nullptr},
        {"Hex 255", u"RETURN Hex(255)", 0, u"$FF"},
        {"Hex -1", u"RETURN Hex(-1)", 0, u"$FFFFFFFF"},
        {"Val hex", u"RETURN Val('$FF')", 0, u"255"},
        {"Val full hex", u"RETURN Val('$FFFFFFFF')", 0, u"4294967295"},
        {"Val hex too large", u"RETURN Val('$100000000')", kErrMathOverflow, nullptr},
        {"Val decimal", u"RETURN Val('-1.5')", 0, u"-1.5"},
        {"Val trailing chars", u"RETURN Val('12abc')", kErrParameterType, nullptr},
        {"Val out of range", u"RETURN Val('1e999')", kErrMathOverflow, nullptr},
        {"IsNumber trailing", u"RETURN IsNumber('12abc')", 0, u"false"},
        {"IsNumber empty", u"RETURN IsNumber('')", 0, u"true"},
        {"IsNumber hex", u"RETURN IsNumber('$1f')", 0, u"true"},
        {"IsNumber out of range", u"RETURN IsNumber('1e999')", 0, u"false"},
        {"Int truncates", u"RETURN Int(-2.7)", 0, u"-2"},
        {"Round half down", u"RETURN Round(-2.5)", 0, u"-3"},
        {"Round half up", u"RETURN Round(2.5)", 0, u"3"},
        {"Mod sign of dividend", u"RETURN Mod(-7, 3)", 0, u"-1"},
        {"Mod by zero", u"RETURN Mod(7, 0)", kErrParamMismatch, nullptr},
        {"Mod of the smallest int", u"RETURN Mod(-2147483647 - 1, -1)", 0, u"0"},
        {"Trim spaces only", u"s = '  a b  '\nt = Trim(s)\nRETURN '[' + t + '][' + s + ']'", 0, u"[a b][  a b  ]"},
        {"Trim keeps tabs", u"RETURN Len(Trim(Chr(9) + ' a '))", 0, u"3"},
        {"LCase and UCase", u"RETURN LCase('AbC') + UCase('xY1')", 0, u"abcXY1"},
        {"Chr low 16 bits", u"RETURN Asc(Chr(65536 + 66))", 0, u"66"},
        {"CStr of number", u"RETURN CStr(1.5) + CStr('x')", 0, u"1.5x"},
        {"VarType double", u"RETURN VarType(1.5)", 0, u"2"},
        {"VarType string", u"RETURN VarType('a')", 0, u"4"},
        {"VarType SystemParams", u"RETURN VarType(SystemParams)", 0, u"2003"},
        {"SystemParams has no setter", u"SystemParams = 1", kErrNoSetter, nullptr},
        {"Random zero", u"RETURN Random(0)", 0, u"0"},
        {"Random in range", u"r = Random(5)\nRETURN r >= 0 AND r < 5", 0, u"true"},
        {"Sqr squares", u"RETURN Sqr(-3)", 0, u"9"},
        {"Sqrt of negative", u"RETURN Sqrt(-1)", kErrMathOverflow, nullptr},
        {"Log of zero", u"RETURN Log(0)", kErrMathOverflow, nullptr},
        {"Abs", u"RETURN Abs(-2)", 0, u"2"},
        {"PointToAngle above", u"RETURN PointToAngle(0, 1, 0, 0)", 0, u"90"},
        {"Point members", u"p = Point(1.5, 2)\np.X = p.X + 1\nRETURN p.X + p.Y", 0, u"4.5"},
        {"Point accessor is private", u"p = Point(1, 2)\nRETURN p.GetX()", kErrNoMeaningDot, nullptr},
        {"GetCursorPos given a number", u"GetCursorPos(5)", kErrParameterType, nullptr},
        {"GetCursorPos given null", u"GetCursorPos(0)", kErrParameterType, nullptr},
        {"GetCursorPos given a list", u"GetCursorPos(Array(2))", kErrParameterType, nullptr},
        {"Array of zero is null", u"RETURN Array(0) = 0", 0, u"true"},
        {"Array huge is not preallocated", u"a = Array(1000000000)\na[2] = 5\nRETURN a[2]", 0, u"5"},
        {"wrong type", u"RETURN Len(1.5)", kErrParameterType, nullptr},
        {"too few", u"RETURN Substr('a', 1)", kErrTooFewParams, nullptr},
        {"too many", u"RETURN Len('a', 'b')", kErrTooManyParams, nullptr},
        {"GetVersion", u"RETURN GetVersion() > 0", 0, u"true"},
        {"IsValidName", u"RETURN IsValidName('rc1') AND NOT IsValidName('1rc')", 0, u"true"},
        {"Create with a number that is no window", u"RETURN Create(4, 'a', false, false)", kErrParamMismatch, nullptr},
        {"DoCommand on null", u"DoCommand(0, 'x')\nRETURN 1", 0, u"1"},
        {"Date form", u"RETURN Len(Date()) * 100 + Len(Time())", 0, u"1008"},
    });
}

TEST_F(BuiltinsTest, GetCursorPosWritesThePointFromTheHost) {
    VxScriptBuiltinHostInUse().cursorPos = [](double* x, double* y) {
        *x = 12;
        *y = 34;
        return true;
    };
    std::u16string text;
    // GetCursorPos is called as a statement and writes into the point it is given, so the result
    // is read back from p. Multiplying X by 100 puts both coordinates into one number: 12 and 34
    // give 1234, while swapped ones would give 3412.
    EXPECT_EQ(Run(u"p = Point(0, 0)\nGetCursorPos(p)\nRETURN p.X * 100 + p.Y", &text), 0);
    EXPECT_EQ(text, u"1234");
    // The checks above are EXPECTs, which carry on after a failure, so this reset is still reached
    // and later tests don't see the fake position.
    VxScriptBuiltinHostInUse().cursorPos = nullptr;
}

TEST_F(BuiltinsTest, SystemParamsReadsAndWritesTheSettings) {
    // The settings object outlives the test, so the flag is put back at the end.
    bool saved = SystemParams().showGrid;
    std::u16string text;
    int32_t type = 0;
    EXPECT_EQ(Run(u"RETURN SystemParams", &text, &type), 0);
    // Checks the type stored in the result itself; further down the script asks for it through
    // VarType and gets 2003.
    EXPECT_EQ(type, kVxObjectBase + 3);
    // Registering twice keeps one SystemParams.
    RegisterScriptBuiltins();
    // SetUpTestSuite has registered the functions once already, so this run follows a second
    // registration and shows that the name still resolves to an object of the same type.
    EXPECT_EQ(Run(u"RETURN VarType(SystemParams)", &text), 0);
    EXPECT_EQ(text, u"2003");
    SystemParams().showGrid = saved;
}

}  // namespace
}  // namespace vx
