// The decimal readings of the compiled files: the C library's reading of one property line
// or table text, and the split of a decimal constant into value, decimals and sign. Both
// refuse digits beyond what their 32 bits hold instead of storing a saturated number.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::compiler {

// Leading white space, an optional sign, the digits up to the first other byte; 0 for a
// text without digits. Empty when the digits leave the signed 32-bit range.
std::optional<int32_t> DecimalValue(std::string_view text);

// A decimal constant as the panel stores it: value / 10^decimals, negated when negative
// is 1.
struct DecimalParts {
  uint32_t value = 0;    // the digits without sign and point, as one number
  int32_t decimals = 0;  // fraction digits kept
  int32_t negative = 0;  // 1 when the text began with "-"
};

// Splits a decimal text: a leading "-" sets negative; without a point the whole rest is
// the value; with one, leading zeros of the integer part and trailing zeros of the
// fraction are dropped down to one digit each, and of the joined digits at most the
// first 10 are kept. "12.50" gives (125, 1, 0), "-0.5" (5, 1, 1), "3.0" (30, 1, 0), "-"
// (0, 0, 1). The digits stop at the first other byte. Empty when the value passes
// 4294967295, or 2147483648 for a negative text.
std::optional<DecimalParts> SplitDecimalText(std::string_view text);

// The message for a number text that does not fit 32 bits (the text in GBK).
std::string OutOfRangeMessage(std::string_view text);

}  // namespace kv::compiler
