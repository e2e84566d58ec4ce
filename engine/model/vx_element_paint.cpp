// Painting of elements and sheets: the children shown at the current zoom in z-order,
// their shadows with the element's shadow settings, and the run-mode selection outline.
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"

namespace vx {

// Children are painted in list order, so later ones cover earlier ones, and the outline comes last
// to lie above them all. Without a document, in design mode, with selection display off or when
// not selected, the work ends after the children.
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
    // Both sides must be zero. An element that is flat in one direction only still gets the frame,
    // which then collapses to a line.
    if (right_ == left_ && bottom_ == top_) {
        const int x = DeviceCoordinate(corners[0].x), y = DeviceCoordinate(corners[0].y);
        const kv::draw::Color c = ResolveColor(color, false);
        kv::draw::Pen oldPen = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, c));
        kv::draw::Brush oldBrush = dc.SelectBrush(kv::draw::Brush::Solid(c));
        kv::draw::Path dot;
        // The usual factor for drawing a quarter circle as one Bezier curve, times the radius 5,
        // about 2.76. For a centre at (100, 50) the four curves run through (95, 50), (100, 45),
        // (105, 50) and (100, 55).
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

// The owner is handed down unchanged, so children of nested elements get the same owner as the
// outermost call named.
void VxElement::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child != nullptr && child->IsShown()) child->PaintShadow(owner, dc);
    }
}

void VxElement::PaintHandles(VxGraphics& dc) {
    VxUnit::PaintHandles(dc);
    // Nodes: child lines with an "onnodechange" handler, at their last point; a part with
    // two start nodes or more (link mode 1 or 3) is a two-terminal part.
    std::vector<VxPoint> nodes;
    int startNodes = 0;
    for (int i = 0; i < units_.Count(); ++i) {
        // The cast also turns a null child into null, so one test covers both a missing child and
        // one that is no line.
        auto* line = dynamic_cast<VxLine*>(units_.At(i));
        if (line == nullptr || line->PointCount() == 0 || !UnitHasHandler(line, u"onnodechange")) continue;
        int32_t kind = 0;
        line->GetLinkMode(kind);
        // Every node gets a handle, but only kinds 1 and 3 count here; one node of each makes two
        // and suppresses the frame or cross below.
        startNodes += kind == 1 || kind == 3;
        VxPoint p = line->Points().back();
        line->LocalToClient(&p, 1);
        nodes.push_back(p);
    }
    if (selectMode_ == 1 && startNodes < 2) {
        const kv::draw::Color color = ResolveColor(SystemParams().selectionLineColor, false);
        VxPoint corners[4];
        GetCorners(corners);
        LocalToClient(corners, 4);
        if (right_ == left_ && bottom_ == top_) {
            const int x = DeviceCoordinate(corners[0].x), y = DeviceCoordinate(corners[0].y);
            const kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, color));
            dc.MoveTo({x - 3, y - 3});
            dc.LineTo({x + 4, y + 4});
            dc.MoveTo({x + 3, y - 3});
            dc.LineTo({x - 4, y + 4});
            dc.SelectPen(old);
        } else {
            // A dotted frame whose gaps take the document's back colour.
            kv::draw::Point frame[5];
            // The fifth point repeats corner 0, which brings the polyline back to its start.
            for (int i = 0; i < 5; ++i)
                frame[i] = {DeviceCoordinate(corners[i % 4].x), DeviceCoordinate(corners[i % 4].y)};
            const kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Dot, 1, color));
            // Opaque mode is what makes the pen fill its gaps with the back colour. Mode, colour
            // and pen are put back afterwards, so later painting does not inherit them.
            const kv::draw::BackgroundMode mode = dc.SetBkMode(kv::draw::BackgroundMode::Opaque);
            const kv::draw::Color back = dc.SetBkColor(
                ResolveColor(document_ != nullptr ? document_->FileFields().backColor : 0xFFFFFF, false));
            dc.Polyline(frame, 5);
            dc.SetBkColor(back);
            dc.SetBkMode(mode);
            dc.SelectPen(old);
        }
    }
    // Handles are drawn after the frame, from the points gathered above, so that the frame does
    // not run across them.
    for (const VxPoint& p : nodes) DrawHandle(dc, DeviceCoordinate(p.x), DeviceCoordinate(p.y), 7);
}

}  // namespace vx
