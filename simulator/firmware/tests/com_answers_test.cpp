// The answer stores: a block read spread over the parts and triggers by letter and kind,
// station-mode slot answers, the special requests (alarms, control inputs, recipes,
// trend groups, the PLC clock) and round_decimals.
#include "simulator/firmware/com_answers.h"

#include <cmath>
#include <cstring>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/com_support.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Checks how one answered COM1 read is spread over the simulator's stores. A test describes the
// consumers first, as parts in part_table or as alarms, recipe, trend or clock settings. It then
// calls answered() to set the request head in com1_link and the bytes in com1_receive, and runs
// com1_answer_store(), which takes all its input from these globals. Where an answer must leave a
// value alone, the test usually puts an impossible number there beforehand, so an unwanted store
// shows up. The last test needs none of this and checks round_decimals by itself.
class ComAnswers : public ComLinkTest {
 protected:
  // The head of the read that was answered, and its data image.
  static void answered(uint8_t letter, uint32_t address, uint16_t count, std::vector<uint8_t> image,
                       uint8_t kind = request_read) {
    com1_link.register_letter = letter;
    com1_link.address = address;
    // The unit of count follows the register: words for D, but bytes of eight bits for M. A count
    // of 2 from M8 therefore covers M8 to M23.
    com1_link.count = count;
    com1_link.request_kind = kind;
    // Cleared first, so bytes behind a short image read as zero and not as the rest of an earlier
    // answer.
    std::memset(com1_receive, 0, sizeof com1_receive);
    // The length comes from the image and not from count, so a test can place bytes behind the
    // block. The image must fit into com1_receive.
    std::memcpy(com1_receive, image.data(), image.size());
  }
  // A part of the page with slot 2 on COM1.
  static PartEntry& part(uint8_t kind, uint8_t type, uint8_t letter, uint32_t address) {
    // Parts are appended, so the order of the calls gives the index that tests later use in
    // part_table[i] and com1_link.part_index.
    PartEntry& p = part_table[part_count++];
    p.kind = kind;
    p.cfg_byte[0] = type;
    p.slot_link[2] = 1;
    p.slot_letter[2] = letter;
    p.slot_address[2] = address;
    return p;
  }
};

TEST_F(ComAnswers, ABitBlockSetsTheBitsItHolds) {
  PartEntry& lamp = part(14, 0, 'M', 15);
  // 7 is neither state of a bit, so a stored 0 or 1 can be told from a value nobody touched.
  lamp.value[2] = 7;
  PartEntry& outside = part(1, 0, 'M', 24);
  outside.value[2] = 7;
  PartEntry& other_letter = part(1, 0, 'X', 15);
  other_letter.value[2] = 7;
  PartEntry& on_com2 = part(1, 0, 'M', 15);
  on_com2.slot_link[2] = 2;
  on_com2.value[2] = 7;
  answered('M', 8, 2, {0x80, 0x00});
  com1_answer_store();
  EXPECT_EQ(lamp.value[2], 1.0) << "M15 is bit 7 of byte 0";
  EXPECT_EQ(outside.value[2], 7.0) << "M24 lies past the 16 bits of the block";
  EXPECT_EQ(other_letter.value[2], 7.0);
  EXPECT_EQ(on_com2.value[2], 7.0);
}

