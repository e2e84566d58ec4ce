// The history control task's passes: the write-backs, the control inputs, the clock
// exchanges, the history collector's sampling and its records of local data, and the
// communication indicator.
#include "simulator/firmware/history_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/rt_kernel.h"
#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"

namespace {

// Texts and words of record `record` of the ring.
std::string record_text(uint32_t record, uint32_t offset) {
  // The record size follows the collector's item count: 20 stamp bytes plus 2 for a one-word item,
  // so 28 with four items. Reading with another item_count than the records were taken with lands
  // in the wrong place.
  const uint8_t* at = history_ring + record * history_record_size() + offset;
  // A text field is 10 bytes wide, so the length search stops there even when no terminator is
  // found.
  return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), 10));
}
uint16_t record_word(uint32_t record, uint32_t k) {
  // The words follow the date and time texts, so history_record_head skips both before the k-th
  // pair of bytes.
  const uint8_t* at = history_ring + record * history_record_size() + history_record_head + 2 * k;
  return uint16_t(at[0] | at[1] << 8);
}

// The panel clock at 14:05:09 on 6 May 2024 (UTC), the alarm task's start delay passed,
// a poll list of one record (so the indicator leaves the box alone).
class HistoryControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stamps are compared as texts, so the time zone must be fixed before the clock is set;
    // another zone would shift 14:05:09.
    setenv("TZ", "UTC", 1);
    tzset();
    rt_kernel_configure(rt_clock_virtual, 1715004309);
    fixture::reset_project_tables();
    runtime_tables_reset();
    blink_clock_reset();
    control_writeback_all_pending = 0;
    alarm_startup_count_b = 20;
    poll_list_count = 1;
    // The screen input is checked against this count: 10 is refused as a target, while 3 is taken.
    screen_count = 10;
  }
  // The tables and the collector are globals, so what a test leaves in them would otherwise reach
  // the tests that follow.
  void TearDown() override {
    fixture::reset_project_tables();
    runtime_tables_reset();
    blink_clock_reset();
  }
  static void passes(int n) {
    // The pass is called directly, without a running task. Periods are counted in passes of 0.3 s,
    // so 10 passes stand for 3 s.
    for (int i = 0; i < n; ++i) history_control_pass();
  }
  // A collector of `words` one-word items on local words from LW100.
  static HistoryCollector& local_collector(int words, uint32_t capacity) {
    // This fills in the global collector and returns a reference to it. Fields not set here, such
    // as period and sampling_mode, keep their values, so a test that needs them sets them
    // afterwards.
    HistoryCollector& h = history_collector;
    h.enabled = 1;
    h.item_count = uint8_t(words);
    h.capacity = capacity;
    h.data_address = {link_local, 0, local_letter_word, 100};
    return h;
  }
};

TEST_F(HistoryControl, ALocalRecordHoldsTheStampAndTheWordsLowByteFirst) {
  local_collector(4, 1000);
  const uint16_t words[] = {0x1234, 7, 0xFFFF, 42};
  std::memcpy(&local_memory.words[100], words, sizeof words);
  history_record_local();
  // 20 bytes of stamp and 4 words of 2 bytes make 28.
  EXPECT_EQ(history_record_size(), 28u);
  ASSERT_EQ(history_collector.record_count, 1u);
  EXPECT_EQ(record_text(0, 0), "24/05/06");
  EXPECT_EQ(record_text(0, 10), "14:05:09");
  // Checked as raw bytes, because record_word would hide a wrong order if writer and reader
  // swapped alike: 0x1234 must lie as 0x34, 0x12.
  EXPECT_EQ(history_ring[20], 0x34);
  EXPECT_EQ(history_ring[21], 0x12);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(record_word(0, k), words[k]);

  // Another letter reads the recipe words; words past the area's end read as 0.
  history_collector.data_address = {link_local, 0, local_letter_recipe, 4094};
  // Four items from 4094 ask for words 4094 to 4097. The first two exist and get values of their
  // own; the third is already past the end.
  local_memory.recipe_words[4094] = 9;
  local_memory.recipe_words[4095] = 8;
  history_record_local();
  ASSERT_EQ(history_collector.record_count, 2u);
  EXPECT_EQ(record_word(1, 0), 9);
  EXPECT_EQ(record_word(1, 1), 8);
  EXPECT_EQ(record_word(1, 2), 0);
  history_collector.data_address = {link_local, 0, local_letter_word, 70000};
  history_record_local();
  EXPECT_EQ(record_word(2, 0), 0) << "an address past the area records zeros";
}

