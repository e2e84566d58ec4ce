// Retained data files and the touch calibration file: each layout byte by byte, the full
// history ring, damaged files and the host's saver.
#include "simulator/firmware/retained_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "common/byte_order.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

using fixture::Bytes;

// Tests of the files the panel keeps across a power cut. They save from the firmware's globals and
// check the bytes, or place a file by hand and load it.
class RetainedFiles : public fixture::ProjectTest {
 protected:
  // The base set-up has to come first; the project loaded afterwards gives the tests a Flash
  // folder to save into and to reload from.
  void SetUp() override {
    ProjectTest::SetUp();
    project.set("systemPara.dat", fixture::SystemPara{}.bytes());
    load(project);
  }
  // Puts a panel file into the Flash folder, as an earlier run left it, and starts again.
  void leave(const std::string& name, const Bytes& data) {
    // Writing the file alone is not enough: the reload makes the Flash take up the folder's
    // content, as at a new start.
    kv::test::WriteFile(flash.flash_file(name), data.data(), data.size());
    ASSERT_GT(flash.reload(), 0);
  }
};

// Each text is cut to its field and ends with a zero byte. The bytes behind that zero keep
// whatever the entry held before.
void put_entry(int i, const char* date, const char* time, const char* message) {
  AlarmEntry& e = alarm_history.entries[i];
  std::snprintf(e.date, sizeof e.date, "%s", date);
  std::snprintf(e.time, sizeof e.time, "%s", time);
  std::snprintf(e.message, sizeof e.message, "%s", message);
}

// The file keeps its columns apart: the count in 2 bytes, 512 messages of 50 bytes, 512 dates of
// 10 and 512 times of 10. Dates therefore start at 25602, times at 30722, and the file ends at
// 35842.
TEST_F(RetainedFiles, AlarmHistoryByteByByte) {
  poweroff_save_alarms();
  EXPECT_EQ(flash_file("poweroffsavehisalarm.dat"), "") << "no alarms configured: nothing saved";

  bit_alarms.enabled = 1;
  alarm_history.count = 2;
  put_entry(0, "26/09/06", "23:59:58", "pump overload");
  // The last slot is filled although the count is 2, because all 512 slots are saved whatever the
  // count says.
  put_entry(511, "01/01/01", "00:00:01", "last");
  poweroff_save_alarms();
  const std::string file = flash_file("poweroffsavehisalarm.dat");
  ASSERT_EQ(file.size(), 35842u);
  EXPECT_EQ(file.substr(0, 2), std::string("\x02\x00", 2)) << "the count low byte first";
  EXPECT_EQ(file.substr(2, 13), "pump overload");
  EXPECT_EQ(file.substr(2 + 511 * 50, 4), "last");
  EXPECT_EQ(file.substr(25602, 9), std::string("26/09/06\0", 9));
  EXPECT_EQ(file.substr(25602 + 511 * 10, 8), "01/01/01");
  EXPECT_EQ(file.substr(30722, 9), std::string("23:59:58\0", 9));

  const AlarmHistory saved = alarm_history;
  // Wiped first, so everything the comparison finds must have come from the file.
  std::memset(&alarm_history, 0, sizeof alarm_history);
  poweroff_load_alarms();
  EXPECT_EQ(std::memcmp(&saved, &alarm_history, sizeof saved), 0);
}

// The size must match exactly and the count may not pass the 512 slots. Any of these faults gives
// an empty history, not the one left in memory.
TEST_F(RetainedFiles, DamagedAlarmHistoryIsIgnored) {
  struct row { const char* name; std::function<Bytes()> make; int count; };
  const row rows[] = {
      {"35842 bytes", [] { Bytes b(35842, 0); b[0] = 7; return b; }, 7},
      {"one byte short", [] { Bytes b(35841, 0); b[0] = 7; return b; }, 0},
      {"one byte long", [] { Bytes b(35843, 0); b[0] = 7; return b; }, 0},
      {"a count of 513", [] { Bytes b(35842, 0); kv::WriteLe16(b.data(), 513); return b; }, 0},
  };
  for (const row& r : rows) {
    alarm_history.count = 5;  // an earlier run's history in memory
    leave("poweroffsavehisalarm.dat", r.make());
    poweroff_load_alarms();
    EXPECT_EQ(alarm_history.count, r.count) << r.name;
  }
  // A cleared history whose file is gone stays cleared, so the exit's save writes no
  // earlier run's alarms back.
  std::filesystem::remove(flash.flash_file("poweroffsavehisalarm.dat"));
  alarm_history.count = 5;
  poweroff_load_alarms();
  EXPECT_EQ(alarm_history.count, 0);
}

