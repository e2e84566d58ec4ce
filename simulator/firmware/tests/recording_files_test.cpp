// The alarm, history, trend, recipe and macro files: field layouts, limits and damaged
// files, one table row per case.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/macro_files.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/trend_file.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

using fixture::Address;
using fixture::Bytes;

// Base of the tests for the five loaders. Each test puts crafted files into the panel's Flash,
// runs the real loader and compares the firmware's global tables. Those globals outlive a single
// load, so a test that loops over rows calls fixture::reset_project_tables before each row.
class RecordingFiles : public fixture::ProjectTest {
 protected:
  // Loads one file of the project and runs its loader; returns the host log.
  std::string load_one(const char* name, const Bytes& file, void (*loader)()) {
    // The archive holds this one file and nothing else, so a test passes another name, such as
    // other.dat, to show the loader a project without its file. Loading the Flash happens outside
    // log_of; the text returned is what the loader itself caused.
    fixture::ProjectArchive archive;
    archive.set(name, file);
    EXPECT_GT(flash.load(archive), 0) << name;
    return log_of(loader);
  }
};

// Sample whose values each probe something: alarm 1 is disabled, alarm 2 carries a 60-character
// message that must be cut, and its screen number 300 does not fit in one byte.
fixture::AlarmFile three_bit_alarms() {
  fixture::AlarmFile f;
  f.bits_on = true;
  f.first_bit = Address{1, 2, 'M', 16};
  f.scan_time = 44;
  // Field order is enabled, message, raise screen, clear screen.
  f.bit_alarms = {{1, "pump overload", 3, 0}, {0, "door open", 0, 5}, {1, std::string(60, 'x'), 300, 2}};
  return f;
}

// The limit is stored as an integer and a count of decimal places: value 15 with power 1 loads as
// 1.5, value 2500 with power 0 as 2500. A sign of 1 marks the value as a negative number in two's
// complement.
fixture::AnalogZone zone(uint32_t value, uint32_t power, uint8_t sign, const char* message) {
  fixture::AnalogZone z;
  z.enabled = 1;
  z.value = value;
  z.power = power;
  z.sign = sign;
  z.data_type = 3;
  z.message = message;
  return z;
}

TEST_F(RecordingFiles, BitAlarmsAndTheirScreens) {
  load_one("alarmFile.dat", three_bit_alarms().bytes(), alarm_file_load);
  const BitAlarmTable& t = bit_alarms;
  EXPECT_EQ(t.enabled, 1);
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.first.link, 1);
  EXPECT_EQ(t.first.station, 2);
  EXPECT_EQ(t.first.letter, 'M');
  EXPECT_EQ(t.first.address, 16u);
  EXPECT_EQ(t.display_value, 44);
  EXPECT_EQ(t.alarms[0].enabled, 1);
  EXPECT_EQ(t.alarms[1].enabled, 0);
  EXPECT_EQ(std::string(t.alarms[0].message), "pump overload");
  // The length is given explicitly because 50 characters fill the message with no zero byte among
  // them; reading it as a C string could run on into the next fields.
  EXPECT_EQ(std::string(t.alarms[2].message, 50), std::string(50, 'x')) << "the message is 50 bytes";
  EXPECT_EQ(t.alarms[0].raise_screen, 3);
  EXPECT_EQ(t.alarms[1].clear_screen, 5);
  EXPECT_EQ(t.alarms[2].raise_screen, 300);
  EXPECT_EQ(t.alarms[2].clear_screen, 2);
  EXPECT_EQ(analog_alarms.enabled, 0) << "the compiler writes no analog block";
  EXPECT_EQ(alarm_list_changed, 1);
}

