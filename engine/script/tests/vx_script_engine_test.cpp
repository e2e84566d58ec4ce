// The interpreter end to end: script text in, value or error out, one table of cases.
#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_class.h"

namespace vx {
namespace {

// Built-ins the cases use, standing in for the engine's built-in table.
VxScriptList* MakeArray(int32_t n) {
    // A native function returns a bare pointer, so the two globals set before the return tell the
    // engine what it points to and that the engine now owns it. The count is capped: Array(5000)
    // gives 1000 elements, while zero or a negative count gives an empty list.
    auto* list = new VxScriptList;
    int32_t zero = 0;
    for (int32_t i = 0; i < n && i < 1000; ++i) list->items.push_back(new VxScriptValue(nullptr, &zero, kVxInt, true));
    g_vxResultType = kVxObjectBase + kVxClassList;
    g_vxResultOwned = true;
    return list;
}
// A native function reports failure through g_vxCallError, since its return value is an ordinary
// number. The zero test must come before the %, which is undefined for a zero divisor in C++. The
// 0 returned with the error is just a filler: Mod(7, 0) ends the script with kErrParamMismatch.
int32_t Mod(int32_t a, int32_t b) {
    if (b == 0) {
        g_vxCallError = kErrParamMismatch;
        return 0;
    }
    return a % b;
}
// Null passes through as null without the owned flag, which the case UCase(0) = '' relies on to
// tell a null text from an empty one. Otherwise the changed copy is allocated with VxAllocString
// and marked as owned. Letters a to z alone are shifted, by 32: 'a' is 97 and becomes 65, 'A'.
char16_t* UCase(const char16_t* s) {
    if (!s) return nullptr;
    std::u16string t(VxStringView(s));
    for (auto& c : t)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(t));
}
double Half(double d) { return d / 2; }

class ScriptEngineTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, and the functions stay in the global table
    // for the tests that follow. In the native signatures one digit stands for one parameter: "11"
    // is the two integers of Mod, "2" the double of Half and "4" the text of UCase. A digit that
    // disagreed with the C++ type would make the engine call through the wrong function type.
    static void SetUpTestSuite() {
        VxAddScriptFunction(u"Array", u"1", '6', reinterpret_cast<void*>(&MakeArray));
        VxAddScriptFunction(u"Mod", u"11", '1', reinterpret_cast<void*>(&Mod));
        VxAddScriptFunction(u"UCase", u"4", '4', reinterpret_cast<void*>(&UCase));
        VxAddScriptFunction(u"Half", u"2", '2', reinterpret_cast<void*>(&Half));
        // Parameter names are laid out one after another, each closed by a zero character. The
        // explicit length keeps that zero in the string; built from the literal alone, the string
        // would stop before it. Join therefore passes 4 characters for a and b.
        AddScriptFunction(u"Fib", std::u16string(u"n\0", 2),
                          u"IF n < 2\nRETURN n\nEND IF\nRETURN Fib(n - 1) + Fib(n - 2)");
        AddScriptFunction(u"Forever", std::u16string(u"n\0", 2), u"RETURN Forever(n + 1)");
        // The division by zero after the RETURN is bait: Five() gives 5 just as long as RETURN
        // ends the body at once.
        AddScriptFunction(u"Five", u"", u"RETURN 5\nx = 1 / 0");
        AddScriptFunction(u"Join", std::u16string(u"a\0b\0", 4), u"RETURN a + b");
        // Fails breaks down inside its own body, so a report has to name this function and this
        // statement rather than the caller's. Nothing, below, ends without a RETURN and gives its
        // caller no usable operand.
        AddScriptFunction(u"Fails", std::u16string(u"n\0", 2), u"x = n / 0\nRETURN x");
        AddScriptFunction(u"Nothing", u"", u"x = 1");
        AddScriptFunction(u"One", std::u16string(u"b\0", 2), u"RETURN b");
    }
};

// One row of a table test. With expression set, the text goes to Evaluate, where "=" compares;
// otherwise it goes to Run as statements, where a leading "name =" assigns. A row that expects an
// error may leave value null, because ExpectCase does not read it then.
struct Case {
    const char* label;
    const char16_t* text;
    bool expression;
    int error;                 // 0: expect the value
    const char16_t* value;     // text of the result (RETURN or expression value)
    int type;                  // type code of the result, -1 to skip
};

// A new table and a new engine for each case keep the names one case declares out of the next. The
// code, type and report go out through the pointers, and the text is returned as a string of its
// own because the result record and the locals die with this function.
std::u16string RunCase(const Case& c, int* code, int* type, std::u16string* report) {
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(nullptr, u"Program", nullptr, nullptr);
    *code = c.expression ? engine.Evaluate(c.text, nullptr, &locals, &result)
                         : engine.Run(c.text, nullptr, &locals, &result);
    *type = result.type;
    *report = engine.LastReport();
    return result.Text();
}

// The case's error, else its value and (when given) its type; a failing case is reported.
void ExpectCase(const Case& c) {
    int code = 0, type = 0;
    std::u16string report;
    SCOPED_TRACE(c.label);
    std::u16string text = RunCase(c, &code, &type, &report);
    EXPECT_EQ(code, c.error);
    // Both codes must be zero before the value is looked at. A row that expects an error has a
    // null value, and after an unexpected error the text would just add a second, misleading
    // failure.
    if (c.error == 0 && code == 0) {
        EXPECT_EQ(text, c.value);
        if (c.type >= 0) {
            EXPECT_EQ(type, c.type);
        }
    }
    // The message itself is checked in the report tests; here it is enough that a failed run or
    // evaluation left some report behind.
    if (c.error != 0) {
        EXPECT_FALSE(report.empty());
    }
}

