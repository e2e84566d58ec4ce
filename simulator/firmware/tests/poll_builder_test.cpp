// The poll-list builder: collection by part kind, the stable sort, the merge rule of each
// letter class, the nine building steps with the 100-record cap, and the poll cursor.
#include "simulator/firmware/poll_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Fills the global part table with small pages, runs the poll builder over them and compares the
// resulting list with an expected text. part() appends to part_table, build() collects the
// addresses and then sorts and merges them, and list() turns poll_list into one string. Settings
// for alarms, trends, history, clock and transfers are written straight into their globals before
// build(). Since all this state is global, a test that needs a second, fresh page calls SetUp()
// again; otherwise the parts of the first page would still be collected.
struct slot { uint8_t link; uint8_t letter; uint32_t address; uint8_t write_only = 0; };

class PollBuilder : public ::testing::Test {
 protected:
  // Runs before each test through the framework and is also called by hand inside the table loops,
  // so it has to clear everything a row can change.
  void SetUp() override {
    fixture::reset_project_tables();
    part_entries_reset(0);
    part_count = 0;
    poll_lists_reset();
    // Both links start with a block limit of 8; tests about merging overwrite it after SetUp(),
    // since a later SetUp() would put 8 back.
    com1_settings.block_limit = 8;
    com2_settings.block_limit = 8;
    // These three start at 0 so that a nonzero value after build() can only come from the test or
    // from the builder.
    sys_requests[sys_request_comm_error] = 0;
    comm_error_active = 0;
    link_ok_any = 0;
  }
  // Appends a part of `kind` with data type `type` and the slots given.
  PartEntry& part(uint8_t kind, uint8_t type, std::vector<slot> slots) {
    // ADD_FAILURE records the failure but does not return, so the last entry is handed back to
    // give the caller a valid reference instead of one past the table.
    if (part_count >= page_max_parts) {
      ADD_FAILURE() << "more parts than a page holds";
      return part_table[page_max_parts - 1];
    }
    PartEntry& p = part_table[part_count++];
    p.kind = kind;
    // The data type sits in configuration byte 0; the text length that ASCII parts use goes into
    // byte 15 and is set by the test through the returned reference.
    p.cfg_byte[0] = type;
    int j = 0;
    for (const slot& s : slots) {
      p.slot_link[j] = s.link;
      p.slot_letter[j] = s.letter;
      p.slot_address[j] = s.address;
      p.slot_write_only[j] = s.write_only;
      ++j;
    }
    return p;
  }
  // The list as "letter link start count kind" records.
  static std::string list() {
    // Link 1 and request kind 0 are left out of the text: four words from D700 on link 2 with
    // request kind 12 read "D700/4@2#12", while a plain page block on link 1 is just "D10/1".
    std::string out;
    for (int32_t i = 0; i < poll_list_count; ++i) {
      const PollRequest& r = poll_list[i];
      if (!out.empty()) out += ", ";
      out += char(r.kind) + std::to_string(r.start) + "/" + std::to_string(r.count);
      if (r.link != 1) out += "@" + std::to_string(r.link);
      if (r.request_kind != 0) out += "#" + std::to_string(r.request_kind);
    }
    return out;
  }
  static std::string build() {
    // Collection must come first, because the sort and merge work on the per-letter lists it
    // fills; poll_list is complete after the second call.
    poll_collect_addresses(0);
    poll_sort_merge();
    return list();
  }
};

