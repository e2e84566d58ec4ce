// The members every unit offers to scripts and property paths (Left, Visible, MoveBy, ...),
// shared by the text, line, shape and element classes. Setters go through the unit's own
// operations, so each change passes the document's change hub; a refused value is
// ignored without an error, as the unit operation decides.
#include <climits>
#include <string>
#include <map>
#include <memory>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// Nameless, read-only values that stand for child units found by name. One per unit and
// type, so that reading the same child twice gives the same value; dropped with the unit.
std::map<std::pair<const VxUnit*, int32_t>, std::unique_ptr<VxScriptValue>>& Wrappers() {
    static std::map<std::pair<const VxUnit*, int32_t>, std::unique_ptr<VxScriptValue>> wrappers;
    return wrappers;
}

}  // namespace

VxScriptValue* VxScriptWrapperOf(VxUnit* unit) {
    int32_t type = 0;
    if (!VxScriptUnitObject(unit, &type) || !VxIsObjectType(type)) return nullptr;
    auto& slot = Wrappers()[{unit, type}];
    if (!slot) slot = std::make_unique<VxScriptValue>(nullptr, unit, type, false, true);
    return slot.get();
}

namespace {

void ForgetWrappers(const VxUnit* unit) {
    auto& w = Wrappers();
    for (auto it = w.lower_bound({unit, INT32_MIN}); it != w.end() && it->first.first == unit;) it = w.erase(it);
}

template <typename T, int (VxUnit::*Get)(T&) const>
T GetValue(VxScriptClass*, VxUnit* unit) {
    T value{};
    (unit->*Get)(value);
    return value;
}
template <int (VxUnit::*Get)(bool&) const>
bool GetBool(VxScriptClass*, VxUnit* unit) {
    bool value = false;
    (unit->*Get)(value);
    return value;
}
template <int (VxUnit::*Get)(int16_t&) const>
int32_t GetShort(VxScriptClass*, VxUnit* unit) {
    int16_t value = 0;
    (unit->*Get)(value);
    return value;
}
template <typename T, int (VxUnit::*Put)(T)>
int32_t PutValue(VxScriptClass*, VxUnit* unit, T value) {
    return (unit->*Put)(value);
}
template <int (VxUnit::*Put)(int)>
int32_t PutBool(VxScriptClass*, VxUnit* unit, bool value) {
    return (unit->*Put)(value ? 1 : 0);
}
template <int (VxUnit::*Put)(int16_t)>
int32_t PutShort(VxScriptClass*, VxUnit* unit, int32_t value) {
    return (unit->*Put)(static_cast<int16_t>(value));
}

char16_t* OwnedText(std::u16string_view text) {
    g_vxResultOwned = true;
    return VxAllocString(text);
}
char16_t* GetName(VxScriptClass*, VxUnit* unit) { return OwnedText(unit->Name()); }
void SetName(VxScriptClass*, VxUnit* unit, const char16_t* name) {
    if (!IsValidName(VxStringView(name))) {
        g_vxCallError = kErrUnitName;
        return;
    }
    unit->SetName(VxStringView(name));
}
char16_t* GetType(VxScriptClass*, VxUnit* unit) { return OwnedText(unit->Type()); }
char16_t* GetClassName(VxScriptClass*, VxUnit* unit) { return OwnedText(unit->ClassName()); }
char16_t* GetDescription(VxScriptClass*, VxUnit* unit) { return OwnedText(unit->Description()); }
void SetDescription(VxScriptClass*, VxUnit* unit, const char16_t* text) { unit->SetDescription(VxStringView(text)); }
char16_t* GetHint(VxScriptClass*, VxUnit* unit) { return OwnedText(unit->Hint()); }
void SetHint(VxScriptClass*, VxUnit* unit, const char16_t* text) { unit->SetHint(VxStringView(text)); }
// The script text without the comment wrapper.
char16_t* GetProgram(VxScriptClass*, VxUnit* unit) { return OwnedText(unit->GetProgram(false)); }
void* GetOwner(VxScriptClass*, VxUnit* unit) {
    VxDocument* doc = unit->Document();
    g_vxResultType = doc ? kVxObjectBase + kVxClassForm : kVxInt;
    return doc;
}
void* GetParent(VxScriptClass*, VxUnit* unit) {
    // A label is held by its shape or line, not by an element.
    VxUnit* parent = unit->Container();
    if (!parent) {
        g_vxResultType = kVxInt;
        return nullptr;
    }
    // Elements and sheets alike are handed out typed as sheets.
    g_vxResultType = parent->ClassId() == 99 ? kVxObjectBase + kVxClassSheet : kVxObjectBase + parent->ScriptClassId();
    return parent;
}
bool CallHasProperty(VxScriptClass*, VxUnit* unit, const char16_t* name) {
    return name && VxScriptHasMember(unit, std::u16string_view(name));
}
// Evaluates a path with the unit as this-unit; the value is a copy the interpreter owns.
VxScriptValue* CallGetPropertyValue(VxScriptClass*, VxUnit* unit, const char16_t* path) {
    VxScriptValue* value = path ? unit->GetPropertyValue(VxStringView(path)) : nullptr;
    if (!value) g_vxCallError = kErrNotDefined;
    else g_vxResultOwned = true;
    return value;
}
void CallSetPropertyValue(VxScriptClass*, VxUnit* unit, const char16_t* name, VxScriptValue* value) {
    int error = VxScriptSetMember(unit, VxStringView(name), value);
    if (error) g_vxCallError = error;
}
int32_t GetLinkCount(VxScriptClass*, VxUnit* unit) { return unit->LinkCount(); }
void* GetLink(VxScriptClass*, VxUnit* unit, int32_t index) {
    g_vxResultType = kVxInt;
    if (index < 0 || index >= unit->LinkCount()) {
        g_vxCallError = kErrIndexOutOfRange;
        return nullptr;
    }
    return VxScriptUnitObject(unit->LinkedUnit(index), &g_vxResultType);
}
char16_t* GetLinkFoot(VxScriptClass*, VxUnit* unit, int32_t index) {
    std::u16string foot;
    // A failed call's result is dropped unread, so nothing is made for it.
    if (int rc = unit->get_LinkFoots(index, foot)) {
        g_vxCallError = rc;
        return nullptr;
    }
    return OwnedText(foot);
}
bool GetIsSelected(VxScriptClass*, VxUnit* unit) { return unit->IsSelected(); }
void CallMoveTo(VxScriptClass*, VxUnit* unit, double x, double y) { unit->MoveTo(x, y); }
void CallMoveBy(VxScriptClass*, VxUnit* unit, double x, double y) { unit->MoveBy(x, y); }
void CallSetBounds(VxScriptClass*, VxUnit* unit, double l, double t, double w, double h) {
    unit->SetBounds(l, t, w, h);
}
void CallRefresh(VxScriptClass*, VxUnit* unit) { unit->Refresh(); }
void CallSetOrigin(VxScriptClass*, VxUnit* unit, double x, double y) { unit->put_Origin(x, y); }
// A sheet has no parent: it moves in the document's sheet order instead.
void MoveSheetInOrder(VxUnit* sheet, bool forward, bool toEnd) {
    VxDocument* doc = sheet->Document();
    int n = doc ? doc->GetSheetCount() : 0;
    int i = doc ? doc->IndexOfSheet(sheet) : -1;
    if (n < 2 || i < 0) return;
    int to = forward ? (toEnd ? n - 1 : std::min(i + 1, n - 1)) : (toEnd ? 0 : std::max(i - 1, 0));
    if (to != i) doc->MoveSheet(i, to);
}
void CallBringToFront(VxScriptClass*, VxUnit* unit, bool top) {
    if (!unit->Parent() && unit->ClassId() == kClassElement) {
        MoveSheetInOrder(unit, true, top);
        return;
    }
    unit->BringToFront(top);
}
void CallSendToBack(VxScriptClass*, VxUnit* unit, bool bottom) {
    if (!unit->Parent() && unit->ClassId() == kClassElement) {
        MoveSheetInOrder(unit, false, bottom);
        return;
    }
    unit->SendToBack(bottom);
}
// Converts a point object in place; anything other than a point is refused unwritten.
VxScriptPoint* PointArg(void* object, int32_t type) {
    if (type != kVxObjectBase + kVxClassPoint || !object) {
        g_vxCallError = kErrParameterType;
        return nullptr;
    }
    return static_cast<VxScriptPoint*>(object);
}
// Converts the point in place: sheet to unit coordinates, or back.
void ConvertPoint(VxUnit* unit, VxScriptValue* arg, bool toLocal) {
    VxScriptPoint* p = PointArg(arg->payload.obj, arg->type);
    if (!p) return;
    VxPoint q{p->x, p->y};
    if (toLocal) unit->SheetToLocal(q);
    else unit->LocalToSheet(q);
    p->x = q.x;
    p->y = q.y;
}
void CallClientToView(VxScriptClass*, VxUnit* unit, VxScriptValue* arg) { ConvertPoint(unit, arg, true); }
void CallViewToClient(VxScriptClass*, VxUnit* unit, VxScriptValue* arg) { ConvertPoint(unit, arg, false); }
// Text that does not parse leaves the unit alone. The unit's labels belong to the content
// the text replaces: they are deleted first, since the model's load drops the table that
// holds them without deleting them.
void CallLoadFromBuffer(VxScriptClass*, VxUnit* unit, const char16_t* text) {
    VxXmlNode parsed;
    if (int rc = parsed.Parse(VxStringView(text))) {
        g_vxCallError = rc;
        return;
    }
    int classId = unit->ClassId();
    if (!unit->IsBusy() && (classId == kClassText || classId == kClassShape || classId == kClassLine))
        static_cast<VxFilledUnit*>(unit)->RemoveLabel();
    if (int rc = unit->LoadFromBuffer(VxStringView(text))) g_vxCallError = rc;
}
char16_t* CallSaveToBuffer(VxScriptClass*, VxUnit* unit) { return OwnedText(VxScriptUnitText(*unit)); }
bool CallContains(VxScriptClass*, VxUnit* unit, double x, double y) {
    bool hit = false;
    unit->Contains(x, y, hit);
    return hit;
}
bool CallTouches(VxScriptClass*, VxUnit* unit, double l, double t, double r, double b) {
    bool touches = false;
    unit->Touches(l, t, r, b, touches);
    return touches;
}
// Painting into a device context needs the host's device handles, which scripts on this
// platform do not have; the members exist so that scripts calling them keep running.
void CallPaintTo(VxScriptClass*, VxUnit*, int32_t) {}
void CallPaintIn(VxScriptClass*, VxUnit*, int32_t, int32_t, int32_t) {}

using U = VxUnit;

template <typename T, int (U::*Get)(T&) const, int (U::*Put)(T)>
void RW(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetValue<T, Get>, &PutValue<T, Put>>(t, name);
}
template <int (U::*Get)(bool&) const, int (U::*Put)(int)>
void RWBool(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetBool<Get>, &PutBool<Put>>(t, name);
}
template <typename T, int (U::*Get)(T&) const>
void RO(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty<&GetValue<T, Get>>(t, name);
}

// An entry of the unit's own script table that outside callers may see: properties,
// public and published functions and the variables a stored property or label is.
VxScriptValue* OwnMember(VxUnit* unit, const char16_t* name, bool ownAccess, bool* standsAlone) {
    VxOwnedList* own = unit->MemberTable();
    VxScriptValue* entry = own && name ? own->FindValue(name) : nullptr;
    if (!entry) return nullptr;
    if (entry->type == kVxProperty) {
        if (standsAlone) *standsAlone = false;
        return entry;
    }
    if (entry->type == kVxFunction) {
        VxScriptFunction* fn = entry->payload.fn;
        if (!fn) return nullptr;
        if (!ownAccess && fn->scope != 1 && fn->scope != 2) return nullptr;
        // A script function is called with the unit; an EXTERN function without it.
        if (standsAlone) *standsAlone = fn->callback != nullptr;
        return entry;
    }
    bool drawnUnit = entry->type >= kVxObjectBase + kVxClassText && entry->type <= kVxObjectBase + kVxClassElement;
    if (!ownAccess && !entry->stringOnly && !drawnUnit) return nullptr;
    if (standsAlone) *standsAlone = true;
    return entry;
}

class UnitClass : public VxScriptClass {
public:
    explicit UnitClass(int id) : VxScriptClass(id) {
        VxScriptTable& t = members_;
        VxAddScriptProperty<&GetName, &SetName>(t, u"Name");
        VxAddScriptProperty<&GetType>(t, u"Type");
        VxAddScriptProperty<&GetClassName>(t, u"ClassName");
        VxAddScriptProperty<&GetDescription, &SetDescription>(t, u"Description");
        VxAddScriptProperty<&GetHint, &SetHint>(t, u"Hint");
        VxAddScriptProperty<&GetProgram>(t, u"Programe");
        RWBool<&U::get_Visible, &U::put_Visible>(t, u"Visible");
        RWBool<&U::get_Enabled, &U::put_Enabled>(t, u"Enabled");
        RWBool<&U::get_Locked, &U::put_Locked>(t, u"Locked");
        RWBool<&U::get_ShowHint, &U::put_ShowHint>(t, u"ShowHint");
        RWBool<&U::get_Printable, &U::put_Printable>(t, u"Printable");
        RWBool<&U::get_ShadowVisible, &U::put_ShadowVisible>(t, u"ShadowVisible");
        RW<double, &U::get_Left, &U::put_Left>(t, u"Left");
        RW<double, &U::get_Top, &U::put_Top>(t, u"Top");
        RW<double, &U::get_Width, &U::put_Width>(t, u"Width");
        RW<double, &U::get_Height, &U::put_Height>(t, u"Height");
        RW<double, &U::get_Angle, &U::put_Angle>(t, u"Angle");
        RW<double, &U::get_ZoomMin, &U::put_ZoomMin>(t, u"ZoomMin");
        RW<double, &U::get_ZoomMax, &U::put_ZoomMax>(t, u"ZoomMax");
        RW<double, &U::get_ShadowOffsetX, &U::put_ShadowOffsetX>(t, u"ShadowOffsetX");
        RW<double, &U::get_ShadowOffsetY, &U::put_ShadowOffsetY>(t, u"ShadowOffsetY");
        RW<int32_t, &U::get_Id, &U::put_Id>(t, u"Id");
        RW<int32_t, &U::get_Tag, &U::put_Tag>(t, u"Tag");
        RW<int32_t, &U::get_Protect, &U::put_Protect>(t, u"Protect");
        RW<int32_t, &U::get_SelectMode, &U::put_SelectMode>(t, u"SelectMode");
        RW<int32_t, &U::get_Alpha, &U::put_Alpha>(t, u"Alpha");
        RW<int32_t, &U::get_ShadowAlpha, &U::put_ShadowAlpha>(t, u"ShadowAlpha");
        RW<int32_t, &U::get_ShadowColor, &U::put_ShadowColor>(t, u"ShadowColor");
        VxAddScriptProperty<&GetShort<&U::get_Cursor>, &PutShort<&U::put_Cursor>>(t, u"Cursor");
        RO<double, &U::get_Right>(t, u"Right");
        RO<double, &U::get_Bottom>(t, u"Bottom");
        RO<double, &U::get_XOrigin>(t, u"XOrigin");
        RO<double, &U::get_YOrigin>(t, u"YOrigin");
        RO<int32_t, &U::get_ClassId>(t, u"ClassId");
        VxAddScriptProperty<&GetLinkCount>(t, u"LinkCount");
        VxAddScriptProperty<&GetLink>(t, u"Links");
        VxAddScriptProperty<&GetLinkFoot>(t, u"LinkFoots");
        VxAddScriptProperty<&GetOwner>(t, u"Owner");
        VxAddScriptProperty<&GetParent>(t, u"Parent");
        VxAddScriptMethod<&CallMoveTo>(t, u"MoveTo");
        VxAddScriptMethod<&CallMoveBy>(t, u"MoveBy");
        VxAddScriptMethod<&CallSetBounds>(t, u"SetBounds");
        VxAddScriptMethod<&CallRefresh>(t, u"Refresh");
        VxAddScriptMethod<&CallSetOrigin>(t, u"SetOrigin");
        VxAddScriptMethod<&CallBringToFront>(t, u"BringToFront");
        VxAddScriptMethod<&CallSendToBack>(t, u"SendToBack");
        VxAddScriptMethod<&GetIsSelected>(t, u"IsSelected");
        VxAddScriptMethod<&CallHasProperty>(t, u"HasProperty");
        VxAddScriptMethod<&CallPaintTo>(t, u"PaintTo");
        VxAddScriptMethod<&CallPaintIn>(t, u"PaintIn");
        VxAddScriptMethod<&CallLoadFromBuffer>(t, u"LoadFromBuffer");
        VxAddScriptMethod<&CallSaveToBuffer>(t, u"SaveToBuffer");
        VxAddScriptMethod<&CallContains>(t, u"Contains");
        VxAddScriptMethod<&CallTouches>(t, u"Touches");
        VxAddScriptMethod<&CallClientToView>(t, u"ClientToView");
        VxAddScriptMethod<&CallViewToClient>(t, u"ViewToClient");
        VxAddScriptMethod<&CallGetPropertyValue>(t, u"GetPropertyValue");
        VxAddScriptMethod<&CallSetPropertyValue>(t, u"SetPropertyValue");
        if (id == kVxClassText || id == kVxClassLine || id == kVxClassShape) VxAddFilledMembers(t, id);
        if (id == kVxClassText) VxAddTextMembers(t);
        if (id == kVxClassLine) VxAddLineMembers(t);
        if (id == kVxClassElement || id == kVxClassSheet) VxAddElementMembers(t);
        if (id == kVxClassSheet) VxAddSheetMembers(t);
    }
    VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return Find(static_cast<VxUnit*>(object), name, ownAccess, standsAlone, true);
    }
    // The unit's own script members first, then the class's; then an element shows its
    // children by name when it is combined (has no script of its own), a sheet always,
    // and a sheet its groups after its children. withChildren false leaves children and
    // groups out (HasProperty and setting by name).
    VxScriptValue* Find(VxUnit* unit, const char16_t* name, bool ownAccess, bool* standsAlone, bool withChildren) {
        if (!VxScriptUnitAlive(unit)) return nullptr;
        if (VxScriptValue* member = OwnMember(unit, name, ownAccess, standsAlone)) return member;
        if (VxScriptValue* member = VxPlainLookup(members_, name, ownAccess, standsAlone)) return member;
        if (!withChildren || !name || (Id() != kVxClassElement && Id() != kVxClassSheet)) return nullptr;
        if (unit->ClassId() != kClassElement) return nullptr;
        auto* element = static_cast<VxElement*>(unit);
        if (Id() == kVxClassElement && !element->IsCombined()) return nullptr;
        VxScriptValue* wrapper = nullptr;
        if (VxUnit* child = element->UnitByName(std::u16string_view(name))) wrapper = VxScriptWrapperOf(child);
        // The name is the lookup's own text, not a script string: no length stands before it.
        if (!wrapper && Id() == kVxClassSheet) wrapper = VxScriptWrapperOf(element->GroupByName(std::u16string_view(name)));
        if (wrapper && standsAlone) *standsAlone = true;
        return wrapper;
    }
    // Units belong to their documents; a script value never deletes one.
    void FreeObject(void*) override {}
    const char16_t* ToText(void* object, char16_t*) override {
        auto* unit = static_cast<VxUnit*>(object);
        return VxScriptUnitAlive(unit) ? unit->Name().c_str() : u"";
    }
    const VxScriptTable* MemberTable() const override { return &members_; }

private:
    VxScriptTable members_{120};
};

