// Notations of address numbers: each row is a text under one notation, whether the check
// admits it, and the value the matching reading gives.
#include <gtest/gtest.h>

#include <string>

#include "address/notations.h"

namespace kv::address {
namespace {

// Runs the notation checks and the matching readings against tables of texts and expected results.
// Each row carries its syntax test and its reading as function pointers, and one loop calls both
// on the same text. The two are independent: a reading gives a defined value even for text the
// test refuses, and several rows pin that value down. The other tests cover signed and real number
// texts and the readings' behaviour on overflow, stray bytes and empty text.
struct NotationCase {
  const char* name;
  bool (*test)(std::string_view);
  int32_t (*read)(std::string_view);  // null: the row checks syntax only
  std::string text;
  bool valid;
  int32_t value;
};

TEST(Notations, SyntaxAndValue) {
  // Worked values: 12.5 as byte and bit is 12 * 8 + 5 = 101; 12.05 as word and bit is 12 * 16 + 5
  // = 197, and -1.02 is -16 + 2 = -14. With an octal last digit, 107 is 10 * 8 + 7 = 87. The hex
  // pair 1A95 is 26 * 100 + 95 = 2695, and 7:12/3 is 7 * 10000 + 12 * 16 + 3 = 70195.
  const NotationCase cases[] = {
      {"decimal", IsDecimalNumber, ReadDecimal, "0123", true, 123},
      {"decimal with sign refused", IsDecimalNumber, ReadDecimal, "-5", false, -5},
      {"decimal empty", IsDecimalNumber, ReadDecimal, "", false, 0},
      {"octal", IsOctalNumber, ReadOctal, "17", true, 15},
      {"octal 8 refused, read as 8", IsOctalNumber, ReadOctal, "18", false, 16},
      {"hex mixed case", IsHexNumber, ReadHex, "1fA", true, 0x1fa},
      {"hex G refused", IsHexNumber, ReadHex, "1G", false, 16},
      {"byte.bit 12.5", IsByteBitNumber, ReadByteBit, "12.5", true, 101},
      {"byte.bit 0.0 shortest", IsByteBitNumber, ReadByteBit, "0.0", true, 0},
      {"byte.bit bit 8", IsByteBitNumber, nullptr, "12.8", false, 0},
      {"byte.bit two digits", IsByteBitNumber, nullptr, "12.15", false, 0},
      {"byte.bit no point", IsByteBitNumber, nullptr, "12", false, 0},
      {"byte.bit minus", IsByteBitNumber, nullptr, "-1.0", false, 0},
      {"word.bit 12.05", IsWordBitNumber, ReadWordBit, "12.05", true, 197},
      {"word.bit minus passes", IsWordBitNumber, ReadWordBit, "-1.02", true, -14},
      {"word.bit one digit", IsWordBitNumber, nullptr, "12.5", false, 0},
      {"word.bit 16", IsWordBitNumber, nullptr, "12.16", false, 0},
      {"word.bit digits only", IsWordBitNumber, ReadWordBit, "1205", false, 1205 * 16},
      {"word.bit trailing point", IsWordBitNumber, ReadWordBit, "12.", false, 192},
      {"dec+octal digit 0", IsDecimalOctalDigitNumber, ReadDecimalOctalDigit, "0", true, 0},
      {"dec+octal digit 8", IsDecimalOctalDigitNumber, nullptr, "8", false, 0},
      {"dec+octal digit 107", IsDecimalOctalDigitNumber, ReadDecimalOctalDigit, "107", true, 87},
      {"dec+octal digit 108", IsDecimalOctalDigitNumber, nullptr, "108", false, 0},
      {"dec+hex digit F", IsDecimalHexDigitNumber, ReadDecimalHexDigit, "F", true, 15},
      {"dec+hex digit 1A", IsDecimalHexDigitNumber, ReadDecimalHexDigit, "1A", true, 26},
      {"dec+hex digit A1", IsDecimalHexDigitNumber, nullptr, "A1", false, 0},
      {"hex pair padded", IsHexPairNumber, ReadHexPair, "5", true, 5},
      {"hex pair 1A95", IsHexPairNumber, ReadHexPair, "1A95", true, 2695},
      {"hex pair 96", IsHexPairNumber, nullptr, "96", false, 0},
      {"hex pair empty", IsHexPairNumber, nullptr, "", false, 0},
      {"file word bit", IsFileWordBitNumber, ReadFileWordBit, "7:12/3", true, 70195},
      {"file word bit limits", IsFileWordBitNumber, ReadFileWordBit, "999:255/15", true, 9994095},
      {"file word bit order", IsFileWordBitNumber, nullptr, "7/12:3", false, 0},
      {"file word bit bit 16", IsFileWordBitNumber, nullptr, "7:12/16", false, 0},
      {"file word bit empty part", IsFileWordBitNumber, nullptr, "7:/3", false, 0},
      {"file word", IsFileWordNumber, ReadFileWord, "7:12", true, 70012},
      {"file word word 256", IsFileWordNumber, nullptr, "7:256", false, 0},
      {"file word second colon", IsFileWordNumber, nullptr, "7:1:2", false, 0},
      {"file word slash", IsFileWordNumber, nullptr, "7:12/3", false, 0},
      {"file word no colon", IsFileWordNumber, ReadFileWord, "12", false, 12},
      {"channel.bit 1015", IsChannelBitNumber, ReadChannelBit, "1015", true, 175},
      {"channel.bit 1016", IsChannelBitNumber, nullptr, "1016", false, 0},
      {"channel.bit top", IsChannelBitNumber, ReadChannelBit, "99915", true, 999 * 16 + 15},
      {"channel.bit above top", IsChannelBitNumber, nullptr, "100000", false, 0},
  };
  for (const NotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.test(c.text), c.valid);
    if (c.read) {
      // Runs for refused rows too: octal 18 still reads as 8 + 8 = 16, and in 1G the G counts as
      // 0, which also gives 16.
      EXPECT_EQ(c.read(c.text), c.value);
    }
  }
}

TEST(Notations, CharacterTests) {
  // An integer text also counts as a real one, so the two columns differ just where a point is
  // accepted. The point needs a digit on both sides.
  struct Case {
    const char* text;
    bool signedInteger, real;
  } cases[] = {
      {"12", true, true},  {"-12", true, true}, {"-", false, false},  {"", false, false},
      {"1.5", false, true}, {"-1.5", false, true}, {".5", false, false}, {"-.5", false, false},
      {"5.", false, false}, {"1.2.3", false, false}, {"1-2", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsSignedIntegerText(c.text), c.signedInteger);
    EXPECT_EQ(IsRealText(c.text), c.real);
  }
}

// The C library reading of decimal numbers, with the overflow defined as saturation and
// the wrap-around of the octal and hexadecimal readings.
TEST(Notations, ReadingsOfHostileTexts) {
  EXPECT_EQ(ReadDecimal(" \t+42abc"), 42);
  EXPECT_EQ(ReadDecimal("12AB"), 12);
  EXPECT_EQ(ReadDecimal("x12"), 0);
  EXPECT_EQ(ReadDecimal("99999999999999999999"), INT32_MAX);
  EXPECT_EQ(ReadDecimal("-99999999999999999999"), INT32_MIN);
  EXPECT_EQ(ReadDecimal(std::string(10240, '9')), INT32_MAX);
  // Hexadecimal keeps the low 32 bits: of these nine digits the first is shifted out.
  EXPECT_EQ(ReadHex("FFFFFFFF1"), int32_t(0xFFFFFFF1u));
  EXPECT_EQ(ReadOctal(std::string(10240, '7')), -1);  // all 32 bits set, wrapped
  // The word part alone is past the range, and the result has to stay saturated after the
  // multiplication by 16 and the added bit.
  EXPECT_EQ(ReadWordBit(std::string(10240, '9') + ".05"), INT32_MAX);
  EXPECT_EQ(ReadWordBit("-99999999999.05"), INT32_MIN);
  EXPECT_EQ(DigitsValue(std::string(40, '9')), UINT64_MAX);
  // The value is saturated even when the flag is false. Leading zeros do not count against the
  // range, and empty text is 0 and in range. 4294967296 is 2^32, whose low 32 bits are 0, so a
  // wrapped reading would miss the overflow.
  struct Range { const char* text; bool inRange; int32_t value; } ranges[] = {
      {"2147483647", true, INT32_MAX},  {"-2147483648", true, INT32_MIN},
      {"2147483648", false, INT32_MAX}, {"-2147483649", false, INT32_MIN},
      {"00000000000000000042", true, 42}, {"", true, 0}, {"4294967296x", false, INT32_MAX},
  };
  for (const Range& r : ranges) {
    // Starts at 7, which no row expects, so a reading that leaves the value unwritten fails.
    int32_t value = 7;
    EXPECT_EQ(ReadDecimalInRange(r.text, &value), r.inRange) << r.text;
    EXPECT_EQ(value, r.value) << r.text;
  }
  const std::string gbk = "\xb5\xd8\xd6\xb7";  // two GBK characters
  EXPECT_FALSE(IsDecimalNumber(gbk));
  EXPECT_FALSE(IsHexPairNumber(gbk));
  EXPECT_EQ(ReadHex(gbk), 0);
  EXPECT_EQ(ReadDecimalHexDigit(gbk), 0);
}

}  // namespace
}  // namespace kv::address
