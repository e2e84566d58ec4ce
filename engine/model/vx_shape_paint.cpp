// Painting of shapes: the fill clipped to the outline, the outline stroke (or the dotted
// focus rectangle of an unrotated "1,1" rectangle), the label, and the shadow.
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_shape.h"

namespace vx {
namespace {

// The system's dotted focus rectangle: every other pixel inverted, right and bottom
// exclusive.
void DrawFocusRect(VxGraphics& dc, int left, int top, int right, int bottom) {
    if (right - left < 1 || bottom - top < 1) return;
    // Right and bottom are exclusive: for 0, 0, 10, 5 the line runs through x 9 and y 4, and the
    // fifth point closes it.
    const kv::draw::Point pts[5] = {
        {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Dot, 1, 0));
    // Inverting means that drawing the same rectangle twice restores the pixels.
    kv::draw::LineRop rop = dc.SetLineRop(kv::draw::LineRop::Not);
    kv::draw::BackgroundMode mode = dc.SetBkMode(kv::draw::BackgroundMode::Transparent);
    dc.Polyline(pts, 5);
    dc.SetBkMode(mode);
    dc.SetLineRop(rop);
    dc.SelectPen(old);
}

// The points are compared after conversion to client coordinates, so a rotated rectangle fails the
// exact tests and gets an ordinary stroke.
bool IsFocusRectangle(const std::vector<kv::draw::PointF>& p) {
    return p.size() == 4 && p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
}

}  // namespace

void VxShape::PaintContent(VxGraphics& dc) {
    EnsureOutline();
    FillUnitInside(dc, *this, VxAttributeNameIs(type_, u"circle"));
    if (lineType_ != 0 && outline_ && !outline_->points.empty()) {
        std::vector<VxPoint> client = outline_->points;
        LocalToClient(client.data(), static_cast<int>(client.size()));
        std::vector<kv::draw::PointF> pts(client.size());
        for (size_t i = 0; i < client.size(); ++i) pts[i] = {client[i].x, client[i].y};
        const std::vector<std::string>& types = LineTypes();
        // The index is checked against the table first, so a line type beyond its end counts as
        // not dotted.
        const bool dotted = lineType_ < types.size() && types[lineType_] == "1,1";
        if (lineWidth_ == 0 && lineColor_ == 0 && dotted && IsFocusRectangle(pts)) {
            // The added 1 offsets the exclusive edges of DrawFocusRect: a right corner at 20 is
            // passed as 21 and drawn at 20.
            DrawFocusRect(dc, DeviceCoordinate(pts[0].x), DeviceCoordinate(pts[0].y), DeviceCoordinate(pts[1].x) + 1,
                          DeviceCoordinate(pts[2].y) + 1);
        } else {
            StrokeUnitPath(dc, *this, pts.data(), outline_->kinds.data(), static_cast<int>(pts.size()));
        }
    }
    // The base class paints last, so its content lies over fill and stroke.
    VxFilledUnit::PaintContent(dc);
}

void VxShape::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    EnsureOutline();
    PaintShadowFigure(owner, dc, outline_->points);
}

void VxShape::PaintHandles(VxGraphics& dc) {
    VxUnit::PaintHandles(dc);
    for (int node = 0; node < 2; ++node) {
        if (!HasNode(node)) continue;
        // HitTest compares against these same outline ends, so marker and sensitive area coincide.
        VxPoint p = GetNodePoint(node);
        LocalToClient(&p, 1);
        DrawHandle(dc, DeviceCoordinate(p.x), DeviceCoordinate(p.y), 7);
    }
}

}  // namespace vx
