// The document's view: sheet and client coordinates, the grid step, scrolling, the content
// that zooming to fit fits, the rotation handle, zoom and range, the window's size and
// wheel, and the window-level operations of the document (attach, show, hide, forms).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"

namespace vx {

namespace {

// Set while UpdateView runs: resizing and scrolling then repaint nothing, and scrolling
// does not first paint what is pending.
bool g_viewUpdating = false;

// Sets the flag for the life of the object and puts back the value it found, on each way out of
// the function. Because the old value is restored instead of false, an inner UpdateView that ends
// does not clear the flag for an outer one still running.
class ViewUpdate {
public:
    ViewUpdate() : was_(g_viewUpdating) { g_viewUpdating = true; }
    ~ViewUpdate() { g_viewUpdating = was_; }
    ViewUpdate(const ViewUpdate&) = delete;
    ViewUpdate& operator=(const ViewUpdate&) = delete;

private:
    // The flag's value at construction; true when this object is nested in another update.
    bool was_;
};

// The sheet-unit box of a unit's rotated corners; a fixed-size unit counts by its origin.
VxRect ContentOf(const VxUnit* unit) {
    // The box collapses to a single point here, so such a unit can shift the content's edges but
    // adds no width or height of its own.
    if ((unit->GetProtect() & kProtectFixedSize) != 0) return {unit->XOrigin(), unit->YOrigin(), unit->XOrigin(), unit->YOrigin()};
    VxRect r;
    unit->GetBounds(r);
    unit->RotateRect(r);
    return r;
}

}  // namespace

bool VxDocumentViewUpdating() { return g_viewUpdating; }

// --- coordinates ---------------------------------------------------------------------------

void VxDocument::SheetToClient(VxPoint& p) const {
    // Sheet distance from the range's corner, times the zoom, less the scroll in pixels. With left
    // 10, zoom 2 and scrollX 30, sheet x 50 becomes (50 - 10) * 2 - 30 = 50. When coordinate_ is
    // non-zero, y grows upwards and is measured down from range_.bottom.
    const double sx = scroll_.scrollX, sy = scroll_.scrollY;
    p.x = (p.x - range_.left) * zoom_ - sx;
    p.y = coordinate_ != 0 ? zoom_ * (range_.bottom - p.y) - sy : zoom_ * (p.y - range_.top) - sy;
}

// The exact inverse of SheetToClient: with left 10, zoom 2 and scrollX 30, client x 50 gives (50 +
// 30) / 2 + 10 = 50. It divides by zoom_, so the zoom must never be zero. The scrolling code also
// feeds it pixel offsets, which yields the sheet point that far from the client's top-left corner.
void VxDocument::ClientToSheet(VxPoint& p) const {
    const double sx = scroll_.scrollX, sy = scroll_.scrollY;
    p.x = (p.x + sx) / zoom_ + range_.left;
    p.y = coordinate_ != 0 ? range_.bottom - (p.y + sy) / zoom_ : (p.y + sy) / zoom_ + range_.top;
}

void VxDocument::SheetRectToClient(VxRect& r) const {
    VxPoint a{r.left, r.top}, b{r.right, r.bottom};
    SheetToClient(a);
    SheetToClient(b);
    r = {a.x, a.y, b.x, b.y};
    // With y up, the larger sheet y lands on the smaller client y, so the two are exchanged to
    // keep top above bottom.
    if (coordinate_ != 0) std::swap(r.top, r.bottom);
}

// --- grid ----------------------------------------------------------------------------------

double NextZoomStep(double v) {
    // Gives the member after v in the series 1, 2, 5, 10 and its decimal multiples, by editing one
    // digit of the printed number. Working on text keeps the steps at round decimals: 0.2 gives
    // 0.5, 0.05 gives 0.1, 5 gives 10 and 20 gives 50.
    if (v == 0.5) return 1;
    // Zero, negative, non-finite and very large values have no digit worth stepping, so they are
    // doubled; zero and infinity therefore stay as they are, and a caller's loop needs its own
    // bound.
    if (!(v > 0) || !std::isfinite(v) || v >= 1e15) return v * 2;
    char text[64];
    // From 0.5 up a zero is put in front to take a carry: 5 prints as "05.000000" and becomes
    // "10.000000".
    std::snprintf(text, sizeof text, v < 0.5 ? "%f" : "0%f", v);
    std::string s(text);
    // The digit that steps: the last non-zero one below 0.5, the first significant one
    // above. Digits outside the series step as the next member of it would.
    int at = -1;
    if (v < 0.5) {
        for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i)
            if (s[i] >= '1' && s[i] <= '9') {
                at = i;
                break;
            }
        if (at < 0) return 0.000001;  // below what six decimals show: the smallest step
    } else {
        for (int i = 0; i < static_cast<int>(s.size()); ++i)
            if (s[i] >= '1' && s[i] <= '9') {
                at = i;
                break;
            }
    }
    char& d = s[at];
    if (d == '1') {
        d = '2';
    } else if (d >= '2' && d <= '4') {
        d = '5';
    } else {
        // 5 and above become 0 with a 1 carried into the digit before (a zero there: the
        // leading zero of "0%f", or a zero of the decimals).
        d = '0';
        // The carry passes over the decimal point, so a digit just after it steps the units digit.
        int i = at - 1;
        while (i >= 0 && s[i] == '.') --i;
        if (i >= 0) s[i] = static_cast<char>(s[i] == '9' ? '0' : s[i] + 1);
    }
    return std::strtod(s.c_str(), nullptr);
}