TEST_F(ComAnswers, WordBlocksGoToEachKindsValues) {
  com1_settings.protocol_type = 19;  // words high byte first, 32-bit values low word first
  // D101 is the second word, 0xFFFE, which reads as -2 when signed.
  PartEntry& number = part(16, data_type_s16, 'D', 101);
  // D103 starts at byte (103 - 100) * 2 = 6. Its low word 0x0007 is the last of the block and its
  // high word 0x0001 comes from bytes 8 and 9.
  PartEntry& wide = part(16, data_type_u32, 'D', 103);  // its second word lies past the block
  PartEntry& bcd = part(12, data_type_bcd16, 'D', 100);
  PartEntry& word_lamp = part(14, 1, 'D', 102);
  // For a word lamp cfg_byte[1] is the number of the bit to show.
  word_lamp.cfg_byte[1] = 9;
  // Kinds 24 and 27 take a run of consecutive words into value[0] onwards, whichever slot holds
  // the address. From D100 the rectangle gets 0x1234, 0xFFFE, 0x0200 and 7.
  PartEntry& rectangle = part(24, 0, 'D', 100);
  PartEntry& move = part(27, 0, 'D', 101);
  PartEntry& unknown_type = part(16, 9, 'D', 100);
  unknown_type.value[2] = 5;
  PartEntry& polled_not = part(16, data_type_u16, 'D', 100);
  // A slot marked write-only takes nothing from a block, even when its address lies inside it.
  polled_not.slot_write_only[2] = 1;
  polled_not.value[2] = 5;
  // Five words are supplied for a count of four; the fifth is the high word that the 32-bit part
  // at D103 reads.
  answered('D', 100, 4, {0x12, 0x34, 0xFF, 0xFE, 0x02, 0x00, 0x00, 0x07, 0x00, 0x01});
  com1_answer_store();
  EXPECT_EQ(bcd.value[2], 1234.0);
  EXPECT_EQ(number.value[2], -2.0);
  EXPECT_EQ(wide.value[2], double(0x00010007)) << "decoded from the 4 bytes at its place";
  EXPECT_EQ(word_lamp.value[2], 1.0) << "bit 9 of 0x0200";
  EXPECT_EQ(rectangle.value[0], double(0x1234));
  EXPECT_EQ(rectangle.value[1], double(0xFFFE));
  EXPECT_EQ(rectangle.value[3], 7.0) << "slot values 0..3, not the slot's own";
  EXPECT_EQ(move.value[0], double(0xFFFE));
  EXPECT_EQ(move.value[2], 7.0);
  EXPECT_EQ(unknown_type.value[2], 5.0);
  EXPECT_EQ(polled_not.value[2], 5.0);
}

// Every kind of the word-block table once: its slot 2 on D101, the block D100..D103 with
// the words 0x1234, 0x8001, 0x0002, 0x0003 (Modbus order: each word high byte first, a
// 32-bit value's low word first).
TEST_F(ComAnswers, EachKindTakesItsWordsFromABlock) {
  com1_settings.protocol_type = 19;
  struct row { uint8_t kind; uint8_t type; int slot; double expected; };
  // Each row names the value slot to look at and what it must hold. A 16-bit type on D101 gives
  // 0x8001, signed -32767 and BCD 8001; a 32-bit type adds D102 as the high word, giving
  // 0x00028001. An expected -1 means the kind takes nothing.
  const row rows[] = {
      {2, data_type_u16, 2, 0x8001},  {6, data_type_s16, 2, -32767}, {7, data_type_u32, 2, double(0x00028001)},
      {12, data_type_bcd16, 2, 8001}, {15, data_type_u16, 2, 0x8001}, {16, data_type_s32, 2, double(0x00028001)},
      {19, data_type_u16, 2, 0x8001}, {26, data_type_u16, 2, 0x8001}, {28, data_type_u16, 2, 0x8001},
      {14, 0, 2, 0},                  {14, 1, 2, 1},                   {14, 2, 2, 1},
      {23, 0, 0, 0x8001},             {23, 0, 2, 3},                   {24, 1, 0, double(0x00028001)},
      {27, 0, 1, 2},                  {27, 1, 0, double(0x00028001)},  {20, data_type_u16, 2, -1},
  };
  // All parts are entered before the single answer, so one block has to serve every row and row i
  // stays part_table[i].
  for (const row& r : rows) {
    PartEntry& p = part(r.kind, r.type, 'D', 101);
    p.cfg_byte[1] = 15;  // the bit of a word lamp; type 0 sees bit 0 of the first byte only
    for (double& v : p.value) v = -1;
  }
  answered('D', 100, 4, {0x12, 0x34, 0x80, 0x01, 0x00, 0x02, 0x00, 0x03});
  com1_answer_store();
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    const row& r = rows[i];
    EXPECT_EQ(part_table[i].value[r.slot], r.expected) << "kind " << int(r.kind) << " type " << int(r.type);
  }
}

