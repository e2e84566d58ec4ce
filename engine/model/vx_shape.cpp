// Shape units: standard outlines of rectangles and ellipses, the cached outline and when it
// is dropped, and the label inset of circles.
#include "engine/model/vx_shape.h"

#include <cmath>

#include "engine/document/vx_document.h"
#include "engine/script/vx_script_class.h"

namespace vx {

namespace {

// The control distance of a cubic bezier quarter circle, as a fraction of the radius.
constexpr double kQuarterCircle = 0.5522847498308;

}  // namespace

std::vector<VxDocument*>& VxShapeLibraries() {
    static std::vector<VxDocument*> libraries;
    return libraries;
}

VxSheet* VxFindLibraryShape(std::u16string_view name) {
    if (name.empty()) return nullptr;
    for (VxDocument* library : VxShapeLibraries())
        if (VxSheet* sheet = library != nullptr ? library->SheetByName(name) : nullptr) return sheet;
    return nullptr;
}

VxShape::VxShape(VxDocument* document) : VxFilledUnit(document) {}

int32_t VxShape::ScriptClassId() const { return kVxClassShape; }

int VxShape::StandardOutline(std::u16string_view type, const VxRect& b, std::vector<VxPoint>& points,
                             std::vector<uint8_t>& kinds) {
    points.clear();
    kinds.clear();
    if (VxAttributeNameIs(type, u"rect")) {
        points = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        kinds = {kPointMoveTo, kPointLineTo, kPointLineTo, kPointLineTo | kPointClose};
    } else if (VxAttributeNameIs(type, u"circle")) {
        const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        const double gx = (b.right - b.left) / 2 * kQuarterCircle, gy = (b.bottom - b.top) / 2 * kQuarterCircle;
        points = {{b.left, cy},
                  {b.left, cy - gy}, {cx - gx, b.top}, {cx, b.top},
                  {cx + gx, b.top}, {b.right, cy - gy}, {b.right, cy},
                  {b.right, cy + gy}, {cx + gx, b.bottom}, {cx, b.bottom},
                  {cx - gx, b.bottom}, {b.left, cy + gy}, {b.left, cy}};
        kinds.assign(13, kPointBezier);
        kinds.front() = kPointMoveTo;
        kinds.back() = kPointBezier | kPointClose;
    }
    return static_cast<int>(points.size());
}

int VxShape::BuildOutline(std::vector<VxPoint>& points, std::vector<uint8_t>& kinds) const {
    const VxRect bounds{left_, top_, right_, bottom_};
    if (StandardOutline(type_, bounds, points, kinds) > 0) return static_cast<int>(points.size());
    // Library figures are computed by their library sheet; without one the shape is a
    // rectangle.
    return StandardOutline(u"rect", bounds, points, kinds);
}

void VxShape::EnsureOutline() {
    if (outlinePoints_.empty()) BuildOutline(outlinePoints_, outlineKinds_);
}

const std::vector<VxPoint>& VxShape::OutlinePoints() {
    EnsureOutline();
    return outlinePoints_;
}

const std::vector<uint8_t>& VxShape::OutlineKinds() {
    EnsureOutline();
    return outlineKinds_;
}

VxPoint VxShape::LabelInset() const {
    const double rx = (right_ - left_) / 2, ry = (bottom_ - top_) / 2;
    if (!VxAttributeNameIs(type_, u"circle") || rx <= 0.001 || ry <= 0.001) return {0, 0};
    const double d = 2 / rx + 2 / ry;
    const double c = 1 / (rx * rx) + 1 / (ry * ry);
    const double b = (d - std::sqrt(d * d - 4 * c)) / (2 * c);
    return {b, b};
}

int VxShape::HitTest(VxIntPoint point) {
    if (document_ == nullptr || VxUnit::HitTest(point) == 0) return 0;
    EnsureOutline();
    std::vector<VxPoint> client = outlinePoints_;
    LocalToClient(client.data(), static_cast<int>(client.size()));
    const int count = static_cast<int>(client.size());
    if (pattern_ != 0) {
        // Even-odd rule: a ray to the right of the point crosses the outline an odd
        // number of times when the point is inside.
        const double px = point.x, py = point.y;
        bool inside = false;
        ForEachOutlineSegment(client.data(), outlineKinds_.data(), count, [&](double x1, double y1, double x2, double y2) {
            if ((y1 > py) != (y2 > py) && px < x1 + (py - y1) * (x2 - x1) / (y2 - y1)) inside = !inside;
            return false;
        });
        if (inside) return 1;
    }
    auto near = [point](double x1, double y1, double x2, double y2) { return SegmentMeetsBox(x1, y1, x2, y2, point); };
    return ForEachOutlineSegment(client.data(), outlineKinds_.data(), count, near) >= 0 ? 1 : 0;
}

void VxShape::Loaded() {
    if (type_.empty()) SetType(u"rect");
    VxFilledUnit::Loaded();
}

bool VxShape::ApplyChange(VxChange& c) {
    bool handled = VxFilledUnit::ApplyChange(c);
    if (handled && c.code >= kChangeMoveInFrame && c.code <= kChangeOffset) {
        outlinePoints_.clear();
        outlineKinds_.clear();
    }
    return handled;
}

void VxShape::OffsetBy(double dx, double dy) {
    VxFilledUnit::OffsetBy(dx, dy);
    for (VxPoint& p : outlinePoints_) p.x += dx, p.y += dy;
}

int VxShape::Refresh() {
    BuildOutline(outlinePoints_, outlineKinds_);
    return VxFilledUnit::Refresh();
}

}  // namespace vx
