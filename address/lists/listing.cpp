// Address lists: choose the listing notation, read the start address, then write one text
// per listed row, carrying word and bit parts from row to row.
#include <algorithm>
#include <cstdio>

#include "address/lists.h"
#include "address/notations.h"

namespace kv::address {
namespace {

std::string Format(const char* format, long long v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}
std::string Decimal(int64_t v) { return Format("%lld", v); }
// "%x" and "%o" of the 32-bit value, as the panel tools print a register number.
std::string Hex32(int64_t v) { return Format("%llx", static_cast<uint32_t>(v)); }
std::string Octal32(int64_t v) { return Format("%llo", static_cast<uint32_t>(v)); }

// Where the text splits into word and bit; all parts are views of the number text.
struct Parts {
  std::string_view word, bit;
};
Parts AtFirst(std::string_view s, char sep) {
  size_t p = s.find(sep);
  if (p == std::string_view::npos) return {s, {}};
  return {s.substr(0, p), s.substr(p + 1)};
}

// The address being listed: a plain value or a word with a bit part that wraps.
class Cursor {
 public:
  Cursor(Listing listing, bool keepTyped, std::string_view n) : listing_(listing), keepTyped_(keepTyped) {
    switch (listing) {
      case Listing::Decimal: case Listing::ChannelBit: value_ = ReadDecimal(n); break;
      case Listing::Hex: value_ = ReadHex(n); break;
      case Listing::Octal: value_ = ReadOctal(n); break;
      case Listing::DecimalHexDigit: value_ = ReadDecimalHexDigit(n); break;
      case Listing::SplitByteBit: value_ = ReadSplitByteBit(n); break;
      case Listing::WordBit: {
        Parts p = AtFirst(n, '.');
        SetWord(p.word, ReadDecimal(p.word));
        bit_ = ReadDecimal(p.bit);
        break;
      }
      case Listing::ByteBit: {
        Parts p = AtFirst(n, '.');
        SetWord(p.word, ReadDecimal(p.word));
        bit_ = (!p.bit.empty() && p.bit[0] >= '0' && p.bit[0] <= '9') ? p.bit[0] - '0' : 0;
        break;
      }
      case Listing::DecimalOctalDigit: {
        std::string_view word = n.empty() ? n : n.substr(0, n.size() - 1);
        SetWord(word, ReadDecimal(word));
        bit_ = n.empty() ? 0 : ReadDecimal(n.substr(n.size() - 1));
        break;
      }
      case Listing::HexPair: {
        // The last two characters count 00..95 in decimal; the rest is hexadecimal.
        std::string_view word = n.size() >= 2 ? n.substr(0, n.size() - 2) : std::string_view{};
        SetWord(word, static_cast<uint32_t>(ReadHex(word)));
        bit_ = ReadDecimal(n.substr(word.size()));
        break;
      }
      case Listing::FileWordBit: case Listing::FileWord: {
        size_t colon = n.find(':');
        std::string_view rest = n;
        if (colon != std::string_view::npos) {
          prefix_ = n.substr(0, colon + 1);
          rest = n.substr(colon + 1);
        }
        Parts p = AtFirst(rest, '/');
        value_ = listing == Listing::FileWord ? ReadDecimal(rest)
                                              : int64_t{ReadDecimal(p.word)} * 16 + ReadDecimal(p.bit);
        break;
      }
      case Listing::Nothing: break;
    }
  }

