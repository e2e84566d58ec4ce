// The refresh of local values: the readers it fills, the decoding by data type, the kinds
// of parts and the slots it leaves alone.
#include "simulator/firmware/local_refresh.h"

#include <gtest/gtest.h>

#include <cstring>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Fills local memory, points readers at it through link_local addresses, runs local_memory_refresh
// and checks what each reader received. The readers are parts, alarms, trend groups, control
// inputs and the triggers of the clock and the history collector. A value of 7 set before the
// refresh marks a slot that must stay untouched, since the memory behind it would give another
// number or cannot be read. Memory and tables are global, so they are reset around each test, and
// part entries are handed out from the front of part_table.
class LocalRefresh : public ::testing::Test {
 protected:
  // Setting part_count back to 0 makes the next call of part() use entry 0 again. One test also
  // calls this by hand between its cases.
  void SetUp() override {
    fixture::reset_project_tables();
    part_entries_reset(0);
    part_count = 0;
  }
  void TearDown() override { fixture::reset_project_tables(); }
  // A part of the page with slot `slot` on local memory.
  static PartEntry& part(uint8_t kind, uint8_t type, uint8_t letter, uint32_t address, int slot = 2) {
    PartEntry& p = part_table[part_count++];
    p.kind = kind;
    p.cfg_byte[0] = type;
    p.slot_link[slot] = link_local;
    p.slot_letter[slot] = letter;
    p.slot_address[slot] = address;
    return p;
  }
  static uint16_t* words() { return local_memory.words; }
};

TEST_F(LocalRefresh, WordsDecodeByDataType) {
  // w0 is the word at the part's address and w1 the one after it; the 16-bit types do not use w1.
  struct Case {
    const char* name;
    uint8_t type;
    uint16_t w0, w1;
    double value;
  };
  // BCD digits are weighted without a check that they are below 10: 0x00AF gives 10 * 10 + 15 =
  // 115. In 32-bit types the second word is the high half: 0x0001 and 0x0002 give 2 * 65536 + 1 =
  // 131073.
  const Case cases[] = {
      {"unsigned 0xFFFF", data_type_u16, 0xFFFF, 0, 65535},
      {"signed 0xFFFF", data_type_s16, 0xFFFF, 0, -1},
      {"BCD 0x1234", data_type_bcd16, 0x1234, 0, 1234},
      {"BCD 0x0098", data_type_bcd16, 0x0098, 0, 98},
      {"BCD 0x00AF counts the nibble as it is", data_type_bcd16, 0x00AF, 0, 115},
      {"BCD32 low word first", data_type_bcd32, 0x5678, 0x1234, 12345678},
      {"unsigned 32 low word first", data_type_u32, 0x0001, 0x0002, 131073},
      {"signed 32", data_type_s32, 0xFFFE, 0xFFFF, -2},
      {"float 1.5", data_type_float, 0x0000, 0x3FC0, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the parts and memory of the previous case, so every case works with just its own two
    // readers.
    SetUp();
    words()[100] = c.w0;
    words()[101] = c.w1;
    PartEntry& p = part(12, c.type, 'W', 100);
    local_memory.recipe_words[100] = c.w0;
    local_memory.recipe_words[101] = c.w1;
    PartEntry& r = part(16, c.type, 'Z', 100);
    local_memory_refresh();
    EXPECT_EQ(p.value[2], c.value);
    EXPECT_EQ(r.value[2], c.value) << "recipe words decode the same way";
  }
}

TEST_F(LocalRefresh, PartKindsTakeTheirShapes) {
  local_memory.bits[7] = 1;
  PartEntry& bit = part(1, 0, 'B', 7);
  words()[20] = 0x0100;
  PartEntry& lamp = part(14, 1, 'W', 20);
  // With type 1 the lamp takes its bit number from this byte; bit 8 is the only one set in W20, so
  // the type 0 lamp on the same word reads 0.
  lamp.cfg_byte[1] = 8;
  PartEntry& lamp_low_bit = part(14, 0, 'W', 20);
  words()[30] = 10;
  words()[31] = 20;
  words()[32] = 0x00FF;
  words()[33] = 99;
  // Shapes read consecutive words from slot 0 on: W30 to W32 for a circle, and W33 as well for a
  // rectangle.
  PartEntry& circle = part(23, 0, 'W', 30, 0);
  PartEntry& rectangle = part(24, 0, 'W', 30, 0);
  PartEntry& float_circle = part(23, 6, 'W', 30, 0);
  float_circle.value[1] = 7;
  std::memcpy(&words()[40], "ABCDEF", 6);
  PartEntry& text = part(17, 0, 'W', 40);
  // The length counts characters, but whole words are copied: 5 characters need three words and
  // bring the sixth character along.
  text.cfg_byte[15] = 5;
  // W20 holds 0x0100, so reading it as a word would replace the 7.
  PartEntry& other_kind = part(1, 0, 'W', 20);
  other_kind.value[2] = 7;
  local_memory_refresh();
  EXPECT_EQ(bit.value[2], 1.0);
  EXPECT_EQ(lamp.value[2], 1.0) << "bit 8 of 0x0100";
  EXPECT_EQ(lamp_low_bit.value[2], 0.0) << "type 0 looks at the lowest bit";
  EXPECT_EQ(circle.value[0], 10.0);
  EXPECT_EQ(circle.value[1], 20.0);
  EXPECT_EQ(circle.value[2], 255.0);
  EXPECT_EQ(circle.value[3], 0.0) << "a circle takes three values";
  EXPECT_EQ(rectangle.value[3], 99.0) << "a rectangle takes four";
  EXPECT_EQ(float_circle.value[1], 7.0) << "other data types leave the values";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.ascii_data), 6), "ABCDEF")
      << "a length of 5 copies three whole words";
  EXPECT_EQ(text.ascii_data[6], 0);
  EXPECT_EQ(other_kind.value[2], 7.0) << "a bit button on a word is not a word reader";
}

