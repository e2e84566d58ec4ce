// The engine on screen, for hosts with a user interface (builds with the Qt layers): the
// control widget a host places in one of its windows (VxControl), its automation objects,
// the document window with the caret of the focused text (VxDocWindow, VxCaret) and the
// engine's start by the first control.
#pragma once

#include "engine/control/vx_automation.h"
#include "engine/control/vx_control.h"
#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_engine_host.h"