// A sheet-typed value may hold an element (the Parent of a unit inside it). Its inside is
// seen as a sheet's only from the element's own scripts and those of units inside it;
// from anywhere else it is an element.
class SheetClass : public UnitClass {
public:
    SheetClass(UnitClass* element) : UnitClass(kVxClassSheet), element_(element) {}
    VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        auto* unit = static_cast<VxUnit*>(object);
        if (VxScriptUnitAlive(unit) && unit->ClassId() == kClassElement && !static_cast<VxElement*>(unit)->IsSheet() &&
            !ownAccess) {
            VxUnit* self = VxScriptLookupThisUnit();
            if (!VxScriptUnitAlive(self) || !self->IsInside(unit))
                return element_->Lookup(object, name, ownAccess, standsAlone);
        }
        return UnitClass::Lookup(object, name, ownAccess, standsAlone);
    }

private:
    UnitClass* element_;
};

UnitClass* ClassOfUnit(const VxUnit* unit) {
    return static_cast<UnitClass*>(VxScriptClassOfType(kVxObjectBase + unit->ScriptClassId()));
}

}  // namespace

std::u16string VxScriptUnitText(const VxUnit& unit) { return VxSaveUnitToString(unit); }

VxUnit* VxScriptInsertNew(VxElement* element, VxUnit* unit) {
    if (!unit) return nullptr;
    VxDocument* doc = element ? element->Document() : nullptr;
    if (doc) doc->InsertUnit(element, unit);
    if (unit->Parent() == element && element) return unit;
    delete unit;
    return nullptr;
}

