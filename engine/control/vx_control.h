// VxControl: the engine's front door, the control a host places in one of its windows. It
// owns at most one document, made by Design (for editing) or Run (for running), whose
// window it shows as a child filling its own area; it drives the document through the
// members of Ivxctrl and tells the host what happens through the control's events.
//
// C++ hosts call the members below; automation hosts reach the same members through
// Dispatch() by DISPID or by name, and listen through Advise (IvxctrlEvents, events by
// VxControlEvent DISPID). A C++ host can also listen with a VxControlEvents of its own
// (SetListener): every event reaches it first, then the advised sinks.
//
// Conventions: without a document a member does nothing (AboutBox, AddFunction and
// Execute work without one); members that can fail return 0 or the negative engine error
// code (also the HRESULT through dispatch). Units, sheets and elements are the engine's
// own objects here; through dispatch they are their wrappers (vx_automation.h).
//
// The first control made starts the engine for the process (library folder, fonts, the
// host of the script built-ins); the engine stops when the program's application object
// goes and no control is left. Widgets need a QApplication.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/api/export.h"
#include "engine/control/vx_automation.h"
#include "engine/control/vx_control_events.h"
#include "platform/com/event_sinks.h"

namespace kv::draw {
class Bitmap;
}

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxElement;
class VxScriptValue;
enum class VxMemberAccess;
class VxGraphics;
class VxSheet;
class VxUnit;

class VxControl : public QWidget, private VxControlEvents {
public:
    explicit VxControl(QWidget* parent = nullptr);
    ~VxControl() override;
    VxControl(const VxControl&) = delete;
    VxControl& operator=(const VxControl&) = delete;

    // The owned document (null before Design or Run).
    VxDocument* Document() const { return document_; }

    // --- events -------------------------------------------------------------------------
    void SetListener(VxControlEvents* listener) { listener_ = listener; }
    kv::com::HRESULT Advise(IDispatch* sink, uint32_t* cookie) { return sinks_.Advise(sink, cookie); }
    kv::com::HRESULT Unadvise(uint32_t cookie) { return sinks_.Unadvise(cookie); }
    // The control's Ivxctrl object (no reference added); its members fail with E_FAIL once
    // the control is gone.
    IDispatch* Dispatch() const { return dispatch_; }

    // --- documents and files ------------------------------------------------------------
    // Opens the file for editing (Design) or running (Run): a document of the same mode is
    // reset and reused, another one is dropped (Design clears its modified flag first) and
    // a new one made on a borderless child window. The file is loaded with its errors
    // reported through OnError, and shown. -1133 while the document's form loop, one of its
    // scripts or one of the control's event handlers runs (the document stays).
    int Design(std::u16string_view file);
    int Run(std::u16string_view file);
    bool IsDesign() const;
    // Resets the document and loads the file (errors through OnError), then shows it.
    void LoadFromFile(std::u16string_view file);
    // True when the file was written (an empty name asks the user for one).
    bool SaveToFile(std::u16string_view file);
    // A text SaveToBuffer made, or either file form as UTF-16 text. 0 or the error.
    int LoadFromBuffer(std::u16string_view data);
    std::optional<std::u16string> SaveToBuffer() const;
    std::optional<std::u16string> FileName() const;
    bool Modified() const;
    void SetModified(bool on);
    // Whether the document is the library document whose sheets units may be made of;
    // false makes no document the library, whichever it was.
    bool Library() const;
    void SetLibrary(bool on);
    // Runs a script text: for the document with its active sheet as context (errors reach
    // OnError; the result is 0 either way), or without a document (the error is the result
    // and goes to the trace output). The script's result goes to *result when it ran.
    int Execute(std::u16string_view macro, Variant* result);
    // Adds a native function to every script of the process (replacing one of that name):
    // signature characters, return character (low byte of ret), callback.
    void AddFunction(std::u16string_view name, std::u16string_view params, int32_t ret, void* callback);
    // The built-in about form, shown modally.
    void AboutBox();
    // The page-setup form for the document; true when it closed with 1.
    bool SetPage();
    // The document window's handle (engine handle table); 0 without a document.
    int32_t Handle() const;

