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

// `count` copies of the byte `hex`.
std::string Repeated(const std::string& hex, int count) {
  std::string runs = hex;
  for (int i = 1; i < count; ++i) runs += " " + hex;
  return runs;
}

// Eight pens of 18 bytes from `first`, each 0 to 1000, solid, in its default colour.
ByteRuns Pens(size_t first) {
  static const char* const colours[] = {"FF 00 00", "00 00 FF", "00 FF 00", "FF 00 FF",
                                        "C0 C0 C0", "FF FF 00", "00 FF FF", "FF FF FF"};
  ByteRuns runs;
  for (size_t p = 0; p < 8; ++p) {
    runs.push_back({first + 18 * p + 7, "00 00 03 E8"});  // maximum 1000
    runs.push_back({first + 18 * p + 15, colours[p]});
  }
  return runs;
}

// The records of new parts whose default addresses are `bit` and `word` (6 bytes each),
// `nextBit` the bit after `bit`, shown always (visibility at 34, the numeric display's at
// 78, the tables' at 20, the bar graph's at 71 and the graphs' at 176).
std::map<int32_t, ByteRuns> Expected(const std::string& bit, const std::string& word,
                                     const std::string& nextBit) {
  const ByteRuns shown = {{34, "00 01 00 00"}, {38, kNoAddr}};
  const ByteRuns button = With(kTouch, shown);
  const ByteRuns tableShown = {{20, "00 01 00 00"}, {24, kNoAddr}};
  const ByteRuns graphShown = {{176, "00 01 00 00"}, {180, kNoAddr}};
  // Both graphs: 16-bit, 4 groups of 60 points, marks and lines, read on the trigger bit,
  // cleared by the next bit, sampled every second.
  const ByteRuns reading = With(Pens(29), With(graphShown, {{5, "04 00 3C"}, {9, "01 01"}, {11, bit},
                                                            {17, word}, {23, nextBit}, {186, "00 01"}}));
  // The bar and the tank graph: watched word, 0 to the maximum, constant limits 0 and
  // 1000 with no address, red below and green above.
  const auto bar = [&](const std::string& maximum) {
    return ByteRuns{{0, "1C"}, {4, word}, {17, maximum}, {40, "00 00 03 E8"}, {47, kNoAddr},
                    {53, kNoAddr}, {59, "00 00 FF"}, {65, "00 FF 00"}, {71, "00 01 00 00"}, {75, kNoAddr}};
  };
  // date and time shown, 16x16 in black, five rows
  const ByteRuns tableHead = With(tableShown, {{1, "01 01 00 00 00 00 05"}});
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
      // red pointer on a light yellow dial, clockwise, 16-bit, 0 to 65535
      {19, With(shown, {{0, "13 FF 00 00 FF FF 99"}, {16, "00 00 FF FF"}, {23, word}})},
      // HH:MM:SS and yy/mm/dd, centred, normal font of 16 pixels in black; no address
      {20, {{0, "14 01 00 01"}}},
      {21, {{0, "15 02 00 01"}}},
      // no day blinks
      {22, {{0, "16"}}},
      // the word moves and sizes nothing; filled blue, outlined black; fixed top left
      {23, With(shown, {{0, "17"}, {4, word}, {11, "01 00 00 FF 01"}})},
      {24, With(shown, {{0, "18"}, {4, word}, {11, "01 00 00 FF 01"}})},
      // four frames, "IFCONTROL", always playing: no control bit
      {25, With(shown, {{0, "19 04"}, {5, "49 46 43 4F 4E 54 52 4F 4C"}, {16, "00 01"}, {22, kNoAddr}})},
      // two states chosen by the watched bit, switched every second when automatic
      {26, With(shown, {{0, "1A 00 00 02 0A"}, {10, bit}})},
      // two states along X, 16-bit, X and Y between 0 and 480
      {27, With(shown, {{0, "1B 00 02 00"}, {10, word}, {20, "00 00 01 E0"}, {28, "00 00 01 E0"}})},
      {28, bar("00 00 FF FF")},
      // handed over as a bar graph
      {29, bar("00 00 00 3B")},
      // X from 0 to 1000
      {30, With(reading, {{0, "1E"}, {188, "00 00 03 E8"}})},
      // grey plot, left to right, X scale and its labels shown with 4 main divisions
      {31, With(reading, {{0, "1F 00 C0 C0 C0"}, {173, "01 01 04"}})},
      // newest first is line 27's 0
      {32, With(tableHead, {{0, "20"}})},
      // black text, speed 5, to the left, oldest first, 16x16
      {33, With(tableShown, {{0, "21 00 00 00 05"}})},
      {34, With(tableHead, {{0, "22"}})},
      // three columns; the one item of the collector shown, the other slots free
      {77, With(tableHead, {{0, "4D"}, {38, "03 01 00"}, {41, Repeated("64", 31)}})},
      // no action in use; the first slot's placeholder address keeps its link only
      {78, With(shown, {{0, "4E"}, {16, "00 01"}, {22, kNoAddr}, {47, "01"}})},
      // three blocks, horizontal, normal speed, white on white with black borders, flowing
      // left while the trigger bit is set
      {79, With(shown, {{0, "4F 00 FF FF FF FF FF FF 00 00 00 03 01"}, {13, bit}})},
      // collector 0, one curve, Y 0 to 1000; 4 X divisions, the time shown in format 0 and
      // font 1; one hour shown
      {80, With(With(Pens(29), graphShown),
                {{0, "50 00 01 00 00 03"}, {8, "E8"}, {19, "04 01 00 01"}, {173, "01"}})},
      // three runs of macro 0, always, every second: no trigger address
      {81, {{0, "51 00 00 00 0A 00 00 00 03"}, {10, kNoAddr}}},
      // upwards, 16-bit, 0 to 65535 written to the word
      {82, {{0, "52"}, {16, "00 00 FF FF"}, {23, word}}},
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
    context_.historyItems = 1;  // the project's collector holds the one item a new display shows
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
      const compiler::EncodedPart part =
          compiler::EncodePart(k.code, lines, links_, 0, 0, converters_, nullptr, context_);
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

TEST_F(DefaultRecordEncoding, OnLinkOne) {
  ExpectRecords(Expected("01 00 59 00 00 14", "01 00 44 00 00 64", "01 00 59 00 00 15"));
}

// A device that sends its default addresses to link 2: the records name link 2 and the
// register and number of link 2's device.
TEST_F(DefaultRecordEncoding, OnLinkTwo) {
  std::strcpy(devices_[0].bitLink, "2");
  std::strcpy(devices_[0].wordLink, "2");
  ExpectRecords(Expected("02 00 59 00 00 15", "02 00 44 00 00 28", "02 00 59 00 00 16"));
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
