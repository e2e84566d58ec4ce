// The recipe, clock and history-sample helpers: group moves between the recipe table, the
// recipe words and local memory, the PLC requests they leave, the clock words and the
// history ring with its fill notification.
#include "simulator/firmware/recipe_helpers.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/byte_order.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

// Recipes loaded from a recipe file of `groups` groups of 10 float items (20 words each),
// word w of the table holding w + 1.
class Recipes : public fixture::ProjectTest {
 protected:
  // The recipe is taken by value: options the test has set, such as the write link, are kept,
  // while items, type, groups and words are replaced here.
  void with_recipe(fixture::RecipeFile r, int groups = 5) {
    r.items = 10;
    r.data_type = 4;
    r.group_names.assign(size_t(groups), "group");
    r.words.clear();
    for (int w = 0; w < 20 * groups; ++w) r.words.push_back(uint16_t(w + 1));
    project.set("recipeFile.dat", r.bytes());
    load(project);
    recipe_file_load();
    // A failed ASSERT only leaves this helper, not the test that called it.
    ASSERT_EQ(recipe_settings.enabled, 1);
  }
  // The stored recipe file's word w of the table (high byte first behind the names).
  uint16_t file_word(uint32_t w) {
    const std::string file = flash_file("recipefile.dat");
    // The offset uses the loaded group_count, so it is valid only after with_recipe().
    const size_t at = recipe_header_bytes + recipe_name_bytes * recipe_settings.group_count + 2 * w;
    // 0xFFFF stands for a file that is missing or too short; none of the words stored in these
    // tests has that value.
    if (file.size() < at + 2) return 0xFFFF;
    return kv::ReadBe16(reinterpret_cast<const uint8_t*>(file.data()) + at);
  }
};

TEST_F(Recipes, AGroupOfFloatItemsIsTwentyWordsAtItsPlace) {
  with_recipe({});
  EXPECT_EQ(recipe_group_words(), 20u);
  // Word 0 selects the group. Group 3 begins at 3 * 20 = 60, and since table word w holds w + 1,
  // the first value is 61 and the last is 80.
  local_memory.recipe_words[0] = 3;
  recipe_load_group();
  EXPECT_EQ(local_memory.recipe_words[1], 61) << "group 3 starts at table word 60";
  EXPECT_EQ(local_memory.recipe_words[20], 80);
  EXPECT_EQ(local_memory.recipe_words[21], 0) << "no word past the group";

  // Recipe word 5 is the fifth word of the group, offset 4, so it belongs at table word 60 + 4.
  local_memory.recipe_words[5] = 999;
  recipe_store_group();
  EXPECT_EQ(recipe_settings.table[64], 999);
  EXPECT_EQ(file_word(64), 999) << "a store writes the recipe file back";
  EXPECT_EQ(file_word(63), 64);
}

TEST_F(Recipes, AGroupBeyondTheCountOrRecipesOffMoveNothing) {
  with_recipe({});
  const std::string before = flash_file("recipefile.dat");
  // The groups are numbered 0 to 4, so 5 is the first number out of range. The 7 below would be
  // overwritten if the load went ahead.
  local_memory.recipe_words[0] = 5;  // equal to the group count
  local_memory.recipe_words[1] = 7;
  recipe_load_group();
  EXPECT_EQ(local_memory.recipe_words[1], 7);
  recipe_store_group();
  EXPECT_EQ(flash_file("recipefile.dat"), before) << "nothing stored, so no file written";

  // Group 1 is a valid group, so now only the enabled flag can hold the moves back.
  local_memory.recipe_words[0] = 1;
  recipe_settings.enabled = 0;
  recipe_load_group();
  recipe_store_group();
  EXPECT_EQ(local_memory.recipe_words[1], 7);
  EXPECT_EQ(flash_file("recipefile.dat"), before);
}

