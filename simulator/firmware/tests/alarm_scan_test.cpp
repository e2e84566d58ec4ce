// The alarm recorder: the active list rebuilt from the bit and analog alarms, the stamps
// of new alarms, the alarm history, the screens alarms open, and the alarm task's timing.
#include "simulator/firmware/alarm_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/host_display.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

// The panel clock starts at 14:05:09 on 6 May 2024 (UTC); alarm tables set by hand.
class AlarmScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time zone must be fixed before any stamp is made, or the expected texts would depend on
    // the machine running the test.
    setenv("TZ", "UTC", 1);
    tzset();
    // On the virtual clock time moves when the test advances it, so stamps can be compared to the
    // second.
    rt_kernel_configure(rt_clock_virtual, 1715004309);
    fixture::reset_project_tables();
    runtime_tables_reset();
    // Makes the next alarm_scan count as the first one after a start, which treats raised alarms
    // differently from later scans.
    alarm_recorder_reset();
    // Screens 0..9 exist, so the targets 4 and 2 used below can be opened while 300 cannot.
    screen_count = 10;
  }
  void TearDown() override {
    fixture::reset_project_tables();
    runtime_tables_reset();
    alarm_recorder_reset();
  }
  // Switches on the first `count` bit alarms with messages "B0", "B1" and so on. The states stay
  // as they are, so each test raises its alarms itself.
  static void bits_on(int count) {
    bit_alarms.enabled = 1;
    bit_alarms.count = uint16_t(count);
    for (int i = 0; i < count; ++i) {
      bit_alarms.alarms[i].enabled = 1;
      std::snprintf(bit_alarms.alarms[i].message, alarm_message_bytes, "B%d", i);
    }
  }
  // Zone z of alarm i of the analog table enabled at `limit`.
  static void analog_zone(int i, int z, double limit) {
    analog_alarms.enabled = 1;
    // The count grows to cover alarm i and does not shrink, so zones may be set in any order.
    if (analog_alarms.count < i + 1) analog_alarms.count = uint8_t(i + 1);
    AnalogZone& zone = analog_alarms.alarms[i].zones[z];
    zone.enabled = 1;
    zone.limit = limit;
    std::snprintf(zone.message, alarm_message_bytes, "A%d zone %d", i, z);
  }
  // A message may fill its field with no closing zero, so the length is bounded by the field size.
  static std::string text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
  static std::string message(const AlarmEntry& e) { return text(e.message, sizeof e.message); }
  static std::string stamp(const AlarmEntry& e) {
    return text(e.date, sizeof e.date) + " " + text(e.time, sizeof e.time);
  }
  static void seconds(uint32_t s) { rt_kernel_advance_ms(1000 * s); }
};

TEST_F(AlarmScan, ABitAlarmKeepsItsStampWhileRaisedAndLeavesWhenCleared) {
  bits_on(3);
  // Gets the first scan over with nothing raised; the list is ready even though it is empty, and
  // what follows is an ordinary change.
  alarm_scan();
  EXPECT_EQ(active_alarms.count, 0);
  EXPECT_EQ(alarm_list_ready, 1);

  bit_alarms.alarms[0].state = 1;
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 1);
  EXPECT_EQ(message(active_alarms.entries[0]), "B0");
  EXPECT_EQ(stamp(active_alarms.entries[0]), "24/05/06 14:05:09");
  ASSERT_EQ(alarm_history.count, 1);
  EXPECT_EQ(stamp(alarm_history.entries[0]), "24/05/06 14:05:09");

  // The two seconds make a fresh stamp differ from a kept one: 14:05:11 against 14:05:09.
  seconds(2);
  bit_alarms.alarms[1].state = 1;
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 2);
  EXPECT_EQ(stamp(active_alarms.entries[0]), "24/05/06 14:05:09") << "a raised alarm keeps its stamp";
  EXPECT_EQ(stamp(active_alarms.entries[1]), "24/05/06 14:05:11");
  EXPECT_EQ(alarm_history.count, 2) << "only the new alarm is recorded";

  seconds(2);
  bit_alarms.alarms[0].state = 0;
  alarm_scan();
  // B1 moves from entry 1 to entry 0 and must bring its stamp along.
  ASSERT_EQ(active_alarms.count, 1);
  EXPECT_EQ(message(active_alarms.entries[0]), "B1");
  EXPECT_EQ(stamp(active_alarms.entries[0]), "24/05/06 14:05:11") << "the others keep order and stamps";
  EXPECT_EQ(alarm_history.count, 2) << "a cleared alarm stays in the history";
  EXPECT_EQ(message(alarm_history.entries[0]), "B0");
}