// The sheet distance between grid lines, chosen so that their distance on screen stays near
// gridSize_ pixels at any zoom. It walks the series from ZoomMin to the first member not below 1 /
// zoom and takes the nearer of that one and its predecessor. At zoom 4 with ZoomMin 0.1, 1 / zoom
// is 0.25; 0.2 is nearer than 0.5, so a grid size of 10 gives a step of 2, which is 8 pixels.
double VxDocument::GridStep() const {
    const double r = 1 / zoom_;
    double below = SystemParams().zoomMin, at = below;
    bool any = false;
    // The series grows by at least twice every three steps; the bound only guards a
    // zoom range no view has.
    for (int steps = 0; at < r && steps < 1000; ++steps) {
        below = at;
        any = true;
        at = NextZoomStep(at);
    }
    double pick = at;
    // A tie goes to the larger member. When the loop never ran, 1 / zoom is at or below ZoomMin
    // and there is no predecessor to compare, so ZoomMin itself is used.
    if (any && r - below < at - r) pick = below;
    return gridSize_ * pick;
}

// Rounds to the nearest multiple of the current grid step, and only while designing with the grid
// shown; otherwise the value passes unchanged. With a step of 5, 12 becomes 10 and 13 becomes 15.
// As the step depends on the zoom, so does the result.
double VxDocument::SnapToGrid(double v) const {
    if (!design_ || !SystemParams().showGrid) return v;
    const double step = GridStep();
    if (!(step > 0) || !std::isfinite(v)) return v;
    return step * RoundToInt(v / step);
}

void VxDocument::SnapPointToGrid(VxPoint& p) const {
    p.x = SnapToGrid(p.x);
    p.y = SnapToGrid(p.y);
}

// --- scrolling -----------------------------------------------------------------------------

void VxDocument::ScrollTo(double x, double y, bool withinRange) {
    // Takes the sheet position that is to stand at the client's top-left corner, which is why
    // callers pass offsets through ClientToSheet first. A non-finite position is dropped, as it
    // would spoil each later conversion.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // Pending areas are painted while the old offset still holds, before the pixels move.
    if (!g_viewUpdating && HasWindow()) window_->UpdateWindow();
    const bool free = SystemParams().scrollBarMode != 0;
    // A scroll held to the range turns the free state off for this one call; the setting's value
    // is put back right after it.
    scroll_.free = free && !withinRange;
    // Cached client bounds depend on the scroll offset, so they go before the scroll, which may
    // paint.
    DropClientBounds();
    scroll_.ScrollTo(x, y);
    scroll_.free = free;
    if (activeSheet_ != nullptr) Notify(kNotifyOrgChanged);
}