TEST_F(Recipes, AWriteToAPlcLinkFillsTheTransferBuffer) {
  struct Case {
    const char* name;
    uint8_t link, multi_station, station;
  };
  // Without stations per address the link's default station is used, 9 or 7; with them the
  // recipe's own station 4 goes into the request.
  const Case cases[] = {{"COM2 default station", 2, 0, 9}, {"COM2 station per address", 2, 1, 4},
                        {"COM1 default station", 1, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::RecipeFile r;
    r.write_to_plc = 1;
    r.write_link = c.link;
    r.write_station = 4;
    r.write_letter = 'D';
    r.write_reg = 0x012345;
    with_recipe(r);
    com1_settings.default_station = 7;
    com1_settings.multi_station = 0;
    com2_settings.default_station = 9;
    com2_settings.multi_station = c.multi_station;
    // The filler makes any header or data byte that is not written stand out from the expected
    // values.
    std::memset(recipe_transfer_buffer, 0xEE, 64);
    local_memory.recipe_words[1] = 0x1234;
    local_memory.recipe_words[20] = 0xABCD;
    recipe_transfer_request();
    const uint8_t* b = recipe_transfer_buffer;
    // The buffer begins with nine header bytes: word count, link, letter, station and a four-byte
    // address, with count and address high byte first. The recipe words follow from byte 9 with
    // the low byte first.
    EXPECT_EQ(kv::ReadBe16(b), 20);
    EXPECT_EQ(b[2], c.link);
    EXPECT_EQ(b[3], 'D');
    EXPECT_EQ(b[4], c.station);
    EXPECT_EQ(kv::ReadBe32(b + 5), 0x012345u);
    EXPECT_EQ(b[9], 0x34) << "low byte first";
    EXPECT_EQ(b[10], 0x12);
    // Recipe word 20 is the twentieth data word, so it starts 19 * 2 = 38 bytes after the first.
    EXPECT_EQ(b[9 + 38], 0xCD);
    EXPECT_EQ(b[10 + 38], 0xAB);
    EXPECT_EQ(recipe_settings.transfer_state, 1);
  }
}

TEST_F(Recipes, LocalWritesAndReadsCopyBetweenRecipeWordsAndLocalWords) {
  fixture::RecipeFile r;
  // The write and read links keep their default here, which is the local one, so both directions
  // copy at once instead of leaving a request.
  r.write_to_plc = 1;
  r.write_letter = 'W';
  r.write_reg = 100;
  r.read_from_plc = 1;
  r.read_letter = 'W';
  r.read_reg = 200;
  with_recipe(r);
  for (int i = 1; i <= 20; ++i) local_memory.recipe_words[i] = uint16_t(500 + i);
  recipe_transfer_request();
  EXPECT_EQ(local_memory.words[100], 501);
  EXPECT_EQ(local_memory.words[119], 520);
  EXPECT_EQ(local_memory.words[120], 0);
  EXPECT_EQ(recipe_settings.transfer_state, 0) << "no request for a local write";

  for (int i = 0; i < 20; ++i) local_memory.words[200 + i] = uint16_t(900 + i);
  // Group 2 covers table words 40 to 59, the two ends checked below.
  local_memory.recipe_words[0] = 2;
  recipe_settings.store_after_read = 1;
  recipe_read_from_words();
  EXPECT_EQ(local_memory.recipe_words[1], 900);
  EXPECT_EQ(local_memory.recipe_words[20], 919);
  EXPECT_EQ(recipe_settings.table[40], 900) << "stored into group 2";
  EXPECT_EQ(file_word(59), 919);
  // The flag works once: the read that stores the group also clears it.
  EXPECT_EQ(recipe_settings.store_after_read, 0);

  // Another letter writes nothing; an address whose group runs past local memory neither.
  recipe_settings.transfer_letter = 'B';
  // Recipe word 1 now differs from the 501 already in word 100, so a wrong copy would be seen.
  local_memory.recipe_words[1] = 1;
  recipe_transfer_request();
  EXPECT_EQ(local_memory.words[100], 501);
  recipe_settings.transfer_letter = 'W';
  // Only 10 words remain for a group of 20. Nothing is written, not even the part that would fit.
  recipe_settings.transfer_register = local_word_count - 10;
  recipe_transfer_request();
  EXPECT_EQ(local_memory.words[local_word_count - 10], 0);
}

TEST_F(Recipes, AReadFromAPlcLinkLeavesTheRequest) {
  fixture::RecipeFile r;
  r.read_from_plc = 1;
  r.read_link = 1;
  r.read_letter = 'D';
  with_recipe(r);
  recipe_read_from_words();
  // State 2 marks a waiting read, where a waiting write is state 1.
  EXPECT_EQ(recipe_settings.transfer_state, 2);

  recipe_settings.transfer_state = 0;
  recipe_settings.carried[0] = 0;  // reads from the PLC off
  recipe_read_from_words();
  EXPECT_EQ(recipe_settings.transfer_state, 0);
}

// The panel clock at 14:05:09 on Monday 6 May 2024 (UTC).
class ClockWords : public fixture::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The clock words and history texts use local time, so the zone is fixed; tzset makes the C
    // library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    rt_kernel_configure(rt_clock_virtual, 1715004309);
    clock_settings = {};
    clock_write_request = {};
    clock_read_request = {};
  }
};

