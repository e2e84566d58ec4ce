// Drawing of the page: the paper under the units in design mode.
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_page.h"

namespace vx {
namespace {

using kv::draw::Point;

// The outline GDI's Rectangle draws for (l, t, r, b): the last column and row inside.
void OutlineRect(kv::draw::Device& dc, const VxIntRect& r) {
    const Point pts[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    dc.Polygon(pts, 4);
}

}  // namespace

void VxPage::Paint(VxGraphics& dc) {
    Sync();
    const VxIntRect r = ClientRect(VxRect{left_, top_, right_, bottom_}).ToIntRect();
    // Drop shadow, 5 pixels along the bottom and the right.
    const kv::draw::Brush black = kv::draw::Brush::Solid(kv::draw::Rgb(0, 0, 0));
    dc.FillRect({r.left + 5, r.bottom, r.right + 5, r.bottom + 5}, black);
    dc.FillRect({r.right, r.top + 5, r.right + 5, r.bottom + 5}, black);
    // The paper.
    kv::draw::Brush oldBrush = dc.SelectBrush(kv::draw::Brush::Solid(kv::draw::Rgb(255, 255, 255)));
    kv::draw::Pen oldPen = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, kv::draw::Rgb(0, 0, 0)));
    OutlineRect(dc, r);
    // The margin frame, dotted, over a transparent background.
    const VxIntRect frame = ClientRect(MarginFrame()).ToIntRect();
    dc.SelectBrush(kv::draw::Brush::NullBrush());
    dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Dot, 1, kv::draw::Rgb(192, 192, 192)));
    kv::draw::BackgroundMode oldMode = dc.SetBkMode(kv::draw::BackgroundMode::Transparent);
    OutlineRect(dc, frame);
    dc.SetBkMode(oldMode);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

}  // namespace vx
