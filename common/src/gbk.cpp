// GBK (code page 936) and UTF conversions. The code page's tables are taken once from glibc
// iconv into two arrays, so conversions afterwards are table look-ups, need no iconv state
// and are safe on any thread.
#include "common/gbk.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct Tables {
  // UTF-16 of each two-byte code, indexed (lead - 0x81) * 256 + trail; 0 where unmapped.
  std::array<char16_t, 126 * 256> decode{};
  // UTF-16 of 0x80 (the euro sign in code page 936), 0 when unmapped.
  char16_t single80 = 0;
  // GBK code of each BMP character: two bytes as lead << 8 | trail, a single byte below
  // 0x100, 0 where GBK has none.
  std::array<uint16_t, 65536> encode{};
};

char16_t DecodeWithIconv(iconv_t cd, const char* in, size_t length) {
  char inBuf[2] = {in[0], length > 1 ? in[1] : '\0'};
  char outBuf[8];
  char* inPtr = inBuf;
  char* outPtr = outBuf;
  size_t inLeft = length, outLeft = sizeof outBuf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) return 0;
  if (sizeof outBuf - outLeft != 2) return 0;  // not a single BMP character
  return char16_t(uint8_t(outBuf[0]) | uint8_t(outBuf[1]) << 8);
}

const Tables& GetTables() {
  static std::unique_ptr<Tables> tables;
  static std::once_flag once;
  std::call_once(once, [] {
    tables = std::make_unique<Tables>();
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-16LE", "GBK");
    if (cd == iconv_t(-1)) return;  // no code page: every non-ASCII byte decodes to U+FFFD
    const char euro = char(0x80);
    tables->single80 = DecodeWithIconv(cd, &euro, 1);
    if (tables->single80) tables->encode[tables->single80] = 0x80;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {char(lead), char(trail)};
        char16_t c = DecodeWithIconv(cd, pair, 2);
        tables->decode[(lead - 0x81) * 256 + trail] = c;
        if (c >= 0x80 && tables->encode[c] == 0) tables->encode[c] = uint16_t(lead << 8 | trail);
      }
    }
    iconv_close(cd);
  });
  return *tables;
}

// Widens the run of ASCII bytes of s that starts at i into p (kv::WidenAscii); returns
// where the run ends.
size_t WidenAsciiRun(std::string_view s, size_t i, char16_t*& p) {
  const size_t run = kv::WidenAscii(s.substr(i), p);
  p += run;
  return i + run;
}

// The character of GBK text at i, a byte of 0x80 or above, and the bytes it takes. Invalid
// bytes: a lead byte whose next byte is no trail byte, or at the end, is one U+FFFD and the
// next byte is read afresh; a lead and trail pair with no character is one U+FFFD; 0xFF is
// U+FFFD. valid turns false when a U+FFFD stands for invalid bytes.
size_t DecodeGbkSequence(const Tables& t, std::string_view gbk, size_t i, char16_t& out, bool& valid) {
  const uint8_t b = uint8_t(gbk[i]);
  char16_t c = 0;
  size_t width = 1;
  if (b == 0x80) {
    c = t.single80;
  } else if (kv::gbk::IsLeadByte(b) && i + 1 < gbk.size() && uint8_t(gbk[i + 1]) >= 0x40 &&
             uint8_t(gbk[i + 1]) != 0x7F && uint8_t(gbk[i + 1]) != 0xFF) {
    c = t.decode[(b - 0x81) * 256 + uint8_t(gbk[i + 1])];
    width = 2;
  }
  if (c == 0) {
    valid = false;
    c = kReplacement;
  }
  out = c;
  return width;
}

// Calls emit(code point) for each character of GBK text (see DecodeGbkSequence). Returns
// false when any U+FFFD stood for invalid bytes. The code page's tables are taken only
// once a byte needs them.
template <typename Emit>
bool DecodeGbk(std::string_view gbk, Emit emit) {
  bool valid = true;
  const Tables* t = nullptr;
  for (size_t i = 0; i < gbk.size();) {
    const uint8_t b = uint8_t(gbk[i]);
    if (b < 0x80) {
      emit(b);
      ++i;
      continue;
    }
    if (t == nullptr) t = &GetTables();
    char16_t c;
    i += DecodeGbkSequence(*t, gbk, i, c, valid);
    emit(c);
  }
  return valid;
}