// Every kind of the slot table once, each answering its own slot 2 on D13 from byte 0.
TEST_F(ComAnswers, EachKindTakesItsSlotAnswer) {
  com1_settings.protocol_type = 19;
  com1_settings.multi_station = 1;
  struct row { uint8_t kind; uint8_t type; int slot; double expected; };
  // The word is 0x2001 and the 32-bit value 0x00042001. Bit kinds see 13 % 8 = 5, which is set in
  // the first byte 0x20, and the word lamp sees bit 13 of 0x2001. Rows expecting -1 are not filled
  // by a slot answer.
  const row rows[] = {
      {1, 0, 2, 1},           {30, 0, 2, 1},          {31, 0, 2, 1},     {2, data_type_u16, 2, 0x2001},
      {12, data_type_s16, 2, 0x2001}, {16, data_type_u32, 2, double(0x00042001)}, {19, data_type_bcd16, 2, 2001},
      {28, data_type_u16, 2, 0x2001}, {6, 0, 2, 0x2001},  {7, 1, 2, double(0x00042001)}, {15, 2, 2, -1},
      {26, 0, 2, 0x2001},     {14, 0, 2, 1},          {14, 1, 2, 1},     {14, 2, 2, 1},
      {27, 0, 1, 4},          {23, 0, 0, -1},         {20, 0, 2, -1},
  };
  for (const row& r : rows) {
    PartEntry& p = part(r.kind, r.type, 'D', 13);
    p.cfg_byte[1] = 13;  // the bit of a word lamp
    for (double& v : p.value) v = -1;
  }
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    // In station mode the answer belongs to one slot, named by part_index and slot_index, so each
    // row needs its own store call.
    com1_link.part_index = uint8_t(i);
    com1_link.slot_index = 2;
    answered('D', 13, 2, {0x20, 0x01, 0x00, 0x04});
    com1_answer_store();
    const row& r = rows[i];
    EXPECT_EQ(part_table[i].value[r.slot], r.expected) << "kind " << int(r.kind) << " type " << int(r.type);
  }
}

TEST_F(ComAnswers, ATextTakesOnlyTheBytesInTheBlock) {
  PartEntry& text = part(17, 0, 'D', 100);
  // cfg_byte[15] is the text length in bytes: 40 bytes are 20 words, D100 to D119.
  text.cfg_byte[15] = 40;
  std::memset(text.ascii_data, '.', sizeof text.ascii_data);
  std::vector<uint8_t> image(40);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t('A' + i % 26);
  // The block runs from D110 to D129, so it overlaps only the second half of the text. Its first
  // byte belongs at (110 - 100) * 2 = 20, and its last 20 bytes lie beyond the text's end.
  answered('D', 110, 20, image);
  com1_answer_store();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.ascii_data), 20), std::string(20, '.'));
  EXPECT_EQ(std::memcmp(text.ascii_data + 20, image.data(), 20), 0) << "D110..D119 are bytes 20..39";
  EXPECT_EQ(text.ascii_data[40], '.');
}

TEST_F(ComAnswers, AQueuedWriteStopsTheDistribution) {
  PartEntry& number = part(16, data_type_u16, 'D', 100);
  // With a write waiting the store leaves the parts alone, so the number keeps its initial 0
  // although the answer covers its address.
  com1_write_count = 1;
  answered('D', 100, 1, {0, 9});
  com1_answer_store();
  EXPECT_EQ(number.value[2], 0.0);
}

TEST_F(ComAnswers, TriggerBitsInABlock) {
  history_collector.sampling_mode = 1;
  history_collector.trigger_address = RegisterAddress{1, 1, 'M', 3};
  // The write exchange starts from its defaults, so only the fields set below decide whether its
  // trigger is read.
  clock_settings.write = ClockExchange{};
  clock_settings.write.enabled = 1;
  clock_settings.write.mode = 1;
  clock_settings.write.trigger = RegisterAddress{1, 1, 'M', 5};
  clock_settings.sync.enabled = 1;
  clock_settings.sync.mode = 0;  // periodic: its trigger is not read
  // The same bit as the write trigger, so the mode alone explains why one state changes and the
  // other does not.
  clock_settings.sync.trigger = RegisterAddress{1, 1, 'M', 5};
  // 0x28 has bits 3 and 5 set, which are M3 for the history and M5 for the clock.
  answered('M', 0, 1, {0x28});
  com1_answer_store();
  EXPECT_EQ(history_collector.trigger_state, 1);
  EXPECT_EQ(clock_settings.write.trigger_state, 1.0);
  EXPECT_EQ(clock_settings.sync.trigger_state, 0.0);
}

