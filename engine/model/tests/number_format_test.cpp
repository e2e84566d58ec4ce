// The engine's number texts: the six-decimal form, exact round trips where six decimals
// would lose the value, integer and list readers, and independence from the C locale.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "engine/model/vx_number_format.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

std::u16string Format(int decimals, double value, int* length = nullptr) {
    char16_t out[kVxNumberBufferSize];
    int n = VxFormatNumber(out, decimals, value);
    if (length != nullptr) *length = n;
    return out;
}

TEST(NumberFormatTest, WritesTheEngineForm) {
    struct Case {
        const char* name;
        int decimals;
        double value;
        std::u16string_view text;
    } cases[] = {
        {"trailing zeros go", -1, 3.140000, u"3.14"},
        {"integral value loses its point", -1, 100, u"100"},
        {"negative fraction", -1, -0.5, u"-0.5"},
        {"two point zero", -1, 2.0, u"2"},
        {"negative zero is zero", -1, -0.0, u"0"},
        {"six decimals kept when exact", -1, 0.125, u"0.125"},
        {"tiny value is not written as zero", -1, 1e-7, u"0.0000001"},
        {"third keeps every digit it needs", -1, 1.0 / 3, u"0.3333333333333333"},
        {"huge value in exponent form", -1, 1e300, u"1e+300"},
        {"smallest denormal", -1, 5e-324, u"5e-324"},
        {"fixed decimals", 2, 3.14159, u"3.14"},
        {"fixed decimals keep zeros", 3, 2, u"2.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.decimals, c.value), c.text) << c.name;

    int n = 0;
    EXPECT_EQ(Format(-1, std::nan(""), &n), u"");
    EXPECT_EQ(n, -1);
    EXPECT_EQ(Format(-1, HUGE_VAL, &n), u"");
    EXPECT_EQ(n, -1);
    EXPECT_EQ(Format(2, 1e300, &n), u"") << "a fixed print over 39 characters fails";
    EXPECT_EQ(n, -1);
}

TEST(NumberFormatTest, EveryFiniteValueReadsBackExactly) {
    const double values[] = {0,       1e-7,  -1e-7,   1.0 / 3, 0.1,          123456789.123456789,
                             1e300,   -1e300, DBL_MAX, DBL_MIN, 5e-324,      4503599627370497.0,
                             359.9999999999, 1e21, 1e22, 0.000001, 0.0000015, -273.15};
    for (double v : values) {
        std::u16string text = VxFormatNumber(v);
        ASSERT_LE(text.size(), 39u) << v;
        double back = -1;
        EXPECT_TRUE(ParseNumber(text, back)) << v;
        EXPECT_EQ(back, v) << std::string(text.begin(), text.end());
    }
}

// The -1 form as it was printed before the integer path for values below 2^32: the
// six-decimal print, trimmed, kept when it reads back, otherwise the shortest exact text.
std::u16string PrintedThroughCharconv(double value) {
    if (!std::isfinite(value)) return u"";
    if (value == 0) value = 0;
    char text[39];
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (r.ec == std::errc()) {
        int n = static_cast<int>(r.ptr - text);
        while (n > 0 && text[n - 1] == '0') --n;
        if (n > 0 && text[n - 1] == '.') --n;
        double back = 0;
        auto b = std::from_chars(text, text + n, back);
        if (b.ec == std::errc() && b.ptr == text + n && back == value) return std::u16string(text, text + n);
    }
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (r.ec != std::errc()) r = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    return r.ec == std::errc() ? std::u16string(text, r.ptr) : std::u16string();
}

// Values of every kind a document holds, and the edges of the integer path: its range,
// rounding of millionths up and down and ties between two, values that six decimals lose,
// the smallest and denormal values.
TEST(NumberFormatTest, WritesWhatTheCharconvPrintWrites) {
    const double edges[] = {0.5,
                            80.25,
                            -48.75,
                            1.0 / 128,                 // 0.0078125: a tie of millionths, loses its 5
                            -1.0 / 128,
                            8589934592.0 + 1.0 / 128,  // a tie beyond the integer path
                            4294967296.0 + 1.0 / 128,
                            4294967295.75,
                            4294967296.0,
                            -4294967295.999999,
                            0.0000005,
                            0.0000015,
                            0.0000004999,
                            0.000001,
                            0.9999995,
                            0.99999949999,
                            999999.9999995,
                            1e-300,
                            5e-324,
                            -1e-7,
                            0.1,
                            0.3,
                            296.9,
                            2.675,
                            1e15 + 0.5,
                            12345678.123456,
                            123456789.123456,
                            0.1 + 0.2};
    for (double v : edges) EXPECT_EQ(VxFormatNumber(v), PrintedThroughCharconv(v)) << v;

    std::mt19937_64 random(24);
    std::vector<double> values;
    for (int i = 0; i < 40000; ++i) {
        uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);                                                        // any bits
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 90)));
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 64);  // 1/64ths
        const double tens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e9};
        values.push_back(static_cast<double>(static_cast<int64_t>(random() >> 20) - (int64_t{1} << 43)) /
                         tens[random() % 9]);                                         // decimals
        values.push_back(std::nextafter(static_cast<double>(random() % 100000) / 1000, (random() & 1) ? 1e9 : -1e9));
    }
    for (double v : values) ASSERT_EQ(VxFormatNumber(v), PrintedThroughCharconv(v)) << v;

    // Appending writes the same text after what is there.
    std::u16string text = u"x=";
    VxAppendNumber(text, 2.5);
    VxAppendNumber(text, std::nan(""));
    VxAppendNumber(text, -1e300);
    EXPECT_EQ(text, u"x=2.5-1e+300");
}