TEST_F(AlarmScan, OnlyChangesMarkTheAlarmTables) {
  bits_on(2);
  // Type 32 is the active alarm table, 34 the history table and 33 the alarm bar.
  test_part_add(0, 32, 0, 0, 100, 50, 1);
  test_part_add(1, 34, 0, 60, 100, 50, 1);
  test_part_add(2, 33, 0, 120, 100, 50, 1);
  alarm_scan();  // the first scan: the tables start marked (the list changed at the load)
  EXPECT_EQ(alarm_list_changed, 0);
  // No renderer runs here, so the marks are cleared by hand; a mark seen later then comes from the
  // scan just made.
  for (int i = 0; i < 3; ++i) part_table[i].redraw = 0;

  struct row {
    const char* name;
    uint8_t state0;
    bool marked;
  } rows[] = {{"raised", 1, true}, {"still raised", 1, false}, {"cleared", 0, true}, {"still cleared", 0, false}};
  // The rows depend on their order: each one is compared with the state the row before it left.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    bit_alarms.alarms[0].state = r.state0;
    alarm_scan();
    EXPECT_EQ(part_table[0].redraw, r.marked ? 1 : 0);
    // The history table is marked on a clear as well, although clearing adds no entry to it.
    EXPECT_EQ(part_table[1].redraw, r.marked ? 1 : 0);
    EXPECT_EQ(part_table[2].redraw, 0) << "the alarm bar redraws on its own count";
    EXPECT_EQ(alarm_list_changed, 0);
    for (int i = 0; i < 3; ++i) part_table[i].redraw = 0;
  }
}

TEST_F(AlarmScan, RaiseAndClearScreensAndDisabledAlarms) {
  bits_on(5);
  // Screen numbers in an alarm count from 1 and 0 means none, so 5 gives target 4.
  bit_alarms.alarms[0].raise_screen = 5;   // opens screen 4
  bit_alarms.alarms[1].clear_screen = 3;   // opens screen 2 when cleared
  bit_alarms.alarms[2].raise_screen = 300; // none
  bit_alarms.alarms[3].enabled = 0;
  // A message of 50 bytes without a zero is copied whole and no further.
  std::memset(bit_alarms.alarms[4].message, 'x', alarm_message_bytes);
  bit_alarms.alarms[4].raise_screen = 0;
  alarm_scan();
  for (int i = 0; i < 5; ++i) bit_alarms.alarms[i].state = 1;

  alarm_scan();
  EXPECT_EQ(screen_change_pending, 1);
  // Alarm 2 is scanned after alarm 0 and asks for screen 300; the target must still be 4.
  EXPECT_EQ(screen_change_target, 4);
  ASSERT_EQ(active_alarms.count, 4) << "the disabled alarm never enters";
  // B2 and the long message stand at 2 and 3: the disabled alarm 3 leaves no gap in the list.
  EXPECT_EQ(message(active_alarms.entries[2]), "B2");
  EXPECT_EQ(message(active_alarms.entries[3]), std::string(alarm_message_bytes, 'x'));
  EXPECT_EQ(alarm_history.count, 4);

  // Cleared by hand because nothing here carries out the change; otherwise the old request would
  // hide whether a new one came.
  screen_change_pending = 0;
  bit_alarms.alarms[1].state = 0;
  alarm_scan();
  EXPECT_EQ(screen_change_pending, 1);
  EXPECT_EQ(screen_change_target, 2);

  screen_change_pending = 0;
  bit_alarms.alarms[2].state = 0;
  bit_alarms.alarms[3].state = 0;
  alarm_scan();
  EXPECT_EQ(screen_change_pending, 0) << "screen 300 and a disabled alarm open nothing";
  // Alarms 1 and 2 were cleared and alarm 3 was not listed, which leaves B0 and the long message.
  ASSERT_EQ(active_alarms.count, 2);
  EXPECT_EQ(message(active_alarms.entries[0]), "B0");
}