TEST_F(PollBuilder, MergeRulesOfEachLetterClass) {
  // The parts below need words 100, 103 to 104 and 109. Joining the first two makes 103 + 2 - 100
  // = 5 words, and joining all three makes 10. D may reach the limit exactly, t and c must stay
  // below it, and with limit 1 R keeps the two-word read at 103 whole.
  struct row { const char* name; uint8_t letter; uint8_t limit; const char* expected; };
  const row rows[] = {
      {"D with limit 8", 'D', 8, "D100/5, D109/1"},
      {"D with limit 10", 'D', 10, "D100/10"},
      {"D with limit 5", 'D', 5, "D100/5, D109/1"},
      {"t with limit 5 stays below it", 't', 5, "t100/1, t103/2, t109/1"},
      {"c with limit 10", 'c', 10, "c100/5, c109/1"},
      {"R with limit 1", 'R', 1, "R100/1, R103/2, R109/1"},
  };
  for (const row& r : rows) {
    SetUp();
    com1_settings.block_limit = r.limit;
    // Numeric displays of one word, two words (type 1) and one word, collected out of order.
    part(16, 0, {{1, r.letter, 109}});
    part(16, 1, {{1, r.letter, 103}});
    part(16, 0, {{1, r.letter, 100}});
    EXPECT_EQ(build(), r.expected) << r.name;
  }
  // For bit letters the start is rounded down to a multiple of 8 and the count is in bytes. Bits
  // 3, 10 and 20 lie in the bytes starting at 0, 8 and 16, so a limit of 2 joins the first two and
  // a limit of 3 joins them all.
  struct bits { uint8_t limit; const char* expected; };
  for (const bits& b : {bits{1, "M0/1, M8/1, M16/1"}, bits{2, "M0/2, M16/1"}, bits{3, "M0/3"}}) {
    SetUp();
    com1_settings.block_limit = b.limit;
    part(1, 0, {{1, 'M', 20}, {1, 'M', 3}, {1, 'M', 10}});
    EXPECT_EQ(build(), b.expected) << "bits with limit " << int(b.limit);
  }
}

TEST_F(PollBuilder, WhatEachPartKindCollects) {
  // text_length counts characters, two to a word and rounded up: 5 characters need 3 words. 40
  // characters need 20 words, which come out as 16 and 4 even though the block limit is 8.
  struct row { const char* name; uint8_t kind, type, text_length; const char* expected; };
  const row rows[] = {
      {"ASCII display of 40 characters", 17, 0, 40, "D500/16, D516/4"},
      {"ASCII input of 5 characters", 13, 0, 5, "D500/3"},
      {"ASCII text of length 0", 17, 0, 0, ""},
      {"dynamic circle", 23, 0, 0, "D500/8"},
      {"dynamic rectangle", 24, 1, 0, "D500/8"},
      {"graphic move", 27, 0, 0, "D500/6"},
      {"meter, float", 19, 6, 0, "D500/2"},
      {"bar graph, BCD 16", 28, 4, 0, "D500/1"},
      {"bit lamp on a word", 14, 1, 0, "D500/1"},
      {"bit lamp on a double word", 14, 2, 0, "D500/2"},
      {"a kind without a rule reads one word", 99, 5, 0, "D500/1"},
  };
  for (const row& r : rows) {
    SetUp();
    part(r.kind, r.type, {{1, 'D', 500}}).cfg_byte[15] = r.text_length;
    EXPECT_EQ(build(), r.expected) << r.name;
  }
  SetUp();
  // The slots left out are D1 (write-only), W2 and B3 (link 0, local), D4 (link 100), J5 and Q6.
  // Y8 is listed before D7.
  part(2, 0, {{1, 'D', 1, 1}, {0, 'W', 2}, {0, 'B', 3}, {100, 'D', 4}, {1, 'J', 5}, {1, 'Q', 6}, {2, 'D', 7}, {1, 'Y', 8}});
  EXPECT_EQ(build(), "Y8/1, D7/1@2") << "write-only slots, local and unpolled letters are left out";
}

TEST_F(PollBuilder, TheSortIsStable) {
  // The starts 3 and 9 occur twice with different counts, which makes their order visible after
  // sorting. 0xFFFFFFFF has to end up last, so the comparison must be unsigned.
  uint32_t starts[] = {9, 3, 9, 1, 3, 0xFFFFFFFF, 0};
  uint16_t counts[] = {1, 2, 3, 4, 5, 6, 7};
  poll_sort_by_address(starts, counts, 7);
  const uint32_t sorted_starts[] = {0, 1, 3, 3, 9, 9, 0xFFFFFFFF};
  const uint16_t sorted_counts[] = {7, 4, 2, 5, 1, 3, 6};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(starts[i], sorted_starts[i]) << i;
    EXPECT_EQ(counts[i], sorted_counts[i]) << i << ": equal starts keep their order";
  }
}

