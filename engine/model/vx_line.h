// VxLine: the unit class "line", a path of points joined by straight and cubic bezier
// segments, in one or more figures. Also the link line ("linkline"), the polygon (a line
// with a fill) and the rubber band of the selection tools. Keeps its points in local
// coordinates; its bounds are always the bounding box of its points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/export.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_filled_unit.h"

namespace kv::draw {
class Path;
}  // namespace kv::draw

VX_PUBLIC_BEGIN
namespace vx {

// Change codes of lines. Records: intArg index (or count, or value), ptrArg kind, x, y.
enum VxLineChangeCode : int32_t {
    kChangeStartArrow = 32,
    kChangeEndArrow = 33,
    kChangeEndCap = 34,
    kChangeLineIcon = 35,
    kChangeLineIconLocation = 36,
    kChangeJoinIcon = 37,
    kChangeFillMode = 38,
    kChangePointCount = 39,
    kChangeMovePoint = 40,
    kChangeInsertPoint = 41,
    kChangeDeletePoint = 42,
    kChangeReversePoints = 43,
    kChangePointKind = 44,
    kChangeLineOffset = 45,
};

// The most points a line takes through its setters and point edits.
inline constexpr int kVxMaxLinePoints = 4999;

// The libraries line decorations are taken from, by index; start-up fills their entries
// (the sheets of "arrows.tbl", "lineicons.tbl" and "joinicons.tbl", in order).
enum VxDecorationLibraryId { kLibraryArrows, kLibraryLineIcons, kLibraryJoinIcons };
std::vector<VxUnit*>& VxDecorationLibrary(VxDecorationLibraryId library);
// The lines a decoration draws with: the decoration itself when it is a line, else every
// line inside it.
class VxLine;
std::vector<VxLine*> DecorationLines(VxUnit* decoration);

class VX_PUBLIC VxLine : public VxFilledUnit {
public:
    explicit VxLine(VxDocument* document);

    int PointCount() const { return static_cast<int>(points_.size()); }
    const std::vector<VxPoint>& Points() const { return points_; }
    const std::vector<uint8_t>& Kinds() const { return kinds_; }
    bool IsLinkLine() const;

    // Properties: getters write the field; setters send their change code.
    int GetStartArrow(int32_t& v) const {
        v = startArrow_;
        return 0;
    }
    int SetStartArrow(int32_t v) { return Send(kChangeStartArrow, v); }
    int GetEndArrow(int32_t& v) const {
        v = endArrow_;
        return 0;
    }
    int SetEndArrow(int32_t v) { return Send(kChangeEndArrow, v); }
    int GetEndCap(int32_t& v) const {
        v = endCap_;
        return 0;
    }
    int SetEndCap(int32_t v) { return Send(kChangeEndCap, v); }
    int GetLineIcon(int32_t& v) const {
        v = lineIcon_;
        return 0;
    }
    int SetLineIcon(int32_t v) { return Send(kChangeLineIcon, v); }
    int GetLineIconLocation(int32_t& v) const {
        v = lineIconLocation_;
        return 0;
    }
    int SetLineIconLocation(int32_t v) { return Send(kChangeLineIconLocation, v); }
    int GetJoinIcon(int32_t& v) const {
        v = joinIcon_;
        return 0;
    }
    int SetJoinIcon(int32_t v) { return Send(kChangeJoinIcon, v); }
    int GetFillMode(int32_t& v) const {
        v = fillMode_;
        return 0;
    }
    int SetFillMode(int32_t v) { return Send(kChangeFillMode, v); }
    int GetPointCount(int32_t& v) const {
        v = PointCount();
        return 0;
    }
    // 1 to 4999; other counts are ignored.
    int SetPointCount(int32_t v);
    int GetLineOffset(double& v) const {
        v = lineOffset_;
        return 0;
    }
    int SetLineOffset(double v);
    int GetLinkMode(int32_t& v) const {
        v = linkMode_;
        return 0;
    }
    // Direct, not undoable: 1, 2, 3, anything else stores 0.
    int SetLinkMode(int32_t v);

    // Point edits through the hub.
    int MovePoint(int index, double x, double y);
    int InsertPoint(int index, double x, double y, uint8_t kind);
    int DeletePoint(int index);
    int ReversePath();
    int SetPointKind(int index, uint8_t kind);

    // The points text: "x,y,kind" per point, separated by single spaces.
    std::u16string FormatPoints() const;
    // 0, or -1184 for a token without a comma (the points stay as they were). A text with
    // no comma or an odd number of commas is ignored.
    int ReadPointsText(std::u16string_view text);

    // Replaces the points without a change record (new lines, copies); the first point
    // becomes a move-to and the bounds follow. Empty arrays or arrays of different sizes
    // are ignored.
    void AssignPoints(std::vector<VxPoint> points, std::vector<uint8_t> kinds);
    // Grows (repeating the last point with kind 2) or shrinks to count points.
    void ResizePoints(int count);
    // The bounds become the bounding box of the points.
    void RecomputeBounds();