TEST(NumberFormatTest, WritesColoursAndIntegers) {
    struct Case {
        int32_t value;
        std::u16string_view colour, decimal;
    } cases[] = {
        {0, u"$0", u"0"},
        {0x00C0FF, u"$C0FF", u"49407"},
        {0xFFFFFF, u"$FFFFFF", u"16777215"},
        {-1, u"$FFFFFFFF", u"-1"},
        {INT32_MIN, u"$80000000", u"-2147483648"},
        {INT32_MAX, u"$7FFFFFFF", u"2147483647"},
        {10, u"$A", u"10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VxColorText(c.value), c.colour) << c.value;
        EXPECT_EQ(VxIntText(c.value), c.decimal) << c.value;
    }
}

TEST(NumberFormatTest, ReadsNumbersAndRejectsWhatIsNotOne) {
    struct Case {
        const char* name;
        std::u16string_view text;
        bool whole;
        double value;
    } cases[] = {
        {"plain", u"10.5", true, 10.5},
        {"sign and spaces", u"  +2", true, 2},
        {"exponent", u"1e300", true, 1e300},
        {"overflow", u"1e400", false, 0},
        {"not a number", u"nan", false, 0},
        {"infinity", u"inf", false, 0},
        {"empty", u"", false, 0},
        {"decimal comma is not a point", u"1,5", false, 1},
        {"double sign", u"+-1", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ParseNumber(c.text, v), c.whole) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }

    double list[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseNumberList(u"1,-2.5,3e1,4", list, 4), 4);
    EXPECT_EQ(list[1], -2.5);
    EXPECT_EQ(list[2], 30);
    double partial[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseNumberList(u"1,2,x,4", partial, 4), 2);
    EXPECT_EQ(partial[2], 9);
}

// Plain decimals are read without from_chars; whatever the text, the value and the count
// of characters used are what from_chars gives on the text's number characters.
TEST(NumberFormatTest, PlainDecimalsReadAsFromCharsReadsThem) {
    auto reference = [](const std::string& text, double& value) -> size_t {
        value = 0;
        double v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr == text.data() || !std::isfinite(v)) return 0;
        value = v;
        return static_cast<size_t>(r.ptr - text.data());
    };
    std::vector<std::string> texts = {"0",     "-0",  "007",   "15.75", "-3",   "80,5", "0.1",  "5.",   ".5",
                                      "-.5",   "1e5", "1.5E2", "1.5e",  "2x",   "9007199254740993", "0x10",
                                      "-",     "1.",  "123456789012345678901234", "0.30000000000000004",
                                      "4503599627370497.5", "1.0000000000000000000000001", "99999999999999999999"};
    std::mt19937 random(7);
    const char alphabet[] = "0123456789999.-e,";
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        int length = 1 + static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k) t += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double expected = 0, got = -1;
        size_t used = reference(t, expected);
        EXPECT_EQ(ParseNumberPrefix(std::u16string(t.begin(), t.end()), got), used) << t;
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t;
        EXPECT_EQ(got, expected) << t;
    }
}

