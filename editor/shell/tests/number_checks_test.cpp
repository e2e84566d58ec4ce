// Number and text entry checks: the tests of number texts, the range check per numeric
// type with its result texts, focus and messages, the clamp and the line-break check.
#include "editor/shell/number_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/shell/tests/recording_entry_field.h"
#include "platform/recording_dialog_service.h"

namespace kv {
namespace {

using Selection = test::RecordingEntryField::Selection;

// Covers the checks on typed numbers and texts, from plain tests of a text's form to the range
// check, the clamp and the line-break check, which also show messages. In those, a
// RecordingDialogService made before the call collects the message boxes, and a
// RecordingEntryField records focus, selection and text changes. The loops make both anew for each
// case, so the counts belong to that case alone. The number text tests also leave a dot count in
// the global g_lastDotCount.
TEST(NumberChecks, NumberTexts) {
  EXPECT_EQ(CutAtBlank("ABC  "), "ABC");
  // The text is cut at its first blank, not trimmed, so a leading blank leaves nothing.
  EXPECT_EQ(CutAtBlank(" ABC"), "");
  EXPECT_EQ(CutAtBlank("ABC"), "ABC");
  EXPECT_EQ(CutAtBlank(""), "");
  struct Case {
    const char* text;
    // The three tests differ in what they allow: -12 is an integer and a real but not plain
    // digits, and 1.5 is only a real. A dot needs a digit on both sides, so 5. and .5 are refused.
    bool integer, digits, real;
    int dots;  // g_lastDotCount afterwards, -1: left as it was
  } cases[] = {
      {"-12", true, false, true, 0},   {"-", false, false, false, 0},  {"1-2", false, false, false, 0},
      {"", false, false, false, -1},   {"007", true, true, true, 0},   {"1.5", false, false, true, 1},
      {"-1.5", false, false, true, 1}, {"1..5", false, false, false, 2}, {"1.5.2", false, false, false, 2},
      {"1a.5", false, false, false, 1}, {"1.5a", false, false, false, 1}, {"5.", false, false, false, 1},
      {".5", false, false, false, 1},  {"-.5", false, false, false, 1}, {"12", true, true, true, 0},
      {"\xD6\xD0", false, false, false, 0}, {"1\xFF", false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects a count of 7, so finding it afterwards proves that the empty text left the
    // global alone.
    g_lastDotCount = 7;
    EXPECT_EQ(IsIntegerText(c.text), c.integer);
    EXPECT_EQ(IsDigitsText(c.text), c.digits);
    EXPECT_EQ(IsRealNumberText(c.text), c.real);
    EXPECT_EQ(g_lastDotCount, c.dots < 0 ? 7 : c.dots);
    EXPECT_EQ(IsNumberTextOfType(kNumericFloat, c.text), c.real);
    // Only the form is tested here: -12 passes for the unsigned type, and CheckNumberEntry is what
    // refuses a negative value by range.
    EXPECT_EQ(IsNumberTextOfType(kNumericU16, c.text), c.integer);
  }
}

// An empty text and a leading digit both pass, so a caller that needs a non-empty name must test
// for that itself.
TEST(NumberChecks, IdentifierTexts) {
  const struct {
    const char* text;
    bool identifier;
  } cases[] = {{"", true}, {"Init_Macro9", true}, {"_", true}, {"0abc", true}, {"a b", false},
               {"\xBA\xEA", false} /* 宏 */, {"a-b", false}, {"a\tb", false}, {"a.c", false}};
  for (const auto& c : cases) EXPECT_EQ(IsIdentifierText(c.text), c.identifier) << c.text;
}

// Accepted entries give their result text without a message; refused ones give "" after
// the message, and a value out of range also focuses the field with its text selected.
TEST(NumberChecks, EntriesByType) {
  // kSilent is an unknown type: the result is empty but no message appears. The form is checked
  // before the type, so an empty text with type 7 is still kMalformed.
  enum Outcome { kAccepted, kMalformed, kOutOfRange, kSilent };
  struct Case {
    int type;
    // Some texts exceed the integer types. 4294967296 is 2 to the 32nd and would wrap to 0 in 32
    // bits, yet it must be out of range for kNumericU16. Thirty nines don't fit 64 bits either,
    // while 29 zeros and a 1 are just as long and must give 1.
    std::string text;
    Outcome outcome;
    // The result is not simply the typed text: 007 becomes 7.0 for kNumericU16, while kNumericU32
    // keeps 0004294967295 with its zeros and gains no decimal.
    std::string result = "";
  } cases[] = {
      {kNumericU16, "65535", kAccepted, "65535.0"},
      {kNumericU16, "65536", kOutOfRange},
      {kNumericU16, "-1", kOutOfRange},
      {kNumericU16, "4294967296", kOutOfRange},
      {kNumericU16, "007", kAccepted, "7.0"},
      {kNumericU16, "-0", kAccepted, "0.0"},
      {kNumericU16, "1.5", kMalformed},
      {kNumericU16, "", kMalformed},
      {kNumericU16, std::string(30, '9'), kOutOfRange},
      {kNumericU16, std::string(29, '0') + "1", kAccepted, "1.0"},
      {kNumericU32, "4294967295", kAccepted, "4294967295"},
      {kNumericU32, "0004294967295", kAccepted, "0004294967295"},
      {kNumericU32, "4294967296", kOutOfRange},
      {kNumericU32, "-1", kOutOfRange},
      {kNumericU32, std::string(30, '9'), kOutOfRange},
      {kNumericS16, "-32768", kAccepted, "-32768.0"},
      {kNumericS16, "32768", kOutOfRange},
      {kNumericS32, "-2147483648", kOutOfRange},
      {kNumericS32, "-2147483647", kAccepted, "-2147483647.0"},
      {kNumericS32, "2147483647", kAccepted, "2147483647.0"},
      {kNumericS32, "-" + std::string(30, '9'), kOutOfRange},
      {kNumericBcd16, "9999", kAccepted, "9999.0"},
      {kNumericBcd16, "10000", kOutOfRange},
      {kNumericBcd32, "99999999", kAccepted, "99999999.0"},
      {kNumericBcd32, "100000000", kOutOfRange},
      {kNumericFloat, "1000000000", kAccepted, "1000000000.0"},
      {kNumericFloat, "-1000000000", kAccepted, "-1000000000.0"},
      {kNumericFloat, "1000000000.5", kOutOfRange},
      {kNumericFloat, "12", kAccepted, "12.0"},
      {kNumericFloat, "2.5", kAccepted, "2.5"},
      {kNumericFloat, "-0.05", kAccepted, "-0.05"},
      {kNumericFloat, "-1.5", kAccepted, "-1.5"},
      {kNumericFloat, "3.250", kAccepted, "3.250"},
      {kNumericFloat, "1.000", kAccepted, "1.0000"},
      {kNumericFloat, "007.5", kAccepted, "7.5"},
      {kNumericFloat, "1." + std::string(30, '3'), kAccepted, "1." + std::string(30, '3')},
      {kNumericFloat, std::string(30, '9'), kOutOfRange},
      {kNumericFloat, "1e5", kMalformed},
      {kNumericFloat, "inf", kMalformed},
      {7, "5", kSilent},
      {-1, "5", kSilent},
      {7, "", kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " \"" + c.text + "\"");
    RecordingDialogService dialogs;
    test::RecordingEntryField field;
    const std::string result = CheckNumberEntry(c.type, c.text, "最小值", &field);
    EXPECT_EQ(result, c.outcome == kAccepted ? c.result : std::string());
    const bool shown = c.outcome == kMalformed || c.outcome == kOutOfRange;
    // An ASSERT, because the lines below index the first box and would read past an empty list.
    ASSERT_EQ(dialogs.messageBoxes().size(), shown ? 1u : 0u);
    if (shown) {
      // Both kinds of refusal show this same text, so only the focus tells them apart.
      EXPECT_EQ(dialogs.messageBoxes()[0].text, "请输入一正整数给下列项目：\n\n最小值");
      EXPECT_EQ(dialogs.messageBoxes()[0].caption, "Kestrun");
    }
    // A malformed entry leaves the focus where it was.
    EXPECT_EQ(field.focused, c.outcome == kOutOfRange ? 1 : 0);
    if (c.outcome == kOutOfRange) {
      EXPECT_EQ(field.selections, (std::vector<Selection>{{0, -1}}));
    }
  }
}

TEST(NumberChecks, Clamp) {
  struct Case {
    std::string text;
    // The range in use is 1 to 10 with both ends allowed. 0 and 11 move to the nearer end without
    // a message; a text that is no plain number, -3 included, becomes the minimum with one. Thirty
    // nines count as a number that is too large and give 10 silently.
    const char* corrected;  // null: unchanged
    bool message;
  } cases[] = {
      {"5", nullptr, false},  {"1", nullptr, false},   {"10", nullptr, false},
      {"0", "1", false},      {"11", "10", false},     {"abc", "1", true},
      {"", "1", true},        {"-3", "1", true},       {std::string(30, '9'), "10", false},
      {"\xD6\xD0", "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingDialogService dialogs;
    test::RecordingEntryField field;
    ClampNumberEntry(c.text, 1, 10, &field);
    // Counting the changes also catches a valid entry being rewritten with its own text.
    EXPECT_EQ(field.textChanges, c.corrected ? 1 : 0);
    if (c.corrected) {
      EXPECT_EQ(field.text, c.corrected);
      EXPECT_EQ(field.focused, 1);
      EXPECT_EQ(field.selections, (std::vector<Selection>{{0, -1}}));
    }
    ASSERT_EQ(dialogs.messageBoxes().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(dialogs.messageBoxes()[0].text, "请输入一个正确的数值,否则设置为最小值!");
    }
  }
}

TEST(NumberChecks, LineBreaks) {
  RecordingDialogService dialogs;
  // True means a break was found and the message shown, so a caller must treat true as the
  // refusal.
  EXPECT_TRUE(CheckLineBreak("a\r\nb", "文本"));
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "文本不能含有回车换行!");
  EXPECT_EQ(dialogs.messageBoxes()[0].flags, mb::kIconExclamation);
  EXPECT_FALSE(CheckLineBreak("a\nb", "文本"));
  // Only CR directly followed by LF counts; either one alone, or the two with a character between
  // them, passes.
  EXPECT_FALSE(CheckLineBreak("a\rb\n", "文本"));
  EXPECT_FALSE(CheckLineBreak("", "文本"));
  // Still the one box from the first call, so the three texts that passed showed nothing.
  EXPECT_EQ(dialogs.messageBoxes().size(), 1u);
}

}  // namespace
}  // namespace kv
