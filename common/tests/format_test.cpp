/*
 * Checks two text helpers against tables of input and expected result: one turns control bytes
 * into visible \xNN escapes, the other reads the integer at the front of a text. The rows fix the
 * edges: an embedded zero, bytes of 0x80 and above, text without digits and values beyond 32 bits.
 */
#include "common/format.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeControlBytes, OnlyControlBytesAreEscaped) {
  struct Case { const char* name; std::string text; std::string logged; };
  const Case cases[] = {
      {"newline that would start a forged line", "a.dat\nQVHMI: ok", "a.dat\\x0AQVHMI: ok"},
      {"carriage return, tab, escape and delete", "\r\t\x1B\x7F", "\\x0D\\x09\\x1B\\x7F"},
      {"embedded zero", std::string("a\0b", 3), "a\\x00b"},
      {"backslashes of a panel name stay", "D:\\0\\12_page.ypg", "D:\\0\\12_page.ypg"},
      {"bytes of a two-byte character stay", "\xB9\xA4\xBE\xDF.dat", "\xB9\xA4\xBE\xDF.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::EscapeControlBytes(c.text), c.logged) << c.name;
}

// Values out of range are clamped, not wrapped: 2147483648, one past the maximum, gives INT32_MAX.
// Digits must follow the sign directly, so "- 5" gives 0.
TEST(ParseLeadingInt, ReadsAsAtoiWithoutOverflow) {
  struct Case { const char* text; int32_t value; };
  const Case cases[] = {
      {"800", 800},           {"800px", 800},         {"  \t-12", -12},       {"+7", 7},
      {"", 0},                {"-x", 0},              {"- 5", 0},              {"x5", 0},
      {"2147483647", INT32_MAX},                      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},                     {"-2147483649", INT32_MIN},
      {"99999999999999999999999", INT32_MAX},         {"-99999999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::ParseLeadingInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