TEST_F(ComAnswers, StationModeStoresTheOneSlot) {
  com1_settings.multi_station = 1;
  PartEntry& lamp = part(14, 0, 'M', 13);
  PartEntry& rectangle = part(24, 0, 'D', 100);
  PartEntry& text = part(13, 0, 'D', 10);
  // Three bytes of the four in the image are taken; the fourth, 'd', must stay out.
  text.cfg_byte[15] = 3;
  struct row { const char* name; uint8_t part; uint8_t slot; std::vector<uint8_t> image; };
  const row rows[] = {
      {"bit lamp", 0, 2, {0x20}},
      {"visibility bit", 1, 8, {0x04}},
      {"dynamic rectangle", 1, 2, {0x12, 0x34}},
      {"ASCII entry", 2, 2, {'a', 'b', 'c', 'd'}},
  };
  // Slot 8 holds the visibility bit. Address 2 selects bit 2 of the first byte, which is the 0x04
  // in that row.
  rectangle.slot_address[8] = 2;
  for (const row& r : rows) {
    com1_link.part_index = r.part;
    com1_link.slot_index = r.slot;
    // The head says D0 for every row although the parts lie elsewhere: the slot's data starts at
    // byte 0 whatever address was read.
    answered('D', 0, 1, r.image);
    com1_answer_store();
  }
  EXPECT_EQ(lamp.value[2], 1.0) << "bit 13 % 8 of byte 0";
  EXPECT_EQ(rectangle.value[8], 1.0);
  EXPECT_EQ(rectangle.value[0], 0.0) << "kinds 23 and 24 take nothing in station mode";
  EXPECT_EQ(rectangle.value[2], 0.0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.ascii_data)), "abc");
}

TEST_F(ComAnswers, BitAlarmsFromTheirFirstBit) {
  bit_alarms.count = 20;
  // Alarm i watches bit 5 + i, so twenty alarms cover M5 to M24.
  bit_alarms.first = RegisterAddress{1, 1, 'M', 5};
  answered('M', 0, 4, {0x20, 0x00, 0x00, 0x01}, request_bit_alarms);
  // Set beforehand to show that a clear bit, here M6, also resets an alarm.
  bit_alarms.alarms[1].state = 1;
  com1_answer_store();
  EXPECT_EQ(bit_alarms.alarms[0].state, 1) << "M5 is bit 5 of byte 0";
  EXPECT_EQ(bit_alarms.alarms[1].state, 0);
  EXPECT_EQ(bit_alarms.alarms[19].state, 1) << "M24 is bit 0 of byte 3";

  // The block ends at M31, while alarm 30 watches M35. The byte behind the block is zero, so
  // reading it would wrongly clear the state.
  bit_alarms.count = 40;  // alarms past the block keep their state
  bit_alarms.alarms[30].state = 1;
  com1_answer_store();
  EXPECT_EQ(bit_alarms.alarms[30].state, 1);
}

TEST_F(ComAnswers, AnalogAlarmsTakeTheirTypesBytes) {
  com1_settings.protocol_type = 19;
  analog_alarms.count = 4;
  const uint8_t types[4] = {0, 1, 6, 9};
  // The type of the first zone decides how many bytes an alarm takes. The values are packed one
  // after another: bytes 0 to 1, 2 to 5 and 6 to 9, which together make the five words of the
  // answer.
  for (int i = 0; i < 4; ++i) analog_alarms.alarms[i].zones[0].data_type = types[i];
  analog_alarms.alarms[3].value = 11;
  // 1.5f is 0x3FC00000, low word first.
  answered('D', 0, 5, {0x00, 0x07, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x3F, 0xC0}, request_analog_alarms);
  com1_answer_store();
  EXPECT_EQ(analog_alarms.alarms[0].value, 7.0);
  EXPECT_EQ(analog_alarms.alarms[1].value, double(0x00010002));
  EXPECT_EQ(analog_alarms.alarms[2].value, 1.5);
  EXPECT_EQ(analog_alarms.alarms[3].value, 11.0) << "a type without a decoding";
}

