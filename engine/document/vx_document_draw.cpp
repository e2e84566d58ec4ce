// Drawing new units with the mouse: the wait for the click that places a unit, the unit
// made there and sized by a drag, and lines drawn point by point with their snapping and
// their joining onto the line under the mouse. A drawing is one undo step; a cancelled one
// leaves no unit and no record, and the host hears of a unit only once it is drawn.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_node_drag.h"
#include "engine/document/vx_rubber.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"

namespace vx {

namespace {

constexpr int32_t kToolLibrary = 150;
constexpr int32_t kToolDrawText = 155;
constexpr int32_t kToolDrawShape = 156;
constexpr int32_t kToolDrawLine = 157;
constexpr int32_t kToolNewTable = 149;
constexpr int kTolerance = kVxHitTolerance;
// A point that closes its figure.
constexpr uint8_t kKindClosing = kPointLineTo | kPointClose;

bool Same(VxPoint a, VxPoint b) { return a.x == b.x && a.y == b.y; }

// What a new unit drawn with the mouse is: the drawing tool (150 library copy, 155 text,
// 156 shape, 157 line), its mode (the line kind 0..9; 0 rectangle, 1 circle for shapes) and
// the kind the unit is made of, with the unit library that holds a library copy.
struct DrawSpec {
    int32_t tool = 0;
    int32_t mode = 0;
    std::u16string kind;
    const VxDocument* library = nullptr;
    // Placed at once on the cursor, centred on it, and dropped by a click, not sized.
    bool attached = false;
};

// Waits for the press that places the unit: true with the point, false on Esc, the right
// button or a cancel. The mouse snaps onto the unit under it as link snapping takes a
// point (in mode 1 onto the link feet the new unit may link to, with Snap on and Shift not
// held onto a line); where nothing takes it and the grid shows, onto the grid, with a mark
// on the grid point. The press hands back the point the marks showed.
class PlaceWaitGesture : public VxGesture {
public:
    PlaceWaitGesture(VxDocument& d, int mode) : d_(d), mode_(mode) {}
    void Mouse(int event, uint32_t flags, VxIntPoint p) override {
        if (event == kMove) {
            Snap(p, flags);
            d_.NotifyCursorMoved();
        } else if (event == kPress) {
            point = Snap(p, flags);
            Finish(true);
        } else if (event == kRightPress) {
            Finish(false);
        }
    }
    VxIntPoint point;

private:
    VxIntPoint Snap(VxIntPoint p, uint32_t flags) {
        VxPoint at{static_cast<double>(p.x), static_cast<double>(p.y)};
        const VxSheet* sheet = d_.ActiveSheet();
        VxUnit* target = sheet != nullptr ? sheet->UnitAtPoint(p, nullptr) : nullptr;
        const bool free = d_.SnapToLinkFoot(nullptr, target, 0, at, mode_ == 1, (flags & kVxShiftKey) != 0);
        if (free && SystemParams().showGrid && d_.IsDesign()) {
            d_.ClientToSheet(at);
            d_.SnapPointToGrid(at);
            d_.SheetToClient(at);
            VxMarkers::Add(at, 4);
        }
        return {RoundToInt(at.x), RoundToInt(at.y)};
    }