// The deltas are in sheet units and are added to the sheet position now at the client's top-left
// corner. With y up, a positive dy therefore moves the view up the sheet.
void VxDocument::ScrollBy(double dx, double dy) {
    VxPoint p{0, 0};
    ClientToSheet(p);
    ScrollTo(p.x + dx, p.y + dy);
}

void VxDocument::ScrollToCenter(VxPoint point) {
    // Half the visible width in sheet units: a client 800 pixels wide at zoom 2 shows 400 units,
    // so centring x 500 puts x 300 at the left edge.
    const double halfWidth = UnzoomPoint(window_->ClientWidth()) / 2;
    double halfHeight = UnzoomPoint(window_->ClientHeight()) / 2;
    if (coordinate_ != 0) halfHeight = -halfHeight;  // y up: the visible height is negative
    ScrollTo(point.x - halfWidth, point.y - halfHeight);
}

void VxDocument::AutoScrollAtEdge(VxIntPoint cursor) {
    const VxIntRect c = window_->GetClientRect();
    auto distance = [](int32_t v, int32_t low, int32_t high) {
        if (v < low + 2) return v - low;
        if (v > high - 2) return v - high;
        return 0;
    };
    // The offset grows with the cursor's distance outside the client area, so dragging further out
    // scrolls faster: 15 pixels beyond the left edge gives -15.
    VxPoint p{static_cast<double>(distance(cursor.x, c.left, c.right)),
              static_cast<double>(distance(cursor.y, c.top, c.bottom))};
    if (p.x == 0 && p.y == 0) return;
    ClientToSheet(p);
    // The last argument turns off free scrolling, so that a drag held at the edge does not run on
    // beyond the range.
    ScrollTo(p.x, p.y, true);
}

// Brings one point of the unit into the client area: the caret when this window has it and the
// unit is a text, otherwise the corner of the unit's bounds. A point already inside causes no
// scroll, even if the rest of the unit is cut off.
void VxDocument::ScrollUnitIntoView(VxUnit* unit) {
    if (unit == nullptr) return;
    VxIntPoint at;
    if (VxCaret::Window() == window_.get() && unit->ClassId() == kClassText) {
        at = VxCaret::GetPosition();
    } else {
        VxRect b;
        unit->GetBounds(b);
        VxPoint p{b.left, b.top};
        unit->LocalToClient(&p, 1);
        at = {RoundToInt(p.x), RoundToInt(p.y)};
    }
    const VxIntRect c = window_->GetClientRect();
    if (at.x >= c.left && at.x < c.right && at.y >= c.top && at.y < c.bottom) return;
    double dx = 0, dy = 0;
    // The point ends 100 pixels inside the side it was beyond, not right on the edge: with the
    // right edge at 800, a point at 850 gives dx 150 and lands at 700. Vertically the margin is 10
    // pixels.
    if (at.x >= c.right) dx = at.x - c.right + 100;
    else if (at.x <= c.left) dx = at.x - c.left - 100;
    if (at.y > c.top && at.y + 10 >= c.bottom) dy = at.y - c.bottom + 10;
    else if (at.y <= c.top) dy = at.y - c.top - 10;
    scroll_.free = SystemParams().scrollBarMode != 0;
    VxPoint p{dx, dy};
    ClientToSheet(p);
    ScrollTo(p.x, p.y);
}

