// Multi-copy's address counting: a number read in its notation as a count of address units,
// advanced, and written back in the same notation.
#include <cctype>
#include <cstdio>

#include "address/lists.h"
#include "address/multicopy.h"
#include "address/notations.h"

namespace kv::address {
namespace {

// Moves an address number on by a count of units and hands the new text to the caller's line
// writer. MultiCopyAddress takes the copy number from two counters the caller keeps, multiplies it
// by the step and calls AdvanceAddressNumber. That function picks the notation, CountOf turns the
// text into a flat count, the units are added and TextOf prints the sum. CountOf and TextOf must
// stay inverse to each other, because the result is read back and compared before it is returned.
constexpr int64_t kLimit = int64_t{1} << 24;  // address units a number may reach

std::string Print(const char* format, long long v) {
  char text[40];
  std::snprintf(text, sizeof text, format, v);
  return text;
}
std::string Dec(int64_t v) { return Print("%lld", v); }
bool HasUpper(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'F') return true;
  return false;
}
std::string HexText(int64_t v, bool upper) { return Print(upper ? "%llX" : "%llx", v); }

// "w" followed by "." and the bit: the word's units times `bits`.
std::optional<int64_t> WordAndBit(std::string_view s, int64_t bits) {
  const size_t point = s.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  const std::string_view word = s.substr(0, point), bit = s.substr(point + 1);
  if (!IsDecimalText(word) || !IsDecimalText(bit) || word.size() > 9 || bit.size() > 2) return std::nullopt;
  const int64_t b = int64_t(DigitsValue(bit));
  // A bit past the word is refused, not carried: with 16 bits, 1.15 counts 31 and 1.16 counts
  // nothing.
  if (b >= bits) return std::nullopt;
  return int64_t(DigitsValue(word)) * bits + b;
}

// What a number of the notation counts to, in address units; nothing for a text that is no
// number of it.
std::optional<int64_t> CountOf(Listing listing, std::string_view n) {
  std::optional<int64_t> count;
  if (n.size() > 16) return std::nullopt;
  switch (listing) {
    case Listing::Decimal:
      if (IsDecimalText(n)) count = int64_t(DigitsValue(n));
      break;
    case Listing::Hex:
      // Going through uint32_t keeps a value with its top bit set from entering the count as a
      // negative.
      if (IsHexText(n) && n.size() <= 8) count = int64_t(uint32_t(ReadHex(n)));
      break;
    case Listing::Octal:
      if (IsOctalText(n) && n.size() <= 10) count = int64_t(uint32_t(ReadOctal(n)));
      break;
    case Listing::WordBit:
      if (IsWordBitNumber(n) && n.front() != '-') count = WordAndBit(n, 16);
      break;
    case Listing::ByteBit:
      // Without a point the bit is 0, so 12 counts as 12.0, which is 96. The joined string lives
      // until the call returns, as the view into it needs.
      if (IsByteBitNumber(n)) count = WordAndBit(n.find('.') == std::string_view::npos ? std::string(n) + ".0" : n, 8);
      break;
    case Listing::SplitByteBit: count = WordAndBit(n, 8); break;
    case Listing::DecimalOctalDigit:
      if (IsDecimalOctalDigitNumber(n) && n.size() <= 10) count = int64_t(DigitsValue(n.substr(0, n.size() - 1))) * 8 + (n.back() - '0');
      break;
    case Listing::DecimalHexDigit:
      if (IsDecimalHexDigitNumber(n) && n.size() <= 10)
        count = int64_t(DigitsValue(n.substr(0, n.size() - 1))) * 16 + HexDigitValue(n.back());
      break;
    case Listing::HexPair:
      if (IsHexPairNumber(n) && n.size() <= 10) {
        // The last two digits count under a hex word worth 96: 1A95 is 26 * 96 + 95 = 2591, and
        // one more prints as 1B00.
        const std::string_view word = n.size() > 2 ? n.substr(0, n.size() - 2) : std::string_view{};
        count = int64_t(uint32_t(ReadHex(word))) * 96 + int64_t(DigitsValue(n.substr(word.size())));
      }
      break;
    case Listing::ChannelBit:
      // 1015 is 10 * 16 + 15 = 175, and 176 prints as 1100.
      if (IsChannelBitNumber(n)) count = int64_t(DigitsValue(n)) / 100 * 16 + int64_t(DigitsValue(n)) % 100;
      break;
    case Listing::FileWordBit:
      if (IsFileWordBitNumber(n)) {
        const size_t colon = n.find(':'), slash = n.find('/');
        count = int64_t(DigitsValue(n.substr(colon + 1, slash - colon - 1))) * 16 + int64_t(DigitsValue(n.substr(slash + 1)));
      }
      break;
    case Listing::FileWord:
      if (IsFileWordNumber(n)) count = int64_t(DigitsValue(n.substr(n.find(':') + 1)));
      break;
    case Listing::Nothing: break;
  }
  return count;
}

// The notation's text of a count; `typed` is the number the count came from, whose letter
// case and file prefix the text keeps.
std::optional<std::string> TextOf(Listing listing, int64_t v, std::string_view n) {
  // Lower case needs a lower-case hex letter and no upper-case one in the typed number; 19 has
  // neither and goes on as 1A.
  const bool upper = HasUpper(n) || n.find_first_of("abcdef") == std::string_view::npos;
  switch (listing) {
    case Listing::Decimal: return Dec(v);
    case Listing::Hex: return HexText(v, upper);
    case Listing::Octal: return Print("%llo", v);
    case Listing::WordBit: return Dec(v / 16) + "." + Print("%02lld", v % 16);
    case Listing::ByteBit: case Listing::SplitByteBit: return Dec(v / 8) + "." + Dec(v % 8);
    case Listing::DecimalOctalDigit: return (v / 8 != 0 ? Dec(v / 8) : std::string()) + Dec(v % 8);
    case Listing::DecimalHexDigit: return (v / 16 != 0 ? Dec(v / 16) : std::string()) + HexText(v % 16, upper);
    case Listing::HexPair: return (v / 96 != 0 ? HexText(v / 96, true) : std::string()) + Print("%02lld", v % 96);
    case Listing::ChannelBit: return Dec(v / 16 * 100 + v % 16);
    case Listing::FileWordBit:
      if (v > 255 * 16 + 15) return std::nullopt;
      return std::string(n.substr(0, n.find(':') + 1)) + Dec(v / 16) + "/" + Dec(v % 16);
    case Listing::FileWord:
      if (v > 255) return std::nullopt;
      return std::string(n.substr(0, n.find(':') + 1)) + Dec(v);
    case Listing::Nothing: break;
  }
  return std::nullopt;
}

}  // namespace

