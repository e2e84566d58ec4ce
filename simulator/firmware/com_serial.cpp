// Serial framing, receive and gap timers of the links (see com_serial.h).
#include "simulator/firmware/com_serial.h"

#include <algorithm>

#include "platform/rt_kernel.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_timer.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/system_params.h"

// Puts the frames of both links on the line, collects the bytes that come back and decides when an
// answer, a slave request or a relayed block is complete. A send sets the busy flag to 1 or 2 and
// hands the frame over; serial_send_done then turns that flag into the pending flag which
// com1_receive_chunk and the gap tick rely on. Completion comes from a short chunk, the expected
// length or a run of ticks without bytes, and ends in a flag or relay state that the link tasks
// poll. The shared helpers take a ComPort, so the logic exists once, while the state itself stays
// in these globals and the link records.
int32_t com1_gap_timer = -1;
int32_t com2_gap_timer = -1;
uint8_t com1_gap_reload = 0;
uint8_t com2_gap_reload = 0;
uint16_t com1_slave_rx_count = 0;
uint16_t com2_slave_rx_count = 0;
uint8_t com1_slave_request = 0;
uint8_t com2_slave_request = 0;
uint8_t com1_relay_state = 0;
uint8_t com2_relay_state = 0;
uint8_t com1_relay_latch = 0;
uint8_t com2_relay_latch = 0;
uint8_t com1_relay_gap = 0;
uint8_t com2_relay_gap = 0;

enum : uint8_t { family_null_plc = 24, subtype_null_plc = 0, subtype_relay = 1 };

// One link's side of the framing: its record, buffers, flags and gap timer.
struct ComPort {
  int number;  // 1 or 2
  LinkRecord* link;
  uint8_t* transmit;
  uint8_t* receive;
  uint8_t* busy;
  const LinkParams* settings;
  const int* protocol_flag;
  int32_t* gap_timer;
  uint8_t* gap_count;
  const uint8_t* gap_reload;
  uint16_t* slave_rx_count;
  uint8_t* slave_request;
  // The link number that gap_timer_control expects, 0 or 3, which is not the port number above.
  int gap_link;
};

// Both tables are constant but hold pointers, so every access through them works on the live
// globals.
static const ComPort com1_port = {1, &com1_link, com1_transmit, com1_receive, &com1_busy, &com1_settings,
                                  &com1_protocol_flag, &com1_gap_timer, &com1_gap_count, &com1_gap_reload,
                                  &com1_slave_rx_count, &com1_slave_request, gap_link_com1};
static const ComPort com2_port = {2, &com2_link, com2_transmit, com2_receive, &com2_busy, &com2_settings,
                                  &com2_protocol_flag, &com2_gap_timer, &com2_gap_count, &com2_gap_reload,
                                  &com2_slave_rx_count, &com2_slave_request, gap_link_com2};

int com1_is_relay() {
  return com1_settings.protocol_type == family_null_plc && com1_settings.protocol_subtype == subtype_relay;
}
int com2_is_relay() {
  return com2_settings.protocol_type == family_null_plc && com2_settings.protocol_subtype == subtype_relay;
}

// The timers are stopped first, while their ids are still stored; clearing an id before that would
// leave a running timer that can no longer be stopped. Link records, busy flags and gap counts are
// left as they are.
void com_serial_reset() {
  gap_timer_control(gap_link_com1, gap_stop);
  gap_timer_control(gap_link_com2, gap_stop);
  com1_gap_timer = com2_gap_timer = -1;
  com1_slave_rx_count = com2_slave_rx_count = 0;
  com1_slave_request = com2_slave_request = 0;
  com1_relay_state = com2_relay_state = 0;
  com1_relay_latch = com2_relay_latch = 0;
  com1_relay_gap = com2_relay_gap = 0;
}

// The 5-tick pause after a write without frame; a send made outside a task (a test
// driving one pass) does not wait.
static void com_pause(uint32_t ticks) {
  if (rt_kernel_current_prio() >= 0) OSTimeDly(ticks);
}

// Hands a frame to the line: COM1's goes to the host serial exchange, COM2's ends at the
// hardware hook.
static void line_send(const ComPort& port, const uint8_t* frame, int length) {
  if (port.number == 1) {
    host_serial_send(frame, length);
  } else {
    hw_hook();
  }
}

