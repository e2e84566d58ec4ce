// Painting of the document's view through its back buffer: the background, the grid, the
// page, the sheets, the selection and link marks, the rotation handles and the markers;
// the buffer follows resizes and scrolls so that only what they uncover is painted again.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_background.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_number_format.h"

namespace vx {

namespace {

// Handle images of the view (the engine's handle bitmaps, from the first).
constexpr int kImageLinkFoot = 6;
constexpr int kImageRotateCentre = 13;
constexpr int kImageRotateGrip = 14;
// The fixed images replace the two above when AnyRotationFixed finds a selected unit that cannot
// be turned.
constexpr int kImageRotateCentreFixed = 15;
constexpr int kImageRotateGripFixed = 16;

kv::draw::Rect DrawRect(const VxIntRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Right and bottom edges are exclusive, so rectangles that only share an edge do not meet: 0 to 10
// and 10 to 20 give false.
bool Meets(const VxIntRect& a, const VxIntRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool MeetsAny(const VxIntRect& r, const VxIntRect* rects, int count) {
    for (int i = 0; i < count; ++i)
        if (Meets(r, rects[i])) return true;
    return false;
}

VxIntRect ClientBox(VxUnit* unit) { return unit->GetClientBounds().ToIntRect(); }

kv::draw::Region RegionOf(const VxIntRect* rects, int count) {
    kv::draw::Region clip;
    for (int i = 0; i < count; ++i) {
        kv::draw::Region part = kv::draw::Region::FromRect(DrawRect(rects[i]));
        // The first rectangle replaces the region instead of being joined to it, so the result
        // does not depend on what a newly made region covers.
        if (i == 0) clip = part;
        else clip.Combine(clip, part, kv::draw::CombineMode::Or);
    }
    return clip;
}

// HSL lightness of a colour moved by `amount`: down when above 0.5, up otherwise.
kv::draw::Color GridColour(kv::draw::Color back, double amount) {
    // Converts to hue, saturation and lightness, moves the lightness alone and converts back, so
    // the grid keeps the tint of the background. An amount of 0.2 turns white into grey 204 and
    // black into grey 51, visible on both.
    const double r = kv::draw::RedOf(back) / 255.0, g = kv::draw::GreenOf(back) / 255.0,
                 b = kv::draw::BlueOf(back) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    double l = (hi + lo) / 2, h = 0, s = 0;
    // A grey has no hue, and the divisions by the difference would be by zero; hue and saturation
    // stay 0.
    if (hi != lo) {
        const double d = hi - lo;
        s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
        if (hi == r) h = (g - b) / d + (g < b ? 6 : 0);
        else if (hi == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
    }
    l = l > 0.5 ? l - amount : l + amount;
    l = std::clamp(l, 0.0, 1.0);
    // One colour channel from the hue shifted by a third of a turn per channel; t is first wrapped
    // back into 0 to 1.
    auto channel = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double rr = l, gg = l, bb = l;
    // Without saturation the three channels stay equal to the lightness.
    if (s != 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        rr = channel(p, q, h + 1.0 / 3);
        gg = channel(p, q, h);
        bb = channel(p, q, h - 1.0 / 3);
    }
    auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(RoundToInt(v * 255), 0, 255)); };
    return kv::draw::Rgb(byte(rr), byte(gg), byte(bb));
}

// The first grid index at or below a sheet coordinate: the multiple of the step at or
// below the start, one step lower still for a negative start.
int64_t FirstGridIndex(double start, double step) {
    // With a step of 5, a start of 12 gives 2 and a start of -12 gives -3. A start of -10 also
    // gives -3, one line too early, which does no harm because the caller drops positions outside
    // its rectangle.
    double k = std::trunc(start / step);
    if (start < 0) k -= 1;
    // The clamp keeps the conversion to an integer defined when the start is huge compared with
    // the step.
    return static_cast<int64_t>(std::clamp(k, -1e15, 1e15));
}

// One unit that is protected from rotation, or that its links hold in place, is enough to mark the
// whole selection.
bool AnyRotationFixed(VxSheet* sheet) {
    for (VxUnit* unit : sheet->Selection())
        if ((unit->GetProtect() & kProtectNoRotate) != 0 || !unit->CanMoveWithLinks()) return true;
    return false;
}

}  // namespace

void VxDocument::BitmapDeleter::operator()(kv::draw::Bitmap* bitmap) const { delete bitmap; }

// --- the background --------------------------------------------------------------------------

// The background fill as a unit: a rectangle with the document's colours, pattern and
// picture, made again when they change, laid over the client area at zoom 1 so that its
// pattern is not scaled.
struct VxBackgroundUnit {
    // The fields below record what this shape was built from; they are compared on each use, and a
    // null shape forces the first build.
    std::unique_ptr<VxShape> shape;
    int32_t backColor = 0, frontColor = 0, pattern = -1;
    std::u16string pictureFile, pictureData;
};

namespace {

// Returns the cached shape while the document's fields match those it was built from, and builds a
// new one otherwise. The cache owns the shape, so the pointer holds only until the next rebuild.
VxShape* BackgroundShape(VxDocument& document, VxBackgroundUnit& cache) {
    const VxDocumentFileFields& f = document.FileFields();
    if (cache.shape && cache.backColor == f.backColor && cache.frontColor == f.frontColor &&
        cache.pattern == f.pattern && cache.pictureFile == f.pictureFile && cache.pictureData == f.pictureData)
        return cache.shape.get();
    cache.shape = std::make_unique<VxShape>(&document);
    VxShape& s = *cache.shape;
    s.ReadXmlAttribute(u"type", u"rect");
    s.ReadXmlAttribute(u"linetype", u"0");
    s.ReadXmlAttribute(u"backcolor", VxColorText(f.backColor));
    s.ReadXmlAttribute(u"frontcolor", VxColorText(f.frontColor));
    // Pattern 0 is written as 1, but the cache stores the field's own value, so the comparison
    // above still matches next time.
    s.ReadXmlAttribute(u"pattern", VxFormatNumber(f.pattern == 0 ? 1 : f.pattern));
    // Picture data held in the document takes precedence over a picture file name.
    if (!f.pictureData.empty()) s.ReadXmlAttribute(u"picturedata", f.pictureData);
    else if (!f.pictureFile.empty()) s.ReadXmlAttribute(u"picture", f.pictureFile);
    cache.backColor = f.backColor;
    cache.frontColor = f.frontColor;
    cache.pattern = f.pattern;
    cache.pictureFile = f.pictureFile;
    cache.pictureData = f.pictureData;
    return cache.shape.get();
}

}  // namespace

// Defined here because deleting needs the complete type, which is declared in this file.
void VxDocument::BackgroundDeleter::operator()(VxBackgroundUnit* unit) const { delete unit; }

// The picture is read as painting reads it, into a unit of its own.
bool VxBackgroundBitmap(VxDocument& document, kv::draw::Bitmap* out) {
    // A temporary cache is filled, so the one the document paints with is not disturbed. Without a
    // picture the result is false and `out` is not written.
    VxBackgroundUnit unit;
    VxPicture* picture = BackgroundShape(document, unit)->Picture();
    if (picture == nullptr || picture->IsEmpty()) return false;
    *out = picture->GetBitmap();
    return true;
}

void VxDocument::PaintBackground(VxGraphics& dc, const VxIntRect* rects, int count) {
    const VxDocumentFileFields& f = fileFields_;
    const bool picture = !f.pictureFile.empty() || !f.pictureData.empty();
    // Without a picture these patterns come down to a plain fill of each rectangle, which needs
    // neither the shape nor a clip.
    if (!picture && (f.pattern == 0 || f.pattern == 1 || f.pattern == 254 || f.pattern == 255)) {
        const kv::draw::Brush brush = kv::draw::Brush::Solid(ResolveColor(f.backColor, false));
        for (int i = 0; i < count; ++i) dc.FillRect(DrawRect(rects[i]), brush);
        return;
    }
    if (!background_) background_.reset(new VxBackgroundUnit);
    VxShape* shape = BackgroundShape(*this, *background_);
    const double savedZoom = zoom_;
    // Set directly, not through StoreZoom, so that no fonts are rebuilt and no notification goes
    // out. Between here and the restore below there must be no early return, or the document would
    // stay at zoom 1.
    zoom_ = 1;
    const kv::draw::Rect c = dc.ClientArea();
    VxPoint a{double(c.left), double(c.top)}, b{double(c.right), double(c.bottom)};
    ClientToSheet(a);
    ClientToSheet(b);
    // With y up the client's top has the larger y; the swap puts the smaller one first, as SetRect
    // gets it.
    if (coordinate_ != 0) std::swap(a.y, b.y);
    if (shape->Picture() != nullptr && f.pattern == 255) {
        // Tiles stay fixed to the sheet: the left-top corner moves down to a whole tile.
        const int w = shape->Picture()->GetWidth(), h = shape->Picture()->GetHeight();
        // Rounding down with floor works on both sides of zero: with tiles 64 wide, 100 becomes 64
        // and -10 becomes -64. Truncation would move -10 to 0 and leave a gap at the left.
        if (w > 0) a.x = std::floor(a.x / w) * w;
        if (h > 0) a.y = std::floor(a.y / h) * h;
    }
    shape->SetRect(a.x, a.y, b.x, b.y);
    shape->InvalidateBoundsCache();
    const kv::draw::Region clip = RegionOf(rects, count);
    // The shape spans the whole client area, so the clip confines it to the rectangles that are
    // being painted.
    const VxSavedClip saved = ClipTo(dc, clip);
    shape->Paint(dc);
    RestoreClip(dc, saved);
    zoom_ = savedZoom;
    // The bounds cached while painting belong to zoom 1 and would be wrong at the restored zoom.
    shape->InvalidateBoundsCache();
}

// --- the view ------------------------------------------------------------------------------

void VxDocument::PaintGrid(VxGraphics& dc, const VxIntRect& rect) {
    kv::draw::Bitmap& target = dc.Target();
    if (target.IsNull() || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const double step = GridStep();
    if (!(step > 0) || !std::isfinite(step)) return;
    // The rectangle's corners on the sheet.
    VxPoint a{double(rect.left), double(rect.top)}, b{double(rect.right), double(rect.bottom)};
    ClientToSheet(a);
    ClientToSheet(b);
    if (coordinate_ != 0) std::swap(a.y, b.y);
    const bool lines = SystemParams().gridMode == 1;
    // Single dots are harder to see than lines, so they get the stronger contrast.
    const kv::draw::Color colour = GridColour(ResolveColor(fileFields_.backColor, false), lines ? 0.2 : 0.5);
    const uint8_t blue = kv::draw::BlueOf(colour), green = kv::draw::GreenOf(colour), red = kv::draw::RedOf(colour);
    // Client coordinates plus this origin give bitmap coordinates; the bounds below are worked out
    // in client terms with it.
    const kv::draw::Point origin = dc.ViewportOrigin();
    // The pixels of the rectangle that lie in the bitmap, in client coordinates.
    const int64_t x0 = std::max<int64_t>(rect.left, -int64_t(origin.x)),
                  y0 = std::max<int64_t>(rect.top, -int64_t(origin.y));
    const int64_t x1 = std::min<int64_t>(rect.right, int64_t(target.Width()) - origin.x),
                  y1 = std::min<int64_t>(rect.bottom, int64_t(target.Height()) - origin.y);
    if (x1 <= x0 || y1 <= y0) return;
    // Stores three bytes per pixel in the order blue, green, red. It checks no bounds, so callers
    // must stay within x0 to x1 and y0 to y1.
    auto put = [&](int64_t x, int64_t y) {
        uint8_t* p = target.Bits() + static_cast<size_t>(y + origin.y) * target.Stride() + (x + origin.x) * 3;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    };
    // Grid positions in client pixels, with the index of each line.
    auto pixelsOf = [&](double from, double to, bool vertical) {
        std::vector<std::pair<int64_t, int64_t>> out;
        const int64_t first = FirstGridIndex(from, step);
        const int64_t limit = vertical ? x1 - x0 : y1 - y0;
        // The size test caps the list at about one line per pixel, so a tiny step cannot make it
        // grow without end.
        for (int64_t k = first; static_cast<double>(k) * step <= to && static_cast<int64_t>(out.size()) <= limit + 2; ++k) {
            // SheetToClient converts both coordinates at once, so the value goes into both and
            // only the wanted one is read.
            VxPoint g{static_cast<double>(k) * step, static_cast<double>(k) * step};
            SheetToClient(g);
            const int64_t pixel = RoundToInt(vertical ? g.x : g.y);
            if (pixel >= (vertical ? x0 : y0) && pixel < (vertical ? x1 : y1)) out.emplace_back(pixel, k);
        }
        return out;
    };
    const auto columns = pixelsOf(a.x, b.x, true);
    const auto rows = pixelsOf(a.y, b.y, false);
    if (!lines) {
        // In dot mode only the crossings of rows and columns are marked.
        for (const auto& [y, ky] : rows)
            for (const auto& [x, kx] : columns) put(x, y);
        return;
    }
    for (const auto& [x, k] : columns) {
        // Lines with an odd index are dashed, three pixels on and three off, and even ones solid.
        // The double remainder below keeps the pattern regular at negative coordinates, where %
        // alone gives negative results.
        const bool dashed = (k % 2) != 0;
        for (int64_t y = y0; y < y1; ++y)
            if (!dashed || ((y % 6) + 6) % 6 < 3) put(x, y);
    }
    for (const auto& [y, k] : rows) {
        const bool dashed = (k % 2) != 0;
        for (int64_t x = x0; x < x1; ++x)
            if (!dashed || ((x % 6) + 6) % 6 < 3) put(x, y);
    }
}

// Paints the given client rectangles from back to front: background, grid, page, units, then the
// design marks and markers. The rectangles are half-open client areas; an empty list paints
// nothing.
void VxDocument::PaintView(VxGraphics& dc, const VxIntRect* rects, int count) {
    if (rects == nullptr || count <= 0) return;
    PaintBackground(dc, rects, count);
    // The grid runs before the clip is set, once for each rectangle, because PaintGrid writes
    // pixels directly.
    if (design_ && SystemParams().showGrid)
        for (int i = 0; i < count; ++i) PaintGrid(dc, rects[i]);
    const kv::draw::Region clip = RegionOf(rects, count);
    const VxSavedClip saved = ClipTo(dc, clip);
    VxPage* page = Page();
    if (page->IsVisible()) page->Paint(dc);
    // Only the units near the painted area are looked at, in z-order.
    VxIntRect span = rects[0];
    // The span may cover far more than the rectangles, for instance with two strips at a corner,
    // so each unit found is tested again against the rectangles themselves.
    for (int i = 1; i < count; ++i) {
        span.left = std::min(span.left, rects[i].left), span.top = std::min(span.top, rects[i].top);
        span.right = std::max(span.right, rects[i].right), span.bottom = std::max(span.bottom, rects[i].bottom);
    }
    std::vector<VxUnit*> near;
    for (int i = 0; i < sheets_.Count(); ++i) {
        auto* sheet = static_cast<VxSheet*>(sheets_.At(i));
        // The active sheet is looked at even when hidden, the same rule GetContentBounds follows.
        if (sheet != activeSheet_ && !sheet->IsShown()) continue;
        sheet->UnitsNearRect(span, near);
        for (VxUnit* unit : near)
            if (unit->IsShown() && MeetsAny(ClientBox(unit), rects, count)) unit->Paint(dc);
    }
    // The marks come after the units of all sheets, so that no unit covers them.
    if (design_ && activeSheet_ != nullptr && activeSheet_->IsShown()) {
        const std::vector<VxUnit*>& selected = activeSheet_->Selection();
        for (VxUnit* unit : selected)
            if (unit->IsShown() && MeetsAny(ClientBox(unit), rects, count)) unit->PaintHandles(dc);
        // The feet the selected units are linked at.
        for (VxUnit* unit : selected) {
            for (int i = 0; i < unit->LinkCount(); ++i) {
                VxUnit* peer = unit->LinkedUnit(i);
                VxPoint at;
                const int foot = unit->LinkFoot(i);
                bool found = false;
                // The link's own end is tried first. If it names no foot, the peer's link back to
                // this unit is looked up and its foot is marked instead; if neither end names one,
                // nothing is drawn.
                if (foot >= 0) {
                    found = unit->GetLinkFootPoint(foot, at);
                } else if (peer != nullptr) {
                    const int back = peer->IndexOfLink(unit);
                    if (back >= 0 && peer->LinkFoot(back) >= 0) found = peer->GetLinkFootPoint(peer->LinkFoot(back), at);
                }
                if (found) DrawHandle(dc, RoundToInt(at.x), RoundToInt(at.y), kImageLinkFoot);
            }
        }
        if (!selected.empty() && (SystemParams().showRotateHandle || tool_ == kVxToolRotate)) {
            // The points are stored in sheet units by UpdateRotateHandle and converted at each
            // paint, so they follow the scrolling without being recomputed.
            VxPoint c = rotateCenter_, h = rotateHandle_;
            SheetToClient(c);
            SheetToClient(h);
            const kv::draw::Point pc{RoundToInt(c.x), RoundToInt(c.y)}, ph{RoundToInt(h.x), RoundToInt(h.y)};
            const kv::draw::Pen old = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, ResolveColor(SystemParams().selectionLineColor, false)));
            dc.MoveTo(pc);
            dc.LineTo(ph);
            dc.SelectPen(old);
            const bool fixed = AnyRotationFixed(activeSheet_);
            // Drawn after the line, so that the images cover its two ends.
            DrawHandle(dc, pc.x, pc.y, fixed ? kImageRotateCentreFixed : kImageRotateCentre);
            DrawHandle(dc, ph.x, ph.y, fixed ? kImageRotateGripFixed : kImageRotateGrip);
        }
    }
    VxMarkers::Draw(this, dc);
    RestoreClip(dc, saved);
}

// --- the back buffer -------------------------------------------------------------------------

void VxDocument::CopyToWindow(kv::draw::Device& windowDc, const VxIntRect& rect) {
    if (!backBuffer_ || rect.right <= rect.left || rect.bottom <= rect.top) return;
    VxUnit* rubber = RubberUnit();
    // Without a rubber unit of this document the pixels go straight from the buffer to the window.
    if (rubber == nullptr || rubber->Document() != this) {
        windowDc.BitBlt({rect.left, rect.top}, backBuffer_.get(), DrawRect(rect));
        return;
    }
    // The rubber unit is drawn over a copy, so that it never enters the buffer.
    kv::draw::Bitmap copy;
    if (!copy.Create(rect.right - rect.left, rect.bottom - rect.top)) return;
    {
        // The inner block ends the drawing context before the copy is used as a source below.
        VxGraphics dc(copy);
        dc.BitBlt({0, 0}, backBuffer_.get(), DrawRect(rect));
        // Moves the client rectangle's corner to the copy's origin: with rect.left 100, client x
        // 100 is drawn at 0, so the unit paints in its usual client coordinates.
        dc.SetViewportOrigin({-rect.left, -rect.top});
        rubber->InvalidateBoundsCache();
        rubber->Paint(dc);
    }
    windowDc.BitBlt({rect.left, rect.top}, &copy, {0, 0, copy.Width(), copy.Height()});
}

// Paints the rectangle into the buffer first and then copies it to the window, so unfinished
// drawing never shows. The rectangle is cut to the buffer's size, and nothing is left to do if
// they do not overlap.
void VxDocument::OnPaint(kv::draw::Device& windowDc, const VxIntRect& rect) {
    if (!backBuffer_) ResizeBackBuffer();
    // Still null when the client area is empty or the bitmap could not be created.
    if (!backBuffer_) return;
    const VxIntRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, backBuffer_->Width()),
                      std::min(rect.bottom, backBuffer_->Height())};
    if (r.right <= r.left || r.bottom <= r.top) return;
    {
        // The context lives only in this block, so it has ended before the buffer is copied.
        VxGraphics dc(*backBuffer_);
        PaintView(dc, &r, 1);
    }
    CopyToWindow(windowDc, r);
}