  std::string Text() const {
    switch (listing_) {
      case Listing::Decimal: case Listing::ChannelBit: return Decimal(value_);
      case Listing::Hex: return Hex32(value_);
      case Listing::Octal: return Octal32(value_);
      case Listing::DecimalHexDigit: {
        std::string text = value_ / 16 != 0 ? Decimal(value_ / 16) : std::string();
        return text + Hex32(value_ % 16);
      }
      case Listing::SplitByteBit: return Decimal(value_ / 8) + "." + Decimal(value_ % 8);
      case Listing::WordBit: return WordText(true) + "." + Format("%02lld", bit_);
      case Listing::ByteBit: return WordText(keepTyped_) + "." + Decimal(bit_);
      case Listing::DecimalOctalDigit: return WordText(keepTyped_) + Decimal(bit_);
      case Listing::HexPair: {
        std::string word = wrapped_ ? Format("%llX", static_cast<uint32_t>(word_)) : wordText_;
        return word + Format("%02lld", bit_);
      }
      case Listing::FileWordBit: return prefix_ + Decimal(value_ / 16) + "/" + Decimal(value_ % 16);
      case Listing::FileWord: return prefix_ + Decimal(value_);
      case Listing::Nothing: break;
    }
    return {};
  }

  // Moves on by `step` address units. A bit part that wraps drops the rest of the step.
  void Advance(int32_t step) {
    switch (listing_) {
      case Listing::WordBit: AdvanceBit(step, 15); break;
      case Listing::ByteBit: case Listing::DecimalOctalDigit: AdvanceBit(step, 7); break;
      case Listing::HexPair: AdvanceBit(step, 95); break;
      case Listing::ChannelBit:
        for (int32_t i = 0; i < step; ++i) value_ = value_ % 100 >= 15 ? (value_ / 100 + 1) * 100 : value_ + 1;
        break;
      case Listing::FileWordBit: if (value_ < 4095) value_ = std::min<int64_t>(value_ + step, 4095); break;
      case Listing::FileWord: if (value_ < 255) value_ = std::min<int64_t>(value_ + step, 255); break;
      default: value_ += step; break;
    }
  }

 private:
  void SetWord(std::string_view typed, int64_t value) {
    wordText_ = typed;
    word_ = value;
  }
  std::string WordText(bool typedUntilWrap) const {
    return typedUntilWrap && !wrapped_ ? wordText_ : Decimal(word_);
  }
  void AdvanceBit(int32_t step, int64_t last) {
    bit_ += step;
    if (bit_ > last) {
      ++word_;
      bit_ = 0;
      wrapped_ = true;
    }
  }

