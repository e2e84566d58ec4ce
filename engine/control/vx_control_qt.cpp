// The control: its document, the members of Ivxctrl, its events, and its automation object.
#include "engine/control/vx_control.h"

#include <QResizeEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_engine_host.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_forms.h"
#include "engine/control/vx_handles.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_background.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_resources.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_descriptors.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"
#include "engine/script/vx_script_value.h"
#include "platform/ui/window.h"

namespace vx {

using kv::com::Bstr;
using kv::com::DispatchArgs;
using kv::com::DispatchTable;
using kv::com::E_FAIL;
using kv::com::S_FALSE;
using kv::com::S_OK;

namespace {

// The document tool that Paste selects. The control's Paste inserts nothing itself, it only hands
// this number to SetTool.
constexpr int32_t kToolPaste = 116;
// The number of the resource form that AboutBox loads into its own temporary document.
constexpr int kAboutForm = 102;

// Script values the control hands to the document's form members.
std::unique_ptr<VxScriptValue> IntValue(int32_t n) {
    // The type tag and the payload field have to be set as a pair, because readers pick the field
    // by the tag. The unique_ptr must stay alive in the caller until FormMember returns, since
    // FormMember takes raw pointers and owns none of them.
    auto v = std::make_unique<VxScriptValue>();
    v->type = kVxInt;
    v->payload.i = n;
    return v;
}
// Unlike IntValue, this value carries storage: the text is allocated through VxAllocString, and
// owned = 1 records that the allocation belongs to this value. A string payload set without an
// allocation of its own must not carry that mark.
std::unique_ptr<VxScriptValue> StringValue(std::u16string_view text) {
    auto v = std::make_unique<VxScriptValue>();
    v->type = kVxString;
    v->payload.s = VxAllocString(text);
    v->owned = 1;
    return v;
}
// The object field of the payload is read only after the type tag says it holds an object. A
// result of another type, such as a number, gives null, so NewUnit can pass whatever came back
// straight to here.
VxUnit* ResultUnit(const VxScriptValue& v) { return VxIsObjectType(v.type) ? VxScriptObjectUnit(v.payload.obj) : nullptr; }

// Looks at every sheet, not just the active one, because a script can still be running on a sheet
// that is no longer shown. A document without sheets counts as not busy.
bool AnySheetBusy(const VxDocument& document) {
    for (int i = 0; i < document.GetSheetCount(); ++i)
        if (document.GetSheet(i)->IsBusy()) return true;
    return false;
}

// The document may not be replaced or reset under something of its own that runs: its
// form loop, one of its scripts, an event handler of its host.
bool DocumentInUse(const VxDocument& document) {
    // Open and LoadFromFile ask this before they reset or delete the document. Any one of the
    // three conditions is enough, since code further up the call stack would return into an object
    // whose contents had gone.
    return document.InFormLoop() || document.InHostCallback() || AnySheetBusy(document);
}

}  // namespace

// --- the automation object -------------------------------------------------------------------

class VxControlAutomation : public kv::com::DispatchObject<VxControlAutomation, Ivxctrl> {
public:
    // The object stores a plain pointer and does not keep the control alive. It is reference
    // counted, so a client may hold it longer than the control exists, and that is what Detach is
    // for.
    explicit VxControlAutomation(VxControl* control) : control_(control) {}
    // Called first in the control's destructor. From then on the null pointer makes each handler
    // built by On answer E_FAIL instead of reaching the control.
    void Detach() { control_ = nullptr; }
    static const DispatchTable<VxControlAutomation>& Table();

private:
    using Handler = DispatchTable<VxControlAutomation>::Handler;
    using Body = std::function<HRESULT(VxControl&, const DispatchArgs&, Variant*)>;
    // Every member fails once the control is gone.
    static Handler On(Body body) {
        // The body is captured by value because the handler is stored in the static table and
        // outlives the function that built it. The control is looked up at the time of each call,
        // not when the table is built, which lets one table serve every control.
        return [body](VxControlAutomation& self, const DispatchArgs& a, Variant* r) -> HRESULT {
            return self.control_ ? body(*self.control_, a, r) : E_FAIL;
        };
    }
    // Not owned. Null once Detach has run, and On is the place that tests it, so a new member
    // should be registered through On.
    VxControl* control_;
};

namespace {

using Args = const DispatchArgs&;

// These short helpers give all table entries one calling pattern: convert, leave on a negative
// HRESULT, then act. Only negative codes stop a member, so a positive success code such as S_FALSE
// passes.
HRESULT Int(Args a, size_t i, int32_t* out) { return a.Int32(i, out); }
HRESULT Dbl(Args a, size_t i, double* out) { return a.Double(i, out); }
// A boolean argument is true when its low 16 bits are not zero.
HRESULT Flag(Args a, size_t i, bool* out) {
    // A variant that refers to another variable is resolved first, then a VT_BOOL is read directly
    // and other types go through the integer conversion. Examples: 2 gives true, -1 gives true,
    // but 65536 (0x10000) gives false because its low 16 bits are zero.
    const Variant raw = a.Raw(i).Dereferenced();
    int32_t n = 0;
    if (raw.BaseType() == kv::com::VT_BOOL) n = raw.AsBool();
    else if (HRESULT hr = a.Int32(i, &n); hr < 0) return hr;
    *out = (n & 0xFFFF) != 0;
    return S_OK;
}
HRESULT Text(Args a, size_t i, Bstr* out) { return a.String(i, out); }
// A unit argument: an engine wrapper or null; anything else -1113.
HRESULT UnitArg(Args a, size_t i, VxUnit** out) {
    // There are three outcomes: a null object succeeds with a null unit, an engine wrapper
    // succeeds with its unit, and a foreign object fails. Success therefore does not promise a
    // unit, and members that go on to use it have to cope with null.
    IDispatch* object = nullptr;
    if (HRESULT hr = a.Object(i, &object); hr < 0) return hr;
    *out = UnitOfObject(object);
    return object != nullptr && *out == nullptr ? kErrParamMismatch : S_OK;
}
// The way out for units, as UnitArg is the way in. Members that return a unit or sheet use it, and
// so do the events that carry one.
Variant Wrap(VxUnit* unit) { return Variant::Dispatch(VxAutomationObject(unit)); }
Variant OptionalText(const std::optional<std::u16string>& text) {
    return text ? Variant::String(Bstr(*text)) : Variant::String(Bstr::Null());
}
// Keeps a null string apart from an empty one: null becomes no value, while an empty text stays a
// value of length zero. OptionalText does the reverse for results.
std::optional<std::u16string> TextOrNull(const Bstr& b) {
    return b.IsNull() ? std::nullopt : std::optional<std::u16string>(b.Text());
}

}  // namespace

// The table is built on the first call and shared by all automation objects, so nothing in it may
// refer to a particular control. The numbers are dispatch ids that clients can bind to directly,
// so an id has to stay with its member. A new member needs an unused number.
const DispatchTable<VxControlAutomation>& VxControlAutomation::Table() {
    static const DispatchTable<VxControlAutomation> table = [] {
        // The builders that capture t by reference run only while this initializer runs. The
        // handlers they store must capture by value, because t and the other locals are gone once
        // the table has been returned.
        DispatchTable<VxControlAutomation> t;
        using C = VxControl;
        // Small builders for the common shapes of members.
        auto method0 = [&t](kv::com::DISPID id, const char16_t* name, void (C::*m)()) {
            // For members without arguments and without a result. The caller gets S_OK whatever
            // happens inside, so a member whose return code matters needs its own entry, as
            // DeleteSelection has.
            t.Method(id, name, 0, On([m](C& c, Args, Variant*) -> HRESULT {
                (c.*m)();
                return S_OK;
            }));
        };
        // Returns just the handler and registers nothing. That lets it serve as the getter of a
        // property (Library, Modified) and equally as the body of a method without arguments
        // (IsDesign, CanUndo).
        auto boolGet = [](bool (C::*get)() const) {
            return On([get](C& c, Args, Variant* r) -> HRESULT {
                *r = Variant::Bool((c.*get)());
                return S_OK;
            });
        };
        auto boolPut = [](void (C::*put)(bool)) {
            return On([put](C& c, Args a, Variant*) -> HRESULT {
                // The new value is looked up through ValueIndex, the place of the assigned value
                // among the arguments of a property put. If the conversion fails, the setter is
                // not called and the property keeps its value.
                bool v = false;
                if (HRESULT hr = Flag(a, a.ValueIndex(), &v); hr < 0) return hr;
                (c.*put)(v);
                return S_OK;
            });
        };
        auto intGet = [](int32_t (C::*get)() const) {
            return On([get](C& c, Args, Variant* r) -> HRESULT {
                *r = Variant::I4((c.*get)());
                return S_OK;
            });
        };
        auto intPut = [](void (C::*put)(int32_t)) {
            return On([put](C& c, Args a, Variant*) -> HRESULT {
                int32_t v = 0;
                if (HRESULT hr = Int(a, a.ValueIndex(), &v); hr < 0) return hr;
                (c.*put)(v);
                return S_OK;
            });
        };
        // A getter with no value answers with a null string, not an empty one, so a client can
        // tell "no document" or "no picture" from a text that is empty.
        auto textGet = [](std::optional<std::u16string> (C::*get)() const) {
            return On([get](C& c, Args, Variant* r) -> HRESULT {
                *r = OptionalText((c.*get)());
                return S_OK;
            });
        };
        auto scroll = [&t](kv::com::DISPID id, const char16_t* name, void (C::*m)(double, double)) {
            t.Method(id, name, 2, On([m](C& c, Args a, Variant*) -> HRESULT {
                // Both coordinates are converted before the member is called, so a bad second
                // argument leaves the view where it was.
                double x = 0, y = 0;
                if (HRESULT hr = Dbl(a, 0, &x); hr < 0) return hr;
                if (HRESULT hr = Dbl(a, 1, &y); hr < 0) return hr;
                (c.*m)(x, y);
                return S_OK;
            }));
        };
        // One getter and setter pair serves a whole group of properties. The number in which is
        // fixed when the entry is built and passed on at each call, so reading RangeRight,
        // registered with 2, becomes Range(2).
        auto edge = [&t](kv::com::DISPID id, const char16_t* name, double (C::*get)(int) const,
                         void (C::*put)(int, double), int which) {
            t.Property(id, name,
                       On([get, which](C& c, Args, Variant* r) -> HRESULT {
                           *r = Variant::R8((c.*get)(which));
                           return S_OK;
                       }),
                       On([put, which](C& c, Args a, Variant*) -> HRESULT {
                           double v = 0;
                           if (HRESULT hr = Dbl(a, 0, &v); hr < 0) return hr;
                           (c.*put)(which, v);
                           return S_OK;
                       }));
        };

        // -552 is the dispatch id that COM reserves for a control's about box, so containers can
        // find the member without knowing its name.
        t.Method(-552, u"AboutBox", 0, On([](C& c, Args, Variant*) -> HRESULT {
            c.AboutBox();
            return S_OK;
        }));
        t.Method(1, u"SetBorder", 6, On([](C& c, Args a, Variant*) -> HRESULT {
            // All six values are converted before SetBorder is called. If the fourth cannot be
            // converted, the call fails and no border has changed.
            int32_t v[6] = {};
            for (size_t i = 0; i < 6; ++i)
                if (HRESULT hr = Int(a, i, &v[i]); hr < 0) return hr;
            c.SetBorder(v[0], v[1], v[2], v[3], v[4], v[5]);
            return S_OK;
        }));
        t.Method(2, u"IsDesign", 0, boolGet(&C::IsDesign));
        t.Method(3, u"LoadFromFile", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            Bstr name;
            if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
            c.LoadFromFile(name.Text());
            return S_OK;
        }));
        t.Method(4, u"SaveToFile", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            Bstr name;
            if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
            return c.SaveToFile(name.Text()) ? S_FALSE : S_OK;
        }));
        t.Method(5, u"SetPage", 0, On([](C& c, Args, Variant* r) -> HRESULT {
            *r = Variant::Bool(c.SetPage());
            return S_OK;
        }));
        t.Method(6, u"LoadFromBuffer", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            Bstr data;
            if (HRESULT hr = Text(a, 0, &data); hr < 0) return hr;
            // The loader's code goes back to the client as the result of the call. LoadFromFile
            // differs here: its member returns nothing, so the client sees S_OK once the name has
            // been converted.
            return c.LoadFromBuffer(data.Text());
        }));
        t.Property(7, u"Handle", intGet(&C::Handle));
        t.Property(8, u"Library", boolGet(&C::Library), boolPut(&C::SetLibrary));
        t.Method(11, u"SaveToBuffer", 0, On([](C& c, Args, Variant* r) -> HRESULT {
            // The result is written only when there is a text. Without a document it is left as
            // the caller passed it, and the call still succeeds.
            if (auto text = c.SaveToBuffer()) *r = Variant::String(Bstr(*text));
            return S_OK;
        }));
        t.Method(12, u"AddSheet", 0, On([](C& c, Args, Variant* r) -> HRESULT {
            *r = Wrap(c.AddSheet());
            return S_OK;
        }));
        t.Property(13, u"BackColor", intGet(&C::BackColor), intPut(&C::SetBackColor));
        t.Property(14, u"FrontColor", intGet(&C::FrontColor), intPut(&C::SetFrontColor));
        t.Property(15, u"Pattern", intGet(&C::Pattern), intPut(&C::SetPattern));
        t.Property(16, u"Picture", textGet(&C::Picture), On([](C& c, Args a, Variant*) -> HRESULT {
            Bstr name;
            if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
            // TextOrNull passes a null name on as no value, and SetPicture then turns it into an
            // empty file name. Null and "" therefore have the same effect here, although the
            // getter reports a missing picture as null.
            c.SetPicture(TextOrNull(name));
            return S_OK;
        }));
        t.Property(17, u"FileName", textGet(&C::FileName));
        // Bitmap handles are the engine's handle table's: the background picture reads as a
        // handle that a unit's PictureBitmap takes, and a bitmap, unit picture or background
        // handle replaces the picture (0 removes it); other numbers give -1113.
        t.Property(18, u"PictureBitmap",
                   On([](C& c, Args, Variant* r) -> HRESULT {
                       *r = Variant::I4(c.Document() != nullptr ? VxBackgroundBitmapHandle(*c.Document()) : 0);
                       return S_OK;
                   }),
                   On([](C& c, Args a, Variant*) -> HRESULT {
                       // The order of the tests decides what the client sees. An argument that is
                       // no number fails even without a document, any number is accepted and
                       // ignored without one, and only then do zero and unknown handles matter.
                       int32_t handle = 0;
                       if (HRESULT hr = Int(a, 0, &handle); hr < 0) return hr;
                       if (c.Document() == nullptr) return S_OK;
                       if (handle == 0) {
                           c.SetPictureBitmap(nullptr);
                           return S_OK;
                       }
                       // The handle is resolved into a local bitmap before the document is
                       // touched, so an unknown handle leaves the present background picture in
                       // place.
                       kv::draw::Bitmap bitmap;
                       if (!VxBitmapOfHandle(handle, &bitmap)) return kErrParamMismatch;
                       c.SetPictureBitmap(&bitmap);
                       return S_OK;
                   }));
        t.Property(19, u"Zoom",
                   On([](C& c, Args, Variant* r) -> HRESULT {
                       *r = Variant::R8(c.Zoom());
                       return S_OK;
                   }),
                   On([](C& c, Args a, Variant*) -> HRESULT {
                       double z = 0;
                       if (HRESULT hr = Dbl(a, 0, &z); hr < 0) return hr;
                       // SetZoom's code is returned as it is, so a zoom outside the allowed range
                       // is reported to the client as an error and not silently clipped.
                       return c.SetZoom(z);
                   }));
        t.Method(21, u"CopySheet", 1, On([](C& c, Args a, Variant* r) -> HRESULT {
            VxUnit* unit = nullptr;
            if (HRESULT hr = UnitArg(a, 0, &unit); hr < 0) return hr;
            auto* element = dynamic_cast<VxElement*>(unit);
            // Only a unit that exists but is no element is an error. A null argument passes this
            // test, because the cast of null is null too, and CopySheet answers it with null.
            if (unit != nullptr && element == nullptr) return kErrParamMismatch;
            *r = Wrap(c.CopySheet(element));
            return S_OK;
        }));
        t.Property(22, u"SheetCount", intGet(&C::SheetCount));
        method0(23, u"ZoomIn", &C::ZoomIn);
        method0(24, u"ZoomOut", &C::ZoomOut);
        method0(25, u"ZoomFit", &C::ZoomFit);
        method0(26, u"ZoomFitWidth", &C::ZoomFitWidth);
        method0(27, u"Print", &C::Print);
        t.Property(28, u"ActiveSheetIndex", intGet(&C::ActiveSheetIndex), On([](C& c, Args a, Variant*) -> HRESULT {
            int32_t i = 0;
            if (HRESULT hr = Int(a, 0, &i); hr < 0) return hr;
            return c.SetActiveSheetIndex(i);
        }));
        t.Method(29, u"FindSheet", 1, On([](C& c, Args a, Variant* r) -> HRESULT {
            VxUnit* unit = nullptr;
            if (HRESULT hr = UnitArg(a, 0, &unit); hr < 0) return hr;
            *r = Variant::I4(c.FindSheet(dynamic_cast<VxSheet*>(unit)));
            return S_OK;
        }));
        t.Method(30, u"SheetByName", 1, On([](C& c, Args a, Variant* r) -> HRESULT {
            Bstr name;
            if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
            *r = Wrap(c.SheetByName(name.Text()));
            return S_OK;
        }));
        t.Property(31, u"ActiveSheet",
                   On([](C& c, Args, Variant* r) -> HRESULT {
                       *r = Wrap(c.ActiveSheet());
                       return S_OK;
                   }),
                   On([](C& c, Args a, Variant*) -> HRESULT {
                       VxUnit* unit = nullptr;
                       if (HRESULT hr = UnitArg(a, 0, &unit); hr < 0) return hr;
                       return c.SetActiveSheet(dynamic_cast<VxSheet*>(unit));
                   }));
        // An indexed property: the trailing 1 is its parameter count, and the empty handler stands
        // where a setter would be. The result is filled in before the code is returned, so a bad
        // index gives both the error and the wrapping of a null sheet.
        t.Property(32, u"Sheets", On([](C& c, Args a, Variant* r) -> HRESULT {
                       int32_t i = 0;
                       if (HRESULT hr = Int(a, 0, &i); hr < 0) return hr;
                       VxSheet* sheet = nullptr;
                       const int rc = c.Sheets(i, &sheet);
                       *r = Wrap(sheet);
                       return rc;
                   }),
                   {}, 1);
        t.Method(33, u"DeleteSheet", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            VxUnit* unit = nullptr;
            if (HRESULT hr = UnitArg(a, 0, &unit); hr < 0) return hr;
            return c.DeleteSheet(dynamic_cast<VxSheet*>(unit));
        }));
        // The result variant is passed down to Execute, which writes it only when the macro has
        // run successfully.
        t.Method(34, u"Execute", 1, On([](C& c, Args a, Variant* r) -> HRESULT {
            Bstr macro;
            if (HRESULT hr = Text(a, 0, &macro); hr < 0) return hr;
            return c.Execute(macro.Text(), r);
        }));
        method0(35, u"ChangeLine", &C::ChangeLine);
        // Design and Run differ only in their id, their name and the member called, so one loop
        // registers both. The flag is captured by value, since the loop variable is gone when a
        // client calls.
        for (const bool design : {true, false})
            t.Method(design ? 36 : 37, design ? u"Design" : u"Run", 1, On([design](C& c, Args a, Variant*) -> HRESULT {
                Bstr name;
                if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
                return design ? c.Design(name.Text()) : c.Run(name.Text());
            }));
        // Proc is a handle of a host function the host registered (VxHandleKind::Function).
        t.Method(38, u"AddFunction", 4, On([](C& c, Args a, Variant*) -> HRESULT {
            // Everything is converted and the handle resolved before anything is registered, so a
            // failed call adds no function. The fourth argument is a handle number and not an
            // address, and VxHandleObject accepts it only as a Function handle.
            Bstr name, params;
            int32_t ret = 0, proc = 0;
            if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
            if (HRESULT hr = Text(a, 1, &params); hr < 0) return hr;
            if (HRESULT hr = Int(a, 2, &ret); hr < 0) return hr;
            if (HRESULT hr = Int(a, 3, &proc); hr < 0) return hr;
            void* callback = VxHandleObject(proc, VxHandleKind::Function);
            if (callback == nullptr) return kErrParamMismatch;
            c.AddFunction(name.Text(), params.Text(), ret, callback);
            return S_OK;
        }));
        scroll(39, u"ScrollToCenter", &C::ScrollToCenter);
        scroll(40, u"ScrollBy", &C::ScrollBy);
        scroll(88, u"ScrollTo", &C::ScrollTo);
        t.Property(41, u"Unit", textGet(&C::Unit), On([](C& c, Args a, Variant*) -> HRESULT {
            Bstr text;
            if (HRESULT hr = Text(a, 0, &text); hr < 0) return hr;
            c.SetUnit(text.Text());
            return S_OK;
        }));
        method0(42, u"InsertCol", &C::InsertCol);
        method0(43, u"InsertRow", &C::InsertRow);
        method0(44, u"DeleteCol", &C::DeleteCol);
        method0(45, u"DeleteRow", &C::DeleteRow);
        method0(46, u"MergeText", &C::MergeText);
        method0(47, u"SplitText", &C::SplitText);
        method0(48, u"Undo", &C::Undo);
        method0(49, u"Redo", &C::Redo);
        t.Method(50, u"CanUndo", 0, boolGet(&C::CanUndo));
        t.Method(51, u"CanRedo", 0, boolGet(&C::CanRedo));
        t.Method(52, u"CanPaste", 0, boolGet(&C::CanPaste));
        method0(53, u"Paste", &C::Paste);
        method0(54, u"Rotate", &C::Rotate);
        method0(55, u"MoveSheet", &C::MoveSheet);
        t.Property(56, u"Coordinate", intGet(&C::Coordinate), intPut(&C::SetCoordinate));
        method0(57, u"Edit", &C::Edit);
        t.Method(58, u"NewUnit", 2, On([](C& c, Args a, Variant* r) -> HRESULT {
            Bstr name;
            int32_t param = 0;
            if (HRESULT hr = Text(a, 0, &name); hr < 0) return hr;
            if (HRESULT hr = Int(a, 1, &param); hr < 0) return hr;
            *r = Wrap(c.NewUnit(name.Text(), param));
            return S_OK;
        }));
        t.Method(59, u"NewTable", 2, On([](C& c, Args a, Variant* r) -> HRESULT {
            int32_t cols = 0, rows = 0;
            if (HRESULT hr = Int(a, 0, &cols); hr < 0) return hr;
            if (HRESULT hr = Int(a, 1, &rows); hr < 0) return hr;
            *r = Variant::Bool(c.NewTable(cols, rows));
            return S_OK;
        }));
        t.Property(60, u"ClientWidth", intGet(&C::ClientWidth));
        t.Property(61, u"ClientHeight", intGet(&C::ClientHeight));
        t.Property(62, u"PaperOrientation", intGet(&C::PaperOrientation), intPut(&C::SetPaperOrientation));
        t.Property(63, u"ScrollBars", intGet(&C::ScrollBars), intPut(&C::SetScrollBars));
        t.Method(64, u"PaintTo", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            int32_t device = 0;
            if (HRESULT hr = Int(a, 0, &device); hr < 0) return hr;
            auto* dc = static_cast<VxGraphics*>(VxHandleObject(device, VxHandleKind::Device));
            // Whether a bad device handle is an error depends on the document. With one loaded the
            // caller gets the mismatch code, without one there is nothing to paint and the call
            // succeeds. PaintIn follows the same rule.
            if (dc == nullptr) return c.Document() ? kErrParamMismatch : S_OK;
            c.PaintTo(*dc);
            return S_OK;
        }));
        t.Method(65, u"PaintIn", 3, On([](C& c, Args a, Variant*) -> HRESULT {
            int32_t device = 0, w = 0, h = 0;
            if (HRESULT hr = Int(a, 0, &device); hr < 0) return hr;
            if (HRESULT hr = Int(a, 1, &w); hr < 0) return hr;
            if (HRESULT hr = Int(a, 2, &h); hr < 0) return hr;
            auto* dc = static_cast<VxGraphics*>(VxHandleObject(device, VxHandleKind::Device));
            if (dc == nullptr) return c.Document() ? kErrParamMismatch : S_OK;
            c.PaintIn(*dc, w, h);
            return S_OK;
        }));
        t.Property(66, u"GridSize", intGet(&C::GridSize), intPut(&C::SetGridSize));
        // UnitToShape, UnitToLine, UnitToText, UnitToElement: the same wrapper when its unit
        // is of that class (a sheet counts as an element), else null.
        const struct {
            // The four casts share one handler, and this table holds what differs between them. It
            // is local to the initializer, so the handler below copies the class id instead of
            // keeping a reference to the row.
            kv::com::DISPID id;
            const char16_t* name;
            int32_t classId;
        } casts[] = {{67, u"UnitToShape", kClassShape},
                     {68, u"UnitToLine", kClassLine},
                     {69, u"UnitToText", kClassText},
                     {70, u"UnitToElement", kClassElement}};
        for (const auto& cast : casts)
            t.Method(cast.id, cast.name, 1, On([classId = cast.classId](C&, Args a, Variant* r) -> HRESULT {
                // These members need no document: they look only at the unit they are given. A
                // unit of another class is no error and leads to the null result, as a null
                // argument does.
                VxUnit* unit = nullptr;
                if (HRESULT hr = UnitArg(a, 0, &unit); hr < 0) return hr;
                *r = Wrap(unit != nullptr && unit->ClassId() == classId ? unit : nullptr);
                return S_OK;
            }));
        method0(71, u"BeginUpdate", &C::BeginUpdate);
        method0(72, u"EndUpdate", &C::EndUpdate);
        method0(73, u"MergeElement", &C::MergeElement);
        method0(74, u"SplitElement", &C::SplitElement);
        t.Property(75, u"PictureData", textGet(&C::PictureData), On([](C& c, Args a, Variant*) -> HRESULT {
            Bstr text;
            if (HRESULT hr = Text(a, 0, &text); hr < 0) return hr;
            c.SetPictureData(text.Text());
            return S_OK;
        }));
        method0(76, u"ReverseLine", &C::ReverseLine);
        t.Property(77, u"Modified", boolGet(&C::Modified), boolPut(&C::SetModified));
        t.Property(78, u"ShowSelection", boolGet(&C::ShowSelection), boolPut(&C::SetShowSelection));
        t.Property(79, u"PaperVisible", boolGet(&C::PaperVisible), boolPut(&C::SetPaperVisible));
        t.Property(80, u"Focused", boolGet(&C::Focused), boolPut(&C::SetFocused));
        method0(81, u"CopyToClipboard", &C::CopyToClipboard);
        method0(82, u"PasteFromClipboard", &C::PasteFromClipboard);
        t.Method(83, u"Mirror", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            int32_t d = 0;
            if (HRESULT hr = Int(a, 0, &d); hr < 0) return hr;
            c.Mirror(d);
            return S_OK;
        }));
        t.Method(84, u"AlignSelection", 1, On([](C& c, Args a, Variant*) -> HRESULT {
            int32_t type = 0;
            if (HRESULT hr = Int(a, 0, &type); hr < 0) return hr;
            c.AlignSelection(type);
            return S_OK;
        }));
        // Registered without method0 so that the code of the form member reaches the client.
        // Through method0 a refused deletion would look like success.
        t.Method(85, u"DeleteSelection", 0, On([](C& c, Args, Variant*) -> HRESULT { return c.DeleteSelection(); }));
        method0(86, u"SelectAll", &C::SelectAll);
        method0(87, u"MergeLine", &C::MergeLine);
        method0(89, u"MoveSelection", &C::MoveSelection);
        method0(90, u"AddPoint", &C::AddPoint);
        method0(91, u"DeletePoint", &C::DeletePoint);
        method0(92, u"SplitLine", &C::SplitLine);
        t.Property(93, u"ClickActive", boolGet(&C::ClickActive), boolPut(&C::SetClickActive));
        // The last number is an index into the arrays in Range and SetRange, which run left, top,
        // right, bottom. Changing the order there means changing these four lines too.
        edge(94, u"RangeLeft", &C::Range, &C::SetRange, 0);
        edge(95, u"RangeTop", &C::Range, &C::SetRange, 1);
        edge(96, u"RangeRight", &C::Range, &C::SetRange, 2);
        edge(97, u"RangeBottom", &C::Range, &C::SetRange, 3);
        t.Method(98, u"UnitAtCursor", 1, On([](C& c, Args a, Variant* r) -> HRESULT {
            VxUnit* except = nullptr;
            if (HRESULT hr = UnitArg(a, 0, &except); hr < 0) return hr;
            *r = Wrap(c.UnitAtCursor(except));
            return S_OK;
        }));
        t.Method(99, u"UnitAtPoint", 3, On([](C& c, Args a, Variant* r) -> HRESULT {
            // x and y are sheet coordinates, which the control converts to window pixels. The
            // third argument is a unit the search should pass over, and null excludes nothing in
            // particular.
            double x = 0, y = 0;
            VxUnit* except = nullptr;
            if (HRESULT hr = Dbl(a, 0, &x); hr < 0) return hr;
            if (HRESULT hr = Dbl(a, 1, &y); hr < 0) return hr;
            if (HRESULT hr = UnitArg(a, 2, &except); hr < 0) return hr;
            *r = Wrap(c.UnitAtPoint(x, y, except));
            return S_OK;
        }));
        t.Property(100, u"ZoomLineWidth", boolGet(&C::ZoomLineWidth), boolPut(&C::SetZoomLineWidth));
        const char16_t* paper[] = {u"PaperLeft",       u"PaperTop",       u"PaperWidth",        u"PaperHeight",
                                   u"PaperRight",      u"PaperBottom",    u"PaperMarginLeft",   u"PaperMarginTop",
                                   u"PaperMarginRight", u"PaperMarginBottom"};
        // The DISPIDs' order (left, top, width, height, right, bottom) against Paper's fields.
        const int field[] = {0, 1, 4, 5, 2, 3, 6, 7, 8, 9};
        // Two orders meet here. For i = 2 the id is 103 and the name PaperWidth, and field[2] = 4
        // picks paperWidth in Paper. For i = 4 the id is 105, the name PaperRight, and field[4] =
        // 2 picks paperBounds.right. All three lists must keep ten entries in step.
        for (int i = 0; i < 10; ++i) edge(101 + i, paper[i], &C::Paper, &C::SetPaper, field[i]);
        return t;
    }();
    return table;
}

