// Message boxes of the shell's checks: every one goes through kv::Dialogs() with the
// application's title as its caption. Texts are UTF-8.
#pragma once
#include <string>
#include <string_view>

#include "platform/dialog_service.h"

namespace kv {

inline constexpr std::string_view kAppTitle = "Kestrun";
// The caption of a box shown without a caption of its own.
inline constexpr std::string_view kProgramTitle = "触摸屏编辑软件";

// A message that begins with a field's label: the label, then the message without the
// words the label already ends with, so that "写入地址" and "地址不能为空" read
// "写入地址不能为空". Words of at least two characters (UTF-8) are matched, the longest
// first.
inline std::string LabelledMessage(std::string_view label, std::string_view message) {
  auto starts = [](std::string_view text, size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80; };
  size_t characters = 0, longest = 0;
  for (size_t at = label.size(); at-- > 0;) {
    if (!starts(label, at)) continue;
    ++characters;
    const std::string_view tail = label.substr(at);
    if (characters >= 2 && message.substr(0, tail.size()) == tail) longest = tail.size();
  }
  return std::string(label) + std::string(message.substr(longest));
}

inline DialogButton ShowShellMessage(std::string_view text, unsigned flags = mb::kOk) {
  return Dialogs().MessageBox(text, kAppTitle, flags);
}

}  // namespace kv
