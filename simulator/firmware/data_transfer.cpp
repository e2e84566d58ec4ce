// The timed data transfers (see data_transfer.h).
#include "simulator/firmware/data_transfer.h"

#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/trend_file.h"

// Each pass walks the project's transfer table, decides which entries are due and turns them into
// direct memory copies, write requests or queued PLC reads. data_transfer_pass makes that decision
// from the clock or a trigger edge, and transfer then picks the path by source and unit. Local
// sources go through bits_transfer or words_transfer, PLC sources through reads_queue. link_of
// gives these the queue, counter and settings of one COM link, so the same code serves both. The
// clock flags and queue counters persist between passes.
TransferRead com1_transfer_reads[transfer_read_max];
uint8_t com1_transfer_read_count = 0;
TransferRead com2_transfer_reads[transfer_read_max];
uint8_t com2_transfer_read_count = 0;

enum : uint8_t { transfer_timed = 1, transfer_triggered = 2 };
enum : uint8_t { unit_bits = 0, unit_words = 1, unit_dwords = 2 };
// A word takes two bytes of a request's value area, so this is the largest block one write can
// carry.
enum { request_words_max = link_write_bytes / 2 };

// When each timed entry last ran, on the kernel clock; unset until its first pass.
static uint64_t last_run_ms[data_transfer_max];
static bool clock_started[data_transfer_max];

// Clearing the flags is enough: a stale last_run_ms is overwritten on the entry's next timed pass,
// before it is compared.
void data_transfer_clock_reset() {
  for (bool& started : clock_started) started = false;
}

// One link's queues and state, held as pointers to the globals, so a count raised through this
// view is at once the real count.
struct TransferLink {
  WriteRequest* write_queue;
  int32_t* write_count;
  TransferRead* reads;
  uint8_t* read_count;
  const LinkParams* settings;
  const LinkRecord* link;
};

// Any number other than link_com2 yields COM1, so callers sort out local and unknown links first.
static TransferLink link_of(uint8_t number) {
  if (number == link_com2) {
    return {com2_write_queue, &com2_write_count, com2_transfer_reads, &com2_transfer_read_count, &com2_settings,
            &com2_link};
  }
  return {com1_write_queue, &com1_write_count, com1_transfer_reads, &com1_transfer_read_count, &com1_settings,
          &com1_link};
}

// The words a transfer moves: 2 per double word.
static uint32_t words_of(const DataTransferEntry& e) {
  return e.unit == unit_dwords ? 2u * e.count : e.count;
}

// The link's block limit, and at most what a write request's value area holds.
static uint32_t block_limit(const LinkParams& s, bool write) {
  // A limit of 0 becomes 1, because the block loops advance by this value and would never end on
  // 0. Reads skip the cap since they carry no data.
  const uint32_t n = s.block_limit == 0 ? 1u : s.block_limit;
  return write && n > request_words_max ? uint32_t(request_words_max) : n;
}

// Appends a request; a full queue drops it. The record is complete before the count
// shows it to the link task.
static void write_append(const TransferLink& t, const WriteRequest& w) {
  if (*t.write_count >= write_queue_max || *t.write_count < 0) return;
  t.write_queue[*t.write_count] = w;
  *t.write_count = *t.write_count + 1;
}

// Bit i after `start` in the PLC's numbering: families 2 and 23 count hundreds of 16 or
// 96 bits.
static uint32_t plc_bit_address(uint8_t family, uint32_t start, uint32_t i) {
  // For family 2, bit 3 after 114 gives b = 14 + 3 = 17, so the address is (1 + 1) * 100 + 1 =
  // 201: the count runs 114, 115, 200, 201. Other families count straight on.
  const uint32_t per_hundred = family == 2 ? 16u : family == 23 ? 96u : 0u;
  if (per_hundred == 0) return start + i;
  const uint32_t b = start % 100 + i;
  return (start / 100 + b / per_hundred) * 100 + b % per_hundred;
}