// --- the control -----------------------------------------------------------------------------

VxControl::VxControl(QWidget* parent) : QWidget(parent) {
    // Taken before anything else and given back as the last step of the destructor, so the engine
    // host is held for as long as the control can have a document.
    VxEngineHostAcquire();
    // The control holds its own reference to the automation object and drops it in the destructor.
    // Clients with further references can make the object live longer.
    dispatch_ = new VxControlAutomation(this);
    // Tells Qt that the widget covers its whole area when it paints, so Qt does not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(192, 192);  // two inches square at 96 dots per inch, until the host sizes it
}

VxControl::~VxControl() {
    // Detach has to come before Release. If a client still holds a reference, Release does not
    // destroy the object, and a later call through it would otherwise reach a control that is
    // gone.
    static_cast<VxControlAutomation*>(dispatch_)->Detach();
    dispatch_->Release();
    // A control that goes fires nothing more.
    if (document_ != nullptr) VxAttachControlEvents(*document_, nullptr);
    // The events were detached just above because deleting a document can itself raise
    // notifications, and these would arrive at a half-destroyed control.
    delete document_;
    document_ = nullptr;
    VxEngineHostRelease();
}

void VxControl::FitDocumentWindow() {
    // The document's window fills the control from its top left corner. This has to run whenever
    // either side changes: on a resize of the control and after Open has attached a new document.
    if (document_ != nullptr) document_->Window().Move(0, 0, width(), height());
}