// 1000 words of two bytes, low byte first, come before 1000 bits of one byte each. Word 3999 is
// therefore at byte 1998, bit 3000 at 2000 and bit 3999 at 2999.
TEST_F(RetainedFiles, LocalMemoryByteByByte) {
  // Just below the retained range, as bit 4000 is just above it; neither may reach the file.
  local_memory.words[2999] = 0x1111;
  local_memory.words[3000] = 0xA1B2;
  local_memory.words[3999] = 0x0102;
  local_memory.bits[3000] = 1;
  local_memory.bits[3999] = 1;
  local_memory.bits[4000] = 1;
  poweroff_save_local_memory();
  const std::string file = flash_file("powerofflblw.dat");
  ASSERT_EQ(file.size(), 3000u);
  EXPECT_EQ(uint8_t(file[0]), 0xB2);
  EXPECT_EQ(uint8_t(file[1]), 0xA1);
  EXPECT_EQ(uint8_t(file[1998]), 0x02);
  EXPECT_EQ(uint8_t(file[2000]), 1);
  EXPECT_EQ(uint8_t(file[2999]), 1);

  // A byte of 7 counts as a set bit; words and bits outside 3000..3999 are not retained.
  Bytes image(file.begin(), file.end());
  image[2005] = 7;
  leave("powerofflblw.dat", image);
  fixture::reset_project_tables();
  // Set after the reset, to show that loading leaves words outside the range untouched.
  local_memory.words[2999] = 5;
  poweroff_load_local_memory();
  EXPECT_EQ(local_memory.words[3000], 0xA1B2);
  EXPECT_EQ(local_memory.words[3999], 0x0102);
  EXPECT_EQ(local_memory.bits[3005], 1);
  EXPECT_EQ(local_memory.bits[3999], 1);
  EXPECT_EQ(local_memory.words[2999], 5);
  EXPECT_EQ(local_memory.bits[4000], 0);

  for (size_t size : {size_t(2999), size_t(3001)}) {
    // Filled with 9, so a file read in spite of its size would turn word 3000 into 0x0909.
    leave("powerofflblw.dat", Bytes(size, 9));
    local_memory.words[3000] = 0;
    poweroff_load_local_memory();
    EXPECT_EQ(local_memory.words[3000], 0) << size << " bytes are not read";
  }
}

// A collector of n words per record (items of type 0) holding `count` records.
void fill_history(int words, uint32_t count) {
  // Sets up the collector by hand, without a history file. The count is stored as given, even when
  // it is more than the ring can hold.
  HistoryCollector& h = history_collector;
  h.enabled = 1;
  h.item_count = uint8_t(words);
  for (int j = 0; j < words; ++j) h.items[j].data_type = 0;
  h.words_per_record = uint8_t(words);
  h.record_count = count;
  const uint32_t size = 2u * words + 20;
  // Stops before a record that would run past the end of the ring.
  for (uint32_t r = 0; r < count && (r + 1) * size <= history_ring_size; ++r) {
    // Bytes run from 1 to 250 and are never 0, so a saved record can be told from cleared memory.
    std::memset(history_ring + r * size, int(1 + r % 250), size);
  }
}

// Two words make records of 2 * 2 + 20 = 24 bytes, so three records take 72. The length file has
// 128 bytes and begins with the record count and the data length, both high byte first, unlike the
// alarm count.
TEST_F(RetainedFiles, HistoryRingByteByByte) {
  fill_history(2, 3);
  poweroff_save_history();
  const std::string head = flash_file("poweroffhisdatalength.dat");
  ASSERT_EQ(head.size(), 128u);
  const auto* h = reinterpret_cast<const uint8_t*>(head.data());
  EXPECT_EQ(kv::ReadBe32(h), 3u);
  EXPECT_EQ(kv::ReadBe32(h + 4), 72u);
  const std::string data = flash_file("poweroffhisdata.dat");
  ASSERT_EQ(data.size(), 72u);
  // The last byte of the third record, which fill_history filled with 3.
  EXPECT_EQ(uint8_t(data[71]), 3);

  std::memset(history_ring, 0, sizeof history_ring);
  history_collector.record_count = 0;
  poweroff_load_history();
  EXPECT_EQ(history_collector.record_count, 3u);
  EXPECT_EQ(history_ring[71], 3);
}