// Scrolls by the least amount that shows the rectangle, without a margin, and only while
// designing. If the rectangle is larger than the client area and crosses both edges, its left and
// top edges win.
void VxDocument::ScrollRectIntoView(const VxIntRect& rect) {
    if (!design_) return;
    const VxIntRect c = window_->GetClientRect();
    double dx = 0, dy = 0;
    if (rect.left < c.left) dx = rect.left - c.left;
    else if (rect.right > c.right) dx = rect.right - c.right;
    if (rect.top < c.top) dy = rect.top - c.top;
    else if (rect.bottom > c.bottom) dy = rect.bottom - c.bottom;
    if (dx == 0 && dy == 0) return;
    VxPoint p{dx, dy};
    ClientToSheet(p);
    ScrollTo(p.x, p.y);
}

// Before a scroll-bar action: the ranges follow the range rectangle and the zoom, the
// scroll state takes the ScrollBarMode setting, and cached client bounds go.
void VxDocument::BeforeBarScroll() {
    scroll_.UpdateRange(range_.right - range_.left, range_.bottom - range_.top);
    scroll_.free = SystemParams().scrollBarMode != 0;
    DropClientBounds();
}

void VxDocument::DropClientBounds() {
    for (int i = 0; i < sheets_.Count(); ++i) sheets_.At(i)->InvalidateBoundsCache();
    // The rubber unit is shared by all documents, so it is touched only when it belongs to this
    // one.
    if (VxUnit* rubber = RubberUnit(); rubber != nullptr && rubber->Document() == this) rubber->InvalidateBoundsCache();
}

void VxDocument::OnHScroll(int32_t code, int32_t thumb) {
    BeforeBarScroll();
    scroll_.HScroll(thumb, code);
}

void VxDocument::OnVScroll(int32_t code, int32_t thumb) {
    BeforeBarScroll();
    scroll_.VScroll(thumb, code);
}

// Brings the back buffer and the scroll steps to the new client size, then refits or rescales the
// view. A line is an eighth of the client area, at least one pixel, and a page is half of it: 640
// wide gives 80 and 320.
void VxDocument::OnSize(int32_t width, int32_t height) {
    ResizeBackBuffer();
    scroll_.lineX = std::max(width / 8, 1);
    scroll_.lineY = std::max(height / 8, 1);
    scroll_.pageX = width / 2;
    scroll_.pageY = height / 2;
    // A resize that happens inside UpdateView stops here: UpdateView sets the scroll ranges
    // itself, and starting another one from here would nest them.
    if (g_viewUpdating) return;
    if (FitMode() != 0) {
        scroll_.free = true;
        UpdateView({(range_.left + range_.right) / 2, (range_.top + range_.bottom) / 2});
    } else {
        scroll_.UpdateRange(range_.right - range_.left, range_.bottom - range_.top);
        // Set again after UpdateRange, so that the half-client pages hold whatever that call does
        // to them.
        scroll_.pageX = width / 2;
        scroll_.pageY = height / 2;
    }
    if (!design_)
        for (int i = 0; i < sheets_.Count(); ++i) RunUnitEvent(sheets_.At(i), u"onresize");
}

// Each call moves the view by half a client area; only the sign of delta counts, and zero counts
// as backward. Shift asks for the horizontal direction, but falls through to the vertical one when
// horizontal scrolling is not allowed. The notifications go out even if neither is allowed and the
// view stays put.
void VxDocument::OnMouseWheel(int32_t delta, bool shift, const VxIntPoint* point) {
    scroll_.UpdateRange(range_.right - range_.left, range_.bottom - range_.top);
    const bool forward = delta > 0;
    const bool hAllowed = (scrollBars_ & 1) != 0 || design_;
    const bool vAllowed = (scrollBars_ & 2) != 0 || design_;
    VxPoint p{0, 0};
    if (shift && hAllowed)
        p.x = (forward ? -1 : 1) * window_->ClientWidth() / 2.0;
    else if (vAllowed)
        p.y = (forward ? -1 : 1) * window_->ClientHeight() / 2.0;
    ClientToSheet(p);
    ScrollTo(p.x, p.y);
    if (point != nullptr) FireMouseWheel(forward, *point);
    Notify(kNotifyMouseWheel, forward ? 1 : 0);
}

