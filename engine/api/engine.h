// The whole public face of the graphics engine RQKestrun, for code that uses all of it.
#pragma once

#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