    VxDocument& d_;
    int mode_;
};

// The wait before a drawing offers the mouse to link feet to link to (mode 1) for link
// lines, and for library units that attach where they are put: a line whose first end
// links, or a two-terminal part; everything else waits in mode 0.
int PlaceMode(const DrawSpec& spec) {
    if (spec.tool == kToolDrawLine) return spec.mode >= 5 && spec.mode <= 8 ? 1 : 0;
    const VxSheet* item = spec.tool == kToolLibrary && spec.library != nullptr ? spec.library->SheetByName(spec.kind) : nullptr;
    if (item == nullptr) return 0;
    // A library sheet of one unit is copied as that unit.
    const VxUnit* unit = item->UnitCount() == 1 ? item->UnitAt(0) : item;
    if (unit->ClassId() == kClassLine) return unit->IsLinkFootFree(0) ? 1 : 0;
    if (unit->ClassId() == kClassElement) return VxChildrenHaveTwoStartNodes(static_cast<const VxElement&>(*unit)) ? 1 : 0;
    return 0;
}

// The name of library shape number n (2 and up, counted over the shape libraries' sheets
// in load order); empty when there is none.
std::u16string LibraryShapeName(int32_t number) {
    int32_t index = number - 2;
    for (VxDocument* library : VxShapeLibraries()) {
        if (library == nullptr || index < 0) continue;
        if (index < library->GetSheetCount()) return library->GetSheet(index)->Name();
        index -= library->GetSheetCount();
    }
    return {};
}

// The active sheet that new units drawn with the mouse go to; null without one, and with
// the hint on a locked one.
VxSheet* SheetForNewUnits(VxDocument& d) {
    VxSheet* sheet = d.ActiveSheet();
    if (sheet != nullptr && sheet->IsLocked()) {
        if (VxHintHook hook = VxHintHookInUse()) hook(u"cannot add unit on locked sheet.", false);
        return nullptr;
    }
    return sheet;
}

// The host hears nothing while held.
class HostHold {
public:
    explicit HostHold(VxDocument& d) : d_(d), callback_(d.HostCallback()) { d.SetHostCallback(nullptr); }
    ~HostHold() { d_.SetHostCallback(callback_); }
    HostHold(const HostHold&) = delete;
    HostHold& operator=(const HostHold&) = delete;

private:
    VxDocument& d_;
    VxHostCallback callback_;
};

// --- the line tools ---------------------------------------------------------------------------

class LineTool {
public:
    LineTool(VxDocument& d, VxLine& line, int mode) : d_(d), line_(line), mode_(mode) {}

    // One event of the drawing loop at a local point; false ends the tool.
    bool Step(VxPoint p, int event, uint32_t flags) {
        const bool shift = (flags & kVxShiftKey) != 0;
        points_ = line_.Points();
        kinds_ = line_.Kinds();
        const bool more = Run(p, event, shift);
        line_.AssignPoints(points_, kinds_);
        line_.RefreshBounds();
        return more;
    }

private:
    bool Run(VxPoint p, int event, bool shift) {
        const bool first = presses_++ == 0 && event == VxGesture::kPress;
        const bool links = mode_ >= 5 && mode_ <= 8;
        const int n = static_cast<int>(points_.size());
        if (first) {
            points_ = {Snap(p, 0, links, shift)};
            kinds_ = {kPointMoveTo};
            if (mode_ == 9) return false;
            if (mode_ == 5) Append(points_[0]);
            return true;
        }
        switch (mode_) {
        case 0:
        case 5:
            if (event == VxGesture::kMove) {
                if (n == 1) Append(p);
                points_.back() = Snap(p, static_cast<int>(points_.size()) - 1, false, shift);
                return true;
            }
            if (event == VxGesture::kRelease && (n == 1 || (mode_ == 5 && Same(points_[0], points_[1])))) return true;
            if (n > 1) points_.back() = Snap(p, n - 1, links, shift);
            return false;
        case 1:
        case 3:
        case 6:
        case 2: {
            const bool polygon = mode_ == 2;
            if (event == VxGesture::kMove) {
                if (n == 1) AppendKind(p, polygon ? kKindClosing : uint8_t{kPointLineTo});
                points_.back() = Snap(p, static_cast<int>(points_.size()) - 1, false, shift);
                return true;
            }
            if (event == VxGesture::kPress) {
                if (static_cast<int>(points_.size()) < kVxMaxLinePoints) {
                    if (polygon && n > 1) kinds_.back() = kPointLineTo;
                    AppendKind(Snap(p, n, false, shift), polygon ? kKindClosing : uint8_t{kPointLineTo});
                }
                return true;
            }
            if (event == VxGesture::kRelease) return true;
            // Enter, the right button or a double click end; a repeated last point goes.
            if (mode_ == 6 && n > 1) points_.back() = Snap(p, n - 1, true, shift);
            if (points_.size() > 1 && Same(points_.back(), points_[points_.size() - 2])) {
                points_.pop_back();
                kinds_.pop_back();
                if (polygon && points_.size() > 1) kinds_.back() = kKindClosing;
            }
            return false;
        }
        case 4:
            if (event == VxGesture::kRelease) return false;
            if (Same(p, points_.back())) return event == VxGesture::kMove || event == VxGesture::kPress;
            if (static_cast<int>(points_.size()) < kVxMaxLinePoints) Append(p);
            return true;
        case 7:
        case 8:
            if (event != VxGesture::kMove) {
                if (n > 1) points_.back() = Snap(p, n - 1, true, shift);
                return false;
            }
            if (n == 1) Append(p);
            points_.back() = Snap(p, static_cast<int>(points_.size()) - 1, false, shift);
            return true;
        default: return false;
        }
    }