// --- content and rotation handle -----------------------------------------------------------

void VxDocument::GetContentBounds(VxRect& out) const {
    VxRect content;
    if (fileFields_.paperVisible) {
        VxRect page = fileFields_.paperBounds;
        page.Normalize();
        content.Union(page);
    }
    for (int i = 0; i < sheets_.Count(); ++i) {
        const auto* sheet = static_cast<const VxSheet*>(sheets_.At(i));
        if (sheet != activeSheet_ && !sheet->IsShown()) continue;
        for (int k = 0; k < sheet->UnitCount(); ++k) {
            const VxUnit* unit = sheet->UnitAt(k);
            if (unit->IsShown()) content.Union(ContentOf(unit));
        }
    }
    out = content.IsAllZero() ? range_ : content;
}

void VxDocument::UpdateRotateHandle() {
    VxSheet* sheet = activeSheet_;
    if (sheet == nullptr) return;
    const std::vector<VxUnit*>& selected = sheet->Selection();
    // Divided by the zoom so that the grip stays 40 pixels from the centre on screen: at zoom 2
    // this is 20 sheet units.
    const double reach = 40 / zoom_;
    if (selected.size() == 1) {
        const VxUnit* unit = selected[0];
        rotateCenter_ = {unit->XOrigin(), unit->YOrigin()};
        // The quarter turn puts the grip at smaller y than the centre for angle 0, and to its
        // right for angle 90, so it turns along with the unit.
        const double theta = (unit->Angle() - 90) * kVxPi / 180;
        rotateHandle_ = {rotateCenter_.x + reach * std::cos(theta), rotateCenter_.y + reach * std::sin(theta)};
        return;
    }
    VxRect b;
    // Several selected units, or none, use the middle of the group's box; a group has no angle of
    // its own here, so the grip is placed straight along y.
    sheet->SelectionGroup()->GetBounds(b);
    rotateCenter_ = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    rotateHandle_ = {rotateCenter_.x, rotateCenter_.y - reach};
}

// Invalidates the box around the stored centre and grip, with room for their images. Since it
// reads the stored points, code that moves the handle has to call it before UpdateRotateHandle as
// well as after, or the old place stays on screen.
void VxDocument::InvalidateRotateHandle(bool erase) {
    if (!SystemParams().showRotateHandle && tool_ != kVxToolRotate) return;
    VxPoint c = rotateCenter_, h = rotateHandle_;
    SheetToClient(c);
    SheetToClient(h);
    const int cx = RoundToInt(c.x), cy = RoundToInt(c.y), hx = RoundToInt(h.x), hy = RoundToInt(h.y);
    const VxIntRect r{std::min(cx - 3, hx - 4), std::min(cy - 3, hy - 4), std::max(cx + 4, hx + 5), std::max(cy + 4, hy + 5)};
    InvalidateClientRect(r, erase);
}

// --- zoom, range and fit -------------------------------------------------------------------

bool VxDocument::StoreZoom(double zoom) {
    if (!IsFiniteValue(zoom) || zoom <= 0) return false;
    if (zoom == zoom_) return true;
    zoom_ = zoom;
    for (int i = 0; i < sheets_.Count(); ++i) sheets_.At(i)->InvalidateBoundsCache();
    UpdateTextFonts();
    Notify(kNotifyZoomChange);
    return true;
}