// The request is over: nothing pending, nothing on the wire.
static void request_end(const ComPort& port) {
  link_request_end(port.link);
  *port.busy = 0;
}

// A driver that describes a frame outside its tables or the transmit buffer: the request
// ends as one without frames would, and the host log says so once.
static void frame_refused(const ComPort& port, unsigned k) {
  // Indexed by the port number 1 or 2, so entry 0 stays unused.
  static bool logged[3];
  if (!logged[port.number]) {
    logged[port.number] = true;
    host_log("COM%d: the link driver described frame %u outside its frame tables or the transmit buffer; "
             "such requests are dropped",
             port.number, k);
  }
  request_end(port);
}

// Sends the current frame of a read-type request. Excess length and offset are cut rather than
// refused, so the last byte read lies below 5000 + 128 = 5128 in the transmit buffer.
static void send_request(const ComPort& port) {
  LinkRecord& l = *port.link;
  const unsigned k = l.frame_index;
  // Must come before the first use of k, which indexes the length and offset tables.
  if (k >= link_max_frames) return frame_refused(port, k);
  if (l.frame_length[k] > com_read_frame_max) l.frame_length[k] = com_read_frame_max;
  const unsigned offset = std::min<unsigned>(l.frame_offset[k], com_read_offset_max);
  hw_hook();
  *port.busy = 1;
  // The busy flag has to be set before the frame goes out: the exchange behind line_send calls
  // serial_send_done, which reads 1 as a read and anything else as a write.
  line_send(port, port.transmit + offset, l.frame_length[k]);
}

// Sends the current frame of a write-type request. Unlike a read, a frame reaching past the
// transmit buffer is refused, and the test uses the length already cut to 2048.
static void send_write(const ComPort& port) {
  LinkRecord& l = *port.link;
  const unsigned k = l.frame_index;
  if (k >= link_max_frames) return frame_refused(port, k);
  if (l.frame_length[k] > com_write_frame_max) l.frame_length[k] = com_write_frame_max;
  // No frame goes out here, so serial_send_done will not run and the request has to be ended on
  // the spot.
  if (l.frame_length[k] == 0) {
    request_end(port);
    com_pause(5);
    return;
  }
  if (unsigned(l.frame_offset[k]) + l.frame_length[k] > link_buffer_size) return frame_refused(port, k);
  hw_hook();
  *port.busy = 2;
  line_send(port, port.transmit + l.frame_offset[k], l.frame_length[k]);
}

// Always takes frame 0 from the start of the transmit buffer; neither frame_index nor an offset is
// used.
static void send_slave_answer(const ComPort& port) {
  LinkRecord& l = *port.link;
  if (l.frame_length[0] > com_slave_answer_max) l.frame_length[0] = com_slave_answer_max;
  hw_hook();
  *port.busy = 2;
  line_send(port, port.transmit, l.frame_length[0]);
}

void com1_send_request() { send_request(com1_port); }
void com2_send_request() { send_request(com2_port); }
void com1_send_write() { send_write(com1_port); }
void com2_send_write() { send_write(com2_port); }
void com1_send_slave_answer() { send_slave_answer(com1_port); }
void com2_send_slave_answer() { send_slave_answer(com2_port); }

// answer_length of the frame just sent (frame_index points past it), or null when no frame
// was sent.
static uint16_t* answer_length_of_sent(LinkRecord& l) {
  // frame_index is one byte: it never runs past answer_length's entries.
  static_assert(link_max_answers > UINT8_MAX);
  if (l.frame_index == 0) return nullptr;
  return &l.answer_length[l.frame_index - 1];
}