TEST_F(HistoryControl, AFullRingDropsItsOldestOrStopsTaking) {
  struct row {
    const char* name;
    uint32_t capacity;
    uint8_t stop_when_full;
    uint32_t count;       // after 101 passes that each take a sample
    uint16_t first_word;  // the first record's word
  } rows[] = {
      {"capacity 100: the 101st drops the first", 100, 0, 100, 2},
      {"stop when full: no 101st", 100, 1, 100, 1},
      {"capacity 0 keeps only the newest", 0, 0, 1, 101},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Rows share the global collector, so the record count of the row before must go. The ring's
    // bytes may stay, since new records overwrite them.
    history_collector = {};
    HistoryCollector& h = local_collector(1, r.capacity);
    h.stop_when_full = r.stop_when_full;
    h.period = 0;  // a sample every pass
    // The sample's value is its number, so the first record's word tells which samples were
    // dropped: 2 means that sample 1 went, 101 that one hundred did.
    for (uint16_t v = 1; v <= 101; ++v) {
      local_memory.words[100] = v;
      history_sampling_step();
    }
    EXPECT_EQ(h.record_count, r.count);
    // Record 0 is read at the ring's start even after a drop and must be the oldest one left.
    // Records therefore move down when one is dropped; there is no wrapping start index to follow.
    EXPECT_EQ(record_word(0, 0), r.first_word);
  }
}

TEST_F(HistoryControl, ALargeRingKeepsWholeRecords) {
  // The capacity of 100000 is more than the ring's memory can hold, so here the memory sets the
  // limit: 32914 records of 28 bytes take 921592 bytes, and one more would not fit whole.
  HistoryCollector& h = local_collector(4, 100000);
  for (int i = 0; i < 32914; ++i) history_record_local();
  EXPECT_EQ(h.record_count, 32914u);
  EXPECT_EQ(h.record_count * history_record_size(), 921592u);
  // The records so far hold 0 in this word, so the 5 marks the newest one, which must end up in
  // the last place, index 32913.
  local_memory.words[100] = 5;
  history_record_local();
  EXPECT_EQ(h.record_count, 32914u) << "a further record drops the oldest";
  EXPECT_EQ(record_word(32913, 0), 5);
}

TEST_F(HistoryControl, TheFillNoticeIsWrittenOnceAtItsLevel) {
  HistoryCollector& h = local_collector(1, 100);
  h.fill_notice = 1;
  // The level is a share of the capacity: 50 percent of 100 is reached by the 50th record, not by
  // the 49th.
  h.fill_percentage = 50;
  h.notice_address = {link_local, 0, local_letter_bit, 3500};
  for (int i = 1; i <= 49; ++i) history_record_local();
  EXPECT_EQ(local_memory.bits[3500], 0);
  history_record_local();
  EXPECT_EQ(local_memory.bits[3500], 1) << "the 50th record";
  // The bit is cleared by hand so that a second write would show. Records 51 to 150 go past the
  // level, fill the ring and then drop old ones at a steady count of 100.
  local_memory.bits[3500] = 0;
  for (int i = 51; i <= 150; ++i) history_record_local();
  EXPECT_EQ(local_memory.bits[3500], 0) << "once";

  // On a PLC link the notice is a write request.
  history_collector.record_count = 49;
  // Putting the count back to 49 makes the next record the 50th again, and the notice is given a
  // second time. It depends on the count reaching the level, not on a flag that would need a
  // reset.
  h.notice_address = {link_com2, 3, 'M', 12};
  history_record_local();
  ASSERT_EQ(com2_write_count, 1);
  EXPECT_EQ(com2_write_queue[0].address, 12u);
  EXPECT_EQ(com2_write_queue[0].value, 1.0);
}