void VxControl::resizeEvent(QResizeEvent* event) {
    // Qt has already given the widget its new size when this event arrives, so width() and
    // height() in FitDocumentWindow are the new values.
    QWidget::resizeEvent(event);
    FitDocumentWindow();
}

int VxControl::FormMember(std::u16string_view name, VxMemberAccess access, std::initializer_list<VxScriptValue*> args,
                          VxScriptValue* result) const {
    // Without a document the call counts as successful and result is not written. Callers that
    // read the result must test for a document themselves, as CanPaste and NewTable do, or check
    // the type of the result, as NewUnit does.
    if (document_ == nullptr) return 0;
    // Members are looked up by name in the script class of the form, so the control runs the same
    // native member that a script would call on a form. The access kind is part of the lookup, and
    // a name that is not found gives kErrNotDefined.
    const int32_t type = kVxObjectBase + kVxClassForm;
    VxScriptFunction* fn = VxScriptClassMember(type, name, access);
    if (fn == nullptr) return kErrNotDefined;
    // An initializer list is read-only, while the engine is given an array it can write to, hence
    // the copy. Only the pointers are copied, and the values still belong to the caller.
    std::vector<VxScriptValue*> values(args);
    // Gives the engine a place for the member's result when the caller passed null.
    VxScriptValue ignored;
    VxScriptEngine engine(document_, nullptr, nullptr, nullptr);
    return engine.CallNativeMember(fn, document_, type, values.data(), static_cast<int>(values.size()),
                                   result ? *result : ignored);
}

