// Locale-independent number texts of the engine: the common shapes in integers, the rest
// through std::to_chars / std::from_chars.
#include "engine/model/vx_number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx {

namespace {

// Narrow print of value; returns the length or -1 when it does not fit in max characters.
int PrintFixed(char* out, int max, double value, int decimals) {
    auto r = std::to_chars(out, out + max, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? static_cast<int>(r.ptr - out) : -1;
}

int PrintShortest(char* out, int max, double value, std::chars_format format) {
    auto r = std::to_chars(out, out + max, value, format);
    return r.ec == std::errc() ? static_cast<int>(r.ptr - out) : -1;
}

// Removes trailing zeros after a point, then the point itself.
int TrimZeros(const char* text, int length) {
    if (std::memchr(text, '.', static_cast<size_t>(length)) == nullptr) return length;
    while (length > 0 && text[length - 1] == '0') --length;
    if (length > 0 && text[length - 1] == '.') --length;
    return length;
}

bool ReadsBackAs(const char* text, int length, double value) {
    double back = 0;
    auto r = std::from_chars(text, text + length, back);
    return r.ec == std::errc() && r.ptr == text + length && back == value;
}

int Widen(char16_t (&out)[kVxNumberBufferSize], const char* text, int length) {
    for (int i = 0; i < length; ++i) out[i] = static_cast<char16_t>(text[i]);
    out[length] = 0;
    return length;
}

// The six-decimal form of a value below 2^32 in magnitude, nearly every number of a
// document, worked out in integers. The text reads back as the value only when some count
// q of millionths has q / 10^6 within half a unit of the value's last place, which below
// 2^32 is at most 2^-22, so |q - value * 10^6| <= 0.24: there is at most one such q, it
// is the value's millionths rounded to the nearest (what the fixed print shows), and the
// product value * 10^6 (below 2^52, so rounded by at most 0.25) rounds to it. q stays
// below 2^53, so q and 10^6 are exact doubles and their quotient is the correctly
// rounded value of the text, which is what reading the text back gives. Returns the
// length of the text, or 0 when the value is out of range or the text would not read
// back as the value (the caller then prints the shortest exact text).
int FormatSixDecimals(char16_t (&out)[kVxNumberBufferSize], double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 4294967296.0)) return 0;
    const uint64_t millionths = static_cast<uint64_t>(std::llrint(magnitude * 1e6));
    if (static_cast<double>(millionths) / 1e6 != magnitude) return 0;
    static constexpr auto kPairs = [] {
        struct Pairs {
            char16_t digits[200] = {};
        } t;
        for (int i = 0; i < 100; ++i) {
            t.digits[2 * i] = static_cast<char16_t>(u'0' + i / 10);
            t.digits[2 * i + 1] = static_cast<char16_t>(u'0' + i % 10);
        }
        return t;
    }();
    // Digits are written backwards from the end of the text, two at a time: decimals
    // without their trailing zeros, point, whole digits, sign.
    char16_t text[24];
    char16_t* p = text + 24;
    auto put = [&p](uint64_t v, int count) {
        for (; count >= 2; count -= 2, v /= 100) {
            p -= 2;
            std::memcpy(p, kPairs.digits + 2 * (v % 100), 2 * sizeof(char16_t));
        }
        if (count == 1) *--p = static_cast<char16_t>(u'0' + v % 10);
    };
    if (uint32_t fraction = static_cast<uint32_t>(millionths % 1000000); fraction != 0) {
        int places = 6;
        if (fraction % 1000 == 0) fraction /= 1000, places = 3;
        if (fraction % 100 == 0) fraction /= 100, places -= 2;
        if (fraction % 10 == 0) fraction /= 10, places -= 1;
        put(fraction, places);
        *--p = u'.';
    }
    uint64_t whole = millionths / 1000000;
    int digits = 1;
    for (uint64_t w = whole; w >= 10; w /= 10) ++digits;
    put(whole, digits);
    if (value < 0) *--p = u'-';
    const int length = static_cast<int>(text + 24 - p);
    std::memcpy(out, p, static_cast<size_t>(length) * sizeof(char16_t));
    out[length] = 0;
    return length;
}

}  // namespace

