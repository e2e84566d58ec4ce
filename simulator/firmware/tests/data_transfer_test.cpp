// The timed data transfers: periods by the clock, trigger edges, local copies, writes to a
// PLC in its bit numbering and block limit, reads queued on the source link, and entries
// that must do nothing.
#include "simulator/firmware/data_transfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Each test fills the global transfer table, puts known values into local memory, runs
// `data_transfer_pass` with a clock value in milliseconds and checks what changed. A local
// destination is read back from `local_memory`; a PLC destination shows as requests in its link's
// write queue, and a PLC source as requests in its link's read queue. No link pass runs here, so
// queued requests stay and add up from pass to pass. A test with several cases therefore calls
// `SetUp` again before each new case, and sets its own link settings after that call.
class DataTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::reset_project_tables();
    com1_settings.block_limit = 8;
    com2_settings.block_limit = 8;
  }
  void TearDown() override { fixture::reset_project_tables(); }
  // Takes the next table slot and clears it before filling it, then returns a reference into the
  // table, so a caller can still set the period or the trigger. The tests use mode 1 for periodic
  // and 2 for triggered entries, and unit 0 for bits, 1 for words, 2 for double words. The table's
  // capacity is not checked.
  static DataTransferEntry& entry(uint8_t mode, uint8_t unit, uint16_t count, RegisterAddress source,
                                  RegisterAddress destination) {
    DataTransferEntry& e = data_transfers[data_transfer_count++];
    e = DataTransferEntry{};
    e.mode = mode;
    e.unit = unit;
    e.count = count;
    e.source = source;
    e.destination = destination;
    return e;
  }
  // Reads COM1's queue only, in queue order, so a comparison checks the sequence as well as the
  // addresses.
  static std::vector<uint32_t> write_addresses() {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < com1_write_count; ++i) out.push_back(com1_write_queue[i].address);
    return out;
  }
};

constexpr RegisterAddress lw(uint32_t a) { return {link_local, 0, 'W', a}; }
constexpr RegisterAddress lb(uint32_t a) { return {link_local, 0, 'B', a}; }

TEST_F(DataTransfer, PeriodsRunInSecondsOfTheClock) {
  entry(1, 1, 1, lw(10), lw(20)).period = 1;
  entry(1, 1, 1, lw(11), lw(21)).period = 0;
  entry(1, 1, 1, lw(12), lw(22)).period = 60;  // a minute: longer than 255 passes
  std::vector<int> second_runs, every_runs;
  uint64_t now = 5000;
  for (int pass = 1; pass <= 10; ++pass) {
    // The source holds the pass number, so a destination equal to `pass` was copied in this very
    // pass; an older copy would hold a smaller number.
    local_memory.words[10] = local_memory.words[11] = uint16_t(pass);
    data_transfer_pass(now += 200);
    if (local_memory.words[20] == pass) second_runs.push_back(pass);
    if (local_memory.words[21] == pass) every_runs.push_back(pass);
  }
  // Pass 1 at 5200 ms only starts the one-second clock. Pass 6 at 6200 ms is the first one 1000 ms
  // later, and the next would be pass 11, after the loop.
  EXPECT_EQ(second_runs, (std::vector<int>{6})) << "every fifth pass of 200 ms from the first";
  EXPECT_EQ(every_runs.size(), 10u) << "period 0 runs on every pass";
  local_memory.words[12] = 77;
  data_transfer_pass(5200 + 59999);  // the clock started at the first pass
  EXPECT_EQ(local_memory.words[22], 0);
  data_transfer_pass(5200 + 60000);
  EXPECT_EQ(local_memory.words[22], 77) << "a period of 60 s runs once the minute is up";
}

TEST_F(DataTransfer, AHeldTriggerTransfersOnce) {
  DataTransferEntry& e = entry(2, 0, 1, lb(1), lb(2));
  e.trigger = lb(3);
  local_memory.bits[1] = 1;
  local_memory.bits[3] = 1;
  // A trigger already 1 at the very first pass counts as a rise.
  data_transfer_pass(0);
  EXPECT_EQ(local_memory.bits[2], 1);
  // Clearing the destination makes a second copy visible, as the source bit stays 1.
  local_memory.bits[2] = 0;
  data_transfer_pass(600);
  EXPECT_EQ(local_memory.bits[2], 0) << "the bit is still held";
  local_memory.bits[3] = 0;
  // This pass has to see the trigger at 0; without it the next 1 would still be the held bit.
  data_transfer_pass(1200);
  local_memory.bits[3] = 1;
  data_transfer_pass(1800);
  EXPECT_EQ(local_memory.bits[2], 1) << "a new rise";
}