int VxControl::Command(std::u16string_view name, int32_t argument) {
    if (document_ == nullptr) return 0;
    VxScriptFunction* fn = VxScriptClassMember(kVxObjectBase + kVxClassForm, name, VxMemberAccess::Call);
    // The length of the parameter string decides whether the argument is sent: two or more
    // characters mean the member takes one, a shorter or missing string means it takes none. An
    // unknown name also counts as taking none, and FormMember then reports it.
    const bool takesArgument = fn != nullptr && fn->params != nullptr && std::u16string_view(fn->params).size() > 1;
    if (!takesArgument) return FormMember(name, VxMemberAccess::Call, {}, nullptr);
    auto value = IntValue(argument);
    return FormMember(name, VxMemberAccess::Call, {value.get()}, nullptr);
}

int VxControl::Open(std::u16string_view file, bool design) {
    if (document_ != nullptr) {
        // Tested before anything is changed, so a refused call leaves the current document as it
        // was. This covers a host that calls Design or Run from inside one of the document's own
        // events.
        if (DocumentInUse(*document_)) return kErrUnitBusy;
        // The mode is given to the document's constructor. In the same mode the document and its
        // window are kept and only emptied, while a change of mode needs a new document.
        if (document_->IsDesign() == design) {
            document_->Reset();
        } else {
            // Design first tells the host that the run document is no longer modified.
            if (design) document_->ClearModified();
            // The member is cleared before the delete. The events are still attached at this
            // point, so a host handler that runs during the destruction finds a control without a
            // document and gets the empty answers, not an object being torn down.
            VxDocument* old = document_;
            document_ = nullptr;
            delete old;
        }
    }
    // Reached with no document in two cases: the control never had one, or the old one was just
    // deleted for a change of mode.
    if (document_ == nullptr) {
        // Held by a unique_ptr until its window exists. If attaching the window fails, the new
        // document is freed on return and the control is left without a document, since an old one
        // in the other mode has already been deleted.
        auto fresh = std::make_unique<VxDocument>(design);
        fresh->Window().SetBorderStyle(1);
        if (!fresh->AttachWindow(this, false)) return E_FAIL;
        // Attached before the file is loaded, so the host can hear the notifications that loading
        // raises.
        VxAttachControlEvents(*fresh, this);
        // Ownership moves to the plain pointer member here. From now on the destructor or a later
        // Open has to delete it.
        document_ = fresh.release();
        // No resize event follows the creation of the window, so its size has to be set here,
        // before the document is shown.
        FitDocumentWindow();
    }
    VxLoadDocumentFile(*document_, file, true);
    document_->Show();
    return 0;
}