// Relay sends are told apart by their relay state before the busy flag is looked at, since they
// are not frames of a request and must not advance frame_index. For a normal frame, rx_count and
// first_chunk are prepared here for the answer that follows.
void serial_send_done() {
  hw_hook();
  LinkRecord& l = com1_link;
  if (com2_relay_state == relay_block_sending) {
    com2_relay_state = relay_answer_awaited;
    l.rx_count = 0;
    l.read_pending = 0;
    l.wait_ticks = 0;
    l.answer_complete = 0;
    l.write_pending = 1;
  } else if (com1_relay_state == relay_answer_sending) {
    com1_relay_state = relay_idle;
    l.rx_count = 0;
    request_end(com2_port);
  } else {
    l.rx_count = 0;
    l.answer_complete = 0;
    // Advanced before the expected length is looked up, because answer_length_of_sent reads the
    // entry before frame_index: after frame 0 the index is 1 and entry 0 is used.
    ++l.frame_index;
    l.first_chunk = 1;
    l.wait_ticks = 0;
    if (com1_busy == 1) {
      l.read_pending = 1;
      l.write_pending = 0;
    } else {
      l.write_pending = 1;
      l.read_pending = 0;
    }
    const uint16_t* expected = answer_length_of_sent(l);
    // No answer is expected for this frame, so both pending flags and the busy flag are cleared
    // again instead of waiting for a time-out.
    if (expected == nullptr || *expected == 0) {
      l.read_pending = l.write_pending = 0;
      l.first_chunk = 0;
      l.wait_ticks = 0;
      l.retries = 0;
      l.rx_count = 0;
      l.answer_complete = 0;
      com1_busy = 0;
    }
  }
}

// An exact match with the expected length is enough for every family. Otherwise the family
// decides: with 20 bytes expected and 8 received, family 21 accepts the 8 as complete, while a
// family not listed keeps waiting. Families 0 and 4 accept other lengths too, except for one
// sub-type each during link init.
static int answer_check(const ComPort& port) {
  LinkRecord& l = *port.link;
  const uint16_t* expected = answer_length_of_sent(l);
  if (expected != nullptr && *expected == l.rx_count) return 1;
  const uint8_t family = port.settings->protocol_type, subtype = port.settings->protocol_subtype;
  switch (family) {
    case 0: return subtype == 4 && l.request_kind == request_link_init ? 0 : 1;
    case 4: return subtype == 1 && l.request_kind == request_link_init ? 0 : 1;
    case 10:
    case 21:
    case 25: return 1;
    default: return 0;
  }
}

int com1_answer_check() { return answer_check(com1_port); }
int com2_answer_check() { return answer_check(com2_port); }

// The answer is in: its length replaces the expected one, and the link task takes it up.
static void answer_complete(const ComPort& port) {
  LinkRecord& l = *port.link;
  if (uint16_t* length = answer_length_of_sent(l)) *length = l.rx_count;
  l.answer_complete = 1;
  *port.busy = 0;
}

// Appends a chunk of n bytes at `at` of the receive buffer (at + n stays well inside it).
static void chunk_fetch(const ComPort& port, unsigned at, int n) { host_serial_read(port.receive + at, n); }

// Families whose answers end only by a gap: com1_receive_chunk ignores the chunk size for them and
// leaves the decision to the gap tick.
static bool gap_family(const LinkParams& s) {
  return (s.protocol_type == 4 && s.protocol_subtype == 1) || s.protocol_type == 10 ||
         (s.protocol_type == 0 && (s.protocol_subtype == 3 || s.protocol_subtype == 4));
}

// Moves the collected count into the link record and zeroes the collector, so the next chunk
// starts a new request at offset 0.
static void slave_request_complete(const ComPort& port) {
  port.link->rx_count = *port.slave_rx_count;
  *port.slave_rx_count = 0;
  *port.slave_request = 1;
}

