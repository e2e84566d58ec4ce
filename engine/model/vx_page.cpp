/*
 * Keeps the paper settings of a page in one record, the document's file fields, or the page's own
 * record when it has no document. The setters and the two file readers write to that record, and
 * Sync copies its bounds and visibility into the rectangle and state the unit code works with.
 * Sync overwrites the rectangle, so a change of bounds must reach the record or the next Sync
 * undoes it. Hit tests and the document's Page call run Sync first, then work in client pixels.
 */
#include "engine/model/vx_page.h"

#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_name_index.h"
#include "engine/model/vx_number_format.h"

namespace vx {
namespace {

// Binary tags of the page's own fields.
enum : uint16_t { kTagMargins = 25, kTagOrientation = 26, kTagPaperSize = 27 };

// Client pixels of the border band that catches the mouse.
constexpr int kBand = 2;

// Sizes in tenths of a millimetre, as the old "page" node stores them; 0 or less (or no
// number at all) gives the default.
double TenthsToMillimetres(std::u16string_view value, double fallback) {
    double v = 0;
    // Only the number at the start counts, so "2969mm" reads as 2969.
    if (ParseNumberPrefix(value, v) == 0 || !(v > 0) || v > 1e7) return fallback;
    // The stored value went through single precision.
    return static_cast<double>(static_cast<float>(v / 10.0));
}

bool Finite(const VxRect& r) { return r.IsFinite(); }

}  // namespace

VxPage::VxPage(VxDocument* document) : VxUnit(document) {
    Sync();
}

VxPage::~VxPage() = default;

VxDocumentFileFields& VxPage::Fields() { return document_ ? document_->FileFields() : ownFields_; }
const VxDocumentFileFields& VxPage::Fields() const {
    return document_ ? document_->FileFields() : ownFields_;
}

void VxPage::Sync() {
    const VxDocumentFileFields& f = Fields();
    // Bounds that are not finite leave the last rectangle in place; the visibility is still taken.
    if (Finite(f.paperBounds)) SetRect(f.paperBounds.left, f.paperBounds.top, f.paperBounds.right, f.paperBounds.bottom);
    if (f.paperVisible)
        state_ &= static_cast<uint8_t>(~kStateHidden);
    else
        state_ |= kStateHidden;
    cacheValid_ = false;
}

// Each side falls back separately: (-5, 100) gives 210 by 100.
void VxPage::SetPaperSize(double width, double height) {
    VxDocumentFileFields& f = Fields();
    f.paperWidth = IsFiniteValue(width) && width > 0 ? width : kVxDefaultPaperWidth;
    f.paperHeight = IsFiniteValue(height) && height > 0 ? height : kVxDefaultPaperHeight;
}

void VxPage::SetOrientation(int32_t orientation) {
    Fields().paperOrientation = orientation == 1 || orientation == 2 ? orientation : 1;
}

void VxPage::SetMargins(const VxRect& margins) {
    if (Finite(margins)) Fields().paperMargin = margins;
}

// The record is written first because Sync reads the rectangle back from it.
void VxPage::SetPaperBounds(const VxRect& bounds) {
    if (!Finite(bounds)) return;
    Fields().paperBounds = bounds;
    Sync();
}

VxRect VxPage::MarginFrame() const {
    const VxDocumentFileFields& f = Fields();
    const double w = right_ - left_, h = bottom_ - top_;
    // The fallback keeps the divisions below from a zero or negative paper size. With bounds 0 to
    // 420 wide, paper 210 and side margins of 10, the frame runs from 20 to 400.
    const double pw = f.paperWidth > 0 ? f.paperWidth : kVxDefaultPaperWidth;
    const double ph = f.paperHeight > 0 ? f.paperHeight : kVxDefaultPaperHeight;
    return VxRect{left_ + w * f.paperMargin.left / pw, top_ + h * f.paperMargin.top / ph,
                  right_ - w * f.paperMargin.right / pw, bottom_ - h * f.paperMargin.bottom / ph};
}

int VxPage::ReadXmlAttribute(VxAttr attr, std::u16string_view value) {
    VxDocumentFileFields& f = Fields();
    if (attr == VxAttr::kPaperWidth) {
        f.paperWidth = TenthsToMillimetres(value, kVxDefaultPaperWidth);
    } else if (attr == VxAttr::kPaperHeight) {
        f.paperHeight = TenthsToMillimetres(value, kVxDefaultPaperHeight);
    } else if (attr == VxAttr::kOrientation) {
        int32_t n = 0;
        ParseIntValue(value, n);
        f.paperOrientation = n == 1 || n == 2 ? n : 1;
    } else if (attr == VxAttr::kMargin) {
        // Starting from the present margins in tenths lets a short list change only its first
        // sides: "100,150" sets left 10 and top 15 and keeps the other two.
        double m[4] = {f.paperMargin.left * 10, f.paperMargin.top * 10, f.paperMargin.right * 10,
                       f.paperMargin.bottom * 10};
        ParseNumberList(value, m, 4);
        f.paperMargin = VxRect{m[0] / 10, m[1] / 10, m[2] / 10, m[3] / 10};
    } else {
        // The unit's reader changes the rectangle and state, so both are copied back to the record
        // whatever it returns.
        int rc = VxUnit::ReadXmlAttribute(attr, value);
        // The page's bounds and visibility are the document's paper bounds and visibility.
        f.paperBounds = VxRect{left_, top_, right_, bottom_};
        f.paperVisible = IsVisible();
        return rc;
    }
    return 0;
}

int VxPage::ReadBinaryField(uint16_t tag, VxBinaryCursor& cursor) {
    VxDocumentFileFields& f = Fields();
    switch (tag) {
    case kTagMargins: {
        // Read into a local array, so a read that fails halfway leaves the old margins whole.
        // Margins that are not finite are dropped, but their bytes are consumed and the field
        // counts as read.
        double m[4];
        for (double& v : m)
            if (!cursor.ReadDouble(v)) return kErrReadFileFail;
        VxRect margins{m[0], m[1], m[2], m[3]};
        if (Finite(margins)) f.paperMargin = margins;
        return 0;
    }
    case kTagOrientation: {
        uint16_t word = 0;
        if (!cursor.ReadWord(word)) return kErrReadFileFail;
        f.paperOrientation = word == 1 || word == 2 ? word : 1;
        return 0;
    }
    case kTagPaperSize: {
        int32_t w = 0, h = 0;
        if (!cursor.ReadInt(w) || !cursor.ReadInt(h)) return kErrReadFileFail;
        // Taken as unsigned, a stored -1 means 4294967295, and only 0 gives the default.
        const uint32_t uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
        f.paperWidth = uw > 0 ? static_cast<double>(uw) : kVxDefaultPaperWidth;
        f.paperHeight = uh > 0 ? static_cast<double>(uh) : kVxDefaultPaperHeight;
        return 0;
    }
    default: {
        // As with the XML attributes, the record must follow what the unit read.
        int rc = VxUnit::ReadBinaryField(tag, cursor);
        f.paperBounds = VxRect{left_, top_, right_, bottom_};
        f.paperVisible = IsVisible();
        return rc;
    }
    }
}

VxRect VxPage::ClientRect(const VxRect& sheetRect) const {
    VxPoint a{sheetRect.left, sheetRect.top}, b{sheetRect.right, sheetRect.bottom};
    if (document_) {
        document_->SheetToClient(a);
        document_->SheetToClient(b);
    }
    VxRect r{a.x, a.y, b.x, b.y};
    // The view may swap the corners, so they are put in order before callers compare edges.
    r.Normalize();
    return r;
}

int VxPage::HitTest(VxIntPoint point) {
    if (!document_) return 0;
    Sync();
    if (!IsVisible()) return 0;
    const VxRect r = ClientRect(VxRect{left_, top_, right_, bottom_});
    VxRect outer = r;
    outer.Inflate(kBand, kBand);
    if (!outer.Contains(point.x, point.y)) return 0;
    const VxIntRect i = r.ToIntRect();
    // The corner is tested before the edges, which overlap it. For a client rectangle from 0 to
    // 100 both ways, (99,99) gives 17, (99,50) gives 11, (50,99) gives 15, and (99,-1), above the
    // paper, falls through to 1.
    if (point.x >= i.right - kBand) {
        if (point.y >= i.bottom - kBand) return 17;
        if (i.top <= point.y && point.y <= i.bottom) return 11;
    }
    if (point.y >= i.bottom - kBand && i.left <= point.x && point.x <= i.right) return 15;
    VxRect inner{r.left + kBand, r.top + kBand, r.right - kBand, r.bottom - kBand};
    // A page 4 pixels or less across has no inside, so all of it counts as band.
    if (inner.left < inner.right && inner.top < inner.bottom && inner.Contains(point.x, point.y)) return 0;
    return 1;
}

int VxPage::GetHandleCursor(int, VxIntPoint point, int& tool, int& hit) {
    if (!document_ || document_->Tool() != kVxToolSelect) return 0;
    // Any other value is taken as a hit already known; the result is handed back through hit. When
    // 0 is returned, tool stays as it was.
    if (hit == -1) hit = HitTest(point);
    if (hit == 0) return 0;
    tool = kVxToolPageDrag;
    switch (hit) {
    case 1: return 103;
    case 10:
    case 11: return 119;
    case 12:
    case 15: return 118;
    case 13:
    case 17: return 112;
    default: return 107;
    }
}

void VxPage::InvalidateWindow(bool) {
    // The document window is not part of this build: there is nothing to invalidate until
    // a window is attached (VxDocument::HasWindow).
}

// The document owns its page; it is made with the first request.
void VxDocument::PageDeleter::operator()(VxPage* page) const { delete page; }

VxPage* VxDocument::Page() {
    if (!page_) page_.reset(new VxPage(this));
    // Done on each request, since the file fields may have changed after the page was made. The
    // pointer returned stays the document's.
    page_->Sync();
    return page_.get();
}

#ifdef KV_ENGINE_NO_DRAW
// A build without the drawing layer paints nothing.
void VxPage::Paint(VxGraphics&) {}
#endif

}  // namespace vx