    // --- sheets -------------------------------------------------------------------------
    VxSheet* AddSheet();
    int32_t SheetCount() const;
    int32_t ActiveSheetIndex() const;             // -1 without a document
    int SetActiveSheetIndex(int32_t index);       // -1111 out of range
    VxSheet* ActiveSheet() const;
    int SetActiveSheet(VxSheet* sheet);           // -1113 not one of the document's
    int Sheets(int32_t index, VxSheet** sheet) const;  // -1111 out of range or no document
    int32_t FindSheet(VxSheet* sheet) const;      // -1 not one of them, 0 without document
    VxSheet* SheetByName(std::u16string_view name) const;
    int DeleteSheet(VxSheet* sheet);              // -1141 not one of them
    // A new sheet with a copy of the element's (or sheet's) content, named after it unless
    // a sheet has that name already.
    VxSheet* CopySheet(VxElement* element);

    // --- view -----------------------------------------------------------------------------
    double Zoom() const;
    int SetZoom(double zoom);                     // -1166 outside 0.00001..100000
    void ZoomIn() { Command(u"ZoomIn"); }
    void ZoomOut() { Command(u"ZoomOut"); }
    void ZoomFit();
    void ZoomFitWidth();
    void ScrollTo(double x, double y);
    void ScrollBy(double dx, double dy);
    void ScrollToCenter(double x, double y);
    int32_t Coordinate() const;
    void SetCoordinate(int32_t mode);
    int32_t ScrollBars() const;
    void SetScrollBars(int32_t mode);
    int32_t GridSize() const;
    void SetGridSize(int32_t size);               // 4..32, else ignored
    bool ZoomLineWidth() const;
    void SetZoomLineWidth(bool on);
    bool ShowSelection() const;
    void SetShowSelection(bool on);
    bool ClickActive() const;
    void SetClickActive(bool on);
    bool Focused() const;
    void SetFocused(bool on);
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    double Range(int edge) const;                 // 0 left, 1 top, 2 right, 3 bottom
    void SetRange(int edge, double value);
    void Print();
    void PaintTo(VxGraphics& dc);
    void PaintIn(VxGraphics& dc, int32_t width, int32_t height);

    // --- background, unit text and paper -------------------------------------------------
    int32_t BackColor() const;
    void SetBackColor(int32_t color);
    int32_t FrontColor() const;
    void SetFrontColor(int32_t color);
    int32_t Pattern() const;
    void SetPattern(int32_t pattern);
    std::optional<std::u16string> Picture() const;
    void SetPicture(std::optional<std::u16string> file);
    std::optional<std::u16string> PictureData() const;
    void SetPictureData(std::optional<std::u16string> data);
    // A copy of the background picture at its natural size; false without one.
    bool PictureBitmap(kv::draw::Bitmap* out) const;
    // Replaces the background picture by one of the bitmap; null removes it.
    void SetPictureBitmap(const kv::draw::Bitmap* bitmap);
    std::optional<std::u16string> Unit() const;
    void SetUnit(std::u16string_view text);
    bool PaperVisible() const;
    void SetPaperVisible(bool on);
    int32_t PaperOrientation() const;
    void SetPaperOrientation(int32_t orientation);  // 1 or 2, else ignored
    // The page's left, top, right, bottom, paper width, height (0..5) and margins left,
    // top, right, bottom (6..9).
    double Paper(int field) const;
    void SetPaper(int field, double value);

