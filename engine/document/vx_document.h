// VxDocument: one document of the engine: its sheets, the active sheet, the page settings
// it needs, the undo buffer, the view state, the edit tool and the host callback through
// which every notification leaves the engine. Every undoable change of a unit goes through
// the change hub NotifyChange.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/api/export.h"
#include "engine/control/vx_doc_scroll.h"
#include "engine/document/vx_document_file_fields.h"
#include "engine/document/vx_undo.h"
#include "engine/model/vx_change.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_list.h"

class QWidget;
namespace kv::draw {
class Bitmap;
class Device;
}  // namespace kv::draw

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;

class VxControlEvents;
class VxDocWindow;
struct VxBackgroundUnit;
class VxPage;
class VxGraphics;
class VxText;

// The zoom series of the grid: ..., 0.1, 0.2, 0.5, 1, 2, 5, 10, ... (a value between two
// members gives the next one up).
double NextZoomStep(double v);
// Whether a document's view is being updated (UpdateView runs): resizing and scrolling then
// repaint nothing.
bool VxDocumentViewUpdating();

// The host sink: (document, notification code 1025..1048, int argument, pointer argument).
using VxHostCallback = int32_t (*)(VxDocument* document, int32_t code, int32_t intArg, void* ptrArg);
// Where reported error texts go for a document that a control owns.
using VxErrorHandler = void (*)(VxDocument* document, std::u16string_view text);

// What a trial read into a stand-in document would have told the host, kept in order
// instead of sent: notifications (code, arguments) and error texts (code 0). reread: the
// read held back a script that the real read would run (an event with a handler, a
// property's getter or setter, an expression of an old file) or filled what the stand-in
// cannot hand over (the page of an old file), so the real document reads the bytes itself.
// taker: the document that takes the content when the read succeeds; each sheet moves on
// to it as soon as it has joined the stand-in (VxDocument::PassOnReadSheet).
struct VxLoadRecord {
    struct Entry {
        int32_t code = 0;
        int32_t intArg = 0;
        void* ptrArg = nullptr;
        std::u16string text;
    };
    std::vector<Entry> entries;
    bool reread = false;
    VxDocument* taker = nullptr;
};

// The file format versions. A document carries the version that wrote it; the readers
// keep what older versions meant. History:
//   343  the oldest version read (kVxOldestFileVersion; later than 2000 is refused)
//   460  picture attributes were written but are not read back; "shape" nodes before it
//        name shapes
//   701  text alignment in the grid codes, angles turning the other way round
//   702  grid size 4 to 32 and zoom as plain numbers
//   720  the font style as one attribute instead of three
//   721  the last version that stored property values as script expressions
//   723  sheets hold the page settings (no "page" node) and groups are rebuilt from
//        their elements' attributes (current)
inline constexpr int32_t kVxOldestFileVersion = 343;
inline constexpr int32_t kVxNewestFileVersion = 2000;
inline constexpr int32_t kVxVersionPicturesNotRead = 460;
inline constexpr int32_t kVxVersionAlignGridAngles = 701;
inline constexpr int32_t kVxVersionPlainGridZoom = 702;
inline constexpr int32_t kVxVersionFontStyle = 720;
inline constexpr int32_t kVxVersionExpressionValues = 721;
inline constexpr int32_t kVxVersionSheetPages = 723;
inline constexpr int32_t kVxEngineVersion = kVxVersionSheetPages;
inline constexpr int32_t kVxDefaultTool = 118;
// Flags of mouse and key messages.
inline constexpr uint32_t kVxLeftButton = 0x01;
inline constexpr uint32_t kVxRightButton = 0x02;
inline constexpr uint32_t kVxShiftKey = 0x04;
inline constexpr uint32_t kVxCtrlKey = 0x08;
inline constexpr uint32_t kVxAltKey = 0x20;