TEST_F(DataTransfer, LocalCopiesBetweenAreas) {
  local_memory.words[100] = 1;
  local_memory.words[101] = 2;
  local_memory.words[102] = 3;
  entry(1, 2, 1, lw(100), {link_local, 0, 'Z', 5});
  entry(1, 1, 3, lw(100), lw(4094));  // runs past the area's end
  // Entries run in table order, so this one reads what the entry above has just written to 4094
  // and 4095. Its source has six words left, 4090 to 4095, which land on 1000 to 1005; word 1005
  // thus gets the 2 from 4095.
  entry(1, 1, 65535, lw(4090), lw(1000));
  data_transfer_pass(0);
  EXPECT_EQ(local_memory.recipe_words[5], 1);
  EXPECT_EQ(local_memory.recipe_words[6], 2) << "a double word is two words";
  EXPECT_EQ(local_memory.recipe_words[7], 0);
  EXPECT_EQ(local_memory.words[4094], 1);
  EXPECT_EQ(local_memory.words[4095], 2);
  EXPECT_EQ(local_memory.words[1005], 2);
  EXPECT_EQ(local_memory.words[1006], 0) << "the copy of 65535 from 4090 stops at the source's end";
}

TEST_F(DataTransfer, BitsToAPlcCountInItsHundreds) {
  struct Case {
    const char* name;
    uint8_t family;
    uint16_t count;
    std::vector<uint32_t> first, last;
  };
  const Case cases[] = {
      {"family 2, 20 bits", 2, 20, {1012, 1013, 1014, 1015, 1100}, {1111, 1112, 1113, 1114, 1115}},
      {"family 23, 20 bits", 23, 20, {1012, 1013, 1014, 1015, 1016}, {1027, 1028, 1029, 1030, 1031}},
      {"other families count on", 0, 20, {1012, 1013, 1014, 1015, 1016}, {1027, 1028, 1029, 1030, 1031}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    com1_settings.protocol_type = c.family;
    // Only the second source bit is set, so the values in the first two queue places show that
    // bits keep their order.
    local_memory.bits[101] = 1;
    entry(1, 0, c.count, lb(100), {link_com1, 4, 'M', 1012});
    data_transfer_pass(0);
    const std::vector<uint32_t> a = write_addresses();
    // Stops here on a wrong size, because the ranges below need at least five elements.
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 5), c.first);
    EXPECT_EQ(std::vector<uint32_t>(a.end() - 5, a.end()), c.last);
    EXPECT_EQ(com1_write_queue[1].value, 1.0);
    EXPECT_EQ(com1_write_queue[0].value, 0.0);
    EXPECT_EQ(com1_write_queue[0].station, 4) << "a write carries its own station";
  }
  // A block that crosses hundreds: a family-2 hundred holds 16 bits, a family-23 one 96.
  const struct {
    uint8_t family;
    uint32_t start;
    std::vector<uint32_t> addresses;
  } crossings[] = {{2, 1215, {1215, 1300, 1301, 1302, 1303}}, {23, 1094, {1094, 1095, 1100, 1101, 1102}}};
  for (const auto& c : crossings) {
    SetUp();
    com1_settings.protocol_type = c.family;
    entry(1, 0, 5, lb(100), {link_com1, 1, 'M', c.start});
    data_transfer_pass(0);
    // In family 2, 1215 is the last of the bits 1200 to 1215, so the next is 1300. In family 23,
    // 1095 is the last of 1000 to 1095, so the next is 1100.
    EXPECT_EQ(write_addresses(), c.addresses) << "family " << int(c.family);
  }
  // 40 bits: the queue takes the 20 that fit, the others are dropped.
  SetUp();
  com1_settings.protocol_type = 2;
  entry(1, 0, 40, lb(100), {link_com1, 1, 'M', 1012});
  data_transfer_pass(0);
  EXPECT_EQ(com1_write_count, write_queue_max);
}

