// The address check by PLC family: one test per family walks every kind of every model row
// with a number in its notation and one outside it, plus the family's edge cases. Every
// accepted kind is also tried with a trailing blank and in lower case, which must fail.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "address/address_api.h"
#include "address/check.h"

namespace kv::address {
namespace {

// Drives ValidateAddress with tables of kinds and numbers, family by family, and compares the
// exact result code. ExpectFamily expands each group into all its models and kinds and then runs
// the single edge addresses. The difference between a bad number and a refusal matters throughout:
// it shows whether a family looks at the number or at the kind and model first. Later tests cover
// the 16-bit and 24-bit number limits and families out of range, and hold the AcceptedKinds lists
// against the check itself.
constexpr int32_t kBit = QV_CHECK_BIT, kWord = QV_CHECK_WORD, kNo = QV_CHECK_REFUSED,
                  kBad = QV_CHECK_BAD_NUMBER;

// Kinds of one model that share a notation: `good` passes with `result`, `bad` gets
// `badResult` (skipped when null).
struct Group {
  std::vector<int32_t> models;
  std::vector<std::string> kinds;
  const char* good;
  int32_t result;
  const char* bad;
  int32_t badResult;
};

// One address with its expected result.
struct Edge {
  int32_t model;
  const char* kind;
  const char* number;
  int32_t result;
};

// Makes up to four checks for each model and kind: the good number, the bad one, the kind with a
// trailing blank and the kind in lower case. The groups may be empty for a family whose kinds each
// have limits of their own; those derived checks then do not run.
void ExpectFamily(int32_t family, const std::vector<Group>& groups, const std::vector<Edge>& edges) {
  for (const Group& g : groups) {
    for (int32_t model : g.models) {
      for (const std::string& kind : g.kinds) {
        SCOPED_TRACE("family " + std::to_string(family) + " model " + std::to_string(model) +
                     " kind " + kind);
        EXPECT_EQ(ValidateAddress(family, model, kind, g.good), g.result);
        if (g.bad) {
          EXPECT_EQ(ValidateAddress(family, model, kind, g.bad), g.badResult);
        }
        // Uses the good number, so the refusal can only come from the changed kind.
        EXPECT_EQ(ValidateAddress(family, model, kind + " ", g.good), kNo);
        std::string lower = kind;
        // The cast is needed because std::tolower is undefined for a negative char other than EOF.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Kinds such as "0x" or "4x" have no capital letter; lowering leaves them as they are, and
        // they would rightly be accepted.
        if (lower != kind) {
          EXPECT_EQ(ValidateAddress(family, model, lower, g.good), kNo);
        }
      }
    }
  }
  for (const Edge& e : edges) {
    SCOPED_TRACE("family " + std::to_string(family) + " model " + std::to_string(e.model) +
                 " " + e.kind + " " + e.number);
    EXPECT_EQ(ValidateAddress(family, e.model, e.kind, e.number), e.result);
  }
}

TEST(Check, FamiliesSharingTheFxValidator) {
  for (int32_t family : {0, 3, 17, 24, 33}) {
    // Models 0 to 2 look at the number first: the unknown kind Q is refused with "5" but gives a
    // bad number with "5A". Model 3 refuses Q even with an empty number. Models 5, 9 and -1 share
    // one set of rows, so a model without rows of its own falls back to that set. There, D_Bit
    // without a proper bit is refused and not called a bad number, and 32CV starts at 200: 199 is
    // refused.
    ExpectFamily(family,
                 {
                     {{0, 1, 2}, {"X", "Y"}, "17", kBit, "18", kBad},
                     {{0, 1, 2}, {"M", "T", "C", "S", "SM", "HM"}, "99", kBit, "9A", kBad},
                     {{0, 1, 2}, {"D", "T*", "C*", "SD", "HD", "CD", "TD"}, "100", kWord, "", kBad},
                     {{3}, {"X", "Y", "B"}, "1F", kBit, "1G", kBad},
                     {{3}, {"M", "L", "V", "SM", "HM"}, "10", kBit, "1F", kBad},
                     {{3}, {"D"}, "10", kWord, "1F", kBad},
                     {{3}, {"W", "SW", "SD", "HD", "CD", "TD"}, "1F", kWord, "1G", kBad},
                     {{4}, {"X", "Y", "B"}, "1F", kBit, "", kBad},
                     {{4}, {"M", "L", "V", "T", "C"}, "10", kBit, "1F", kBad},
                     {{4}, {"D", "T*", "C*"}, "10", kWord, "1F", kBad},
                     {{4}, {"W", "SW"}, "1F", kWord, "1G", kBad},
                     {{5, 9, -1}, {"X", "Y"}, "17", kBit, "18", kBad},
                     {{5, 9, -1}, {"M", "SM", "S", "T", "C"}, "10", kBit, "1F", kBad},
                     {{5, 9, -1}, {"D_Bit"}, "100.15", kBit, "100.16", kNo},
                     {{5, 9, -1}, {"32CV"}, "200", kWord, "2A", kBad},
                     {{5, 9, -1}, {"D", "SD", "R", "TV", "CV"}, "10", kWord, "", kBad},
                 },
                 {
                     {1, "X", "17", kBit}, {1, "X", "18", kBad}, {1, "D", "100", kWord},
                     {1, "W", "10", kNo}, {0, "Q", "5", kNo}, {0, "Q", "5A", kBad},
                     {0, "Q", "", kBad}, {3, "X", "1F", kBit}, {3, "S", "10", kNo},
                     {3, "W", "1G", kBad}, {3, "Q", "", kNo}, {4, "SD", "1", kNo},
                     {5, "D_Bit", "100", kNo}, {5, "32CV", "199", kNo}, {5, "W", "1", kNo},
                 });
  }
}

TEST(Check, Family1) {
  // The number is tested before the model: under model 2 the text "x" is a bad number, while the
  // well-formed "1" is refused.
  ExpectFamily(1,
               {
                   {{0, 1}, {"X", "Y"}, "17", kBit, "18", kBad},
                   {{0, 1}, {"M", "T", "C"}, "18", kBit, "1A", kBad},
                   {{0, 1}, {"D", "T*", "C*", "D_Double", "C*_Double"}, "18", kWord, "", kBad},
               },
               {{2, "D", "1", kNo}, {2, "D", "x", kBad}, {0, "S", "1", kNo}});
}

TEST(Check, Family2) {
  // Malformed numbers are plain refusals in this family. Bit kinds need the word and a two-digit
  // bit up to 15, so both "10" and "10.16" fail, while timer and counter kinds take a plain
  // decimal number.
  ExpectFamily(2,
               {
                   {{0, 2}, {"IR", "HR", "LR", "AR"}, "10.15", kBit, "10", kNo},
                   {{0, 2}, {"TC"}, "10", kBit, "10.15", kNo},
                   {{0, 2}, {"DM", "TC*", "IR_W"}, "10", kWord, "", kNo},
                   {{1}, {"CIO", "W", "H", "A", "DIO"}, "10.00", kBit, "10.16", kNo},
                   {{1}, {"T", "C"}, "10", kBit, "A", kNo},
                   {{1}, {"D", "C*", "T*", "CIO_W", "H_W", "DIO_W"}, "10", kWord, "1.1", kNo},
               },
               {{0, "CIO", "10.00", kNo}, {1, "IR", "10.00", kNo}, {3, "DM", "10", kNo}});
}

TEST(Check, Family4) {
  // The digit after the point is a bit of a byte, 0 to 7, so 0.8 fails. Each model has its own
  // kinds: DBBit exists just on model 1 and V just on model 0.
  ExpectFamily(4,
               {
                   {{0}, {"I", "Q", "M", "S", "SM", "V_B"}, "0.7", kBit, "0.8", kNo},
                   {{0}, {"T", "C"}, "10", kBit, "0.7", kNo},
                   {{0}, {"V", "MW", "VD", "TV", "CV"}, "100", kWord, "", kNo},
                   {{1}, {"I", "Q", "M", "DBBit"}, "12.5", kBit, "12", kNo},
                   {{1}, {"MW", "DB"}, "12", kWord, "12.5", kNo},
               },
               {{0, "I", "-1.0", kNo}, {0, "DBBit", "1.0", kNo}, {1, "V", "1", kNo},
                {2, "I", "0.7", kNo}, {2, "MW", "1", kNo}});
}

TEST(Check, Family5) {
  // Model 0 reads hexadecimal and takes digits in either case, although kinds are case-sensitive.
  // On models 1 and 7 the digits in a name such as %MX10_ belong to the kind; the number typed
  // after it is a word and bit, or a decimal word.
  ExpectFamily(5,
               {
                   {{0}, {"X", "Y", "M", "L", "T", "C"}, "1F", kBit, "1G", kNo},
                   {{0}, {"T*", "C*", "D"}, "ff", kWord, "", kNo},
                   {{1, 7}, {"%MX1_", "%MX3_", "%MX10_"}, "3.15", kBit, "3", kNo},
                   {{1, 7}, {"%MW1_", "%MW3_", "%MW10_"}, "3", kWord, "1F", kNo},
               },
               {{1, "X", "1", kNo}, {0, "%MW1_", "1", kNo}});
}

TEST(Check, Family6) {
  // The last digit is a hexadecimal bit and the digits before it a decimal word: 1A is word 1, bit
  // 10, and F alone is bit 15 of word 0. A1 fails because A stands in the word part.
  ExpectFamily(6,
               {
                   {{0, 3}, {"X", "Y", "R", "L"}, "1A", kBit, "A1", kNo},
                   {{0}, {"T", "C"}, "10", kBit, "1A", kNo},
                   {{0}, {"DT", "EV", "SV"}, "10", kWord, "", kNo},
               },
               {{0, "X", "F", kBit}, {0, "X", "", kNo}});
}

TEST(Check, Family7) {
  ExpectFamily(7,
               {
                   {{0, 1}, {"X", "Y"}, "17", kBit, "18", kBad},
                   {{0, 1}, {"M", "T", "C", "S"}, "18", kBit, "-1", kBad},
                   {{0, 1}, {"D", "T*", "C*"}, "18", kWord, "", kBad},
               },
               // Other models are refused before the number is looked at.
               {{2, "D", "x", kNo}, {-1, "D", "1", kNo}, {0, "W", "1", kNo}});
}

TEST(Check, Family8) {
  // The bit after the point is exactly one digit, so 12.07 is refused although its value would be
  // a valid bit.
  ExpectFamily(8,
               {
                   {{0, 1}, {"MW"}, "10", kWord, "1.0", kNo},
                   {{1}, {"M"}, "10", kBit, "", kNo},
                   {{2}, {"%MX"}, "12.7", kBit, "12.8", kNo},
                   {{2}, {"%MW"}, "12", kWord, "12.7", kNo},
               },
               // a leading "-" passes the notation, but a negative register is no address
               {{0, "M", "1", kNo}, {2, "%MX", "-12.0", kNo}, {2, "%MX", "12", kNo},
                {2, "%MX", "12.07", kNo}, {3, "MW", "1", kNo}});
}

TEST(Check, Families9And28ByteBitAndWord) {
  // The two families differ in the name of the word kind: V here, VW in family 28, and each
  // refuses the other's.
  ExpectFamily(9, {{{0, 4}, {"I", "Q", "M"}, "1.7", kBit, "1.8", kNo},
                   {{0}, {"V"}, "10", kWord, "1.7", kNo}},
               {{0, "VW", "1", kNo}});
  ExpectFamily(28, {{{0}, {"I", "Q", "M"}, "1.7", kBit, "17", kNo},
                    {{0}, {"VW"}, "10", kWord, "", kNo}},
               {{0, "V", "1", kNo}});
}

TEST(Check, Family10) {
  // File numbers end at 999 and words at 255. An address counts as file * 10000 + word, so F
  // 838:255 is 8380255, doubled 16760510, which is below 2^24 = 16777216. F 839:0 doubles to
  // 16780000 and is refused.
  ExpectFamily(10,
               {
                   {{0}, {"I", "O", "B"}, "7:12/3", kBit, "7/12:3", kNo},
                   {{0}, {"S", "T_ACC", "C_ACC", "N"}, "999:255", kWord, "1000:1", kNo},
                   // "F" counts two words a register: file 838 is the last within 24 bits
                   {{0}, {"F"}, "838:255", kWord, "839:0", kNo},
               },
               {{0, "B", "7:12", kNo}, {0, "N", "7:12/3", kNo}});
}

TEST(Check, Family11) {
  ExpectFamily(11,
               {
                   {{0}, {"P", "K", "M", "L", "F"}, "12F", kBit, "F1", kNo},
                   {{0}, {"T", "C"}, "12", kBit, "12F", kNo},
                   {{0}, {"D", "T*", "C*", "S", "TV", "CV", "MV", "LV"}, "12", kWord, "", kNo},
               },
               {});
}

TEST(Check, Family12) {
  // Model 0 takes any of these decimal numbers. On models 1 and 2 the kinds other than X and Y
  // have ranges with gaps: on model 1, T passes at 113, fails at 114 and passes again at 219. The
  // word kinds follow their own ranges, so DRC fails at 199 and passes at 215. The syntax is
  // tested first, so an empty number is bad, while a 23-digit one is well formed and merely out of
  // range.
  ExpectFamily(12,
               {
                   {{0}, {"X", "Y", "S", "M", "T", "C"}, "768", kBit, "12A", kBad},
                   {{0}, {"D", "T*", "C*", "R"}, "768", kWord, "", kBad},
                   {{1, 2}, {"X", "Y"}, "99999", kBit, "1A", kBad},
               },
               {
                   {0, "X", "12A", kBad}, {0, "RT", "1", kNo}, {1, "M", "767", kBit},
                   {1, "M", "1912", kBit}, {1, "M", "768", kNo}, {1, "M", "2002", kNo},
                   {1, "S", "7", kBit}, {1, "S", "8", kNo}, {1, "S", "271", kBit},
                   {1, "S", "272", kNo}, {1, "T", "113", kBit}, {1, "T", "114", kNo},
                   {1, "T", "219", kBit}, {1, "C", "63", kBit}, {1, "C", "215", kBit},
                   {1, "C", "216", kNo}, {1, "RT", "200", kWord}, {1, "DRT", "114", kNo},
                   {1, "RC", "64", kNo}, {1, "RC", "215", kWord}, {1, "R", "511", kWord},
                   {1, "R", "512", kNo}, {1, "R", "4000", kWord}, {1, "R", "5255", kWord},
                   {1, "R", "5256", kNo}, {1, "DRC", "199", kNo}, {1, "DRC", "215", kWord},
                   {1, "D", "1", kNo}, {1, "M", "", kBad},
                   {2, "M", "1399", kBit}, {2, "M", "1400", kNo}, {2, "S", "999", kBit},
                   {2, "T", "149", kBit}, {2, "C", "95", kBit}, {2, "C", "231", kBit},
                   {2, "C", "96", kNo}, {2, "RT", "149", kWord}, {2, "DRT", "219", kWord},
                   {2, "RC", "231", kWord}, {2, "R", "4167", kWord}, {2, "R", "4168", kNo},
                   {2, "R", "5999", kWord}, {2, "DRC", "231", kWord}, {2, "DRC", "232", kNo},
                   {2, "R", "99999999999999999999999", kNo},
               });
}

TEST(Check, Family14) {
  // The last two digits of an R number are the bit: 1015 is channel 10, bit 15, or 10 * 16 + 15 =
  // 175, and 1016 has no such bit. The limit is channel 999, so 100000 fails. C and T are plain
  // decimal, which is why 1016 passes there.
  ExpectFamily(14,
               {
                   {{0, 1}, {"R", "MR", "LR", "CR"}, "1015", kBit, "1016", kNo},
                   {{0, 1, 2}, {"C", "T"}, "1016", kBit, "", kNo},
                   {{0, 1}, {"DM", "EM", "TM", "C*", "T*"}, "1016", kWord, "1.0", kNo},
                   {{2}, {"R"}, "99915", kBit, "100000", kNo},
                   {{2}, {"DM", "TM", "C*", "T*"}, "1", kWord, "A", kNo},
               },
               {{2, "MR", "1", kNo}, {2, "EM", "1", kNo}, {3, "R", "1", kNo}});
}

TEST(Check, FamiliesWithNumberFirstKindLists) {
  // In families 16 and 21 the number is tested before the kind, so even the unknown kind X gives a
  // bad number for malformed text.
  ExpectFamily(16, {{{0}, {"Data", "WRP"}, "1", kWord, "A", kBad}}, {{0, "X", "1", kNo}, {0, "X", "", kBad}});
  ExpectFamily(21, {{{0}, {"CODE"}, "1", kWord, "-1", kBad}}, {{0, "X", "A", kBad}});
}

TEST(Check, FamiliesWithDecimalKindLists) {
  // The families of this test give the same refusal for a malformed number and an unknown kind, so
  // kBad does not appear in their tables.
  ExpectFamily(13, {{{0, 1}, {"X", "Y", "M", "T", "C"}, "9", kBit, "9A", kNo},
                    {{0}, {"V", "T*", "C*", "AI", "AQ"}, "9", kWord, "", kNo}}, {});
  ExpectFamily(15, {{{0, 2}, {"UPSBit"}, "1", kBit, "A", kNo}, {{0}, {"UPSData"}, "1", kWord, "", kNo}}, {});
  ExpectFamily(18, {{{0}, {"0x", "1x"}, "1", kBit, "A", kNo}, {{0}, {"3x", "4x"}, "1", kWord, "", kNo}},
               {{0, "0X", "1", kNo}});
  ExpectFamily(26, {{{0}, {"X", "Y", "M", "I", "L"}, "12", kBit, "12A", kNo},
                    {{0}, {"D", "B", "V", "W", "Z"}, "12", kWord, "", kNo}},
               {{0, "X", "12A", kNo}, {0, "Q", "12A", kNo}});
  ExpectFamily(34, {{{0}, {"D"}, "10", kWord, "A", kNo}}, {});
  ExpectFamily(38, {{{0}, {"D"}, "10", kWord, "", kNo}}, {{0, "D_Bit", "1.01", kNo}});
  ExpectFamily(35, {{{0}, {"PARAMETER", "PV", "SV", "MV", "STATUS"}, "1", kWord, "A", kNo}}, {});
  ExpectFamily(37, {{{0}, {"M", "STATUS"}, "1", kBit, "A", kNo},
                    {{0}, {"B", "A", "D", "H", "CD"}, "1", kWord, "", kNo}}, {});
}

TEST(Check, Family19) {
  // The 0x, 1x, 3x and 4x kinds hold on all the models listed, but the _Bit kinds are tested as
  // accepted on model 0 alone, and models 1 and 3 refuse the _D kinds.
  ExpectFamily(19,
               {
                   {{0, 1, 2, 3, 4, 5, 6}, {"0x", "1x"}, "1", kBit, "1.00", kNo},
                   {{0, 1, 2, 3, 4, 5, 6}, {"3x", "4x"}, "1", kWord, "", kNo},
                   {{0}, {"3x_Bit", "4x_Bit"}, "5.15", kBit, "5", kNo},
                   {{0, 2, 4, 5}, {"3x_D", "4x_D"}, "1", kWord, "A", kNo},
               },
               {{1, "3x_D", "1", kNo}, {3, "4x_D", "1", kNo}, {2, "4x_Bit", "5.15", kNo}});
}

// Modbus carries 16-bit register and coil numbers: each kind at and past its limits, and
// numbers typed with leading zeros, signs, blanks or full-width digits.
TEST(Check, ModbusNumbersStayWithinSixteenBits) {
  // A _D kind covers two registers, so its last start is 65534; from 65535 the second one would be
  // 65536. For a _Bit kind the limit applies to the word, so 65535.15 passes. The value counts and
  // not the length: many leading zeros are fine, while a sign or a blank is not.
  const Edge edges[] = {
      {0, "0x", "0", kBit},          {0, "0x", "1", kBit},          {0, "0x", "65535", kBit},
      {0, "0x", "65536", kNo},       {0, "0x", "65537", kNo},       {0, "0x", "99999999", kNo},
      {0, "1x", "65535", kBit},      {0, "1x", "65536", kNo},       {0, "3x", "65535", kWord},
      {0, "3x", "65536", kNo},       {0, "4x", "0", kWord},         {0, "4x", "65535", kWord},
      {0, "4x", "65536", kNo},       {0, "4x", "65537", kNo},       {0, "4x", "99999999", kNo},
      {0, "4x", "99999999999999999999", kNo},
      {0, "4x_D", "65534", kWord},   {0, "4x_D", "65535", kNo},     {0, "3x_D", "65535", kNo},
      {0, "4x_Bit", "65535.15", kBit}, {0, "4x_Bit", "65536.00", kNo}, {0, "3x_Bit", "-1.00", kNo},
      {0, "4x", "0001", kWord},      {0, "4x", "00000000000065535", kWord}, {0, "4x", "-1", kNo},
      {0, "4x", "+1", kNo},          {0, "4x", " 1", kNo},          {0, "4x", "1 ", kNo},
      {0, "4x", "\xef\xbc\x91", kNo}, {3, "4x", "65536", kNo},     {3, "0x", "65535", kBit},
  };
  for (const Edge& e : edges)
    EXPECT_EQ(ValidateAddress(19, e.model, e.kind, e.number), e.result) << e.kind << " " << e.number << " model " << e.model;
}

// Every other family: the register number a compiled address carries has 24 bits.
TEST(Check, NumbersPastTwentyFourBitsAreNoAddress) {
  // 16777215 is 2^24 - 1, the same value as octal 77777777 and hexadecimal FFFFFF. The limit
  // applies to the compiled number and not to the typed one: 32CV already ends at 8388107, about
  // half of it. The long hexadecimal text has 5 in its low 32 bits, so a reading that wrapped
  // would accept it.
  struct Case { int32_t family, model; const char* kind; const char* number; int32_t result; } cases[] = {
      {0, 0, "D", "16777215", kWord},  {0, 0, "D", "16777216", kNo},  {0, 0, "D", "99999999999", kNo},
      {0, 0, "X", "77777777", kBit},   {0, 3, "W", "FFFFFF", kWord},  {0, 3, "W", "1000000", kNo},
      {0, 3, "W", "10000000000000005", kNo}, {0, 5, "32CV", "8388107", kWord}, {0, 5, "32CV", "8388108", kNo},
      {13, 0, "V", "16777215", kWord}, {13, 0, "V", "16777216", kNo},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateAddress(c.family, c.model, c.kind, c.number), c.result) << c.family << " " << c.kind << c.number;
}

TEST(Check, FamiliesWithOctalNumbers) {
  ExpectFamily(20, {{{0}, {"I", "Q", "M", "T", "C"}, "17", kBit, "18", kNo},
                    {{0}, {"T*", "C*", "R"}, "777", kWord, "", kNo}}, {});
  for (int32_t family : {31, 39, 40}) {
    ExpectFamily(family, {{{0}, {"X", "Y"}, "17", kBit, "18", kNo},
                          {{0}, {"M", "S", "T", "C"}, "19", kBit, "1A", kNo},
                          {{0}, {"D", "C*", "T*"}, "19", kWord, "", kNo}}, {});
  }
  // Families 39 and 40 add different kinds to the shared set: D_Double belongs to 39 and U to 40,
  // and each refuses the other's. Family 31 has none of the additions.
  ExpectFamily(39, {{{0}, {"SM"}, "1", kBit, "", kNo}, {{0}, {"D_Double", "SD"}, "1", kWord, "A", kNo}},
               {{0, "U", "1", kNo}});
  ExpectFamily(40, {{{0}, {"SM"}, "1", kBit, "", kNo}, {{0}, {"U", "SD"}, "1", kWord, "A", kNo}},
               {{0, "D_Double", "1", kNo}});
  ExpectFamily(31, {}, {{0, "SM", "1", kNo}, {0, "SD", "1", kNo}});
}

TEST(Check, Family22) {
  ExpectFamily(22, {{{0}, {"IX", "QX", "MX"}, "3.7", kBit, "3.8", kNo}, {{0}, {"MW"}, "3", kWord, "3.7", kNo}},
               {{0, "I", "3.7", kNo}});
}

TEST(Check, Family23) {
  // X and Y take a hexadecimal word followed by two decimal digits from 00 to 95, so 96 is
  // malformed, and a lone 5 counts as 05. Malformed text is a bad number for the known kinds, but
  // empty text is refused.
  ExpectFamily(23,
               {
                   {{0}, {"X", "Y"}, "1A95", kBit, "96", kBad},
                   {{0}, {"R", "M"}, "1aF", kBit, "1G", kBad},
                   {{0}, {"WR", "WM"}, "FF", kWord, "FG", kBad},
               },
               {{0, "X", "5", kBit}, {0, "X", "", kNo}, {0, "WR", "", kNo}, {0, "Q", "", kNo},
                {0, "X", "G195", kBad}});
}

TEST(Check, Families25And43DecimalOrMalformed) {
  // The kind is tested first here, the reverse of families 16 and 21: X with "7A" is refused, and
  // just a known kind reports a bad number, for empty text too.
  ExpectFamily(25, {{{0}, {"CODE"}, "7", kWord, "7A", kBad}}, {{0, "CODE", "", kBad}, {0, "X", "7A", kNo}});
  ExpectFamily(43, {{{0}, {"C"}, "7", kWord, "", kBad}}, {{0, "D", "7A", kNo}});
}

TEST(Check, Family27) {
  // The last digit is octal and the rest decimal, so 107 passes while 108 and a lone 8 fail. The
  // word kinds are plain decimal and accept 108.
  ExpectFamily(27, {{{0}, {"X", "Y", "M"}, "107", kBit, "108", kNo},
                    {{0}, {"D", "RT", "RC"}, "108", kWord, "", kNo}},
               {{0, "X", "0", kBit}, {0, "X", "8", kNo}});
}

TEST(Check, Family29) {
  ExpectFamily(29,
               {
                   {{0}, {"Data"}, "1", kWord, "A", kNo},
                   {{1, 2, 5}, {"Relay"}, "1", kBit, "", kNo},
                   {{2, 5}, {"Data4017x", "Data4024x"}, "1", kWord, "A", kNo},
               },
               {{1, "Data", "1", kNo}, {2, "Data", "1", kNo}, {0, "Relay", "1", kNo},
                {1, "Data4017x", "1", kNo}});
}

TEST(Check, Family30) {
  // Bit numbers start at 1, and zero counts as a bad number and not as a refusal. The value
  // decides, so "00" is bad as well.
  ExpectFamily(30, {{{0}, {"I", "Q", "M", "G", "T", "S"}, "1", kBit, "0", kBad},
                    {{0}, {"AI", "AQ", "R"}, "10", kWord, "", kBad}},
               {{0, "I", "00", kBad}, {0, "I", "1A", kBad}, {0, "X", "1", kNo}});
}

TEST(Check, Family32) {
  // Each kind runs from 1 to its own limit, and a number outside that is refused: Q passes at 128
  // and fails at 129. Zero is refused here, unlike in family 30, and only malformed text is a bad
  // number.
  ExpectFamily(32, {},
               {
                   {0, "I", "1", kBit}, {0, "I", "0", kNo}, {0, "Q", "128", kBit}, {0, "Q", "129", kNo},
                   {0, "S", "256", kBit}, {0, "N", "257", kNo}, {0, "M", "1024", kBit},
                   {0, "M", "1025", kNo}, {0, "SW", "256", kWord}, {0, "NW", "257", kNo},
                   {0, "IW", "32", kWord}, {0, "IW", "33", kNo}, {0, "QW", "1", kWord},
                   {0, "MW", "1024", kWord}, {0, "MW", "0", kNo}, {0, "I", "1A", kBad},
                   {0, "X", "1", kNo}, {0, "i", "1", kNo},
               });
}

TEST(Check, Family36) {
  // A leading "-" passes the word-bit notation, but a negative word is no address.
  ExpectFamily(36, {{{0}, {"IX", "QX", "WX"}, "2.15", kBit, "-2.15", kNo},
                    {{0}, {"DW", "WW", "QW"}, "2", kWord, "-2", kNo}}, {});
}

TEST(Check, Family41) {
  // Malformed text is a bad number, but a well-formed one past the limit is refused: QD ends at
  // 512 and LW at 3999. READ takes 0 alone. Model 0 and models 1 and 2 have separate kinds.
  ExpectFamily(41, {{{0}, {"QD", "QB", "QF", "QR", "QS"}, "512", kWord, "A", kBad},
                    {{1, 2}, {"LB"}, "3999", kBit, "", kBad},
                    {{1, 2}, {"LW"}, "0", kWord, "A", kBad}},
               {{0, "READ", "0", kBit}, {0, "READ", "1", kNo}, {0, "QD", "513", kNo},
                {1, "LW", "4000", kNo}, {1, "READ", "0", kNo}, {0, "LB", "0", kNo}});
}

TEST(Check, Family42) {
  // Model 1 adds INTEGER and STRING to the kinds of model 0. The number 65536 is well formed, so
  // going past the limit is a refusal.
  ExpectFamily(42, {{{0, 1}, {"INPUT", "OUTPUT", "FLAG"}, "65535", kBit, "1.0", kBad},
                    {{0, 1}, {"INQUIRY", "WRITE"}, "0", kWord, "", kBad},
                    {{1}, {"INTEGER", "STRING"}, "7", kWord, "x", kBad}},
               {{0, "INTEGER", "7", kNo}, {1, "INPUT", "65536", kNo}});
}

// Kinds are compared byte for byte, so the lower-case kind "x" is no family's kind, and a
// family outside 0..43 refuses everything.
TEST(Check, LowerCaseKindAndFamiliesOutOfRange) {
  for (int32_t family = 0; family < kPlcFamilyCount; ++family) {
    for (int32_t model = -1; model <= 6; ++model) {
      SCOPED_TRACE("family " + std::to_string(family) + " model " + std::to_string(model));
      EXPECT_EQ(ValidateAddress(family, model, "x", "1"), kNo);
    }
  }
  for (int32_t family : {-1, 44, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ValidateAddress(family, 0, "X", "1"), kNo);
    // The family range is tested before the number, so malformed text is refused here and not
    // reported as a bad number.
    EXPECT_EQ(ValidateAddress(family, 0, "X", "12A"), kNo);
  }
}

// What the editor offers for a link comes from AcceptedKinds: every kind listed is one the
// check accepts with the listed result for some number, and nothing is listed where the
// check refuses every kind.
TEST(Check, AcceptedKindsAreWhatTheCheckAccepts) {
  // Texts in the different notations, so that each listed kind finds one it accepts. The 200 is
  // needed for 32CV, which starts there, and the 1 for kinds that do not admit 0. A new kind whose
  // range misses all of these needs another entry.
  const char* numbers[] = {"0", "1", "200", "0.0", "0.00", "0:0", "0:0/0", "0.1"};
  for (int32_t family = -1; family <= kPlcFamilyCount; ++family) {
    for (int32_t model = -1; model <= 8; ++model) {
      SCOPED_TRACE("family " + std::to_string(family) + " model " + std::to_string(model));
      for (const AcceptedKind& k : AcceptedKinds(family, model)) {
        bool accepted = false;
        // Compares with the listed result and not merely with a refusal, so a bit kind listed as a
        // word kind fails.
        for (const char* n : numbers) accepted |= ValidateAddress(family, model, k.kind, n) == k.result;
        EXPECT_TRUE(accepted) << k.kind;
      }
    }
  }
  auto names = [](int32_t family, int32_t model) {
    std::vector<std::string> out;
    for (const AcceptedKind& k : AcceptedKinds(family, model)) out.emplace_back(k.kind);
    return out;
  };
  // The order of the list is part of the expectation: the bit kinds come first, so index 3 is the
  // last bit kind and index 4 the first word kind.
  EXPECT_EQ(names(4, 1), (std::vector<std::string>{"I", "Q", "M", "DBBit", "MW", "DB"}));
  EXPECT_EQ(AcceptedKinds(4, 1)[3].result, kBit);
  EXPECT_EQ(AcceptedKinds(4, 1)[4].result, kWord);
  EXPECT_TRUE(AcceptedKinds(7, 2).empty());
  EXPECT_TRUE(AcceptedKinds(4, 2).empty());
  EXPECT_TRUE(AcceptedKinds(44, 0).empty());
  EXPECT_TRUE(AcceptedKinds(-1, 0).empty());
}

}  // namespace
}  // namespace kv::address
