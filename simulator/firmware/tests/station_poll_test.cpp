// The station-mode cycle: one read per call over the part slots and then the other
// readers of the link, each at its own station, and a new cycle after the last.
#include "simulator/firmware/station_poll.h"

#include <string>
#include <vector>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/com_support.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Steps the station-mode pollers of COM1 and COM2 over hand-filled tables and compares the
// requests they leave in the link record. The fixture's calls() runs a poller a given number of
// times and turns what it finds in the record into short texts, so an expected list reads as the
// polling order. A poller keeps its place between calls, so a list depends on the calls made
// before it. The last test drives the whole link pass instead, answering or withholding the answer
// by station.
class StationPoll : public ComLinkTest {
 protected:
  void SetUp() override {
    ComLinkTest::SetUp();
    com1_settings.multi_station = 1;
  }
  // What each call put into the head: "p0s3" for a slot, else letter, station, address,
  // count and kind; "-" for a call that issued nothing.
  static std::vector<std::string> calls(int n, void (*next)() = com1_station_poll_next, LinkRecord& l = com1_link) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      // A marker: if the kind is still 99 after the call, the poller issued nothing.
      l.request_kind = 99;
      next();
      if (l.request_kind == 99) {
        out.push_back("-");
      } else if (l.part_index < page_max_parts) {
        out.push_back("p" + std::to_string(l.part_index) + "s" + std::to_string(l.slot_index) + "@" +
                      std::to_string(l.station));
        // Puts the index out of range again, so that a later record is described as a slot read
        // only if the poller has written a part index anew.
        l.part_index = 0xFF;
      } else {
        out.push_back(std::string(1, char(l.register_letter)) + std::to_string(l.station) + ":" +
                      std::to_string(l.address) + "x" + std::to_string(l.count) + "k" + std::to_string(l.request_kind));
      }
    }
    return out;
  }
};

TEST_F(StationPoll, TwoPartsOfTwoSlotsThenANewCycle) {
  part_count = 2;
  part_table[0].kind = part_table[1].kind = 12;
  for (int p = 0; p < 2; ++p) {
    part_table[p].slot_link[0] = part_table[p].slot_link[3] = 1;
    part_table[p].slot_station[0] = part_table[p].slot_station[3] = uint8_t(p + 1);
    part_table[p].slot_letter[0] = part_table[p].slot_letter[3] = 'D';
  }
  part_table[0].slot_link[5] = 2;  // COM2's
  part_table[0].slot_letter[5] = 'D';
  part_table[1].slot_link[6] = 1;
  part_table[1].slot_letter[6] = 'D';
  // Linked to COM1 like the others, but a write-only slot is not read, so p1s6 is missing from the
  // expected list.
  part_table[1].slot_write_only[6] = 1;
  // Four slots qualify. The fifth call finds the walk at its end and issues nothing, and the sixth
  // starts again at part 0.
  EXPECT_EQ(calls(7), (std::vector<std::string>{"p0s0@1", "p0s3@1", "p1s0@2", "p1s3@2", "-", "p0s0@1", "p0s3@1"}));
}

TEST_F(StationPoll, TheOtherReadersFollowThePartsInTheirOrder) {
  // The readers sit at different stations (4 to 9, and 3 for history), so the station in the text
  // tells which reader issued the request; the two trend groups share 8 and differ by address.
  control_inputs[2] = {1, {1, 4, 'D', 30}, 1, 0, 0};
  control_inputs[3] = {1, {2, 4, 'D', 31}, 1, 0, 0};  // COM2's
  clock_settings.write = {};
  clock_settings.write.enabled = 1;
  clock_settings.write.mode = 1;
  clock_settings.write.trigger = {1, 5, 'M', 12};
  bit_alarms.enabled = 1;
  // Twenty bits from M5 are expected as a read that starts at 0 with count 4: the start is rounded
  // down and the count is not in bits.
  bit_alarms.count = 20;
  bit_alarms.first = {1, 6, 'M', 5};
  analog_alarms.enabled = 1;
  // Three alarms make a count of 6 registers in the expected D7:100x6.
  analog_alarms.count = 3;
  analog_alarms.first = {1, 7, 'D', 100};
  trend_group_count = 2;
  trend_groups[0].kind = trend_kind_trend;
  trend_groups[0].data_type = data_type_bcd16;
  trend_groups[0].channel_count = 3;
  trend_groups[0].data_address = {1, 8, 'D', 200};
  trend_groups[1].kind = trend_kind_xy;
  trend_groups[1].data_type = data_type_u32;
  // Two 32-bit channels take 4 registers, and the xy kind doubles that to the expected 8; the
  // 16-bit trend above needs one for each of its 3 channels.
  trend_groups[1].channel_count = 2;
  trend_groups[1].data_address = {1, 8, 'D', 300};
  data_transfer_count = 1;
  data_transfers[0].mode = 2;
  data_transfers[0].trigger = {1, 9, 'M', 13};
  history_collector.enabled = 1;
  history_collector.sampling_mode = 1;
  history_collector.trigger_address = {1, 3, 'X', 17};
  // Eight reads, then D4:30 again with no empty call between, unlike the cycle of slots alone. The
  // clock trigger keeps its address 12, while the transfer trigger 13 is read from 8 and the
  // history trigger 17 from 16.
  EXPECT_EQ(calls(10), (std::vector<std::string>{"D4:30x1k13", "M5:12x1k0", "M6:0x4k10", "D7:100x6k12", "D8:200x3k11",
                                                 "D8:300x8k11", "M9:8x1k0", "X3:16x1k0", "D4:30x1k13", "M5:12x1k0"}))
      << "the history trigger ends the cycle with a read of its own";
}

