// Checks of numbers and texts typed into the edit fields of the property and settings
// pages. A rejected value shows one message (labels are the fields' captions, UTF-8) and
// gives a result the caller tests; texts checked are the editor's GBK strings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class EntryField;

// The data type of a numeric entry.
enum NumericType : int {
  kNumericU16 = 0,
  kNumericU32 = 1,
  kNumericS16 = 2,
  kNumericS32 = 3,
  kNumericBcd16 = 4,
  kNumericBcd32 = 5,
  kNumericFloat = 6,
};

// The number of "." in the last non-empty text IsRealNumberText looked at.
extern int g_lastDotCount;

// The text before the first blank; the whole text when it has none.
std::string CutAtBlank(std::string_view text);
// One or more digits, optionally after one leading "-".
bool IsIntegerText(std::string_view text);
// One or more digits and nothing else.
bool IsDigitsText(std::string_view text);
// Only 0-9, a-z, A-Z and '_' (true for an empty text): a macro name.
bool IsIdentifierText(std::string_view text);
// An integer text, or [-]digits.digits; sets g_lastDotCount for a non-empty text.
bool IsRealNumberText(std::string_view text);
// False for an empty text; the real-number test for kNumericFloat, the integer test for
// every other type.
bool IsNumberTextOfType(int type, std::string_view text);

// The accepted value as text, or "" when the entry is refused (after the message "请输入一
// 正整数给下列项目：", two line breaks and the label). A value outside the type's range also
// puts the focus on the field with all its text selected. A type outside 0..6 gives ""
// without a message. Accepted: type 1 as typed; other integer types their value and
// ".0" (65535.0); floats without a point their value and ".0", with a point the integer
// part, the point, the zeros that follow it and the value of the fraction digits (-0.05,
// 1.0000 for 1.000).
std::string CheckNumberEntry(int type, std::string_view text, std::string_view label,
                             EntryField* field);

// Puts the field's value inside minimum .. maximum: a text that is not all digits becomes
// the minimum after the message "请输入一个正确的数值,否则设置为最小值!"; a value below the
// minimum becomes the minimum and one above the maximum the maximum, without a message.
// Every correction focuses the field and selects its text.
void ClampNumberEntry(std::string_view text, int64_t minimum, int64_t maximum, EntryField* field);

// True, after the label and "不能含有回车换行!" were shown, when the text holds CR LF; a lone
// CR or LF passes.
bool CheckLineBreak(std::string_view text, std::string_view label);

}  // namespace kv