// The engine-wide input state: the unit that holds the mouse in run mode and where the
// button went down, the unit the mouse last entered, the unit whose hint was last shown,
// and a text selection being dragged. Destroyed units are forgotten (VxForgetInputUnit).
struct VxInputState {
    VxUnit* captureUnit = nullptr;
    VxIntPoint mouseDownPoint;
    VxUnit* enterUnit = nullptr;
    VxUnit* hintUnit = nullptr;
    const VxDocument* hintDocument = nullptr;
    // A text gesture of the left button: 1 selecting from the anchor, 2 pressed inside the
    // selection, 3 moving the selection.
    VxText* dragText = nullptr;
    int32_t dragAnchor = 0;
    int dragMode = 0;
    bool dragCopy = false;
    // A left press of an edit tool whose drag starts when the mouse moves with the button
    // held: the document, the tool, the keys and where.
    const VxDocument* pressDocument = nullptr;
    int32_t pressTool = 0;
    uint32_t pressFlags = 0;
    VxIntPoint pressPoint;
};
VxInputState& InputState();
void VxForgetInputUnit(const VxUnit* unit);
// The engine's hint window: shows a text beside the cursor (delayed, or at once), an
// empty text hides it. Installed by the host; without one hints are not shown.
using VxHintHook = void (*)(std::u16string_view text, bool delayed);
VxHintHook& VxHintHookInUse();
// The zoom values a host may set (-1166 outside) and a file's zoom is taken from.
inline constexpr double kVxLowestZoom = 0.00001;
inline constexpr double kVxHighestZoom = 100000;

class VX_PUBLIC VxDocument {
public:
    explicit VxDocument(bool design, bool second = false);
    VxDocument(const VxDocument&) = delete;
    VxDocument& operator=(const VxDocument&) = delete;
    ~VxDocument();

    void Reset();
    bool IsDesign() const { return design_; }

    // Sheets.
    VxSheet* AddSheet(const char16_t* name = nullptr);
    // The first sheet of the name (ASCII letters without regard to case), by one lookup in
    // an index of the sheets' names.
    VxSheet* SheetByName(std::u16string_view name) const;
    // Called by a sheet of the document before its name becomes name.
    void SheetRenaming(const VxUnit* sheet, std::u16string_view name);
    int IndexOfSheet(const VxUnit* sheet) const { return sheets_.IndexOf(sheet); }
    int GetSheetCount() const { return sheets_.Count(); }
    VxSheet* GetSheet(int index) const;
    void MoveSheet(int from, int to);
    VxSheet* ActiveSheet() const { return activeSheet_; }
    // Makes the sheet at index active (an index out of range makes a new sheet): the undo
    // history is emptied, the document marked modified and 1027 sent. While a document
    // is being loaded the index is only remembered.
    void SetActiveSheetIndex(int index);
    // The same by pointer; a sheet of another document is refused (false).
    bool SetActiveSheet(VxSheet* sheet);
    int PendingSheetIndex() const { return pendingSheetIndex_; }
    // 0, -1111 for an index out of range, -1133 for a sheet whose script runs.
    int DeleteSheetAt(int index);
    // As DeleteSheetAt; -1141 for a sheet that is not in the document.
    int DeleteSheet(VxSheet* sheet);
    const VxUnitList& Sheets() const { return sheets_; }
    // Loader hook for a child node of the document root: "sheet" reads and appends a
    // sheet; "page" belongs to files older than 723; any other name gives -1135.
    int ReadXmlChild(const VxXmlNode& node);
    // Loader hook of the binary form: appends a sheet that was read; a sheet without a
    // name or with the name of another sheet gets a fresh name.
    void AdoptLoadedSheet(VxSheet* sheet) {
        if (sheet->Name().empty() || SheetByName(sheet->Name()) != nullptr)
            sheet->StoreName(sheets_.MakeUniqueName(u"sheet"));
        sheets_.Add(sheet);
        if (loadRecord_ != nullptr && loadRecord_->taker != nullptr) PassOnReadSheet(sheet);
    }

    // Modified state.
    bool IsModified() const { return modified_; }
    void SetModified();
    void ClearModified();

    // Update lock.
    void BeginUpdate() { ++updateLock_; }
    void EndUpdate();
    int32_t UpdateLock() const { return updateLock_; }

    // The change hub: applies the record, marks the document modified and records the
    // inverse for undo. False only when the unit refused the change (or the hub refused a
    // re-entrant or too deeply nested call; LastHubError tells which).
    bool NotifyChange(VxChange change);
    // Link snapping while a line end, a line point or a node is dragged: the client point
    // (replaced by the snapped one) is offered to the target under it, snapping onto a
    // link foot of it (the end that really holds a linked foot), onto a junction line, or,
    // with Snap on and Shift not held, onto a corner, segment middle or the body of a line;
    // the snap marks show where it may land. With link set the mover is linked to what it
    // snapped to (foot -1 on a junction line) and unlinked from what it left, through the
    // hub, so that the caller's compound change takes the links back with the move. False
    // when the point snapped, true when it stays free.
    bool SnapToLinkFoot(VxUnit* mover, VxUnit* target, int moverFoot, VxPoint& point, bool link,
                        bool shiftHeld = false);
    int LastHubError() const { return lastHubError_; }
    // Inserts a unit without parent into an element (the body of code 30).
    void InsertUnit(VxElement* element, VxUnit* unit);

