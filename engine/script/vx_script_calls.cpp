// Calls of the script language: native functions and members through libffi (arguments
// converted by their signature characters), script functions in an engine of their own,
// getters and setters, and the EXTERN declarations that bind a library's export.
#include "engine/script/vx_script_engine.h"

#include <dlfcn.h>
#include <ffi.h>
#include <limits.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>

#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_frames.h"
#include "engine/script/vx_script_internal.h"
#include "engine/script/vx_script_tokens.h"
#include "platform/program_dir.h"
#include "platform/settings.h"

namespace vx {

using namespace script_internal;

// Carries out the engine's calls. Call gathers the arguments from the evaluation stack and picks a
// path: CallNative converts them for libffi, CallScript runs the body in a nested engine.
// CallGetter and CallSetter lead into the same two paths, CallNativeMember into the native one,
// and Extern makes new native functions from library symbols. Callbacks answer through these
// globals; CallNative resets type, error and ownership before each callback and reads them
// straight after it. Ownership of a payload is moved between values, never shared, so that one
// value releases it.
int32_t g_vxResultType = kVxProperty;
int32_t g_vxCallError = 0;
bool g_vxResultOwned = false;
int32_t g_vxPendingMathError = 0;

namespace {

// Type words of EXTERN declarations; -1 for any other word.
int TypeWord(std::u16string_view word) {
    // Extern adds these codes to the character 0, so INT becomes the signature character "1" that
    // CallNative switches on. VOID is good only as a return type.
    static const struct { std::string_view word; int code; } words[] = {
        {"INT", 1}, {"DOUBLE", 2}, {"BOOL", 3}, {"STRING", 4}, {"VAR", 6}, {"VOID", 0}};
    for (const auto& w : words)
        if (WordIs(word, w.word)) return w.code;
    return -1;
}

}  // namespace

VxExternSettings& VxExternSettingsInUse() {
    // The folder and the library list are read once, on first use, and kept for the rest of the
    // run.
    static VxExternSettings settings{kv::ProgramDir(), kv::ScriptExternLibraries()};
    return settings;
}

void VxScriptEngine::Call(int fnIndex, int argFirst, int argEnd, void* object, VxScriptValue& out) {
    // The array points at the stack slots instead of copying them, so a callee can take ownership
    // out of a slot.
    VxScriptValue* args[64];
    int count = 0;
    for (int i = argFirst; i < argEnd; ++i) {
        // Commas sit on the stack between the arguments: a slot for a, a comma and a slot for b
        // count as two arguments.
        if (stack_[i].type == kComma) continue;
        if (count == 64) {
            error_ = kErrTooManyParams;
            return;
        }
        args[count++] = &stack_[i];
    }
    VxScriptFunction* fn = stack_[fnIndex].payload.fn;
    if (!fn) {
        error_ = kErrNotDefined;
        return;
    }
    VxScriptValue* symbol = symbols_[fnIndex];
    int32_t objectType = 0;
    // An object standing directly before the function on the stack takes the place of the one
    // passed in. Only then is objectType known; otherwise it stays 0.
    if (fnIndex >= 2 && VxIsObjectType(stack_[fnIndex - 1].type)) {
        object = stack_[fnIndex - 1].payload.obj;
        objectType = stack_[fnIndex - 1].type;
    }
    // Only a unit can own a scripted call: an object of another class before the function
    // (a list, a point) is none.
    const bool unit = objectType == 0 ||
        (objectType >= kVxObjectBase + kVxClassText && objectType <= kVxObjectBase + kVxClassSheet);
    if (fn->callback) {
        // A native callback gets the variable behind a reference. A script function below gets its
        // arguments as they stand on the stack.
        for (int i = 0; i < count; ++i)
            if (args[i]->type == kVxReference) args[i] = &Deref(*args[i]);
        CallNative(fn, args, count, object, objectType, fn->library != nullptr, out);
    } else if (symbol) {
        CallScript(symbol, args, count, unit ? static_cast<VxUnit*>(object) : nullptr, out);
    } else {
        // CallScript wants a named value, so a function without a symbol gets a temporary one
        // without a name.
        VxScriptValue fallback(nullptr, fn, kVxFunction);
        CallScript(&fallback, args, count, unit ? static_cast<VxUnit*>(object) : nullptr, out);
        // The wrapper must let go of fn before it is destroyed, because the stack slot still
        // refers to it.
        fallback.Forget();
    }
    if (error_ || out.owned) return;
    // A callback that returns an argument's own payload: the result keeps it alive.
    for (int i = 0; i < count; ++i) {
        // This happens with CStr, which returns a string argument unchanged. If the argument kept
        // the ownership, its text would be released with the stack slot while the result still
        // pointed at it.
        if (args[i]->owned && args[i]->type == out.type && args[i]->payload.bits == out.payload.bits) {
            args[i]->owned = 0;
            out.owned = 1;
            break;
        }
    }
}

void VxScriptEngine::CallGetter(VxScriptValue* getter, void* object, int32_t objectType,
                                VxScriptValue* index, VxScriptValue& out) {
    // index is null for a plain property, and then the getter is called with no arguments.
    VxScriptValue* args[1] = {index};
    if (getter->payload.fn && getter->payload.fn->callback) {
        CallNative(getter->payload.fn, args, index ? 1 : 0, object, objectType, false, out);
    } else {
        // A scripted getter needs object to be a unit or null, since the cast does not check it.
        CallScript(getter, args, index ? 1 : 0, static_cast<VxUnit*>(object), out);
    }
}

void VxScriptEngine::CallNative(VxScriptFunction* fn, VxScriptValue** args, int count, void* object,
                                int32_t objectType, bool external, VxScriptValue& out) {
    std::u16string_view sig = fn->params ? std::u16string_view(fn->params) : std::u16string_view();
    // A library function never receives an object, even when one stood before it on the stack.
    bool member = object != nullptr && !external;
    if (member && !sig.empty()) sig.remove_prefix(1);  // the first character stands for the object
    // Counted after the object's character is gone: a member with three signature characters takes
    // two arguments.
    if (count > static_cast<int>(sig.size())) {
        error_ = kErrTooManyParams;
        return;
    }
    if (count < static_cast<int>(sig.size())) {
        error_ = kErrTooFewParams;
        return;
    }
    constexpr int kMax = 40;
    // Two slots stay reserved for the class and the object, so at most 38 arguments fit, fewer
    // than the 64 that Call collects.
    if (count + 2 > kMax) {
        error_ = kErrTooManyParams;
        return;
    }
    union Slot { int32_t i; double d; void* p; };
    Slot slots[kMax];
    ffi_type* types[kMax];
    void* values[kMax];
    int n = 0;
    if (member) {
        // Every member callback takes its class as the first parameter and the object as the
        // second; the script's arguments follow.
        slots[n].p = VxScriptClassOfType(objectType);
        types[n] = &ffi_type_pointer;
        ++n;
        slots[n].p = object;
        types[n] = &ffi_type_pointer;
        ++n;
    }
    // Runs from the last argument to the first, so of several bad arguments the last one decides
    // the error. Slot n + k still keeps the calling order.
    for (int k = count - 1; k >= 0; --k) {
        VxScriptValue& a = *args[k];
        char16_t c = sig[k];
        int at = n + k;
        // Values of a negative type and void values, such as the result of a function that
        // returned nothing, cannot be passed.
        if (a.type < 0 || a.type == kVxVoid) {
            error_ = kErrTooManyOperand;
            return;
        }
        bool ok = true;
        switch (c) {
        case u'1':
            types[at] = &ffi_type_sint32;
            if (a.type == kVxInt && a.address) {
                // The handle of "@name": an outside library gets the real address.
                if (!external || a.payload.i < 1 || a.payload.i > static_cast<int32_t>(addresses_.size())) {
                    slots[at].i = a.payload.i;
                } else {
                    slots[at].p = addresses_[a.payload.i - 1];
                    types[at] = &ffi_type_pointer;
                }
            } else if (a.type == kVxInt) slots[at].i = a.payload.i;
            else if (a.type == kVxDouble) {
                // Fractions are cut off, so 3.9 passes as 3. A value outside 32 bits, or NaN,
                // would be undefined in the cast and passes as 0.
                double d = std::trunc(a.payload.d);
                slots[at].i = (d >= -2147483648.0 && d <= 2147483647.0) ? static_cast<int32_t>(d) : 0;
            } else if (a.type == kVxBool) slots[at].i = a.payload.b ? 1 : 0;
            else ok = false;  // never the low half of a pointer
            break;
        case u'2':
            types[at] = &ffi_type_double;
            // Integers widen to double, but a bool or a string is refused rather than converted.
            if (a.type == kVxInt) slots[at].d = a.payload.i;
            else if (a.type == kVxDouble) slots[at].d = a.payload.d;
            else ok = false;
            break;
        case u'3':
            types[at] = &ffi_type_sint32;
            if (a.type == kVxBool) slots[at].i = a.payload.b ? 1 : 0;
            else ok = false;
            break;
        case u'4':
            types[at] = &ffi_type_pointer;
            // Besides strings the integer 0 is accepted and stands for a null pointer; any other
            // number is refused.
            if (a.type == kVxString) slots[at].p = a.payload.s;
            else if (a.type == kVxInt && a.payload.i == 0 && !a.address) slots[at].p = nullptr;
            else ok = false;
            break;
        case u'6':
            types[at] = &ffi_type_pointer;
            // The callee gets the bare payload pointer without its type. The integer 0 again
            // stands for null.
            if (a.type == kVxProperty || VxIsObjectType(a.type)) slots[at].p = a.payload.obj;
            else if (a.type == kVxInt && a.payload.i == 0 && !a.address) slots[at].p = nullptr;
            else ok = false;
            break;
        case kVxAnySignature:
            types[at] = &ffi_type_pointer;
            // The callback receives the script value itself, so it can read the type as VarType
            // does or write into the object as GetCursorPos does.
            slots[at].p = &a;
            break;
        default: ok = false; break;
        }
        if (!ok) {
            error_ = kErrParameterType;
            return;
        }
    }
    n += count;
    // libffi takes pointers to the arguments, so slots must stay alive and unchanged until
    // ffi_call returns.
    for (int i = 0; i < n; ++i) values[i] = &slots[i];
    // The return type is kept as a signature character, so it is compared with '1' to '6' and not
    // with the numbers.
    int ret = fn->returnType & 0xFF;
    ffi_type* rtype = &ffi_type_void;
    if (ret == '1' || ret == '3') rtype = &ffi_type_sint32;
    else if (ret == '2') rtype = &ffi_type_double;
    else if (ret == '4' || ret == '6' || ret == kVxAnySignature) rtype = &ffi_type_pointer;
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), rtype, types) != FFI_OK) {
        error_ = kErrParameterType;
        return;
    }
    // libffi widens integer results smaller than a register to a full ffi_arg. The buffer
    // therefore needs that size, and the value is narrowed again below.
    union { ffi_arg i; double d; void* p; } result;
    result.i = 0;
    // A callback may run scripts that come back through here. Saving the flag keeps such an inner
    // call from wiping what the outer callback has already set.
    bool savedOwned = g_vxResultOwned;
    g_vxResultType = kVxProperty;
    g_vxCallError = 0;
    g_vxResultOwned = false;
    ffi_call(&cif, FFI_FN(fn->callback), &result, values);
    bool resultOwned = g_vxResultOwned;
    g_vxResultOwned = savedOwned;
    // An error from the callback leaves out untouched. It is cleared at once so that it cannot be
    // charged to a later call.
    if (g_vxCallError) {
        error_ = g_vxCallError;
        g_vxCallError = 0;
        return;
    }
    switch (ret) {
    case '1': SetValue(out, kVxInt, IntPayload(static_cast<int32_t>(result.i)), false); break;
    case '3': SetValue(out, kVxBool, BoolPayload(static_cast<int32_t>(result.i) != 0), false); break;
    case '2': SetValue(out, kVxDouble, DoublePayload(result.d), false); break;
    case '4':
        if (external) {
            // A library's text is copied: it is not a script string and stays the library's.
            const char16_t* text = static_cast<const char16_t*>(result.p);
            SetValue(out, kVxString, PtrPayload(text ? VxAllocString(text) : nullptr), text != nullptr);
        } else {
            SetValue(out, kVxString, PtrPayload(result.p), resultOwned && result.p);
        }
        break;
    case '6':
        if (external) {
            // An outside library cannot describe what it returns: keep it as void.
            SetValue(out, kVxVoid, IntPayload(0), false);
        } else {
            // The callback must have set g_vxResultType to its class; otherwise the object would
            // carry the reset value kVxProperty.
            SetValue(out, g_vxResultType, PtrPayload(result.p), resultOwned && result.p);
        }
        break;
    case kVxAnySignature: {
        auto* v = static_cast<VxScriptValue*>(result.p);
        if (!v || external) {
            SetValue(out, kVxVoid, IntPayload(0), false);
            break;
        }
        // Types up to kVxBool hold their value directly and have nothing to own. For the others
        // ownership moves to out, and v gives it up on the next line.
        SetValue(out, v->type, v->payload, v->type > kVxBool && v->owned);
        if (v->type > kVxBool) v->owned = 0;
        // For this signature the owned flag speaks of the value v itself. It is deleted only after
        // its payload has been taken over.
        if (resultOwned) VxScriptValue::Delete(v);
        break;
    }
    default: SetValue(out, kVxVoid, IntPayload(0), false); break;
    }
    // Raised after the result is stored, unlike g_vxCallError, and cleared so that the next call
    // starts without it.
    if (g_vxPendingMathError) {
        error_ = g_vxPendingMathError;
        g_vxPendingMathError = 0;
    }
}

