// The members every unit offers to scripts and property paths (Left, Visible, MoveBy, ...),
// shared by the text, line, shape and element classes. Setters go through the unit's own
// operations, so each change passes the document's change hub; a refused value is
// ignored without an error, as the unit operation decides.
#include <climits>
#include <string>
#include <map>
#include <memory>
#include <unordered_set>

#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

constexpr int32_t kErrUnitName = -1177;

// Addresses of destroyed units. A script may keep a unit value after the unit is gone; its
// members are then not found instead of being called on freed memory. An address leaves
// the set when a new unit is made there.
std::unordered_set<const VxUnit*>& DestroyedUnits() {
    static std::unordered_set<const VxUnit*> units;
    return units;
}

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
int32_t GetBool(VxScriptClass*, VxUnit* unit) {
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
template <int (VxUnit::*Put)(int16_t)>
int32_t PutShort(VxScriptClass*, VxUnit* unit, int32_t value) {
    return (unit->*Put)(static_cast<int16_t>(value));
}

char16_t* GetName(VxScriptClass*, VxUnit* unit) {
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(unit->Name()));
}
void SetName(VxScriptClass*, VxUnit* unit, const char16_t* name) {
    if (!IsValidName(VxStringView(name))) {
        g_vxCallError = kErrUnitName;
        return;
    }
    unit->SetName(VxStringView(name));
}
char16_t* GetClassName(VxScriptClass*, VxUnit* unit) {
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(unit->ClassName()));
}
void* GetOwner(VxScriptClass*, VxUnit* unit) {
    VxDocument* doc = unit->Document();
    g_vxResultType = doc ? kVxObjectBase + kVxClassForm : kVxInt;
    return doc;
}
void* GetParent(VxScriptClass*, VxUnit* unit) {
    VxUnit* parent = unit->Parent();
    if (!parent) {
        g_vxResultType = kVxInt;
        return nullptr;
    }
    // Elements and sheets alike are handed out typed as sheets.
    g_vxResultType = parent->ClassId() == 99 ? kVxObjectBase + kVxClassSheet : kVxObjectBase + parent->ScriptClassId();
    return parent;
}
// A property or variable of that name, seen from outside; functions and child units by
// name do not count.
bool HasMember(const VxUnit* unit, std::u16string_view name) {
    VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + const_cast<VxUnit*>(unit)->ScriptClassId());
    if (!cls) return false;
    std::u16string text(name);
    bool standsAlone = false;
    VxScriptValue* entry = cls->Lookup(const_cast<VxUnit*>(unit), text.c_str(), false, &standsAlone);
    return entry && entry->type != kVxFunction && !VxIsObjectType(entry->type);
}
int32_t CallHasProperty(VxScriptClass*, VxUnit* unit, const char16_t* name) {
    return name && HasMember(unit, std::u16string_view(name));
}
// Evaluates a path with the unit as this-unit; the value is a copy the interpreter owns.
VxScriptValue* CallGetPropertyValue(VxScriptClass*, VxUnit* unit, const char16_t* path) {
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(unit->Document(), u"property", unit, nullptr);
    if (!path || engine.Evaluate(VxStringView(path), unit, &locals, &result) != 0) {
        g_vxCallError = -1116;
        return nullptr;
    }
    auto* copy = new VxScriptValue();
    copy->Assign(result);
    g_vxResultOwned = true;
    return copy;
}
// Sets a property by name through its setter; read-only and unknown names change nothing.
void CallSetPropertyValue(VxScriptClass* cls, VxUnit* unit, const char16_t* name, VxScriptValue* value) {
    bool standsAlone = false;
    VxScriptValue* entry = name ? cls->Lookup(unit, name, true, &standsAlone) : nullptr;
    if (!entry || entry->type != kVxProperty || !entry->payload.prop->setter) return;
    VxScriptEngine engine(unit->Document(), u"property", unit, nullptr);
    int error = engine.CallSetter(entry->payload.prop->setter, unit, value);
    if (error) g_vxCallError = error;
}
int32_t GetLinkCount(VxScriptClass*, VxUnit* unit) { return unit->LinkCount(); }
void* GetLink(VxScriptClass*, VxUnit* unit, int32_t index) {
    g_vxResultType = kVxInt;
    if (index < 0 || index >= unit->LinkCount()) {
        g_vxCallError = -1111;
        return nullptr;
    }
    return VxScriptUnitObject(unit->LinkedUnit(index), &g_vxResultType);
}
int32_t GetIsSelected(VxScriptClass*, VxUnit* unit) { return unit->IsSelected(); }
int32_t CallMoveTo(VxScriptClass*, VxUnit* unit, double x, double y) { return unit->MoveTo(x, y); }
int32_t CallMoveBy(VxScriptClass*, VxUnit* unit, double x, double y) { return unit->MoveBy(x, y); }
int32_t CallRefresh(VxScriptClass*, VxUnit* unit) { return unit->Refresh(); }
int32_t CallSetOrigin(VxScriptClass*, VxUnit* unit, double x, double y) { return unit->put_Origin(x, y); }
int32_t CallBringToFront(VxScriptClass*, VxUnit* unit, int32_t top) { return unit->BringToFront(top != 0); }
int32_t CallSendToBack(VxScriptClass*, VxUnit* unit, int32_t bottom) { return unit->SendToBack(bottom != 0); }

