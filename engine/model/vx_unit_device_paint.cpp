// Painting of the unit base on the drawing device: opacity and shadow through copies of
// the device area, the frame handles, the rectangle test against the unit's region and the
// scaled preview.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit.h"

namespace vx {
namespace {

// The part of a client rectangle inside the device's bitmap, in bitmap pixels.
kv::draw::Rect BitmapArea(VxGraphics& dc, const VxRect& client) {
    if (!client.IsFinite()) return {};
    const VxIntRect r = client.ToIntRect();
    const kv::draw::Point vp = dc.ViewportOrigin();
    const kv::draw::Bitmap& target = dc.Target();
    // The sum is made in 64 bits because a far coordinate plus the viewport origin can exceed 32.
    // With an origin of 10 and a width of 120, edges -30 and 150 become 0 and 120, while 130 and
    // 150 both become 120, so a rectangle outside the bitmap comes back empty.
    auto clampAdd = [](int32_t v, int d, int hi) {
        return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(v) + d, 0, hi));
    };
    return {clampAdd(r.left, vp.x, target.Width()), clampAdd(r.top, vp.y, target.Height()),
            clampAdd(r.right, vp.x, target.Width()), clampAdd(r.bottom, vp.y, target.Height())};
}

bool CopyArea(VxGraphics& dc, const kv::draw::Rect& area, kv::draw::Bitmap& out) {
    if (!out.Create(area.Width(), area.Height())) return false;
    kv::draw::Device copy(out);
    return copy.BitBlt({0, 0}, &dc.Target(), area);
}

// Paints into a copy of the device area the client rectangle covers and blends it back:
// `painted` gets the painting, `untouched` stays as the device was. When blendIntoPainted
// is set the painted copy takes the untouched one at percent (the painting shows at
// 100 - percent), else the untouched copy takes the painted one at percent. False when
// the copies cannot be made; nothing is drawn then.
bool PaintBlended(VxGraphics& dc, const VxRect& client, int percent, bool blendIntoPainted,
                  const std::function<void(VxGraphics&)>& paint) {
    const kv::draw::Rect area = BitmapArea(dc, client);
    if (area.IsEmpty()) return true;  // nothing of the unit lies inside the window
    kv::draw::Bitmap painted, untouched;
    if (!CopyArea(dc, area, painted) || !CopyArea(dc, area, untouched)) return false;
    {
        VxGraphics into(painted);
        into.SetPrinting(dc.IsPrinting());
        const kv::draw::Point vp = dc.ViewportOrigin();
        // A client point lies on the bitmap at its coordinate plus the origin, and the copy begins
        // at area, so area is taken off. With an origin of 10 and area.left 40, client x 30 falls
        // on column 0. The clip region below is shifted by area alone.
        into.SetViewportOrigin({vp.x - area.left, vp.y - area.top});
        kv::draw::Region clip;
        if (dc.ClipRegion(clip)) {
            clip.Offset(-area.left, -area.top);
            into.SelectClipRegion(&clip);
        }
        paint(into);
    }
    kv::draw::Bitmap* result = &painted;
    if (blendIntoPainted) {
        // For an alpha of 30 Paint passes 70: the background is mixed in at 70 and the content
        // shows at 30.
        BlendDib(painted, untouched, percent);
    } else {
        BlendDib(untouched, painted, percent);
        result = &untouched;
    }
    const kv::draw::Point vp = dc.ViewportOrigin();
    // The target position is in client coordinates, so the viewport origin is taken off the bitmap
    // position again.
    dc.BitBlt({area.left - vp.x, area.top - vp.y}, result, {0, 0, area.Width(), area.Height()});
    return true;
}

bool InWindow(VxGraphics& dc, const VxRect& client) { return !BitmapArea(dc, client).IsEmpty(); }

}  // namespace

void VxUnit::PaintContent(VxGraphics&) {}
void VxUnit::PaintShadow(VxUnit*, VxGraphics&) {}

