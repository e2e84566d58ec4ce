// printf-style formatting into a std::string.
#include "common/format.h"

#include <cstdarg>
#include <cstdio>

namespace kv {

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the printing pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  // An encoding error gives a negative length and so an empty string.
  if (n > 0) {
    out.resize(size_t(n));
    // The extra byte is the terminator, which lands on the string's own.
    std::vsnprintf(out.data(), size_t(n) + 1, format, again);
  }
  va_end(again);
  return out;
}

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so multi-byte text survives; a newline becomes \x0A.
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Without digits the result is 0; whatever follows the digits is ignored.
int32_t ParseLeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    // Capping at each digit also keeps n * 10 from overflowing: "-2147483649" is held at
    // 2147483648 and ends as INT32_MIN.
    if (n > INT32_MAX) n = int64_t(INT32_MAX) + 1;  // one past the top, so -n still fits
  }
  if (negative) n = -n;
  return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

}  // namespace kv
