// UTF-8 texts of the suite's interfaces as Qt strings.
#pragma once
#include <string_view>

#include <QString>

namespace kv::ui {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kv::ui
