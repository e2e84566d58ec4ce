// Text helpers used with the XML node tree: entity escaping of text values, and decoding
// the bytes of an XML file by the encoding its declaration names.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vx {

// Replaces " & ' < > by &quot; &amp; &apos; &lt; &gt;.
std::u16string VxXmlEscape(std::u16string_view text);

// Decodes the entities lt, gt, amp, quot and apos (names without regard to case). Any other
// entity is kept as written, semicolon included; an ampersand without a later semicolon is
// copied as it is. The result is never longer than the text.
std::u16string VxXmlUnescape(std::u16string_view text);
// The same into out, whose room is used again: a text without "&" is copied as it stands.
void VxXmlUnescapeInto(std::u16string& out, std::u16string_view text);

// Whether the text holds an "&", the one unit VxXmlUnescape acts on: a text without one
// unescapes to itself. Looked at four units at a time (a word with no lane equal to "&"
// has no lane of w ^ "&&&&" that is zero; the test below is exact for the word as a
// whole), the last word overlapping the one before.
inline bool VxXmlHasEntity(std::u16string_view text) {
    const char16_t* const p = text.data();
    const size_t n = text.size();
    if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            if (p[i] == u'&') return true;
        return false;
    }
    auto hasAmp = [](const char16_t* at) {
        uint64_t w;
        std::memcpy(&w, at, sizeof w);
        w ^= 0x0026002600260026u;
        return ((w - 0x0001000100010001u) & ~w & 0x8000800080008000u) != 0;
    };
    for (size_t i = 0; i + 4 < n; i += 4)
        if (hasAmp(p + i)) return true;
    return hasAmp(p + n - 4);
}

// Text of the bytes of an XML file. Bytes whose second byte is 0 are UTF-16 (little-endian)
// already. Otherwise the first line (up to and including the first ">", stopping at a line
// break, at most 100 bytes) is read as an XML declaration: "encoding" with the value utf-8
// (any case) decodes the bytes as UTF-8, anything else from the ANSI code page (GBK).
// Invalid sequences become U+FFFD; an odd trailing byte of UTF-16 is dropped.
std::u16string DecodeXmlBytes(std::string_view bytes);

// The encoding DecodeXmlBytes reads the bytes in.
enum class VxXmlEncoding { kUtf16, kUtf8, kGbk };
VxXmlEncoding VxXmlEncodingOf(std::string_view bytes);

}  // namespace vx