// The analog block has no fixed place. It follows the bit alarms when they are on, and starts
// right behind byte 0 when they are off, so both positions are loaded with the same content.
TEST_F(RecordingFiles, AnalogAlarmsFollowTheBitBlock) {
  struct row { const char* name; bool bits_on; size_t analog_at; };
  // A head of 10 bytes and 55 bytes per bit alarm put the block at 10 + 165 = byte 175 in the
  // first row.
  const row rows[] = {{"after three bit alarms", true, 10 + 55 * 3}, {"at byte 1 with bit alarms off", false, 1}};
  for (const row& r : rows) {
    fixture::reset_project_tables();
    fixture::AlarmFile f = three_bit_alarms();
    f.bits_on = r.bits_on;
    f.analog_on = true;
    f.analog_first = Address{2, 1, 'D', 500};
    f.analog_display = 6;
    // 0xFFFFFFF1 is -15 in two's complement, which one decimal place turns into -1.5. The third
    // zone is left at its defaults, to show that a disabled zone does not shift the one behind it.
    f.analog_alarms.push_back({zone(15, 1, 0, "low"), zone(0xFFFFFFF1, 1, 1, "below zero"), fixture::AnalogZone{},
                               zone(2500, 0, 0, "high")});
    // A second alarm with default zones raises the count to 2 and must load with its first zone
    // disabled.
    f.analog_alarms.push_back({});
    const Bytes file = f.bytes();
    // Checks the sample before the loader: the analog block's enable byte has to lie at the
    // expected offset, or the results below would say nothing about the loader.
    ASSERT_EQ(file[r.analog_at], 1) << r.name;
    load_one("alarmFile.dat", file, alarm_file_load);
    const AnalogAlarmTable& t = analog_alarms;
    EXPECT_EQ(t.enabled, 1) << r.name;
    EXPECT_EQ(t.count, 2) << r.name;
    EXPECT_EQ(t.first.address, 500u) << r.name;
    EXPECT_EQ(t.display_value, 6) << r.name;
    const AnalogZone* z = t.alarms[0].zones;
    EXPECT_DOUBLE_EQ(z[0].limit, 1.5) << r.name;
    EXPECT_DOUBLE_EQ(z[1].limit, -1.5) << r.name << ": two's complement with the sign flag";
    EXPECT_EQ(z[2].enabled, 0) << r.name;
    EXPECT_DOUBLE_EQ(z[3].limit, 2500) << r.name;
    EXPECT_EQ(z[0].data_type, 3) << r.name;
    EXPECT_EQ(std::string(z[3].message), "high") << r.name;
    EXPECT_EQ(t.alarms[1].zones[0].enabled, 0) << r.name;
    // With bit alarms off the count must be 0, although the sample still lists three alarms.
    EXPECT_EQ(bit_alarms.count, r.bits_on ? 3 : 0) << r.name;
  }
}

// The two blocks fail independently. A fault in the bit block switches bit alarms off, while a
// fault in the analog block leaves the bit alarms loaded. Too many bit alarms are refused as a
// whole, but too many analog alarms are cut to the limit.
TEST_F(RecordingFiles, DamagedAlarmFiles) {
  struct row {
    const char* name;
    std::function<Bytes()> make;
    int bit_count, analog_count;
    // Whether the loader has to report the file in the host log. A block that is merely switched
    // off is not an error and stays silent.
    bool logged;
  };
  auto with_analog = [] {
    fixture::AlarmFile f = three_bit_alarms();
    f.analog_on = true;
    f.analog_alarms.assign(2, {zone(1, 0, 0, "a"), zone(2, 0, 0, "b"), zone(3, 0, 0, "c"), zone(4, 0, 0, "d")});
    // Without a tail the file ends with the last analog byte, so removing one byte really damages
    // the block instead of shortening the padding.
    f.tail = 0;
    return f;
  };
  const row rows[] = {
      {"513 bit alarms switch bit alarms off",
       [] {
         fixture::AlarmFile f = three_bit_alarms();
         // One more than the 512 the next row accepts. The count is not cut to 512: no alarm is
         // loaded at all.
         f.bit_alarms.assign(513, {1, "m", 0, 0});
         return f.bytes();
       },
       0, 0, true},
      {"512 bit alarms",
       [] {
         fixture::AlarmFile f = three_bit_alarms();
         f.bit_alarms.assign(512, {1, "m", 0, 0});
         return f.bytes();
       },
       512, 0, false},
      {"bit block one byte short",
       [] {
         fixture::AlarmFile f = three_bit_alarms();
         // The tail has to go here too; the resize below then leaves 174 of the 175 bytes that
         // three alarms need.
         f.tail = 0;
         Bytes b = f.bytes();
         b.resize(10 + 55 * 3 - 1);
         return b;
       },
       0, 0, true},
      {"analog block one byte short",
       [&] {
         Bytes b = with_analog().bytes();
         // The bit block in front is still complete, so its three alarms stay in force while the
         // analog count becomes 0.
         b.pop_back();
         return b;
       },
       3, 0, true},
      {"analog block complete", [&] { return with_analog().bytes(); }, 3, 2, false},
      {"33 analog alarms watch 32",
       [] {
         fixture::AlarmFile f;
         f.analog_on = true;
         // 33 is one over the limit. Here the first 32 are kept and the excess is logged.
         f.analog_alarms.assign(33, {});
         return f.bytes();
       },
       0, 32, true},
      {"a file of one byte", [] { return Bytes{1}; }, 0, 0, true},
      {"byte 0 of 2 is not on",
       [] {
         Bytes b = three_bit_alarms().bytes();
         // Byte 0 is the enable flag of the bit alarms. The value 2 counts as off, not as any
         // nonzero value being on, and nothing is logged.
         b[0] = 2;
         return b;
       },
       0, 0, false},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    const std::string log = load_one("alarmFile.dat", r.make(), alarm_file_load);
    EXPECT_EQ(bit_alarms.count, r.bit_count) << r.name;
    // The enable flag must agree with the count: a table that was refused may not stay enabled
    // with no alarms in it.
    EXPECT_EQ(bit_alarms.enabled, r.bit_count > 0 ? 1 : 0) << r.name;
    EXPECT_EQ(analog_alarms.count, r.analog_count) << r.name;
    EXPECT_EQ(!log.empty(), r.logged) << r.name << ": " << log;
  }

  // A missing file switches bit alarms off and leaves analog alarms as they were.
  analog_alarms.enabled = 1;
  // Values no file supplied, so the checks below can tell a table that was cleared from one that
  // was left alone.
  analog_alarms.count = 4;
  bit_alarms.enabled = 1;
  bit_alarms.count = 9;
  load_one("other.dat", Bytes{1}, alarm_file_load);
  EXPECT_EQ(bit_alarms.enabled, 0);
  EXPECT_EQ(bit_alarms.count, 0);
  EXPECT_EQ(analog_alarms.count, 4);
}

