// The COM link tasks pass by pass: the order of the request sources, writes before polls,
// time-outs, the failure and its communication-error box, the return after the pause, the
// answer that clears the error, COM2 without a line, and the slot read requests.
#include "simulator/firmware/com_link.h"

#include <string>

#include "common/crc16.h"
#include "simulator/firmware/host_services.h"

#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/poll_builder.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/com_support.h"
#include "simulator/firmware/ui_task.h"

namespace {

// Steps the COM1 and COM2 link tasks one pass at a time and checks the state each pass leaves in
// the global link records, queues and flags. A test adds blocks to the poll list with poll_one and
// uses driver_frames to set the frames a request gets and the answer bytes it expects. It then
// either runs passes until the wait ends in a time-out or hands in received bytes with deliver and
// runs the next pass to take them up. Since both links and the request sources share these
// globals, tests that loop over rows put back what an earlier row changed. The Modbus tests at the
// end use the real driver module for the frames and the answer checks.
class ComLinkTask : public ComLinkTest {
 protected:
  // Runs passes with the frame out until the time-out clears it; returns the passes.
  static int passes_until_timeout() {
    // Reads and writes wait under separate flags, so both are watched. The bound lies above the
    // 801 passes of a time-out: a link that never gives up ends the loop with 1001 instead of
    // hanging the test.
    int n = 0;
    while (com1_link.read_pending == 1 || com1_link.write_pending == 1) {
      com1_link_pass();
      if (++n > 1000) break;
    }
    return n;
  }
  // Time-outs in a row until the link fails (at most 20).
  static int timeouts_until_failure() {
    // Each round needs a new frame on the line before its time-out can be counted. The result is
    // -1 when no frame goes out, and also when 20 time-outs pass without a failure.
    for (int k = 1; k <= 20; ++k) {
      if (passes_until_frame_out() < 0) return -1;
      passes_until_timeout();
      if (com1_link.link_failed == 1) return k;
    }
    return -1;
  }
};

// The limit is exclusive: after 800 waiting passes wait_ticks is 800 and the read is still
// pending, and the next pass ends it. The first pass, which sends the frame, still returns the
// idle cycle of 10 ticks; the shorter step starts with the pass after it.
TEST_F(ComLinkTask, AFrameOutWaitsOneTickAndTimesOutAtTick801) {
  poll_one('D', 100, 8);
  driver_frames(com1_link, 8, 21);
  EXPECT_EQ(com1_link_pass(), 10u) << "idle: the link's cycle";
  ASSERT_EQ(com1_link.read_pending, 1) << "the poll step sent the block";
  EXPECT_EQ(com1_busy, 1);
  EXPECT_EQ(com1_link.register_letter, 'D');
  EXPECT_EQ(com1_link.station, 7);
  EXPECT_EQ(com1_link.poll_index, 1);
  for (int tick = 1; tick <= 800; ++tick) {
    ASSERT_EQ(com1_link_pass(), 1u) << "a frame out: one tick";
  }
  EXPECT_EQ(com1_link.wait_ticks, 800);
  EXPECT_EQ(com1_link.read_pending, 1) << "not yet at 800";
  // The time-out must do more than drop the pending flag. It counts a retry, asks for the link
  // init again and releases com1_busy.
  com1_link_pass();
  EXPECT_EQ(com1_link.read_pending, 0) << "timed out at 801";
  EXPECT_EQ(com1_link.retries, 1);
  EXPECT_EQ(com1_link.init_request, 1);
  EXPECT_EQ(com1_busy, 0);
}

// Retry limits below 4 act as 4, and larger ones count as they stand: limits 0 and 3 both fail at
// the fourth time-out, limit 6 at the sixth.
TEST_F(ComLinkTask, FailureComesWithTheKthTimeoutInARow) {
  struct row { const char* name; uint8_t limit; int failing_timeout; };
  const row rows[] = {{"limit 0", 0, 4}, {"limit 3", 3, 4}, {"limit 4", 4, 4}, {"limit 6", 6, 6}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fixture::reset_project_tables();
    poll_lists_reset();
    plc_links(7, r.limit);
    // The row before left the box up and its request set. A box that is still up would keep this
    // row's failure from raising a new one, so both are cleared by hand.
    comm_error_active = 0;
    sys_requests[sys_request_comm_error] = 0;
    poll_one('D', 100, 8);
    driver_frames(com1_link, 8, 21);
    EXPECT_EQ(timeouts_until_failure(), r.failing_timeout);
    EXPECT_EQ(local_memory.words[4091], 7) << "the failed request's station";
    EXPECT_EQ(sys_requests[sys_request_comm_error], 1);
    EXPECT_EQ(comm_error_active, 1);
    EXPECT_EQ(link_ok_any, 0);
    EXPECT_EQ(com1_comm_error, 1);
    // The count is back at zero once the link has failed, so time-outs from before the pause do
    // not shorten the next run towards a failure.
    EXPECT_EQ(com1_timeout_count, 0);
  }
}

// The link itself fails as usual, at the fourth time-out, and the station is still written to word
// 4091. Only the report is held back: no box is requested, and link_ok_any and com1_comm_error
// keep their values.
TEST_F(ComLinkTask, AFailureUnderAKeypadRaisesNoBox) {
  struct row { const char* name; uint8_t popup; uint8_t box_up; };
  const row rows[] = {{"keypad open", 2, 0}, {"box already up", 0, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fixture::reset_project_tables();
    poll_lists_reset();
    plc_links(9, 0);
    popup_kind = r.popup;
    comm_error_active = r.box_up;
    sys_requests[sys_request_comm_error] = 0;
    // Set to 1 beforehand because an ordinary failure clears it; only then does finding 1 at the
    // end show that this path left it alone.
    link_ok_any = 1;
    poll_one('D', 100, 8);
    driver_frames(com1_link, 8, 21);
    EXPECT_EQ(timeouts_until_failure(), 4);
    EXPECT_EQ(local_memory.words[4091], 9);
    EXPECT_EQ(sys_requests[sys_request_comm_error], 0);
    EXPECT_EQ(link_ok_any, 1);
    EXPECT_EQ(com1_comm_error, 0);
  }
  popup_kind = 0;
}

// A paused link still runs at 10 ticks a pass, and the pause must be exceeded, not just reached:
// 120 passes give 1200 ticks and the link is still down, and pass 121 makes 1210 and brings it
// back.
TEST_F(ComLinkTask, TheLinkReturnsAbove1200TicksWithItsQueuesEmptied) {
  poll_one('D', 100, 8);
  driver_frames(com1_link, 8, 21);
  ASSERT_EQ(timeouts_until_failure(), 4);
  // Queued after the failure, so the return has something to throw away. A write or a history
  // sample asked for during the pause must not reach the PLC late.
  com1_write_queue[0] = WriteRequest{'D', 7, 100, 1, 5.0, {}};
  com1_write_count = 1;
  history_collector.sample_pending = 1;
  for (int pass = 1; pass <= 120; ++pass) {
    com1_link_pass();
    ASSERT_EQ(com1_link.link_failed, 1) << "still paused after " << pass * 10 << " ticks";
  }
  EXPECT_EQ(com1_link.wait_ticks, 1200);
  com1_link_pass();
  EXPECT_EQ(com1_link.link_failed, 0) << "back at 1210";
  EXPECT_EQ(com1_write_count, 0) << "the queued write is gone";
  EXPECT_EQ(history_collector.sample_pending, 0);
  EXPECT_EQ(com1_link.frame_count, 0);
  EXPECT_EQ(com1_gap_timer, -1);

  // The PLC answers again: the error flag goes, the link counts as alive.
  driver_frames(com1_link, 8, 5);
  ASSERT_GT(passes_until_frame_out(), 0);
  com1_link.answer_status = answer_good;  // what the driver's check would leave
  // These five bytes match the answer length given to driver_frames above, so the receive handler
  // marks the answer complete. The pass that follows takes it up, clears the error and ends the
  // read.
  deliver({1, 3, 2, 0x12, 0x34});
  EXPECT_EQ(com1_link.answer_complete, 1);
  com1_link_pass();
  EXPECT_EQ(com1_comm_error, 0);
  EXPECT_EQ(link_ok_any, 1);
  EXPECT_EQ(link_activity, 1);
  EXPECT_EQ(link_activity_countdown, 20);
  EXPECT_EQ(com1_link.read_pending, 0);
  // The verdict is used up with its answer, so the next answer is not judged by this one.
  EXPECT_EQ(com1_link.answer_status, 0);
}

// A write moves the poll position to the block that holds the written register, so the display
// soon shows the new value. D104 lies in the block from D100, record 1, where the position already
// stands. M1 lies in record 2, so the second write moves the position from 1 to 2 and the next
// poll reads M, passing over D100.
TEST_F(ComLinkTask, AWriteGoesOutBeforeTheNextPollAndThePollReadsItsBlock) {
  poll_one('D', 0, 8);
  poll_one('D', 100, 8);
  poll_one('M', 0, 2);
  driver_frames(com1_link, 8, 0);  // answerless frames: each request ends at its send
  com1_link_pass();
  EXPECT_EQ(com1_link.poll_index, 1) << "the first block was read";
  // Both requests carry 3 in their second field, yet the frame is addressed to station 7, the
  // link's default. The two addresses are chosen to fall into different poll blocks.
  com1_write_queue[0] = WriteRequest{'D', 3, 104, 1, 42.0, {}};
  com1_write_queue[1] = WriteRequest{'M', 3, 1, 1, 1.0, {}};
  com1_write_count = 2;
  com1_link_pass();
  EXPECT_EQ(com1_link.request_kind, request_write);
  EXPECT_EQ(com1_link.address, 104u);
  EXPECT_EQ(com1_link.write_value, 42.0);
  EXPECT_EQ(com1_link.station, 7) << "the default station outside station mode";
  EXPECT_EQ(com1_write_count, 1);
  EXPECT_EQ(com1_write_queue[0].address, 1u) << "the queue moved up";
  EXPECT_EQ(com1_link.poll_index, 1) << "the block of D104 is read next";
  com1_link_pass();
  EXPECT_EQ(com1_link.address, 1u);
  EXPECT_EQ(com1_link.poll_index, 2);
  com1_link_pass();
  EXPECT_EQ(com1_link.request_kind, request_read);
  EXPECT_EQ(com1_link.register_letter, 'M');
}

// Every source is armed before the first pass, so the order seen is the priority alone: link init,
// queued write, clock write, clock read, history sample, and the poll last. Each pass serves one
// source, because frames without an answer leave nothing to wait for.
TEST_F(ComLinkTask, SourcesAreServedInTheirOrder) {
  com1_settings.protocol_type = 2;  // a family with a link init
  com1_link.init_request = 1;
  com1_write_queue[0] = WriteRequest{'D', 3, 500, 1, 1.0, {}};
  com1_write_count = 1;
  clock_write_request = ClockRequest{'D', 2, 600, 7, 1, {24, 0, 5, 0}, 1, 1};
  clock_read_request = ClockRequest{'D', 2, 700, 7, 1, {}, 1, 1};
  history_collector.sample_pending = 1;
  history_collector.data_address = RegisterAddress{1, 4, 'D', 900};
  history_collector.words_per_record = 3;
  poll_one('D', 100, 8);
  driver_frames(com1_link, 8, 0);
  std::string order;
  for (int pass = 0; pass < 6; ++pass) {
    com1_link_pass();
    // The history sample and the poll both go out as kind 0, so the address has to tell them
    // apart: 900 is the sample, 100 the poll block. Gathering the passes in one string makes a
    // mismatch show the whole order.
    order += std::to_string(com1_link.request_kind) + ":" + std::to_string(com1_link.address) + " ";
  }
  EXPECT_EQ(order, "7:0 1:500 3:600 4:700 0:900 0:100 ");
  EXPECT_EQ(com1_link.write_bytes[0], 24) << "the clock words went with the clock write";
  EXPECT_EQ(clock_write_request.requested, 0);
  EXPECT_EQ(clock_read_request.pending, 0);
  // The value 1 asks for a sample and 2 means that its read has been sent; it does not fall back
  // to 0 at the send.
  EXPECT_EQ(history_collector.sample_pending, 2);
}

// A waiting recipe write holds the link for four passes on which nothing is sent, not even a poll,
// and goes out on the fifth. The delay counter is then back at zero, so the next recipe write
// waits its full four passes again.
TEST_F(ComLinkTask, ARecipeWriteGoesOnTheFifthIdlePass) {
  recipe_settings.transfer_state = 1;
  recipe_settings.transfer_link = 1;
  poll_one('D', 100, 8);
  driver_frames(com1_link, 8, 0);
  for (int pass = 1; pass <= 4; ++pass) {
    com1_link_pass();
    EXPECT_EQ(recipe_settings.transfer_state, 1) << "pass " << pass;
    EXPECT_EQ(com1_link.request_kind, 0);
    EXPECT_EQ(com1_link.address, 0u) << "no poll on pass " << pass;
  }
  com1_link_pass();
  EXPECT_EQ(recipe_settings.transfer_state, 0);
  EXPECT_EQ(com1_link.request_kind, request_recipe_write);
  EXPECT_EQ(recipe_write_delay, 0u);

  // A read asks for the group's words: twice the items for two-word types.
  recipe_settings.carried[1] = 1;  // read where the group is written
  // State 2 asks for a read where state 1 asked for a write. The read has no delay: the very next
  // pass sends it. With data type 1 each item takes two words, so 50 items ask for 100.
  recipe_settings.transfer_state = 2;
  recipe_settings.transfer_letter = 'D';
  recipe_settings.transfer_register = 2000;
  recipe_settings.items = 50;
  recipe_settings.data_type = 1;
  com1_link_pass();
  EXPECT_EQ(com1_link.request_kind, request_recipe_read);
  EXPECT_EQ(com1_link.count, 100);
  EXPECT_EQ(com1_link.address, 2000u);
}

// A read has its own link, letter and register beside those of the write. The two halves swap the
// link numbers, so a pass that looked at transfer_link by mistake would fail in both: it would
// take the read meant for COM2 and leave the one meant for COM1.
TEST_F(ComLinkTask, ARecipeReadGoesToTheLinkItIsReadFrom) {
  driver_frames(com1_link, 8, 0);
  recipe_settings.items = 4;
  recipe_settings.transfer_link = 1;  // written on COM1
  recipe_settings.transfer_register = 2000;
  recipe_settings.byte_34 = 2;        // read on COM2: COM1 leaves it
  recipe_settings.bytes_38[1] = 'D';
  recipe_settings.second_register = 3000;
  recipe_settings.transfer_state = 2;
  com1_link_pass();
  EXPECT_NE(com1_link.request_kind, request_recipe_read);
  // The state must stay at 2 here. If COM1 cleared a request that it does not serve, COM2 would
  // never see it.
  EXPECT_EQ(recipe_settings.transfer_state, 2) << "waiting for COM2";

  recipe_settings.byte_34 = 1;  // read on COM1 from D3000
  recipe_settings.transfer_link = 2;
  com1_link_pass();
  EXPECT_EQ(com1_link.request_kind, request_recipe_read);
  EXPECT_EQ(com1_link.address, 3000u);
  EXPECT_EQ(com1_link.count, 4);
  EXPECT_EQ(recipe_settings.transfer_state, 0);
}

TEST_F(ComLinkTask, AWriteWithoutFrameEndsWithoutTheSerialLayer) {
  com1_write_queue[0] = WriteRequest{'D', 3, 500, 1, 1.0, {}};
  com1_write_count = 1;
  // The frame has no bytes but still announces an answer of 8. A link that looked only at the
  // answer length would now wait for a reply to something it never sent.
  driver_frames(com1_link, 0, 8);
  // Exchanges may finish after the pass that started them. Waiting before the counter is read, and
  // again before it is compared, keeps a late one from being missed or counted wrongly.
  host_serial_wait_idle();
  const uint32_t exchanges = host_serial_exchanges_done();
  com1_link_pass();
  host_serial_wait_idle();
  EXPECT_EQ(host_serial_exchanges_done(), exchanges);
  EXPECT_EQ(com1_link.write_pending, 0);
  EXPECT_EQ(com1_link.frame_count, 0);
  EXPECT_EQ(com1_busy, 0);
}

TEST_F(ComLinkTask, ARequestOfThreeFramesSendsThemInOrder) {
  poll_one('D', 100, 8);
  driver_frames(com1_link, 8, 5, 3);
  std::string sent;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_GT(passes_until_frame_out(), 0) << "frame " << frame;
    // After a send frame_index already points at the next frame, so the one on the line is
    // frame_index - 1. Each frame goes out only after the answer to the one before it, which is
    // why deliver stands inside the loop.
    sent += std::to_string(com1_link.frame_index - 1);
    deliver({1, 2, 3, 4, 5});
  }
  // This pass takes in the third answer and ends the request; the pass after it starts the next
  // poll.
  com1_link_pass();
  EXPECT_EQ(sent, "012");
  com1_link_pass();
  EXPECT_EQ(com1_link.read_pending, 1) << "then the next poll, from its frame 0";
  EXPECT_EQ(com1_link.frame_index, 1);
}

TEST_F(ComLinkTask, Com2SendsReachOnlyTheHardwareHookAndNeverTimeOut) {
  poll_one('D', 100, 8, 2);
  driver_frames(com2_link, 8, 21);
  host_serial_wait_idle();
  const uint32_t exchanges = host_serial_exchanges_done();
  com2_link_pass();
  EXPECT_EQ(com2_busy, 1) << "the first send leaves it busy";
  // The busy flag from the first send is not released, so later passes find no room to send and
  // return the idle cycle. No pending flag is set either, so nothing times out, although 300
  // passes of 10 ticks go far beyond the 800 ticks COM1 would wait.
  for (int pass = 0; pass < 300; ++pass) EXPECT_EQ(com2_link_pass(), 10u);
  EXPECT_EQ(com2_link.read_pending, 0);
  EXPECT_EQ(com2_link.retries, 0);
  EXPECT_EQ(com2_link.link_failed, 0);
  EXPECT_EQ(com2_link.poll_index, 1) << "nothing further is asked";
  host_serial_wait_idle();
  EXPECT_EQ(host_serial_exchanges_done(), exchanges) << "nothing went to the serial line";
}

// In family 24 the sub-type decides: 0 ends both tasks, 1 keeps both. Panel types 7 and 8 end only
// COM2. Both links get the same family in each row, so a difference between them can come only
// from the panel type.
TEST_F(ComLinkTask, LinksWithoutAPlcEndTheirTasks) {
  struct row { const char* name; uint8_t family, subtype, panel; int com1, com2; };
  const row rows[] = {
      {"Modbus RTU master", 19, 0, 3, 1, 1},
      {"NULL PLC", 24, 0, 3, 0, 0},
      {"relay", 24, 1, 3, 1, 1},
      {"panel type 7", 19, 0, 7, 1, 0},
      {"panel type 8", 19, 0, 8, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    com1_settings.protocol_type = com2_settings.protocol_type = r.family;
    com1_settings.protocol_subtype = com2_settings.protocol_subtype = r.subtype;
    system_params.panel_type = r.panel;
    EXPECT_EQ(com1_link_runs(), r.com1);
    EXPECT_EQ(com2_link_runs(), r.com2);
  }
}

TEST_F(ComLinkTask, ASlaveLinkNeverPollsAndNeverTimesOut) {
  com1_protocol_flag = 1;
  poll_one('D', 100, 8);
  driver_frames(com1_link, 8, 21);
  // More passes than the 801 a time-out takes, so a frame sent by mistake would show up as a
  // retry.
  for (int pass = 0; pass < 1000; ++pass) com1_link_pass();
  EXPECT_EQ(com1_link.poll_index, 0);
  EXPECT_EQ(com1_link.retries, 0);
  EXPECT_EQ(com1_link.link_failed, 0);
}

// The request is in the units of the slot's register. A bit is read with its byte, so M13 is
// rounded down to 8 with a count of 1, while on 14/2 the address stays 13. Text packs two
// characters into a word and rounds up, so 41 characters need 21 words. A kind that the table does
// not know reads one unit.
TEST_F(ComLinkTask, SlotReadRequestsAskForTheSlotsUnits) {
  struct row { const char* name; uint8_t kind, type, letter; uint32_t address; uint8_t chars; uint8_t family, subtype;
               uint32_t want_address; uint16_t want_count; };
  const row rows[] = {
      {"bit button on M13", 1, 0, 'M', 13, 0, 19, 0, 8, 1},
      {"bit button on M13 on 14/2", 1, 0, 'M', 13, 0, 14, 2, 13, 1},
      {"32-bit dynamic rectangle", 24, 1, 'D', 40, 0, 19, 0, 40, 8},
      {"16-bit dynamic circle", 23, 0, 'D', 40, 0, 19, 0, 40, 4},
      {"32-bit graphic move", 27, 1, 'D', 40, 0, 19, 0, 40, 6},
      {"41-character ASCII display", 17, 0, 'D', 100, 41, 19, 0, 100, 21},
      {"float numeric display", 16, 6, 'D', 7, 0, 19, 0, 7, 2},
      {"word lamp of 32 bits", 14, 2, 'D', 7, 0, 19, 0, 7, 2},
      {"kind outside the table", 20, 0, 'D', 7, 0, 19, 0, 7, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    com1_settings.protocol_type = r.family;
    com1_settings.protocol_subtype = r.subtype;
    // Every row reuses this entry, so each one sets all the fields the request depends on,
    // including a character count of 0 where the kind has no text.
    PartEntry& p = part_table[5];
    p.kind = r.kind;
    p.cfg_byte[0] = r.type;
    p.cfg_byte[15] = r.chars;
    p.slot_letter[2] = r.letter;
    p.slot_station[2] = 4;
    p.slot_address[2] = r.address;
    com1_link.count = 0;
    com1_slot_read_request(5, 2);
    EXPECT_EQ(com1_link.address, r.want_address);
    EXPECT_EQ(com1_link.count, r.want_count);
    EXPECT_EQ(com1_link.station, 4);
    EXPECT_EQ(com1_link.part_index, 5);
    EXPECT_EQ(com1_link.slot_index, 2);
    EXPECT_EQ(com1_link.request_kind, request_read);
  }
}

// Both links share one poll list and each skips the other's records. COM1 owns the blocks at 10
// and 30, so its third step wraps round to 10 without touching 0 or 20.
TEST_F(ComLinkTask, ThePollStepTakesTheLinksRecordsInTurn) {
  poll_one('D', 0, 8, 2);
  poll_one('D', 10, 8, 1);
  poll_one('D', 20, 8, 2);
  poll_one('D', 30, 8, 1);
  driver_frames(com1_link, 8, 0);
  std::string taken;
  for (int pass = 0; pass < 3; ++pass) {
    com1_next_poll_request();
    taken += std::to_string(com1_link.address) + " ";
  }
  EXPECT_EQ(taken, "10 30 10 ");
  poll_lists_reset();
  com1_link.link_failed = 1;
  com1_next_poll_request();
  EXPECT_EQ(com1_link.link_failed, 0) << "an empty list clears the failure";
}

// A refusal on the S7-300 keeps the read pending and moves the counters on to 4 retries and 3
// time-outs, so a single further time-out makes the fourth and fails the link. The other families
// take the same status as an ordinary end of the request.
TEST_F(ComLinkTask, ARefusalOfAnS7300FailsTheLinkAtTheNextTimeout) {
  struct row { const char* name; uint8_t family, subtype; bool refused; };
  const row rows[] = {{"S7-300", 4, 1, true}, {"S7-200", 4, 0, false}, {"Modbus", 19, 2, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fixture::reset_project_tables();
    com1_settings.protocol_type = r.family;
    com1_settings.protocol_subtype = r.subtype;
    // Puts the link by hand into the state of a request whose answer has just come in, so no frame
    // has to be sent first.
    com1_link.read_pending = 1;
    com1_link.frame_index = 1;
    com1_link.answer_complete = 1;
    com1_link.answer_status = answer_refused;  // what the driver's check left
    com1_link_pass();
    EXPECT_EQ(com1_link.read_pending, r.refused ? 1 : 0);
    EXPECT_EQ(com1_link.retries, r.refused ? 4 : 0);
    EXPECT_EQ(com1_timeout_count, r.refused ? 3 : 0);
    EXPECT_EQ(link_activity_countdown, r.refused ? 0 : 20);
    EXPECT_EQ(com1_link.answer_status, 0);
    if (r.refused) {
      // The wait runs its full length after the refusal; the pass that handled the refusal is not
      // part of it.
      EXPECT_EQ(passes_until_timeout(), 801);
      EXPECT_EQ(com1_link.link_failed, 1) << "the next time-out, with a retry limit of 0";
    }
  }
}

TEST_F(ComLinkTask, TheRelayCarriesADevicesBlockToThePlcAndBack) {
  // COM2 is the relay link: a device's block waits in COM2's receive buffer.
  com2_settings.protocol_type = 24;
  com2_settings.protocol_subtype = 1;
  // Stands in for the receive handler, which would leave the byte count and the block-ready state
  // behind. From here the block goes out on COM1, the PLC's answer lands in COM1's receive buffer,
  // and COM2 sends it on.
  com2_link.rx_count = 12;
  com2_relay_state = relay_block_ready;
  com1_link_pass();
  EXPECT_EQ(com2_relay_latch, 1) << "kept until a pass picks a source";
  EXPECT_EQ(com2_relay_state, relay_answer_awaited) << "sent on COM1 and marked out";
  EXPECT_EQ(com1_link.write_pending, 1) << "COM1 waits for the PLC's answer as for a write";
  // The receive handler moves the relay state on by itself: no pass runs between this delivery and
  // the check that the answer is ready.
  deliver({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(com2_relay_state, relay_answer_ready);
  EXPECT_EQ(com1_link.rx_count, 7);
  com2_link_pass();
  EXPECT_EQ(com2_relay_state, relay_answer_sending) << "COM2 sends the answer back to the device";
  EXPECT_EQ(com2_busy, 1);
}

// The Modbus RTU driver module checks what the link hands it: a good answer is stored, an
// answer of the expected length that is wrong is dropped without a time-out, and one of
// another length never completes, so the request times out. Nothing is stored from either.
class ComLinkModbus : public ComLinkTask {
 protected:
  void SetUp() override {
    ComLinkTask::SetUp();
    link_driver_library_set_path(std::string(KV_PROGRAM_DIR) + "/ModbusRtu.so");
    com1_settings.protocol_type = 19;
    com1_settings.protocol_subtype = 0;
    com1_settings.default_station = 1;
    part_count = 1;
    part_table[0].kind = 16;
    part_table[0].slot_link[2] = 1;
    part_table[0].slot_letter[2] = 'D';
    part_table[0].slot_address[2] = 100;
    // One word at D100 matches the part's slot, so a good answer ends up in value[2]. It also
    // fixes the answer length at 7: station, function, byte count, two data bytes and two CRC
    // bytes.
    poll_one('D', 100, 1);
  }
  void TearDown() override {
    link_driver_library_unload();
    link_driver_library_set_path("");
    ComLinkTask::TearDown();
  }
  // Station, function, then the rest, and the CRC low byte first unless `bad_crc`.
  static std::vector<uint8_t> frame(std::vector<uint8_t> bytes, bool bad_crc = false) {
    const uint16_t crc = kv::Crc16Modbus(bytes.data(), bytes.size());
    bytes.push_back(uint8_t(crc & 0xFF));
    // The shift binds tighter than the exclusive or, so a bad CRC differs only in the lowest bit
    // of its high byte. The frame keeps its length and can be rejected for the checksum alone.
    bytes.push_back(uint8_t(crc >> 8 ^ (bad_crc ? 1 : 0)));
    return bytes;
  }
};

// The length is judged before the content. The three wrong answers of 7 bytes complete and are
// then dropped by the driver without a retry. The exception has 5 bytes, the short answer 6 and
// the long one 8, so these never complete and run into the time-out. The good answer carries
// 0x04D2, which is 1234.
TEST_F(ComLinkModbus, OnlyAGoodAnswerIsStored) {
  struct row { const char* name; std::vector<uint8_t> answer; bool times_out; };
  const row rows[] = {
      {"bad CRC", frame({1, 3, 2, 0x04, 0xD2}, true), false},
      {"other station", frame({2, 3, 2, 0x04, 0xD2}), false},
      {"other function", frame({1, 4, 2, 0x04, 0xD2}), false},
      {"exception", frame({1, 0x83, 2}), true},
      {"short", frame({1, 3, 1, 0x04}), true},
      {"long", frame({1, 3, 3, 0x04, 0xD2, 0}), true},
      {"good", frame({1, 3, 2, 0x04, 0xD2}), false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    part_table[0].value[2] = 0;
    ASSERT_GT(passes_until_frame_out(), 0);
    EXPECT_EQ(com1_link.frame_length[0], 8) << "the driver's read frame";
    EXPECT_EQ(com1_link.answer_length[0], 7);
    deliver(r.answer);
    EXPECT_EQ(com1_link.answer_complete, r.times_out ? 0 : 1);
    if (r.times_out) {
      EXPECT_EQ(passes_until_timeout(), 801);
    } else {
      com1_link_pass();
    }
    EXPECT_EQ(com1_link.retries, r.times_out ? 1 : 0);
    EXPECT_EQ(part_table[0].value[2], r.answer.size() == 7 && std::string(r.name) == "good" ? 1234.0 : 0.0);
    // A timed-out request would otherwise be carried into the next row, and three rows in turn
    // expect exactly one retry. The init request that the time-out raised is dropped for the same
    // reason.
    link_request_end(&com1_link);
    com1_link.init_request = 0;
  }
}

}  // namespace
