// The refresh of local values (priority 7): every 300 ms the values of local memory go to
// the places where their readers expect them, decoded by data type, so that nothing after
// it needs to know whether a value came from the PLC or from the panel's own registers.
//
// One pass, in this order: bit alarms on 'B', analog alarms on 'W' (a cursor advancing one
// word for 16-bit types, two for the others), trend and XY groups on 'W' (sample 0 of each
// channel), control inputs on 'W' or 'Z', the clock-write and clock-sync trigger bits on
// 'B', the history trigger on link 0, then every local slot of the page's parts that is
// read. Slots on links 1 and 2 are left to the link tasks. Addresses outside an area leave
// their reader's value as it was.
#pragma once

// One pass without its wait (tests drive it).
void local_memory_refresh();
// The task body: a pass, then 30 ticks, for ever.
void local_memory_refresh_task(void* argument);
