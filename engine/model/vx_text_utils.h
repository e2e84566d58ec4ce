// Small text services of the engine: code-page conversion at its boundaries, the token
// and word scanners of comma lists and texts, the rules for names and words, the colour
// spaces behind contrast colours, and the texts of the clock built-ins.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The engine's ANSI code page is GBK. Invalid bytes become U+FFFD, characters GBK cannot
// hold become "?".
std::u16string AnsiToBstr(std::string_view bytes);
std::string BstrToAnsi(std::u16string_view text);

// Takes the token at cursor off a comma list such as "10,20, 30" or a printer device
// string: spaces at the cursor are skipped, the token runs to the delimiter, a CR or LF,
// or the end. Returns the cursor of the next token: after the delimiter; the end of the
// text at its end; after CR, LF and spaces, past a delimiter that follows them. Returns
// nothing when another character follows a line break (the list is broken there).
std::optional<size_t> NextToken(std::u16string_view text, size_t cursor, char16_t delimiter,
                                std::u16string_view& token);
std::optional<size_t> NextToken(std::string_view text, size_t cursor, char delimiter, std::string_view& token);

// Skips CR, LF and spaces; false at the end. Otherwise the word runs to the next CR, LF
// or space, and cursor moves past that character and one following CR and one LF.
bool NextWord(std::u16string_view text, size_t& cursor, std::u16string_view& word);

// A-Z, a-z, "_", "#" and characters above 126 may begin a script identifier.
bool IsIdentStart(char16_t c);
// Unit names: an identifier start, then identifier starts or digits; 1 to 32 characters.
bool IsValidName(std::u16string_view text);
// Characters 0-47, 58-64, 91-94 and 96 separate words; "_", 123-126 and above 126 do not.
inline bool IsWordSeparator(char16_t c) {
    return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96;
}
// The word around caret: end is the first separator at or after it (or the text's end),
// start one past the last separator before it (0 when there is none).
void WordBounds(std::u16string_view text, size_t caret, size_t& start, size_t& end);

// r, g, b in 0..1 to hue (0 up to 360), saturation and value (0..1), and back.
void RgbToHsv(double r, double g, double b, double& hue, double& saturation, double& value);
void HsvToRgb(double hue, double saturation, double value, double& r, double& g, double& b);

// The texts of the built-ins Date ("2026-12-15") and Time ("05:13:07") for a local time.
std::u16string DateText(const std::tm& local);
std::u16string TimeText(const std::tm& local);
// The same for the current local time.
std::u16string DateText();
std::u16string TimeText();
// Seeds the C-library random generator from the milliseconds since the system started.
void Randomize();

}  // namespace vx
