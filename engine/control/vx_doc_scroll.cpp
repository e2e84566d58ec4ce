// The scroll state of a document's view: ranges, bar actions and the one move, ScrollTo.
#include "engine/control/vx_doc_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"

namespace vx {

namespace {

constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
              kTop = 6, kBottom = 7, kEndScroll = 8;

// A scroll position as the bars hold it.
int32_t BarPosition(double v) { return RoundToInt(v); }

// Whether the background stays fixed to the window while the view scrolls: a picture that
// is not tiled, or (without a picture) a gradient. Such a view is painted again as a whole.
bool BackgroundFixedToWindow(const VxDocument& document) {
    const VxDocumentFileFields& f = document.FileFields();
    const bool picture = !f.pictureFile.empty() || !f.pictureData.empty();
    if (picture) return f.pattern != 255;
    return f.pattern >= 240 && f.pattern <= 253;
}

}  // namespace

void VxDocScroll::UpdateRange(double rangeWidth, double rangeHeight) {
    VxDocWindow& window = document_.Window();
    const double z = document_.Zoom();
    maxX = RoundToInt(z * rangeWidth) - window.ClientWidth();
    maxY = RoundToInt(z * rangeHeight) - window.ClientHeight();
    auto apply = [&window](bool takesPart, bool bar, double max) {
        if (!takesPart) return;
        const int32_t top = max > 0 ? RoundToInt(max) : 1;
        if (window.ScrollRangeMax(bar) != top) window.SetScrollRange(bar, top);
    };
    apply(horizontal, true, maxX);
    apply(vertical, false, maxY);
}

void VxDocScroll::SetBars(int32_t mode) {
    horizontal = (mode & 1) != 0;
    vertical = (mode & 2) != 0;
}

void VxDocScroll::ScrollTo(double x, double y) {
    VxPoint p{x, y};
    document_.SheetToClient(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    double nx = RoundToInt(p.x + scrollX), ny = RoundToInt(p.y + scrollY);
    if (!free) {
        // The view never moves further outside the range than it already is.
        auto clamp = [](double wanted, double current, double max) {
            if (wanted > max && wanted > current) return std::max(max, current);
            if (wanted < 0 && wanted < current) return current <= 0 ? current : 0.0;
            return wanted;
        };
        nx = clamp(nx, scrollX, maxX);
        ny = clamp(ny, scrollY, maxY);
    }
    if (nx == scrollX && ny == scrollY) return;
    VxDocWindow& window = document_.Window();
    const double dx = nx - scrollX, dy = ny - scrollY;
    // The caret moves with the content; it is taken off the screen while the pixels move.
    const bool caretHere = VxCaret::Window() == &window;
    const bool caretShown = caretHere && VxCaret::IsShown();
    if (caretShown) VxCaret::Hide();
    scrollX = nx;
    scrollY = ny;
    window.SetScrollPos(true, BarPosition(scrollX));
    window.SetScrollPos(false, BarPosition(scrollY));
    if (BackgroundFixedToWindow(document_))
        window.Invalidate();
    else
        document_.ScrollView(RoundToInt(-dx), RoundToInt(-dy));
    if (caretHere) {
        const VxIntPoint c = VxCaret::GetPosition();
        VxCaret::SetPosition({c.x - RoundToInt(dx), c.y - RoundToInt(dy)});
    }
    if (caretShown) VxCaret::Show();
    document_.Notify(kNotifyOrgChanging);
}

void VxDocScroll::ScrollByPixels(double dx, double dy) {
    VxPoint p{dx, dy};
    document_.ClientToSheet(p);
    ScrollTo(p.x, p.y);
}

void VxDocScroll::HScroll(int32_t thumb, int32_t code) {
    const VxRect& r = document_.Range();
    switch (code) {
    case kLineUp: ScrollByPixels(-lineX, 0); break;
    case kLineDown: ScrollByPixels(lineX, 0); break;
    case kPageUp: ScrollByPixels(-std::min(scrollX, pageX), 0); break;
    case kPageDown: ScrollByPixels(std::min(maxX - scrollX, pageX), 0); break;
    case kThumbPosition:
    case kThumbTrack: ScrollByPixels(thumb - scrollX, 0); break;
    case kTop:
    case kBottom: {
        // An edge of the range becomes the left of the view; the vertical position stays.
        VxPoint top{0, 0};
        document_.ClientToSheet(top);
        ScrollTo(code == kTop ? r.left : r.right, top.y);
        break;
    }
    case kEndScroll: NotifyOrgChanged(); break;
    default: break;
    }
}

void VxDocScroll::VScroll(int32_t thumb, int32_t code) {
    const VxRect& r = document_.Range();
    const bool up = document_.Coordinate() != 0;
    switch (code) {
    case kLineUp: ScrollByPixels(0, -lineY); break;
    case kLineDown: ScrollByPixels(0, lineY); break;
    case kPageUp: ScrollByPixels(0, -std::min(scrollY, pageY)); break;
    case kPageDown: ScrollByPixels(0, std::min(maxY - scrollY, pageY)); break;
    case kThumbPosition:
    case kThumbTrack: ScrollByPixels(0, thumb - scrollY); break;
    case kTop: {
        // The range's upper edge on the screen becomes the top of the view.
        VxPoint left{0, 0};
        document_.ClientToSheet(left);
        ScrollTo(left.x, up ? r.bottom : r.top);
        break;
    }
    case kBottom: {
        // Its lower edge on the screen becomes the bottom of the view.
        VxPoint edge{0, up ? r.top : r.bottom};
        document_.SheetToClient(edge);
        ScrollByPixels(0, edge.y - document_.Window().ClientHeight());
        break;
    }
    case kEndScroll: NotifyOrgChanged(); break;
    default: break;
    }
}

void VxDocScroll::NotifyOrgChanged() {
    if (document_.ActiveSheet() != nullptr) document_.Notify(kNotifyOrgChanged);
}

}  // namespace vx
