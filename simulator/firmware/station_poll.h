// Station mode: when a link's setting says that every address carries its own station,
// the screen's addresses cannot be merged into block reads, so each call of the link
// task's polling step issues exactly one read of its own. A cycle walks every slot on the
// link of every part in use (part by part, slot 0 to 9), then the control inputs, the
// clock-write and clock-sync trigger bits, the bit-alarm block, the analog-alarm block,
// the trend and XY groups, the trigger bits of the bit-triggered transfers and last the
// history trigger; the call after the last item issues nothing and the next begins the
// cycle again. A new base screen also starts the cycle again at its first slot.
#pragma once

void com1_station_poll_next();
void com2_station_poll_next();
// The cycle back to its start: positions, done flags, the restart flag and the link
// record's poll_index and slot_index.
void com1_link_reset();
void com2_link_reset();
// Both cycles begin again at their next call (the boot).
void station_cycles_restart();
