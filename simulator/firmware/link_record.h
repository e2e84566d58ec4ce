// The record each serial link (COM1, COM2) shares with its PLC driver, the link's buffers
// and its write queue.
//
// The firmware knows no PLC protocol: it fills the request head of the link's LinkRecord
// and calls the driver with four pointers (transmit buffer, LinkRecord, receive buffer,
// recipe transfer buffer). The driver writes the frames into the transmit buffer and
// describes them in the frame tables; after an answer it checks the receive buffer and
// leaves the data image at its start with answer_status 1. The driver is built on its own,
// so the record's byte layout is fixed: little-endian numbers at the offsets pinned below,
// 1212 bytes.
//
// Data image of a good read: bit registers one bit each from bit 0 of byte 0 (register
// address + n in byte n / 8, bit n % 8); word registers two bytes each (address + n at
// byte 2n) in the byte order of the PLC family.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  link_buffer_size = 10240,             // transmit and receive buffer of each link
  recipe_transfer_buffer_size = 204800,
  link_max_frames = 100,                // frame_length and frame_offset entries
  link_max_recipe_frames = 20,          // frame_address and frame_words entries
  link_max_answers = 300,               // answer_length entries
  link_answer_max = 1024,               // rx_count saturates here
  link_write_bytes = 64,
};

// Request kinds (request_kind).
enum : uint8_t {
  request_read = 0,
  request_write = 1,
  request_answer_check = 2,
  request_clock_write = 3,
  request_clock_read = 4,
  request_recipe_write = 5,
  request_recipe_read = 6,
  request_link_init = 7,
  request_bit_alarms = 10,
  request_trend_group = 11,
  request_analog_alarms = 12,
  request_control_input = 13,
};

// answer_status values the firmware looks at.
enum : uint8_t { answer_good = 1, answer_refused = 0xC7 };

#pragma pack(push, 1)
struct LinkRecord {
  uint8_t register_letter;                          // F
  uint8_t station;                                  // F
  uint8_t reserved_2[2];
  uint32_t address;                                 // F: first register
  uint16_t count;                                   // F: words, or groups of 8 bits
  uint8_t reserved_10;                              // F: cleared at start-up
  uint8_t write_pending;                            // F
  uint8_t read_pending;                             // F
  uint8_t request_kind;                             // F
  uint16_t frame_length[link_max_frames];           // D
  uint16_t frame_offset[link_max_frames];           // D: in the transmit buffer
  uint8_t reserved_414[2];
  uint32_t frame_address[link_max_recipe_frames];   // D: recipe reads
  uint8_t frame_words[link_max_recipe_frames];      // D: recipe reads
  uint16_t frame_count;                             // D; F clears
  uint16_t answer_length[link_max_answers];         // D, F: expected, then received length
  uint8_t link_failed;                              // F
  uint8_t part_index;                               // F: station mode
  uint16_t poll_index;                              // F
  uint8_t slot_index;                               // F: station mode
  uint8_t reserved_1123;
  uint16_t rx_count;                                // F: at most 1024
  uint8_t first_chunk;                              // F
  uint8_t frame_index;                              // F: frame to send next
  uint8_t answer_complete;                          // F
  uint8_t reserved_1129;
  uint16_t wait_ticks;                              // F
  uint8_t retries;                                  // F
  uint8_t reserved_1133[3];
  double write_value;                               // F
  uint8_t answer_status;                            // D; F clears
  uint8_t write_bytes[link_write_bytes];            // F
  uint8_t init_request;                             // F
  uint16_t start_marker;                            // F
};
#pragma pack(pop)

// The layout the drivers are built against.
static_assert(offsetof(LinkRecord, register_letter) == 0);
static_assert(offsetof(LinkRecord, station) == 1);
static_assert(offsetof(LinkRecord, address) == 4);
static_assert(offsetof(LinkRecord, count) == 8);
static_assert(offsetof(LinkRecord, reserved_10) == 10);
static_assert(offsetof(LinkRecord, write_pending) == 11);
static_assert(offsetof(LinkRecord, read_pending) == 12);
static_assert(offsetof(LinkRecord, request_kind) == 13);
static_assert(offsetof(LinkRecord, frame_length) == 14);
static_assert(offsetof(LinkRecord, frame_offset) == 214);
static_assert(offsetof(LinkRecord, frame_address) == 416);
static_assert(offsetof(LinkRecord, frame_words) == 496);
static_assert(offsetof(LinkRecord, frame_count) == 516);
static_assert(offsetof(LinkRecord, answer_length) == 518);
static_assert(offsetof(LinkRecord, link_failed) == 1118);
static_assert(offsetof(LinkRecord, part_index) == 1119);
static_assert(offsetof(LinkRecord, poll_index) == 1120);
static_assert(offsetof(LinkRecord, slot_index) == 1122);
static_assert(offsetof(LinkRecord, rx_count) == 1124);
static_assert(offsetof(LinkRecord, first_chunk) == 1126);
static_assert(offsetof(LinkRecord, frame_index) == 1127);
static_assert(offsetof(LinkRecord, answer_complete) == 1128);
static_assert(offsetof(LinkRecord, wait_ticks) == 1130);
static_assert(offsetof(LinkRecord, retries) == 1132);
static_assert(offsetof(LinkRecord, write_value) == 1136);
static_assert(offsetof(LinkRecord, answer_status) == 1144);
static_assert(offsetof(LinkRecord, write_bytes) == 1145);
static_assert(offsetof(LinkRecord, init_request) == 1209);
static_assert(offsetof(LinkRecord, start_marker) == 1210);
static_assert(sizeof(LinkRecord) == 1212);

extern LinkRecord com1_link;
extern LinkRecord com2_link;
extern uint8_t com1_transmit[link_buffer_size];
extern uint8_t com2_transmit[link_buffer_size];
extern uint8_t com1_receive[link_buffer_size];
extern uint8_t com2_receive[link_buffer_size];
// Shared by both links: a recipe write request (count, link, letter, station, address,
// then the words) for the driver.
extern uint8_t recipe_transfer_buffer[recipe_transfer_buffer_size];

// What is on the wire: 0 nothing, 1 a read-type frame, 2 a write-type frame or a slave
// answer.
extern uint8_t com1_busy;
extern uint8_t com2_busy;
// Ticks of the receive-gap timer left before a gap ends a pass-through block.
extern uint8_t com1_gap_count;
extern uint8_t com2_gap_count;

// A pending write of a part action, a screen button or a control write-back.
enum { write_queue_max = 20 };
struct WriteRequest {
  uint8_t letter;
  uint8_t station;
  uint32_t address;
  uint16_t count;                     // bits or words
  double value;                       // single bits and words
  uint8_t bytes[link_write_bytes];    // text, words low byte first, or the PLC's order
};
// Oldest first; writers append at the count while it is below write_queue_max.
extern WriteRequest com1_write_queue[write_queue_max];
extern int32_t com1_write_count;
extern WriteRequest com2_write_queue[write_queue_max];
extern int32_t com2_write_count;

// Clears what the system words' start-up clears: the head's reserved byte, poll_index, the
// pending flags, frame_index, frame_count, first_chunk, rx_count, wait_ticks, retries and
// answer_complete.
void link_record_clear_request_state(LinkRecord* link);
// Ends the link's request: no frame pending or left, no answer, no retries counted.
void link_request_end(LinkRecord* link);