using U = VxUnit;

template <typename T, int (U::*Get)(T&) const, int (U::*Put)(T)>
void RW(VxScriptTable& t, const char16_t* name, char16_t digit) {
    VxAddScriptProperty(t, name, digit, VxCallback(&GetValue<T, Get>), VxCallback(&PutValue<T, Put>));
}
template <int (U::*Get)(bool&) const, int (U::*Put)(int)>
void RWBool(VxScriptTable& t, const char16_t* name) {
    VxAddScriptProperty(t, name, u'3', VxCallback(&GetBool<Get>), VxCallback(&PutValue<int, Put>));
}
template <typename T, int (U::*Get)(T&) const>
void RO(VxScriptTable& t, const char16_t* name, char16_t digit) {
    VxAddScriptProperty(t, name, digit, VxCallback(&GetValue<T, Get>), nullptr);
}

// The unit's own script members come before its class's: properties always, functions
// from inside the unit or when public or published, stored variables always.
VxScriptValue* OwnScriptMember(VxUnit* unit, const char16_t* name, bool ownAccess, bool* standsAlone) {
    VxOwnedList* own = unit->MemberTable();
    VxScriptValue* entry = own && name ? own->FindValue(name) : nullptr;
    if (!entry) return nullptr;
    if (entry->type == kVxFunction) {
        if (!entry->payload.fn || (!ownAccess && entry->payload.fn->scope == 0)) return nullptr;
        if (standsAlone) *standsAlone = entry->payload.fn->callback != nullptr;
        return entry;
    }
    if (entry->type == kVxProperty) {
        if (standsAlone) *standsAlone = false;
        return entry;
    }
    if (!entry->stringOnly) return nullptr;
    if (standsAlone) *standsAlone = true;
    return entry;
}

