// Conversion rules by PLC family: each picks a reading of the number text by register kind
// (and in some families by model). Kinds the rule does not name take its reading for other
// kinds; families without a rule read the number as decimal.

#include "address/address_api.h"
#include "address/convert.h"
#include "address/link_settings.h"
#include "address/notations.h"

namespace kv::address {
namespace {

// Division truncates toward zero, so 100 and 101 both give 50.
int32_t Half(std::string_view n) { return ReadDecimal(n) / 2; }

// v, or v * 2 - 200 above 200 (the 32-bit counters of families 7, 12 and 40).
int32_t Counter32(std::string_view n) {
  // Held in 64 bits because ReadDecimal can return the int32 maximum, which would overflow when
  // doubled. The two ranges do not overlap: 200 stays 200, 201 becomes 202 and 202 becomes 204.
  int64_t v = ReadDecimal(n);
  return Wrap32(v > 200 ? v * 2 - 200 : v);
}

Conversion Value(int32_t v) { return {v, QV_CONVERT_OK}; }

// Kinds match byte for byte, so case matters. A model not tested for takes the last return of its
// family, and only family 4 model 0 can give a status other than QV_CONVERT_OK.
Conversion ByFamily(std::string_view n, int32_t family, int32_t model, std::string_view k) {
  switch (family) {
    case 0: case 33:
      if (model < 3) return Value(IsOneOf(k, {"X", "Y"}) ? ReadOctal(n) : ReadDecimal(n));
      // Models 3 and 4 switch X and Y to hexadecimal: "10" is 8 below model 3, 16 here, and 8
      // again from model 5 up.
      if (model <= 4) return Value(IsOneOf(k, {"X", "Y", "B", "W", "SW"}) ? ReadHex(n) : ReadDecimal(n));
      if (IsOneOf(k, {"X", "Y"})) return Value(ReadOctal(n));
      if (k == "D_Bit") return Value(ReadWordBit(n));
      // Widened before the doubling so that a large number wraps in Wrap32 instead of overflowing:
      // 200 gives 1400.
      if (k == "32CV") return Value(Wrap32(int64_t{ReadDecimal(n)} * 2 + 1000));
      return Value(ReadDecimal(n));
    case 1: case 3: case 17: case 31: case 39:
      return Value(IsOneOf(k, {"X", "Y"}) ? ReadOctal(n) : ReadDecimal(n));
    case 2:
      // Models 0 and 2 list the decimal kinds and the others list the word-bit kinds, so an
      // unlisted kind is read as a word bit here but as decimal below.
      if (model == 0 || model == 2)
        return Value(IsOneOf(k, {"D", "TC", "DM", "T", "C", "T*", "C*", "DIO_W", "IR_W", "TC*"})
                         ? ReadDecimal(n) : ReadWordBit(n));
      return Value(IsOneOf(k, {"DIO", "W", "H", "A"}) ? ReadWordBit(n) : ReadDecimal(n));
    case 4:
      if (model == 0) {
        if (IsOneOf(k, {"I", "Q", "M", "S", "SM", "V_B"})) return Value(ReadByteBit(n));
        if (IsOneOf(k, {"V", "SW", "SMW", "MW"})) return Value(Half(n));
        if (IsOneOf(k, {"T*", "C*", "T", "C", "TV", "CV", "VD"})) return Value(ReadDecimal(n));
        // The value alone cannot be told from register 0; only the status shows that no list held
        // the kind.
        return {0, QV_CONVERT_UNKNOWN_KIND};
      }
      if (model == 1) return Value(IsOneOf(k, {"DB", "MW"}) ? Half(n) : ReadByteBit(n));
      return Value(0);
    case 5:
      if (model == 0) return Value(ReadHex(n));
      return Value(IsOneOf(k, {"%MW1_", "%MW3_", "%MW10_"}) ? ReadDecimal(n) : ReadWordBit(n));
    case 6:
      // The last character is a hexadecimal digit under a decimal word: "12F" gives 12 * 16 + 15 =
      // 207.
      return Value(IsOneOf(k, {"DT", "T", "C", "EV", "SV"}) ? ReadDecimal(n) : ReadDecimalHexDigit(n));
    case 7: case 40:
      if (IsOneOf(k, {"X", "Y"})) return Value(ReadOctal(n));
      return Value(k == "C*" ? Counter32(n) : ReadDecimal(n));
    case 8: return Value(k == "%MX" ? ReadSplitByteBit(n) : ReadDecimal(n));
    case 9: return Value(k == "V" ? ReadDecimal(n) : ReadByteBit(n));
    case 10:
      // "3:2/5" gives 3 * 10000 + 2 * 16 + 5 = 30037.
      if (IsOneOf(k, {"I", "O", "B"})) return Value(ReadFileWordBit(n));
      // For F the doubling covers the file part too: "8:3" gives 80003 * 2 = 160006.
      return Value(k == "F" ? Wrap32(int64_t{ReadFileWord(n)} * 2) : ReadFileWord(n));
    case 11:
      return Value(IsOneOf(k, {"D", "T", "C", "T*", "C*", "S", "CV", "TV", "MV", "LV"}) ? ReadDecimal(n)
                                                                                 : ReadDecimalHexDigit(n));
    case 12: return Value(k == "DRC" ? Counter32(n) : ReadDecimal(n));
    case 14:
      // The last two decimal digits are the bit: "115" gives 1 * 16 + 15 = 31.
      return Value(IsOneOf(k, {"DM", "TM", "T", "C", "T*", "C*", "EM"}) ? ReadDecimal(n) : ReadChannelBit(n));
    case 16: case 24: case 25: case 38:
      return Value(k == "D_Bit" ? ReadWordBit(n) : ReadDecimal(n));
    case 19:
      return Value(model == 0 && IsOneOf(k, {"3x_Bit", "4x_Bit"}) ? ReadWordBit(n) : ReadDecimal(n));
    case 20: return Value(ReadOctal(n));
    case 22: return Value(k == "MW" ? Half(n) : ReadByteBit(n));
    // "1A95" gives 26 * 100 + 95 = 2695.
    case 23: return Value(IsOneOf(k, {"X", "Y"}) ? ReadHexPair(n) : ReadHex(n));
    case 27: return Value(IsOneOf(k, {"X", "Y", "M"}) ? ReadDecimalOctalDigit(n) : ReadDecimal(n));
    case 28: return Value(IsOneOf(k, {"I", "Q", "M"}) ? ReadByteBit(n) : Half(n));
    case 29:
      if (IsOneOf(k, {"Data", "Data4017x", "Data4024x"})) return Value(Wrap32(int64_t{ReadDecimal(n)} * 2));
      return Value(ReadDecimal(n));
    // Numbers count from 1 here, so "1" gives 0 and "0" gives -1.
    case 30: case 32: return Value(Wrap32(int64_t{ReadDecimal(n)} - 1));
    case 34: return Value(ReadHex(n));
    case 36: return Value(IsOneOf(k, {"IX", "QX", "WX"}) ? ReadWordBit(n) : ReadDecimal(n));
    default: return Value(ReadDecimal(n));  // 13, 15, 18, 21, 26, 35, 37, 41, 42, 43
  }
}

}  // namespace

Conversion ConvertNumber(std::string_view number, int32_t family, int32_t model,
                         std::string_view kind) {
  // Returns value 0 with status QV_CONVERT_OK. Without the empty test, families 30 and 32 would
  // turn an empty number into -1.
  if (number.empty() || family < 0 || family >= kPlcFamilyCount) return {};
  return ByFamily(number, family, model, kind);
}

// Kind and number are joined without a space. The closing 0 is fixed text that matches the value
// ByFamily returns with this status.
std::string UnknownKindMessage(std::string_view kind, std::string_view number, int32_t family,
                               int32_t model) {
  std::string text = "Error: ";
  text.append(kind).append(number);
  text += "  factory: " + std::to_string(family) + "  model: " + std::to_string(model) +
          "   result: 0";
  return text;
}

}  // namespace kv::address
