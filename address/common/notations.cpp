// Character tests, notation checks and number readings of PLC address texts.
#include "address/notations.h"

#include <cmath>
#include <limits>
#include <string>

namespace kv::address {
namespace {

// Tests and reads the texts of PLC address numbers. The Is functions decide whether a text has a
// given notation, and the Read functions turn the same notations into a 32-bit number. Reading
// does not validate: odd characters end the number or count as 0, so a caller that cares must run
// the matching test first. Nothing is shared between calls.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <typename Pred>
bool AllOf(std::string_view s, Pred pred) {
  // Without this the loop would accept an empty text, and every notation built on it relies on
  // empty parts failing.
  if (s.empty()) return false;
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

// Text before the first `sep` and after it; `found` tells whether it was there.
struct Split {
  // Views into the caller's text, valid only as long as it is. An empty after can also mean a
  // trailing separator, so check found.
  std::string_view before, after;
  bool found;
};
Split SplitAt(std::string_view s, char sep) {
  size_t p = s.find(sep);
  if (p == std::string_view::npos) return {s, {}, false};
  return {s.substr(0, p), s.substr(p + 1), true};
}

int32_t Saturate32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

// Gives -1 for other characters; callers must handle that before calculating with it.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps the low 32 bits: 4294967301 becomes 5. Saturate32 clamps instead.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

bool IsDecimalText(std::string_view s) { return AllOf(s, IsDigit); }
bool IsOctalText(std::string_view s) { return AllOf(s, IsOctalDigit); }
bool IsHexText(std::string_view s) {
  return AllOf(s, [](char c) { return HexDigitValue(c) >= 0; });
}

bool IsSignedIntegerText(std::string_view s) {
  // Only a minus is accepted as a sign, and a lone "-" fails because nothing is left.
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return IsDecimalText(s);
}

// real -> signed-integer | ["-"] digits "." digits
bool IsRealText(std::string_view s) {
  if (s.empty()) return false;
  Split p = SplitAt(s, '.');
  if (!p.found) return IsSignedIntegerText(s);
  if (p.after.find('.') != std::string_view::npos) return false;
  std::string_view whole = p.before;
  if (!whole.empty() && whole.front() == '-') whole.remove_prefix(1);
  // Digits are needed on both sides, so "1." and ".5" fail.
  return IsDecimalText(whole) && IsDecimalText(p.after);
}

uint64_t DigitsValue(std::string_view s) {
  uint64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) break;
    unsigned d = static_cast<unsigned>(c - '0');
    // Tested before multiplying, so v never wraps. The maximum returned is above any real limit it
    // is compared with.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::numeric_limits<uint64_t>::max();
    v = v * 10 + d;
  }
  return v;
}

bool IsDecimalNumber(std::string_view s) { return IsDecimalText(s); }
bool IsOctalNumber(std::string_view s) { return IsOctalText(s); }
bool IsHexNumber(std::string_view s) { return IsHexText(s); }

// byte-bit -> digits "." octal-digit
bool IsByteBitNumber(std::string_view s) {
  if (s.empty() || s.front() == '-' || !IsRealText(s)) return false;
  Split p = SplitAt(s, '.');
  // "12.7" passes and "12.8" fails. IsRealText also lets "12" through, but its empty part after
  // the point fails here.
  return IsDecimalText(p.before) && p.after.size() < 2 && IsOctalText(p.after);
}

// word-bit -> ["-"] digits "." digit digit, the two digits 00..15
bool IsWordBitNumber(std::string_view s) {
  if (IsDecimalText(s) || !IsRealText(s)) return false;
  Split p = SplitAt(s, '.');
  // The bit needs both digits: "10.05" passes, "10.5" and "10.16" do not.
  return p.found && p.after.size() == 2 && DigitsValue(p.after) <= 15;
}

bool IsDecimalOctalDigitNumber(std::string_view s) {
  if (s.empty() || s.front() == '-' || !IsDecimalText(s)) return false;
  return IsOctalDigit(s.back());
}

bool IsDecimalHexDigitNumber(std::string_view s) {
  if (!IsHexText(s)) return false;
  // A single character is the hex digit alone, so "F" passes.
  return s.size() == 1 || IsDecimalText(s.substr(0, s.size() - 1));
}

// hex-pair -> hex-digits decimal-digit decimal-digit, after padding to four with "0"
bool IsHexPairNumber(std::string_view s) {
  // Padding would otherwise turn an empty text into a valid "0000".
  if (s.empty()) return false;
  std::string_view rest, pair;
  std::string padded;
  if (s.size() < 4) {
    padded.assign(4 - s.size(), '0');
    padded.append(s);
    // s now views padded, which is therefore declared outside this block. "5" becomes "0005": rest
    // "00", pair "05".
    s = padded;
  }
  rest = s.substr(0, s.size() - 2);
  pair = s.substr(s.size() - 2);
  return IsDecimalText(pair) && DigitsValue(pair) <= 95 && IsHexText(rest);
}

// file-word-bit -> digits ":" digits "/" digits
bool IsFileWordBitNumber(std::string_view s) {
  size_t colon = s.find(':'), slash = s.find('/');
  // A second ":" or "/" needs no test: it ends up in one of the parts and fails as a non-digit.
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return false;
  std::string_view f = s.substr(0, colon), w = s.substr(colon + 1, slash - colon - 1),
                   b = s.substr(slash + 1);
  return IsDecimalText(f) && IsDecimalText(w) && IsDecimalText(b) && DigitsValue(f) <= 999 &&
         DigitsValue(w) <= 255 && DigitsValue(b) <= 15;
}

// file-word -> digits ":" digits
bool IsFileWordNumber(std::string_view s) {
  Split p = SplitAt(s, ':');
  return p.found && IsDecimalText(p.before) && IsDecimalText(p.after) &&
         DigitsValue(p.before) <= 999 && DigitsValue(p.after) <= 255;
}

bool IsChannelBitNumber(std::string_view s) {
  if (!IsDecimalText(s)) return false;
  uint64_t v = DigitsValue(s);
  // 99915 is channel 999, bit 15.
  return v <= 99915 && v % 100 <= 15;
}

// Skips blanks, takes a sign and stops at the first non-digit; no digits give 0. Returns false if
// the value had to be clamped, and value may be null.
bool ReadDecimalInRange(std::string_view s, int32_t* value) {
  size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  // Past 2^31 further digits are skipped, so v cannot overflow 64 bits yet stays large enough to
  // be clamped. The limit itself is kept for -2147483648.
  for (; i < s.size() && IsDigit(s[i]); ++i)
    if (v <= limit) v = v * 10 + (s[i] - '0');
  if (negative) v = -v;
  const int32_t saturated = Saturate32(v);
  if (value) *value = saturated;
  return saturated == v;
}
int32_t ReadDecimal(std::string_view s) {
  int32_t value = 0;
  ReadDecimalInRange(s, &value);
  return value;
}

int32_t ReadOctal(std::string_view s) {
  uint32_t sum = 0, weight = 1;
  for (size_t i = s.size(); i-- > 0;) {
    // A non-digit counts as 0 but keeps its place.
    uint32_t d = IsDigit(s[i]) ? static_cast<uint32_t>(s[i] - '0') : 0;
    sum += d * weight;
    weight *= 8;  // reaches 0 after eleven places: modulo 2^32 on purpose
  }
  return static_cast<int32_t>(sum);
}

int32_t ReadHex(std::string_view s) {
  uint32_t v = 0;
  for (char c : s) {
    int d = HexDigitValue(c);
    v = v * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
  }
  return static_cast<int32_t>(v);
}

int32_t ReadByteBit(std::string_view s) {
  Split p = SplitAt(s, '.');
  // Only the first digit after the point is read: "12.5" gives 12 * 8 + 5 = 101.
  int bit = (!p.after.empty() && IsDigit(p.after.front())) ? p.after.front() - '0' : 0;
  return Wrap32(int64_t{ReadDecimal(p.before)} * 8 + bit);
}

int32_t ReadSplitByteBit(std::string_view s) {
  Split p = SplitAt(s, '.');
  // Without a point the number is not multiplied: "12" gives 12 here, but 96 in ReadByteBit.
  if (!p.found) return ReadDecimal(s);
  return Wrap32(int64_t{ReadDecimal(p.before)} * 8 + ReadDecimal(p.after));
}

// The word and bit are combined in single precision, as the panel's tools always did;
// that is exact for words below 2^20. Results beyond 32 bits saturate.
int32_t ReadWordBit(std::string_view s) {
  size_t p = s.find('.');
  int32_t word, bit = 0;
  if (p == std::string_view::npos || p + 1 == s.size()) {
    word = ReadDecimal(s);
  } else {
    word = ReadDecimal(s.substr(0, p));
    // "10.05" gives 10 * 16 + 5 = 165.
    bit = ReadDecimal(s.substr(p + 1)) % 100;
  }
  float f = static_cast<float>(word) * 16.0f + static_cast<float>(bit);
  // The limits must be tested before the cast, which is undefined for a float outside int32_t.
  if (!(f < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
  if (!(f >= -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}

int32_t ReadDecimalOctalDigit(std::string_view s) {
  if (s.size() <= 1) return ReadDecimal(s);
  // "123" gives 12 * 8 + 3 = 99.
  return Wrap32(int64_t{ReadDecimal(s.substr(0, s.size() - 1))} * 8 + ReadDecimal(s.substr(s.size() - 1)));
}

int32_t ReadDecimalHexDigit(std::string_view s) {
  if (s.empty()) return 0;
  int last = HexDigitValue(s.back());
  if (last < 0) last = 0;
  if (s.size() == 1) return last;
  // "12F" gives 12 * 16 + 15 = 207.
  return Wrap32(int64_t{ReadDecimal(s.substr(0, s.size() - 1))} * 16 + last);
}

int32_t ReadHexPair(std::string_view s) {
  std::string padded;
  if (s.size() < 4) {
    padded.assign(4 - s.size(), '0');
    padded.append(s);
    s = padded;
  }
  // Each hex step is worth 100: "1A95" gives 26 * 100 + 95 = 2695.
  return Wrap32(int64_t{ReadHex(s.substr(0, s.size() - 2))} * 100 + ReadDecimal(s.substr(s.size() - 2)));
}

// Without ":" the whole text is the word (file 0); without "/" after it the bit is 0.
int32_t ReadFileWordBit(std::string_view s) {
  Split file = SplitAt(s, ':');
  std::string_view wordBit = file.found ? file.after : s;
  int64_t f = file.found ? ReadDecimal(file.before) : 0;
  Split wb = SplitAt(wordBit, '/');
  int64_t w = ReadDecimal(wb.before), b = wb.found ? ReadDecimal(wb.after) : 0;
  // "7:12/3" gives 70000 + 192 + 3 = 70195. Within the tested limits word and bit reach at most
  // 255 * 16 + 15 = 4095, so files cannot overlap.
  return Wrap32(f * 10000 + w * 16 + b);
}

int32_t ReadFileWord(std::string_view s) {
  Split file = SplitAt(s, ':');
  if (!file.found) return ReadDecimal(s);
  // "7:12" gives 70012.
  return Wrap32(int64_t{ReadDecimal(file.before)} * 10000 + ReadDecimal(file.after));
}

int32_t ReadChannelBit(std::string_view s) {
  int64_t v = ReadDecimal(s);
  // "1015" gives 10 * 16 + 15 = 175.
  return Wrap32((v / 100) * 16 + v % 100);
}

}  // namespace kv::address