// The UTF-16 of GBK text, as DecodeGbk gives it, written at p; returns the end of what it
// wrote. A character never takes more units than it took bytes.
char16_t* GbkToUtf16(std::string_view gbk, char16_t* p, bool& valid) {
  valid = true;
  const Tables* t = nullptr;
  size_t i = 0;
  while ((i = WidenAsciiRun(gbk, i, p)) < gbk.size()) {
    if (t == nullptr) t = &GetTables();
    i += DecodeGbkSequence(*t, gbk, i, *p++, valid);
  }
  return p;
}

// The same into a string: written into room for the byte count and cut to its length.
std::u16string GbkToUtf16(std::string_view gbk, bool& valid) {
  std::u16string out(gbk.size(), u'\0');
  out.resize(size_t(GbkToUtf16(gbk, out.data(), valid) - out.data()));
  return out;
}

// The character of UTF-8 text that starts at i, a multi-byte sequence's lead byte; the
// bytes it takes. A sequence that is malformed, overlong, a surrogate or beyond U+10FFFF
// gives U+FFFD for its first byte.
size_t DecodeUtf8Sequence(std::string_view s, size_t i, char32_t& out) {
  const uint8_t b = uint8_t(s[i]);
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  char32_t c = extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
  bool ok = extra > 0;
  for (int k = 1; ok && k <= extra; ++k) {
    if (i + size_t(k) >= s.size() || (uint8_t(s[i + k]) & 0xC0) != 0x80) ok = false;
    else c = c << 6 | (uint8_t(s[i + k]) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
  out = ok ? c : kReplacement;
  return ok ? size_t(extra) + 1 : 1;
}

// Calls emit(code point) for each character of UTF-8 text (see DecodeUtf8Sequence).
template <typename Emit>
void DecodeUtf8(std::string_view s, Emit emit) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = uint8_t(s[i]);
    if (b < 0x80) {
      emit(b);
      ++i;
      continue;
    }
    char32_t c;
    i += DecodeUtf8Sequence(s, i, c);
    emit(c);
  }
}

// Calls emit(code point) for each character of UTF-16 text; an unpaired surrogate is U+FFFD.
template <typename Emit>
void DecodeUtf16(std::u16string_view s, Emit emit) {
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      emit(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[++i]) - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      emit(kReplacement);
    } else {
      emit(u);
    }
  }
}

// Writes the one to four UTF-8 bytes of c at p; returns the end of what it wrote.
char* PutUtf8(char* p, char32_t c) {
  if (c < 0x80) {
    *p++ = char(c);
  } else if (c < 0x800) {
    *p++ = char(0xC0 | c >> 6);
    *p++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = char(0xE0 | c >> 12);
    *p++ = char(0x80 | (c >> 6 & 0x3F));
    *p++ = char(0x80 | (c & 0x3F));
  } else {
    *p++ = char(0xF0 | c >> 18);
    *p++ = char(0x80 | (c >> 12 & 0x3F));
    *p++ = char(0x80 | (c >> 6 & 0x3F));
    *p++ = char(0x80 | (c & 0x3F));
  }
  return p;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, PutUtf8(bytes, c));
}

// Writes the one or two UTF-16 units of c at p; returns the end of what it wrote.
char16_t* PutUtf16(char16_t* p, char32_t c) {
  if (c < 0x10000) {
    *p++ = char16_t(c);
  } else {
    *p++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
    *p++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return p;
}

// False, after appending '?', for a character GBK cannot hold.
bool AppendGbk(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
    return true;
  }
  const uint16_t code = c < 0x10000 ? GetTables().encode[c] : 0;
  if (code == 0) out += '?';
  else if (code < 0x100) out += char(code);
  else { out += char(code >> 8); out += char(code & 0xFF); }
  return code != 0;
}

}  // namespace

namespace kv::gbk {

std::string ToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size());
  DecodeGbk(gbk, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::u16string ToUtf16(std::string_view gbk) {
  bool valid;
  return GbkToUtf16(gbk, valid);
}

char16_t* ToUtf16(std::string_view gbk, char16_t* out) {
  bool valid;
  return GbkToUtf16(gbk, out, valid);
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  DecodeUtf8(utf8, [&](char32_t c) { AppendGbk(out, c); });
  return out;
}

std::string FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  DecodeUtf16(utf16, [&](char32_t c) { AppendGbk(out, c); });
  return out;
}

