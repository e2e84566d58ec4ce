// Shape units: standard outlines of rectangles and ellipses, the cached outline and when it
// is dropped, and the label inset of circles.
#include "engine/model/vx_shape.h"

#include <cmath>

#include "engine/document/vx_document.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_unit_binary_fields.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// The control distance of a cubic bezier quarter circle, as a fraction of the radius.
constexpr double kQuarterCircle = 0.5522847498308;

}  // namespace

// The list is built on the first call, so code that runs during start-up can already use it. It
// holds plain pointers and deletes nothing; the loops in this file accept null entries and skip
// them.
std::vector<VxDocument*>& VxShapeLibraries() {
    static std::vector<VxDocument*> libraries;
    return libraries;
}

// The first match in load order wins here, while BuildOutline lets the last library whose event
// succeeds decide, so the two can settle on different sheets when a name occurs twice.
VxSheet* VxFindLibraryShape(std::u16string_view name) {
    if (name.empty()) return nullptr;
    for (VxDocument* library : VxShapeLibraries())
        if (VxSheet* sheet = library != nullptr ? library->SheetByName(name) : nullptr) return sheet;
    return nullptr;
}

VxShape::VxShape(VxDocument* document) : VxFilledUnit(document) {}

int32_t VxShape::ScriptClassId() const { return kVxClassShape; }

