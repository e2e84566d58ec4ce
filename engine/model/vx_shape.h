// VxShape: the unit class "shape", a closed figure filling its bounds. Its type string
// names the figure: "rect", "circle" (either case), or a sheet of a shape library. The
// outline is computed from the type and the bounds and cached until the bounds change.
#pragma once

#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_filled_unit.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxSheet;

// Change code of a node drag: intArg the node, x and y the new local point.
inline constexpr int32_t kChangeShapeNode = 59;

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
    // A library figure is computed by its sheet's "onresize" event from the bounds and the
    // declared properties; the last library with a sheet of that name whose event succeeds
    // gives the outline.
    int BuildOutline(std::vector<VxPoint>& points, std::vector<uint8_t>& kinds);
    // The cached outline, built when missing.
    const std::vector<VxPoint>& OutlinePoints();
    const std::vector<uint8_t>& OutlineKinds();
    bool HasOutline() const { return outline_ && !outline_->points.empty(); }

    // The margin that keeps a label inside the figure: for a circle the inset of the
    // largest rectangle with equal margins inside the ellipse, else (0, 0).
    VxPoint LabelInset() const;

    int32_t ClassId() const override { return kClassShape; }
    const char16_t* ClassName() const override { return u"shape"; }
    int32_t ScriptClassId() const override;
    void Loaded() override;
    int ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) final;
    int ReadBinaryFields(VxBinaryCursor& cursor) override;
    // 0 without document or off the unit; a filled shape is hit anywhere inside its
    // outline, an unfilled one only within 5 pixels of it.
    int HitTest(VxIntPoint point) override;
    // The filled unit's answer; over a node of a selected or highlighted shape, the node
    // drag (cursor 115, tool 154).
    int GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) override;

    // Nodes of library figures: node 0 sits on the last outline point, node 1 on the first.
    // A node exists when a library sheet of the type holds a line at that z-order index
    // with an "onnodechange" handler.
    bool HasNode(int node) const;
    VxPoint GetNodePoint(int node);
    // Moves the node to a local point through the library's "onnodechange" and takes the
    // outline and the declared properties back (no change record).
    void MoveNode(int node, VxPoint point);
    // Change code 59 through the hub.
    int DragNodeTo(int node, double x, double y);
    bool ApplyChange(VxChange& change) override;
    // Labels fill the bounds (for a circle, the largest centred rectangle inside it).
    void LayoutLabels() override { FitLabels(LabelInset()); }
    void OffsetBy(double dx, double dy) override;
    int Refresh() override;
    // Fill, outline and label; the shadow is the same figure moved by the owner's shadow
    // offset in the owner's shadow colour.
    void PaintContent(VxGraphics& dc) override;
    void PaintShadow(VxUnit* owner, VxGraphics& dc) override;
    // The frame handles, then a node marker on each node the figure offers, node 0 first.
    void PaintHandles(VxGraphics& dc) override;

private:
    // Builds the outline when there is none; outline_ is set afterwards.
    void EnsureOutline();

    // The outline in local coordinates, made when painting or a hit test first asks for
    // it and dropped when the shape moves: a shape never drawn keeps none.
    struct Outline {
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
    };
    std::unique_ptr<Outline> outline_;
};

}  // namespace vx
VX_PUBLIC_END