    // Drops every reference the document keeps to a unit that is being destroyed: undo
    // records, the active sheet, the sheet list.
    void ForgetUnit(const VxUnit* unit);

    // Undo and redo. 0, or -1133 when called while a replay is running.
    bool CanUndo() const { return undo_ && undo_->CanUndo(); }
    bool CanRedo() const { return undo_ && undo_->CanRedo(); }
    int Undo();
    int Redo();
    // mode 2 undo, 3 redo, 0 roll back the newest change without recording.
    int Replay(int32_t mode);
    // Takes back the last compound change of a cancelled command.
    int RevertLast() { return Replay(kUndoReplayOnly); }
    VxUndoBuffer* UndoBuffer() const { return undo_.get(); }

    // Host notifications.
    void SetHostCallback(VxHostCallback callback) { hostCallback_ = callback; }
    VxHostCallback HostCallback() const { return hostCallback_; }
    void Notify(int32_t code, int32_t intArg = 0, void* ptrArg = nullptr);
    bool InHostCallback() const { return callbackDepth_ > 0; }
    // The edit tools' drag loops report each cursor move (1040).
    void NotifyCursorMoved() { Notify(1040); }
    // The control that owns the document (null for documents no control owns).
    void SetHost(VxControlEvents* host) { host_ = host; }
    VxControlEvents* Host() const { return host_; }
    void SetErrorHandler(VxErrorHandler handler) { errorHandler_ = handler; }
    VxErrorHandler ErrorHandler() const { return errorHandler_; }
    // A stand-in document of a trial read keeps its notifications in the record (error
    // texts go there through its error handler); null for any other document.
    void SetLoadRecord(VxLoadRecord* record) { loadRecord_ = record; }
    VxLoadRecord* LoadRecord() const { return loadRecord_; }
    // Takes over what a trial read put into the stand-in document (its settings, file
    // fields and sheets), as if this emptied document had read the bytes itself: the
    // host hears the record's notifications and errors in their order, each sheet's
    // arrival when it joins. The after-load step is the caller's.
    void TakeLoadedContent(VxDocument& from, const VxLoadRecord& record);

    // Settings.
    void SetFileName(std::u16string name);
    const std::u16string& FileName() const { return fileName_; }
    void SetCaption(std::u16string caption);
    const std::u16string& Caption() const { return caption_; }
    void SetUnitProperty(std::u16string text) { unitName_ = std::move(text); }
    const std::u16string& UnitProperty() const { return unitName_; }
    bool SetScrollBars(int32_t mode);
    int32_t ScrollBars() const { return scrollBars_; }
    void SetCoordinate(int32_t mode);
    // Every unit of every sheet recomputes what depends on the view's coordinates.
    void RecalcUnits();
    // Every text unit makes its drawing fonts again (after a zoom or coordinate change).
    void UpdateTextFonts();
    int32_t Coordinate() const { return coordinate_; }
    // Sets the grid size (4..32); other values are refused (false).
    bool SetGridSize(int32_t n);
    // The binary form's reader: the grid size as the file holds it, any value.
    void StoreGridSize(int32_t n) { gridSize_ = n; }
    int32_t GridSize() const { return gridSize_; }
    void SetZoomLineWidth(bool on);
    bool ZoomLineWidth() const { return zoomLineWidth_; }
    void SetShowSelection(bool on);
    // Whether run mode marks selected units (hatch, outline).
    bool ShowSelection() const { return showSelection_; }
    void SetTool(int32_t id);
    int32_t Tool() const { return tool_; }
    int32_t Version() const { return version_; }
    void SetVersion(int32_t version) { version_ = version; }
    // Window, background and paper settings stored in the document's files.
    VxDocumentFileFields& FileFields() { return fileFields_; }
    const VxDocumentFileFields& FileFields() const { return fileFields_; }
    bool IsLoaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    // A document fetched from the network: its units and scripts are shown and kept, but
    // no script of it runs (events, setters, expressions of stored values).
    bool ScriptsBlocked() const { return scriptsBlocked_; }
    // Called where blocked scripts kept a script of the document from running.
    void NoteScriptHeldBack() const {
        if (loadRecord_ != nullptr) loadRecord_->reread = true;
    }
    void SetScriptsBlocked(bool blocked) { scriptsBlocked_ = blocked; }

