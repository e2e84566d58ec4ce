// The document's mouse and keyboard input: the tool and cursor under the mouse, the
// design-mode clicks that select and focus, the run-mode routing of pointer and key
// messages to the units' script handlers, the keys that nudge, scroll and walk the focus,
// typed characters, and the hint that follows the mouse. The engine-wide input state lives
// here too.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"

namespace vx {

// One state, built at first use, serves every document. A stored unit may therefore belong to
// another window, which is why the text-drag and zoom-press branches below compare the owning
// document with this one before acting.
VxInputState& InputState() {
    static VxInputState state;
    return state;
}

// Clears the raw unit pointers that outlive a single message. It has to run while the unit is
// still alive, because it asks the unit for its document; a pointer left behind would be followed
// by the next mouse message.
void VxForgetInputUnit(const VxUnit* unit) {
    VxInputState& s = InputState();
    if (s.captureUnit == unit) {
        // Cleared before the capture is released, so that an OnCaptureLost arriving during the
        // release finds no unit to look at.
        s.captureUnit = nullptr;
        if (VxDocument* d = unit->Document(); d != nullptr) d->Window().ReleaseCapture();
    }
    if (s.enterUnit == unit) s.enterUnit = nullptr;
    if (s.hintUnit == unit) s.hintUnit = nullptr;
    // The mode goes back to 0 together with the text: the move and release handlers read the mode
    // only after finding a text.
    if (s.dragText == unit) s.dragText = nullptr, s.dragMode = 0;
    if (CurrentUnit() == unit) SetCurrentUnit(nullptr);
}

// Returned by reference, so the same call both reads the hook and installs one. It starts as null,
// and ShowHintText then does nothing.
VxHintHook& VxHintHookInUse() {
    static VxHintHook hook = nullptr;
    return hook;
}

namespace {

// Tool numbers and cursor numbers are separate series that overlap. ResolveTool answers cursor 120
// for tool 116, for instance, while 120 as a tool is the text caret, so the two must not be mixed.
constexpr int32_t kToolPaste = 116;
constexpr int32_t kToolTextCaret = 120;
constexpr int32_t kToolSplitCells = 123;
constexpr int32_t kToolTableBorder = 142;
constexpr int32_t kToolSegment = 145;
constexpr int32_t kToolNode = 154;
constexpr int32_t kToolMove = 148;
constexpr int32_t kToolDuplicate = 152;
constexpr int32_t kToolResize = 153;
constexpr int32_t kToolPan = 169;
constexpr int32_t kCursorArrow = 101;
// Added to a unit's or sheet's own cursor value: a unit with cursor 3 gives 1004. For a unit 0
// means no cursor of its own and the search goes on; for the sheet, the last resort, 0 gives 1001.
constexpr int32_t kFirstLibraryCursor = 1001;
// The rotation grips answer within this many pixels of their centre.
constexpr int kGripTolerance = 3;

void ShowHintText(std::u16string_view text, bool delayed) {
    if (VxHintHook hook = VxHintHookInUse()) hook(text, delayed);
}

// The focused text when it belongs to the document.
VxText* FocusedTextOf(const VxDocument* document) {
    VxText* text = TextFocus().text;
    return text != nullptr && text->Document() == document ? text : nullptr;
}

// The sheet point comes by value, so converting it leaves the caller's grip position alone.
// Comparing in client pixels keeps the grip equally easy to hit at any zoom: a centre at x = 100
// answers from 97 to 103, and likewise in y.
bool NearClient(const VxDocument& d, VxPoint sheetPoint, VxIntPoint p) {
    d.SheetToClient(sheetPoint);
    return std::abs(sheetPoint.x - p.x) <= kGripTolerance && std::abs(sheetPoint.y - p.y) <= kGripTolerance;
}

// The client point in a unit's local coordinates.
VxPoint LocalPoint(const VxUnit* unit, VxIntPoint p) {
    VxPoint local{static_cast<double>(p.x), static_cast<double>(p.y)};
    unit->ClientToLocal(&local, 1);
    return local;
}

// After SelectClick has cleared the sheets this always selects; with Shift held, when nothing was
// cleared, it adds or removes the one unit.
void Toggle(VxElement* sheet, VxUnit* unit) {
    if (sheet->IsInSelection(unit)) sheet->Deselect(unit);
    else sheet->Select(unit);
}

// The unit directly on its sheet that holds the unit.
VxUnit* TopLevelUnit(VxUnit* unit) {
    while (unit != nullptr && unit->Parent() != nullptr && !unit->Parent()->IsSheet()) unit = unit->Parent();
    // Null for a null unit. A unit without a parent comes back as it is, so the caller still
    // checks that the result lies on the active sheet before selecting it.
    return unit;
}

}  // namespace

// --- script handlers --------------------------------------------------------------------------

VxUnit* VxDocument::FindEventTarget(std::u16string_view event, VxIntPoint point) const {
    // Only the topmost unit is asked. If it is disabled or has no handler, the event falls to the
    // active sheet and not to a unit lying underneath. A group is searched for an inner unit with
    // the handler. Null means that nobody handles the event.
    if (VxUnit* top = UnitAtPointExcept(point, nullptr)) {
        if (top->ClassId() == kClassElement) {
            if (VxUnit* inner = HandlerUnitAtPoint(static_cast<VxElement*>(top), event, point)) return inner;
        } else {
            bool enabled = true;
            top->get_Enabled(enabled);
            if (enabled && UnitHasHandler(top, event)) return top;
        }
    }
    return activeSheet_ != nullptr && UnitHasHandler(activeSheet_, event) ? activeSheet_ : nullptr;
}

// The point is handed to the script unchanged, so callers convert it to the unit's local
// coordinates first, as they do with LocalPoint.
int VxDocument::RunMouseEvent(VxUnit* unit, std::u16string_view event, double x, double y) {
    VxEventArgs args;
    args.kind = VxEventArgs::kMouse;
    args.x = x;
    args.y = y;
    return RunUnitEventWith(unit, event, args);
}

namespace {

// Runs a handler with one value that comes back as the handler left it.
template <class T>
int RunWithValue(VxUnit* unit, std::u16string_view event, VxEventArgs::Kind kind, T VxEventArgs::*field, T& value) {
    // The member pointer picks which field of the arguments carries the value. It is copied back
    // whatever the handler returned, so a change made before an error still reaches the caller.
    VxEventArgs args;
    args.kind = kind;
    args.*field = value;
    const int rc = RunUnitEventWith(unit, event, args);
    value = args.*field;
    return rc;
}

}  // namespace

// The key is in and out. OnKeyDown passes the same variable to the sheet and then to the focused
// text, so if the sheet's handler turns 13 into 9, the text's handler sees 9.
int VxDocument::RunKeyDownEvent(VxUnit* unit, std::u16string_view event, int32_t& key) {
    return RunWithValue(unit, event, VxEventArgs::kKey, &VxEventArgs::key, key);
}

int VxDocument::RunKeyPressEvent(VxUnit* unit, std::u16string_view event, char16_t& ch) {
    return RunWithValue(unit, event, VxEventArgs::kChar, &VxEventArgs::ch, ch);
}

// FireMouseWheel passes its own copy of the direction, so what a handler writes into it ends
// there.
int VxDocument::RunWheelEvent(VxUnit* unit, std::u16string_view event, bool& up) {
    return RunWithValue(unit, event, VxEventArgs::kWheel, &VxEventArgs::up, up);
}

// --- the tool under the mouse -----------------------------------------------------------------

int32_t VxDocument::ResolveTool(uint32_t flags, VxIntPoint point, int32_t& tool) {
    // Returns the cursor to show and changes the tool to the one a press at this point would
    // start. With no active sheet the tool stays as it came in.
    if (activeSheet_ == nullptr) return kCursorArrow;
    const bool shift = (flags & kVxShiftKey) != 0;
    // Cursors that depend on the tool alone. In design mode such a tool returns before any handle
    // is tested, so grips and units under the mouse cannot replace it.
    int32_t fixed = 0;
    switch (tool) {
    case kToolPaste: fixed = 120; break;
    case 123: fixed = 114; break;
    case kToolMove: fixed = 103; break;
    case 149:
    case 150:
    case 156:
    case 157: fixed = 123; break;
    case 155: fixed = 116; break;
    case 169: fixed = 111; break;
    // Shift swaps the two zoom cursors, in step with OnLButtonUp, where Shift reverses the
    // direction of the zoom.
    case kVxToolZoomIn: fixed = shift ? 127 : 126; break;
    case kVxToolZoomOut: fixed = shift ? 126 : 127; break;
    default: break;
    }
    if (design_) {
        if (fixed != 0) return fixed;
        // The rotation grips come before the units' handles, so they can be grabbed where they
        // overlap one. With the handle setting off they answer only while the rotate tool is
        // chosen.
        if (SystemParams().showRotateHandle || tool == kVxToolRotate) {
            if (NearClient(*this, rotateCenter_, point)) return tool = kVxToolRotate, 115;
            if (NearClient(*this, rotateHandle_, point)) return tool = kVxToolRotate, 128;
        }
        if (!activeSheet_->IsLocked() && activeSheet_->IsShown()) {
            const std::vector<VxUnit*>& selection = activeSheet_->Selection();
            // Selected units are asked before the unit on top, last selected first, so the handles
            // of a selected unit stay reachable when another unit covers them. Hit results 0 and 1
            // move on to the next unit.
            for (size_t i = selection.size(); i-- > 0;) {
                VxUnit* unit = selection[i];
                if (unit->IsLocked()) continue;
                int hit = unit->HitTest(point);
                if (hit == 0 || hit == 1) continue;
                // A unit works on a copy of the tool. The caller's tool changes only when a cursor
                // comes back with it; a 0 answer leaves it as it was for the next candidate. The
                // two blocks below do the same.
                int32_t t = tool;
                if (const int cursor = unit->GetHandleCursor(static_cast<int>(flags), point, t, hit); cursor != 0)
                    return tool = t, cursor;
            }
            if (VxUnit* top = activeSheet_->UnitAtPoint(point, nullptr); top != nullptr && !top->IsLocked()) {
                int hit = -1;
                int32_t t = tool;
                if (const int cursor = top->GetHandleCursor(static_cast<int>(flags), point, t, hit); cursor != 0)
                    return tool = t, cursor;
            }
        }
        // The page is asked last, so a unit lying over the paper's border wins the press. Hidden
        // paper, or another tool than select, gives no page drag.
        if (tool == kVxToolSelect && fileFields_.paperVisible) {
            int hit = -1;
            int32_t t = tool;
            if (const int cursor = Page()->GetHandleCursor(static_cast<int>(flags), point, t, hit); cursor != 0)
                return tool = t, cursor;
        }
        return kCursorArrow;
    }
    if (tool == kVxToolSelect) {
        // While a unit of this document holds the mouse it goes on choosing the cursor, even when
        // the pointer has left it. A capture held in another document is ignored and the unit
        // under the mouse is used.
        VxUnit* unit = InputState().captureUnit;
        if (unit == nullptr || unit->Document() != this) unit = UnitAtPointExcept(point, nullptr);
        if (unit != nullptr) {
            // This change of tool is what sends a run-mode press on an editable text to
            // TextToolDown instead of the plain handler call in OnLButtonDown.
            if (EditableTextAt(unit, point) != nullptr) return tool = kToolTextCaret, 116;
            int16_t cursor = 0;
            unit->get_Cursor(cursor);
            if (cursor != 0) return kFirstLibraryCursor + cursor;
            // A group's own cursor has gone first; only when it has none is the unit inside it
            // asked.
            if (unit->ClassId() == kClassElement) {
                if (VxUnit* child = static_cast<VxElement*>(unit)->UnitAtPoint(point, nullptr)) {
                    child->get_Cursor(cursor);
                    if (cursor != 0) return kFirstLibraryCursor + cursor;
                }
            }
        }
    }
    if (fixed != 0) return fixed;
    int16_t sheetCursor = 0;
    activeSheet_->get_Cursor(sheetCursor);
    return kFirstLibraryCursor + sheetCursor;
}

// --- the left button --------------------------------------------------------------------------

void VxDocument::SelectClick(uint32_t flags, VxIntPoint point) {
    // Selects or toggles the unit under the press and settles the text focus, all within one
    // update. Shift keeps the present selection and Alt reaches locked units. A locked sheet stays
    // closed even with Alt.
    const bool shift = (flags & kVxShiftKey) != 0, alt = (flags & kVxAltKey) != 0;
    BeginUpdate();
    if (!shift) {
        for (int i = 0; i < sheets_.Count(); ++i) static_cast<VxSheet*>(sheets_.At(i))->ClearSelection();
        // The current unit is the hover mark set by OnMouseMove. It is redrawn before it is
        // forgotten, and a current unit not directly on the active sheet keeps the mark.
        if (VxUnit* current = CurrentUnit(); current != nullptr && current->Parent() == activeSheet_) {
            current->Invalidate(false);
            SetCurrentUnit(nullptr);
        }
    }
    VxUnit* toggled = nullptr;
    VxElement* toggledSheet = nullptr;
    VxText* focused = FocusedTextOf(this);
    if (design_) {
        VxUnit* hit = activeSheet_->IsLocked() ? nullptr : activeSheet_->UnitAtPoint(point, nullptr);
        bool focusTaken = false;
        if (hit != nullptr && (!hit->IsLocked() || alt)) {
            Toggle(activeSheet_, hit);
            toggled = hit;
            toggledSheet = activeSheet_;
            // In design mode one press both selects an editable text and puts the caret in it.
            if (hit->ClassId() == kClassText && static_cast<VxText*>(hit)->IsEditable()) {
                auto* text = static_cast<VxText*>(hit);
                text->SetFocused(true);
                text->SetCaretAtPoint(point);
                focusTaken = true;
            }
        }
        // In design mode a press that gave no text the focus takes it away from the text that has
        // it, so empty space, a figure or a locked text all end the typing.
        if (!focusTaken && (focused = FocusedTextOf(this)) != nullptr) focused->SetFocused(false);
    } else {
        // In run mode the unit may lie on another sheet than the active one, so its own sheet is
        // asked for the lock and takes the selection.
        VxUnit* hit = UnitAtPointExcept(point, nullptr);
        VxElement* sheet = hit != nullptr ? hit->GetSheet() : nullptr;
        const bool sheetLocked = sheet != nullptr && sheet->IsLocked();
        if (hit != nullptr && sheet != nullptr && !sheetLocked && (!hit->IsLocked() || alt)) {
            Toggle(sheet, hit);
            toggled = hit;
            toggledSheet = sheet;
        }
        // The focus goes on empty space, or on a locked unit of an unlocked sheet without Alt. A
        // press on an unlocked unit, or on a unit of a locked sheet, leaves it where it is.
        if (focused != nullptr && (hit == nullptr || (hit->IsLocked() && !alt && !sheetLocked))) focused->SetFocused(false);
    }
    // Keeps the selection on one sheet. With Shift nothing was cleared at the start, so the other
    // sheets are emptied here, after a unit was really toggled; a Shift press that toggles nothing
    // leaves them alone.
    if (toggled != nullptr) {
        for (int i = 0; i < sheets_.Count(); ++i) {
            auto* sheet = static_cast<VxSheet*>(sheets_.At(i));
            if (sheet != toggledSheet) sheet->ClearSelection();
        }
    }
    EndUpdate();
}

void VxDocument::MoveToolClick(uint32_t flags, VxIntPoint point) {
    VxUnit* unit = activeSheet_->UnitAtPoint(point, nullptr);
    // A press on empty space keeps the selection, and OnLButtonDown can then still drag it from
    // there.
    if (unit == nullptr) return;
    const bool shift = (flags & kVxShiftKey) != 0;
    BeginUpdate();
    // Pressing a unit that is already selected keeps the others selected, so that several units
    // can be dragged together; Shift takes this one out.
    if (unit->IsSelected()) {
        if (shift) activeSheet_->Deselect(unit);
    } else {
        if (!shift) activeSheet_->ClearSelection();
        activeSheet_->Select(unit);
    }
    UpdateRotateHandle();
    // Dragging the selection belongs to the move loop of the edit tools.
    EndUpdate();
}

void VxDocument::TextToolDown(uint32_t flags, VxIntPoint point) {
    // Starts a text gesture, which OnMouseMove continues and OnLButtonUp ends through the shared
    // drag state. In design mode, Shift or a press beside any editable text becomes an ordinary
    // selection click.
    VxUnit* top = design_ ? activeSheet_->UnitAtPoint(point, nullptr) : UnitAtPointExcept(point, nullptr);
    VxUnit* found = top != nullptr ? EditableTextAt(top, point) : nullptr;
    auto* text = found != nullptr && found->ClassId() == kClassText ? static_cast<VxText*>(found) : nullptr;
    if (design_ && ((flags & kVxShiftKey) != 0 || text == nullptr)) {
        SelectClick(flags, point);
        return;
    }
    // The script handler runs before the text is touched and may delete it or make it uneditable,
    // so both are checked again afterwards. A failed handler alone does not stop the gesture.
    if (!design_ && !FireLButtonDown(point)) {
        if (!VxUnitExists(text)) return;
    }
    if (text == nullptr || !VxUnitExists(text) || !text->IsEditable()) return;
    // The text gesture: the caret to the press, then selecting by dragging, or moving the
    // selection when the press lies inside it.
    text->SetFocused(true);
    text->SetCaretAtPoint(point);
    const int32_t index = text->IndexAtPoint(point);
    VxInputState& s = InputState();
    s.dragText = text;
    s.dragCopy = (flags & kVxCtrlKey) != 0;
    // The selection is half open. With 3 to 7 selected, a press at index 3 to 6 lies inside and
    // prepares a move, while 7 starts a new selection. An empty selection has no inside, so it
    // always starts a new one.
    if (index < text->SelStart() || index >= text->SelEnd()) {
        s.dragMode = 1;
        s.dragAnchor = index;
        text->SetSelection(index, index);
    } else {
        s.dragMode = 2;
        s.dragAnchor = index;
    }
    // The capture brings the release here even when the mouse has left the window; without it the
    // drag state would stay set.
    window_->SetCapture();
    if (design_) {
        BeginUpdate();
        // The text may sit inside a group. The sheet selects the unit directly on it, so the
        // outermost holder is selected and not the text itself.
        VxUnit* owner = TopLevelUnit(text);
        activeSheet_->ClearSelection();
        if (owner != nullptr && owner->Parent() == activeSheet_) activeSheet_->Select(owner);
        EndUpdate();
    }
}

bool VxDocument::FireLButtonDown(VxIntPoint point) {
    VxInputState& s = InputState();
    // The press point is kept for OnLButtonUp, which counts the pair as a click only when the
    // release lies close to it.
    s.mouseDownPoint = point;
    s.captureUnit = nullptr;
    VxUnit* target = FindEventTarget(u"onlbuttondown", point);
    // With no handler for the press the sheet takes the capture, so that the release can still
    // raise the click and button-up events.
    if (target == nullptr) {
        s.captureUnit = activeSheet_;
        window_->SetCapture();
        return true;
    }
    const VxPoint local = LocalPoint(target, point);
    const int loops = VxDocWindow::FormLoopsRun();
    const int rc = RunMouseEvent(target, u"onlbuttondown", local.x, local.y);
    // An error, or a handler that deleted its own unit, leaves nothing captured. OnLButtonUp then
    // returns early and neither the click nor the button-up handler runs.
    if (rc == -1 || !VxUnitExists(target)) return false;
    // A handler that ran a form's loop gave the mouse away: its release went there.
    if (VxDocWindow::FormLoopsRun() != loops) return true;
    s.captureUnit = target;
    window_->SetCapture();
    return true;
}

void VxDocument::OnLButtonDown(uint32_t flags, VxIntPoint point) {
    if (activeSheet_ == nullptr) return;
    if (focusOnClick_) Focus();
    // The press acts on a local tool. ResolveTool may turn it into a handle, caret or page tool
    // for this press alone, while the chosen tool stays as it was.
    int32_t tool = tool_;
    ResolveTool(flags, point, tool);
    // The point tools act on the line under the press whatever part of it lies there.
    if (tool_ == 122 || tool_ == kVxToolBreakLine || tool_ == 125 || tool_ == 126) tool = tool_;
    switch (tool) {
    case kToolPaste:
        // The clipboard lands at the click; on a locked sheet nothing may be added.
        if (activeSheet_->IsLocked()) ShowHintText(u"cannot add unit on locked sheet.", false);
        else VxPasteAtClick(*this, point);
        break;
    case 122:
    case kVxToolBreakLine:
    case 125:
    case 126: VxPointTool(*this, tool, point); break;
    case kVxToolSelect:
        // In run mode with the selection shown, a press selects units and the button-down handlers
        // are not called.
        if (design_ || showSelection_) {
            SelectClick(flags, point);
            // The polygon band takes its corners by clicks; the others wait for a drag.
            if (SystemParams().selectionTool == 2) SelectBand(flags, point);
            else AwaitDrag(kVxToolSelect, flags, point);
        } else {
            FireLButtonDown(point);
            Notify(kNotifyLButtonDown);
        }
        break;
    case kToolTextCaret: TextToolDown(flags, point); break;
    case kToolSplitCells:
        // On a text the cell tool splits cells; on empty space it draws a single new cell.
        if (VxUnit* hit = activeSheet_->UnitAtPoint(point, nullptr); hit == nullptr) {
            if (activeSheet_->IsLocked()) ShowHintText(u"cannot add unit on locked sheet.", false);
            else VxDrawTable(*this, 1, 1, point);
        } else if (hit->ClassId() == kClassText) {
            SplitCellsTool(flags, point);
        }
        break;
    case kToolTableBorder: VxDragTableBorder(*this, flags, point); break;
    case kToolMove:
        MoveToolClick(flags, point);
        // The click may have emptied the selection by Shift, and then there is nothing to drag.
        if (activeSheet_ != nullptr && !activeSheet_->Selection().empty()) AwaitDrag(kToolMove, flags, point);
        break;
    // A press on the page's border is the select tool's click until the mouse moves.
    case kVxToolPageDrag:
        SelectClick(flags, point);
        AwaitDrag(kVxToolPageDrag, flags, point);
        break;
    // The node tool waits for the drag; a click leaves the figure as it is.
    case kToolNode: AwaitDrag(kToolNode, flags, point); break;
    case kToolSegment:
        if (VxUnit* hit = activeSheet_->UnitAtPoint(point, nullptr); hit != nullptr && hit->ClassId() == kClassLine) {
            if (!hit->IsSelected()) {
                BeginUpdate();
                activeSheet_->ClearSelection();
                activeSheet_->Select(hit);
                EndUpdate();
            }
            AwaitDrag(kToolSegment, flags, point);
        }
        break;
    // The grips are tested again because this case is reached in two ways: from a grip found by
    // ResolveTool, or from the rotate tool itself with the press anywhere. A press beside both
    // grips ends that tool.
    case kVxToolRotate:
        if (NearClient(*this, rotateCenter_, point)) DragRotationCentre();
        else if (NearClient(*this, rotateHandle_, point)) RotateSelection();
        else SetTool(kVxToolSelect);
        break;
    case kToolResize: AwaitDrag(kToolResize, flags, point); break;
    case kToolDuplicate:
        // An unselected unit becomes the whole selection before the drag; a press on a selected
        // unit or on empty space leaves the selection as it is.
        if (VxUnit* unit = activeSheet_->UnitAtPoint(point, nullptr); unit != nullptr && !unit->IsSelected()) {
            BeginUpdate();
            activeSheet_->ClearSelection();
            activeSheet_->Select(unit);
            EndUpdate();
        }
        AwaitDrag(kToolDuplicate, flags, point);
        break;
    case kToolPan: Pan(point); break;
    // The zoom tools draw a band when the mouse moves; a click is one step (at the release).
    case kVxToolZoomIn:
    case kVxToolZoomOut: AwaitDrag(tool, flags, point); break;
    default: break;
    }
}

void VxDocument::ZoomClick(VxIntPoint point, bool in) {
    // The series of zoom steps from ZoomMin: zooming in takes its first member above the
    // zoom (at most ZoomMax), zooming out its last below it (at least ZoomMin).
    const double low = SystemParams().zoomMin, high = std::max(low, SystemParams().zoomMax);
    double step = low, below = low, above = high;
    // If the series ran 0.5, 1, 2 and the zoom were 1.5, the walk would leave below at 1 and above
    // at 2. If no step exceeds the zoom, above stays at the upper limit. The guard ends the walk
    // should the steps stop growing.
    for (int guard = 0; guard < 4096 && step < high; ++guard, step = NextZoomStep(step)) {
        if (step < zoom_) below = step;
        if (step > zoom_) {
            above = step;
            break;
        }
    }
    VxPoint centre{static_cast<double>(point.x), static_cast<double>(point.y)};
    // Converted before the zoom changes, since afterwards the same pixel stands for another sheet
    // point and the view would be centred elsewhere.
    ClientToSheet(centre);
    SetZoom(std::clamp(in ? above : below, low, high));
    UpdateView(centre);
}

// Ends up to three things in turn: a zoom press without a band, a text drag, and the capture given
// to a unit. The last two can both be open, because TextToolDown fires the button-down handler
// before it starts its drag.
void VxDocument::OnLButtonUp(uint32_t flags, VxIntPoint point) {
    VxInputState& s = InputState();
    if (s.pressDocument == this) {
        s.pressDocument = nullptr;
        // A zoom tool pressed and released without a band: one zoom step at the press.
        if (s.pressTool == kVxToolZoomIn || s.pressTool == kVxToolZoomOut)
            ZoomClick(s.pressPoint, (s.pressTool == kVxToolZoomIn) != ((s.pressFlags & kVxShiftKey) != 0));
    }
    if (s.dragText != nullptr && s.dragText->Document() == this) {
        VxText* text = s.dragText;
        // The mode is copied and the shared state cleared before the capture goes, so an
        // OnCaptureLost during the release cannot disturb the rest of this drag.
        const int mode = s.dragMode;
        s.dragText = nullptr;
        s.dragMode = 0;
        window_->ReleaseCapture();
        const int32_t index = text->IndexAtPoint(point);
        // The press lay inside the selection and the mouse never moved, so it was a plain click:
        // the selection shrinks to the caret.
        if (mode == 2) {
            text->SetSelection(index, index);
        } else if (mode == 3) {
            // The selection dropped on a text of this window moves (Ctrl: is copied) there.
            VxUnit* top = UnitAtPointExcept(point, nullptr);
            VxUnit* found = top != nullptr ? EditableTextAt(top, point) : nullptr;
            if (found != nullptr && found->ClassId() == kClassText) {
                auto* target = static_cast<VxText*>(found);
                const int32_t a = text->SelStart(), b = text->SelEnd();
                int32_t c = target->IndexAtPoint(point);
                // Dropping the selection onto itself changes no text. An index equal to the end is
                // not inside.
                if (target == text && a <= c && c < b) {
                    text->SetSelection(c, c);
                } else if (a < b) {
                    const std::u16string moved = text->Text().substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
                    // One commit spans the deletion and the insertion. The moved characters are
                    // copied out first, because the deletion removes them from the source.
                    VxCommit commit(this);
                    // Ctrl at the press or at the release is enough to copy.
                    if (!s.dragCopy && (flags & kVxCtrlKey) == 0) {
                        text->DeleteSelection();
                        // Within one text the deletion shifts what follows it. With 2 to 5
                        // selected and dropped at 8, three characters go and the drop index
                        // becomes 5, the same place between the same characters.
                        if (target == text && c >= b) c -= b - a;
                    }
                    if (target != text) target->SetFocused(true);
                    target->SetSelection(c, c);
                    target->ReplaceSelection(moved);
                    commit.Push();
                    target->SetSelection(c, c + static_cast<int32_t>(moved.size()));
                }
            }
        }
    }
    VxUnit* captured = s.captureUnit;
    if (captured == nullptr) return;
    window_->ReleaseCapture();
    s.captureUnit = nullptr;
    // The click goes to the target found at the release point, which need not be the captured
    // unit. It comes before the button-up event.
    if (captured->Document() == this && std::abs(point.x - s.mouseDownPoint.x) <= kVxHitTolerance &&
        std::abs(point.y - s.mouseDownPoint.y) <= kVxHitTolerance) {
        if (VxUnit* target = FindEventTarget(u"onclick", point)) RunUnitEvent(target, u"onclick");
        Notify(kNotifyClick);
    }
    // The click handler may have deleted the captured unit, so it is checked before its button-up
    // handler runs.
    if (VxUnitExists(captured)) {
        const VxPoint local = LocalPoint(captured, point);
        RunMouseEvent(captured, u"onlbuttonup", local.x, local.y);
    }
    Notify(kNotifyLButtonUp);
}

// Forgets whatever this document had under way without running a handler: a gesture that loses the
// mouse ends with no click and no button-up event.
void VxDocument::OnCaptureLost() {
    VxInputState& s = InputState();
    if (s.captureUnit != nullptr && s.captureUnit->Document() == this) s.captureUnit = nullptr;
    if (s.pressDocument == this) s.pressDocument = nullptr;
    if (s.dragText != nullptr && s.dragText->Document() == this) s.dragText = nullptr, s.dragMode = 0;
}

void VxDocument::OnFocusLost() {
    // The text keeps the focus; only its caret goes while the window has no keyboard.
    ShowHintText(u"", false);
    if (VxCaret::Window() == window_.get()) VxCaret::Hide();
    OnCaptureLost();
}

void VxDocument::OnLButtonDblClk(uint32_t, VxIntPoint point) {
    if (activeSheet_ == nullptr || tool_ != kVxToolSelect) return;
    VxUnit* top = design_ ? activeSheet_->UnitAtPoint(point, nullptr) : UnitAtPointExcept(point, nullptr);
    VxUnit* found = top != nullptr ? EditableTextAt(top, point) : nullptr;
    if (found != nullptr && found->ClassId() == kClassText) {
        auto* text = static_cast<VxText*>(found);
        // In design mode the first double click on a text only gives it the focus and caret, and
        // one on the text already in focus selects a word. In run mode the word is selected
        // straight away and the script handler runs as well.
        if (design_ && TextFocus().text != text) {
            text->SetFocused(true);
            text->SetCaretAtPoint(point);
        } else {
            text->SelectWordAtCaret();
        }
    }
    if (!design_)
        if (VxUnit* target = FindEventTarget(u"ondblclick", point)) RunUnitEvent(target, u"ondblclick");
    Notify(kNotifyDblClick);
}

void VxDocument::OnRButtonDown(uint32_t, VxIntPoint point) {
    if (activeSheet_ == nullptr) return;
    Focus();
    if (tool_ != kVxToolSelect) {
        SetTool(kVxToolSelect);  // the right button cancels a tool
        return;
    }
    if (design_) {
        VxUnit* unit = activeSheet_->UnitAtPoint(point, nullptr);
        // A unit that is already selected keeps the whole selection, so the right button can be
        // used on several units at once.
        if (unit != nullptr && !unit->IsLocked() && !activeSheet_->IsLocked() && !unit->IsSelected()) {
            BeginUpdate();
            activeSheet_->ClearSelection();
            activeSheet_->Select(unit);
            EndUpdate();
        }
    } else if (VxUnit* target = FindEventTarget(u"onrbuttondown", point)) {
        const VxPoint local = LocalPoint(target, point);
        RunMouseEvent(target, u"onrbuttondown", local.x, local.y);
    }
    Notify(kNotifyRButtonDown);
}

// --- the mouse moving -------------------------------------------------------------------------

void VxDocument::ShowUnitHint(VxIntPoint point) {
    VxUnit* unit = design_ ? activeSheet_->UnitAtPoint(point, nullptr) : UnitAtPointExcept(point, nullptr);
    if (unit != nullptr && unit->ClassId() == kClassElement)
        if (VxUnit* child = static_cast<VxElement*>(unit)->UnitAtPoint(point, nullptr)) unit = child;
    VxInputState& s = InputState();
    // Nothing happens while the mouse stays on the same unit. The unit is remembered below even
    // when it has no hint, so it is asked once per entry and not at each move.
    if (unit == s.hintUnit) return;
    bool show = false;
    if (unit != nullptr) unit->get_ShowHint(show);
    if (unit != nullptr && show && !unit->Hint().empty()) {
        if (s.hintDocument != nullptr && s.hintDocument != this) ShowHintText(u"", false);
        ShowHintText(unit->Hint(), true);
        s.hintDocument = this;
    }
    s.hintUnit = unit;
}

void VxDocument::OnMouseMove(uint32_t flags, VxIntPoint point) {
    if (activeSheet_ == nullptr) return;
    // A drag waiting since the press is offered each move first; once it takes one, no handler,
    // hint or hover work follows.
    if (StartAwaitedDrag(flags, point)) return;
    VxInputState& s = InputState();
    if (s.dragText != nullptr && s.dragText->Document() == this) {
        VxText* text = s.dragText;
        if (s.dragMode == 1) {
            const int32_t index = text->IndexAtPoint(point);
            text->SetSelection(s.dragAnchor, index);
            if (index < s.dragAnchor) {
                // The caret goes with the moving end.
                TextFocus().caretIndex = -1;
                TextFocus().caretLine = text->LineOfIndex(index);
                TextFocus().caretIndex = index;
                text->UpdateCaret();
            }
        } else if (s.dragMode == 2) {
            // The first move turns the press inside the selection into a real drag. OnLButtonUp
            // tells a click from a drop by this change from 2 to 3.
            s.dragMode = 3;
        }
        Notify(kNotifyMouseMove);
        return;
    }
    if (design_ && (tool_ == kToolPaste || tool_ == kToolSplitCells) && SystemParams().showGrid &&
        activeSheet_->IsShown()) {
        // The grid point the click would take.
        VxMarkers::Clear(this);
        VxPoint at{static_cast<double>(point.x), static_cast<double>(point.y)};
        ClientToSheet(at);
        SnapPointToGrid(at);
        SheetToClient(at);
        VxMarkers::Add(at, 4);
    }
    if (tool_ != kVxToolSelect) return;
    // A captured unit receives the moves wherever the mouse is, so its local coordinates may lie
    // outside it. Enter, exit and hint handling wait until the capture ends.
    if (VxUnit* captured = s.captureUnit) {
        const VxPoint local = LocalPoint(captured, point);
        RunMouseEvent(captured, u"onmousemove", local.x, local.y);
    } else {
        if (!design_) {
            VxUnit* target = FindEventTarget(u"onmouseenter", point);
            // The old unit is left before the new one is entered. The shared pointer is cleared
            // before the exit handler runs, so code run from that handler does not see the unit as
            // still entered.
            if (s.enterUnit != nullptr && s.enterUnit != target) {
                VxUnit* left = s.enterUnit;
                s.enterUnit = nullptr;
                RunUnitEvent(left, u"onmouseexit");
            }
            // The exit handler may have deleted the new target, hence the check. An enter handler
            // that returns -1 leaves the unit not entered, and the next move tries again.
            if (target != nullptr && target != s.enterUnit && VxUnitExists(target)) {
                s.enterUnit = target;
                if (RunUnitEvent(target, u"onmouseenter") == -1) s.enterUnit = nullptr;
            }
            // The target is looked up afresh, since the move event can belong to another unit and
            // the handlers above may have changed what lies under the mouse.
            if (VxUnit* mover = FindEventTarget(u"onmousemove", point)) {
                const VxPoint local = LocalPoint(mover, point);
                RunMouseEvent(mover, u"onmousemove", local.x, local.y);
            }
        }
        // The sheet is tested again because the handlers above may have left the document without
        // one, and ShowUnitHint uses it unchecked.
        if (activeSheet_ != nullptr) ShowUnitHint(point);
    }
    Notify(kNotifyMouseMove);
    if (!design_ || activeSheet_ == nullptr) return;
    VxUnit* unit = activeSheet_->UnitAtPoint(point, nullptr);
    if (unit != nullptr && !unit->IsLocked() && unit != CurrentUnit() &&
        (SystemParams().mouseHover || (unit->IsSelected() && unit->ClassId() == kClassLine))) {
        if (VxUnit* old = CurrentUnit()) old->Invalidate(false);
        SetCurrentUnit(unit);
        unit->Invalidate(false);
        // The point index belonged to the previous current line and would mean nothing on this
        // one.
        if (unit->ClassId() == kClassLine) SetCurrentPointIndex(-1);
    }
}

void VxDocument::FireMouseWheel(bool up, VxIntPoint point) {
    if (design_ || activeSheet_ == nullptr) return;
    if (VxUnit* target = FindEventTarget(u"onmousewheel", point)) RunWheelEvent(target, u"onmousewheel", up);
}

// --- keys -------------------------------------------------------------------------------------

bool VxDocument::NudgeSelection(int direction, bool shift) {
    // Directions 0 to 3 are left, up, right and down. The selection is copied, as it may change
    // while the units move. False means that the selection was not moved, or was put back.
    if (activeSheet_ == nullptr || direction < 0 || direction > 3) return false;
    const std::vector<VxUnit*> selection = activeSheet_->Selection();
    if (selection.empty()) return false;
    uint16_t protect = 0;
    // Protection is gathered over all units before anything moves, so one unit that may not move
    // keeps the whole selection in place.
    for (const VxUnit* unit : selection) {
        if ((unit->GetProtect() & kProtectLinkedMove) != 0 && !unit->CanMoveWithLinks()) return false;
        protect |= unit->GetProtect();
    }
    // Dividing by the zoom makes the plain step finer as the view grows: at zoom 2 it is 0.5 sheet
    // units. Shift takes a whole grid step.
    const double step = shift ? GridStep() : 1.0 / zoom_;
    double dx = direction == 0 ? -step : direction == 2 ? step : 0;
    double dy = direction == 1 ? -step : direction == 3 ? step : 0;
    if ((dx != 0 && (protect & kProtectNoMoveX) != 0) || (dy != 0 && (protect & kProtectNoMoveY) != 0)) return false;
    // With the y axis pointing up, a move up the screen needs a larger y, so the sign turns.
    if (coordinate_ != 0) dy = -dy;
    {
        // The links are refreshed in a second pass, after every unit has its new place, because a
        // link may join two units of the selection.
        VxCommit commit(this, true);
        for (VxUnit* unit : selection) NotifyChange(VxChange(unit, kChangeOffset, 0, dx, dy));
        for (VxUnit* unit : selection) unit->RefreshLinks();
        commit.Push();
    }
    for (const VxUnit* unit : selection) {
        // Whether the units fit is known only after the move. The commit is already pushed and its
        // scope closed, so one revert takes back the whole step for all units.
        if (!VxUnitExists(unit) || !CellFits(unit)) {
            RevertLast();
            return false;
        }
    }
    window_->UpdateWindow();
    return true;
}

// Handles Tab, the page keys and the arrows. True means that the key was used up, even if nothing
// could move; false means that it was not for this method.
bool VxDocument::MoveFocus(int32_t key, uint32_t flags) {
    VxText* focused = FocusedTextOf(this);
    VxElement* container = focused != nullptr ? focused->Parent() : activeSheet_;
    if (container == nullptr) container = activeSheet_;
    VxUnit* chosen = nullptr;
    const bool shift = (flags & kVxShiftKey) != 0;
    // The texts of the container that the arrows walk between.
    auto focusable = [](VxUnit* u) {
        // Turned texts are left out, since the walk compares the straight edges of bounding boxes.
        return u->ClassId() == kClassText && u->Angle() == 0 && static_cast<VxText*>(u)->IsEditable();
    };
    if (key == 9) {
        if (!design_) return false;
        VxUnit* from = focused;
        // Without a focused text the walk starts at the first selected unit, or at none when
        // nothing is selected.
        if (from == nullptr && !activeSheet_->Selection().empty()) from = activeSheet_->Selection().front();
        chosen = NextFocusUnit(from, !shift);
    } else if (key == 33 || key == 34) {
        const bool up = key == 33;
        if (!(window_->HasScrollBar(false) || design_)) return false;
        if (up && window_->ScrollPos(false) <= 0) return false;
        // Half a window per key: with a client height of 600 the point lies at -300 or 300 and is
        // then converted to the sheet.
        VxPoint p{0, (up ? -1.0 : 1.0) * window_->ClientHeight() / 2.0};
        ClientToSheet(p);
        ScrollTo(p.x, p.y);
        if (focused == nullptr || focused->Parent() != container) return true;
        VxPoint a{0, 0}, b{static_cast<double>(window_->ClientWidth()), static_cast<double>(window_->ClientHeight())};
        ClientToSheet(a);
        ClientToSheet(b);
        // Either corner can have the smaller y, depending on the direction of the y axis, so the
        // two are sorted.
        const double viewTop = std::min(a.y, b.y), viewBottom = std::max(a.y, b.y);
        VxRect f;
        focused->GetBounds(f);
        // The focus stays with its text while that is even partly in view. It moves on when paging
        // up left the text below the view, or paging down left it above.
        if (!(up ? f.top > viewBottom : f.bottom < viewTop)) return true;
        double best = 0;
        for (int i = 0; i < container->UnitCount(); ++i) {
            VxUnit* u = container->UnitAt(i);
            if (u == focused || !focusable(u)) continue;
            VxRect r;
            u->GetBounds(r);
            if (r.top < viewTop || r.bottom > viewBottom) continue;
            // One comparison serves both directions, because tops are negated. Going down, tops of
            // 40 and 90 give -40 and -90, so the upper text wins; going up, the lowest visible
            // text wins.
            const double edge = up ? r.bottom : -r.top;
            if (chosen == nullptr || edge > best) chosen = u, best = edge;
        }
    } else if (key >= 37 && key <= 40) {
        const int direction = key - 37;
        // Ctrl with an arrow moves the selection, and the key counts as used even when protection
        // refuses the move.
        if (design_ && (flags & kVxCtrlKey) != 0 && !activeSheet_->Selection().empty()) {
            NudgeSelection(direction, shift);
            return true;
        }
        if (design_ && focused == nullptr) {
            const bool horizontal = direction == 0 || direction == 2;
            const int code = direction < 2 ? 0 : 1;  // line up / line down
            if (horizontal) OnHScroll(code, 0);
            else OnVScroll(code, 0);
            return true;
        }
        if (focused == nullptr) {
            for (int i = 0; i < container->UnitCount() && chosen == nullptr; ++i)
                if (focusable(container->UnitAt(i))) chosen = container->UnitAt(i);
        } else {
            VxRect f;
            focused->GetBounds(f);
            // In y-up mode "up" is the larger y.
            int d = direction;
            // Swaps up and down: 4 - 1 is 3 and 4 - 3 is 1. Left and right stay as they are.
            if (coordinate_ != 0 && (d == 1 || d == 3)) d = 4 - d;
            double best = 0, bestGap = 0;
            for (int i = 0; i < container->UnitCount(); ++i) {
                VxUnit* u = container->UnitAt(i);
                if (u == focused || !focusable(u)) continue;
                VxRect r;
                u->GetBounds(r);
                // A candidate has to share part of the focused text's row for left and right, or
                // of its column for up and down. Boxes that merely touch do not count.
                const bool across = d == 0 || d == 2 ? r.top < f.bottom && r.bottom > f.top : r.left < f.right && r.right > f.left;
                if (!across) continue;
                double edge;
                // The nearest edge wins, again by the largest value. Going left from a text whose
                // left edge is at 100, candidates ending at 60 and 90 give 90; the negated edges
                // do the same for right and down.
                if (d == 0 && r.right <= f.left) edge = r.right;
                else if (d == 2 && r.left >= f.right) edge = -r.left;
                else if (d == 1 && r.bottom <= f.top) edge = r.bottom;
                else if (d == 3 && r.top >= f.bottom) edge = -r.top;
                else continue;
                // Twice the distance between the centres, as the sums are not halved. It only
                // decides between candidates with equal edges, so the factor does not matter.
                const double gap = d == 0 || d == 2 ? std::abs((r.top + r.bottom) - (f.top + f.bottom))
                                                    : std::abs((r.left + r.right) - (f.left + f.right));
                if (chosen == nullptr || edge > best || (edge == best && gap < bestGap)) chosen = u, best = edge, bestGap = gap;
            }
        }
    } else {
        return false;
    }
    if (chosen == nullptr) return true;
    if (focused != nullptr && focused != chosen) focused->SetFocused(false);
    if (chosen->ClassId() == kClassText && static_cast<VxText*>(chosen)->IsEditable())
        static_cast<VxText*>(chosen)->SetFocused(true);
    // Tab may choose a unit that is not a text or lies in another container. The selection follows
    // only a unit that is directly in this one.
    if (design_ && chosen->Parent() == container) {
        BeginUpdate();
        container->ClearSelection();
        container->Select(chosen);
        EndUpdate();
    }
    ScrollUnitIntoView(chosen);
    return true;
}

void VxDocument::OnKeyDown(int32_t key, uint32_t keyData, uint32_t flags) {
    if (activeSheet_ == nullptr) return;
    bool stopped = false;
    if (!design_) {
        // The sheet first, then the focused text; each may change the key, an error stops.
        if (RunKeyDownEvent(activeSheet_, u"onkeydown", key) < -1) stopped = true;
        if (!stopped)
            if (VxText* focused = FocusedTextOf(this))
                if (RunKeyDownEvent(focused, u"onkeydown", key) < -1) stopped = true;
    }
    // Sent even when a handler stopped the key, and with the key as the handlers left it. The
    // listener may change the document too, so the sheet is tested again below.
    Notify(kNotifyKeyDown, key, reinterpret_cast<void*>(static_cast<intptr_t>(keyData)));
    if (stopped || key == 0 || activeSheet_ == nullptr) return;
    // In a Windows key message, bit 29 of the key data is set while Alt is held down.
    if ((keyData & (1u << 29)) != 0) flags |= kVxAltKey;
    // The text has the first claim on a key, so arrows move its caret and walk the focus only when
    // it declines them. It is checked again before scrolling because the key may have removed it.
    if (VxText* focused = FocusedTextOf(this); focused != nullptr && focused->HandleKey(key, flags)) {
        if (VxUnitExists(focused)) ScrollUnitIntoView(focused);
        return;
    }
    MoveFocus(key, flags);
}

void VxDocument::OnChar(char16_t ch) {
    if (activeSheet_ == nullptr) return;
    // Of the control characters only Tab (9) and Enter (13) go on; Backspace (8) and Escape (27)
    // stop here. The test comes before the handlers, so a character put in by a handler is not
    // tested again.
    if (ch < 32 && ch != 9 && ch != 13) return;
    if (!design_) {
        if (RunKeyPressEvent(activeSheet_, u"onkeypress", ch) < -1) return;
        if (VxText* focused = FocusedTextOf(this))
            if (RunKeyPressEvent(focused, u"onkeypress", ch) < -1) return;
        if (ch == 0) return;  // a handler took the character away
    }
    // The focus is read again, since the handlers may have moved it. The character goes to
    // whichever text has it now, or nowhere if none has.
    if (VxText* focused = FocusedTextOf(this)) {
        focused->InsertChar(ch);
        if (VxUnitExists(focused)) ScrollUnitIntoView(focused);
    }
}

}  // namespace vx
