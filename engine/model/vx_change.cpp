// Size and ownership of change records.
#include "engine/model/vx_change.h"

#include "engine/model/vx_unit.h"

namespace vx {

int32_t VxChange::Size() const {
    // A text of 3 units counts 32 + 3 + 1 = 36, a null one 64.
    if (OwnsText()) return text ? 32 + static_cast<int32_t>(text->size()) + 1 : 32 + 32;
    if (code == kChangeInsertUnit) return 232;
    return 32;
}

void VxChange::Clear() {
    VxUnit* owned = code == kChangeInsertUnit ? unitArg : nullptr;
    // Nulled for every code, so a repeated Clear cannot delete the unit twice.
    unitArg = nullptr;
    delete owned;
    text.reset();
}

}  // namespace vx