TEST_F(LocalRefresh, SlotsOfLinksAndWriteOnlySlotsAreLeftAlone) {
  local_memory.bits[5] = 1;
  PartEntry& p = part(1, 0, 'B', 5);
  // All three slots point at B5, which is 1, so a slot read by mistake would change from 7 to 1.
  // Slots 3 and 4 belong to the serial links, and slot 5 is local but write-only.
  for (int s : {3, 4, 5}) {
    p.slot_letter[s] = 'B';
    p.slot_address[s] = 5;
    p.value[s] = 7;
  }
  p.slot_link[3] = link_com1;
  p.slot_link[4] = link_com2;
  p.slot_link[5] = link_local;
  p.slot_write_only[5] = 1;
  local_memory_refresh();
  EXPECT_EQ(p.value[2], 1.0);
  EXPECT_EQ(p.value[3], 7.0);
  EXPECT_EQ(p.value[4], 7.0);
  EXPECT_EQ(p.value[5], 7.0);
}

TEST_F(LocalRefresh, AddressesPastTheAreasChangeNothing) {
  // The bit area ends at 4095, so 4096 is the first address past it.
  PartEntry& bit = part(1, 0, 'B', 4096);
  bit.value[2] = 7;
  PartEntry& word = part(12, 0, 'W', 70000);
  word.value[2] = 7;
  // The low word at W4095 exists, but the high word would be W4096, so nothing is stored, not even
  // half a value.
  PartEntry& half = part(12, data_type_u32, 'W', 4095);
  half.value[2] = 7;
  PartEntry& text = part(17, 0, 'W', 4094);
  // 64 characters would take 32 words, but only W4094 and W4095 are left. Their low bytes come
  // first, so 0x4241 and 0x4443 read as ABCD.
  text.cfg_byte[15] = 64;
  words()[4094] = 0x4241;
  words()[4095] = 0x4443;
  PartEntry& rectangle = part(24, 1, 'Z', 4093, 0);
  rectangle.value[1] = 7;
  PartEntry& unknown = part(12, 0, 'Q', 1);
  unknown.value[2] = 7;
  local_memory_refresh();
  EXPECT_EQ(bit.value[2], 7.0);
  EXPECT_EQ(word.value[2], 7.0);
  EXPECT_EQ(half.value[2], 7.0) << "a 32-bit value needs both its words";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.ascii_data)), "ABCD") << "a copy stops at the area's end";
  EXPECT_EQ(rectangle.value[1], 7.0);
  EXPECT_EQ(unknown.value[2], 7.0);
}

