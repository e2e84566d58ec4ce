// The system registers: local bits LB4010..LB4025 and words LW4000..LW4094, through which
// a project reads the clock, the screen, the touch and the link settings and commands
// saves, the back-light and new passwords, link settings and saver minutes. The priority-9
// task serves the bits, then the words, every 600 ms.
//
// Bits: LB4010 starts the recipe transfer to the PLC, LB4011 reads a recipe group from its
// words, LB4012 stores the recipe words into the table (each reads 0 before its action);
// LB4013/LB4014 show a COM1 recipe write/read in progress; LB4015 held at 1 clicks on
// every pass; LB4016 switches the back-light off on its rise and on again on its fall (the
// fall restarts the saver count); LB4017 and LB4018 are 0 while the PLC answers; LB4019
// saves the COM1 settings and reopens the serial line, LB4020 saves the COM2 settings,
// LB4021 and LB4022 the system parameters, LB4024 the retained local memory; command bits
// read 0 once served.
//
// Words: the read-only ones are written on every pass. The writable ones (the level
// passwords LW4010..LW4025, saver minutes LW4026, the link codes LW4031..LW4036 and
// LW4039..LW4044) keep a shadow of what was last published: a word that differs from its
// shadow was written by a part, a transfer or the PLC, and its setting takes it over.
// Link codes outside their tables (baud 0..8, parity 0..2, stop and data bits 0..1) are
// refused and the word shows the setting again.
#pragma once
#include <cstdint>

void system_bits_service();
void system_words_update();
// LW4053..LW4066 from the open keypad: its upper and lower limit, each cut towards zero to
// an unsigned 32-bit number (low word first), and its shown entry text of `length`
// characters (at most 20), two to a word, the first in the low byte; an odd text gets a
// 0 byte after it. Words after the text keep their values.
void keypad_words_publish(double max, double min, const uint8_t* text, uint32_t length);
// The back-light state: 1 while it is off, switched by LB4016 or function key 0; the next
// press switches it on.
extern uint8_t backlight_off;
