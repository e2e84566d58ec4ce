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
// Reads count numbers each separated from the next by exactly one character ("1,2,3,4").
// Returns how many were read; the rest of values is left untouched.
int ParseNumberList(std::u16string_view text, double* values, int count);

// The two roads ParseNumberPrefix takes, for the tests and the fuzz target that check they
// agree: the shape nearly every number has, read directly (0 for a text of any other
// shape, value then untouched), and the general rules (std::from_chars), which read any
// text and which the other texts are left to.
namespace number_detail {
size_t ReadPlainNumberPrefix(std::u16string_view text, double& value);
size_t ReadNumberByGeneralRules(std::u16string_view text, double& value);
}  // namespace number_detail

}  // namespace vx
