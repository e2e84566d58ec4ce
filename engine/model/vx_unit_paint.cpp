// Hit testing of the unit base: the cached client rectangle, the eight frame handles with
// their cursors and the rectangle conversion of rubber-band selection. The painting that
// needs the drawing device is in vx_unit_device_paint.cpp.
#include <algorithm>
#include <cmath>

#include "engine/document/vx_document.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit.h"

namespace vx {
namespace {

// Works out where a unit lies in client pixels and what a mouse point meets on it. GetClientBounds
// maps the unit's corners, stretched by any shadow, to the client and caches the box; HitTest goes
// the other way, bringing the point into the unit's own frame, where HandleAt can compare plain
// edges. GetHandleCursor turns the resulting hit code into a tool and a cursor number. The current
// unit kept here is shared state: all three treat it like a selected one.
VxUnit* currentUnit = nullptr;

// MK_CONTROL of the key flags that come with mouse messages.
constexpr int kKeyControl = 0x0008;

}  // namespace

// The walk does not stop at the first shadow, so the outermost one wins: for a shadowed unit
// inside a shadowed group the group is returned. The root, which has no parent, is not considered.
VxUnit* ShadowOwnerOf(VxUnit* unit) {
    VxUnit* found = nullptr;
    for (VxUnit* u = unit; u != nullptr && u->Parent() != nullptr; u = u->Parent()) {
        bool visible = false;
        u->get_ShadowVisible(visible);
        if (visible) found = u;
    }
    return found;
}

// Carries two points, the owner's origin and the origin plus the offset, through client
// coordinates into the unit's frame and subtracts them. Translations cancel and only turn and
// scale remain: with an unrotated owner and a unit turned by 90 degrees, an offset along x comes
// out along the unit's y axis.
VxPoint ShadowOffsetIn(const VxUnit& owner, const VxUnit& unit) {
    double ox = 0, oy = 0, sx = 0, sy = 0;
    owner.get_XOrigin(ox);
    owner.get_YOrigin(oy);
    owner.get_ShadowOffsetX(sx);
    owner.get_ShadowOffsetY(sy);
    VxPoint a{ox, oy}, b{ox + sx, oy + sy};
    owner.LocalToClient(&a, 1);
    owner.LocalToClient(&b, 1);
    unit.ClientToLocal(&a, 1);
    unit.ClientToLocal(&b, 1);
    return {b.x - a.x, b.y - a.y};
}

VxUnit* CurrentUnit() { return currentUnit; }
void SetCurrentUnit(VxUnit* unit) { currentUnit = unit; }

namespace {
int currentPointIndex = -1;
}  // namespace
int CurrentPointIndex() { return currentPointIndex; }
void SetCurrentPointIndex(int index) { currentPointIndex = index; }

// Expects 0 to 360 degrees. The first two tests take the sectors within 22 degrees of an axis, so
// the last two see diagonals alone: 45 and 225 give 112, 135 and 315 give 107.
int CursorForAngle(double a) {
    if ((a >= 0 && a <= 22) || (a >= 158 && a <= 202) || a >= 338) return 119;
    if ((a >= 68 && a <= 112) || (a >= 248 && a <= 292)) return 118;
    if ((a > 90 && a < 180) || a > 270) return 107;
    return 112;
}

int VxUnit::GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) {
    // A caller that already knows the hit code passes it in; -1 asks for the test here. On a miss
    // tool is left as it was.
    if (hit == -1) hit = HitTest(point);
    if (hit == 0) return 0;
    const bool marked = IsSelected() || this == CurrentUnit();
    // A node handle of a selected part drags the node (an element's hit codes above 20).
    if (hit > 20 && marked && ClassId() == kClassElement && document_ != nullptr && document_->IsDesign()) {
        tool = 154;
        return 115;
    }
    if (!marked || hit == 1 || hit < 10 || hit > 17) {
        if (ClassId() >= 0 && (flags & kKeyControl) != 0 && SystemParams().ctrlDup) {
            tool = 152;
            return 106;
        }
        // Inside a part, a text under the mouse that is being edited (or a table cell)
        // takes the caret instead of the move.
        if (ClassId() == kClassElement) {
            int position = 0;
            while (VxUnit* child = NextChild(position)) {
                if (child->ClassId() != kClassText && child->ClassId() != kClassElement) continue;
                // Starting from -1 makes each child test the point itself. Nested elements search
                // their own children the same way, and only 116 is passed up.
                int childTool = 0, childHit = -1;
                if (child->GetHandleCursor(flags, point, childTool, childHit) == 116) {
                    tool = childTool;
                    return 116;
                }
            }
        }
        tool = 148;
        return 103;
    }
    tool = 153;
    // On a turned unit the handle code no longer tells a screen direction, so the angle from the
    // centre to the mouse decides. atan2 gives -180 to 180 and must be normalised first: a raw -90
    // would match no range and fall through to 112.
    if (angle_ != 0) {
        VxPoint centre = GetCenter();
        LocalToClient(&centre, 1);
        const double degrees = std::atan2(point.y - centre.y, point.x - centre.x) * 180 / kVxPi;
        return CursorForAngle(NormalizeAngle(degrees));
    }
    switch (hit) {
    case 10:
    case 11: return 119;
    case 12:
    case 15: return 118;
    default: break;
    }
    // Handles 13 and 17 lie on the diagonal from left-top to right-bottom, which changes its slant
    // on screen when y points up: hit 13 gives 112 with y down and 107 with y up.
    const bool yUp = document_ != nullptr && document_->Coordinate() != 0;
    const bool falling = hit == 13 || hit == 17;
    return falling != yUp ? 112 : 107;
}

