// The answer stores of the links: after a good answer to a read, the data image at the
// start of the link's receive buffer goes to whoever asked for it, by the request in the
// link record's head (letter L, address A, count C, request kind):
//
//   special requests   bit alarms (10), analog alarms (12), control inputs (13), recipe
//                      reads (6), trend and XY groups (11), the PLC clock (4)
//   a block read (0)   in this order: the history trigger, the clock-write and clock-sync
//                      trigger bits, then the slots of the page's parts on the link whose
//                      letter is L, part after part while the write queue stays empty
//
// A bit read covers A .. A + 8C - 1 (register r is bit (r - A) % 8 of byte (r - A) / 8), a
// word read A .. A + C - 1 (register r from byte 2 (r - A), decoded with the link's codecs,
// value_codecs.h). Station mode stores the one slot the request read from byte 0.
//
// An XY group keeps channel j's X samples in row 2j and its Y samples in row 2j + 1.
#pragma once
#include <cstdint>

#include "simulator/firmware/part_table.h"

// Block or slot answers of COM1 and COM2 (no arguments: the link record says what came).
void com1_answer_store();
void com2_answer_store();
void com1_slot_answer_store();
void com2_slot_answer_store();

// The special requests' stores.
void com1_analog_alarm_store();
void com2_analog_alarm_store();
void com1_control_input_store();
void com2_control_input_store();
void com1_recipe_read_store();
void com2_recipe_read_store();
void com1_trend_group_store();
void com2_trend_group_store();
void com1_clock_read_store();
void com2_clock_read_store();

// Bytes of an ASCII part's text (its character count, at most the 64-byte buffer).
uint16_t part_text_bytes_of(const PartEntry& p);

// x cut to n decimals towards zero, without losing the last digit to the binary error of
// x * 10^n (0.29 stays 0.29); a value that has no 64-bit integer at n decimals comes back
// as it was.
double round_decimals(double value, int32_t decimals);
