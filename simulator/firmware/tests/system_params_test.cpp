// System parameters: the first look at the project, load and save of every field, the
// one-time clock, the macro markers, the boot values of the system words and the macro
// pointers.
#include "simulator/firmware/system_params.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "common/byte_order.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

using fixture::Address;
using fixture::Bytes;

// A file where every field the panel reads has a value of its own.
fixture::SystemPara busy_para() {
  fixture::SystemPara p;
  p.panel_type = 3;
  p.portrait = 1;
  p.start_screen = 4;
  p.saver_minutes = 15;
  p.blink_period = 2;
  p.spare_6 = 9;
  p.alarm_sound_off = 1;
  p.key_sound_off = 1;
  // Items 1 and 3 onward stay at their defaults, and the load test relies on that: it expects item
  // 1 to come out with link_none. The address 0x123456 does not fit in 16 bits, so a load that cut
  // register addresses to one word would be noticed here, as would one that cut the 65536 of
  // control item 3.
  p.status_items[0] = {1, Address{1, 2, 'D', 100}};
  p.status_items[2] = {1, Address{0, 0, 'W', 0x123456}};
  p.clock_write = {1, Address{1, 1, 'D', 200}, 1, 0, Address{1, 1, 'M', 7}};
  p.clock_sync = {1, Address{2, 3, 'R', 300}, 0, 30, Address{}};
  // One password per level, level 1 first. The -7 and 0x7FFFFFFF check that the sign and the full
  // 32 bits survive the load.
  p.passwords = {1, 22, 333, 4444, 55555, 666666, -7, 0x7FFFFFFF};
  // The file counts levels from 0 and the panel from 1, so this 2 is loaded as level 3, both as
  // the current and as the default level.
  p.start_level = 2;
  p.control_items[3] = {1, Address{2, 5, 'c', 65536}};
  p.control_items[9] = {1, Address{0, 0, 'Z', 1}};
  p.saver_mode = 1;
  p.saver_screen = 7;
  p.start_picture = 1;
  p.start_picture_screen = 8;
  p.start_picture_seconds = 5;
  // The lengths of these two lists are the counts stored in the file.
  // MarkersGuardTheMacroListsAndThePassword expects 3 and 2 from the unchanged project, so a
  // longer or shorter list here changes its rows too.
  p.global_macros = {3, 1, 4};
  p.init_macros = {9, 2};
  p.admin_switch = 1;
  p.upload = 1;
  p.authority = 1;
  p.admin_password = 8888;
  p.retention = {1, 0, 1};
  p.show_cursor = 1;
  p.com_high_speed[0] = 1;
  p.level_lock = 1;
  p.english = 1;
  return p;
}

// Compares the addresses member by member. Used inside EXPECT_TRUE, a failure says that two
// addresses differ but not in which member.
bool same(const RegisterAddress& a, const RegisterAddress& b) {
  return a.link == b.link && a.station == b.station && a.letter == b.letter && a.address == b.address;
}

// current_level is not compared, because a load sets it from the stored start level and not from
// the value in force at the save. In the round trip below the copy holds 3 and the reloaded
// parameters 8. The global scope in ::SystemParams keeps the firmware's struct apart from the
// fixture class of the same name declared further down.
void expect_same(const ::SystemParams& a, const ::SystemParams& b) {
  EXPECT_EQ(a.panel_type, b.panel_type);
  EXPECT_EQ(a.start_screen, b.start_screen);
  EXPECT_EQ(a.saver_minutes, b.saver_minutes);
  EXPECT_EQ(a.blink_period, b.blink_period);
  EXPECT_EQ(a.spare_6, b.spare_6);
  EXPECT_EQ(a.alarm_sound_off, b.alarm_sound_off);
  EXPECT_EQ(a.key_sound_off, b.key_sound_off);
  for (int i = 0; i < level_count; ++i) EXPECT_EQ(a.level_passwords[i], b.level_passwords[i]) << "level " << i + 1;
  EXPECT_EQ(a.default_level, b.default_level);
  EXPECT_EQ(a.saver_mode, b.saver_mode);
  EXPECT_EQ(a.saver_screen, b.saver_screen);
  EXPECT_EQ(a.start_picture_enabled, b.start_picture_enabled);
  EXPECT_EQ(a.start_picture_screen, b.start_picture_screen);
  EXPECT_EQ(a.start_picture_seconds, b.start_picture_seconds);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.options_660[i], b.options_660[i]) << "byte " << 660 + i;
  EXPECT_EQ(a.cursor_visible, b.cursor_visible);
  EXPECT_EQ(a.part_option, b.part_option);
  EXPECT_EQ(a.ui_language, b.ui_language);
}