// Both vectors are emptied first, so an unrecognised type returns 0 with nothing left over from an
// earlier figure. BuildOutline relies on that 0 to turn to the libraries.
int VxShape::StandardOutline(std::u16string_view type, const VxRect& b, std::vector<VxPoint>& points,
                             std::vector<uint8_t>& kinds) {
    points.clear();
    kinds.clear();
    if (VxAttributeNameIs(type, u"rect")) {
        points = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        kinds = {kPointMoveTo, kPointLineTo, kPointLineTo, kPointLineTo | kPointClose};
    } else if (VxAttributeNameIs(type, u"circle")) {
        // One start point and four curves of three points make 13. For bounds 0, 0, 100, 50 the
        // centre is (50, 25), gx is about 27.61 and gy about 13.81; the first curve leaves (0, 25)
        // with controls (0, 11.19) and (22.39, 0) and ends at (50, 0).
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

namespace {

// Sets the declared properties of `to` that `from` declares too to the values of `from`.
void CopyDeclaredProperties(VxUnit& from, VxUnit& to) {
    // Only properties declared on both sides are copied, so a name known to one side alone is
    // passed over. GetPropertyValue hands over a value that must be released with Delete after
    // use.
    VxOwnedList* table = from.MemberTable();
    for (int i = 0; table != nullptr && i < table->Count(); ++i) {
        const VxScriptValue* member = table->At(i);
        if (member->type != kVxProperty || member->Name() == nullptr) continue;
        const std::u16string name(member->Name());
        const VxScriptValue* target = to.FindMember(name);
        if (target == nullptr || target->type != kVxProperty) continue;
        if (VxScriptValue* value = from.GetPropertyValue(name)) {
            to.SetPropertyValue(name, *value);
            VxScriptValue::Delete(value);
        }
    }
}

// The library sheet takes the shape's bounds and declared properties.
void PrepareLibrarySheet(VxShape& shape, VxSheet& sheet) {
    // A library sheet is shared by every shape of its type and keeps the state of the last one, so
    // bounds and properties must be set again before each event run.
    sheet.SetRect(shape.Left(), shape.Top(), shape.Right(), shape.Bottom());
    if (shape.MemberTable() != nullptr) {
        sheet.EnsureMemberTable();
        CopyDeclaredProperties(shape, sheet);
    }
}

// The points of the sheet's first unit when it is a line with points.
bool FirstLineOutline(const VxSheet& sheet, std::vector<VxPoint>& points, std::vector<uint8_t>& kinds) {
    const VxUnit* first = sheet.UnitAt(0);
    // The class check is what makes the cast to VxLine valid; keep it ahead of the cast.
    if (first == nullptr || first->ClassId() != kClassLine) return false;
    const auto* line = static_cast<const VxLine*>(first);
    points = line->Points();
    kinds = line->Kinds();
    return !points.empty();
}

// The line at a z-order index of a library sheet that handles node moves, or null.
VxLine* NodeLine(VxSheet* sheet, int node) {
    VxUnit* unit = sheet != nullptr ? sheet->UnitAt(node) : nullptr;
    if (unit == nullptr || unit->ClassId() != kClassLine || !UnitHasHandler(unit, u"onnodechange")) return nullptr;
    return static_cast<VxLine*>(unit);
}

}  // namespace

int VxShape::BuildOutline(std::vector<VxPoint>& points, std::vector<uint8_t>& kinds) {
    const VxRect bounds{left_, top_, right_, bottom_};
    // The built-in names are tried first, so a library sheet called "rect" or "circle" never
    // replaces the standard figure.
    if (StandardOutline(type_, bounds, points, kinds) > 0) return static_cast<int>(points.size());
    bool found = false;
    for (VxDocument* library : VxShapeLibraries()) {
        VxSheet* sheet = library != nullptr ? library->SheetByName(type_) : nullptr;
        if (sheet == nullptr) continue;
        PrepareLibrarySheet(*this, *sheet);
        // RunUnitEvent also answers 0 when no script layer is registered, so 0 alone does not
        // prove that a handler ran; the handler is therefore asked for first.
        if (!UnitHasHandler(sheet, u"onresize") || RunUnitEvent(sheet, u"onresize") != 0) continue;
        // The line is read into temporaries, so a later library without a usable line leaves the
        // outline of an earlier one in place.
        std::vector<VxPoint> p;
        std::vector<uint8_t> k;
        if (FirstLineOutline(*sheet, p, k)) {
            points = std::move(p);
            kinds = std::move(k);
            found = true;
        }
    }
    // Without a library figure the shape is a rectangle.
    return found ? static_cast<int>(points.size()) : StandardOutline(u"rect", bounds, points, kinds);
}

bool VxShape::HasNode(int node) const {
    // The node number doubles as the z-order index of the line that handles it, which limits a
    // figure to nodes 0 and 1.
    if (node != 0 && node != 1) return false;
    for (VxDocument* library : VxShapeLibraries())
        if (library != nullptr && NodeLine(library->SheetByName(type_), node) != nullptr) return true;
    return false;
}

VxPoint VxShape::GetNodePoint(int node) {
    EnsureOutline();
    if (outline_->points.empty()) return GetCenter();
    return node == 0 ? outline_->points.back() : outline_->points.front();
}

void VxShape::MoveNode(int node, VxPoint point) {
    if (node != 0 && node != 1) return;
    for (VxDocument* library : VxShapeLibraries()) {
        VxSheet* sheet = library != nullptr ? library->SheetByName(type_) : nullptr;
        VxLine* line = NodeLine(sheet, node);
        if (line == nullptr) continue;
        // The line's end is moved before the event so that the handler finds the new position. On
        // a line of five points node 0 moves point 4 and node 1 moves point 0.
        line->MovePoint(node == 0 ? line->PointCount() - 1 : 0, point.x, point.y);
        PrepareLibrarySheet(*this, *sheet);
        RunUnitEvent(line, u"onnodechange");
        // BuildOutline computes a library figure from bounds and declared properties alone.
        // Without this copy back, the result of the drag would be lost at the next rebuild.
        if (sheet->MemberTable() != nullptr && memberTable_ != nullptr) CopyDeclaredProperties(*sheet, *this);
        std::vector<VxPoint> p;
        std::vector<uint8_t> k;
        if (FirstLineOutline(*sheet, p, k)) {
            if (!outline_) outline_ = std::make_unique<Outline>();
            outline_->points = std::move(p);
            outline_->kinds = std::move(k);
        }
        Invalidate(false);
    }
}

// Only the change is announced here; the node itself is moved in the kChangeShapeNode branch of
// ApplyChange, which also keeps the old point for undo.
int VxShape::DragNodeTo(int node, double x, double y) {
    Notify(VxChange(this, kChangeShapeNode, node, x, y));
    return 0;
}

// A node of a marked library figure takes the node tool before the body's move.
int VxShape::GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) {
    // A hit of -1 means not tested yet. HitTest answers 21 for node 0 and 22 for node 1, hence the
    // limit of 20 below.
    if (hit == -1) hit = HitTest(point);
    if (hit <= 20 || !(IsSelected() || CurrentUnit() == this)) return VxFilledUnit::GetHandleCursor(flags, point, tool, hit);
    tool = 154;
    return 115;
}

void VxShape::EnsureOutline() {
    if (!outline_) outline_ = std::make_unique<Outline>();
    // An empty point list counts as missing, so it is built again on the next request.
    if (outline_->points.empty()) BuildOutline(outline_->points, outline_->kinds);
}

// The reference points into the cache and ends when ApplyChange drops the outline; do not hold it
// across a change of bounds.
const std::vector<VxPoint>& VxShape::OutlinePoints() {
    EnsureOutline();
    return outline_->points;
}

const std::vector<uint8_t>& VxShape::OutlineKinds() {
    EnsureOutline();
    return outline_->kinds;
}

VxPoint VxShape::LabelInset() const {
    const double rx = (right_ - left_) / 2, ry = (bottom_ - top_) / 2;
    if (!VxAttributeNameIs(type_, u"circle") || rx <= 0.001 || ry <= 0.001) return {0, 0};
    // A corner inset by b lies on the ellipse when (1 - b/rx)² + (1 - b/ry)² = 1, that is c·b² -
    // d·b + 1 = 0. The root is real because d² - 4c equals 8/(rx·ry). The smaller solution is
    // taken, as the larger lies beyond the centre: with both radii 50, d is 0.08, c is 0.0008 and
    // b about 14.64.
    const double d = 2 / rx + 2 / ry;
    const double c = 1 / (rx * rx) + 1 / (ry * ry);
    const double b = (d - std::sqrt(d * d - 4 * c)) / (2 * c);
    return {b, b};
}

int VxShape::HitTest(VxIntPoint point) {
    if (document_ == nullptr) return 0;
    const int base = VxUnit::HitTest(point);
    if (base == 0) return 0;
    EnsureOutline();
    const std::vector<VxPoint>& outline = outline_->points;
    if (document_->IsDesign() && (IsSelected() || CurrentUnit() == this) && !outline.empty()) {
        // The nodes of a library figure lie on its last and first outline points.
        for (int node = 0; node < 2; ++node) {
            if (!HasNode(node)) continue;
            VxPoint p = node == 0 ? outline.back() : outline.front();
            LocalToClient(&p, 1);
            if (std::fabs(p.x - point.x) <= kVxHitTolerance && std::fabs(p.y - point.y) <= kVxHitTolerance)
                return node == 0 ? 21 : 22;
        }
        // This comes after the node loop, so a node wins over whatever else the base test found at
        // the same place.
        if (selectMode_ == 0 && base != 1) return base;
    }
    // LocalToClient converts in place, so it works on a copy and the cached outline stays in local
    // coordinates.
    std::vector<VxPoint> client = outline;
    LocalToClient(client.data(), static_cast<int>(client.size()));
    const int count = static_cast<int>(client.size());
    if (pattern_ != 0) {
        // Even-odd rule: a ray to the right of the point crosses the outline an odd
        // number of times when the point is inside.
        const double px = point.x, py = point.y;
        bool inside = false;
        ForEachOutlineSegment(client.data(), outline_->kinds.data(), count, [&](double x1, double y1, double x2, double y2) {
            // Comparing both ends with the same strict test counts a shared corner once and skips
            // horizontal segments, so the division never meets y2 == y1. For the point (5, 8) the
            // segment (10, 0) to (10, 20) crosses and flips the flag.
            if ((y1 > py) != (y2 > py) && px < x1 + (py - y1) * (x2 - x1) / (y2 - y1)) inside = !inside;
            return false;
        });
        if (inside) return 1;
    }
    auto near = [point](double x1, double y1, double x2, double y2) { return SegmentMeetsBox(x1, y1, x2, y2, point); };
    return ForEachOutlineSegment(client.data(), outline_->kinds.data(), count, near) >= 0 ? 1 : 0;
}

void VxShape::Loaded() {
    if (type_.empty()) SetType(u"rect");
    VxFilledUnit::Loaded();
}

int VxShape::ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) { return ReadFilledField(tag, cursor); }