TEST_F(AlarmScan, TheFirstScanRecordsEveryRaisedAlarmAsNew) {
  bits_on(2);
  bit_alarms.alarms[0].state = 1;
  // State and previous state agree, so an ordinary scan would see no change. The first scan must
  // list and record the alarm all the same.
  bit_alarms.alarms[0].previous = 1;  // raised before the start
  bit_alarms.alarms[1].state = 1;
  alarm_history.count = 1;            // a history restored from the last run
  std::strcpy(alarm_history.entries[0].message, "old");
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 2);
  // One restored entry and two new ones; the new ones go behind the old, so the history stays
  // oldest first.
  ASSERT_EQ(alarm_history.count, 3);
  EXPECT_EQ(message(alarm_history.entries[0]), "old");
  EXPECT_EQ(message(alarm_history.entries[1]), "B0");
}

TEST_F(AlarmScan, AFullListStopsAt127AndAFullHistoryDropsItsOldest) {
  // One alarm more than the list can hold: 128 are raised and 127 fit.
  bits_on(bit_alarm_max);
  for (int i = 0; i < bit_alarm_max; ++i) bit_alarms.alarms[i].state = 1;
  test_part_add(0, 32, 0, 0, 100, 50, 1);
  part_table[0].redraw = 0;
  alarm_scan();
  ASSERT_EQ(active_alarms.count, active_alarm_limit);
  EXPECT_EQ(message(active_alarms.entries[126]), "B126");
  EXPECT_EQ(alarm_list_ready, 1);
  EXPECT_EQ(part_table[0].redraw, 0) << "a scan that filled the list marks nothing";
  // Because its previous state stays 0, alarm 127 still counts as newly raised when a later scan
  // has room for it.
  EXPECT_EQ(bit_alarms.alarms[127].previous, 0) << "the rest keep their previous states";

  // One freed entry lets the next alarm in.
  bit_alarms.alarms[0].state = 0;
  alarm_scan();
  ASSERT_EQ(active_alarms.count, active_alarm_limit);
  EXPECT_EQ(message(active_alarms.entries[0]), "B1");
  EXPECT_EQ(message(active_alarms.entries[126]), "B127");
  // The first scan recorded 127 alarms and this one adds B127; the alarms that stayed raised add
  // nothing.
  EXPECT_EQ(alarm_history.count, 128);

  // The history keeps the newest 512, oldest first.
  for (int round = 0; round < 4; ++round) {
    // The scan with everything cleared is needed, since alarms that stay raised would not be
    // recorded again. Each round therefore adds 127 entries.
    for (int i = 0; i < bit_alarm_max; ++i) bit_alarms.alarms[i].state = 0;
    alarm_scan();
    for (int i = 0; i < 127; ++i) bit_alarms.alarms[i].state = 1;
    alarm_scan();
  }
  EXPECT_EQ(alarm_history.count, alarm_history_max);
  // The first 128 records are B0..B127 in order, so with 124 dropped the oldest one left is B124.
  EXPECT_EQ(message(alarm_history.entries[0]), "B124") << "128 + 4 x 127 = 636 recorded, 124 dropped";
  EXPECT_EQ(message(alarm_history.entries[alarm_history_max - 1]), "B126");
}