void VxUnit::Paint(VxGraphics& dc) {
    if (dc.IsPrinting() && !printable_) return;
    // The shadow goes first so that the content covers it. A unit whose shadow belongs to another
    // unit does not draw it here.
    if (ShadowOwnerOf(this) == this) {
        // Both opacities apply: 50 and 50 give 25. If the copies cannot be made, the shadow is
        // drawn directly at full strength.
        const int percent = shadowAlpha_ * alpha_ / 100;
        if ((alpha_ == 100 && shadowAlpha_ == 100) ||
            !PaintBlended(dc, GetClientBounds(), percent, false, [this](VxGraphics& g) { PaintShadow(this, g); }))
            PaintShadow(this, dc);
    }
    const VxRect client = GetClientBounds();
    // PaintBlended returns true without painting when nothing lies in the window. The InWindow
    // test sends that case to the direct call below, so PaintContent runs anyhow. A unit without a
    // parent is painted without its alpha.
    if (parent_ != nullptr && alpha_ != 100 && InWindow(dc, client)) {
        if (PaintBlended(dc, client, 100 - alpha_, true, [this](VxGraphics& g) { PaintContent(g); })) return;
    }
    PaintContent(dc);
}

int VxUnit::PaintTo(VxGraphics& dc) {
    Paint(dc);
    return 0;
}