TEST_F(DataTransfer, WordsToAPlcGoInBlocks) {
  // The low byte holds the word's index, so a byte in a request tells which source word it came
  // from.
  for (uint32_t i = 0; i < 20; ++i) local_memory.words[200 + i] = uint16_t(0x0100 + i);
  entry(1, 1, 20, lw(200), {link_com1, 2, 'D', 500});
  data_transfer_pass(0);
  ASSERT_EQ(com1_write_count, 3);
  EXPECT_EQ(write_addresses(), (std::vector<uint32_t>{500, 508, 516}));
  EXPECT_EQ(com1_write_queue[0].count, 8);
  EXPECT_EQ(com1_write_queue[2].count, 4);
  EXPECT_EQ(com1_write_queue[1].bytes[0], 0x08) << "low byte first";
  EXPECT_EQ(com1_write_queue[1].bytes[1], 0x01);
  // Byte 6 starts the fourth word of the third block: 8 + 8 + 3 = 19, which is 0x13.
  EXPECT_EQ(com1_write_queue[2].bytes[6], 0x13);

  SetUp();
  com1_settings.block_limit = 64;
  entry(1, 1, 40, lw(200), {link_com1, 2, 'D', 500});
  data_transfer_pass(0);
  // The limit of 64 gives way to the cap of 32, so 40 words split into 32 at 500 and 8 at 532.
  EXPECT_EQ(write_addresses(), (std::vector<uint32_t>{500, 532})) << "a request carries at most 32 words";

  SetUp();
  com2_settings.protocol_type = 4;
  // Both bytes of each word are alike, so the check sees the order of the words and not that of
  // the bytes within them.
  local_memory.words[300] = 0x1111;
  local_memory.words[301] = 0x2222;
  entry(1, 2, 1, lw(300), {link_com2, 2, 'D', 500});
  data_transfer_pass(0);
  ASSERT_EQ(com2_write_count, 1);
  EXPECT_EQ(com2_write_queue[0].bytes[0], 0x22) << "family 4 takes the high word first";
  EXPECT_EQ(com2_write_queue[0].bytes[2], 0x11);
  EXPECT_EQ(com1_write_count, 0);
}

TEST_F(DataTransfer, PlcSourcesQueueReadsOnTheirLink) {
  entry(1, 0, 20, {link_com1, 3, 'M', 40}, lb(0));
  entry(1, 1, 20, {link_com2, 5, 'D', 100}, lw(0));
  data_transfer_pass(0);
  ASSERT_EQ(com1_transfer_read_count, 3);
  for (int k = 0; k < 3; ++k) {
    // Twenty bits from 40 take three reads, at 40, 48 and 56, each with a count of 1.
    EXPECT_EQ(com1_transfer_reads[k].address, 40u + 8 * k);
    EXPECT_EQ(com1_transfer_reads[k].count, 1);
    EXPECT_EQ(com1_transfer_reads[k].station, 3);
    EXPECT_EQ(com1_transfer_reads[k].entry, 0);
  }
  ASSERT_EQ(com2_transfer_read_count, 3);
  EXPECT_EQ(com2_transfer_reads[2].address, 116u);
  // The 20 words split into 8, 8 and 4, so the last read starts at 116.
  EXPECT_EQ(com2_transfer_reads[2].count, 4);

  com1_link.link_failed = 1;
  data_transfer_pass(600);
  EXPECT_EQ(com1_transfer_read_count, 3) << "a failed link gets nothing";
  // Both entries have period 0 and are due again; COM2's three new reads join the three still
  // queued.
  EXPECT_EQ(com2_transfer_read_count, 6) << "and holds back only its own entry";
}

TEST_F(DataTransfer, AFullReadQueueKeepsTheNewestInItsLastPlace) {
  // 360 words in blocks of 8 make 45 reads, enough to fill the queue by themselves.
  entry(1, 1, 8 * 45, {link_com1, 1, 'D', 0}, lw(0));
  entry(1, 1, 1, {link_com1, 1, 'D', 9999}, lw(0));
  data_transfer_pass(0);
  ASSERT_EQ(com1_transfer_read_count, transfer_read_max);
  EXPECT_EQ(com1_transfer_reads[43].address, 43u * 8);
  // The last place held address 352 until the second entry's read replaced it; the place before it
  // keeps its 344.
  EXPECT_EQ(com1_transfer_reads[44].address, 9999u);
}

TEST_F(DataTransfer, EntriesThatDoNothing) {
  // A source that is not 0 makes a wrong copy show up, and the separate destinations let the
  // failing word point to its entry.
  local_memory.words[1] = 5;
  entry(3, 1, 1, lw(1), lw(2));                                 // unknown mode
  entry(1, 3, 1, lw(1), lw(3));                                 // unknown unit
  entry(1, 1, 1, {link_local, 0, 'Q', 1}, lw(4));               // unknown letter
  entry(1, 1, 0, lw(1), lw(5));                                 // count 0
  entry(1, 1, 1, lw(5000), lw(6));                              // source outside the area
  entry(1, 1, 1, lw(1), lw(70000));                             // destination outside
  entry(1, 0, 1, lb(5000), {link_com1, 0, 'M', 0});             // bits outside
  DataTransferEntry& t = entry(2, 1, 1, lw(1), lw(7));
  t.trigger = {100, 0, 'M', 0};                                 // a trigger on link 100
  entry(1, 1, 1, {100, 0, 'D', 0}, lw(8));                      // a source on link 100
  // The periodic entries have period 0, so they are due in this single pass and are not merely
  // waiting for their time.
  data_transfer_pass(0);
  for (int w = 2; w <= 8; ++w) EXPECT_EQ(local_memory.words[w], 0) << "word " << w;
  EXPECT_EQ(com1_write_count, 0);
  EXPECT_EQ(com1_transfer_read_count, 0);
}

}  // namespace