TEST_F(RetainedFiles, AFullRingKeepsWholeRecords) {
  // 20-word records of 60 bytes: the ring holds 15360 of them.
  fill_history(20, 15359);
  poweroff_save_history();
  const std::string head = flash_file("poweroffhisdatalength.dat");
  const auto* h = reinterpret_cast<const uint8_t*>(head.data());
  EXPECT_EQ(kv::ReadBe32(h), 15359u);
  // 15359 * 60 = 921540, one record short of the full ring.
  EXPECT_EQ(kv::ReadBe32(h + 4), 921540u) << "whole records, not cut at 921500";
  EXPECT_EQ(flash_file("poweroffhisdata.dat").size(), 921540u);

  // Byte 921539, the very last one saved. A file cut at 921500 would lose it, and the fill value
  // here, 109, cannot be mistaken for a cleared byte.
  const uint8_t last = history_ring[15358 * 60 + 59];
  fixture::reset_project_tables();
  // The reset also cleared the collector, and loading needs it enabled and its record size known.
  fill_history(20, 0);
  poweroff_load_history();
  EXPECT_EQ(history_collector.record_count, 15359u);
  EXPECT_EQ(history_ring[15358 * 60 + 59], last) << "the last record comes back whole";

  // More records than the ring holds save as many as fit.
  fill_history(20, 20000);
  poweroff_save_history();
  const std::string again = flash_file("poweroffhisdatalength.dat");
  EXPECT_EQ(kv::ReadBe32(reinterpret_cast<const uint8_t*>(again.data())), 15360u);
}

TEST_F(RetainedFiles, DamagedHistoryFiles) {
  // Builds a length file; the size can be changed to make a damaged one.
  auto head = [](uint32_t count, uint32_t length, size_t size = 128) {
    Bytes b(size, 0);
    kv::WriteBe32(b.data(), count);
    kv::WriteBe32(b.data() + 4, length);
    return b;
  };
  const Bytes none;  // the file is not there
  // The count restored is limited by the data really there: a head announcing 9 records with 48
  // bytes gives 48 / 24 = 2. An unusable length file makes the firmware write both files anew,
  // while missing or oversized data just gives an empty ring.
  struct row { const char* name; Bytes head, data; uint32_t count; bool rewritten; };
  const row rows[] = {
      {"both files", head(2, 48), Bytes(48, 1), 2, false},
      {"no data file", head(2, 48), none, 0, false},
      {"more records than data", head(9, 48), Bytes(50, 1), 2, false},
      {"data longer than the ring", head(2, 48), Bytes(history_ring_size + 1, 1), 0, false},
      {"no length file", none, Bytes(48, 1), 0, true},
      {"length file one byte short", head(2, 48, 127), Bytes(48, 1), 0, true},
  };
  for (const row& r : rows) {
    flash.clear_flash();
    fixture::reset_project_tables();
    fill_history(2, 0);
    // A leftover that must be gone whenever no record is restored.
    history_ring[0] = 0x55;
    if (!r.head.empty()) leave("poweroffhisdatalength.dat", r.head);
    if (!r.data.empty()) leave("poweroffhisdata.dat", r.data);
    poweroff_load_history();
    EXPECT_EQ(history_collector.record_count, r.count) << r.name;
    if (r.count == 0) {
      EXPECT_EQ(history_ring[0], 0) << r.name;
    }
    // A missing length file writes both files for an empty ring.
    if (r.rewritten) {
      EXPECT_EQ(flash_file("poweroffhisdatalength.dat").size(), 128u) << r.name;
      // Both rows that come here had placed 48 bytes of data, so an empty result shows that the
      // old data was replaced.
      EXPECT_EQ(flash_file("poweroffhisdata.dat"), "") << r.name;
    }
  }
}

TEST_F(RetainedFiles, HistoryOffReadsAndWritesNothing) {
  history_collector.enabled = 0;
  // Five records are waiting, so it is the enable flag alone that prevents the save.
  history_collector.record_count = 5;
  poweroff_save_history();
  EXPECT_EQ(flash_file("poweroffhisdatalength.dat"), "");
  EXPECT_EQ(flash_file("poweroffhisdata.dat"), "");
}

