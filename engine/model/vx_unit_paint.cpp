// Painting, handles and hit testing of the unit base. Painting needs the drawing device,
// which the graphics driver provides; until then these draw nothing, and the hit test and
// client rectangle work from the unit's frame.
#include <algorithm>

#include "engine/document/vx_document.h"
#include "engine/model/vx_unit.h"

namespace vx {

void VxUnit::PaintContent(VxGraphics&) {}
void VxUnit::PaintHandles(VxGraphics&) {}
void VxUnit::PaintShadow(VxUnit*, VxGraphics&) {}
void VxUnit::Paint(VxGraphics&) {}
int VxUnit::PaintTo(VxGraphics&) { return 0; }
int VxUnit::PaintIn(VxGraphics&, int32_t, int32_t) { return 0; }

int VxUnit::GetHandleCursor(int, VxIntPoint, int& cursor, int& handle) {
    cursor = 0;
    handle = 0;
    return 0;
}

VxRect VxUnit::GetClientBounds() {
    if (cacheValid_) return clientBounds_;
    VxPoint corners[4];
    GetCorners(corners);
    LocalToClient(corners, 4);
    clientBounds_ = VxRect::FromPoints(corners, 4);
    cacheValid_ = true;
    return clientBounds_;
}

// The frame handle of a selected unit at a local point: 10/11 left/right middle, 12/15
// top/bottom middle, 13/14 top corners, 16/17 bottom corners; 1 for a handle whose edge
// may not move; 0 when the point is on no handle.
int VxUnit::HandleAt(VxPoint p, double t) const {
    auto near = [t](double a, double v) { return v - t <= a && a <= v + t; };
    double w = right_ - left_, h = bottom_ - top_;
    double cx = (left_ + right_) / 2, cy = (top_ + bottom_) / 2;
    int handle = 0;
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
    if (document_ && document_->IsDesign() && IsSelected() && HasHandles()) {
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
    VxIntRect r = VxRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}
                      .RoundToIntRect();
    result = IntersectsRects(&r, 1);
    return 0;
}

bool VxUnit::IntersectsRects(const VxIntRect* rects, int count) {
    VxRect own = GetClientBounds();
    for (int i = 0; i < count; ++i) {
        const VxIntRect& r = rects[i];
        if (own.left <= r.right && r.left <= own.right && own.top <= r.bottom && r.top <= own.bottom)
            return true;
    }
    return false;
}

}  // namespace vx