TEST_F(AlarmScan, AnAnalogAlarmRisesAboveItsLimitAndIsRecordedAgainOnAChange) {
  analog_zone(0, 3, 100.0);
  analog_zone(1, 0, 10.0);
  // The value 5 is below the limit 10 of zone 0, so alarm 1 stays raised through all rows and
  // shows whether changes of alarm 0 disturb its entry.
  analog_alarms.alarms[1].value = 5;  // alarm 1 below its L0 from the start
  struct row {
    const char* name;
    double value;
    int count;
    const char* first;  // message and stamp of entry 0 after the scan
    const char* first_stamp;
    int history;
  } rows[] = {
      {"at the limit: alarm 1 only", 100.0, 1, "A1 zone 0", "24/05/06 14:05:09", 1},
      {"above it", 100.5, 2, "A0 zone 3", "24/05/06 14:05:10", 2},
      {"unchanged: the same entry", 100.5, 2, "A0 zone 3", "24/05/06 14:05:10", 2},
      {"changed within the zone: recorded again", 101.0, 2, "A0 zone 3", "24/05/06 14:05:12", 3},
      {"back below", 50.0, 1, "A1 zone 0", "24/05/06 14:05:09", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    analog_alarms.alarms[0].value = r.value;
    alarm_scan();
    ASSERT_EQ(active_alarms.count, r.count);
    EXPECT_EQ(message(active_alarms.entries[0]), r.first);
    EXPECT_EQ(stamp(active_alarms.entries[0]), r.first_stamp);
    // Alarm 1 keeps its own entry whatever alarm 0 does before it.
    EXPECT_EQ(message(active_alarms.entries[r.count - 1]), "A1 zone 0");
    EXPECT_EQ(stamp(active_alarms.entries[r.count - 1]), "24/05/06 14:05:09");
    EXPECT_EQ(alarm_history.count, r.history);
    seconds(1);
  }
}

TEST_F(AlarmScan, AValueOutsideEveryZoneClaimsNoEntry) {
  analog_zone(0, 0, 10.0);  // below 10, or above 20
  analog_zone(0, 3, 20.0);
  analog_zone(0, 2, 25.0);  // above 25: in zone 3, the outer one
  analog_zone(1, 3, 0.0);
  // 15 is neither below 10 nor above 20, so alarm 0 has no entry and must not take over the one of
  // alarm 1.
  analog_alarms.alarms[0].value = 15.0;  // between the zones
  analog_alarms.alarms[1].value = 1.0;
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 1);
  // Had the entries been mixed up, the later scans would give alarm 1 the stamp 14:05:14.
  seconds(5);
  alarm_scan();
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 1);
  EXPECT_EQ(message(active_alarms.entries[0]), "A1 zone 3");
  EXPECT_EQ(stamp(active_alarms.entries[0]), "24/05/06 14:05:09");

  // 30 lies above both 20 and 25; zone 3 is chosen although its limit is the lower one.
  analog_alarms.alarms[0].value = 30.0;
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 2);
  EXPECT_EQ(message(active_alarms.entries[0]), "A0 zone 3");
  // Alarm 0 enters in front, so the entry of alarm 1 moves to 1 with its first stamp.
  EXPECT_EQ(stamp(active_alarms.entries[1]), "24/05/06 14:05:09");
  // Comparisons with NaN are false, so the value is neither below nor above a limit and the entry
  // leaves the list.
  analog_alarms.alarms[0].value = std::nan("");  // a value that is no number is in no zone
  alarm_scan();
  ASSERT_EQ(active_alarms.count, 1);
  EXPECT_EQ(message(active_alarms.entries[0]), "A1 zone 3");
}