int VxControl::Design(std::u16string_view file) { return Open(file, true); }
int VxControl::Run(std::u16string_view file) { return Open(file, false); }
bool VxControl::IsDesign() const { return document_ != nullptr && document_->IsDesign(); }

void VxControl::LoadFromFile(std::u16string_view file) {
    // Keeps the present document and its mode, where Design and Run may replace it. A missing or
    // busy document makes the call do nothing, and the caller is not told.
    if (document_ == nullptr || DocumentInUse(*document_)) return;
    document_->Reset();
    VxLoadDocumentFile(*document_, file, true);
    document_->Show();
}

bool VxControl::SaveToFile(std::u16string_view file) { return document_ != nullptr && VxSaveDocumentFile(*document_, file); }

int VxControl::LoadFromBuffer(std::u16string_view data) {
    return document_ != nullptr ? VxLoadDocumentText(*document_, data) : 0;
}

std::optional<std::u16string> VxControl::SaveToBuffer() const {
    if (document_ == nullptr) return std::nullopt;
    return VxSaveDocumentBuffer(*document_);
}

std::optional<std::u16string> VxControl::FileName() const {
    if (document_ == nullptr) return std::nullopt;
    return document_->FileName();
}

bool VxControl::Modified() const { return document_ != nullptr && document_->IsModified(); }
void VxControl::SetModified(bool on) {
    if (document_ == nullptr) return;
    // Setting and clearing go through the document's own calls and not through a flag in the
    // control, so Modified reads back the document's state.
    if (on) document_->SetModified();
    else document_->ClearModified();
}

// There is one library slot for the whole program, not one for each control. Making this control's
// document the library takes the role from whichever document had it, and the former holder then
// reads false.
bool VxControl::Library() const { return document_ != nullptr && VxScriptLibraryDocument() == document_; }
// False makes no document the library, whichever it was (also from a control without one).
void VxControl::SetLibrary(bool on) { VxScriptLibraryDocument() = on ? document_ : nullptr; }

