// Painting one rectangle of a unit for the cost of what lies there: the compiler paints
// each state of a part over the part's own rectangle, not the whole screen.
#pragma once

#include <functional>

#include "engine/api/export.h"
#include "engine/api/graphics.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxUnit;

// What document.PaintTo(dc, unit) paints inside the client rectangle: of an element (a
// sheet), only the shown children whose bounds reach into the rectangle are painted, whole
// (a clip would change how some of them rasterise their edges) and in z-order. Before they
// paint, prepare is handed the client area they may paint or read (the rectangle and their
// bounds; everything for a unit that has to be painted whole: one with its own shadow or a
// selection outline), for the caller to fill as PaintTo's target was.
// The units' client bounds are taken as the last painting or question left them, so that
// a rectangle costs what lies there: whatever changes a unit between two paintings goes
// through the document's changes (the setters do), which drop that unit's bounds.
void VxPaintUnitRect(VxDocument& document, VxGraphics& dc, VxUnit* unit, const VxIntRect& rect,
                     const std::function<void(const VxIntRect&)>& prepare);

}  // namespace vx
VX_PUBLIC_END
