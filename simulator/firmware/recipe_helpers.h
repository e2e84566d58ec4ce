// The recipe, clock and history-sample helpers: they move blocks of words between the
// recipe table, the recipe words, local memory and the PLC, keep clock words in step with
// the panel clock, and store the samples of the history data collector. None waits for
// the PLC: a transfer on link 1 or 2 is left as a one-slot request (the recipe's
// transfer_state, clock_write_request, clock_read_request) that the link's COM task takes
// in its next free cycle; a newer request overwrites one not yet taken.
//
// Recipe word 0 holds the current group g; a recipe operation does nothing unless recipes
// are on and g is below the group count.
#pragma once
#include <cstdint>

#include "simulator/firmware/register_address.h"

// The group's words of the recipe table into recipe words 1 onward.
void recipe_load_group();
// Recipe words 1 onward into the group's words of the recipe table, then the recipe file
// is written back.
void recipe_store_group();
// Reads the group from the read address (when reads from the PLC are on): a PLC link gets
// the read request; on link 0 the local words at the address are copied into the recipe
// words at once, and stored when store_after_read is set (which is then cleared).
void recipe_read_from_words();
// Where a group is read from: the write address when the project says they are the same,
// else the read address of its own (link, station, letter and register).
RegisterAddress recipe_read_address();
// Writes the group to the write address (when writes to the PLC are on): a PLC link gets
// recipe_transfer_buffer and the write request; on link 0 with letter 'W' the recipe words
// are copied into the local words at the address.
void recipe_transfer_request();

// The panel clock as year (two digits), month, day, hour, minute, second and day of week
// to the clock words of the write exchange: a request on a PLC link, else local words
// ('W') or recipe words (any other letter).
void clock_write_to_words();
// The seven clock words of the sync exchange into the panel clock: a read request on a PLC
// link, else from local words ('W') or recipe words; the PC's clock stays the host's.
void clock_sync_from_words();

// Stores one sample of the history collector from the receive data of COM1 or COM2 when
// `link` is the collector's data link: the date and time texts, then each channel word
// with its two bytes swapped. A full ring (or the maximum record count) drops the oldest
// record first. Clears the sample state, marks the history displays for redraw and writes
// the fill notification when the count reaches its level.
void history_sample_com1(int link);
void history_sample_com2(int link);
// The same record from local memory: the words at the collector's data address of the
// word area ('W') or, for any other letter, of the recipe words; words past the area's
// end are recorded as 0.
void history_record_local();