class UnitClass : public VxScriptClass {
public:
    explicit UnitClass(int id) : VxScriptClass(id) {
        VxScriptTable& t = members_;
        VxAddScriptProperty(t, u"Name", u'4', VxCallback(&GetName), VxCallback(&SetName));
        VxAddScriptProperty(t, u"ClassName", u'4', VxCallback(&GetClassName), nullptr);
        RWBool<&U::get_Visible, &U::put_Visible>(t, u"Visible");
        RWBool<&U::get_Enabled, &U::put_Enabled>(t, u"Enabled");
        RWBool<&U::get_Locked, &U::put_Locked>(t, u"Locked");
        RWBool<&U::get_ShowHint, &U::put_ShowHint>(t, u"ShowHint");
        RWBool<&U::get_Printable, &U::put_Printable>(t, u"Printable");
        RWBool<&U::get_ShadowVisible, &U::put_ShadowVisible>(t, u"ShadowVisible");
        RW<double, &U::get_Left, &U::put_Left>(t, u"Left", u'2');
        RW<double, &U::get_Top, &U::put_Top>(t, u"Top", u'2');
        RW<double, &U::get_Width, &U::put_Width>(t, u"Width", u'2');
        RW<double, &U::get_Height, &U::put_Height>(t, u"Height", u'2');
        RW<double, &U::get_Angle, &U::put_Angle>(t, u"Angle", u'2');
        RW<double, &U::get_ZoomMin, &U::put_ZoomMin>(t, u"ZoomMin", u'2');
        RW<double, &U::get_ZoomMax, &U::put_ZoomMax>(t, u"ZoomMax", u'2');
        RW<double, &U::get_ShadowOffsetX, &U::put_ShadowOffsetX>(t, u"ShadowOffsetX", u'2');
        RW<double, &U::get_ShadowOffsetY, &U::put_ShadowOffsetY>(t, u"ShadowOffsetY", u'2');
        RW<int32_t, &U::get_Id, &U::put_Id>(t, u"Id", u'1');
        RW<int32_t, &U::get_Tag, &U::put_Tag>(t, u"Tag", u'1');
        RW<int32_t, &U::get_Protect, &U::put_Protect>(t, u"Protect", u'1');
        RW<int32_t, &U::get_SelectMode, &U::put_SelectMode>(t, u"SelectMode", u'1');
        RW<int32_t, &U::get_Alpha, &U::put_Alpha>(t, u"Alpha", u'1');
        RW<int32_t, &U::get_ShadowAlpha, &U::put_ShadowAlpha>(t, u"ShadowAlpha", u'1');
        RW<int32_t, &U::get_ShadowColor, &U::put_ShadowColor>(t, u"ShadowColor", u'1');
        VxAddScriptProperty(t, u"Cursor", u'1', VxCallback(&GetShort<&U::get_Cursor>),
                            VxCallback(&PutShort<&U::put_Cursor>));
        RO<double, &U::get_Right>(t, u"Right", u'2');
        RO<double, &U::get_Bottom>(t, u"Bottom", u'2');
        RO<double, &U::get_XOrigin>(t, u"XOrigin", u'2');
        RO<double, &U::get_YOrigin>(t, u"YOrigin", u'2');
        RO<int32_t, &U::get_ClassId>(t, u"ClassId", u'1');
        VxAddScriptProperty(t, u"LinkCount", u'1', VxCallback(&GetLinkCount), nullptr);
        VxAddScriptProperty(t, u"Links", u'6', VxCallback(&GetLink), nullptr, true);
        VxAddScriptProperty(t, u"Owner", u'6', VxCallback(&GetOwner), nullptr);
        VxAddScriptProperty(t, u"Parent", u'6', VxCallback(&GetParent), nullptr);
        VxAddScriptMethod(t, u"MoveTo", u"622", u'0', VxCallback(&CallMoveTo));
        VxAddScriptMethod(t, u"MoveBy", u"622", u'0', VxCallback(&CallMoveBy));
        VxAddScriptMethod(t, u"Refresh", u"6", u'0', VxCallback(&CallRefresh));
        VxAddScriptMethod(t, u"SetOrigin", u"622", u'0', VxCallback(&CallSetOrigin));
        VxAddScriptMethod(t, u"BringToFront", u"63", u'0', VxCallback(&CallBringToFront));
        VxAddScriptMethod(t, u"SendToBack", u"63", u'0', VxCallback(&CallSendToBack));
        VxAddScriptMethod(t, u"IsSelected", u"6", u'3', VxCallback(&GetIsSelected));
        VxAddScriptMethod(t, u"HasProperty", u"64", u'3', VxCallback(&CallHasProperty));
        const char16_t getPath[] = {u'6', u'4', 0};
        const char16_t setByName[] = {u'6', u'4', kVxAnySignature, 0};
        VxAddScriptMethod(t, u"GetPropertyValue", getPath, kVxAnySignature, VxCallback(&CallGetPropertyValue));
        VxAddScriptMethod(t, u"SetPropertyValue", setByName, u'0', VxCallback(&CallSetPropertyValue));
        if (id == kVxClassText || id == kVxClassLine || id == kVxClassShape) VxAddFilledMembers(t);
        if (id == kVxClassText) VxAddTextMembers(t);
        if (id == kVxClassLine) VxAddLineMembers(t);
    }
    // Members first; then an element shows its children by name when it is combined (has
    // no script of its own), a sheet always.
    VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        auto* unit = static_cast<VxUnit*>(object);
        if (!VxScriptUnitAlive(unit)) return nullptr;
        if (VxScriptValue* own = OwnScriptMember(unit, name, ownAccess, standsAlone)) return own;
        if (VxScriptValue* member = VxPlainLookup(members_, name, ownAccess, standsAlone)) return member;
        if (Id() != kVxClassElement && Id() != kVxClassSheet) return nullptr;
        auto* element = static_cast<VxElement*>(unit);
        if (Id() == kVxClassElement && !element->IsCombined()) return nullptr;
        VxUnit* child = name ? element->UnitByName(std::u16string_view(name)) : nullptr;
        VxScriptValue* wrapper = child ? VxScriptWrapperOf(child) : nullptr;
        if (wrapper && standsAlone) *standsAlone = true;
        return wrapper;
    }
    // Units belong to their documents; a script value never deletes one.
    void FreeObject(void*) override {}
    const char16_t* ToText(void* object, char16_t*) override {
        auto* unit = static_cast<VxUnit*>(object);
        return VxScriptUnitAlive(unit) ? unit->Name().c_str() : u"";
    }

private:
    VxScriptTable members_{80};
};

}  // namespace

bool VxScriptUnitAlive(const VxUnit* unit) { return unit && !DestroyedUnits().count(unit); }

void VxRegisterUnitClasses() {
    VxScriptHooks& model = ScriptHooks();
    model.unitCreated = [](VxUnit* unit) { DestroyedUnits().erase(unit); };
    model.hasMember = &HasMember;
    model.unitDestroyed = [](VxUnit* unit) {
        DestroyedUnits().insert(unit);
        ForgetWrappers(unit);
    };
    static UnitClass text(kVxClassText);
    static UnitClass line(kVxClassLine);
    static UnitClass shape(kVxClassShape);
    static UnitClass element(kVxClassElement);
    static UnitClass sheet(kVxClassSheet);
    VxRegisterScriptClass(&sheet);
    VxRegisterScriptClass(&text);
    VxRegisterScriptClass(&line);
    VxRegisterScriptClass(&shape);
    VxRegisterScriptClass(&element);
    VxScriptUnitHooks& hooks = VxScriptHooksInUse();
    if (!hooks.scriptClassId) hooks.scriptClassId = [](VxUnit* unit) { return unit->ScriptClassId(); };
    if (!hooks.name) hooks.name = [](VxUnit* unit) { return unit->Name(); };
    if (!hooks.document) hooks.document = [](VxUnit* unit) { return unit->Document(); };
}

}  // namespace vx
