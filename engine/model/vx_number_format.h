// Numbers as the engine writes and reads them in its files and texts. Formatting and
// parsing never look at the process locale: the decimal separator is always a point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Room VxFormatNumber needs: at most 39 characters and a terminator.
inline constexpr int kVxNumberBufferSize = 40;

// Prints value into out (zero-terminated) and returns the length.
// decimals >= 0: exactly that many decimals. decimals -1: six decimals with trailing zeros
// and a trailing point removed (1.5 -> "1.5", 2.0 -> "2"). When six decimals would not give
// the value back (1e-7, 1/3), the shortest plain digits that do are printed instead, and
// when those need more than 39 characters (1e300) the shortest exponent form, so a number
// read back with ParseNumber always equals the number written.
// Returns -1 with an empty text for NaN and infinities, and when a fixed print with the
// given decimals exceeds 39 characters.
int VxFormatNumber(char16_t (&out)[kVxNumberBufferSize], int decimals, double value);
// The -1 form as a string (empty for NaN and infinities).
std::u16string VxFormatNumber(double value);
// Appends the -1 form to text (nothing for NaN and infinities).
void VxAppendNumber(std::u16string& text, double value);

// A colour as files write it: "$" and the upper-case hexadecimal digits of its 32 bits,
// without leading zeros ("$C0FF", "$0", "$FFFFFFFF" for -1).
std::u16string VxColorText(int32_t color);
// A decimal integer as files write it ("-12").
std::u16string VxIntText(int32_t value);

// Reads an integer: after a "$" hexadecimal digits, otherwise decimal (leading spaces and
// a sign allowed). True when the whole text was used and at least one digit was read; the
// value holds what was read (12 for "12x"). Values beyond 32 bits give false and are cut
// to the nearest 32-bit limit.
bool ParseIntValue(std::u16string_view text, int32_t& value);

// Reads a decimal number (leading spaces, a sign, digits, a point, an exponent) at the start
// of text. Returns the number of characters used, 0 when no finite number stands there
// (no digits, an overflow such as 1e400, "nan", "inf"); value is then 0.
size_t ParseNumberPrefix(std::u16string_view text, double& value);
// True when the whole text is one finite number.
bool ParseNumber(std::u16string_view text, double& value);
// A number as readers keep it as an integer: cut toward zero, and beyond 32 bits the
// nearest 32-bit limit.
inline int32_t VxCutToInt32(double value) {
    if (value > 2147483647.0) return 2147483647;
    if (value < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}
// Reads count numbers each separated from the next by exactly one character ("1,2,3,4").
// Returns how many were read; the rest of values is left untouched.
int ParseNumberList(std::u16string_view text, double* values, int count);

// The two roads ParseNumberPrefix takes, for the tests and the fuzz target that check they
// agree: the shape nearly every number has, read directly (0 for a text of any other
// shape, value then untouched), and the general rules (std::from_chars), which read any
// text and which the other texts are left to. The plain road is inline below, for readers
// of texts that hold numbers among other units (number lists, points texts).
namespace number_detail {
size_t ReadPlainNumberPrefix(std::u16string_view text, double& value);
size_t ReadNumberByGeneralRules(std::u16string_view text, double& value);
// The same two roads of ParseIntValue: "$" and one to eight hexadecimal digits or one to
// nine decimal digits (false for any other text, value then untouched), and the rules
// that read any text.
bool ReadPlainIntValue(std::u16string_view text, int32_t& value);
bool ReadIntByGeneralRules(std::u16string_view text, int32_t& value);

// 10^0 .. 10^22, each an exact double.
extern const double kPowersOfTen[23];

// exponent -> ("e" | "E") ["+" | "-"] digit {digit}, read at p (which holds the "e"):
// adds the exponent to power and returns where it ends; p itself when no exponent digits
// follow (the number then ends before the "e"), nullptr for more than four of them.
const char16_t* ReadExponent(const char16_t* p, const char16_t* end, int& power);

// Adds the digits at p to mantissa and returns where they end.
inline const char16_t* ReadDigits(const char16_t* p, const char16_t* const end, uint64_t& mantissa) {
    uint64_t m = mantissa;
    for (; p != end; ++p) {
        const uint32_t d = static_cast<uint32_t>(*p) - u'0';
        if (d > 9) break;
        m = m * 10 + d;
    }
    mantissa = m;
    return p;
}

// number -> ["-"] digit {digit} ["." digit {digit}] [exponent]
// The shape nearly every number of a document has ("15.75", "-3", "80", "2.5e-3"), read
// where it starts. Its digits, at most 19, make an integer m, and the exponent less the
// count of decimals a power e of ten. With m at most 2^53 and |e| at most 22, m and 10^|e|
// are exact doubles, so one multiplication or division gives the correctly rounded value,
// which is what the general rules give. An "e" without exponent digits after it (and its
// sign) ends the number before it, as it does there. Other texts of this shape (more
// digits, a larger m or e, an exponent of more than four digits) and texts of any other
// shape (spaces or "+" first, ".5", "5.", "inf") are left to the general rules: nullptr,
// and value as it was. Returns where the number ends. No unit of the shape is a comma or
// a blank, so a number read up to the end of a longer text ends where it ends in the text
// up to its separator.
[[gnu::always_inline]] inline const char16_t* ReadPlainNumberEnd(const char16_t* const start,
                                                                 const char16_t* const end, double& value) {
    const char16_t* p = start;
    const bool negative = p != end && *p == u'-';
    p += negative;
    // More than 19 digits are refused below, so the sum of up to 19 cannot wrap.
    uint64_t mantissa = 0;
    const char16_t* const whole = p;
    p = ReadDigits(p, end, mantissa);
    if (p == whole) return nullptr;
    const char16_t* fraction = p;  // the first decimal; where the digits end without a point
    if (p != end && *p == u'.') {
        fraction = ++p;
        p = ReadDigits(p, end, mantissa);
        if (p == fraction) return nullptr;
    }
    // Fifteen digits or fewer (point included in the span) stay below 10^15 < 2^53.
    if (p - whole > 15) {
        const size_t digits = static_cast<size_t>(p - whole) - (fraction != p);  // less the point
        if (digits > 19 || mantissa > (uint64_t{1} << 53)) return nullptr;
    }
    // Without an exponent the power is minus at most 19 decimals.
    int power = -static_cast<int>(p - fraction);
    // (c | 0x20) == 'e' holds for "e" and "E" only.
    if (p != end && (*p | 0x20) == u'e') {
        p = ReadExponent(p, end, power);
        if (p == nullptr || power < -22 || power > 22) return nullptr;
    }
    // The mantissa is at most 2^53 here, which converts as a signed integer.
    double v = static_cast<double>(static_cast<int64_t>(mantissa));
    v = power < 0 ? v / kPowersOfTen[-power] : v * kPowersOfTen[power];
    value = negative ? -v : v;
    return p;
}

// The same as the count of units used, 0 for a text the general rules are left to.
[[gnu::always_inline]] inline size_t ReadPlainNumber(const char16_t* const start, const char16_t* const end,
                                                     double& value) {
    const char16_t* const p = ReadPlainNumberEnd(start, end, value);
    return p == nullptr ? 0 : static_cast<size_t>(p - start);
}

}  // namespace number_detail

}  // namespace vx