// Inside the tests the plain name SystemParams means this class, so the firmware's struct has to
// be written ::SystemParams there.
class SystemParams : public fixture::ProjectTest {
 protected:
  // Puts the bytes into the project and loads the project into the Flash folder. A test then calls
  // system_params_load() itself to fill the globals. The archive name has a capital P, while the
  // tests read the stored copy back as systempara.dat.
  void load_para(const Bytes& file) {
    project.set("systemPara.dat", file);
    load(project);
  }
};

// Two round trips. The first loads a file and saves it unchanged, which must give identical bytes.
// The second changes fields in memory, saves, wipes the tables and loads again, so a field that
// the save forgets comes back with its old value and fails.
TEST_F(SystemParams, LoadTakesEveryFieldAndSaveGivesItBack) {
  const Bytes file = busy_para().bytes();
  load_para(file);
  system_params_load();

  const ::SystemParams& p = system_params;
  EXPECT_EQ(p.panel_type, 3);
  EXPECT_EQ(portrait_mode, 1);
  EXPECT_EQ(p.start_screen, 4);
  EXPECT_EQ(p.saver_minutes, 15);
  EXPECT_EQ(p.blink_period, 2);
  EXPECT_EQ(p.spare_6, 9);
  EXPECT_EQ(p.alarm_sound_off, 1);
  EXPECT_EQ(p.key_sound_off, 1);
  EXPECT_EQ(p.level_passwords[2], 333);
  EXPECT_EQ(p.level_passwords[6], -7);
  EXPECT_EQ(p.level_passwords[7], 0x7FFFFFFF);
  EXPECT_EQ(p.current_level, 3) << "byte 152 + 1";
  EXPECT_EQ(p.default_level, 3);
  EXPECT_EQ(p.saver_mode, 1);
  EXPECT_EQ(p.saver_screen, 7);
  EXPECT_EQ(p.start_picture_enabled, 1);
  EXPECT_EQ(p.start_picture_screen, 8);
  EXPECT_EQ(p.start_picture_seconds, 5);
  EXPECT_EQ(p.options_660[0], 1);
  EXPECT_EQ(p.options_660[2], 1);
  EXPECT_EQ(p.cursor_visible, 1);
  EXPECT_EQ(p.part_option, 1);
  EXPECT_EQ(p.ui_language, 1);

  EXPECT_EQ(plc_control_items[0].enabled, 1);
  EXPECT_TRUE(same(plc_control_items[0].where, {1, 2, 'D', 100}));
  EXPECT_TRUE(same(plc_control_items[2].where, {0, 0, 'W', 0x123456}));
  EXPECT_EQ(plc_control_items[1].where.link, link_none) << "a switched-off item carries no address";
  // Item 5 has no entry in busy_para(), yet it gets a word count of 1, so the count does not
  // depend on the item being switched on. The same holds for the count of control input 0 below.
  EXPECT_EQ(plc_control_items[5].word_count, 1);
  EXPECT_TRUE(same(control_inputs[3].where, {2, 5, 'c', 65536}));
  EXPECT_EQ(control_inputs[9].enabled, 1);
  EXPECT_EQ(control_inputs[0].count, 1);

  // The two exchanges differ on purpose of coverage: the write one has mode 1 with a trigger bit
  // and the sync one mode 0 with a period of 30. Swapping the two blocks during the load would
  // fail on both.
  const ClockExchange& w = clock_settings.write;
  const ClockExchange& s = clock_settings.sync;
  EXPECT_EQ(w.enabled, 1);
  EXPECT_TRUE(same(w.words, {1, 1, 'D', 200}));
  EXPECT_EQ(w.mode, 1);
  EXPECT_TRUE(same(w.trigger, {1, 1, 'M', 7}));
  EXPECT_EQ(s.period, 30);
  EXPECT_TRUE(same(s.words, {2, 3, 'R', 300}));
  EXPECT_EQ(w.word_count, 7);
  EXPECT_EQ(w.trigger_count, 1);
  EXPECT_EQ(s.word_count, 7);

  EXPECT_EQ(global_macros.count, 3);
  EXPECT_EQ(global_macros.numbers[2], 4);
  // last_index is the count less one, here 3 - 1 = 2. An empty list has 0 and not -1, as the
  // marker test below checks.
  EXPECT_EQ(global_macros.last_index, 2);
  EXPECT_EQ(init_macros.count, 2);
  EXPECT_EQ(init_macros.numbers[0], 9);
  EXPECT_EQ(init_macros.last_index, 1);
  EXPECT_EQ(std::memcmp(admin_password.marker, "APSW", 4), 0);
  EXPECT_EQ(admin_password.flag_495, 1);
  EXPECT_EQ(admin_password.flag_497, 1);
  EXPECT_EQ(admin_password.password, 8888);

  // Unchanged, the save writes the file the compiler wrote, byte for byte: the bytes the
  // panel does not read (5, ConditionMacro, the high-speed switches) included.
  system_params_save();
  EXPECT_EQ(flash_file("systempara.dat"), std::string(file.begin(), file.end()));

  // Every field changed, saved and loaded again from the Flash folder at the next start.
  system_params.start_screen = 6;
  system_params.level_passwords[0] = -123456;
  // current_level is still 3 from the first load. That it reads 8 after the reload shows that the
  // start level was stored, as 7, and raised by one again.
  system_params.default_level = 8;
  system_params.ui_language = 0;
  portrait_mode = 0;
  control_inputs[4] = ControlInput{1, {1, 9, 'D', 999}, 1, 0, 0};
  clock_settings.sync.trigger = {2, 1, 'X', 17};
  global_macros.numbers[0] = 42;
  system_params_save();
  // The copy has to be taken before the reset, which clears system_params. Without the reset,
  // values still in memory could pass for values read from the file.
  const ::SystemParams saved = system_params;
  fixture::reset_project_tables();
  ASSERT_GT(flash.reload(), 0);
  system_params_load();
  expect_same(saved, system_params);
  EXPECT_EQ(portrait_mode, 0);
  EXPECT_EQ(system_params.current_level, 8) << "the start level written as level - 1";
  EXPECT_TRUE(same(control_inputs[4].where, {1, 9, 'D', 999}));
  EXPECT_TRUE(same(clock_settings.sync.trigger, {2, 1, 'X', 17}));
  EXPECT_EQ(global_macros.numbers[0], 42);
}