    // View geometry (vx_document_view.cpp). Sheet coordinates map to the window's client
    // pixels through the range's origin, the zoom, the scroll position and the coordinate
    // mode (y down, or y up from the range's bottom).
    double Zoom() const { return zoom_; }
    // The view's zoom: clamped to ZoomMin..ZoomMax, leaves the fit mode and keeps the sheet
    // point at the centre of the client area where it is; marks the document modified.
    // False, with nothing changed, for a value outside kVxLowestZoom..kVxHighestZoom.
    bool SetZoom(double zoom);
    // The zoom as a file holds it (readers): no clamping, no centring, no modified mark.
    // Only a zoom no view can work with (zero, negative, not finite) is refused.
    bool StoreZoom(double zoom);
    const VxRect& Range() const { return range_; }
    // Takes the four values, centres the view on the range and tells the host the origin
    // changed. False for values that are not finite.
    bool SetRange(const VxRect& range);
    // Takes the four values only (no repaint, no notification, no modified mark).
    bool StoreRange(const VxRect& range);
    // The scroll position in pixels.
    VxPoint ScrollPosition() const { return {scroll_.scrollX, scroll_.scrollY}; }
    void SetScrollPosition(VxPoint p) {
        scroll_.scrollX = p.x;
        scroll_.scrollY = p.y;
    }
    VxDocScroll& Scroll() { return scroll_; }
    void SheetToClient(VxPoint& p) const;
    void ClientToSheet(VxPoint& p) const;
    // Both corners converted; in y-up mode top and bottom swapped, so that an ordered
    // rectangle stays ordered.
    void SheetRectToClient(VxRect& r) const;
    double ZoomPoint(double v) const { return v * zoom_; }
    double UnzoomPoint(double v) const { return v / zoom_; }
    // 0 none, 1 the zoom follows the window so that the whole content fits, 2 its width.
    int32_t FitMode() const { return fileFields_.fitMode; }
    // The grid step in sheet units: gridSize times the value of the zoom series nearest to
    // 1 / zoom (the upper one on a tie).
    double GridStep() const;
    // In design mode with ShowGrid on: the nearest multiple of the grid step; else v.
    double SnapToGrid(double v) const;
    void SnapPointToGrid(VxPoint& p) const;
    // Scrolling: the sheet point to the top-left of the view (always followed by
    // OnOrgChanged when there is an active sheet), by a sheet distance, to the centre.
    // withinRange: the view moves no further outside the scroll range than it already is,
    // whatever the scroll-bar mode.
    void ScrollTo(double x, double y, bool withinRange = false);
    void ScrollBy(double dx, double dy);
    void ScrollToCenter(VxPoint point);
    // While an edit tool drags: scrolls by the cursor's distance beyond the client area's
    // edges (within 2 pixels of an edge counts), never past the end of the scroll range, so
    // that a drag held far outside the window stops there.
    void AutoScrollAtEdge(VxIntPoint cursor);
    // Scrolls the unit's left-top corner (the caret for the focused text) into view.
    void ScrollUnitIntoView(VxUnit* unit);
    // Design mode: scrolls the client rectangle into view.
    void ScrollRectIntoView(const VxIntRect& rect);
    // The window's own scroll bars: scroll code 0..8 and the thumb position.
    void OnHScroll(int32_t code, int32_t thumb);
    void OnVScroll(int32_t code, int32_t thumb);
    // A new client size: back buffer, scroll steps and range, the fit mode; in run mode
    // every sheet's "onresize".
    void OnSize(int32_t width, int32_t height);
    // A wheel turn (delta positive forward; Shift scrolls horizontally when that bar is
    // allowed), then the run-mode "onmousewheel" and OnMouseWheel (1047).
    // With a point the run-mode "onmousewheel" runs on the unit under it before 1047.
    void OnMouseWheel(int32_t delta, bool shift, const VxIntPoint* point = nullptr);
    // The page (when visible), the units of the active and the shown sheets (fixed-size
    // units by their origin), each by its rotated corners; the range when that is all zero.
    void GetContentBounds(VxRect& out) const;
    // The rotation grip: 40 pixels from the rotation centre at every zoom.
    void UpdateRotateHandle();
    void InvalidateRotateHandle(bool erase);
    VxPoint RotateCenter() const { return rotateCenter_; }
    VxPoint RotateHandle() const { return rotateHandle_; }
    // Applies the zoom or the fit mode and centres the view on the sheet point.
    void UpdateView(VxPoint centre);
    // Fit modes 1 and 2 (a zoom tool returns to the default tool).
    void ZoomFit();
    void ZoomFitWidth();