int VxFormatNumber(char16_t (&out)[kVxNumberBufferSize], int decimals, double value) {
    constexpr int kMax = kVxNumberBufferSize - 1;
    out[0] = 0;
    if (!std::isfinite(value)) return -1;
    if (value == 0) value = 0;  // no "-0"
    if (decimals < 0)
        if (int n = FormatSixDecimals(out, value); n > 0) return n;
    char text[kMax];
    if (decimals >= 0) {
        int n = PrintFixed(text, kMax, value, decimals);
        return n < 0 ? -1 : Widen(out, text, n);
    }
    int n = PrintFixed(text, kMax, value, 6);
    if (n >= 0) {
        n = TrimZeros(text, n);
        if (ReadsBackAs(text, n, value)) return Widen(out, text, n);
    }
    // Six decimals lose the value: the shortest exact text, plain digits when they fit.
    n = PrintShortest(text, kMax, value, std::chars_format::fixed);
    if (n < 0) n = PrintShortest(text, kMax, value, std::chars_format::general);
    return n < 0 ? -1 : Widen(out, text, n);
}

std::u16string VxFormatNumber(double value) {
    char16_t out[kVxNumberBufferSize];
    int n = VxFormatNumber(out, -1, value);
    return n < 0 ? std::u16string() : std::u16string(out, static_cast<size_t>(n));
}

void VxAppendNumber(std::u16string& text, double value) {
    char16_t out[kVxNumberBufferSize];
    int n = VxFormatNumber(out, -1, value);
    if (n > 0) text.append(out, static_cast<size_t>(n));
}

std::u16string VxColorText(int32_t color) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    char16_t text[9];
    int n = 9;
    uint32_t v = static_cast<uint32_t>(color);
    do {
        text[--n] = kHex[v & 0xF];
        v >>= 4;
    } while (v != 0);
    text[--n] = u'$';
    return std::u16string(text + n, text + 9);
}

std::u16string VxIntText(int32_t value) {
    char16_t text[11];
    int n = 11;
    // The magnitude in 64 bits, so that the smallest value has one too.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    do {
        text[--n] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0) text[--n] = u'-';
    return std::u16string(text + n, text + 11);
}

