// VxShape: the unit class "shape", a closed figure filling its bounds. Its type string
// names the figure: "rect", "circle" (either case), or a sheet of a shape library. The
// outline is computed from the type and the bounds and cached until the bounds change.
#pragma once

#include <string_view>
#include <vector>

#include "engine/model/vx_filled_unit.h"

namespace vx {

class VxSheet;

// The shape library documents in load order; start-up fills the list. A shape whose type
// string names a sheet of one of them takes its outline from that sheet.
std::vector<VxDocument*>& VxShapeLibraries();
// The first library sheet of that name, or null.
VxSheet* VxFindLibraryShape(std::u16string_view name);

class VxShape : public VxFilledUnit {
public:
    explicit VxShape(VxDocument* document);

    // The outline of "rect" (4 points) or "circle" (13 points) for the bounds; 0 points
    // for any other type.
    static int StandardOutline(std::u16string_view type, const VxRect& bounds, std::vector<VxPoint>& points,
                               std::vector<uint8_t>& kinds);
    // The outline for the current type and bounds. A type that names no figure this
    // engine can compute is drawn as a rectangle.
    int BuildOutline(std::vector<VxPoint>& points, std::vector<uint8_t>& kinds) const;
    // The cached outline, built when missing.
    const std::vector<VxPoint>& OutlinePoints();
    const std::vector<uint8_t>& OutlineKinds();
    bool HasOutline() const { return !outlinePoints_.empty(); }

    // The margin that keeps a label inside the figure: for a circle the inset of the
    // largest rectangle with equal margins inside the ellipse, else (0, 0).
    VxPoint LabelInset() const;

    int32_t ClassId() const override { return kClassShape; }
    const char16_t* ClassName() const override { return u"shape"; }
    int32_t ScriptClassId() const override;
    void Loaded() override;
    // 0 without document or off the unit; a filled shape is hit anywhere inside its
    // outline, an unfilled one only within 5 pixels of it.
    int HitTest(VxIntPoint point) override;
    bool ApplyChange(VxChange& change) override;
    // Labels fill the bounds (for a circle, the largest centred rectangle inside it).
    void LayoutLabels() override { FitLabels(LabelInset()); }
    void OffsetBy(double dx, double dy) override;
    int Refresh() override;
    // Fill, outline and label; the shadow is the same figure moved by the owner's shadow
    // offset in the owner's shadow colour.
    void PaintContent(VxGraphics& dc) override;
    void PaintShadow(VxUnit* owner, VxGraphics& dc) override;

private:
    void EnsureOutline();

    std::vector<VxPoint> outlinePoints_;
    std::vector<uint8_t> outlineKinds_;
};

}  // namespace vx