int VxControl::Execute(std::u16string_view macro, Variant* result) {
    // The table of local variables is created for this call, so a macro's locals do not carry over
    // to the next Execute.
    VxScriptTable locals;
    VxScriptValue value;
    if (document_ != nullptr) {
        // With a document the macro runs against its active sheet, and the engine is also given
        // the document's file name. The return value is 0 even if the macro fails. The caller can
        // then see the failure only by the result having stayed unwritten.
        VxScriptEngine engine(document_, document_->FileName().c_str(), nullptr, nullptr);
        if (engine.Run(macro, document_->ActiveSheet(), &locals, &value) == 0 && result != nullptr)
            ScriptValueToVariant(value, *result);
        return 0;
    }
    // Without a document the macro still runs, with no sheet and no file name. In this case the
    // engine's code is returned, unlike in the branch above.
    VxScriptEngine engine(nullptr, nullptr, nullptr, nullptr);
    const int rc = engine.Run(macro, nullptr, &locals, &value);
    if (rc == 0 && result != nullptr) ScriptValueToVariant(value, *result);
    return rc;
}

void VxControl::AddFunction(std::u16string_view name, std::u16string_view params, int32_t ret, void* callback) {
    // The views need not end in a zero, but the call below takes C strings, so both texts are
    // copied first.
    const std::u16string n(name), p(params);
    // Only the low byte of the return type is passed on: 0x103 would arrive as 3.
    VxAddScriptFunction(n.c_str(), p.c_str(), ret & 0xFF, callback);
}

void VxControl::AboutBox() {
    // A separate document on the stack, so the box opens whether or not the control has a
    // document, and leaves that one alone. The stack is enough because ShowModal returns only when
    // the box has been closed.
    VxDocument about(false);
    if (!about.AttachWindow(nullptr, true)) return;
    VxLoadResourceForm(about, kAboutForm);
    // The form has to be loaded before this, since the window takes its size from the range of the
    // document. Showing comes last so the box appears at its final size.
    about.Window().FitToRange();
    about.ShowModal();
}

bool VxControl::SetPage() { return document_ != nullptr && VxShowPageSetup(*document_); }
int32_t VxControl::Handle() const { return document_ != nullptr ? document_->Window().Handle() : 0; }

// --- sheets ----------------------------------------------------------------------------------

VxSheet* VxControl::AddSheet() { return document_ != nullptr ? document_->AddSheet() : nullptr; }
int32_t VxControl::SheetCount() const { return document_ != nullptr ? document_->GetSheetCount() : 0; }
int32_t VxControl::ActiveSheetIndex() const {
    // Without a document the answer is -1, because 0 is the valid index of the first sheet.
    return document_ != nullptr ? document_->IndexOfSheet(document_->ActiveSheet()) : -1;
}
int VxControl::SetActiveSheetIndex(int32_t index) {
    if (document_ == nullptr) return 0;
    // With three sheets the indexes 0 to 2 pass and 3 is refused. A document without sheets
    // refuses every index. The check belongs here because the document's own call returns nothing
    // that could be reported.
    if (index < 0 || index >= document_->GetSheetCount()) return kErrIndexOutOfRange;
    document_->SetActiveSheetIndex(index);
    return 0;
}
VxSheet* VxControl::ActiveSheet() const { return document_ != nullptr ? document_->ActiveSheet() : nullptr; }
int VxControl::SetActiveSheet(VxSheet* sheet) {
    if (document_ == nullptr) return 0;
    return document_->SetActiveSheet(sheet) ? 0 : kErrParamMismatch;
}
int VxControl::Sheets(int32_t index, VxSheet** sheet) const {
    *sheet = document_ != nullptr ? document_->GetSheet(index) : nullptr;
    // The test covers two cases at once: a position without a sheet and a missing document. Unlike
    // the setters above, this member therefore fails without a document. The output is written in
    // either case.
    return *sheet != nullptr ? 0 : kErrIndexOutOfRange;
}
int32_t VxControl::FindSheet(VxSheet* sheet) const {
    if (document_ == nullptr || sheet == nullptr) return 0;
    return document_->IndexOfSheet(sheet);
}
VxSheet* VxControl::SheetByName(std::u16string_view name) const {
    return document_ != nullptr ? document_->SheetByName(name) : nullptr;
}
int VxControl::DeleteSheet(VxSheet* sheet) { return document_ != nullptr ? document_->DeleteSheet(sheet) : 0; }

VxSheet* VxControl::CopySheet(VxElement* element) {
    if (document_ == nullptr || element == nullptr) return nullptr;
    // Must be asked before AddSheet. Afterwards the new sheet could itself be the one found under
    // that name, and every name would look taken.
    const bool taken = document_->SheetByName(element->Name()) != nullptr;
    VxSheet* sheet = document_->AddSheet(taken || element->Name().empty() ? nullptr : element->Name().c_str());
    if (sheet == nullptr) return nullptr;
    // A copy, not a reference, because Assign is about to overwrite the sheet's name. Example: an
    // element "A" is copied while a sheet "A" exists. The sheet is added under a name the document
    // picks, Assign turns it into "A", and StoreName puts the picked name back.
    const std::u16string name = sheet->Name();
    if (sheet->Assign(*element) != 0) {
        // The sheet is already part of the document at this point, so a failed copy has to remove
        // it again, or an incomplete sheet would remain.
        document_->DeleteSheet(sheet);
        return nullptr;
    }
    sheet->StoreName(name);  // the copy carried the element's name
    // Comes last, so that what runs on loading finds the copied contents and the sheet's final
    // name.
    sheet->RunOnLoad();
    return sheet;
}

// --- view ------------------------------------------------------------------------------------

double VxControl::Zoom() const { return document_ != nullptr ? document_->Zoom() : 0; }
int VxControl::SetZoom(double zoom) {
    // Written as a negated range test so that NaN is refused too: both comparisons are false for
    // NaN, and the negation makes that an error. The test comes before the one for the document,
    // so a bad zoom is reported even without a document.
    if (!(zoom >= kVxLowestZoom && zoom <= kVxHighestZoom)) return kErrZoomValue;
    if (document_ != nullptr) document_->SetZoom(zoom);
    return 0;
}
void VxControl::ZoomFit() {
    if (document_ != nullptr) document_->ZoomFit();
}
void VxControl::ZoomFitWidth() {
    if (document_ != nullptr) document_->ZoomFitWidth();
}
void VxControl::ScrollTo(double x, double y) {
    if (document_ != nullptr) document_->ScrollTo(x, y);
}
void VxControl::ScrollBy(double dx, double dy) {
    if (document_ != nullptr) document_->ScrollBy(dx, dy);
}
void VxControl::ScrollToCenter(double x, double y) {
    if (document_ != nullptr) document_->ScrollToCenter({x, y});
}
int32_t VxControl::Coordinate() const { return document_ != nullptr ? document_->Coordinate() : 0; }
void VxControl::SetCoordinate(int32_t mode) {
    if (document_ != nullptr) document_->SetCoordinate(mode);
}
int32_t VxControl::ScrollBars() const { return document_ != nullptr ? document_->ScrollBars() : 0; }
void VxControl::SetScrollBars(int32_t mode) {
    if (document_ != nullptr) document_->SetScrollBars(mode);
}
int32_t VxControl::GridSize() const { return document_ != nullptr ? document_->GridSize() : 0; }
void VxControl::SetGridSize(int32_t size) {
    if (document_ != nullptr) document_->SetGridSize(size);
}
bool VxControl::ZoomLineWidth() const { return document_ != nullptr && document_->ZoomLineWidth(); }
void VxControl::SetZoomLineWidth(bool on) {
    if (document_ != nullptr) document_->SetZoomLineWidth(on);
}
bool VxControl::ShowSelection() const { return document_ != nullptr && document_->ShowSelection(); }
void VxControl::SetShowSelection(bool on) {
    if (document_ != nullptr) document_->SetShowSelection(on);
}
bool VxControl::ClickActive() const { return document_ != nullptr && document_->FocusOnClick(); }
void VxControl::SetClickActive(bool on) {
    if (document_ != nullptr) document_->SetFocusOnClick(on);
}
bool VxControl::Focused() const { return document_ != nullptr && document_->Window().HasFocus(); }
void VxControl::SetFocused(bool on) {
    if (document_ == nullptr) return;
    if (on) document_->Focus();
    else document_->Window().ClearFocus();
}
int32_t VxControl::ClientWidth() const { return document_ != nullptr ? document_->Window().ClientWidth() : 0; }
int32_t VxControl::ClientHeight() const { return document_ != nullptr ? document_->Window().ClientHeight() : 0; }

