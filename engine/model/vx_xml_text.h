// Entity escaping of the text values that go into and come out of the XML node tree.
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

}  // namespace vx