// Gives nothing for a link outside 0 to 2, for link 1 or 2 without settings, for a text the
// notation cannot read and for a sum below 0 or at kLimit and above.
std::optional<std::string> AdvanceAddressNumber(const LinkSettings* links, int32_t link, std::string_view kind,
                                                std::string_view n, int64_t units) {
  int32_t family = -1, model = 0;
  if (link == 1 || link == 2) {
    if (links == nullptr) return std::nullopt;
    family = links[link - 1].plcFamily;
    model = links[link - 1].plcModel;
  } else if (link != 0) {
    return std::nullopt;
  }
  // EveryRow and Stepped can choose different notations for the same kind, so the variant decides
  // how a number carries.
  const Listing listing = ChooseListing(ListVariant::EveryRow, link, family, model, kind);
  const std::optional<int64_t> count = CountOf(listing, n);
  if (!count || units < -kLimit || units > kLimit) return std::nullopt;
  const int64_t v = *count + units;
  if (v < 0 || v >= kLimit) return std::nullopt;
  std::optional<std::string> text = TextOf(listing, v, n);
  // A count the notation cannot write (a channel past 999.15, a file word past 255) leaves
  // the number as it was.
  if (text && CountOf(listing, *text) != v) return std::nullopt;
  return text;
}

// Mode 0 moves the first counter on and copies it to the second; other modes reuse the second.
// With both at 0, step 2 and decimal 100, mode 0 writes 102 and leaves both at 1.
void MultiCopyAddress(const QvLineWriter* lines, const LinkSettings* links, int32_t* counter1, int32_t* counter2,
                      int32_t link, const char* kind, const char* number, int32_t step, int32_t numberLine,
                      int32_t mode) {
  if (counter1 == nullptr || counter2 == nullptr) return;
  int64_t copy = 0;
  if (mode == 0) {
    if (*counter1 < INT32_MAX) ++*counter1;
    *counter2 = *counter1;
    copy = *counter1;
  } else {
    // Raising the first counter lets the next mode 0 call go on past this copy: 3 and 5 become 5
    // and 5, then 6.
    if (*counter1 < *counter2) *counter1 = *counter2;
    copy = *counter2;
  }
  // The counters have moved by now, so a call without a usable writer or line still counts.
  if (lines == nullptr || lines->setLine == nullptr || numberLine < 0) return;
  const std::optional<std::string> advanced =
      AdvanceAddressNumber(links, link, kind ? kind : "", number ? number : "", copy * int64_t{step});
  // The text lives until this function returns, so a writer that keeps it must copy it.
  if (advanced) lines->setLine(lines->context, numberLine, advanced->c_str());
}

}  // namespace kv::address
