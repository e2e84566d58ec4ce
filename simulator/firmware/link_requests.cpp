// The data-transfer and macro-variable requests of the links (see link_requests.h).
#include "simulator/firmware/link_requests.h"

#include <cstring>

#include "simulator/firmware/com_link.h"
#include "simulator/firmware/data_transfer.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/value_codecs.h"

// Puts data-transfer and macro-variable requests into a link's record and stores the answers.
// Taking a request copies the oldest queue entry into the record, notes which transfer or macro
// variable a read serves, and sets that read's marker. The store functions later combine the
// record's address with that note to place the bytes of the receive buffer. The note has room for
// one read of each sort per link, so an answer must be stored before the next such request is
// taken. The shared static functions do the work through a RequestLink; the com1 and com2
// functions only choose which one.
MacroVarRequest com1_macro_reads[macro_queue_max];
uint8_t com1_macro_read_count = 0;
MacroVarRequest com1_macro_writes[macro_queue_max];
uint8_t com1_macro_write_count = 0;
MacroVarRequest com2_macro_reads[macro_queue_max];
uint8_t com2_macro_read_count = 0;
MacroVarRequest com2_macro_writes[macro_queue_max];
uint8_t com2_macro_write_count = 0;
uint8_t macro_reads_pending[macro_max];
uint8_t macro_reads_done[macro_max];
uint8_t com1_transfer_read_entry = 0;
uint8_t com2_transfer_read_entry = 0;

// The macro variable of a link's current macro read.
static uint8_t com1_macro_read_macro = 0, com1_macro_read_variable = 0;
static uint8_t com2_macro_read_macro = 0, com2_macro_read_variable = 0;

// Points at everything that differs between the two links, so one set of functions serves both.
// The function pointers are the link's own byte decoders, so code that has a RequestLink should
// decode through them and not through the general codecs.
struct RequestLink {
  uint8_t number;
  LinkRecord* link;
  const uint8_t* receive;
  const LinkParams* settings;
  TransferRead* transfer_reads;
  uint8_t* transfer_read_count;
  uint8_t* transfer_entry;
  uint8_t* transfer_marker;
  MacroVarRequest* macro_reads;
  uint8_t* macro_read_count;
  MacroVarRequest* macro_writes;
  uint8_t* macro_write_count;
  uint8_t* macro_marker;
  uint8_t* read_macro;
  uint8_t* read_variable;
  uint16_t (*u16)(uint8_t, uint8_t);
  int16_t (*s16)(uint8_t, uint8_t);
  uint32_t (*u32)(uint8_t, uint8_t, uint8_t, uint8_t);
  int32_t (*s32)(uint8_t, uint8_t, uint8_t, uint8_t);
  uint16_t (*bcd16)(uint8_t, uint8_t);
  uint32_t (*bcd32)(uint8_t, uint8_t, uint8_t, uint8_t);
  float (*to_float)(uint8_t, uint8_t, uint8_t, uint8_t);
};

// The initializers are matched to the fields by position. Many neighbours have the same pointer
// type, so a swapped pair would still compile and mix up two counters; keep this list and the one
// for COM2 in the order of the struct.
static const RequestLink com1_requests = {
    1, &com1_link, com1_receive, &com1_settings, com1_transfer_reads, &com1_transfer_read_count,
    &com1_transfer_read_entry, &com1_transfer_read_marker, com1_macro_reads, &com1_macro_read_count,
    com1_macro_writes, &com1_macro_write_count, &com1_macro_read_marker, &com1_macro_read_macro,
    &com1_macro_read_variable, com1_bytes_to_u16, com1_bytes_to_s16, com1_bytes_to_u32, com1_bytes_to_s32,
    com1_bcd16_to_uint, com1_bcd32_to_uint, com1_bytes_to_float};
static const RequestLink com2_requests = {
    2, &com2_link, com2_receive, &com2_settings, com2_transfer_reads, &com2_transfer_read_count,
    &com2_transfer_read_entry, &com2_transfer_read_marker, com2_macro_reads, &com2_macro_read_count,
    com2_macro_writes, &com2_macro_write_count, &com2_macro_read_marker, &com2_macro_read_macro,
    &com2_macro_read_variable, com2_bytes_to_u16, com2_bytes_to_s16, com2_bytes_to_u32, com2_bytes_to_s32,
    com2_bcd16_to_uint, com2_bcd32_to_uint, com2_bytes_to_float};

// The head's address: the request's own station in station mode, else the link's default.
static void head_fill(const RequestLink& r, uint8_t letter, uint8_t station, uint32_t start, uint16_t count) {
  LinkRecord& l = *r.link;
  l.register_letter = letter;
  l.station = r.settings->multi_station == 1 ? station : r.settings->default_station;
  l.address = start;
  l.count = count;
}

// Moves a queue of `count` up by one.
template <typename T>
static void queue_pop(T* queue, uint8_t* count, uint8_t max) {
  // The clamp keeps the move inside the array even if the count is above the queue's size. With
  // three entries queued, two are moved down and the count becomes 2; with one entry the move has
  // length zero.
  const uint8_t n = *count > max ? max : *count;
  if (n == 0) return;
  std::memmove(&queue[0], &queue[1], sizeof(T) * size_t(n - 1));
  *count = uint8_t(n - 1);
}