    void Append(VxPoint p) { AppendKind(p, kPointLineTo); }
    void AppendKind(VxPoint p, uint8_t kind) {
        points_.push_back(p);
        kinds_.push_back(kind);
    }

    // The point snapping of the line tools: onto a link foot where links are taken, else
    // in line with the neighbouring point (Snap on, Shift not held), else onto the grid.
    VxPoint Snap(VxPoint p, int index, bool link, bool shift) {
        VxPoint c = p;
        line_.LocalToClient(&c, 1);
        c = {std::round(c.x), std::round(c.y)};
        if (link) {
            const VxIntPoint pixel{static_cast<int>(c.x), static_cast<int>(c.y)};
            VxUnit* target = line_.Parent() != nullptr ? line_.Parent()->UnitAtPoint(pixel, &line_) : nullptr;
            VxPoint snapped = c;
            if (target != nullptr && !d_.SnapToLinkFoot(&line_, target, index == 0 ? 0 : 1, snapped, true, shift)) {
                line_.ClientToLocal(&snapped, 1);
                return snapped;
            }
        }
        const int ref = index == 0 ? 1 : index - 1;
        bool aligned = false;
        if (SystemParams().snap && !shift && ref >= 0 && ref < static_cast<int>(points_.size()) && ref != index) {
            VxPoint r = points_[static_cast<size_t>(ref)];
            line_.LocalToClient(&r, 1);
            if (std::abs(c.x - r.x) <= kTolerance && std::abs(c.y - r.y) > kTolerance) c.x = r.x, aligned = true;
            else if (std::abs(c.y - r.y) <= kTolerance && std::abs(c.x - r.x) > kTolerance) c.y = r.y, aligned = true;
        }
        VxPoint sheet = c;
        d_.ClientToSheet(sheet);
        if (!aligned && d_.IsDesign()) d_.SnapPointToGrid(sheet);
        d_.SheetToClient(sheet);
        if (aligned) sheet = c;
        line_.ClientToLocal(&sheet, 1);
        return sheet;
    }

