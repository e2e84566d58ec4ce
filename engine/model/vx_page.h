// VxPage: the sheet of paper of a document. Its bounds mark the paper on the sheet; it
// keeps the paper size, orientation and margins that printing uses. In design mode it is
// drawn under the units as a white sheet with a drop shadow and a dotted margin frame, and
// its right and bottom edges can be dragged.
//
// The paper settings are stored in the document's file fields (the document's files carry
// them as attributes of the root), so a page of a document reads and writes those; a page
// without a document keeps its own.
#pragma once

#include <cstdint>

#include "engine/api/export.h"
#include "engine/document/vx_document_file_fields.h"
#include "engine/model/vx_unit.h"

VX_PUBLIC_BEGIN
namespace vx {

inline constexpr double kVxDefaultPaperWidth = 210.0;
inline constexpr double kVxDefaultPaperHeight = 296.9;
inline constexpr double kVxDefaultPaperMargin = 10.0;
// The edit tools the page answers to: the select tool, and the page drag it starts.
inline constexpr int32_t kVxToolSelect = 118;
inline constexpr int32_t kVxToolPageDrag = 151;

class VX_PUBLIC VxPage : public VxUnit {
public:
    explicit VxPage(VxDocument* document);
    ~VxPage() override;

    // The "page" node of files older than version 723: "paperwidth" and "paperheight" in
    // tenths of a millimetre (0 or less gives the default), "orientation" 1 or 2 (others
    // give 1), "margin" four numbers in tenths of a millimetre; anything else the unit's.
    using VxUnit::ReadXmlAttribute;
    int ReadXmlAttribute(VxAttr attr, std::u16string_view value) override;
    // Tag 25 the four margins (doubles, millimetres), 26 the orientation (word), 27 paper
    // width and height (unsigned 32-bit, millimetres); other tags the unit's.
    int ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) override;

    int32_t ClassId() const override { return kClassPage; }
    const char16_t* ClassName() const override { return u"page"; }
    // The border band under a client point: 17 the bottom-right corner, 11 the right edge,
    // 15 the bottom edge, 1 the rest of a 2-pixel band along the border, 0 elsewhere (so
    // clicks on the paper reach the units).
    int HitTest(VxIntPoint point) override;
    // Only with the select tool: `hit` -1 hit-tests first; a hit starts the page drag tool
    // (151) in `tool` and gives its cursor (103 band, 119 right edge, 118 bottom edge,
    // 112 corner). 0 when nothing is hit.
    int GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) override;
    // Drop shadow, white paper with a black outline and the dotted margin frame.
    void Paint(VxGraphics& dc) override;

    // Invalidates the whole document window; the page drag tool calls it. Nothing while
    // the document has no window.
    void InvalidateWindow(bool erase);

    // Paper settings (millimetres).
    double PaperWidth() const { return Fields().paperWidth; }
    double PaperHeight() const { return Fields().paperHeight; }
    int32_t Orientation() const { return Fields().paperOrientation; }
    // Left, top, right and bottom margins.
    const VxRect& Margins() const { return Fields().paperMargin; }
    void SetPaperSize(double width, double height);
    void SetOrientation(int32_t orientation);
    void SetMargins(const VxRect& margins);
    // The paper on the sheet: the page's bounds, kept with the document's paper bounds.
    void SetPaperBounds(const VxRect& bounds);
    // The paper's bounds shrunk by the margins in proportion to the paper size.
    VxRect MarginFrame() const;

    // Takes the bounds and visibility from the settings (the document's files may have
    // changed them since).
    void Sync();

    VxDocumentFileFields& Fields();
    const VxDocumentFileFields& Fields() const;

private:
    // The page's client rectangle (the bounds through the document's view), normalised.
    VxRect ClientRect(const VxRect& sheetRect) const;

    VxDocumentFileFields ownFields_;
};

}  // namespace vx
VX_PUBLIC_END
