// Every value the runtime writes to a register passes through here: a local register (link
// 0: 'B' bits, 'W' words, 'Z' recipe words) is written at once, a PLC register (link 1 or
// 2) becomes a WriteRequest appended to its link's queue, which the COM task sends.
//
// Queue rule: a writer appends at position count and increments it, under the scheduler
// lock; a queue of 20 waiting requests drops the new one without a word. A bit or a
// notification carries its state in the value alone; a number also carries its four value
// bytes, least significant first (or, on a link of protocol type 4 and a 32-bit data
// type, word-swapped: b2 b3 b0 b1).
//
// A local write names its owner: the index of the part it is made for, or 300 for the
// system.
#pragma once
#include <cstdint>

enum { write_owner_system = 300, plc_protocol_word_swap = 4 };

// The value bytes of the write in progress, least significant first.
extern uint8_t pending_value_bytes[4];
// Set by a screen change; the history control task writes the screen number back on its
// second pass after it (screen_writeback_step).
extern uint8_t screen_writeback_pending;
extern uint32_t screen_writeback_delay;

// Appends a request to the queue of `link` (1 or 2). `bytes` (four value bytes, already
// in the link's order) may be null for a bit. Returns 1 when queued, 0 when dropped (a
// full queue or another link).
int32_t write_request_append(uint8_t link, uint8_t letter, uint8_t station, uint32_t address, uint16_t count,
                             double value, const uint8_t* bytes);

// The same for a text: `count` words carrying the first 2 x count bytes of `text` (at most
// the request's 64) in order, value 0.
int32_t write_request_append_text(uint8_t link, uint8_t letter, uint8_t station, uint32_t address,
                                  const uint8_t* text, int32_t bytes);

// Writes local register `address` of `kind`: 'B' takes b0 & 1; 'W' and 'Z' take one word
// (count 1) or two (count 2) from the bytes, or for an ASCII entry part as owner its typed
// text of `count` characters, two to a word (an odd last character keeps the word's high
// byte). A part that writes recipe word 0 loads that recipe group and reports it. Another
// kind, another count, or an address whose words do not all lie in the area writes
// nothing.
void local_memory_write(int32_t owner, uint8_t kind, int32_t address, uint8_t count, uint8_t b0, uint8_t b1,
                        uint8_t b2, uint8_t b3);

// Writes `value` to address slot `slot` (0..9) of `part`. data_type_bit: a bit, the state
// alone (locally the byte v); a data type 0..6: a number of `words` words whose value bytes
// the caller left in pending_value_bytes (a request takes them in the link's order).
enum { data_type_bit = -1 };
void slot_write(int32_t part, int32_t slot, double value, uint16_t words, int32_t data_type);
// The notification after an action: state cfg_byte[14] to slot 7 when cfg_byte[13] is 1.
void part_notification_write(int32_t part);
// Words a number of data type t takes: 1 for types 0, 2 and 4, else 2.
uint16_t data_type_words(int32_t t);

// x as an IEEE single (rounded to nearest) into pending_value_bytes.
void value_bytes_from_float(double x);
// The 32-bit integer n into pending_value_bytes.
void value_bytes_from_int(uint32_t n);

// Writes a system value to the address of control item 0 (the open window, else the
// screen), 1 (the recipe group, recipe word 0) or 2 (the user level); nothing unless the
// item is on.
void plc_control_write_back(int32_t item);

// The keypad's ENTER for a multi-state button in entry mode: `entered` to slot 1 as an
// unsigned 16-bit (kept within 0..65535) or 32-bit number (0 outside its range), the
// request carrying the value unlimited; then the part's notification.
void part_value_write(int32_t part, double entered);

// Closes the open window: the base screen is redrawn, the window's parts leave the table,
// its rectangle is cleared and the screen number is written back.
void window_close();

// One pass of the history control task: the screen number goes to its control item on
// the second pass after a screen change.
void screen_writeback_step();
