// The edit tools that drag: the rubber band of the select tool, moving the selection, and
// the press that waits for the mouse to move before its drag starts. Each drag runs as a
// gesture of the document window (VxDocWindow::RunGesture) and is one undo step when it
// commits; a cancelled or empty one leaves the undo list as it was.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "platform/ui/keys.h"

namespace vx {

namespace {

constexpr int32_t kToolMove = 148;
constexpr int32_t kToolDuplicate = 152;
constexpr int32_t kToolResize = 153;
constexpr uint8_t kKindMoveTo = 6;
constexpr uint8_t kKindLineTo = 2;
constexpr uint8_t kPatternNone = 0;
constexpr uint8_t kPatternOutline = 254;

bool Same(VxPoint a, VxPoint b) { return a.x == b.x && a.y == b.y; }

bool Outside(const VxIntRect& client, VxIntPoint p) {
    return p.x < client.left || p.y < client.top || p.x >= client.right || p.y >= client.bottom;
}

// The temporary line a rubber band shows: never a child of a sheet, so nothing it does is
// recorded, and drawn over the view without entering the back buffer.
class RubberLine : public VxLine {
public:
    RubberLine(VxDocument* document, uint8_t pattern) : VxLine(document) {
        lineColor_ = SystemParams().selectionLineColor;
        lineType_ = SystemParams().selectionLineType;
        lineWidth_ = 0;
        pattern_ = pattern;
    }
};

// The rubber unit of a drag, shown while it lives.
class RubberHold {
public:
    explicit RubberHold(VxUnit* unit) : unit_(unit) { VxDocument::RubberUnit() = unit; }
    ~RubberHold() {
        if (VxDocument::RubberUnit() == unit_) VxDocument::RubberUnit() = nullptr;
    }
    RubberHold(const RubberHold&) = delete;
    RubberHold& operator=(const RubberHold&) = delete;

private:
    VxUnit* unit_;
};

// Units kept busy while a gesture drags them: a handler that runs meanwhile may not delete
// them, their sheet or the document (-1133).
class BusyHold {
public:
    explicit BusyHold(std::vector<VxUnit*> units) : units_(std::move(units)) {
        for (VxUnit* u : units_) u->SetBusy(true);
    }
    ~BusyHold() {
        for (VxUnit* u : units_)
            if (VxUnitExists(u)) u->SetBusy(false);
    }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    std::vector<VxUnit*> units_;
};

// The focused text of the document loses the focus for a drag and gets it back afterwards.
class FocusPause {
public:
    explicit FocusPause(const VxDocument* document) {
        VxText* text = TextFocus().text;
        if (text != nullptr && text->Document() == document) {
            text_ = text;
            text->SetFocused(false);
        }
    }
    ~FocusPause() {
        if (text_ != nullptr && VxUnitExists(text_)) text_->SetFocused(true);
    }
    FocusPause(const FocusPause&) = delete;
    FocusPause& operator=(const FocusPause&) = delete;

private:
    VxText* text_ = nullptr;
};

// The shared loop of the bands and the line tools: every mouse event, and Enter as event 3,
// goes to the step with the point in the unit's local coordinates; the loop ends when the
// step answers false (committed) or on Esc (cancelled).
class StepGesture : public VxGesture {
public:
    using Step = std::function<bool(VxPoint local, int event, uint32_t flags)>;
    StepGesture(VxDocument& d, VxUnit* unit, Step step) : d_(d), unit_(unit), step_(std::move(step)) {}

