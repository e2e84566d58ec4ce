// VxFilledUnit: the unit with an inside and an outline. It keeps the fill (pattern, front
// and back colour) and the stroke (line type, width, colour) that texts, shapes and lines
// share, reads and writes them as file attributes, and offers the outline path operations
// that shapes and lines use for measuring and hit testing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_unit.h"

VX_PUBLIC_BEGIN
namespace vx {

// Change codes of the fill and the stroke.
enum VxFilledChangeCode : int32_t {
    kChangeLineColor = 8,
    kChangeBackColor = 9,
    kChangePattern = 10,
    kChangeLineType = 12,
    kChangeLineWidth = 13,  // x width
    kChangeFrontColor = 52,
};

// Point kinds of outlines and lines: the point types of a drawing path.
enum VxPointKindBits : uint8_t {
    kPointClose = 1,
    kPointLineTo = 2,
    kPointBezier = 4,
    kPointMoveTo = 6,
};

// While one lives on its thread, units write the full names of their linked pictures, not
// names relative to their document's file: for unit text that leaves its document (the
// clipboard, a unit's buffer), which a document in another folder reads.
class VxFullPictureNames {
public:
    VxFullPictureNames() { ++Depth(); }
    ~VxFullPictureNames() { --Depth(); }
    VxFullPictureNames(const VxFullPictureNames&) = delete;
    VxFullPictureNames& operator=(const VxFullPictureNames&) = delete;
    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};

class VxText;
class VxPicture;
struct VxFillMemo;
// Frees a unit's kept fill: with the fill's code (vx_fill.cpp); a build without the drawing
// layer keeps none.
struct VxFillMemoDelete {
    void operator()(VxFillMemo* memo) const;
};
}  // namespace vx
VX_PUBLIC_END

namespace kv::draw {
class Bitmap;
}  // namespace kv::draw

VX_PUBLIC_BEGIN
namespace vx {

class VX_PUBLIC VxFilledUnit : public VxUnit {
public:
    explicit VxFilledUnit(VxDocument* document);
    // Deletes the label children.
    ~VxFilledUnit() override;

    // Label children: text units kept in the member table under their names, moved and
    // stored with this unit and owned by it.
    int LabelCount() const;
    VxText* LabelAt(int index) const;
    // Takes the text over as a label child.
    void AddLabel(VxText* text);
    // The label "text1": the first label child, or a new centred one without border or
    // fill, laid out at once.
    VxText* SetLabel();
    // Removes and deletes every label child: 0, or -1133 at a busy one (those before it
    // stay removed).
    int RemoveLabel();

    // A pattern from 1 to 253 (table patterns and gradients) or a picture that is not
    // empty fills the inside.
    bool IsFilled() const;

    // Property operations: getters write the value, setters send the change code.
    int GetBackColor(int32_t& value) const { value = backColor_; return 0; }
    int SetBackColor(int32_t value);
    int GetFrontColor(int32_t& value) const { value = frontColor_; return 0; }
    int SetFrontColor(int32_t value);
    int GetLineColor(int32_t& value) const { value = lineColor_; return 0; }
    int SetLineColor(int32_t value);
    int GetLineType(int32_t& value) const { value = lineType_; return 0; }
    int SetLineType(int32_t value);
    int GetLineWidth(double& value) const { value = lineWidth_; return 0; }
    int SetLineWidth(double value);
    int GetPattern(int32_t& value) const { value = pattern_; return 0; }
    int SetPattern(int32_t value);
    // The picture's file name; none without a picture or when it came from data.
    int GetPicture(std::optional<std::u16string>& value) const;
    // Change code 53: a file name loads the picture (resolved against the document's file),
    // an empty name reloads it from its file, none removes it.
    int SetPicture(std::optional<std::u16string> name);
    // The picture as stored text (class tag and hexadecimal bytes); none without picture.
    int GetPictureData(std::optional<std::u16string>& value) const;
    // Direct, not undoable: a new picture from stored text, none removes it.
    int SetPictureData(const std::optional<std::u16string>& text);
    // Direct, not undoable: a new picture of a picture file's bytes under the tag; false when
    // they hold no picture (the unit then has none).
    bool SetPictureFile(std::u16string_view tag, std::vector<std::uint8_t> bytes);
    // The picture's image (null without picture); setting one makes a new picture of it.
    int GetPictureBitmap(const kv::draw::Bitmap*& value) const;
    int SetPictureBitmap(const kv::draw::Bitmap* bitmap);
    // The picture object, owned by the unit; null without picture.
    VxPicture* Picture() const { return picture_; }

    int32_t BackColor() const { return backColor_; }
    int32_t FrontColor() const { return frontColor_; }
    int32_t LineColor() const { return lineColor_; }
    uint8_t LineType() const { return lineType_; }
    double LineWidth() const { return lineWidth_; }
    uint8_t Pattern() const { return pattern_; }

