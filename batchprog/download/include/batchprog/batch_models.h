// The batch download program's own table of panel models: 64 slots, the first 32 named,
// each with the hardware codes its panels of the old and the new firmware generation
// report. The log names the project's and the panel's models from it when a panel is
// refused.
#pragma once
#include <string>

namespace kv::batch {

// The names of every slot whose old or new code equals the code, each followed by
// "(旧) " or "(新) ", slot by slot, the old code first; empty when no slot has the code
// (a code of 0 is no code).
std::string ModelNameList(int hardwareCode);

}  // namespace kv::batch
