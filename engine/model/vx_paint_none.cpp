// The engine built without the drawing layer (the fuzz build): painting draws nothing,
// units have no region, so the rectangle test uses the unit's frame and a line is hit
// anywhere in its frame. Keep the list in step with the files the engine's CMakeLists.txt
// leaves out of that build (vx_*_paint.cpp that need the device).
#include <algorithm>

#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit.h"

namespace vx {

void VxUnit::PaintContent(VxGraphics&) {}
// No fill is kept where nothing is painted.
void VxFillMemoDelete::operator()(VxFillMemo*) const {}
void VxUnit::PaintShadow(VxUnit*, VxGraphics&) {}
void VxUnit::Paint(VxGraphics&) {}
int VxUnit::PaintTo(VxGraphics&) { return 0; }
int VxUnit::PaintIn(VxGraphics&, int32_t, int32_t) { return 0; }
void VxUnit::PaintHandles(VxGraphics&) {}
bool VxUnit::OutlinePointToward(VxIntPoint, VxPoint&) { return false; }

bool VxUnit::IntersectsRects(const VxIntRect* rects, int count) {
    if (rects == nullptr) return false;
    VxPoint corners[4];
    GetCorners(corners);
    LocalToClient(corners, 4);
    const VxIntRect b = VxRect::FromPoints(corners, 4).ToIntRect();
    for (int i = 0; i < count; ++i) {
        const VxIntRect& r = rects[i];
        if (b.left <= r.right && r.left <= b.right && b.top <= r.bottom && r.top <= b.bottom) return true;
    }
    return false;
}

void VxShape::PaintContent(VxGraphics&) {}
void VxShape::PaintShadow(VxUnit*, VxGraphics&) {}
void VxShape::PaintHandles(VxGraphics&) {}
void VxLine::PaintContent(VxGraphics&) {}
void VxLine::PaintShadow(VxUnit*, VxGraphics&) {}
void VxLine::PaintHandles(VxGraphics&) {}
int VxLine::HitTest(VxIntPoint point) { return document_ == nullptr ? 0 : VxUnit::HitTest(point); }
VxRect VxLine::GetClientBounds() { return VxFilledUnit::GetClientBounds(); }
bool VxLine::ClipLinkedEnd(int, VxPoint&, VxPoint) { return false; }
std::vector<VxPoint> VxLine::DrawnClientPoints() {
    std::vector<VxPoint> client = Points();
    LocalToClient(client.data(), PointCount());
    return client;
}
bool VxLine::IntersectsRects(const VxIntRect* rects, int count) { return VxUnit::IntersectsRects(rects, count); }
void VxText::PaintContent(VxGraphics&) {}
void VxText::PaintShadow(VxUnit*, VxGraphics&) {}
void VxText::PaintHandles(VxGraphics&) {}
void VxElement::PaintContent(VxGraphics&) {}
void VxElement::PaintShadow(VxUnit*, VxGraphics&) {}
void VxElement::PaintHandles(VxGraphics&) {}
void VxMarkers::Add(VxPoint, int) {}
void VxMarkers::Clear(VxDocument*) {}
const std::vector<VxMarkers::Marker>& VxMarkers::List() {
    static const std::vector<Marker> none;
    return none;
}
VxDocument* VxMarkers::Owner() { return nullptr; }

}  // namespace vx
