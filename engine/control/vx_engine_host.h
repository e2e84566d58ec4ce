// The engine's host in a program with a user interface: the first control starts the
// engine once for the process (system parameters, libraries and fonts from the engine's
// folder), switches texts to the font cache and installs what the script built-ins need of
// the machine (the cursor, message boxes through the dialog service, the tick count). The
// engine stops when the program's application object goes and no control is left.
#pragma once

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

// A control starts (the first one starts the engine) and ends.
void VxEngineHostAcquire();
void VxEngineHostRelease();
// Whether the host started the engine and it still runs.
bool VxEngineHostRunning();

}  // namespace vx
VX_PUBLIC_END
