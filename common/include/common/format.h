// printf-style formatting into a std::string, for the system's numbered texts and file
// names ("%d_Page.ypg", "正在编译画面 (%03d:%s)"). The C locale's conversions apply.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `text` for one line of a log: control bytes (below 0x20, and 0x7F) become "\xNN", so a
// name from outside can neither end the line nor forge another one.
std::string EscapeControlBytes(std::string_view text);

// The integer at the start of `text` as the C library's atoi reads it: blanks, a sign,
// digits, and whatever follows ignored; no digits read as 0. A value beyond the 32-bit
// range saturates at its end, where atoi's result would be undefined.
int32_t ParseLeadingInt(std::string_view text);

}  // namespace kv