    // The document window (always there; its window system part from AttachWindow on).
    VxDocWindow& Window() const { return *window_; }
    // Creates the window as a child of parent (a top-level form when popup), with the
    // caption as its text. False when it exists already or cannot be made.
    bool AttachWindow(QWidget* parent, bool popup);
    bool HasWindow() const;
    bool IsShown() const;
    // Shows the window and runs the active sheet's "onshow" (nothing without an active
    // sheet); Hide the reverse with "onhide".
    void Show();
    void Hide();
    // The form loops of the window: the modal result (-1 while a loop runs).
    int32_t ShowModal();
    int32_t Popup(int32_t x, int32_t y);
    int32_t ModalResult() const { return modalResult_; }
    void SetModalResult(int32_t result) { modalResult_ = result; }
    bool InFormLoop() const { return formLoop_; }
    void SetFormLoop(bool on) { formLoop_ = on; }
    // Gives the window the keyboard focus.
    void Focus();
    // A left click gives the window the keyboard focus (the control's ClickActive).
    bool FocusOnClick() const { return focusOnClick_; }
    void SetFocusOnClick(bool on) { focusOnClick_ = on; }
    bool NoPaint() const { return noPaint_; }
    void SetNoPaint(bool on) { noPaint_ = on; }
    // Invalidates a client rectangle of the window (clipped to the client area).
    void InvalidateClientRect(const VxIntRect& rect, bool erase);

    // View painting (vx_document_view_paint.cpp): background, grid, page, sheets, selection
    // marks, link marks, rotation handles and markers for the client rectangles.
    void PaintView(VxGraphics& dc, const VxIntRect* rects, int count);
    // Paints the rectangle into the back buffer and copies it to the window's device, the
    // rubber unit drawn over a copy so that it never enters the buffer.
    void OnPaint(kv::draw::Device& windowDc, const VxIntRect& rect);
    // The whole client area into the back buffer, not copied to the window.
    void RepaintBuffer();
    // A back buffer of the client size, keeping the old content: only the new strips are
    // painted.
    void ResizeBackBuffer();
    // Moves the back buffer's content by (dx, dy) pixels, paints the strips it uncovers and
    // shows the result. Nothing while the view is being updated.
    void ScrollView(int32_t dx, int32_t dy);
    // The grid of the rectangle (dots or solid and dashed lines) written straight into the
    // pixels of the bitmap dc paints on.
    void PaintGrid(VxGraphics& dc, const VxIntRect& rect);
    // Copies the rectangle of the back buffer to a window device, the rubber unit drawn over
    // a copy.
    void CopyToWindow(kv::draw::Device& windowDc, const VxIntRect& rect);
    // The back buffer (null before the first resize or without the drawing layer).
    const kv::draw::Bitmap* BackBuffer() const { return backBuffer_.get(); }
    // The temporary unit an edit tool's drag shows over the view (engine-wide; it never
    // enters the back buffer). Null when no drag runs.
    static VxUnit*& RubberUnit();