static void bits_transfer(const DataTransferEntry& e, uint8_t destination_link) {
  const uint32_t source = e.source.address;
  if (e.source.letter != local_letter_bit || source >= local_bit_count) return;
  // The count is cut to the bits left after the source address; the check above keeps this
  // subtraction from wrapping below zero.
  const uint32_t count = e.count < local_bit_count - source ? e.count : local_bit_count - source;
  if (destination_link == link_local) {
    const uint32_t to = e.destination.address;
    if (e.destination.letter != local_letter_bit || to >= local_bit_count) return;
    for (uint32_t i = 0; i < count && i < local_bit_count - to; ++i) {
      local_memory.bits[to + i] = local_memory.bits[source + i];
    }
    return;
  }
  const TransferLink t = link_of(destination_link);
  // The loop ends once the queue is full, so a long transfer may be queued only in part; the bits
  // already queued stay there.
  for (uint32_t i = 0; i < count && *t.write_count < write_queue_max; ++i) {
    WriteRequest w{};
    w.letter = e.destination.letter;
    w.station = e.destination.station;
    w.address = plc_bit_address(t.settings->protocol_type, e.destination.address, i);
    w.count = 1;
    w.value = local_memory.bits[source + i] != 0 ? 1.0 : 0.0;
    w.bytes[0] = local_memory.bits[source + i] != 0 ? 1 : 0;
    write_append(t, w);
  }
}

// Words and double words: `words` words from the source area.
static void words_transfer(const DataTransferEntry& e, uint8_t destination_link) {
  uint32_t source_size = 0;
  const uint16_t* source_area = local_word_area(e.source.letter, &source_size);
  const uint32_t source = e.source.address;
  if (source_area == nullptr || source >= source_size) return;
  // The source area's end may cut a double word in half, leaving an odd total.
  const uint32_t total = words_of(e) < source_size - source ? words_of(e) : source_size - source;
  if (destination_link == link_local) {
    uint32_t size = 0;
    uint16_t* area = local_word_area(e.destination.letter, &size);
    const uint32_t to = e.destination.address;
    if (area == nullptr || to >= size) return;
    for (uint32_t i = 0; i < total && i < size - to; ++i) area[to + i] = source_area[source + i];
    return;
  }
  const TransferLink t = link_of(destination_link);
  const uint32_t n = block_limit(*t.settings, true);
  // Only double words for protocol type 4 are swapped; other transfers keep the order of local
  // memory.
  const bool swap = e.unit == unit_dwords && t.settings->protocol_type == 4;
  for (uint32_t first = 0; first < total && *t.write_count < write_queue_max; first += n) {
    const uint32_t words = total - first < n ? total - first : n;
    WriteRequest w{};
    w.letter = e.destination.letter;
    w.station = e.destination.station;
    w.address = e.destination.address + first;
    w.count = uint16_t(words);
    for (uint32_t j = 0; j < words; ++j) {
      uint32_t from = first + j;
      // Flipping the lowest index bit exchanges the two words of a pair: 0, 1, 2, 3 are sent as 1,
      // 0, 3, 2. The index counts from the start of the transfer, not of the block, so a pair
      // split over two requests still swaps correctly. With a total of 3 the last word has no
      // partner and stays in place.
      if (swap && (from ^ 1u) < total) from ^= 1u;  // high word first
      const uint16_t v = source_area[source + from];
      // The low byte goes first, whatever the word order.
      w.bytes[2 * j] = uint8_t(v);
      w.bytes[2 * j + 1] = uint8_t(v >> 8);
    }
    // The numeric value holds just the first word of the block; the full data is in the bytes.
    w.value = w.bytes[0] | w.bytes[1] << 8;
    write_append(t, w);
  }
}

// Guards the public transfer functions, which take an entry number from their caller and index the
// table with it.
static bool entry_ok(int32_t entry) { return entry >= 0 && entry < data_transfer_max; }

// Handles local and COM1 destinations and ignores an entry bound for COM2, which its twin below
// takes. The caller can therefore call both in turn and only one acts.
void transfer_bits_from_local(int32_t entry) {
  if (!entry_ok(entry)) return;
  const DataTransferEntry& e = data_transfers[entry];
  if (e.destination.link == link_local || e.destination.link == link_com1) bits_transfer(e, e.destination.link);
}
void transfer_bits_to_com2(int32_t entry) {
  if (entry_ok(entry) && data_transfers[entry].destination.link == link_com2) bits_transfer(data_transfers[entry], link_com2);
}
void transfer_words_from_local(int32_t entry) {
  if (!entry_ok(entry)) return;
  const DataTransferEntry& e = data_transfers[entry];
  if (e.destination.link == link_local || e.destination.link == link_com1) words_transfer(e, e.destination.link);
}
void transfer_words_to_com2(int32_t entry) {
  if (entry_ok(entry) && data_transfers[entry].destination.link == link_com2) words_transfer(data_transfers[entry], link_com2);
}
// Double words share the word path, where words_of and the swap test look at the entry's unit.
void transfer_dwords_from_local(int32_t entry) { transfer_words_from_local(entry); }
void transfer_dwords_to_com2(int32_t entry) { transfer_words_to_com2(entry); }

