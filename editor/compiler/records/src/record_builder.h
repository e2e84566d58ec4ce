// Writing one part's record from its property lines: the field encodings that the kind
// tables are written in. The first failure is kept and names its line; the fields after
// it still run but the record is thrown away.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "records/part_record.h"
#include "records/plc_address.h"

namespace kv::compiler {

// Source lines of the touch control block (record bytes 16..33): the six setting bytes
// 16..21 in byte order, then the first lines of the control bit and the notification bit.
struct TouchLines {
  int b16, b17, b18, b19, b20, b21;
  int controlBit, notificationBit;
};

class RecordBuilder {
 public:
  // `partLabel` names the part in errors (UTF-8).
  RecordBuilder(std::span<const std::string> lines, AddressEncoder& addresses, std::string partLabel)
      : lines_(lines), addresses_(addresses), partLabel_(std::move(partLabel)) {}

  // Line n as stored; empty past the end of the list.
  std::string_view Line(int n) const;
  // The decimal value of line n; 0 when it does not fit 32 bits (a kept failure).
  int32_t Value(int n);
  uint8_t At(size_t i) const { return record_[i]; }

  void Kind(int32_t kind) { record_[0] = uint8_t(kind); }
  // Byte field: the low 8 bits of the line's value.
  void Byte(size_t at, int line) { record_[at] = uint8_t(Value(line)); }
  // Colour field: bits 23..16, 15..8 and 7..0 of the line's value.
  void Colour(size_t at, int line);
  // The address of the five lines from `firstLine` (link, station, device, kind, number).
  void Address(size_t at, int firstLine);
  void NoAddress(size_t at);
  void AddressIf(bool on, size_t at, int firstLine) { on ? Address(at, firstLine) : NoAddress(at); }
  void CopyBytes(size_t to, size_t from, size_t count);
  // A decimal constant: value at `valueAt` (4 bytes), sign at `signAt`, decimals at
  // `decimalsAt` in `decimalsWidth` bytes (2 or 3).
  void Decimal(int line, size_t valueAt, size_t signAt, size_t decimalsAt, int decimalsWidth);
  // Text field from `at`; a text that does not fit is cut at a whole character so that
  // byte 199, the last the panel gets, stays 0 and ends it.
  void Text(size_t at, std::string_view gbk);
  // A keypad title: a line that reads "0" stands for "数值输入:".
  void KeypadTitle(size_t at, int line);
  void TouchControl(const TouchLines& lines);
  // The visibility block at `at`..`at`+9 from lines 1..9.
  void Visibility(size_t at);

  const PartRecord& Record() const { return record_; }
  const std::string& Error() const { return error_; }

 private:
  void Fail(int line, const std::string& why);

  std::span<const std::string> lines_;
  AddressEncoder& addresses_;
  std::string partLabel_;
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

}  // namespace kv::compiler