double VxControl::Range(int edge) const {
    if (document_ == nullptr) return 0;
    const VxRect& r = document_->Range();
    // The order of this array is the meaning of the edge numbers: 0 left, 1 top, 2 right, 3
    // bottom. Other numbers read as 0.
    const double edges[] = {r.left, r.top, r.right, r.bottom};
    return edge >= 0 && edge < 4 ? edges[edge] : 0;
}
void VxControl::SetRange(int edge, double value) {
    if (document_ == nullptr || edge < 0 || edge > 3) return;
    // A copy is changed and handed back through StoreRange, so the document learns of the new
    // range as a whole. The pointers below must stand in the same order as the values in Range.
    VxRect r = document_->Range();
    double* edges[] = {&r.left, &r.top, &r.right, &r.bottom};
    *edges[edge] = value;
    document_->StoreRange(r);
}
void VxControl::Print() {
    if (document_ != nullptr) document_->Print();
}
void VxControl::PaintTo(VxGraphics& dc) {
    // Draws the active sheet, whichever it is at the time of the call.
    if (document_ != nullptr) document_->PaintTo(dc, document_->ActiveSheet());
}
void VxControl::PaintIn(VxGraphics& dc, int32_t width, int32_t height) {
    if (document_ != nullptr) document_->PaintIn(dc, width, height);
}

// --- background, unit text and paper ---------------------------------------------------------

int32_t VxControl::BackColor() const { return document_ != nullptr ? document_->FileFields().backColor : 0; }
int32_t VxControl::FrontColor() const { return document_ != nullptr ? document_->FileFields().frontColor : 0; }
int32_t VxControl::Pattern() const { return document_ != nullptr ? document_->FileFields().pattern : 0; }
void VxControl::SetBackColor(int32_t color) {
    // The three fill setters share one function and name the field by a pointer to member. Going
    // through it, and not writing FileFields directly, leaves the handling of a changed background
    // in one place.
    if (document_ != nullptr) VxSetBackgroundFill(*document_, &VxDocumentFileFields::backColor, color);
}
void VxControl::SetFrontColor(int32_t color) {
    if (document_ != nullptr) VxSetBackgroundFill(*document_, &VxDocumentFileFields::frontColor, color);
}
void VxControl::SetPattern(int32_t pattern) {
    if (document_ != nullptr) VxSetBackgroundFill(*document_, &VxDocumentFileFields::pattern, pattern);
}

std::optional<std::u16string> VxControl::Picture() const {
    // An empty file name means no picture and is reported as no value, which the automation object
    // turns into a null string. PictureData follows the same rule.
    if (document_ == nullptr || document_->FileFields().pictureFile.empty()) return std::nullopt;
    return document_->FileFields().pictureFile;
}
void VxControl::SetPicture(std::optional<std::u16string> file) {
    if (document_ != nullptr) VxSetBackgroundPicture(*document_, file.value_or(u""));
}
std::optional<std::u16string> VxControl::PictureData() const {
    if (document_ == nullptr || document_->FileFields().pictureData.empty()) return std::nullopt;
    return document_->FileFields().pictureData;
}
void VxControl::SetPictureData(std::optional<std::u16string> data) {
    if (document_ != nullptr) VxSetBackgroundPictureData(*document_, data.value_or(u""));
}
bool VxControl::PictureBitmap(kv::draw::Bitmap* out) const {
    return document_ != nullptr && VxBackgroundBitmap(*document_, out);
}
void VxControl::SetPictureBitmap(const kv::draw::Bitmap* bitmap) {
    if (document_ != nullptr) VxSetBackgroundBitmap(*document_, bitmap);
}
std::optional<std::u16string> VxControl::Unit() const {
    if (document_ == nullptr) return std::nullopt;
    return document_->UnitProperty();
}
void VxControl::SetUnit(std::u16string_view text) {
    if (document_ != nullptr) document_->SetUnitProperty(std::u16string(text));
}
bool VxControl::PaperVisible() const { return document_ != nullptr && document_->FileFields().paperVisible; }
void VxControl::SetPaperVisible(bool on) {
    if (document_ == nullptr) return;
    document_->FileFields().paperVisible = on;
    // The field is written directly, so nothing else asks for a repaint. Without this line the
    // paper would stay as it was on screen until something else redraws the window.
    document_->Window().Invalidate();
}
int32_t VxControl::PaperOrientation() const {
    return document_ != nullptr ? document_->FileFields().paperOrientation : 0;
}
void VxControl::SetPaperOrientation(int32_t orientation) {
    // Accepts 1 and 2. Any other number is ignored without an error, and the former orientation
    // stays.
    if (document_ != nullptr && (orientation == 1 || orientation == 2)) document_->FileFields().paperOrientation = orientation;
}
double VxControl::Paper(int field) const {
    if (document_ == nullptr) return 0;
    const VxDocumentFileFields& f = document_->FileFields();
    // The position in this array is the field number that the automation table passes: 0 to 3 are
    // the bounds, 4 and 5 the width and height, 6 to 9 the margins. SetPaper lists the same fields
    // in the same order, and both must change together.
    const double values[] = {f.paperBounds.left,  f.paperBounds.top,    f.paperBounds.right,  f.paperBounds.bottom,
                             f.paperWidth,        f.paperHeight,        f.paperMargin.left,   f.paperMargin.top,
                             f.paperMargin.right, f.paperMargin.bottom};
    return field >= 0 && field < 10 ? values[field] : 0;
}
void VxControl::SetPaper(int field, double value) {
    // NaN and infinity are dropped here, so they cannot get into the paper fields this way. Each
    // call writes a single field and adjusts no other: a new width leaves the left and right
    // bounds unchanged.
    if (document_ == nullptr || field < 0 || field > 9 || !IsFiniteValue(value)) return;
    VxDocumentFileFields& f = document_->FileFields();
    double* values[] = {&f.paperBounds.left,  &f.paperBounds.top,    &f.paperBounds.right,  &f.paperBounds.bottom,
                        &f.paperWidth,        &f.paperHeight,        &f.paperMargin.left,   &f.paperMargin.top,
                        &f.paperMargin.right, &f.paperMargin.bottom};
    *values[field] = value;
}

// --- editing ---------------------------------------------------------------------------------