bool VxDocument::SetZoom(double zoom) {
    // Values outside the fixed limits are refused, while those inside them but beyond ZoomMin or
    // ZoomMax are clamped below.
    if (!IsFiniteValue(zoom) || zoom < kVxLowestZoom || zoom > kVxHighestZoom) return false;
    // ZoomMax is raised to ZoomMin if the settings are reversed, because std::clamp needs its
    // bounds in order.
    const double low = SystemParams().zoomMin, high = std::max(low, SystemParams().zoomMax);
    // Taken before the zoom changes, so that the same sheet point stays in the middle of the view.
    VxPoint centre{window_->ClientWidth() / 2.0, window_->ClientHeight() / 2.0};
    ClientToSheet(centre);
    // A zoom set by hand ends fitting; otherwise UpdateView would compute a fitted zoom over it.
    fileFields_.fitMode = 0;
    scroll_.free = SystemParams().scrollBarMode != 0;
    if (activeSheet_ != nullptr && HasWindow()) {
        // Written directly instead of through StoreZoom, since UpdateView refreshes the units and
        // fonts and sends the notification itself.
        zoom_ = std::clamp(zoom, low, high);
        // The zoom tool is held while the view follows, so that the cursor shows it.
        const int32_t tool = tool_;
        tool_ = kVxToolZoomIn;
        UpdateView(centre);
        tool_ = tool;
    } else {
        // Without a view only the units follow the new scale.
        StoreZoom(std::clamp(zoom, low, high));
    }
    SetModified();
    return true;
}

bool VxDocument::StoreRange(const VxRect& range) {
    if (!range.IsFinite()) return false;
    range_ = range;
    for (int i = 0; i < sheets_.Count(); ++i) sheets_.At(i)->InvalidateBoundsCache();
    return true;
}

bool VxDocument::SetRange(const VxRect& range) {
    if (!StoreRange(range)) return false;
    // In a fit mode UpdateView replaces this centre with that of the content.
    UpdateView({(range.left + range.right) / 2, (range.top + range.bottom) / 2});
    Notify(kNotifyOrgChanged);
    return true;
}

// Rebuilds the view around a sheet point: works out the fitted zoom if a fit mode is on, then
// updates the ranges, units, fonts and buffer, and scrolls last. Each step relies on zoom_ being
// final by then. Without a window or an active sheet it does nothing.
void VxDocument::UpdateView(VxPoint centre) {
    if (activeSheet_ == nullptr || !HasWindow()) return;
    const bool wasModified = modified_;
    ViewUpdate updating;
    // The whole window is marked for painting because ScrollView does nothing while the flag is
    // set.
    window_->Invalidate();
    const double W = window_->ClientWidth(), H = window_->ClientHeight();
    const int32_t mode = FitMode();
    if (mode != 0) {
        VxRect content;
        GetContentBounds(content);
        const double w = std::fabs(content.right - content.left), h = std::fabs(content.bottom - content.top);
        const bool extent = mode == 1 ? (w > 0 || h > 0) : w > 0;
        // Content without the needed extent, such as a single point, cannot give a zoom by
        // division; the zoom stays and the view centres on that point.
        if (!extent) {
            centre = {content.left, content.top};
        } else if (W > 0 && H > 0) {
            const double zmin = SystemParams().zoomMin, zmax = std::max(zmin, SystemParams().zoomMax);
            double zoom = zoom_, cw = w, ch = h;
            for (int pass = 0; pass < 2; ++pass) {
                // Compares W / cw with H / ch by cross-multiplying, so a zero width divides
                // nothing. In a client of 800 by 600, content of 400 by 600 is fitted by height:
                // zoom 1 in the first pass, then 600 / 640 = 0.9375 with the margin added.
                const bool byHeight = mode == 1 && W * ch >= H * cw;
                zoom = byHeight ? H / ch : W / cw;
                auto exceeds = [&](double z) { return z * cw > W || (mode == 1 && z * ch > H); };
                // Lowered in steps of ZoomMin while the content does not fit; the bound
                // keeps a tiny ZoomMin from stepping for ever.
                for (int steps = 0; zmin > 0 && zoom > zmin && exceeds(zoom) && steps < 100000; ++steps) zoom -= zmin;
                zoom = std::clamp(zoom, zmin, zmax);
                // The second pass leaves a margin of 20 pixels on each side.
                cw = w + 40 / zoom;
                ch = h + 40 / zoom;
            }
            zoom_ = zoom;
            centre = {(content.left + content.right) / 2, (content.top + content.bottom) / 2};
        }
    }
    scroll_.UpdateRange(range_.right - range_.left, range_.bottom - range_.top);
    // Half the client size is taken off in client pixels and the result converted back, so the
    // direction of y needs no case of its own; the current scroll offset cancels out.
    VxPoint topLeft = centre;
    SheetToClient(topLeft);
    topLeft.x -= W / 2;
    topLeft.y -= H / 2;
    ClientToSheet(topLeft);
    RecalcUnits();
    UpdateTextFonts();
    Notify(kNotifyZoomChange);
    RepaintBuffer();
    ScrollTo(topLeft.x, topLeft.y);
    // Recalculating units may mark the document as modified; a mere change of view must not, so a
    // document unmodified before is made so again.
    if (!wasModified && modified_) ClearModified();
    UpdateRotateHandle();
}