static void transfer_read_next(const RequestLink& r) {
  if (*r.transfer_read_count == 0) return;
  // A copy is needed because the pop below overwrites slot 0 with the next request.
  const TransferRead t = r.transfer_reads[0];
  head_fill(r, t.letter, t.station, t.address, t.count);
  *r.transfer_entry = t.entry;
  queue_pop(r.transfer_reads, r.transfer_read_count, uint8_t(transfer_read_max));
  r.link->request_kind = request_read;
  *r.transfer_marker = 1;
}

static void macro_read_next(const RequestLink& r) {
  if (*r.macro_read_count == 0) return;
  const MacroVarRequest m = r.macro_reads[0];
  head_fill(r, m.letter, m.station, m.start, m.count);
  *r.read_macro = m.macro;
  *r.read_variable = m.variable;
  queue_pop(r.macro_reads, r.macro_read_count, uint8_t(macro_queue_max));
  r.link->request_kind = request_read;
  *r.macro_marker = 1;
}

// Takes the oldest macro write. No marker is set, since a write brings back no value to store.
static void macro_write_next(const RequestLink& r) {
  const uint8_t n = *r.macro_write_count > macro_queue_max ? uint8_t(macro_queue_max) : *r.macro_write_count;
  if (n == 0) return;
  const MacroVarRequest m = r.macro_writes[0];
  head_fill(r, m.letter, m.station, m.start, m.count);
  LinkRecord& l = *r.link;
  // write_value gets just the first value byte as a number, while write_bytes gets all four bytes
  // in the link's order. The rest of write_bytes keeps its old contents.
  l.write_value = m.value[0];
  std::memcpy(l.write_bytes, m.value, sizeof m.value);
  // Has to look at slot 1 before the pop moves it. A macro counts as finished when the next queued
  // write belongs to another macro, so the writes of one macro must stand next to each other in
  // the queue. The test of n comes first because slot 1 holds nothing current when one entry is
  // left.
  const bool last_of_macro = n == 1 || r.macro_writes[1].macro != m.macro;
  if (last_of_macro && m.macro < macro_max) runtime_macros[m.macro] = macro_idle;
  queue_pop(r.macro_writes, r.macro_write_count, uint8_t(macro_queue_max));
  l.request_kind = request_write;
}

// The receive buffer byte at `at`, 0 past its end.
static uint8_t byte_at(const RequestLink& r, size_t at) { return at < link_buffer_size ? r.receive[at] : 0; }

// Relies on the record still holding the address and count of the answered read. A long transfer
// is read in pieces, and the distance of the piece from the transfer's source address gives its
// place in the destination.
static void transfer_answer_store(const RequestLink& r) {
  const uint8_t index = *r.transfer_entry;
  if (index >= data_transfer_count || index >= data_transfer_max) return;
  const DataTransferEntry& e = data_transfers[index];
  const LinkRecord& l = *r.link;
  // Without this test the unsigned subtraction below would wrap to a huge offset.
  if (l.address < e.source.address) return;
  const uint32_t offset = l.address - e.source.address;  // k x 8 bits or k x L words
  const uint32_t to = e.destination.address;
  if (e.unit == 0) {
    // A group of 8 bits; the last piece of a count that is no multiple of 8 is shorter.
    if (offset >= e.count) return;
    // For a transfer of 20 bits, the piece at offset 16 has 20 - 16 = 4 bits left, so the upper
    // four bits of the answer byte are not copied over the local bits that follow the destination.
    const uint32_t bits = e.count - offset < 8 ? e.count - offset : 8;
    for (uint32_t j = 0; j < bits; ++j) {
      // The sum is made in 64 bits so that a large destination address cannot wrap round to a low
      // local bit.
      const uint64_t bit = uint64_t(to) + offset + j;
      if (bit < local_bit_count) local_memory.bits[bit] = uint8_t(byte_at(r, 0) >> j & 1);
    }
    return;
  }
  uint32_t size = 0;
  uint16_t* area = local_word_area(e.destination.letter, &size);
  // Bits were dealt with above, so a destination letter other than the two word areas, or a unit
  // above 2, drops the answer.
  if (area == nullptr || e.unit > 2) return;
  auto put = [&](uint64_t word, uint16_t v) {
    if (word < size) area[word] = v;
  };
  const uint64_t base = uint64_t(to) + offset;
  if (e.unit == 1) {
    for (uint32_t i = 0; i < l.count; ++i) put(base + i, r.u16(byte_at(r, 2 * i), byte_at(r, 2 * i + 1)));
    return;
  }
  // Local memory keeps the low word of a double word first. For protocol type 4 the two words are
  // exchanged: an answer with the words 0x0001, 0x0002 is stored as 0x0002, 0x0001. The bytes
  // within a word are already settled by the link's u16 decoder.
  const bool high_word_first = r.settings->protocol_type == 4;
  // The record counts words, so a count of 6 gives three double words; an odd last word is
  // ignored.
  for (uint32_t i = 0; i < l.count / 2u; ++i) {
    const uint16_t w0 = r.u16(byte_at(r, 4 * i), byte_at(r, 4 * i + 1));
    const uint16_t w1 = r.u16(byte_at(r, 4 * i + 2), byte_at(r, 4 * i + 3));
    put(base + 2 * i, high_word_first ? w1 : w0);
    put(base + 2 * i + 1, high_word_first ? w0 : w1);
  }
}

