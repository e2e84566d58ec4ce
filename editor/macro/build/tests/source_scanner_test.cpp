// The macro source scanner: runs and end states of single lines.
#include "macrobuild/source_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::macro {
namespace {

// Runs single source lines through SourceScanner::ParseLine and checks the coloured runs and the
// end state it gives. Each table row holds a line, its start state, some words with their expected
// classes and the expected end state. The parameterised test parses the line, finds each word's
// byte offset and asks ScanClassAt for the class there. That lookup relies on runs ordered by
// start, so the order is checked first. Two plain tests cover the keyword list and the state
// carried over a line break.
struct ScanWord {
  std::string text;
  int tokenClass;  // the class of the run at the word's first byte
};

// The class that colours byte `at` of the line (the last run starting at or before it).
int ScanClassAt(const std::vector<ColourRun>& runs, int at) {
  // Stays -1 when no run starts at or before the byte, as with an empty run list.
  int cls = -1;
  // The last match wins, not the greatest start, so the runs must be in ascending order; of two
  // runs with the same start the later one counts.
  for (const ColourRun& r : runs)
    if (r.start <= at) cls = r.tokenClass;
  return cls;
}

struct ScanLineCase {
  const char* name;
  std::string line;
  LineState start;
  std::vector<ScanWord> words;  // each word's first occurrence and its class
  // The state before any line break is applied: a line ending in "// note" gives kInLineComment,
  // which StateAfterLineBreak then turns into 0.
  LineState end;
};

class ScannerLines : public testing::TestWithParam<ScanLineCase> {};

TEST_P(ScannerLines, WordsTakeTheirClasses) {
  const ScanLineCase& c = GetParam();
  SourceScanner scanner;
  std::vector<ColourRun> runs;
  EXPECT_EQ(scanner.ParseLine(c.start, c.line, &runs), c.end);
  // Equal starts pass. Counting from 1 keeps k - 1 from wrapping, and an empty list skips the
  // loop.
  for (size_t k = 1; k < runs.size(); ++k) EXPECT_GE(runs[k].start, runs[k - 1].start);
  for (const ScanWord& w : c.words) {
    const size_t at = c.line.find(w.text);
    // A word missing from the line ends the test here, because npos is no offset to look up.
    ASSERT_NE(at, std::string::npos) << w.text;
    // Only the word's first byte is checked: in the escaped_quote_stays line, b" is found at byte
    // 8, behind the escaped quote at byte 7, and must still be kString.
    EXPECT_EQ(ScanClassAt(runs, int(at)), w.tokenClass) << c.name << ": " << w.text;
  }
  // Without a run list the end state is the same.
  EXPECT_EQ(scanner.ParseLine(c.start, c.line, nullptr), c.end);
}

// Four bytes, and offsets count bytes: in chinese_in_comment the word "int" starts at byte 11.
const std::string kChinese = "\xD6\xD0\xCE\xC4";  // two GBK characters

INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerLines,
    testing::Values(
        ScanLineCase{"hex_then_line_comment", "x = 0x1F; // note", 0,
                 {{"x", kText}, {"0x1F", kNumber}, {";", kText}, {"// note", kComment}}, kInLineComment},
        ScanLineCase{"capital_x_no_number", "y = 0X1F;", 0, {{"0X1F", kText}}, 0},
        ScanLineCase{"lone_0x_no_number", "y = 0x;", 0, {{"0x", kText}}, 0},
        ScanLineCase{"exponent_number", "y = 1e5;", 0, {{"1e5", kNumber}}, 0},
        ScanLineCase{"point_splits", "y = 1.5;", 0, {{"1", kNumber}, {".", kText}, {"5", kNumber}}, 0},
        ScanLineCase{"keywords_with_case", "int Int INT include #include", 0,
                 {{"int ", kKeyword}, {"Int", kText}, {"INT", kText}, {"include ", kText}, {"#include", kKeyword}}, 0},
        ScanLineCase{"sign_blank_include", "# include", 0, {{"include", kText}}, 0},
        ScanLineCase{"escaped_quote_stays", "s = \"a\\\"b\"; int", 0, {{"\"a", kString}, {"b\"", kString}, {"int", kKeyword}},
                 0},
        ScanLineCase{"two_backslashes_end", "s = \"a\\\\\" int", 0, {{"\"a", kString}, {"int", kKeyword}}, 0},
        ScanLineCase{"open_string_at_end", "s = \"abc", 0, {{"\"abc", kString}}, kInString},
        ScanLineCase{"character_literal", "c = 'x'; int", 0, {{"'x'", kCharacter}, {"int", kKeyword}}, 0},
        ScanLineCase{"slash_behind_opening_star", "/*/ int", 0, {{"/*/", kComment}, {"int", kComment}}, kInBlockComment},
        ScanLineCase{"star_slash_closes", "/**/ int", 0, {{"/**/", kComment}, {"int", kKeyword}}, 0},
        ScanLineCase{"block_comment_carried", "still */ int", kInBlockComment, {{"still", kComment}, {"int", kKeyword}}, 0},
        ScanLineCase{"block_comment_still_open", "still int", kInBlockComment, {{"int", kComment}}, kInBlockComment},
        ScanLineCase{"keyword_before_string", "int\"x\" ;", 0, {{"int", kText}}, 0},
        ScanLineCase{"chinese_in_comment", "/* " + kChinese + " */ int", 0, {{kChinese, kComment}, {"int", kKeyword}}, 0},
        ScanLineCase{"chinese_in_string", "\"" + kChinese + "\" int", 0, {{kChinese, kString}, {"int", kKeyword}}, 0},
        ScanLineCase{"chinese_in_code", "int" + kChinese + "int ;", 0, {{"int", kText}}, 0},
        ScanLineCase{"macro_functions", "a = ADDSUM(b, 2);", 0, {{"ADDSUM", kKeyword}, {"2", kNumber}}, 0},
        ScanLineCase{"lead_byte_at_end", "x \xD6", 0, {{"x", kText}}, 0}),
    [](const testing::TestParamInfo<ScanLineCase>& info) { return std::string(info.param.name); });

TEST(Scanner, TheKeywordListHoldsItsWordsInOrder) {
  SourceScanner scanner;
  // Fatal on a mismatch, since front() and back() below need a list that is not empty.
  ASSERT_EQ(scanner.Keywords().size(), 146u);
  EXPECT_EQ(scanner.Keywords().front(), "#define");
  EXPECT_EQ(scanner.Keywords().back(), "RWIWord");
  EXPECT_TRUE(scanner.IsKeyword("DELAY"));
  EXPECT_FALSE(scanner.IsKeyword(""));
}

TEST(Scanner, OnlyTheBlockCommentCrossesALineBreak) {
  // States are bit flags that can be combined; the break keeps the block comment bit and drops the
  // string bit.
  EXPECT_EQ(StateAfterLineBreak(kInBlockComment | kInString), kInBlockComment);
  EXPECT_EQ(StateAfterLineBreak(kInLineComment), 0u);
  EXPECT_EQ(StateAfterLineBreak(kInString | kInCharacter), 0u);
  SourceScanner scanner;
  EXPECT_EQ(scanner.ParseLine(kInString, "", nullptr), kInString);  // an empty line keeps its state
}

}  // namespace
}  // namespace kv::macro
