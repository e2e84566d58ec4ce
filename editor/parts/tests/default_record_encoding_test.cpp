// Every default record of a kind the compiler encodes, through the part record encoder on
// Modbus links, against the record written by hand from the kind's field table.
#include <map>

#include "editor/compiler/records/tests/record_fixture.h"
#include "editor/parts/tests/record_support.h"
#include "parts/part_kinds.h"

namespace kv::parts::test {
namespace {

using compiler::test::ByteRuns;

const std::string kNoAddr = "64 00 00 00 00 00";
const std::string kKeypadTitle = "CA FD D6 B5 CA E4 C8 EB 3A";  // "数值输入:"
// Lines 10-15 of a new button: touch free, notify state 1, no control or notify bit.
const ByteRuns kTouch = {{16, "00 01 00 00 00 01"}, {22, kNoAddr}, {28, kNoAddr}};

ByteRuns With(ByteRuns runs, const ByteRuns& more) {
  runs.insert(runs.end(), more.begin(), more.end());
  return runs;
}

// The records of new parts whose default addresses are `bit` and `word` (6 bytes each),
// shown always (visibility at 34, the numeric display's at 78).
std::map<int32_t, ByteRuns> Expected(const std::string& bit, const std::string& word) {
  const ByteRuns shown = {{34, "00 01 00 00"}, {38, kNoAddr}};
  const ByteRuns button = With(kTouch, shown);
  return {
      // alternate, monitor on and watching the written bit
      {1, With(button, {{0, "01 03 01 01"}, {4, bit}, {10, bit}})},
      // set the constant 1, 4 digits, into a 16-bit word; the default keypad title
      {2, With(button, {{0, "02 00 04 00"}, {45, "00 00 00 01"}, {66, word}, {102, kKeypadTitle}})},
      {3, With(button, {{0, "03"}})},
      {4, With(button, {{0, "04"}})},
      // 16-bit, three states, the watched word is the written one, switched by a value
      {6, With(button, {{0, "06 00 03 01 00"}, {10, word}, {50, word}})},
      {7, With(shown, {{0, "07 00 01"}, {10, word}})},
      // 16-bit decimal, monitor = write, 4 digits centred, constant limits
      {12, With(button, {{0, "0C 00 00 01"}, {4, word}, {10, word}, {71, kNoAddr}, {77, kNoAddr},
                         {83, "00 04 00 01"}, {103, kKeypadTitle}})},
      // 4 words, monitor on and equal to the write address, centred
      {13, With(button, {{0, "0D 04 01 01"}, {4, word}, {10, word}, {50, "01"}, {102, kKeypadTitle}})},
      // a single bit, no bit number
      {14, With(shown, {{0, "0E 00 FF"}, {10, bit}})},
      {15, With(shown, {{0, "0F 00 02"}, {10, word}})},
      // 4 digits centred; limits 0 and 65535 in red and green; gain 1
      {16, {{0, "10 00 00 00 04 00 01 00"}, {10, word}, {26, "00 00 FF FF"}, {41, "00 00 FF"},
            {47, "00 FF 00"}, {50, "00 00 00 01"}, {66, kNoAddr}, {72, kNoAddr}, {78, "00 01 00 00"},
            {82, kNoAddr}}},
      // 4 characters centred
      {17, With(shown, {{0, "11 04 00 01"}, {10, word}})},
      // no action in use; the first slot's placeholder address keeps its link only
      {78, With(shown, {{0, "4E"}, {16, "00 01"}, {22, kNoAddr}, {47, "01"}})},
  };
}

class DefaultRecordEncoding : public compiler::test::RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    for (DeviceRecord& r : devices_) r.number = -1;
    SetDevice(devices_[0], 19, 0, {"0x", "20", "1"}, {"4x", "100", "1"});
    SetDevice(devices_[1], 19, 1, {"0x", "21", "1"}, {"4x", "40", "1"});
    partLinks_[0].deviceMaker = 19;
    partLinks_[0].deviceModel = 0;
    partLinks_[1].deviceMaker = 19;
    partLinks_[1].deviceModel = 1;
  }

  // Every kind with an encoding whose new part the encoder takes without error. The tank
  // graph is handed over as a bar graph.
  void ExpectRecords(const std::map<int32_t, ByteRuns>& expected) {
    const PartDefaults defaults{nullptr, &devices_, &partLinks_};
    for (const PartKindInfo& k : kPartKinds) {
      if (!compiler::HasPartEncoding(k.code)) continue;
      SCOPED_TRACE(k.code);
      const std::vector<std::string> lines = SplitLines(BuildDefaultPartRecord(k.code, defaults));
      ASSERT_FALSE(lines.empty());
      const compiler::EncodedPart part = compiler::EncodePart(k.code, lines, links_, 0, 0, converters_);
      EXPECT_EQ(part.error, "");
      auto it = expected.find(k.code);
      if (it == expected.end()) {
        ADD_FAILURE() << "no record written for kind " << k.code;
        continue;
      }
      EXPECT_EQ(compiler::test::Differences(part.record, compiler::test::Golden(it->second)), "");
    }
  }

  DeviceTable devices_{};
  std::array<project::LinkSettings, 2> partLinks_{};
};

TEST_F(DefaultRecordEncoding, OnLinkOne) { ExpectRecords(Expected("01 00 59 00 00 14", "01 00 44 00 00 64")); }

// A device that sends its default addresses to link 2: the records name link 2 and the
// register and number of link 2's device.
TEST_F(DefaultRecordEncoding, OnLinkTwo) {
  std::strcpy(devices_[0].bitLink, "2");
  std::strcpy(devices_[0].wordLink, "2");
  ExpectRecords(Expected("02 00 59 00 00 15", "02 00 44 00 00 28"));
}

// The scale, the static text, the static picture and the table are drawn into the screen's
// picture and compile to no record.
TEST_F(DefaultRecordEncoding, DrawnKindsGiveNoRecord) {
  const PartDefaults defaults{nullptr, &devices_, &partLinks_};
  for (int32_t kind : {5, 56, 57, 58}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(compiler::HasPartEncoding(kind));
    const std::vector<std::string> lines = SplitLines(BuildDefaultPartRecord(kind, defaults));
    const compiler::EncodedPart part = compiler::EncodePart(kind, lines, links_, 0, 0, converters_);
    EXPECT_EQ(part.error, "");
    EXPECT_EQ(compiler::test::Differences(part.record, compiler::PartRecord{}), "");
  }
}

}  // namespace
}  // namespace kv::parts::test
