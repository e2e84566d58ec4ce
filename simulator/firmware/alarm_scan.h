// The alarm recorder: turns the states of the bit alarms and the values of the analog
// alarms (alarm_file.h, filled by the local-memory refresh and the link answers) into the
// list of active alarms, stamps each newly raised alarm and appends it to the alarm
// history, and opens the screens a bit alarm names for its rise and its clearing.
#pragma once
#include <cstdint>

// At most this many alarms are active at once; a scan that fills the list stops there.
enum { active_alarm_limit = 127 };

// Set by the first scan: from then on alarms that stay raised keep their entries. Before
// it every alarm found raised is recorded as new.
extern uint8_t alarm_list_ready;

// One scan, in table order, bit alarms first, then analog alarms:
//  - a raised bit alarm (state 1, enabled) keeps its entry while it stays raised, else it
//    is recorded; its raise screen s (1..299) opens screen s - 1;
//  - a cleared one leaves the list; its clear screen opens likewise;
//  - an analog alarm is in zone 0 below L0, 1 from L0 below L1, 2 above L2 up to L3, 3
//    above L3 (enabled zones only); in a zone it keeps its entry while its value stays the
//    same, else it is recorded again with the zone's message; out of every zone it leaves.
// To record means: a new entry with the clock's date and time and the message, the same
// appended to the alarm history (its oldest dropped when 512 are held). When alarms came
// or went, the alarm tables (kinds 32 and 34) of the page are marked for redraw.
void alarm_scan();

// The recorder as at power-on: no active alarm, not ready, every previous state and value
// 0. The alarm file's load does it at each start.
void alarm_recorder_reset();
