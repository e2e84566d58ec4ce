// Message boxes of the shell's checks: every one goes through kv::Dialogs() with the
// application's title as its caption. Texts are UTF-8.
#pragma once
#include <string_view>

#include "platform/dialog_service.h"

namespace kv {

inline constexpr std::string_view kAppTitle = "Kestrun";
// The caption of a box shown without a caption of its own.
inline constexpr std::string_view kProgramTitle = "触摸屏编辑软件";

inline DialogButton ShowShellMessage(std::string_view text, unsigned flags = mb::kOk) {
  return Dialogs().MessageBox(text, kAppTitle, flags);
}

}  // namespace kv
