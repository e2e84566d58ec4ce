// The host-facing control: the events it fires, the notifications a document sends, and
// the engine's error codes with their texts.
#pragma once

#include "engine/control/vx_control_events.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
