// The point commands of a line that the point tools call: adding a point on a segment
// (a curve is split at its middle), deleting a point and mending the curves around it,
// and turning a segment straight or into a curve. Every edit goes through the change hub;
// the callers make one undo step of them.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_line.h"

namespace vx {

namespace {

bool IsBezier(uint8_t kind) { return (kind & 6) == 4; }
bool IsMoveTo(uint8_t kind) { return (kind & 6) == 6; }

VxPoint Mix(std::initializer_list<std::pair<double, VxPoint>> terms) {
    VxPoint r{0, 0};
    for (const auto& [w, p] : terms) r.x += w * p.x, r.y += w * p.y;
    return r;
}

}  // namespace

int VxAddPointAt(VxLine& line, VxIntPoint& position) {
    const std::vector<VxPoint>& points = line.Points();
    const std::vector<uint8_t>& kinds = line.Kinds();
    const int seg = line.SegmentAt(position);
    if (seg < 0) return -1;
    const int n = line.PointCount();
    if (seg + 1 < n && IsBezier(kinds[static_cast<size_t>(seg + 1)])) {
        // A group cut short at the end of the path repeats its last point.
        auto at = [&](int i) { return points[static_cast<size_t>(std::min(i, n - 1))]; };
        const VxPoint p0 = at(seg), p1 = at(seg + 1), p2 = at(seg + 2), p3 = at(seg + 3);
        const bool p2Present = seg + 2 < n;
        const VxPoint a = Mix({{0.5, p0}, {0.5, p1}});
        const VxPoint b = Mix({{0.25, p0}, {0.5, p1}, {0.25, p2}});
        const VxPoint m = Mix({{0.125, p0}, {0.375, p1}, {0.375, p2}, {0.125, p3}});
        const VxPoint c = Mix({{0.25, p1}, {0.5, p2}, {0.25, p3}});
        const VxPoint d = Mix({{0.5, p2}, {0.5, p3}});
        line.MovePoint(seg + 1, a.x, a.y);
        line.InsertPoint(seg + 2, b.x, b.y, kPointBezier);
        line.InsertPoint(seg + 3, m.x, m.y, kPointBezier);
        line.InsertPoint(seg + 4, c.x, c.y, kPointBezier);
        if (p2Present) line.MovePoint(seg + 5, d.x, d.y);
        else line.InsertPoint(seg + 5, d.x, d.y, kPointBezier);
        line.RefreshBounds();
        VxPoint client = m;
        line.LocalToClient(&client, 1);
        position = {static_cast<int32_t>(std::lround(client.x)), static_cast<int32_t>(std::lround(client.y))};
        return seg + 3;
    }
    VxPoint local{static_cast<double>(position.x), static_cast<double>(position.y)};
    line.ClientToLocal(&local, 1);
    line.InsertPoint(seg + 1, local.x, local.y, kPointLineTo);
    line.RefreshBounds();
    return seg + 1;
}

int VxDeletePointAt(VxLine& line, VxIntPoint position) {
    const std::vector<uint8_t>& kinds = line.Kinds();
    const int index = line.PointAt(position);
    if (index < 0 || line.PointCount() < 2) return -1;
    const uint8_t kind = kinds[static_cast<size_t>(index)];
    // The place of a bezier point in its group: 1 first control, 2 second, 0 the end.
    int place = 0;
    if (IsBezier(kind)) {
        int run = 0;
        for (int i = index - 1; i >= 0 && IsBezier(kinds[static_cast<size_t>(i)]); --i) ++run;
        place = (run + 1) % 3;
    }
    line.DeletePoint(index);
    auto kindAt = [&](int i) -> int {
        return i >= 0 && i < line.PointCount() ? kinds[static_cast<size_t>(i)] : -1;
    };
    auto bezierAt = [&](int i) { return kindAt(i) >= 0 && IsBezier(static_cast<uint8_t>(kindAt(i))); };
    if (IsMoveTo(kind)) {
        for (int k = 0; k < 2 && bezierAt(index); ++k) line.DeletePoint(index);
        if (index < line.PointCount()) line.SetPointKind(index, kind);
    } else if (IsBezier(kind)) {
        if (place == 1) {
            if (bezierAt(index) && bezierAt(index + 1)) line.DeletePoint(index);
            if (bezierAt(index)) line.SetPointKind(index, kPointLineTo);
        } else if (place == 2) {
            if (bezierAt(index)) line.SetPointKind(index, kPointLineTo);
            if (bezierAt(index - 1)) line.DeletePoint(index - 1);
        } else if (kindAt(index) >= 0 && !IsMoveTo(static_cast<uint8_t>(kindAt(index)))) {
            if (bezierAt(index)) {
                // The next curve's first control point and this one's second go: the
                // curves merge.
                line.DeletePoint(index);
                if (bezierAt(index - 1)) line.DeletePoint(index - 1);
            } else {
                line.SetPointKind(index, kind);
            }
        } else {
            if (bezierAt(index - 1)) line.DeletePoint(index - 1);
            if (bezierAt(index - 2)) line.DeletePoint(index - 2);
        }
    }
    line.RefreshBounds();
    return index;
}

bool VxStraightenSegmentAt(VxLine& line, VxIntPoint position) {
    const std::vector<uint8_t>& kinds = line.Kinds();
    const int seg = line.SegmentAt(position);
    if (seg < 0 || seg + 1 >= line.PointCount() || !IsBezier(kinds[static_cast<size_t>(seg + 1)])) return false;
    // The two control points go; the end becomes a straight one (keeping a close).
    int end = seg + 1;
    for (int k = 0; k < 2 && end + 1 < line.PointCount() && IsBezier(kinds[static_cast<size_t>(end)]); ++k) line.DeletePoint(end);
    const uint8_t kind = kinds[static_cast<size_t>(end)];
    line.SetPointKind(end, static_cast<uint8_t>(kPointLineTo | (kind & kPointClose)));
    line.RefreshBounds();
    return true;
}

bool VxCurveSegmentAt(VxLine& line, VxIntPoint position) {
    const std::vector<VxPoint>& points = line.Points();
    const std::vector<uint8_t>& kinds = line.Kinds();
    const int seg = line.SegmentAt(position);
    if (seg < 0 || seg + 1 >= line.PointCount() || IsBezier(kinds[static_cast<size_t>(seg + 1)])) return false;
    const VxPoint a = points[static_cast<size_t>(seg)], b = points[static_cast<size_t>(seg + 1)];
    const uint8_t kind = kinds[static_cast<size_t>(seg + 1)];
    const VxPoint c1 = Mix({{2.0 / 3, a}, {1.0 / 3, b}}), c2 = Mix({{1.0 / 3, a}, {2.0 / 3, b}});
    line.InsertPoint(seg + 1, c1.x, c1.y, kPointBezier);
    line.InsertPoint(seg + 2, c2.x, c2.y, kPointBezier);
    line.SetPointKind(seg + 3, static_cast<uint8_t>(kPointBezier | (kind & kPointClose)));
    line.RefreshBounds();
    return true;
}

}  // namespace vx
