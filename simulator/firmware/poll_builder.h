// The poll-list builder: from the address slots of the open page's parts and the
// recording settings (control inputs, clock triggers, alarms, trends, history, data
// transfers) to the block reads of poll_list (poll_list.h), and the poll cursor that moves
// a link to the block of a register just written.
//
// Steps: poll_collect_addresses puts every polled slot into the kind list of its letter
// and link; poll_sort_merge sorts each list by address (a stable bubble sort), merges it
// into blocks within the link's block limit and calls poll_list_build, which appends, in
// this order and up to 100 records: the blocks (letters X Y M H K L T C D R N t c, COM1
// then COM2), the control inputs, the clock triggers, the bit-alarm area, the analog-alarm
// words, the trend and XY groups, the history trigger, the data-transfer triggers, and a
// second read of the bit-alarm area in the middle of the list.
//
// Merge rules by letter (L = the link's block limit):
//   bits X Y M H K L T C   blocks start at a multiple of 8 and span fewer than L x 8 bits;
//                          their count is in bytes
//   words D R N            a block grows while its span stays at most L words
//   words t c              a block grows while its span stays below L words
// Entries longer than L on their own make blocks of their own length.
#pragma once
#include <cstdint>

#include "simulator/firmware/poll_list.h"

// 1 once a link has answered; the collector also sets it when it withdraws the
// communication-error box of a page without PLC addresses.
extern uint8_t link_ok_any;

// Sorts n entries by start as unsigned numbers, each count moving with its start; equal
// starts keep their order.
void poll_sort_by_address(uint32_t* starts, uint16_t* counts, int32_t n);
// Merges the sorted entries of one letter on one link (link index 0 COM1, 1 COM2) into
// that kind list.
void poll_merge_blocks(uint8_t letter, int32_t link_index, const uint32_t* starts, const uint16_t* counts, int32_t n);
// Rebuilds poll_list from the kind lists and the recording settings.
void poll_list_build();
// Words of the analog-alarm area: 1 per alarm whose first zone has data type 0, 2 or 4,
// else 2.
int32_t analog_alarm_word_count();
// Appends the trigger-bit reads of the data transfers started by a PLC bit.
void poll_add_transfer_triggers();

// Outside station mode: the link's poll_index moves to the first record of its link and
// letter whose block holds `address`; nothing changes when none does.
void com1_poll_seek(uint32_t address, uint8_t letter);
void com2_poll_seek(uint32_t address, uint8_t letter);
