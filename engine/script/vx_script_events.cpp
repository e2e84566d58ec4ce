// The calls the model makes into the interpreter: running a unit's script event, asking
// whether a unit has a handler, running a statement for a document and evaluating an
// expression in a unit's context. Installed when the script classes are registered.
#include <span>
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

// The parameter names of a handler: names each ended by a zero, the list ended by an
// empty name.
std::vector<std::u16string> Parameters(const VxScriptFunction& fn) {
    std::vector<std::u16string> names;
    for (const char16_t* p = fn.params; p != nullptr && *p != 0; p += names.back().size() + 1) names.emplace_back(p);
    return names;
}

// The values an event binds after Sender, named after the handler's further parameters.
void BindArgs(VxScriptTable& locals, const std::vector<std::u16string>& names, const VxEventArgs& args) {
    switch (args.kind) {
    case VxEventArgs::kMouse:
        locals.Add(new VxScriptValue(names[1].c_str(), &args.x, kVxDouble));
        locals.Add(new VxScriptValue(names[2].c_str(), &args.y, kVxDouble));
        break;
    case VxEventArgs::kKey: locals.Add(new VxScriptValue(names[1].c_str(), &args.key, kVxInt)); break;
    case VxEventArgs::kChar: {
        const char16_t ch[2] = {args.ch, 0};
        locals.Add(new VxScriptValue(names[1].c_str(), VxAllocString(std::u16string_view(ch, 1)), kVxString, true));
        break;
    }
    case VxEventArgs::kWheel: locals.Add(new VxScriptValue(names[1].c_str(), &args.up, kVxBool)); break;
    }
}

// Reads back what the handler left in its Key or Up parameter, when it kept the type.
void TakeArgsBack(const VxScriptTable& locals, const std::vector<std::u16string>& names, VxEventArgs& args) {
    if (args.kind == VxEventArgs::kMouse) return;
    const VxScriptValue* v = locals.Find(std::u16string_view(names[1]));
    if (v == nullptr) return;
    if (args.kind == VxEventArgs::kKey && v->type == kVxInt) args.key = v->payload.i;
    if (args.kind == VxEventArgs::kWheel && v->type == kVxBool) args.up = v->payload.b;
    if (args.kind == VxEventArgs::kChar && v->type == kVxString) {
        const std::u16string_view text = VxStringView(v->payload.s);
        args.ch = text.empty() ? 0 : text[0];
    }
}

// Runs the handler of the event with the unit bound to the first parameter (Sender) and,
// for a pointer or key event, its values to the further ones. -1 when there is no handler
// or context, or the handler declares another number of parameters (nothing runs), else
// the run's result.
int RunHandler(VxUnit* unit, std::u16string_view event, VxEventArgs* args) {
    if (unit == nullptr || VxUnitScriptsBlocked(unit)) return kNoHandler;
    const VxScriptFunction* fn = Handler(unit, event);
    if (fn == nullptr) return kNoHandler;
    VxUnit* context = HandlerContext(unit, *fn);
    if (context == nullptr) return kNoHandler;
    // Copies: the handler may change its unit's script while it runs.
    const std::u16string body(fn->body);
    const std::vector<std::u16string> params = Parameters(*fn);
    if (args != nullptr && params.size() != (args->kind == VxEventArgs::kMouse ? 3u : 2u)) return kNoHandler;
    const std::u16string name(event);
    VxScriptTable locals(args != nullptr ? 3 : 2);
    if (!params.empty()) {
        int32_t classId = unit->ScriptClassId();
        // An element or sheet that runs its own handler sees the sheet's members.
        if (unit == context && classId == kVxClassElement) classId = kVxClassSheet;
        locals.Add(new VxScriptValue(params[0].c_str(), unit, kVxObjectBase + classId));
    }
    if (args != nullptr) BindArgs(locals, params, *args);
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
    if (args != nullptr && rc == 0) TakeArgsBack(locals, params, *args);
    return rc;
}

int RunEvent(VxUnit* unit, std::u16string_view event) { return RunHandler(unit, event, nullptr); }

int RunEventWith(VxUnit* unit, std::u16string_view event, VxEventArgs& args) { return RunHandler(unit, event, &args); }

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

int VxCallScriptFunction(const VxScriptFunction& fn, VxDocument* document, std::span<const VxScriptValue* const> values,
                         VxScriptValue* result) {
    if (document == nullptr || !fn.IsScripted() || VxUnitScriptsBlocked(fn.owner)) return kNoHandler;
    const std::vector<std::u16string> params = Parameters(fn);
    if (params.size() != values.size()) return kNoHandler;
    VxUnit* context = fn.owner != nullptr ? HandlerContext(fn.owner, fn) : nullptr;
    if (context == nullptr) context = document->ActiveSheet();
    if (context == nullptr) return kNoHandler;
    // A copy: the function may change its unit's script while it runs.
    const std::u16string body(fn.body != nullptr ? fn.body : u"");
    VxScriptTable locals(static_cast<int>(values.size()) + 1);
    for (size_t i = 0; i < values.size(); ++i) {
        const VxScriptValue& v = *values[i];
        const bool plain = v.type == kVxInt || v.type == kVxDouble || v.type == kVxBool;
        locals.Add(new VxScriptValue(params[i].c_str(), plain ? static_cast<const void*>(&v.payload) : v.payload.obj, v.type));
    }
    const std::u16string program = document->FileName();
    VxScriptEngine engine(document, program.c_str(), context, nullptr);
    return engine.Run(body, context, &locals, result);
}

void VxInstallScriptEventHooks() {
    VxScriptHooks& model = ScriptHooks();
    model.runEvent = &RunEvent;
    model.runEventWith = &RunEventWith;
    model.hasHandler = &HasHandler;
    model.execute = &Execute;
    model.evaluate = &Evaluate;
}

}  // namespace vx
