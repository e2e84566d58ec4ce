// The part kinds: a part is an engine unit whose Id is its kind and whose Description is its
// property list, one setting per line. This table gives, for every kind, the name the
// editor shows, the prefix of its running name, its number of property lines, whether a new
// part gets a default record, and which default PLC address that record receives. Pages,
// look builders, usage tools and the compiler all read it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::parts {

enum class AddressFamily : uint8_t { kNone, kBit, kWord };

// Where the lines of a kind's default record are laid down: one group of default records
// per family of parts, each filled by its own builder module.
enum class RecordGroup : uint8_t {
  kNone,
  kBitButtonAndLamp,
  kWordScreenFunctionButtons,
  kMultiFunctionKey,
  kMultiStateButton,
  kMultiStateLamp,
  kMessageDisplay,
  kNumericAndAscii,
  kTimeDateWeekday,
  kTextPictureTableTimer,
  kAlarmsAndHistoryDisplay,
  kGraphs,
  kScaleMeterBarTank,
  kDynamicShapesAndFlow,
  kGifAndPictureDisplay,
  kGraphicMove,
};

struct PartKindInfo {
  int32_t code;
  std::string_view name;    // UTF-8, as the editor shows it for a selected part
  std::string_view prefix;  // of the running name in line 0; empty: line 0 holds a setting
  int lines;                // property lines
  bool defaultRecord;       // BuildDefaultPartRecord has a builder for it
  // The address family of the kind's default address texts: what DefaultAddress*Text give
  // for this code (the XY curve, code 30, asks with 1 and 2 instead).
  AddressFamily family;
  int addressBlocks;  // blocks its default record writes default address texts into
  RecordGroup group;
};

// Lines of a kind outside the table, and its name.
inline constexpr int kOutsideKindLines = 670;
inline constexpr std::string_view kOutsideKindName = "图库控件";

// The entry of a kind, or null for a code outside the table (0 and below, 8 to 11, 18,
// 35 to 49, 62 to 76, 83 and above).
const PartKindInfo* FindPartKind(int32_t code);
// The number of property lines of a kind (670 outside the table).
int PropertyLineCount(int32_t code);
// The name shown for a kind ("图库控件" outside the table).
std::string_view PartKindName(int32_t code);
// The section of the user guide about the sheet of part kind `code` ("part-<code>").
std::string PartHelpTopic(int32_t code);
// The address family of a kind's default address.
AddressFamily DefaultAddressFamily(int32_t code);

// Every kind of the table, in code order.
struct PartKindList {
  const PartKindInfo* begin() const;
  const PartKindInfo* end() const;
};
inline constexpr PartKindList kPartKinds{};

}  // namespace kv::parts
