// The engine-wide settings record.
#include "engine/model/vx_system_params.h"

namespace vx {

bool VxSystemParams::SetUndoBufferSize(int64_t size) {
    if (size < 0 || size > kMaxUndoBufferSize) return false;
    undoBufferSize = static_cast<int32_t>(size);
    return true;
}

VxSystemParams& SystemParams() {
    static VxSystemParams params;
    return params;
}

}  // namespace vx
