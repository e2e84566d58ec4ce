// Checks and cuts of UTF-8 text that keep its characters whole.
#pragma once
#include <cstddef>
#include <string_view>

namespace kv {

// True when the bytes are well-formed UTF-8 (no overlong two-byte forms).
bool IsValidUtf8(std::string_view utf8);
// At most `maxBytes` bytes of the text, never ending inside a UTF-8 character.
std::string_view CutUtf8(std::string_view utf8, size_t maxBytes);

}  // namespace kv