// Sorts arriving bytes by the link's role, and the order of the tests matters: no PLC, relay link,
// carrier of COM2's relay answer, slave, then the master's own answers.
void com1_receive_chunk(int n) {
  if (n < 1) return;
  n = std::min(n, int(link_answer_max));
  const ComPort& port = com1_port;
  LinkRecord& l = com1_link;
  const LinkParams& s = com1_settings;
  if (s.protocol_type == family_null_plc && s.protocol_subtype == subtype_null_plc) return;
  if (com1_is_relay()) return relay_com1_receive(n);
  // Only while COM2 awaits its relayed answer; in its other relay states COM1's bytes take the
  // normal path below.
  if (com2_is_relay() && com2_relay_state == relay_answer_awaited) return relay_com1_receive_for_com2(n);
  if (com1_protocol_flag == 1) {
    com1_gap_count = com1_gap_reload;
    chunk_fetch(port, com1_slave_rx_count, n);
    com1_slave_rx_count = uint16_t(com1_slave_rx_count + n);
    // Chunks of 4, 4 and 3 bytes give one request of 11: the first arms the gap timer, the second
    // only reloads the count, the third completes the request.
    if (com1_slave_rx_count >= com_slave_request_max) {
      // A request this long cannot grow any more: it is handed over as it stands, so the
      // link goes on receiving.
      com1_slave_rx_count = com_slave_request_max;
      gap_timer_control(gap_link_com1, gap_stop);
      slave_request_complete(port);
    } else if (n != com_more_follows_chunk) {
      slave_request_complete(port);
    } else if (com1_slave_rx_count == com_more_follows_chunk) {
      gap_timer_control(gap_link_com1, gap_start);
    }
    return;
  }
  if (gap_family(s)) {
    // Only the first chunk after a send arms the timer; later ones just reload the count. A second
    // start would overwrite the id of the timer already running.
    if (l.first_chunk == 1) {
      gap_timer_control(gap_link_com1, gap_start);
      l.rx_count = 0;
      l.first_chunk = 0;
    }
    chunk_fetch(port, l.rx_count, n);
    l.rx_count = uint16_t(std::min(l.rx_count + n, int(link_answer_max)));
    com1_gap_count = com1_gap_reload;
    return;
  }
  // The timer is stopped before the bytes are added, and started again below if more are to
  // follow.
  gap_timer_control(gap_link_com1, gap_stop);
  if (l.first_chunk == 1) {
    l.rx_count = 0;
    l.first_chunk = 0;
  }
  chunk_fetch(port, l.rx_count, n);
  l.rx_count = uint16_t(std::min(l.rx_count + n, int(link_answer_max)));
  // Without a pending request the bytes are stored, but nothing is completed.
  if (l.read_pending == 1 || l.write_pending == 1) {
    com1_gap_count = com1_gap_reload;
    // An answer of 10 bytes arrives as 4, 4 and 2, and the 2 triggers the length check at once.
    // One of 8 arrives as 4 and 4, so only the gap can end it.
    if (n == com_more_follows_chunk) {
      gap_timer_control(gap_link_com1, gap_start);
    } else {
      gap_timer_control(gap_link_com1, gap_stop);
      // If the check fails the timer stays off, and only a further chunk or the link task's
      // time-out moves the request on.
      if (com1_answer_check() == 1) answer_complete(port);
    }
  }
}

// Stopping a timer that is not running does nothing, so callers may stop freely. An unknown link
// or operation is ignored.
void gap_timer_control(int link, int operation) {
  const ComPort* port = link == gap_link_com1 ? &com1_port : link == gap_link_com2 ? &com2_port : nullptr;
  if (port == nullptr) return;
  if (operation == gap_stop) {
    if (*port->gap_timer == -1) return;
    host_timer_stop(0, *port->gap_timer);
    *port->gap_timer = -1;
  } else if (operation == gap_start) {
    *port->gap_timer = host_timer_start(0, 1, port->number == 1 ? com1_gap_tick : com2_gap_tick);
  }
}

// One tick of a link's gap timer. `relay_for_other` is the other link's relay state while
// that link relays through this one; `own_relay` tells whether this link is the relay link.
static void gap_tick(const ComPort& port, bool other_relays, uint8_t* other_relay_state, bool own_relay,
                     uint8_t* own_relay_gap, uint8_t* own_relay_state) {
  // Forgets the timer that has just fired; each branch below then either starts a new one or
  // leaves the link without a timer.
  gap_timer_control(port.gap_link, gap_stop);
  // One byte wide on purpose of the decrements below: a count of 0 wraps to 255 on the first tick
  // and reaches 0 on the 256th.
  uint8_t& count = *port.gap_count;
  if (other_relays && *other_relay_state == relay_answer_awaited) {
    if (--count == 0) {
      *other_relay_state = relay_answer_ready;
    } else {
      gap_timer_control(port.gap_link, gap_start);
    }
    return;
  }
  if (own_relay && *own_relay_gap == 1) {
    if (--count == 0) {
      *own_relay_gap = 0;
      *own_relay_state = relay_block_ready;
    } else {
      gap_timer_control(port.gap_link, gap_start);
    }
    return;
  }
  if (*port.protocol_flag == 1) {
    // The request was already completed by a short chunk, which does not stop the timer; the tick
    // lets it run out here.
    if (*port.slave_rx_count == 0) return;
    if (--count == 0) {
      slave_request_complete(port);
    } else {
      gap_timer_control(port.gap_link, gap_start);
    }
    return;
  }
  if (--count != 0) {
    gap_timer_control(port.gap_link, gap_start);
    return;
  }
  if (answer_check(port) == 1) {
    answer_complete(port);
  } else {
    // The gap has passed but the answer is still not acceptable, so a whole new gap is counted
    // before the next check.
    count = *port.gap_reload;
    gap_timer_control(port.gap_link, gap_start);
  }
}

