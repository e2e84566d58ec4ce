// Fuzz target: any settings file text; a key written into it is read back with the value
// written, and a second write of the same key changes nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kv::IniFind(text, "setting", "lastdir");
  const std::string once = kv::IniSet(text, "setting", "lastdir", "v1");
  if (kv::IniFind(once, "setting", "lastdir") != std::string("v1")) __builtin_trap();
  const std::string twice = kv::IniSet(once, "setting", "lastdir", "v2");
  if (kv::IniFind(twice, "setting", "lastdir") != std::string("v2")) __builtin_trap();
  if (kv::IniSet(twice, "setting", "lastdir", "v1") != once) __builtin_trap();
  return 0;
}