// Three items with different data types. The numbers in the first one are, in order, data type,
// carried byte, decimals, scaling flag, gain as mantissa and places, then offset as mantissa and
// places: 250 with two places gives 2.5.
fixture::HistoryFile three_items() {
  fixture::HistoryFile h;
  h.capacity = 5000;
  h.mode = 1;
  h.period = 300;
  h.minute = 30;
  h.stop_when_full = 1;
  h.notice = 1;
  h.fill_percent = 90;
  h.data = Address{1, 3, 'D', 1000};
  h.trigger = Address{1, 3, 'M', 12};
  h.notice_at = Address{0, 0, 'B', 2000};
  h.items = {{"temperature", 0, 5, 1, 1, -15, 1, 250, 2}, {"pressure", 3, 8, 2, 0, 1, 0, 0, 0}, {"flow", 2}};
  return h;
}

// Besides filling the collector, the loader marks parts for redrawing. The two history kinds must
// be marked, and the numeric entry serves as the counter-check that other parts are left alone.
TEST_F(RecordingFiles, HistoryCollectorSettings) {
  part_table[3].kind = part_kind_history_trend;
  part_table[3].redraw = 0;
  part_table[4].kind = part_kind_history_data;
  part_table[4].redraw = 0;
  part_table[5].kind = part_kind_numeric_entry;
  part_table[5].redraw = 0;
  load_one("HistoryFile.dat", three_items().bytes(), history_file_load);
  EXPECT_EQ(part_table[3].redraw, 1) << "the history parts are drawn again";
  EXPECT_EQ(part_table[4].redraw, 1);
  EXPECT_EQ(part_table[5].redraw, 0);
  const HistoryCollector& h = history_collector;
  EXPECT_EQ(h.enabled, 1);
  EXPECT_EQ(h.item_count, 3);
  EXPECT_EQ(h.capacity, 5000u);
  EXPECT_EQ(h.sampling_mode, 1);
  EXPECT_EQ(h.period, 300);
  EXPECT_EQ(h.minute, 30);
  EXPECT_EQ(h.stop_when_full, 1);
  EXPECT_EQ(h.fill_notice, 1);
  EXPECT_EQ(h.fill_percentage, 90);
  EXPECT_EQ(h.data_address.letter, 'D');
  EXPECT_EQ(h.data_address.address, 1000u);
  EXPECT_EQ(h.trigger_address.address, 12u);
  EXPECT_EQ(h.notice_address.letter, 'B');
  EXPECT_EQ(std::string(h.items[0].name), "temperature");
  EXPECT_EQ(h.items[0].decimals, 1);
  EXPECT_EQ(h.items[0].scaling, 1);
  EXPECT_DOUBLE_EQ(h.items[0].gain, -1.5) << "mantissa -15, one place, negative flag";
  EXPECT_DOUBLE_EQ(h.items[0].offset, 2.5);
  EXPECT_EQ(h.items[1].data_type, 3);
  EXPECT_EQ(h.items[1].carried, 8);
  // The file has three items, so the slot behind them must have an empty name.
  EXPECT_EQ(h.items[3].name[0], 0);
  EXPECT_EQ(history_record_words(), 4) << "types 0, 3 and 2";
  // A record takes two bytes per word and 20 bytes more: 2 * 4 + 20 = 28.
  EXPECT_EQ(history_record_size(), 28u);
}