TEST_F(HistoryControl, SamplesComeOncePerPeriodAfterTheStartDelay) {
  HistoryCollector& h = local_collector(1, 1000);
  h.period = 1;
  // One below the value at which sampling may begin. Without the delay these 10 passes, 3 s, would
  // have taken samples.
  alarm_startup_count_b = 19;
  passes(10);
  EXPECT_EQ(h.record_count, 0u) << "not before the alarm task's 16 s";
  alarm_startup_count_b = 20;
  passes(100);  // 30 s
  EXPECT_EQ(h.record_count, 30u);
  // At 3 s a sample falls due every 10 passes, so 100 passes give 10. The count is zeroed first so
  // that the earlier 30 don't mix in.
  h.period = 3;
  h.record_count = 0;
  passes(100);
  EXPECT_EQ(h.record_count, 10u);

  // A sample of PLC data is asked of the link and awaited.
  h.record_count = 0;
  h.data_address = {link_com1, 1, 'D', 0};
  passes(10);
  // The 10 passes cover one period of 3 s, so a sample has fallen due. It is marked as pending and
  // no record is made, since no link answers here.
  EXPECT_EQ(h.sample_pending, 1);
  EXPECT_EQ(h.record_count, 0u);
  const uint16_t counted = h.pass_counter;
  passes(10);
  EXPECT_EQ(h.pass_counter, counted) << "periodic sampling waits for the answer";
}

TEST_F(HistoryControl, TriggeredAndHourlySamples) {
  HistoryCollector& h = local_collector(1, 1000);
  h.sampling_mode = 1;
  // The level rises at the second, fifth and eighth steps. The repeated 1 at the third must not
  // count as another edge.
  const uint8_t trigger[] = {0, 1, 1, 0, 1, 0, 0, 1};
  for (uint8_t t : trigger) {
    h.trigger_state = t;
    history_sampling_step();
  }
  EXPECT_EQ(h.record_count, 3u) << "one sample per rising edge";

  h.record_count = 0;
  h.sampling_mode = 2;
  h.minute = 30;
  // The triggered part left its last level, 1, in trigger_state, so the field gets a clock reading
  // before the hourly mode runs.
  h.trigger_state = uint8_t(rtc_get(5));
  // 2400 steps of 3 s run from 14:05:09 to 16:05:09 and cross 14:30 and 15:30. About 20 steps fall
  // within each of those minutes, so sampling on a plain match of the minute would give far more
  // than two.
  for (int step = 0; step < 2 * 60 * 20; ++step) {  // two hours in 3 s steps
    rt_kernel_advance_ms(3000);
    history_sampling_step();
  }
  EXPECT_EQ(h.record_count, 2u) << "exactly one sample an hour";
}

TEST_F(HistoryControl, TheScreenInputSwitchesAfterHoldingFivePasses) {
  ControlInput& c = control_inputs[0];
  c.enabled = 1;
  // Equal value and previous mean a settled input; the 3 assigned next is then a change that has
  // to hold.
  c.value = c.previous = 2;
  c.value = 3;
  passes(4);
  EXPECT_EQ(screen_change_pending, 0);
  passes(1);
  EXPECT_EQ(screen_change_pending, 1);
  EXPECT_EQ(screen_change_target, 3);

  screen_change_pending = 0;
  // After the switch to 3 the settled value is 3. Holding 4 for three passes and returning leaves
  // no difference, so the ten passes after it have nothing to count.
  c.value = 4;
  passes(3);
  c.value = 3;  // back within 5 passes
  passes(10);
  EXPECT_EQ(screen_change_pending, 0) << "a flicker switches nothing";

  // Values beyond the screen count or no number switch nothing; a screen change of the
  // panel's own is adopted without switching.
  for (double bad : {10.0, -1.0, 1e300, std::nan("")}) {
    c.value = bad;
    passes(6);
    EXPECT_EQ(screen_change_pending, 0) << bad;
  }
  c.value = c.previous = 3;
  c.value = 5;
  // This flag stands for a change made by the panel itself. The pass copies the value into
  // previous, so the hold count never starts and the panel is not sent to a screen again.
  screen_writeback_pending = 1;
  passes(1);
  EXPECT_EQ(c.previous, 5.0);
  passes(6);
  EXPECT_EQ(screen_change_pending, 0);
}

