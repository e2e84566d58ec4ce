// Host software timers: callbacks the clock runs every millisecond while they are enabled.
// The firmware uses them as one-shot 1 ms timers: a callback stops its own timer first and
// starts it again when it wants the next tick. Callbacks run outside the kernel's
// scheduling (on the clock's thread), so they must be short.
#pragma once

// Enables the timer of `callback`, adding it when it is new (ids count from 1 and are never
// reused). Returns its id, or 0 for a null callback. `argument` is stored, not used.
int host_timer_start(int argument, int ignored, void (*callback)());
// Disables the timer with that id; returns the id, or 0 when no timer has it.
int host_timer_stop(int ignored, int id);
// Runs every enabled timer's callback once, in the order the timers were added.
void host_timer_tick();
// Forgets every timer (after the firmware stopped).
void host_timer_clear();
