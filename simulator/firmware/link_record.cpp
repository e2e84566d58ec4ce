// Storage of the link records, buffers and write queues (see link_record.h).
#include "simulator/firmware/link_record.h"

// Holds the memory the two serial links work in: a record, buffers and a write queue for each
// link, and one recipe buffer for both. The two helpers reset the request part of a record.
LinkRecord com1_link;
LinkRecord com2_link;
uint8_t com1_transmit[link_buffer_size];
uint8_t com2_transmit[link_buffer_size];
uint8_t com1_receive[link_buffer_size];
uint8_t com2_receive[link_buffer_size];
uint8_t recipe_transfer_buffer[recipe_transfer_buffer_size];
uint8_t com1_busy;
uint8_t com2_busy;
uint8_t com1_gap_count;
uint8_t com2_gap_count;
WriteRequest com1_write_queue[write_queue_max];
int32_t com1_write_count;
WriteRequest com2_write_queue[write_queue_max];
int32_t com2_write_count;

void link_record_clear_request_state(LinkRecord* link) {
  link->reserved_10 = 0;
  link->poll_index = 0;
  link->write_pending = 0;
  link->read_pending = 0;
  link->frame_index = 0;
  link->frame_count = 0;
  link->first_chunk = 0;
  link->rx_count = 0;
  link->wait_ticks = 0;
  link->retries = 0;
  link->answer_complete = 0;
}

// Unlike the start-up clear, this leaves poll_index and reserved_10 alone, so ending one request
// does not move poll_index. The address, count and answer_status also keep their values.
void link_request_end(LinkRecord* link) {
  link->write_pending = 0;
  link->read_pending = 0;
  link->first_chunk = 0;
  link->wait_ticks = 0;
  link->frame_index = 0;
  link->retries = 0;
  link->frame_count = 0;
  link->rx_count = 0;
  link->answer_complete = 0;
}
