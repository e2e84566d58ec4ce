// Nodes of an element: the connection points a combined or programmed part offers through
// its own line children. A child is a node when it is a line whose script has an
// "onnodechange" function with a body; its link mode is the node's kind (1 start, 2 end,
// 3 both) and its last point the node's position. The element's link feet are its
// children, then its centre ("center"): link lines attach to the nodes and follow the
// part; start nodes can be dragged. A part of two start nodes or more is a two-terminal
// part: it shows no size handles and is placed by dragging its second start node out
// from the first.
//
// The element's class keeps the layout hosts compile against; the unit base's link-foot,
// handle and cursor operations ask these functions for an element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/vx_geometry.h"

namespace vx {

class VxElement;

// Change code of a node move: intArg the child index, x, y the new position in the
// parent's coordinates; the inverse holds the old position.
inline constexpr int32_t kChangeNodeMove = 59;

bool VxIsNode(const VxElement& element, int index);
bool VxIsStartNode(const VxElement& element, int index);
// The child indexes of the start nodes, from the bottom of the z-order up.
std::vector<int> VxStartNodes(const VxElement& element);
bool VxHasTwoStartNodes(const VxElement& element);
// Whether the children hold two start nodes or more, a sheet's too: a library sheet copied
// as an element makes a two-terminal part.
bool VxChildrenHaveTwoStartNodes(const VxElement& element);
// Node i's position in the element's coordinates.
VxPoint VxNodePosition(const VxElement& element, int index);
// Moves node i to p (the element's coordinates): the line's last point goes there (change
// 40, unrecorded), then its "onnodechange" runs (not again while it runs) and line and
// element refresh.
void VxMoveNode(VxElement& element, int index, VxPoint p);
// What change 59 does to an element: node c.intArg moves to (x, y) in the parent's
// coordinates, which then hold the old position. False for a child that is no node.
bool VxApplyNodeMove(VxElement& element, int index, double& x, double& y);

// Node i dragged to p (the element's coordinates): change 59 through the document's hub,
// or applied directly to an element without a document.
void VxDragNodeTo(VxElement& element, int index, VxPoint p);

// The point (the element's coordinates) of dragged node i snapped: onto a link foot of the
// unit under it (the element itself excepted; linked when link is set); else, with Snap on,
// Shift not held and the node one of two start nodes or more, onto the axis of the first
// other start node (within 5 pixels one way and not the other, the other coordinate on the
// grid when it shows) with a snap mark; else onto the grid in design mode.
VxPoint VxSnapNode(VxElement& element, VxPoint p, int index, bool link, bool shiftHeld);

// The node handle under a client point of a selected element in design mode: child index
// + 21, the second start node tried first; 0 for none.
int VxNodeHandleAt(const VxElement& element, VxIntPoint point);

// The element's link feet, as the unit base's operations answer them.
int VxElementFootCount(const VxElement& element);
bool VxElementFootFree(const VxElement& element, int foot);
bool VxElementFootFixed(const VxElement& element, int foot);
std::u16string VxElementFootName(const VxElement& element, int foot);
// A line child: its last point in client pixels (true); another child leaves the point as
// it is (true); false for the centre, which the base answers.
bool VxElementFootPoint(const VxElement& element, int foot, VxPoint& point);
// A start node follows its link to p (client pixels) through change 59 (true); false for
// any other foot, which moves the element as the base does.
bool VxElementMoveFoot(VxElement& element, int foot, VxPoint point);

}  // namespace vx