    // Places the label children; shapes and lines override it.
    virtual void LayoutLabels() {}

    int ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) override;
    using VxUnit::ReadXmlAttribute;
    int ReadXmlAttribute(VxAttr attr, std::u16string_view value) override;
    void WriteBinaryAttributes(VxStringBuffer& buffer) const override;
    void WriteXmlAttributes(VxXmlNode& node) const override;
    int ReadBinaryChild(VxBinaryCursor& cursor) override;
    int ReadXmlChild(const VxXmlNode& node) override;
    void WriteBinaryChildren(VxStringBuffer& buffer) const override;
    void WriteXmlChildren(VxXmlNode& node) const override;
    VxUnit* NextChild(int& position) const override;
    // The labels in the order NextChild gives them (a class that gives other children
    // through NextChild moves them itself).
    void MoveToDocument(VxDocument* document) override;
    void OffsetBy(double dx, double dy) override;
    bool ApplyChange(VxChange& change) override;
    VxRect GetClientBounds() override;
    // The unit, then each label mirrored about the centre of this unit's bounds.
    void Mirror(int mode, double x, double y) override;
    // Paints the label children (subclasses paint themselves first, then call this).
    void PaintContent(VxGraphics& dc) override;
    // The base answer; over the body, a label that takes the caret answers instead.
    int GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) override;
    // Paints the unit as the owner's shadow: the figure's points and the bounds moved by
    // the owner's shadow offset, back and line colour the shadow colour, solid when the
    // unit is filled; everything is restored afterwards and nothing is recorded.
    void PaintShadowFigure(VxUnit* owner, VxGraphics& dc, std::vector<VxPoint>& figure);
    // Moves as one compound change with the feet of linked partners that follow.
    int MoveTo(double x, double y) override;
    int MoveBy(double dx, double dy) override;
    // The unit's fill as its last paints made it (vx_fill.h), made on first use; painting
    // code only.
    VxFillMemo& FillMemo();

protected:
    // The fields of filled units and of every unit, as ReadBinaryField reads them, for the
    // readers of the classes below (vx_unit_binary_fields.h).
    inline int ReadFilledField(uint16_t tag, VxBinaryCursor& cursor);
    // Makes every label fill the bounds less the inset on each side, unrotated, by direct
    // changes of the labels (not recorded: the layout follows from this unit's state).
    void FitLabels(VxPoint inset);

    double lineWidth_ = 1.0;
    VxPicture* picture_ = nullptr;
    // A picture file the document names but that could not be loaded here: written back
    // as it was read, so that saving keeps the reference. Empty: none.
    VxSparseText unloadedPicture_;
    int32_t backColor_ = 0xFFFFFF;
    int32_t frontColor_ = 0;
    int32_t lineColor_ = 0;
    uint8_t pattern_ = 0;
    uint8_t lineType_ = 1;

private:
    // Code 53: swaps the picture's file name with the record's; false in a build without
    // pictures.
    bool ApplyPictureChange(VxChange& c);
    // Replaces the picture (null removes it); an empty picture is not kept.
    void ReplacePicture(VxPicture* picture);
    // ReadXmlAttribute's own attributes (kLineType .. kPictureData), out of line, so that
    // handing the base's attributes down is a jump.
    int ReadFilledXmlAttribute(VxAttr attr, std::u16string_view value);
    // The "picture" attribute or tag 19: a file name resolved against the document's file.
    void ReadPictureFile(std::u16string_view name);
    void ReadPictureData(std::u16string_view text);

    bool SendChange(VxChange change);
    int MoveWithLinks(const std::function<int()>& move);

    std::unique_ptr<VxFillMemo, VxFillMemoDelete> fillMemo_;
};

// Attribute names are matched without regard to case.
bool VxAttributeNameIs(std::u16string_view name, std::u16string_view expected);
// A decimal integer at the start of a text (its leading numeric part); no number reads 0.
int32_t VxLeadingInt(std::u16string_view text);

// The sum of the straight distances between consecutive points of each figure (bezier
// points count as corners); closed joins each figure's last point to its first.
double OutlineLength(const VxPoint* points, const uint8_t* kinds, int count, bool closed);

// The flattened cubic segment from start through three bezier points (start included).
std::vector<VxPoint> FlattenBezierRun(VxPoint start, const VxPoint* run);

// Calls visit for each segment in order (bezier runs flattened, closing segments after the
// closing point). Returns the index of the point where the first accepted segment starts,
// -1 when visit never returned true.
using VxSegmentVisitor = std::function<bool(double x1, double y1, double x2, double y2)>;
int ForEachOutlineSegment(const VxPoint* points, const uint8_t* kinds, int count,
                          const VxSegmentVisitor& visit);

// The hit test of one segment against the 5-pixel box around a client point.
bool SegmentMeetsBox(double x1, double y1, double x2, double y2, VxIntPoint point);

}  // namespace vx
VX_PUBLIC_END
