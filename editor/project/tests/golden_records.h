// Golden records of the tables of test::FullTables (editor/project/tests), written by
// hand from the record layouts, not with the writers; the view's tests open files made of
// them.
#pragma once
#include <cstdio>
#include <string>

namespace kv::project::test {

// Spells out the expected bytes of the project records, so that tests can compare the writers with
// something that does not share their code. Small helpers produce blanks, padded texts and
// formatted numbers; the functions in golden join them field by field in record order. The values
// match those of test::FullTables, so a change there or in a layout has to be repeated here by
// hand.
inline std::string Blanks(size_t n) { return std::string(n, ' '); }
// Pads but never cuts: a text longer than the width would shift the fields behind it.
inline std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}
inline std::string Printf(const char* format, auto... values) {
  // A longer result would be cut to 255 characters.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

namespace golden {

// The recipes of test::FullTables: 2 recipes x 3 items of two words.
inline std::string RecipeRecord() {
  // The literal is split before the "0" because a hex escape takes in all hex digits that follow,
  // so \xBD0 would be read as one character.
  std::string r = Padded("\xC5\xE4\xB7\xBD" "0", 20) + Padded("desc", 40);
  r += "0003" "0002" "0001" "0001" "0000" "0001";
  r += "0001" "100       " "D         " "0005" "0001";
  r += "0002" "200       " "4x        " "0007" "0001";
  r += Padded("A", 20) + Padded("\xC5\xE4\xB7\xBD" "2", 20);
  // Twelve values of 8 digits: 2 recipes x 3 items x 2 words.
  r += "00000000" "00001000" "00002000" "00003000" "00004000" "00065535"
       "00006000" "00007000" "00008000" "00009000" "00010000" "00011000";
  return r + Blanks(30);
}

inline std::string CollectorRecord() {
  std::string r = "002" "00001000" "001" "0005" "0060" "001" "001" "090";
  r += "1" "003" "001" "D  " "10      ";
  r += "2" "004" "001" "M  " "5       ";
  r += "0" "100" "001" "LB " "7       ";
  // Each channel takes 85 bytes: a name of 30, five numbers of 3 and four of 10. The value -25
  // becomes "-000000025", with the sign counted in the width.
  for (int j = 0; j < 32; ++j)
    r += Printf("%-30s%03d%03d%03d%03d%03d%010d%010d%010d%010d", ("ch" + std::to_string(j)).c_str(), j % 5, j % 3, 4,
                j % 4, j % 2, 10 + j, 1, -25, 2);
  return r + Padded("\xC0\xFA\xCA\xB7\xCA\xFD\xBE\xDD\xCA\xD5\xBC\xAF\xC6\xF7" "0", 20) + Blanks(30);
}

inline std::string BitAlarmRecord() {
  std::string r = "002" "1" "005" "001" + Padded("D", 16) + Padded("100", 16);
  // Flags and names run from alarm 1 to 512, so alarm 1 has "1" and alarm 2 has "0".
  for (int k = 1; k <= 512; ++k) r += char('0' + k % 2);
  for (int k = 1; k <= 512; ++k) r += Padded(k == 7 ? "\xCE\xC2\xB6\xC8\xB9\xFD\xB8\xDF" : "alarm" + std::to_string(k), 30);
  r += "0003";
  // The number lists run from entry 0 to 511 instead, which is why alarm 512 follows separately at
  // the end.
  for (int k = 0; k < 512; ++k) r += Printf("%04d", k % 200);
  // Evaluated from the left as (k * 7) % 200, so entry 30 gives 210 % 200 = 10.
  for (int k = 0; k < 512; ++k) r += Printf("%04d", k * 7 % 200);
  return r + "0003" "0004";  // alarm 512
}

inline std::string AnalogAlarmRecord() {
  std::string r = "001" "1" "006" "001" + Padded("D", 16) + Padded("300", 16);
  for (int k = 1; k <= 128; ++k) r += char('0' + (k + 1) % 2);
  for (int k = 1; k <= 128; ++k) r += Padded("limit" + std::to_string(k), 30);
  // Limits are texts: "-0" has to survive as written, which a trip through a number would lose.
  // Alarm 1 has "-63".
  for (int k = 1; k <= 128; ++k) r += Padded(k == 3 ? "-0" : std::to_string(k - 64), 10);
  for (int k = 1; k <= 128; ++k) r += "5    ";
  // One digit for each group of four alarms, 32 in all; alarms 1, 5 and 9 give 1, 5 and 2.
  for (int k = 1; k <= 128; k += 4) r += char('0' + k % 7);
  return r + "0002" + Blanks(30);
}

// Ends the source text of each macro, which has no length field of its own.
inline const std::string kMarker = "Kestrun1.0#_%Macrion*_^Save";
// An unused transfer has 102 bytes: 25 zeros, then 21 blanks, 7 zeros, 21 blanks, 7 zeros and 21
// blanks. Ten of them put the macro lists at 1020.
inline const std::string kEmptyTransfer =
    std::string(25, '0') + Blanks(21) + std::string(7, '0') + Blanks(21) + std::string(7, '0') + Blanks(21);

// The transfers and macro lists of test::FullTables.
inline std::string TransferRecord() {
  std::string r;
  for (int i = 0; i < 3; ++i) {
    char head[32];
    // The head takes 1 + 8 + 1 + 8 = 18 places; for i = 1 it is "2" "00000011" "1" "00000005".
    // Three addresses of 28 bytes bring the entry to 102, the length of an empty one.
    std::snprintf(head, sizeof head, "%d%08d%d%08d", i == 1 ? 2 : 1, 10 + i, i % 3, 4 + i);
    r += head;
    r += "1" "002" "001" "M            " "10      ";
    r += "1" "003" "001" "D            " "100     ";
    r += "2" "004" "001" "D            " "200     ";
  }
  for (int i = 3; i < 10; ++i) r += kEmptyTransfer;
  // The marker has 17 characters, so the flag behind it lies at 1037. Then come the count and, for
  // each macro, the slot in 3 digits and the number in 2.
  r += "ExsitGoableMacrio" "1" "02" "000" "01" "001" "03";
  r += "ExsitInitMacrio" "1" "01" "199" "02";
  return r + Blanks(5000);
}

// The macro table of test::FullTables: slots 0 and 1 compiled, slot 199 not.
inline std::string MacroListRecord() {
  std::string r = "002" "001";
  // Behind the marker come 31 bytes: five numbers in 13 places and two texts of 10 and 8.
  r += "001" + Padded("Init_1", 40) + "int a = 1;\r\n  /* 100% #1 */\r\n" + kMarker + "1" "002" "003" "004" "005" +
       Padded("r1", 10) + Padded("r2", 8);
  r += "002" + Padded("Loop", 40) + kMarker + "0" "000" "000" "000" "000" + Blanks(18);
  r += "003" + Padded("Draft", 40) + "// \xB2\xDD\xB8\xE5\r\n" + kMarker + "0" "000" "000" "000" "000" + Blanks(18);
  // The row count is one more than the three variables that follow, each 35 bytes long.
  r += "04";
  for (int i = 0; i < 3; ++i)
    r += Padded("v" + std::to_string(i), 10) + std::to_string(i) + "1" "2" "1" "00" + std::to_string(5 + i) +
         Padded("D", 10) + Padded(std::to_string(100 + i), 8);
  // Row counts of the other two macros. Neither 0 nor 1 is followed by a variable.
  r += "00" "01";
  return r + Blanks(30);
}

}  // namespace golden
}  // namespace kv::project::test