// The recount acts when the station mode is on and the collector is enabled; each condition is
// taken away once. The value 77 is a marker that no recount of these items can give, so its
// survival proves that nothing was written.
TEST_F(RecordingFiles, HistoryWordsRecountOnlyInStationMode) {
  load_one("HistoryFile.dat", three_items().bytes(), history_file_load);
  history_collector.words_per_record = 77;
  history_words_recount();
  EXPECT_EQ(history_collector.words_per_record, 77) << "left for the poll-list builder";
  com2_settings.multi_station = 1;
  history_words_recount();
  EXPECT_EQ(history_collector.words_per_record, 4);
  history_collector.words_per_record = 77;
  history_collector.enabled = 0;
  history_words_recount();
  EXPECT_EQ(history_collector.words_per_record, 77) << "the collector is off";
}

// An item count over the limit is cut to 32 and logged, while a file too short for the items it
// announces turns the collector off. Every row also expects a cleared ring, so samples from an
// earlier project cannot show up under the new items.
TEST_F(RecordingFiles, DamagedHistoryFiles) {
  struct row { const char* name; std::function<Bytes()> make; int enabled, items; bool logged; };
  const row rows[] = {
      {"byte 30 = 0 leaves the collector off",
       [] {
         fixture::HistoryFile h = three_items();
         h.enabled = 0;
         return h.bytes();
       },
       0, 0, false},
      {"33 items record 32",
       [] {
         fixture::HistoryFile h = three_items();
         // One over the limit of 32; the collector stays on and records the first 32.
         h.item_count = 33;
         return h.bytes();
       },
       1, 32, true},
      {"items beyond the file",
       [] {
         Bytes b = three_items().bytes();
         // A head of 40 bytes and 45 bytes per item need 175 bytes, and this leaves 174. The
         // loader does not fall back to the two items that are whole.
         b.resize(40 + 45 * 3 - 1);
         return b;
       },
       0, 0, true},
      {"shorter than the head", [] { return Bytes(31, 1); }, 0, 0, true},
      {"exactly the three items",
       [] {
         Bytes b = three_items().bytes();
         // 175 bytes are enough: nothing behind the last item is required.
         b.resize(40 + 45 * 3);
         return b;
       },
       1, 3, false},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    // A row that enables the collector can leave retained history files in the Flash folder.
    // Without this they would still be there when a later row checks that none was written.
    flash.clear_flash();
    // A marker in the ring, which has to be gone even when the file is refused.
    history_ring[100] = 0x77;
    const std::string log = load_one("HistoryFile.dat", r.make(), history_file_load);
    EXPECT_EQ(history_collector.enabled, r.enabled) << r.name;
    EXPECT_EQ(history_collector.item_count, r.items) << r.name;
    EXPECT_EQ(history_ring[100], 0) << r.name << ": the ring is cleared";
    // Without the collector no retained history file is read or written.
    if (r.enabled == 0) {
      EXPECT_EQ(flash_file("poweroffhisdatalength.dat"), "") << r.name;
    }
    // Looks for the file's name, in lower case, instead of any output, so a message about
    // something else does not count as a report of this file.
    EXPECT_EQ(log.find("historyfile.dat") != std::string::npos, r.logged) << r.name << ": " << log;
  }
}

// One trend group of kind 31 and one XY group of kind 30, followed by one data transfer. Links,
// stations, letters and addresses differ from field to field, so a value read from a neighbouring
// field shows up.
fixture::TrendFile two_groups() {
  fixture::TrendFile t;
  fixture::TrendGroupRec trend;
  trend.read_trigger = Address{1, 4, 'M', 70};
  // Three different bytes in the address reveal a wrong byte order or a dropped high byte.
  trend.data = Address{2, 5, 'D', 0x010203};
  trend.clear_trigger = Address{0, 6, 'B', 80};
  trend.channels = 3;
  trend.data_type = 6;
  trend.screen = 9;
  trend.part = 11;
  trend.kind = 31;
  // 66 s is 66000 ms, just over the 65535 that 16 bits hold; a period cut to 16 bits would come
  // out as 464 ms.
  trend.seconds = 66;
  fixture::TrendGroupRec xy;
  xy.data = Address{0, 0, 'W', 100};
  xy.channels = 9;  // more pairs than an XY group holds
  xy.kind = 30;
  xy.seconds = 1;
  t.groups = {trend, xy};
  fixture::DataTransfer d;
  d.mode = 2;
  d.period = 600;
  d.unit = 2;
  d.count = 40;
  d.source = Address{1, 1, 'D', 10};
  d.target = Address{0, 0, 'W', 20};
  d.trigger = Address{2, 2, 'M', 30};
  t.transfers = {d};
  return t;
}

