// The state pictures of the part kinds: the screen-wide passes that paint a whole screen
// once per state of a group of kinds, and the renderers that set each part's look state by
// state, capture it (cut out of the pass's painting or live) and join the states. Frame
// kinds (meter, bar and curve graphs, alarm lists, the alarm bar, the history displays)
// are captured without their changing elements, and write into the part's page slot where
// the panel draws those. Every look is set on the compile's own document.
#pragma once
#include <cstdint>

#include "compiler/part_kinds.h"

namespace vx {
class VxSheet;
}

namespace kv::compiler {

// The two state shapes a bit part or a field shows, as the passes set them.
inline constexpr const char* BuiltStatePathA = "SHAPE0.visible";
inline constexpr const char* BuiltStatePathB = "SHAPE1.visible";

// The screen-wide pictures hold this many states of a multi-state part or GIF display.
inline constexpr int kMaxPartStates = 32;
// A message display sends at most this many messages with its picture.
inline constexpr int kMaxMessages = 128;
// Bytes of one message of a message display's picture entry.
inline constexpr size_t kMessageRecordSize = 106;

// The renderer of the kind's state pictures; empty for a kind without (the timers and
// dynamic shapes get an empty picture from the table).
PartRenderer StateRendererOf(int32_t kind);
// The nine screen-wide passes, in their order.
void AddScreenPasses(PartKindTable& table);

// After a screen's background: every unit of the sheet shown again, the nested bar of a
// tank graph too.
void ShowScreenUnits(vx::VxSheet& sheet);

}  // namespace kv::compiler
