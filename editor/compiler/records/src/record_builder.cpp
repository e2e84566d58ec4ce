// The shared field encodings of the part records.
#include "record_builder.h"

#include <algorithm>

#include "common/byte_order.h"
#include "common/gbk.h"
#include "records/decimal_text.h"

namespace kv::compiler {
namespace {

// "数值输入:" in GBK.
constexpr std::string_view kDefaultKeypadTitle = "\xca\xfd\xd6\xb5\xca\xe4\xc8\xeb:";

}  // namespace

// Fills a part's record field by field from its text lines, most fields passing through Line and
// Value before they are cut to their width. Failures do not stop the run: the first one is kept,
// zeros or untouched bytes stand in for the field, and the caller must look at Error before using
// Record. The block methods for touch, pens, visibility and macros are built from the simple
// fields, and some read a byte just written to decide whether an address follows, so their order
// matters.
std::string_view RecordBuilder::Line(int n) const {
  return n >= 0 && size_t(n) < lines_.size() ? std::string_view(lines_[size_t(n)]) : std::string_view();
}

// The message kept is the first in write order, which need not be the lowest line number.
void RecordBuilder::Fail(int line, const std::string& why) {
  if (error_.empty()) error_ = partLabel_ + " 第" + std::to_string(line) + "行: " + why;
}

int32_t RecordBuilder::Value(int n) {
  std::optional<int32_t> value = DecimalValue(Line(n));
  if (!value) Fail(n, OutOfRangeMessage(Line(n)));
  return value.value_or(0);
}

void RecordBuilder::Colour(size_t at, int line) { WriteBe24(&record_[at], uint32_t(Value(line))); }

// 70000 is stored as 4464, since 65536 falls away with the upper bits and no failure is kept.
void RecordBuilder::Be16(size_t at, int line) { WriteBe16(&record_[at], uint16_t(Value(line))); }
void RecordBuilder::Be24(size_t at, int line) { WriteBe24(&record_[at], uint32_t(Value(line))); }
void RecordBuilder::Be32(size_t at, int line) { WriteBe32(&record_[at], uint32_t(Value(line))); }

int32_t RecordBuilder::Address(size_t at, int firstLine) {
  const int32_t link = Value(firstLine);
  record_[at] = uint8_t(link);
  record_[at + 1] = uint8_t(Value(firstLine + 1));
  const int kindLine = firstLine + 3, numberLine = firstLine + 4;
  std::string name;
  if (std::string why = addresses_.ConvertRegisterName(Line(kindLine), link, &name); !why.empty())
    Fail(kindLine, why);
  record_[at + 2] = name.empty() ? 0 : uint8_t(name[0]);
  int32_t number = 0;
  if (std::string why = addresses_.ConvertAddressNumber(Line(numberLine), link, Line(kindLine), &number);
      !why.empty())
    Fail(numberLine, why);
  WriteBe24(&record_[at + 3], uint32_t(number));
  return number;
}

void RecordBuilder::UnusedAddress(size_t at, int firstLine) {
  // Putting the copy back drops only what this call added; a failure kept earlier survives.
  const std::string kept = error_;
  Address(at, firstLine);
  error_ = kept;
}

void RecordBuilder::NoAddress(size_t at) { std::copy(kNoAddress.begin(), kNoAddress.end(), &record_[at]); }

// The target must not start inside the source range, because the bytes are copied forwards.
void RecordBuilder::CopyBytes(size_t to, size_t from, size_t count) {
  std::copy_n(&record_[from], count, &record_[to]);
}

// "-012.50" gives sign 1, value 125 and decimals 1, because outer zeros are dropped before the
// digits are joined. A constant that does not fit leaves all three fields as they were.
void RecordBuilder::Decimal(int line, size_t valueAt, size_t signAt, size_t decimalsAt, int decimalsWidth) {
  std::optional<DecimalParts> parts = SplitDecimalText(Line(line));
  if (!parts) {
    Fail(line, OutOfRangeMessage(Line(line)));
    return;
  }
  WriteBe32(&record_[valueAt], uint32_t(parts->value));
  record_[signAt] = uint8_t(parts->negative);
  if (decimalsWidth == 3)
    WriteBe24(&record_[decimalsAt], uint32_t(parts->decimals));
  else
    WriteBe16(&record_[decimalsAt], uint16_t(parts->decimals));
}

DecimalParts RecordBuilder::Split(int line) {
  std::optional<DecimalParts> parts = SplitDecimalText(Line(line));
  if (!parts) Fail(line, OutOfRangeMessage(Line(line)));
  return parts.value_or(DecimalParts{});
}

// The value 300 puts 0, 0, 1 and 44 at the four places in the order of the array.
void RecordBuilder::Spread(int32_t value, const int (&at)[4]) {
  uint8_t bytes[4];
  WriteBe32(bytes, uint32_t(value));
  for (size_t i = 0; i < 4; ++i) record_[size_t(at[i])] = bytes[i];
}

void RecordBuilder::Text(size_t at, std::string_view gbk) {
  const size_t end = part_record::text_end;  // its 0 ends the text
  size_t n = 0;
  while (n < gbk.size()) {
    // A lead byte that is the last byte of the text has no partner and counts as a single byte.
    const size_t width = gbk::IsLeadByte(uint8_t(gbk[n])) && n + 1 < gbk.size() ? 2 : 1;
    // With 5 bytes free, three double-byte characters stop after the second, at 4 bytes. A text
    // may fill up to the byte before the end, which itself stays unwritten.
    if (at + n + width > end) break;
    n += width;
  }
  std::copy_n(gbk.data(), n, &record_[at]);
}

void RecordBuilder::KeypadTitle(size_t at, int line) {
  Text(at, Line(line) == "0" ? kDefaultKeypadTitle : Line(line));
}

void RecordBuilder::TouchControl(const TouchLines& l) {
  const int settings[part_record::touch_settings] = {l.b16, l.b17, l.b18, l.b19, l.b20, l.b21};
  for (int i = 0; i < part_record::touch_settings; ++i) Byte(size_t(part_record::touch + i), settings[i]);
  // The switches are read back from the record, so the settings have to be written before this.
  AddressIf(At(part_record::touch_control_on) == 1, part_record::touch_control_bit, l.controlBit);
  AddressIf(At(part_record::touch_notify_on) == 1, part_record::touch_notify_bit, l.notificationBit);
}

// For the second pen of a graph firstLine is 14: minimum 14, maximum 15, style 16 and colour 17.
void RecordBuilder::Pen(size_t at, int firstLine) {
  namespace f = part_record;
  Decimal(firstLine, at + f::pen_minimum, at + f::pen_minimum_sign, at + f::pen_minimum_decimals, 2);
  Decimal(firstLine + 1, at + f::pen_maximum, at + f::pen_maximum_sign, at + f::pen_maximum_decimals, 2);
  Byte(at + f::pen_style, firstLine + 2);
  Colour(at + f::pen_colour, firstLine + 3);
}

void RecordBuilder::Visibility(size_t at) {
  Byte(at, 1);
  Byte(at + 1, 2);
  Byte(at + 2, 3);
  Byte(at + 3, 4);
  AddressIf(At(at) == 1, at + part_record::visibility_bit, 5);
}

void RecordBuilder::Macro(size_t at, int switchLine) {
  Byte(at, switchLine);
  Byte(at + 1, switchLine + 1);
  // The number is stored even when the switch is off, but is checked only when it is on.
  if (Value(switchLine) != 1) return;
  const int32_t macro = Value(switchLine + 1);
  // Places count from 0: with 3 compiled macros, 0 to 2 pass and 3 is refused; with none compiled,
  // every number is.
  if (macro < 0 || macro >= context_.compiledMacros)
    Fail(switchLine + 1, "使用的宏指令不是已编译的宏指令，请选择一个已编译的宏指令");
}

}  // namespace kv::compiler