// Zones 0 and 1 lie below their limits, 2 and 3 above; a zone not in use neither holds
// values nor bounds its neighbour, whatever limit it keeps. A zone in use at the limit 0
// the sheet starts it with holds what the sheet says: zone 3 every value above 0.
TEST_F(AlarmScan, AZoneNotInUseNeitherRaisesNorBoundsItsNeighbour) {
  struct Zone {
    bool on;
    double limit;
  };
  const struct {
    const char* name;
    Zone zones[4];
    double value;
    const char* raised;  // the zone's message, empty for none
  } cases[] = {
      {"zone 2 alone above its limit", {{false, 0}, {false, 0}, {true, 900}, {false, 0}}, 950, "A0 zone 2"},
      {"zone 2 alone, below its limit", {{false, 0}, {false, 0}, {true, 900}, {false, 0}}, 850, ""},
      {"zone 2 alone, zone 3 keeping a limit", {{false, 0}, {false, 0}, {true, 900}, {false, 60000}}, 950, "A0 zone 2"},
      {"zones 2 and 3: between them", {{false, 0}, {false, 0}, {true, 900}, {true, 1000}}, 950, "A0 zone 2"},
      {"zones 2 and 3: beyond the outer", {{false, 0}, {false, 0}, {true, 900}, {true, 1000}}, 1050, "A0 zone 3"},
      {"zone 1 alone, zone 0 keeping a limit", {{false, 500}, {true, 100}, {false, 0}, {false, 0}}, 50, "A0 zone 1"},
      {"zones 0 and 1: below the outer", {{true, 10}, {true, 100}, {false, 0}, {false, 0}}, 5, "A0 zone 0"},
      {"zones 0 and 1: between them", {{true, 10}, {true, 100}, {false, 0}, {false, 0}}, 50, "A0 zone 1"},
      {"none in use", {{false, 10}, {false, 100}, {false, 900}, {false, 1000}}, 950, ""},
      {"all in use at 0: above 0", {{true, 0}, {true, 0}, {true, 0}, {true, 0}}, 950, "A0 zone 3"},
      {"all in use at 0: at 0", {{true, 0}, {true, 0}, {true, 0}, {true, 0}}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a new recorder and an empty table, so no alarm or limit from the case
    // before can affect it.
    alarm_recorder_reset();
    analog_alarms = AnalogAlarmTable{};
    for (int z = 0; z < 4; ++z) {
      analog_zone(0, z, c.zones[z].limit);
      // analog_zone switches the zone on, so the flag is set again afterwards; a zone that is off
      // thus still carries its limit.
      analog_alarms.alarms[0].zones[z].enabled = c.zones[z].on ? 1 : 0;
    }
    analog_alarms.alarms[0].value = c.value;
    alarm_scan();
    if (*c.raised == 0) {
      EXPECT_EQ(active_alarms.count, 0);
    } else {
      ASSERT_EQ(active_alarms.count, 1);
      EXPECT_EQ(message(active_alarms.entries[0]), c.raised);
    }
  }
}

TEST_F(AlarmScan, TheTaskScansInIts20thCycleThenEverySecond) {
  bits_on(1);
  bit_alarms.alarms[0].state = 1;
  // Stops one cycle short of the first scan, although the alarm has been raised from the start.
  for (int cycle = 1; cycle <= 19; ++cycle) alarm_cycle();
  EXPECT_EQ(active_alarms.count, 0);
  alarm_cycle();
  EXPECT_EQ(active_alarms.count, 1) << "the 20th cycle";
  bit_alarms.alarms[0].state = 0;
  alarm_cycle();
  EXPECT_EQ(active_alarms.count, 1) << "the 21st does not scan";
  alarm_cycle();
  EXPECT_EQ(active_alarms.count, 0) << "the 22nd does";

  bit_alarms.enabled = 0;
  bit_alarms.alarms[0].state = 1;
  // Scans fall on every second cycle, so four cycles cover two turns in which a scan could have
  // run.
  for (int cycle = 0; cycle < 4; ++cycle) alarm_cycle();
  EXPECT_EQ(active_alarms.count, 0) << "no scan without alarms on";
}

TEST_F(AlarmScan, TheBuzzerSoundsForActiveAlarmsOrLB4025) {
  struct row {
    const char* name;
    uint16_t active;
    uint8_t sound_off;
    uint8_t lb4025;
    bool beeps;
  } rows[] = {
      {"an alarm, sound on", 1, 0, 0, true},   {"an alarm, sound off", 1, 1, 0, false},
      {"no alarm", 0, 0, 0, false},            {"LB4025 without an alarm", 0, 1, 1, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    active_alarms.count = r.active;
    system_params.alarm_sound_off = r.sound_off;
    local_memory.bits[local_bit_alarm_buzzer] = r.lb4025;
    // The beep count keeps running across the rows, so the difference over one cycle is checked.
    const uint32_t before = buzzer_beep_count;
    alarm_buzzer_cycle();
    EXPECT_EQ(buzzer_beep_count - before, r.beeps ? 1u : 0u);
  }
}

// The recording project booted on the virtual clock with LB3000 = 1 from the last run.
class RecordingRun : public FirmwareTest {
 protected:
  using Project = fixture::RecordingProject;
  void SetUp() override {
    FirmwareTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    Project().pack(project);
    // The retained image holds one byte per bit here and byte 2000 is LB3000, so it begins at
    // LB1000.
    std::string retained(3000, '\0');
    retained[2000] = 1;  // LB3000
    put_retained_local(retained);
  }
  static int text_pixels(const Project::Place& at, int row) {
    return table_row_text_pixels(at.x, at.y, at.width, at.height, Project::rows, row);
  }
};

TEST_F(RecordingRun, ARetainedAlarmIsListedAfterTheStartDelayAndKeptOverARestart) {
  ASSERT_NO_FATAL_FAILURE(boot());
  // One second short of the first scan, so both the list and the drawn table must still be empty.
  run_ms(3000 + 15000);  // the logo, then 15 s of the task set
  EXPECT_EQ(active_alarms.count, 0) << "no scan before 16 s";
  EXPECT_EQ(text_pixels(Project::alarm_table, 0), 0);
  // Brings the task set to 19 s, past the first scan at 16 s and with time for the tables to be
  // drawn.
  run_ms(4000);
  ASSERT_EQ(active_alarms.count, 1);
  ASSERT_EQ(alarm_history.count, 1);
  EXPECT_GT(text_pixels(Project::alarm_table, 0), 0) << "the alarm table shows it";
  EXPECT_GT(text_pixels(Project::history_table, 0), 0) << "the history alarm table shows it";
  // A copy, because the restart reloads the history this entry lives in.
  const AlarmEntry first = alarm_history.entries[0];

  // Must come before the restart: the history is read back from its file, which has to hold the
  // first alarm by then.
  host_save_retained();
  host_firmware_restart();
  rt_kernel_run_until_idle();
  run_ms(3000 + 1000);
  EXPECT_EQ(active_alarms.count, 0) << "a start records afresh";
  EXPECT_EQ(alarm_history.count, 1) << "the history came back from its file";
  // Together with the second above this makes 19 s of the task set again, enough for the first
  // scan after the restart.
  run_ms(18000);
  ASSERT_EQ(alarm_history.count, 2) << "the alarm still raised is recorded again by the first scan";
  // Compares the whole entry, message and stamp, so a history that was stamped anew on loading
  // would fail.
  EXPECT_EQ(std::memcmp(&alarm_history.entries[0], &first, sizeof first), 0) << "with the old stamp kept";
  EXPECT_GT(text_pixels(Project::history_table, 1), 0) << "the second row shows";

  // The firmware is stopped before the save, so no task can change the history while it is
  // written.
  host_firmware_stop();
  host_save_retained();
  const std::string saved = kv::test::ReadFile(flash.flash_file("poweroffsavehisalarm.dat"));
  // The size is a 2-byte count and 512 entries of 70 bytes: 2 + 35840. The file has full length
  // however few entries are in use.
  ASSERT_EQ(saved.size(), 35842u);
  // The count stands first with its low byte leading, here 2.
  EXPECT_EQ(saved.substr(0, 2), std::string("\x02\x00", 2));
}

}  // namespace