TEST_F(ScriptEngineTest, CasesOfTheLanguage) {
    // Thirty blocks are opened and none is closed. The expected error is kErrTooManyEmbed, not the
    // kErrControl of an unclosed IF, so the nesting limit has to strike before the end of the text
    // is reached. The next text opens 28 blocks, closes them properly and must run.
    const std::u16string deep30 = [] {
        std::u16string s;
        for (int i = 0; i < 30; ++i) s += u"IF true\n";
        return s;
    }();
    const std::u16string deep28 = [] {
        std::u16string s, e;
        for (int i = 0; i < 28; ++i) { s += u"IF true\n"; e += u"END IF\n"; }
        return s + u"x = 1\n" + e + u"RETURN x";
    }();
    // One letter plus 32 more makes 33 characters, one over the longest name accepted; name32 sits
    // exactly on the limit. The long name is tried as an assignment target, after "@" and as an
    // EXTERN function, since these are separate places where a name is read.
    const std::u16string name33 = u"a" + std::u16string(32, u'b');
    const std::u16string name32 = std::u16string(32, u'c');
    const std::u16string set32 = name32 + u" = 4\nRETURN " + name32;
    const std::u16string set33 = name33 + u" = 4";
    const std::u16string address33 = u"x = @" + name33;
    const std::u16string extern33 = u"EXTERN INT = " + name33 + u"(INT) IN x.dll";
    // The brackets are left open on purpose. The operator stack fills up while they are being
    // read, so kErrTooManyOperator comes before the missing closing brackets can be noticed.
    const std::u16string stack30 = [] {
        std::u16string s = u"RETURN ";
        for (int i = 0; i < 30; ++i) s += u"(";
        return s + u"1";
    }();
    // Doubling a string 34 times would need 2^34 characters: the run stops at the
    // engine's string limit instead of exhausting memory.
    const std::u16string doubled = [] {
        // The text starts with one character and doubles with each statement. After 24 doublings
        // it has 16777216 characters, the longest length allowed, so the 25th doubling is the one
        // that fails with kErrMathOverflow.
        std::u16string s = u"s = 'x'\n";
        for (int i = 0; i < 34; ++i) s += u"s = s + s\n";
        return s + u"RETURN Len(s)";
    }();
    // 8388608 + 8388608 = 16777216, exactly the limit, so this passes. The next text adds one more
    // character to the same sum and must fail; the pair pins the limit from both sides.
    const std::u16string justFits = u"s = Space(8388608)\ns = s + s\nRETURN Len(s)";
    const std::u16string oneOver = u"s = Space(8388608)\ns = s + s + 'x'";
    // Rows built from the strings above hold bare pointers into them, so those strings must live
    // until the loop has finished. Some results worked out: (1 + 2) * (3 - (-4)) ^ 2 takes the
    // power first, 7 ^ 2 = 49, then 3 * 49 = 147. -2 ^ 2 is -(2 ^ 2) = -4. 4294967295 has ten
    // digits and wraps to the integer -1, while the eleven digits of 12345678901 are read as a
    // double.
    const Case cases[] = {
        // arithmetic and precedence
        {"mul before add", u"1 + 2 * 3", true, 0, u"7", kVxInt},
        {"brackets", u"(1 + 2) * 3", true, 0, u"9", kVxInt},
        {"inexact division", u"7 / 2", true, 0, u"3.5", kVxDouble},
        {"exact division", u"6 / 3", true, 0, u"2", kVxInt},
        {"overflow promotes", u"2147483647 + 1", true, 0, u"2147483648", kVxDouble},
        {"min by minus one", u"(0 - 2147483647 - 1) / (0 - 1)", true, 0, u"2147483648", kVxDouble},
        {"divide by zero", u"5 / 0", true, kErrDivideByZero, nullptr, -1},
        {"divide by zero double", u"5 / 0.0", true, kErrDivideByZero, nullptr, -1},
        {"power", u"2 ^ 10", true, 0, u"1024", kVxDouble},
        {"power overflow", u"10 ^ 400", true, kErrMathOverflow, nullptr, -1},
        {"unary minus below power", u"-2 ^ 2", true, 0, u"-4", kVxDouble},
        {"prefix minus after operator", u"2 * -3", true, kErrTooFewOperand, nullptr, -1},
        {"prefix minus in brackets", u"2 * (-3)", true, 0, u"-6", kVxInt},
        {"prefix minus after a minus", u"(1 + 2) * (3 - -4) ^ 2", true, kErrTooFewOperand, nullptr, -1},
        {"power before times, prefix minus bracketed", u"(1 + 2) * (3 - (-4)) ^ 2", true, 0, u"147", kVxDouble},
        {"prefix star", u"* 3", true, kErrTooManyOperand, nullptr, -1},
        {"left assoc minus", u"10 - 4 - 3", true, 0, u"3", kVxInt},
        {"string join", u"'ab' + \"cd\"", true, 0, u"abcd", kVxString},
        {"string minus", u"'ab' - 'b'", true, kErrMathType, nullptr, -1},
        {"string plus int", u"'a' + 1", true, kErrMathType, nullptr, -1},
        // comparisons and logic
        {"case-sensitive strings", u"'abc' = 'ABC'", true, 0, u"false", kVxBool},
        {"string order", u"'abc' < 'abd'", true, 0, u"true", kVxBool},
        {"null string below empty", u"UCase(0) = ''", true, 0, u"false", kVxBool},
        {"int equals double", u"3 = 3.0", true, 0, u"true", kVxBool},
        {"bool with int", u"true = 1", true, kErrLogicType, nullptr, -1},
        {"bool order", u"true < false", true, kErrLogicType, nullptr, -1},
        {"not int", u"NOT 5", true, 0, u"-6", kVxInt},
        {"and ints", u"6 AND 3", true, 0, u"2", kVxInt},
        {"or then and", u"true OR false AND false", true, 0, u"false", kVxBool},
        {"comparison before and", u"1 = 1 AND 2 = 2", true, 0, u"true", kVxBool},
        {"not string", u"NOT 'a'", true, kErrLogicType, nullptr, -1},
        {"two values", u"1 2", true, kErrSyntax, nullptr, -1},
        {"keyword is a name in expressions", u"IF", true, kErrNotDefined, nullptr, -1},
        {"assignment is comparison in expressions", u"true = true", true, 0, u"true", kVxBool},
        // literals
        {"hex", u"$FF", true, 0, u"255", kVxInt},
        {"hex sign bit", u"$80000000", true, 0, u"-2147483648", kVxInt},
        {"hex all ones", u"$FFFFFFFF", true, 0, u"-1", kVxInt},
        {"hex alone", u"$", true, 0, u"0", kVxInt},
        {"hex too wide", u"$100000000", true, kErrInvalidNumber, nullptr, -1},
        {"hex 33 bits", u"$1FFFFFFFF", true, kErrInvalidNumber, nullptr, -1},
        {"eleven digits", u"12345678901", true, 0, u"12345678901", kVxDouble},
        {"ten digits wrap", u"4294967295", true, 0, u"-1", kVxInt},
        {"fraction", u"1.5", true, 0, u"1.5", kVxDouble},
        {"leading point", u".5", true, 0, u"0.5", kVxDouble},
        {"exponent after fraction", u"1.5e3", true, 0, u"1500", kVxDouble},
        {"float overflow", u"1.0e999", true, kErrFloatOverflow, nullptr, -1},
        {"unclosed quote", u"x = 'abc", false, kErrQuote, nullptr, -1},
        {"string over lines", u"RETURN 'a\nb'", false, 0, u"a\nb", kVxString},
        {"invalid character", u"x = 1 ? 2", false, kErrInvalidChar, nullptr, -1},
        // statements
        {"lines", u"x = 5\nx = x + 1\nRETURN x", false, 0, u"6", kVxInt},
        {"crlf", u"x = 5\r\nx = x + 1\r\nRETURN x", false, 0, u"6", kVxInt},
        {"semicolons", u"x = 5;x = x + 1;RETURN x", false, 0, u"6", kVxInt},
        {"comments", u"* note\n' note\na = 'b'\nRETURN a", false, 0, u"b", kVxString},
        {"right assoc assign", u"b = 2\na = b = 2\nRETURN a", false, 0, u"true", kVxBool},
        {"unknown in expression", u"y + 1", false, kErrNotDefined, nullptr, -1},
        {"keywords any case", u"x = 1\nif x = 1 then\nx = 2\nend if\nReturn x", false, 0, u"2", kVxInt},
        {"assign to true", u"true = 1", false, kErrReadOnly, nullptr, -1},
        {"name of 32", set32.c_str(), false, 0, u"4", kVxInt},
        {"name of 33", set33.c_str(), false, kErrTooLong, nullptr, -1},
        {"address of 33", address33.c_str(), false, kErrTooLong, nullptr, -1},
        {"address unknown", u"x = @nothing", false, kErrNotDefined, nullptr, -1},
        {"address is a handle", u"y = 1.5\nRETURN @y < 100", false, 0, u"true", kVxBool},
        {"stack full", stack30.c_str(), false, kErrTooManyOperator, nullptr, -1},
        {"bracket error", u"RETURN (1, 2) + 1", false, kErrBracket, nullptr, -1},
        {"stray comma", u"RETURN 1, 2", false, kErrComma, nullptr, -1},
        {"no meaning dot", u"x = 1\nRETURN x.y", false, kErrNoMeaningDot, nullptr, -1},
        // control
        {"false IF skips nested blocks", u"x = 0\nIF x > 1 THEN\nIF true\nWHILE true\nWEND\nEND IF\nx = 9\nELSE\nx = 5\nEND IF\nRETURN x", false, 0, u"5", kVxInt},
        {"else if chain", u"x = 2\nIF x = 1\ny = 1\nELSE IF x = 2\ny = 2\nELSE\ny = 3\nEND IF\nRETURN y", false, 0, u"2", kVxInt},
        {"branch ran skips else if", u"x = 1\ny = 0\nIF x = 1\ny = 1\nELSE IF x = 1\ny = 2\nEND IF\nRETURN y", false, 0, u"1", kVxInt},
        {"while three passes", u"i = 0\nn = 0\nWHILE i < 3\ni = i + 1\nn = n + 10\nWEND\nRETURN n", false, 0, u"30", kVxInt},
        {"break in if", u"i = 0\nWHILE true\ni = i + 1\nIF i = 4\nBREAK\nEND IF\nWEND\nRETURN i", false, 0, u"4", kVxInt},
        {"nested loops", u"s = 0;i = 0\nWHILE i < 3\nj = 0\nWHILE j < 2\ns = s + 1;j = j + 1\nWEND\ni = i + 1\nWEND\nRETURN s", false, 0, u"6", kVxInt},
        {"open executed IF", u"IF true\nx = 1", false, kErrControl, nullptr, -1},
        {"open skipped IF", u"IF false\nx = 1", false, 0, u"", kVxVoid},
        {"ELSE mid statement", u"x = 1 ELSE", false, kErrSyntax, nullptr, -1},
        {"END alone", u"END", false, kErrSyntax, nullptr, -1},
        {"END IF without IF", u"END IF", false, kErrTooManyEmbed, nullptr, -1},
        {"ELSE without IF", u"ELSE", false, kErrElse, nullptr, -1},
        {"IF needs bool", u"IF 1\nEND IF", false, kErrLogicType, nullptr, -1},
        {"THEN without IF", u"x = 1 THEN", false, kErrThen, nullptr, -1},
        {"WHILE syntax", u"WHILE", false, kErrWhile, nullptr, -1},
        {"WEND with junk", u"WHILE false\nWEND 1", false, 0, u"", kVxVoid},
        {"WEND without WHILE", u"WEND", false, kErrTooManyEmbed, nullptr, -1},
        {"30 nested IFs", deep30.c_str(), false, kErrTooManyEmbed, nullptr, -1},
        {"28 nested IFs", deep28.c_str(), false, 0, u"1", kVxInt},
        {"if then expression", u"b = 0\nIF true THEN b = 1\nb = 2\nEND IF\nRETURN b", false, 0, u"2", kVxInt},
        {"return stops", u"RETURN 1\nRETURN 2", false, 0, u"1", kVxInt},
        {"exec string", u"s = 'x = 41;x = x + 1'\n& s\nRETURN x", false, 0, u"42", kVxInt},
        {"exec return ends run", u"& 'RETURN 7'\nRETURN 8", false, 0, u"7", kVxInt},
        {"exec needs string", u"& 5", false, kErrExecString, nullptr, -1},
        {"exec itself", u"s = '& s'\n& s", false, kErrTooManyEmbed, nullptr, -1},
        // strings and lists
        {"string char set", u"s = 'abc'\ns[0] = 65\nRETURN s", false, 0, u"Abc", kVxString},
        {"string char out of range", u"s = 'abc'\ns[3] = 65", false, kErrIndexOutOfRange, nullptr, -1},
        {"string char read", u"s = 'abc'\nRETURN s[1]", false, 0, u"98", kVxInt},
        {"string doubled 34 times", doubled.c_str(), false, kErrMathOverflow, nullptr, -1},
        {"string of the longest length", justFits.c_str(), false, 0, u"16777216", kVxInt},
        // a variable's text grows in place at the end of "s = s + t"; what else reads it
        // sees what it saw before
        {"append in a loop", u"s = ''\ni = 0\nWHILE i < 1000\ns = s + 'ab'\ni = i + 1\nWEND\nRETURN Len(s) + s[1999]",
         false, 0, u"2098", kVxInt},
        {"append the text itself", u"s = 'ab'\ns = s + 'c'\ns = s + s\ns = s + s\nRETURN s", false, 0,
         u"abcabcabcabc", kVxString},
        {"append read again later", u"s = 'a'\ns = s + 'b' + s\nt = s\ns = s + 'c'\nRETURN t + s", false, 0,
         u"abaabac", kVxString},
        {"append a number", u"s = 'a'\ns = s + 1", false, kErrMathType, nullptr, -1},
        {"string one longer than allowed", oneOver.c_str(), false, kErrMathOverflow, nullptr, -1},
        {"list grows", u"a = Array(2)\na[5] = 7\nRETURN a[5] + a[4]", false, 0, u"7", kVxInt},
        {"list read past end", u"a = Array(2)\nRETURN a[6]", false, kErrIndexOutOfRange, nullptr, -1},
        {"list negative", u"a = Array(2)\nRETURN a[-1]", false, kErrIndexOutOfRange, nullptr, -1},
        {"list fraction", u"a = Array(2)\nRETURN a[1.5]", false, kErrArrayUse, nullptr, -1},
        {"list negative double", u"a = Array(2)\nRETURN a[-1.0]", false, kErrArrayUse, nullptr, -1},
        {"list huge index", u"a = Array(2)\na[2000000000] = 1", false, kErrIndexOutOfRange, nullptr, -1},
        {"element of a call result", u"RETURN Array(3)[2]", false, 0, u"0", kVxInt},
        {"assign into a call result", u"Array(3)[1] = 5", false, kErrSetValue, nullptr, -1},
        {"index of int", u"x = 1\nRETURN x[0]", false, kErrArrayUse, nullptr, -1},
        // calls
        {"native call", u"RETURN Mod(7, 3)", false, 0, u"1", kVxInt},
        {"double call", u"RETURN Half(3)", false, 0, u"1.5", kVxDouble},
        {"one argument too many", u"RETURN Mod(7, 3, 1)", false, kErrTooManyParams, nullptr, -1},
        {"one argument too few", u"RETURN Mod(7)", false, kErrTooFewParams, nullptr, -1},
        {"callback error", u"RETURN Mod(7, 0)", false, kErrParamMismatch, nullptr, -1},
        {"parameter type", u"RETURN Mod('a', 1)", false, kErrParameterType, nullptr, -1},
        {"owned string result", u"RETURN UCase('ab') + 'c'", false, 0, u"ABc", kVxString},
        {"built-in name any case", u"RETURN mod(7, 4) + MOD(7, 4)", false, 0, u"6", kVxInt},
        {"script function", u"RETURN Fib(10)", false, 0, u"55", kVxInt},
        {"return stops function", u"RETURN Five() + 1", false, 0, u"6", kVxInt},
        {"script strings", u"RETURN Join('a', 'b')", false, 0, u"ab", kVxString},
        {"script too few", u"RETURN Join('a')", false, kErrTooFewOperand, nullptr, -1},
        {"script too many", u"RETURN Join('a', 'b', 'c')", false, kErrTooManyOperand, nullptr, -1},
        {"endless recursion", u"RETURN Forever(1)", false, kErrTooManyEmbed, nullptr, -1},
        // EXTERN syntax
        {"extern void parameter", u"EXTERN INT = F(VOID) IN x.dll", false, kErrParameterType, nullptr, -1},
        {"extern no return type", u"EXTERN Beep(INT) IN x.dll", false, kErrExternReturn, nullptr, -1},
        {"extern INTEGER", u"EXTERN INT = F(INTEGER) IN x.dll", false, kErrMathType, nullptr, -1},
        {"extern no IN", u"EXTERN INT = F(INT)", false, kErrNoDll, nullptr, -1},
        {"extern open list", u"EXTERN INT = F(INT", false, kErrExternSyntax, nullptr, -1},
        {"extern long name", extern33.c_str(), false, kErrTooLong, nullptr, -1},
        {"extern 17 parameters", u"EXTERN INT = F(INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT) IN x.dll", false, kErrTooManyParams, nullptr, -1},
        {"extern missing library", u"EXTERN INT = F(INT) IN nothing_here.dll", false, kErrLoadDll, nullptr, -1},
        {"extern outside program folder", u"EXTERN INT = getpid() IN /lib/x86_64-linux-gnu/libc.so.6", false, kErrLoadDll, nullptr, -1},
    };
    // The longer texts above, worked through: a thousand appends of 'ab' give Len 2000, and
    // s[1999] is 'b', code 98, so the sum is 2098. In "list grows", a[5] = 7 stretches the list
    // from two elements to six; the new a[4] reads as 0, so the sum is 7. The text run by & sets x
    // to 41, then 42, in the same locals, which is why the RETURN after it sees 42.
    for (const Case& c : cases) ExpectCase(c);
}