TEST_F(ComAnswers, ARecipeReadOfItsOwnAddressFillsTheRecipeWordsFromIt) {
  recipe_settings.transfer_register = 1000;  // written there, read from D3000
  recipe_settings.byte_34 = 1;
  recipe_settings.bytes_38[1] = 'D';
  // Recipe word 1 belongs to the first register of the read address, so D3000 fills word 1 and
  // D3001 word 2. Counted from the transfer register 1000, D3000 would land on word 2001.
  recipe_settings.second_register = 3000;
  com1_link.frame_count = 1;
  com1_link.frame_address[0] = 3000;
  com1_link.frame_words[0] = 2;
  // frame_index counts from 1, so this answer is described by entry 0 of the frame arrays.
  com1_link.frame_index = 1;
  answered('D', 3000, 2, {0, 7, 0, 8}, request_recipe_read);
  com1_answer_store();
  EXPECT_EQ(local_memory.recipe_words[1], 7);
  EXPECT_EQ(local_memory.recipe_words[2], 8);
}

TEST_F(ComAnswers, ControlInputsOfTheRequestsAddress) {
  // Link, letter and address must all match; the other two inputs each differ in just one of them.
  control_inputs[0].where = RegisterAddress{1, 1, 'D', 50};
  control_inputs[1].where = RegisterAddress{2, 1, 'D', 50};
  control_inputs[2].where = RegisterAddress{1, 1, 'D', 51};
  answered('D', 50, 1, {0x01, 0x02}, request_control_input);
  com1_answer_store();
  EXPECT_EQ(control_inputs[0].value, 258.0);
  EXPECT_EQ(control_inputs[1].value, 0.0) << "on COM2";
  EXPECT_EQ(control_inputs[2].value, 0.0);
}

TEST_F(ComAnswers, ARecipeReadInTwoFramesIsStoredAfterTheLast) {
  recipe_settings.carried[1] = 1;  // read where the group is written
  recipe_settings.transfer_register = 1000;
  recipe_settings.store_after_read = 1;
  com1_link.frame_count = 2;
  com1_link.frame_address[0] = 1000;
  com1_link.frame_words[0] = 64;
  // The second frame continues at 1064, so its first word goes to 1064 - 1000 + 1 = 65. The two
  // frames carry 64 + 36 = 100 words.
  com1_link.frame_address[1] = 1064;
  com1_link.frame_words[1] = 36;
  std::vector<uint8_t> image(128);
  for (size_t i = 0; i < 64; ++i) image[2 * i + 1] = uint8_t(i + 1);  // high byte first
  com1_link.frame_index = 1;
  answered('D', 1000, 100, image, request_recipe_read);
  com1_answer_store();
  EXPECT_EQ(local_memory.recipe_words[1], 1);
  EXPECT_EQ(local_memory.recipe_words[64], 64);
  EXPECT_EQ(recipe_settings.store_after_read, 1) << "not yet after the first frame";
  // Only 36 words are renewed and the rest of the image still holds nonzero words of the first
  // frame. Word 101 staying 0 shows that frame_words limits the copy.
  for (size_t i = 0; i < 36; ++i) image[2 * i + 1] = uint8_t(65 + i);
  // The index now equals frame_count, which marks the last frame and lets the store request be
  // carried out and cleared.
  com1_link.frame_index = 2;
  answered('D', 1000, 100, image, request_recipe_read);
  com1_answer_store();
  EXPECT_EQ(local_memory.recipe_words[65], 65);
  EXPECT_EQ(local_memory.recipe_words[100], 100);
  EXPECT_EQ(local_memory.recipe_words[101], 0);
  EXPECT_EQ(recipe_settings.store_after_read, 0);

  // A frame that names registers outside the recipe words stores none of those.
  com1_link.frame_index = 1;
  // Registers 500 to 563 all lie below the transfer register 1000, so none has a place among the
  // recipe words.
  com1_link.frame_address[0] = 500;
  answered('D', 500, 64, image, request_recipe_read);
  com1_answer_store();
  EXPECT_EQ(local_memory.recipe_words[0], 0) << "the group number stays";
}