// Fits both width and height. A zoom tool is given up first. Scrolling is set free because the
// content to centre may lie outside the range. The centre passed on counts only if the client area
// is empty.
void VxDocument::ZoomFit() {
    if (tool_ == kVxToolZoomIn || tool_ == kVxToolZoomOut) SetTool(kVxDefaultTool);
    fileFields_.fitMode = 1;
    scroll_.free = true;
    UpdateView({(range_.left + range_.right) / 2, (range_.top + range_.bottom) / 2});
}

void VxDocument::ZoomFitWidth() {
    if (tool_ == kVxToolZoomIn || tool_ == kVxToolZoomOut) SetTool(kVxDefaultTool);
    // Mode 2 looks at the width alone, so tall content may run past the client area and be
    // scrolled.
    fileFields_.fitMode = 2;
    scroll_.free = true;
    UpdateView({(range_.left + range_.right) / 2, (range_.top + range_.bottom) / 2});
}

// --- the window ----------------------------------------------------------------------------

bool VxDocument::AttachWindow(QWidget* parent, bool popup) {
    // On failure the caption and the scroll state are left untouched.
    if (!window_->Create(parent, popup)) return false;
    window_->SetText(caption_);
    // A fresh scroll state for the window: its bars take part as the window has them.
    scroll_.maxX = scroll_.maxY = 0;
    scroll_.scrollX = scroll_.scrollY = 0;
    // Steps of one pixel serve until OnSize derives them from the client size.
    scroll_.lineX = scroll_.lineY = scroll_.pageX = scroll_.pageY = 1;
    scroll_.free = true;
    scroll_.horizontal = window_->HasScrollBar(true);
    scroll_.vertical = window_->HasScrollBar(false);
    return true;
}

// The window object can exist before its window is created, so both are checked.
bool VxDocument::HasWindow() const { return window_ != nullptr && window_->Exists(); }

bool VxDocument::IsShown() const { return HasWindow() && window_->IsVisible(); }

void VxDocument::Show() {
    if (!HasWindow() || window_->IsVisible() || activeSheet_ == nullptr) return;
    window_->Show();
    activeSheet_->FireOnShow();
}

void VxDocument::Hide() {
    if (!HasWindow() || !window_->IsVisible() || activeSheet_ == nullptr) return;
    window_->Hide();
    // Checked again because hiding the window may have changed the active sheet.
    if (activeSheet_ != nullptr) activeSheet_->FireOnHide();
}

int32_t VxDocument::ShowModal() { return window_->ShowModal(); }

int32_t VxDocument::Popup(int32_t x, int32_t y) { return window_->Popup(x, y); }

void VxDocument::Focus() { window_->SetFocus(); }

void VxDocument::InvalidateClientRect(const VxIntRect& rect, bool) {
    if (!HasWindow() || noPaint_) return;
    window_->Invalidate(rect);
}

// One pointer for the whole program, null at first and returned by reference so that callers can
// set and clear it. Users must compare its Document() with their own before drawing or
// invalidating it.
VxUnit*& VxDocument::RubberUnit() {
    static VxUnit* rubber = nullptr;
    return rubber;
}

}  // namespace vx
