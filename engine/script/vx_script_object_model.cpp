// Script classes of points and the link between unit objects and their class numbers.
#include "engine/script/vx_script_object_model.h"

#include <string>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_line.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"

namespace vx {
namespace {

// A point is a plain pair of doubles, or the stand-in for a line's point (Points).
double PointCoord(VxScriptPoint* p, bool y) {
    VxLinePointAccess line = VxScriptLinePointOf(p);
    if (!line.isLinePoint) return y ? p->y : p->x;
    if (!line.line) return 0;
    const VxPoint& q = line.line->Points()[static_cast<std::size_t>(line.index)];
    return y ? q.y : q.x;
}
void SetPointCoord(VxScriptPoint* p, bool y, double v) {
    VxLinePointAccess line = VxScriptLinePointOf(p);
    if (!line.isLinePoint) {
        (y ? p->y : p->x) = v;
        return;
    }
    if (line.line) VxStoreLinePoint(line.line, line.index, y ? nullptr : &v, y ? &v : nullptr);
}
double PointX(VxScriptClass*, VxScriptPoint* p) { return PointCoord(p, false); }
double PointY(VxScriptClass*, VxScriptPoint* p) { return PointCoord(p, true); }
void SetPointX(VxScriptClass*, VxScriptPoint* p, double v) { SetPointCoord(p, false, v); }
void SetPointY(VxScriptClass*, VxScriptPoint* p, double v) { SetPointCoord(p, true, v); }

class PointClass : public VxScriptClass {
public:
    PointClass() : VxScriptClass(kVxClassPoint) {
        VxAddScriptProperty<&PointX, &SetPointX>(members_, u"X");
        VxAddScriptProperty<&PointY, &SetPointY>(members_, u"Y");
    }
    VxScriptValue* Lookup(void*, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    // A line's point objects belong to the line members, never to a script value.
    void FreeObject(void* object) override {
        if (!VxScriptLinePointOf(object).isLinePoint) delete static_cast<VxScriptPoint*>(object);
    }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
    const VxScriptTable* MemberTable() const override { return &members_; }

private:
    VxScriptTable members_;
};

}  // namespace

// Adds a getter function, a setter function if one is given, and the property that ties them
// together. For X these are the entries GetX, SetX and X. The property gets the same getter and
// setter pointers that went into the table.
void VxAddScriptPropertyOf(VxScriptTable& table, const char16_t* name, const VxNativeCallback& get,
                           const VxNativeCallback* set) {
    std::u16string getName = std::u16string(u"Get") + name;
    std::u16string setName = std::u16string(u"Set") + name;
    auto* getter = new VxScriptValue(getName.c_str(), new VxScriptFunction((u"6" + get.signature).c_str(), get.result, get.callback),
                                     kVxFunction, true, true);
    table.Add(getter);
    VxScriptValue* setter = nullptr;
    if (set) {
        // What a setter returns is not read.
        setter = new VxScriptValue(setName.c_str(), new VxScriptFunction((u"6" + set->signature).c_str(), kVxSigVoid, set->callback),
                                   kVxFunction, true, true);
        table.Add(setter);
    }
    table.Add(new VxScriptValue(name, new VxScriptProperty(getter, setter), kVxProperty, true, setter == nullptr));
}

void VxAddScriptMethodOf(VxScriptTable& table, const char16_t* name, const VxNativeCallback& method) {
    auto* fn = new VxScriptFunction((u"6" + method.signature).c_str(), method.result, method.callback);
    // Scope 1 lets VxPlainLookup return the method to callers without own access.
    fn->scope = 1;
    table.Add(new VxScriptValue(name, fn, kVxFunction, true, true));
}

// Finds a class member by name. Without own access, a function is hidden unless its scope is 1 or
// 2. standsAlone is written only when an entry is returned, so callers must set it beforehand.
VxScriptValue* VxPlainLookup(VxScriptTable& table, const char16_t* name, bool ownAccess, bool* standsAlone) {
    VxScriptValue* entry = table.Find(name);
    if (!entry) return nullptr;
    if (entry->type == kVxFunction && !ownAccess && entry->payload.fn->scope != 1 && entry->payload.fn->scope != 2)
        return nullptr;
    if (standsAlone) *standsAlone = entry->type != kVxFunction && entry->type != kVxProperty;
    return entry;
}

namespace {
// The unit whose script is doing the lookup. SheetClass reads it to decide whether a sheet-typed
// element shows its inside. The pointer is not owned and may outlive its unit, so check it with
// VxScriptUnitAlive before use.
VxUnit* g_lookupThisUnit = nullptr;
}  // namespace

VxUnit* VxScriptLookupThisUnit() { return g_lookupThisUnit; }
void VxSetScriptLookupThisUnit(VxUnit* unit) { g_lookupThisUnit = unit; }

// True does not promise a unit: integer 0, a missing value and a unit that no longer exists all
// give true with *unit null. Integer 5 gives false and a parameter type error.
bool VxScriptUnitArg(const VxScriptValue* value, VxUnit** unit) {
    *unit = nullptr;
    if (!value || (value->type == kVxInt && value->payload.i == 0)) return true;
    // This range test relies on the class numbers from text to sheet all being units. Another
    // class numbered between them would pass and be cast to VxUnit.
    if (value->type < kVxObjectBase + kVxClassText || value->type > kVxObjectBase + kVxClassSheet) {
        g_vxCallError = kErrParameterType;
        return false;
    }
    *unit = VxScriptObjectUnit(value->payload.obj);
    return true;
}

bool VxScriptPixelPoint(VxPoint p, VxIntPoint* out) {
    // NaN and infinity have no integer pixel, so they are refused before rounding and *out keeps
    // its old value.
    if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y)) return false;
    *out = VxIntPoint{RoundToInt(p.x), RoundToInt(p.y)};
    return true;
}

bool VxScriptCursorPixel(VxIntPoint* out) {
    double x = 0, y = 0;
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    // The chain stops at the first failure: no host callback, a callback that reports false, or a
    // position that is not finite.
    return host.cursorPos && host.cursorPos(&x, &y) && VxScriptPixelPoint(VxPoint{x, y}, out);
}

void* VxScriptUnitResult(VxUnit* unit) {
    // Set first, so that a null unit comes back typed as an integer and not with the type left by
    // an earlier call.
    g_vxResultType = kVxInt;
    return unit ? VxScriptUnitObject(unit, &g_vxResultType) : nullptr;
}

void VxRegisterScriptObjectModel() {
    // Static because the registry is handed its address.
    static PointClass point;
    VxRegisterScriptClass(&point);
    VxRegisterListAndSettingsClasses();
    VxRegisterUnitClasses();
    VxRegisterFormClass();
    VxRegisterGroupClass();
}

// Pointer and type go together: class number 3 gives the unit with kVxObjectBase + 3, while a null
// unit, an unset hook or a number below 1 gives null with kVxInt.
void* VxScriptUnitObject(VxUnit* unit, int32_t* type) {
    auto& hooks = VxScriptHooksInUse();
    int id = unit && hooks.scriptClassId ? hooks.scriptClassId(unit) : 0;
    if (type) *type = id > 0 ? kVxObjectBase + id : kVxInt;
    return id > 0 ? unit : nullptr;
}

VxUnit* VxScriptObjectUnit(void* object) {
    // The cast is valid only for an object stored as a VxUnit pointer, as VxScriptUnitObject
    // returns it.
    auto* unit = static_cast<VxUnit*>(object);
    return VxScriptUnitAlive(unit) ? unit : nullptr;
}

}  // namespace vx