TEST_F(ScriptEngineTest, ReportNamesStatementMessageAndPlace) {
    // The units are not real objects: the numbers 1 and 2 are dressed up as pointers, and the
    // hooks compare them without following them. Unit 2 is rc1 with parent 1, and unit 1 is sheet1
    // with no parent, so walking up from 2 gives sheet1.rc1. These units work just as long as
    // names and parents are asked for through the hooks.
    struct Hooks {
        static std::u16string Name(VxUnit* u) { return reinterpret_cast<intptr_t>(u) == 1 ? u"sheet1" : u"rc1"; }
        static VxUnit* Parent(VxUnit* u) {
            return reinterpret_cast<intptr_t>(u) == 2 ? reinterpret_cast<VxUnit*>(1) : nullptr;
        }
    };
    // The hooks are shared by the whole process. The copy taken here is put back at the end, so
    // later tests don't report through functions that belong to this one.
    VxScriptUnitHooks saved = VxScriptHooksInUse();
    VxScriptHooksInUse().name = &Hooks::Name;
    VxScriptHooksInUse().parent = &Hooks::Parent;
    // Static, because the lambda below captures nothing and can still write to a variable with
    // static storage.
    static std::u16string reported;
    VxScriptHooksInUse().reportError = [](VxDocument*, std::u16string_view t) { reported = t; };
    struct Place {
        const char* label;
        const char16_t* program;
        intptr_t unit;
        const char16_t* function;
        const char16_t* expected;
    };
    // The last line of a report is the place: the program, "->", the units from the outermost
    // inwards joined by ".", then the function. A part that is absent takes its separator with it,
    // so a program alone is "a.vxd" without an arrow and a function alone is just "F".
    const Place places[] = {
        {"all parts", u"a.vxd", 2, u"OnClick", u"y = 1 / 0 ; z = 2\r\ndivid by zero.\r\na.vxd->sheet1.rc1.OnClick"},
        {"no program", nullptr, 2, u"OnClick", u"y = 1 / 0 ; z = 2\r\ndivid by zero.\r\nsheet1.rc1.OnClick"},
        {"program only", u"a.vxd", 0, nullptr, u"y = 1 / 0 ; z = 2\r\ndivid by zero.\r\na.vxd"},
        {"function only", nullptr, 0, u"F", u"y = 1 / 0 ; z = 2\r\ndivid by zero.\r\nF"},
    };
    for (const Place& p : places) {
        VxScriptTable locals;
        VxScriptEngine engine(nullptr, p.program, reinterpret_cast<VxUnit*>(p.unit), p.function);
        // The result pointer is null here: a caller that wants no value may leave it out.
        EXPECT_EQ(engine.Run(u"x = 1\ny = 1 / 0 ; z = 2\r\nw = 3", nullptr, &locals, nullptr), kErrDivideByZero) << p.label;
        EXPECT_EQ(reported, p.expected) << p.label;
        // The statement runs to the line end, past a ";"; statements before the error stay
        // done; those after it do not run.
        EXPECT_NE(locals.Find(u"x"), nullptr) << p.label;
        EXPECT_EQ(locals.Find(u"w"), nullptr) << p.label;
    }
    VxScriptHooksInUse() = saved;
    // A code without a message of its own still gives a readable text, made from the number.
    EXPECT_EQ(VxScriptErrorMessage(-1999), u"error: -1999");
}