// A read on the source link's queue: 45 waiting, and the newest takes the last place.
static void read_append(const TransferLink& t, const TransferRead& r) {
  // With the queue full, the index stays on the last place, so the newest read replaces the one
  // there and the count no longer grows.
  const uint8_t at = *t.read_count < transfer_read_max ? *t.read_count : uint8_t(transfer_read_max - 1);
  t.reads[at] = r;
  if (*t.read_count < transfer_read_max) *t.read_count = uint8_t(*t.read_count + 1);
}

static void reads_queue(const DataTransferEntry& e, uint8_t entry) {
  const TransferLink t = link_of(e.source.link);
  if (e.unit == unit_bits) {
    // One read covers 8 bits, and a partial group still gets its own: 12 bits make two reads, at
    // offsets 0 and 8.
    for (uint32_t k = 0; 8 * k < e.count; ++k) {
      read_append(t, {e.source.letter, e.source.station, e.source.address + 8 * k, 1, entry});
    }
    return;
  }
  const uint32_t n = block_limit(*t.settings, false), total = words_of(e);
  for (uint32_t first = 0; first < total; first += n) {
    const uint32_t words = total - first < n ? total - first : n;
    read_append(t, {e.source.letter, e.source.station, e.source.address + first, uint16_t(words), entry});
  }
}

// The letter must suit the unit. A local entry with a mismatched letter fails here and then ends
// in transfer without copying anything.
static bool local_source(const DataTransferEntry& e) {
  if (e.source.link != link_local) return false;
  return e.unit == unit_bits ? e.source.letter == local_letter_bit
                             : e.source.letter == local_letter_word || e.source.letter == local_letter_recipe;
}

// Runs the transfer of entry i; false when its source link has failed.
static bool transfer(int32_t i) {
  const DataTransferEntry& e = data_transfers[i];
  if (e.unit > unit_dwords || e.count == 0) return true;
  if (local_source(e)) {
    if (e.unit == unit_bits) {
      transfer_bits_from_local(i);
      transfer_bits_to_com2(i);
    } else if (e.unit == unit_words) {
      transfer_words_from_local(i);
      transfer_words_to_com2(i);
    } else {
      transfer_dwords_from_local(i);
      transfer_dwords_to_com2(i);
    }
    return true;
  }
  if (e.source.link != link_com1 && e.source.link != link_com2) return true;
  // Checked before the destination, so a failed source link reports false even for an entry that
  // would queue nothing.
  if (link_of(e.source.link).link->link_failed != 0) return false;
  if (e.destination.link == link_local) reads_queue(e, uint8_t(i));
  return true;
}

void data_transfer_run() { data_transfer_pass(rt_kernel_now_ms()); }

void data_transfer_pass(uint64_t now) {
  // Limits the loop to the table size; a negative count runs no entries.
  const int32_t count = data_transfer_count < data_transfer_max ? data_transfer_count : int32_t(data_transfer_max);
  for (int32_t i = 0; i < count; ++i) {
    DataTransferEntry& e = data_transfers[i];
    if (e.mode == transfer_timed) {
      if (!clock_started[i]) {
        clock_started[i] = true;
        last_run_ms[i] = now;
        // The first pass only starts the clock, so an entry with a period of 5 first runs 5
        // seconds later. A period of 0 falls through and runs at once.
        if (e.period != 0) continue;
      }
      if (now - last_run_ms[i] < uint64_t(e.period) * 1000u) continue;
      // The time is taken before the transfer and its result is ignored, so a timed entry whose
      // link has failed waits a full period before it tries again.
      last_run_ms[i] = now;
      transfer(i);
    } else if (e.mode == transfer_triggered) {
      // Only a trigger in local bit memory is sampled here; for other triggers the pass uses
      // trigger_state as it stands.
      if (e.trigger.letter == local_letter_bit && e.trigger.link == link_local && e.trigger.address < local_bit_count) {
        e.trigger_state = local_memory.bits[e.trigger.address];
      }
      // Skipping the update below leaves the previous state at 0, so the rise is seen again on the
      // next pass while the trigger is still 1.
      if (e.trigger_state == 1 && e.previous_trigger_state == 0 && !transfer(i)) continue;
      e.previous_trigger_state = e.trigger_state;
    }
  }
}
