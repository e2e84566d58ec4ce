// What a link's serial settings become when its PLC is changed in the link sheet: a setting
// the user left at the old PLC's default follows the new PLC's default; one the user chose
// is kept, but for the data bits, which belong to the new PLC's protocol. The sheet then
// says in one note what was changed and what was kept, so nothing changes without a word.
#pragma once
#include <string>

#include "project/new_project.h"

namespace kv::project {

struct PlcChange {
  SerialDefaults settings;  // the parameter page's new selections and stations
  std::string note;         // UTF-8; empty when the settings are the new PLC's defaults
};

// `current` the parameter page's values, `before` the defaults of the PLC chosen until now,
// `after` those of the PLC chosen now.
PlcChange ChangePlcSettings(const SerialDefaults& current, const SerialDefaults& before, const SerialDefaults& after);

}  // namespace kv::project
