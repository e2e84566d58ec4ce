// Painting and hit testing of lines: the fill of a closed figure, the stroke in the line's
// style, labels, the shadow, point handles, and the hit test of points, segments and the
// filled inside.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

std::vector<kv::draw::PointF> ToPointsF(const std::vector<VxPoint>& points) {
    std::vector<kv::draw::PointF> out(points.size());
    for (size_t i = 0; i < points.size(); ++i) out[i] = {points[i].x, points[i].y};
    return out;
}

// Bezier control points are the first two of each run of three bezier kinds; the third
// is the segment's end point, on the curve.
std::vector<bool> ControlPoints(const std::vector<uint8_t>& kinds) {
    std::vector<bool> control(kinds.size(), false);
    int run = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if ((kinds[i] & ~kPointClose) == kPointBezier) {
            control[i] = run % 3 != 2;
            ++run;
        } else {
            run = 0;
        }
    }
    return control;
}

// The direction from a to b in degrees, [0, 360); near-vertical vectors give 90 or 270,
// equal points 0.
double Direction(VxPoint a, VxPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) <= 0.0001) return dy > 0 ? 90 : dy < 0 ? 270 : 0;
    double d = std::atan(dy / dx) * 180 / kVxPi;
    if (dx < 0) d += 180;
    return NormalizeAngle(d);
}

bool WithinBox(const VxPoint& p, VxIntPoint q) {
    return std::fabs(p.x - q.x) <= kVxHitTolerance && std::fabs(p.y - q.y) <= kVxHitTolerance;
}

}  // namespace

void VxLine::PaintContent(VxGraphics& dc) {
    if (points_.empty()) return;
    const int n = PointCount();
    if (n == 1) {
        const auto* sheet = dynamic_cast<const VxElement*>(parent_);
        if (document_ != nullptr && document_->IsDesign() && sheet != nullptr && sheet->IsSheet()) {
            VxPoint p = points_[0];
            LocalToClient(&p, 1);
            const int x = DeviceCoordinate(p.x), y = DeviceCoordinate(p.y);
            kv::draw::Pen old =
                dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, ResolveColor(lineColor_, false)));
            dc.MoveTo({x - 3, y - 3});
            dc.LineTo({x + 4, y + 4});
            dc.MoveTo({x + 3, y - 3});
            dc.LineTo({x - 4, y + 4});
            dc.SelectPen(old);
        }
        VxFilledUnit::PaintContent(dc);
        return;
    }
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    if (n >= 3 && IsFilled()) FillUnitInside(dc, *this, false);
    // Arrows sit on the ends of open stroked lines, turned along the end segments; the
    // stroke stops where it enters them.
    VxUnit* arrows[2] = {nullptr, nullptr};
    if (lineType_ != 0 && (n == 2 || (pattern_ == 0 && picture_ == nullptr))) {
        auto place = [&](const char16_t* name, int from, int end) -> VxUnit* {
            VxUnit* arrow = GetDecoration(name);
            if (arrow == nullptr) return nullptr;
            const VxPoint tip = points_[static_cast<size_t>(end)];
            VxChange turn(arrow, kChangeAngle, 0, Direction(points_[static_cast<size_t>(from)], tip));
            arrow->ApplyChange(turn);
            VxChange move(arrow, kChangeOffset, 0, tip.x - arrow->XOrigin(), tip.y - arrow->YOrigin());
            arrow->ApplyChange(move);
            arrow->InvalidateBoundsCache();
            const VxPoint a = client[static_cast<size_t>(from)], b = client[static_cast<size_t>(end)];
            kv::draw::PointF to{b.x, b.y}, cut;
            if (NearestOutlinePoint(*arrow, {a.x, a.y}, to, cut)) client[static_cast<size_t>(end)] = {cut.x, cut.y};
            return arrow;
        };
        if (startArrow_ != 0) arrows[0] = place(u"arrow1", 1, 0);
        if (endArrow_ != 0) arrows[1] = place(u"arrow2", n - 2, n - 1);
    }
    const std::vector<kv::draw::PointF> pts = ToPointsF(client);
    if (lineOffset_ == 0) StrokeUnitPath(dc, *this, pts.data(), kinds_.data(), n);
    for (VxUnit* arrow : arrows)
        if (arrow != nullptr) arrow->Paint(dc);
    if (document_ != nullptr && !document_->IsDesign() && document_->ShowSelection() && IsSelected()) {
        // The selection shows as the path stroked again in the selection line style.
        VxLineStyle style = UnitLineStyle(*this, dc.IsPrinting());
        style.lineType = SystemParams().selectionLineType;
        style.color = SystemParams().selectionLineColor;
        StrokePath(dc, style, pts.data(), kinds_.data(), n, false);
    }
    VxFilledUnit::PaintContent(dc);
}

void VxLine::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    PaintShadowFigure(owner, dc, points_);
}

void VxLine::PaintHandles(VxGraphics& dc) {
    VxUnit::PaintHandles(dc);
    const int n = PointCount();
    if (n == 0) return;
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    const std::vector<bool> control = ControlPoints(kinds_);
    const bool selected = IsSelected(), link = IsLinkLine();
    for (int i = 0; i < n; ++i) {
        int image;
        if (i == 0) image = selected ? 9 : 11;
        else if (i == n - 1) image = selected ? 10 : 12;
        else if (link || control[static_cast<size_t>(i)]) continue;
        else image = selected ? 4 : 8;
        DrawHandle(dc, DeviceCoordinate(client[static_cast<size_t>(i)].x), DeviceCoordinate(client[static_cast<size_t>(i)].y),
                   image);
    }
}

int VxLine::HitTest(VxIntPoint point) {
    if (document_ == nullptr) return 0;
    if (VxUnit::HitTest(point) == 0) return 0;
    const int n = PointCount();
    if (n == 0) return 0;
    std::vector<VxPoint> client = points_;
    LocalToClient(client.data(), n);
    if (document_->IsDesign() && (IsSelected() || n == 1 || IsLinkLine())) {
        const std::vector<bool> control = ControlPoints(kinds_);
        std::vector<int> order{0};
        if (n > 1) order.push_back(n - 1);
        for (int i = 1; i < n - 1; ++i) order.push_back(i);
        for (int i : order) {
            if (!WithinBox(client[static_cast<size_t>(i)], point)) continue;
            if (control[static_cast<size_t>(i)]) break;  // a control point in the way ends the search
            if (n == 1) return 1;
            if (i == 0) return 21;
            if (i == n - 1) return 22;
            return IsLinkLine() ? 1 : 23;
        }
    }
    if (n >= 3 && (pattern_ != 0 || picture_ != nullptr) && UnitContainsPoint(*this, point)) return 1;
    auto near = [point](double x1, double y1, double x2, double y2) { return SegmentMeetsBox(x1, y1, x2, y2, point); };
    if (n >= 2 && ForEachOutlineSegment(client.data(), kinds_.data(), n, near) >= 0) return 1;
    for (int i = 0; i < LabelCount(); ++i) {
        VxText* label = LabelAt(i);
        if (label != nullptr && label->IsShown() && label->HitTest(point) != 0) return 1;
    }
    return 0;
}

}  // namespace vx