    VxDocument& d_;
    VxLine& line_;
    int mode_;
    int presses_ = 0;
    std::vector<VxPoint> points_;
    std::vector<uint8_t> kinds_;
};

// A line that starts within the hit tolerance of the end of the line under the mouse (or
// ends at its start) is joined onto it; the joined line is the result, else null.
VxLine* JoinLine(VxLine* line) {
    VxUnit* current = CurrentUnit();
    if (current == nullptr || current == line || current->ClassId() != kClassLine) return nullptr;
    auto* target = static_cast<VxLine*>(current);
    if (target->Pattern() != 0 || target->Picture() != nullptr || target->PointCount() < 2 || !target->IsShown() ||
        target->IsLinkLine() || target->Parent() != line->Parent())
        return nullptr;
    auto client = [](const VxUnit* u, VxPoint p) {
        u->LocalToClient(&p, 1);
        return p;
    };
    auto meets = [](VxPoint a, VxPoint b) { return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance; };
    const std::vector<VxPoint>& np = line->Points();
    const std::vector<uint8_t>& nk = line->Kinds();
    const int n = line->PointCount();
    auto local = [&](VxPoint p) {
        VxPoint c = client(line, p);
        target->ClientToLocal(&c, 1);
        return c;
    };
    if (meets(client(target, target->Points().back()), client(line, np.front()))) {
        for (int i = 1; i < n; ++i) {
            const VxPoint p = local(np[static_cast<size_t>(i)]);
            target->InsertPoint(target->PointCount(), p.x, p.y, nk[static_cast<size_t>(i)]);
        }
    } else if (meets(client(target, target->Points().front()), client(line, np.back()))) {
        target->SetPointKind(0, nk.back());
        for (int i = n - 2; i >= 0; --i) {
            const VxPoint p = local(np[static_cast<size_t>(i)]);
            target->InsertPoint(0, p.x, p.y, nk[static_cast<size_t>(i)]);
        }
    } else {
        return nullptr;
    }
    target->RefreshBounds();
    return target;
}

}  // namespace

bool VxPlaceWait(VxDocument& d, int mode, VxIntPoint& point) {
    d.Window().SetFocus();
    PlaceWaitGesture wait(d, mode);
    const bool clicked = d.Window().RunGesture(wait);
    point = wait.point;
    return clicked;
}

bool VxDrawLine(VxDocument& d, VxLine* line, int mode, VxIntPoint start) {
    auto tool = std::make_shared<LineTool>(d, *line, mode);
    const bool done = d.RunDragLoop(
        line, [tool](VxPoint p, int event, uint32_t keys) { return tool->Step(p, event, keys); }, 0, start);
    if (!done || !VxUnitExists(line)) return false;
    if (mode == 9) return true;
    // Fewer than two distinct points is no line.
    const std::vector<VxPoint>& p = line->Points();
    for (size_t i = 1; i < p.size(); ++i)
        if (!Same(p[i], p[0])) return true;
    return false;
}

namespace {

// The end of a drawing, in the compound change and update lock it opened: kept units are one
// undo step and the host hears of each; otherwise the change is taken back without a trace,
// and where nothing was recorded (run mode, no undo buffer) the units go by themselves.
bool EndDrawingOf(VxDocument& d, std::unique_ptr<VxCommit> commit, VxSheet* sheet, const std::vector<VxUnit*>& units,
                  bool keep) {
    if (keep) {
        commit->Push();
        commit.reset();
        d.EndUpdate();
        for (VxUnit* unit : units) d.Notify(kNotifyAddUnit, 0, unit);
        d.Notify(kNotifyModifyChange, 0, &d);
        return true;
    }
    {
        HostHold hold(d);
        commit->Revert();
        commit.reset();
        for (VxUnit* unit : units)
            if (unit != nullptr && VxUnitExists(unit) && unit->Parent() == sheet) {
                VxChange removal(sheet, kChangeRemoveUnit);
                removal.unitArg = unit;
                d.NotifyChange(removal);
            }
    }
    d.EndUpdate();
    return false;
}

VxUnit* EndDrawing(VxDocument& d, std::unique_ptr<VxCommit> commit, VxSheet* sheet, VxUnit* unit, bool keep) {
    return EndDrawingOf(d, std::move(commit), sheet, {unit}, keep) ? unit : nullptr;
}

// The tool and mode that a library copy placed by a click is drawn with, as if its own
// tool made it: a line with the line kind that reproduces it, drawn anew from its first
// point; a shape by the shape tool; a text by the text tool. Anything else stays a copy.
void ContinueAsItsTool(VxDocument& d, VxUnit& copy, DrawSpec& drawn) {
    if (copy.ClassId() == kClassLine) {
        auto& line = static_cast<VxLine&>(copy);
        const int n = line.PointCount();
        const bool closed = n > 0 && (line.Kinds().back() & kPointClose) != 0;
        const int mode = n == 1                   ? 9
                         : line.IsLinkFootFree(0) ? (n == 2 ? 5 : 6)
                         : n == 2                 ? 0
                         : closed                 ? 2
                                                  : 1;
        if (n > 1) line.AssignPoints({line.Points().front()}, {kPointMoveTo});
        line.RefreshBounds();
        drawn.tool = kToolDrawLine;
        drawn.mode = mode;
    } else if (copy.ClassId() == kClassShape) {
        drawn.tool = kToolDrawShape;
    } else if (copy.ClassId() == kClassText) {
        drawn.tool = kToolDrawText;
    } else {
        return;
    }
    d.SetTool(drawn.tool);
}

VxUnit* CreateUnitAtClick(VxDocument& d, const DrawSpec& spec, VxIntPoint click) {
    VxSheet* sheet = d.ActiveSheet();
    if (sheet == nullptr) return nullptr;
    VxPoint at{static_cast<double>(click.x), static_cast<double>(click.y)};
    d.ClientToSheet(at);
    if (d.IsDesign()) d.SnapPointToGrid(at);
    d.BeginUpdate();
    auto commit = std::make_unique<VxCommit>(d, true);
    VxUnit* unit;
    {
        // The host hears of the unit once it is drawn.
        HostHold hold(d);
        unit = VxCreateUnit(d, sheet, spec.kind, at.x, at.y, 0, 0, spec.library);
        if (unit != nullptr) {
            sheet->ClearSelection();
            sheet->Select(unit);
        }
    }
    // A library copy placed by a click goes on as the tool of its class would draw it.
    DrawSpec drawn = spec;
    if (unit != nullptr && spec.tool == kToolLibrary && !spec.attached) ContinueAsItsTool(d, *unit, drawn);
    bool done = false;
    if (unit != nullptr && unit->ClassId() == kClassLine && drawn.tool == kToolDrawLine) {
        auto* line = static_cast<VxLine*>(unit);
        // A copy keeps what it is; a new line takes the settings of its kind.
        if (spec.tool == kToolDrawLine) {
            line->AssignPoints({at}, {kPointMoveTo});
            if (spec.mode == 2) d.NotifyChange(VxChange(line, kChangePattern, 1));
            if (spec.mode >= 5 && spec.mode <= 8) line->SetLinkMode(1);
            if (spec.mode == 9) line->SetLinkMode(2);
            if (spec.mode == 7) line->SetType(u"linkline");
        }
        done = VxDrawLine(d, line, drawn.mode, click);
        if (done && VxUnitExists(line) && d.IsDesign() && (drawn.mode == 0 || drawn.mode == 1 || drawn.mode == 3)) {
            if (VxLine* joined = JoinLine(line)) {
                sheet->ClearSelection();
                VxChange removal(sheet, kChangeRemoveUnit);
                removal.unitArg = line;
                d.NotifyChange(removal);
                unit = joined;
                sheet->Select(joined);
            }
            // The next stroke joins this one wherever the mouse goes meanwhile.
            auto* result = static_cast<VxLine*>(unit);
            if (VxUnit* old = CurrentUnit(); old != nullptr && old != result) old->Invalidate(false);
            SetCurrentUnit(result);
            SetCurrentPointIndex(result->PointCount() - 1);
            result->Invalidate(false);
        }
    } else if (unit != nullptr && spec.attached) {
        // The unit hangs centred on the cursor, follows the mouse and stays where a click
        // inside the window drops it.
        if (spec.tool == kToolDrawShape) {
            const VxSheet* figure = VxFindLibraryShape(spec.kind);
            if (figure != nullptr && figure->UnitCount() > 0) {
                const VxUnit* first = figure->UnitAt(0);
                const double w = first->Right() - first->Left(), h = first->Bottom() - first->Top();
                d.NotifyChange(VxChange(unit, kChangeRight, 0, unit->Left() + w - unit->Right()));
                d.NotifyChange(VxChange(unit, kChangeBottom, 0, unit->Top() + h - unit->Bottom()));
            }
        }
        VxRect b;
        unit->GetBounds(b);
        d.NotifyChange(VxChange(unit, kChangeOffset, 0, at.x - (b.left + b.right) / 2, at.y - (b.top + b.bottom) / 2));
        unit->GetBounds(b);
        unit->SetOrigin((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        done = VxPlaceSelection(d, click);
    } else if (unit != nullptr && spec.tool == kToolLibrary && unit->ClassId() == kClassElement &&
               VxHasTwoStartNodes(*static_cast<VxElement*>(unit))) {
        // A two-terminal part: its first start node on the click (snapped to a link foot
        // there), then the user drags its other end out.
        auto* part = static_cast<VxElement*>(unit);
        const std::vector<int> starts = VxStartNodes(*part);
        VxPoint p{static_cast<double>(click.x), static_cast<double>(click.y)};
        part->ClientToLocal(&p, 1);
        VxDragNodeTo(*part, starts[0], VxSnapNode(*part, p, starts[0], true, false));
        done = VxDragNode(d, part, starts[1], click);
    } else if (unit != nullptr) {
        if (spec.tool == kToolDrawShape || spec.tool == kToolDrawText) d.NotifyChange(VxChange(unit, kChangePattern, 1));
        done = d.DragUnit(unit, 17, click);
    }
    if (done && VxUnitExists(unit) && unit->ClassId() == kClassText) {
        auto* text = static_cast<VxText*>(unit);
        VxRect b;
        text->GetBounds(b);
        if (b.right - b.left == 0 || b.bottom - b.top == 0) {
            // A click: an auto-sized label without border, centred vertically on the click.
            text->SetBorder(0);
            d.NotifyChange(VxChange(text, kChangePattern, 0));
            text->SetAutoSize(1);
            text->GetBounds(b);
            VxPoint press{static_cast<double>(click.x), static_cast<double>(click.y)};
            d.ClientToSheet(press);
            const double left = d.SnapToGrid(press.x), top = d.SnapToGrid(press.y - (b.bottom - b.top) / 2);
            if (left != b.left || top != b.top)
                d.NotifyChange(VxChange(text, kChangeOffset, 0, left - b.left, top - b.top));
        }
    }
    const bool valid = done && VxUnitExists(unit) && unit->IsNormalized() && d.CellFits(unit);
    if (valid) {
        VxRect b;
        unit->GetBounds(b);
        if (unit->ClassId() != kClassLine) unit->SetOrigin((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        if (d.IsDesign() && unit->ClassId() == kClassText) static_cast<VxText*>(unit)->SetFocused(true);
    }
    return EndDrawing(d, std::move(commit), sheet, unit, valid);
}

// The line of NewLine from the press at the click: it starts with two points on the click,
// and every event of the loop moves its last point to the mouse and asks the step whether
// to go on. One undo step when it ends; a cancel, or a step that fails, takes it back.
VxLine* DrawSteppedLine(VxDocument& d, VxSheet& sheet, VxIntPoint click, const VxLineStep& step) {
    VxPoint at{static_cast<double>(click.x), static_cast<double>(click.y)};
    d.ClientToSheet(at);
    if (d.IsDesign()) d.SnapPointToGrid(at);
    d.BeginUpdate();
    auto commit = std::make_unique<VxCommit>(d, true);
    VxLine* line = nullptr;
    {
        HostHold hold(d);
        VxUnit* unit = VxCreateUnit(d, &sheet, u"line", at.x, at.y, 0, 0);
        if (unit != nullptr && unit->ClassId() == kClassLine) line = static_cast<VxLine*>(unit);
    }
    bool done = false, failed = false;
    if (line != nullptr) {
        line->AssignPoints({at, at}, {kPointMoveTo, kPointLineTo});
        line->RefreshBounds();
        done = d.RunDragLoop(
            line,
            [&](VxPoint p, int event, uint32_t) {
                if (!VxUnitExists(line) || line->PointCount() == 0) return !(failed = true);
                std::vector<VxPoint> points = line->Points();
                points.back() = p;
                line->AssignPoints(std::move(points), line->Kinds());
                line->RefreshBounds();
                const std::optional<bool> more = step(*line, p, event);
                if (!more) failed = true;
                return more.value_or(false);
            },
            0, click);
    }
    const bool keep = done && !failed && VxUnitExists(line);
    if (keep) {
        sheet.ClearSelection();
        sheet.Select(line);
    }
    return static_cast<VxLine*>(EndDrawing(d, std::move(commit), &sheet, line, keep));
}

}  // namespace

VxLine* VxNewLineScripted(VxDocument& d, const VxLineStep& step) {
    VxSheet* sheet = SheetForNewUnits(d);
    if (sheet == nullptr) return nullptr;
    d.SetTool(kToolDrawLine);
    VxIntPoint click;
    VxLine* line = nullptr;
    if (VxPlaceWait(d, 0, click)) line = DrawSteppedLine(d, *sheet, click, step);
    d.SetTool(kVxDefaultTool);
    return line;
}

bool VxDrawTable(VxDocument& d, int32_t columns, int32_t rows, VxIntPoint click) {
    VxSheet* sheet = d.ActiveSheet();
    if (sheet == nullptr || columns < 1 || rows < 1) return false;
    VxPoint at{static_cast<double>(click.x), static_cast<double>(click.y)};
    d.ClientToSheet(at);
    if (d.IsDesign()) d.SnapPointToGrid(at);
    // The band is sized by a rubber rectangle that no sheet holds, so nothing is recorded.
    VxRubber<VxShape> band(&d, 0);
    band.SetType(u"rect");
    band.SetRect(at.x, at.y, at.x, at.y);
    bool drawn;
    {
        VxRubberHold hold(&band);
        drawn = d.DragUnit(&band, 17, click);
        band.Invalidate(false);
    }
    // The band in whole client pixels: every cell at least one pixel wide and high, so that
    // the cells meet on shared pixel edges (a band too small for its cells makes none).
    VxPoint corners[2] = {{band.Left(), band.Top()}, {band.Right(), band.Bottom()}};
    for (VxPoint& p : corners) d.SheetToClient(p);
    const double left = std::min(corners[0].x, corners[1].x), top = std::min(corners[0].y, corners[1].y);
    const double width = std::fabs(corners[1].x - corners[0].x), height = std::fabs(corners[1].y - corners[0].y);
    if (!drawn || RoundToInt(width) < columns || RoundToInt(height) < rows) {
        d.SetTool(kVxDefaultTool);
        return false;
    }
    const double cellWidth = width / columns, cellHeight = height / rows;
    std::vector<VxUnit*> cells;
    d.BeginUpdate();
    auto commit = std::make_unique<VxCommit>(d, true);
    {
        // The host hears of the cells once the table stands.
        HostHold hold(d);
        sheet->ClearSelection();
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                VxPoint a{static_cast<double>(RoundToInt(left + c * cellWidth)),
                          static_cast<double>(RoundToInt(top + r * cellHeight))};
                VxPoint b{static_cast<double>(RoundToInt(left + (c + 1) * cellWidth)),
                          static_cast<double>(RoundToInt(top + (r + 1) * cellHeight))};
                d.ClientToSheet(a);
                d.ClientToSheet(b);
                const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
                // Named "text" and the smallest number no child of the sheet uses.
                VxUnit* unit = VxCreateUnit(d, sheet, u"text", l, t, std::fabs(b.x - a.x), std::fabs(b.y - a.y));
                if (unit == nullptr) continue;
                auto* cell = static_cast<VxText*>(unit);
                cell->put_SelectMode(1);
                d.NotifyChange(VxChange(cell, kChangePattern, 1));
                cell->SetBorder(15);
                sheet->Select(cell);
                cells.push_back(cell);
            }
    }
    bool fits = !cells.empty();
    for (const VxUnit* cell : cells) fits = fits && d.CellFits(cell);
    return EndDrawingOf(d, std::move(commit), sheet, cells, fits);
}

bool VxNewTable(VxDocument& d, int32_t columns, int32_t rows) {
    if (SheetForNewUnits(d) == nullptr) return false;
    d.SetTool(kToolNewTable);
    VxIntPoint click;
    bool made = false;
    if (VxPlaceWait(d, 0, click)) made = VxDrawTable(d, columns, rows, click);
    d.SetTool(kVxDefaultTool);
    return made;
}

VxUnit* VxNewUnit(VxDocument& d, std::u16string_view name, int32_t param, const VxDocument* unitLibrary) {
    VxSheet* sheet = SheetForNewUnits(d);
    if (sheet == nullptr) return nullptr;
    DrawSpec spec;
    if (VxAttributeNameIs(name, u"text")) {
        spec = {kToolDrawText, 0, u"text"};
    } else if (VxAttributeNameIs(name, u"shape") && param >= 0) {
        spec = {kToolDrawShape, param, param == 0 ? u"rect" : param == 1 ? u"circle" : LibraryShapeName(param)};
        if (spec.kind.empty()) return nullptr;
    } else if (VxAttributeNameIs(name, u"rect") || VxAttributeNameIs(name, u"circle")) {
        spec = {kToolDrawShape, VxAttributeNameIs(name, u"rect") ? 0 : 1, std::u16string(name)};
    } else if (VxAttributeNameIs(name, u"line")) {
        spec = {kToolDrawLine, param >= 0 && param <= 9 ? param : 0, u"line"};
    } else if (VxAttributeNameIs(name, u"linkline")) {
        spec = {kToolDrawLine, 7, u"line"};
    } else if (VxFindLibraryShape(name) != nullptr) {
        spec = {kToolDrawShape, 2, std::u16string(name)};
        spec.attached = param != 0;
    } else if (param >= 0 && param <= 2 && unitLibrary != nullptr && unitLibrary->SheetByName(name) != nullptr) {
        spec = {kToolLibrary, 0, std::u16string(name), unitLibrary};
        spec.attached = param != 0;
    } else {
        return nullptr;
    }
    d.SetTool(spec.tool);
    if (spec.attached) {
        // Placed at once where the cursor is; with parameter 2 copy after copy until one
        // is cancelled.
        d.Window().SetFocus();
        VxUnit* unit = nullptr;
        do {
            unit = CreateUnitAtClick(d, spec, d.Window().CursorPosition());
        } while (unit != nullptr && param == 2 && spec.tool == kToolLibrary);
        d.SetTool(kVxDefaultTool);
        return unit;
    }
    VxIntPoint click;
    VxUnit* unit = nullptr;
    if (VxPlaceWait(d, PlaceMode(spec), click)) unit = CreateUnitAtClick(d, spec, click);
    d.SetTool(kVxDefaultTool);
    return unit;
}

}  // namespace vx
