// The pages hand pictures and outlines from one preview to another through the engine's
// clipboard; a keeper put on the stack around such a transfer gives the user's clipboard
// back afterwards, every format as it was.
#pragma once
#include <array>
#include <optional>
#include <string>

namespace kv::pages {

class ClipboardKeeper {
 public:
  ClipboardKeeper();
  ~ClipboardKeeper();
  ClipboardKeeper(const ClipboardKeeper&) = delete;
  ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

 private:
  std::array<std::optional<std::u16string>, 6> wide_;
  std::array<std::optional<std::string>, 6> bytes_;
};

}  // namespace kv::pages
