// Validators of register kinds and address numbers, one rule table per PLC family and
// model. A rule names the kind, whether it is a bit or a word register, the notation its
// number must have, the code a malformed number gets, and the ranges that apply.
#include <array>
#include <limits>
#include <span>

#include "address/address_api.h"
#include "address/check.h"
#include "address/convert.h"
#include "address/notations.h"

namespace kv::address {
namespace {

// Decides whether a register kind and number typed for a PLC are acceptable, and answers bit, word
// or a negative code. CheckLinkAddress takes family and model from a link's record and goes
// through ValidateAddress to CheckReach, which gets a table from RulesFor, runs Apply on it and
// then has FitsPackedAddress test the converted number. AcceptedKinds lists the kinds from the
// same tables, so a new rule shows up in both. The tables are constant and no call leaves state
// behind; what matters is the order of the tests, because it decides which code a bad address
// gets.
enum class Syntax : uint8_t {
  Any,  // number-first tables: the decimal test has already passed
  Decimal,
  Octal,
  Hex,
  ByteBit,
  WordBit,
  DecimalOctalDigit,
  DecimalHexDigit,
  HexPair,
  FileWordBit,
  FileWord,
  ChannelBit,
  PointOctalDigit,  // family 8 "%MX": real number, one digit 0..7 after the point
  NonZero,          // family 30: decimal and not 0
};

// Both ends belong to the range: {1, 128} accepts 1 and 128 and refuses 0 and 129.
struct Range {
  uint64_t lo, hi;
};

// One accepted kind of a table. The kind views a string literal, so copies of a rule stay valid
// for the whole run.
struct KindRule {
  std::string_view kind;
  int8_t result;     // QV_CHECK_BIT or QV_CHECK_WORD
  Syntax syntax;
  int8_t badNumber;  // result when the number fails its syntax
  std::array<Range, 3> ranges{};
  // 0 means that the number is not range-tested at all, which is different from a range of {0, 0}.
  uint8_t rangeCount = 0;
};

// Which fault is reported first when both kind and number are wrong. NumberFirst refuses a
// non-decimal number before it looks at the kind; KindFirst refuses an unknown kind whatever the
// number looks like.
enum class Order : uint8_t { KindFirst, NumberFirst };

// What Apply needs for one family and model. The span points into the constant tables below, so
// the struct is cheap to return by value.
struct Rules {
  Order order;
  std::span<const KindRule> kinds;
  bool emptyNumberRefused = false;  // an empty number gives -1 before its syntax is tested
};

// The default syntax accepts every text, so a rule may leave it out only in a table used with
// Order::NumberFirst, where Apply has already required decimal digits. In a KindFirst table such a
// rule would let letters and an empty number through.
constexpr KindRule Bit(std::string_view k, Syntax s = Syntax::Any, int8_t bad = -1) {
  return {k, QV_CHECK_BIT, s, bad};
}
constexpr KindRule Word(std::string_view k, Syntax s = Syntax::Any, int8_t bad = -1) {
  return {k, QV_CHECK_WORD, s, bad};
}
// Adds up to three ranges to a rule made by Bit or Word. Ranges must be given without gaps, since
// a third one makes the count 3 whatever the second holds.
constexpr KindRule In(KindRule r, Range a, Range b = {}, Range c = {}) {
  r.ranges = {a, b, c};
  // An omitted range is {0, 0}, so a second or third range counts only if its upper end is not 0.
  // The first always counts: {0, 0} there means that 0 alone is accepted. {0, 767}, {1912, 2001}
  // gives 2.
  r.rangeCount = static_cast<uint8_t>(c.hi ? 3 : b.hi ? 2 : 1);
  return r;
}

// Equal to the value DigitsValue returns for a number too long for 64 bits, so an open-ended range
// still contains such a number; FitsPackedAddress then refuses it for its length.
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();
using S = Syntax;

// Maps each syntax to its test. The switch has no default, so a new Syntax value needs its own
// case here or every number of that syntax fails.
bool MatchesSyntax(Syntax s, std::string_view n) {
  switch (s) {
    case S::Any: return true;
    case S::Decimal: return IsDecimalNumber(n);
    case S::Octal: return IsOctalNumber(n);
    case S::Hex: return IsHexNumber(n);
    case S::ByteBit: return IsByteBitNumber(n);
    case S::WordBit: return IsWordBitNumber(n);
    case S::DecimalOctalDigit: return IsDecimalOctalDigitNumber(n);
    case S::DecimalHexDigit: return IsDecimalHexDigitNumber(n);
    case S::HexPair: return IsHexPairNumber(n);
    case S::FileWordBit: return IsFileWordBitNumber(n);
    case S::FileWord: return IsFileWordNumber(n);
    case S::ChannelBit: return IsChannelBitNumber(n);
    case S::PointOctalDigit: {
      size_t p = n.find('.');
      // IsRealText allows a single point, so p + 2 == size means exactly one character after it.
      // "12.5" passes; "12.8" fails on the digit, "12.50" on the length and "12" for want of a
      // point.
      return IsRealText(n) && p != std::string_view::npos && p + 2 == n.size() &&
             n.back() >= '0' && n.back() <= '7';
    }
    // The value is tested, not the text, so "000" fails like "0" while "01" passes.
    case S::NonZero: return IsDecimalNumber(n) && DigitsValue(n) != 0;
  }
  return false;
}

// `pastRange` (when given) is set when the kind and the number's notation are right but the
// number lies outside the kind's ranges.
int32_t Apply(const Rules& rules, std::string_view kind, std::string_view number, bool* pastRange = nullptr) {
  // Comes before the kind lookup, so a malformed number gets this code even with an unknown kind.
  // An empty number is not decimal and ends here too.
  if (rules.order == Order::NumberFirst && !IsDecimalNumber(number)) return QV_CHECK_BAD_NUMBER;
  for (const KindRule& r : rules.kinds) {
    if (r.kind != kind) continue;  // byte for byte: case and blanks count
    // Must stand before the syntax test: an empty number would fail there and get the rule's
    // badNumber, -2 in the one table that sets this flag.
    if (rules.emptyNumberRefused && number.empty()) return QV_CHECK_REFUSED;
    // The search ends at the first rule with the right kind, so a second rule for the same kind in
    // a table would never be reached.
    if (!MatchesSyntax(r.syntax, number)) return r.badNumber;
    if (r.rangeCount) {
      uint64_t v = DigitsValue(number);  // a word-bit number's word: the digits stop at its point
      bool inside = false;
      // One matching range is enough. With {0, 511}, {3840, 4167}, {5000, 5255}, 4000 is inside
      // through the second range and 600 is in none.
      for (uint8_t i = 0; i < r.rangeCount; ++i) inside |= v >= r.ranges[i].lo && v <= r.ranges[i].hi;
      if (!inside) {
        // The flag is only ever set to true, so the caller must start it at false. A wrong kind or
        // notation leaves it untouched.
        if (pastRange) *pastRange = true;
        return QV_CHECK_REFUSED;
      }
    }
    return r.result;
  }
  // No rule has this kind. An empty table always ends here once the number test for NumberFirst is
  // passed.
  return QV_CHECK_REFUSED;
}

// ---- families 0, 3, 17, 24, 33 ---------------------------------------------------------
constexpr KindRule kFx[] = {
    Bit("X", S::Octal, -2), Bit("Y", S::Octal, -2), Bit("M"), Bit("S"), Bit("T"), Bit("C"),
    Bit("SM"), Bit("HM"), Word("D"), Word("T*"), Word("C*"), Word("SD"), Word("HD"),
    Word("CD"), Word("TD")};
// X and Y are hexadecimal here but octal in kFx. A number such as "1A" would fail the decimal test
// of NumberFirst, which is why this table is used with KindFirst and names a syntax in each rule.
constexpr KindRule kFxModel3[] = {
    Bit("X", S::Hex, -2), Bit("Y", S::Hex, -2), Bit("B", S::Hex, -2), Bit("M", S::Decimal, -2),
    Bit("L", S::Decimal, -2), Bit("V", S::Decimal, -2), Bit("SM", S::Decimal, -2),
    Bit("HM", S::Decimal, -2), Word("D", S::Decimal, -2), Word("W", S::Hex, -2),
    Word("SW", S::Hex, -2), Word("SD", S::Hex, -2), Word("HD", S::Hex, -2),
    Word("CD", S::Hex, -2), Word("TD", S::Hex, -2)};
constexpr KindRule kFxModel4[] = {
    Bit("X", S::Hex, -2), Bit("Y", S::Hex, -2), Bit("B", S::Hex, -2), Bit("M", S::Decimal, -2),
    Bit("L", S::Decimal, -2), Bit("V", S::Decimal, -2), Bit("T", S::Decimal, -2),
    Bit("C", S::Decimal, -2), Word("D", S::Decimal, -2), Word("T*", S::Decimal, -2),
    Word("C*", S::Decimal, -2), Word("W", S::Hex, -2), Word("SW", S::Hex, -2)};
// D_Bit gives -1 for a malformed number while the other kinds give -2. 32CV starts at 200: "199"
// has the right notation but is refused as past its range.
constexpr KindRule kFxOther[] = {
    Bit("X", S::Octal, -2), Bit("Y", S::Octal, -2), Bit("M", S::Decimal, -2),
    Bit("SM", S::Decimal, -2), Bit("S", S::Decimal, -2), Bit("T", S::Decimal, -2),
    Bit("C", S::Decimal, -2), Bit("D_Bit", S::WordBit, -1),
    In(Word("32CV", S::Decimal, -2), {200, kNoLimit}), Word("D", S::Decimal, -2),
    Word("SD", S::Decimal, -2), Word("R", S::Decimal, -2), Word("TV", S::Decimal, -2),
    Word("CV", S::Decimal, -2)};

// Every model gets a table: negative ones and those above 4 fall to kFxOther, so an unknown model
// is not refused for these families.
Rules Fx(int32_t model) {
  if (model >= 0 && model <= 2) return {Order::NumberFirst, kFx};
  if (model == 3) return {Order::KindFirst, kFxModel3};
  if (model == 4) return {Order::KindFirst, kFxModel4};
  return {Order::KindFirst, kFxOther};
}

// ---- one table per family --------------------------------------------------------------
constexpr KindRule k1[] = {Bit("X", S::Octal, -2), Bit("Y", S::Octal, -2), Bit("M"), Bit("T"),
                           Bit("C"), Word("D"), Word("T*"), Word("C*"), Word("D_Double"),
                           Word("C*_Double")};
constexpr KindRule k2A[] = {Bit("IR", S::WordBit), Bit("HR", S::WordBit), Bit("LR", S::WordBit),
                            Bit("AR", S::WordBit), Bit("TC", S::Decimal), Word("DM", S::Decimal),
                            Word("TC*", S::Decimal), Word("IR_W", S::Decimal)};
constexpr KindRule k2B[] = {
    Bit("CIO", S::WordBit), Bit("W", S::WordBit), Bit("H", S::WordBit), Bit("A", S::WordBit),
    Bit("DIO", S::WordBit), Bit("T", S::Decimal), Bit("C", S::Decimal), Word("D", S::Decimal),
    Word("C*", S::Decimal), Word("T*", S::Decimal), Word("CIO_W", S::Decimal),
    Word("H_W", S::Decimal), Word("DIO_W", S::Decimal)};
// V and V_B are separate kinds with different notations. Since Apply compares the whole text,
// neither can be taken for the other.
constexpr KindRule k4A[] = {
    Bit("I", S::ByteBit), Bit("Q", S::ByteBit), Bit("M", S::ByteBit), Bit("S", S::ByteBit),
    Bit("SM", S::ByteBit), Bit("V_B", S::ByteBit), Bit("T", S::Decimal), Bit("C", S::Decimal),
    Word("V", S::Decimal), Word("MW", S::Decimal), Word("VD", S::Decimal),
    Word("TV", S::Decimal), Word("CV", S::Decimal)};
constexpr KindRule k4B[] = {Bit("I", S::ByteBit), Bit("Q", S::ByteBit), Bit("M", S::ByteBit),
                            Bit("DBBit", S::ByteBit), Word("MW", S::Decimal),
                            Word("DB", S::Decimal)};
constexpr KindRule k5A[] = {Bit("X", S::Hex), Bit("Y", S::Hex), Bit("M", S::Hex),
                            Bit("L", S::Hex), Bit("T", S::Hex), Bit("C", S::Hex),
                            Word("T*", S::Hex), Word("C*", S::Hex), Word("D", S::Hex)};
// The trailing underscore is part of the kind, so the caller has to pass "%MX1_" and not "%MX1".
constexpr KindRule k5B[] = {Bit("%MX1_", S::WordBit), Bit("%MX3_", S::WordBit),
                            Bit("%MX10_", S::WordBit), Word("%MW1_", S::Decimal),
                            Word("%MW3_", S::Decimal), Word("%MW10_", S::Decimal)};
// DecimalHexDigit means decimal digits followed by one hex digit: "12F" passes, "1F2" fails
// because "1F" is not decimal.
constexpr KindRule k6[] = {Bit("X", S::DecimalHexDigit), Bit("Y", S::DecimalHexDigit),
                           Bit("R", S::DecimalHexDigit), Bit("L", S::DecimalHexDigit),
                           Bit("T", S::Decimal), Bit("C", S::Decimal), Word("DT", S::Decimal),
                           Word("EV", S::Decimal), Word("SV", S::Decimal)};
constexpr KindRule k7[] = {Bit("X", S::Octal, -2), Bit("Y", S::Octal, -2), Bit("M"), Bit("T"),
                           Bit("C"), Bit("S"), Word("D"), Word("T*"), Word("C*")};
constexpr KindRule k8A[] = {Word("MW", S::Decimal)};
constexpr KindRule k8B[] = {Bit("M", S::Decimal), Word("MW", S::Decimal)};
constexpr KindRule k8C[] = {Bit("%MX", S::PointOctalDigit), Word("%MW", S::Decimal)};
constexpr KindRule k9[] = {Bit("I", S::ByteBit), Bit("Q", S::ByteBit), Bit("M", S::ByteBit),
                           Word("V", S::Decimal)};
// Numbers look like "7:12/3" for the bit kinds and "7:12" for the word kinds. The limits on file,
// word and bit sit in the notation tests, so a number beyond them counts as malformed and not as
// past a range.
constexpr KindRule k10[] = {Bit("I", S::FileWordBit), Bit("O", S::FileWordBit),
                            Bit("B", S::FileWordBit), Word("S", S::FileWord),
                            Word("T_ACC", S::FileWord), Word("C_ACC", S::FileWord),
                            Word("N", S::FileWord), Word("F", S::FileWord)};
constexpr KindRule k11[] = {
    Bit("P", S::DecimalHexDigit), Bit("K", S::DecimalHexDigit), Bit("M", S::DecimalHexDigit),
    Bit("L", S::DecimalHexDigit), Bit("F", S::DecimalHexDigit), Bit("T", S::Decimal),
    Bit("C", S::Decimal), Word("D", S::Decimal), Word("T*", S::Decimal), Word("C*", S::Decimal),
    Word("S", S::Decimal), Word("TV", S::Decimal), Word("CV", S::Decimal),
    Word("MV", S::Decimal), Word("LV", S::Decimal)};
// Without syntax or ranges, any decimal number passes Apply for these kinds, and FitsPackedAddress
// sets the only upper limit.
constexpr KindRule k12[] = {Bit("X"), Bit("Y"), Bit("S"), Bit("M"), Bit("T"), Bit("C"),
                            Word("D"), Word("T*"), Word("C*"), Word("R")};
// The gaps between ranges are refused: M 767 and M 1912 pass, M 800 does not. DRC takes only the
// upper of the two RC ranges.
constexpr KindRule k12A[] = {
    Bit("X"), Bit("Y"), In(Bit("M"), {0, 767}, {1912, 2001}), In(Bit("S"), {0, 7}, {20, 271}),
    In(Bit("T"), {0, 113}, {200, 219}), In(Bit("C"), {0, 63}, {200, 215}),
    In(Word("RT"), {0, 113}, {200, 219}), In(Word("DRT"), {0, 113}, {200, 219}),
    In(Word("RC"), {0, 63}, {200, 215}), In(Word("R"), {0, 511}, {3840, 4167}, {5000, 5255}),
    In(Word("DRC"), {200, 215})};
constexpr KindRule k12B[] = {
    Bit("X"), Bit("Y"), In(Bit("M"), {0, 1399}, {1912, 2001}), In(Bit("S"), {0, 7}, {20, 999}),
    In(Bit("T"), {0, 149}, {200, 219}), In(Bit("C"), {0, 95}, {200, 231}),
    In(Word("RT"), {0, 149}, {200, 219}), In(Word("DRT"), {0, 149}, {200, 219}),
    In(Word("RC"), {0, 63}, {200, 231}), In(Word("R"), {0, 4167}, {5000, 5999}),
    In(Word("DRC"), {200, 231})};
constexpr KindRule k13[] = {Bit("X", S::Decimal), Bit("Y", S::Decimal), Bit("M", S::Decimal),
                            Bit("T", S::Decimal), Bit("C", S::Decimal), Word("V", S::Decimal),
                            Word("T*", S::Decimal), Word("C*", S::Decimal),
                            Word("AI", S::Decimal), Word("AQ", S::Decimal)};
// ChannelBit is written without a separator; the last two digits are the bit, 00 to 15. "1015"
// passes and "1016" fails.
constexpr KindRule k14A[] = {
    Bit("R", S::ChannelBit), Bit("MR", S::ChannelBit), Bit("LR", S::ChannelBit),
    Bit("CR", S::ChannelBit), Bit("C", S::Decimal), Bit("T", S::Decimal), Word("DM", S::Decimal),
    Word("EM", S::Decimal), Word("TM", S::Decimal), Word("C*", S::Decimal),
    Word("T*", S::Decimal)};
constexpr KindRule k14B[] = {Bit("R", S::ChannelBit), Bit("C", S::Decimal), Bit("T", S::Decimal),
                             Word("DM", S::Decimal), Word("TM", S::Decimal),
                             Word("C*", S::Decimal), Word("T*", S::Decimal)};
constexpr KindRule k15[] = {Bit("UPSBit", S::Decimal), Word("UPSData", S::Decimal)};
constexpr KindRule k16[] = {Word("Data"), Word("WRP")};
constexpr KindRule k18[] = {Bit("0x", S::Decimal), Bit("1x", S::Decimal), Word("3x", S::Decimal),
                            Word("4x", S::Decimal)};
// Modbus carries a register or coil number in 16 bits: 0 to 65535 as typed, a 32-bit pair
// up to 65534 (its second register is the next one), a register bit on registers 0 to
// 65535.
constexpr Range kModbusNumbers{0, 65535};
constexpr Range kModbusPairs{0, 65534};
// For the _Bit kinds the range is tested on the register before the point: "65535.15" passes,
// "65536.00" is refused. The _D kinds stop one register earlier, at 65534.
constexpr KindRule k19A[] = {In(Bit("0x", S::Decimal), kModbusNumbers), In(Bit("1x", S::Decimal), kModbusNumbers),
                             In(Bit("3x_Bit", S::WordBit), kModbusNumbers),
                             In(Bit("4x_Bit", S::WordBit), kModbusNumbers),
                             In(Word("3x", S::Decimal), kModbusNumbers), In(Word("4x", S::Decimal), kModbusNumbers),
                             In(Word("3x_D", S::Decimal), kModbusPairs), In(Word("4x_D", S::Decimal), kModbusPairs)};
constexpr KindRule k19B[] = {In(Bit("0x", S::Decimal), kModbusNumbers), In(Bit("1x", S::Decimal), kModbusNumbers),
                             In(Word("3x", S::Decimal), kModbusNumbers), In(Word("4x", S::Decimal), kModbusNumbers),
                             In(Word("3x_D", S::Decimal), kModbusPairs), In(Word("4x_D", S::Decimal), kModbusPairs)};
// The table for each model that RulesFor does not name for this family, so a new model gets these
// four kinds unless it is given a case there.
constexpr KindRule k19C[] = {In(Bit("0x", S::Decimal), kModbusNumbers), In(Bit("1x", S::Decimal), kModbusNumbers),
                             In(Word("3x", S::Decimal), kModbusNumbers), In(Word("4x", S::Decimal), kModbusNumbers)};
constexpr KindRule k20[] = {Bit("I", S::Octal), Bit("Q", S::Octal), Bit("M", S::Octal),
                            Bit("T", S::Octal), Bit("C", S::Octal), Word("T*", S::Octal),
                            Word("C*", S::Octal), Word("R", S::Octal)};
constexpr KindRule k21[] = {Word("CODE")};
constexpr KindRule k22[] = {Bit("IX", S::ByteBit), Bit("QX", S::ByteBit), Bit("MX", S::ByteBit),
                            Word("MW", S::Decimal)};
// HexPair takes two closing decimal digits up to 95 after a hex part: "1A95" passes and "1A96"
// gives -2.
constexpr KindRule k23[] = {Bit("X", S::HexPair, -2), Bit("Y", S::HexPair, -2),
                            Bit("R", S::Hex, -2), Bit("M", S::Hex, -2), Word("WR", S::Hex, -2),
                            Word("WM", S::Hex, -2)};
constexpr KindRule k25[] = {Word("CODE", S::Decimal, -2)};
constexpr KindRule k26[] = {Bit("X", S::Decimal), Bit("Y", S::Decimal), Bit("M", S::Decimal),
                            Bit("I", S::Decimal), Bit("L", S::Decimal), Word("D", S::Decimal),
                            Word("B", S::Decimal), Word("V", S::Decimal), Word("W", S::Decimal),
                            Word("Z", S::Decimal)};
constexpr KindRule k27[] = {Bit("X", S::DecimalOctalDigit), Bit("Y", S::DecimalOctalDigit),
                            Bit("M", S::DecimalOctalDigit), Word("D", S::Decimal),
                            Word("RT", S::Decimal), Word("RC", S::Decimal)};
constexpr KindRule k28[] = {Bit("I", S::ByteBit), Bit("Q", S::ByteBit), Bit("M", S::ByteBit),
                            Word("VW", S::Decimal)};
constexpr KindRule k29A[] = {Word("Data", S::Decimal)};
constexpr KindRule k29B[] = {Bit("Relay", S::Decimal)};
constexpr KindRule k29C[] = {Bit("Relay", S::Decimal), Word("Data4017x", S::Decimal),
                             Word("Data4024x", S::Decimal)};
// Numbering starts at 1. A 0 fails the syntax, so it gets -2 and is not reported as past the
// range, unlike in k32.
constexpr KindRule k30[] = {Bit("I", S::NonZero, -2), Bit("Q", S::NonZero, -2),
                            Bit("M", S::NonZero, -2), Bit("G", S::NonZero, -2),
                            Bit("T", S::NonZero, -2), Bit("S", S::NonZero, -2),
                            Word("AI", S::NonZero, -2), Word("AQ", S::NonZero, -2),
                            Word("R", S::NonZero, -2)};
constexpr KindRule k31[] = {Bit("X", S::Octal), Bit("Y", S::Octal), Bit("M", S::Decimal),
                            Bit("S", S::Decimal), Bit("T", S::Decimal), Bit("C", S::Decimal),
                            Word("D", S::Decimal), Word("C*", S::Decimal), Word("T*", S::Decimal)};
// The lower end of 1 refuses 0 as past the range, with QV_CHECK_REFUSED. Each kind has its own
// upper end, so M 1024 passes and I 129 does not.
constexpr KindRule k32[] = {
    In(Bit("I"), {1, 128}), In(Bit("Q"), {1, 128}), In(Bit("S"), {1, 256}),
    In(Bit("N"), {1, 256}), In(Bit("M"), {1, 1024}), In(Word("SW"), {1, 256}),
    In(Word("NW"), {1, 256}), In(Word("IW"), {1, 32}), In(Word("QW"), {1, 32}),
    In(Word("MW"), {1, 1024})};
constexpr KindRule kDecimalD[] = {Word("D", S::Decimal)};  // families 34 and 38
constexpr KindRule k35[] = {Word("PARAMETER", S::Decimal), Word("PV", S::Decimal),
                            Word("SV", S::Decimal), Word("MV", S::Decimal),
                            Word("STATUS", S::Decimal)};
constexpr KindRule k36[] = {Bit("IX", S::WordBit), Bit("QX", S::WordBit), Bit("WX", S::WordBit),
                            Word("DW", S::Decimal), Word("WW", S::Decimal), Word("QW", S::Decimal)};
constexpr KindRule k37[] = {Bit("M", S::Decimal), Bit("STATUS", S::Decimal), Word("B", S::Decimal),
                            Word("A", S::Decimal), Word("D", S::Decimal), Word("H", S::Decimal),
                            Word("CD", S::Decimal)};
constexpr KindRule k39[] = {
    Bit("X", S::Octal), Bit("Y", S::Octal), Bit("M", S::Decimal), Bit("S", S::Decimal),
    Bit("T", S::Decimal), Bit("SM", S::Decimal), Bit("C", S::Decimal), Word("D", S::Decimal),
    Word("D_Double", S::Decimal), Word("SD", S::Decimal), Word("C*", S::Decimal),
    Word("T*", S::Decimal)};
constexpr KindRule k40[] = {
    Bit("X", S::Octal), Bit("Y", S::Octal), Bit("M", S::Decimal), Bit("S", S::Decimal),
    Bit("T", S::Decimal), Bit("SM", S::Decimal), Bit("C", S::Decimal), Word("D", S::Decimal),
    Word("U", S::Decimal), Word("SD", S::Decimal), Word("C*", S::Decimal), Word("T*", S::Decimal)};
// READ accepts the value 0 alone; it still counts as a ranged rule because In always counts the
// first range.
constexpr KindRule k41A[] = {In(Bit("READ"), {0, 0}), In(Word("QD"), {0, 512}),
                             In(Word("QB"), {0, 512}), In(Word("QF"), {0, 512}),
                             In(Word("QR"), {0, 512}), In(Word("QS"), {0, 512})};
constexpr KindRule k41B[] = {In(Bit("LB"), {0, 3999}), In(Word("LW"), {0, 3999})};
constexpr KindRule k42A[] = {In(Bit("INPUT"), {0, 65535}), In(Bit("OUTPUT"), {0, 65535}),
                             In(Bit("FLAG"), {0, 65535}), In(Word("INQUIRY"), {0, 65535}),
                             In(Word("WRITE"), {0, 65535})};
constexpr KindRule k42B[] = {In(Bit("INPUT"), {0, 65535}), In(Bit("OUTPUT"), {0, 65535}),
                             In(Bit("FLAG"), {0, 65535}), In(Word("INQUIRY"), {0, 65535}),
                             In(Word("WRITE"), {0, 65535}), In(Word("INTEGER"), {0, 65535}),
                             In(Word("STRING"), {0, 65535})};
constexpr KindRule k43[] = {Word("C", S::Decimal, -2)};

using Table = std::span<const KindRule>;
// Refuses every kind. Used with NumberFirst, it still reports a non-decimal number as a bad number
// first.
constexpr Table kNone{};

Rules KindFirst(std::span<const KindRule> k) { return {Order::KindFirst, k}; }
Rules NumberFirst(std::span<const KindRule> k) { return {Order::NumberFirst, k}; }

// The rules of one family and model; nullopt-free: an unknown model gets an empty table.
Rules RulesFor(int32_t family, int32_t m) {
  switch (family) {
    // Table(...) in the cases below gives both arms of a conditional the same type, which arrays
    // of different lengths do not have.
    case 0: case 3: case 17: case 24: case 33: return Fx(m);
    case 1: return NumberFirst(m == 0 || m == 1 ? Table(k1) : kNone);
    case 2: return KindFirst(m == 0 || m == 2 ? Table(k2A) : m == 1 ? Table(k2B) : kNone);
    case 4: return KindFirst(m == 0 ? Table(k4A) : m == 1 ? Table(k4B) : kNone);
    // Any model other than 0 takes the second table here, as also in families 12, 29, 41 and 42,
    // whose last table catches the rest. Families 1, 2, 4, 8 and 14 give unknown models the empty
    // table instead.
    case 5: return KindFirst(m == 0 ? Table(k5A) : Table(k5B));
    case 6: return KindFirst(Table(k6));
    case 7: return NumberFirst(Table(k7));  // models other than 0 and 1 are refused by the caller
    case 8: return KindFirst(m == 0 ? Table(k8A) : m == 1 ? Table(k8B) : m == 2 ? Table(k8C) : kNone);
    case 9: return KindFirst(Table(k9));
    case 10: return KindFirst(Table(k10));
    case 11: return KindFirst(Table(k11));
    case 12: return NumberFirst(m == 0 ? Table(k12) : m == 1 ? Table(k12A) : Table(k12B));
    case 13: return KindFirst(Table(k13));
    case 14: return KindFirst(m == 0 || m == 1 ? Table(k14A) : m == 2 ? Table(k14B) : kNone);
    case 15: return KindFirst(Table(k15));
    case 16: return NumberFirst(Table(k16));
    case 18: return KindFirst(Table(k18));
    case 19: return KindFirst(m == 0 ? Table(k19A) : m == 2 || m == 4 || m == 5 ? Table(k19B) : Table(k19C));
    case 20: return KindFirst(Table(k20));
    case 21: return NumberFirst(Table(k21));
    case 22: return KindFirst(Table(k22));
    // The one family that sets emptyNumberRefused: an empty number gives -1 here, where other
    // malformed ones give -2.
    case 23: return {Order::KindFirst, Table(k23), true};
    case 25: return KindFirst(Table(k25));
    case 26: return KindFirst(Table(k26));
    case 27: return KindFirst(Table(k27));
    case 28: return KindFirst(Table(k28));
    case 29: return KindFirst(m == 0 ? Table(k29A) : m == 1 ? Table(k29B) : Table(k29C));
    case 30: return KindFirst(Table(k30));
    case 31: return KindFirst(Table(k31));
    case 32: return NumberFirst(Table(k32));
    case 34: case 38: return KindFirst(Table(kDecimalD));
    case 35: return KindFirst(Table(k35));
    case 36: return KindFirst(Table(k36));
    case 37: return KindFirst(Table(k37));
    case 39: return KindFirst(Table(k39));
    case 40: return KindFirst(Table(k40));
    case 41: return NumberFirst(m == 0 ? Table(k41A) : Table(k41B));
    case 42: return NumberFirst(m == 0 ? Table(k42A) : Table(k42B));
    case 43: return KindFirst(Table(k43));
  }
  return KindFirst(kNone);
}

// A compiled address carries its register number in 24 bits: the number the conversion
// makes of the text must lie in 0..16777215. No run of digits and letters may hold more
// than eight characters after its leading zeros, so that no reading wraps around 32 bits
// into that range.
bool FitsPackedAddress(int32_t family, int32_t model, std::string_view kind, std::string_view number) {
  constexpr int32_t kLargest = 0xFFFFFF;
  size_t run = 0;
  bool leading = true;
  for (char c : number) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) {
      run = 0;
      leading = true;
      continue;
    }
    // Leading zeros add nothing to the value, so "000000000012" counts as two characters. The
    // count starts again after a separator such as "." or ":".
    if (leading && c == '0') continue;
    leading = false;
    // The limit costs no usable number: the smallest nine-digit octal number, 100000000, is 8^8 =
    // 16777216, already one too large. Without it ReadHex would turn "100000005" into 5.
    if (++run > 8) return false;
  }
  const Conversion converted = ConvertNumber(number, family, model, kind);
  // The lower test catches readings that set the sign bit, such as eight hex digits FFFFFFFF,
  // which ReadHex returns as -1.
  return converted.value >= 0 && converted.value <= kLargest;
}

}  // namespace

