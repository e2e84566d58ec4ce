// The panel clock's day of the week as a byte of the files the suite hands to a panel
// (the clock to set once in "systemPara.dat", written by the compile and stamped by the
// batch download): Sunday 1 .. Saturday 7. The panel's own clock counts 0 Sunday ..
// 6 Saturday, as std::tm does.
#pragma once
#include <cstdint>

namespace kv {

// 0 Sunday .. 6 Saturday to the byte 1 .. 7; any other day is taken modulo 7.
inline uint8_t PanelWeekdayByte(int weekday) { return uint8_t((weekday % 7 + 7) % 7 + 1); }

// The byte 1 .. 7 back to 0 Sunday .. 6 Saturday; -1 for a byte out of that range.
inline int PanelWeekdayFromByte(uint8_t byte) { return byte >= 1 && byte <= 7 ? byte - 1 : -1; }

}  // namespace kv