void VxScriptEngine::CallScript(VxScriptValue* fnValue, VxScriptValue** args, int count,
                                VxUnit* object, VxScriptValue& out) {
    VxScriptFunction* fn = fnValue->payload.fn;
    // Scripts of a document fetched from the network are kept but never run.
    if (VxUnitScriptsBlocked(fn->owner) || VxUnitScriptsBlocked(object)) {
        error_ = kErrSubNotFound;
        return;
    }
    VxCallFrame frame;
    VxScriptTable& locals = frame.Locals();
    int used = 0;
    // The parameter names lie one after another, each ended by a zero, and an empty name ends the
    // list: "a", "b" and an empty name make two parameters.
    for (const char16_t* p = fn->params; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
        if (used >= count) {
            error_ = kErrTooFewOperand;
            return;
        }
        VxScriptValue& a = *args[used++];
        if (a.type < 0) {
            error_ = kErrTooManyOperand;
            return;
        }
        VxScriptValue& local = frame.AddParameter(p);
        local.type = a.type;
        local.payload = a.payload;
        // The local takes over the ownership and the argument loses it, so a string passed in is
        // released once, with the frame.
        local.owned = a.owned;
        local.readOnly = a.readOnly;
        a.owned = 0;
    }
    if (used < count) {
        error_ = kErrTooManyOperand;
        return;
    }
    // The function's own unit comes first; the object of the call counts only for a function
    // without one.
    VxUnit* owner = fn->owner ? fn->owner : object;
    auto& hooks = VxScriptHooksInUse();
    VxUnit* thisUnit = owner;
    if (owner && fn->scope == 2 && hooks.parent) {
        VxUnit* parent = hooks.parent(owner);
        if (parent) {
            // An element or sheet directly above the owner becomes the script's own unit. From any
            // other parent the search goes up one more level, if there is one.
            int id = hooks.scriptClassId ? hooks.scriptClassId(parent) : 0;
            thisUnit = (id == kVxClassElement || id == kVxClassSheet) ? parent
                     : (hooks.parent(parent) ? hooks.parent(parent) : parent);
        }
    }
    SetValue(out, kVxVoid, IntPayload(0), false);
    // An empty body is a valid function: it returns void without starting an engine.
    if (!fn->body || !*fn->body) return;
    VxDocument* document = owner && hooks.document ? hooks.document(owner) : document_;
    std::u16string documentFile;
    const bool named = document && hooks.documentFileName;
    if (named) documentFile = hooks.documentFileName(document);
    if (owner && hooks.setRunning) hooks.setRunning(owner, true);
    int code;
    {
        // The engine of the last call made from here, else a new one; given back for the
        // next call once this one is over.
        std::unique_ptr<VxScriptEngine> engine = std::move(callee_);
        if (engine) {
            engine->Reset(document, owner, VxStringView(fnValue->name));
        } else {
            engine = std::make_unique<VxScriptEngine>(document, nullptr, owner, fnValue->name);
            engine->outer_ = this;
        }
        if (named) engine->programName_ = std::move(documentFile);
        else if (!SameText(engine->programName_, programName_)) engine->programName_ = programName_;
        std::shared_ptr<VxScriptTokens> tokens = VxBodyTokens(*fn);
        // The view points into the text held by tokens, so it must be taken before tokens is moved
        // away in the next call.
        std::u16string_view body = tokens->Text();
        code = engine->Start(body, std::move(tokens), thisUnit, &locals, &out, false);
        // The report is copied before the engine goes back to callee_, where the next call will
        // reset it.
        if (code) report_ = engine->LastReport();
        callee_ = std::move(engine);
    }
    if (owner && hooks.setRunning) hooks.setRunning(owner, false);
    if (code) {
        error_ = code;
        // Tells this engine that the nested one has already reported the error, whose report was
        // copied above.
        errorReported_ = true;
        return;
    }
    if (!out.owned && out.type > kVxBool) {
        for (int i = 0; i < locals.Count(); ++i) {
            VxScriptValue* l = locals.At(i);
            // The script returned the payload of one of its locals. Ownership moves to out before
            // the frame ends, as the payload would otherwise be released with the local.
            if (l->owned && l->type == out.type && l->payload.bits == out.payload.bits) {
                l->owned = 0;
                out.owned = 1;
                break;
            }
        }
    }
}

