// The choice of a link's PLC on the link pages and in the new-project wizard, from the
// device table: the maker and model lists, a model's serial defaults and its wiring
// picture. The makers are numbered 0, 1, 2, ... and the models of a maker 0, 1, 2, ...
// in table order, so the position of an item in a maker or model list is its number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/shell/device_table.h"

namespace kv {

// The maker names (GBK) of maker numbers 0 to the highest one in the table, each the name
// of the number's records; a number no record carries gives an empty item.
std::vector<std::string> DeviceMakerNames(const DeviceTable& table);
// The model names (GBK) of one maker's records in table order; an empty name is left out.
std::vector<std::string> DeviceModelNames(const DeviceTable& table, int32_t maker);
// The value of a text of decimal digits: 0 for an empty text, -1 when any character is
// not a digit; a value above the 32-bit range is cut to its largest value.
int32_t ParseDecimalDigits(std::string_view text);

// The serial defaults of one model as list positions of the link pages.
struct DeviceSerialDefaults {
  bool found = false;     // false: no record of this maker and model; the rest is unset
  int baudIndex = 3;      // of 1200 .. 115200, 187.5K; a text outside the eight gives 3
  int dataBitsIndex = 0;  // '7' 0, '8' 1
  int parityIndex = 0;    // 'N' 0, 'E' 1, 'O' 2
  int stopBitsIndex = 0;  // '1' 0, '2' 1
  int32_t panelStation = 0;
  int32_t plcStation = 0;
  int32_t addressInterval = 0;  // list index
};
// When several records carry this maker and model, the last one counts.
DeviceSerialDefaults ModelSerialDefaults(const DeviceTable& table, int32_t maker, int32_t model);

// The wiring picture of a model: "Diagram/<maker name>/<picture name>.bmp" of the program
// folder (the record's link-program name is its picture name); when that file is missing
// "Diagram/unknow.bmp"; when that is missing too, the model's own path (nothing to draw).
// Empty when the table has no record of this maker and model.
std::string WiringPicturePath(const DeviceTable& table, int32_t maker, int32_t model);

}  // namespace kv
