// The bit button both compiler benches use: action toggle, monitor on, a write address
// (0x) and a monitor address (4x_Bit) of register i on link 1. It holds the lines up to
// the monitor address; a part on a sheet needs all its kind's lines (see validation_bench).
#pragma once
#include <string>
#include <vector>

inline std::vector<std::string> BenchBitButton(int i) {
  std::vector<std::string> lines(80);
  lines[0] = "Button" + std::to_string(i);
  lines[65] = "3";
  lines[66] = "1";
  lines[67] = "0";
  const std::string write[] = {"1", "1", "1", "0x", std::to_string(i)};
  const std::string monitor[] = {"1", "1", "1", "4x_Bit", std::to_string(i) + ".07"};
  for (int k = 0; k < 5; ++k) {
    lines[68 + k] = write[k];
    lines[73 + k] = monitor[k];
  }
  return lines;
}