int VxScriptEngine::CallSetter(VxScriptValue* setter, VxUnit* unit, VxScriptValue* value) {
    error_ = 0;
    VxScriptValue* args[1] = {value};
    // A setter's return value lands here and is dropped; only the error code reaches the caller.
    VxScriptValue result;
    if (!setter || setter->type != kVxFunction || !setter->payload.fn) return kErrSetValue;
    auto& hooks = VxScriptHooksInUse();
    // Without a unit or the class hook the type stays 0.
    int32_t type = unit && hooks.scriptClassId ? kVxObjectBase + hooks.scriptClassId(unit) : 0;
    if (setter->payload.fn->callback) CallNative(setter->payload.fn, args, 1, unit, type, false, result);
    else CallScript(setter, args, 1, unit, result);
    return error_;
}

int VxScriptEngine::CallNativeMember(VxScriptFunction* fn, void* object, int32_t objectType, VxScriptValue** args,
                                     int count, VxScriptValue& result) {
    error_ = 0;
    // The object must not be null: CallNative would then keep the object's signature character and
    // match each argument against the wrong one.
    if (fn == nullptr || fn->callback == nullptr || object == nullptr) return kErrNotDefined;
    CallNative(fn, args, count, object, objectType, false, result);
    return error_;
}

VxScriptFunction* VxScriptClassMember(int32_t objectType, std::u16string_view name, VxMemberAccess access) {
    VxScriptClass* cls = VxScriptClassOfType(objectType);
    const VxScriptTable* table = cls ? cls->MemberTable() : nullptr;
    VxScriptValue* member = table ? table->Find(name) : nullptr;
    if (member == nullptr) return nullptr;
    VxScriptValue* fn = member;
    // A property gives its getter or setter and cannot be called; a plain function can only be
    // called. Any other pairing gives null.
    if (member->type == kVxProperty) {
        if (access == VxMemberAccess::Call || member->payload.prop == nullptr) return nullptr;
        fn = access == VxMemberAccess::Get ? member->payload.prop->getter : member->payload.prop->setter;
    } else if (access != VxMemberAccess::Call) {
        return nullptr;
    }
    // Members written in script have no callback and are turned away, so what is returned can go
    // straight to CallNativeMember.
    if (fn == nullptr || fn->type != kVxFunction || fn->payload.fn == nullptr || fn->payload.fn->callback == nullptr)
        return nullptr;
    return fn->payload.fn;
}

