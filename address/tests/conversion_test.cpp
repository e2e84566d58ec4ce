// Conversion of address numbers by family rule: one row per rule and reading, with the
// cases where the conversion reads a number differently from the check.
#include <gtest/gtest.h>

#include <string>

#include "address/address_api.h"
#include "address/convert.h"

namespace kv::address {
namespace {

// Checks the plain number that ConvertNumber makes of an address text under a family, model and
// kind. The rows of the first test pair one such call with its expected value and share one loop,
// which also requires the OK status. The second test covers a kind that gets a status of its own
// and the message built for it. The cases share no state in the test code, so their order carries
// no meaning.
struct ConvertCase {
  const char* name;
  int32_t family, model;
  const char* kind;
  std::string number;
  int32_t value;
};

TEST(Conversion, RulesByFamily) {
  // The values follow from the digits: 1.15 in word.bit is 1 * 16 + 15 = 31, 2.7 in byte.bit is 2
  // * 8 + 7 = 23, and 7:12 is 7 * 10000 + 12 = 70012, doubled for F. The hex pair weighs its word
  // by 100 here, 1A95 being 26 * 100 + 95 = 2695. A decimal reading ends at the first other
  // character, so 1F gives 1, and halving rounds down, so 101 gives 50.
  const ConvertCase cases[] = {
      {"fx X octal", 0, 0, "X", "17", 15},
      {"fx D decimal", 0, 0, "D", "100", 100},
      {"fx model 3 W hex", 0, 3, "W", "1F", 31},
      {"fx model 3 SD read decimal", 0, 3, "SD", "1F", 1},
      {"fx model 5 32CV", 0, 5, "32CV", "200", 1400},
      {"fx model 5 D_Bit", 0, 5, "D_Bit", "100.05", 1605},
      {"fx model 5 Y octal", 33, 5, "Y", "20", 16},
      {"family 3 D_Bit decimal", 3, 5, "D_Bit", "100.05", 100},
      {"family 17 X octal", 17, 1, "X", "10", 8},
      {"family 24 X decimal", 24, 0, "X", "10", 10},
      {"family 24 D_Bit word.bit", 24, 0, "D_Bit", "2.03", 35},
      {"omron model 0 IR word.bit", 2, 0, "IR", "1.15", 31},
      {"omron model 0 DM decimal", 2, 0, "DM", "1.15", 1},
      {"omron model 1 W word.bit", 2, 1, "W", "1.15", 31},
      {"omron model 1 CIO decimal", 2, 1, "CIO", "1.15", 1},
      {"s7 I byte.bit", 4, 0, "I", "2.7", 23},
      {"s7 MW half", 4, 0, "MW", "101", 50},
      {"s7 VD decimal", 4, 0, "VD", "101", 101},
      {"s7 model 1 DB half", 4, 1, "DB", "10", 5},
      {"s7 model 1 M byte.bit", 4, 1, "M", "1.1", 9},
      {"s7 model 2 nothing", 4, 2, "M", "1.1", 0},
      {"fuji model 0 hex", 5, 0, "D", "10", 16},
      {"fuji model 1 %MW decimal", 5, 1, "%MW3_", "10", 10},
      {"fuji model 1 %MX word.bit", 5, 1, "%MX3_", "1.01", 17},
      {"panasonic X hex digit", 6, 0, "X", "1A", 26},
      {"panasonic DT decimal", 6, 0, "DT", "1A", 1},
      {"delta C* 200", 7, 0, "C*", "200", 200},
      {"delta C* 201", 7, 0, "C*", "201", 202},
      {"family 40 X octal", 40, 0, "X", "10", 8},
      {"modicon %MX split", 8, 2, "%MX", "12.6", 102},
      {"modicon %MX no point", 8, 2, "%MX", "12", 12},
      {"family 9 V decimal", 9, 0, "V", "12", 12},
      {"family 9 I byte.bit", 9, 0, "I", "1.2", 10},
      {"ab N file word", 10, 0, "N", "7:12", 70012},
      {"ab F file word doubled", 10, 0, "F", "7:12", 140024},
      {"ab B file word bit", 10, 0, "B", "3:2/5", 30037},
      {"lg P hex digit", 11, 0, "P", "2F", 47},
      {"lg D decimal", 11, 0, "D", "2F", 2},
      {"fatek DRC 201", 12, 0, "DRC", "201", 202},
      {"fatek R decimal", 12, 0, "R", "201", 201},
      {"keyence R channel.bit", 14, 0, "R", "1015", 175},
      {"keyence DM decimal", 14, 0, "DM", "1015", 1015},
      {"family 16 D_Bit", 16, 0, "D_Bit", "1.01", 17},
      {"modbus model 0 4x_Bit", 19, 0, "4x_Bit", "5.15", 95},
      {"modbus model 1 4x_Bit decimal", 19, 1, "4x_Bit", "5.15", 5},
      {"koyo octal", 20, 0, "R", "777", 511},
      {"hollysys MW half", 22, 0, "MW", "9", 4},
      {"hollysys IX byte.bit", 22, 0, "IX", "1.7", 15},
      {"hitachi X hex pair", 23, 0, "X", "1A95", 2695},
      {"hitachi X padded", 23, 0, "X", "5", 5},
      {"hitachi WR hex", 23, 0, "WR", "1A", 26},
      {"idec X octal digit", 27, 0, "X", "107", 87},
      {"family 28 VW half", 28, 0, "VW", "7", 3},
      {"advantech Data doubled", 29, 0, "Data", "7", 14},
      {"advantech Relay", 29, 1, "Relay", "7", 7},
      {"family 30 minus one", 30, 0, "I", "1", 0},
      {"family 32 minus one", 32, 0, "MW", "10", 9},
      {"family 34 D hex", 34, 0, "D", "10", 16},
      {"family 36 IX word.bit", 36, 0, "IX", "2.01", 33},
      {"family 43 decimal", 43, 0, "C", "12AB", 12},
      {"empty number", 13, 0, "X", "", 0},
      {"family 44", 44, 0, "X", "12", 0},
      {"family -1", -1, 0, "X", "12", 0},
      {"lower-case kind falls to other kinds", 0, 0, "x", "17", 17},
  };
  for (const ConvertCase& c : cases) {
    // The rows share one loop, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    Conversion r = ConvertNumber(c.number, c.family, c.model, c.kind);
    EXPECT_EQ(r.value, c.value);
    // Zero results, such as those of the empty number and family 44, must carry the OK status too,
    // so a zero by itself is no sign of failure.
    EXPECT_EQ(r.status, QV_CONVERT_OK);
  }
}

// Family 4, model 0 has no reading for a kind outside its lists: result 0 with a status
// and a message for the editor to show, in place of an error box.
TEST(Conversion, UnknownKindOfFamily4IsAStatusNotABox) {
  Conversion r = ConvertNumber("100", 4, 0, "VW");
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.status, QV_CONVERT_UNKNOWN_KIND);
  // The kind and number are joined without a space, and the runs of spaces between the fields are
  // part of the exact comparison.
  EXPECT_EQ(UnknownKindMessage("VW", "100", 4, 0), "Error: VW100  factory: 4  model: 0   result: 0");
  // Under model 1 the same kind and number must pass, which ties the status to the model.
  EXPECT_EQ(ConvertNumber("100", 4, 1, "VW").status, QV_CONVERT_OK);
}

}  // namespace
}  // namespace kv::address
