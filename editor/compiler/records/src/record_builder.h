// Writing one part's record from its property lines: the field encodings that the kind
// tables are written in. The first failure is kept and names its line; the fields after
// it still run but the record is thrown away.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/part_kind_codes.h"
#include "common/part_record_layout.h"
#include "compiler/trend_groups.h"
#include "records/decimal_text.h"
#include "records/part_record.h"
#include "records/part_record_encoder.h"
#include "records/plc_address.h"

namespace kv::compiler {

// Source lines of the touch control block (part_record::touch): the six setting bytes in
// byte order (16..21), then the first lines of the control bit and the notification bit.
struct TouchLines {
  int b16, b17, b18, b19, b20, b21;
  int controlBit, notificationBit;
};

class RecordBuilder {
 public:
  // `partLabel` names the part in errors (UTF-8).
  RecordBuilder(std::span<const std::string> lines, AddressEncoder& addresses, std::string partLabel,
                RecordContext context = {})
      : lines_(lines), addresses_(addresses), partLabel_(std::move(partLabel)), context_(context) {}

  // Line n as stored; empty past the end of the list.
  std::string_view Line(int n) const;
  // The decimal value of line n; 0 when it does not fit 32 bits (a kept failure).
  int32_t Value(int n);
  uint8_t At(size_t i) const { return record_[i]; }

  void Kind(int32_t kind) { record_[part_record::kind] = uint8_t(kind); }
  void Set(size_t at, uint8_t value) { record_[at] = value; }
  // 16-, 24- and 32-bit fields: the low bits of the line's value, high byte first.
  void Be16(size_t at, int line);
  void Be24(size_t at, int line);
  void Be32(size_t at, int line);
  // Byte field: the low 8 bits of the line's value.
  void Byte(size_t at, int line) { record_[at] = uint8_t(Value(line)); }
  // Colour field: bits 23..16, 15..8 and 7..0 of the line's value.
  void Colour(size_t at, int line);
  // The address of the five lines from `firstLine` (link, station, device, kind, number);
  // the converted number whole, before it is cut to its 24 bits.
  int32_t Address(size_t at, int firstLine);
  // The same for an address nobody reads: a conversion that fails gives letter or number
  // 0 and keeps no failure.
  void UnusedAddress(size_t at, int firstLine);
  void NoAddress(size_t at);
  void AddressIf(bool on, size_t at, int firstLine) { on ? void(Address(at, firstLine)) : NoAddress(at); }
  void CopyBytes(size_t to, size_t from, size_t count);
  // A decimal constant: value at `valueAt` (4 bytes), sign at `signAt`, decimals at
  // `decimalsAt` in `decimalsWidth` bytes (2 or 3).
  void Decimal(int line, size_t valueAt, size_t signAt, size_t decimalsAt, int decimalsWidth);
  // The parts of a decimal constant, for the kinds that spread its value over free bytes;
  // zeros (a kept failure) when it does not fit 32 bits.
  DecimalParts Split(int line);
  // A 32-bit value spread over four free bytes, high byte first.
  void Spread(int32_t value, const int (&at)[4]);
  // Text field from `at`; a text that does not fit is cut at a whole character so that
  // the last byte the panel gets (part_record::text_end) stays 0 and ends it.
  void Text(size_t at, std::string_view gbk);
  // A keypad title: a line that reads "0" stands for "数值输入:".
  void KeypadTitle(size_t at, int line);
  void TouchControl(const TouchLines& lines);
  // A graph's pen or curve from `at` (part_record::pen_*): minimum and maximum (decimal
  // constants), line style and colour from the four lines from `firstLine`.
  void Pen(size_t at, int firstLine);
  // The visibility block at `at` from lines 1..9: its settings, then its bit's address.
  void Visibility(size_t at);
  // The macro switch at `at` from `switchLine` and the macro's place in the compiled list
  // at `at` + 1 from the line after it. A switched-on macro that is no compiled macro is
  // refused: the panel would run whatever macro has that number.
  void Macro(size_t at, int switchLine);

  const RecordContext& Context() const { return context_; }
  // The screen and the part's slot the record is for.
  void Place(int32_t screen, int32_t slot) { screen_ = screen, slot_ = slot; }
  int32_t Screen() const { return screen_; }
  int32_t Slot() const { return slot_; }
  const PartRecord& Record() const { return record_; }
  const std::string& Error() const { return error_; }

 private:
  void Fail(int line, const std::string& why);

  std::span<const std::string> lines_;
  AddressEncoder& addresses_;
  std::string partLabel_;
  RecordContext context_;
  int32_t screen_ = 0, slot_ = 0;
  PartRecord record_{};
  std::string error_;
};

// The kind tables (one function per kind, its fields in write order).
void EncodeBitButton(RecordBuilder& r);         // kind 1
void EncodeWordButton(RecordBuilder& r);        // kind 2
void EncodeScreenButton(RecordBuilder& r);      // kind 3
void EncodeFunctionButton(RecordBuilder& r);    // kind 4
void EncodeMultiStateButton(RecordBuilder& r);  // kind 6
void EncodeMessageDisplay(RecordBuilder& r);    // kind 7
void EncodeNumericInput(RecordBuilder& r);      // kind 12
void EncodeAsciiInput(RecordBuilder& r);        // kind 13
void EncodeBitLamp(RecordBuilder& r);           // kind 14
void EncodeMultiStateLamp(RecordBuilder& r);    // kind 15
void EncodeNumericDisplay(RecordBuilder& r);    // kind 16
void EncodeAsciiDisplay(RecordBuilder& r);      // kind 17
void EncodeMeter(RecordBuilder& r);             // kind 19
void EncodeTimeDisplay(RecordBuilder& r);       // kind 20
void EncodeDateDisplay(RecordBuilder& r);       // kind 21
void EncodeWeekdayDisplay(RecordBuilder& r);    // kind 22
void EncodeDynamicCircle(RecordBuilder& r);     // kind 23
void EncodeDynamicRectangle(RecordBuilder& r);  // kind 24
void EncodeGifDisplay(RecordBuilder& r);        // kind 25
void EncodePictureDisplay(RecordBuilder& r);    // kind 26
void EncodeGraphicMove(RecordBuilder& r);       // kind 27
void EncodeBarGraph(RecordBuilder& r);          // kinds 28 and 29 (the tank), byte 0 28
void EncodeXyGraph(RecordBuilder& r);           // kind 30
void EncodeTrendGraph(RecordBuilder& r);        // kind 31
void EncodeAlarmControl(RecordBuilder& r);      // kind 32
void EncodeAlarmBar(RecordBuilder& r);          // kind 33
void EncodeHistoryAlarms(RecordBuilder& r);     // kind 34
void EncodeHistoryData(RecordBuilder& r);       // kind 77
void EncodeMultiFunctionKey(RecordBuilder& r);  // kind 78
void EncodeFlowBlock(RecordBuilder& r);         // kind 79
void EncodeHistoryTrend(RecordBuilder& r);      // kind 80
void EncodeTimer(RecordBuilder& r);             // kind 81
void EncodeSlider(RecordBuilder& r);            // kind 82

}  // namespace kv::compiler
