// The readers of the screen and system settings records on any bytes: tables with texts
// inside their widths, and for whatever the writer then accepts, write -> read -> write
// gives the same record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/record_codec.h"
#include "project/record_places.h"
#include "project/screen_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::project;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static auto tables = std::make_unique<ProjectTables>();
  static auto again = std::make_unique<ProjectTables>();

  ScreenTableEntry entry, back;
  ReadScreenRecord(text, entry);
  if (entry.pictureName.size() > 50 || entry.title.size() > 40) __builtin_trap();
  std::string first, second;
  if (!WriteScreenRecord(entry, 0, first)) {
    ReadScreenRecord(first, back);
    if (WriteScreenRecord(back, 0, second) || second != first) __builtin_trap();
  }

  ReadSystemSettingsRecord(text, *tables);
  if (tables->links[1].linkName.size() > 20 || tables->access.topLevelPassword.size() > 8) __builtin_trap();
  if (!WriteSystemSettingsRecord(*tables, first)) {
    if (first.size() != kSystemSettingsRecordSize) __builtin_trap();
    ReadSystemSettingsRecord(first, *again);
    if (WriteSystemSettingsRecord(*again, second) || second != first) __builtin_trap();
  }
  (void)FormatVersionOfStamp(text);
  return 0;
}
