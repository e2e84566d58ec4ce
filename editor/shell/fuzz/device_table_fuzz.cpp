// The device table file: any bytes parse into a table of at most 100 records whose texts
// stay inside their fields, and the lookups on it stop inside the table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/shell/device_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::DeviceTable table;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!kv::ParseDeviceTable(text, table)) return 0;
  kv::AddressTypeList list;
  for (const kv::DeviceRecord& r : table) {
    if (r.name[sizeof r.name - 1] != '\0' || r.wordLink[sizeof r.wordLink - 1] != '\0') __builtin_trap();
    if (r.number == -1) break;
    kv::LoadAddressTypes(table, r.number, r.kind, list);
    if (kv::FindDevice(table, r.number, r.kind) == nullptr) __builtin_trap();
  }
  (void)kv::DeviceOrEnd(table, 99, 9);
  return 0;
}
