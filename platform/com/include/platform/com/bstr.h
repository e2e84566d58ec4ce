// Automation strings: UTF-16 text that may also be null, which hosts and the engine's
// members use for "none" ("get Picture" is null without a picture). A null string reads
// as empty text but compares unequal to an empty one.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::com {

class Bstr {
 public:
  Bstr() = default;  // null
  Bstr(std::u16string_view text) : text_(std::u16string(text)) {}
  Bstr(const char16_t* text) {
    if (text != nullptr) text_ = std::u16string(text);
  }
  static Bstr Null() { return Bstr(); }
  static Bstr FromUtf8(std::string_view utf8);

  bool IsNull() const { return !text_.has_value(); }
  // The text; empty for a null string.
  const std::u16string& Text() const;
  size_t Length() const { return text_ ? text_->size() : 0; }
  // Null for a null string.
  const char16_t* c_str() const { return text_ ? text_->c_str() : nullptr; }
  std::string ToUtf8() const;

  bool operator==(const Bstr& o) const = default;

 private:
  std::optional<std::u16string> text_;
};

// Whether two names are equal, ignoring the case of ASCII letters (member names).
bool NamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace kv::com
