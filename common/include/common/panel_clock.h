// The panel clock's day of the week as a byte of the files the suite hands to a panel
// (the clock to set once in "systemPara.dat", written by the compile and stamped by the
// batch download): Monday 1 .. Saturday 6 and Sunday 7, as the panel's time setting screen
// counts the days. The PC's clock (std::tm) counts 0 Sunday .. 6 Saturday.
#pragma once
#include <cstdint>

namespace kv {

// 0 Sunday .. 6 Saturday to the byte Monday 1 .. Sunday 7; any other day is taken modulo 7.
inline uint8_t PanelWeekdayByte(int weekday) {
  const int day = (weekday % 7 + 7) % 7;
  return uint8_t(day == 0 ? 7 : day);
}

}  // namespace kv