// The plain road gives what the general rules give: the same count of units used and the
// same bits, for the edges of its shape (where it must hand over and where it may not)
// and for random texts of that shape and of shapes near it.
TEST(NumberFormatTest, PlainNumbersReadAsTheGeneralRulesReadThem) {
    using number_detail::ReadNumberByGeneralRules;
    using number_detail::ReadPlainNumberPrefix;
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // Whether the text reads as the general rules read it, given what was read of it;
    // false (with a failure) when the roads differ.
    auto same = [&](std::u16string_view text, size_t used, double read) {
        double general = -7;
        const size_t expected = ReadNumberByGeneralRules(text, general);
        if (used == expected && bits(read) == bits(general)) return true;
        ADD_FAILURE() << std::string(text.begin(), text.end()) << ": " << used << " units, " << read
                      << "; the general rules " << expected << " units, " << general;
        return false;
    };
    const struct {
        std::u16string_view text;
        bool plain;  // read by the plain road
    } kEdges[] = {
        {u"0", true}, {u"-0", true}, {u"80.5", true}, {u"-3", true}, {u"15.75", true}, {u"0.1", true},
        {u"2.675", true}, {u"-0.30000000000000004", false},  // 17 digits above 2^53
        {u"9007199254740992", true},           // 2^53
        {u"9007199254740993", false},          // 2^53 + 1: not an exact double
        {u"900719925474099.3", false},
        {u"9007199254740992e22", true}, {u"9007199254740991e-22", true},
        {u"1e22", true}, {u"1e23", false}, {u"1e-22", true}, {u"1e-23", false},
        {u"1.5e21", true}, {u"123.456e-20", false}, {u"0.000000000000000001", true},
        {u"1234567890123456789", false},       // 19 digits above 2^53
        {u"00000000000000000001", false},      // 20 digits
        {u"1e", true}, {u"1e+", true}, {u"1E-", true}, {u"1.5e", true}, {u"1e5x", true}, {u"2.5E-3", true},
        {u"1e0005", true}, {u"1e00005", false}, {u"1e-0", true}, {u"-0e5", true}, {u"0e-22", true},
        {u"0e-23", false}, {u"3e22", true}, {u"1e9999", false}, {u"1.7976931348623157e308", false},
        {u"-.5", false}, {u".5", false}, {u"5.", false}, {u"5.e3", false}, {u"+5", false}, {u" 5", false},
        {u"-", false}, {u"", false}, {u"e5", false}, {u"inf", false}, {u"-nan", false},
        {u"12\u0661", true}, {u"1.2.3", true}, {u"2e-3.5", true}, {u"7,8", true}, {u"0x1A", true},
    };
    for (const auto& e : kEdges) {
        double read = -7;
        const size_t used = ParseNumberPrefix(e.text, read);
        same(e.text, used, read);
        double v = -7;
        EXPECT_EQ(ReadPlainNumberPrefix(e.text, v) > 0, e.plain) << std::string(e.text.begin(), e.text.end());
        if (!e.plain) {
            EXPECT_EQ(v, -7) << "a text the plain road hands over is not written to";
        }
    }

    // Random texts: a start (sign, space, nothing), whole digits and a fraction, each part
    // sometimes left out or spoiled, and four endings of each: none, an exponent, a tail,
    // both. Mantissas near 2^53 and exponents near 22 come often, as do digits 0 and 9.
    // Each start draws its choices from the bits of one random number and its digits from
    // another; each ending from a third.
    std::mt19937_64 random(53);
    const char16_t kDigits[] = u"0123456789990000";
    const std::u16string_view kStarts[] = {u"", u"", u"", u"", u"", u"", u"", u"", u"-", u"-", u"-", u"-",
                                           u"+", u" ", u"+-", u"--"};
    const std::u16string_view kTails[] = {u"",  u"",  u"",  u"",  u"",  u",", u" ", u".",
                                          u"e", u"E", u"-", u"+", u"x", u"5", u".5", u"\u0665"};
    char16_t text[96];
    int plain = 0, failures = 0;
    const int kTexts = 1200000;
    uint64_t r = 0;
    auto take = [&r](int bitCount) {
        const int v = static_cast<int>(r & ((uint64_t{1} << bitCount) - 1));
        r >>= bitCount;
        return v;
    };
    for (int i = 0; i < kTexts / 4 && failures < 10; ++i) {
        r = random();
        const uint64_t digitBits = random();
        size_t start = 0;
        for (char16_t c : kStarts[take(4)]) text[start++] = c;
        if (take(3) == 0)
            for (char16_t c : std::u16string_view(u"900719925474099")) text[start++] = c;
        for (int k = 0, count = take(5) % 20; k < count; ++k) text[start++] = kDigits[(digitBits >> (3 * k)) & 15];
        if (take(2) != 0) {
            text[start++] = u'.';
            for (int k = 0, count = take(4); k < count; ++k)
                text[start++] = kDigits[(digitBits >> (4 * k + 1)) & 15];
        }
        r = random();
        for (int ending = 0; ending < 4; ++ending) {
            if (ending == 3) r = random();
            size_t n = start;
            if (ending & 1) {
                text[n++] = take(1) ? u'e' : u'E';
                if (const int sign = take(2); sign == 1) text[n++] = u'+';
                else if (sign == 2) text[n++] = u'-';
                for (int k = take(3) == 0 ? 1 + take(1) : 0; k > 0; --k) text[n++] = u'0';
                if (take(3) != 0) {
                    int exponent = take(2) == 0 ? take(17) : 15 + take(4);
                    char16_t digits[8];
                    int d = 0;
                    do {
                        digits[d++] = static_cast<char16_t>(u'0' + exponent % 10);
                        exponent /= 10;
                    } while (exponent != 0);
                    while (d > 0) text[n++] = digits[--d];
                }
            }
            if (ending & 2)
                for (char16_t c : kTails[take(4)]) text[n++] = c;
            // A text the plain road hands over is read by the general rules alone.
            const std::u16string_view t(text, n);
            double v = -7;
            const size_t used = ReadPlainNumberPrefix(t, v);
            if (used == 0) continue;
            ++plain;
            if (!same(t, used, v)) ++failures;
        }
    }
    // Both roads are taken often.
    EXPECT_GT(plain, kTexts / 4);
    EXPECT_LT(plain, kTexts * 3 / 4);
}

