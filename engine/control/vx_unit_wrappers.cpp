// The automation wrappers of units and the conversions between script and automation
// values. A wrapper's members are the members of its unit's script class under the same
// names (one implementation of each member): a call converts the automation arguments by
// the member's signature, calls it, and converts its result back; the few members that take
// raw numbers (devices, points, bitmaps) go through the engine's handle table instead.
#include "engine/control/vx_automation.h"

#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_handles.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_descriptors.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"
#include "engine/script/vx_script_value.h"

#ifndef KV_ENGINE_NO_DRAW
#include "platform/draw/draw.h"
#endif

namespace vx {

using kv::com::Bstr;
using kv::com::DISPID;
using kv::com::DispatchArgs;
using kv::com::DispatchObject;
using kv::com::DispatchTable;
using kv::com::E_FAIL;
using kv::com::S_OK;
using kv::com::VarType;

namespace {

// Gives units automation objects and answers calls on them through one dispatch table per wrapper
// class. Most entries run Forward, which finds the script member by name, converts the arguments
// by its signature, calls it and converts the result; names, devices, points and bitmaps have
// handlers of their own. Registry maps an IDispatch pointer to its wrapper, so UnitOfObject can
// find a unit without following the pointer. When a unit goes, ReleaseWrapper clears the wrapper's
// unit, and its members then answer E_FAIL for as long as a host holds it.
struct WrapperCore;

// Every wrapper alive, by its IDispatch pointer: how a pointer is recognised as one of the
// engine's without ever following a foreign one.
std::unordered_map<const IDispatch*, WrapperCore*>& Registry() {
    static std::unordered_map<const IDispatch*, WrapperCore*> registry;
    return registry;
}
// Wrappers whose unit is gone while a host still holds them.
std::set<const IDispatch*>& Detached() {
    // A detached wrapper stays in Registry as well, so it is still recognised as the engine's own
    // while UnitOfObject gives null for it.
    static std::set<const IDispatch*> detached;
    return detached;
}

// The state every wrapper shares: the unit it stands for (null once detached). A wrapper
// leaves the registry with its last reference.
struct WrapperCore {
    VxUnit* unit = nullptr;
    // The key in both tables, kept because the destructor runs in this base and cannot get the
    // IDispatch pointer from the wrapper class. Make sets it.
    const IDispatch* self = nullptr;
    ~WrapperCore() {
        Registry().erase(self);
        Detached().erase(self);
    }
};

// The same numbering that ScriptValueToVariant tests by range when a result is an object.
int32_t ObjectType(const VxUnit* unit) { return kVxObjectBase + unit->ScriptClassId(); }

// A script value for one automation argument, as the member's signature character wants
// it. 0 or the error for the argument.
HRESULT ArgumentValue(const DispatchArgs& a, size_t i, char16_t c, std::unique_ptr<VxScriptValue>& out) {
    // Allocated before the conversion, so a failed one leaves an untyped value in out; callers
    // must go by the returned code.
    out = std::make_unique<VxScriptValue>();
    VxScriptValue& v = *out;
    switch (c) {
    case u'1': {
        int32_t n = 0;
        if (HRESULT hr = a.Int32(i, &n); hr < 0) return hr;
        v.type = kVxInt;
        v.payload.i = n;
        return S_OK;
    }
    case u'2': {
        double d = 0;
        if (HRESULT hr = a.Double(i, &d); hr < 0) return hr;
        v.type = kVxDouble;
        v.payload.d = d;
        return S_OK;
    }
    case u'3': {
        // True when the low 16 bits are not zero (VARIANT_TRUE is -1).
        int32_t n = 0;
        // A boolean is read directly and other types go through Int32. With the mask below, -1 and
        // 2 are true, while 65536 is false because its low 16 bits are zero.
        const Variant raw = a.Raw(i).Dereferenced();
        if (raw.BaseType() == kv::com::VT_BOOL) n = raw.AsBool();
        else if (HRESULT hr = a.Int32(i, &n); hr < 0) return hr;
        v.type = kVxBool;
        v.payload.b = (n & 0xFFFF) != 0;
        return S_OK;
    }
    case u'4': {
        Bstr text;
        if (HRESULT hr = a.String(i, &text); hr < 0) return hr;
        v.type = kVxString;
        // The text is copied because the local Bstr goes at the return; owned marks the copy as
        // belonging to the script value.
        v.payload.s = VxAllocString(text.Text());
        v.owned = 1;
        return S_OK;
    }
    case u'6': {
        IDispatch* object = nullptr;
        if (HRESULT hr = a.Object(i, &object); hr < 0) return hr;
        // Set up before the null test: a null object is passed to the script member as the integer
        // 0.
        v.type = kVxInt;
        v.payload.i = 0;
        if (object == nullptr) return S_OK;
        // Null for a foreign object and for a wrapper whose unit is gone; both are refused as a
        // mismatch.
        VxUnit* unit = UnitOfObject(object);
        if (unit == nullptr || unit->ScriptClassId() <= 0) return kErrParamMismatch;
        v.type = ObjectType(unit);
        // A plain pointer to the unit, not marked as owned.
        v.payload.obj = unit;
        return S_OK;
    }
    case kVxAnySignature:
        // Replaces the value made above. The conversion gives null for an object that stands for
        // no unit with a script class, and that becomes the mismatch error.
        out = VariantToScriptValue(a.Raw(i));
        return out ? S_OK : kErrParamMismatch;
    default: return kErrParameterType;
    }
}

// Calls the unit's script member: arguments by its signature (after the object's '6'),
// the result back as an automation value.
HRESULT Forward(WrapperCore& w, std::u16string_view name, VxMemberAccess access, const DispatchArgs& a, Variant* r) {
    // The wrapper can outlive its unit, so this test has to come before any use of it.
    if (w.unit == nullptr) return E_FAIL;
    // The access is part of the lookup, so reading and writing a property can lead to different
    // script functions under one name.
    VxScriptFunction* fn = VxScriptClassMember(ObjectType(w.unit), name, access);
    if (fn == nullptr) return kv::com::DISP_E_MEMBERNOTFOUND;
    // The first character stands for the object itself, which the automation caller does not pass:
    // "611" leaves "11", two integer arguments. A member without a signature takes none.
    const std::u16string_view sig = fn->params ? std::u16string_view(fn->params).substr(1) : std::u16string_view();
    // The count must match exactly, which also keeps sig[i] in range below. For a put, the value
    // written is counted as an argument.
    if (sig.size() != a.Count()) return kv::com::DISP_E_BADPARAMCOUNT;
    // values owns the converted arguments and args only points to them, so values must live until
    // the call is over.
    std::vector<std::unique_ptr<VxScriptValue>> values(a.Count());
    std::vector<VxScriptValue*> args(a.Count());
    for (size_t i = 0; i < a.Count(); ++i) {
        // Stops at the first argument that fails, before the member has run.
        if (HRESULT hr = ArgumentValue(a, i, sig[i], values[i]); hr != S_OK) return hr;
        args[i] = values[i].get();
    }
    VxScriptValue result;
    // An engine is made for this one call, on the unit's own document.
    VxScriptEngine engine(w.unit->Document(), nullptr, nullptr, nullptr);
    // A non-zero code is handed to the caller as it is, and the result variant is left alone.
    if (int rc = engine.CallNativeMember(fn, w.unit, ObjectType(w.unit), args.data(), static_cast<int>(args.size()),
                                         result);
        rc != 0)
        return rc;
    ScriptValueToVariant(result, *r);
    return S_OK;
}

// Makes a table handler bound to one member name and access. The handler keeps a view of the name,
// not a copy, so the name must outlive the table; the string literals in the rows do.
template <class W>
typename DispatchTable<W>::Handler Call(std::u16string_view name, VxMemberAccess access) {
    return [name, access](W& w, const DispatchArgs& a, Variant* r) { return Forward(w, name, access, a, r); };
}

// One member of an interface: a method, a read-only property or a read-write property,
// forwarded to the script member of the name (case is ignored).
struct Row {
    DISPID id;
    const char16_t* name;
    char kind;  // 'M' method, 'G' read-only property, 'A' read-write property
    int args;   // a method's arguments, a property's index arguments
};

template <class W>
void AddRows(DispatchTable<W>& t, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        const std::u16string_view name(row.name);
        if (row.kind == 'M') t.Method(row.id, row.name, row.args, Call<W>(name, VxMemberAccess::Call));
        else if (row.kind == 'G') t.Property(row.id, row.name, Call<W>(name, VxMemberAccess::Get), {}, row.args);
        else t.Property(row.id, row.name, Call<W>(name, VxMemberAccess::Get), Call<W>(name, VxMemberAccess::Put), row.args);
    }
}

// --- members that take raw numbers -------------------------------------------------------

template <class W>
HRESULT PaintTo(W& w, const DispatchArgs& a, Variant*) {
    // These handlers bypass Forward, so they make the same test for a missing unit themselves.
    if (w.unit == nullptr) return E_FAIL;
    int32_t device = 0;
    if (HRESULT hr = a.Int32(0, &device); hr < 0) return hr;
    // The number is looked up as a handle of the Device kind and not used as a pointer; when the
    // lookup gives null, the call ends with kErrParamMismatch.
    auto* dc = static_cast<VxGraphics*>(VxHandleObject(device, VxHandleKind::Device));
    return dc != nullptr ? w.unit->PaintTo(*dc) : kErrParamMismatch;
}

// Like PaintTo, with a width and height from the second and third arguments handed on to the unit.
template <class W>
HRESULT PaintIn(W& w, const DispatchArgs& a, Variant*) {
    if (w.unit == nullptr) return E_FAIL;
    int32_t device = 0, width = 0, height = 0;
    if (HRESULT hr = a.Int32(0, &device); hr < 0) return hr;
    if (HRESULT hr = a.Int32(1, &width); hr < 0) return hr;
    if (HRESULT hr = a.Int32(2, &height); hr < 0) return hr;
    auto* dc = static_cast<VxGraphics*>(VxHandleObject(device, VxHandleKind::Device));
    return dc != nullptr ? w.unit->PaintIn(*dc, width, height) : kErrParamMismatch;
}

// ViewToClient and ClientToView: a point the host registered, converted in place.
template <class W, bool ToClient>
HRESULT ConvertPoint(W& w, const DispatchArgs& a, Variant*) {
    if (w.unit == nullptr) return E_FAIL;
    int32_t handle = 0;
    if (HRESULT hr = a.Int32(0, &handle); hr < 0) return hr;
    auto* point = static_cast<VxPoint*>(VxHandleObject(handle, VxHandleKind::Point));
    if (point == nullptr) return kErrParamMismatch;
    // The direction is fixed by the template argument. The result is written into the registered
    // point itself, so the host reads it there and not from the returned value.
    return ToClient ? UnitPointToClient(w.unit, *point) : ClientPointToUnit(w.unit, *point);
}

// A name must follow the engine's name rule; the unit's own answer is not the result.
template <class W>
HRESULT PutName(W& w, const DispatchArgs& a, Variant*) {
    if (w.unit == nullptr) return E_FAIL;
    Bstr name;
    if (HRESULT hr = a.String(0, &name); hr < 0) return hr;
    // Checked before SetName, so a refused name leaves the unit as it was.
    if (!IsValidName(name.Text())) return kErrUnitName;
    w.unit->SetName(name.Text());
    return S_OK;
}

// The picture's bitmap: a handle that reads the unit's picture as it is when used.
template <class W>
HRESULT GetPictureBitmap(W& w, const DispatchArgs&, Variant* r) {
    // The cast gives null both for a detached wrapper, whose unit is null, and for a unit that is
    // no VxFilledUnit, so one test covers both.
    auto* unit = dynamic_cast<VxFilledUnit*>(w.unit);
    if (unit == nullptr) return E_FAIL;
    const kv::draw::Bitmap* bitmap = nullptr;
    unit->GetPictureBitmap(bitmap);
    int32_t handle = 0;
    // A unit without a picture answers 0, the same number that clears the picture when it is put.
    if (bitmap != nullptr) {
        // An existing handle is used again, so repeated reads give the same number and do not add
        // handles. It is registered for the unit, not the bitmap, and ReleaseWrapper gives it up
        // with the unit.
        handle = VxFindHandle(VxHandleKind::UnitPicture, unit);
        if (handle == 0) handle = VxRegisterHandle(VxHandleKind::UnitPicture, unit);
    }
    *r = Variant::I4(handle);
    return S_OK;
}

template <class W>
HRESULT PutPictureBitmap(W& w, const DispatchArgs& a, Variant*) {
    auto* unit = dynamic_cast<VxFilledUnit*>(w.unit);
    if (unit == nullptr) return E_FAIL;
    int32_t handle = 0;
    if (HRESULT hr = a.Int32(0, &handle); hr < 0) return hr;
    // Zero removes the picture without a handle lookup.
    if (handle == 0) return unit->SetPictureBitmap(nullptr);
#ifndef KV_ENGINE_NO_DRAW
    kv::draw::Bitmap copy;  // the source may be the unit's own picture
    // The copy is complete before the unit's picture is touched; an unusable handle leaves the old
    // picture in place.
    if (!VxBitmapOfHandle(handle, &copy)) return kErrParamMismatch;
    return unit->SetPictureBitmap(&copy);
#else
    return kErrParamMismatch;  // without the drawing layer no handle names a bitmap
#endif
}

template <class W>
void AddPictureBitmap(DispatchTable<W>& t, DISPID id) {
    t.Property(id, u"PictureBitmap", &GetPictureBitmap<W>, &PutPictureBitmap<W>);
}

// --- the interfaces ------------------------------------------------------------------------

template <class W>
void AddUnitMembers(DispatchTable<W>& t) {
    // The name is what the host sees and also what Forward looks up, so it has to match the script
    // class's member. The ids missing here, 29, 42, 43 and 45, are added below with handlers of
    // their own.
    AddRows(t, {{1, u"Name", 'A', 0},         {2, u"Left", 'A', 0},           {3, u"Top", 'A', 0},
                {4, u"Width", 'A', 0},        {5, u"Height", 'A', 0},         {6, u"Right", 'G', 0},
                {7, u"Bottom", 'G', 0},       {8, u"Visible", 'A', 0},        {9, u"Programe", 'G', 0},
                {10, u"Description", 'A', 0}, {11, u"Id", 'A', 0},            {12, u"Tag", 'A', 0},
                {13, u"Locked", 'A', 0},      {14, u"ClassId", 'G', 0},       {15, u"ClassName", 'G', 0},
                {16, u"Parent", 'G', 0},      {17, u"ShadowVisible", 'A', 0}, {18, u"Hint", 'A', 0},
                {19, u"ShowHint", 'A', 0},    {20, u"Protect", 'A', 0},       {21, u"LinkCount", 'G', 0},
                {22, u"IsSelected", 'M', 0},  {23, u"BringToFront", 'M', 1},  {24, u"SendToBack", 'M', 1},
                {25, u"MoveBy", 'M', 2},      {26, u"GetPropertyValue", 'M', 1},
                {27, u"HasProperty", 'M', 1}, {28, u"MoveTo", 'M', 2},        {30, u"Refresh", 'M', 0},
                {31, u"SetBounds", 'M', 4},   {32, u"SetPropertyValue", 'M', 2},
                {33, u"Cursor", 'A', 0},      {34, u"Angle", 'A', 0},         {35, u"XOrigin", 'G', 0},
                {36, u"YOrigin", 'G', 0},     {37, u"SetOrigin", 'M', 2},     {38, u"Enabled", 'A', 0},
                {39, u"ShadowOffsetX", 'A', 0}, {40, u"Type", 'G', 0},        {41, u"Printable", 'A', 0},
                {44, u"ShadowOffsetY", 'A', 0}, {46, u"Alpha", 'A', 0},       {47, u"SelectMode", 'A', 0},
                {48, u"LoadFromBuffer", 'M', 1}, {49, u"SaveToBuffer", 'M', 0}, {50, u"ZoomMin", 'A', 0},
                {51, u"ZoomMax", 'A', 0},     {52, u"Contains", 'M', 2},      {53, u"Touches", 'M', 4},
                {54, u"Links", 'G', 1},       {55, u"LinkFoots", 'G', 1},     {56, u"ShadowAlpha", 'A', 0},
                {57, u"ShadowColor", 'A', 0}});
    // Id 1 is registered a second time: reading still goes through Forward, but writing goes to
    // PutName with its name check.
    t.Property(1, u"Name", Call<W>(u"Name", VxMemberAccess::Get), &PutName<W>);
    t.Method(29, u"PaintTo", 1, &PaintTo<W>);
    t.Method(42, u"ViewToClient", 1, &ConvertPoint<W, true>);
    t.Method(43, u"ClientToView", 1, &ConvertPoint<W, false>);
    t.Method(45, u"PaintIn", 3, &PaintIn<W>);
}

template <class W>
void AddElementMembers(DispatchTable<W>& t) {
    // The unit's members come first with ids up to 57; the element's own begin at 257 and a
    // sheet's at 513, so the levels do not collide. Ids from 257 up are reused between classes:
    // 257 is IsCombined here but BackColor on a text.
    AddUnitMembers(t);
    AddRows(t, {{257, u"IsCombined", 'M', 0},
                {258, u"UnitCount", 'G', 0},
                {259, u"Units", 'G', 1},
                {260, u"UnitByName", 'M', 1},
                {261, u"FindUnit", 'M', 1}});
}

// The plain wrapper, used by VxAutomationObject for a unit that matches none of the more special
// classes.
class UnitWrapper : public DispatchObject<UnitWrapper, IUnit>, public WrapperCore {
public:
    static const DispatchTable<UnitWrapper>& Table() {
        // Built on the first call and then shared by the wrappers of this class, so the handlers
        // get the wrapper as an argument and must hold no state of one object.
        static const DispatchTable<UnitWrapper> table = [] {
            DispatchTable<UnitWrapper> t;
            AddUnitMembers(t);
            return t;
        }();
        return table;
    }
};

// Adds the text's members to the common unit members. They are forwarded by name like those,
// except PictureBitmap, which works with handles.
class TextWrapper : public DispatchObject<TextWrapper, IText, IUnit>, public WrapperCore {
public:
    static const DispatchTable<TextWrapper>& Table() {
        static const DispatchTable<TextWrapper> table = [] {
            DispatchTable<TextWrapper> t;
            AddUnitMembers(t);
            AddRows(t, {{257, u"BackColor", 'A', 0},       {258, u"FrontColor", 'A', 0},
                        {259, u"LineColor", 'A', 0},       {260, u"PictureData", 'A', 0},
                        {261, u"Pattern", 'A', 0},         {262, u"Picture", 'A', 0},
                        {263, u"AutoSize", 'A', 0},        {264, u"Border", 'A', 0},
                        {265, u"BorderInterval", 'A', 0},  {266, u"Focused", 'A', 0},
                        {267, u"FontStyle", 'A', 0},       {268, u"FontColor", 'A', 0},
                        {270, u"FontName", 'A', 0},        {271, u"FontSize", 'A', 0},
                        {273, u"LineInterval", 'A', 0},    {274, u"MaxLen", 'A', 0},
                        {275, u"Multiline", 'A', 0},       {276, u"ReadOnly", 'A', 0},
                        {277, u"Text", 'A', 0},            {278, u"TextAlign", 'A', 0},
                        {279, u"WordInterval", 'A', 0},    {280, u"WordWrap", 'A', 0},
                        {281, u"CopyToClipboard", 'M', 0}, {288, u"PasteFromClipboard", 'M', 0},
                        {289, u"DeleteSelection", 'M', 0}, {290, u"SelectAll", 'M', 0},
                        {291, u"CanPaste", 'M', 0},        {292, u"SelStart", 'A', 0},
                        {293, u"SelLength", 'A', 0},       {294, u"GetTextWidth", 'M', 1},
                        {295, u"GetTextHeight", 'M', 1}});
            AddPictureBitmap(t, 296);
            return t;
        }();
        return table;
    }
};

// Adds the shape's members. The numbers differ from the text's for the same names: BackColor is
// 259 here and 257 there, so an id may only be used with its own interface.
class ShapeWrapper : public DispatchObject<ShapeWrapper, IShape, IUnit>, public WrapperCore {
public:
    static const DispatchTable<ShapeWrapper>& Table() {
        static const DispatchTable<ShapeWrapper> table = [] {
            DispatchTable<ShapeWrapper> t;
            AddUnitMembers(t);
            AddRows(t, {{257, u"Label", 'A', 0},     {259, u"BackColor", 'A', 0}, {260, u"FrontColor", 'A', 0},
                        {261, u"LineColor", 'A', 0}, {262, u"LineType", 'A', 0},  {263, u"LineWidth", 'A', 0},
                        {264, u"Pattern", 'A', 0},   {265, u"Picture", 'A', 0},   {266, u"PictureData", 'A', 0}});
            AddPictureBitmap(t, 267);
            return t;
        }();
        return table;
    }
};

// The point array of the line: a handle that reads the points as they are when used.
HRESULT GetLinePoints(class LineWrapper& w, const DispatchArgs&, Variant* r);

// Adds the line's members. Bytes, x and y are properties with one index, so Forward gets one
// argument when x is read and two, the index and the value, when it is written.
class LineWrapper : public DispatchObject<LineWrapper, ILine, IUnit>, public WrapperCore {
public:
    static const DispatchTable<LineWrapper>& Table() {
        static const DispatchTable<LineWrapper> table = [] {
            DispatchTable<LineWrapper> t;
            AddUnitMembers(t);
            AddRows(t, {{257, u"LinkMode", 'A', 0},    {258, u"BackColor", 'A', 0},   {259, u"FrontColor", 'A', 0},
                        {260, u"LineColor", 'A', 0},   {261, u"LineType", 'A', 0},    {262, u"LineWidth", 'A', 0},
                        {263, u"Pattern", 'A', 0},     {264, u"Picture", 'A', 0},     {265, u"PictureData", 'A', 0},
                        {267, u"EndArrow", 'A', 0},    {268, u"FillMode", 'A', 0},    {269, u"PointCount", 'A', 0},
                        {270, u"Label", 'A', 0},       {271, u"StartArrow", 'A', 0},  {278, u"LineOffset", 'A', 0},
                        {279, u"LineIcon", 'A', 0},    {280, u"JoinIcon", 'A', 0},
                        {281, u"LineIconLocation", 'A', 0}, {282, u"EndCap", 'A', 0}, {284, u"Bytes", 'A', 1},
                        {285, u"x", 'A', 1},           {286, u"y", 'A', 1}});
            AddPictureBitmap(t, 266);
            // Registered without a put: the property itself is read-only and hands out a handle.
            t.Property(272, u"Points", &GetLinePoints);
            return t;
        }();
        return table;
    }
};

HRESULT GetLinePoints(LineWrapper& w, const DispatchArgs&, Variant* r) {
    if (w.unit == nullptr) return E_FAIL;
    // Looks for an existing handle first, as GetPictureBitmap does, so reading Points repeatedly
    // does not register the line again.
    int32_t handle = VxFindHandle(VxHandleKind::LinePoints, w.unit);
    if (handle == 0) handle = VxRegisterHandle(VxHandleKind::LinePoints, w.unit);
    *r = Variant::I4(handle);
    return S_OK;
}

// For elements that are not sheets; it has the unit members and the access to contained units, and
// adds nothing else.
class ElementWrapper : public DispatchObject<ElementWrapper, IElement, IUnit>, public WrapperCore {
public:
    static const DispatchTable<ElementWrapper>& Table() {
        static const DispatchTable<ElementWrapper> table = [] {
            DispatchTable<ElementWrapper> t;
            AddElementMembers(t);
            return t;
        }();
        return table;
    }
};

// Builds on the element members, so a sheet answers the ids of all three levels: unit, element and
// its own from 513.
class SheetWrapper : public DispatchObject<SheetWrapper, ISheet, IElement, IUnit>, public WrapperCore {
public:
    static const DispatchTable<SheetWrapper>& Table() {
        static const DispatchTable<SheetWrapper> table = [] {
            DispatchTable<SheetWrapper> t;
            AddElementMembers(t);
            AddRows(t, {{513, u"SetTimer", 'M', 1},    {516, u"CopyGroup", 'M', 1},   {518, u"Groups", 'G', 1},
                        {519, u"SetLink", 'M', 4},     {520, u"Selection", 'G', 0},   {521, u"AddGroup", 'M', 0},
                        {523, u"AddUnit", 'M', 5},     {524, u"CopyUnit", 'M', 1},    {526, u"FindGroup", 'M', 1},
                        {527, u"DeleteGroup", 'M', 1}, {528, u"IsLoaded", 'M', 0},    {529, u"GroupCount", 'G', 0},
                        {531, u"GroupByName", 'M', 1}, {532, u"UnitAtCursor", 'M', 1}, {533, u"UnitAtPoint", 'M', 3},
                        {534, u"DeleteUnit", 'M', 1}});
            return t;
        }();
        return table;
    }
};

// Does not take the unit members: a group has its own numbering from 1. Id 8 is Parent here and
// Visible on a unit, and Width and Height, writable on a unit, are read-only.
class GroupWrapper : public DispatchObject<GroupWrapper, IGroup>, public WrapperCore {
public:
    static const DispatchTable<GroupWrapper>& Table() {
        static const DispatchTable<GroupWrapper> table = [] {
            DispatchTable<GroupWrapper> t;
            AddRows(t, {{1, u"Name", 'A', 0},         {2, u"Left", 'A', 0},         {3, u"Top", 'A', 0},
                        {4, u"Width", 'G', 0},        {5, u"Height", 'G', 0},       {6, u"Right", 'G', 0},
                        {7, u"Bottom", 'G', 0},       {8, u"Parent", 'G', 0},       {9, u"Sort", 'M', 1},
                        {10, u"UnitCount", 'G', 0},   {11, u"Units", 'G', 1},       {12, u"Add", 'M', 1},
                        {13, u"BringToFront", 'M', 1}, {14, u"Clear", 'M', 0},      {15, u"FindUnit", 'M', 1},
                        {16, u"MoveBy", 'M', 2},      {17, u"MoveTo", 'M', 2},      {19, u"Remove", 'M', 1},
                        {20, u"SendToBack", 'M', 1}});
            // As with units, the name's put is replaced by PutName, while its get stays with
            // Forward.
            t.Property(1, u"Name", Call<GroupWrapper>(u"Name", VxMemberAccess::Get), &PutName<GroupWrapper>);
            return t;
        }();
        return table;
    }
};

template <class W>
IDispatch* Make(VxUnit* unit) {
    auto* w = new W;  // the first reference is the unit's
    w->unit = unit;
    // Converted once and used both as the registry key and as the returned pointer. The lookups
    // compare pointers, so the key has to be the very pointer that hosts pass back.
    IDispatch* d = w;
    w->self = d;
    Registry()[d] = w;
    return d;
}

// The unit goes: its wrapper lets go of the unit's reference and, when a host still holds
// it, lives on detached until the host's last release.
void ReleaseWrapper(VxUnit* unit, void* object) {
    // Comes before the registry test, so the unit's handles are given up even when its wrapper is
    // not found.
    VxReleaseHandlesOf(unit);
    auto* d = static_cast<IDispatch*>(object);
    auto it = Registry().find(d);
    if (it == Registry().end()) return;
    // Must come before the Release below, which may delete the wrapper and remove the entry that
    // the iterator points to.
    it->second->unit = nullptr;
    // Also before the Release. If the unit held the last reference, the count goes from 1 to 0 and
    // the destructor takes the pointer out again; if a host holds one more, it goes from 2 to 1
    // and the pointer stays here.
    Detached().insert(d);
    d->Release();
}

}  // namespace

