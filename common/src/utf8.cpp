// Checks and cuts of UTF-8 text.
#include "common/utf8.h"

namespace kv {

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The lead bytes 0xC0 and 0xC1 would encode values below 0x80, which have a one-byte form. The
    // size test must come before the loop below reads the following bytes.
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
    for (size_t k = 1; k < n; ++k)
      if (!IsContinuation(s[i + k])) return false;
    i += n;
  }
  return true;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[maxBytes] exists, since text is longer than that. Stepping back over continuation bytes
  // drops a split character whole: "aé" cut to 2 bytes gives "a".
  size_t n = maxBytes;
  while (n > 0 && IsContinuation(text[n])) --n;
  return text.substr(0, n);
}

}  // namespace kv
