// The node tool's gesture (vx_document_tools.cpp), also used to place a two-terminal part
// by its second start node.
#pragma once

#include "engine/model/vx_geometry.h"

namespace vx {

class VxDocument;
class VxUnit;

// Node `node` of a library figure or a part follows the mouse from the first point (client
// pixels) until the release or Enter: one undo step, taken back when the gesture is
// cancelled or nothing moved. True when the move was kept.
bool VxDragNode(VxDocument& document, VxUnit* unit, int node, VxIntPoint first);

}  // namespace vx
