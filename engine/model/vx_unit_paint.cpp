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

int VxUnit::HitTest(VxIntPoint point) {
    VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
    ClientToLocal(&p, 1);
    double t = UnzoomLength(3);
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