IDispatch* VxAutomationObject(VxUnit* unit) {
    if (unit == nullptr || unit->ClassId() == kClassPage) return nullptr;
    // A unit keeps one wrapper for its life, so repeated calls give the same pointer. No reference
    // is added here for the caller: the first one belongs to the unit.
    if (unit->AutomationObject() != nullptr) return static_cast<IDispatch*>(unit->AutomationObject());
    // Set before a wrapper is attached, so that ReleaseWrapper is known by the time a unit with
    // one goes. Setting it again for later units changes nothing.
    VxSetAutomationRelease(&ReleaseWrapper);
    IDispatch* d = nullptr;
    // The order matters: groups are told by IsGroup before the class id is looked at, and the
    // sheet test precedes the plain element because both have kClassElement.
    if (unit->IsGroup()) d = Make<GroupWrapper>(unit);
    else if (unit->ClassId() == kClassText) d = Make<TextWrapper>(unit);
    else if (unit->ClassId() == kClassShape) d = Make<ShapeWrapper>(unit);
    else if (unit->ClassId() == kClassLine) d = Make<LineWrapper>(unit);
    else if (unit->ClassId() == kClassElement && static_cast<VxElement*>(unit)->IsSheet()) d = Make<SheetWrapper>(unit);
    else if (unit->ClassId() == kClassElement) d = Make<ElementWrapper>(unit);
    else d = Make<UnitWrapper>(unit);
    // From here the unit holds the wrapper's first reference, which ReleaseWrapper gives back.
    unit->SetAutomationObject(d);
    return d;
}