    void Mouse(int event, uint32_t flags, VxIntPoint point) override { Apply(event, flags, point); }
    void Key(int32_t key, uint32_t flags) override {
        if (key == kv::ui::vk::kReturn) Apply(kRightPress, flags, d_.Window().CursorPosition());
        else VxGesture::Key(key, flags);
    }
    void Tick(VxIntPoint cursor) override {
        if (Outside(d_.Window().GetClientRect(), cursor)) d_.AutoScrollAtEdge(cursor);
    }
    bool Apply(int event, uint32_t flags, VxIntPoint point) {
        VxPoint local{static_cast<double>(point.x), static_cast<double>(point.y)};
        unit_->ClientToLocal(&local, 1);
        unit_->Invalidate(false);
        const bool more = step_(local, event, flags);
        unit_->Invalidate(false);
        d_.Window().UpdateWindow();
        d_.NotifyCursorMoved();
        if (!more) Finish(true);
        return more;
    }

private:
    VxDocument& d_;
    VxUnit* unit_;
    Step step_;
};

// The rectangle of a band as two open figures, from (x0, y0) to (x, y).
void SetRectBand(VxLine& line, VxPoint a, VxPoint b) {
    line.AssignPoints({a, {b.x, a.y}, b, a, {a.x, b.y}, b},
                      {kKindMoveTo, kKindLineTo, kKindLineTo, kKindMoveTo, kKindLineTo, kKindLineTo});
    line.RecomputeBounds();
}

// Whether the point lies inside the polygon (even-odd rule).
bool InsidePolygon(const std::vector<VxPoint>& poly, VxPoint p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const VxPoint& a = poly[i];
        const VxPoint& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The band's steps by the selection tool: 0 rectangle, 1 circle, 2 polygon, 3 freehand.
StepGesture::Step BandStep(VxLine& line, int mode) {
    auto start = std::make_shared<VxPoint>();
    auto count = std::make_shared<int>(0);
    return [&line, mode, start, count](VxPoint p, int event, uint32_t) -> bool {
        const int n = line.PointCount();
        const std::vector<VxPoint>& pts = line.Points();
        if ((*count)++ == 0) {
            *start = p;
            if (mode == 0) SetRectBand(line, p, p);
            else line.AssignPoints({p}, {kKindMoveTo});
            line.RecomputeBounds();
            return true;
        }
        switch (mode) {
        case 0:
            if (event != VxGesture::kMove) return false;
            SetRectBand(line, *start, p);
            return true;
        case 1: {
            if (event != VxGesture::kMove) return false;
            const double r = std::hypot(p.x - start->x, p.y - start->y);
            std::vector<VxPoint> outline;
            std::vector<uint8_t> kinds;
            VxShape::StandardOutline(u"circle", VxRect{start->x - r, start->y - r, start->x + r, start->y + r}, outline,
                                     kinds);
            if (!outline.empty()) line.AssignPoints(std::move(outline), std::move(kinds));
            line.RecomputeBounds();
            return true;
        }
        case 2: {
            std::vector<VxPoint> points = pts;
            std::vector<uint8_t> kinds = line.Kinds();
            if (event == VxGesture::kMove) {
                if (n == 1) points.push_back(p), kinds.push_back(kKindLineTo);
                else points.back() = p;
            } else if (event == VxGesture::kPress) {
                if (n < kVxMaxLinePoints) points.push_back(p), kinds.push_back(kKindLineTo);
            } else if (event == VxGesture::kRelease) {
                return true;
            } else {
                if (points.size() > 1 && Same(points.back(), points[points.size() - 2])) points.pop_back(), kinds.pop_back();
                line.AssignPoints(std::move(points), std::move(kinds));
                line.RecomputeBounds();
                return false;
            }
            line.AssignPoints(std::move(points), std::move(kinds));
            line.RecomputeBounds();
            return true;
        }
        default: {
            if (event == VxGesture::kRelease) return false;
            if (Same(p, pts.back())) return event == VxGesture::kMove || event == VxGesture::kPress;
            if (n < kVxMaxLinePoints) {
                std::vector<VxPoint> points = pts;
                std::vector<uint8_t> kinds = line.Kinds();
                points.push_back(p);
                kinds.push_back(kKindLineTo);
                line.AssignPoints(std::move(points), std::move(kinds));
                line.RecomputeBounds();
            }
            return true;
        }
        }
    };
}

}  // namespace

bool VxDocument::RunDragLoop(VxUnit* unit, const std::function<bool(VxPoint, int, uint32_t)>& step, uint32_t flags,
                             VxIntPoint start, const VxIntPoint* firstMove) {
    StepGesture gesture(*this, unit, step);
    if (!gesture.Apply(VxGesture::kPress, flags, start)) return true;
    if (firstMove != nullptr && !gesture.Apply(VxGesture::kMove, flags, *firstMove)) return true;
    return window_->RunGesture(gesture);
}

// --- the select tool's band -------------------------------------------------------------------

void VxDocument::SelectBand(uint32_t flags, VxIntPoint start, const VxIntPoint* firstMove) {
    const int mode = std::clamp(SystemParams().selectionTool, 0, 3);
    RubberLine band(this, mode == 0 ? kPatternNone : kPatternOutline);
    bool committed;
    {
        RubberHold hold(&band);
        committed = RunDragLoop(&band, BandStep(band, mode), flags, start, firstMove);
        band.Invalidate(false);
    }
    if (!committed || activeSheet_ == nullptr) return;
    // The band's outline in client pixels.
    std::vector<VxPoint> outline = band.Points();
    for (VxPoint& p : outline) SheetToClient(p);
    VxRect box = VxRect::FromPoints(outline.data(), static_cast<int>(outline.size()));
    if (box.right - box.left == 0 && box.bottom - box.top == 0) return;
    const VxIntRect r = box.ToIntRect();
    const bool alt = (flags & kVxAltKey) != 0, shift = (flags & kVxShiftKey) != 0;
    auto contains = [&](VxUnit* u) {
        VxPoint corners[4];
        u->GetCorners(corners);
        u->LocalToClient(corners, 4);
        for (const VxPoint& c : corners) {
            if (mode == 0) {
                if (c.x < r.left || c.x > r.right || c.y < r.top || c.y > r.bottom) return false;
            } else if (!InsidePolygon(outline, c)) {
                return false;
            }
        }
        return true;
    };
    BeginUpdate();
    if (!shift) {
        for (int i = 0; i < sheets_.Count(); ++i) static_cast<VxSheet*>(sheets_.At(i))->ClearSelection();
        if (VxUnit* current = CurrentUnit(); current != nullptr && current->Parent() == activeSheet_) {
            current->Invalidate(false);
            SetCurrentUnit(nullptr);
        }
    }
    if (design_ && !activeSheet_->IsLocked()) {
        std::vector<VxUnit*> units;
        for (int i = 0; i < activeSheet_->UnitCount(); ++i) units.push_back(activeSheet_->UnitAt(i));
        for (VxUnit* u : units) {
            if (!u->IsVisible() || (u->IsLocked() && !alt) || !contains(u)) continue;
            if (activeSheet_->IsInSelection(u)) activeSheet_->Deselect(u);
            else activeSheet_->Select(u);
        }
    } else if (!design_) {
        for (int i = sheets_.Count(); i-- > 0;) {
            auto* sheet = static_cast<VxSheet*>(sheets_.At(i));
            if (sheet->IsLocked() || (sheet != activeSheet_ && !sheet->IsShown())) continue;
            std::vector<VxUnit*> units;
            for (int k = 0; k < sheet->UnitCount(); ++k) units.push_back(sheet->UnitAt(k));
            for (VxUnit* u : units) {
                if (!u->IsVisible() || (u->IsLocked() && !alt) || !contains(u)) continue;
                if (sheet->IsInSelection(u)) sheet->Deselect(u);
                else sheet->Select(u);
                }
        }
    }
    UpdateRotateHandle();
    EndUpdate();
}

// --- moving the selection ---------------------------------------------------------------------

namespace {

class SelectionDrag : public VxGesture {
public:
    SelectionDrag(VxDocument& d, std::vector<VxUnit*> units, VxRect reference, VxPoint grab, bool lockX, bool lockY)
        : d_(d), units_(std::move(units)), ref_(reference), grab_(grab), lockX_(lockX), lockY_(lockY) {}