// strchr also finds the terminating zero of the string, so letter 0 has to be ruled out first.
static bool bit_letter(uint8_t letter) { return letter != 0 && std::strchr("XYMHKLTC", letter) != nullptr; }

static void transfer_trigger_update(const RequestLink& r, uint8_t letter, uint32_t first, uint32_t bytes) {
  if (!bit_letter(letter)) return;
  const uint32_t count = data_transfer_count < data_transfer_max ? data_transfer_count : uint32_t(data_transfer_max);
  for (uint32_t i = 0; i < count; ++i) {
    DataTransferEntry& e = data_transfers[i];
    const uint32_t t = e.trigger.address;
    if (e.mode != 2 || e.trigger.letter != letter || e.trigger.link != r.number) continue;
    // The lower bound is tested first so that t - first cannot wrap. The upper bound is computed
    // in 64 bits, and the last test keeps the index inside the receive buffer whatever length the
    // caller passes.
    if (t < first || uint64_t(t) >= uint64_t(first) + 8ull * bytes || (t - first) / 8 >= link_buffer_size) continue;
    // With a block from bit 16, a trigger at 21 is 5 bits in: byte 0, bit 5.
    e.trigger_state = uint8_t(r.receive[(t - first) / 8] >> ((t - first) % 8) & 1);
  }
}

// Decodes the answer into the variable noted when the read was taken, then counts the read as
// answered.
static void macro_answer_store(const RequestLink& r) {
  const uint8_t m = *r.read_macro, v = *r.read_variable;
  if (m >= macro_max || v >= macro_var_max) return;
  MacroVar& var = macro_var_blocks[m].vars[v];
  const uint8_t b0 = byte_at(r, 0), b1 = byte_at(r, 1), b2 = byte_at(r, 2), b3 = byte_at(r, 3);
  const uint32_t s = r.link->address;
  // These codes are not the data_type_ values of local memory: here 0 is a single bit and 1 an
  // unsigned word, whereas data_type_u16 is 0.
  switch (var.data_type) {
    case 0:
      // The read starts at a multiple of 8, so the variable's bit can lie further in: address 13
      // read from 8 is bit 5 of byte 0.
      if (var.address >= s && (var.address - s) / 8 < link_buffer_size) {
        var.value = double(r.receive[(var.address - s) / 8] >> ((var.address - s) % 8) & 1);
      }
      break;
    case 1: var.value = r.u16(b0, b1); break;
    case 2: var.value = r.u32(b0, b1, b2, b3); break;
    case 3: var.value = r.s16(b0, b1); break;
    case 4: var.value = r.s32(b0, b1, b2, b3); break;
    case 5: var.value = r.bcd16(b0, b1); break;
    case 6: var.value = r.bcd32(b0, b1, b2, b3); break;
    case 7: var.value = double(r.to_float(b0, b1, b2, b3)); break;
    default: break;
  }
  // Reached for an unknown data type as well, so such a variable keeps its value but does not hold
  // up the macro. The test stops the unsigned counter from wrapping below zero.
  if (macro_reads_pending[m] > 0) --macro_reads_pending[m];
  if (macro_reads_pending[m] == 0) macro_reads_done[m] = 1;
}

void com1_transfer_read_next() { transfer_read_next(com1_requests); }
void com2_transfer_read_next() { transfer_read_next(com2_requests); }
void com1_macro_read_next() { macro_read_next(com1_requests); }
void com2_macro_read_next() { macro_read_next(com2_requests); }
void com1_macro_write_next() { macro_write_next(com1_requests); }
void com2_macro_write_next() { macro_write_next(com2_requests); }
void com1_transfer_answer_store() { transfer_answer_store(com1_requests); }
void com2_transfer_answer_store() { transfer_answer_store(com2_requests); }
void com1_macro_answer_store() { macro_answer_store(com1_requests); }
void com2_macro_answer_store() { macro_answer_store(com2_requests); }
void com1_transfer_trigger_update(uint8_t letter, uint32_t first, uint32_t bytes) {
  transfer_trigger_update(com1_requests, letter, first, bytes);
}
void com2_transfer_trigger_update(uint8_t letter, uint32_t first, uint32_t bytes) {
  transfer_trigger_update(com2_requests, letter, first, bytes);
}

// Any number other than 2 selects COM1. Setting the counts to zero is enough to empty the queues;
// a request already in the record is not touched.
void link_requests_clear(int32_t link) {
  const RequestLink& r = link == 2 ? com2_requests : com1_requests;
  *r.transfer_read_count = 0;
  *r.macro_read_count = 0;
  *r.macro_write_count = 0;
}
