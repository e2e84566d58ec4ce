// The sampling groups of a compile: one entry per XY graph and trend graph, appended by
// its encoder in encoding order, cleared when the screens' compile begins; the trend
// parameter file carries at most the first 10.
#pragma once
#include <array>
#include <cstdint>

namespace kv::compiler {

struct TrendGroupEntry {
  // The read trigger bit, the read address and the clear trigger bit.
  std::array<uint8_t, 3> links{};
  std::array<uint8_t, 3> stations{};
  std::array<uint8_t, 3> letters{};
  std::array<int32_t, 3> numbers{};  // the converted numbers, not cut to 24 bits
  int32_t dataType = 0;
  int32_t groupCount = 0;  // data groups of the graph
  int32_t screen = 0;
  int32_t partIndex = 0;
  int32_t kind = 0;  // 30 XY graph, 31 trend graph
  int32_t samplingSeconds = 0;
};

inline constexpr int kTrendGroupCapacity = 20;
inline constexpr int kTrendFileGroups = 10;

struct TrendGroupTable {
  std::array<TrendGroupEntry, kTrendGroupCapacity> entries{};
  int32_t count = 0;

  // Appends an entry; false when the table is full.
  bool Append(const TrendGroupEntry& e) {
    if (count < 0 || count >= kTrendGroupCapacity) return false;
    entries[size_t(count++)] = e;
    return true;
  }
};

}  // namespace kv::compiler