    void Mouse(int event, uint32_t flags, VxIntPoint point) override {
        if (event == kRightPress) return Finish(false);
        if (event == kMove || event == kRelease) Step(point);
        if (event == kRelease) Finish(true);
        (void)flags;
    }
    void Key(int32_t key, uint32_t flags) override {
        if (key == kv::ui::vk::kReturn) {
            Step(d_.Window().CursorPosition());
            Finish(true);
        } else {
            VxGesture::Key(key, flags);
        }
    }
    void Tick(VxIntPoint cursor) override {
        const int32_t tool = d_.Tool();
        if (!Outside(d_.Window().GetClientRect(), cursor) || tool == 150 || tool == 156) return;
        d_.Window().ShowCursor(104);
        d_.AutoScrollAtEdge(cursor);
    }
    void Step(VxIntPoint point) {
        if (Outside(d_.Window().GetClientRect(), point)) {
            d_.Window().ShowCursor(104);
            return;
        }
        d_.Window().ShowCursor(103);
        VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
        d_.ClientToSheet(p);
        p.x -= grab_.x;
        p.y -= grab_.y;
        d_.SnapPointToGrid(p);
        const double dx = lockX_ ? 0 : p.x - ref_.left;
        const double dy = lockY_ ? 0 : p.y - ref_.top;
        if (dx == 0 && dy == 0) return;
        d_.InvalidateRotateHandle(false);
        for (VxUnit* u : units_)
            if (VxUnitExists(u)) d_.NotifyChange(VxChange(u, kChangeOffset, 0, dx, dy));
        for (VxUnit* u : units_)
            if (VxUnitExists(u)) u->RefreshLinks();
        d_.MoveRotateMarks(dx, dy);
        d_.InvalidateRotateHandle(false);
        ref_.left += dx, ref_.right += dx, ref_.top += dy, ref_.bottom += dy;
        moved_ = true;
        d_.Window().UpdateWindow();
        d_.NotifyCursorMoved();
    }
    bool Moved() const { return moved_; }

private:
    VxDocument& d_;
    std::vector<VxUnit*> units_;
    VxRect ref_;
    VxPoint grab_;
    bool lockX_, lockY_;
    bool moved_ = false;
};

}  // namespace

void VxDocument::MoveRotateMarks(double dx, double dy) {
    rotateCenter_.x += dx, rotateCenter_.y += dy;
    rotateHandle_.x += dx, rotateHandle_.y += dy;
}

bool VxDocument::DragSelection(VxIntPoint start, VxIntPoint first) {
    if (activeSheet_ == nullptr) return false;
    const std::vector<VxUnit*> units = activeSheet_->Selection();
    if (units.empty()) return false;
    uint16_t protect = 0;
    for (const VxUnit* u : units) {
        if (!u->CanMoveWithLinks()) return false;
        protect |= u->GetProtect();
    }
    const bool lockX = (protect & kProtectNoMoveX) != 0, lockY = (protect & kProtectNoMoveY) != 0;
    if (lockX && lockY) return false;
    // The reference: the topmost selected unit under the start, else the selection's bounds.
    VxRect ref;
    bool haveRef = false;
    for (size_t i = units.size(); i-- > 0 && !haveRef;) {
        VxUnit* u = units[i];
        u->SetSelected(false);
        const int hit = u->HitTest(start);
        u->SetSelected(true);
        if (hit == 0) continue;
        VxPoint corners[4];
        u->GetCorners(corners);
        u->LocalToSheetN(corners, 4);
        ref = VxRect::FromPoints(corners, 4);
        haveRef = true;
    }
    if (!haveRef) {
        std::vector<VxPoint> all;
        for (VxUnit* u : units) {
            VxPoint corners[4];
            u->GetCorners(corners);
            u->LocalToSheetN(corners, 4);
            all.insert(all.end(), corners, corners + 4);
        }
        ref = VxRect::FromPoints(all.data(), static_cast<int>(all.size()));
    }
    VxPoint grab{static_cast<double>(start.x), static_cast<double>(start.y)};
    ClientToSheet(grab);
    grab.x -= ref.left;
    grab.y -= ref.top;

    FocusPause focus(this);
    std::vector<VxUnit*> busy = units;
    busy.push_back(activeSheet_);
    BusyHold hold(busy);
    bool keep;
    {
        VxCommit commit(this, true);
        SelectionDrag drag(*this, units, ref, grab, lockX, lockY);
        drag.Step(first);
        const bool committed = window_->RunGesture(drag);
        keep = committed && drag.Moved();
        for (const VxUnit* u : units)
            if (keep && (!VxUnitExists(u) || !CellFits(u))) keep = false;
        if (keep) commit.Push();
        else commit.Revert();
    }
    handleDirty_ = false;
    UpdateRotateHandle();
    window_->UpdateWindow();
    return keep;
}

// --- a press that waits for the drag ----------------------------------------------------------

void VxDocument::AwaitDrag(int32_t tool, uint32_t flags, VxIntPoint point) {
    VxInputState& s = InputState();
    s.pressDocument = this;
    s.pressTool = tool;
    s.pressFlags = flags;
    s.pressPoint = point;
}

bool VxDocument::StartAwaitedDrag(uint32_t flags, VxIntPoint point) {
    VxInputState& s = InputState();
    if (s.pressDocument != this) return false;
    s.pressDocument = nullptr;
    if ((flags & kVxLeftButton) == 0 || activeSheet_ == nullptr || window_->InGesture()) return false;
    const VxIntPoint start = s.pressPoint;

    const uint32_t pressFlags = s.pressFlags;
    switch (s.pressTool) {
    case kVxToolSelect: SelectBand(pressFlags, start, &point); break;
    case kToolMove: DragSelection(start, point); break;
    default: return false;
    }
    return true;
}

}  // namespace vx