bool VxScriptHasMember(const VxUnit* unit, std::u16string_view name) {
    UnitClass* cls = unit ? ClassOfUnit(unit) : nullptr;
    if (!cls || name.empty()) return false;
    std::u16string key(name);
    bool standsAlone = false;
    VxScriptValue* entry = cls->Find(const_cast<VxUnit*>(unit), key.c_str(), false, &standsAlone, false);
    return entry && entry->type != kVxFunction;
}

int VxScriptSetMember(VxUnit* unit, std::u16string_view name, VxScriptValue* value) {
    UnitClass* cls = unit ? ClassOfUnit(unit) : nullptr;
    if (!cls || !value || name.empty() || !VxScriptUnitAlive(unit)) return 0;
    std::u16string key(name);
    bool standsAlone = false;
    VxScriptValue* entry = cls->Find(unit, key.c_str(), true, &standsAlone, false);
    // A property with a native setter is set here, so that a refused value's error reaches
    // the script; stored variables and new names go the unit's own way.
    if (entry && entry->type == kVxProperty) {
        VxScriptProperty* prop = entry->payload.prop;
        if (!prop || !prop->setter) return 0;  // read-only: unchanged
        if (prop->setter->type != kVxFunction || !prop->setter->payload.fn || !prop->setter->payload.fn->callback) {
            unit->SetPropertyValue(name, *value);
            return 0;
        }
        VxScriptEngine engine(unit->Document(), u"property", unit, nullptr);
        return engine.CallSetter(prop->setter, unit, value);
    }
    if (entry && !(entry->stringOnly && entry->type == kVxString)) return 0;  // methods, labels
    unit->SetPropertyValue(name, *value);
    return 0;
}

