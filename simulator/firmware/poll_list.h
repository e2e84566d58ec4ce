// The polling storage of the open page: the block reads the COM tasks send over and over
// while the page stays open (`poll_list`), and the per-letter, per-link address lists the
// builder collects them from (`poll_kind_lists`).
//
// The page loader owns the calling order: for a base screen poll_lists_reset, then (unless
// both links are in station mode) poll_collect_addresses and poll_sort_merge; for a window
// the two builder steps without the reset, over the screen's and the window's parts.
#pragma once
#include <cstdint>

enum {
  poll_list_max = 100,     // records of poll_list
  poll_block_max = 100,    // entries of one kind list
  poll_letter_count = 13,  // polled register-kind letters
  poll_link_count = 2,     // COM1, COM2
  poll_kind_list_count = poll_letter_count * poll_link_count,  // 26
  poll_no_link = 100,      // link of a reset record
};

// Request kinds of a poll record, copied into the link record's request kind.
enum : uint8_t {
  poll_request_block = 0,         // part block or trigger bit
  poll_request_bit_alarms = 10,   // the bit-alarm area
  poll_request_trend = 11,        // a trend or XY group
  poll_request_analog_alarms = 12,
  poll_request_control_input = 13,
};

// One block read.
struct PollRequest {
  uint8_t kind;          // register-kind letter
  uint8_t link;          // 1 COM1, 2 COM2, 100 in a reset record
  uint32_t start;        // first word, or first bit of a bit kind
  uint16_t count;        // words; bytes (groups of 8 bits) for a bit kind
  uint8_t request_kind;  // poll_request_*
};

extern PollRequest poll_list[poll_list_max];
extern int32_t poll_list_count;  // records in use, 0..100

// One entry of a kind list: a single address as collected, a block once merged.
struct PollBlock {
  uint32_t start;
  uint16_t count;
};

struct PollKindList {
  PollBlock blocks[poll_block_max];
  int32_t count;
};

// The polled letters, bit kinds first: "XYMHKLTC" are bits, "DRN" words whose blocks span
// up to the link's block limit, "tc" words whose blocks stay below it.
extern const char poll_letters[poll_letter_count + 1];
// List of letter poll_letters[l] on link k (1 or 2): poll_kind_lists[(k - 1) * 13 + l].
extern PollKindList poll_kind_lists[poll_kind_list_count];
// Index into poll_kind_lists of a letter on a link, or -1 when the letter is not polled
// or the link is neither 1 nor 2.
int32_t poll_kind_list_index(uint8_t letter, uint8_t link);

// 1 while a communication-error box belongs to the open page: the collector sets it when
// it withdraws the box of a page without PLC addresses, the page loader clears it for a
// base screen, the keypads raise the box again on closing while it is 1.
extern uint8_t comm_error_active;

// Clears every kind list and its count and sets the 100 records of poll_list to kind 0,
// link 100, start 0, count 0, request kind 0, with the count 0.
void poll_lists_reset();

// The builder's two steps (poll_builder.h): collect the PLC addresses of the parts in
// part_table, from first_part on, into the kind lists, then sort and merge them and build
// poll_list.
void poll_collect_addresses(int32_t first_part);
void poll_sort_merge();