// Only compares the pointer with the registered ones; a detached wrapper still counts as the
// engine's.
bool IsEngineWrapper(IDispatch* object) { return object != nullptr && Registry().count(object) != 0; }

VxUnit* UnitOfObject(IDispatch* object) {
    if (object == nullptr) return nullptr;
    auto it = Registry().find(object);
    // A detached wrapper is found here too, but its unit is null, so callers cannot tell it from a
    // foreign object by this result.
    return it != Registry().end() ? it->second->unit : nullptr;
}

// Counts wrappers that a host still holds after their unit has gone; the last release of one
// lowers it.
int VxDetachedWrapperCount() { return static_cast<int>(Detached().size()); }

// --- conversions ---------------------------------------------------------------------------

void ScriptValueToVariant(const VxScriptValue& value, Variant& out) {
    // Cleared first, so a type that no branch below handles leaves an empty variant and not the
    // caller's old value.
    out.Clear();
    switch (value.type) {
    case kVxInt: out = Variant::I4(value.payload.i); return;
    case kVxDouble: out = Variant::R8(value.payload.d); return;
    case kVxBool: out = Variant::Bool(value.payload.b); return;
    // A null script string becomes an empty text.
    case kVxString: out = Variant::String(Bstr(value.payload.s ? std::u16string_view(value.payload.s) : u"")); return;
    default: break;
    }
    const int32_t type = value.type;
    // The test relies on the script class ids of units lying in one unbroken run from kVxClassText
    // to kVxClassSheet.
    if (type >= kVxObjectBase + kVxClassText && type <= kVxObjectBase + kVxClassSheet) {
        VxUnit* unit = VxScriptObjectUnit(value.payload.obj);
        // Makes the unit's wrapper if it has none yet, so returning a unit from a member is enough
        // to create its automation object.
        out = Variant::Dispatch(VxAutomationObject(unit));
    }
    // Void, functions and objects of no unit class stay empty.
}