std::optional<std::u16string> ToUtf16Checked(std::string_view gbk) {
  bool valid;
  std::u16string out = GbkToUtf16(gbk, valid);
  if (!valid) return std::nullopt;
  return out;
}

std::optional<std::string> FromUtf16Checked(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  bool valid = true;
  DecodeUtf16(utf16, [&](char32_t c) { valid = AppendGbk(out, c) && valid; });
  if (!valid) return std::nullopt;
  return out;
}

namespace {

// ASCII letters from `from` moved by `shift`; the bytes of two-byte characters stay.
std::string ShiftAscii(std::string_view gbk, char from, int shift) {
  std::string out(gbk);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t b = uint8_t(out[i]);
    const uint8_t next = i + 1 < out.size() ? uint8_t(out[i + 1]) : 0;
    if (IsLeadByte(b) && next >= 0x40 && next != 0x7F && next != 0xFF) ++i;
    else if (b >= uint8_t(from) && b <= uint8_t(from + 25)) out[i] = char(b + shift);
  }
  return out;
}

}  // namespace

std::string UpperAscii(std::string_view gbk) { return ShiftAscii(gbk, 'a', 'A' - 'a'); }
std::string LowerAscii(std::string_view gbk) { return ShiftAscii(gbk, 'A', 'a' - 'A'); }

std::string_view CutToBytes(std::string_view gbk, size_t maxBytes) {
  if (gbk.size() <= maxBytes) return gbk;
  size_t keep = 0;
  while (keep < maxBytes) {
    const size_t width = IsLeadByte(uint8_t(gbk[keep])) ? 2 : 1;
    if (keep + width > maxBytes) break;
    keep += width;
  }
  return gbk.substr(0, keep);
}

}  // namespace kv::gbk

namespace kv {

char16_t* Utf8ToUtf16(std::string_view utf8, char16_t* p) {
  size_t i = 0;
  while ((i = WidenAsciiRun(utf8, i, p)) < utf8.size()) {
    char32_t c;
    i += DecodeUtf8Sequence(utf8, i, c);
    p = PutUtf16(p, c);
  }
  return p;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  // A character never takes more UTF-16 units than it took bytes: the text is written
  // into room for the byte count and cut to its length.
  std::u16string out(utf8.size(), u'\0');
  out.resize(size_t(Utf8ToUtf16(utf8, out.data()) - out.data()));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  AppendUtf16AsUtf8(out, utf16);
  return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16) {
  // The bytes are counted first and the string grows once by that many. Runs of ASCII are
  // found four units at a time and narrowed in one loop; each run of other units goes
  // through the one decoder.
  auto asciiRun = [&utf16](size_t i) {
    constexpr uint64_t kNotAscii = 0xFF80FF80FF80FF80ull;
    size_t end = i;
    for (uint64_t word; end + 4 <= utf16.size(); end += 4) {
      std::memcpy(&word, utf16.data() + end, sizeof word);
      if ((word & kNotAscii) != 0) break;
    }
    while (end < utf16.size() && utf16[end] < 0x80) ++end;
    return end;
  };
  auto otherRun = [&utf16](size_t i) {
    while (i < utf16.size() && utf16[i] >= 0x80) ++i;
    return i;
  };
  size_t bytes = 0;
  for (size_t i = 0; i < utf16.size();) {
    const size_t ascii = asciiRun(i);
    bytes += ascii - i;
    const size_t other = otherRun(ascii);
    DecodeUtf16(utf16.substr(ascii, other - ascii), [&](char32_t c) { bytes += c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; });
    i = other;
  }
  const size_t start = out.size();
  out.resize(start + bytes);
  char* p = out.data() + start;
  for (size_t i = 0; i < utf16.size();) {
    const size_t ascii = asciiRun(i);
    for (size_t k = i; k < ascii; ++k) *p++ = static_cast<char>(utf16[k]);
    const size_t other = otherRun(ascii);
    DecodeUtf16(utf16.substr(ascii, other - ascii), [&](char32_t c) { p = PutUtf8(p, c); });
    i = other;
  }
}

}  // namespace kv