void VxControl::Undo() {
    if (document_ != nullptr) document_->Undo();
}
void VxControl::Redo() {
    if (document_ != nullptr) document_->Redo();
}
void VxControl::Paste() {
    if (document_ != nullptr) document_->SetTool(kToolPaste);
}
bool VxControl::CanUndo() const { return document_ != nullptr && document_->CanUndo(); }
bool VxControl::CanRedo() const { return document_ != nullptr && document_->CanRedo(); }
bool VxControl::CanPaste() const {
    VxScriptValue result;
    // The order of the three tests matters. FormMember returns 0 without a document too, so the
    // document is checked first, and the payload is read only after the member has reported
    // success.
    return document_ != nullptr && FormMember(u"CanPaste", VxMemberAccess::Call, {}, &result) == 0 && result.payload.b;
}
void VxControl::BeginUpdate() { FormMember(u"BeginUpdate", VxMemberAccess::Call, {}, nullptr); }
void VxControl::EndUpdate() { FormMember(u"EndUpdate", VxMemberAccess::Call, {}, nullptr); }
VxUnit* VxControl::NewUnit(std::u16string_view className, int32_t param) {
    // Both values are named locals so that they live until the call has finished, as the argument
    // list holds plain pointers to them.
    auto name = StringValue(className);
    auto p = IntValue(param);
    VxScriptValue result;
    if (FormMember(u"NewUnit", VxMemberAccess::Call, {name.get(), p.get()}, &result) != 0) return nullptr;
    return ResultUnit(result);
}
bool VxControl::NewTable(int32_t columns, int32_t rows) {
    // Both counts must lie between 1 and 32. A table of 32 by 32 is passed on, while 33 columns or
    // 0 rows give false without calling the form member.
    if (document_ == nullptr || columns < 1 || columns > 32 || rows < 1 || rows > 32) return false;
    auto c = IntValue(columns), r = IntValue(rows);
    VxScriptValue result;
    return FormMember(u"NewTable", VxMemberAccess::Call, {c.get(), r.get()}, &result) == 0 && result.payload.b;
}
int VxControl::DeleteSelection() { return Command(u"DeleteSelection"); }
void VxControl::SetBorder(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t horz, int32_t vert) {
    // The array owns the six values for the duration of the call. Their order is the argument
    // order of the form member, the same as in this method's parameters.
    std::unique_ptr<VxScriptValue> v[] = {IntValue(left),   IntValue(top),  IntValue(right),
                                          IntValue(bottom), IntValue(horz), IntValue(vert)};
    FormMember(u"SetBorder", VxMemberAccess::Call, {v[0].get(), v[1].get(), v[2].get(), v[3].get(), v[4].get(), v[5].get()},
               nullptr);
}
VxUnit* VxControl::UnitAtCursor(VxUnit* except) const {
    if (document_ == nullptr) return nullptr;
    // The cursor position is already in window pixels, which is what the search expects, so no
    // conversion is needed here, unlike in UnitAtPoint.
    return document_->UnitAtPointExcept(document_->Window().CursorPosition(), except);
}
VxUnit* VxControl::UnitAtPoint(double x, double y, VxUnit* except) const {
    if (document_ == nullptr) return nullptr;
    VxPoint p{x, y};
    // Converts p in place from sheet coordinates to window pixels at the current zoom and scroll,
    // the opposite of what is done for mouse events. The same sheet point can therefore lead to
    // another pixel after scrolling.
    document_->SheetToClient(p);
    // Must stand before the rounding, since NaN or infinity has no integer to round to. Such a
    // point hits no unit.
    if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y)) return nullptr;
    return document_->UnitAtPointExcept({RoundToInt(p.x), RoundToInt(p.y)}, except);
}

// --- events ----------------------------------------------------------------------------------

void VxControl::Fire(int32_t event, std::vector<Variant> args) { sinks_.Fire(event, std::move(args)); }

VxPoint VxControl::CursorClientPosition() const {
    if (document_ == nullptr) return {};
    // Asked by the notification callback while it handles a mouse notification, so the events
    // report where the cursor is at that moment.
    const VxIntPoint p = document_->Window().CursorPosition();
    return {double(p.x), double(p.y)};
}

// Every event handler first calls the listener set in C++, if there is one, and then fires to the
// automation sinks. The macro ends without a semicolon, which the place of use supplies, so the
// Fire that follows is a separate statement and runs with or without a listener.
#define VX_FORWARD(call) \
    if (listener_ != nullptr) listener_->call

// x and y arrive already converted to sheet coordinates and are passed on unchanged. The same
// holds for the three button events.
void VxControl::OnMouseMove(double x, double y) {
    VX_FORWARD(OnMouseMove(x, y));
    Fire(kEventMouseMove, {Variant::R8(x), Variant::R8(y)});
}
// The callback holds this event back while the document's update lock is set, so a handler does
// not see each step of a larger change.
void VxControl::OnSelectChange() {
    VX_FORWARD(OnSelectChange());
    Fire(kEventSelectChange);
}
void VxControl::OnAddSheet(VxSheet* sheet) {
    VX_FORWARD(OnAddSheet(sheet));
    Fire(kEventAddSheet, {Wrap(sheet)});
}
void VxControl::OnDeleteSheet(VxSheet* sheet) {
    VX_FORWARD(OnDeleteSheet(sheet));
    Fire(kEventDeleteSheet, {Wrap(sheet)});
}
void VxControl::OnAddUnit(VxUnit* unit) {
    VX_FORWARD(OnAddUnit(unit));
    Fire(kEventAddUnit, {Wrap(unit)});
}
// The unit still has to be usable when this runs, since it is wrapped for the sinks after the
// listener has had it. The callback drops the notification when the document has no window.
void VxControl::OnDeleteUnit(VxUnit* unit) {
    VX_FORWARD(OnDeleteUnit(unit));
    Fire(kEventDeleteUnit, {Wrap(unit)});
}
void VxControl::OnLinkChanged(VxUnit* unit) {
    VX_FORWARD(OnLinkChanged(unit));
    Fire(kEventLinkChanged, {Wrap(unit)});
}
void VxControl::OnLButtonDown(double x, double y) {
    VX_FORWARD(OnLButtonDown(x, y));
    Fire(kEventLButtonDown, {Variant::R8(x), Variant::R8(y)});
}
// The flag comes from the notification's pointer argument: null means unmodified, anything else
// modified. The pointer itself is not used.
void VxControl::OnModifyChange(bool modified) {
    VX_FORWARD(OnModifyChange(modified));
    Fire(kEventModifyChange, {Variant::Bool(modified)});
}
// Reached through the document's error handler and not through the notification callback. The
// listener gets the view itself, while the sinks get a string built from it.
void VxControl::OnError(std::u16string_view text) {
    VX_FORWARD(OnError(text));
    Fire(kEventError, {Variant::String(Bstr(text))});
}
void VxControl::OnLButtonUp(double x, double y) {
    VX_FORWARD(OnLButtonUp(x, y));
    Fire(kEventLButtonUp, {Variant::R8(x), Variant::R8(y)});
}
// Two notifications end here, the one for a changed origin and the one for a changed coordinate
// mode, and a handler cannot tell which it was.
void VxControl::OnOrgChanged() {
    VX_FORWARD(OnOrgChanged());
    Fire(kEventOrgChanged);
}
void VxControl::OnRButtonDown(double x, double y) {
    VX_FORWARD(OnRButtonDown(x, y));
    Fire(kEventRButtonDown, {Variant::R8(x), Variant::R8(y)});
}
void VxControl::OnClick() {
    VX_FORWARD(OnClick());
    Fire(kEventClick);
}
void VxControl::OnDblClick() {
    VX_FORWARD(OnDblClick());
    Fire(kEventDblClick);
}
void VxControl::OnZoomChange(double zoom) {
    VX_FORWARD(OnZoomChange(zoom));
    Fire(kEventZoomChange, {Variant::R8(zoom)});
}
void VxControl::OnSheetChange(VxSheet* sheet) {
    VX_FORWARD(OnSheetChange(sheet));
    Fire(kEventSheetChange, {Wrap(sheet)});
}
// A handler cannot hold the key back: the event has no result, and the callback returns 0 whatever
// the host does.
void VxControl::OnKeyDown(int32_t key) {
    VX_FORWARD(OnKeyDown(key));
    Fire(kEventKeyDown, {Variant::I4(key)});
}
void VxControl::OnMouseWheel(bool forward) {
    VX_FORWARD(OnMouseWheel(forward));
    Fire(kEventMouseWheel, {Variant::Bool(forward)});
}
// Unit and text are taken from the notice the document passes along. A notification without a
// notice raises no event.
void VxControl::OnCommand(VxUnit* unit, std::u16string_view text) {
    VX_FORWARD(OnCommand(unit, text));
    Fire(kEventCommand, {Wrap(unit), Variant::String(Bstr(text))});
}
void VxControl::OnOrgChanging() {
    VX_FORWARD(OnOrgChanging());
    Fire(kEventOrgChanging);
}

#undef VX_FORWARD

}  // namespace vx
