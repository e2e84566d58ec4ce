// The script classes of the engine's objects: class registration at start-up, and the
// script view of units (which class number a unit answers to).
#pragma once

#include <cstdint>

namespace vx {

class VxUnit;

// Registers the classes built so far (point); safe to call more than once.
void VxRegisterScriptObjectModel();

// The object pointer a script value holds for the unit, and in *type (when not null) its
// type code: 2000 plus the unit's class number, or 1 (the integer 0) without a class.
void* VxScriptUnitObject(VxUnit* unit, int32_t* type);
// The unit behind a unit object pointer.
VxUnit* VxScriptObjectUnit(void* object);

}  // namespace vx