// A script may keep a unit value after the unit is gone; its members are then not found
// instead of being called on freed memory.
bool VxScriptUnitAlive(const VxUnit* unit) { return VxUnitExists(unit); }

void VxRegisterUnitClasses() {
    VxScriptHooks& model = ScriptHooks();
    model.hasMember = &VxScriptHasMember;
    model.unitDestroyed = [](VxUnit* unit) {
        ForgetWrappers(unit);
        VxRetireLinePoints(unit);
        VxScriptForgetSheetTimer(unit);
    };
    static UnitClass text(kVxClassText);
    static UnitClass line(kVxClassLine);
    static UnitClass shape(kVxClassShape);
    static UnitClass element(kVxClassElement);
    static SheetClass sheet(&element);
    VxRegisterScriptClass(&sheet);
    VxRegisterScriptClass(&text);
    VxRegisterScriptClass(&line);
    VxRegisterScriptClass(&shape);
    VxRegisterScriptClass(&element);
    VxScriptUnitHooks& hooks = VxScriptHooksInUse();
    if (!hooks.scriptClassId) hooks.scriptClassId = [](VxUnit* unit) { return unit->ScriptClassId(); };
    if (!hooks.name) hooks.name = [](VxUnit* unit) { return unit->Name(); };
    if (!hooks.document) hooks.document = [](VxUnit* unit) { return unit->Document(); };
    // A published function runs with its unit's parent as context, and error reports name
    // the whole unit path.
    if (!hooks.parent) hooks.parent = [](VxUnit* unit) -> VxUnit* { return unit->Parent(); };
    // A called script function reports under its document's file name.
    if (!hooks.documentFileName) hooks.documentFileName = [](VxDocument* document) { return document->FileName(); };
}

}  // namespace vx