// --- EXTERN --------------------------------------------------------------------------
// stat -> EXTERN type "=" name "(" [type {"," type}] ")" IN library [NAME export]
void VxScriptEngine::Extern() {
    auto spaces = [&] { while (pos_ < source_.size() && source_[pos_] == u' ') ++pos_; };
    // Returns the text up to the next stop character, which is not consumed. The result is a view
    // into source_ and may be empty.
    auto word = [&](std::u16string_view stops) {
        std::size_t start = pos_;
        while (pos_ < source_.size() && stops.find(source_[pos_]) == std::u16string_view::npos) ++pos_;
        return source_.substr(start, pos_ - start);
    };
    spaces();
    // For "INT=Sum(INT,DOUBLE) IN tool.dll NAME sum" the return code is 1, the name Sum, the
    // signature "12", the library tool.dll and the export sum.
    std::u16string_view retWord = word(u" =\n;\r\t(");
    int ret = TypeWord(retWord);
    spaces();
    if (ret < 0 || pos_ >= source_.size() || source_[pos_] != u'=') {
        error_ = kErrExternReturn;
        return;
    }
    ++pos_;
    spaces();
    std::u16string_view name = word(u" (\n;");
    if (name.size() > kVxMaxScriptName) {
        error_ = kErrTooLong;
        return;
    }
    spaces();
    if (pos_ >= source_.size() || source_[pos_] != u'(' || name.empty()) {
        error_ = kErrExternSyntax;
        return;
    }
    ++pos_;
    std::u16string signature;
    for (;;) {
        spaces();
        if (pos_ >= source_.size()) {
            error_ = kErrExternSyntax;
            return;
        }
        // The closing bracket is accepted here only for an empty list. After a comma, as in
        // "(INT,)", the missing type is an error.
        if (source_[pos_] == u')' && signature.empty()) break;
        std::u16string_view t = word(u",) \n;");
        spaces();
        int code = TypeWord(t);
        if (code == 0) {
            error_ = kErrParameterType;
            return;
        }
        if (code < 0) {
            error_ = kErrMathType;
            return;
        }
        // A declaration takes at most 16 parameters, well within the slots of CallNative.
        if (signature.size() == 16) {
            error_ = kErrTooManyParams;
            return;
        }
        signature.push_back(static_cast<char16_t>(u'0' + code));
        if (pos_ >= source_.size()) {
            error_ = kErrExternSyntax;
            return;
        }
        if (source_[pos_] == u',') {
            ++pos_;
            continue;
        }
        if (source_[pos_] == u')') break;
        error_ = kErrExternSyntax;
        return;
    }
    ++pos_;  // ")"
    // An earlier local of this name goes before the library is looked for, so a declaration that
    // fails from here on leaves the name without its old value.
    if (locals_) locals_->Remove(name);
    spaces();
    // The bounds test covers all three characters read here, "IN" and the space after it.
    if (pos_ + 2 >= source_.size() || !WordIs(source_.substr(pos_, 2), "IN") || source_[pos_ + 2] != u' ') {
        error_ = kErrNoDll;
        return;
    }
    pos_ += 3;
    // The name ends at the first space, so a library path cannot contain one.
    std::u16string_view library = word(u" \r\n;");
    spaces();
    // Without a NAME part the export is looked up under the declared name.
    std::u16string exportName(name);
    if (pos_ < source_.size() && source_[pos_] != u'\n' && source_[pos_] != u';' && source_[pos_] != u'\r') {
        std::u16string_view w = word(u" \r\n;");
        if (!WordIs(w, "NAME")) {
            error_ = kErrExternSyntax;
            return;
        }
        spaces();
        // Runs to the end of the statement, so spaces inside the name are kept and those at its
        // end are removed.
        exportName = std::u16string(word(u"\r\n;"));
        while (!exportName.empty() && exportName.back() == u' ') exportName.pop_back();
        if (exportName.empty()) {
            error_ = kErrExternSyntax;
            return;
        }
    }
    // Only libraries named in the setting are loaded, and for the host's own statements
    // those of the program folder.
    const VxExternSettings& settings = VxExternSettingsInUse();
    const bool host = origin_ == VxScriptOrigin::kHost;
    std::string file = Narrow(library);
    for (char& ch : file)
        if (ch == '\\') ch = '/';
    std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    // Maps a Windows file name to the local one: "lib\tool.dll" has become "lib/tool.dll", its
    // base is "tool.dll", and the file looked for is "tool.so".
    if (base.size() > 4 && (base.ends_with(".dll") || base.ends_with(".DLL"))) base = base.substr(0, base.size() - 4) + ".so";
    std::string candidate = settings.programFolder + "/" + base;
    void* handle = nullptr;
    char resolved[PATH_MAX];
    // Compares real paths, so links and different spellings of one file are equal. It also leaves
    // the real path in resolved, which dlopen uses, so it must run directly before each load.
    auto allowed = [&](const std::string& path) {
        if (!realpath(path.c_str(), resolved)) return false;
        std::string real(resolved);
        char folder[PATH_MAX];
        // The slash added to the folder keeps "/app2/x.so" from matching "/app", and the search
        // for a further slash leaves out subfolders.
        if (host && realpath(settings.programFolder.c_str(), folder) && real.rfind(std::string(folder) + "/", 0) == 0 &&
            real.find('/', std::strlen(folder) + 1) == std::string::npos)
            return true;
        for (const std::string& a : settings.allowedLibraries) {
            char r[PATH_MAX];
            if (realpath(a.c_str(), r) && real == r) return true;
        }
        return false;
    };
    if (base.empty() || library.find(u"..") != std::u16string_view::npos) {
        error_ = kErrLoadDll;
        return;
    }
    // Three places are tried in order: the base name in the program folder, the path as written if
    // it has a slash, then the listed libraries whose path ends in the base name.
    if (allowed(candidate)) handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle && file.find('/') != std::string::npos && allowed(file)) handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        for (const std::string& a : settings.allowedLibraries) {
            if (a.size() >= base.size() && a.compare(a.size() - base.size(), base.size(), base) == 0 && allowed(a)) {
                handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
                if (handle) break;
            }
        }
    }
    if (!handle) {
        error_ = kErrLoadDll;
        // The longer explanation is for a document's scripts only, since they are the ones bound
        // to the list alone.
        if (!host)
            errorDetail_ = std::u16string(library) + u": a document's scripts load only the libraries named in [" +
                           kv::Utf8ToUtf16(kv::kScriptLibrariesSection) + u"] " +
                           kv::Utf8ToUtf16(kv::kScriptLibrariesKey) + u" of " + kv::Utf8ToUtf16(kv::SettingsPath());
        return;
    }
    void* symbol = dlsym(handle, Narrow(exportName).c_str());
    if (!symbol) {
        // Gives back the load made above, because no function will hold the handle.
        dlclose(handle);
        error_ = kErrNoExport;
        return;
    }
    // name is a view without a zero at its end, and the value is built from a zero-terminated
    // string.
    std::u16string key(name);
    auto* fn = new VxScriptFunction(signature.c_str(), u'0' + ret, symbol);
    // A set library is what makes Call treat the function as external: no object is passed,
    // "@name" handles become addresses and returned text is copied.
    fn->library = handle;
    auto* value = new VxScriptValue(key.c_str(), fn, kVxFunction, true, true);
    // The locals take over the new value; without a table for them the declaration is checked in
    // full and then dropped.
    if (locals_) locals_->Add(value);
    else VxScriptValue::Delete(value);
    SkipStatement();
}

}  // namespace vx
