// Members of the form, the script view of a document: background and window values, view,
// files, undo, sheets by index and by name, editing of the active sheet, the form's window
// and the paper.
#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>
#include <string>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_forms.h"
#include "engine/control/vx_handles.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_background.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"
#ifndef KV_ENGINE_NO_DRAW
#include "platform/draw/draw.h"
#endif

namespace vx {
namespace {

char16_t* OwnedText(std::u16string_view text) {
    g_vxResultOwned = true;
    return VxAllocString(text);
}
void* SheetResult(VxUnit* sheet) {
    g_vxResultType = kVxObjectBase + kVxClassSheet;
    return sheet;
}
// A sheet argument: a sheet value of this document, or 0. Anything else is -1107.
bool SheetArg(VxDocument* doc, VxScriptValue* value, VxSheet** sheet) {
    *sheet = nullptr;
    if (value->type == kVxInt && value->payload.i == 0) return true;
    if (value->type != kVxObjectBase + kVxClassSheet && value->type != kVxObjectBase + kVxClassElement) {
        g_vxCallError = kErrParameterType;
        return false;
    }
    VxUnit* unit = VxScriptObjectUnit(value->payload.obj);
    int index = unit ? doc->IndexOfSheet(unit) : -1;
    *sheet = index >= 0 ? doc->GetSheet(index) : nullptr;
    return true;
}

// --- background, appearance and view ---------------------------------------------------
// The background fill and picture are stored with the document's file fields and mark it
// modified when they change.
template <int32_t VxDocumentFileFields::*Field>
int32_t GetField(VxScriptClass*, VxDocument* doc) {
    return doc->FileFields().*Field;
}
template <int32_t VxDocumentFileFields::*Field>
void SetFill(VxScriptClass*, VxDocument* doc, int32_t value) {
    VxSetBackgroundFill(*doc, Field, value);
}
template <std::u16string VxDocumentFileFields::*Field>
char16_t* GetFieldText(VxScriptClass*, VxDocument* doc) {
    return OwnedText(doc->FileFields().*Field);
}
void SetPictureFile(VxScriptClass*, VxDocument* doc, const char16_t* file) {
    VxSetBackgroundPicture(*doc, VxStringView(file));
}
void SetPictureData(VxScriptClass*, VxDocument* doc, const char16_t* data) {
    VxSetBackgroundPictureData(*doc, VxStringView(data));
}
// Window values: only their ranges are taken; a change marks the document modified and
// the window's frame follows.
template <void (VxDocWindow::*Setter)(int32_t)>
void SetWindowValue(VxScriptClass*, VxDocument* doc, int32_t value) {
    (doc->Window().*Setter)(value);
}
bool GetShowSelection(VxScriptClass*, VxDocument* doc) { return doc->ShowSelection(); }
void SetShowSelection(VxScriptClass*, VxDocument* doc, bool on) { doc->SetShowSelection(on); }
bool GetZoomLineWidth(VxScriptClass*, VxDocument* doc) { return doc->ZoomLineWidth(); }
void SetZoomLineWidth(VxScriptClass*, VxDocument* doc, bool on) { doc->SetZoomLineWidth(on); }
int32_t GetGridSize(VxScriptClass*, VxDocument* doc) { return doc->GridSize(); }
void SetGridSize(VxScriptClass*, VxDocument* doc, int32_t n) { doc->SetGridSize(n); }
int32_t GetCoordinate(VxScriptClass*, VxDocument* doc) { return doc->Coordinate(); }
void SetCoordinate(VxScriptClass*, VxDocument* doc, int32_t mode) { doc->SetCoordinate(mode); }
int32_t GetScrollBars(VxScriptClass*, VxDocument* doc) { return doc->ScrollBars(); }
void SetScrollBars(VxScriptClass*, VxDocument* doc, int32_t mode) { doc->SetScrollBars(mode); }
char16_t* GetCaption(VxScriptClass*, VxDocument* doc) { return OwnedText(doc->Caption()); }
void SetCaption(VxScriptClass*, VxDocument* doc, const char16_t* text) {
    doc->SetCaption(std::u16string(VxStringView(text)));
}
char16_t* GetUnitText(VxScriptClass*, VxDocument* doc) { return OwnedText(doc->UnitProperty()); }
void SetUnitText(VxScriptClass*, VxDocument* doc, const char16_t* text) {
    doc->SetUnitProperty(std::u16string(VxStringView(text)));
}
char16_t* GetFileName(VxScriptClass*, VxDocument* doc) { return OwnedText(doc->FileName()); }
void SetFileName(VxScriptClass*, VxDocument* doc, const char16_t* name) {
    doc->SetFileName(std::u16string(VxStringView(name)));
}
double GetZoom(VxScriptClass*, VxDocument* doc) { return doc->Zoom(); }
// Clamped to the engine's zoom range.
void SetZoom(VxScriptClass*, VxDocument* doc, double zoom) {
    if (zoom != zoom) return;  // NaN
    double low = SystemParams().zoomMin;
    double high = std::max(low, SystemParams().zoomMax);
    doc->SetZoom(std::clamp(zoom, low, high));
}
template <double VxRect::*Edge>
double GetRange(VxScriptClass*, VxDocument* doc) {
    return doc->Range().*Edge;
}
// Stored directly: no repaint, no notification, no modified mark.
template <double VxRect::*Edge>
void SetRange(VxScriptClass*, VxDocument* doc, double value) {
    VxRect range = doc->Range();
    range.*Edge = value;
    doc->StoreRange(range);
}

bool GetClickActive(VxScriptClass*, VxDocument* doc) { return doc->FocusOnClick(); }
void SetClickActive(VxScriptClass*, VxDocument* doc, bool on) { doc->SetFocusOnClick(on); }
bool GetLibrary(VxScriptClass*, VxDocument* doc) { return VxScriptLibraryDocument() == doc; }
void SetLibrary(VxScriptClass*, VxDocument* doc, bool on) { VxScriptLibraryDocument() = on ? doc : nullptr; }
bool CallIsDesign(VxScriptClass*, VxDocument* doc) { return doc->IsDesign(); }
bool CallIsShown(VxScriptClass*, VxDocument* doc) { return doc->IsShown(); }
// The window: its small handle (0 without a window), its client size, the focus.
int32_t GetHandle(VxScriptClass*, VxDocument* doc) { return doc->Window().Handle(); }
int32_t GetClientWidth(VxScriptClass*, VxDocument* doc) { return doc->Window().ClientWidth(); }
int32_t GetClientHeight(VxScriptClass*, VxDocument* doc) { return doc->Window().ClientHeight(); }
bool GetFocused(VxScriptClass*, VxDocument* doc) { return doc->Window().HasFocus(); }
// Giving the focus up takes it from every window (and from the text that holds it).
void SetFocused(VxScriptClass*, VxDocument* doc, bool on) {
    if (on) {
        doc->Focus();
        return;
    }
    VxScriptClearTextFocus();
    doc->Window().ClearFocus();
}
void CallShow(VxScriptClass*, VxDocument* doc) { doc->Show(); }
void CallHide(VxScriptClass*, VxDocument* doc) { doc->Hide(); }
int32_t CallShowModal(VxScriptClass*, VxDocument* doc) { return doc->ShowModal(); }
int32_t CallPopup(VxScriptClass*, VxDocument* doc, int32_t x, int32_t y) { return doc->Popup(x, y); }
// The close is posted: the running script returns first, then the window ends its loop
// with the code as the modal result (or hides).
void CallClose(VxScriptClass*, VxDocument* doc, int32_t code) { doc->Window().PostClose(code); }
void CallUpdateWindow(VxScriptClass*, VxDocument* doc) { doc->Window().UpdateWindow(); }
// The select tool, then the keyboard focus to the window.
void CallEdit(VxScriptClass*, VxDocument* doc) {
    doc->Window().ReleaseCapture();
    doc->SetTool(kVxDefaultTool);
    doc->Focus();
}
bool CallSetPage(VxScriptClass*, VxDocument* doc) { return VxShowPageSetup(*doc); }

// --- state, files and undo ---------------------------------------------------------------
bool GetModified(VxScriptClass*, VxDocument* doc) { return doc->IsModified(); }
void SetModified(VxScriptClass*, VxDocument* doc, bool on) {
    if (on) doc->SetModified();
    else doc->ClearModified();
}
// The name is expanded against the document's own file and confined to its folder, the
// engine's folder and the folders the host trusts; a name leading elsewhere saves nothing.
bool CallSaveToFile(VxScriptClass*, VxDocument* doc, const char16_t* name) {
    // Kept to the form's own folder (and the engine's and trusted ones), links followed.
    std::u16string path = ResolveScriptFile(doc->FileName(), VxStringView(name));
    if (path.empty()) return 0;
    return VxSaveDocumentFile(*doc, path);
}
char16_t* CallSaveToBuffer(VxScriptClass*, VxDocument* doc) { return OwnedText(VxSaveDocumentBuffer(*doc)); }
void CallLoadFromBuffer(VxScriptClass*, VxDocument* doc, const char16_t* text) {
    if (int rc = VxLoadDocumentText(*doc, VxStringView(text)); rc != 0) g_vxCallError = rc;
}
void CallBeginUpdate(VxScriptClass*, VxDocument* doc) {
    doc->BeginUpdate();
    doc->NotifyChange(VxChange(nullptr, kChangeGroupBegin));
}
void CallEndUpdate(VxScriptClass*, VxDocument* doc) {
    if (doc->UpdateLock() <= 0) return;  // an EndUpdate without its BeginUpdate
    doc->NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    doc->EndUpdate();
}
void CallUndo(VxScriptClass*, VxDocument* doc) { doc->Undo(); }
void CallRedo(VxScriptClass*, VxDocument* doc) { doc->Redo(); }
bool CallCanUndo(VxScriptClass*, VxDocument* doc) { return doc->CanUndo(); }
bool CallCanRedo(VxScriptClass*, VxDocument* doc) { return doc->CanRedo(); }

// --- sheets --------------------------------------------------------------------------------
int32_t GetSheetCount(VxScriptClass*, VxDocument* doc) { return doc->GetSheetCount(); }
void* GetSheetAt(VxScriptClass*, VxDocument* doc, int32_t index) {
    VxSheet* sheet = doc->GetSheet(index);
    if (!sheet) g_vxCallError = kErrIndexOutOfRange;
    return SheetResult(sheet);
}
int32_t CallFindSheet(VxScriptClass*, VxDocument* doc, VxScriptValue* arg) {
    VxSheet* sheet = nullptr;
    if (!SheetArg(doc, arg, &sheet) || !sheet) return -1;
    return doc->IndexOfSheet(sheet);
}
void* CallAddSheet(VxScriptClass*, VxDocument* doc) { return SheetResult(doc->AddSheet()); }
bool CallDeleteSheet(VxScriptClass*, VxDocument* doc, VxScriptValue* arg) {
    VxSheet* sheet = nullptr;
    if (!SheetArg(doc, arg, &sheet)) return 0;
    int rc = doc->DeleteSheet(sheet);
    if (rc) g_vxCallError = rc;
    return rc == 0;
}
// A new sheet named "sheet" (or, when a sheet has that name, the next default name) with
// a copy of the source's content, keeping its own name, then loaded like a new sheet.
void* CallCopySheet(VxScriptClass*, VxDocument* doc, VxScriptValue* arg) {
    VxSheet* source = nullptr;
    if (!SheetArg(doc, arg, &source) || !source) return SheetResult(nullptr);
    VxSheet* copy = doc->AddSheet(doc->SheetByName(u"sheet") ? nullptr : u"sheet");
    if (!copy) return SheetResult(nullptr);
    std::u16string name = copy->Name();
    if (copy->Assign(*source) != 0) {
        doc->DeleteSheet(copy);
        return SheetResult(nullptr);
    }
    copy->StoreName(name);
    copy->Loaded();
    return SheetResult(copy);
}
int32_t GetActiveSheetIndex(VxScriptClass*, VxDocument* doc) {
    return doc->ActiveSheet() ? doc->IndexOfSheet(doc->ActiveSheet()) : -1;
}
void SetActiveSheetIndex(VxScriptClass*, VxDocument* doc, int32_t index) {
    if (index < 0 || index >= doc->GetSheetCount()) {
        g_vxCallError = kErrIndexOutOfRange;
        return;
    }
    doc->SetActiveSheetIndex(index);
}
void* GetActiveSheet(VxScriptClass*, VxDocument* doc) { return SheetResult(doc->ActiveSheet()); }
void SetActiveSheet(VxScriptClass*, VxDocument* doc, void* object) {
    // The setter's value arrives as an object pointer; only a sheet of this document counts.
    int index = -1;
    for (int i = 0; i < doc->GetSheetCount(); ++i)
        if (doc->GetSheet(i) == object) index = i;
    if (index < 0) {
        g_vxCallError = kErrParamMismatch;
        return;
    }
    doc->SetActiveSheetIndex(index);
}
void* CallSheetByName(VxScriptClass*, VxDocument* doc, const char16_t* name) {
    return SheetResult(name ? doc->SheetByName(std::u16string_view(name)) : nullptr);
}
// Only a form a script made (the built-in Create) is destroyed, and only while none of its
// scripts runs and no form loop runs for it; the document running the script, a control's
// document and a busy form are refused.
void CallFree(VxScriptClass*, VxDocument* doc) {
    if (!VxFreeScriptForm(doc)) g_vxCallError = kErrParamMismatch;
}

// --- editing on the active sheet -------------------------------------------------------------
// Select all takes what the user sees and may edit: the shown, unlocked children of the
// active sheet, in z-order, in place of the selection; nothing unless that sheet is shown.
void CallSelectAll(VxScriptClass*, VxDocument* doc) {
    VxSheet* sheet = doc->ActiveSheet();
    if (!sheet || !sheet->IsShown()) return;
    doc->BeginUpdate();
    sheet->ClearSelection();
    for (int i = 0; i < sheet->UnitCount(); ++i) {
        VxUnit* unit = sheet->UnitAt(i);
        if (unit->IsShown() && !unit->IsLocked()) sheet->Select(unit);
    }
    doc->EndUpdate();
}
// Deletes the selected units of the active sheet in one compound change.
void CallDeleteSelection(VxScriptClass*, VxDocument* doc) {
    VxSheet* sheet = doc->ActiveSheet();
    if (!sheet || sheet->Selection().empty()) return;
    if (int rc = sheet->DeleteGroup(sheet->SelectionGroup())) g_vxCallError = rc;
}
void* CallMergeElement(VxScriptClass*, VxDocument* doc) {
    VxSheet* sheet = doc->ActiveSheet();
    return VxScriptUnitResult(sheet ? VxMergeElement(*doc, sheet) : nullptr);
}
void CallSplitElement(VxScriptClass*, VxDocument* doc) {
    if (VxSheet* sheet = doc->ActiveSheet()) VxSplitElement(*doc, sheet);
}
void* CallUnitAtPoint(VxScriptClass*, VxDocument* doc, double x, double y, VxScriptValue* exceptArg) {
    VxUnit* except = nullptr;
    if (!VxScriptUnitArg(exceptArg, &except)) return VxScriptUnitResult(nullptr);
    VxPoint p{x, y};
    doc->SheetToClient(p);
    VxIntPoint pixel;
    return VxScriptUnitResult(VxScriptPixelPoint(p, &pixel) ? doc->UnitAtPointExcept(pixel, except) : nullptr);
}

// The unit under the mouse cursor; the host gives the cursor in window client pixels.
void* CallUnitAtCursor(VxScriptClass*, VxDocument* doc, VxScriptValue* exceptArg) {
    VxUnit* except = nullptr;
    if (!VxScriptUnitArg(exceptArg, &except)) return VxScriptUnitResult(nullptr);
    VxIntPoint pixel;
    return VxScriptUnitResult(VxScriptCursorPixel(&pixel) ? doc->UnitAtPointExcept(pixel, except) : nullptr);
}
// Scrolling: sheet points and distances.
void CallScrollTo(VxScriptClass*, VxDocument* doc, double x, double y) { doc->ScrollTo(x, y); }
void CallScrollBy(VxScriptClass*, VxDocument* doc, double dx, double dy) { doc->ScrollBy(dx, dy); }
bool CallCanPaste(VxScriptClass*, VxDocument*) { return VxCanPaste(); }
// The selected units of the active sheet go to the clipboard as unit text and a picture.
void CallCopyToClipboard(VxScriptClass*, VxDocument* doc) { VxCopyToClipboard(*doc); }
// Paste sets the paste tool: the next click on the sheet pastes the clipboard there
// (VxPasteAtClick). PasteFromClipboard pastes at the view's left-top.
constexpr int32_t kToolPaste = 116;
void CallPaste(VxScriptClass*, VxDocument* doc) {
    if (doc->ActiveSheet() != nullptr) doc->SetTool(kToolPaste);
}
void CallPasteFromClipboard(VxScriptClass*, VxDocument* doc) { VxPasteFromClipboard(*doc); }
int32_t CallPrint(VxScriptClass*, VxDocument* doc) { return doc->Print(); }
// The user draws a table of 1 to 32 columns and rows with the mouse; true when it was made.
bool CallNewTable(VxScriptClass*, VxDocument* doc, int32_t columns, int32_t rows) {
    if (columns < 1 || columns > 32 || rows < 1 || rows > 32) {
        g_vxCallError = kErrParamMismatch;
        return false;
    }
    return VxNewTable(*doc, columns, rows);
}
// The user draws a new line with the mouse; every event of the drawing calls the script's
// function with the line (Sender), the mouse position in the line's coordinates (X, Y) and
// the event, and its true keeps the drawing going. The function must be one of the script
// with those four parameters; a function that fails cancels the drawing.
void* CallNewLine(VxScriptClass*, VxDocument* doc, VxScriptValue* callback) {
    g_vxResultType = kVxInt;
    const VxScriptFunction* fn = callback->type == kVxFunction ? callback->payload.fn : nullptr;
    int params = 0;
    if (fn != nullptr && fn->IsScripted())
        for (const char16_t* p = fn->params; p != nullptr && *p != 0; p += std::char_traits<char16_t>::length(p) + 1)
            ++params;
    if (fn == nullptr || !fn->IsScripted() || params != 4) {
        g_vxCallError = kErrFunctionSyntax;
        return nullptr;
    }
    VxLine* line = VxNewLineScripted(*doc, [doc, fn](VxLine& l, VxPoint p, int event) -> std::optional<bool> {
        VxScriptValue sender(nullptr, &l, kVxObjectBase + l.ScriptClassId());
        VxScriptValue x(nullptr, &p.x, kVxDouble), y(nullptr, &p.y, kVxDouble);
        const int32_t state = event;
        VxScriptValue loopState(nullptr, &state, kVxInt);
        const VxScriptValue* values[] = {&sender, &x, &y, &loopState};
        VxScriptValue result;
        if (VxCallScriptFunction(*fn, doc, values, &result) != 0) return std::nullopt;
        return (result.type == kVxBool && result.payload.b) || (result.type == kVxInt && result.payload.i != 0);
    });
    return VxScriptUnitResult(line);
}
// A point object moved in place by the screen position of the window's client origin
// (without a window it stays); anything other than a point is refused.
template <bool ToScreen>
void CallClientToScreen(VxScriptClass*, VxDocument* doc, VxScriptValue* value) {
    if (value->type != kVxObjectBase + kVxClassPoint || !value->payload.obj) {
        g_vxCallError = kErrParameterType;
        return;
    }
    auto* point = static_cast<VxScriptPoint*>(value->payload.obj);
    const VxIntPoint origin = doc->Window().ClientToScreen({0, 0});
    const double sign = ToScreen ? 1 : -1;
    point->x += sign * origin.x;
    point->y += sign * origin.y;
}

// Reverses the point order of every selected line of the active sheet, in one compound
// change.
void CallReverseLine(VxScriptClass*, VxDocument* doc) {
    VxSheet* sheet = doc->ActiveSheet();
    if (!sheet) return;
    const std::vector<VxUnit*> selected = sheet->Selection();
    VxCommit commit(doc);
    for (VxUnit* unit : selected)
        if (unit->ClassId() == kClassLine) static_cast<VxLine*>(unit)->ReversePath();
    commit.Push();
}

// Mirrors the active sheet's selected units about the centre of their joint bounds
// (modes 1 to 3), in one compound change; other modes do nothing.
void CallMirror(VxScriptClass*, VxDocument* doc, int32_t mode) {
    VxSheet* sheet = doc->ActiveSheet();
    if (mode < 1 || mode > 3 || !sheet || sheet->Selection().empty()) return;
    VxRect bounds;
    sheet->SelectionGroup()->GetBounds(bounds);
    double cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
    const std::vector<VxUnit*> selected = sheet->Selection();
    VxCommit commit(doc);
    for (VxUnit* unit : selected)
        if ((unit->GetProtect() & kProtectNoMirror) == 0) doc->NotifyChange(VxChange(unit, kChangeMirror, mode, cx, cy));
    commit.Push();
}
// Spaces the selected units evenly: kind 1 from left to right, kind 2 from top to bottom,
// each the distance after its neighbour, the first staying; other kinds do nothing.
void CallAdjustSelection(VxScriptClass*, VxDocument* doc, int32_t kind, double distance) {
    VxSheet* sheet = doc->ActiveSheet();
    if ((kind != 1 && kind != 2) || !sheet || !IsFiniteValue(distance) || sheet->Selection().size() < 2) return;
    const bool across = kind == 1;
    std::vector<VxUnit*> units = sheet->Selection();
    std::stable_sort(units.begin(), units.end(), [across](const VxUnit* a, const VxUnit* b) {
        return across ? a->Left() < b->Left() : a->Top() < b->Top();
    });
    VxCommit commit(doc);
    double next = across ? units[0]->Right() + distance : units[0]->Bottom() + distance;
    for (std::size_t i = 1; i < units.size(); ++i) {
        VxUnit* unit = units[i];
        double shift = next - (across ? unit->Left() : unit->Top());
        if (shift != 0) doc->NotifyChange(VxChange(unit, kChangeOffset, 0, across ? shift : 0, across ? 0 : shift));
        next = (across ? unit->Right() : unit->Bottom()) + distance;
    }
    commit.Push();
}

// The borders of the selected table cells of the active sheet: a border change for the sheet's
// selection with the outer sides a to d packed into the bytes of one number (a lowest)
// and the inner ones e and f into another.
void CallSetBorder(VxScriptClass*, VxDocument* doc, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                   int32_t f) {
    VxSheet* sheet = doc->ActiveSheet();
    if (!sheet) return;
    auto byte = [](int32_t v, int shift) { return static_cast<uint32_t>(v & 0xFF) << shift; };
    uint32_t outer = byte(a, 0) | byte(b, 8) | byte(c, 16) | byte(d, 24);
    uint32_t inner = byte(e, 0) | byte(f, 8);
    doc->NotifyChange(VxChange(sheet->SelectionGroup(), kChangeBorder, 0, outer, inner));
}

// --- tools, view commands and document commands --------------------------------------------
// The tool commands only choose the edit tool; the tool acts on the next mouse press in the
// document window.
constexpr int32_t kToolMoveSelection = 148;
constexpr int32_t kToolChangeLine = 122;
constexpr int32_t kToolSplitText = 123;
constexpr int32_t kToolAddPoint = 125;
constexpr int32_t kToolDeletePoint = 126;
constexpr int32_t kToolMoveSheet = 169;
constexpr int32_t kToolRotate = 171;

template <int32_t Tool>
void CallSetTool(VxScriptClass*, VxDocument* doc) {
    doc->SetTool(Tool);
}
// Rotating is a design tool.
void CallRotate(VxScriptClass*, VxDocument* doc) {
    if (doc->IsDesign()) doc->SetTool(kToolRotate);
}
// Moving the selection needs a selection.
void CallMoveSelection(VxScriptClass*, VxDocument* doc) {
    if (doc->ActiveSheet() && !doc->ActiveSheet()->Selection().empty()) doc->SetTool(kToolMoveSelection);
}
// Cells are not split on a locked sheet: the tool stays.
void CallSplitText(VxScriptClass*, VxDocument* doc) {
    if (doc->ActiveSheet() && !doc->ActiveSheet()->IsLocked()) doc->SetTool(kToolSplitText);
}
// Fitting needs the window's client area; without a window only the zoom tool is left.
void CallZoomFit(VxScriptClass*, VxDocument* doc) { doc->ZoomFit(); }
void CallZoomFitWidth(VxScriptClass*, VxDocument* doc) { doc->ZoomFitWidth(); }
void CallScrollToCenter(VxScriptClass*, VxDocument* doc, double x, double y) {
    doc->ScrollToCenter(VxPoint{x, y});
}
void CallSplitLine(VxScriptClass*, VxDocument* doc) { VxSplitLines(*doc); }
void CallMergeLine(VxScriptClass*, VxDocument* doc) { VxMergeLines(*doc); }
void CallConvertToLine(VxScriptClass*, VxDocument* doc) { VxConvertToLine(*doc); }
void CallAlignSelection(VxScriptClass*, VxDocument* doc, int32_t mode) { VxAlignSelection(*doc, mode); }

// Table commands work from the focused cell; the cell they name next takes the focus.
template <VxText* (*Command)(VxDocument&, VxText*)>
void CallTableCommand(VxScriptClass*, VxDocument* doc) {
    VxScriptFocusText(Command(*doc, VxScriptFocusedText()));
}
void* CallMergeText(VxScriptClass*, VxDocument* doc) { return VxScriptUnitResult(VxMergeText(*doc)); }

char16_t* CallGetProperties(VxScriptClass*, VxDocument*, VxScriptValue* arg) {
    VxUnit* unit = nullptr;
    if (!VxScriptUnitArg(arg, &unit)) return nullptr;  // the call fails: no text to hand over
    return OwnedText(VxBuildPropertyList(unit));
}

// New units are drawn with the mouse (VxNewUnit): the document window waits for the click
// that places them and the drag that sizes them, or hangs a library shape or library unit
// named with a non-zero parameter on the cursor until a click drops it. Without a window
// nothing is drawn. Every path ends with the default tool.
void* CallNewUnit(VxScriptClass*, VxDocument* doc, const char16_t* name, int32_t param) {
    VxUnit* unit = nullptr;
    if (doc->ActiveSheet() != nullptr) unit = VxNewUnit(*doc, VxStringView(name), param, VxScriptLibraryDocument());
    doc->SetTool(kVxDefaultTool);
    return VxScriptUnitResult(unit);
}

// Loads asked for by LoadFromFile, one per document: the running script still uses its
// document, so the file is read only when the document window handles the request
// (VxRunPendingLoad), after the script has returned.
std::map<const VxDocument*, std::u16string>& PendingLoads() {
    static std::map<const VxDocument*, std::u16string> loads;
    return loads;
}
// The name is resolved against the document's own file; a name leading outside the
// trusted folders asks for nothing.
void CallLoadFromFile(VxScriptClass*, VxDocument* doc, const char16_t* name) {
    std::u16string path = ResolvePath(doc->FileName(), VxStringView(name));
    if (path.empty()) return;
    PendingLoads()[doc] = std::move(path);
    doc->Window().PostReload();
}

// A device is a handle the host registered for one of its drawing devices; any other
// number names no device and nothing is painted.
void CallPaintTo(VxScriptClass*, VxDocument* doc, int32_t device) {
    if (auto* dc = static_cast<VxGraphics*>(VxHandleObject(device, VxHandleKind::Device))) doc->PaintTo(*dc, doc->ActiveSheet());
}
void CallPaintIn(VxScriptClass*, VxDocument* doc, int32_t device, int32_t width, int32_t height) {
    if (auto* dc = static_cast<VxGraphics*>(VxHandleObject(device, VxHandleKind::Device))) doc->PaintIn(*dc, width, height);
}
// Bitmap handles are the engine's handle table's: the background picture reads as a
// handle, and a bitmap, unit picture or background handle replaces it (0 removes it; any
// other number changes nothing).
int32_t GetPictureBitmap(VxScriptClass*, VxDocument* doc) { return VxBackgroundBitmapHandle(*doc); }
void SetPictureBitmap(VxScriptClass*, VxDocument* doc, int32_t handle) {
    if (handle == 0) return VxSetBackgroundBitmap(*doc, nullptr);
#ifndef KV_ENGINE_NO_DRAW
    kv::draw::Bitmap bitmap;
    if (VxBitmapOfHandle(handle, &bitmap)) VxSetBackgroundBitmap(*doc, &bitmap);
#endif
}

// --- paper -----------------------------------------------------------------------------------
bool GetPaperVisible(VxScriptClass*, VxDocument* doc) { return doc->FileFields().paperVisible; }
void SetPaperVisible(VxScriptClass*, VxDocument* doc, bool on) { doc->FileFields().paperVisible = on; }
template <double VxRect::*Edge>
double GetPaperEdge(VxScriptClass*, VxDocument* doc) {
    return doc->FileFields().paperBounds.*Edge;
}
template <double VxRect::*Edge>
void SetPaperEdge(VxScriptClass*, VxDocument* doc, double v) {
    if (IsFiniteValue(v)) doc->FileFields().paperBounds.*Edge = v;
}
template <double VxRect::*Edge>
double GetPaperMargin(VxScriptClass*, VxDocument* doc) {
    return doc->FileFields().paperMargin.*Edge;
}
template <double VxRect::*Edge>
void SetPaperMargin(VxScriptClass*, VxDocument* doc, double v) {
    if (IsFiniteValue(v)) doc->FileFields().paperMargin.*Edge = v;
}
template <double VxDocumentFileFields::*Field>
double GetPaperSize(VxScriptClass*, VxDocument* doc) {
    return doc->FileFields().*Field;
}
template <double VxDocumentFileFields::*Field>
void SetPaperSize(VxScriptClass*, VxDocument* doc, double v) {
    if (!(v >= 0) || !IsFiniteValue(v)) {
        g_vxCallError = kErrPaperSize;
        return;
    }
    doc->FileFields().*Field = v;
}
int32_t GetPaperOrientation(VxScriptClass*, VxDocument* doc) { return doc->FileFields().paperOrientation; }
void SetPaperOrientation(VxScriptClass*, VxDocument* doc, int32_t v) {
    if (v != 1 && v != 2) {
        g_vxCallError = kErrParamMismatch;
        return;
    }
    doc->FileFields().paperOrientation = v;
}

using F = VxDocumentFileFields;

// Addresses of destroyed documents: a form value kept after its document is gone finds no
// member instead of reaching freed memory (an address leaves the set when a new document
// is made there).
std::unordered_set<const VxDocument*>& DestroyedDocuments() {
    static std::unordered_set<const VxDocument*> documents;
    return documents;
}

class FormClass : public VxScriptClass {
public:
    FormClass() : VxScriptClass(kVxClassForm) {
        VxScriptTable& t = members_;
        VxAddScriptProperty<&GetField<&F::backColor>, &SetFill<&F::backColor>>(t, u"BackColor");
        VxAddScriptProperty<&GetField<&F::frontColor>, &SetFill<&F::frontColor>>(t, u"FrontColor");
        VxAddScriptProperty<&GetField<&F::pattern>, &SetFill<&F::pattern>>(t, u"Pattern");
        VxAddScriptProperty<&GetFieldText<&F::pictureFile>, &SetPictureFile>(t, u"Picture");
        VxAddScriptProperty<&GetFieldText<&F::pictureData>, &SetPictureData>(t, u"PictureData");
        VxAddScriptProperty<&GetField<&F::borderIcons>, &SetWindowValue<&VxDocWindow::SetBorderIcons>>(t, u"BorderIcons");
        VxAddScriptProperty<&GetField<&F::borderStyle>, &SetWindowValue<&VxDocWindow::SetBorderStyle>>(t, u"BorderStyle");
        VxAddScriptProperty<&GetField<&F::windowState>, &SetWindowValue<&VxDocWindow::SetWindowState>>(t, u"WindowState");
        VxAddScriptProperty<&GetScrollBars, &SetScrollBars>(t, u"ScrollBars");
        VxAddScriptProperty<&GetShowSelection, &SetShowSelection>(t, u"ShowSelection");
        VxAddScriptProperty<&GetZoomLineWidth, &SetZoomLineWidth>(t, u"ZoomLineWidth");
        VxAddScriptProperty<&GetGridSize, &SetGridSize>(t, u"GridSize");
        VxAddScriptProperty<&GetCoordinate, &SetCoordinate>(t, u"Coordinate");
        VxAddScriptProperty<&GetCaption, &SetCaption>(t, u"Caption");
        VxAddScriptProperty<&GetUnitText, &SetUnitText>(t, u"Unit");
        VxAddScriptProperty<&GetFileName, &SetFileName>(t, u"FileName");
        VxAddScriptProperty<&GetZoom, &SetZoom>(t, u"Zoom");
        VxAddScriptProperty<&GetRange<&VxRect::left>, &SetRange<&VxRect::left>>(t, u"RangeLeft");
        VxAddScriptProperty<&GetRange<&VxRect::top>, &SetRange<&VxRect::top>>(t, u"RangeTop");
        VxAddScriptProperty<&GetRange<&VxRect::right>, &SetRange<&VxRect::right>>(t, u"RangeRight");
        VxAddScriptProperty<&GetRange<&VxRect::bottom>, &SetRange<&VxRect::bottom>>(t, u"RangeBottom");
        VxAddScriptProperty<&GetClickActive, &SetClickActive>(t, u"ClickActive");
        VxAddScriptProperty<&GetLibrary, &SetLibrary>(t, u"Library");
        VxAddScriptProperty<&GetHandle>(t, u"Handle");
        VxAddScriptProperty<&GetClientWidth>(t, u"ClientWidth");
        VxAddScriptProperty<&GetClientHeight>(t, u"ClientHeight");
        VxAddScriptProperty<&GetFocused, &SetFocused>(t, u"Focused");
        VxAddScriptProperty<&GetModified, &SetModified>(t, u"Modified");
        VxAddScriptProperty<&GetSheetCount>(t, u"SheetCount");
        VxAddScriptProperty<&GetSheetAt>(t, u"Sheets");
        VxAddScriptProperty<&GetActiveSheetIndex, &SetActiveSheetIndex>(t, u"ActiveSheetIndex");
        VxAddScriptProperty<&GetActiveSheet, &SetActiveSheet>(t, u"ActiveSheet");
        VxAddScriptProperty<&GetPaperVisible, &SetPaperVisible>(t, u"PaperVisible");
        VxAddScriptProperty<&GetPaperEdge<&VxRect::left>, &SetPaperEdge<&VxRect::left>>(t, u"PaperLeft");
        VxAddScriptProperty<&GetPaperEdge<&VxRect::top>, &SetPaperEdge<&VxRect::top>>(t, u"PaperTop");
        VxAddScriptProperty<&GetPaperEdge<&VxRect::right>, &SetPaperEdge<&VxRect::right>>(t, u"PaperRight");
        VxAddScriptProperty<&GetPaperEdge<&VxRect::bottom>, &SetPaperEdge<&VxRect::bottom>>(t, u"PaperBottom");
        VxAddScriptProperty<&GetPaperSize<&F::paperWidth>, &SetPaperSize<&F::paperWidth>>(t, u"PaperWidth");
        VxAddScriptProperty<&GetPaperSize<&F::paperHeight>, &SetPaperSize<&F::paperHeight>>(t, u"PaperHeight");
        VxAddScriptProperty<&GetPaperOrientation, &SetPaperOrientation>(t, u"PaperOrientation");
        VxAddScriptProperty<&GetPaperMargin<&VxRect::left>, &SetPaperMargin<&VxRect::left>>(t, u"PaperMarginLeft");
        VxAddScriptProperty<&GetPaperMargin<&VxRect::top>, &SetPaperMargin<&VxRect::top>>(t, u"PaperMarginTop");
        VxAddScriptProperty<&GetPaperMargin<&VxRect::right>, &SetPaperMargin<&VxRect::right>>(t, u"PaperMarginRight");
        VxAddScriptProperty<&GetPaperMargin<&VxRect::bottom>, &SetPaperMargin<&VxRect::bottom>>(t, u"PaperMarginBottom");
        VxAddScriptMethod<&CallIsDesign>(t, u"IsDesign");
        VxAddScriptMethod<&CallIsShown>(t, u"IsShown");
        VxAddScriptMethod<&CallSaveToFile>(t, u"SaveToFile");
        VxAddScriptMethod<&CallSaveToBuffer>(t, u"SaveToBuffer");
        VxAddScriptMethod<&CallLoadFromBuffer>(t, u"LoadFromBuffer");
        VxAddScriptMethod<&CallBeginUpdate>(t, u"BeginUpdate");
        VxAddScriptMethod<&CallEndUpdate>(t, u"EndUpdate");
        VxAddScriptMethod<&CallUndo>(t, u"Undo");
        VxAddScriptMethod<&CallRedo>(t, u"Redo");
        VxAddScriptMethod<&CallCanUndo>(t, u"CanUndo");
        VxAddScriptMethod<&CallCanRedo>(t, u"CanRedo");
        VxAddScriptMethod<&CallFindSheet>(t, u"FindSheet");
        VxAddScriptMethod<&CallAddSheet>(t, u"AddSheet");
        VxAddScriptMethod<&CallCopySheet>(t, u"CopySheet");
        VxAddScriptMethod<&CallDeleteSheet>(t, u"DeleteSheet");
        VxAddScriptMethod<&CallSheetByName>(t, u"SheetByName");
        VxAddScriptMethod<&CallFree>(t, u"Free");
        VxAddScriptMethod<&CallSelectAll>(t, u"SelectAll");
        VxAddScriptMethod<&CallDeleteSelection>(t, u"DeleteSelection");
        VxAddScriptMethod<&CallMergeElement>(t, u"MergeElement");
        VxAddScriptMethod<&CallSplitElement>(t, u"SplitElement");
        VxAddScriptMethod<&CallUnitAtPoint>(t, u"UnitAtPoint");
        VxAddScriptMethod<&CallUnitAtCursor>(t, u"UnitAtCursor");
        VxAddScriptMethod<&CallScrollTo>(t, u"ScrollTo");
        VxAddScriptMethod<&CallScrollBy>(t, u"ScrollBy");
        VxAddScriptMethod<&CallCanPaste>(t, u"CanPaste");
        VxAddScriptMethod<&CallCopyToClipboard>(t, u"CopyToClipboard");
        VxAddScriptMethod<&CallReverseLine>(t, u"ReverseLine");
        VxAddScriptMethod<&CallMirror>(t, u"Mirror");
        VxAddScriptMethod<&CallSetBorder>(t, u"SetBorder");
        VxAddScriptMethod<&CallAdjustSelection>(t, u"AdjustSelection");
        VxAddScriptMethod<&CallPaste>(t, u"Paste");
        VxAddScriptMethod<&CallPasteFromClipboard>(t, u"PasteFromClipboard");
        VxAddScriptMethod<&CallPrint>(t, u"Print");
        VxAddScriptMethod<&CallNewTable>(t, u"NewTable");
        VxAddScriptMethod<&CallNewLine>(t, u"NewLine");
        VxAddScriptMethod<&CallClientToScreen<true>>(t, u"ClientToScreen");
        VxAddScriptMethod<&CallClientToScreen<false>>(t, u"ScreenToClient");
        VxAddScriptMethod<&CallShow>(t, u"Show");
        VxAddScriptMethod<&CallHide>(t, u"Hide");
        VxAddScriptMethod<&CallShowModal>(t, u"ShowModal");
        VxAddScriptMethod<&CallPopup>(t, u"Popup");
        VxAddScriptMethod<&CallClose>(t, u"Close");
        VxAddScriptMethod<&CallUpdateWindow>(t, u"UpdateWindow");
        VxAddScriptMethod<&CallEdit>(t, u"Edit");
        VxAddScriptMethod<&CallSetPage>(t, u"SetPage");
        VxAddScriptProperty<&GetPictureBitmap, &SetPictureBitmap>(t, u"PictureBitmap");
        VxAddScriptMethod<&CallSetTool<kVxToolZoomIn>>(t, u"ZoomIn");
        VxAddScriptMethod<&CallSetTool<kVxToolZoomOut>>(t, u"ZoomOut");
        VxAddScriptMethod<&CallZoomFit>(t, u"ZoomFit");
        VxAddScriptMethod<&CallZoomFitWidth>(t, u"ZoomFitWidth");
        VxAddScriptMethod<&CallScrollToCenter>(t, u"ScrollToCenter");
        VxAddScriptMethod<&CallSetTool<kToolMoveSheet>>(t, u"MoveSheet");
        VxAddScriptMethod<&CallMoveSelection>(t, u"MoveSelection");
        VxAddScriptMethod<&CallRotate>(t, u"Rotate");
        VxAddScriptMethod<&CallSetTool<kToolChangeLine>>(t, u"ChangeLine");
        VxAddScriptMethod<&CallSetTool<kToolAddPoint>>(t, u"AddPoint");
        VxAddScriptMethod<&CallSetTool<kToolDeletePoint>>(t, u"DeletePoint");
        VxAddScriptMethod<&CallSplitText>(t, u"SplitText");
        VxAddScriptMethod<&CallSplitLine>(t, u"SplitLine");
        VxAddScriptMethod<&CallMergeLine>(t, u"MergeLine");
        VxAddScriptMethod<&CallConvertToLine>(t, u"ConvertToLine");
        VxAddScriptMethod<&CallAlignSelection>(t, u"AlignSelection");
        VxAddScriptMethod<&CallTableCommand<&VxInsertCol>>(t, u"InsertCol");
        VxAddScriptMethod<&CallTableCommand<&VxInsertRow>>(t, u"InsertRow");
        VxAddScriptMethod<&CallTableCommand<&VxDeleteCol>>(t, u"DeleteCol");
        VxAddScriptMethod<&CallTableCommand<&VxDeleteRow>>(t, u"DeleteRow");
        VxAddScriptMethod<&CallMergeText>(t, u"MergeText");
        VxAddScriptMethod<&CallGetProperties>(t, u"GetProperties");
        VxAddScriptMethod<&CallNewUnit>(t, u"NewUnit");
        VxAddScriptMethod<&CallLoadFromFile>(t, u"LoadFromFile");
        VxAddScriptMethod<&CallPaintTo>(t, u"PaintTo");
        VxAddScriptMethod<&CallPaintIn>(t, u"PaintIn");
    }
    // Members first, then the document's sheets by name.
    VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        if (!object || DestroyedDocuments().count(static_cast<VxDocument*>(object))) return nullptr;
        if (VxScriptValue* member = VxPlainLookup(members_, name, ownAccess, standsAlone)) return member;
        auto* doc = static_cast<VxDocument*>(object);
        VxSheet* sheet = doc && name ? doc->SheetByName(std::u16string_view(name)) : nullptr;
        if (!sheet) return nullptr;
        if (standsAlone) *standsAlone = true;
        return VxScriptWrapperOf(sheet);
    }
    // Documents belong to their hosts; a script value never destroys one.
    void FreeObject(void*) override {}
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
    const VxScriptTable* MemberTable() const override { return &members_; }

private:
    VxScriptTable members_{160};
};

}  // namespace

const VxDocument*& VxScriptLibraryDocument() {
    static const VxDocument* library = nullptr;
    return library;
}

int VxRunPendingLoad(VxDocument& document) {
    auto it = PendingLoads().find(&document);
    if (it == PendingLoads().end()) return 1;
    std::u16string path = std::move(it->second);
    PendingLoads().erase(it);
    return VxLoadDocumentFile(document, path, true);
}

void VxRegisterFormClass() {
    static FormClass form;
    VxRegisterScriptClass(&form);
    VxInstallScriptEventHooks();
    VxScriptHooks& model = ScriptHooks();
    model.documentCreated = [](VxDocument* document) { DestroyedDocuments().erase(document); };
    model.documentDestroyed = [](VxDocument* document) {
        DestroyedDocuments().insert(document);
        PendingLoads().erase(document);
        if (VxScriptLibraryDocument() == document) VxScriptLibraryDocument() = nullptr;
    };
    // Bare names of a script reach its document's members and sheets through the form.
    VxScriptUnitHooks& hooks = VxScriptHooksInUse();
    if (!hooks.documentForm) hooks.documentForm = [](VxDocument* document) -> void* { return document; };
}

}  // namespace vx