// Refreshes the buffer alone; the window shows the result once it is copied there, as OnPaint
// does.
void VxDocument::RepaintBuffer() {
    if (!backBuffer_) return;
    const VxIntRect all{0, 0, backBuffer_->Width(), backBuffer_->Height()};
    VxGraphics dc(*backBuffer_);
    PaintView(dc, &all, 1);
}

void VxDocument::ResizeBackBuffer() {
    const VxIntRect c = window_->GetClientRect();
    const int w = c.right - c.left, h = c.bottom - c.top;
    if (w <= 0 || h <= 0) {
        // An empty client area has no buffer, which is why the painting methods test for one.
        backBuffer_.reset();
        return;
    }
    if (backBuffer_ && backBuffer_->Width() == w && backBuffer_->Height() == h) return;
    std::unique_ptr<kv::draw::Bitmap, BitmapDeleter> fresh(new kv::draw::Bitmap);
    // If creating the new bitmap fails, the old buffer stays in place with its old size.
    if (!fresh->Create(w, h, ResolveColor(fileFields_.backColor, false))) return;
    const int oldW = backBuffer_ ? backBuffer_->Width() : 0, oldH = backBuffer_ ? backBuffer_->Height() : 0;
    if (backBuffer_) {
        kv::draw::Device dc(*fresh);
        // Only the part common to both sizes is carried over, so content already painted is not
        // drawn again.
        dc.BitBlt({0, 0}, backBuffer_.get(), {0, 0, std::min(w, oldW), std::min(h, oldH)});
    }
    backBuffer_ = std::move(fresh);
    // The strips the new size adds: right of the old width, below the old height (the
    // whole area without an old buffer).
    VxIntRect strips[2];
    int n = 0;
    // The right strip takes the full new height and the lower one stops at the old width, so the
    // corner is painted once. Growing from 800 by 600 to 1000 by 700 gives 800,0 to 1000,700 and
    // 0,600 to 800,700.
    if (w > oldW) strips[n++] = {oldW, 0, w, h};
    if (h > oldH) strips[n++] = {0, oldH, std::min(w, oldW), h};
    if (n > 0) {
        VxGraphics dc(*backBuffer_);
        PaintView(dc, strips, n);
    }
}

