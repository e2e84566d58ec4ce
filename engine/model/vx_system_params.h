// The engine-wide settings that the document and the units read. Hosts and scripts set
// them through the SystemParams script object.
#pragma once

#include <cstdint>

namespace vx {

struct VxSystemParams {
    static constexpr int32_t kMaxUndoBufferSize = 10485760;

    // Size limit of each undo stack in size units; 0 disables recording.
    int32_t undoBufferSize = kMaxUndoBufferSize;
    bool showGrid = true;
    bool showInVisible = false;
    double zoomMin = 0.01;
    bool showRotateHandle = true;

    // Accepts 0..10,485,760; other values are ignored (false).
    bool SetUndoBufferSize(int64_t size);
};

VxSystemParams& SystemParams();

}  // namespace vx