// project_check() is the early look at the file, before system_params_load(). It gives 1 when the
// file is exactly 1024 bytes long and byte 252 is exactly 1. It fills the portrait and
// start-picture fields and leaves start_screen at 0, even for a good file.
TEST_F(SystemParams, ProjectCheckReportsTheStartPicture) {
  struct row { const char* name; std::function<void(Bytes&)> damage; bool present; int expected; };
  const row rows[] = {
      {"start picture on", [](Bytes&) {}, true, 1},
      {"start picture off", [](Bytes& b) { b[252] = 0; }, true, 0},
      {"byte 252 of 2 is no start picture", [](Bytes& b) { b[252] = 2; }, true, 0},
      {"missing file", [](Bytes&) {}, false, 0},
      {"one byte short", [](Bytes& b) { b.pop_back(); }, true, 0},
      {"one byte long", [](Bytes& b) { b.push_back(0); }, true, 0},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    Bytes file = busy_para().bytes();
    r.damage(file);
    // A new archive for each row keeps the file set by an earlier row from standing in for the
    // missing one.
    fixture::ProjectArchive archive;
    if (r.present) archive.set("systemPara.dat", file);
    ASSERT_GT(flash.load(archive), 0) << r.name;
    EXPECT_EQ(project_check(), r.expected) << r.name;
    // The fields depend on the file's size and not on byte 252: with that byte at 0 or 2 the
    // result is 0, but the start-picture screen is still read as 8.
    const bool read = r.present && file.size() == 1024;
    EXPECT_EQ(system_params.start_picture_screen, read ? 8 : 0) << r.name;
    EXPECT_EQ(portrait_mode, read ? 1 : 0) << r.name;
    EXPECT_EQ(system_params.start_screen, 0) << r.name << ": only the start-up bytes are read";
  }
}