    // Mouse and keyboard input (vx_document_input.cpp), called by the window with the
    // message's flags (kVxLeftButton, kVxRightButton, kVxShiftKey, kVxCtrlKey, kVxAltKey)
    // and client point. ResolveTool refines the tool by what lies under the point and
    // answers the cursor (101..130 the engine's, 1001 + n the cursor library's, 0 none).
    int32_t ResolveTool(uint32_t flags, VxIntPoint point, int32_t& tool);
    void OnLButtonDown(uint32_t flags, VxIntPoint point);
    void OnLButtonUp(uint32_t flags, VxIntPoint point);
    void OnLButtonDblClk(uint32_t flags, VxIntPoint point);
    void OnRButtonDown(uint32_t flags, VxIntPoint point);
    void OnMouseMove(uint32_t flags, VxIntPoint point);
    void OnKeyDown(int32_t key, uint32_t keyData, uint32_t flags);
    void OnChar(char16_t ch);
    // Run mode: "onmousewheel" on the unit under the point.
    void FireMouseWheel(bool up, VxIntPoint point);
    // The window lost the keyboard focus or the mouse.
    void OnFocusLost();
    void OnCaptureLost();
    // Moves the selection one pixel (Shift: one grid step) to the left (0), up, right or
    // down (3) as one undo step; false when nothing moved.
    bool NudgeSelection(int direction, bool shift);
    // The edit tools that drag (vx_document_tools.cpp). RunDragLoop hands the press at start,
    // then every mouse event of the window's gesture (and Enter as event 3) to the step
    // with the point in the unit's local coordinates, until the step answers false (true
    // then) or Esc cancels (false); firstMove is a move already seen.
    bool RunDragLoop(VxUnit* unit, const std::function<bool(VxPoint, int, uint32_t)>& step, uint32_t flags,
                     VxIntPoint start, const VxIntPoint* firstMove = nullptr);
    // The select tool's rubber band of the SelectionTool mode from the press: the units it
    // contains toggle their selection (the others stay selected only with Shift).
    void SelectBand(uint32_t flags, VxIntPoint start, const VxIntPoint* firstMove = nullptr);
    // The cell tool's stroke from the press, held to one axis: the cells it crosses are split
    // along it (one undo step); a click toggles the text under it in the selection, gives it
    // the focus and returns to the select tool. The stroke itself records nothing.
    void SplitCellsTool(uint32_t flags, VxIntPoint start);
    // Drags the segment under the press of the line there sideways, its ends following the
    // mouse across the segment (an orthogonal route's end segments gain a corner so that
    // the route still starts and ends where it did): one undo step when it moved.
    bool DragLineSegment(VxIntPoint start, VxIntPoint first);
    // Moves (the border band) or sizes (the right or bottom edge, the corner) the page
    // under the press, keeping the paper's proportion when sizing; Esc puts it back. The
    // page is changed directly, not recorded.
    bool DragPage(VxIntPoint start, VxIntPoint first);
    // The zoom tool's band from the press: the view zooms so that the band fills the window
    // (zooming out: by the inverse), centred on the band; the band records nothing.
    void ZoomBand(bool in, uint32_t flags, VxIntPoint start, VxIntPoint first);
    // Moves the selected units of the active sheet with the mouse from the press at start,
    // first the move that started the drag: one undo step when it moved and committed.
    bool DragSelection(VxIntPoint start, VxIntPoint first);
    // Moves the rotation centre and its grip along with a drag; places both.
    void MoveRotateMarks(double dx, double dy);
    void SetRotateMarks(VxPoint centre, VxPoint handle);
    // Moves (handle 1) or sizes one unit by a frame handle (10..17) from the press at start,
    // Ctrl or the keep-ratio protect bit keeping its proportion; the dragged edge passing the
    // opposite one mirrors the unit and the drag goes on with the other handle. A text or an
    // element keeps even an unmoved drag. firstMove: a move already seen.
    bool DragUnit(VxUnit* unit, int handle, VxIntPoint start, const VxIntPoint* firstMove = nullptr);
    // The resize tool: the selected unit (else the highlighted one) with a handle under the
    // press is sized by it.
    bool ResizeByHandle(uint32_t flags, VxIntPoint start, VxIntPoint first);
    // Ctrl-drag with CtrlDup: copies of the selection are made where it stands and dragged;
    // a cancelled drag leaves no copy.
    bool DuplicateDrag(VxIntPoint start, VxIntPoint first);
    // The rotate tool: the selection turns about the rotation centre with the grip, in steps
    // of 5 degrees (45 with Ctrl); Esc or the right button cancel and return to the select
    // tool.
    bool RotateSelection();
    // Moves the rotation centre (snapped to the grid); a single selected unit takes it as
    // its rotation origin.
    void DragRotationCentre();
    // The pan tool: the view follows the mouse until the button goes up.
    void Pan(VxIntPoint start);
    // Remembers a press whose drag starts with the next move with the button held;
    // StartAwaitedDrag runs it (true when a drag ran; any move forgets the press).
    void AwaitDrag(int32_t tool, uint32_t flags, VxIntPoint point);
    bool StartAwaitedDrag(uint32_t flags, VxIntPoint point);
    // The unit that receives a pointer event at the client point, or null.
    VxUnit* FindEventTarget(std::u16string_view event, VxIntPoint point) const;
    // A unit's pointer and key handlers (Sender, X, Y), (Sender, Key), (Sender, Up): -1 when
    // none runs; the key, character and flag come back as the handler left them.
    int RunMouseEvent(VxUnit* unit, std::u16string_view event, double x, double y);
    int RunKeyDownEvent(VxUnit* unit, std::u16string_view event, int32_t& key);
    int RunKeyPressEvent(VxUnit* unit, std::u16string_view event, char16_t& ch);
    int RunWheelEvent(VxUnit* unit, std::u16string_view event, bool& up);