TEST_F(LocalRefresh, AlarmsTrendsInputsAndTriggers) {
  bit_alarms.enabled = 1;
  bit_alarms.count = 3;
  // Bit alarms take consecutive bits from the first address, so alarm 1 watches B11, the only one
  // set here.
  bit_alarms.first = {link_local, 0, 'B', 10};
  local_memory.bits[11] = 1;
  analog_alarms.enabled = 1;
  analog_alarms.count = 3;
  analog_alarms.first = {link_local, 0, 'W', 200};
  // Analog alarms are packed by the width of their first zone's type, so changing one type moves
  // every alarm after it. Here they read W200, then W201 with W202 as the high word (6 + 1 *
  // 65536), then W203.
  analog_alarms.alarms[0].zones[0].data_type = data_type_u16;
  analog_alarms.alarms[1].zones[0].data_type = data_type_u32;
  analog_alarms.alarms[2].zones[0].data_type = data_type_s16;
  words()[200] = 5;
  words()[201] = 6;
  words()[202] = 1;
  words()[203] = 0xFFFF;
  trend_group_count = 2;
  TrendGroup& trend = trend_groups[0];
  trend.kind = trend_kind_trend;
  trend.data_type = data_type_bcd16;
  // Each channel takes the next word and has its own row in samples, so channel 2 reads W302,
  // where BCD 0x56 becomes 56.
  trend.channel_count = 3;
  trend.data_address = {link_local, 0, 'W', 300};
  words()[300] = 0x12;
  words()[301] = 0x34;
  words()[302] = 0x56;
  TrendGroup& xy = trend_groups[1];
  xy.kind = trend_kind_xy;
  xy.data_type = data_type_u32;
  // One channel of an XY group fills two rows, x in samples[0] and y in samples[1]. Each 32-bit
  // value takes two words, so y starts at W312.
  xy.channel_count = 1;
  xy.data_address = {link_local, 0, 'W', 310};
  words()[310] = 1;
  words()[312] = 2;
  control_inputs[0] = {1, {link_local, 0, 'Z', 3}, 1, 0, 0};
  local_memory.recipe_words[3] = 44;
  // The clock's sync and the history collector each watch a local bit, B20 and B21, and the
  // refresh copies it into their trigger_state.
  clock_settings.sync.enabled = 1;
  clock_settings.sync.mode = 1;
  clock_settings.sync.trigger = {link_local, 0, 'B', 20};
  local_memory.bits[20] = 1;
  history_collector.enabled = 1;
  history_collector.sampling_mode = 1;
  history_collector.capacity = 10;
  history_collector.trigger_address = {link_local, 0, 'B', 21};
  local_memory.bits[21] = 1;
  local_memory_refresh();
  EXPECT_EQ(bit_alarms.alarms[0].state, 0);
  EXPECT_EQ(bit_alarms.alarms[1].state, 1);
  EXPECT_EQ(analog_alarms.alarms[0].value, 5.0);
  EXPECT_EQ(analog_alarms.alarms[1].value, 6.0 + 65536.0) << "types 0, 1, 2 read start, start+1..2, start+3";
  EXPECT_EQ(analog_alarms.alarms[2].value, -1.0);
  EXPECT_EQ(trend.samples[0][0], 12.0);
  EXPECT_EQ(trend.samples[2][0], 56.0) << "three BCD channels, one word each";
  EXPECT_EQ(xy.samples[0][0], 1.0);
  EXPECT_EQ(xy.samples[1][0], 2.0) << "y after x's two words";
  EXPECT_EQ(control_inputs[0].value, 44.0);
  EXPECT_EQ(clock_settings.sync.trigger_state, 1.0);
  EXPECT_EQ(history_collector.trigger_state, 1);
}

}  // namespace
