// The part-layout table: where each kind keeps, in its property list, its PLC address
// blocks and the flags that put them in use, the touch and visibility blocks, its macro
// and screen references, its state lines, the data items it shows, the texts that may hold
// no line break and the reserved lines its first page rewrites. The usage lists, the
// multi-copy, the address replace, the compile's validation and references and the record
// encoders read it, so that each knows a kind's lines from one place. Every kind with a
// default record has its row.
//
// Lines are GBK texts; a number line reads as its leading decimal digits (empty: 0), and a
// flag counts as on only while it reads 1.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parts/part_kinds.h"

namespace kv::parts {

// A line that must read a value (or, with `equal` false, anything but that value); line
// -1 is no condition.
struct LineIs {
  int line = -1;
  int32_t value = 1;
  bool equal = true;
};

// One of a kind's own address blocks: link, station, register index, register type and
// number from `first`.
struct LayoutBlock {
  int first = -1;
  AddressFamily family = AddressFamily::kNone;
  // When not -1 the family is chosen by this line: bit at 0, word otherwise (the bit
  // lamp's data type).
  int familyLine = -1;
  std::string_view label = {};  // as the usage lists name it (UTF-8)
  // In use while every condition holds; none: always.
  std::array<LineIs, 2> inUse{};
  // While `repeatFlag` is on, the block stands for the block at `repeats`: its address is
  // that block's, whatever its own lines hold.
  int repeats = -1;
  int repeatFlag = -1;
  // Appended to the kind's category for this block's rows ("-高级页面-"); empty: the
  // kind's category.
  std::string_view categorySuffix = {};
};

// The touch and notification block from `first`: flag `first` puts the control bit (block
// at first + 6) in use, flag first + 5 the notify bit (block at first + 11).
inline constexpr int kTouchControlBlock = 6;
inline constexpr int kTouchNotifyFlag = 5;
inline constexpr int kTouchNotifyBlock = 11;
// The visibility block: flag 1 puts the control bit of lines 5-9 in use.
inline constexpr int kVisibilityFlag = 1;
inline constexpr int kVisibilityBlock = 5;

// The action list of the multi-function key: `countLine` actions in use; action k has its
// record of `recordLines` lines at recordFirst + recordLines * k (type in line 0, value in
// line 3, mode in line 5) and its address block at blockFirst + 5 * k.
struct ActionLayout {
  int countLine;
  int maxActions;
  int recordFirst;
  int recordLines;
  int blockFirst;
  int valueOffset;
  int modeOffset;
};
inline constexpr int kActionScreenJump = 3;   // the type of a screen jump
inline constexpr int kActionNumberedScreen = 2;  // its mode that jumps to the screen of its value
// The address family and the usage label of an action type; kNone for the screen jump
// and for a type outside the list.
AddressFamily ActionFamily(int32_t type);
std::string_view ActionLabel(int32_t type);

// Texts that may hold no line break: `count` lines from `first` in steps of `step`, of
// which those below the value of `countLine` are checked (all when -1). The label names
// the field in the refusal; for records it is followed by the record's number and
// `labelTail`.
struct TextLines {
  int first;
  int step;
  int count;
  int countLine;
  std::string_view label;
  std::string_view labelTail;
};

// The data items a part shows as columns: the item count in `countLine`, the show flag of
// item i (from 0) in line first + i, for at most `maxItems` items whatever the count says;
// `columnsLine` holds the number of columns shown and is never a flag.
struct ItemFlags {
  int countLine;
  int first;
  int maxItems;
  int columnsLine;
};

// Reserved lines the kind's first page writes on every OK.
struct ReservedLines {
  int first;
  int last;
  std::string_view text;
};

struct PartLayout {
  int32_t kind = 0;
  // The kind as the usage lists name it; empty for a kind that lists no address.
  std::string_view category = {};
  std::span<const LayoutBlock> blocks = {};
  int touchFirst = -1;  // the touch and notification block; -1 none
  bool visibility = true;  // lines 1-9 are the visibility block
  const ActionLayout* actions = nullptr;
  // The macro number is in use while the flag line reads `macroOn` (the timer's function
  // line reads 0 for a macro).
  int macroFlag = -1, macroNumber = -1;
  int32_t macroOn = 1;
  int screenLine = -1, screenListLine = -1;  // target screen and its place in the page's list
  int hiddenFlag = -1;  // the part is touchable but not drawn while this flag is on
  // States: fixed count, or the value of `stateCountLine`; the state the editor shows.
  int fixedStates = 0;
  int stateCountLine = -1;
  int shownStateLine = -1;
  std::span<const TextLines> texts = {};
  std::span<const ReservedLines> reserved = {};
  const ItemFlags* items = nullptr;  // the data items shown as columns
};

// The layout of a kind; null for a kind without a default record, whose lines the table
// does not describe.
const PartLayout* FindPartLayout(int32_t kind);
// Every layout of the table, in kind order.
std::span<const PartLayout> PartLayouts();

// An address block in use in a part, as the usage lists show it.
struct BlockInUse {
  std::string category;  // UTF-8
  std::string_view label;
  int first;  // the lines that hold the address (the repeated block's for a repeat)
  AddressFamily family;
  int own;  // the block's own first line
};

// The blocks in use in a part's lines, in the usage lists' order: the kind's own blocks
// (the key's actions first), then the touch block's and the visibility block's.
std::vector<BlockInUse> BlocksInUse(int32_t kind, std::span<const std::string> lines);

// The items a part shows, by number from 0 in item order: those whose flag is on among the
// first count (at most the kind's maximum). Empty for a kind without item flags.
std::vector<int> ShownItems(int32_t kind, std::span<const std::string> lines);

// One address multi-copy advances in a copy: the block's link line (its register type and
// number three and four lines on), the mode the counting library is called with, and
// whether the view takes its first counter back by one before the call.
struct MultiCopyBlock {
  int first;
  int32_t mode;
  bool takeBack;
};

// The addresses multi-copy advances in a part of the kind, in call order; empty for the
// kinds whose copies keep their lines.
std::vector<MultiCopyBlock> MultiCopyBlocks(int32_t kind, std::span<const std::string> lines);

}  // namespace kv::parts