TEST_F(ComAnswers, TrendGroupsNeedTheirCount) {
  com1_settings.protocol_type = 19;
  trend_group_count = 2;
  TrendGroup& trend = trend_groups[0];
  // Both groups read from D300, so one answer is offered to both and each checks the count against
  // its own need.
  trend.data_address = RegisterAddress{1, 1, 'D', 300};
  trend.data_type = 1;
  // Four channels of two words each need eight words.
  trend.channel_count = 4;
  trend.kind = trend_kind_trend;
  TrendGroup& xy = trend_groups[1];
  xy.data_address = RegisterAddress{1, 1, 'D', 300};
  xy.data_type = 0;
  // An XY channel takes a pair of values, stored as samples[2 * c] for X and samples[2 * c + 1]
  // for Y.
  xy.channel_count = 2;
  xy.kind = trend_kind_xy;
  std::vector<uint8_t> image(16);
  for (size_t w = 0; w < 8; ++w) image[2 * w + 1] = uint8_t(w + 1);
  answered('D', 300, 4, image, request_trend_group);
  com1_answer_store();
  EXPECT_EQ(trend.samples[0][0], 0.0) << "4 words for 4 channels of 32 bits: nothing";
  EXPECT_EQ(xy.samples[0][0], 1.0) << "2 pairs of 16 bits take 4 words: X of channel 0";
  EXPECT_EQ(xy.samples[1][0], 2.0) << "Y of channel 0";
  EXPECT_EQ(xy.samples[3][0], 4.0) << "Y of channel 1";
  // Eight words now satisfy the trend group. Channel 3 takes the seventh and eighth word, low word
  // first, giving 0x00080007.
  answered('D', 300, 8, image, request_trend_group);
  com1_answer_store();
  EXPECT_EQ(trend.samples[0][0], double(0x00020001));
  EXPECT_EQ(trend.samples[3][0], double(0x00080007));
}

TEST_F(ComAnswers, TheClockWordsByFamily) {
  struct row { const char* name; uint8_t family; std::vector<uint8_t> image; int year; int month; };
  // Both images carry 0x07E8 = 2024 and 5; only the byte order within each word differs, chosen by
  // the protocol family.
  const row rows[] = {
      {"S7: high byte first", 4, {0x07, 0xE8, 0x00, 0x05}, 2024, 5},
      {"FX: low byte first", 0, {0xE8, 0x07, 0x05, 0x00}, 2024, 5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    com1_settings.protocol_type = r.family;
    answered('D', 0, 7, r.image, request_clock_read);
    com1_answer_store();
    EXPECT_EQ(clock_setting[0], r.year);
    EXPECT_EQ(clock_setting[1], r.month);
  }
}

TEST(RoundDecimals, CutsTowardsZero) {
  struct row { double value; int32_t decimals; double expected; };
  // 2.349 becomes 234.9, is cut to 234 and gives 2.34. In binary 0.29 * 100 comes out just below
  // 29, so a bare cut would give 0.28; 1.005 is the same case. Negative decimals clear digits
  // before the point, and 1e300 is too large for any integer type but must come back unchanged.
  const row rows[] = {
      {2.349, 2, 2.34}, {-2.349, 2, -2.34}, {0.29, 2, 0.29}, {1.005, 3, 1.005},
      {7.0, 0, 7.0},    {12345.6, -2, 12300.0}, {1e300, 2, 1e300},
  };
  for (const row& r : rows) EXPECT_DOUBLE_EQ(round_decimals(r.value, r.decimals), r.expected) << r.value;
  // NaN compares unequal even to itself, so it needs its own check outside the table.
  EXPECT_TRUE(std::isnan(round_decimals(std::nan(""), 2)));
}

}  // namespace
