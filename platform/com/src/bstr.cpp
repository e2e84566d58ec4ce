// Automation strings.
#include "platform/com/bstr.h"

#include "common/gbk.h"

namespace kv::com {

// Converts automation strings between UTF-8 and UTF-16, reads a null string as empty text, and
// compares names for late-bound lookup and for coercions.
Bstr Bstr::FromUtf8(std::string_view utf8) { return Bstr(kv::Utf8ToUtf16(utf8)); }

// A null string yields one static empty text, so the returned reference stays valid after the
// call.
const std::u16string& Bstr::Text() const {
  static const std::u16string empty;
  return text_ ? *text_ : empty;
}

std::string Bstr::ToUtf8() const { return text_ ? kv::Utf16ToUtf8(*text_) : std::string(); }

bool NamesEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace kv::com
