// The timed data transfers of the project (trend_file.h loads them): each copies bits,
// words or double words from a source to a destination, every `period` seconds (mode 1,
// 0 on every pass) or once on each rise of its trigger bit (mode 2). The priority-9 task
// runs one pass after the system registers.
//
// A local source ('B' bits, 'W' or 'Z' words) is copied at once: into local memory, or as
// write requests on the destination link's write queue (bits one request each, numbered
// as the PLC family counts them; words in blocks of the link's block limit, at most 32 to
// a request). A PLC source becomes reads on its link's transfer-read queue, whose answers
// the link task stores at the destination (link_requests.h), which must then be local. A source link that failed
// skips its own entry only: a triggered entry keeps its edge for the next pass.
//
// Addresses outside a local area are ignored; a copy stops at the area's end. The period
// counts the time passed on the clock, so every period runs in the seconds the editor
// shows.
#pragma once
#include <cstdint>

enum { transfer_read_max = 45 };

// One PLC read of a transfer.
struct TransferRead {
  uint8_t letter;
  uint8_t station;
  uint32_t address;
  uint16_t count;  // words; 1 for a group of 8 bits
  uint8_t entry;   // index into data_transfers
};
// Oldest first; a read that finds 45 waiting takes the place of the last.
extern TransferRead com1_transfer_reads[transfer_read_max];
extern uint8_t com1_transfer_read_count;
extern TransferRead com2_transfer_reads[transfer_read_max];
extern uint8_t com2_transfer_read_count;

void data_transfer_run();
// The pass at clock time `now_ms` (data_transfer_run gives the kernel clock; tests theirs).
void data_transfer_pass(uint64_t now_ms);
// The transfer of entry `entry` from a local source, by unit: into local memory or onto
// COM1's write queue; the _to_com2 twins onto COM2's.
void transfer_bits_from_local(int32_t entry);
void transfer_bits_to_com2(int32_t entry);
void transfer_words_from_local(int32_t entry);
void transfer_words_to_com2(int32_t entry);
void transfer_dwords_from_local(int32_t entry);
void transfer_dwords_to_com2(int32_t entry);
// The clocks of the timed entries start again from now (a project load).
void data_transfer_clock_reset();