TEST_F(RecordingFiles, TrendGroupsAndTransfers) {
  // Leftovers that the load has to clear. Group 7 is not in the file, which shows that unused
  // groups are reset as well.
  trend_groups[0].samples[2][255] = 5;
  trend_groups[7].valid_count = 9;
  const std::string log = load_one("trendParaFile.dat", two_groups().bytes(), trend_file_load);
  ASSERT_EQ(trend_group_count, 2);
  const TrendGroup& g = trend_groups[0];
  EXPECT_EQ(g.first_address.link, 1);
  EXPECT_EQ(g.first_address.station, 4);
  EXPECT_EQ(g.first_address.letter, 'M');
  EXPECT_EQ(g.first_address.address, 70u);
  EXPECT_EQ(g.data_address.link, 2);
  EXPECT_EQ(g.data_address.station, 5);
  EXPECT_EQ(g.data_address.letter, 'D');
  EXPECT_EQ(g.data_address.address, 0x010203u);
  EXPECT_EQ(g.third_address.letter, 'B');
  EXPECT_EQ(g.third_address.address, 80u);
  EXPECT_EQ(g.channel_count, 3);
  EXPECT_EQ(g.data_type, 6);
  EXPECT_EQ(g.options[0], 9);
  EXPECT_EQ(g.options[1], 11);
  EXPECT_EQ(g.kind, 31);
  EXPECT_EQ(g.period_ms, 66000u) << "66 s stays 66 s";
  EXPECT_EQ(g.samples[2][255], 0) << "sample buffers start empty";
  EXPECT_EQ(trend_groups[7].valid_count, 0);
  EXPECT_EQ(trend_groups[1].channel_count, 8) << "an XY group holds 8 pairs";
  // The cut to 8 pairs must be reported with the number the file asked for.
  EXPECT_NE(log.find("9 channels"), std::string::npos) << log;
  EXPECT_EQ(trend_groups[1].period_ms, 1000u);

  ASSERT_EQ(data_transfer_count, 1);
  const DataTransferEntry& d = data_transfers[0];
  EXPECT_EQ(d.mode, 2);
  EXPECT_EQ(d.period, 600);
  EXPECT_EQ(d.unit, 2);
  EXPECT_EQ(d.count, 40);
  EXPECT_EQ(d.source.letter, 'D');
  EXPECT_EQ(d.source.address, 10u);
  EXPECT_EQ(d.destination.letter, 'W');
  EXPECT_EQ(d.destination.address, 20u);
  EXPECT_EQ(d.trigger.link, 2);
  EXPECT_EQ(d.trigger.address, 30u);
}

// Group and transfer counts over 10 are treated differently: too many groups are cut to 10, too
// many transfers load none. The transfers sit at a fixed place, with their count in byte 500, so a
// fault there leaves the groups standing.
TEST_F(RecordingFiles, TrendAndTransferLimits) {
  struct row { const char* name; std::function<Bytes()> make; int groups, transfers; };
  const row rows[] = {
      {"11 groups sample 10",
       [] {
         fixture::TrendFile t = two_groups();
         t.groups.resize(10, t.groups[0]);
         // The file holds ten groups but announces eleven. The one transfer still loads, since its
         // position does not depend on the group count.
         t.group_count = 11;
         return t.bytes();
       },
       10, 1},
      {"byte 500 = 11 loads no transfer",
       [] {
         fixture::TrendFile t = two_groups();
         // One over the limit; the valid transfer in the file is dropped too, instead of ten being
         // read.
         t.transfer_count = 11;
         return t.bytes();
       },
       2, 0},
      {"byte 500 = 10 loads ten",
       [] {
         fixture::TrendFile t = two_groups();
         t.transfers.resize(10, t.transfers[0]);
         return t.bytes();
       },
       2, 10},
      {"ends inside the periods",
       [] {
         Bytes b = two_groups().bytes();
         // The groups' own fields are there, but the file ends before all periods, and then no
         // group is taken over at all.
         b.resize(401);
         return b;
       },
       0, 0},
      {"ends inside the transfers",
       [] {
         Bytes b = two_groups().bytes();
         // The first transfer starts at byte 501, right behind the count, and 23 bytes do not hold
         // a whole one. The groups in front are unaffected.
         b.resize(501 + 23);
         return b;
       },
       2, 0},
      {"ends before byte 22", [] { return Bytes(22, 1); }, 0, 0},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    load_one("trendParaFile.dat", r.make(), trend_file_load);
    EXPECT_EQ(trend_group_count, r.groups) << r.name;
    EXPECT_EQ(data_transfer_count, r.transfers) << r.name;
  }
  // Counts as an earlier project would have left them. Unlike the bit alarms, which a missing file
  // switches off, trends and transfers stay as they were.
  trend_group_count = 3;
  data_transfer_count = 2;
  load_one("other.dat", Bytes{1}, trend_file_load);
  EXPECT_EQ(trend_group_count, 3) << "a missing file changes nothing";
  EXPECT_EQ(data_transfer_count, 2);
}

