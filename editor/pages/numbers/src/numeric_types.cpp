// The data types of the numeric parts.
#include "pages/numbers/numeric_types.h"

namespace kv::pages {

namespace {

// Holds the fixed facts of the numeric data types: display forms, largest digit count, and default
// limits as text. A type is its index, which the pages take from the combo box selection, so
// kTypes and kNames must keep the same order.
constexpr const char* kU16[] = {"16位十进制正整数", "16位十六进制数", "16位八进制数"};
constexpr const char* kU32[] = {"32位十进制正整数", "32位十六进制数", "32位八进制数"};
constexpr const char* kS16[] = {"16位十进制整数"};
constexpr const char* kS32[] = {"32位十进制整数"};
constexpr const char* kBcd16[] = {"16位十进制正整数"};
constexpr const char* kBcd32[] = {"32位十进制正整数"};
constexpr const char* kFloat[] = {"32位浮点数"};

// The 32-bit signed range starts one above the type's least value.
const NumericTypeInfo kTypes[] = {
    {kU16, 5, "0", "65535"},
    {kU32, 10, "0", "4294967295"},
    {kS16, 5, "-32768", "32767"},
    {kS32, 10, "-2147483647", "2147483647"},
    {kBcd16, 4, "0", "9999"},
    {kBcd32, 8, "0", "99999999"},
    {kFloat, 10, "-1000000000", "1000000000"},
};

constexpr const char* kNames[] = {"16位整数(无符号)", "32位整数(无符号)", "16位整数(有符号)", "32位整数(有符号)",
                                  "16位BCD",          "32位BCD",          "32位浮点数"};

}  // namespace

// An index of -1, as from a combo box without a selection, gives null, so callers must test the
// result.
const NumericTypeInfo* NumericTypeOf(int type) {
  return type >= 0 && type < int(std::size(kTypes)) ? &kTypes[type] : nullptr;
}

// An unknown type gives 0, which FitDigitsToType takes as nothing to fit.
int MaxDisplayDigits(int type) {
  const NumericTypeInfo* info = NumericTypeOf(type);
  return info != nullptr ? info->maxDigits : 0;
}

std::span<const char* const> NumericTypeNames() { return kNames; }

}  // namespace kv::pages