TEST_F(HistoryControl, LevelGroupAndTransferInputs) {
  ControlInput& level = control_inputs[3];
  level.enabled = 1;
  system_params.current_level = 1;
  plc_control_items[2].enabled = 1;
  plc_control_items[2].where = {link_local, 0, local_letter_word, 200};
  struct row {
    double value;
    uint8_t level;
  } rows[] = {{8, 1}, {5, 5}, {-1, 5}, {std::nan(""), 5}, {7.9, 7}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    level.value = r.value;
    passes(1);
    EXPECT_EQ(system_params.current_level, r.level);
    // The word stays 0 in the first row because the refused 8 changed no level and nothing was
    // published.
    EXPECT_EQ(local_memory.words[200], r.level == 1 ? 0 : r.level) << "the level is published";
  }

  RecipeSettings& recipe = recipe_settings;
  recipe.enabled = 1;
  recipe.items = 2;
  recipe.group_count = 3;
  // Groups lie one after another in the table, so group 2 of two items begins at 2 x 2 = 4.
  recipe.table[4] = 44;
  recipe.table[5] = 55;
  ControlInput& group = control_inputs[1];
  group.enabled = 1;
  group.value = 2;
  passes(1);
  // The first recipe word receives the group number and the group's items follow from word 1.
  EXPECT_EQ(local_memory.recipe_words[0], 2);
  EXPECT_EQ(local_memory.recipe_words[1], 44);
  EXPECT_EQ(local_memory.recipe_words[2], 55);
  // With three groups the numbers run from 0 to 2. A refused number leaves the loaded group as it
  // is.
  group.value = 3;  // not a group
  passes(1);
  EXPECT_EQ(local_memory.recipe_words[0], 2);

  recipe.transfer_flag = 1;
  recipe.transfer_link = link_local;
  recipe.transfer_letter = local_letter_word;
  recipe.transfer_register = 300;
  ControlInput& transfer = control_inputs[2];
  transfer.enabled = 1;
  transfer.value = 2;
  passes(1);
  EXPECT_EQ(local_memory.words[300], 0) << "only 1 transfers";
  transfer.value = 1;
  passes(1);
  // What is sent is the loaded group: its first item, 44, arrives at the transfer register.
  EXPECT_EQ(local_memory.words[300], 44);
}

TEST_F(HistoryControl, TheClockIsWrittenPeriodicallyOrOnARisingTrigger) {
  ClockExchange& w = clock_settings.write;
  w.enabled = 1;
  w.period = 2;
  w.words = {link_local, 0, local_letter_word, 10};
  passes(19);
  EXPECT_EQ(local_memory.words[10], 0);
  passes(1);
  // The first clock word is the year in two digits, 24 for 2024.
  EXPECT_EQ(local_memory.words[10], 24) << "every period x 10 passes";

  // On a PLC link the next period waits until the link took the request.
  local_memory.words[10] = 0;
  w.words = {link_com1, 1, 'D', 10};
  w.word_count = 7;
  passes(20);
  EXPECT_EQ(clock_write_request.requested, 1);
  EXPECT_EQ(w.pass_counter, 0);
  passes(5);
  EXPECT_EQ(w.pass_counter, 0) << "nothing counts while the request waits";

  ClockExchange& s = clock_settings.sync;
  s.enabled = 1;
  s.mode = 1;
  s.words = {link_local, 0, local_letter_word, 40};
  // 25 differs from the panel's own year, so finding it in clock_setting shows that the words were
  // read from LW40.
  local_memory.words[40] = 25;
  const double trigger[] = {0, 1, 1, 0, 1};
  int syncs = 0;
  for (double t : trigger) {
    s.trigger_state = t;
    // Cleared before each pass, so a 25 left by an earlier sync is not counted again. The trigger
    // rises at the second and fifth steps, which gives 2.
    clock_setting[0] = 0;
    passes(1);
    syncs += clock_setting[0] == 25;
  }
  EXPECT_EQ(syncs, 2);
}

