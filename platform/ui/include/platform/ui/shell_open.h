// Opening a document or a web address with the program the desktop chooses for it, as the
// system's shell "open" verb did (a help file, a read-me, the maker's web pages). The
// caller does not wait for that program. Tests install a handler instead, so nothing is
// started.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kv::ui {

// Opens `target`: an absolute path of a file, or an address with a scheme ("https://...").
// False when the desktop could not open it (a relative path counts as one it cannot).
bool ShellOpen(std::string_view target);

// For tests: ShellOpen asks the handler instead of the desktop (empty restores the desktop).
void SetShellOpenHandlerForTesting(std::function<bool(const std::string& target)> handler);

}  // namespace kv::ui