TEST(NumberFormatTest, ReadsIntegersDecimalOrDollarHex) {
    struct Case {
        const char* name;
        std::u16string_view text;
        bool whole;
        int32_t value;
    } cases[] = {
        {"dollar hex", u"$1F", true, 31},
        {"trailing garbage", u"12x", false, 12},
        {"negative", u"-5", true, -5},
        {"full 32-bit hex pattern", u"$FFFFFFFF", true, -1},
        {"empty", u"", false, 0},
        {"dollar alone", u"$", false, 0},
        {"beyond 32 bits", u"99999999999", false, INT32_MAX},
        {"hex beyond 32 bits", u"$1FFFFFFFF", false, INT32_MAX},
        {"hex garbage", u"$FFx", false, 255},
    };
    for (const Case& c : cases) {
        int32_t v = -7;
        EXPECT_EQ(ParseIntValue(c.text, v), c.whole) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
}

// The plain integer road (decimal, and "$" hexadecimal read a word of four units at a
// time) against the general integer rules: a table of edges (each digit count, units at
// either side of each digit range, units beyond ASCII whose low byte is a digit, a bad
// unit in each place of either word), then random texts of hexadecimal digits and near
// misses. Where the plain road takes a text, both give true and the same value.
TEST(NumberFormatTest, PlainIntegersReadAsTheGeneralRulesReadThem) {
    using number_detail::ReadIntByGeneralRules;
    using number_detail::ReadPlainIntValue;
    auto narrow = [](std::u16string_view t) {
        std::string out;
        for (char16_t c : t) out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    };
    // Whether the plain road took the text; a failure when it read it otherwise than the
    // general rules, or touched the value of a text it left.
    auto check = [&](std::u16string_view t) {
        int32_t plain = -7, general = -7;
        const bool taken = ReadPlainIntValue(t, plain);
        const bool whole = ReadIntByGeneralRules(t, general);
        if (!taken) {
            EXPECT_EQ(plain, -7) << narrow(t) << ": a text the plain road leaves is not written to";
            return false;
        }
        EXPECT_TRUE(whole) << narrow(t);
        EXPECT_EQ(plain, general) << narrow(t);
        int32_t v = -7;
        EXPECT_TRUE(ParseIntValue(t, v)) << narrow(t);
        EXPECT_EQ(v, general) << narrow(t);
        return true;
    };
    const struct {
        std::u16string_view text;
        bool plain;
    } kEdges[] = {
        {u"$0", true}, {u"$F", true}, {u"$ff", true}, {u"$ABC", true}, {u"$abcd", true}, {u"$C0FF", true},
        {u"$804000", true}, {u"$1234567", true}, {u"$FFFFFFFF", true}, {u"$80000000", true},
        {u"$7fffffff", true}, {u"$00000000", true}, {u"$aBcDeF01", true}, {u"$123456789", false},
        {u"$", false}, {u"$/000", false}, {u"$:000", false}, {u"$@000", false}, {u"$G000", false},
        {u"$`000", false}, {u"$g000", false}, {u"$000/", false}, {u"$000:", false}, {u"$000@", false},
        {u"$000G", false}, {u"$000`", false}, {u"$000g", false}, {u"$00G000", false}, {u"$0000G000", false},
        {u"$\u0130000", false}, {u"$000\u0141", false}, {u"$0\u01300000", false}, {u"$00000\uff10", false},
        {u"$\u8030000", false}, {u"$0x12", false}, {u"$ 123", false}, {u"$-123", false}, {u"$+1234", false},
        {u"$12345\u0661", false}, {u"$1234 ", false}, {u"0", true}, {u"123456789", true},
        {u"1234567890", false}, {u"-5", false}, {u"12x", false}, {u"", false},
    };
    for (const auto& e : kEdges) EXPECT_EQ(check(e.text), e.plain) << narrow(e.text);

    // "$" and one to nine units, each a hexadecimal digit of either case mostly, sometimes
    // a unit just outside a digit range or one beyond ASCII.
    const char16_t kUnits[] = {u'0', u'1', u'7', u'9', u'a', u'c', u'f', u'A', u'B', u'F', u'0', u'8',
                               u'e', u'D', u'5', u'3', u'/', u':', u'@', u'G', u'`', u'g', u'\u0130',
                               u'\u0146', u'\uff10', u'\u8041', u' ', u'x', u'-', u'0', u'F', u'c'};
    std::mt19937_64 random(16);
    int taken = 0;
    const int kTexts = 200000;
    for (int i = 0; i < kTexts; ++i) {
        uint64_t r = random();
        char16_t text[10] = {u'$'};
        const size_t n = 1 + r % 9;
        r >>= 4;
        const bool clean = (r & 1) != 0;  // every unit a digit
        r >>= 1;
        for (size_t k = 0; k < n; ++k, r >>= 5) text[1 + k] = kUnits[(r & 31) % (clean ? 16 : 32)];
        if (check({text, n + 1})) ++taken;
    }
    EXPECT_GT(taken, kTexts / 3);
    EXPECT_LT(taken, kTexts * 3 / 4);
}

// Texts around the plain decimals: spaces, signs, exponents, leading zeros, values too
// large or too small, garbage after the number. Each row holds what the reader gave
// before plain decimals were read without from_chars (bits of the value included).
TEST(NumberFormatTest, NumberPrefixesReadAsPinned) {
    struct Case {
        std::u16string_view text;
        size_t used;
        double value;
    } cases[] = {
        {u"0", 1, 0x0p+0},
        {u"-0", 2, -0x0p+0},
        {u"+0", 2, 0x0p+0},
        {u"007", 3, 0x1.cp+2},
        {u"-007.50", 7, -0x1.ep+2},
        {u"  12", 4, 0x1.8p+3},
        {u"\t\r\n 3.25", 8, 0x1.ap+1},
        {u" +4.5", 5, 0x1.2p+2},
        {u"+-1", 0, 0x0p+0},
        {u"-+1", 0, 0x0p+0},
        {u"--1", 0, 0x0p+0},
        {u"++1", 0, 0x0p+0},
        {u"1e3", 3, 0x1.f4p+9},
        {u"1E+3", 4, 0x1.f4p+9},
        {u"2.5e-3", 6, 0x1.47ae147ae147bp-9},
        {u"1e", 1, 0x1p+0},
        {u"1e+", 1, 0x1p+0},
        {u"5.", 2, 0x1.4p+2},
        {u".5", 2, 0x1p-1},
        {u"-.5", 3, -0x1p-1},
        {u"+.5", 3, 0x1p-1},
        {u"1e308", 5, 0x1.1ccf385ebc8ap+1023},
        {u"1.8e308", 0, 0x0p+0},
        {u"-1e400", 0, 0x0p+0},
        {u"1e-400", 0, 0x0p+0},
        {u"123456789012345678901234567890", 30, 0x1.8ee90ff6c373ep+96},
        {u"9007199254740993", 16, 0x1p+53},
        {u"0.1000000000000000055511151231257827", 36, 0x1.999999999999ap-4},
        {u"12abc", 2, 0x1.8p+3},
        {u"12.5px", 4, 0x1.9p+3},
        {u"3,4", 1, 0x1.8p+1},
        {u"7 8", 1, 0x1.cp+2},
        {u"0x1A", 1, 0x0p+0},
        {u"inf", 0, 0x0p+0},
        {u"-nan", 0, 0x0p+0},
        {u"", 0, 0x0p+0},
        {u" ", 0, 0x0p+0},
        {u"-", 0, 0x0p+0},
        {u"+", 0, 0x0p+0},
        {u".", 0, 0x0p+0},
        {u"1..2", 2, 0x1p+0},
        {u"1.2.3", 3, 0x1.3333333333333p+0},
        {u"\u0661", 0, 0x0p+0},
        {u"12\u00a0", 2, 0x1.8p+3},
        {u"1_000", 1, 0x1p+0},
        {u"00000000000000000000000001.5", 28, 0x1.8p+0},
        {u"0.000000000000000000000000000000000001", 38, 0x1.54484932d2e72p-120},
        {u"4e-320", 6, 0x0.0000000001fap-1022},
        {u"1(2)", 1, 0x1p+0},
    };
    for (const Case& c : cases) {
        double v = -7;
        const std::string row(c.text.begin(), c.text.end());
        EXPECT_EQ(ParseNumberPrefix(c.text, v), c.used) << row;
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << row;
        EXPECT_EQ(v, c.value) << row;
    }
}

TEST(NumberFormatTest, IntegersReadAsPinned) {
    struct Case {
        std::u16string_view text;
        bool whole;
        int32_t value;
    } cases[] = {
        {u"0", true, 0},
        {u"-0", true, 0},
        {u"+7", true, 7},
        {u"  42", true, 42},
        {u"\t-42", true, -42},
        {u"- 1", false, 0},
        {u"007", true, 7},
        {u"2147483647", true, INT32_MAX},
        {u"2147483648", false, INT32_MAX},
        {u"-2147483648", true, INT32_MIN},
        {u"-2147483649", false, INT32_MIN},
        {u"4294967295", false, INT32_MAX},
        {u"4294967296", false, INT32_MAX},
        {u"99999999999999999999", false, INT32_MAX},
        {u"$7FFFFFFF", true, INT32_MAX},
        {u"$80000000", true, INT32_MIN},
        {u"$FFFFFFFF", true, -1},
        {u"$100000000", false, INT32_MAX},
        {u"$-1", true, -1},
        {u"$ 1F", true, 31},
        {u"$0x1f", true, 31},
        {u"$0X", false, 0},
        {u"0x1F", false, 0},
        {u"$ff", true, 255},
        {u"$fG", false, 15},
        {u"12 ", false, 12},
        {u"1.5", false, 1},
        {u"1e3", false, 1},
        {u"", false, 0},
        {u"+", false, 0},
        {u"-", false, 0},
        {u"$", false, 0},
        {u" ", false, 0},
        {u"\u0661", false, 0},
        {u"$-80000000", true, INT32_MIN},
        {u"$-80000001", false, INT32_MIN},
        {u"-$1", false, 0},
        {u"999999999", true, 999999999},
        {u"$aBcD", true, 43981},
        {u"$0", true, 0},
        {u"$00000000", true, 0},
    };
    for (const Case& c : cases) {
        int32_t v = -7;
        const std::string row(c.text.begin(), c.text.end());
        EXPECT_EQ(ParseIntValue(c.text, v), c.whole) << row;
        EXPECT_EQ(v, c.value) << row;
    }
}

TEST(NumberFormatTest, NumberListsReadAsPinned) {
    struct Case {
        std::u16string_view text;
        int read;
        double values[4];
    } cases[] = {
        {u"1,2,3,4", 4, {0x1p+0, 0x1p+1, 0x1.8p+1, 0x1p+2}},
        {u"1, 2, 3, 4", 4, {0x1p+0, 0x1p+1, 0x1.8p+1, 0x1p+2}},
        {u"1,,3,4", 1, {0x1p+0, -0x1.cp+2, -0x1.cp+2, -0x1.cp+2}},
        {u"1;2;3;4", 4, {0x1p+0, 0x1p+1, 0x1.8p+1, 0x1p+2}},
        {u"1,2", 2, {0x1p+0, 0x1p+1, -0x1.cp+2, -0x1.cp+2}},
        {u"1,2,3,4,5", 4, {0x1p+0, 0x1p+1, 0x1.8p+1, 0x1p+2}},
        {u"1e1,2e1,-3e1,4e1", 4, {0x1.4p+3, 0x1.4p+4, -0x1.ep+4, 0x1.4p+5}},
        {u" 1, -2,+3,4x", 4, {0x1p+0, -0x1p+1, 0x1.8p+1, 0x1p+2}},
        {u"1,2,3,", 3, {0x1p+0, 0x1p+1, 0x1.8p+1, -0x1.cp+2}},
        {u"1,2,3, ", 3, {0x1p+0, 0x1p+1, 0x1.8p+1, -0x1.cp+2}},
        {u"", 0, {-0x1.cp+2, -0x1.cp+2, -0x1.cp+2, -0x1.cp+2}},
        {u"1.5,2.5,3.5,4.5", 4, {0x1.8p+0, 0x1.4p+1, 0x1.cp+1, 0x1.2p+2}},
    };
    for (const Case& c : cases) {
        double v[4] = {-7, -7, -7, -7};
        const std::string row(c.text.begin(), c.text.end());
        EXPECT_EQ(ParseNumberList(c.text, v, 4), c.read) << row;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.values[i]) << row << " #" << i;
    }
}

