// Text services of the engine: conversions, scanners, name and word rules, colour spaces.
#include "engine/model/vx_text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/gbk.h"

namespace vx {

// Turns text between encodings, cuts it into tokens and words, checks names, converts colours and
// formats clock values. The scanners keep no state: the caller holds the cursor, passes it back
// for the next piece and receives views into its own text, which must outlive them. Encoding work
// is handed to the GBK helper. Nothing here is remembered between calls except the C library's
// random seed, which the whole process shares.
std::u16string AnsiToBstr(std::string_view bytes) { return kv::gbk::ToUtf16(bytes); }
std::string BstrToAnsi(std::u16string_view text) { return kv::gbk::FromUtf16(text); }

namespace {

// In "10,20, 30" the cursors 0, 3 and 6 give "10", "20" and "30" and return 3, 6 and 9. At the end
// it keeps returning the text's size with an empty token, so the caller must end the loop.
template <typename Char>
std::optional<size_t> NextTokenOf(std::basic_string_view<Char> text, size_t cursor, Char delimiter,
                                  std::basic_string_view<Char>& token) {
    auto lineBreak = [](Char c) { return c == Char('\r') || c == Char('\n'); };
    size_t i = std::min(cursor, text.size());
    while (i < text.size() && text[i] == Char(' ')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != delimiter && !lineBreak(text[i])) ++i;
    // Only leading spaces are dropped: "10 ,20" gives "10 " with its space. The token is set even
    // when the result is nothing.
    token = text.substr(start, i - start);
    if (i == text.size()) return i;
    if (text[i] == delimiter) return i + 1;
    while (i < text.size() && (lineBreak(text[i]) || text[i] == Char(' '))) ++i;
    if (i == text.size()) return i;
    if (text[i] == delimiter) return i + 1;
    return std::nullopt;
}

}  // namespace

std::optional<size_t> NextToken(std::u16string_view text, size_t cursor, char16_t delimiter,
                                std::u16string_view& token) {
    return NextTokenOf(text, cursor, delimiter, token);
}

std::optional<size_t> NextToken(std::string_view text, size_t cursor, char delimiter, std::string_view& token) {
    return NextTokenOf(text, cursor, delimiter, token);
}

bool NextWord(std::u16string_view text, size_t& cursor, std::u16string_view& word) {
    auto blank = [](char16_t c) { return c == u'\r' || c == u'\n' || c == u' '; };
    size_t i = std::min(cursor, text.size());
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) {
        cursor = i;
        return false;
    }
    size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    word = text.substr(start, i - start);
    // After "a" in "a\r\n\r\nb" the cursor passes one CR LF pair; the next call skips the second.
    if (i < text.size()) ++i;  // the character that ended the word
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
    cursor = i;
    return true;
}

bool IsIdentStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'#' || c > 126;
}

bool IsValidName(std::u16string_view text) {
    // The size test comes first, since text[0] needs a character.
    if (text.empty() || text.size() > 32 || !IsIdentStart(text[0])) return false;
    for (char16_t c : text.substr(1))
        if (!IsIdentStart(c) && !(c >= u'0' && c <= u'9')) return false;
    return true;
}

// In "ab+cd" a caret at 2 gives 0 to 2, the word on its left. Between two separators start equals
// end.
void WordBounds(std::u16string_view text, size_t caret, size_t& start, size_t& end) {
    caret = std::min(caret, text.size());
    end = caret;
    while (end < text.size() && !IsWordSeparator(text[end])) ++end;
    start = caret;
    while (start > 0 && !IsWordSeparator(text[start - 1])) --start;
}

void RgbToHsv(double r, double g, double b, double& hue, double& saturation, double& value) {
    double max = std::max({r, g, b});
    double min = std::min({r, g, b});
    value = max;
    saturation = max > 0 ? (max - min) / max : 0;
    hue = 0;
    // For greys max equals min, and the divisions below would be by zero.
    if (saturation == 0) return;
    // Each is a channel's distance from the maximum as a share of the spread. For 1, 0.5, 0 they
    // are 0, 0.5 and 1, so hue is 60 * (1 - 0.5) = 30.
    double rc = (max - r) / (max - min), gc = (max - g) / (max - min), bc = (max - b) / (max - min);
    if (r == max) hue = 60 * (bc - gc);
    else if (g == max) hue = 60 * (2 + rc - bc);
    else hue = 60 * (4 + gc - rc);
    if (hue < 0) hue += 360;
}

void HsvToRgb(double hue, double saturation, double value, double& r, double& g, double& b) {
    if (saturation == 0) {
        r = g = b = value;
        return;
    }
    // The negated test also catches NaN, which must not reach the cast to int.
    if (!(hue >= 0 && hue < 360)) hue = 0;  // 360 counts as 0; out-of-range hues too
    double h = hue / 60;
    int sector = static_cast<int>(h);
    double f = h - sector;
    // Hue 30 at full saturation and value gives f 0.5, p 0 and t 0.5, so sector 0 yields 1, 0.5,
    // 0.
    double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
}

namespace {

// Widens byte by byte, which is right only for ASCII such as the digits and punctuation formatted
// below.
std::u16string Widen(const char* s) {
    std::u16string out;
    while (*s != 0) out += static_cast<char16_t>(*s++);
    return out;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

std::u16string DateText(const std::tm& local) {
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return Widen(text);
}

std::u16string TimeText(const std::tm& local) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return Widen(text);
}

// Reads the clock on each call; for a date and time of the same moment, pass one tm to both
// overloads.
std::u16string DateText() { return DateText(LocalNow()); }
std::u16string TimeText() { return TimeText(LocalNow()); }

void Randomize() {
    timespec since{};
    clock_gettime(CLOCK_MONOTONIC, &since);
    // Two calls within the same millisecond restart the same sequence.
    std::srand(static_cast<unsigned>(since.tv_sec * 1000 + since.tv_nsec / 1000000));
}

}  // namespace vx