int VxUnit::PaintIn(VxGraphics& dc, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    VxRect bounds;
    GetBounds(bounds);
    if (auto* element = dynamic_cast<VxElement*>(this); element != nullptr && element->UnitCount() > 0)
        bounds = element->Units().GetBounds();
    VxPoint a{bounds.left, bounds.top}, b{bounds.right, bounds.bottom};
    if (document_ != nullptr) {
        document_->SheetToClient(a);
        document_->SheetToClient(b);
    }
    // The change to client coordinates may exchange the edges, so they are put in order again.
    const VxRect client{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    const int64_t w = static_cast<int64_t>(RoundToInt(client.Width())) + 1;
    const int64_t h = static_cast<int64_t>(RoundToInt(client.Height())) + 1;
    int64_t bw = width, bh = height;
    // A drawing smaller than the target gets a bitmap of the target's size and keeps its scale.
    // Otherwise the bitmap is a square of the longer side: 200 by 50 in a 100 by 100 target gives
    // 200 by 200, shown at half size, with 75 rows above the drawing.
    if (!(w < width && h < height)) bw = bh = std::max(w, h);
    const kv::draw::Color back =
        ResolveColor(document_ != nullptr ? document_->FileFields().backColor : 0xFFFFFF, true);
    const kv::draw::Rect target{0, 0, width, height};
    kv::draw::Bitmap picture;
    // The sides are 64-bit up to here, so the limit has to be checked before the casts to int.
    // Without a bitmap the target still gets its background.
    if (bw > kv::draw::kMaxBitmapSide || bh > kv::draw::kMaxBitmapSide ||
        !picture.Create(static_cast<int>(bw), static_cast<int>(bh), back)) {
        dc.FillRect(target, kv::draw::Brush::Solid(back));
        return 0;
    }
    {
        VxGraphics into(picture);
        into.SetPrinting(dc.IsPrinting());
        const int ox = static_cast<int>((bw - w) / 2), oy = static_cast<int>((bh - h) / 2);
        into.SetViewportOrigin({ox - DeviceCoordinate(client.left), oy - DeviceCoordinate(client.top)});
        PaintTo(into);
    }
    kv::draw::StretchMode old = dc.SetStretchMode(kv::draw::StretchMode::Halftone);
    dc.StretchBlt(target, &picture, {0, 0, picture.Width(), picture.Height()});
    dc.SetStretchMode(old);
    return 0;
}

void VxUnit::PaintHandles(VxGraphics& dc) {
    if (!HasHandles() || selectMode_ != 0) return;
    VxPoint corners[4];
    GetCorners(corners);
    LocalToClient(corners, 4);
    kv::draw::PointF frame[4];
    for (int i = 0; i < 4; ++i) frame[i] = {corners[i].x, corners[i].y};
    DrawSelectionFrame(dc, frame, SystemParams().selectionLineColor);
    const int image = (this == CurrentUnit() && !IsSelected()) ? 8 : 4;
    const bool horizontal = CanResize(1), vertical = CanResize(2);
    auto handle = [&](VxPoint p) { DrawHandle(dc, DeviceCoordinate(p.x), DeviceCoordinate(p.y), image); };
    auto middle = [](VxPoint p, VxPoint q) { return VxPoint{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
    // On a frame with a side of 12 pixels or less the corner handles would crowd those in the
    // middle, so they are left out. They also need both directions to be resizable.
    if (PointDistance(corners[0], corners[1]) > 12 && PointDistance(corners[0], corners[3]) > 12 && horizontal &&
        vertical)
        for (const VxPoint& c : corners) handle(c);
    if (vertical) {
        handle(middle(corners[0], corners[1]));
        handle(middle(corners[3], corners[2]));
    }
    if (horizontal) {
        handle(middle(corners[0], corners[3]));
        handle(middle(corners[1], corners[2]));
    }
}

bool VxUnit::IntersectsRects(const VxIntRect* rects, int count) {
    if (rects == nullptr || count <= 0) return false;
    VxPoint corners[4];
    GetCorners(corners);
    LocalToClient(corners, 4);
    const VxIntRect b = VxRect::FromPoints(corners, 4).ToIntRect();
    int disjoint = 0;
    for (int i = 0; i < count; ++i) {
        const VxIntRect& r = rects[i];
        if (r.right < b.left || r.left > b.right || r.bottom < b.top || r.top > b.bottom) {
            ++disjoint;
            continue;
        }
        // A rectangle that overlaps the frame and reaches past two opposite edges is a hit without
        // building the region. For a frame of 10 to 50 both ways, 0 to 60 across at height 20 to
        // 30 is one; 0 to 30 across is not and goes on to the region.
        if ((r.left < b.left && b.right < r.right) || (r.top < b.top && b.bottom < r.bottom)) return true;
    }
    if (disjoint == count) return false;
    // Only where the unit's frame and the rectangles overlap can they meet its region.
    VxIntRect span = rects[0];
    for (int i = 1; i < count; ++i) {
        span.left = std::min(span.left, rects[i].left), span.top = std::min(span.top, rects[i].top);
        span.right = std::max(span.right, rects[i].right), span.bottom = std::max(span.bottom, rects[i].bottom);
    }
    auto device = [](int64_t v) { return DeviceCoordinate(static_cast<double>(v)); };
    // The margin of 2 pixels is applied in 64 bits, so it cannot overflow at the ends of the int
    // range.
    const kv::draw::Rect within{device(int64_t{std::max(span.left, b.left)} - 2),
                                device(int64_t{std::max(span.top, b.top)} - 2),
                                device(int64_t{std::min(span.right, b.right)} + 2),
                                device(int64_t{std::min(span.bottom, b.bottom)} + 2)};
    const std::vector<VxIntRect> region = GetUnitRegionRects(*this, within);
    for (const VxIntRect& a : region)
        for (int i = 0; i < count; ++i) {
            const VxIntRect& r = rects[i];
            // Touching edges are no hit here, while the frame test above lets them through to this
            // one.
            if (a.left < r.right && r.left < a.right && a.top < r.bottom && r.top < a.bottom) return true;
        }
    return false;
}

bool VxUnit::OutlinePointToward(VxIntPoint point, VxPoint& out) {
    VxPoint centre = GetCenter();
    LocalToClient(&centre, 1);
    kv::draw::PointF to{centre.x, centre.y}, found;
    // Both points have to be in client coordinates, hence the conversion of the centre. out is
    // written on success alone.
    if (!NearestOutlinePoint(*this, {static_cast<double>(point.x), static_cast<double>(point.y)}, to, found))
        return false;
    out = {found.x, found.y};
    return true;
}

}  // namespace vx