int VxShape::ReadBinaryFields(VxBinaryCursor& cursor) {
    return unit_fields::ReadFieldRun(cursor, [this](uint16_t tag, VxBinaryCursor& c) { return ReadFilledField(tag, c); });
}

bool VxShape::ApplyChange(VxChange& c) {
    bool handled = VxFilledUnit::ApplyChange(c);
    // The base class has changed the bounds by now, so the cache is dropped and the next
    // EnsureOutline builds from the new ones.
    if (handled && c.code >= kChangeMoveInFrame && c.code <= kChangeOffset) {
        outline_.reset();
    }
    if (!handled && c.code == kChangeShapeNode) {
        // A point that is not finite or a node the figure lacks is refused before anything is
        // altered.
        if (!IsFiniteValue(c.x) || !IsFiniteValue(c.y) || !HasNode(c.intArg)) return false;
        // The record takes the old point back, so that undo moves the node there again.
        const VxPoint old = GetNodePoint(c.intArg);
        MoveNode(c.intArg, VxPoint{c.x, c.y});
        c.x = old.x;
        c.y = old.y;
        return true;
    }
    return handled;
}

void VxShape::OffsetBy(double dx, double dy) {
    VxFilledUnit::OffsetBy(dx, dy);
    // Moving the cached points along spares a rebuild, which for a library figure would run its
    // script event.
    if (outline_)
        for (VxPoint& p : outline_->points) p.x += dx, p.y += dy;
}

int VxShape::Refresh() {
    if (!outline_) outline_ = std::make_unique<Outline>();
    // Unlike EnsureOutline this rebuilds even when an outline is cached, so changed properties
    // take effect.
    BuildOutline(outline_->points, outline_->kinds);
    return VxFilledUnit::Refresh();
}

}  // namespace vx
