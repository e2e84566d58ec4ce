// Serial framing: the frame limits, frames the driver described outside its tables, the
// hand-over of a frame, the receive handler's answers by length and by gap, the one-shot
// gap timers, slave requests and the relay's byte counts.
#include "simulator/firmware/com_serial.h"

#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/com_support.h"

namespace {

// Exercises the serial layer below the link passes by calling the send functions, the receive
// handler and the gap timer control directly. A typical test puts a read on the line with
// read_out, hands in chunks with deliver and looks at whether the answer counts as complete and
// the line as free. Where the length cannot decide, host_timer_tick moves the gap timer until the
// quiet line ends the answer. The link record, the timer ids and the busy flag are globals, so
// tests with several steps clear them in between.
class ComSerial : public ComLinkTest {
 protected:
  // A read of the poll step is out with `answer` bytes expected.
  static void read_out(uint16_t answer) {
    poll_one('D', 100, 8);
    driver_frames(com1_link, 8, answer);
    com1_next_poll_request();
  }
  // Only the number of bytes matters to the framing; their value is never checked.
  static std::vector<uint8_t> bytes(size_t n) { return std::vector<uint8_t>(n, 0x5A); }
};

// The limit belongs to the send function, not to the frame: 128 bytes for a read, 2048 for a write
// and 1000 for a slave answer. The shortened length is written back to the record.
TEST_F(ComSerial, FramesAreCutToTheirLimits) {
  driver_frames(com1_link, 300, 0);
  com1_link.frame_offset[0] = 9000;
  com1_link.frame_index = 0;
  com1_send_request();
  EXPECT_EQ(com1_link.frame_length[0], 128) << "a read frame, in the record too";

  driver_frames(com1_link, 4000, 0);
  // A send moves the index on, so it goes back to 0 to make the next call use the entry checked
  // here.
  com1_link.frame_index = 0;
  com1_send_write();
  EXPECT_EQ(com1_link.frame_length[0], 2048) << "a write frame";

  com1_link.frame_length[0] = 1500;
  com1_send_slave_answer();
  EXPECT_EQ(com1_link.frame_length[0], 1000) << "a slave answer";
}

// The length table has entries 0 to 99, so index 100 is the first one outside. In the last row the
// index is good, but 2000 bytes from offset 9000 run past the buffer. The whole request is ended
// in each case, since a pending flag left behind would wait for an answer to a frame that never
// went out.
TEST_F(ComSerial, FramesOutsideTheDriversTablesEndTheRequest) {
  struct row { const char* name; uint8_t index; uint16_t offset; uint16_t length; bool write; };
  const row rows[] = {
      {"read past the 100 frame lengths", 100, 0, 8, false},
      {"write past the 100 frame lengths", 150, 0, 8, true},
      {"write past the transmit buffer", 0, 9000, 2000, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    com1_link.frame_count = 200;
    com1_link.frame_index = r.index;
    com1_link.frame_offset[0] = r.offset;
    com1_link.frame_length[0] = r.length;
    com1_link.read_pending = 1;
    com1_busy = 1;
    if (r.write) {
      com1_send_write();
    } else {
      com1_send_request();
    }
    EXPECT_EQ(com1_link.frame_count, 0);
    EXPECT_EQ(com1_link.frame_index, 0);
    EXPECT_EQ(com1_link.read_pending, 0);
    EXPECT_EQ(com1_busy, 0);
  }
}

TEST_F(ComSerial, AFrameWithoutAnswerLeavesNoPendingFlag) {
  read_out(0);
  EXPECT_EQ(com1_link.frame_index, 1);
  EXPECT_EQ(com1_link.read_pending, 0);
  EXPECT_EQ(com1_link.write_pending, 0);
  EXPECT_EQ(com1_busy, 0);

  read_out(8);
  EXPECT_EQ(com1_link.read_pending, 1) << "a read-type frame waits as a read";
  EXPECT_EQ(com1_link.first_chunk, 1);
}

TEST_F(ComSerial, AnswersCompleteByLengthOrByTheQuietLine) {
  // `by_gap`: the family's answers end only when its gap timer runs out.
  struct row { const char* name; uint8_t family, subtype, kind; size_t expected, got; int check; bool by_gap; };
  const row rows[] = {
      {"expected length", 19, 0, 0, 8, 8, 1, false},
      {"Modbus: short answer", 19, 0, 0, 8, 7, 0, false},
      {"Modbus: long answer", 19, 0, 0, 8, 9, 0, false},
      {"FX: any length", 0, 0, 0, 8, 3, 1, false},
      {"FX sub-type 4 link init", 0, 4, 7, 8, 3, 0, true},
      {"FX sub-type 4 read", 0, 4, 0, 8, 3, 1, true},
      {"S7-300 link init", 4, 1, 7, 8, 3, 0, true},
      {"S7-200 link init", 4, 0, 7, 8, 3, 1, false},
      {"AB: any length", 10, 0, 0, 8, 30, 1, true},
      {"servo drive", 21, 0, 0, 8, 30, 1, false},
      {"temperature controller", 25, 0, 0, 8, 1, 1, false},
      {"Keyence: by length only", 14, 0, 0, 8, 5, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    com1_settings.protocol_type = r.family;
    com1_settings.protocol_subtype = r.subtype;
    read_out(uint16_t(r.expected));
    // The poll step always sends a plain read, so the row's kind is put in after the send; kind 7
    // selects the rules for a link init answer.
    com1_link.request_kind = r.kind;
    deliver(bytes(r.got));
    EXPECT_EQ(com1_link.rx_count, r.got);
    EXPECT_EQ(com1_answer_check(), r.check);
    // The check says whether the length is acceptable, not whether the answer is over. For AB, 30
    // bytes pass the check, yet the answer stays open until the line goes quiet.
    const int complete = r.by_gap ? 0 : r.check;
    EXPECT_EQ(com1_link.answer_complete, complete);
    EXPECT_EQ(com1_busy, complete == 1 ? 0 : 1);
    if (complete == 1) {
      EXPECT_EQ(com1_link.answer_length[0], r.got) << "the received length replaces the expected one";
    }
    // Rows that stay incomplete leave a running timer and a pending request, which would carry
    // over into the next row.
    gap_timer_control(gap_link_com1, gap_stop);
    link_request_end(&com1_link);
    com1_link.answer_complete = 0;
  }
}

TEST_F(ComSerial, FourByteChunksWaitAndTheAnswerStopsAt1024Bytes) {
  com1_settings.protocol_type = 21;
  read_out(900);
  deliver(bytes(4));
  EXPECT_EQ(com1_link.answer_complete, 0) << "4 bytes: more follow";
  EXPECT_NE(com1_gap_timer, -1) << "the gap timer watches the line";
  deliver(bytes(4));
  EXPECT_EQ(com1_link.rx_count, 8);
  EXPECT_EQ(com1_link.answer_complete, 0);
  // A chunk of exactly 4 bytes may have more behind it, so the two before left the answer open.
  // This one of 3 ends it at 11 bytes, although 900 were expected, because family 21 accepts any
  // length.
  deliver(bytes(3));
  EXPECT_EQ(com1_link.answer_complete, 1);
  EXPECT_EQ(com1_gap_timer, -1);

  com1_settings.protocol_type = 19;
  link_request_end(&com1_link);
  com1_link.answer_complete = 0;
  read_out(2000);
  // The count stops at 1024 of the 2000 bytes delivered, so the expected length is never reached
  // and the answer stays open.
  deliver(bytes(1000));
  deliver(bytes(1000));
  EXPECT_EQ(com1_link.rx_count, 1024);
  EXPECT_EQ(com1_link.answer_complete, 0);
}

TEST_F(ComSerial, GapTimersAreOneShotAndEndAnAnswerAfter256Ticks) {
  com1_settings.protocol_type = 10;  // answers end by a gap
  read_out(8);
  deliver(bytes(5));
  EXPECT_EQ(com1_link.answer_complete, 0) << "even the expected length waits for the gap";
  ASSERT_NE(com1_gap_timer, -1);
  // The timer fires once per start, so the handler starts it again on each tick and counts. The
  // answer ends when the count reaches 256, not at the first expiry.
  for (int tick = 1; tick <= 255; ++tick) {
    host_timer_tick();
    ASSERT_EQ(com1_link.answer_complete, 0) << "tick " << tick;
    ASSERT_NE(com1_gap_timer, -1) << "started again after tick " << tick;
  }
  host_timer_tick();
  EXPECT_EQ(com1_link.answer_complete, 1) << "the 256th tick ends the gap";
  EXPECT_EQ(com1_gap_timer, -1);
  EXPECT_EQ(com1_link.answer_length[0], 5);
}

TEST_F(ComSerial, GapTimerControl) {
  gap_timer_control(gap_link_com1, gap_start);
  const int32_t id = com1_gap_timer;
  EXPECT_GT(id, 0);
  gap_timer_control(gap_link_com2, gap_start);
  EXPECT_NE(com2_gap_timer, id);
  gap_timer_control(gap_link_com1, gap_stop);
  EXPECT_EQ(com1_gap_timer, -1);
  gap_timer_control(gap_link_com1, gap_stop);
  EXPECT_EQ(com1_gap_timer, -1) << "stopping a stopped timer";
  // Link number 1 is neither of the two gap links and 7 is neither start nor stop, so both calls
  // must leave COM1's timer stopped.
  gap_timer_control(1, gap_start);
  gap_timer_control(gap_link_com1, 7);
  EXPECT_EQ(com1_gap_timer, -1) << "other links and operations do nothing";
}

TEST_F(ComSerial, SlaveRequestsEndAtTheQuietLineOrAt4096Bytes) {
  com1_protocol_flag = 1;
  deliver(bytes(4));
  EXPECT_EQ(com1_slave_request, 0);
  EXPECT_NE(com1_gap_timer, -1);
  // A chunk of other than 4 bytes ends the request: 4 and 6 make 10, which moves to rx_count while
  // the collecting count returns to 0.
  deliver(bytes(6));
  EXPECT_EQ(com1_slave_request, 1);
  EXPECT_EQ(com1_link.rx_count, 10);
  EXPECT_EQ(com1_slave_rx_count, 0);

  com1_slave_request = 0;
  // Chunks of 4 never end a request by themselves, so only the full buffer, 1024 times 4 bytes,
  // can end this one.
  for (int chunk = 0; chunk < 1024; ++chunk) deliver(bytes(4));
  EXPECT_EQ(com1_slave_request, 1) << "a request that fills 4096 bytes is handed over";
  EXPECT_EQ(com1_link.rx_count, 4096);
  EXPECT_EQ(com1_slave_rx_count, 0) << "and the link goes on receiving";
}

TEST_F(ComSerial, TheRelayCollectsUpTo1280Bytes) {
  com1_settings.protocol_type = 24;
  com1_settings.protocol_subtype = 1;
  deliver(bytes(1000));
  EXPECT_EQ(com1_relay_state, relay_block_ready) << "a chunk of other than 12 bytes ends the block";
  // Only the state is reset, so the 1000 bytes still count. The next 400 would make 1400, and the
  // count stops at 1280.
  com1_relay_state = relay_idle;
  deliver(bytes(400));
  EXPECT_EQ(com1_link.rx_count, 1280);
  EXPECT_EQ(com1_relay_gap, 1);
  EXPECT_NE(com1_gap_timer, -1);
  for (int tick = 0; tick < 256; ++tick) host_timer_tick();
  EXPECT_EQ(com1_relay_gap, 0);
  EXPECT_EQ(com1_relay_state, relay_block_ready);

  com1_settings.protocol_subtype = 0;  // NULL PLC: whatever arrives is dropped
  com1_link.rx_count = 0;
  deliver(bytes(20));
  EXPECT_EQ(com1_link.rx_count, 0);
}

}  // namespace
