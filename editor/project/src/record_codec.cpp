// Writing and reading fixed-width fields of the project records.
#include "project/record_codec.h"

#include <algorithm>
#include <cstdio>

#include "address/notations.h"
#include "common/gbk.h"
#include "project/tables.h"

namespace kv::project {

// Turns values into fixed-width GBK record text and back. RecordWriter appends field after field;
// a value that does not fit is replaced by blanks of the same width, so later fields keep their
// positions, and the first refusal is kept as the error. RecordReader takes positions instead,
// marks the trail bytes of double-byte characters once when it is built, and uses the marks to
// keep half characters out of the texts it returns. The address group functions combine both sides
// for one common field order.
std::string RecordError::Text() const {
  std::string s = table;
  if (entry >= 0) s += " entry " + std::to_string(entry);
  return s + ", " + field + ": " + problem;
}

void RecordWriter::Refuse(std::string_view field, std::string problem) {
  // A later refusal never replaces the first, so the error names the earliest bad field.
  if (!error_) error_ = RecordError{table_, entry_, std::string(field), std::move(problem)};
}

void RecordWriter::Number(std::string_view field, int64_t value, int width) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(value));
  // The format pads but never cuts, so n exceeds the width when the value is too long: 1000 in a
  // field of 3 gives n = 4. A minus sign takes a place too, -25 in 4 places is "-025".
  if (n != width) {
    Refuse(field, std::to_string(value) + " needs " + std::to_string(n) + " places, the field has " +
                      std::to_string(width));
    text_.append(size_t(width), ' ');
    return;
  }
  text_.append(digits, size_t(n));
}

void RecordWriter::Text(std::string_view field, std::string_view gbk, int width) {
  if (!gbk::ToUtf16Checked(gbk)) {
    Refuse(field, "the text is no GBK text");
  } else if (gbk.size() > size_t(width)) {
    Refuse(field, std::to_string(gbk.size()) + " bytes, the field holds " + std::to_string(width));
  } else {
    text_.append(gbk);
    text_.append(size_t(width) - gbk.size(), ' ');
    return;
  }
  text_.append(size_t(width), ' ');
}

void RecordWriter::Verbatim(std::string_view field, std::string_view gbk) {
  // There is no width to fill here, so a refused text adds nothing to the record.
  if (!gbk::ToUtf16Checked(gbk)) return Refuse(field, "the text is no GBK text");
  text_.append(gbk);
}

RecordReader::RecordReader(std::string_view gbk) : text_(gbk), trail_(gbk.size(), false) {
  // The walk skips a trail byte once it is marked, because its value may also lie in the lead
  // range. The bytes C5 E4 B7 BD give marks at 1 and 3.
  for (size_t i = 0; i + 1 < gbk.size(); ++i) {
    const uint8_t next = uint8_t(gbk[i + 1]);
    if (gbk::IsLeadByte(uint8_t(gbk[i])) && next >= 0x40 && next != 0x7F && next != 0xFF)
      trail_[++i] = true;
  }
}

std::string_view RecordReader::Field(size_t pos, size_t width) const {
  // A position past the end gives an empty field; one that starts inside a cut record gives the
  // bytes that are left.
  if (pos >= text_.size()) return {};
  return text_.substr(pos, width);
}

int32_t RecordReader::Number(size_t pos, size_t width) const {
  return address::ReadDecimal(Field(pos, width));
}

std::string RecordReader::Text(size_t pos, size_t width) const {
  std::string_view f = Field(pos, width);
  // An empty field may lie past the end, where trail_[pos] must not be read.
  if (f.empty()) return {};
  size_t begin = trail_[pos] ? 1 : 0;  // the character began before the field
  size_t end = f.size();
  // With C5 E4 B7 BD and a field of 3 bytes at 0, trail_[3] is set, so end drops to 2 and the lone
  // B7 is left out.
  if (pos + end < text_.size() && trail_[pos + end]) --end;  // it goes on after the field
  return begin < end ? std::string(f.substr(begin, end - begin)) : std::string();
}

std::string RecordReader::CutAtBlank(size_t pos, size_t width) const {
  std::string t = Text(pos, width);
  // Without a blank, find gives npos, the largest size, and min keeps the whole text.
  t.resize(std::min(t.size(), t.find(' ')));
  return t;
}

std::string RecordReader::Trimmed(size_t pos, size_t width) const {
  std::string t = Text(pos, width);
  const size_t last = t.find_last_not_of(' ');
  // A field of blanks keeps one blank, which tells it from an empty field; TrimmedToEmpty drops
  // that difference.
  t.resize(last == std::string::npos ? std::min<size_t>(t.size(), 1) : last + 1);
  return t;
}

void WriteAddressGroup(RecordWriter& w, std::string_view field, const StoredAddress& a, int typeWidth, int numberWidth) {
  const std::string f(field);
  w.Flag(f + ".link", a.link);
  w.Number(f + ".station", a.station, 3);
  w.Number(f + ".device", a.device, 3);
  w.Text(f + ".type", a.type, typeWidth);
  w.Text(f + ".number", a.number, numberWidth);
}

// The positions mirror WriteAddressGroup: link at 0, station at 1, device at 4, type at 7, so a
// group takes 7 bytes plus both text widths. Change the two functions together.
void ReadAddressGroup(const RecordReader& r, size_t at, StoredAddress& a, size_t typeWidth, size_t numberWidth) {
  a.link = r.Number(at, 1);
  a.station = r.Number(at + 1, 3);
  a.device = r.Number(at + 4, 3);
  a.type = r.CutAtBlank(at + 7, typeWidth);
  a.number = r.CutAtBlank(at + 7 + typeWidth, numberWidth);
}

std::string RecordReader::TrimmedToEmpty(size_t pos, size_t width) const {
  std::string t = Text(pos, width);
  const size_t last = t.find_last_not_of(' ');
  t.resize(last == std::string::npos ? 0 : last + 1);
  return t;
}

}  // namespace kv::project
