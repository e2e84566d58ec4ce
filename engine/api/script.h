// The script language as a host uses it: running statements and scripts, script values,
// and the script classes of the engine's objects.
// Internal to the engine: the interpreter's own parts (member tables, descriptors, the
// built-in functions, the script class interface), the font cache and the hint popup.
#pragma once

#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"
#include "engine/script/vx_script_value.h"