// Three groups of four items. Data type 1 takes two words per item, so the table has 3 * 4 * 2 =
// 24 words, numbered from 0x0100 to 0x0117 so that each position can be recognised.
fixture::RecipeFile three_by_four() {
  fixture::RecipeFile r;
  r.name = "mixes";
  r.items = 4;
  r.data_type = 1;
  r.write_to_plc = 1;
  r.read_from_plc = 1;
  r.read_is_write = 0;
  r.write_link = 1;
  r.write_reg = 0x00ABCDEF;
  r.write_station = 3;
  r.write_letter = 'D';
  r.read_link = 2;
  r.read_reg = 77;
  r.read_station = 4;
  r.read_letter = 'R';
  r.group_names = {"soft", "medium", "hard"};
  for (uint16_t w = 0; w < 24; ++w) r.words.push_back(uint16_t(0x0100 + w));
  return r;
}

// Follows a recipe through the firmware: loaded into the settings, its first group copied into the
// recipe words of local memory, then one word changed and the file written back.
TEST_F(RecordingFiles, RecipeLoadWordsAndWriteBack) {
  const Bytes compiled = three_by_four().bytes();
  // Checks the sample's size first: a 40-byte head, three names of 20 bytes, 24 words of two bytes
  // and a 256-byte tail.
  ASSERT_EQ(compiled.size(), 404u);
  load_one("recipeFile.dat", compiled, recipe_file_load);
  const RecipeSettings& r = recipe_settings;
  EXPECT_EQ(r.enabled, 1);
  EXPECT_EQ(std::string(r.name), "mixes");
  EXPECT_EQ(r.items, 4);
  EXPECT_EQ(r.group_count, 3);
  EXPECT_EQ(r.data_type, 1);
  EXPECT_EQ(r.transfer_flag, 1);
  EXPECT_EQ(r.carried[0], 1);
  EXPECT_EQ(r.transfer_link, 1);
  EXPECT_EQ(r.transfer_register, 0x00ABCDEFu);
  EXPECT_EQ(r.transfer_station, 3);
  EXPECT_EQ(r.transfer_letter, 'D');
  EXPECT_EQ(r.byte_34, 2);
  EXPECT_EQ(r.second_register, 77u);
  EXPECT_EQ(r.bytes_38[1], 'R');
  EXPECT_EQ(std::string(r.group_names[1]), "medium");
  EXPECT_EQ(recipe_group_words(), 8u);
  EXPECT_EQ(recipe_table_words(), 24u);
  // The last word, 0x0100 + 23. The file stores words high byte first, and the table has them as
  // plain numbers.
  EXPECT_EQ(r.table[23], 0x0117);

  // Stale values that recipe_words_init must clear before it copies the group.
  local_memory.words[5] = local_memory.bits[5] = local_memory.recipe_words[0] = 9;
  recipe_words_init();
  EXPECT_EQ(local_memory.words[5], 0);
  EXPECT_EQ(local_memory.bits[5], 0);
  EXPECT_EQ(local_memory.recipe_words[0], 0) << "the current group";
  EXPECT_EQ(local_memory.recipe_words[1], 0x0100);
  // Word 0 holds the group number, so the eight words of group 0 lie at 1 to 8 and the last of
  // them is 0x0100 + 7.
  EXPECT_EQ(local_memory.recipe_words[8], 0x0107);
  EXPECT_EQ(local_memory.recipe_words[9], 0) << "group 0 only";

  // Written back in the layout it came in: 40 + 60 + 48 + 256 = 404 bytes, the 256 bytes
  // behind the data zero.
  recipe_settings.table[0] = 0xBEEF;
  recipe_file_write();
  Bytes expected = compiled;
  // The data starts behind the head and the names, at byte 100. The two bytes of 0xBEEF are the
  // sole difference from the loaded file, so the comparison also covers head fields that are
  // merely carried along.
  expected[40 + 60] = 0xBE;
  expected[41 + 60] = 0xEF;
  EXPECT_EQ(flash_file("recipefile.dat"), std::string(expected.begin(), expected.end()));
}

