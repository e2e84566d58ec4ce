// Fixed-width text records of the project tables. A record is a GBK byte string; positions
// and widths count its bytes. Numbers are "%0Nd" with the sign inside the width (-5 in four
// places is "-005"), one-character flags "%d", texts padded with blanks on the right.
//
// A value that does not fit its field (a number with more digits than its width, a text
// longer than its width or one that is no GBK text) is refused by the writer, naming the
// table, the entry and the field: a record never shifts the fields after a value.
//
// Readers take a field by position and width: past the end it is empty, reaching past the
// end it is shortened; a two-byte character cut by the field's edge is left out of a text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::project {

struct RecordError {
  std::string table;  // "ScreenTable"
  int entry = -1;     // the entry of a table of entries, -1 for a single record
  std::string field;  // "pictureName"
  std::string problem;
  // "ScreenTable entry 3, pictureName: 52 bytes, the field holds 50".
  std::string Text() const;
};

class RecordWriter {
 public:
  explicit RecordWriter(std::string_view table) : table_(table) {}

  // The entry the following fields belong to (-1: none).
  void Entry(int entry) { entry_ = entry; }
  // "%0<width>d".
  void Number(std::string_view field, int64_t value, int width);
  // "%d" of a one-character flag: 0..9.
  void Flag(std::string_view field, int32_t value) { Number(field, value, 1); }
  // The text and blanks up to the width.
  void Text(std::string_view field, std::string_view gbk, int width);
  void Blanks(int count) { text_.append(size_t(count), ' '); }
  // A text of any length as it stands (a macro's source); it must be GBK text.
  void Verbatim(std::string_view field, std::string_view gbk);
  void Literal(std::string_view text) { text_.append(text); }
  // Refuses the record for a reason of the caller's (a count beyond its table).
  void Refuse(std::string_view field, std::string problem);

  // The first refusal, if any.
  const std::optional<RecordError>& error() const { return error_; }
  const std::string& text() const { return text_; }

 private:
  std::string table_;
  int entry_ = -1;
  std::string text_;
  std::optional<RecordError> error_;
};

class RecordReader {
 public:
  explicit RecordReader(std::string_view gbk);

  size_t size() const { return text_.size(); }
  // The bytes of a field as they stand.
  std::string_view Field(size_t pos, size_t width) const;
  // The decimal value: leading blanks, a sign, digits up to the first other byte; 0 for an
  // empty or blank field. Saturates at the 32-bit limits.
  int32_t Number(size_t pos, size_t width) const;
  // Text fields, without a two-byte character cut by an edge of the field:
  std::string Text(size_t pos, size_t width) const;       // as it stands
  std::string CutAtBlank(size_t pos, size_t width) const; // before the first blank
  // Trailing blanks removed, one kept of a field of blanks ("" stays "").
  std::string Trimmed(size_t pos, size_t width) const;
  // Trailing blanks removed; a field of blanks reads as "".
  std::string TrimmedToEmpty(size_t pos, size_t width) const;

 private:
  std::string_view text_;
  std::vector<bool> trail_;  // byte i is the second byte of a two-byte character
};

struct StoredAddress;

// The address group of the collector, transfer and alarm records: link (one digit),
// station and device ("%03d"), type and number (texts; read cut at the first blank).
void WriteAddressGroup(RecordWriter& w, std::string_view field, const StoredAddress& a, int typeWidth, int numberWidth);
void ReadAddressGroup(const RecordReader& r, size_t at, StoredAddress& a, size_t typeWidth, size_t numberWidth);

}  // namespace kv::project