TEST_F(PollBuilder, TheNineStepsInOrder) {
  // The page's own blocks come first in the list, with the bit letter X ahead of D although X is
  // on link 2. X4 becomes start 0.
  part(16, 0, {{1, 'D', 10}, {2, 'X', 4}});
  control_inputs[0] = ControlInput{1, {1, 0, 'D', 900}, 1, 0, 0};
  control_inputs[1] = ControlInput{1, {0, 0, 'W', 901}, 1, 0, 0};  // local: not polled
  clock_settings.write.enabled = 1;
  clock_settings.write.mode = 1;
  clock_settings.write.trigger = {1, 0, 'M', 30};
  clock_settings.sync.enabled = 1;  // periodic: no trigger read
  bit_alarms.enabled = 1;
  bit_alarms.count = 8;
  bit_alarms.first = {1, 0, 'M', 16};
  analog_alarms.enabled = 1;
  analog_alarms.count = 3;
  analog_alarms.first = {2, 0, 'D', 700};
  // Only the middle one of three alarms has a two-word type, so the analog area is 1 + 2 + 1 = 4
  // words.
  analog_alarms.alarms[1].zones[0].data_type = 3;
  trend_group_count = 2;
  trend_groups[0].kind = trend_kind_trend;
  trend_groups[0].data_address = {1, 0, 'D', 800};
  trend_groups[0].channel_count = 3;
  trend_groups[0].data_type = 4;  // two words here
  trend_groups[1].kind = trend_kind_xy;
  trend_groups[1].data_address = {1, 0, 'R', 850};
  // Two XY channels of one-word data give 4 words, two per channel, while the trend group above
  // gives 3 channels of 2 words, that is 6.
  trend_groups[1].channel_count = 2;
  history_collector.enabled = 1;
  history_collector.sampling_mode = 1;
  // Bit 45 is rounded down to 40 in the list and Y13 further down to 8, whereas the clock trigger
  // M30 keeps its start.
  history_collector.trigger_address = {1, 0, 'M', 45};
  history_collector.item_count = 2;
  history_collector.items[1].data_type = 3;
  data_transfer_count = 2;
  data_transfers[0].mode = 2;
  data_transfers[0].trigger = {2, 0, 'Y', 13};
  // Mode 1 adds no trigger read, so Y14 does not appear in the expected list; mode 2 above does.
  data_transfers[1].mode = 1;
  data_transfers[1].trigger = {1, 0, 'Y', 14};
  // The alarm bits are listed twice with request kind 10. Eight bits from 16 give 8 / 8 + 1 = 2
  // bytes.
  EXPECT_EQ(build(),
            "X0/1@2, D10/1, D900/1#13, M30/1, M16/2#10, M16/2#10, D700/4@2#12, D800/6#11, R850/4#11, M40/1, "
            "Y8/1@2");
  EXPECT_EQ(history_collector.words_per_record, 3) << "recounted";

  // A bit area whose first bit is not on a byte boundary takes one byte more.
  bit_alarms.first.address = 21;
  bit_alarms.count = 11;
  // Only the list is built again; the merged page blocks from build() are still there, so the
  // alarm record is again at index 4.
  poll_list_build();
  EXPECT_EQ(poll_list[4].start, 16u);
  EXPECT_EQ(poll_list[4].count, 3) << "(11 + 5) / 8 + 1 bytes";
}