// Limits are tested in pairs, the last accepted value and the first refused one: 200 groups, 4095
// words per group, 81920 words in the table. Each sample breaks one limit and respects the others,
// so the row shows which check refused it.
TEST_F(RecordingFiles, DamagedRecipes) {
  struct row { const char* name; std::function<Bytes()> make; int enabled; bool logged; };
  const row rows[] = {
      {"byte 0 not 1",
       [] {
         Bytes b = three_by_four().bytes();
         b[0] = 2;
         return b;
       },
       0, false},
      {"201 groups",
       [] {
         fixture::RecipeFile r = three_by_four();
         // One item of one word keeps the groups tiny; 201 words in all leave the group count as
         // the one thing out of range.
         r.items = 1;
         r.data_type = 0;
         r.group_names.assign(201, "g");
         r.words.assign(201, 1);
         return r.bytes();
       },
       0, true},
      {"200 groups",
       [] {
         fixture::RecipeFile r = three_by_four();
         r.items = 1;
         r.data_type = 0;
         r.group_names.assign(200, "g");
         r.words.assign(200, 1);
         return r.bytes();
       },
       1, false},
      {"a group of 4096 words",
       [] {
         fixture::RecipeFile r = three_by_four();
         // The sample's data type 1 doubles this to 4096 words, one more than the next row
         // accepts.
         r.items = 2048;
         r.group_names = {"big"};
         r.words.assign(4096, 1);
         return r.bytes();
       },
       0, true},
      {"a group of 4095 words",
       [] {
         fixture::RecipeFile r = three_by_four();
         r.items = 4095;
         r.data_type = 0;
         r.group_names = {"big"};
         r.words.assign(4095, 1);
         return r.bytes();
       },
       1, false},
      {"over 81920 words",
       [] {
         fixture::RecipeFile r = three_by_four();
         // 41 groups of 2000 words are each allowed, but together they make 82000 words, which is
         // over the total.
         r.items = 2000;
         r.data_type = 2;
         r.group_names.assign(41, "g");
         r.words.assign(82000, 1);
         return r.bytes();
       },
       0, true},
      {"data one byte short",
       [] {
         Bytes b = three_by_four().bytes();
         // 147 bytes where head, names and data need 148. Half a word missing is enough to refuse
         // the recipe.
         b.resize(40 + 60 + 48 - 1);
         return b;
       },
       0, true},
      {"data without the tail",
       [] {
         Bytes b = three_by_four().bytes();
         // The 256 bytes behind the data may be absent when reading, although the firmware writes
         // them.
         b.resize(40 + 60 + 48);
         return b;
       },
       1, false},
      {"header only", [] { return Bytes(39, 1); }, 0, true},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    // A transfer still under way from the project before. The loader has to reset it even when it
    // refuses the file, so no transfer goes on with a replaced table.
    recipe_settings.transfer_state = 2;
    const std::string log = load_one("recipeFile.dat", r.make(), recipe_file_load);
    EXPECT_EQ(recipe_settings.enabled, r.enabled) << r.name;
    EXPECT_EQ(recipe_settings.transfer_state, 0) << r.name;
    EXPECT_EQ(!log.empty(), r.logged) << r.name << ": " << log;
    recipe_words_init();  // never past the recipe words, whatever the file said
  }
}

// Two macros of different length and fill byte, so the place where the second one's code begins
// can be seen in the code area. The second has no variables.
fixture::MacroFiles two_macros() {
  fixture::MacroFiles m;
  fixture::Macro a;
  a.code = Bytes(0x1F4, 0xC3);
  // Field order is link, station, letter, data type, carried byte, access mode, address, name. The
  // first name has 14 characters, more than the 10 that are kept.
  a.vars = {{1, 2, 'D', 4, 2, 2, 0x01020304, "speed_setpoint"}, {0, 0, 'B', 0, 1, 1, 12, "run"}};
  fixture::Macro b;
  b.code = Bytes(0x300, 0x90);
  m.macros = {a, b};
  return m;
}