std::unique_ptr<VxScriptValue> VariantToScriptValue(const Variant& in) {
    // A variant that refers to another is resolved first, so the switch sees the type of the
    // actual value.
    const Variant v = in.Dereferenced();
    auto out = std::make_unique<VxScriptValue>();
    auto integer = [&](int32_t n) {
        out->type = kVxInt;
        out->payload.i = n;
    };
    auto real = [&](double d) {
        out->type = kVxDouble;
        out->payload.d = d;
    };
    switch (v.BaseType()) {
    case kv::com::VT_I2: integer(v.AsI2()); break;
    // Small integers widen without loss: an unsigned 65535 stays 65535, and a signed byte of -1
    // stays -1.
    case kv::com::VT_UI2: integer(v.AsUI2()); break;
    case kv::com::VT_I1: integer(v.AsI1()); break;
    case kv::com::VT_UI1: integer(v.AsUI1()); break;
    case kv::com::VT_R4: real(v.AsR4()); break;
    case kv::com::VT_R8: real(v.AsR8()); break;
    // A currency value is an integer scaled by 10000, so 12500 becomes 1.25.
    case kv::com::VT_CY: real(static_cast<double>(v.AsCy()) / 10000); break;
    case kv::com::VT_DATE: real(v.AsDate()); break;
    case kv::com::VT_BSTR:
        out->type = kVxString;
        // The script value gets its own copy of the text and is marked as its owner.
        out->payload.s = VxAllocString(v.AsString().Text());
        out->owned = 1;
        break;
    case kv::com::VT_BOOL:
        out->type = kVxBool;
        out->payload.b = v.AsBool() != 0;
        break;
    case kv::com::VT_DISPATCH: {
        VxUnit* unit = UnitOfObject(v.AsDispatch());
        // Null is the failure result here, which ArgumentValue reports as a mismatch. A null
        // object also ends here, unlike with signature '6', where it passes as 0.
        if (unit == nullptr || unit->ScriptClassId() <= 0) return nullptr;
        out->type = ObjectType(unit);
        out->payload.obj = unit;
        break;
    }
    case kv::com::VT_UI4:
    // Script integers are signed 32-bit, so large unsigned values turn negative: 4294967295
    // becomes -1.
    case kv::com::VT_UINT: integer(static_cast<int32_t>(v.AsUI4())); break;
    // The remaining types, an empty variant among them, become whatever AsI4 reads from them, as
    // an integer.
    default: integer(v.AsI4()); break;
    }
    return out;
}

int UnitPointToClient(VxUnit* unit, VxPoint& point) {
    // Converts the single point in place. A null unit leaves it unchanged, and the result is 0
    // either way, so it tells the caller nothing about success.
    if (unit != nullptr) unit->LocalToClient(&point, 1);
    return 0;
}

int ClientPointToUnit(VxUnit* unit, VxPoint& point) {
    // The opposite direction under the same rules; ConvertPoint picks between the two by its
    // template argument.
    if (unit != nullptr) unit->ClientToLocal(&point, 1);
    return 0;
}

}  // namespace vx
