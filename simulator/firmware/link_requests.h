// The reads and writes that the data transfers and the macros put on a PLC link beside
// the screen's polling: each link task takes them from their queues into its request head,
// and the answer distributor hands their answers back here.
//
// A request leaves its queue when it is taken, not when it is answered: an answer that
// never comes loses it. The link's transfer-read and macro-read markers (com_link.h) say
// which store an answer belongs to.
//
// The macro queues are filled by the macro runtime; the simulator runs no project macros,
// so at run time they stay empty.
#pragma once
#include <cstdint>

#include "simulator/firmware/macro_files.h"

enum { macro_queue_max = 20 };

// One macro variable's read or write.
struct MacroVarRequest {
  uint8_t letter;
  uint8_t station;
  uint32_t start;   // bit registers already on a multiple of 8
  uint16_t count;   // words or bytes
  uint8_t macro;
  uint8_t variable;
  uint8_t value[4];  // a write's value in the link's byte order
};
extern MacroVarRequest com1_macro_reads[macro_queue_max];
extern uint8_t com1_macro_read_count;
extern MacroVarRequest com1_macro_writes[macro_queue_max];
extern uint8_t com1_macro_write_count;
extern MacroVarRequest com2_macro_reads[macro_queue_max];
extern uint8_t com2_macro_read_count;
extern MacroVarRequest com2_macro_writes[macro_queue_max];
extern uint8_t com2_macro_write_count;
// Per macro: the reads still to come, and 1 once its last read was answered.
extern uint8_t macro_reads_pending[macro_max];
extern uint8_t macro_reads_done[macro_max];

// The data-transfer read in the head, per link: its entry.
extern uint8_t com1_transfer_read_entry;
extern uint8_t com2_transfer_read_entry;

// Taking the first request of a queue into the link's head (callers hold the scheduler
// lock and call only with a request queued). A macro whose last write leaves goes idle.
void com1_transfer_read_next();
void com2_transfer_read_next();
void com1_macro_read_next();
void com2_macro_read_next();
void com1_macro_write_next();
void com2_macro_write_next();
// The answer at the start of the link's receive buffer, for the request in the head:
// a transfer's bits, words or double words to its local destination, or a macro
// variable's value decoded by the variable's data type.
void com1_transfer_answer_store();
void com2_transfer_answer_store();
void com1_macro_answer_store();
void com2_macro_answer_store();
// The trigger states of the bit-triggered transfers on this link whose trigger of kind
// `letter` lies in the bit block from `first` of `bytes` bytes.
void com1_transfer_trigger_update(uint8_t letter, uint32_t first, uint32_t bytes);
void com2_transfer_trigger_update(uint8_t letter, uint32_t first, uint32_t bytes);
// Empties the link's transfer and macro queues (a failed link's return).
void link_requests_clear(int32_t link);
