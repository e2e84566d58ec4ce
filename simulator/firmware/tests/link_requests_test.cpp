// The data-transfer and macro-variable requests of a link: taken from their queues into
// the head, their answers stored where the transfer or the macro expects them, and the
// trigger bits of bit-started transfers kept from the link's bit blocks.
#include "simulator/firmware/link_requests.h"

#include <cstring>

#include "simulator/firmware/com_answers.h"
#include "simulator/firmware/data_transfer.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/tests/com_support.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Walks the requests of a link by hand through their whole path. A test queues transfers or macro
// variables, a call ending in _next takes one into com1_link, and com1_answer_store then moves the
// bytes of com1_receive to their destination. An answer belongs to the request taken last, so each
// take must be followed by its own store before the next one. Queues, heads, receive buffers and
// local memory are globals shared by these steps. The last test leaves the choice of queue to
// com1_link_pass.
class LinkRequests : public ComLinkTest {
 protected:
  // Appends to the global table and returns the entry itself, so a test can still change its mode
  // or trigger. The unit is 0 for bits, 1 for words and 2 for double words.
  static DataTransferEntry& transfer(uint8_t unit, uint16_t count, RegisterAddress source, RegisterAddress to) {
    DataTransferEntry& e = data_transfers[data_transfer_count++];
    e = DataTransferEntry{};
    e.mode = 1;
    e.unit = unit;
    e.count = count;
    e.source = source;
    e.destination = to;
    return e;
  }
  // Takes the next COM1 transfer read and answers it with `image`.
  static void answer_next(const std::vector<uint8_t>& image) {
    com1_transfer_read_next();
    // Clearing the buffer first keeps bytes of a longer earlier answer from passing as part of
    // this one.
    std::memset(com1_receive, 0, sizeof com1_receive);
    std::memcpy(com1_receive, image.data(), image.size());
    com1_answer_store();
  }
};

TEST_F(LinkRequests, WordReadsFillTheirPartOfTheDestination) {
  com1_settings.block_limit = 8;
  com1_settings.protocol_type = 0;  // low byte first
  com1_settings.default_station = 3;
  // With a limit of 8, the 20 words split into reads of 8, 8 and 4 from D100, D108 and D116,
  // stored at W500, W508 and W516.
  transfer(1, 20, {1, 9, 'D', 100}, {0, 0, 'W', 500});
  data_transfer_pass(0);
  ASSERT_EQ(com1_transfer_read_count, 3);
  std::vector<uint8_t> words(16);
  for (int k = 0; k < 3; ++k) {
    // Only the low bytes are filled, so word i of read k is 10 * k + i; the last word wanted, word
    // 3 of read 2, is 23 and lands in W519.
    for (int i = 0; i < 8; ++i) words[2 * size_t(i)] = uint8_t(10 * k + i);
    answer_next(words);
    EXPECT_EQ(com1_link.address, 100u + 8 * k);
    EXPECT_EQ(com1_link.station, 3) << "the default station outside station mode";
    EXPECT_EQ(com1_transfer_read_marker, 1);
  }
  EXPECT_EQ(com1_link.count, 4);
  EXPECT_EQ(local_memory.words[500 + 7], 7);
  EXPECT_EQ(local_memory.words[508], 10);
  EXPECT_EQ(local_memory.words[516], 20);
  EXPECT_EQ(local_memory.words[519], 23);
  EXPECT_EQ(local_memory.words[520], 0) << "the third read stores its 4 words only";
  EXPECT_EQ(com1_transfer_read_count, 0);
}

TEST_F(LinkRequests, BitReadsSpreadTheirBytes) {
  com1_settings.multi_station = 1;
  // 12 bits become two reads, of 8 and 4 bits, each answered by one byte. The second 0xFF has four
  // set bits too many, which must not reach B212.
  transfer(0, 12, {1, 9, 'M', 40}, {0, 0, 'B', 200});
  data_transfer_pass(0);
  ASSERT_EQ(com1_transfer_read_count, 2);
  answer_next({0xFF});
  EXPECT_EQ(com1_link.station, 9) << "its own station in station mode";
  answer_next({0xFF});
  for (int b = 200; b < 212; ++b) EXPECT_EQ(local_memory.bits[b], 1) << "bit " << b;
  EXPECT_EQ(local_memory.bits[212], 0) << "the second read stores 4 bits at + 8";
}

