// Text helpers used with the XML node tree: entity escaping of text values, and decoding
// the bytes of an XML file by the encoding its declaration names.
#pragma once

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
