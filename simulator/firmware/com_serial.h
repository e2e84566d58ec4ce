// Serial framing of the two links: frame k of the link's request onto the line, the answer
// bytes into the receive buffer, the decision when an answer is complete (by its expected
// length, or by a gap measured with the link's one-shot gap timer), and the pass-through
// relay that forwards the bytes of a device on one link to the PLC on the other.
//
// Only COM1 reaches a port in the simulator: its frames go to host_serial_send, whose
// exchange calls serial_send_done and then com1_receive_chunk with the answer. Every COM2
// send ends at hw_hook; nothing is ever received on COM2.
//
// Limits (bytes): a read-type frame 128, starting at most at offset 5000; a write-type
// frame 2048; a slave answer 1000; an answer 1024 (rx_count saturates); a slave request
// 4096; a relayed block 1280. A chunk of exactly 4 bytes means more bytes follow; any
// other length means the line went quiet. A frame the driver described past the frame
// tables or past the transmit buffer ends its request (logged once).
//
// Runs in three contexts that share only the link record, the busy flag and the gap
// variables: the send operations and serial_send_done in the link task, the receive
// handler in the serial worker, the gap ticks on the host timer thread.
#pragma once
#include <cstdint>

enum {
  com_read_frame_max = 128,
  com_read_offset_max = 5000,
  com_write_frame_max = 2048,
  com_slave_answer_max = 1000,
  com_slave_request_max = 4096,
  com_relay_block_max = 1280,
  com_more_follows_chunk = 4,   // a chunk of this size never ends an answer
  com_relay_chunk = 12,         // the relay's chunk that waits for a gap
};

// gap_timer_control's links and operations.
enum { gap_link_com1 = 0, gap_link_com2 = 3 };
enum { gap_stop = 0, gap_start = 1 };

// Relay states of the relay link (family 24, sub-type 1).
enum : uint8_t {
  relay_idle = 0,
  relay_block_ready = 1,     // the device's block is complete on the relay link
  relay_block_sending = 2,   // the PLC link sends it
  relay_answer_awaited = 3,  // it is out; the PLC's answer is awaited on the PLC link
  relay_answer_ready = 5,    // the PLC's answer is complete
  relay_answer_sending = 6,  // the relay link sends it back to the device
};

// Id of the link's running gap timer, -1 when it is not running.
extern int32_t com1_gap_timer;
extern int32_t com2_gap_timer;
// Reloads the gap count when bytes arrive; nothing sets it, so a gap lasts 256 ticks.
extern uint8_t com1_gap_reload;
extern uint8_t com2_gap_reload;
// Slave mode: bytes of the master's request collected so far, and 1 once it is complete.
extern uint16_t com1_slave_rx_count;
extern uint16_t com2_slave_rx_count;
extern uint8_t com1_slave_request;
extern uint8_t com2_slave_request;
// The relay state of each link as relay link, the latch with which the other link's task
// takes up a relay request, and the flag that a relayed block on the link ends by a gap.
extern uint8_t com1_relay_state;
extern uint8_t com2_relay_state;
extern uint8_t com1_relay_latch;
extern uint8_t com2_relay_latch;
extern uint8_t com1_relay_gap;
extern uint8_t com2_relay_gap;

// Both links back to their start: no gap timer, relay idle, no slave request.
void com_serial_reset();

// Frame frame_index of a read-type request (kinds 0, 4, 6, 10..13).
void com1_send_request();
void com2_send_request();
// Frame frame_index of a write-type request (kinds 1, 3, 5, 7); a frame of length 0 ends
// the request without the serial layer and waits 5 ticks.
void com1_send_write();
void com2_send_write();
// The slave-mode answer in frame 0.
void com1_send_slave_answer();
void com2_send_slave_answer();
// The COM1 frame has been handed out: the request now waits for its answer (or ends, when
// its frame expects none). Always runs before that frame's answer is delivered.
void serial_send_done();

// n bytes (1..1024) have arrived on COM1; they are fetched with host_serial_read.
void com1_receive_chunk(int n);
// 1 when the answer collected so far counts as complete.
int com1_answer_check();
int com2_answer_check();

// Link 0 (COM1) or 3 (COM2); operation 0 stops its gap timer, 1 starts it.
void gap_timer_control(int link, int operation);
// The gap timers' callbacks (every 1 ms while started).
void com1_gap_tick();
void com2_gap_tick();

// The relay's byte movers.
void relay_com1_receive(int n);
void relay_com1_receive_for_com2(int n);
void relay_send_com2_bytes_on_com1();
void relay_send_com1_bytes_on_com2();

// 1 when the link is the pass-through relay (family 24, sub-type 1).
int com1_is_relay();
int com2_is_relay();
