// The temporary units that rubber bands and drags show: never children of a sheet, so
// nothing done to them is recorded, and drawn over the view (VxDocument::RubberUnit)
// without entering the back buffer while a VxRubberHold keeps them there.
#pragma once

#include <cstdint>

#include "engine/document/vx_document.h"
#include "engine/model/vx_system_params.h"

namespace vx {

// A line or shape in the selection's line colour and type, one pixel wide.
template <class Unit>
class VxRubber : public Unit {
public:
    VxRubber(VxDocument* document, uint8_t pattern) : Unit(document) {
        this->lineColor_ = SystemParams().selectionLineColor;
        this->lineType_ = SystemParams().selectionLineType;
        this->lineWidth_ = 0;
        this->pattern_ = pattern;
    }
};

// The rubber unit of a drag, shown while the hold lives.
class VxRubberHold {
public:
    explicit VxRubberHold(VxUnit* unit) : unit_(unit) { VxDocument::RubberUnit() = unit; }
    ~VxRubberHold() {
        if (VxDocument::RubberUnit() == unit_) VxDocument::RubberUnit() = nullptr;
    }
    VxRubberHold(const VxRubberHold&) = delete;
    VxRubberHold& operator=(const VxRubberHold&) = delete;

private:
    VxUnit* unit_;
};

}  // namespace vx
