// Message boxes of the shell's checks: every one goes through kv::Dialogs() with the
// application's title as its caption. Texts are UTF-8.
#pragma once
#include <string_view>

#include "platform/dialog_service.h"

namespace kv {

inline constexpr std::string_view kAppTitle = "Kestrun";

inline DialogButton ShowShellMessage(std::string_view text, unsigned flags = mb::kOk) {
  return Dialogs().MessageBox(text, kAppTitle, flags);
}

}  // namespace kv