TEST_F(ClockWords, APlcLinkGetsTheWriteRequest) {
  // The fields are link, station, letter and address, the same order as in the other addresses of
  // these tests.
  clock_settings.write.words = {2, 3, 'D', 600};
  clock_settings.write.word_count = 7;
  clock_write_to_words();
  const ClockRequest& q = clock_write_request;
  EXPECT_EQ(q.letter, 'D');
  EXPECT_EQ(q.station, 3);
  EXPECT_EQ(q.address, 600u);
  EXPECT_EQ(q.count, 7);
  EXPECT_EQ(q.link, 2);
  // Seven words with the low byte first: year 24, month 5, day 6, hour 14, minute 5, second 9 and
  // weekday 1 for Monday.
  const uint8_t bytes[] = {0x18, 0, 0x05, 0, 0x06, 0, 0x0E, 0, 0x05, 0, 0x09, 0, 0x01, 0};
  EXPECT_EQ(std::memcmp(q.bytes, bytes, sizeof bytes), 0);
  EXPECT_EQ(q.requested, 1);
  EXPECT_EQ(q.pending, 1);
}

TEST_F(ClockWords, LocalWordsTakeTheClockByLetter) {
  const uint16_t expected[] = {24, 5, 6, 14, 5, 9, 1};
  clock_settings.write.words = {0, 0, 'W', 10};
  clock_write_to_words();
  EXPECT_EQ(std::memcmp(&local_memory.words[10], expected, sizeof expected), 0);
  clock_settings.write.words = {0, 0, 'Z', 30};
  clock_write_to_words();
  EXPECT_EQ(std::memcmp(&local_memory.recipe_words[30], expected, sizeof expected), 0);
  // Just three words are left at this address, and the clock needs seven.
  clock_settings.write.words = {0, 0, 'W', local_word_count - 3};
  clock_write_to_words();
  EXPECT_EQ(local_memory.words[local_word_count - 3], 0) << "seven words that do not fit are not written";
  EXPECT_EQ(clock_write_request.requested, 0);
}

TEST_F(ClockWords, ASyncReadsTheWordsOrAsksThePlc) {
  // These differ from the panel clock in every field, so the values found in clock_setting must
  // come from local words 40 to 46.
  const uint16_t words[] = {25, 12, 31, 23, 59, 58, 3};
  std::memcpy(&local_memory.words[40], words, sizeof words);
  clock_settings.sync.words = {0, 0, 'W', 40};
  clock_sync_from_words();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(clock_setting[i], words[i]);
  EXPECT_EQ(clock_read_request.requested, 0);

  clock_settings.sync.words = {1, 5, 'D', 700};
  clock_settings.sync.word_count = 7;
  clock_sync_from_words();
  EXPECT_EQ(clock_read_request.link, 1);
  EXPECT_EQ(clock_read_request.address, 700u);
  EXPECT_EQ(clock_read_request.requested, 1);
  EXPECT_EQ(clock_read_request.pending, 1);
}

// A collector of 4 one-word channels on COM1, a maximum of 1000 records.
class HistorySamples : public ClockWords {
 protected:
  void SetUp() override {
    // The base set-up fixes the clock, which the time texts in the records depend on.
    ClockWords::SetUp();
    HistoryCollector& h = history_collector;
    h = {};
    h.item_count = 4;
    h.capacity = 1000;
    h.data_address = {1, 0, 'D', 0};
    std::memset(history_ring, 0, sizeof history_ring);
    std::memset(com1_receive, 0, 16);
    com1_write_count = 0;
  }
  static void sample(uint8_t first) {
    // Eight received bytes fill the four one-word channels. Pending value 2 lets the sample be
    // stored, and storing it sets the value back to 0.
    for (int k = 0; k < 8; ++k) com1_receive[k] = uint8_t(first + k);
    history_collector.sample_pending = 2;
    history_sample_com1(1);
  }
};

TEST_F(HistorySamples, ARecordHoldsTheClockTextsAndSwappedWords) {
  sample(0x10);
  // Two text fields of 10 bytes each and four words of 2 bytes make 28.
  EXPECT_EQ(history_record_size(), 28u);
  EXPECT_EQ(history_collector.record_count, 1u);
  EXPECT_EQ(history_collector.sample_pending, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(history_ring), "24/05/06");
  EXPECT_STREQ(reinterpret_cast<const char*>(history_ring + 10), "14:05:09");
  // The two bytes of each received word change places, so 0x10, 0x11 is stored as 0x11, 0x10.
  const uint8_t words[] = {0x11, 0x10, 0x13, 0x12, 0x15, 0x14, 0x17, 0x16};
  EXPECT_EQ(std::memcmp(history_ring + 20, words, sizeof words), 0);
  EXPECT_EQ(history_ring[28], 0);

  history_collector.sample_pending = 2;
  history_sample_com2(2);
  history_sample_com1(2);
  EXPECT_EQ(history_collector.record_count, 1u) << "another link than the data link stores nothing";
  EXPECT_EQ(history_collector.sample_pending, 2);
}

