// Default records from devices that are missing or hold odd texts, and names on crowded
// screens: every case gives a whole list of the kind's lines.
#include <functional>

#include "editor/parts/tests/record_support.h"
#include "parts/part_kinds.h"
#include "parts/part_layout.h"

namespace kv::parts::test {
namespace {

using DefaultRecordInput = RecordDefaults;

// Lines 68-72 of the bit button and 52-56 of the word button.
std::string Block(const std::vector<std::string>& lines, int first) {
  std::string s;
  for (int n = first; n < first + 5; ++n) s += lines[size_t(n)] + "|";
  return s;
}

TEST_F(DefaultRecordInput, OddDevices) {
  struct Case {
    const char* name;
    std::function<void(DeviceTable&, std::array<project::LinkSettings, 2>&)> change;
    std::string bit, word;
  };
  const Case cases[] = {
      {"link 1's device not in the table", [](auto&, auto& l) { l[0].deviceModel = 7; },
       "|0|1|||", "|0|1|||"},
      {"link 2's device missing", [](auto& d, auto& l) {
         std::strcpy(d[0].bitLink, "2");
         std::strcpy(d[0].wordLink, "2");
         l[1].deviceMaker = 5;
       },
       "2|0|1|||", "2|0|1|||"},
      {"fields at their full widths", [](auto& d, auto&) {
         SetDevice(d[0], 0, 1, {"ABCDEFGHIJKLMNOPQRST", "12345678901234567890", "1111111111"},
                   {"abcdefghijklmnopqrst", "98765432109876543210", "1111111111111"});
       },
       "1111111111|0|1|ABCDEFGHIJKLMNOPQRST|12345678901234567890|",
       "1111111111111|0|1|abcdefghijklmnopqrst|98765432109876543210|"},
      {"a number that is no number", [](auto& d, auto&) { std::strcpy(d[0].bitNumber, "abc"); },
       "1|0|1|M|abc|", "1|0|1|D|100|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.change(devices_, links_);
    const std::vector<std::string> bit = Record(1), word = Record(2);
    ASSERT_EQ(bit.size(), 100u);
    ASSERT_EQ(word.size(), 80u);
    EXPECT_EQ(Block(bit, 68), c.bit);
    EXPECT_EQ(Block(word, 52), c.word);
    EXPECT_EQ(bit[73] + bit[99], "10");  // the lines after the block stay in place
  }
  std::string next;
  std::strcpy(devices_[0].bitNumber, "abc");
  EXPECT_EQ(DefaultAddressNumberText(1, defaults_, &next), "abc");
  EXPECT_EQ(next, "1");
}

TEST_F(DefaultRecordInput, NamesOnCrowdedScreens) {
  // One bit button among parts that took the next names: the first free name.
  Add(1, u"BB0000");
  Add(14, u"BB0001");
  Add(14, u"BB0002");
  EXPECT_EQ(Record(1)[0], "BB0003");
  // The numeric display counts numeric displays only.
  Add(12, u"NE0000");
  Add(17, u"AS0000");
  Add(16, u"ND0000");
  EXPECT_EQ(Record(16)[0], "ND0001");
  EXPECT_EQ(Record(14)[0], "BL0002");
  // No screen: number 0, whatever the screen holds.
  defaults_.sheet = nullptr;
  EXPECT_EQ(Record(1)[0], "BB0000");
}

// Without any device every kind still gives its whole list; its address blocks have empty
// link, register and number lines (the clear trigger of the graphs the number after none).
TEST_F(DefaultRecordInput, EmptyDeviceTable) {
  for (DeviceRecord& r : devices_) {
    r = DeviceRecord{};
    r.number = -1;
  }
  for (const PartKindInfo& k : kPartKinds) {
    if (!k.defaultRecord) continue;
    SCOPED_TRACE(k.code);
    const std::vector<std::string> lines = Record(k.code);
    ASSERT_EQ(lines.size(), size_t(k.lines));
    for (const BlockInUse& b : BlocksInUse(k.code, lines)) {
      const bool next = (k.code == 30 || k.code == 31) && b.first == 62;
      EXPECT_EQ(lines[size_t(b.first)] + "|" + lines[size_t(b.first) + 3] + "|" + lines[size_t(b.first) + 4],
                next ? "||1" : "||")
          << "line " << b.first;
    }
  }
}

TEST_F(DefaultRecordInput, NamesOfGraphsAndAlarmParts) {
  // XY curves and trend graphs count together: one of each gives LC0002.
  Add(30, u"LC0000");
  Add(31, u"LC0001");
  EXPECT_EQ(Record(31)[0], "LC0002");
  EXPECT_EQ(Record(30)[0], "LC0002");
  // Named out of order, on a screen of their own: two graphs, and LC0002 is taken.
  sheet_ = doc_.AddSheet(u"graphs");
  defaults_.sheet = sheet_;
  Add(31, u"LC0002");
  Add(30, u"LC0000");
  EXPECT_EQ(Record(30)[0], "LC0003");
  EXPECT_EQ(Record(31)[0], "LC0003");
  // History alarm displays are counted apart from alarm bars and alarm displays.
  Add(33, u"AB0000");
  Add(32, u"AD0000");
  EXPECT_EQ(Record(34)[0], "HAD0000");
  Add(34, u"HAD0000");
  EXPECT_EQ(Record(34)[0], "HAD0001");
  EXPECT_EQ(Record(33)[0], "AB0001");
  EXPECT_EQ(Record(19)[0], "M00000");
}

// The kinds without a name keep their setting in line 0 however many of them the screen
// holds.
TEST_F(DefaultRecordInput, KindsWithoutNames) {
  const std::pair<int32_t, const char*> kinds[] = {{5, "0"}, {56, "16777215"}, {58, "12632256"}, {79, "0"}, {81, "3"}};
  for (const auto& [kind, line0] : kinds) {
    Add(kind, u"X0000");
    Add(kind, u"X0001");
  }
  for (const auto& [kind, line0] : kinds) EXPECT_EQ(Record(kind)[0], line0) << kind;
}

TEST_F(DefaultRecordInput, TenThousandBitButtons) {
  for (int n = 0; n < 10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "BB%04d", n);
    Add(1, gbk::ToUtf16(name));
  }
  const std::vector<std::string> lines = Record(1);
  EXPECT_EQ(lines[0], "BB10000");
  EXPECT_EQ(lines.size(), 100u);
}

}  // namespace
}  // namespace kv::parts::test
