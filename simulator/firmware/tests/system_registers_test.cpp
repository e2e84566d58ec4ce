// The system registers: the status bits and words published on every pass, the commands
// served once, and the writable words that take over what a part or the PLC wrote.
#include "simulator/firmware/system_registers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "simulator/firmware/com_link.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_test.h"
#include "simulator/firmware/ui_task.h"

namespace {

// The settings are loaded before system_words_init(), which copies them into the words and fills
// the shadows. A later pass then sees just what the test itself changed. Calling the init first
// would publish values that the files replace afterwards.
class SystemRegisters : public fixture::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    project.set("systemPara.dat", fixture::SystemPara{}.bytes());
    project.set("com1ParaFile.dat", fixture::LinkPara{}.bytes());
    load(project);
    system_params_load();
    com1_params_load();
    system_words_init();
  }
  static uint16_t* words() { return local_memory.words; }
  static uint8_t* bits() { return local_memory.bits; }
  // Serves the command bits first and then publishes the words, without the transfers that
  // sysreg_cycle() adds. Tests call it once for each pass they want to observe.
  static void pass() {
    system_bits_service();
    system_words_update();
  }
};

TEST_F(SystemRegisters, SaveCommandsRunOnceAndReadZero) {
  struct Case {
    const char* name;
    int bit;
    const char* file;
    void (*change)();
  };
  const Case cases[] = {
      {"LB4021 system parameters", 4021, "systempara.dat", [] { system_params.saver_minutes = 9; }},
      {"LB4022 system parameters", 4022, "systempara.dat", [] { system_params.saver_minutes = 11; }},
      {"LB4019 COM1 settings", 4019, "com1parafile.dat", [] { com1_settings.default_station = 7; }},
      {"LB4020 COM2 settings", 4020, "com2parafile.dat", [] { com2_settings.default_station = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting is changed behind the back of its word, which still shows the old value. A word
    // that has not changed since it was published does not overwrite the setting, so the new value
    // reaches the file.
    c.change();
    bits()[c.bit] = 1;
    pass();
    EXPECT_EQ(bits()[c.bit], 0);
    const std::string saved = flash_file(c.file);
    EXPECT_FALSE(saved.empty());
    // The settings get another value after the save. If the command ran again on the second pass,
    // the file would hold 30 and differ from the saved copy.
    system_params.saver_minutes = 30;
    com1_settings.default_station = com2_settings.default_station = 30;
    pass();
    EXPECT_EQ(flash_file(c.file), saved) << "the command ran once";
  }
}

// LB4010 writes the group to its words, LB4011 reads it back, LB4012 stores the recipe
// words into the table; each reads 0 once served and runs once.
TEST_F(SystemRegisters, RecipeCommands) {
  RecipeSettings& r = recipe_settings;
  r.enabled = 1;
  r.items = 2;
  r.group_count = 2;
  r.transfer_flag = 1;   // writes on
  r.carried[0] = 1;      // reads on
  r.carried[1] = 1;      // read where written
  r.transfer_link = 0;
  r.transfer_letter = 'W';
  r.transfer_register = 500;
  local_memory.recipe_words[0] = 1;  // group 1
  local_memory.recipe_words[1] = 11;
  local_memory.recipe_words[2] = 12;

  bits()[4010] = 1;
  pass();
  EXPECT_EQ(bits()[4010], 0);
  EXPECT_EQ(words()[500], 11);
  EXPECT_EQ(words()[501], 12);

  // New values make the read back visible: recipe word 1 can become 21 only from LW500, since the
  // write before left 11 in both places.
  words()[500] = 21;
  words()[501] = 22;
  bits()[4011] = 1;
  pass();
  EXPECT_EQ(bits()[4011], 0);
  EXPECT_EQ(local_memory.recipe_words[1], 21);

  bits()[4012] = 1;
  pass();
  EXPECT_EQ(bits()[4012], 0);
  // The table index is group * items + item. With two items, group 1 starts at 1 * 2 = 2 and its
  // second value lies at 3.
  EXPECT_EQ(r.table[2], 21) << "group 1 in the table";
  EXPECT_EQ(r.table[3], 22);
  EXPECT_FALSE(flash_file("recipefile.dat").empty()) << "and the recipe file written";

  words()[500] = 0;
  pass();
  EXPECT_EQ(words()[500], 0) << "a command runs once";
}

TEST_F(SystemRegisters, RetainedSaveCommand) {
  retained_set_restored(1);
  words()[3000] = 1234;
  bits()[4024] = 1;
  system_bits_service();
  EXPECT_EQ(bits()[4024], 0);
  const std::string saved = flash_file("powerofflblw.dat");
  ASSERT_GE(saved.size(), 2u);
  // LW3000 is the first word in the file, low byte first: 1234 is 0x04D2, stored as D2 04. The
  // cast is needed because char may be signed, and 0xD2 would then compare as a negative number.
  EXPECT_EQ(uint8_t(saved[0]), 0xD2);
  EXPECT_EQ(uint8_t(saved[1]), 0x04);
}

// The password is put together from two words, low word first: 5 * 65536 + 0x1234 = 327680 + 4660
// = 332340. The saver time keeps one byte, 300 - 256 = 44, and the word is then corrected to show
// what was really stored. A word counts as written when it differs from the value last published.
TEST_F(SystemRegisters, WritableWordsTakeOverWhatOthersWrote) {
  system_params.current_level = 1;
  words()[4010] = 0x1234;
  words()[4011] = 0x0005;
  words()[4026] = 300;
  pass();
  EXPECT_EQ(system_params.level_passwords[0], 332340);
  EXPECT_EQ(words()[4010], 0x1234);
  EXPECT_EQ(words()[4011], 0x0005);
  EXPECT_EQ(system_params.saver_minutes, 44) << "the low byte of 300";
  EXPECT_EQ(words()[4026], 44);
  pass();
  EXPECT_EQ(words()[4008], 0x1234) << "the current level's password shows on the next pass";
  EXPECT_EQ(words()[4009], 0x0005);

  system_params.saver_minutes = 12;  // a setting screen changed it
  words()[4026] = 44;                // the word still holds what was published
  pass();
  EXPECT_EQ(system_params.saver_minutes, 12) << "a word that kept its value changes nothing";
  EXPECT_EQ(words()[4026], 12);
}

// A code outside its table leaves the setting alone, and the pass puts the old setting back into
// the word. Baud 200, for example, ends as 3 in both places, 3 being the baud code that the
// default COM1 file gives.
TEST_F(SystemRegisters, LinkCodesOutsideTheirTablesAreRefused) {
  struct Case {
    const char* name;
    int word;
    uint16_t value;
    // A pointer to member lets one loop check different settings. The port is chosen separately,
    // from the word's address.
    uint8_t LinkParams::*setting;
    uint8_t expected;
  };
  const Case cases[] = {
      {"baud 4 is 19200", 4032, 4, &LinkParams::baud_index, 4},
      {"baud 200 is no code", 4032, 200, &LinkParams::baud_index, 3},
      {"parity 3 is no code", 4031, 3, &LinkParams::parity_index, 1},
      {"parity 2 is odd", 4031, 2, &LinkParams::parity_index, 2},
      {"stop bits 2 is no code", 4033, 2, &LinkParams::stop_bits_index, 0},
      {"data bits 1 is eight", 4034, 1, &LinkParams::data_bits_index, 1},
      {"station 255", 4036, 255, &LinkParams::default_station, 255},
      {"COM2 baud 5", 4040, 5, &LinkParams::baud_index, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again for each row to bring back the default settings and fresh shadows. Otherwise an
    // accepted code from one row would become the starting value that a refused code of the next
    // row is measured against.
    SetUp();
    LinkParams& s = c.word >= 4039 ? com2_settings : com1_settings;
    words()[c.word] = c.value;
    pass();
    EXPECT_EQ(s.*c.setting, c.expected);
    EXPECT_EQ(words()[c.word], c.expected) << "the word shows the setting";
  }
}

TEST_F(SystemRegisters, StatusWordsAndBits) {
  touch_point = {123, 45};
  touch_pressed = 1;
  current_screen = 3;
  current_window = 6;
  press_cycles = 17;
  com1_settings.protocol_type = 19;
  com1_link.request_kind = request_recipe_read;
  link_activity = 0;
  // Cleared first to show that the pass itself publishes the constant, and not just the init in
  // SetUp().
  words()[4049] = 0;
  pass();
  touch_pressed = 0;
  EXPECT_EQ(words()[4049], 33012);
  EXPECT_EQ(words()[4028], 123);
  EXPECT_EQ(words()[4029], 45);
  EXPECT_EQ(words()[4030], 1);
  EXPECT_EQ(words()[4037], 19);
  EXPECT_EQ(words()[4093], 3);
  EXPECT_EQ(words()[4094], 6);
  EXPECT_EQ(words()[4070], 17);
  EXPECT_EQ(bits()[4013], 0);
  EXPECT_EQ(bits()[4014], 1);
  EXPECT_EQ(bits()[4017], 1) << "no answer yet";
  link_activity = 1;
  pass();
  EXPECT_EQ(bits()[4017], 0);
  EXPECT_EQ(bits()[4018], 0);
}

// LB4016 acts when it changes. Turning the light off leaves the idle count at 50, a second pass
// with the bit still set does nothing more, and the fall of the bit turns the light on and sets
// the count to 0.
TEST_F(SystemRegisters, BacklightFollowsTheEdgesOfLB4016) {
  saver_idle_seconds = 50;
  bits()[4016] = 1;
  pass();
  EXPECT_EQ(backlight_off, 1);
  EXPECT_EQ(saver_idle_seconds, 50);
  pass();
  EXPECT_EQ(backlight_off, 1);
  bits()[4016] = 0;
  pass();
  EXPECT_EQ(backlight_off, 0);
  EXPECT_EQ(saver_idle_seconds, 0) << "the light coming on restarts the saver count";
}

// Limits take two words, low word first: 70000 is 0x11170, so 0x1170 and 1. Text starts at LW4057
// with two characters a word, the first in the low byte: '1' and '2' give 0x3231, and a single
// last character leaves a high byte of 0. Twenty characters fill ten words, up to LW4066, which is
// why LW4067 must keep its value.
TEST_F(SystemRegisters, KeypadLimitsAndText) {
  const uint8_t text[] = {'1', '2', '3'};
  words()[4059] = 0x7777;
  keypad_words_publish(70000, -5, text, 3);
  EXPECT_EQ(words()[4053], 0x1170);
  EXPECT_EQ(words()[4054], 1);
  EXPECT_EQ(words()[4055], 0) << "a negative limit reads 0";
  EXPECT_EQ(words()[4057], 0x3231);
  EXPECT_EQ(words()[4058], 0x0033);
  EXPECT_EQ(words()[4059], 0x7777) << "words after the text keep their values";
  uint8_t long_text[40];
  std::memset(long_text, 'A', sizeof long_text);
  words()[4067] = 0x7777;
  keypad_words_publish(0, 0, long_text, sizeof long_text);
  EXPECT_EQ(words()[4066], 0x4141);
  EXPECT_EQ(words()[4067], 0x7777) << "at most 20 characters";
}

TEST_F(SystemRegisters, TheTaskCycleRunsBitsWordsAndTransfers) {
  bits()[4021] = 1;
  words()[4049] = 0;
  sysreg_cycle();
  EXPECT_EQ(bits()[4021], 0);
  EXPECT_EQ(words()[4049], 33012);
}

}  // namespace
