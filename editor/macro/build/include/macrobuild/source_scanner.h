// The scanner that colours a macro's C source line by line: given one line's bytes (GBK)
// and the state at its start it gives the line's coloured runs and the state at its end.
// It knows line and block comments, string and character literals with backslash escapes,
// numbers and the words of a fixed keyword list (C and preprocessor words and the names of
// the built-in macro functions). Plain C++: the source editor view draws with it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::macro {

// Token classes of a run; the view gives each its colour. Class 6 (background) is never
// produced by the scanner.
enum TokenClass : int { kComment = 0, kKeyword = 1, kText = 2, kNumber = 3, kString = 4, kCharacter = 5, kBackground = 6 };

// The scanner state, a word of flags; 0 is plain code. Only kBlockComment crosses a line
// break.
using LineState = uint32_t;
inline constexpr LineState kInLineComment = 0x02;
inline constexpr LineState kInBlockComment = 0x04;
inline constexpr LineState kInString = 0x08;
inline constexpr LineState kInCharacter = 0x10;

// A run lasts from its start (a byte index into the line) to the next run's start or the
// end of the line; starts never decrease; a run of length 0 is not drawn.
struct ColourRun {
  int start = 0;
  int tokenClass = kText;
  bool operator==(const ColourRun&) const = default;
};

class SourceScanner {
 public:
  // The keyword list filled from the keyword text, in its order.
  SourceScanner();

  // Parses `line` from `state`; appends the line's runs to `runs` when given. Returns the
  // state after the last byte examined.
  LineState ParseLine(LineState state, std::string_view line, std::vector<ColourRun>* runs) const;
  // The word equals an entry of the keyword list, case included.
  bool IsKeyword(std::string_view word) const;
  // "0x" and hexadecimal digits (longer than two bytes), or a digit followed by digits,
  // signs, points and e or E.
  static bool IsNumber(std::string_view word);

  const std::vector<std::string>& Keywords() const { return m_keywords; }

 private:
  std::vector<std::string> m_keywords;
};

// The state the next line starts in after a line that ended in `state` with a line break.
inline LineState StateAfterLineBreak(LineState state) { return state & kInBlockComment; }

}  // namespace kv::macro