TEST_F(LinkRequests, HighWordFirstDoubleWords) {
  com1_settings.block_limit = 8;
  com1_settings.protocol_type = 4;
  transfer(2, 1, {1, 1, 'D', 0}, {0, 0, 'Z', 10});
  data_transfer_pass(0);
  // The bytes form the words 0x1234 and 0x5678 in the order received. They are stored swapped
  // because a 32-bit value in local memory has its low word first.
  answer_next({0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(local_memory.recipe_words[10], 0x5678) << "the second word first";
  EXPECT_EQ(local_memory.recipe_words[11], 0x1234);
}

TEST_F(LinkRequests, AnAnswerPastTheAreaStoresNothingOutsideIt) {
  com1_settings.block_limit = 8;
  // Only W4092 to W4095 exist for these 8 words, and only B4094 and B4095 for the 8 bits of the
  // next transfer; the rest of each answer is dropped.
  transfer(1, 8, {1, 1, 'D', 0}, {0, 0, 'W', 4092});
  transfer(0, 8, {1, 1, 'M', 0}, {0, 0, 'B', 4094});
  data_transfer_pass(0);
  // Equal bytes give 0x0101 in either byte order, so the result does not depend on the protocol
  // type.
  answer_next(std::vector<uint8_t>(16, 0x01));
  EXPECT_EQ(local_memory.words[4095], 0x0101);
  answer_next({0xFF});
  EXPECT_EQ(local_memory.bits[4095], 1);
}

TEST_F(LinkRequests, TriggerBitsFollowTheBlocksOfTheirLink) {
  DataTransferEntry& e = transfer(0, 1, {0, 0, 'B', 0}, {0, 0, 'B', 1});
  e.mode = 2;
  // The trigger is M7 of COM2, while the transfer itself runs between local bits.
  e.trigger = {2, 1, 'M', 7};
  com2_transfer_trigger_update('M', 0, 1);  // M0..M7 all off
  EXPECT_EQ(e.trigger_state, 0);
  // The lowest bit of a byte is its first address, so 0x80 in the block from M0 is M7.
  com2_receive[0] = 0x80;
  com2_transfer_trigger_update('M', 0, 1);
  EXPECT_EQ(e.trigger_state, 1);
  com1_receive[0] = 0x00;
  com1_transfer_trigger_update('M', 0, 1);
  EXPECT_EQ(e.trigger_state, 1) << "a COM1 block leaves a COM2 trigger alone";
  com2_transfer_trigger_update('X', 0, 1);
  EXPECT_EQ(e.trigger_state, 1) << "another letter";
  e.trigger.link = 100;
  // The block now says that M7 is off, so the state would fall to 0 if the trigger still matched.
  com2_receive[0] = 0;
  com2_transfer_trigger_update('M', 0, 1);
  EXPECT_EQ(e.trigger_state, 1) << "a trigger on link 100 is no link's";
}

TEST_F(LinkRequests, MacroReadsSetReadsDoneAfterTheLast) {
  com1_settings.protocol_type = 0;
  MacroVarBlock& vars = macro_var_blocks[2];
  vars.count = 3;
  vars.vars[0].data_type = 1;
  vars.vars[1].data_type = 0;
  // Bits are read in whole bytes, so the request starts at M8 and the variable picks bit 13 - 8 =
  // 5, which is 0x20.
  vars.vars[1].address = 13;
  vars.vars[2].data_type = 6;
  // Three answers are outstanding for block 2, and reads_done may turn 1 only when the third is
  // stored.
  macro_reads_pending[2] = 3;
  com1_macro_reads[0] = {'D', 1, 100, 1, 2, 0, {}};
  com1_macro_reads[1] = {'M', 1, 8, 1, 2, 1, {}};
  com1_macro_reads[2] = {'D', 1, 200, 2, 2, 2, {}};
  com1_macro_read_count = 3;
  // The last answer gives the words 0x5678 and 0x1234, low word first, whose BCD digits read
  // 12345678.
  const std::vector<std::vector<uint8_t>> answers = {{0x34, 0x12}, {0x20}, {0x78, 0x56, 0x34, 0x12}};
  for (const auto& a : answers) {
    EXPECT_EQ(macro_reads_done[2], 0);
    com1_macro_read_next();
    ASSERT_EQ(com1_macro_read_marker, 1);
    std::memcpy(com1_receive, a.data(), a.size());
    com1_answer_store();
  }
  EXPECT_EQ(vars.vars[0].value, 0x1234);
  EXPECT_EQ(vars.vars[1].value, 1.0) << "M13 is bit 5 of the byte from M8";
  EXPECT_EQ(vars.vars[2].value, 12345678.0);
  EXPECT_EQ(macro_reads_done[2], 1);
}

TEST_F(LinkRequests, AMacroGoesIdleWhenItsLastWriteIsTaken) {
  runtime_macros[4] = runtime_macros[5] = 2;
  // The fifth field names the macro: two writes belong to macro 4 and one to macro 5. Macro 4
  // therefore stays at 2 after the first take and goes idle at the second, without waiting for an
  // answer.
  com1_macro_writes[0] = {'D', 1, 10, 1, 4, 0, {7, 0, 0, 0}};
  com1_macro_writes[1] = {'D', 1, 11, 1, 4, 1, {8, 0, 0, 0}};
  com1_macro_writes[2] = {'D', 1, 12, 1, 5, 0, {9, 0, 0, 0}};
  com1_macro_write_count = 3;
  com1_macro_write_next();
  EXPECT_EQ(runtime_macros[4], 2);
  EXPECT_EQ(com1_link.request_kind, request_write);
  EXPECT_EQ(com1_link.write_value, 7.0);
  com1_macro_write_next();
  EXPECT_EQ(runtime_macros[4], macro_idle);
  EXPECT_EQ(runtime_macros[5], 2);
  com1_macro_write_next();
  EXPECT_EQ(runtime_macros[5], macro_idle);
  EXPECT_EQ(com1_link.write_bytes[0], 9);
  EXPECT_EQ(com1_macro_write_count, 0);
}

TEST_F(LinkRequests, TheLinkTaskServesTheQueuesInItsOrder) {
  driver_frames(com1_link, 8, 21);
  com1_macro_writes[0] = {'D', 1, 10, 1, 4, 0, {7, 0, 0, 0}};
  com1_macro_write_count = 1;
  com1_transfer_reads[0] = {'D', 1, 300, 2, 0};
  com1_transfer_read_count = 1;
  // Both queues hold a request, but one pass takes only one, so the transfer read is still queued
  // afterwards.
  com1_link_pass();
  EXPECT_EQ(com1_link.request_kind, request_write) << "the macro write first";
  EXPECT_EQ(com1_link.address, 10u);
  host_serial_wait_idle();
  EXPECT_EQ(com1_macro_write_count, 0);
  EXPECT_EQ(com1_transfer_read_count, 1);
}

}  // namespace
