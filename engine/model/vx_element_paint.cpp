// Painting of elements and sheets: the children shown at the current zoom in z-order,
// their shadows with the element's shadow settings, and the run-mode selection outline.
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_system_params.h"

namespace vx {

void VxElement::PaintContent(VxGraphics& dc) {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child != nullptr && child->IsShown()) child->Paint(dc);
    }
    if (document_ == nullptr || document_->IsDesign() || !document_->ShowSelection() || !IsSelected()) return;
    // Run mode shows a selected element by its outline, a zero-size one by a dot.
    const int32_t color = SystemParams().selectionLineColor;
    VxPoint corners[4];
    GetCorners(corners);
    LocalToClient(corners, 4);
    if (right_ == left_ && bottom_ == top_) {
        const int x = DeviceCoordinate(corners[0].x), y = DeviceCoordinate(corners[0].y);
        const kv::draw::Color c = ResolveColor(color, false);
        kv::draw::Pen oldPen = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, c));
        kv::draw::Brush oldBrush = dc.SelectBrush(kv::draw::Brush::Solid(c));
        kv::draw::Path dot;
        const double k = 0.5522847498308 * 5;
        dot.MoveTo({x - 5.0, double(y)});
        dot.BezierTo({x - 5.0, y - k}, {x - k, y - 5.0}, {double(x), y - 5.0});
        dot.BezierTo({x + k, y - 5.0}, {x + 5.0, y - k}, {x + 5.0, double(y)});
        dot.BezierTo({x + 5.0, y + k}, {x + k, y + 5.0}, {double(x), y + 5.0});
        dot.BezierTo({x - k, y + 5.0}, {x - 5.0, y + k}, {x - 5.0, double(y)});
        dot.CloseFigure();
        dc.StrokeAndFillPath(dot);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
        return;
    }
    kv::draw::PointF frame[4];
    for (int i = 0; i < 4; ++i) frame[i] = {corners[i].x, corners[i].y};
    DrawSelectionFrame(dc, frame, color);
}

void VxElement::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child != nullptr && child->IsShown()) child->PaintShadow(owner, dc);
    }
}

}  // namespace vx
