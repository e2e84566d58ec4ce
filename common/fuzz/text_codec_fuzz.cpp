// Fuzz target: GBK and UTF-8 text from outside always decodes to well-formed UTF-8 and
// UTF-16 that convert into each other without change.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = kv::gbk::ToUtf8(bytes);
  if (kv::Utf16ToUtf8(kv::Utf8ToUtf16(utf8)) != utf8) __builtin_trap();
  if (kv::Utf8ToUtf16(utf8) != kv::gbk::ToUtf16(bytes)) __builtin_trap();
  const std::string back = kv::gbk::FromUtf8(bytes);  // the same bytes read as UTF-8
  if (kv::gbk::FromUtf8(kv::gbk::ToUtf8(back)) != back) __builtin_trap();
  return 0;
}
