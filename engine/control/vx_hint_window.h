// The engine's hint window (one per process): documents show units' hints and short
// messages in it (VxHintHookInUse). The engine's host makes it when it starts.
#pragma once

#include <cstdint>

namespace vx {

class VxDocument;

void VxCreateHintWindow();
void VxDestroyHintWindow();
// The hint window's document, null while there is none.
VxDocument* VxHintDocument();
// 0 hidden, 1 waiting to show, 2 shown.
int32_t VxHintState();

}  // namespace vx