// Two kinds of failure are kept apart. A file of the right size without its OK mark loads the
// defaults, while a missing or short one leaves the values in memory. Both ask for a new
// calibration.
TEST_F(RetainedFiles, TouchCalibration) {
  struct row { const char* name; std::function<Bytes()> make; bool present; int32_t first0; int required; };
  // Byte 0 is unused here, the first seven values start at byte 1, the mark is at 29 and 30, and
  // the second seven start at 31. Values are four bytes, high byte first.
  auto image = [](int32_t first0, bool ok) {
    Bytes b(128, 0);
    for (int i = 0; i < 7; ++i) {
      // The entries after the first are negative, -1 to -6, so the sample includes values with the
      // sign bit set.
      kv::WriteBe32(b.data() + 1 + 4 * i, uint32_t(i == 0 ? first0 : -i));
      kv::WriteBe32(b.data() + 31 + 4 * i, uint32_t(1000 + i));
    }
    if (ok) {
      b[29] = 'O';
      b[30] = 'K';
    }
    return b;
  };
  const row rows[] = {
      {"good file", [&] { return image(123, true); }, true, 123, 0},
      {"all zero but OK is used", [] { Bytes b(128, 0); b[29] = 'O'; b[30] = 'K'; return b; }, true, 0, 0},
      {"no OK: the defaults", [&] { return image(123, false); }, true, 2420, 1},
      {"missing: kept, calibration asked", [] { return Bytes{}; }, false, 77, 1},
      {"one byte short", [&] { Bytes b = image(123, true); b.pop_back(); return b; }, true, 77, 1},
  };
  for (const row& r : rows) {
    fixture::ProjectArchive archive;
    if (r.present) archive.set("coordinate.dat", r.make());
    ASSERT_GT(flash.load(archive), 0) << r.name;
    // Stands for values already in memory; a row that expects 77 proves they were not touched.
    touch_calibration.first[0] = 77;
    calibration_required = 0;
    touch_calibration_load();
    EXPECT_EQ(touch_calibration.first[0], r.first0) << r.name;
    EXPECT_EQ(calibration_required, r.required) << r.name;
  }

  // The defaults, then a save and a load give both sets back.
  for (int i = 0; i < 7; ++i) {
    touch_calibration.first[i] = touch_calibration_defaults[i];
    // The second set is the first one negated, so a save or load that mixes up the two sets is
    // noticed.
    touch_calibration.second[i] = -touch_calibration_defaults[i];
  }
  touch_calibration_save();
  const std::string file = flash_file("coordinate.dat");
  ASSERT_EQ(file.size(), 128u);
  EXPECT_EQ(file.substr(29, 2), "OK");
  // Entry 5 of the first set, at byte 1 + 20 = 21, is a negative number and must be stored in
  // two's complement.
  EXPECT_EQ(kv::ReadBe32(reinterpret_cast<const uint8_t*>(file.data()) + 1 + 4 * 5), uint32_t(-11644600));
  const TouchCalibration saved = touch_calibration;
  std::memset(&touch_calibration, 0, sizeof touch_calibration);
  ASSERT_GT(flash.reload(), 0);
  calibration_required = 0;
  touch_calibration_load();
  EXPECT_EQ(std::memcmp(saved.first, touch_calibration.first, sizeof saved.first), 0);
  EXPECT_EQ(std::memcmp(saved.second, touch_calibration.second, sizeof saved.second), 0);
  EXPECT_EQ(calibration_required, 0);
}

// Saving before the restore would replace the retained files with the empty tables of a fresh
// start. Until retained_set_restored(1) the saver must write nothing, even with data in memory and
// both alarms and history enabled.
TEST_F(RetainedFiles, TheHostSaverWaitsForTheRestore) {
  local_memory.words[3000] = 42;
  bit_alarms.enabled = 1;
  history_collector.enabled = 1;
  retained_set_restored(0);
  poweroff_save_all();
  EXPECT_EQ(flash_file("powerofflblw.dat"), "") << "nothing restored yet: nothing overwritten";
  retained_set_restored(1);
  poweroff_save_all();
  EXPECT_EQ(flash_file("powerofflblw.dat").size(), 3000u);
  EXPECT_EQ(flash_file("poweroffsavehisalarm.dat").size(), 35842u);
  // The length file is written even though no record has been collected.
  EXPECT_EQ(flash_file("poweroffhisdatalength.dat").size(), 128u);
}

}  // namespace
