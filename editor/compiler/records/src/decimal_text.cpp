// Decimal readings of property lines and table texts.
#include "records/decimal_text.h"

#include <cctype>
#include <limits>

#include "address/notations.h"
#include "common/gbk.h"

namespace kv::compiler {

std::optional<int32_t> DecimalValue(std::string_view text) {
  int32_t value = 0;
  if (!address::ReadDecimalInRange(text, &value)) return std::nullopt;
  return value;
}

std::optional<DecimalParts> SplitDecimalText(std::string_view text) {
  DecimalParts parts;
  if (text.empty()) return parts;
  if (text.front() == '-') {
    parts.negative = 1;
    text.remove_prefix(1);
  }
  std::string digits;
  const size_t point = text.find('.');
  if (point == std::string_view::npos) {
    digits = text;
  } else {
    std::string_view whole = text.substr(0, point), fraction = text.substr(point + 1);
    while (whole.size() >= 2 && whole.front() == '0') whole.remove_prefix(1);
    while (fraction.size() >= 2 && fraction.back() == '0') fraction.remove_suffix(1);
    constexpr size_t kMaxDecimals = std::numeric_limits<int32_t>::max();
    parts.decimals = int32_t(fraction.size() < kMaxDecimals ? fraction.size() : kMaxDecimals);
    digits.assign(whole).append(fraction);
    if (digits.size() > 10) digits.resize(10);
  }
  if (std::optional<int32_t> value = DecimalValue(digits)) {
    parts.value = uint32_t(*value);
    return parts;
  }
  // The panel reads the value as an unsigned magnitude beside its sign byte, so a positive
  // constant may use all 32 bits (the unsigned types' 4294967295); a negative one reads back
  // through a signed word and stops at 2147483648.
  const uint64_t limit = parts.negative ? uint64_t(1) << 31 : std::numeric_limits<uint32_t>::max();
  std::string_view rest = digits;
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  uint64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') break;
    magnitude = magnitude * 10 + uint64_t(c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  parts.value = uint32_t(magnitude);
  return parts;
}

std::string OutOfRangeMessage(std::string_view text) {
  return "数值\"" + gbk::ToUtf8(text) + "\"超出32位数值范围";
}

}  // namespace kv::compiler