TEST_F(StationPoll, ANewBaseScreenStartsTheCycleAgain) {
  part_count = 3;
  for (int p = 0; p < 3; ++p) {
    part_table[p].slot_link[0] = 1;
    part_table[p].slot_letter[0] = 'D';
  }
  EXPECT_EQ(calls(2), (std::vector<std::string>{"p0s0@0", "p1s0@0"}));
  // The next read would have been p2s0; the changed screen number sends the poller back to part 0.
  current_screen = 4;
  EXPECT_EQ(calls(1), (std::vector<std::string>{"p0s0@0"}));
  current_screen = 0;
}

TEST_F(StationPoll, Com2WalksItsOwnSlots) {
  com2_settings.multi_station = 1;
  part_count = 1;
  part_table[0].slot_link[1] = 1;
  part_table[0].slot_letter[1] = 'D';
  part_table[0].slot_link[4] = 2;
  part_table[0].slot_station[4] = 255;
  part_table[0].slot_letter[4] = '?';  // an unknown letter is the driver's to refuse
  // Slot 1 is COM1's and is passed over, so COM2 has one slot and then its empty call.
  EXPECT_EQ(calls(3, com2_station_poll_next, com2_link), (std::vector<std::string>{"p0s4@255", "-", "p0s4@255"}));
}

// The link task in station mode: stations 1 and 2 answer, station 3 stays silent. Each
// part gets its own station's answer, and the silent station costs one time-out a cycle
// without ever failing the link.
TEST_F(StationPoll, ASilentStationNeverFailsTheLinkWhileTheOthersAnswer) {
  // Even with a limit of 0, the link must not count as failed after any of the twelve requests.
  com1_settings.fail_limit = 0;
  part_count = 3;
  for (int p = 0; p < 3; ++p) {
    part_table[p].kind = 12;
    part_table[p].slot_link[2] = 1;
    part_table[p].slot_station[2] = uint8_t(p + 1);
    part_table[p].slot_letter[2] = 'D';
    part_table[p].slot_address[2] = 100;
  }
  int timeouts = 0;
  for (int request = 0; request < 4 * 3; ++request) {
    SCOPED_TRACE(request);
    driver_frames(com1_link, 8, 2);
    // One counter bounds both waiting loops, so a link that gets stuck ends in a failed check
    // instead of a hang.
    int passes = 0;
    while (com1_link.read_pending == 0 && passes++ < 20) com1_link_pass();  // past the cycle's empty call
    ASSERT_EQ(com1_link.read_pending, 1);
    const uint8_t station = com1_link.station;
    ASSERT_EQ(station, request % 3 + 1);
    if (station == 3) {
      while (com1_link.read_pending == 1 && passes++ < 2000) com1_link_pass();
      ++timeouts;
    } else {
      com1_link.answer_status = answer_good;
      // Both bytes hold the station number, so station 2 gives 0x0202 whichever byte comes first,
      // and a value in the wrong part would show.
      deliver({station, station});
      com1_link_pass();
    }
    ASSERT_EQ(com1_link.link_failed, 0);
  }
  EXPECT_EQ(timeouts, 4);
  EXPECT_EQ(part_table[0].value[2], 0x0101);
  EXPECT_EQ(part_table[1].value[2], 0x0202);
  EXPECT_EQ(part_table[2].value[2], 0.0);
}

}  // namespace
