// printf-style formatting into a std::string, for the system's numbered texts and file
// names ("%d_Page.ypg", "正在编译画面 (%03d:%s)"). The C locale's conversions apply.
#pragma once
#include <string>

namespace kv {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kv