TEST_F(HistorySamples, TheSampleAfterTheMaximumDropsTheOldest) {
  history_collector.record_count = 1000;
  // Each record is marked in its first data byte with its number modulo 256, so 999 is stored as
  // 231. After the drop, record r must hold the mark of r + 1.
  for (uint32_t r = 0; r < 1000; ++r) history_ring[28 * r + 20] = uint8_t(r);
  sample(0x40);
  EXPECT_EQ(history_collector.record_count, 1000u);
  EXPECT_EQ(history_ring[20], 1) << "record 0 left";
  EXPECT_EQ(history_ring[28 * 998 + 20], uint8_t(999));
  EXPECT_EQ(history_ring[28 * 999 + 20], 0x41) << "the new record is the last";
}

TEST_F(HistorySamples, ACountBeyondTheRingKeepsTheRecordInside) {
  // The capacity is raised far above what fits, so the ring's size is the limit that counts here.
  history_collector.capacity = 100000;
  // At 28 bytes a record this count would overflow a 32-bit byte offset, so it has to be reduced
  // before any position is worked out from it.
  history_collector.record_count = 4000000000u;
  sample(1);
  EXPECT_EQ(history_collector.record_count, 32914u) << "read as the records the ring holds, one dropped, one added";
  history_collector.record_count = 32913;  // 921564 bytes: room for one more record
  sample(1);
  EXPECT_EQ(history_collector.record_count, 32914u) << "921592 bytes";
  sample(3);
  EXPECT_EQ(history_collector.record_count, 32914u) << "a full ring drops one for one";
  // The last two samples began with bytes 1 and 3; after the swap their first data bytes are 2 and
  // 4, in that order.
  EXPECT_EQ(history_ring[28 * 32912 + 20], 2);
  EXPECT_EQ(history_ring[28 * 32913 + 20], 4);
}

// Records of 56 words (132 bytes): 6981 of them leave 108 bytes, too few for another, so
// the next drops the oldest rather than running past the ring.
TEST_F(HistorySamples, ARecordThatWouldRunPastTheRingDropsTheOldest) {
  HistoryCollector& h = history_collector;
  h.item_count = 28;
  // 28 items of two words take 112 bytes, and the two texts bring the record to 132.
  for (int j = 0; j < 28; ++j) h.items[j].data_type = 1;  // two words each
  h.capacity = 100000;
  h.record_count = 6981;
  ASSERT_EQ(history_record_size(), 132u);
  sample(1);
  EXPECT_EQ(h.record_count, 6981u);
  EXPECT_EQ(history_ring[132 * 6980 + 20], 2) << "the new record is the last inside the ring";
}

TEST_F(HistorySamples, TheFillNotificationComesAtItsLevel) {
  HistoryCollector& h = history_collector;
  h.fill_notice = 1;
  h.notice_address = {1, 2, 'D', 77};
  struct Case {
    const char* name;
    uint16_t level;
    uint32_t count_before;
    int32_t requests;
  };
  // The notice comes when the count after the sample equals the level: 899 + 1 is 900, but 900 + 1
  // is past it. At 100 % a full collector stays at 1000, so the level is met again.
  const Case cases[] = {{"90 % reaches 900", 90, 899, 1}, {"90 % past 900", 90, 900, 0},
                        {"100 % full, one dropped, one added", 100, 1000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    com1_write_count = 0;
    h.fill_percentage = c.level;
    h.record_count = c.count_before;
    sample(1);
    EXPECT_EQ(com1_write_count, c.requests);
  }
  // The queue was emptied before each case, so entry 0 belongs to the last one.
  EXPECT_EQ(com1_write_queue[0].address, 77u);
  EXPECT_EQ(com1_write_queue[0].count, 1);
  EXPECT_EQ(com1_write_queue[0].value, 1.0);

  h.notice_address = {0, 0, 'B', 12};
  // The level is still 100 % from the last case, so the sample that makes 999 into 1000 triggers
  // the notice.
  h.record_count = 999;
  sample(1);
  EXPECT_EQ(local_memory.bits[12], 1) << "a local notification sets the bit";
}

}  // namespace
