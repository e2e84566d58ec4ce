// Address lists: each case lists a start address under one link, family, model and kind and
// compares every written row; rows not named must stay untouched.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "address/lists.h"

namespace kv::address {
namespace {

using Rows = std::map<int32_t, std::string>;

// Checks the address texts that ListAddresses hands to its callback, row by row. List builds two
// equal links, a two-slot table and the type codes from one case, runs the listing and gathers the
// callback's texts in a map by row. The first test compares that map as a whole, so a missing row
// fails as surely as an extra or wrong one. The second test calls ListAddresses directly with
// null, out-of-range and oversized input.
struct ListCase {
  const char* name;
  ListVariant variant;
  int32_t link, family, model;
  const char* kind;
  const char* number;
  // Row 0 is not listed, so a count of 5 gives rows 1 to 4.
  int32_t rowCount;
  std::map<int32_t, int32_t> types;  // numeric type code by row (stepped lists)
  Rows expected;
};

Rows List(ListVariant variant, int32_t link, int32_t family, int32_t model, const char* kind,
          const char* number, int32_t rowCount, const std::map<int32_t, int32_t>& types) {
  LinkSettings links[2] = {};
  links[0].plcFamily = family;
  links[0].plcModel = model;
  // Both links carry the same family and model, so a case can use link 1 or 2 without further
  // setup.
  links[1] = links[0];
  // The listed address sits in slot 1; slot 0 holds LB 9, so reading the wrong slot shows up in
  // the texts.
  QvAddressSlot slots[2] = {{"", 0, 0, 0, "9", "LB"}, {"", link, 0, 0, number, kind}};
  QvAddressTable table{slots, 2};
  // One code per row, 0 unless the case sets it; a negative rowCount must not turn into a huge
  // vector size.
  std::vector<int32_t> codes(rowCount > 0 ? rowCount : 0, 0);
  // at() throws for a row past the end, so a mistyped case fails instead of writing outside the
  // codes.
  for (auto [row, code] : types) codes.at(row) = code;
  Rows written;
  ListAddresses(variant, links, &table, codes.data(), rowCount, 1,
                [&](int32_t row, const std::string& text) {
                  // emplace keeps the first text and reports a repeat, which a plain assignment
                  // would hide.
                  EXPECT_TRUE(written.emplace(row, text).second) << "row written twice";
                });
  return written;
}

constexpr ListVariant kPlain = ListVariant::EveryRow, kStepped = ListVariant::Stepped;

TEST(Lists, ConsecutiveAddresses) {
  // Plain lists fill consecutive rows, and a carry rewrites the word: 0012.15 is followed by
  // 13.00. File words stay at 255 once they reach it. Stepped lists write rows 1, 5 and 9 as far
  // as the count allows, except the hitachi one, and the type code at a written row sets the
  // distance to the next: LW100 with code 0 leads to LW101, which with code 1 leads to LW103. A
  // step across the bit limit lands on bit 0 and drops the remainder, so M010.6 plus 4 gives
  // M11.0, not M11.2.
  const ListCase cases[] = {
      {"internal decimal", kPlain, 0, 99, 0, "LW", "100", 5, {},
       {{1, "LW100"}, {2, "LW101"}, {3, "LW102"}, {4, "LW103"}}},
      {"fx X octal", kPlain, 1, 0, 0, "X", "16", 5, {}, {{1, "X16"}, {2, "X17"}, {3, "X20"}, {4, "X21"}}},
      {"fx D_Bit word.bit keeps typed word", kPlain, 1, 0, 0, "D_Bit", "0012.14", 5, {},
       {{1, "D_Bit0012.14"}, {2, "D_Bit0012.15"}, {3, "D_Bit13.00"}, {4, "D_Bit13.01"}}},
      {"fx model 3 X hex", kPlain, 2, 0, 3, "X", "e", 4, {}, {{1, "Xe"}, {2, "Xf"}, {3, "X10"}}},
      {"fx model 4 X hex like its check", kPlain, 1, 0, 4, "X", "F", 3, {}, {{1, "Xf"}, {2, "X10"}}},
      {"family 33 model 3 Y hex", kPlain, 1, 33, 3, "Y", "9", 3, {}, {{1, "Y9"}, {2, "Ya"}}},
      {"family 33 model 0 Y octal", kPlain, 1, 33, 0, "Y", "7", 3, {}, {{1, "Y7"}, {2, "Y10"}}},
      {"family 33 model 4 X hex like its check", kPlain, 1, 33, 4, "X", "9", 3, {}, {{1, "X9"}, {2, "Xa"}}},
      {"fx model 4 D_Bit keeps word.bit", kPlain, 1, 0, 4, "D_Bit", "7.15", 3, {}, {{1, "D_Bit7.15"}, {2, "D_Bit8.00"}}},
      {"fx model 4 D decimal", kPlain, 1, 0, 4, "D", "9", 3, {}, {{1, "D9"}, {2, "D10"}}},
      {"family 36 IX word.bit", kPlain, 1, 36, 0, "IX", "1.15", 4, {}, {{1, "IX1.15"}, {2, "IX2.00"}, {3, "IX2.01"}}},
      {"family 36 QX word.bit", kPlain, 2, 36, 0, "QX", "0.14", 3, {}, {{1, "QX0.14"}, {2, "QX0.15"}}},
      {"family 36 WX word.bit", kPlain, 1, 36, 1, "WX", "3.15", 3, {}, {{1, "WX3.15"}, {2, "WX4.00"}}},
      {"family 36 other kinds decimal", kPlain, 1, 36, 0, "MW", "9", 3, {}, {{1, "MW9"}, {2, "MW10"}}},
      {"fx model 0 W hex, the first row reformatted", kPlain, 1, 0, 0, "W", "F", 3, {}, {{1, "Wf"}, {2, "W10"}}},
      {"family 40 Y octal", kPlain, 1, 40, 0, "Y", "7", 3, {}, {{1, "Y7"}, {2, "Y10"}}},
      {"s7 M byte.bit", kPlain, 1, 4, 0, "M", "10.6", 4, {}, {{1, "M10.6"}, {2, "M10.7"}, {3, "M11.0"}}},
      {"keyence R channel.bit", kPlain, 1, 14, 0, "R", "1014", 4, {},
       {{1, "R1014"}, {2, "R1015"}, {3, "R1100"}}},
      {"ab N file word stops at 255", kPlain, 1, 10, 0, "N", "7:254", 4, {},
       {{1, "N7:254"}, {2, "N7:255"}, {3, "N7:255"}}},
      {"ab B file word bit", kPlain, 1, 10, 0, "B", "3:2/15", 3, {}, {{1, "B3:2/15"}, {2, "B3:3/0"}}},
      {"ab B file word bit stops at 255/15", kPlain, 1, 10, 0, "B", "3:255/15", 3, {},
       {{1, "B3:255/15"}, {2, "B3:255/15"}}},
      {"modicon %MX split byte-bit", kPlain, 1, 8, 2, "%MX", "12.6", 4, {},
       {{1, "%MX12.6"}, {2, "%MX12.7"}, {3, "%MX13.0"}}},
      {"panasonic X hex digit", kPlain, 1, 6, 0, "X", "F", 3, {}, {{1, "Xf"}, {2, "X10"}}},
      {"omron W word.bit", kPlain, 1, 2, 1, "W", "3.15", 3, {}, {{1, "W3.15"}, {2, "W4.00"}}},
      {"fuji model 1 4x_Bit word.bit", kPlain, 1, 5, 1, "4x_Bit", "1.15", 3, {},
       {{1, "4x_Bit1.15"}, {2, "4x_Bit2.00"}}},
      {"fuji model 1 %MX1_ decimal in the plain list", kPlain, 1, 5, 1, "%MX1_", "1.15", 3, {},
       {{1, "%MX1_1"}, {2, "%MX1_2"}}},
      {"koyo octal", kPlain, 1, 20, 0, "R", "7", 3, {}, {{1, "R7"}, {2, "R10"}}},
      {"hitachi WR hex", kPlain, 1, 23, 0, "WR", "9", 3, {}, {{1, "WR9"}, {2, "WRa"}}},
      {"hitachi X bit number carries at 95", kPlain, 1, 23, 0, "X", "1A94", 4, {},
       {{1, "X1A94"}, {2, "X1A95"}, {3, "X1B00"}}},
      {"idec X word printed with %d", kPlain, 1, 27, 0, "X", "5", 5, {},
       {{1, "X05"}, {2, "X06"}, {3, "X07"}, {4, "X10"}}},
      {"hollysys IX byte.bit", kPlain, 1, 22, 0, "IX", "0.7", 3, {}, {{1, "IX0.7"}, {2, "IX1.0"}}},
      {"family 34 hex", kPlain, 1, 34, 0, "D", "9", 3, {}, {{1, "D9"}, {2, "Da"}}},
      {"family 15 writes nothing", kPlain, 1, 15, 0, "UPSData", "1", 5, {}, {}},
      {"family 44 writes nothing", kPlain, 1, 44, 0, "D", "1", 5, {}, {}},
      {"family -1 writes nothing", kPlain, 1, -1, 0, "D", "1", 5, {}, {}},
      {"link 3 writes nothing", kPlain, 3, 0, 0, "D", "1", 5, {}, {}},
      {"one row writes nothing", kPlain, 1, 0, 0, "D", "1", 1, {}, {}},
      {"malformed number starts at 0", kPlain, 1, 13, 0, "D", "x", 3, {}, {{1, "D0"}, {2, "D1"}}},

      {"stepped internal", kStepped, 0, 0, 0, "LW", "100", 10, {{1, 0}, {5, 1}},
       {{1, "LW100"}, {5, "LW101"}, {9, "LW103"}}},
      {"stepped 4x_Bit wraps and drops the rest", kStepped, 1, 19, 0, "4x_Bit", "5.15", 6, {{1, 1}},
       {{1, "4x_Bit5.15"}, {5, "4x_Bit6.00"}}},
      {"stepped idec keeps typed word, steps 2", kStepped, 1, 27, 0, "X", "5", 10, {},
       {{1, "X5"}, {5, "X7"}, {9, "X10"}}},
      {"stepped s7 byte.bit steps 4 for 32-bit types", kStepped, 1, 4, 0, "M", "010.2", 10,
       {{1, 3}, {5, 3}}, {{1, "M010.2"}, {5, "M010.6"}, {9, "M11.0"}}},
      {"stepped fuji %MX1_ word.bit", kStepped, 1, 5, 1, "%MX1_", "1.14", 6, {{1, 5}},
       {{1, "%MX1_1.14"}, {5, "%MX1_2.00"}}},
      {"stepped fuji 4x_Bit decimal", kStepped, 1, 5, 1, "4x_Bit", "1.14", 6, {},
       {{1, "4x_Bit1"}, {5, "4x_Bit2"}}},
      {"stepped keyence R decimal", kStepped, 1, 14, 0, "R", "1015", 6, {}, {{1, "R1015"}, {5, "R1016"}}},
      {"stepped hitachi every row", kStepped, 1, 23, 0, "WR", "9", 4, {{1, 1}},
       {{1, "WR9"}, {2, "WRa"}, {3, "WRb"}}},
      {"stepped family 36 IX word.bit", kStepped, 1, 36, 0, "IX", "1.14", 10, {{1, 1}, {5, 0}},
       {{1, "IX1.14"}, {5, "IX2.00"}, {9, "IX2.01"}}},
      {"stepped fx D wide type", kStepped, 1, 0, 0, "D", "0", 10, {{1, 6}, {5, 2}},
       {{1, "D0"}, {5, "D2"}, {9, "D3"}}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that write nothing expect an empty map, so a single callback is enough to fail them.
    EXPECT_EQ(List(c.variant, c.link, c.family, c.model, c.kind, c.number, c.rowCount, c.types),
              c.expected);
  }
}

TEST(Lists, HostileSlotsWriteNothingOrDefinedTexts) {
  LinkSettings links[2] = {};
  // Number and kind are null and the link is 1. The later blocks reuse and change this slot, so
  // their order matters.
  QvAddressSlot slot{nullptr, 1, 0, 0, nullptr, nullptr};
  QvAddressTable table{&slot, 1};
  // One counter spans the five calls below, so a failure does not tell which of them wrote.
  int calls = 0;
  auto count = [&](int32_t, const std::string&) { ++calls; };
  ListAddresses(kPlain, links, nullptr, nullptr, 5, 0, count);
  ListAddresses(kPlain, links, &table, nullptr, 5, 1, count);   // index past the table
  ListAddresses(kPlain, links, &table, nullptr, 5, -1, count);
  ListAddresses(kPlain, nullptr, &table, nullptr, 5, 0, count);  // link 1 without settings
  // A negative row count must list nothing; the smallest int32_t also has no positive counterpart,
  // so negating it would overflow.
  ListAddresses(kPlain, links, &table, nullptr, INT32_MIN, 0, count);
  EXPECT_EQ(calls, 0);
  // Null texts list as an empty kind and the number 0; a stepped list without types steps 1.
  Rows rows;
  ListAddresses(kStepped, links, &table, nullptr, 6, 0,
                [&](int32_t row, const std::string& text) { rows[row] = text; });
  EXPECT_EQ(rows, (Rows{{1, "0"}, {5, "1"}}));
  // A huge number saturates instead of overflowing.
  std::string big(10240, '9');
  // The slot holds just a pointer into big, so big must outlive the listing and stay unchanged.
  slot.number = big.c_str();
  slot.kind = "D";
  // Row 5 of the stepped list would otherwise remain and break the comparison.
  rows.clear();
  ListAddresses(kPlain, links, &table, nullptr, 3, 0,
                [&](int32_t row, const std::string& text) { rows[row] = text; });
  // The start is held at 2147483647, the largest int32_t, and row 2 goes one past it, so the
  // listing has to count in a wider type.
  EXPECT_EQ(rows, (Rows{{1, "D2147483647"}, {2, "D2147483648"}}));
}

}  // namespace
}  // namespace kv::address
