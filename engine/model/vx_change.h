// The change record that every undoable edit of the model travels in, and the change
// codes of the unit base and the hub.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxUnit;

// Change codes. Class-specific codes (filled units, texts, lines, shapes) are listed with
// their classes; these are the ones of the unit base and of the hub.
enum VxChangeCode : int32_t {
    kChangeMoveInFrame = 2,   // x dx, y dy: bounds move, origin stays
    kChangeLeft = 3,          // x d
    kChangeTop = 4,
    kChangeRight = 5,
    kChangeBottom = 6,
    kChangeOffset = 7,        // x dx, y dy: bounds and origin move
    kChangeAlpha = 11,
    kChangeTextInsert = 20,   // intArg position, text
    kChangeTextDelete = 21,   // intArg position, ptrArg count
    kChangeTextReplace = 22,  // text
    kChangeInsertUnit = 30,   // unit = element, unitArg = the unit to insert (owned)
    kChangeRemoveUnit = 31,   // unit = element, unitArg = the child to remove
    kChangeZOrder = 46,       // intArg index, -1 = last
    kChangeAngle = 47,        // x angle
    kChangeRotateBy = 48,     // x d
    kChangeVisible = 49,
    kChangeEnabled = 50,
    kChangeLink = 51,         // unitArg partner, intArg foot (-2 or less: unlink)
    kChangePicture = 53,      // text file name or none
    kChangeLocked = 56,
    kChangeMirror = 57,       // intArg mode, x, y
    kChangeOrigin = 58,       // x, y
    kChangeProtect = 60,
    kChangeRefresh = 61,
    kChangeShadowAlpha = 62,
    kChangeShadowOffsetX = 63,
    kChangeShadowOffsetY = 64,
    kChangeShadowColor = 65,
    kChangeShadowVisible = 66,
    kChangeNoOp = 67,
    kChangeGroupEnd = 200,    // sent to close a compound change; stored as its begin marker
    kChangeGroupBegin = 201,  // sent to open a compound change; stored as its end marker
};

// One change: the unit, the code and its arguments. A record owns its text (codes 20, 22,
// 53) and, for code 30, the unit in unitArg; Clear frees exactly these.
struct VxChange {
    VxUnit* unit = nullptr;
    int32_t code = 0;
    int32_t intArg = 0;
    // A character count (21) or a point kind (41, 44).
    int64_t ptrArg = 0;
    // The unit inserted or removed (30, 31) or the link partner (51).
    VxUnit* unitArg = nullptr;
    // The text of codes 20, 22 and 53; none stands for a null string.
    std::optional<std::u16string> text;
    double x = 0;
    double y = 0;

    VxChange() = default;
    VxChange(VxUnit* u, int32_t c, int32_t i = 0, double dx = 0, double dy = 0)
        : unit(u), code(c), intArg(i), x(dx), y(dy) {}

    // The size the record counts for in the undo buffer.
    int32_t Size() const;
    // Frees what the record owns (the unit of code 30) and empties the text.
    void Clear();
    bool OwnsText() const { return code == kChangeTextInsert || code == kChangeTextReplace || code == kChangePicture; }
};

}  // namespace vx
VX_PUBLIC_END