TEST_F(HistoryControl, WriteBacksAndTheIndicator) {
  plc_control_items[0].enabled = 1;
  plc_control_items[0].where = {link_local, 0, local_letter_word, 210};
  current_screen = 6;
  control_writeback_all_pending = 1;
  passes(2);
  EXPECT_EQ(local_memory.words[210], 0);
  passes(1);
  EXPECT_EQ(local_memory.words[210], 6) << "every item on the third pass";
  EXPECT_EQ(control_writeback_all_pending, 0);

  // Nothing polled: a raised box is withdrawn and the screen redrawn.
  sys_requests[sys_request_comm_error] = 1;
  // SetUp left one record in the poll list, so the first pass below must keep the box; the list is
  // emptied after that.
  popup_kind = 2;
  passes(1);
  EXPECT_EQ(sys_requests[sys_request_comm_error], 1) << "the poll list reads the PLC and no answer came";
  poll_list_count = 0;
  passes(1);
  EXPECT_EQ(sys_requests[sys_request_comm_error], 0);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
  EXPECT_EQ(popup_kind, 0);
}

// The history project booted on the virtual clock with LW3000 = 1234 from the last run.
class HistoryRun : public FirmwareTest {
 protected:
  using Project = fixture::HistoryProject;
  void SetUp() override {
    FirmwareTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    Project().pack(project);
    // The retained bytes begin at LW3000 and are stored low byte first: 1234 is 0x04D2, so 0xD2
    // comes before 0x04.
    std::string retained(3000, '\0');
    retained[0] = char(1234 & 0xFF);
    retained[1] = char(1234 >> 8);
    put_retained_local(retained);
  }
  static int text_pixels(int row) {
    const Project::Place& at = Project::table;
    return table_row_text_pixels(at.x, at.y, at.width, at.height, Project::rows, row);
  }
};

TEST_F(HistoryRun, TheCollectorSamplesEverySecondIntoItsRingAndKeepsItOverARestart) {
  ASSERT_NO_FATAL_FAILURE(boot());
  run_ms(3000 + 15000);
  EXPECT_EQ(history_collector.record_count, 0u) << "nothing before the alarm task's 16 s";
  run_ms(3000 + 5000);
  const uint32_t taken = history_collector.record_count;
  // A range, because the first sample's exact moment within the passes is not fixed.
  EXPECT_GE(taken, 4u);
  EXPECT_LE(taken, 7u);
  run_ms(10000);
  ASSERT_EQ(history_collector.record_count, 10u) << "the capacity";
  EXPECT_EQ(record_word(9, 0), 1234);
  for (int row = 0; row < 10; ++row) EXPECT_GT(text_pixels(row), 0) << row;
  EXPECT_EQ(text_pixels(10), 0);

  host_firmware_stop();
  host_save_retained();
  const std::string length = kv::test::ReadFile(flash.flash_file("poweroffhisdatalength.dat"));
  ASSERT_EQ(length.size(), 128u);
  // Two four-byte numbers, high byte first: 10 records, then 0xDC = 220 bytes, which is 10 x 22.
  // The length is given because the text contains zero bytes.
  EXPECT_EQ(length.substr(0, 8), std::string("\0\0\0\x0A\0\0\0\xDC", 8));
  EXPECT_EQ(kv::test::ReadFile(flash.flash_file("poweroffhisdata.dat")).size(), 220u);

  ASSERT_EQ(host_firmware_start(), 1);
  rt_kernel_run_until_idle();
  // 5 s are well inside the start delay, so ten records at this point can't be new samples and
  // must have come from the saved file.
  run_ms(3000 + 2000);
  EXPECT_EQ(history_collector.record_count, 10u) << "the records came back";
  EXPECT_GT(text_pixels(9), 0);
}

}  // namespace
