// GBK (code page 936) text to and from UTF-8 and UTF-16, through glibc iconv.
// The editor's tables and part property lists are GBK byte strings; conversion happens
// once at the UI and engine boundaries. Bytes that are not valid GBK become U+FFFD;
// characters GBK cannot hold become '?'.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv::gbk {

std::string ToUtf8(std::string_view gbk);
std::u16string ToUtf16(std::string_view gbk);
// The same written at out, which has room for gbk.size() units (no character takes more
// units than bytes); returns the end of what was written.
char16_t* ToUtf16(std::string_view gbk, char16_t* out);
std::string FromUtf8(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);

// The same conversions where nothing may be lost: nullopt when the GBK text holds bytes
// that are no GBK character, or the UTF-16 text a character GBK cannot hold (or an
// unpaired surrogate).
std::optional<std::u16string> ToUtf16Checked(std::string_view gbk);
std::optional<std::string> FromUtf16Checked(std::u16string_view utf16);

// First byte of a two-byte GBK character (0x81..0xFE).
inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// ASCII letters a..z upper-cased; the bytes of two-byte characters stay as they are.
std::string UpperAscii(std::string_view gbk);
// ASCII letters A..Z lower-cased, likewise.
std::string LowerAscii(std::string_view gbk);

// At most `maxBytes` bytes of the text, cut before a two-byte character that would not fit
// whole, as a text field of that many bytes holds it.
std::string_view CutToBytes(std::string_view gbk, size_t maxBytes);

}  // namespace kv::gbk

namespace kv {

// Widens the run of ASCII bytes that begins the text into out, one unit per byte, and
// returns its length (where the first byte of 0x80 or above stands, or the size). ASCII is
// the same in UTF-8 and GBK, and the decoders of both take runs of it through here: sixteen
// or eight bytes at a time, and the last few of a run as the last four or eight bytes of the
// text, which overlap units written already with the same units.
inline size_t WidenAscii(std::string_view s, char16_t* out) {
  constexpr uint64_t kHigh8 = 0x8080808080808080ull;
  constexpr uint32_t kHigh4 = 0x80808080u;
  const char* in = s.data();
  const size_t n = s.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (_mm_movemask_epi8(bytes) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
  auto widen8 = [&zero](const char* from, char16_t* to) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
  };
  auto widen4 = [&zero](uint32_t word, char16_t* to) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero));
  };
#else
  auto widen8 = [](const char* from, char16_t* to) {
    for (int k = 0; k < 8; ++k) to[k] = char16_t(uint8_t(from[k]));
  };
#endif
  uint64_t word8;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&word8, in + i, sizeof word8);
    if ((word8 & kHigh8) != 0) break;
    widen8(in + i, out + i);
  }
  if (i < n && i + 8 > n && n >= 8) {
    std::memcpy(&word8, in + n - 8, sizeof word8);
    if ((word8 & kHigh8) == 0) {
      widen8(in + n - 8, out + n - 8);
      return n;
    }
  }
#if defined(__SSE2__)
  if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&tail, in + n - 4, sizeof tail);
    if (((head | tail) & kHigh4) == 0) {
      widen4(head, out);
      widen4(tail, out + n - 4);
      return n;
    }
  }
#endif
  for (; i < n && uint8_t(in[i]) < 0x80; ++i) out[i] = char16_t(uint8_t(in[i]));
  return i;
}

// UTF-8 <-> UTF-16 without a code page; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// The same written at out, which has room for utf8.size() units; returns the end of what
// was written.
char16_t* Utf8ToUtf16(std::string_view utf8, char16_t* out);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The same appended to out. A text cut in two pieces converts as the whole does unless the
// cut falls between the two halves of a surrogate pair.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16);
}  // namespace kv
