// Script classes of points and the link between unit objects and their class numbers.
#include "engine/script/vx_script_object_model.h"

#include <string>

#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"

namespace vx {
namespace {

double PointX(VxScriptClass*, VxScriptPoint* p) { return p->x; }
double PointY(VxScriptClass*, VxScriptPoint* p) { return p->y; }
void SetPointX(VxScriptClass*, VxScriptPoint* p, double v) { p->x = v; }
void SetPointY(VxScriptClass*, VxScriptPoint* p, double v) { p->y = v; }

class PointClass : public VxScriptClass {
public:
    PointClass() : VxScriptClass(kVxClassPoint) {
        VxAddScriptProperty(members_, u"X", u'2', VxCallback(&PointX), VxCallback(&SetPointX));
        VxAddScriptProperty(members_, u"Y", u'2', VxCallback(&PointY), VxCallback(&SetPointY));
    }
    VxScriptValue* Lookup(void*, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    void FreeObject(void* object) override { delete static_cast<VxScriptPoint*>(object); }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }

private:
    VxScriptTable members_;
};

}  // namespace

void VxAddScriptProperty(VxScriptTable& table, const char16_t* name, char16_t digit, void* get, void* set,
                         bool indexed) {
    std::u16string getName = std::u16string(u"Get") + name;
    std::u16string setName = std::u16string(u"Set") + name;
    const char16_t getSig[] = {u'6', indexed ? u'1' : u'\0', 0};
    const char16_t setSig[] = {u'6', indexed ? u'1' : digit, indexed ? digit : u'\0', 0};
    auto* getter = new VxScriptValue(getName.c_str(), new VxScriptFunction(getSig, digit, get), kVxFunction, true, true);
    table.Add(getter);
    VxScriptValue* setter = nullptr;
    if (set) {
        setter = new VxScriptValue(setName.c_str(), new VxScriptFunction(setSig, u'0', set), kVxFunction, true, true);
        table.Add(setter);
    }
    table.Add(new VxScriptValue(name, new VxScriptProperty(getter, setter), kVxProperty, true, setter == nullptr));
}

void VxAddScriptMethod(VxScriptTable& table, const char16_t* name, const char16_t* signature, char16_t result,
                       void* callback) {
    auto* fn = new VxScriptFunction(signature, result, callback);
    fn->scope = 1;
    table.Add(new VxScriptValue(name, fn, kVxFunction, true, true));
}

VxScriptValue* VxPlainLookup(VxScriptTable& table, const char16_t* name, bool ownAccess, bool* standsAlone) {
    VxScriptValue* entry = table.Find(name);
    if (!entry) return nullptr;
    if (entry->type == kVxFunction && !ownAccess && entry->payload.fn->scope != 1 && entry->payload.fn->scope != 2)
        return nullptr;
    if (standsAlone) *standsAlone = entry->type != kVxFunction && entry->type != kVxProperty;
    return entry;
}

void VxRegisterScriptObjectModel() {
    static PointClass point;
    VxRegisterScriptClass(&point);
    VxRegisterListAndSettingsClasses();
    VxRegisterUnitClasses();
    VxRegisterFormClass();
}

void* VxScriptUnitObject(VxUnit* unit, int32_t* type) {
    auto& hooks = VxScriptHooksInUse();
    int id = unit && hooks.scriptClassId ? hooks.scriptClassId(unit) : 0;
    if (type) *type = id > 0 ? kVxObjectBase + id : kVxInt;
    return id > 0 ? unit : nullptr;
}

VxUnit* VxScriptObjectUnit(void* object) {
    auto* unit = static_cast<VxUnit*>(object);
    return VxScriptUnitAlive(unit) ? unit : nullptr;
}

}  // namespace vx
