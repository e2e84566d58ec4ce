// The beeper's output on the desktop: ALSA's "default" device, which the desktop's sound
// server (PipeWire or PulseAudio) takes over where one runs.
#pragma once
#include "simulator/firmware/host_sound.h"

// The operations of host_sound.h over ALSA. `device` is the ALSA device name the opens
// use ("default" unless a test names another).
const host_sound_ops* host_sound_alsa(const char* device = "default");
