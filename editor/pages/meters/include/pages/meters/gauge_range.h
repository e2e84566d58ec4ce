// The value range of the gauges (meter, bar and tank graph): the range a data type's choice
// puts into the minimum and maximum fields, and the check of the two fields on OK.
#pragma once
#include <string>

namespace kv::pages {

class PartPage;

struct GaugeRange {
  const char* low;
  const char* high;
};
// Null for a type outside 0..6.
const GaugeRange* GaugeRangeOf(int type);

struct GaugeRangeFields {
  int minEdit, maxEdit;
  int minText, maxText;  // the page's texts (TextMember) that keep the accepted values
  const char* caption;   // of the page's own boxes
};

// The minimum (or, with minimumFirst false, the maximum) checked first, then the other
// field, for the data type: an empty first field, a number the type does not take, or a
// minimum above the maximum is refused after its message, with the refused field (the
// minimum for the order) focused and all selected. On success the first field's text as
// typed is its accepted value.
bool CheckGaugeRange(PartPage& page, int type, const GaugeRangeFields& fields, bool minimumFirst);

}  // namespace kv::pages