    // Decorations: copies of library entries the line owns, named "arrow1" (start arrow),
    // "arrow2" (end arrow), "lineicon" and "joinicon". Null when absent; the unit's protect
    // mask becomes fixed-size when the document does not scale line widths with the zoom.
    VxUnit* GetDecoration(std::u16string_view name);
    int DecorationCount() const { return decorations_ ? static_cast<int>(decorations_->size()) : 0; }
    // Replaces the decoration of that name by a copy of the library entry (an element
    // holding one unit gives that unit), placed at (0, 0) and scaled to the line's width
    // in its colour; null removes it.
    void SetDecoration(std::u16string_view name, const VxUnit* entry);
    // Scales the points about the origin.
    void Scale(double factor) override;

    int32_t ClassId() const override { return kClassLine; }
    const char16_t* ClassName() const override { return u"line"; }
    int32_t ScriptClassId() const override;
    void Loaded() override;
    int ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) final;
    int ReadBinaryFields(VxBinaryCursor& cursor) override;
    using VxFilledUnit::ReadXmlAttribute;
    int ReadXmlAttribute(VxAttr attr, std::u16string_view value) override;
    void WriteBinaryAttributes(VxStringBuffer& buffer) const override;
    void WriteXmlAttributes(VxXmlNode& node) const override;
    int ReadXmlChild(const VxXmlNode& node) override;
    bool ApplyChange(VxChange& change) override;
    // Labels fill the bounds (for a circle, the largest centred rectangle inside it).
    void LayoutLabels() override { FitLabels({0, 0}); }
    // The line, its labels and its icons.
    void MoveToDocument(VxDocument* document) override;
    void OffsetBy(double dx, double dy) override;
    // Fill of a figure of three or more points, the stroke, the labels; a single point on
    // a sheet in design mode shows as a small x.
    void PaintContent(VxGraphics& dc) override;
    void PaintShadow(VxUnit* owner, VxGraphics& dc) override;
    // Frame handles, then a handle on every on-curve point (none inside a link line).
    void PaintHandles(VxGraphics& dc) override;
    // 0 off the line; a frame handle of the selected or edited line when point editing is
    // off; with point editing on in design mode 21 / 22 / 23 the first, last or an inner
    // point (1 on a link line, 0 for a protected end the links hold); 1 the body: inside a
    // filled figure, within 5 pixels of a segment, or a label; 21 / 22 a centre-linked
    // end's peer centre.
    int HitTest(VxIntPoint point) override;
    // The cursor and edit tool under a client point: the point tools' cursors over points
    // and segments, tool 145 over a link line's segment with the cursor across it, tool 144
    // over a point handle; else the filled unit's answer.
    int GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) override;
    // Flag 1 mirrors every x within the bounds, flag 2 every y; then the filled unit's mirror.
    void Mirror(int mode, double x, double y) override;
    // The bounds' width and height rounded half away from zero.
    void GetNaturalSize(int32_t& width, int32_t& height) const override;
    // Repaints, fits the bounds to the points, drops the cached extent, repaints again and
    // moves the units linked to the line onto its feet.
    void RefreshBounds();
    // The first point whose client position lies within 5 pixels in x and y of the client
    // point, trying the first, the last, then the inner points; -1 for none.
    int PointAt(VxIntPoint point) const;
    // The first point of the segment within 5 pixels of the client point (beziers
    // flattened); -1 for none and for the last figure's closing segment.
    int SegmentAt(VxIntPoint point) const;
    // The distance from a client point to the line's straight segments between consecutive
    // client points (bezier control points taken as corners), and the nearest point there.
    double DistanceToPoint(VxPoint point, VxPoint& nearest) const;
    // Whether point handles show and take the mouse (1 for new lines).
    bool PointEdit() const { return pointEdit_; }
    void SetPointEdit(bool on) { pointEdit_ = on; }
    // For each point whether it is a bezier control point (the first two of each run of
    // three bezier kinds; the third ends the curve and lies on it).
    std::vector<bool> ControlPoints() const;
    // An open line shows each label with text at the middle of its path, turned along it
    // and beside it by the label's alignment row (the label's bounds follow). The path is
    // the drawn one in client pixels with its curves flattened, as for BendIcon.
    void PaintLabelsAlongPath(VxGraphics& dc, const kv::draw::Path& flat);
    // The line icon bent along the path (line icon location 0: one copy with its origin
    // at the middle of the path; 2: copies end to end from the start): each point of the
    // icon's lines goes to the path point as far along as its x lies right of the icon's
    // origin and stands off the path by its y. A copy that would pass the end of the path
    // is not drawn. Filled icon lines fill in the line colour; an icon line of one point
    // draws nothing.
    void BendIcon(VxGraphics& dc, const kv::draw::Path& flat);
    // The filled unit's client rectangle, grown for the x marker of a single point, for
    // both sides of a double line and by the arrows.
    VxRect GetClientBounds() override;
    // The line icon at the middle of every segment (location 1) and the join icon on the
    // points, drawn with the line.
    void PaintSegmentIcons(VxGraphics& dc);
    void PaintJoinIcons(VxGraphics& dc);
    // Rubber-band test: a rectangle meets the line when it meets one of its segments (or
    // the filled inside of a closed figure, or a single point).
    bool IntersectsRects(const VxIntRect* rects, int count) override;

    // Link feet: 0 "p0" the first point, 1 "p1" the last point (they attach to other units
    // when the link mode is 1 or 3 and then follow them), 2 "center" the centre of the
    // bounds (takes links when the link mode is 2 or 3).
    int LinkFootCount() const override { return 3; }
    bool IsLinkFootFree(int foot) const override;
    bool IsLinkFootFixed(int foot) const override;
    bool GetLinkFootPoint(int foot, VxPoint& point) override;
    void MoveLinkFootTo(int foot, VxPoint point) override;
    std::u16string LinkFootName(int foot) const override;
    // The point of the drawn path (bezier segments flattened) nearest to a client point,
    // in client coordinates.
    VxPoint NearestPathPoint(VxPoint clientPoint) const;

    // Link lines. MoveFoot places end foot 0 or 1 at a client point when a linked unit
    // moves (foot 2 moves the line): a curved end moves its control point along, keeping
    // the tangent; a "linkline" keeps its end segment axis-parallel (a straight one gains
    // a corner point), then drops points that fell together. Non-finite points are
    // refused. Every edit goes through the change hub.
    void MoveFoot(int foot, VxPoint clientPoint);
    // Whether segment index (from point index to index + 1) of an orthogonal path is
    // horizontal: the first axis-parallel segment decides, the others alternate; without
    // one the last segment counts as horizontal.
    bool IsFirstSegmentHorizontal(int index) const;
    // Drops points that fall on one client pixel with their predecessor, keeping the
    // route's segments axis-parallel (lines of three or more points).
    void RemoveCoincidentPoints();
    // Lays an orthogonal route between the unchanged first and last point around the unit
    // linked at each end (either may be null), 20 window pixels clear of them.
    void Route(VxUnit* startUnit, VxUnit* endUnit);
    // Turns a routed path of two to seven points into bezier segments through its corners.
    void CurveRoute();
    // Cuts an end (foot 0 or 1) linked at a unit's centre back to where the segment from
    // its neighbour enters that unit: end and neighbour are client points of the drawing
    // copy; false when the end is not linked at a centre or the segment misses the unit.
    bool ClipLinkedEnd(int foot, VxPoint& end, VxPoint neighbour);
    // The points in client coordinates as they are drawn, hit and filled: both ends cut
    // back at units linked at their centre.
    std::vector<VxPoint> DrawnClientPoints();
    // Replaces all points and kinds through the change hub (only what differs is sent).
    void ReplacePoints(const std::vector<VxPoint>& points, const std::vector<uint8_t>& kinds);

