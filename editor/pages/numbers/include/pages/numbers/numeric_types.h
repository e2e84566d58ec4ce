// What hangs on a numeric part's data type (NumericType, shell/number_checks.h): the display
// types its display-type list offers, the most digits it shows, and the limits a range
// starts from.
#pragma once
#include <span>

namespace kv::pages {

struct NumericTypeInfo {
  std::span<const char* const> displayTypes;  // NumericDisplayType = position
  int maxDigits;
  const char* low;
  const char* high;
};

// Null for a type outside 0..6 (no selection included).
const NumericTypeInfo* NumericTypeOf(int type);
// The most digits of a type, 0 for a type outside 0..6.
int MaxDisplayDigits(int type);
// The data-type list's items, in type order.
std::span<const char* const> NumericTypeNames();

}  // namespace kv::pages