  Listing listing_;
  bool keepTyped_;
  int64_t value_ = 0;
  int64_t word_ = 0, bit_ = 0;
  std::string wordText_, prefix_;
  bool wrapped_ = false;
};

// Families whose addresses count bytes: a stepped list moves twice as far there.
bool CountsBytes(int32_t family) {
  return family == 4 || family == 9 || family == 22 || family == 27 || family == 28;
}

int32_t StepFor(int32_t typeCode, bool bytes) {
  bool wide = typeCode == 1 || typeCode == 3 || typeCode == 5 || typeCode == 6;  // 32-bit types
  return (wide ? 2 : 1) * (bytes ? 2 : 1);
}

}  // namespace

Listing ChooseListing(ListVariant variant, int32_t link, int32_t family, int32_t model,
                      std::string_view k) {
  if (link == 0) return Listing::Decimal;
  if (link < 0 || link > kLinkCount || family < 0 || family >= kPlcFamilyCount) return Listing::Nothing;
  const bool plain = variant == ListVariant::EveryRow;
  switch (family) {
    case 0: case 33:
      // X and Y of family 0 model 4 and of family 33 models 3 and 4 are listed in
      // hexadecimal rather than octal: the check and the conversion of those models read
      // them in hexadecimal, so an octal list would hand the grid addresses they refuse or
      // read as other registers. Every other kind keeps the family's listing.
      if (IsOneOf(k, {"X", "Y"}) && (model == 4 || (family == 33 && model == 3))) return Listing::Hex;
      if (family == 0 && model == 3)
        return IsOneOf(k, {"B", "W", "SW", "X", "Y"}) ? Listing::Hex : Listing::Decimal;
      if (family == 0 && k == "D_Bit") return Listing::WordBit;
      [[fallthrough]];
    case 1: case 3: case 7: case 17: case 39: case 40:
      if (IsOneOf(k, {"X", "Y"})) return Listing::Octal;
      return IsOneOf(k, {"B", "W", "SW"}) ? Listing::Hex : Listing::Decimal;
    case 2:
      return IsOneOf(k, {"IR", "HR", "LR", "AR", "DIO", "W", "H", "A"}) ? Listing::WordBit : Listing::Decimal;
    case 4:
      return IsOneOf(k, {"I", "Q", "M", "DBBit", "S", "SM", "V_B"}) ? Listing::ByteBit : Listing::Decimal;
    case 5:
      if (model == 0) return Listing::Hex;
      if (plain) return IsOneOf(k, {"3x_Bit", "4x_Bit"}) ? Listing::WordBit : Listing::Decimal;
      return IsOneOf(k, {"%MX1_", "%MX3_", "%MX10_"}) ? Listing::WordBit : Listing::Decimal;
    case 6: return IsOneOf(k, {"X", "Y", "R", "L"}) ? Listing::DecimalHexDigit : Listing::Decimal;
    case 8: return k == "%MX" ? Listing::SplitByteBit : Listing::Decimal;
    case 9: case 22:
      return IsOneOf(k, {"I", "Q", "M", "DBBit", "IX", "QX", "MX", "V_B"}) ? Listing::ByteBit : Listing::Decimal;
    case 10: return IsOneOf(k, {"I", "O", "B"}) ? Listing::FileWordBit : Listing::FileWord;
    case 11: return IsOneOf(k, {"P", "M", "F", "L", "K"}) ? Listing::DecimalHexDigit : Listing::Decimal;
    case 14: return plain && IsOneOf(k, {"R", "MR", "LR", "CR"}) ? Listing::ChannelBit : Listing::Decimal;
    case 15: return Listing::Nothing;
    case 19: return IsOneOf(k, {"3x_Bit", "4x_Bit"}) ? Listing::WordBit : Listing::Decimal;
    case 20: return Listing::Octal;
    case 23: return IsOneOf(k, {"X", "Y"}) ? Listing::HexPair : Listing::Hex;
    case 27: return IsOneOf(k, {"X", "Y", "M"}) ? Listing::DecimalOctalDigit : Listing::Decimal;
    case 28: return IsOneOf(k, {"I", "Q", "M"}) ? Listing::ByteBit : Listing::Decimal;
    case 31: return IsOneOf(k, {"X", "Y"}) ? Listing::Octal : Listing::Decimal;
    case 34: return Listing::Hex;
    case 36: return IsOneOf(k, {"IX", "QX", "WX"}) ? Listing::WordBit : Listing::Decimal;
  }
  return Listing::Decimal;
}

void ListAddresses(ListVariant variant, const LinkSettings* links, const QvAddressTable* slots,
                   const int32_t* dataTypes, int32_t rowCount, int32_t slotIndex,
                   const CellWriter& write) {
  if (slots == nullptr || slots->slots == nullptr || slotIndex < 0 || slotIndex >= slots->count ||
      rowCount <= 1)
    return;
  const QvAddressSlot& slot = slots->slots[slotIndex];
  int32_t family = -1, model = 0;
  if (slot.link == 1 || slot.link == 2) {
    if (links == nullptr) return;
    family = links[slot.link - 1].plcFamily;
    model = links[slot.link - 1].plcModel;
  }
  std::string_view kind = slot.kind ? slot.kind : "";
  Listing listing = ChooseListing(variant, slot.link, family, model, kind);
  if (listing == Listing::Nothing) return;

  const bool stepped = variant == ListVariant::Stepped;
  Cursor cursor(listing, stepped, slot.number ? slot.number : "");
  // The stepped list writes every fourth row, except in family 23 where it writes every row.
  const bool everyRow = !stepped || (slot.link != 0 && family == 23);
  const bool bytes = slot.link != 0 && CountsBytes(family);
  for (int32_t row = 1; row < rowCount; row += everyRow ? 1 : 4) {
    write(row, std::string(kind) + cursor.Text());
    int32_t step = 1;
    if (stepped && !everyRow) step = StepFor(dataTypes ? dataTypes[row] : 0, bytes);
    cursor.Advance(step);
  }
}

}  // namespace kv::address