// The engine of a scripted call is kept for the caller's next call: each report names the
// function that failed then and its statement, and a call after a failure starts clean.
TEST_F(ScriptEngineTest, EachCallReportsItsOwnFailure) {
    // FailsLater(3) calls itself with 2 and then 1; at 1 the IF is skipped and the undeclared q is
    // read. The failure thus lies three calls deep, and the report must still show "RETURN q" in
    // FailsLater.
    AddScriptFunction(u"FailsLater", std::u16string(u"n\0", 2), u"IF n > 1\nRETURN FailsLater(n - 1)\nEND IF\nRETURN q");
    static std::u16string reported;
    VxScriptUnitHooks saved = VxScriptHooksInUse();
    VxScriptHooksInUse().reportError = [](VxDocument*, std::u16string_view t) { reported = t; };
    struct Run {
        const char16_t* text;
        int error;
        const char16_t* expected;  // the report, or the result
    };
    // Good and failing runs alternate so that leftovers would show. Join(1, 2) + One(4) must give
    // 3 + 4 = 7 straight after a call that failed. Join(1) lacks an argument, so its body does not
    // start and the report names the caller's statement and just "p" as the place.
    const Run runs[] = {
        {u"RETURN Join(1, 2) + Fails(1)", kErrDivideByZero, u"x = n / 0\r\ndivid by zero.\r\np.Fails"},
        {u"RETURN Join(1, 2) + One(4)", 0, u"7"},
        {u"RETURN FailsLater(3)", kErrNotDefined, u"RETURN q\r\nnot defined varible.\r\np.FailsLater"},
        {u"x = 1\nRETURN One(x) + Join(1)", kErrTooFewOperand, u"RETURN One(x) + Join(1)\r\ntoo less operand.\r\np"},
        {u"WHILE One(1) > 2\nWEND\nRETURN Fib(10)", 0, u"55"},
    };
    // One engine serves the whole list, unlike in the other tests. That is the point: whatever it
    // keeps from a failed call is still there when the next run begins.
    VxScriptEngine engine(nullptr, u"p", nullptr, nullptr);
    for (const Run& r : runs) {
        SCOPED_TRACE(std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)));
        VxScriptTable locals;
        VxScriptValue result;
        // Cleared before the run, so a report left by an earlier row can't pass for this one's.
        reported.clear();
        ASSERT_EQ(engine.Run(r.text, nullptr, &locals, &result), r.error);
        EXPECT_EQ(r.error ? reported : result.Text(), r.expected);
        if (r.error) {
            EXPECT_EQ(engine.LastReport(), reported);
        }
    }
    VxScriptHooksInUse() = saved;
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Locals that the caller keeps: a string-only user property and values the run changes.
TEST_F(ScriptEngineTest, CallerLocalsKeepTheirRules) {
    VxScriptTable locals;
    // The final true makes the record string-only, as the check on stringOnly below confirms. Such
    // a variable refuses a number with kErrParameterType but takes a new text, and the assignment
    // must not lose the flag.
    locals.Add(new VxScriptValue(u"caption", VxAllocString(u"a"), kVxString, true, false, true));
    VxScriptValue result;
    VxScriptEngine engine(nullptr, u"p", nullptr, nullptr);
    EXPECT_EQ(engine.Run(u"caption = 5", nullptr, &locals, &result), kErrParameterType);
    EXPECT_EQ(engine.Run(u"caption = 'b' + 'c'\nn = 3", nullptr, &locals, &result), 0);
    // The lookup in capitals finds the record added in small letters: names in a table ignore
    // case.
    EXPECT_EQ(locals.Find(u"CAPTION")->Text(), u"bc");
    EXPECT_TRUE(locals.Find(u"caption")->stringOnly);
    EXPECT_EQ(locals.Find(u"n")->type, kVxInt);
    // The result record of an expression owns its text even when it names a variable.
    EXPECT_EQ(engine.Evaluate(u"caption", nullptr, &locals, &result), 0);
    // Two different buffers are required: with a shared one, the result would depend on a variable
    // that the caller may change or remove while still holding the result.
    EXPECT_NE(result.payload.s, locals.Find(u"caption")->payload.s);
    EXPECT_TRUE(result.owned);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A text runs again from the tokens its first run read; each run must still behave as a
// fresh reading of the text it is given now.
TEST_F(ScriptEngineTest, TextsReadAgainBehaveAsReadFresh) {
    // One reading of the shared buffer. The steps are order-dependent: neighbours differ by a
    // character, or repeat the same text with another flag, so that tokens kept from the step
    // before would give a wrong answer if they were trusted blindly.
    struct Step {
        const char* label;
        const char16_t* text;  // replaces the buffer's contents in place
        int32_t flag;          // the local "flag" the run sees
        int error;
        const char16_t* value;   // the result when no error
        const char16_t* report;  // the report's first line (the statement) on an error
    };
    // Worked examples: the text run by & is "s = s + 1", then "s = s + 10", then "s = s + 100", so
    // s ends as 111. In the last step the quote after 2 * 3 opens a text that runs over two line
    // ends up to the next quote; the x behind it is then read as an undeclared name, hence
    // kErrNotDefined instead of a comment.
    const Step steps[] = {
        {"first reading", u"RETURN 1 + 1", 0, 0, u"2", nullptr},
        {"one character changed at the same place", u"RETURN 5 + 1", 0, 0, u"6", nullptr},
        {"fault in a branch that does not run",
         u"IF flag = 1\nx = )( $FFFFFFFFF 'open\nEND IF\nRETURN 3", 0, 0, u"3", nullptr},
        {"the same branch run", u"IF flag = 1\nx = )( $FFFFFFFFF 'open\nEND IF\nRETURN 3", 1,
         kErrTooFewOperand, nullptr, u"x = )( $FFFFFFFFF 'open"},
        {"and skipped again", u"IF flag = 1\nx = )( $FFFFFFFFF 'open\nEND IF\nRETURN 3", 0, 0, u"3", nullptr},
        {"blocks inside a branch that does not run",
         u"IF flag = 1\n WHILE x\nIF y ; ELSE\nEND IF\n  WEND\nx = 1 / 0\nELSE\nRETURN 4\nEND IF", 0, 0, u"4", nullptr},
        {"the same branch run", u"IF flag = 1\n WHILE x\nIF y ; ELSE\nEND IF\n  WEND\nx = 1 / 0\nELSE\nRETURN 4\nEND IF",
         1, kErrNotDefined, nullptr, u"WHILE x"},
        {"a skipped ELSE IF read again when due",
         u"IF flag = 1\nRETURN 1\nELSE IF flag = 0\nRETURN 2\nEND IF", 0, 0, u"2", nullptr},
        {"fault on a loop's third pass names its statement",
         u"i = 0\nWHILE i < 5\ni = i + 1\nIF i = 3\n  x = 1 / 0\nEND IF\nWEND", 0, kErrDivideByZero, nullptr,
         u"x = 1 / 0"},
        {"texts run by & differ on each pass",
         u"s = 0\ni = 0\nt = '1'\nWHILE i < 3\n& 's = s + ' + t\nt = t + '0'\ni = i + 1\nWEND\nRETURN s", 0, 0,
         u"111", nullptr},
        {"fault inside a text run by &", u"t = 'y = 2 ; z = 1 / 0'\n& t", 0, kErrDivideByZero, nullptr,
         u"z = 1 / 0"},
        {"a comment only at a statement's start", u"s = '*' + 'x'\n* s = 0\n 'x\nRETURN s", 0, 0, u"*x", nullptr},
        {"a quote after a statement's start opens a text", u"s = 2 * 3 ' 4\n* x\n'x = 0\nRETURN s", 0,
         kErrNotDefined, nullptr, u"s = 2 * 3 ' 4"},
    };
    static std::u16string reported;
    VxScriptUnitHooks saved = VxScriptHooksInUse();
    VxScriptHooksInUse().reportError = [](VxDocument*, std::u16string_view t) { reported = t; };
    std::u16string buffer;
    // The texts in the steps are shorter than 256 characters, so assign refills this one buffer
    // without moving it. Different contents then turn up at the same address, which is the
    // situation where recognising a text by its address alone would go wrong.
    buffer.reserve(256);
    for (const Step& step : steps) {
        // Twice each: the second run reads the tokens the first one kept.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(std::string(step.label) + (pass ? " (again)" : ""));
            buffer.assign(step.text);
            const char16_t* data = buffer.data();
            VxScriptTable locals;
            // The flag decides which branch runs, so the same text takes different paths. It is
            // added to a table made for this pass; x or i from an earlier pass can't hide an
            // undeclared name.
            locals.Add(new VxScriptValue(u"flag", &step.flag, kVxInt));
            VxScriptValue result;
            // The engine is new on each pass as well, so tokens that are read again must have been
            // kept somewhere that outlasts an engine.
            VxScriptEngine engine(nullptr, u"p", nullptr, nullptr);
            reported.clear();
            EXPECT_EQ(engine.Run(buffer, nullptr, &locals, &result), step.error);
            EXPECT_EQ(buffer.data(), data) << "the text stays in one buffer";
            if (step.error == 0) {
                EXPECT_EQ(result.Text(), step.value);
            } else {
                // A report separates its lines with \r\n; cutting at the first \r leaves the
                // failing statement alone.
                EXPECT_EQ(reported.substr(0, reported.find(u'\r')), step.report);
            }
        }
    }
    VxScriptHooksInUse() = saved;
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Scripted calls reuse the locals tables of calls that ended: each call must still start
// from its own parameters alone, whatever the calls before it declared, passed or removed.
TEST_F(ScriptEngineTest, EachCallStartsWithOnlyItsParameters) {
    // Declares and ReadsX work as a pair: the first leaves an x in its locals, and the second
    // succeeds wrongly if its call gets that table with x still in it.
    AddScriptFunction(u"Declares", std::u16string(u"a\0", 2), u"x = a\nRETURN x");
    AddScriptFunction(u"ReadsX", u"", u"RETURN x");
    // The parameter is changed in place by the append. The caller's own s must stay 'a', so
    // Appends(s) + Appends(s) + s is "a!" + "a!" + "a".
    AddScriptFunction(u"Appends", std::u16string(u"s\0", 2), u"s = s + '!'\nRETURN s");
    // A failing EXTERN takes its name out of the locals first: here the parameter's record.
    AddScriptFunction(u"DropsParameter", std::u16string(u"n\0", 2), u"EXTERN INT = n() IN missing.so");
    // The order of the rows matters, since a call is checked against what the calls before it left
    // behind. DropsParameter removes its own parameter record and then fails; it is called twice,
    // and good calls follow: One(1) + Join(2, 3) + One(4) = 1 + 5 + 4 = 10. In the nested row the
    // inner calls end before the outer one starts: Join('q', '7') gives "q7", then Join('p', "q7")
    // gives "pq7".
    const Case cases[] = {
        {"two parameters", u"RETURN Join(1, 2)", false, 0, u"3", kVxInt},
        {"then one of another name", u"RETURN One('b')", false, 0, u"b", kVxString},
        {"calls as arguments of a call", u"RETURN Join(One('p'), Join('q', One('7')))", false, 0, u"pq7", kVxString},
        {"a local each call declares", u"RETURN Declares(4) + Declares(5)", false, 0, u"9", kVxInt},
        {"is gone for the next call", u"RETURN ReadsX()", false, kErrNotDefined, nullptr, -1},
        {"a text parameter changed and returned", u"s = 'a'\nRETURN Appends(s) + Appends(s) + s", false, 0,
         u"a!a!a", kVxString},
        {"a parameter removed by its call", u"RETURN DropsParameter(1)", false, kErrLoadDll, nullptr, -1},
        {"and the same call again", u"RETURN DropsParameter(2)", false, kErrLoadDll, nullptr, -1},
        {"calls after it", u"RETURN One(1) + Join(2, 3) + One(4)", false, 0, u"10", kVxInt},
        {"recursion", u"RETURN Fib(15)", false, 0, u"610", kVxInt},
        {"too few arguments", u"RETURN Join(1)", false, kErrTooFewOperand, nullptr, -1},
        {"too many arguments", u"RETURN One(1, 2)", false, kErrTooManyOperand, nullptr, -1},
        {"and a good call after them", u"RETURN Join('j', One('k'))", false, 0, u"jk", kVxString},
    };
    for (const Case& c : cases) ExpectCase(c);
}

// A function keeps the tokens of its body between calls; a body that is no longer the text
// they were read from is read afresh, even when it changed in its own buffer.
TEST_F(ScriptEngineTest, ChangedFunctionBodyIsReadAfresh) {
    AddScriptFunction(u"Body", u"", u"RETURN 1");
    // The descriptor stays in the global table while its body is changed underneath it, so this
    // pointer holds good until the Remove at the end.
    VxScriptFunction* fn = VxScriptGlobals().Find(u"Body")->payload.fn;
    // Turns a failed run into the word "error", so that one comparison covers both outcomes. Since
    // the calling text "RETURN Body()" stays the same, a changed answer can come just from the
    // body.
    auto run = [] {
        int code = 0, type = 0;
        std::u16string report;
        std::u16string value = RunCase({"", u"RETURN Body()", false, 0, nullptr, -1}, &code, &type, &report);
        return code ? u"error" : value;
    };
    EXPECT_EQ(run(), u"1");
    EXPECT_EQ(run(), u"1");
    // Index 7 is the digit in "RETURN 1": six letters, a space, then the '1'. The address and the
    // length stay as they were, so the contents are the sole sign that the kept tokens are out of
    // date.
    fn->body[7] = u'2';
    EXPECT_EQ(run(), u"2") << "changed in place";
    // The descriptor owns its body, so the old text is freed before the pointer is replaced, and
    // the new one comes from VxAllocString because the descriptor will release it. The allocator
    // may hand back the same address for the new text, which is one more way for an old reading to
    // look current.
    VxFreeString(fn->body);
    fn->body = VxAllocString(u"RETURN 1 +");
    EXPECT_EQ(run(), u"error") << "a new text";
    VxFreeString(fn->body);
    fn->body = VxAllocString(u"RETURN 30 + 3");
    // The body before this one failed to run; that failure must not stick to the function once it
    // has a good text, and 30 + 3 gives 33.
    EXPECT_EQ(run(), u"33");
    // Also ends the life of the descriptor, so fn must not be used after this line.
    VxScriptGlobals().Remove(u"Body");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A statement run again finds its names where it found them before only while the tables
// it looked in are unchanged: each run must see the tables of now.
TEST_F(ScriptEngineTest, NamesAreFoundInTheTablesOfEachRun) {
    // The last pass has i = 1, so the result is x + 1 and shows directly which x was found: 1
    // gives 2, 10 gives 11, 100 gives 101. The loop makes "y = x + i" run twice in one run, so a
    // remembered place for x is used within a run as well as between runs.
    const char16_t* text = u"i = 0\nWHILE i < 2\ny = x + i\ni = i + 1\nWEND\nRETURN y";
    VxScriptTable first, second, empty, other;
    int32_t one = 1, ten = 10, hundred = 100, seven = 7, two = 2;
    // Not in any table yet: a later step adds it to the global table, which from then on holds it.
    // The step that removes x from there ends its life, so the pointer is good for the steps in
    // between.
    auto* global = new VxScriptValue(u"x", &hundred, kVxInt);
    struct Step {
        const char* label;
        std::function<void()> change;  // what happens before the run
        VxScriptTable* locals;
        int error;
        const char16_t* value;
    };
    // The tables carry over from step to step, so the steps can't be reordered. They move x
    // between locals and globals: a local x hides the global one, 7 + 1 = 8 instead of 101, and
    // taking it out uncovers the global again. The second table spells the name "X" and must still
    // match.
    const Step steps[] = {
        {"a local", [&] { first.Add(new VxScriptValue(u"x", &one, kVxInt)); }, &first, 0, u"2"},
        {"the same table again", [] {}, &first, 0, u"2"},
        {"the local removed and declared anew", [&] {
             first.Remove(u"x");
             // The new record has the same name in the same table and may even get the address of
             // the old one. The result has to become 2 + 1 = 3, so what was remembered about the
             // removed record may not be used.
             first.Add(new VxScriptValue(u"x", &two, kVxInt));
         }, &first, 0, u"3"},
        {"another table", [&] { second.Add(new VxScriptValue(u"X", &ten, kVxInt)); }, &second, 0, u"11"},
        {"a global where no local has the name", [&] { VxScriptGlobals().Add(global); }, &empty, 0, u"101"},
        {"the same global from another table", [] {}, &other, 0, u"101"},
        {"a local added in front of the global", [&] { empty.Add(new VxScriptValue(u"x", &seven, kVxInt)); },
         &empty, 0, u"8"},
        {"the global's value changed", [&] {
             empty.Remove(u"x");
             // Written straight into the record, without adding to or removing from the global
             // table. A remembered place may still be right here, but a remembered value would not
             // be: 201 is expected, not 101.
             global->payload.i = 200;
         }, &empty, 0, u"201"},
        {"the global gone", [&] { VxScriptGlobals().Remove(u"x"); }, &empty, kErrNotDefined, nullptr},
        {"and from the other table", [] {}, &other, kErrNotDefined, nullptr},
        {"a text instead of a number", [&] { empty.Add(new VxScriptValue(u"x", VxAllocString(u"a"), kVxString, true)); },
         &empty, kErrMathType, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"p", nullptr, nullptr);
        // Stops at the first wrong code, because the steps after it build on the tables this one
        // leaves.
        ASSERT_EQ(engine.Run(text, nullptr, step.locals, &result), step.error);
        if (step.error == 0) {
            EXPECT_EQ(result.Text(), step.value);
        }
    }
}

// Statements worked out from numbers alone give what the evaluation stack gives: integer
// overflow into doubles, unary signs, comparisons of mixed numbers, and the errors with
// the statement they name; the token budget counts each of their tokens. Elements of lists
// read and assigned the same: a target past the end grows its list when its "]" is read,
// and an element, index or list that is not a number or a list goes as read token by token.
// So do control statements that call scripted functions, each call made when its ")" is
// read (the budget of the tokens before it spent first), and those where a call's result
// or a name after it is not a number, which go on as the stack would from that token.
TEST_F(ScriptEngineTest, NumberStatementsKeepTheirResultsErrorsAndBudget) {
    // The value column does double duty: for a good run it is the result, for a failing one it is
    // the statement the report must name. The budget is exact, not an upper bound, as the loop at
    // the end of the test proves by trying the smaller ones.
    struct Row {
        const char* label;
        const char16_t* text;
        int error;
        const char16_t* value;      // the result, or the failing statement
        int64_t budget;             // the fewest tokens it runs in; -1: no budget
    };
    // Budgets can be counted by hand. "a = 1", a line end and "b = a + q" are 3 + 1 + 5 = 9
    // tokens, q included. RETURN ((One(2)) + 1) * 2 has 14 with its end, and the body of One,
    // RETURN b and its end, adds 3, which makes 17. Results too: i * i + 1 for 0 to 3 is 1 + 2 + 5
    // + 10 = 18, and a[4] = a[3] + 1 can read a[3] because the list has already grown.
    const Row rows[] = {
        {"a loop", u"i = 0\nWHILE i < 5\ni = i + 1\nWEND\nRETURN i", 0, u"5", 79},
        {"a loop left by BREAK",
         u"i = 0\nx = 0\nWHILE i < 10\nx = i * 2 + 1\ni = i + 1\nIF x > 7\nBREAK\nEND IF\nWEND\nRETURN x", 0, u"9",
         151},
        {"overflow and signs", u"x = 2147483647\ny = x + 1\nz = -x * 3 - (2 - 5.5) \nRETURN y + z", 0,
         u"-4294967289.5", 28},
        {"a comparison kept", u"x = 1\ny = x < 2.5\nIF y\nx = 3\nELSE\nx = 4\nEND IF\nRETURN x", 0, u"3", 24},
        {"recursion", u"RETURN Fib(6)", 0, u"8", 374},
        {"a name not declared", u"a = 1\nb = a + q\nRETURN b", kErrNotDefined, u"b = a + q", 9},
        {"a bool in a sum", u"a = true\nb = a + 1\nRETURN b", kErrMathType, u"b = a + 1", 10},
        {"a number as a condition", u"a = 3\nWHILE a\nWEND", kErrLogicType, u"WHILE a", 7},
        {"an operator too many", u"x = 3 +\nRETURN x", kErrTooFewOperand, u"x = 3 +", 5},
        {"two values", u"RETURN 1 2", kErrSyntax, u"RETURN 1 2", 4},
        {"a list filled past its end and summed",
         u"a = Array(0)\ni = 0\nWHILE i < 4\na[i] = i * i + 1\ni = i + 1\nWEND\ns = 0\ni = 0\n"
         u"WHILE i < 4\ns = s + a[i]\ni = i + 1\nWEND\nRETURN s", 0, u"18", 222},
        {"a target grows its list before the right side is read", u"a = Array(2)\na[4] = a[3] + 1\nRETURN a[4] * 10 + a[3]",
         0, u"10", 32},
        {"elements as indexes, doubles as indexes",
         u"a = Array(3)\na[2.0] = 1.5\na[1] = 2\nx = a[a[1]] * 2 + a[2.0] - a[a[0] + 1]\nRETURN x", 0, u"2.5", 51},
        {"elements in conditions and signs", u"a = Array(3)\na[1] = 7\nIF a[1] > 5\nRETURN -a[1]\nEND IF\nRETURN 0", 0,
         u"-7", 29},
        {"an element that is a text", u"a = Array(3)\na[2] = 'z'\ni = 0\nWHILE i < 3\nx = a[i]\ni = i + 1\nWEND\nRETURN x",
         0, u"z", 89},
        {"a text assigned to a grown element", u"a = Array(1)\nt = 'y'\na[2] = t\nRETURN a[2]", 0, u"y", 24},
        {"a character of a text", u"s = 'AB'\nx = s[1] + 1\nRETURN x", 0, u"67", 16},
        {"an element past the end read", u"a = Array(2)\nx = a[2] + 1", kErrIndexOutOfRange, u"x = a[2] + 1", 13},
        {"a fraction as an index", u"a = Array(2)\nx = 1 + a[0.5]", kErrArrayUse, u"x = 1 + a[0.5]", 15},
        {"a bool as an index", u"a = Array(2)\nx = a[1 < 2]", kErrArrayUse, u"x = a[1 < 2]", 15},
        {"a negative target", u"a = Array(2)\na[-1] = 3", kErrIndexOutOfRange, u"a[-1] = 3", 12},
        {"a target too far", u"a = Array(2)\na[2000000] = 3", kErrIndexOutOfRange, u"a[2000000] = 3", 11},
        {"an element of a number", u"n = 3\nx = n[0]", kErrArrayUse, u"x = n[0]", 10},
        {"a text element in a sum", u"a = Array(2)\na[0] = 'x'\ny = a[0] + 1", kErrMathType, u"y = a[0] + 1", 23},
        {"a bracket left open", u"a = Array(2)\nx = a[0 + 1", kErrBracket, u"x = a[0 + 1", 15},
        {"calls in a sum", u"RETURN Join(1, 2) * Join(3, 4) - 1", 0, u"20", 27},
        {"a call in a condition", u"IF Join(1, 2) > 2\nRETURN 1\nEND IF\nRETURN 0", 0, u"1", 18},
        {"a loop whose condition calls", u"i = 0\nWHILE Join(i, 1) < 4\ni = i + 1\nWEND\nRETURN i", 0, u"3", 93},
        {"a call in brackets", u"RETURN ((One(2)) + 1) * 2", 0, u"6", 17},
        {"a sign before a bracket", u"RETURN -(One(2) - 7)", 0, u"5", 14},
        {"a sign before a call", u"RETURN (One(2) - 7) * -One(3.5)", kErrTooFewOperand,
         u"RETURN (One(2) - 7) * -One(3.5)", 14},
        {"a call without arguments", u"RETURN 2 * Five() + Five()", 0, u"15", 17},
        {"a native call after a scripted one", u"RETURN One(2) + Mod(7, 4)", 0, u"5", 16},
        {"a double from a call", u"x = 2\nRETURN One(x * 1.5) + 2147483647", 0, u"2147483650", 17},
        {"a bool from a call", u"IF One(true)\nRETURN 1\nEND IF", 0, u"1", 12},
        {"texts from calls", u"RETURN One('a') + One('b')", 0, u"ab", 17},
        {"a text from a call, then a number", u"RETURN One('a') + One('b') + 1", kErrMathType,
         u"RETURN One('a') + One('b') + 1", 19},
        {"a text from the last call", u"RETURN 1 + One('a')", kErrMathType, u"RETURN 1 + One('a')", 11},
        {"nothing returned", u"RETURN One(1) + Nothing()", kErrMathType, u"RETURN One(1) + Nothing()", 17},
        {"a call that fails inside", u"RETURN 1 + Fails(2) + One(3)", kErrDivideByZero, u"x = n / 0", 13},
        {"too few arguments after a call", u"RETURN One(1) + Join(1)", kErrTooFewOperand,
         u"RETURN One(1) + Join(1)", 13},
        {"too many arguments after a call", u"RETURN One(1) + One(1, 2)", kErrTooManyOperand,
         u"RETURN One(1) + One(1, 2)", 15},
        {"a bool name after a call", u"b = true\nRETURN One(1) + b", kErrMathType, u"RETURN One(1) + b", 15},
        {"a bool after a product that worked out", u"b = true\nRETURN b + One(1) * 2", kErrMathType,
         u"RETURN b + One(1) * 2", 17},
        {"a bool in a later call's arguments", u"b = true\nRETURN One(1) + One(2 * 3 - b)", kErrMathType,
         u"RETURN One(1) + One(2 * 3 - b)", 21},
        {"a text name after a call", u"s = 'x'\nRETURN One(1) + s", kErrMathType, u"RETURN One(1) + s", 15},
        {"a name not declared after a call", u"RETURN One(1) + q", kErrNotDefined, u"RETURN One(1) + q", 10},
        {"a name that is no function after a call", u"q = 1\nRETURN One(1) + q(2)", kErrTooManyOperand,
         u"RETURN One(1) + q(2)", 18},
        {"recursion too deep", u"RETURN Forever(1)", kErrTooManyEmbed, u"RETURN Forever(n + 1)", -1},
    };
    static std::u16string reported;
    VxScriptUnitHooks saved = VxScriptHooksInUse();
    // Keeps just the statement, the part up to the first \r, since that is what the rows give.
    VxScriptHooksInUse().reportError = [](VxDocument*, std::u16string_view t) { reported = t.substr(0, t.find(u'\r')); };
    // The guard is made before the run and lives until the lambda returns, so its limit covers the
    // whole run, scripted calls included. The result record belongs to the caller and outlives the
    // locals and the engine, which lets the caller read its text after both are gone.
    auto run = [](const Row& row, int64_t budget, VxScriptValue& result) {
        VxScriptTable locals;
        VxScriptEngine engine(nullptr, u"p", nullptr, nullptr);
        VxScriptBudget guard(budget);
        return engine.Run(row.text, nullptr, &locals, &result);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The second pass must give the same result within the same budget: reading tokens kept
        // from the first pass may not change how many are counted.
        for (int pass = 0; pass < 2; ++pass) {
            VxScriptValue result;
            reported.clear();
            ASSERT_EQ(run(row, row.budget, result), row.error);
            EXPECT_EQ(row.error ? reported : result.Text(), row.value);
        }
        // A budget of -1 means no limit, so there is no smaller one to try; endless recursion has
        // to be stopped by the nesting limit instead.
        if (row.budget < 0) continue;
        // Every smaller budget runs out somewhere on the way.
        for (int64_t budget = 0; budget < row.budget; ++budget) {
            // For the first loop, budgets 0 to 78 must fail and 79 has passed above, so 79 is
            // exactly what it needs. Running out gives kErrTooManyEmbed, the same code as nesting
            // too deep, even in rows whose full budget ends in another error: the budget has to
            // run out before that error is reached.
            VxScriptValue result;
            ASSERT_EQ(run(row, budget, result), kErrTooManyEmbed) << budget << " tokens";
        }
    }
    VxScriptHooksInUse() = saved;
}

}  // namespace
}  // namespace vx