// The size must be exactly 1024. A wrong size leaves the parameters as they were, which the value
// 77 shows, and the log names the file. An empty file is refused without a log entry.
TEST_F(SystemParams, DamagedFilesChangeNothingAndAreLogged) {
  struct row { const char* name; size_t size; bool logged; };
  const row rows[] = {{"empty", 0, false}, {"one byte short", 1023, true}, {"longer", 1025, true}};
  for (const row& r : rows) {
    fixture::reset_project_tables();
    system_params.start_screen = 77;
    Bytes file = busy_para().bytes();
    // resize() cuts the good file to 0 or 1023 bytes, or adds one zero byte for 1025, so the size
    // is the sole fault in each row.
    file.resize(r.size, 0);
    load_para(file);
    // Just the parameter load is captured. load_para() has run before, so messages from loading
    // the project cannot satisfy the check.
    const std::string log = log_of([] { system_params_load(); });
    EXPECT_EQ(system_params.start_screen, 77) << r.name;
    EXPECT_EQ(global_macros.count, 0) << r.name;
    EXPECT_EQ(log.find("systempara.dat") != std::string::npos, r.logged) << r.name << ": " << log;
  }
}

TEST_F(SystemParams, TheClockIsSetOncePerDownload) {
  fixture::SystemPara p = busy_para();
  p.set_clock_once = 1;
  // The year is stored as two digits and loaded with 2000 added: 26 becomes 2026. The other six
  // fields pass through unchanged, the weekday 7 included.
  p.clock = {26, 9, 6, 23, 59, 58, 7};  // Sunday is 7 in the file
  const Bytes file = p.bytes();
  load_para(file);
  system_params_load();
  const int expected[7] = {2026, 9, 6, 23, 59, 58, 7};  // and is kept as it came
  for (int i = 0; i < 7; ++i) EXPECT_EQ(clock_setting[i], expected[i]) << "field " << i;

  // Written back at once with byte 90 cleared and nothing else changed.
  std::string written = flash_file("systempara.dat");
  ASSERT_EQ(written.size(), 1024u);
  EXPECT_EQ(written[90], 0);
  // Putting the flag back to 1 must give the original file again. Comparing the whole string this
  // way proves that byte 90 is the single difference.
  written[90] = 1;
  EXPECT_EQ(written, std::string(file.begin(), file.end()));

  // The next start reads the panel's copy and leaves the clock alone.
  std::memset(clock_setting, 0, sizeof clock_setting);
  ASSERT_GT(flash.reload(), 0);
  system_params_load();
  // The field was zeroed before the second load, so a clock set again from the file would show
  // 2026 here.
  EXPECT_EQ(clock_setting[0], 0);
}

// Each list and the password count only when their marker is in the file. Without it the numbers
// stored there are ignored and the count is 0. Counts above the table size are cut: 70 global
// macros to 64 and 17 initial macros to 16.
TEST_F(SystemParams, MarkersGuardTheMacroListsAndThePassword) {
  struct row {
    const char* name;
    std::function<void(fixture::SystemPara&)> change;
    int globals, inits;
    bool admin;
  };
  const row rows[] = {
      {"all markers", [](fixture::SystemPara&) {}, 3, 2, true},
      {"no GoableMacro: numbers are ignored", [](fixture::SystemPara& p) { p.global_marker = false; }, 0, 2, true},
      {"no InitMacro", [](fixture::SystemPara& p) { p.init_marker = false; }, 3, 0, true},
      {"no APSW", [](fixture::SystemPara& p) { p.admin_marker = false; }, 3, 2, false},
      {"70 global macros run 64", [](fixture::SystemPara& p) { p.global_macros.assign(70, 1); }, 64, 2, true},
      {"17 initial macros run 16", [](fixture::SystemPara& p) { p.init_macros.assign(17, 1); }, 3, 16, true},
  };
  for (const row& r : rows) {
    // The tables are wiped for each row, otherwise the password or list of the row before could
    // hide a load that wrongly kept old values.
    fixture::reset_project_tables();
    fixture::SystemPara p = busy_para();
    r.change(p);
    load_para(p.bytes());
    system_params_load();
    EXPECT_EQ(global_macros.count, r.globals) << r.name;
    if (r.globals > 0) {
      EXPECT_EQ(global_macros.last_index, r.globals - 1) << r.name;
    }
    EXPECT_EQ(init_macros.count, r.inits) << r.name;
    EXPECT_EQ(admin_password.password, r.admin ? 8888 : 0) << r.name;
    EXPECT_EQ(admin_password.flag_495, r.admin ? 1 : 0) << r.name;
    if (r.globals == 0) {
      EXPECT_EQ(global_macros.last_index, 0) << r.name << ": cleared";
      EXPECT_EQ(global_macros.numbers[0], 0) << r.name;
    }
  }
}

