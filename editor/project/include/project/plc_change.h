// What a link's serial settings become when its PLC is changed in the link sheet: a setting
// the user left at the old PLC's default follows the new PLC's default; one the user chose
// is kept, but for the data bits, which belong to the new PLC's protocol. The sheet then
// says in one note what was changed and what was kept, so nothing changes without a word.
#pragma once
#include <string>

#include "project/new_project.h"

namespace kv::project {

// The texts of the serial settings' selections (SerialDefaults' indexes), as the link sheet
// lists them and its note names them.
inline constexpr const char* kBaudRateTexts[] = {"1200",  "2400",  "4800",   "9600",  "19200",
                                                 "38400", "57600", "115200", "187.5K"};
inline constexpr const char* kDataBitsTexts[] = {"7", "8"};
inline constexpr const char* kParityTexts[] = {"NONE", "EVEN", "ODD"};
inline constexpr const char* kStopBitsTexts[] = {"1", "2"};

struct PlcChange {
  SerialDefaults settings;  // the parameter page's new selections and stations
  std::string note;         // UTF-8; empty when the settings are the new PLC's defaults
};

// `current` the parameter page's values, `before` the defaults of the PLC chosen until now,
// `after` those of the PLC chosen now.
PlcChange ChangePlcSettings(const SerialDefaults& current, const SerialDefaults& before, const SerialDefaults& after);

}  // namespace kv::project
