// GBK (code page 936) text to and from UTF-8 and UTF-16, through glibc iconv.
// The editor's tables and part property lists are GBK byte strings; conversion happens
// once at the UI and engine boundaries. Bytes that are not valid GBK become U+FFFD;
// characters GBK cannot hold become '?'.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::gbk {

std::string ToUtf8(std::string_view gbk);
std::u16string ToUtf16(std::string_view gbk);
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
// UTF-8 <-> UTF-16 without a code page; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
}  // namespace kv
