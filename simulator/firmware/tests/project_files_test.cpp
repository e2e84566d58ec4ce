// The whole project load: every file in its step, what the steps hand each other, the
// retained data over a restart and a new start, and an unwritable Flash folder.
#include "simulator/firmware/project_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/byte_order.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/macro_files.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

using fixture::Address;
using fixture::Bytes;

// A project with every file.
fixture::ProjectArchive full_project() {
  // EveryStepInItsPlace expects many of these values again, for example baud 5 as
  // com1_settings.baud_index, so a change here needs the matching change there.
  fixture::ProjectArchive p;
  fixture::SystemPara para;
  para.start_screen = 2;
  para.start_level = 1;
  para.passwords[1] = 0x00020001;
  p.set("systemPara.dat", para.bytes());
  fixture::LinkPara com1;
  // Family 14 with model 2 is what turns multi_station on for COM1; no station mode is set in this
  // file.
  com1.family = 14;
  com1.model = 2;
  com1.baud = 5;
  p.set("com1ParaFile.dat", com1.bytes());
  fixture::LinkPara com2;
  com2.com = 2;
  com2.family = 19;
  com2.model = 1;
  com2.station_mode = 1;
  p.set("com2ParaFile.dat", com2.bytes());
  // The content of the program is arbitrary, as the tests only look at whether it is present. No
  // program is set for COM2.
  p.set("com1Prog.bin", Bytes(64, 1));
  fixture::AlarmFile alarms;
  alarms.bits_on = true;
  alarms.first_bit = Address{0, 0, 'B', 100};
  alarms.bit_alarms = {{1, "overheat", 0, 0}};
  p.set("alarmFile.dat", alarms.bytes());
  fixture::HistoryFile history;
  history.items = {{"a", 0}, {"b", 3}, {"c", 2}};
  p.set("HistoryFile.dat", history.bytes());
  fixture::TrendFile trends;
  trends.groups.resize(2);
  p.set("trendParaFile.dat", trends.bytes());
  fixture::RecipeFile recipe;
  recipe.items = 2;
  recipe.group_names = {"first", "second"};
  // Two items in each of two groups: group 0 is 11, 12 and group 1 is 21, 22.
  recipe.words = {11, 12, 21, 22};
  p.set("recipeFile.dat", recipe.bytes());
  fixture::MacroFiles macros;
  macros.macros = {fixture::Macro{Bytes(16, 0xE1), {fixture::MacroVar{}}}};
  p.set("macroProgFile.dat", macros.program());
  p.set("macroVarFile.dat", macros.variables());
  fixture::ScreenRec window;
  window.kind = 1;
  window.width = 200;
  // Three default records put the window at index 3, the last of the four screens.
  p.set("sheetPara.dat", fixture::sheet_para({{}, {}, {}, window}));
  fixture::PageImage pages;
  // The pages get 5, 6, 7 and 8 parts, so a page mix-up would show in page_part_count.
  for (uint8_t s = 0; s < 4; ++s) pages.set_part_count(s, uint8_t(s + 5));
  p.set("WriteControlPara.dat", pages.bytes());
  // Bytes 29 and 30 hold the letters OK, and bytes 1 to 4 hold the first calibration value with
  // the high byte first.
  Bytes coordinate(128, 0);
  coordinate[29] = 'O';
  coordinate[30] = 'K';
  kv::WriteBe32(coordinate.data() + 1, 4321);
  p.set("coordinate.dat", coordinate);
  return p;
}