TEST_F(SystemParams, SystemWordsStartFromTheSettings) {
  // The zone is fixed before the clock starts, so the broken-down time does not depend on the zone
  // of the machine that runs the test. tzset() makes the C library take over the changed variable.
  setenv("TZ", "UTC", 1);
  tzset();
  rt_kernel_configure(rt_clock_virtual, 1788739198);  // Sunday 2026-09-06 23:59:58 UTC
  system_params.current_level = 3;
  // Passwords fill two words each, low word first, from LW4010 for level 1. Level 3 therefore lies
  // at 4010 + 2 * 2 = 4014, and level 8 at 4024, where -2 reads 0xFFFE, 0xFFFF. The current
  // level's password appears a second time at LW4008 and LW4009.
  system_params.level_passwords[2] = 0x12345678;
  system_params.level_passwords[7] = -2;
  system_params.saver_minutes = 5;
  system_params.blink_period = 6;
  system_params.key_sound_off = 1;
  com1_settings = LinkParams{3, 1, 2, 1, 8, 7, 4, 10, 3, 19, 0, 0, 1};
  com2_settings = LinkParams{};
  com2_settings.protocol_type = 14;
  com2_settings.protocol_subtype = 2;
  alarm_history.count = 12;
  // More records than a word can count: LW4048 shows the low 16 bits, 70000 - 65536 = 4464.
  history_collector.record_count = 70000;
  local_memory.words[4051] = 1;
  local_memory.bits[4010] = 1;
  // The link records are given leftovers on purpose. The init must clear the counters, the poll
  // position and both write counts, but must leave link_failed as it is.
  com1_link.read_pending = com1_link.retries = com1_link.frame_count = 1;
  com1_link.rx_count = 500;
  com1_link.link_failed = 1;
  com2_link.poll_index = 9;
  com1_write_count = 4;
  com2_write_count = 20;

  system_words_init();
  const uint16_t* w = local_memory.words;
  for (int b = 1000; b <= 1009; ++b) EXPECT_EQ(local_memory.bits[b], 1) << "bit " << b;
  // The order is second, minute, hour, day, month, two-digit year, weekday. Sunday is 0 in these
  // words, whereas the parameter file writes it as 7.
  const uint16_t clock[7] = {58, 59, 23, 6, 9, 26, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w[4000 + i], clock[i]) << "clock word " << 4000 + i;
  EXPECT_EQ(w[4007], 3);
  EXPECT_EQ(w[4008], 0x5678);
  EXPECT_EQ(w[4009], 0x1234);
  EXPECT_EQ(w[4014], 0x5678);
  EXPECT_EQ(w[4015], 0x1234);
  EXPECT_EQ(w[4024], 0xFFFE);
  EXPECT_EQ(w[4025], 0xFFFF);
  EXPECT_EQ(w[4026], 5);
  EXPECT_EQ(w[4027], 6);
  // The words do not follow the member order of LinkParams: LW4031 holds the parity code 2, the
  // third member, and LW4032 the baud code 3, the first.
  const uint16_t com1_words[8] = {2, 3, 1, 1, 7, 4, 19, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w[4031 + i], com1_words[i]) << "word " << 4031 + i;
  EXPECT_EQ(w[4045], 14);
  EXPECT_EQ(w[4046], 2);
  EXPECT_EQ(w[4047], 12);
  EXPECT_EQ(w[4048], uint16_t(70000));
  EXPECT_EQ(w[4049], 33012);
  EXPECT_EQ(w[4050], 1);
  EXPECT_EQ(w[4051], 1) << "not touched";
  // A shadow is indexed by the address less 4000. Word 51 and bit 10 were set by the test before
  // the init, so the shadows take over what is already in memory as well as what the init writes.
  EXPECT_EQ(sysreg_word_shadow[26], 5);
  EXPECT_EQ(sysreg_word_shadow[51], 1);
  EXPECT_EQ(sysreg_bit_shadow[10], 1);

  EXPECT_EQ(com1_link.read_pending, 0);
  EXPECT_EQ(com1_link.retries, 0);
  EXPECT_EQ(com1_link.frame_count, 0);
  EXPECT_EQ(com1_link.rx_count, 0);
  EXPECT_EQ(com1_link.link_failed, 1) << "the boot clears it, not the system words";
  EXPECT_EQ(com2_link.poll_index, 0);
  EXPECT_EQ(com1_write_count, 0);
  EXPECT_EQ(com2_write_count, 0);
  // multi_station is worked out from the protocol during the init. COM1 with 19/0 ends at 0, and
  // COM2 with 14/2 at 1 although its settings started from zeros.
  EXPECT_EQ(com1_settings.multi_station, 0);
  EXPECT_EQ(com2_settings.multi_station, 1) << "family 14 sub-type 2 carries stations";

  // A level outside 1..8 leaves the level's password words alone.
  local_memory.words[4008] = 0xAAAA;
  local_memory.words[4009] = 0xBBBB;
  system_params.current_level = 0;
  system_words_init();
  EXPECT_EQ(local_memory.words[4007], 0);
  EXPECT_EQ(local_memory.words[4008], 0xAAAA);
  EXPECT_EQ(local_memory.words[4009], 0xBBBB);
}

