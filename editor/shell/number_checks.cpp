// Number and text entry checks of the property and settings pages.
#include "editor/shell/number_checks.h"

#include <charconv>
#include <limits>
#include <string>

#include "address/notations.h"
#include "editor/shell/entry_field.h"
#include "editor/shell/shell_message.h"

namespace kv {

// Checks typed numbers and texts for the property pages, and reports a refusal with a message.
// CheckNumberEntry tests the form of the text first, then its range, and returns a normalised text
// or "" when refused. ClampNumberEntry writes a corrected value into the field instead. Both
// accept a null field. The dot count is shared state that IsRealNumberText overwrites.
int g_lastDotCount = 0;

namespace {

struct Range {
  int64_t lo, hi;
};
// Types 0 .. 6; the float range is compared as a floating-point value.
constexpr Range kRanges[] = {{0, 65535},          {0, 4294967295LL},           {-32768, 32767},
                             {-2147483647, 2147483647}, {0, 9999}, {0, 99999999},
                             {-1000000000, 1000000000}};

// The digits without their leading zeros ("0" when nothing else is left).
std::string_view Significant(std::string_view digits) {
  // "007" gives "7" and "000" gives "0", so the result is never empty.
  size_t i = digits.find_first_not_of('0');
  return i == std::string_view::npos ? std::string_view("0") : digits.substr(i);
}

// The exact value of an integer text when it lies inside the range.
bool IntegerInRange(std::string_view text, Range range, int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const uint64_t magnitude = address::DigitsValue(negative ? text.substr(1) : text);
  // A larger magnitude would not fit the signed value below, so it is refused before the
  // conversion.
  if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return false;
  value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  return value >= range.lo && value <= range.hi;
}

// The floating-point value of a number text when it lies inside the range.
bool RealInRange(std::string_view text, Range range) {
  double v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it can't use; requiring the end of the text refuses
  // trailing characters.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  return v >= double(range.lo) && v <= double(range.hi);
}

void FocusAndSelectAll(EntryField* field) {
  if (!field) return;
  field->Focus();
  field->Select(0, -1);
}

}  // namespace

// Without a blank, find returns npos and substr keeps the whole text.
std::string CutAtBlank(std::string_view text) { return std::string(text.substr(0, text.find(' '))); }

bool IsIntegerText(std::string_view text) { return address::IsSignedIntegerText(text); }

bool IsDigitsText(std::string_view text) { return address::IsDecimalText(text); }

bool IsIdentifierText(std::string_view text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
  // An empty text passes, since no character breaks the rule.
  return true;
}

bool IsRealNumberText(std::string_view text) {
  if (text.empty()) return false;
  int dots = 0;
  for (char c : text) dots += c == '.';
  // Stored before the text is judged, so a refused text updates it too; an empty one leaves the
  // earlier count.
  g_lastDotCount = dots;
  return address::IsRealText(text);
}

bool IsNumberTextOfType(int type, std::string_view text) {
  if (text.empty()) return false;
  return type == kNumericFloat ? IsRealNumberText(text) : IsIntegerText(text);
}

std::string CheckNumberEntry(int type, std::string_view text, std::string_view label,
                             EntryField* field) {
  const std::string message = "请输入一正整数给下列项目：\n\n" + std::string(label);
  if (text.empty()) {
    ShowShellMessage(message);
    return "";
  }
  // An unknown type is refused without a message; this also keeps the index into kRanges inside
  // the table.
  if (type < kNumericU16 || type > kNumericFloat) return "";
  if (!IsNumberTextOfType(type, text)) {
    ShowShellMessage(message);
    return "";
  }
  const Range range = kRanges[type];
  int64_t value = 0;
  const bool inside = type == kNumericU32 || type == kNumericFloat
                          ? RealInRange(text, range)
                          : IntegerInRange(text, range, value);
  if (!inside) {
    ShowShellMessage(message);
    // Only a value outside the range moves the focus; the refusals above leave the field alone.
    FocusAndSelectAll(field);
    return "";
  }
  // This type returns the text as typed: "12" stays "12", where the other integer types give
  // "12.0".
  if (type == kNumericU32) return std::string(text);
  const bool negative = text[0] == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  const size_t point = digits.find('.');
  if (type != kNumericFloat || point == std::string_view::npos) {
    // An integer text inside the range: its value, "-0" giving 0.
    const std::string_view magnitude = Significant(digits);
    return (negative && magnitude != "0" ? "-" : "") + std::string(magnitude) + ".0";
  }
  const std::string_view fraction = digits.substr(point + 1);
  // Significant would strip the zeros after the point and change the value, so they are counted
  // here and put back: "-03.050" has one and becomes "-3.050".
  const size_t zeros = std::min(fraction.find_first_not_of('0'), fraction.size());
  return (negative ? "-" : "") + std::string(Significant(digits.substr(0, point))) + "." +
         std::string(zeros, '0') + std::string(Significant(fraction));
}

// Only a text that isn't all digits brings up a message; a value outside the bounds is corrected
// silently. An accepted value leaves field and focus untouched.
void ClampNumberEntry(std::string_view text, int64_t minimum, int64_t maximum, EntryField* field) {
  int64_t value = 0;
  std::string corrected;
  if (!IsDigitsText(text)) {
    ShowShellMessage("请输入一个正确的数值,否则设置为最小值!");
    corrected = std::to_string(minimum);
  } else if (!IntegerInRange(text, {minimum, maximum}, value)) {
    // Too large for any bound, or outside the bounds on one side.
    const uint64_t magnitude = address::DigitsValue(text);
    // With bounds 10 and 100, "5" becomes "10" and "500" becomes "100". Digits alone can't fall
    // below a minimum of 0 or less, and testing minimum > 0 first keeps a negative one out of the
    // unsigned comparison.
    corrected = std::to_string(minimum > 0 && magnitude < uint64_t(minimum) ? minimum : maximum);
  } else {
    return;
  }
  // The text is replaced before the selection is made, so that the selection covers the corrected
  // value.
  if (field) field->SetText(corrected);
  FocusAndSelectAll(field);
}

// True means the text was refused and the message shown, the opposite sense of the Is... checks
// above.
bool CheckLineBreak(std::string_view text, std::string_view label) {
  if (text.find("\r\n") == std::string_view::npos) return false;
  ShowShellMessage(LabelledMessage(label, "不能含有回车换行!"), mb::kIconExclamation);
  return true;
}

}  // namespace kv