// The retained files an earlier run left.
void leave_retained(const fixture::FlashProject& flash) {
  // The file starts with words 3000 to 3999, two bytes each with the low byte first, followed by
  // one byte per bit from bit 3000. Bit 3001 is therefore at 2000 + 1.
  Bytes lblw(3000, 0);
  kv::WriteLe16(lblw.data(), 1234);  // word 3000
  lblw[2001] = 1;                    // bit 3001
  kv::test::WriteFile(flash.flash_file("powerofflblw.dat"), lblw.data(), lblw.size());
  Bytes alarms(35842, 0);
  // The number of history entries comes first and the entries begin at byte 2.
  alarms[0] = 3;
  std::memcpy(alarms.data() + 2, "overheat", 8);
  kv::test::WriteFile(flash.flash_file("poweroffsavehisalarm.dat"), alarms.data(), alarms.size());
  Bytes head(128, 0);
  // Unlike the words above, this header stores the high byte first: the record count, then the
  // data length in bytes. Two records of 20 bytes of clock text and 8 bytes of data make 56.
  kv::WriteBe32(head.data(), 2);
  kv::WriteBe32(head.data() + 4, 56);
  kv::test::WriteFile(flash.flash_file("poweroffhisdatalength.dat"), head.data(), head.size());
  const Bytes data(56, 7);  // two records of four words
  kv::test::WriteFile(flash.flash_file("poweroffhisdata.dat"), data.data(), data.size());
}

class ProjectFiles : public fixture::ProjectTest {};

TEST_F(ProjectFiles, EveryStepInItsPlace) {
  load(full_project());
  leave_retained(flash);
  // These two values must both be overwritten: word 10 lies outside the retained range and has to
  // be cleared, and bit 3001 has to come back as 1 from the retained file.
  local_memory.words[10] = 5;
  local_memory.bits[3001] = 0;
  project_files_load();

  EXPECT_EQ(screen_count, 4);
  EXPECT_EQ(screen_table[3].kind, 1) << "the screen table reads as many records as the page image counts";
  EXPECT_EQ(screen_table[3].width, 200);
  EXPECT_EQ(page_part_count[3], 8);
  EXPECT_EQ(trend_group_count, 2);
  EXPECT_EQ(touch_calibration.first[0], 4321);
  EXPECT_EQ(calibration_required, 0);
  EXPECT_EQ(system_params.start_screen, 2);
  EXPECT_EQ(recipe_settings.enabled, 1);
  EXPECT_EQ(bit_alarms.count, 1);
  EXPECT_EQ(alarm_history.count, 3) << "restored with the alarms";
  EXPECT_EQ(com1_settings.baud_index, 5);
  EXPECT_EQ(com1_settings.program_present, 1);
  EXPECT_EQ(com2_settings.program_present, 0) << "the COM2 program is missing";
  EXPECT_EQ(macros_present, 1);
  EXPECT_EQ(com2_protocol_flag, 1);
  EXPECT_EQ(history_collector.enabled, 1);
  EXPECT_EQ(history_collector.record_count, 2u);
  // Byte 55 is the last of the 56 retained bytes, so the whole data file has to be copied.
  EXPECT_EQ(history_ring[55], 7);

  // The recipe words start empty with group 0 in them, then the retained words come back.
  EXPECT_EQ(local_memory.words[10], 0);
  // Word 0 selects the group, so the items of group 0 start at index 1.
  EXPECT_EQ(local_memory.recipe_words[1], 11);
  EXPECT_EQ(local_memory.recipe_words[2], 12);
  EXPECT_EQ(local_memory.words[3000], 1234);
  EXPECT_EQ(local_memory.bits[3001], 1);
  // The system words come last: after the settings of both links and the retained counts.
  EXPECT_EQ(com1_settings.multi_station, 1) << "family 14 sub-type 2";
  EXPECT_EQ(history_collector.words_per_record, 4) << "recounted with COM2 in station mode";
  EXPECT_EQ(local_memory.words[4007], 2);
  EXPECT_EQ(local_memory.words[4008], 1);
  EXPECT_EQ(local_memory.words[4009], 2);
  EXPECT_EQ(local_memory.words[4032], 5) << "COM1's baud index";
  EXPECT_EQ(local_memory.words[4047], 3);
  EXPECT_EQ(local_memory.words[4048], 2);
  EXPECT_EQ(local_memory.bits[1000], 1);
}

