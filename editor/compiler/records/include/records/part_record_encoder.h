// The part record encoder: one part's property lines to its 256-byte compiled record.
// Kinds 1 to 4, 6, 7, 12 to 17, 19 to 34 and 77 to 81 have an encoding (the tank, 29, is
// the bar graph's, byte 0 28); every other kind gives a record of zeros.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "address/link_settings.h"
#include "compiler/trend_groups.h"
#include "records/part_record.h"
#include "records/record_dump.h"
#include "editor/shell/address_libs.h"

namespace kv::compiler {

// What some kinds read or write beyond their lines: the XY and trend graphs append their
// sampling group to the compile's table (none when null); the history data display
// records the number of data items of the project's collector; a part that runs a macro
// names one of the project's compiled macros.
struct RecordContext {
  TrendGroupTable* trendGroups = nullptr;
  int32_t historyItems = 0;
  int32_t compiledMacros = 0;
};

struct EncodedPart {
  PartRecord record{};
  // Empty when the record is good; otherwise the reason, naming the screen, the slot, the
  // part's name and kind and the property line (UTF-8), and the record is all zero.
  std::string error;
  bool Ok() const { return error.empty(); }
};

// Encodes one part. `lines` are its property lines as GBK byte strings, line n as element
// n (line 0 its name; a line past the end reads as empty). `links` points at both link
// records, link 1 first. `screen` and `slot` (the part's 0-based slot in the screen's
// page) name the part in errors and in the dump. `converters` are the compile's converter
// libraries; with a `dump` (debug mode) every encoding is counted and each good record of
// a kind with a dump is dumped (of the kinds from 17 on only 17, 19 and 79 have one). The
// screen stage hands kind 29 over as 28; 29 itself gives the same record.
EncodedPart EncodePart(int32_t kind, std::span<const std::string> lines, const LinkSettings* links,
                       int32_t screen, int32_t slot, AddressConverters& converters,
                       RecordDump* dump = nullptr, const RecordContext& context = {});

// Whether a kind has an encoding (the others give a record of zeros and no dump).
bool HasPartEncoding(int32_t kind);

// The dump's file name of an encoding: the kind's word, then "_P" (kind 4 "_F", kind 79
// "_L") and the screen, "_I" and the kind, "_" and the count, each of at least four
// digits, and ".bin": "位按钮_P0003_I0001_0012.bin". Empty for a kind without a dump.
std::string RecordDumpName(int32_t kind, int32_t screen, int32_t count);

}  // namespace kv::compiler