void VxDocument::ScrollView(int32_t dx, int32_t dy) {
    // UpdateView repaints the whole window anyway, so moving pixels during it would be wasted.
    if (VxDocumentViewUpdating() || !backBuffer_ || (dx == 0 && dy == 0)) return;
    const int w = backBuffer_->Width(), h = backBuffer_->Height();
    // The buffer's content moves; the strips it uncovers reach the buffer when the window
    // paints them (the window moves its pixels and what it still has to paint alike).
    if (std::abs(int64_t(dx)) < w && std::abs(int64_t(dy)) < h) {
        // The area read and the area written overlap, so the move reads from `before` and not from
        // the bitmap it changes.
        const kv::draw::Bitmap before = *backBuffer_;
        kv::draw::Device dc(*backBuffer_);
        dc.BitBlt({dx, dy}, &before, {0, 0, w, h});
    }
    // The buffer has to move before this: UpdateWindow paints the uncovered strips into it, and
    // moving it afterwards would shift them out of place.
    window_->ScrollPixels(dx, dy);
    window_->UpdateWindow();
    VxUnit* rubber = RubberUnit();
    // The rubber unit is only in the window's pixels, which have just been shifted with it;
    // presenting the buffer again draws it at its proper place.
    if (rubber != nullptr && rubber->Document() == this) window_->PresentBackBuffer();
}

}  // namespace vx