TEST_F(ProjectFiles, MissingFilesLeaveTheirFeaturesOff) {
  load(project);  // the font image alone
  project_files_load();
  EXPECT_EQ(screen_count, 0);
  EXPECT_EQ(recipe_settings.enabled, 0);
  EXPECT_EQ(bit_alarms.enabled, 0);
  EXPECT_EQ(history_collector.enabled, 0);
  EXPECT_EQ(com1_settings.program_present, 0);
  EXPECT_EQ(macros_present, 0);
  EXPECT_EQ(trend_group_count, 0);
  EXPECT_EQ(calibration_required, 1) << "no calibration file";
  EXPECT_EQ(flash_file("poweroffhisdatalength.dat"), "") << "no history file, no retained history";
}

// The firmware of the restart test: the project load, then an idle kernel.
void loading_firmware() {
  // The load is repeated at each boot of this firmware, which is how a restart comes to read the
  // retained files again.
  project_files_load();
  OSInit();
  OSStart();
}

TEST_F(ProjectFiles, RetainedDataSurvivesARestartAndANewStart) {
  // With the virtual clock, time moves when the test advances it, so the 10 ms steps below give
  // the booted firmware its time to run.
  rt_kernel_configure(rt_clock_virtual, 1767225600);
  load(full_project());
  host_set_firmware_entry(loading_firmware);
  ASSERT_EQ(host_firmware_start(), 1);
  rt_kernel_advance_ms(10);
  EXPECT_EQ(recipe_settings.enabled, 1);

  // Word 3500 and bit 3100 lie in the retained ranges that start at 3000; word 100 does not and
  // serves as the counterexample.
  local_memory.words[3500] = 0xBEEF;
  local_memory.bits[3100] = 1;
  local_memory.words[100] = 9;  // not retained
  alarm_history.count = 1;
  std::memcpy(alarm_history.entries[0].message, "overheat", 9);
  history_collector.record_count = 1;
  // One record is 28 bytes, matching the record_count of 1 just set.
  std::memset(history_ring, 0x42, 28);

  // The restart command: the host saves, then the firmware boots again.
  host_save_retained();
  host_firmware_restart();
  rt_kernel_advance_ms(10);
  EXPECT_EQ(local_memory.words[3500], 0xBEEF);
  EXPECT_EQ(local_memory.bits[3100], 1);
  EXPECT_EQ(local_memory.words[100], 0);
  EXPECT_EQ(alarm_history.count, 1);
  EXPECT_EQ(history_collector.record_count, 1u);
  EXPECT_EQ(history_ring[27], 0x42);
  host_firmware_stop();
  host_save_retained();  // the exit
  // The entry is cleared so that a later test cannot boot this firmware by accident.
  host_set_firmware_entry(nullptr);

  // A new start of the simulator reads them from the Flash folder.
  fixture::reset_project_tables();
  // The tables were just reset, so the values checked below can only come from the files.
  ASSERT_GT(flash.reload(), 0);
  project_files_load();
  EXPECT_EQ(local_memory.words[3500], 0xBEEF);
  EXPECT_EQ(local_memory.bits[3100], 1);
  EXPECT_EQ(std::string(alarm_history.entries[0].message), "overheat");
  EXPECT_EQ(history_collector.record_count, 1u);
  EXPECT_EQ(history_ring[27], 0x42);
  host_set_retained_saver(nullptr);
}

TEST_F(ProjectFiles, AnUnwritableFlashFolderIsLoggedNotFatal) {
  flash.clear_flash();
  // A plain file now has the name of the Flash folder, so no file can be created below it.
  kv::test::WriteFile(flash.dir().path() / "Flash", "not a folder");
  fixture::ProjectArchive p = full_project();
  ASSERT_TRUE(p.write(flash.archive()));
  ASSERT_GT(flash.reload(), 0);
  const std::string log = log_of([] {
    project_files_load();
    // A value in the retained range is set before the save is tried; the save must report the
    // failure and return.
    local_memory.words[3000] = 1;
    poweroff_save_all();
  });
  EXPECT_EQ(recipe_settings.enabled, 1) << "the project files still load";
  // Both names are looked for, so a failure on one retained file must not stop the attempt on the
  // other.
  EXPECT_NE(log.find("powerofflblw.dat"), std::string::npos) << log;
  EXPECT_NE(log.find("poweroffhisdata.dat"), std::string::npos) << log;
  host_set_retained_saver(nullptr);
}

}  // namespace