TEST_F(PollBuilder, AHundredRecordsAtMost) {
  // With limit 1 nothing is joined, so 100 parts at D0, D10 up to D990 fill the list on their own
  // and the later steps find no room.
  com1_settings.block_limit = 1;
  for (uint32_t i = 0; i < 100; ++i) part(16, 0, {{1, 'D', 10 * i}});
  bit_alarms.enabled = 1;
  bit_alarms.count = 8;
  bit_alarms.first = {1, 0, 'M', 0};
  history_collector.enabled = 1;
  history_collector.item_count = 1;
  build();
  EXPECT_EQ(poll_list_count, 100);
  EXPECT_EQ(poll_list[99].start, 990u);
  EXPECT_EQ(history_collector.words_per_record, 1) << "recounted although its records were dropped";
  // The alarm records carry request kind 10; none may have displaced a page block.
  for (int32_t i = 0; i < poll_list_count; ++i) EXPECT_NE(poll_list[i].request_kind, 10) << i;

  // 102 addresses of one letter: the kind list takes 100 and says so.
  SetUp();
  // 51 parts with two addresses each give 102, two more than a kind list takes. Only collection
  // runs here, since the limit is applied there.
  for (uint32_t i = 0; i < 51; ++i) part(16, 0, {{1, 'D', 20 * i}, {1, 'D', 20 * i + 10}});
  ::testing::internal::CaptureStderr();
  poll_collect_addresses(0);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(poll_kind_lists[poll_kind_list_index('D', 1)].count, 100);
  EXPECT_NE(log.find("more than 100 addresses of D on COM1"), std::string::npos) << log;
}

TEST_F(PollBuilder, APageWithoutPlcAddressesTakesTheErrorBoxAway) {
  // The request is raised beforehand so that the build has something to take away; the page holds
  // only a local word.
  sys_requests[sys_request_comm_error] = 1;
  part(16, 0, {{0, 'W', 10}});
  EXPECT_EQ(build(), "");
  EXPECT_EQ(sys_requests[sys_request_comm_error], 0);
  EXPECT_EQ(link_ok_any, 1);
  EXPECT_EQ(comm_error_active, 1);

  SetUp();
  sys_requests[sys_request_comm_error] = 1;
  part(16, 0, {{1, 'D', 10}});
  build();
  EXPECT_EQ(sys_requests[sys_request_comm_error], 1) << "the page has a PLC address";
}

TEST_F(PollBuilder, ThePollCursorFollowsAWrite) {
  // The expected order below matters for the rows, because their index column is the position in
  // this list.
  part(16, 0, {{1, 'D', 10}, {1, 'D', 40}, {2, 'D', 40}, {1, 'M', 20}});
  EXPECT_EQ(build(), "M16/1, D10/1, D40/1, D40/1@2");
  struct row { const char* name; int link; uint32_t address; uint8_t letter; int index; };
  const row rows[] = {
      {"inside the block", 1, 40, 'D', 2},
      {"one past the end still counts", 1, 41, 'D', 2},
      {"COM2's block", 2, 40, 'D', 3},
      {"bit block: start + count, the count in bytes", 1, 17, 'M', 0},
      {"a bit beyond start + count is not found", 1, 23, 'M', 77},
      {"no block: unchanged", 1, 30, 'D', 77},
      {"other letter: unchanged", 1, 10, 'R', 77},
  };
  for (const row& r : rows) {
    LinkRecord& link = r.link == 1 ? com1_link : com2_link;
    // 77 is no index of this four-record list, so finding it afterwards shows that the seek left
    // the cursor alone.
    link.poll_index = 77;
    if (r.link == 1) {
      com1_poll_seek(r.address, r.letter);
    } else {
      com2_poll_seek(r.address, r.letter);
    }
    EXPECT_EQ(link.poll_index, r.index) << r.name;
  }
  // The same seek gave index 2 in the first row, so only the station mode can explain an unchanged
  // cursor.
  com1_settings.multi_station = 1;
  com1_link.poll_index = 77;
  com1_poll_seek(40, 'D');
  EXPECT_EQ(com1_link.poll_index, 77) << "station mode keeps its own cursor";
}

}  // namespace
