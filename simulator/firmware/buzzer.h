// The key click of the firmware: keypads, system screens and part actions sound it once.
#pragma once
#include <cstdint>

// Sounds the beeper once through host_beep; the value is not used.
void buzzer_beep(int32_t value = 0);
// Beeps sounded since the start (tests count the key clicks).
extern uint32_t buzzer_beep_count;