void com1_gap_tick() {
  // COM1's tick gets COM2's relay state because the answer to a block relayed from COM2 arrives on
  // COM1.
  gap_tick(com1_port, com2_is_relay() == 1, &com2_relay_state, com1_is_relay() == 1, &com1_relay_gap,
           &com1_relay_state);
}
void com2_gap_tick() {
  gap_tick(com2_port, com1_is_relay() == 1, &com1_relay_state, com2_is_relay() == 1, &com2_relay_gap,
           &com2_relay_state);
}

// Collects a block from the device when COM1 is the relay link. A chunk of any length but 12 makes
// the block ready at once; a block that is full or ends on a 12-byte chunk waits for the gap tick.
void relay_com1_receive(int n) {
  if (n < 1) return;
  n = std::min(n, int(link_answer_max));
  LinkRecord& l = com1_link;
  com1_gap_count = com1_gap_reload;
  // Capping the offset keeps the furthest byte written below 1280 + 1024 = 2304, even when the
  // count is already at its limit.
  chunk_fetch(com1_port, std::min<unsigned>(l.rx_count, com_relay_block_max), n);
  l.rx_count = uint16_t(std::min<unsigned>(l.rx_count, com_relay_block_max) + unsigned(n));
  if (l.rx_count >= com_relay_block_max) {
    l.rx_count = com_relay_block_max;
    com1_relay_gap = 1;
    gap_timer_control(gap_link_com1, gap_start);
  } else if (n == com_relay_chunk) {
    // True only for the first chunk of a block; for later chunks the timer is already running and
    // the reloaded count is enough.
    if (l.rx_count == com_relay_chunk) {
      com1_relay_gap = 1;
      gap_timer_control(gap_link_com1, gap_start);
    }
  } else {
    com1_relay_state = relay_block_ready;
    gap_timer_control(gap_link_com1, gap_stop);
  }
}

// Collects the PLC's answer on COM1 for a device on COM2. The result goes into COM2's relay state,
// though the bytes and their count stay in COM1's buffer and record.
void relay_com1_receive_for_com2(int n) {
  if (n < 1) return;
  n = std::min(n, int(link_answer_max));
  LinkRecord& l = com1_link;
  gap_timer_control(gap_link_com1, gap_stop);
  com1_gap_count = com1_gap_reload;
  chunk_fetch(com1_port, std::min<unsigned>(l.rx_count, com_relay_block_max), n);
  l.rx_count = uint16_t(std::min<unsigned>(l.rx_count, com_relay_block_max) + unsigned(n));
  if (l.rx_count >= com_relay_block_max) {
    l.rx_count = com_relay_block_max;
    gap_timer_control(gap_link_com1, gap_stop);
  } else if (n == com_relay_chunk) {
    // The timer was stopped on entry, so it can be started for each 12-byte chunk, not just the
    // first.
    gap_timer_control(gap_link_com1, gap_start);
  } else {
    com2_relay_state = relay_answer_ready;
    gap_timer_control(gap_link_com1, gap_stop);
  }
}

// Carries a device's block when COM2 is the relay link, or the PLC's answer when COM1 is. The
// matching relay state must be set before the call; otherwise serial_send_done counts the send as
// a request frame and advances frame_index.
void relay_send_com2_bytes_on_com1() {
  hw_hook();
  com1_busy = 1;
  host_serial_send(com2_receive, std::min<int>(com2_link.rx_count, link_buffer_size));
}

void relay_send_com1_bytes_on_com2() {
  hw_hook();
  com2_busy = 1;
  hw_hook();  // COM2's output: the simulator has none
}
