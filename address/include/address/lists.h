// Runs of consecutive addresses for a grid column: from the first address of a block the
// list continues the number in the notation of the link's PLC family and register kind.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "address/address_api.h"

namespace kv::address {

enum class ListVariant {
  EveryRow,  // one address per data row
  Stepped,   // rows 1, 5, 9, ...; each row's numeric type decides the distance to the next
};

enum class Listing {
  Nothing,
  Decimal,
  Hex,
  Octal,
  WordBit,
  ByteBit,
  DecimalHexDigit,
  DecimalOctalDigit,
  ChannelBit,
  FileWordBit,
  FileWord,
  SplitByteBit,
  HexPair,
};

// The listing for an address of `link` (0 internal registers) under `family` and `model`.
Listing ChooseListing(ListVariant variant, int32_t link, int32_t family, int32_t model,
                      std::string_view kind);

using CellWriter = std::function<void(int32_t row, const std::string& text)>;

// Writes column-0 texts for the data rows 1 .. rowCount - 1 through `write`. `dataTypes`
// (Stepped only) holds one numeric type code per grid row; null counts as all 0. Writes
// nothing for a slot index outside the table, an unknown link or family, or rowCount <= 1.
void ListAddresses(ListVariant variant, const LinkSettings* links, const QvAddressTable* slots,
                   const int32_t* dataTypes, int32_t rowCount, int32_t slotIndex,
                   const CellWriter& write);

}  // namespace kv::address