namespace {

// Per ASCII character whether std::from_chars may take it as part of a number: digits,
// signs, the point, the exponent and the letters and brackets of "inf" and "nan(...)".
constexpr auto kMayBeInNumber = [] {
    struct Table {
        bool ascii[128] = {};
    } t;
    for (int c = 0; c < 128; ++c)
        t.ascii[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                     c == '-' || c == '+' || c == '_' || c == '(' || c == ')';
    return t;
}();

// ASCII copy of a prefix of text that can hold a number; other characters end it.
size_t NarrowNumberChars(std::u16string_view text, char* out, size_t max) {
    const char16_t* const p = text.data();
    const size_t limit = text.size() < max ? text.size() : max;
    size_t n = 0;
    for (; n < limit && p[n] < 128 && kMayBeInNumber.ascii[p[n]]; ++n) out[n] = static_cast<char>(p[n]);
    return n;
}

constexpr bool IsDigit16(char16_t c) { return static_cast<uint16_t>(c - u'0') < 10; }

bool IsSpace16(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

#ifdef __SSE2__
// The four units at a and the four at b as hexadecimal digits, four to a number, the
// first the highest; false when a unit is no hexadecimal digit. The eight units sit in
// the lanes of one register: a digit lies in '0'..'9', a letter in 'a'..'f' once bit 5 is
// set (units from 0x8000 up are below both bounds as signed lanes). A digit's value is
// its low four bits, and 9 more for a letter. Two multiply-adds put two digits, then
// four, together.
bool ReadHexWords(const char16_t* a, const char16_t* b, uint32_t& first, uint32_t& last) {
    const __m128i units = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    const __m128i decimal = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(u'0' - 1)),
                                          _mm_cmplt_epi16(units, _mm_set1_epi16(u'9' + 1)));
    const __m128i lower = _mm_or_si128(units, _mm_set1_epi16(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi16(lower, _mm_set1_epi16(u'a' - 1)),
                                         _mm_cmplt_epi16(lower, _mm_set1_epi16(u'f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(decimal, letter)) != 0xFFFF) return false;
    const __m128i values = _mm_add_epi16(_mm_and_si128(units, _mm_set1_epi16(0x0F)),
                                         _mm_and_si128(letter, _mm_set1_epi16(9)));
    // Lanes (16, 1) make a pair of digits a byte; lanes (256, 1) make two pairs 16 bits.
    const __m128i pairs = _mm_madd_epi16(values, _mm_set1_epi32(0x00010010));
    const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set1_epi32(0x00010100));
    first = static_cast<uint32_t>(_mm_cvtsi128_si32(fours));
    last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(fours, 4)));
    return true;
}
#endif

// The integers nearly every document holds: "$" and one to eight hexadecimal digits, or
// one to nine decimal digits, and nothing else. Either fits 32 bits, so the general rules
// give the value read (a hexadecimal one as its bit pattern) and true. False for any
// other text, which the general reading takes. Four to eight hexadecimal digits (colours)
// are read in one register as two words of four, the first four and the last four, which
// overlap by as many digits as there are fewer than eight (digit by digit without SSE2).
bool ParsePlainInt(std::u16string_view text, int32_t& value) {
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    if (p == end) return false;
    uint32_t v = 0;
    if (*p == u'$') {
        ++p;
        const size_t n = static_cast<size_t>(end - p);
        if (n == 0 || n > 8) return false;
#ifdef __SSE2__
        if (n >= 4) {
            uint32_t first, last;
            if (!ReadHexWords(p, end - 4, first, last)) return false;
            value = static_cast<int32_t>(static_cast<uint32_t>(uint64_t{first} << (4 * (n - 4))) | last);
            return true;
        }
#endif
        for (; p < end; ++p) {
            const char16_t c = *p;
            uint32_t d;
            if (static_cast<uint16_t>(c - u'0') < 10) d = c - u'0';
            else if (static_cast<uint16_t>((c | 0x20) - u'a') < 6) d = (c | 0x20) - u'a' + 10;
            else return false;
            v = v << 4 | d;
        }
    } else {
        if (end - p > 9) return false;
        for (; p < end; ++p) {
            if (static_cast<uint16_t>(*p - u'0') >= 10) return false;
            v = v * 10 + (*p - u'0');
        }
    }
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

namespace number_detail {

bool ReadPlainIntValue(std::u16string_view text, int32_t& value) { return ParsePlainInt(text, value); }

bool ReadIntByGeneralRules(std::u16string_view text, int32_t& value) {
    value = 0;
    size_t i = 0;
    int base = 10;
    if (!text.empty() && text[0] == u'$') {
        base = 16;
        i = 1;
    }
    while (i < text.size() && IsSpace16(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (base == 16 && i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    int64_t magnitude = 0;
    bool overflow = false;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        char16_t c = text[i];
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else break;
        if (!overflow) {
            magnitude = magnitude * base + d;
            if (magnitude > int64_t{0xFFFFFFFF}) overflow = true;
        }
    }
    int64_t v = negative ? -magnitude : magnitude;
    // Hexadecimal values up to 32 bits keep their bit pattern ($FFFFFFFF is -1).
    if (base == 16 && !negative && v > std::numeric_limits<int32_t>::max() && !overflow)
        v = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (overflow || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
        value = negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        return false;
    }
    value = static_cast<int32_t>(v);
    return digits > 0 && i == text.size();
}

}  // namespace number_detail

bool ParseIntValue(std::u16string_view text, int32_t& value) {
    return ParsePlainInt(text, value) || number_detail::ReadIntByGeneralRules(text, value);
}

namespace number_detail {

// Out of line, as exponents are rare, so that the common road keeps few values in registers.
[[gnu::noinline]] const char16_t* ReadExponent(const char16_t* const p, const char16_t* const end, int& power) {
    const char16_t* q = p + 1;
    const bool below = q != end && *q == u'-';
    if (q != end && (*q == u'-' || *q == u'+')) ++q;
    const char16_t* const digits = q;
    int exponent = 0;
    for (; q != end && IsDigit16(*q); ++q) {
        if (q - digits == 4) return nullptr;
        exponent = exponent * 10 + (*q - u'0');
    }
    if (q == digits) return p;
    power += below ? -exponent : exponent;
    return q;
}

// Out of line: the plain road, inlined where numbers are read, stays small.
[[gnu::noinline]] size_t ReadNumberByGeneralRules(std::u16string_view text, double& value) {
    value = 0;
    size_t start = 0;
    while (start < text.size() && IsSpace16(text[start])) ++start;
    size_t sign = start < text.size() && text[start] == u'+' ? 1 : 0;
    if (sign && start + 1 < text.size() && text[start + 1] == u'-') return 0;  // "+-1"
    char narrow[128];
    size_t n = NarrowNumberChars(text.substr(start + sign), narrow, sizeof narrow);
    double v = 0;
    auto r = std::from_chars(narrow, narrow + n, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr == narrow || !std::isfinite(v)) return 0;
    if (sign && narrow[0] == '-') return 0;  // "+-1"
    value = v;
    return start + sign + static_cast<size_t>(r.ptr - narrow);
}

size_t ReadPlainNumberPrefix(std::u16string_view text, double& value) {
    return ReadPlainNumber(text.data(), text.data() + text.size(), value);
}

const double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace number_detail

using number_detail::ReadPlainNumber;

size_t ParseNumberPrefix(std::u16string_view text, double& value) {
    if (size_t used = ReadPlainNumber(text.data(), text.data() + text.size(), value); used > 0)
        return used;
    return number_detail::ReadNumberByGeneralRules(text, value);
}

bool ParseNumber(std::u16string_view text, double& value) {
    size_t used = ParseNumberPrefix(text, value);
    if (used == 0 || used != text.size()) {
        value = used == 0 ? 0 : value;
        return false;
    }
    return true;
}

namespace {

// The rest of a number list from values[i] on, each number read as ParseNumberPrefix reads
// it: the plain road, then the general rules. Out of line, so that the quick loop below
// keeps few registers for it.
[[gnu::noinline]] int ReadNumberListFrom(const char16_t* p, const char16_t* const end, double* values, int i,
                                         const int count) {
    for (; i < count; ++i) {
        double v;
        const char16_t* after = number_detail::ReadPlainNumberEnd(p, end, v);
        if (after == nullptr) {
            const size_t used = number_detail::ReadNumberByGeneralRules({p, static_cast<size_t>(end - p)}, v);
            if (used == 0) return i;
            after = p + used;
        }
        values[i] = v;
        // The one separating character; a number that ends the text ends the list.
        if (after == end) return i + 1;
        p = after + 1;
    }
    return count;
}

}  // namespace

// quick -> ["-"] digit {digit} ["." digit {digit}], at most 15 units, no exponent after it
// The numbers of bounds and origins ("80.5,0.25,121.5,31.25"). They are the plain road's
// numbers with fewer than 16 digits and no exponent, so the mantissa is below 10^15 and
// one division by 10^decimals gives the plain road's value. The first number of any
// other shape hands the list over to ReadNumberListFrom where it stands.
int ParseNumberList(std::u16string_view text, double* values, int count) {
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    for (int i = 0; i < count; ++i) {
        if (p == end) return i;  // no number in an empty rest, by either road
        const char16_t* q = p;
        uint32_t c = *q;
        const bool negative = c == u'-';
        if (negative) {
            if (++q == end) return ReadNumberListFrom(p, end, values, i, count);
            c = *q;
        }
        uint64_t mantissa = c - u'0';
        if (mantissa > 9) return ReadNumberListFrom(p, end, values, i, count);
        size_t decimals = 0;
        // The whole digits; then c is the unit after them unless they end the text.
        for (;;) {
            if (++q == end) goto read;
            c = *q;
            const uint32_t d = c - u'0';
            if (d > 9) break;
            mantissa = mantissa * 10 + d;
        }
        if (c == u'.') {
            const char16_t* const fraction = q + 1;
            for (;;) {
                if (++q == end) break;
                c = *q;
                const uint32_t d = c - u'0';
                if (d > 9) break;
                mantissa = mantissa * 10 + d;
            }
            decimals = static_cast<size_t>(q - fraction);
            if (decimals == 0) return ReadNumberListFrom(p, end, values, i, count);
            if (q == end) goto read;
        }
        if ((c | 0x20) == u'e') return ReadNumberListFrom(p, end, values, i, count);
    read:
        // Sign, digits and point: 15 units hold at most 15 digits.
        if (q - p > 15) return ReadNumberListFrom(p, end, values, i, count);
        const double v = static_cast<double>(static_cast<int64_t>(mantissa)) / number_detail::kPowersOfTen[decimals];
        values[i] = negative ? -v : v;
        if (q == end) return i + 1;
        p = q + 1;
    }
    return count;
}

}  // namespace vx