    // Hit tests.
    VxUnit* UnitAtPointExcept(VxIntPoint point, const VxUnit* except) const;
    VxUnit* NextFocusUnit(VxUnit* unit, bool forward) const;
    // The innermost unit under a client point, inside the element, with a script function
    // of that name and a body; an element whose inner units have none answers for itself.
    // Null when a disabled unit is in the way or nothing has the handler.
    VxUnit* HandlerUnitAtPoint(VxElement* element, std::u16string_view event, VxIntPoint point) const;
    // Whether a unit's bounds may stay as they are: normalised, and for a table cell on a
    // sheet (an unrotated text in select mode 1) overlapping no other cell of that sheet.
    bool CellFits(const VxUnit* unit) const;
    // The text that may take the focus now at a client point: the unit itself, inside
    // elements their children in z-order, for shapes and lines their label texts. Locked
    // units give null.
    VxUnit* EditableTextAt(VxUnit* unit, VxIntPoint point) const;

    // The page: the document's sheet of paper over the paper settings of FileFields(),
    // made on first use and owned by the document.
    VxPage* Page();

    // Painting and printing (vx_document_paint.cpp). PaintTo draws one unit (a hidden one
    // too), the members of a selection group, or with null the page and every shown unit
    // of the sheets that are active or shown. PaintIn draws the range scaled into a
    // width x height rectangle of dc, keeping its aspect. Print asks the print dialog and
    // prints the chosen sheets; it returns the number of pages printed.
    void PaintTo(VxGraphics& dc, VxUnit* unit = nullptr);
    void PaintIn(VxGraphics& dc, int32_t width, int32_t height);
    int Print();
    bool IsPrinting() const { return printing_; }

    // Z-order commands of units (change 46 through the hub).
    int BringToFront(VxUnit* unit, bool toTop);
    int SendToBack(VxUnit* unit, bool toBottom);

    // Units made without the mouse tools, each command one undo step (vx_unit_factory).
    // One unit of the class name ("text", "shape", "rect", "circle", "line", "linkline",
    // "element" or a library shape's name; case ignored) with the bounds, added to the
    // sheet; null for any other name.
    VxUnit* CreateUnit(VxSheet* sheet, std::u16string_view className, double left, double top, double width,
                       double height);
    // The selection of the active sheet combined into one new element, selected; null for
    // fewer than two selected units or when one is protected against deletion.
    VxElement* MergeElement();
    // Every selected combined element of the active sheet replaced by its units.
    void SplitElement();
    // Copies of the group's units pasted into the sheet where they stand, selected; the
    // sheet's selection group, or null when the sheet or the group is missing.
    VxGroup* CopyGroup(VxSheet* sheet, VxGroup* group);

private:
    // Input helpers (vx_document_input.cpp).
    void SelectClick(uint32_t flags, VxIntPoint point);
    void MoveToolClick(uint32_t flags, VxIntPoint point);
    void TextToolDown(uint32_t flags, VxIntPoint point);
    bool FireLButtonDown(VxIntPoint point);
    void ShowUnitHint(VxIntPoint point);
    bool MoveFocus(int32_t key, uint32_t flags);
    void ZoomClick(VxIntPoint point, bool in);
    static void OnSheetInserted(VxList* list, void* item);
    static void OnSheetRemoved(VxList* list, void* item);
    bool Recordable(const VxUnit* unit) const;
    void Push(const VxChange& record);
    void RemoveUnit(VxElement* element, VxUnit* unit);
    void ApplyTableBorders(VxUnit* selection, double outer, double inner);
    void ResetDefaults();
    // Empties the sheet list and deletes its sheets (no notification); a sheet that moved
    // on to a trial read's taker comes back first, so that it goes without a trace there.
    void DeleteAllSheets();
    // A stand-in's sheet that has been read moves on to the document that is to take it,
    // while its units are still in the caches: taking a large document's content would
    // otherwise fetch every unit from memory again. Until then the sheet stays in the
    // stand-in's list, which is all that is asked of it; a read that fails or is done again
    // takes it back as its sheets go (DeleteAllSheets).
    void PassOnReadSheet(VxSheet* sheet);
    // A sheet of a trial read joins this document's units (not yet its list).
    void MoveInReadSheet(VxSheet* sheet);
    void BeforeBarScroll();
    void DropClientBounds();

