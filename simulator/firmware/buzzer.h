// The key click of the firmware: keypads, system screens and part actions call it.
#pragma once

// Sounds the beeper once (host_beep); the argument is not used.
void buzzer_beep(int unused = 0);
