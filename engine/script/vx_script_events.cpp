// The calls the model makes into the interpreter: running a unit's script event, asking
// whether a unit has a handler, running a statement for a document and evaluating an
// expression in a unit's context. Installed when the script classes are registered.
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_descriptors.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"

namespace vx {
namespace {

constexpr int kNoHandler = -1;
constexpr int32_t kPublished = 2;

// The unit's handler of that name: a scripted function with a non-empty body.
const VxScriptFunction* Handler(const VxUnit* unit, std::u16string_view name) {
    if (unit == nullptr || unit->MemberTable() == nullptr || name.empty()) return nullptr;
    std::u16string key(name);
    const VxScriptValue* value = unit->MemberTable()->FindValue(key.c_str());
    if (value == nullptr || value->type != kVxFunction || value->payload.fn == nullptr) return nullptr;
    const VxScriptFunction* fn = value->payload.fn;
    if (!fn->IsScripted() || fn->body == nullptr || fn->body[0] == 0) return nullptr;
    return fn;
}

// Where a handler runs: the unit itself, or for a published handler the element or sheet
// that holds it. Only an element or a sheet is a context.
VxUnit* HandlerContext(VxUnit* unit, const VxScriptFunction& fn) {
    VxUnit* context = unit;
    if (fn.scope == kPublished && unit->Parent() != nullptr) {
        VxElement* parent = unit->Parent();
        context = parent->ClassId() == kClassElement ? parent : parent->Parent();
    }
    return context != nullptr && context->ClassId() == kClassElement ? context : nullptr;
}

// The first parameter name of a handler; its parameters are names each ended by a zero,
// the list ended by an empty name.
std::u16string FirstParameter(const VxScriptFunction& fn) {
    return fn.params != nullptr ? std::u16string(fn.params) : std::u16string();
}

// Runs the handler of the event with the unit bound to the first parameter (Sender). -1
// when there is no handler or context (nothing runs), else the run's result.
int RunEvent(VxUnit* unit, std::u16string_view event) {
    if (unit == nullptr || VxUnitScriptsBlocked(unit)) return kNoHandler;
    const VxScriptFunction* fn = Handler(unit, event);
    if (fn == nullptr) return kNoHandler;
    VxUnit* context = HandlerContext(unit, *fn);
    if (context == nullptr) return kNoHandler;
    // Copies: the handler may change its unit's script while it runs.
    const std::u16string body(fn->body);
    const std::u16string sender = FirstParameter(*fn);
    const std::u16string name(event);
    VxScriptTable locals(2);
    if (!sender.empty()) {
        int32_t classId = unit->ScriptClassId();
        // An element or sheet that runs its own handler sees the sheet's members.
        if (unit == context && classId == kVxClassElement) classId = kVxClassSheet;
        locals.Add(new VxScriptValue(sender.c_str(), unit, kVxObjectBase + classId));
    }
    VxDocument* document = unit->Document();
    const std::u16string program = document ? document->FileName() : std::u16string();
    // The unit and every element around it up to its sheet stay busy while the handler
    // runs: none of them can be deleted, reassigned or reloaded from under the running
    // handler (a reload of the document is refused while a sheet is busy).
    std::vector<VxUnit*> held;
    for (VxUnit* u = unit; u != nullptr; u = u->Parent()) held.push_back(u);
    for (VxUnit* u : held) u->SetBusy(true);
    int rc = 0;
    {
        VxScriptEngine engine(document, program.c_str(), unit, name.c_str());
        rc = engine.Run(body, context, &locals, nullptr);
    }
    for (VxUnit* u : held) u->SetBusy(false);
    return rc;
}

bool HasHandler(const VxUnit* unit, std::u16string_view name) {
    return !VxUnitScriptsBlocked(unit) && Handler(unit, name) != nullptr;
}

// A statement of the host for the document, run against its active sheet.
int Execute(VxDocument* document, std::u16string_view source, VxScriptValue* result) {
    if (document == nullptr || document->ScriptsBlocked()) return kNoHandler;
    VxScriptTable locals;
    VxScriptEngine engine(document, u"", nullptr, nullptr, VxScriptOrigin::kHost);
    return engine.Run(source, document->ActiveSheet(), &locals, result);
}

// One expression (a property path such as "main.EL1.Left") with the unit as context.
int Evaluate(std::u16string_view path, VxUnit* context, VxScriptValue* result) {
    if (context == nullptr || VxUnitScriptsBlocked(context)) return kNoHandler;
    VxScriptTable locals;
    VxScriptEngine engine(context->Document(), u"", context, nullptr);
    return engine.Evaluate(path, context, &locals, result);
}

}  // namespace

void VxInstallScriptEventHooks() {
    VxScriptHooks& model = ScriptHooks();
    model.runEvent = &RunEvent;
    model.hasHandler = &HasHandler;
    model.execute = &Execute;
    model.evaluate = &Evaluate;
}

}  // namespace vx