    // --- editing ---------------------------------------------------------------------------
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    bool CanPaste() const;
    void BeginUpdate();
    void EndUpdate();
    // The select tool and the keyboard focus for the document window.
    void Edit() { Command(u"Edit"); }
    VxUnit* NewUnit(std::u16string_view className, int32_t param);
    bool NewTable(int32_t columns, int32_t rows);   // false unless both are 1..32
    int DeleteSelection();
    void SetBorder(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t horz, int32_t vert);
    VxUnit* UnitAtCursor(VxUnit* except) const;
    VxUnit* UnitAtPoint(double x, double y, VxUnit* except) const;
    // Members that forward to the document's operation of the same name; the tools act on
    // the next click in the document window.
    // The clipboard's units are placed at the next click.
    void Paste();
    void Rotate() { Command(u"Rotate"); }
    void MoveSheet() { Command(u"MoveSheet"); }
    void MoveSelection() { Command(u"MoveSelection"); }
    void ChangeLine() { Command(u"ChangeLine"); }
    void SplitText() { Command(u"SplitText"); }
    void AddPoint() { Command(u"AddPoint"); }
    void DeletePoint() { Command(u"DeletePoint"); }
    void InsertCol() { Command(u"InsertCol"); }
    void InsertRow() { Command(u"InsertRow"); }
    void DeleteCol() { Command(u"DeleteCol"); }
    void DeleteRow() { Command(u"DeleteRow"); }
    void MergeText() { Command(u"MergeText"); }
    void MergeElement() { Command(u"MergeElement"); }
    void SplitElement() { Command(u"SplitElement"); }
    void ReverseLine() { Command(u"ReverseLine"); }
    void CopyToClipboard() { Command(u"CopyToClipboard"); }
    void PasteFromClipboard() { Command(u"PasteFromClipboard"); }
    void SelectAll() { Command(u"SelectAll"); }
    void MergeLine() { Command(u"MergeLine"); }
    void SplitLine() { Command(u"SplitLine"); }
    void Mirror(int32_t direction) { Command(u"Mirror", direction); }
    void AlignSelection(int32_t type) { Command(u"AlignSelection", type); }

private:
    friend class VxControlAutomation;
    // Calls the document's form member of that name without arguments (with one integer
    // argument when it takes one); 0 or its error.
    int Command(std::u16string_view name, int32_t argument = 0);
    // Design and Run.
    int Open(std::u16string_view file, bool design);
    // The document window covers the control's area.
    void FitDocumentWindow();
    // Calls the document's form member of that name (the script view of the document);
    // 0 or its error.
    int FormMember(std::u16string_view name, VxMemberAccess access, std::initializer_list<VxScriptValue*> args,
                   VxScriptValue* result) const;
    void resizeEvent(QResizeEvent* event) override;

    // The events, from the document's notifications.
    VxPoint CursorClientPosition() const override;
    void OnMouseMove(double x, double y) override;
    void OnSelectChange() override;
    void OnAddSheet(VxSheet* sheet) override;
    void OnDeleteSheet(VxSheet* sheet) override;
    void OnAddUnit(VxUnit* unit) override;
    void OnDeleteUnit(VxUnit* unit) override;
    void OnLinkChanged(VxUnit* unit) override;
    void OnLButtonDown(double x, double y) override;
    void OnModifyChange(bool modified) override;
    void OnError(std::u16string_view text) override;
    void OnLButtonUp(double x, double y) override;
    void OnOrgChanged() override;
    void OnRButtonDown(double x, double y) override;
    void OnClick() override;
    void OnDblClick() override;
    void OnZoomChange(double zoom) override;
    void OnSheetChange(VxSheet* sheet) override;
    void OnKeyDown(int32_t key) override;
    void OnMouseWheel(bool forward) override;
    void OnCommand(VxUnit* unit, std::u16string_view text) override;
    void OnOrgChanging() override;
    void Fire(int32_t event, std::vector<Variant> args = {});

    VxDocument* document_ = nullptr;
    VxControlEvents* listener_ = nullptr;
    kv::com::EventSinks sinks_{kIvxctrlEventsIid};
    IDispatch* dispatch_ = nullptr;
};

}  // namespace vx
VX_PUBLIC_END
