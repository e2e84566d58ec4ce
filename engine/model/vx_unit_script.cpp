// The unit's script side as far as the model needs it: its script class, member lookup
// through the script layer, and the member table and property store it owns.
#include "engine/model/vx_list.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_unit.h"

namespace vx {

VxScriptHooks& ScriptHooks() {
    static VxScriptHooks hooks;
    return hooks;
}

int RunUnitEvent(VxUnit* unit, std::u16string_view event) {
    auto fn = ScriptHooks().runEvent;
    return fn ? fn(unit, event) : 0;
}

bool UnitHasHandler(const VxUnit* unit, std::u16string_view name) {
    auto fn = ScriptHooks().hasHandler;
    return fn ? fn(unit, name) : false;
}

int32_t VxUnit::ScriptClassId() const { return 0; }

void VxUnit::Loaded() { InvalidateBoundsCache(); }

int VxUnit::HasProperty(std::u16string_view name, bool& result) const {
    auto fn = ScriptHooks().hasMember;
    result = fn ? fn(this, name) : false;
    return 0;
}

int VxUnit::SaveToBuffer(std::u16string& result) {
    result.clear();
    return 0;
}

void VxUnit::FreeScriptTables() {
    delete memberTable_;
    memberTable_ = nullptr;
    delete propertyStore_;
    propertyStore_ = nullptr;
}

}  // namespace vx
