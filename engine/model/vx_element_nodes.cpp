// Nodes of an element: which children are nodes, where they lie, moving and snapping one,
// the node handles, and the element's link feet.
#include "engine/model/vx_element_nodes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"

namespace vx {

namespace {

constexpr double kTolerance = 5;  // client pixels, in x and in y

// The one test for a node that the functions below share. A null child, another class, a missing
// handler or a line without points gives null, so callers may take Points().back() without
// checking for an empty line.
const VxLine* NodeLine(const VxElement& e, int index) {
    const VxUnit* child = e.UnitAt(index);
    if (child == nullptr || child->ClassId() != kClassLine || !UnitHasHandler(child, u"onnodechange")) return nullptr;
    const auto* line = static_cast<const VxLine*>(child);
    return line->PointCount() > 0 ? line : nullptr;
}

int32_t KindOf(const VxLine& line) {
    int32_t kind = 0;
    line.GetLinkMode(kind);
    return kind;
}

// Points of the element's parent (the space its children and its own bounds live in) and
// of the element itself (before its rotation).
VxPoint ParentToElement(const VxElement& e, VxPoint p) {
    // An element lying directly on a sheet has sheet coordinates as its parent's space, so that
    // step is skipped; inside another element the point goes parent, sheet, element.
    if (const VxElement* parent = e.Parent(); parent != nullptr && !parent->IsSheet()) parent->LocalToSheet(p);
    e.SheetToLocal(p);
    return p;
}

// The inverse of ParentToElement: the same two steps in the opposite order. Both must treat a
// sheet parent alike, or a move and its inverse would not meet.
VxPoint ElementToParent(const VxElement& e, VxPoint p) {
    e.LocalToSheet(p);
    if (const VxElement* parent = e.Parent(); parent != nullptr && !parent->IsSheet()) parent->SheetToLocal(p);
    return p;
}

VxPoint ElementToClient(const VxElement& e, VxPoint p) {
    e.LocalToClient(&p, 1);
    return p;
}

// The area is a square with its rim included: (100, 100) and (105, 95) are near, (100, 100) and
// (106, 100) are not.
bool Near(VxPoint a, VxPoint b) { return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance; }

// Lines whose "onnodechange" runs: a script that moves its own node does not start it again.
std::unordered_set<const VxUnit*>& Running() {
    // One set shared by all elements. The pointers serve only as keys and stay in it just while
    // VxMoveNode runs the handler.
    static std::unordered_set<const VxUnit*> running;
    return running;
}

}  // namespace

bool VxIsNode(const VxElement& element, int index) { return !element.IsSheet() && NodeLine(element, index) != nullptr; }

namespace {

// Child i would be a start node of an element holding it (also on a sheet, which has none).
bool StartNodeLine(const VxElement& element, int index) {
    const VxLine* line = NodeLine(element, index);
    if (line == nullptr) return false;
    const int32_t kind = KindOf(*line);
    return kind == 1 || kind == 3;
}

}  // namespace

bool VxIsStartNode(const VxElement& element, int index) { return !element.IsSheet() && StartNodeLine(element, index); }

std::vector<int> VxStartNodes(const VxElement& element) {
    std::vector<int> nodes;
    for (int i = 0; i < element.UnitCount(); ++i)
        if (VxIsStartNode(element, i)) nodes.push_back(i);
    return nodes;
}

// A sheet answers false here, while VxChildrenHaveTwoStartNodes below counts a sheet's children
// too.
bool VxHasTwoStartNodes(const VxElement& element) { return !element.IsSheet() && VxChildrenHaveTwoStartNodes(element); }

bool VxChildrenHaveTwoStartNodes(const VxElement& element) {
    int count = 0;
    // Each start node adds 1, and the loop stops at the second because only "two or more" matters.
    for (int i = 0; i < element.UnitCount() && count < 2; ++i) count += StartNodeLine(element, i);
    return count >= 2;
}

VxPoint VxNodePosition(const VxElement& element, int index) {
    const VxLine* line = NodeLine(element, index);
    // A child that is no node yields the element's centre instead of an error; a caller that must
    // tell the two apart asks VxIsNode first, as VxApplyNodeMove does.
    if (line == nullptr) return element.GetCenter();
    VxPoint p = line->Points().back();
    line->LocalToSheet(p);
    element.SheetToLocal(p);
    return p;
}

void VxMoveNode(VxElement& element, int index, VxPoint p) {
    auto* line = const_cast<VxLine*>(NodeLine(element, index));
    if (line == nullptr) return;
    // The two Invalidate calls enclose the move: this one runs while the element still has its old
    // extent, the last one after Refresh has brought it up to date.
    element.Invalidate(true);
    element.LocalToSheet(p);
    line->SheetToLocal(p);
    VxChange move(line, kChangeMovePoint, line->PointCount() - 1, p.x, p.y);
    line->ApplyChange(move);
    // The insert fails when this line's handler is already running. A script that moves its own
    // node thus enters here again, has the point moved and refreshed, but does not start the
    // handler a second time, which could recurse without end.
    if (Running().insert(line).second) {
        RunUnitEvent(line, u"onnodechange");
        Running().erase(line);
    }
    // The script may have deleted the line, so it is looked up before it is used again; the erase
    // above needs only the pointer's value.
    if (VxUnitExists(line)) line->Refresh();
    element.Refresh();
    element.Invalidate(false);
}

bool VxApplyNodeMove(VxElement& element, int index, double& x, double& y) {
    // Infinite or NaN coordinates are refused before anything moves, and x and y then keep what
    // the caller passed.
    if (!VxIsNode(element, index) || !std::isfinite(x) || !std::isfinite(y)) return false;
    // Read before the move, which overwrites it. The caller's x and y receive this position, so
    // applying the same change once more takes the node back.
    const VxPoint old = ElementToParent(element, VxNodePosition(element, index));
    VxMoveNode(element, index, ParentToElement(element, {x, y}));
    x = old.x;
    y = old.y;
    return true;
}

VxPoint VxSnapNode(VxElement& element, VxPoint p, int index, bool link, bool shiftHeld) {
    VxDocument* d = element.Document();
    if (d == nullptr) return p;
    // The distances below are measured in client pixels, so the reach of a snap on screen does not
    // depend on the zoom.
    VxPoint c = ElementToClient(element, p);
    if (VxSheet* sheet = d->ActiveSheet()) {
        const VxIntPoint pixel{static_cast<int32_t>(std::lround(c.x)), static_cast<int32_t>(std::lround(c.y))};
        VxUnit* target = sheet->UnitAtPoint(pixel, &element);
        // A false result from SnapToLinkFoot ends the search with c as the answer; true lets the
        // axis and grid rules have their turn.
        if (target != nullptr && !d->SnapToLinkFoot(&element, target, index, c, link, shiftHeld)) {
            element.ClientToLocal(&c, 1);
            return c;
        }
    }
    const VxSystemParams& params = SystemParams();
    const std::vector<int> starts = VxStartNodes(element);
    if (params.snap && !shiftHeld && starts.size() >= 2 && std::find(starts.begin(), starts.end(), index) != starts.end()) {
        // With start nodes 2, 5 and 7, dragging 2 measures against 5, and dragging 5 or 7 measures
        // against 2.
        const int other = starts[0] != index ? starts[0] : starts[1];
        const VxPoint o = ElementToClient(element, VxNodePosition(element, other));
        const bool alongX = std::fabs(c.x - o.x) <= kTolerance, alongY = std::fabs(c.y - o.y) <= kTolerance;
        // Exactly one axis must be close. With the other node at (100, 100), a point at (103, 180)
        // takes x = 100 and keeps its y, or the grid's; (103, 102) is close both ways and gets no
        // axis, so the node can still be set down near the other.
        if (alongX != alongY) {
            VxPoint s = c;
            d->ClientToSheet(s);
            if (params.showGrid) d->SnapPointToGrid(s);
            d->SheetToClient(s);
            if (alongX) c = {o.x, s.y};
            else c = {s.x, o.y};
            // The mark is placed while c is still in client pixels; the result is converted only
            // afterwards.
            VxMarkers::Add(c, 3);
            element.ClientToLocal(&c, 1);
            return c;
        }
    }
    if (params.showGrid && d->IsDesign()) {
        VxPoint s = p;
        element.LocalToSheet(s);
        d->SnapPointToGrid(s);
        element.SheetToLocal(s);
        return s;
    }
    return p;
}

int VxNodeHandleAt(const VxElement& element, VxIntPoint point) {
    const VxPoint at{static_cast<double>(point.x), static_cast<double>(point.y)};
    const std::vector<int> starts = VxStartNodes(element);
    const int second = starts.size() >= 2 ? starts[1] : -1;
    // The second start node goes first so that, when both lie on one spot, the drag picks up the
    // one that can be pulled out from the first. The offset of 21 keeps 0 free for "none": child 0
    // answers 21.
    if (second >= 0 && Near(at, ElementToClient(element, VxNodePosition(element, second)))) return second + 21;
    // Later children lie higher in the z-order, so counting down gives the topmost node where
    // several overlap.
    for (int i = element.UnitCount() - 1; i >= 0; --i)
        if (i != second && VxIsNode(element, i) && Near(at, ElementToClient(element, VxNodePosition(element, i))))
            return i + 21;
    return 0;
}

int VxElementFootCount(const VxElement& element) { return element.UnitCount() + 1; }

bool VxElementFootFree(const VxElement& element, int foot) { return VxIsStartNode(element, foot); }

bool VxElementFootFixed(const VxElement& element, int foot) {
    // Foot numbers are child indexes, and the number after the last child is the centre, which has
    // no child to ask.
    if (foot == element.UnitCount()) return true;
    const VxLine* line = NodeLine(element, foot);
    return line != nullptr && (KindOf(*line) == 2 || KindOf(*line) == 3);
}

std::u16string VxElementFootName(const VxElement& element, int foot) {
    const VxUnit* child = element.UnitAt(foot);
    return child != nullptr ? child->Name() : std::u16string(u"center");
}

bool VxElementFootPoint(const VxElement& element, int foot, VxPoint& point) {
    const VxUnit* child = element.UnitAt(foot);
    if (child == nullptr) return false;
    if (child->ClassId() == kClassLine) {
        const auto* line = static_cast<const VxLine*>(child);
        // A line without points has no end to report and answers false like the centre. Unlike
        // NodeLine, this function does not ask for a handler, so a plain line child also gives its
        // last point.
        if (line->PointCount() == 0) return false;
        point = line->Points().back();
        line->LocalToClient(&point, 1);
    }
    return true;
}

void VxDragNodeTo(VxElement& element, int index, VxPoint p) {
    // The change carries parent coordinates because VxApplyNodeMove reads them so; element
    // coordinates would put the node elsewhere.
    const VxPoint to = ElementToParent(element, p);
    VxChange move(&element, kChangeNodeMove, index, to.x, to.y);
    if (VxDocument* d = element.Document()) d->NotifyChange(move);
    else element.ApplyChange(move);
}

bool VxElementMoveFoot(VxElement& element, int foot, VxPoint point) {
    if (!VxIsStartNode(element, foot)) return false;
    element.ClientToLocal(&point, 1);
    VxDragNodeTo(element, foot, point);
    return true;
}

}  // namespace vx