VxRect VxUnit::GetClientBounds() {
    if (cacheValid_) return CachedClientBounds();
    VxPoint corners[4];
    GetCorners(corners);
    // The corners are still local here, so the shadow offset must be in this unit's axes too. Only
    // the side the shadow falls on moves: 0 to 100 with dx 5 becomes 0 to 105, with dx -5 it
    // becomes -5 to 100.
    if (VxUnit* owner = ShadowOwnerOf(this)) {
        const VxPoint d = ShadowOffsetIn(*owner, *this);
        const double dx = d.x, dy = d.y;
        // Corners: left-top, right-top, right-bottom, left-bottom.
        if (dx > 0) corners[1].x += dx, corners[2].x += dx;
        else if (dx < 0) corners[0].x += dx, corners[3].x += dx;
        if (dy > 0) corners[2].y += dy, corners[3].y += dy;
        else if (dy < 0) corners[0].y += dy, corners[1].y += dy;
    }
    LocalToClient(corners, 4);
    VxRect r = VxRect::FromPoints(corners, 4);
    if (ClassId() == kClassText) {
        r.right += 1;
        r.bottom += 1;
    }
    // Added after the mapping, so the margin is in client pixels at any zoom. The cached box thus
    // reflects the selection and design state at the time it was worked out.
    if (document_ != nullptr && document_->IsDesign() && (IsSelected() || this == CurrentUnit()))
        r.Inflate(kVxHitTolerance, kVxHitTolerance);
    return CacheClientBounds(r);
}

// The frame handle of a selected unit at a local point: 10/11 left/right middle, 12/15
// top/bottom middle, 13/14 top corners, 16/17 bottom corners; 1 for a handle whose edge
// may not move; 0 when the point is on no handle.
int VxUnit::HandleAt(VxPoint p, double t) const {
    auto near = [t](double a, double v) { return v - t <= a && a <= v + t; };
    double w = right_ - left_, h = bottom_ - top_;
    double cx = (left_ + right_) / 2, cy = (top_ + bottom_) / 2;
    int handle = 0;
    // Corner handles need room beside the middle ones: with t = 3 a side of 12 or less leaves only
    // the middles, as the two bands would meet.
    if (w > 4 * t && h > 4 * t) {
        if (near(p.x, left_) && near(p.y, top_)) handle = 13;
        else if (near(p.x, left_) && near(p.y, bottom_)) handle = 16;
        else if (near(p.x, right_) && near(p.y, top_)) handle = 14;
        else if (near(p.x, right_) && near(p.y, bottom_)) handle = 17;
    }
    if (handle == 0 && near(p.x, cx)) {
        if (near(p.y, top_)) handle = 12;
        else if (near(p.y, bottom_)) handle = 15;
    }
    if (handle == 0 && near(p.y, cy)) {
        if (near(p.x, left_)) handle = 10;
        else if (near(p.x, right_)) handle = 11;
    }
    if (handle == 0) return 0;
    // A blocked handle answers 1, a hit on the body. With only horizontal resizing allowed, 12 and
    // 15 become 1 while the corners keep their codes.
    bool horizontal = CanResize(1), vertical = CanResize(2);
    if (!horizontal && !vertical) return 1;
    if (horizontal && !vertical && (handle == 12 || handle == 15)) return 1;
    if (vertical && !horizontal && (handle == 10 || handle == 11)) return 1;
    return handle;
}

int VxUnit::HitTest(VxIntPoint point) {
    VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
    ClientToLocal(&p, 1);
    double t = UnzoomLength(3);
    // Handles come first, because the rectangle test below would answer 1 for the same points.
    if (document_ && document_->IsDesign() && (IsSelected() || this == CurrentUnit()) && HasHandles()) {
        if (int handle = HandleAt(p, t); handle != 0) return handle;
    }
    return (left_ - t <= p.x && p.x <= right_ + t && top_ - t <= p.y && p.y <= bottom_ + t) ? 1 : 0;
}

int VxUnit::Touches(double left, double top, double right, double bottom, bool& result) {
    VxPoint a{left, top}, b{right, bottom};
    if (document_) {
        document_->SheetToClient(a);
        document_->SheetToClient(b);
    }
    // Sorted after the conversion, since a sheet with y pointing up swaps top and bottom on the
    // way to the client.
    VxIntRect r = VxRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.ToIntRect();
    result = IntersectsRects(&r, 1);
    return 0;
}

void VxUnit::RotateRect(VxRect& rect) const {
    // All four corners are needed, as two opposite ones do not bound a turned rectangle: a 10 by
    // 10 square turned by 45 degrees gives a box about 14.14 wide.
    VxPoint corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    LocalToSheetN(corners, 4);
    rect = VxRect::FromPoints(corners, 4);
}

}  // namespace vx