    int32_t version_ = kVxEngineVersion;
    // The sheets in their order, and an index from each name, folded to lower case, to
    // the first sheet of that name, beside the numbers that names "sheet" + digits claim
    // (what MakeUniqueName(u"sheet") counts). Both are kept in step with every add,
    // removal and rename while the names are unique; otherwise they are built again at the
    // next use. They are updated before the list's callbacks run, so a host that looks a
    // sheet up when told of its arrival or departure finds the list as it now stands.
    struct SheetList : VxUnitList {
        SheetList(VxDocument* d) : VxUnitList(d, 5) {}
        int Add(void* item) override;
        void Insert(void* item, int index) override;
        void Extract(int index) override;
        void Clear(bool deleteItems) override;
        void Move(int from, int to) override;
        VxUnit* ByName(std::u16string_view name) const;
        void Renaming(const VxUnit* sheet, std::u16string_view name);
        // MakeUniqueName(u"sheet"), without a pass over the sheets while no two of them
        // claim one number.
        std::u16string UniqueName() const;
        // Keeps no index until one is asked for, and may take over another list's.
        void DropIndex() {
            indexed_ = false;
            mayTakeIndex_ = true;
        }
        // Takes over the index of other when this list holds the same sheets in the same
        // order and has been neither indexed nor changed but by additions since DropIndex
        // (a sheet renamed meanwhile would stand in other's index under its old name);
        // other keeps no index.
        void TakeIndexOf(SheetList& other);

    private:
        static std::u16string Key(std::u16string_view name);
        // The number a name claims: "sheet" (any case) and digits, read as MakeUniqueName
        // reads them; 0 for none, -1 for one it would not simply mark as taken.
        static int ClaimOf(std::u16string_view name);
        void Index() const;
        void Claim(std::u16string_view name, int step) const;
        // Indexes a sheet that joins the list at index.
        void Joining(const VxUnit* sheet, int index);

        mutable std::unordered_map<std::u16string, VxUnit*> byName_;
        mutable std::unordered_map<int, int> claims_;  // number -> sheets that claim it
        mutable int oddClaims_ = 0;   // numbers claimed twice, and claims not simply kept
        mutable int lowestFree_ = 1;  // no number below it is free
        mutable bool indexed_ = false;  // both hold every sheet of the list
        mutable bool unique_ = true;    // and no two sheets share a name
        bool mayTakeIndex_ = false;     // see TakeIndexOf
    } sheets_;
    VxSheet* activeSheet_ = nullptr;
    // The sheet DeleteAllSheets is deleting (already out of the list).
    const VxUnit* leavingSheet_ = nullptr;
    std::unique_ptr<VxUndoBuffer> undo_;
    int32_t tool_ = kVxDefaultTool;
    bool modified_ = false;
    double zoom_ = 1.0;
    VxRect range_;
    std::u16string caption_;
    int32_t scrollBars_ = 3;
    int32_t pendingSheetIndex_ = 0;
    int32_t coordinate_ = 0;
    int32_t gridSize_ = 8;
    int32_t updateLock_ = 0;
    bool design_;
    bool loaded_ = true;
    bool scriptsBlocked_ = false;
    bool noPaint_ = false;
    bool zoomLineWidth_ = true;
    bool showSelection_ = false;
    bool handleDirty_ = true;
    VxDocScroll scroll_{*this};
    VxPoint rotateCenter_;
    VxPoint rotateHandle_;
    int32_t modalResult_ = 0;
    bool formLoop_ = false;
    bool focusOnClick_ = true;
    std::u16string fileName_;
    std::u16string unitName_;
    VxDocumentFileFields fileFields_;
    VxHostCallback hostCallback_ = nullptr;
    VxErrorHandler errorHandler_ = nullptr;
    VxControlEvents* host_ = nullptr;
    VxLoadRecord* loadRecord_ = nullptr;

    // Guards of the hub.
    int32_t callbackDepth_ = 0;
    int32_t hubDepth_ = 0;
    bool replaying_ = false;
    int lastHubError_ = 0;
    std::vector<const VxUnit*> inFlight_;

    // Painting and printing.
    bool printing_ = false;
    struct BitmapDeleter {
        void operator()(kv::draw::Bitmap* bitmap) const;
    };
    std::unique_ptr<kv::draw::Bitmap, BitmapDeleter> backBuffer_;
    // The background fill as the view paints it (made on first use).
    void PaintBackground(VxGraphics& dc, const VxIntRect* rects, int count);
    struct BackgroundDeleter {
        void operator()(VxBackgroundUnit* unit) const;
    };
    std::unique_ptr<VxBackgroundUnit, BackgroundDeleter> background_;
    std::unique_ptr<VxDocWindow> window_;
    // Last member: the page goes first when the document is destroyed, while the lists it
    // is forgotten in still exist.
    struct PageDeleter {
        void operator()(VxPage* page) const;
    };
    std::unique_ptr<VxPage, PageDeleter> page_;
};

}  // namespace vx
VX_PUBLIC_END