// The flag depends on both the family and the sub-type. Family 19 has it with sub-types 1 and 3
// but not 0, and family 15 with 2 but not 1. Both ports get the same settings, so a port that used
// the other's rule or was skipped shows up.
TEST_F(SystemParams, MacroPointersAndProtocolFlags) {
  struct row { uint8_t family, model; int flag; };
  const row rows[] = {{19, 1, 1}, {15, 2, 1}, {19, 3, 1}, {19, 0, 0}, {15, 1, 0}, {0, 0, 0}, {14, 2, 0}};
  for (const row& r : rows) {
    com1_settings.protocol_type = r.family;
    com1_settings.protocol_subtype = r.model;
    com2_settings.protocol_type = r.family;
    com2_settings.protocol_subtype = r.model;
    com1_link.frame_count = 3;
    macro_pointers_init();
    EXPECT_EQ(com1_protocol_flag, r.flag) << int(r.family) << "/" << int(r.model);
    EXPECT_EQ(com2_protocol_flag, r.flag) << int(r.family) << "/" << int(r.model);
    EXPECT_EQ(com1_link.frame_count, 0);
  }
  // The slots hold the addresses of the live arrays and counters, not copies, so what is written
  // through a slot lands directly in the panel's memory.
  EXPECT_EQ(macro_pointer_slots[macro_slot_local_bits], local_memory.bits);
  EXPECT_EQ(macro_pointer_slots[macro_slot_local_words], local_memory.words);
  EXPECT_EQ(macro_pointer_slots[macro_slot_recipe_words], local_memory.recipe_words);
  EXPECT_EQ(macro_pointer_slots[macro_slot_part_table], part_table);
  EXPECT_EQ(macro_pointer_slots[macro_slot_com1_write_queue], com1_write_queue);
  EXPECT_EQ(macro_pointer_slots[macro_slot_com1_write_count], &com1_write_count);
  // The macro library's service table: the sleep is served, the ports stay with the links.
  const auto* services = static_cast<const MacroServices*>(macro_pointer_slots[macro_slot_services]);
  // A fatal check, because the pointer is followed in the next lines.
  ASSERT_EQ(services, &macro_services);
  EXPECT_EQ(services->version, 1u);
  EXPECT_NE(services->delay_ms, nullptr);
  EXPECT_EQ(services->get_char, nullptr);
  EXPECT_EQ(services->put_chars, nullptr);
}

}  // namespace
