// Reading a part's kind and property lines.
#include "compiler/part_properties.h"

#include <climits>

#include <iterator>
#include <memory>

#include "common/part_kind_codes.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"

namespace kv::compiler {

// Sorts a unit by its kind number and name, and turns its stored properties into text lines that
// are then read as numbers. ReadPartProperties gets the kind through PartKind to know how many
// lines belong to the part, and PropertyNumber reads one of those lines by index.
bool IsCompiledKind(int32_t kind) {
  return (kind >= part_kind_bit_button && kind <= part_kind_function_button) ||
         (kind >= part_kind_multi_state_button && kind <= part_kind_history_alarms) ||
         (kind >= part_kind_history_data && kind <= part_kind_slider);
}

int32_t PartKind(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

bool IsLockHelper(const vx::VxUnit& unit) {
  std::u16string name = unit.Name();
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return name.find(u"lock") != std::u16string::npos;
}

// Damaged properties give nullopt, while a skipped list gives an empty vector, so a caller can
// report the first and treat the second as a part with no lines.
std::optional<std::vector<std::string>> ReadPartProperties(const vx::VxUnit& unit) {
  auto image = std::make_unique<parts::PartPropertyImage>();
  switch (parts::ReadPartProperties(unit, *image)) {
    case parts::PartListRead::kDamaged: return std::nullopt;
    case parts::PartListRead::kSkipped: return std::vector<std::string>();
    case parts::PartListRead::kRead: break;
  }
  const auto lines = size_t(parts::PropertyLineCount(PartKind(unit)));
  return std::vector<std::string>(std::make_move_iterator(image->begin()),
                                  std::make_move_iterator(image->begin() + std::ptrdiff_t(lines)));
}

int32_t PropertyNumber(const std::vector<std::string>& lines, size_t n) {
  // A line past the end reads as 0, so callers may index a short or empty list.
  if (n >= lines.size()) return 0;
  const std::string& s = lines[n];
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    // Stopping here keeps a long digit run from overflowing int64. The bound lets 2147483648
    // through so that "-2147483648" reads exactly; "99999999999" stops at ten digits and becomes
    // INT32_MAX.
    if (value > int64_t(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

}  // namespace kv::compiler
