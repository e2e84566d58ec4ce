// The edit tools that drag: the rubber band of the select tool, moving, sizing, copying
// and rotating the selection, panning, the point tools, and the press that waits for the
// mouse to move before its drag starts. Each drag runs as a
// gesture of the document window (VxDocWindow::RunGesture) and is one undo step when it
// commits; a cancelled or empty one leaves the undo list as it was.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_node_drag.h"
#include "engine/document/vx_rubber.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "platform/ui/keys.h"

namespace vx {

// Esc cancels any gesture; a gesture that takes other keys overrides this. Defined here,
// beside the gestures, so that a build without the window system has it too.
void VxGesture::Key(int32_t key, uint32_t) {
    // Finish(false) ends the gesture uncommitted, and the callers revert their commit on that. A
    // class with its own Key hands the keys it does not use to this one, or handles Esc itself as
    // PanDrag and CentreDrag do; otherwise Esc would stop working there.
    if (key == kv::ui::vk::kEscape) Finish(false);
}

namespace {

// VxPointTool switches on 122, 125 and 126; the other tool numbers here are compared in
// StartAwaitedDrag with the tool that AwaitDrag noted at the press.
constexpr int32_t kToolChangeLine = 122;
constexpr int32_t kToolAddPoint = 125;
constexpr int32_t kToolDeletePoint = 126;
constexpr int32_t kToolMove = 148;
constexpr int32_t kToolDuplicate = 152;
constexpr int32_t kToolResize = 153;
constexpr int32_t kToolSegment = 145;
constexpr int32_t kToolNode = 154;
// Point kinds are compared after masking with 6: a move-to gives 6, a line-to gives 2, and a point
// of a curve gives 4, which is what Curved and PointDrag look for.
constexpr uint8_t kKindMoveTo = 6;
constexpr uint8_t kKindLineTo = 2;
constexpr uint8_t kPatternNone = 0;
constexpr uint8_t kPatternOutline = 254;

// Exact comparison without a tolerance. It suits points that are copies of one another, such as
// the two ends of a stroke that was never drawn out.
bool Same(VxPoint a, VxPoint b) { return a.x == b.x && a.y == b.y; }

// After a drag's step: the window shows it at once and the host hears of the move.
void ShowStep(VxDocument& d) {
    d.Window().UpdateWindow();
    d.NotifyCursorMoved();
}

bool Outside(const VxIntRect& client, VxIntPoint p) {
    // The right and bottom borders are exclusive: in a client area from 0 to 800, x = 799 is
    // inside and x = 800 is outside.
    return p.x < client.left || p.y < client.top || p.x >= client.right || p.y >= client.bottom;
}

using RubberLine = VxRubber<VxLine>;
using RubberHold = VxRubberHold;

// Units kept busy while a gesture drags them: a handler that runs meanwhile may not delete
// them, their sheet or the document (-1133).
class BusyHold {
public:
    // The list is taken by value, so the units released at the end are those marked here, even if
    // the selection changes during the gesture.
    explicit BusyHold(std::vector<VxUnit*> units) : units_(std::move(units)) {
        for (VxUnit* u : units_) u->SetBusy(true);
    }
    ~BusyHold() {
        // A unit may have gone by the time the drag ends, so each pointer is checked with
        // VxUnitExists before it is used.
        for (VxUnit* u : units_)
            if (VxUnitExists(u)) u->SetBusy(false);
    }
    // A copy would clear the busy flag in its own destructor while the first hold still counts on
    // it.
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    std::vector<VxUnit*> units_;
};

// The focused text of the document loses the focus for a drag and gets it back afterwards.
class FocusPause {
public:
    explicit FocusPause(const VxDocument* document) {
        // The focus is shared between documents. A focused text of another document keeps it, and
        // text_ then stays null so that the destructor does nothing.
        VxText* text = TextFocus().text;
        if (text != nullptr && text->Document() == document) {
            text_ = text;
            text->SetFocused(false);
        }
    }
    ~FocusPause() {
        // The drags declare this object before their BusyHold and VxCommit, so the focus comes
        // back last, after the changes are pushed or reverted and the units are no longer busy.
        // Keep that order when adding a drag.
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
    // The unit and whatever the step captures by reference must outlive the gesture, which keeps
    // the unit's plain pointer.
    StepGesture(VxDocument& d, VxUnit* unit, Step step) : d_(d), unit_(unit), step_(std::move(step)) {}

    void Mouse(int event, uint32_t flags, VxIntPoint point) override { Apply(event, flags, point); }
    void Key(int32_t key, uint32_t flags) override {
        // Enter arrives as a right press at the cursor, so a step needs one branch to end on
        // either of them.
        if (key == kv::ui::vk::kReturn) Apply(kRightPress, flags, d_.Window().CursorPosition());
        else VxGesture::Key(key, flags);
    }
    void Tick(VxIntPoint cursor) override {
        // The view scrolls on the timer while the cursor is outside, so a band can grow past the
        // visible part although the mouse rests.
        if (Outside(d_.Window().GetClientRect(), cursor)) d_.AutoScrollAtEdge(cursor);
    }
    // Runs one step and returns whether the gesture goes on. RunDragLoop also calls it directly,
    // to feed the press and the first move before the window runs the gesture. The point is
    // converted at each event because the view may have scrolled since the last one.
    bool Apply(int event, uint32_t flags, VxIntPoint point) {
        VxPoint local{static_cast<double>(point.x), static_cast<double>(point.y)};
        unit_->ClientToLocal(&local, 1);
        // Invalidated before and after the step: the first call covers the place the unit leaves,
        // the second the place it takes. Without the first, the old outline would stay on the
        // screen.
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

// A drag that follows every mouse move until the release or Enter commits it (Esc
// cancels); while the cursor is outside the client area the timer scrolls the view.
class FollowDrag : public VxGesture {
public:
    explicit FollowDrag(VxDocument& d) : d_(d) {}
    void Mouse(int event, uint32_t flags, VxIntPoint point) override {
        // The release only finishes; the result is that of the last move. A class that needs the
        // release point as well, as NodeDrag does, has to call Follow itself. Other events, the
        // right press among them, are ignored here.
        if (event == kMove) Follow(point, flags);
        else if (event == kRelease) Finish(true);
    }
    void Key(int32_t key, uint32_t flags) override {
        // Enter commits where the last move left things, without another step.
        if (key == kv::ui::vk::kReturn) Finish(true);
        else VxGesture::Key(key, flags);
    }
    void Tick(VxIntPoint cursor) override {
        if (Outside(d_.Window().GetClientRect(), cursor)) d_.AutoScrollAtEdge(cursor);
    }

    bool Moved() const { return moved_; }

protected:
    // Takes the dragged thing to the client point. An override calls Stepped once it has made a
    // change, or Finish(false) when the unit has gone or no longer has the dragged part.
    virtual void Follow(VxIntPoint point, uint32_t flags) = 0;
    // After a step: the window shows it and the host hears of the move.
    void Stepped() {
        // Callers keep a drag only if Moved() is true, so a step that leaves this out is reverted
        // at the end. PageDrag does not call Stepped, and DragPage goes by the gesture's result
        // instead.
        moved_ = true;
        ShowStep(d_);
    }
    VxDocument& d_;

private:
    bool moved_ = false;
};

// The rectangle of a band as two open figures, from (x0, y0) to (x, y).
void SetRectBand(VxLine& line, VxPoint a, VxPoint b) {
    // Both figures run from a to b, one over each of the other two corners. With a = (10, 20) and
    // b = (50, 60) they are (10, 20), (50, 20), (50, 60) and (10, 20), (10, 60), (50, 60). The six
    // points span the whole box, so the callers can take the band's extent from them.
    line.AssignPoints({a, {b.x, a.y}, b, a, {a.x, b.y}, b},
                      {kKindMoveTo, kKindLineTo, kKindLineTo, kKindMoveTo, kKindLineTo, kKindLineTo});
    line.RecomputeBounds();
}

// Whether the point lies inside the polygon (even-odd rule).
bool InsidePolygon(const std::vector<VxPoint>& poly, VxPoint p) {
    // Each edge that crosses the horizontal line through p to the right of p flips the answer; an
    // odd number of flips means inside.
    bool in = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too. For an
    // empty polygon size() - 1 wraps round, but the loop does not run and the answer is false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const VxPoint& a = poly[i];
        const VxPoint& b = poly[j];
        // Comparing both ends with the same > counts a corner shared by two edges once and skips
        // horizontal edges, which also keeps b.y - a.y from being zero in the division. For the
        // square from (0, 0) to (10, 10) and p = (5, 5), the left edge crosses at x = 0 and does
        // not flip, the right edge crosses at x = 10 and does: inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The band's steps by the selection tool: 0 rectangle, 1 circle, 2 polygon, 3 freehand.
StepGesture::Step BandStep(VxLine& line, int mode) {
    // The step is copied into std::function objects, so its state sits behind shared pointers; a
    // plain captured value would be separate in each copy. The line is captured by reference and
    // must outlive the step.
    auto start = std::make_shared<VxPoint>();
    auto count = std::make_shared<int>(0);
    return [&line, mode, start, count](VxPoint p, int event, uint32_t) -> bool {
        // pts refers to the line's own points, which AssignPoints replaces. The branches below
        // that extend the outline therefore work on a copy and assign it back.
        const int n = line.PointCount();
        const std::vector<VxPoint>& pts = line.Points();
        // The first call is the press fed in by RunDragLoop. It sets the start, and the outline
        // begins as an empty rectangle or as a single point.
        if ((*count)++ == 0) {
            *start = p;
            if (mode == 0) SetRectBand(line, p, p);
            else line.AssignPoints({p}, {kKindMoveTo});
            line.RecomputeBounds();
            return true;
        }
        switch (mode) {
        case 0:
            // The first event that is not a move ends the band, and its own point is not taken:
            // the corner stays where the last move put it. A click without a move leaves a
            // rectangle of size zero.
            if (event != VxGesture::kMove) return false;
            SetRectBand(line, *start, p);
            return true;
        case 1: {
            if (event != VxGesture::kMove) return false;
            // The press is the centre and the mouse lies on the circle. Start (100, 100) and mouse
            // (130, 140) give r = 50 and an outline in the box from (50, 50) to (150, 150).
            const double r = std::hypot(p.x - start->x, p.y - start->y);
            std::vector<VxPoint> outline;
            std::vector<uint8_t> kinds;
            VxShape::StandardOutline(u"circle", VxRect{start->x - r, start->y - r, start->x + r, start->y + r}, outline,
                                     kinds);
            // If no outline comes back, the band keeps the one it had.
            if (!outline.empty()) line.AssignPoints(std::move(outline), std::move(kinds));
            line.RecomputeBounds();
            return true;
        }
        case 2: {
            // The last point is the loose end that follows the mouse; a press fixes it by adding a
            // copy, which becomes the new loose end. Press at A, move to B, press there and move
            // to C: A, then A B, then A B B, then A B C.
            std::vector<VxPoint> points = pts;
            std::vector<uint8_t> kinds = line.Kinds();
            if (event == VxGesture::kMove) {
                // With one point there is no loose end yet, so the first move adds it; later moves
                // replace it.
                if (n == 1) points.push_back(p), kinds.push_back(kKindLineTo);
                else points.back() = p;
            } else if (event == VxGesture::kPress) {
                // At the point limit a press adds nothing, and the moves go on shifting the last
                // point.
                if (n < kVxMaxLinePoints) points.push_back(p), kinds.push_back(kKindLineTo);
            } else if (event == VxGesture::kRelease) {
                // The corners are set by presses, so letting the button go does not end a polygon.
                return true;
            } else {
                // A right press or Enter ends the polygon. Where the last press left the loose end
                // on its corner, the double is dropped: A B C C becomes A B C.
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
            // Freehand ends on the release, without taking its point.
            if (event == VxGesture::kRelease) return false;
            // A point equal to the last one is not stored twice. On such a point a move or press
            // lets the stroke go on, while a right press or Enter ends it.
            if (Same(p, pts.back())) return event == VxGesture::kMove || event == VxGesture::kPress;
            // Past the limit new points are dropped, but the gesture still runs until its normal
            // end.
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

// Runs the step from the press until it answers false or Esc cancels; true means committed. The
// press, and the move that started the drag where there is one, go to the step before the window
// runs the gesture, so the step may count on its first call being the press.
bool VxDocument::RunDragLoop(VxUnit* unit, const std::function<bool(VxPoint, int, uint32_t)>& step, uint32_t flags,
                             VxIntPoint start, const VxIntPoint* firstMove) {
    // A unit on a sheet stays busy meanwhile: a handler that a step runs may not delete it,
    // its sheet or the document.
    std::vector<VxUnit*> busy;
    // A unit without a parent lies on no sheet; the list then stays empty and the active sheet is
    // not held either.
    if (unit->Parent() != nullptr) busy.push_back(unit);
    if (busy.size() == 1 && activeSheet_ != nullptr) busy.push_back(activeSheet_);
    BusyHold hold(busy);
    StepGesture gesture(*this, unit, step);
    // A step that answers false to the press has already finished the gesture, which counts as
    // committed, so the window's loop is not entered.
    if (!gesture.Apply(VxGesture::kPress, flags, start)) return true;
    // The drag began only once the mouse had moved. Without this the band would not show that
    // first movement until the next mouse event.
    if (firstMove != nullptr && !gesture.Apply(VxGesture::kMove, flags, *firstMove)) return true;
    return window_->RunGesture(gesture);
}

// --- the cell tool's stroke -------------------------------------------------------------------

void VxDocument::SplitCellsTool(uint32_t flags, VxIntPoint start) {
    if (activeSheet_ == nullptr) return;
    // The stroke is a local line that the step captures by reference and that is read again after
    // the loop, so it has to live in this outer scope.
    RubberLine stroke(this, kPatternNone);
    // The stroke's ends take the grid only, not the neighbour alignment of the line tools.
    const bool snap = SystemParams().snap;
    // This setting is shared by the whole program. It is put back right after the loop, before the
    // first return that follows, so that a cancelled stroke restores it as well.
    SystemParams().snap = false;
    bool committed;
    {
        RubberHold hold(&stroke);
        auto count = std::make_shared<int>(0);
        committed = RunDragLoop(
            &stroke,
            [this, &stroke, count](VxPoint p, int event, uint32_t) {
                // The grid applies in design mode only; otherwise the stroke takes the mouse
                // position as it is.
                if (design_) SnapPointToGrid(p);
                if ((*count)++ == 0) {
                    // Both ends start on the same point, which is how a click without movement is
                    // recognised after the loop.
                    stroke.AssignPoints({p, p}, {kKindMoveTo, kKindLineTo});
                    stroke.RecomputeBounds();
                    return true;
                }
                if (event != VxGesture::kMove) return false;
                const VxPoint a = stroke.Points()[0];
                // The stroke is kept horizontal or vertical, along the axis with the larger
                // distance. From (10, 10) the mouse at (40, 18) gives the end (40, 10), and at
                // (12, 50) it gives (10, 50). Equal distances give a horizontal stroke.
                const VxPoint b = std::abs(p.x - a.x) < std::abs(p.y - a.y) ? VxPoint{a.x, p.y} : VxPoint{p.x, a.y};
                stroke.AssignPoints({a, b}, {kKindMoveTo, kKindLineTo});
                stroke.RecomputeBounds();
                return true;
            },
            flags, start);
        stroke.Invalidate(false);
    }
    SystemParams().snap = snap;
    // The active sheet is checked again because it may have changed while the gesture ran.
    if (!committed || stroke.PointCount() < 2 || activeSheet_ == nullptr) return;
    const VxPoint from = stroke.Points()[0], to = stroke.Points()[1];
    if (Same(from, to)) {
        // A click: the text under it joins or leaves the selection and takes the focus.
        VxUnit* hit = activeSheet_->UnitAtPoint(start, nullptr);
        // The class is tested before the cast; a unit of another kind, or a text that is not
        // editable, is left alone.
        if (hit != nullptr && hit->ClassId() == kClassText && static_cast<VxText*>(hit)->IsEditable()) {
            BeginUpdate();
            if (activeSheet_->IsInSelection(hit)) activeSheet_->Deselect(hit);
            else activeSheet_->Select(hit);
            static_cast<VxText*>(hit)->SetFocused(true);
            EndUpdate();
        }
        // A click goes back to the select tool. After a real stroke this function leaves the tool
        // as it is.
        SetTool(kVxToolSelect);
        return;
    }
    BeginUpdate();
    VxSplitCellsByStroke(*this, from, to);
    EndUpdate();
}

// --- a segment of an orthogonal route, the page, the zoom band ---------------------------------

namespace {

class SegmentDrag : public FollowDrag {
public:
    // index is the first point of the dragged segment and index + 1 its second. The direction is
    // read once, at the start: the corners that Follow inserts lie on existing points, and a
    // segment without length would have no direction to read.
    SegmentDrag(VxDocument& d, VxLine* line, int index)
        : FollowDrag(d), line_(line), index_(index), horizontal_(line->IsFirstSegmentHorizontal(index)) {}

    void Follow(VxIntPoint point, uint32_t) override {
        // Checked at each move, since the line or its points may have changed since the last one.
        if (!VxUnitExists(line_) || index_ < 0 || index_ + 1 >= line_->PointCount()) return Finish(false);
        VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
        // The grid is a matter of sheet coordinates, so the point is snapped there and only then
        // taken through client to local coordinates.
        d_.ClientToSheet(p);
        d_.SnapPointToGrid(p);
        d_.SheetToClient(p);
        line_->ClientToLocal(&p, 1);
        // The route keeps its ends: an end segment gets a corner at the old end first.
        const int n = line_->PointCount();
        // The end is doubled so that the copy stays while the old last point moves. With 5 points
        // and index 3 the new point becomes number 5, and points 3 and 4 are free to move.
        if (index_ == n - 2) {
            const VxPoint end = line_->Points().back();
            line_->InsertPoint(n, end.x, end.y, kKindLineTo);
        }
        // The same at the start, where the index moves on by one to stay on the dragged segment. A
        // line of two points takes both steps: (0, 0), (100, 0) dragged to y = 30 becomes (0, 0),
        // (0, 30), (100, 30), (100, 0).
        if (index_ == 0) {
            const VxPoint begin = line_->Points().front();
            line_->InsertPoint(1, begin.x, begin.y, kKindLineTo);
            index_ = 1;
        }
        // Both ends of the segment take the mouse's coordinate across the segment and keep the
        // other one, so the neighbouring segments stretch but keep their direction.
        for (int i : {index_, index_ + 1}) {
            VxPoint q = line_->Points()[static_cast<size_t>(i)];
            if (horizontal_) q.y = p.y;
            else q.x = p.x;
            line_->MovePoint(i, q.x, q.y);
        }
        // Corners that have come to lie on each other are merged, which can shorten the line; the
        // index is therefore adjusted next.
        line_->RemoveCoincidentPoints();
        // Index 3 with 5 points left becomes 1, and index 1 with 3 left becomes 0. In a route
        // whose directions alternate, a step of two lands on a segment of the same direction,
        // which matters because horizontal_ is not read again.
        if (index_ > 0 && index_ >= line_->PointCount() - 2) index_ = index_ >= 2 ? index_ - 2 : index_ - 1;
        line_->RefreshBounds();
        Stepped();
    }

private:
    VxLine* line_;
    int index_;
    const bool horizontal_;

};

class PageDrag : public FollowDrag {
public:
    // before_ and start_ stay fixed for the whole drag. Each step is worked out from them, so
    // rounding does not add up, and DragPage can put the old bounds back.
    PageDrag(VxDocument& d, VxPage& page, int kind, VxIntPoint start) : FollowDrag(d), page_(page), kind_(kind) {
        page.GetBounds(before_);
        start_ = SheetPoint(start);
    }
    void Follow(VxIntPoint point, uint32_t) override {
        const VxPoint p = SheetPoint(point);
        page_.InvalidateWindow(true);
        VxRect r = before_;
        // Kind 1 moves the paper: the old bounds are shifted by the mouse's total way since the
        // press.
        if (kind_ == 1) {
            const double dx = p.x - start_.x, dy = p.y - start_.y;
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            page_.SetPaperBounds(r);
            return;
        }
        // Sizing keeps the paper's proportion.
        const double ratio = page_.PaperHeight() > 0 ? page_.PaperWidth() / page_.PaperHeight() : 1;
        // With a nonzero coordinate mode y grows upwards, so top is the larger value and the edge
        // that moves is written to the other field.
        const bool yUp = d_.Coordinate() != 0;
        // Kind 15 follows the mouse's y. Kind 17 follows the axis on which the mouse is farther
        // from the old bottom or right edge. The other kinds follow x.
        const bool followY = kind_ == 15 ||
                             (kind_ == 17 && std::abs(p.y - before_.bottom) > std::abs(p.x - before_.right));
        if (followY) {
            // A mouse at or beyond the edge that stays put is ignored, so the paper cannot become
            // empty or turn over.
            if (!yUp && p.y > r.top) r.bottom = p.y;
            else if (yUp && p.y > r.bottom) r.top = p.y;
            else return;
            // The other side follows from the proportion: a paper of 200 by 100 has the ratio 2,
            // and a height of 150 makes it 300 wide.
            r.right = r.left + std::abs(r.bottom - r.top) * ratio;
        } else {
            if (p.x <= r.left || ratio <= 0) return;
            r.right = p.x;
            const double height = (r.right - r.left) / ratio;
            if (yUp) r.top = r.bottom + height;
            else r.bottom = r.top + height;
        }
        page_.SetPaperBounds(r);
        page_.InvalidateWindow(false);
        d_.NotifyCursorMoved();
    }
    const VxRect& Before() const { return before_; }

private:
    VxPoint SheetPoint(VxIntPoint point) const {
        VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
        d_.ClientToSheet(p);
        return p;
    }
    VxPage& page_;
    const int kind_;
    VxRect before_;
    VxPoint start_;
};

// A node of a library figure or of a part dragged: every move, and the release or Enter
// that ends the drag, takes the node to the mouse (in the unit's own coordinates; a part's
// node snapped to link feet, its other start node's axis or the grid, and linked where it
// lands). Esc does not end it.
class NodeDrag : public FollowDrag {
public:
    NodeDrag(VxDocument& d, VxUnit* unit, int node) : FollowDrag(d), unit_(unit), node_(node) {}
    void Mouse(int event, uint32_t flags, VxIntPoint point) override {
        // FollowDrag does not step on the release, so the node is taken to the release point first
        // and the base class finishes the drag afterwards.
        if (event == kRelease) Follow(point, flags);
        FollowDrag::Mouse(event, flags, point);
    }
    void Key(int32_t key, uint32_t flags) override {
        if (key == kv::ui::vk::kReturn) Follow(d_.Window().CursorPosition(), flags);
        // Esc is held back from the base class, which would cancel the drag.
        if (key != kv::ui::vk::kEscape) FollowDrag::Key(key, flags);
    }
    void Follow(VxIntPoint point, uint32_t flags) override {
        if (!VxUnitExists(unit_)) return Finish(false);
        const VxPoint p = unit_->ClientToLocal(VxPoint{static_cast<double>(point.x), static_cast<double>(point.y)});
        // A mouse position without finite local coordinates is skipped, and the node stays where
        // the last step put it.
        if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y)) return;
        // A unit that is not a shape is cast to VxElement, so callers of VxDragNode may pass units
        // of these two kinds only. NodeUnder returns no others.
        if (unit_->ClassId() == kClassShape) {
            static_cast<VxShape*>(unit_)->DragNodeTo(node_, p.x, p.y);
        } else {
            auto* part = static_cast<VxElement*>(unit_);
            VxDragNodeTo(*part, node_, VxSnapNode(*part, p, node_, true, (flags & kVxShiftKey) != 0));
        }
        Stepped();
    }

private:
    VxUnit* unit_;
    const int node_;
};

// The library figure or part whose node lies under the client point: the selected ones
// from the last selected, then CurrentUnit on the active sheet; the node in *node.
VxUnit* NodeUnder(VxSheet& sheet, VxIntPoint point, int* node) {
    auto nodeAt = [&](VxUnit* u) -> VxUnit* {
        if (u == nullptr || (u->ClassId() != kClassShape && u->ClassId() != kClassElement)) return nullptr;
        // Results above 20 stand for nodes, counted from 21: 21 is node 0 and 24 is node 3.
        // Results up to 20, among them the frame handles 10 to 17, do not count here.
        const int hit = u->HitTest(point);
        if (hit <= 20) return nullptr;
        *node = hit - 21;
        return u;
    };
    const std::vector<VxUnit*> selected = sheet.Selection();
    // The decrement sits in the condition so that the unsigned index runs from the last unit down
    // to 0 and stops; a test for i >= 0 would hold forever.
    for (size_t i = selected.size(); i-- > 0;)
        if (VxUnit* unit = nodeAt(selected[i])) return unit;
    // CurrentUnit is not tied to a sheet, so it counts only when its parent is the one searched.
    VxUnit* current = CurrentUnit();
    return current != nullptr && current->Parent() == &sheet ? nodeAt(current) : nullptr;
}

// The node tool (154): the node of a selected library figure or part (else of
// CurrentUnit) under the press follows the mouse (VxDragNode). False when no node lies
// under the press.
bool DragShapeNode(VxDocument& d, VxIntPoint start, VxIntPoint first) {
    VxSheet* sheet = d.ActiveSheet();
    if (sheet == nullptr) return false;
    int node = -1;
    VxUnit* unit = NodeUnder(*sheet, start, &node);
    return unit != nullptr && VxDragNode(d, unit, node, first);
}

}  // namespace

// A figure's node moves through its library, a part's through its "onnodechange".
bool VxDragNode(VxDocument& d, VxUnit* unit, int node, VxIntPoint first) {
    // Returns true only if the gesture was committed, a step was made and the unit still exists;
    // otherwise the changes are reverted.
    VxSheet* sheet = d.ActiveSheet();
    if (sheet == nullptr || unit == nullptr) return false;
    FocusPause focus(&d);
    BusyHold hold({unit, sheet});
    // The commit lives in an inner block, so it is settled and destroyed before EndUpdate closes
    // the update.
    d.BeginUpdate();
    bool keep;
    {
        VxCommit commit(d, true);
        NodeDrag drag(d, unit, node);
        d.Window().ShowCursor(113);
        // The move that started the drag is applied at once. It carries no key flags, so Shift has
        // an effect only from the next mouse event on.
        drag.Follow(first, 0);
        keep = d.Window().RunGesture(drag) && drag.Moved() && VxUnitExists(unit);
        if (keep) commit.Push();
        else commit.Revert();
    }
    d.EndUpdate();
    return keep;
}

bool VxDocument::DragLineSegment(VxIntPoint start, VxIntPoint first) {
    if (activeSheet_ == nullptr) return false;
    VxUnit* unit = activeSheet_->UnitAtPoint(start, nullptr);
    if (unit == nullptr || unit->ClassId() != kClassLine) return false;
    auto* line = static_cast<VxLine*>(unit);
    const int index = line->SegmentAt(start);
    // The segment needs a second point behind its first one, since SegmentDrag moves both.
    if (index < 0 || index + 1 >= line->PointCount()) return false;
    FocusPause focus(this);
    BusyHold hold({line, activeSheet_});
    VxCommit commit(this, true);
    SegmentDrag drag(*this, line, index);
    drag.Follow(first, 0);
    // RunGesture has to come first: Moved() and the existence of the line mean something only
    // after the loop has ended.
    const bool keep = window_->RunGesture(drag) && drag.Moved() && VxUnitExists(line);
    if (keep) commit.Push();
    else commit.Revert();
    return keep;
}

bool VxDocument::DragPage(VxIntPoint start, VxIntPoint first) {
    VxPage* page = Page();
    if (page == nullptr || !page->IsShown()) return false;
    // 0 means that the press hit no part of the page. Another result is handed to PageDrag as the
    // kind: 1 moves the paper, the rest size it.
    const int kind = page->HitTest(start);
    if (kind == 0) return false;
    PageDrag drag(*this, *page, kind, start);
    drag.Follow(first, 0);
    const bool committed = window_->RunGesture(drag);
    // No VxCommit is open here, so a cancelled drag puts the old bounds back by hand. The window
    // is invalidated before and after, to repaint both places of the page.
    if (!committed) {
        page->InvalidateWindow(true);
        page->SetPaperBounds(drag.Before());
    }
    page->InvalidateWindow(false);
    return committed;
}

void VxDocument::ZoomBand(bool in, uint32_t flags, VxIntPoint start, VxIntPoint first) {
    RubberLine band(this, kPatternNone);
    bool committed;
    {
        RubberHold hold(&band);
        committed = RunDragLoop(&band, BandStep(band, 0), flags, start, &first);
        band.Invalidate(false);
    }
    if (!committed) return;
    std::vector<VxPoint> outline = band.Points();
    // The band's points are turned into client pixels, because the box is compared with the
    // window's size and with the hit tolerance below.
    for (VxPoint& p : outline) SheetToClient(p);
    const VxRect box = VxRect::FromPoints(outline.data(), static_cast<int>(outline.size()));
    const double w = box.right - box.left, h = box.bottom - box.top;
    // A band this small in both directions counts as a click at the press. It also keeps the
    // division below from meeting a box without width and height.
    if (w <= kVxHitTolerance && h <= kVxHitTolerance) {
        ZoomClick(start, in);
        return;
    }
    // The band fills the window along its tighter side.
    const double W = window_->ClientWidth(), H = window_->ClientHeight();
    // The comparison tells which side fills the window first, and it is multiplied out so that a
    // zero side is not divided by. A window of 800 by 600 and a box of 200 by 100 give 80000
    // against 120000, so the factor is 800 / 200 = 4, and the box's height becomes 400, which
    // fits.
    double factor = W * h >= H * w ? H / h : W / w;
    // Zooming out uses the inverse: the same box gives 1/4.
    if (!in) factor = 1 / factor;
    VxPoint centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // The centre is taken to sheet coordinates before SetZoom, while the view still is the one in
    // which the band was drawn.
    ClientToSheet(centre);
    // std::clamp needs its lower limit not to exceed the upper one, so a zoomMax below zoomMin is
    // raised to it.
    const double low = SystemParams().zoomMin, high = std::max(low, SystemParams().zoomMax);
    SetZoom(std::clamp(zoom_ * factor, low, high));
    UpdateView(centre);
}

// --- the select tool's band -------------------------------------------------------------------

void VxDocument::SelectBand(uint32_t flags, VxIntPoint start, const VxIntPoint* firstMove) {
    // The setting is forced into the four modes BandStep knows, so that 7 acts as 3 and -1 as 0.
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
    // A click without any extent returns before the selection is cleared, so it changes nothing.
    if (box.right - box.left == 0 && box.bottom - box.top == 0) return;
    const VxIntRect r = box.ToIntRect();
    const bool alt = (flags & kVxAltKey) != 0, shift = (flags & kVxShiftKey) != 0;
    // A unit counts when its four corners lie in the band; touching it is not enough. For the
    // rectangle a corner on the border is inside. For the other modes only the corners are tested,
    // so a dent of the outline may cut through the unit.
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
    // Without Shift the band replaces the selection on all sheets, and CurrentUnit is dropped if
    // it lies on the active one. With Shift the old selection stays, and the units in the band are
    // switched over below.
    if (!shift) {
        for (int i = 0; i < sheets_.Count(); ++i) static_cast<VxSheet*>(sheets_.At(i))->ClearSelection();
        if (VxUnit* current = CurrentUnit(); current != nullptr && current->Parent() == activeSheet_) {
            current->Invalidate(false);
            SetCurrentUnit(nullptr);
        }
    }
    // In design mode the band works on the active sheet alone, and a locked sheet yields nothing.
    // Locked units are taken only with Alt held.
    if (design_ && !activeSheet_->IsLocked()) {
        std::vector<VxUnit*> units;
        activeSheet_->UnitsNearRect(r, units);
        for (VxUnit* u : units) {
            if (!u->IsVisible() || (u->IsLocked() && !alt) || !contains(u)) continue;
            if (activeSheet_->IsInSelection(u)) activeSheet_->Deselect(u);
            else activeSheet_->Select(u);
        }
    } else if (!design_) {
        // Outside design mode the band reaches through the sheets from the last to the first,
        // leaving out locked ones and those not shown, except that the active sheet need not be
        // shown.
        for (int i = sheets_.Count(); i-- > 0;) {
            auto* sheet = static_cast<VxSheet*>(sheets_.At(i));
            if (sheet->IsLocked() || (sheet != activeSheet_ && !sheet->IsShown())) continue;
            std::vector<VxUnit*> units;
            sheet->UnitsNearRect(r, units);
            for (VxUnit* u : units) {
                if (!u->IsVisible() || (u->IsLocked() && !alt) || !contains(u)) continue;
                if (sheet->IsInSelection(u)) sheet->Deselect(u);
                else sheet->Select(u);
                }
        }
    }
    // The rotate handle depends on the selection, so it is updated once the selection is complete,
    // still inside the update.
    UpdateRotateHandle();
    EndUpdate();
}

// --- moving the selection ---------------------------------------------------------------------

namespace {

class SelectionDrag : public VxGesture {
public:
    // refUnit: the selected unit the drag took hold of (its free link feet snap), or null.
    SelectionDrag(VxDocument& d, std::vector<VxUnit*> units, VxRect reference, VxPoint grab, bool lockX, bool lockY,
                  VxUnit* refUnit)
        : d_(d), units_(std::move(units)), ref_(reference), grab_(grab), lockX_(lockX), lockY_(lockY), refUnit_(refUnit) {}

    void Mouse(int event, uint32_t flags, VxIntPoint point) override {
        // Unlike in FollowDrag, a right press cancels this drag.
        if (event == kRightPress) return Finish(false);
        // The release makes a step too, so the units end at the release point, which end_ keeps
        // for the placing check in RunSelectionDrag.
        if (event == kMove || event == kRelease) Step(point);
        if (event == kRelease) {
            end_ = point;
            Finish(true);
        }
        (void)flags;
    }
    void Key(int32_t key, uint32_t flags) override {
        if (key == kv::ui::vk::kReturn) {
            end_ = d_.Window().CursorPosition();
            Step(end_);
            Finish(true);
        } else {
            VxGesture::Key(key, flags);
        }
    }
    void Tick(VxIntPoint cursor) override {
        const int32_t tool = d_.Tool();
        // With tools 150 and 156 the view does not scroll when the cursor leaves the window.
        if (!Outside(d_.Window().GetClientRect(), cursor) || tool == 150 || tool == 156) return;
        d_.Window().ShowCursor(104);
        d_.AutoScrollAtEdge(cursor);
    }
    void Step(VxIntPoint point) {
        // Outside the client area the units stay where they are; only the cursor's shape changes.
        if (Outside(d_.Window().GetClientRect(), point)) {
            d_.Window().ShowCursor(104);
            return;
        }
        d_.Window().ShowCursor(103);
        VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
        d_.ClientToSheet(p);
        // With the grab offset taken off, the point is where the reference's left-top should go,
        // and it is this corner that snaps to the grid, not the mouse. Reference left 100, grab 5
        // and mouse 128 give 123; if the grid makes that 120, dx is 20.
        p.x -= grab_.x;
        p.y -= grab_.y;
        d_.SnapPointToGrid(p);
        double dx = lockX_ ? 0 : p.x - ref_.left;
        double dy = lockY_ ? 0 : p.y - ref_.top;
        // A foot snap sets both offsets, so it is tried only when neither direction is locked.
        if (!lockX_ && !lockY_) SnapFeet(dx, dy);
        // The step ends here without setting moved_, so a drag that stays within one grid cell is
        // reverted as empty.
        if (dx == 0 && dy == 0) return;
        d_.InvalidateRotateHandle(false);
        for (VxUnit* u : units_)
            if (VxUnitExists(u)) d_.NotifyChange(VxChange(u, kChangeOffset, 0, dx, dy));
        // A second loop, because a link between two dragged units can be refreshed properly only
        // when both have moved.
        for (VxUnit* u : units_)
            if (VxUnitExists(u)) u->RefreshLinks();
        d_.MoveRotateMarks(dx, dy);
        d_.InvalidateRotateHandle(false);
        // The reference moves along, so the next step gets only the remaining offset and not the
        // whole way again.
        ref_.left += dx, ref_.right += dx, ref_.top += dy, ref_.bottom += dy;
        moved_ = true;
        ShowStep(d_);
    }
    bool Moved() const { return moved_; }
    // Where the release or Enter ended the drag.
    VxIntPoint End() const { return end_; }

private:
    // The held unit's free feet are tried in order: the first that lands on a link foot of
    // an unselected unit under it links there (in the drag's compound change), and the move
    // is corrected so that it lies exactly on that foot.
    void SnapFeet(double& dx, double& dy) {
        VxUnit* ref = refUnit_;
        if (ref == nullptr || !VxUnitExists(ref) || ref->Parent() == nullptr) return;
        for (int foot = 0; foot < ref->LinkFootCount(); ++foot) {
            // A foot linked to another selected unit is passed over, since both ends move together
            // and need no new link.
            if (!ref->IsLinkFootFree(foot) || LinkedToSelected(*ref, foot)) continue;
            VxPoint at;
            if (!ref->GetLinkFootPoint(foot, at)) continue;
            d_.ClientToSheet(at);
            // The foot's place before this step is kept: the corrected offset is measured from
            // here.
            const VxPoint from = at;
            at.x += dx, at.y += dy;
            d_.SheetToClient(at);
            if (!IsFiniteValue(at.x) || !IsFiniteValue(at.y)) continue;
            // The hit test and the snap work in whole client pixels, so the planned place of the
            // foot is rounded.
            const VxIntPoint pixel{RoundToInt(at.x), RoundToInt(at.y)};
            VxUnit* target = ref->Parent()->UnitAtPoint(pixel, ref);
            if (target != nullptr && target->IsSelected()) continue;
            VxPoint snapped{static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
            // SnapToLinkFoot answers true when the point stayed free, and the next foot is tried.
            // On false it has changed the point to the place it snapped to; with link set it also
            // makes the links on both units.
            if (d_.SnapToLinkFoot(ref, target, foot, snapped, true, false)) continue;
            d_.ClientToSheet(snapped);
            // The offset becomes the way from the old foot to the target. A foot at 50 with a
            // planned dx of 18 would land at 68; with a target at 70, dx becomes 20.
            dx = snapped.x - from.x;
            dy = snapped.y - from.y;
            return;
        }
    }
    static bool LinkedToSelected(const VxUnit& unit, int foot) {
        for (int k = 0; k < unit.LinkCount(); ++k)
            if (unit.LinkFoot(k) == foot && unit.LinkedUnit(k) != nullptr && unit.LinkedUnit(k)->IsSelected()) return true;
        return false;
    }

    VxDocument& d_;
    std::vector<VxUnit*> units_;
    VxRect ref_;
    VxPoint grab_;
    bool lockX_, lockY_;
    VxUnit* refUnit_;
    bool moved_ = false;
    VxIntPoint end_;
};

}  // namespace

void VxDocument::MoveRotateMarks(double dx, double dy) {
    // The centre and the handle shift by the same amount, which keeps their distance and angle.
    // Nothing is repainted here: SelectionDrag invalidates before and after the call.
    rotateCenter_.x += dx, rotateCenter_.y += dy;
    rotateHandle_.x += dx, rotateHandle_.y += dy;
}

namespace {

// The selection drag (nothing when it cannot start); placing: the units hang on the cursor, and the release or Enter that
// drops them inside the client area keeps them even where they did not move.
std::optional<bool> RunSelectionDrag(VxDocument& d, VxIntPoint start, VxIntPoint first, bool placing) {
    // An empty result means that no drag was started and nothing changed; false means that one ran
    // and was reverted. The callers refresh the rotate handle only in the second case.
    VxSheet* activeSheet = d.ActiveSheet();
    if (activeSheet == nullptr) return std::nullopt;
    const std::vector<VxUnit*> units = activeSheet->Selection();
    if (units.empty()) return std::nullopt;
    uint16_t protect = 0;
    for (const VxUnit* u : units) {
        // One unit that cannot move stops the whole drag. The protect flags are joined, so a
        // direction locked for one unit is locked for all: if one forbids x and another y, nothing
        // is left to drag.
        if (!u->CanMoveWithLinks()) return std::nullopt;
        protect |= u->GetProtect();
    }
    const bool lockX = (protect & kProtectNoMoveX) != 0, lockY = (protect & kProtectNoMoveY) != 0;
    if (lockX && lockY) return std::nullopt;
    // The reference: the topmost selected unit under the start, else the selection's bounds.
    VxRect ref;
    VxUnit* refUnit = nullptr;
    for (size_t i = units.size(); i-- > 0 && refUnit == nullptr;) {
        VxUnit* u = units[i];
        // The unit is hit-tested as unselected, so that its selected state does not influence the
        // result, and the flag is set back at once.
        u->SetSelected(false);
        const int hit = u->HitTest(start);
        u->SetSelected(true);
        if (hit == 0) continue;
        VxPoint corners[4];
        u->GetCorners(corners);
        u->LocalToSheetN(corners, 4);
        ref = VxRect::FromPoints(corners, 4);
        refUnit = u;
    }
    const bool haveRef = refUnit != nullptr;
    if (!haveRef) {
        std::vector<VxPoint> all;
        for (VxUnit* u : units) {
            VxPoint corners[4];
            u->GetCorners(corners);
            u->LocalToSheetN(corners, 4);
            all.insert(all.end(), corners, corners + 4);
        }
        // When the press hit none of the units, the box around the corners of the whole selection
        // is the reference, and no feet snap.
        ref = VxRect::FromPoints(all.data(), static_cast<int>(all.size()));
    }
    VxPoint grab{static_cast<double>(start.x), static_cast<double>(start.y)};
    d.ClientToSheet(grab);
    // The distance from the reference's left-top to the press; Step takes it off, so the units do
    // not jump to the cursor.
    grab.x -= ref.left;
    grab.y -= ref.top;

    FocusPause focus(&d);
    std::vector<VxUnit*> busy = units;
    busy.push_back(activeSheet);
    BusyHold hold(busy);
    bool keep;
    {
        VxCommit commit(d, true);
        SelectionDrag drag(d, units, ref, grab, lockX, lockY, refUnit);
        // The first step comes before the loop. When placing, start and first are the same point,
        // so this step moves the units no farther than the grid snap or a link foot asks.
        drag.Step(first);
        const bool committed = d.Window().RunGesture(drag);
        // Placing asks only that the drop lies inside the window; an ordinary drag must have moved
        // something.
        keep = committed && (placing ? !Outside(d.Window().GetClientRect(), drag.End()) : drag.Moved());
        // One unit that has gone or does not fit the table cells takes the whole move back, not
        // just its own part.
        for (const VxUnit* u : units)
            if (keep && (!VxUnitExists(u) || !d.CellFits(u))) keep = false;
        if (keep) commit.Push();
        else commit.Revert();
    }
    return keep;
}

}  // namespace

bool VxDocument::DragSelection(VxIntPoint start, VxIntPoint first) {
    const std::optional<bool> keep = RunSelectionDrag(*this, start, first, false);
    if (!keep) return false;
    // The flag is cleared before the handle is worked out afresh for the place where the units
    // ended.
    handleDirty_ = false;
    UpdateRotateHandle();
    window_->UpdateWindow();
    return *keep;
}

bool VxPlaceSelection(VxDocument& d, VxIntPoint at) {
    // There is no press to start from, so the cursor's point serves as both the press and the
    // first move.
    const std::optional<bool> keep = RunSelectionDrag(d, at, at, true);
    if (!keep) return false;
    d.UpdateRotateHandle();
    d.Window().UpdateWindow();
    return *keep;
}


// --- moving and sizing one unit by its frame ----------------------------------------------------

namespace {

// Handles 10 to 17 are decoded by arithmetic. The remainder by 3 gives left (10, 13, 16) or right
// (11, 14, 17); the quotient gives top (12, 13, 14) or bottom (15, 16, 17). So 13 is the top left
// corner and 15 the bottom edge. Handle 1, the move, would count as left here, so Step deals with
// it before these are asked.
bool OnLeftEdge(int h) { return h % 3 == 1; }
bool OnRightEdge(int h) { return h % 3 == 2; }
bool OnTopEdge(int h) { return h / 3 == 4; }
bool OnBottomEdge(int h) { return h / 3 == 5; }

class UnitDrag : public FollowDrag {
public:
    UnitDrag(VxDocument& d, VxUnit* unit, int handle, VxIntPoint start) : FollowDrag(d), u_(unit), handle_(handle) {
        u_->GetBounds(startBounds_);
        VxPoint p{static_cast<double>(start.x), static_cast<double>(start.y)};
        d_.ClientToSheet(p);
        VxPoint topLeft{startBounds_.left, startBounds_.top};
        u_->LocalToSheetN(&topLeft, 1);
        // Used by handle 1 only: the offset of the press from the unit's left-top in sheet
        // coordinates.
        grab_ = {p.x - topLeft.x, p.y - topLeft.y};
        // The proportion kept: the unit's own size where it has one, else its frame's.
        u_->GetNaturalSize(width_, height_);
        // If the frame has no size either, both stay at zero or less in that direction and Resize
        // falls back to the ratio 1.
        if (width_ <= 0 || height_ <= 0) {
            width_ = static_cast<int32_t>(std::lround(startBounds_.right - startBounds_.left));
            height_ = static_cast<int32_t>(std::lround(startBounds_.bottom - startBounds_.top));
        }
    }

    void Mouse(int event, uint32_t flags, VxIntPoint point) override {
        if (event == kRightPress) return Finish(false);
        FollowDrag::Mouse(event, flags, point);
    }
    void Follow(VxIntPoint point, uint32_t flags) override { Step(point, (flags & kVxCtrlKey) != 0); }
    int Handle() const { return handle_; }

    void Step(VxIntPoint point, bool ctrl) {
        if (!VxUnitExists(u_)) return Finish(false);
        VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
        d_.ClientToSheet(p);
        const uint16_t protect = u_->GetProtect();
        if (handle_ == 1) {
            p.x -= grab_.x;
            p.y -= grab_.y;
            d_.SnapPointToGrid(p);
            VxRect b;
            // The bounds are read again at each step, so the offset is measured from where the
            // unit lies now.
            u_->GetBounds(b);
            VxPoint topLeft{b.left, b.top};
            u_->LocalToSheetN(&topLeft, 1);
            const double dx = (protect & kProtectNoMoveX) != 0 ? 0 : p.x - topLeft.x;
            const double dy = (protect & kProtectNoMoveY) != 0 ? 0 : p.y - topLeft.y;
            if (dx != 0 || dy != 0) d_.NotifyChange(VxChange(u_, kChangeOffset, 0, dx, dy));
        } else {
            d_.SnapPointToGrid(p);
            d_.SheetToClient(p);
            u_->ClientToLocal(&p, 1);
            // Mirroring comes first because it may change handle_, and Resize must move the edge
            // that the new handle names.
            MirrorWhenPassed(p);
            Resize(p, ctrl || (protect & kProtectKeepRatio) != 0);
        }
        u_->RefreshLinks();
        Stepped();
    }

private:
    // The dragged edge passing the opposite one mirrors the unit about that edge; the drag
    // goes on with the mirror twin of the handle.
    void MirrorWhenPassed(const VxPoint& p) {
        VxRect b;
        u_->GetBounds(b);
        const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        auto mirror = [&](int mode, VxPoint about, int step) {
            u_->LocalToSheetN(&about, 1);
            // The handle changes only if the mirroring was accepted. Right to left is -1 (14
            // becomes 13), left to right is 1, bottom to top is -3 (17 becomes 14) and top to
            // bottom is 3. If it was refused, the handle stays and Resize stops the edge at its
            // opposite.
            if (d_.NotifyChange(VxChange(u_, kChangeMirror, mode, about.x, about.y))) handle_ += step;
        };
        // The else keeps a handle that has just changed sides from being mirrored back in the same
        // step. The vertical test is separate, so a corner can pass both ways at once.
        if (OnRightEdge(handle_) && p.x < b.left && u_->CanResize(1)) mirror(5, {b.left, cy}, -1);
        else if (OnLeftEdge(handle_) && p.x > b.right && u_->CanResize(1)) mirror(5, {b.right, cy}, 1);
        if (OnBottomEdge(handle_) && p.y < b.top && u_->CanResize(2)) mirror(6, {cx, b.top}, -3);
        else if (OnTopEdge(handle_) && p.y > b.bottom && u_->CanResize(2)) mirror(6, {cx, b.bottom}, 3);
    }

    void Resize(VxPoint p, bool keepRatio) {
        VxRect b;
        u_->GetBounds(b);
        double l = b.left, t = b.top, r = b.right, bo = b.bottom;
        const bool left = OnLeftEdge(handle_), right = OnRightEdge(handle_);
        const bool top = OnTopEdge(handle_), bottom = OnBottomEdge(handle_);
        // An edge that would pass its opposite (mirroring refused) stops there.
        if (left) l = std::min(p.x, b.right);
        if (right) r = std::max(p.x, b.left);
        if (top) t = std::min(p.y, b.bottom);
        if (bottom) bo = std::max(p.y, b.top);
        if (keepRatio) {
            const double ratio = width_ > 0 && height_ > 0 ? static_cast<double>(width_) / height_ : 1.0;
            // The centre comes from the bounds at the start, so the side that is adjusted stays
            // centred there over many steps.
            const double cx = (startBounds_.left + startBounds_.right) / 2;
            const double cy = (startBounds_.top + startBounds_.bottom) / 2;
            const bool corner = (left || right) && (top || bottom);
            if (!corner && (left || right)) {
                // Dragging a side edge sets the height around the centre. At a ratio of 2, with a
                // frame from 0 to 100 in height, a width of 300 gives the height 150, from -25 to
                // 125.
                const double h = (r - l) / ratio;
                t = cy - h / 2, bo = cy + h / 2;
            } else if (!corner) {
                const double w = (bo - t) * ratio;
                l = cx - w / 2, r = cx + w / 2;
            } else {
                const double w = r - l, h = bo - t;
                // At a corner the larger demand wins, so the frame reaches at least as far as the
                // mouse both ways, and the opposite corner stays. At a ratio of 2, 300 by 100
                // becomes 300 by 150, and 100 by 100 becomes 200 by 100.
                if (w / ratio >= h) {
                    if (top) t = bo - w / ratio;
                    else bo = t + w / ratio;
                } else {
                    if (left) l = r - h * ratio;
                    else r = l + h * ratio;
                }
            }
        }
        // Each edge goes as its own change. An edge that did not move, or whose direction the unit
        // may not be sized in (1 horizontal, 2 vertical), sends none, and this also holds for an
        // edge moved by the ratio.
        auto send = [&](int32_t code, double delta, int direction) {
            if (delta != 0 && u_->CanResize(direction)) d_.NotifyChange(VxChange(u_, code, 0, delta));
        };
        // The four differences are taken from the bounds read at the top, before the first change
        // is sent.
        send(kChangeLeft, l - b.left, 1);
        send(kChangeRight, r - b.right, 1);
        send(kChangeTop, t - b.top, 2);
        send(kChangeBottom, bo - b.bottom, 2);
    }

    VxUnit* u_;
    int handle_;
    VxRect startBounds_;
    VxPoint grab_;
    int32_t width_ = 0, height_ = 0;
};

}  // namespace

bool VxDocument::DragUnit(VxUnit* unit, int handle, VxIntPoint start, const VxIntPoint* firstMove) {
    if (unit == nullptr || activeSheet_ == nullptr) return false;
    BusyHold hold({unit, activeSheet_});
    VxCommit commit(this, true);
    UnitDrag drag(*this, unit, handle, start);
    if (firstMove != nullptr) drag.Step(*firstMove, false);
    const bool committed = window_->RunGesture(drag);
    // A text or an element is kept even if it was not moved, provided the gesture was committed;
    // other units need at least one step.
    const bool alwaysKeeps = unit->ClassId() == kClassText || unit->ClassId() == kClassElement;
    // The existence check stands before CellFits, which must not be given a unit that has gone.
    const bool keep = committed && VxUnitExists(unit) && (drag.Moved() || alwaysKeeps) && CellFits(unit);
    if (keep) commit.Push();
    else commit.Revert();
    return keep;
}

bool VxDocument::ResizeByHandle(uint32_t flags, VxIntPoint start, VxIntPoint first) {
    VxUnit* unit = nullptr;
    int handle = 0;
    // Expects an active sheet; StartAwaitedDrag checks for one. The first unit in the selection
    // with a frame handle under the press is taken.
    for (VxUnit* u : activeSheet_->Selection()) {
        const int hit = u->HitTest(start);
        if (hit >= 10 && hit <= 17) {
            unit = u, handle = hit;
            break;
        }
    }
    if (unit == nullptr) {
        // If no selected unit has a handle there, CurrentUnit is tried, provided it lies on the
        // active sheet.
        if (VxUnit* current = CurrentUnit(); current != nullptr && current->Parent() == activeSheet_) {
            const int hit = current->HitTest(start);
            if (hit >= 10 && hit <= 17) unit = current, handle = hit;
        }
    }
    if (unit == nullptr) return false;
    // Read before FocusPause takes the focus away; afterwards the comparison would no longer find
    // the text.
    VxText* focused = TextFocus().text == unit ? static_cast<VxText*>(unit) : nullptr;
    bool kept;
    {
        FocusPause pause(this);
        BeginUpdate();
        kept = DragUnit(unit, handle, start, &first);
        EndUpdate();
    }
    if (focused != nullptr && VxUnitExists(focused)) focused->SetFocused(true);
    (void)flags;
    window_->UpdateWindow();
    return kept;
}

// --- rotating the selection and the rotation centre ---------------------------------------------

namespace {

// The angle of a point around the centre in whole degrees, -179 to 180.
int32_t Degrees(VxPoint centre, VxPoint p) {
    // The rounded angle is brought into one range, so that equal directions compare equal: 270
    // becomes -90, and -180 becomes 180.
    const int32_t a = static_cast<int32_t>(std::lround(PointAngle(p, centre))) % 360;
    return a > 180 ? a - 360 : a <= -180 ? a + 360 : a;
}

class RotateDrag : public VxGesture {
public:
    RotateDrag(VxDocument& d, std::vector<VxUnit*> units) : d_(d), units_(std::move(units)) {
        centre_ = d_.RotateCenter();
        const VxPoint handle = d_.RotateHandle();
        // The turn is counted from the handle's present angle, and radius_ keeps the handle on its
        // circle around the centre.
        previous_ = Degrees(centre_, handle);
        radius_ = PointDistance(centre_, handle);
    }
    void Mouse(int event, uint32_t flags, VxIntPoint point) override {
        if (event == kRightPress) return Finish(false);
        if (event == kMove) Step(point, (flags & kVxCtrlKey) != 0);
        else if (event == kRelease) Finish(true);
    }
    void Step(VxIntPoint point, bool ctrl) {
        VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
        d_.ClientToSheet(p);
        const int32_t unit = ctrl ? 45 : 5;
        // Integer division cuts towards zero to a multiple of 5, or of 45 with Ctrl: 47 gives 45,
        // -47 gives -45, and 100 with Ctrl gives 90.
        const int32_t angle = Degrees(centre_, p) / unit * unit;
        // Only the difference to the last angle is applied. Going from 175 to -175 gives -350,
        // which is the same turn as 10.
        const int32_t delta = angle - previous_;
        d_.InvalidateRotateHandle(false);
        if (delta != 0) {
            previous_ = angle;
            for (VxUnit* u : units_) {
                if (!VxUnitExists(u)) continue;
                double ox = 0, oy = 0;
                u->get_XOrigin(ox);
                u->get_YOrigin(oy);
                const VxPoint origin{ox, oy};
                // The unit's origin travels on a circle around the common centre, and the unit
                // itself then turns by the same angle. An origin that does not change place, as
                // for a unit turned about its own origin, gets no offset record.
                const double distance = PointDistance(centre_, origin);
                const VxPoint moved = PointAtAngle(centre_, PointAngle(origin, centre_) + delta, distance);
                if (moved.x != ox || moved.y != oy)
                    d_.NotifyChange(VxChange(u, kChangeOffset, 0, moved.x - ox, moved.y - oy));
                d_.NotifyChange(VxChange(u, kChangeRotateBy, 0, static_cast<double>(delta)));
                u->RefreshLinks();
            }
            turned_ = true;
        }
        // The handle is drawn at the stepped angle and not at the mouse, so it shows the turn the
        // units really have.
        d_.SetRotateMarks(centre_, PointAtAngle(centre_, angle, radius_));
        d_.InvalidateRotateHandle(false);
        d_.Window().UpdateWindow();
        d_.NotifyCursorMoved();
    }
    bool Turned() const { return turned_; }

private:
    VxDocument& d_;
    std::vector<VxUnit*> units_;
    VxPoint centre_;
    int32_t previous_ = 0;
    double radius_ = 0;
    bool turned_ = false;
};

class CentreDrag : public VxGesture {
public:
    explicit CentreDrag(VxDocument& d) : d_(d), start_(d.RotateCenter()), handle_(d.RotateHandle()) {}
    void Mouse(int event, uint32_t, VxIntPoint point) override {
        if (event == kMove) {
            VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
            d_.ClientToSheet(p);
            d_.SnapPointToGrid(p);
            Place(p);
            d_.NotifyCursorMoved();
        } else if (event == kRelease) {
            Finish(true);
        }
    }
    void Key(int32_t key, uint32_t) override {
        // The marks are put back before the gesture ends, since no commit covers them.
        if (key == kv::ui::vk::kEscape) Place(start_), Finish(false);
        else if (key == kv::ui::vk::kReturn) Finish(true);
    }
    void Place(VxPoint p) {
        d_.InvalidateRotateHandle(false);
        // The handle keeps its distance from the centre: a centre moved by (10, 0) moves the
        // handle by (10, 0) too.
        d_.SetRotateMarks(p, {handle_.x + p.x - start_.x, handle_.y + p.y - start_.y});
        d_.InvalidateRotateHandle(false);
    }
    VxPoint Start() const { return start_; }

private:
    VxDocument& d_;
    VxPoint start_, handle_;
};

// Panning: the view follows the mouse; no records.
class PanDrag : public VxGesture {
public:
    PanDrag(VxDocument& d, VxIntPoint start) : d_(d), previous_(start) {}
    void Mouse(int event, uint32_t, VxIntPoint point) override {
        if (event == kMove) {
            // The way back from the new point to the old one, read as a client position, is where
            // the view's corner has to go. A mouse 10 pixels further right gives -10, and the
            // sheet follows it to the right.
            VxPoint p{static_cast<double>(previous_.x - point.x), static_cast<double>(previous_.y - point.y)};
            // The old point moves on at each event, because the view has scrolled and the next way
            // is measured in the new view.
            previous_ = point;
            if (p.x == 0 && p.y == 0) return;
            d_.ClientToSheet(p);
            d_.ScrollTo(p.x, p.y);
            d_.NotifyCursorMoved();
        } else if (event == kPress || event == kRelease) {
            if (d_.ActiveSheet() != nullptr) d_.Notify(1037);
            Finish(true);
        }
    }
    void Key(int32_t key, uint32_t) override {
        // Esc just ends the panning; the view stays where it is, as no earlier position is kept.
        if (key == kv::ui::vk::kEscape) Finish(true);
    }

private:
    VxDocument& d_;
    VxIntPoint previous_;
};

}  // namespace

void VxDocument::SetRotateMarks(VxPoint centre, VxPoint handle) {
    // Only stores the two points. RotateDrag and CentreDrag invalidate the handle before and after
    // the call, so that both places are repainted.
    rotateCenter_ = centre;
    rotateHandle_ = handle;
}

bool VxDocument::RotateSelection() {
    window_->Invalidate();
    if (activeSheet_ == nullptr) return false;
    const std::vector<VxUnit*> units = activeSheet_->Selection();
    // A single unit that may not turn, or cannot move with its links, refuses the rotation of the
    // whole selection before anything is changed.
    for (const VxUnit* u : units)
        if ((u->GetProtect() & kProtectNoRotate) != 0 || !u->CanMoveWithLinks()) return false;
    std::vector<VxUnit*> busy = units;
    busy.push_back(activeSheet_);
    BusyHold hold(busy);
    bool keep;
    BeginUpdate();
    {
        VxCommit commit(this);
        RotateDrag drag(*this, units);
        window_->ShowCursor(125);
        const bool committed = window_->RunGesture(drag, false);
        keep = committed && drag.Turned();
        if (keep) commit.Push();
        else commit.Revert();
        // A cancelled rotation goes back to the select tool; a finished one leaves the tool as it
        // is.
        if (!committed) SetTool(kVxToolSelect);
    }
    handleDirty_ = false;
    // After a kept turn the marks already stand where the drag put them. After a reverted one the
    // units are back but the marks are not, so they are worked out again.
    if (!keep) UpdateRotateHandle();
    EndUpdate();
    return keep;
}

void VxDocument::DragRotationCentre() {
    CentreDrag drag(*this);
    window_->ShowCursor(113);
    window_->RunGesture(drag);
    // The new centre is written to the unit as its origin only when exactly one is selected; for
    // several units it lives in the marks alone.
    if (activeSheet_ != nullptr && activeSheet_->Selection().size() == 1) {
        VxUnit* unit = activeSheet_->Selection().front();
        VxCommit commit(this);
        const VxPoint centre = drag.Committed() ? rotateCenter_ : drag.Start();
        NotifyChange(VxChange(unit, kChangeOrigin, 0, centre.x, centre.y));
        commit.Push();
    }
}

void VxDocument::Pan(VxIntPoint start) {
    PanDrag drag(*this, start);
    window_->ShowCursor(108);
    window_->RunGesture(drag, false);
}

bool VxDocument::DuplicateDrag(VxIntPoint start, VxIntPoint first) {
    if (activeSheet_ == nullptr || activeSheet_->Selection().empty()) return false;
    // A copy of the list, as the selection is cleared below and the sources are needed again if
    // the drag fails.
    const std::vector<VxUnit*> sources = activeSheet_->Selection();
    FocusPause pause(this);
    BeginUpdate();
    bool keep = false;
    {
        VxCommit commit(this, true);
        // The copies are inserted and selected first, and then DragSelection moves them as it
        // would any selection. This commit spans both, so that inserting and moving go together.
        std::vector<VxUnit*> copies = VxCopyUnits(this, sources);
        activeSheet_->ClearSelection();
        for (VxUnit* copy : copies) {
            InsertUnit(activeSheet_, copy);
            // A copy that the sheet did not take has no owner but this function, so it is deleted
            // here.
            if (copy->Parent() == activeSheet_) activeSheet_->Select(copy);
            else delete copy;
        }
        // If no copy was taken up, there is nothing to drag and the duplicate counts as failed.
        keep = !activeSheet_->Selection().empty() && DragSelection(start, first);
        if (keep) commit.Push();
        else commit.Revert();
    }
    // After the revert the original units are selected again, except those that no longer exist.
    if (!keep) {
        activeSheet_->ClearSelection();
        for (VxUnit* u : sources)
            if (VxUnitExists(u)) activeSheet_->Select(u);
    }
    EndUpdate();
    return keep;
}

// --- the point tools ----------------------------------------------------------------------------

namespace {

// Dragging one point of a line; a bezier anchor takes its control points along unless
// Shift is held; the ends of a link line move as its feet.
class PointDrag : public FollowDrag {
public:
    PointDrag(VxDocument& d, VxLine* line, int index) : FollowDrag(d), line_(line), index_(index) {
        const std::vector<VxPoint>& p = line->Points();
        const std::vector<uint8_t>& k = line->Kinds();
        // The places of the point and its control points are kept from the start, and each step is
        // measured from them, so errors do not add up.
        start_ = p[static_cast<size_t>(index)];
        const int n = line->PointCount();
        const bool anchor = !line->ControlPoints()[static_cast<size_t>(index)];
        if (anchor) {
            // A control point before the anchor is taken along only if the anchor itself ends a
            // curve; the one behind it belongs to the curve that starts here.
            if (index > 0 && k[static_cast<size_t>(index)] == kPointBezier && (k[static_cast<size_t>(index - 1)] & 6) == 4)
                before_ = index - 1, beforeAt_ = p[static_cast<size_t>(index - 1)];
            if (index + 1 < n && (k[static_cast<size_t>(index + 1)] & 6) == 4)
                after_ = index + 1, afterAt_ = p[static_cast<size_t>(index + 1)];
        }
    }
    void Follow(VxIntPoint point, uint32_t flags) override {
        const bool shift = (flags & kVxShiftKey) != 0;
        if (!VxUnitExists(line_) || index_ >= line_->PointCount()) return Finish(false);
        VxPoint sheet{static_cast<double>(point.x), static_cast<double>(point.y)};
        d_.ClientToSheet(sheet);
        d_.SnapPointToGrid(sheet);
        VxPoint client = sheet;
        d_.SheetToClient(client);
        const bool end = index_ == 0 || index_ == line_->PointCount() - 1;
        // The end points of a link line are moved as feet 0 and 1, in client coordinates, instead
        // of as plain points.
        if (line_->IsLinkLine() && end) {
            const int foot = index_ == 0 ? 0 : 1;
            line_->MoveFoot(foot, client);
            // Moving the foot may change the number of points, so the index of the last one is
            // read again.
            if (foot == 1) index_ = line_->PointCount() - 1;
        } else {
            VxPoint local = client;
            line_->ClientToLocal(&local, 1);
            line_->MovePoint(index_, local.x, local.y);
            // While Shift is held the control points stay where they are. As their places come
            // from the start, the first step without Shift brings them back into line with the
            // anchor.
            if (!shift) {
                const double dx = local.x - start_.x, dy = local.y - start_.y;
                if (before_ >= 0) line_->MovePoint(before_, beforeAt_.x + dx, beforeAt_.y + dy);
                if (after_ >= 0) line_->MovePoint(after_, afterAt_.x + dx, afterAt_.y + dy);
            }
        }
        line_->RefreshBounds();
        Stepped();
    }

private:
    VxLine* line_;
    int index_;
    VxPoint start_;
    int before_ = -1, after_ = -1;
    VxPoint beforeAt_, afterAt_;

};

}  // namespace

namespace {

// The unlocked line under the point tool's press (a point handle of a selected line
// first: control points lie off the path), else the select tool again.
VxLine* LineForPointTool(VxDocument& d, VxIntPoint point) {
    VxSheet* sheet = d.ActiveSheet();
    VxUnit* unit = nullptr;
    if (sheet != nullptr)
        for (VxUnit* u : sheet->Selection())
            if (u->ClassId() == kClassLine && static_cast<VxLine*>(u)->PointAt(point) >= 0) unit = u;
    if (unit == nullptr && sheet != nullptr) unit = sheet->UnitAtPoint(point, nullptr);
    // Without a sheet the unit is null as well, so the test ends before sheet->IsLocked() is
    // reached.
    if (unit == nullptr || unit->ClassId() != kClassLine || unit->IsLocked() || sheet->IsLocked()) {
        d.SetTool(kVxToolSelect);
        return nullptr;
    }
    SetCurrentPointIndex(-1);
    return static_cast<VxLine*>(unit);
}

bool Curved(const VxLine& line, int seg) {
    // A segment is named by its first point and is a curve when the next point is a curve point. A
    // seg of -1, the answer for no segment, gives false.
    return seg >= 0 && seg + 1 < line.PointCount() && (line.Kinds()[static_cast<size_t>(seg + 1)] & 6) == 4;
}

}  // namespace

bool VxDragLinePoint(VxDocument& d, VxLine* line, VxIntPoint point) {
    // Without a point of the line under the press nothing is opened or changed.
    const int index = line->PointAt(point);
    if (index < 0 || d.ActiveSheet() == nullptr) return false;
    FocusPause pause(&d);
    BusyHold hold({line, d.ActiveSheet()});
    VxCommit commit(d, true);
    // The links do not hold the line's points while one is dragged.
    const uint16_t protect = line->GetProtect();
    const bool unhold = (protect & kProtectLinkedMove) != 0;
    // The flag is taken off and put back inside the same commit, so the two changes belong to the
    // drag's undo step.
    if (unhold) d.NotifyChange(VxChange(line, kChangeProtect, protect & ~kProtectLinkedMove));
    PointDrag drag(d, line, index);
    d.Window().ShowCursor(113);
    const bool keep = d.Window().RunGesture(drag) && drag.Moved() && VxUnitExists(line);
    // Put back before Push or Revert, while the commit can still take the change in.
    if (unhold && VxUnitExists(line)) d.NotifyChange(VxChange(line, kChangeProtect, protect));
    if (keep) commit.Push();
    else commit.Revert();
    return keep;
}

void VxPointTool(VxDocument& d, int32_t tool, VxIntPoint point) {
    // On null the tool has already been set back to select.
    VxLine* line = LineForPointTool(d, point);
    if (line == nullptr) return;
    switch (tool) {
    case kToolChangeLine: {
        VxCommit commit(d, true);
        // The tool switches the segment over: a curve becomes straight and a straight one becomes
        // a curve.
        if (Curved(*line, line->SegmentAt(point))) VxStraightenSegmentAt(*line, point);
        else VxCurveSegmentAt(*line, point);
        commit.Push();
        break;
    }
    case kVxToolBreakLine: {
        const int at = line->PointAt(point);
        if (at < 0) {
            // The press lies between points. A curved segment runs over two control points to its
            // end, hence seg + 3; a straight one ends at seg + 1.
            if (const int seg = line->SegmentAt(point); seg >= 0)
                VxBreakLine(d, line, seg, Curved(*line, seg) ? seg + 3 : seg + 1);
        } else if (at > 0 && !line->ControlPoints()[static_cast<size_t>(at)]) {
            VxBreakLine(d, line, at, at);
        }
        d.SetTool(kVxToolSelect);
        break;
    }
    case kToolAddPoint: {
        // On an existing point the tool drags that point instead of adding another.
        if (line->PointAt(point) >= 0) {
            VxDragLinePoint(d, line, point);
            break;
        }
        VxCommit commit(d, true);
        // A copy is handed on, so the drag starts from whatever place VxAddPointAt leaves in it,
        // while point stays as pressed.
        VxIntPoint at = point;
        if (VxAddPointAt(*line, at) < 0) {
            commit.Revert();
            break;
        }
        // The result is not used: the new point is pushed even if the drag moved nothing.
        VxDragLinePoint(d, line, at);
        commit.Push();
        break;
    }
    case kToolDeletePoint: {
        VxCommit commit(d, true);
        VxDeletePointAt(*line, point);
        commit.Push();
        break;
    }
    default: break;
    }
    d.Window().UpdateWindow();
}

// --- a press that waits for the drag ----------------------------------------------------------

void VxDocument::AwaitDrag(int32_t tool, uint32_t flags, VxIntPoint point) {
    // Only notes the press; no gesture runs yet. StartAwaitedDrag picks it up on a later mouse
    // move, and a newer press overwrites it.
    VxInputState& s = InputState();
    s.pressDocument = this;
    s.pressTool = tool;
    s.pressFlags = flags;
    s.pressPoint = point;
}

bool VxDocument::StartAwaitedDrag(uint32_t flags, VxIntPoint point) {
    VxInputState& s = InputState();
    if (s.pressDocument != this) return false;
    // Cleared before the drag starts, so that one press starts at most one drag, even if mouse
    // moves arrive while it runs.
    s.pressDocument = nullptr;
    // The button must still be down. The press has been used up by now, so a refused start is not
    // tried again.
    if ((flags & kVxLeftButton) == 0 || activeSheet_ == nullptr || window_->InGesture()) return false;
    const VxIntPoint start = s.pressPoint;

    // The drag goes by the keys held at the press; the flags of this move only tell whether the
    // button is down.
    const uint32_t pressFlags = s.pressFlags;
    switch (s.pressTool) {
    case kVxToolSelect: SelectBand(pressFlags, start, &point); break;
    case kToolMove: DragSelection(start, point); break;
    case kToolResize: ResizeByHandle(pressFlags, start, point); break;
    case kToolDuplicate: DuplicateDrag(start, point); break;
    case kToolSegment: DragLineSegment(start, point); break;
    case kToolNode: DragShapeNode(*this, start, point); break;
    case kVxToolPageDrag: DragPage(start, point); break;
    case kVxToolZoomIn:
    // Shift turns the direction round: the zoom-in tool zooms out with it, and the zoom-out tool
    // zooms in.
    case kVxToolZoomOut: ZoomBand((s.pressTool == kVxToolZoomIn) != ((pressFlags & kVxShiftKey) != 0), pressFlags, start, point); break;
    default: return false;
    }
    // True means that the press was handled, not that the drag changed something; the results of
    // the drags are not passed on.
    return true;
}

}  // namespace vx