// CheckReach without the reason: a caller that must tell a number past its limits from other
// refusals needs CheckReach itself.
int32_t ValidateAddress(int32_t family, int32_t model, std::string_view kind,
                        std::string_view number) {
  return CheckReach(family, model, kind, number).result;
}

// The second member of the answer is true only when kind and notation are right and the number is
// too large or outside the ranges.
AddressReach CheckReach(int32_t family, int32_t model, std::string_view kind, std::string_view number) {
  if (family < 0 || family >= kPlcFamilyCount) return {QV_CHECK_REFUSED, false};
  // RulesFor returns the same table for every model of family 7, so this test is the only thing
  // that refuses the others.
  if (family == 7 && model != 0 && model != 1) return {QV_CHECK_REFUSED, false};
  bool pastRange = false;
  const int32_t result = Apply(RulesFor(family, model), kind, number, &pastRange);
  // A refused or malformed address stops here, so only text that has passed its notation is
  // converted.
  if (result != QV_CHECK_BIT && result != QV_CHECK_WORD) return {result, pastRange};
  // Too large for the packed form counts as past the range, even for a kind that has no ranges of
  // its own.
  if (!FitsPackedAddress(family, model, kind, number)) return {QV_CHECK_REFUSED, true};
  return {result, false};
}

// Kinds come in table order. The two guards repeat those of CheckReach and must stay in step with
// them, or the list would offer kinds that the check refuses.
std::vector<AcceptedKind> AcceptedKinds(int32_t family, int32_t model) {
  std::vector<AcceptedKind> kinds;
  if (family < 0 || family >= kPlcFamilyCount) return kinds;
  if (family == 7 && model != 0 && model != 1) return kinds;
  for (const KindRule& r : RulesFor(family, model).kinds) kinds.push_back({r.kind, r.result});
  return kinds;
}

// Links are numbered from 1, and links must point to at least kLinkCount records, since any link
// up to that number is read.
int32_t CheckLinkAddress(const LinkSettings* links, int32_t link, const char* kind,
                         const char* number) {
  if (link < 1 || link > kLinkCount || links == nullptr) return QV_CHECK_REFUSED;
  const LinkSettings& record = links[link - 1];
  // A string_view must not be built from a null pointer, so null becomes empty text. No table has
  // an empty kind, so a null kind is never accepted.
  return ValidateAddress(record.plcFamily, record.plcModel, kind ? kind : "", number ? number : "");
}

}  // namespace kv::address