// A number list reads number by number as ParseNumberPrefix reads the rest of the text,
// each number followed by one separating unit: the quick loop for bounds and origins
// hands over to that reading at the first number of another shape, and the two must not
// be told apart in the count or in any bit.
TEST(NumberFormatTest, NumberListsReadAsNumberByNumber) {
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto check = [&](std::u16string_view text) {
        const std::string row(text.begin(), text.end());
        for (int count = 1; count <= 4; ++count) {
            double list[4] = {-7, -7, -7, -7}, expected[4] = {-7, -7, -7, -7};
            int read = 0;
            for (size_t pos = 0; read < count; ++read) {
                const size_t used = pos > text.size() ? 0 : ParseNumberPrefix(text.substr(pos), expected[read]);
                if (used == 0) {
                    expected[read] = -7;
                    break;
                }
                pos += used + 1;
            }
            ASSERT_EQ(ParseNumberList(text, list, count), read) << row << " count " << count;
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(bits(list[i]), bits(expected[i])) << row << " count " << count << " #" << i;
        }
    };
    const std::u16string_view kEdges[] = {
        u"80.5,0.25,121.5,31.25", u"101,15.75", u"-0,-0.0,0,-1", u"0.000000000000001,1", u"123456789012345,1",
        u"1234567890123456,1",    // 16 digits: past the quick shape
        u"-123456789012345,2",     // 15 digits and the sign
        u"12345678901234.5,2", u"1234567890123.45e1,2", u"9007199254740993,1", u"900719925474099.3,1",
        u"4,-90071992547409.93", u"0.9007199254740993,1", u"1e2,3", u"1.5e2,3",
        u"1.5E-2,3", u"1e,2", u"1.5e,2", u"2,1e", u"5.,6", u"5.e3,6", u"-,1", u"-", u",1", u"1,", u"1,,2",
        u"1.5.3,4", u"1..2", u".5,1", u"+1,2", u" 1,2", u"1 2;3\u06604", u"1\u0661,2", u"0x1A,3",
        u"1,2,3,4,5", u"1,-", u"1,2e", u"7\u00e9,8", u"3.25\u0165,1", u"00000000000000000001,2",
    };
    for (std::u16string_view e : kEdges) check(e);

    // Random lists of pieces of every shape the quick loop takes or hands over.
    std::mt19937_64 random(1184);
    const std::u16string_view kPieces[] = {u"0",  u"7",    u"80",  u"121", u"-", u".",  u"5",   u"25",  u"e",
                                           u"E1", u"e-3",  u",",   u",",   u",", u" ",  u"+",   u"999", u"1234",
                                           u"00", u"\u0661", u"x", u"0.5", u"-3", u"12345678", u"",  u";"};
    std::u16string text;
    for (int n = 0; n < 40000; ++n) {
        text.clear();
        for (uint64_t k = 2 + random() % 11; k > 0; --k) text += kPieces[random() % std::size(kPieces)];
        check(text);
    }
}

// A locale whose decimal separator is a comma: an installed one, or one compiled from the
// locale sources (Debian package locales) with localedef into `folder`.
bool SelectCommaLocale(const std::filesystem::path& folder) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name) != nullptr) return true;
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + kv::test::Quote((folder / "de_DE.UTF-8").string()) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;  // 1: warnings only
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(NumberFormatTest, DecimalCommaLocaleChangesNothing) {
    // The process locale and LOCPATH go back as they were, however the test ends.
    struct Restore {
        std::string locale = std::setlocale(LC_ALL, nullptr);
        ~Restore() {
            std::setlocale(LC_ALL, locale.c_str());
            unsetenv("LOCPATH");
        }
    } restore;
    kv::test::TempDir folder("vx_number_locale");
    ASSERT_TRUE(SelectCommaLocale(folder.path())) << "no locale with a decimal comma can be made here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale must really use a comma";

    EXPECT_EQ(VxFormatNumber(1.5), u"1.5");
    EXPECT_EQ(Format(2, 0.25), u"0.25");
    double v = 0;
    EXPECT_TRUE(ParseNumber(u"1.5", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(ParseNumber(u"1,5", v));
}

}  // namespace
}  // namespace vx
