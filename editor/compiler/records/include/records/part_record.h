// The compiled record of one part: 256 bytes, byte 0 the part kind, multi-byte numbers
// high byte first, its fields where common/part_record_layout.h puts them. Bytes 0..199
// go into the part's slot of the page image; the rest never leaves the editor.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/part_record_layout.h"

namespace kv::compiler {

inline constexpr size_t kPartRecordSize = 256;
inline constexpr size_t kPartRecordPanelBytes = page_slot::record_panel_bytes;
using PartRecord = std::array<uint8_t, kPartRecordSize>;

}  // namespace kv::compiler
