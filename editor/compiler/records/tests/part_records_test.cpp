// Every kind's record against a record written by hand from its field table, and the
// kind's edge cases as changes of its property lines with the bytes they change.
#include <gtest/gtest.h>

#include <functional>

#include "common/byte_order.h"
#include "editor/compiler/records/tests/record_fixture.h"

namespace kv::compiler::test {
namespace {

// Turns property lines into part records and compares them with bytes written by hand. Cases()
// supplies a golden record per kind plus edges, each of which changes a copy of the lines and lays
// its own bytes over a copy of the golden; one test walks that table. The other tests call Encode
// directly for errors, macros, limits and sampling groups. State such as the history item count,
// the trend group table and the compiled macro count lives in context_ and must be set before
// Encode. The address below, link 100 and zeros, marks a place whose address is switched off.
const std::string kNoAddr = "64 00 00 00 00 00";
const std::string kKeypadTitle = "CA FD D6 B5 CA E4 C8 EB 3A";  // "数值输入:"

// `text` written `count` times; for runs of hex bytes, `hex` with a blank after each.
std::string Times(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}
std::string Repeat(const std::string& hex, int count) { return Times(hex + " ", count); }

// An edge lists just the bytes that differ from the golden record. A byte the change alters but
// the edge leaves out fails the comparison, so each edge also proves that the rest of the record
// stays as it was.
struct Edge {
  const char* name;
  std::function<void(Lines&)> change;
  ByteRuns bytes;  // laid over the kind's golden record
};

// Lines left out of a case read as 0, and record bytes outside the golden runs must be 0. A
// property set in lines with no byte in golden therefore asserts that the encoder ignores it.
struct KindCase {
  const char* name;
  int32_t kind;
  Lines lines;
  ByteRuns golden;
  std::vector<Edge> edges;
};

// Address(n, ...) fills a group of property lines starting at n: the station is on n + 1, the kind
// on n + 3 and the number on n + 4. The same line number can mean different things in different
// kinds, so a value can't be carried from one case to another without checking its kind's fields.
std::vector<KindCase> Cases() {
  std::vector<KindCase> cases;

  Lines bit{{0, "\xbf\xaa\xb9\xd8"}, {1, "1"}, {2, "1"}, {3, "1"}, {4, "3"},
            {10, "1"}, {11, "1"}, {12, "0"}, {13, "1"}, {14, "7"}, {15, "1"},
            {29, "1"}, {43, "-1"}, {65, "3"}, {66, "1"}, {67, "0"}, {78, "1"}, {79, "4"}};
  bit.Address(5, 0, 100, "LB", "7").Address(16, 1, 2, "0x", "17").Address(21, 2, 3, "4x_Bit", "5.15");
  bit.Address(68, 1, 2, "0x", "20").Address(73, 1, 2, "1x", "21");
  cases.push_back({"bit button", 1, bit,
                   {{0, "01"}, {1, "03 01 00"}, {4, "01 02 59 00 00 14"}, {10, "01 02 58 00 00 15"},
                    {16, "01 00 01 07 01 01"}, {22, "01 02 59 00 00 11"}, {28, "02 03 4C 00 00 05"},
                    {34, "01 01 01 03"}, {38, "00 64 42 00 00 07"}, {44, "01 FF"}, {100, "01 04"}},
                   {{"monitor off by line 66, whatever 67 and 73..77 hold",
                     [](Lines& l) { l.Set({{66, "0"}, {67, "1"}}); },
                     {{2, "00"}, {3, "01"}, {10, kNoAddr}}},
                    {"monitor off although its byte reads 1 (line 66 is 257)",
                     [](Lines& l) { l.Set(66, "257"); }, {{2, "01"}, {10, kNoAddr}}},
                    {"monitor is the write address, a letter of 0 copied too",
                     [](Lines& l) { l.Set(67, "1").Address(68, 0, 9, "X", "20"); },
                     {{3, "01"}, {4, "00 09 00 00 00 00"}, {10, "00 09 00 00 00 00"}}},
                    {"control and notification bits off",
                     [](Lines& l) { l.Set({{10, "0"}, {15, "0"}}); },
                     {{16, "00"}, {20, "00"}, {22, kNoAddr}, {28, kNoAddr}}},
                    {"visibility off", [](Lines& l) { l.Set(1, "0"); }, {{34, "00"}, {38, kNoAddr}}},
                    {"empty and non-numeric lines read 0",
                     [](Lines& l) { l.Set({{65, ""}, {79, "x4"}, {4, " 5x"}}); },
                     {{1, "00"}, {101, "00"}, {37, "05"}}}}});

  Lines word{{29, "1"}, {41, "3"}, {42, "0"}, {43, "-2.5"}, {46, "5"}, {47, "1"}, {57, "1"}, {58, "2"}, {59, "0"}};
  word.Address(52, 1, 2, "4x", "100");
  cases.push_back({"word button", 2, word,
                   {{0, "02"}, {1, "00 05 01 03"}, {22, kNoAddr}, {28, kNoAddr}, {38, kNoAddr}, {44, "01"},
                    {45, "00 00 00 19 01 00 01"}, {66, "01 02 44 00 00 64"}, {100, "01 02"}, {102, kKeypadTitle}},
                   {{"minimum and maximum", [](Lines& l) { l.Set({{44, "-12.50"}, {45, "99.125"}}); },
                     {{52, "00 00 00 7D 01 00 01"}, {59, "00 01 83 35 00 00 03"}}},
                    {"title as typed", [](Lines& l) { l.Set(59, "Go"); }, {{102, "47 6F 00 00 00 00 00 00 00"}}},
                    {"title cut before byte 199 at a whole character",
                     [](Lines& l) { l.Set(59, "A" + Times("\xd7\xd6", 60)); },
                     {{102, "41 " + Repeat("D7 D6", 48)}}},
                    {"title of whole characters ends at byte 197",
                     [](Lines& l) { l.Set(59, Times("\xd7\xd6", 60)); },
                     {{102, Repeat("D7 D6", 48)}}}}});

  Lines screen{{10, "1"}, {15, "0"}, {29, "0"}, {45, "2"}, {46, "7"}, {48, "1"}, {49, "5"}, {50, "1"},
               {51, "1"}, {52, "3"}, {53, "30"}};
  screen.Address(16, 0, 100, "LB", "12").Address(21, 1, 2, "0x", "1");
  cases.push_back({"screen button", 3, screen,
                   {{0, "03 02 07 01 05 01"}, {16, "01"}, {22, "00 64 42 00 00 0C"}, {28, kNoAddr}, {38, kNoAddr},
                    {100, "01 03 1E"}},
                   {}});

  cases.push_back({"function button with every option off", 4,
                   Lines{{29, "1"}, {45, "12"}, {46, "0"}, {47, "0"}},
                   {{0, "04 0C"}, {22, kNoAddr}, {28, kNoAddr}, {38, kNoAddr}, {44, "01"}},
                   {}});

  Lines multi{{522, "4"}, {523, "1"}, {530, "1"}, {554, "2"}, {536, "1"}, {537, "1"}, {538, "1"},
              {539, "0"}, {540, "0"}, {541, "1"}, {552, "1"}, {553, "6"}};
  // The bit button reads its control and notification switches from these same lines. If this kind
  // did so too, bytes 18 and 19 would become 1 where the golden record has 0.
  for (int n = 10; n <= 25; ++n) multi.Set(n, "1");  // per-state looks, not the advanced page
  multi.Address(525, 1, 2, "4x", "200").Address(531, 2, 3, "4x_D", "300");
  multi.Address(542, 1, 2, "0x", "1").Address(547, 0, 100, "LB", "9");
  cases.push_back({"multi-state button", 6, multi,
                   {{0, "06 01 04 01 02"}, {10, "01 02 44 00 00 C8"}, {16, "01 01 00 00 01 01"},
                    {22, "01 02 59 00 00 01"}, {28, "00 64 42 00 00 09"}, {38, kNoAddr},
                    {50, "02 03 63 00 01 2C"}, {100, "01 06"}},
                   {{"write address is the monitor address: both still from their own lines",
                     [](Lines& l) { l.Set(530, "0"); }, {{3, "00"}}}}});

  Lines message{{1, "1"}, {15, "8"}, {16, "1"}};
  message.Address(5, 1, 2, "1x", "3").Address(17, 1, 2, "3x", "40001");
  cases.push_back({"message display", 7, message,
                   {{0, "07 01 08"}, {10, "01 02 52 00 9C 41"}, {34, "01"}, {38, "01 02 58 00 00 03"}},
                   {}});

  Lines numeric{{11, "16711680"}, {15, "3"}, {16, "1"}, {24, "0"}, {30, "2"}, {31, "6"}, {32, "2"},
                {33, "2"}, {35, "1"}, {36, "1.5"}, {37, "-10"}, {38, "-100.25"}, {39, "9999.9"},
                {40, "1"}, {41, "0"}, {52, "1"}, {58, "1"}, {59, "1"}, {60, "2"}, {61, "1"}, {67, "0"},
                {68, "1"}, {69, "1"}, {70, "1"}, {71, "2"}, {72, "1"}, {73, "0"}};
  numeric.Address(19, 1, 2, "4x", "10").Address(25, 1, 2, "3x", "11");
  numeric.Address(42, 1, 2, "4x", "500").Address(47, 2, 3, "4x", "600");
  numeric.Address(53, 1, 2, "0x", "5").Address(62, 0, 100, "LB", "3");
  cases.push_back({"numeric input", 12, numeric,
                   {{0, "0C 03 01 00"}, {4, "01 02 44 00 00 0A"}, {10, "01 02 52 00 00 0B"},
                    {16, "01 01 01 02 01 00"}, {22, "01 02 59 00 00 05"}, {28, "00 64 42 00 00 03"},
                    {38, kNoAddr}, {44, "01"}, {45, "00 00 00 0F 00 01"}, {51, "00 00 00 0A 00 00"},
                    {57, "01 00"}, {59, "00 00 27 29 00 02"}, {65, "00 01 86 9F 00 01"}, {71, kNoAddr},
                    {77, kNoAddr}, {83, "02 06 02 02 01 FF 00 00"}, {91, "00 01 01 00 01"},
                    {100, "01 02 01 30"}},
                   {{"limits from registers (line 41 = 1)", [](Lines& l) { l.Set(41, "1"); },
                     {{58, "01"}, {59, "00 00 00 00 00 00 00 00 00 00 00 00"}, {71, "01 02 44 00 01 F4"},
                      {77, "02 03 44 00 02 58"}, {93, "00 00"}}},
                    {"limit registers with the range check off are no addresses",
                     [](Lines& l) { l.Set({{40, "0"}, {41, "1"}}); },
                     {{57, "00 01"}, {59, Repeat("00", 12)}, {93, "00 00"}}},
                    {"no limits (line 41 = 2)", [](Lines& l) { l.Set(41, "2"); },
                     {{58, "02"}, {59, Repeat("00", 24)}, {93, "00 00"}}},
                    {"keypad title copied unchanged", [](Lines& l) { l.Set(73, "Key"); }, {{103, "4B 65 79"}}}}});

  Lines ascii{{10, "0"}, {15, "0"}, {29, "65280"}, {44, "10"}, {45, "1"}, {46, "0"}, {47, "1"},
              {48, "1"}, {49, "0"}, {50, "0"}, {51, "1"}, {52, "0"}};
  ascii.Address(34, 1, 2, "4x", "1000").Address(39, 1, 2, "4x", "2000");
  cases.push_back({"ASCII input", 13, ascii,
                   {{0, "0D 0A 00 01"}, {4, "01 02 44 00 03 E8"}, {10, "01 02 44 00 07 D0"}, {22, kNoAddr},
                    {28, kNoAddr}, {38, kNoAddr}, {46, "00 FF 00 01 01 01"}, {102, kKeypadTitle}},
                   {{"monitor off although it would be the write address",
                     [](Lines& l) { l.Set({{45, "0"}, {46, "1"}}); }, {{2, "01 00"}, {10, kNoAddr}}}}});

  Lines lamp{{1, "1"}, {2, "1"}, {3, "1"}, {4, "7"}, {18, "1"}, {19, "-1"}, {29, "1"}, {43, "0"}};
  lamp.Address(5, 2, 3, "0x", "7").Address(20, 1, 2, "4x_Bit", "5.15");
  cases.push_back({"bit lamp", 14, lamp,
                   {{0, "0E 01 FF"}, {10, "01 02 4C 00 00 5F"}, {34, "01 01 01 07"}, {38, "02 03 59 00 00 07"},
                    {44, "01 00"}},
                   {}});

  Lines multiLamp{{18, "1"}, {522, "3"}, {523, "0"}};
  multiLamp.Address(525, 2, 3, "3x_D", "9");
  cases.push_back({"multi-state lamp", 15, multiLamp,
                   {{0, "0F 00 03"}, {10, "02 03 4E 00 00 09"}, {38, kNoAddr}}, {}});

  Lines display{{1, "1"}, {2, "1"}, {14, "6"}, {15, "0"}, {21, "3"}, {22, "8"}, {23, "3"}, {24, "1"},
                {25, "1"}, {26, "0"}, {27, "0.5"}, {28, "-3"}, {29, "-1.25"}, {30, "250.0"}, {31, "255"},
                {32, "65535"}, {33, "16777215"}, {34, "0"}, {48, "8421504"}, {49, "2"}, {50, "1"}, {51, "1"}};
  display.Address(5, 0, 100, "LB", "1").Address(16, 1, 2, "4x_D", "100");
  display.Address(35, 1, 2, "4x_Bit", "1.02").Address(40, 2, 3, "4x_Bit", "1.02");
  // Colours fill bytes 38 to 49, so the visibility switch moves to 78 and its address to 82. The
  // limit -1.25 is 125 at 22 with its sign at 30; 250.0 keeps one zero and is 2500 (09 C4) at 26
  // with 1 decimal. In contrast to the numeric input, switching the limits to registers leaves
  // these constants in the record and fills 66 and 72. Each register follows its own link: 1.02 is
  // 1 * 16 + 2 = 12 hex on link 1, but 1 on link 2.
  cases.push_back({"numeric display", 16, display,
                   {{0, "10 06 00 03 08 03 02 01"}, {10, "01 02 63 00 00 64"}, {16, "80 80 80 01 01 00"},
                    {22, "00 00 00 7D 00 00 09 C4 01 00 00 02 00 00 00 01"},
                    {38, "00 00 FF 00 FF FF FF FF FF 00 00 00"},
                    {50, "00 00 00 05 00 00 00 03 00 00 00 01 01 00 00 00"}, {66, kNoAddr}, {72, kNoAddr},
                    {78, "01 01 00 00 00 64 42 00 00 01"}, {95, "01"}},
                   {{"limits from registers, each converted with its own link",
                     [](Lines& l) { l.Set(26, "1"); },
                     {{21, "01"}, {66, "01 02 4C 00 00 12"}, {72, "02 03 4C 00 00 01"}}},
                    {"registers without range display stay off", [](Lines& l) { l.Set({{25, "0"}, {26, "1"}}); },
                     {{20, "00 01"}}},
                    {"visibility flag at 78, not 34", [](Lines& l) { l.Set(1, "0"); },
                     {{78, "00"}, {82, kNoAddr}}}}});

  Lines asciiDisplay{{13, "255"}, {21, "4"}, {22, "1"}, {25, "2"}, {26, "1"}};
  asciiDisplay.Address(16, 0, 0, "LW", "100");
  cases.push_back({"ASCII display", 17, asciiDisplay,
                   {{0, "11 04 01 02"}, {10, "00 00 57 00 00 64"}, {38, kNoAddr}, {46, "00 00 FF"}, {51, "01"}},
                   {}});

  Lines meter{{10, "3"}, {11, "16711680"}, {13, "16777113"}, {14, "1"}, {15, "2"}, {16, "-12.50"},
              {17, "65535"}, {34, "1"}, {12, "255"}};
  meter.Address(18, 0, 0, "LW", "5");
  // The meter keeps its address at 23 instead of 10, because the value -12.50 already takes bytes
  // 9 to 15: 125, sign 1 and 1 decimal. Colours are three bytes with red first, so 16711680 reads
  // FF 00 00.
  cases.push_back({"meter", 19, meter,
                   {{0, "13 FF 00 00 FF FF 99 01 02"}, {9, "00 00 00 7D 01 00 01"}, {16, "00 00 FF FF 00 00 00"},
                    {23, "00 00 57 00 00 05"}, {30, "03 01"}, {38, kNoAddr}},
                   {}});

  // Time and date have no address and no visibility: bytes 8..255 stay 0.
  Lines clock{{1, "1"}, {5, "1"}, {6, "2"}, {10, "255"}, {11, "1"}, {12, "1"}};
  clock.Address(13, 0, 0, "LW", "9");
  cases.push_back({"time display", 20, clock, {{0, "14 01 02 01 00 00 FF 01"}}, {}});
  cases.push_back({"date display", 21, clock, {{0, "15 01 02 01 00 00 FF 01"}}, {}});

  cases.push_back({"weekday display", 22, Lines{{16, "1"}, {23, "0"}, {58, "1"}, {15, "1"}, {17, "1"}},
                   {{0, "16 01 00 00 00 00 00 01"}}, {}});

  Lines shape{{10, "1"}, {11, "0"}, {12, "1"}, {18, "1"}, {19, "255"}, {20, "1"}, {21, "0"}, {22, "3"}};
  shape.Address(13, 0, 0, "LW", "7");
  const ByteRuns shapeBytes{{1, "01 01 00"}, {4, "00 00 57 00 00 07"}, {11, "01 00 00 FF 01 00 00 00"}, {38, kNoAddr}};
  cases.push_back({"dynamic circle leaves byte 10 at 0", 23, shape, shapeBytes, {}});
  cases.back().golden.push_back({0, "17"});
  cases.push_back({"dynamic rectangle keeps its corner at 10", 24, shape, shapeBytes, {}});
  cases.back().golden.insert(cases.back().golden.end(), {{0, "18"}, {10, "03"}});

  Lines gif{{10, "a.gif"}, {11, "4"}, {12, "1"}, {18, "1"}};
  gif.Address(13, 0, 0, "LB", "3");
  cases.push_back({"GIF display", 25, gif,
                   {{0, "19 04"}, {5, "49 46 43 4F 4E 54 52 4F 4C"}, {16, "01 01"}, {22, "00 00 42 00 00 03"},
                    {38, kNoAddr}},
                   {{"control bit off", [](Lines& l) { l.Set(12, "0"); }, {{16, "00"}, {22, kNoAddr}}},
                    {"the mark is written for a part of empty lines",
                     [](Lines& l) { l = Lines{}; }, {{1, "00"}, {16, "00 00"}, {22, kNoAddr}}}}});

  Lines picture{{10, "2"}, {11, "1"}, {12, "2"}, {13, "10"}};
  picture.Address(15, 0, 0, "LW", "1");
  cases.push_back({"picture display", 26, picture,
                   {{0, "1A 02 01 02 0A"}, {10, kNoAddr}, {38, kNoAddr}},
                   {{"state source a value", [](Lines& l) { l.Set(10, "1"); },
                     {{1, "01"}, {10, "00 00 57 00 00 01"}}},
                    {"state source 3 has no address either", [](Lines& l) { l.Set(10, "3"); }, {{1, "03"}}}}});

  Lines move{{522, "3"}, {523, "1"}, {530, "2"}, {531, "-5"}, {532, "100"}, {533, "0"}, {534, "70000"}};
  move.Address(525, 0, 0, "LW", "2");
  // These four limits are plain signed 32-bit words with no sign byte, unlike the decimal limits
  // of the other kinds: -5 is FF FF FF FB and 70000 is 00 01 11 70.
  cases.push_back({"graphic move, negative limits in two's complement", 27, move,
                   {{0, "1B 01 03 02"}, {10, "00 00 57 00 00 02"},
                    {16, "FF FF FF FB 00 00 00 64 00 00 00 00 00 01 11 70"}, {38, kNoAddr}},
                   {}});

  Lines bar{{11, "1"}, {20, "1"}, {21, "0"}, {22, "100"}, {23, "50"}, {24, "1"}, {25, "0"}, {26, "10"},
            {27, "90"}, {38, "255"}, {39, "0"}, {40, "16711680"}, {41, "65280"}, {42, "2"}};
  bar.Address(12, 0, 0, "LW", "10").Address(28, 0, 0, "LW", "20").Address(33, 0, 0, "LW", "21");
  // The bar's address starts at 4 and its visibility sits at 71 and 75, since the limits and four
  // colours take the places between. Register limits fill 47 and 53 while the constants at 33 and
  // 40 stay, as in the numeric display.
  const ByteRuns barBytes{{0, "1C 01 02 01 00 00 57 00 00 0A"}, {17, "00 00 00 64"}, {24, "00 00 00 32"},
                          {31, "01 00 00 00 00 0A"}, {40, "00 00 00 5A"}, {47, kNoAddr}, {53, kNoAddr},
                          {59, "00 00 FF 00 00 00 FF 00 00 00 FF 00"}, {75, kNoAddr}};
  const std::vector<Edge> barEdges{
      {"limits from registers", [](Lines& l) { l.Set(25, "1"); },
       {{32, "01"}, {47, "00 00 57 00 00 14"}, {53, "00 00 57 00 00 15"}}},
      {"visibility at 71", [](Lines& l) { l.Set(1, "1").Address(5, 0, 0, "LB", "2"); },
       {{71, "01"}, {75, "00 00 42 00 00 02"}}}};
  cases.push_back({"bar graph", 28, bar, barBytes, barEdges});
  // Kind 29 is asked for, but the record begins with 1C, which is 28. The tank is encoded exactly
  // as a bar graph, so a reader of the record can't tell the two apart by byte 0.
  cases.push_back({"tank, byte 0 28", 29, bar, barBytes, {}});

  // Pens 1 and 8 set, the six between from empty lines; the X-scale lines are the trend's.
  Lines trend{{10, "-1.5"}, {11, "100"}, {12, "2"}, {13, "255"}, {38, "0"}, {39, "9"}, {40, "1"},
              {41, "65280"}, {43, "255"}, {44, "1"}, {55, "2"}, {56, "70000"}, {57, "1"}, {58, "1"},
              {59, "1"}, {61, "300"}, {67, "1"}, {71, "5"}, {73, "1"}, {75, "-1.5"}, {76, "20"}};
  trend.Address(45, 0, 0, "LB", "1").Address(50, 0, 0, "LW", "2").Address(62, 0, 0, "LB", "3");
  // A pen is 18 bytes: minimum and maximum of seven bytes each, one for the style and three for
  // the colour. Pen 8 therefore begins at 29 + 7 * 18 = 155, and its four property lines at 10 + 7
  // * 4 = 38. The three addresses stand one after another at 11, 17 and 23.
  const ByteRuns graphBytes{{11, "00 00 42 00 00 01 00 00 57 00 00 02 00 00 42 00 00 03"},
                            {29, "00 00 00 0F 01 00 01 00 00 00 64 00 00 00 02 00 00 FF"},
                            {155, "00 00 00 00 00 00 00 00 00 00 09 00 00 00 01 00 FF 00"}, {180, kNoAddr}};
  cases.push_back({"trend graph", 31, trend, graphBytes,
                   {{"points above 65535 keep their low 16 bits", [](Lines& l) { l.Set(56, "65537"); },
                     {{6, "00 01"}}}}});
  cases.back().golden.insert(cases.back().golden.end(),
                             {{0, "1F 01 00 00 FF 02 11 70 01 01 01"}, {173, "01 01 05"}, {186, "01 2C"}});
  cases.push_back({"XY graph, X minimum spread over 2, 3, 4, 8 and 173..175", 30, trend, graphBytes, {}});
  cases.back().golden.insert(cases.back().golden.end(),
                             {{0, "1E 01 00 00 00 02 11 70 0F 01 01"}, {173, "01 00 01"}, {186, "01 2C"},
                              {188, "00 00 00 14 00 00 00"}});

  Lines alarms{{19, "1"}, {20, "1"}, {21, "3"}, {22, "255"}, {23, "8"}, {24, "\xca\xb1\xbc\xe4"}, {27, "1"}};
  cases.push_back({"alarm control", 32, alarms, {{0, "20 01 01 03 00 00 FF 08"}, {24, kNoAddr}, {69, "01"}}, {}});
  cases.push_back({"history alarm display, the alarm control's layout", 34, alarms,
                   {{0, "22 01 01 03 00 00 FF 08"}, {24, kNoAddr}, {69, "01"}}, {}});

  cases.push_back({"alarm bar", 33, Lines{{13, "255"}, {15, "5"}, {16, "1"}, {17, "1"}, {18, "2"}},
                   {{0, "21 00 00 FF 05 01 01 02"}, {24, kNoAddr}},
                   {{"visibility at 20", [](Lines& l) { l.Set(1, "1").Address(5, 0, 0, "LB", "4"); },
                     {{20, "01"}, {24, "00 00 42 00 00 04"}}}}});

  // The collector of this test has six data items (the fixture's context).
  Lines history{{19, "1"}, {20, "1"}, {23, "10"}, {24, "6"}, {25, "1"}, {28, "1"}, {30, "1"}, {31, "1"}, {57, "5"}};
  cases.push_back({"history data display showing items 0, 3, 5 of six", 77, history,
                   {{0, "4D 01 01 00 00 00 00 0A"}, {24, kNoAddr}, {38, "05 06 00 03 05 " + Repeat("64", 29)}},
                   {{"no item shown", [](Lines& l) { l.Set({{25, "0"}, {28, "0"}, {30, "0"}}); },
                     {{40, Repeat("64", 32)}}}}});

  Lines key{{10, "1"}, {16, "1"}, {17, "1"}, {18, "3"}, {29, "2"}, {45, "3"}, {134, "1"}, {135, "4"},
            {46, "0"}, {51, "0"}, {52, "3"}, {55, "12"}, {57, "2"}, {58, "4"}, {61, "-2.5"}, {63, "0"}};
  key.Address(11, 0, 0, "LB", "9").Address(94, 0, 0, "LB", "1").Address(99, 0, 0, "LW", "5");
  key.Address(104, 0, 0, "LW", "7");
  cases.push_back({"multi-function key: set coil, jump to screen 12, set -2.5", 78, key,
                   {{0, "4E"}, {16, "01 01 01 03"}, {22, "00 00 42 00 00 09"}, {38, kNoAddr}, {44, "02 03"},
                    {46, "00 00 00 42 00 00 01"}, {63, "03"}, {78, "0C 02"},
                    {80, "04 00 00 57 00 00 07 00 00 00 00 19 01 00 01"}, {190, "01 04"}},
                   {{"control bit off", [](Lines& l) { l.Set(10, "0"); }, {{16, "00"}, {22, kNoAddr}}},
                    {"twenty actions claimed, eight stored", [](Lines& l) { l.Set(45, "20"); }, {{45, "08"}}},
                    {"a slot beyond those in use is encoded from its lines",
                     [](Lines& l) { l.Set(45, "1").Set(130, "0").Set(133, "3"); }, {{45, "01"}}},
                    {"a placeholder address past the actions in use is no refusal",
                     [](Lines& l) { l.Address(109, 1, 0, "D", "0"); }, {{98, "01"}}},
                    {"the last slot's jump", [](Lines& l) { l.Set({{88, "3"}, {91, "7"}, {93, "1"}}); },
                     {{165, "03"}, {180, "07 01"}}}}});

  cases.push_back({"flow block packs its empty trigger address", 79,
                   Lines{{0, "1"}, {10, "3"}, {11, "1"}, {12, "1"}, {13, "16777215"}, {14, "16777215"}, {15, "0"},
                         {21, "1"}, {22, "255"}},
                   {{0, "4F 01 FF FF FF FF FF FF 00 00 00 03 01"}, {19, "01 01"}, {38, kNoAddr}},
                   {{"trigger address", [](Lines& l) { l.Address(16, 0, 0, "LW", "3"); },
                     {{13, "00 00 57 00 00 03"}}}}});

  cases.push_back({"history trend graph", 80,
                   Lines{{11, "0"}, {12, "100"}, {13, "1"}, {14, "255"}, {15, "1"}, {54, "4"}, {56, "1"},
                         {57, "2"}, {58, "1"}, {59, "1"}, {60, "30"}, {70, "-5"}, {71, "100"}, {79, "2"}},
                   {{0, "50 00 02 00 00 00 00 00 64"}, {12, "01"}, {19, "04 01 02 01"},
                    {29, "00 00 00 00 00 00 00 00 00 00 64 00 00 00 01 00 00 FF"}, {173, "01 1E 00"}, {180, kNoAddr},
                    {186, "00 00 00 05 01 00 00"}},
                   {{"Y maximum with decimals", [](Lines& l) { l.Set(71, "-0.25"); },
                     {{8, "19"}, {193, "01 00 02"}}}}});

  Lines timer{{0, "3"}, {1, "2"}, {2, "0"}, {3, "300"}, {9, "0"}};
  timer.Address(4, 0, 0, "LW", "8");
  // The period 300 is two bytes, 01 2C, and the run count three bytes at 6 to 8. As with the bit
  // button's monitor, the address depends on the line being exactly 1, so 257 stores 1 in byte 2
  // and still leaves the address off.
  cases.push_back({"timer", 81, timer, {{0, "51 02 00 01 2C 00 00 00 03"}, {10, kNoAddr}},
                   {{"triggered by its address", [](Lines& l) { l.Set(2, "1"); },
                     {{2, "01"}, {10, "00 00 57 00 00 08"}}},
                    {"the line decides, not its byte (257)", [](Lines& l) { l.Set(2, "257"); }, {{2, "01"}}}}});
  return cases;
}

TEST_F(RecordTest, EveryKindAgainstItsHandWrittenRecord) {
  // The history case needs this count; it has to be set before the loop because the lines of a
  // case can't carry it.
  context_.historyItems = 6;
  for (const KindCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const PartRecord golden = Golden(c.golden);
    EncodedPart part = Encode(c.kind, c.lines);
    ASSERT_TRUE(part.Ok()) << part.error;
    EXPECT_EQ(Differences(part.record, golden), "");
    for (const Edge& e : c.edges) {
      SCOPED_TRACE(e.name);
      Lines lines = c.lines;
      e.change(lines);
      // Each edge starts again from the untouched golden record and the case's own lines, so edges
      // don't build on one another and may stand in any order.
      PartRecord want = golden;
      ApplyRuns(want, e.bytes);
      part = Encode(c.kind, lines);
      ASSERT_TRUE(part.Ok()) << part.error;
      EXPECT_EQ(Differences(part.record, want), "");
    }
  }
}

// Each XY or trend graph appends its sampling group in encoding order, with its addresses
// numbers whole; a full table keeps its first 20 and the records go on.
TEST_F(RecordTest, GraphsAppendTheirSamplingGroups) {
  // The context keeps a pointer to this table, and each encoding of kind 30 or 31 appends to it.
  // The table thus carries over from one Encode call to the next, while the record itself does
  // not.
  TrendGroupTable groups;
  context_.trendGroups = &groups;
  Lines graph{{44, "3"}, {55, "4"}, {61, "300"}};
  graph.Address(45, 0, 7, "LB", "1").Address(50, 0, 8, "LW", "20000000").Address(62, 2, 9, "4x", "12");
  for (int i = 0; i < 12; ++i) {
    EncodedPart part = Encode(i % 2 ? 31 : 30, graph, 2, i);
    ASSERT_TRUE(part.Ok()) << part.error;
    // The second address starts at 17, so its number starts at 20. 20000000 is 01 31 2D 00 in hex:
    // the record keeps 31 2D 00, while the group entry below holds the whole number.
    EXPECT_EQ(part.record[17 + 3], uint8_t(20000000 >> 16));  // the record keeps 24 bits
  }
  ASSERT_EQ(groups.count, 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const TrendGroupEntry& e = groups.entries[size_t(i)];
    EXPECT_EQ(e.kind, i % 2 ? 31 : 30);
    EXPECT_EQ(e.screen, 2);
    EXPECT_EQ(e.partIndex, i);
    EXPECT_EQ(e.dataType, 3);
    EXPECT_EQ(e.groupCount, 4);
    EXPECT_EQ(e.samplingSeconds, 300);
    EXPECT_EQ(e.links, (std::array<uint8_t, 3>{0, 0, 2}));
    EXPECT_EQ(e.stations, (std::array<uint8_t, 3>{7, 8, 9}));
    EXPECT_EQ(e.letters, (std::array<uint8_t, 3>{'B', 'W', 'D'}));
    EXPECT_EQ(e.numbers, (std::array<int32_t, 3>{1, 20000000, 12}));
  }
  // Other kinds add nothing; graphs past the 20th still get their records.
  ASSERT_TRUE(Encode(28, graph).Ok());
  // Thirteen more graphs would make 25. Parts 12 to 19 take the eight free entries, and the
  // remaining five encode without error but are not added, which is why the last entry is part 19.
  for (int i = 12; i < 25; ++i) ASSERT_TRUE(Encode(31, graph, 3, i).Ok());
  EXPECT_EQ(groups.count, kTrendGroupCapacity);
  EXPECT_EQ(groups.entries.back().partIndex, 19);
}

// A collector claiming 40 items, all shown: the panel's 32 slots fill, nothing spills
// past them.
TEST_F(RecordTest, HistoryDataShowsAtMost32Items) {
  context_.historyItems = 40;
  Lines lines;
  for (int i = 0; i < 40; ++i) lines.Set(25 + i, "1");
  EncodedPart part = Encode(77, lines);
  ASSERT_TRUE(part.Ok());
  for (int i = 0; i < 32; ++i) EXPECT_EQ(part.record[size_t(40 + i)], i);
  // The byte for the item count still says 40, though just 32 indices are stored. The zeros from
  // 72 on show that no index was written behind the last slot.
  EXPECT_EQ(part.record[39], 40);
  for (size_t i = 72; i < kPartRecordSize; ++i) EXPECT_EQ(part.record[i], 0) << i;
}

TEST_F(RecordTest, KindsWithoutAnEncodingGiveZeros) {
  Lines lines{{0, "x"}, {1, "1"}, {65, "3"}};
  lines.Address(68, 1, 2, "4x", "1");
  for (int32_t kind : {0, 5, 8, 11, 18, 35, 50, 76, 83, -1}) {
    EncodedPart part = Encode(kind, lines);
    // An unknown kind counts as success with an empty record, even byte 0 being 0. A caller that
    // must tell it from an encoded part has to ask HasPartEncoding.
    EXPECT_TRUE(part.Ok()) << kind;
    EXPECT_EQ(Differences(part.record, PartRecord{}), "") << kind;
    EXPECT_FALSE(HasPartEncoding(kind)) << kind;
  }
}

// The record starts from zero every time: nothing of a full record shows in the next one.
TEST_F(RecordTest, EachEncodingStartsFromZero) {
  const std::vector<KindCase> cases = Cases();
  // The bit button fills many bytes that the function button leaves alone, such as its write
  // address at 4, so leftovers would show in the second record.
  ASSERT_TRUE(Encode(cases[0].kind, cases[0].lines).Ok());
  EncodedPart minimal = Encode(4, Lines{});
  EXPECT_EQ(Differences(minimal.record, Golden({{0, "04"}, {22, kNoAddr}, {28, kNoAddr}, {38, kNoAddr}})), "");
}

TEST_F(RecordTest, BadLinesStopTheEncodingNamingPartAndLine) {
  struct Case {
    const char* name;
    int32_t kind;
    std::function<void(Lines&)> lines;
    std::vector<std::string> named;  // parts of the error text
  } cases[] = {
      {"byte field beyond 32 bits", 1, [](Lines& l) { l.Set(65, "99999999999"); },
       {"第65行", "99999999999", "超出32位"}},
      {"colour beyond 32 bits", 13, [](Lines& l) { l.Set(29, "-2147483649"); }, {"第29行"}},
      {"constant with ten digits beyond 32 bits", 2, [](Lines& l) { l.Set(43, "-9999999999.9"); },
       {"第43行", "-9999999999.9"}},
      {"integer constant of any length", 16, [](Lines& l) { l.Set(27, "123456789012345"); }, {"第27行"}},
      {"internal register number beyond 32 bits", 1, [](Lines& l) { l.Address(68, 0, 0, "LW", "4294967296"); },
       {"第72行", "4294967296"}},
      {"station beyond 32 bits", 14, [](Lines& l) { l.Address(20, 0, 0, "LW", "1").Set(21, "5000000000"); },
       {"第21行"}},
      {"kind the family has no letter for", 7, [](Lines& l) { l.Address(17, 1, 2, "D", "1"); },
       {"第20行", "\"D\"", "PLC类型19"}},
      {"the monitor address names its own kind line", 12,
       [](Lines& l) { l.Address(25, 2, 1, "Q", "1"); }, {"第28行", "\"Q\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is given in its GBK bytes and must appear in the message as readable text, so this
    // also checks the conversion of part names.
    Lines lines{{0, "\xbf\xaa\xb9\xd8"}};  // "开关"
    c.lines(lines);
    EncodedPart part = Encode(c.kind, lines, 3, 7);
    EXPECT_FALSE(part.Ok());
    for (const std::string& text : c.named) EXPECT_NE(part.error.find(text), std::string::npos) << part.error;
    EXPECT_NE(part.error.find("画面3 部件7 \"开关\""), std::string::npos) << part.error;
    EXPECT_EQ(Differences(part.record, PartRecord{}), "");
  }
}

// A part that runs a macro names one of the compiled macros by its place in their list;
// any other place (no compiled macro at all, or a page that stored -1) is refused, naming
// the part and the macro's line, instead of compiling a macro number nobody chose.
TEST_F(RecordTest, AMacroThatIsNoCompiledMacroIsRefused) {
  // The macro number stands on the line after its switch, and both go to neighbouring bytes.
  // Places count from 0: with two compiled macros, 1 is accepted and 2 is refused. With the switch
  // off the number is not checked, and -1 is stored as FF.
  const struct {
    int32_t kind;
    int switchLine;
    size_t at;
  } kinds[] = {{1, 78, 100}, {2, 57, 100}, {3, 51, 100}, {4, 46, 100}, {6, 552, 100},
               {12, 70, 100}, {13, 49, 100}, {78, 134, 190}};
  const struct {
    const char* name;
    const char* on;
    const char* macro;
    int32_t compiled;
    bool refused;
  } cases[] = {
      {"the second of two", "1", "1", 2, false},
      {"past the compiled ones", "1", "2", 2, true},
      {"none chosen", "1", "-1", 2, true},
      {"no compiled macro", "1", "0", 0, true},
      {"switched off", "0", "-1", 0, false},
  };
  for (const auto& k : kinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(k.kind) + ", " + c.name);
      // The count must be in the context before Encode, since the check is made during encoding.
      context_.compiledMacros = c.compiled;
      Lines lines{{0, "M1"}};
      lines.Set(k.switchLine, c.on).Set(k.switchLine + 1, c.macro);
      EncodedPart part = Encode(k.kind, lines, 2, 5);
      if (c.refused) {
        EXPECT_NE(part.error.find("画面2 部件5 \"M1\""), std::string::npos) << part.error;
        EXPECT_NE(part.error.find("第" + std::to_string(k.switchLine + 1) + "行"), std::string::npos) << part.error;
        EXPECT_EQ(Differences(part.record, PartRecord{}), "");
      } else {
        ASSERT_TRUE(part.Ok()) << part.error;
        EXPECT_EQ(part.record[k.at], c.on[0] - '0');
        EXPECT_EQ(part.record[k.at + 1], uint8_t(std::stoi(c.macro)));
      }
    }
  }
}

// A 32-bit unsigned entry or display keeps its type's whole range: the default maximum
// 4294967295 compiles to all ones beside a clear sign byte, which the panel reads back as
// 4294967295; one past it is refused.
TEST_F(RecordTest, UnsignedLimitsKeepAll32Bits) {
  struct Case {
    int32_t kind;
    int line;
    size_t valueAt, signAt;
  } cases[] = {{12, 39, 65, 94}, {16, 30, 26, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Lines lines;
    lines.Set(41, "0").Set(c.line, "4294967295");
    EncodedPart part = Encode(c.kind, lines);
    ASSERT_TRUE(part.Ok()) << part.error;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(part.record[c.valueAt + i], 0xFF) << i;
    EXPECT_EQ(part.record[c.signAt], 0);
    lines.Set(c.line, "4294967296");
    EXPECT_FALSE(Encode(c.kind, lines).Ok());
  }
}

// A numeric input and a numeric display of every data type compile with the limits their
// pages set by default for the type (the data type on line 15 or 14): each limit as its
// magnitude, big-endian, beside its sign byte.
TEST_F(RecordTest, EveryDataTypeCompilesWithItsPagesDefaultLimits) {
  // A row's position is its data type code: the loop writes the index t to the type line, so
  // reordering or inserting rows changes which type is tested. The lows are given as text with a
  // sign and expected as magnitudes: -32768 must give 32768 and sign 1. The highs are all
  // positive, so their sign byte is compared with 0 directly.
  const struct {
    const char* name;
    const char *low, *high;
    uint32_t lowMagnitude, highMagnitude;
    uint8_t lowSign;
  } types[] = {
      {"16位整数(无符号)", "0", "65535", 0, 65535, 0},
      {"32位整数(无符号)", "0", "4294967295", 0, 4294967295u, 0},
      {"16位整数(有符号)", "-32768", "32767", 32768, 32767, 1},
      {"32位整数(有符号)", "-2147483647", "2147483647", 2147483647u, 2147483647u, 1},
      {"16位BCD", "0", "9999", 0, 9999, 0},
      {"32位BCD", "0", "99999999", 0, 99999999, 0},
      {"32位浮点数", "-1000000000", "1000000000", 1000000000u, 1000000000u, 1},
  };
  const struct {
    int32_t kind;
    int typeLine, lowLine, highLine;
    size_t lowAt, lowSignAt, highAt, highSignAt;
  } kinds[] = {{12, 15, 38, 39, 59, 93, 65, 94}, {16, 14, 29, 30, 22, 30, 26, 34}};
  for (const auto& k : kinds)
    for (size_t t = 0; t < std::size(types); ++t) {
      SCOPED_TRACE(std::to_string(k.kind) + " " + types[t].name);
      Lines lines;
      lines.Set(41, "0").Set(k.typeLine, std::to_string(t)).Set(k.lowLine, types[t].low).Set(k.highLine, types[t].high);
      EncodedPart part = Encode(k.kind, lines);
      ASSERT_TRUE(part.Ok()) << part.error;
      EXPECT_EQ(ReadBe32(&part.record[k.lowAt]), types[t].lowMagnitude);
      EXPECT_EQ(part.record[k.lowSignAt], types[t].lowSign);
      EXPECT_EQ(ReadBe32(&part.record[k.highAt]), types[t].highMagnitude);
      EXPECT_EQ(part.record[k.highSignAt], 0);
    }
}

// On a PLC link an empty kind is an address nobody set: letter 0 and no error; a set kind
// of a family without letters is refused.
TEST_F(RecordTest, EmptyKindIsNoRefusal) {
  // Entry 0 is link 1, which the addresses below use. The link and station are packed even for an
  // empty kind, giving 01 02 and four zeros; this differs from the switched-off form at byte 38.
  // Setting VW on the same lines then makes the identical part fail.
  links_[0].plcFamily = 4;
  Lines lines;
  lines.Address(20, 1, 2, "", "");
  EncodedPart part = Encode(14, lines);
  ASSERT_TRUE(part.Ok()) << part.error;
  EXPECT_EQ(Differences(part.record, Golden({{0, "0E"}, {10, "01 02 00 00 00 00"}, {38, kNoAddr}})), "");
  lines.Address(20, 1, 2, "VW", "100");
  part = Encode(14, lines);
  EXPECT_NE(part.error.find("PLC类型4"), std::string::npos) << part.error;
}

}  // namespace
}  // namespace kv::compiler::test