private:
    // The line's fields and those of its bases, as ReadBinaryField reads them.
    inline int ReadLineField(uint16_t tag, VxBinaryCursor& cursor);
    bool EndsLink() const { return linkMode_ == 1 || linkMode_ == 3; }
    bool CentreLinks() const { return linkMode_ == 2 || linkMode_ == 3; }
    int Send(int32_t code, int32_t value);
    void ReversePointsRaw();
    bool ApplyPointChange(VxChange& c);
    bool ApplyByteChange(VxChange& c);

    // Attaches the decoration for a changed index (code 32, 33, 35 or 37).
    void AttachDecoration(int32_t code);
    // Places the join icon on each point it is drawn at and calls visit(icon) there.
    template <class Visit>
    void ForEachJoinPlace(const Visit& visit);
    void ScaleDecorations(double oldWidth);
    void ColorDecorations();

    std::vector<VxPoint> points_;
    std::vector<uint8_t> kinds_;
    // Sorted by name; made with the first decoration, as most lines never have one.
    using Decorations = std::vector<std::pair<std::u16string, std::unique_ptr<VxUnit>>>;
    std::unique_ptr<Decorations> decorations_;
    uint8_t linkMode_ = 0;
    uint8_t fillMode_ = 0;
    uint8_t startArrow_ = 0;
    uint8_t endArrow_ = 0;
    uint8_t endCap_ = 0;
    uint8_t joinIcon_ = 0;
    uint8_t lineIcon_ = 0;
    uint8_t lineIconLocation_ = 0;
    double lineOffset_ = 0;
    bool pointEdit_ = true;
};

}  // namespace vx
VX_PUBLIC_END
