// Address number notations shared by the address helper libraries: the character tests and
// syntax checks the checking library builds on, and the readings the conversion and list
// libraries turn texts into numbers with. Every function takes any byte string (also
// empty, huge or non-ASCII) and has a defined answer; nothing here overflows.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace kv::address {

// ---- character tests -------------------------------------------------------------------
bool IsDecimalText(std::string_view s);        // non-empty, all "0".."9"
bool IsOctalText(std::string_view s);          // non-empty, all "0".."7"
bool IsHexText(std::string_view s);            // non-empty, all hexadecimal digits
bool IsSignedIntegerText(std::string_view s);  // digits, or "-" and at least one digit
bool IsRealText(std::string_view s);           // signed integer, or [-]digits.digits

// ---- notations (syntax the check requires) ---------------------------------------------
bool IsDecimalNumber(std::string_view s);
bool IsOctalNumber(std::string_view s);
bool IsHexNumber(std::string_view s);
bool IsByteBitNumber(std::string_view s);            // n.b, b octal
bool IsWordBitNumber(std::string_view s);            // [-]n.bb, bb 00..15
bool IsDecimalOctalDigitNumber(std::string_view s);  // decimal, last digit octal
bool IsDecimalHexDigitNumber(std::string_view s);    // decimal word, last char hex
bool IsHexPairNumber(std::string_view s);            // hex rest, last two 00..95
bool IsFileWordBitNumber(std::string_view s);        // f:w/b
bool IsFileWordNumber(std::string_view s);           // f:w
bool IsChannelBitNumber(std::string_view s);         // v with v mod 100 <= 15

// Value of a text of decimal digits, saturating at UINT64_MAX (for range tests).
uint64_t DigitsValue(std::string_view s);

// ---- readings (conversion of any text) -------------------------------------------------
// The C library's text-to-integer reading: leading white space, an optional sign, digits
// up to the first other byte, 0 when there are none. Saturates at the int32 limits.
int32_t ReadDecimal(std::string_view s);
// The same reading for writers that must not store a saturated number: false when the
// digits lie outside the int32 range (`value` then gets what ReadDecimal gives).
bool ReadDecimalInRange(std::string_view s, int32_t* value);
// Sum of each byte's one-character decimal value times 8 to its position from the right
// (a non-digit counts 0), modulo 2^32.
int32_t ReadOctal(std::string_view s);
// value = value * 16 + digit per byte, modulo 2^32; a byte that is no hexadecimal digit
// counts 0.
int32_t ReadHex(std::string_view s);
int32_t ReadByteBit(std::string_view s);            // before-point * 8 + digit after it
int32_t ReadSplitByteBit(std::string_view s);       // before-point * 8 + decimal after it
int32_t ReadWordBit(std::string_view s);            // word * 16 + (bit mod 100)
int32_t ReadDecimalOctalDigit(std::string_view s);  // word * 8 + last digit
int32_t ReadDecimalHexDigit(std::string_view s);    // word * 16 + hex value of last
int32_t ReadHexPair(std::string_view s);            // hex rest * 100 + last two decimal
int32_t ReadFileWordBit(std::string_view s);        // f * 10000 + w * 16 + b
int32_t ReadFileWord(std::string_view s);           // f * 10000 + w
int32_t ReadChannelBit(std::string_view s);         // (v div 100) * 16 + v mod 100

// Value of one hexadecimal digit, or -1.
int HexDigitValue(char c);
// Whether a register kind is one of `kinds`, compared byte for byte.
inline bool IsOneOf(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  for (std::string_view k : kinds)
    if (k == kind) return true;
  return false;
}

// An int64 intermediate brought back to 32 bits by wrap-around.
int32_t Wrap32(int64_t v);

}  // namespace kv::address