TEST_F(RecordingFiles, MacrosAndTheirVariables) {
  const fixture::MacroFiles m = two_macros();
  // Macros need two files in one archive, which load_one cannot supply.
  fixture::ProjectArchive archive;
  archive.set("macroProgFile.dat", m.program());
  archive.set("macroVarFile.dat", m.variables());
  ASSERT_GT(flash.load(archive), 0);
  // A state left by an earlier run; after loading, the macro has to be idle again.
  runtime_macros[0] = macro_finished;
  macro_program_load();
  EXPECT_EQ(macros_present, 1);
  EXPECT_EQ(macro_count, 2);
  // The numbers are the code lengths in bytes: 0x1F4 is 500.
  EXPECT_EQ(macro_numbers[0], 0x1F4);
  EXPECT_EQ(macro_numbers[1], 0x300);
  EXPECT_EQ(macro_code_area[512], 0xC3) << "the whole file is the code";
  // The head is loaded with the code, so macro 0 starts at offset 512 and macro 1 follows its 500
  // bytes, at 1012.
  EXPECT_EQ(macro_code_area[512 + 0x1F4], 0x90);
  EXPECT_EQ(runtime_macros[0], macro_idle);
  // The mark sits behind the last possible macro, not behind the last loaded one.
  EXPECT_EQ(runtime_macros[macro_max], macro_end_mark);
  EXPECT_EQ(macro_list_head, macro_var_blocks);
  const MacroVarBlock& v = macro_var_blocks[0];
  ASSERT_EQ(v.count, 2);
  EXPECT_EQ(v.vars[0].link, 1);
  EXPECT_EQ(v.vars[0].station, 2);
  EXPECT_EQ(v.vars[0].letter, 'D');
  EXPECT_EQ(v.vars[0].data_type, 4);
  EXPECT_EQ(v.vars[0].carried, 2);
  EXPECT_EQ(v.vars[0].access_mode, 2);
  EXPECT_EQ(v.vars[0].address, 0x01020304u);
  EXPECT_EQ(std::string(v.vars[0].name, 10), "speed_setp") << "10 bytes of the name";
  EXPECT_EQ(v.vars[1].letter, 'B');
  // A macro without variables still has its own block, which keeps block and macro indexes equal.
  EXPECT_EQ(macro_var_blocks[1].count, 0);
}

// Counts over the limit are cut and the macros still run, whereas a missing or short variable file
// leaves them counted but not present. A bad program file leaves nothing loaded.
TEST_F(RecordingFiles, MacroLimitsAndDamagedFiles) {
  struct row {
    const char* name;
    // Fills the archive itself, because a row may leave out one of the two files.
    std::function<void(fixture::ProjectArchive&)> make;
    int present, count, vars0;
    bool logged;
  };
  const fixture::MacroFiles m = two_macros();
  const row rows[] = {
      {"101 macros run 100",
       [](auto& p) {
         fixture::MacroFiles many;
         // Two bytes of code per macro keep the file small, so the number of macros is the one
         // limit exceeded.
         many.macros.assign(101, fixture::Macro{Bytes(2, 1), {}});
         p.set("macroProgFile.dat", many.program());
         p.set("macroVarFile.dat", many.variables());
       },
       1, 100, 0, true},
      {"51 variables keep 50",
       [&](auto& p) {
         Bytes vars = m.variables();
         // Byte 0 of the variable file is the first macro's variable count. 51 is cut to 50,
         // although the macro has just two real variables.
         vars[0] = 51;
         p.set("macroProgFile.dat", m.program());
         p.set("macroVarFile.dat", vars);
       },
       1, 2, 50, true},
      {"no variable file",
       [&](auto& p) { p.set("macroProgFile.dat", m.program()); },
       0, 2, 0, false},
      {"variable file without the last block",
       [&](auto& p) {
         Bytes vars = m.variables();
         // The first block survives this cut and the second does not. The first macro's two
         // variables are read, yet macros_present stays 0.
         vars.resize(1001);
         p.set("macroProgFile.dat", m.program());
         p.set("macroVarFile.dat", vars);
       },
       0, 2, 2, true},
      {"program over the code area",
       [&](auto& p) {
         Bytes code = m.program();
         // One byte more than the code area holds; the file is refused instead of being cut to
         // fit.
         code.resize(macro_code_area_size + 1);
         p.set("macroProgFile.dat", code);
         p.set("macroVarFile.dat", m.variables());
       },
       0, 0, 0, true},
      {"macro numbers beyond the file",
       [&](auto& p) {
         // The file announces three macros but ends before their numbers.
         p.set("macroProgFile.dat", Bytes{3, 0, 1});
         p.set("macroVarFile.dat", m.variables());
       },
       0, 0, 0, true},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    fixture::ProjectArchive archive;
    r.make(archive);
    ASSERT_GT(flash.load(archive), 0) << r.name;
    const std::string log = log_of([] { macro_program_load(); });
    EXPECT_EQ(macros_present, r.present) << r.name;
    EXPECT_EQ(macro_count, r.count) << r.name;
    EXPECT_EQ(macro_var_blocks[0].count, r.vars0) << r.name;
    EXPECT_EQ(!log.empty(), r.logged) << r.name << ": " << log;
  }
}

}  // namespace
