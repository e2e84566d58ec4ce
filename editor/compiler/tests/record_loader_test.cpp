// The records of the displays, graphs, alarm parts, history parts, keys and flow blocks as
// the simulator's part loader reads them back from their page slot: each kind's fields
// arrive where its loader looks for them.
#include <gtest/gtest.h>

#include <functional>

#include "editor/compiler/records/tests/record_fixture.h"
#include "simulator/firmware/part_loader.h"

namespace kv::compiler::test {
namespace {

// One kind's round trip. kind selects the encoding and is also the kind the loaded part must
// report; check then compares the loaded fields with fixed numbers. An ASSERT inside check would
// leave only the lambda, not the test, so the checks use EXPECT and one run reports each wrong
// field.
struct LoadCase {
  const char* name;
  int32_t kind;
  // Sparse: a case names just the lines its checks need, by line number.
  Lines lines;
  std::function<void(const PartEntry&)> check;
};

// The line sets that need addresses are built first, because Address is called on a named object;
// the short ones are written inside the table. Where a case can, it gives its fields different
// values, so that two swapped fields fail. A value used twice, often 1, can't tell which line it
// came from.
std::vector<LoadCase> Cases() {
  Lines ascii{{13, "255"}, {21, "8"}, {22, "1"}, {25, "2"}, {26, "1"}};
  ascii.Address(16, 0, 0, "LW", "100").Set(1, "1").Address(5, 0, 0, "LB", "7");
  Lines meter{{11, "16711680"}, {13, "255"}, {14, "1"}, {15, "2"}, {16, "-12.50"}, {17, "300"}, {10, "3"}, {34, "1"}};
  meter.Address(18, 0, 0, "LW", "5");
  Lines shape{{10, "1"}, {12, "1"}, {18, "1"}, {19, "255"}, {20, "1"}, {21, "65280"}, {22, "3"}};
  shape.Address(13, 0, 0, "LW", "7");
  Lines gif{{11, "4"}, {12, "1"}, {18, "0"}};
  gif.Address(13, 0, 0, "LB", "3");
  // 70000 doesn't fit 16 bits: a field cut to two bytes would load as 4464.
  Lines move{{522, "3"}, {523, "1"}, {530, "2"}, {531, "-5"}, {534, "70000"}};
  move.Address(525, 0, 0, "LW", "2");
  Lines bar{{11, "1"}, {42, "2"}, {20, "1"}, {21, "-1.5"}, {22, "100"}, {24, "1"}, {25, "1"}};
  bar.Address(12, 0, 0, "LW", "10").Address(28, 0, 0, "LW", "20").Address(33, 0, 0, "LW", "21");
  Lines trend{{10, "-1.5"}, {13, "255"}, {43, "65280"}, {44, "1"}, {55, "2"}, {56, "100"}, {57, "1"},
              {61, "300"}, {67, "1"}, {71, "5"}, {73, "1"}, {75, "-1.5"}, {76, "20"}};
  trend.Address(45, 0, 0, "LB", "1").Address(50, 0, 0, "LW", "2").Address(62, 0, 0, "LB", "3");
  Lines history{{25, "1"}, {28, "1"}, {57, "4"}};
  Lines key{{10, "1"}, {45, "2"}, {46, "4"}, {49, "-2.5"}, {52, "3"}, {55, "12"}, {57, "2"}};
  key.Address(11, 0, 0, "LB", "9").Address(94, 0, 0, "LW", "7");
  Lines flow{{10, "3"}, {11, "1"}, {12, "2"}, {13, "255"}, {21, "1"}, {0, "1"}};
  flow.Address(16, 0, 0, "LB", "4");
  Lines historyTrend{{78, "1"}, {79, "2"}, {10, "5"}, {11, "-1.5"}, {59, "1"}, {60, "30"}, {54, "4"}};

  return {
      {"ASCII display", 17, ascii,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[2], 24);  // font index 1: 24 pixels
         EXPECT_EQ(p.cfg_byte[15], 8);
         EXPECT_EQ(p.cfg_byte[16], 1);
         EXPECT_EQ(p.cfg_byte[17], 2);
         EXPECT_EQ(p.cfg_int[0], 255);
         // The slot keeps the last letter of the area, W for LW and B for LB, apart from the
         // number.
         EXPECT_EQ(p.slot_letter[part_slot_monitor], 'W');
         EXPECT_EQ(p.slot_address[part_slot_monitor], 100u);
         EXPECT_EQ(p.cfg_byte[3], 1);
         EXPECT_EQ(p.slot_address[part_slot_visible], 7u);
       }},
      {"meter", 19, meter,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 2);
         EXPECT_EQ(p.cfg_byte[1], 1);
         EXPECT_EQ(p.cfg_byte[2], 3);
         EXPECT_EQ(p.cfg_byte[7], 1);
         EXPECT_EQ(p.cfg_int[9], 16711680);
         EXPECT_EQ(p.cfg_int[10], 255);
         // A limit with decimals travels as a whole number without its sign, plus a sign flag and
         // a count of decimals. "-12.50" loses its trailing zero and becomes 125 with one decimal,
         // so both extra fields are 1.
         EXPECT_EQ(p.cfg_int[0], 125);
         EXPECT_EQ(p.cfg_int[4], 1);
         EXPECT_EQ(p.cfg_int[2], 1);
         EXPECT_EQ(p.cfg_int[1], 300);
         EXPECT_EQ(p.slot_address[part_slot_monitor], 5u);
       }},
      {"date display", 21, Lines{{5, "2"}, {6, "1"}, {10, "255"}, {11, "2"}, {12, "1"}},
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 2);
         EXPECT_EQ(p.cfg_byte[17], 2);
         EXPECT_EQ(p.cfg_byte[7], 1);
         EXPECT_EQ(p.cfg_int[0], 255);
       }},
      {"weekday display", 22, Lines{{16, "1"}, {58, "1"}},
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[7], 1);  // Sunday
         EXPECT_EQ(p.cfg_byte[6], 1);  // Saturday
         // Neither line of this case sets this byte, so a flag written one place off would show
         // here.
         EXPECT_EQ(p.cfg_byte[1], 0);
       }},
      {"dynamic rectangle", 24, shape,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[1], 1);
         EXPECT_EQ(p.cfg_byte[7], 1);
         EXPECT_EQ(p.cfg_byte[8], 1);
         EXPECT_EQ(p.cfg_byte[9], 3);
         // 255 and 65280 fill different bytes of the integer, so swapped fields or a wrong byte
         // order can't pass.
         EXPECT_EQ(p.cfg_int[0], 255);
         EXPECT_EQ(p.cfg_int[1], 65280);
         EXPECT_EQ(p.slot_address[0], 7u);
       }},
      {"GIF display", 25, gif,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[1], 4);
         EXPECT_EQ(p.cfg_byte[9], 1);
         EXPECT_EQ(p.cfg_byte[10], 0);
         EXPECT_EQ(p.cfg_byte[13], 1) << "IFCONTROL";
         EXPECT_EQ(p.slot_letter[part_slot_monitor], 'B');
         EXPECT_EQ(p.slot_address[part_slot_monitor], 3u);
       }},
      {"picture display switching by itself", 26, Lines{{10, "2"}, {12, "5"}, {13, "20"}},
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[1], 2);
         EXPECT_EQ(p.cfg_byte[7], 5);
         EXPECT_EQ(p.cfg_byte[8], 20);
         // This case gives no address, and the slot must say so: link 0 with address 0 would be a
         // real address.
         EXPECT_EQ(p.slot_link[part_slot_monitor], part_no_link);
       }},
      {"graphic move", 27, move,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[1], 3);
         EXPECT_EQ(p.cfg_byte[2], 2);
         // Here the sign stays in the integer itself, unlike the limits of the meter and the bar
         // graph, which carry a separate flag.
         EXPECT_EQ(p.cfg_int[0], -5);
         EXPECT_EQ(p.cfg_int[3], 70000);
         EXPECT_EQ(p.slot_address[part_slot_monitor], 2u);
       }},
      {"bar graph", 28, bar,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[1], 2);
         EXPECT_EQ(p.cfg_byte[2], 1);
         EXPECT_EQ(p.cfg_byte[7], 1);
         EXPECT_EQ(p.cfg_byte[8], 1);
         // "-1.5" is 15 with a sign flag and one decimal, as for the meter, but the two extra
         // fields sit at 10 and 5.
         EXPECT_EQ(p.cfg_int[0], 15);
         EXPECT_EQ(p.cfg_int[10], 1);
         EXPECT_EQ(p.cfg_int[5], 1);
         EXPECT_EQ(p.cfg_int[1], 100);
         EXPECT_EQ(p.slot_address[part_slot_monitor], 10u);
         EXPECT_EQ(p.slot_address[3], 20u);
         EXPECT_EQ(p.slot_address[4], 21u);
       }},
      {"trend graph", 31, trend,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[1], 2);
         EXPECT_EQ(p.cfg_byte[2], 1);
         EXPECT_EQ(p.cfg_int[0], 65280);
         EXPECT_EQ(p.cfg_int[1], 100);
         EXPECT_EQ(p.cfg_int[70], 300);
         EXPECT_EQ(p.cfg_int[2], 15);  // pen 1 minimum, negative, one decimal
         EXPECT_EQ(p.cfg_int[3], 1);
         EXPECT_EQ(p.cfg_int[4], 1);
         EXPECT_EQ(p.cfg_int[9], 255);
         EXPECT_EQ(p.cfg_byte[9], 1);
         EXPECT_EQ(p.cfg_byte[10], 1);
         EXPECT_EQ(p.cfg_byte[11], 5);
         EXPECT_EQ(p.slot_address[part_slot_monitor], 1u);
         EXPECT_EQ(p.slot_address[3], 2u);
         EXPECT_EQ(p.slot_address[4], 3u);
       }},
      {"XY graph", 30, trend,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_int[71], 15);
         EXPECT_EQ(p.cfg_int[72], 1);
         EXPECT_EQ(p.cfg_int[73], 1);
         // The 20 has neither sign nor decimals, so the two fields after it stay 0.
         EXPECT_EQ(p.cfg_int[74], 20);
         EXPECT_EQ(p.cfg_int[75], 0);
         EXPECT_EQ(p.cfg_int[76], 0);
       }},
      {"alarm control", 32, Lines{{19, "1"}, {21, "2"}, {22, "255"}, {23, "8"}, {27, "1"}},
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[2], 2);
         EXPECT_EQ(p.cfg_byte[7], 8);
         EXPECT_EQ(p.cfg_byte[8], 1);
         EXPECT_EQ(p.cfg_int[0], 255);
       }},
      {"alarm bar", 33, Lines{{13, "255"}, {15, "5"}, {16, "1"}, {18, "2"}},
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 5);
         EXPECT_EQ(p.cfg_byte[1], 1);
         EXPECT_EQ(p.cfg_byte[7], 2);
         EXPECT_EQ(p.cfg_int[0], 255);
       }},
      {"history alarm display", 34, Lines{{23, "6"}, {27, "1"}},
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[7], 6);
         EXPECT_EQ(p.cfg_byte[8], 1);
       }},
      {"history data display", 77, history,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_int[18], 4);
         // No line of this case holds a 6: it is the item count the test puts in the context
         // before encoding.
         EXPECT_EQ(p.cfg_int[19], 6);
         EXPECT_EQ(p.cfg_int[20], 0);
         EXPECT_EQ(p.cfg_int[21], 3);
         EXPECT_EQ(p.cfg_int[22], 100);
         EXPECT_EQ(p.cfg_int[51], 100);
       }},
      {"multi-function key", 78, key,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[9], 1);
         EXPECT_EQ(p.cfg_byte[13], 2);
         EXPECT_EQ(p.slot_address[part_slot_enable], 9u);
         EXPECT_EQ(p.cfg_int[0], 4);  // set data
         EXPECT_EQ(p.slot_address[0], 7u);
         // The value to set, "-2.5", is split like a limit: 25, then the sign flag and the decimal
         // count.
         EXPECT_EQ(p.cfg_int[2], 25);
         EXPECT_EQ(p.cfg_int[3], 1);
         EXPECT_EQ(p.cfg_int[4], 1);
         EXPECT_EQ(p.cfg_int[7], 3);  // the jump
         EXPECT_EQ(p.cfg_int[12], 12);
         EXPECT_EQ(p.cfg_int[13], 2);
       }},
      {"flow block", 79, flow,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[1], 3);
         EXPECT_EQ(p.cfg_byte[2], 1);
         EXPECT_EQ(p.cfg_byte[7], 2);
         EXPECT_EQ(p.cfg_byte[10], 1);
         EXPECT_EQ(p.cfg_int[0], 255);
         EXPECT_EQ(p.slot_letter[part_slot_monitor], 'B');
         EXPECT_EQ(p.slot_address[part_slot_monitor], 4u);
       }},
      {"history trend graph", 80, historyTrend,
       [](const PartEntry& p) {
         EXPECT_EQ(p.cfg_byte[0], 1);
         EXPECT_EQ(p.cfg_byte[1], 2);
         EXPECT_EQ(p.cfg_byte[11], 5);
         EXPECT_EQ(p.cfg_byte[20], 4);
         EXPECT_EQ(p.cfg_byte[7], 1);
         EXPECT_EQ(p.cfg_byte[8], 30);
         EXPECT_EQ(p.cfg_int[2], 15);
         EXPECT_EQ(p.cfg_int[3], 1);
       }},
  };
}

TEST_F(RecordTest, SimulatorLoadsEachKindsFields) {
  // Has to be set before the loop, since Encode works from the context.
  context_.historyItems = 6;
  for (const LoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    EncodedPart part = Encode(c.kind, c.lines);
    // A failed encoding ends the whole test, so the kinds after it are not tried; a wrong field
    // only marks its own case, named by the trace.
    ASSERT_TRUE(part.Ok()) << part.error;
    // Zeroed for each case, so nothing of the previous kind's record can be read back.
    uint8_t slot[256] = {};
    // The record starts at byte 30 of the slot, where the page image has it too. Just the part
    // meant for the panel is copied; the record's remaining bytes stay in the editor, and a field
    // encoded there would never reach the loader.
    std::copy_n(part.record.begin(), kPartRecordPanelBytes, slot + 30);
    // Also starts at zero, so an expected 0 passes even when the loader leaves that field alone.
    PartEntry p{};
    part_record_load(p, slot, 0, 0, 0);
    EXPECT_EQ(p.kind, c.kind);
    c.check(p);
  }
}

}  // namespace
}  // namespace kv::compiler::test
