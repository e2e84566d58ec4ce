// Helpers that the member tables of the script classes are built and searched with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/model/vx_geometry.h"
#include "engine/script/vx_script_engine.h"

namespace vx {

class VxDocument;
class VxElement;
class VxScriptClass;

// --- signatures from C++ types ---------------------------------------------------------
// A native function's signature is worked out from its C++ type, so a callback and the
// signature the interpreter converts its arguments by cannot disagree. The character of a
// parameter or result type (vx_script_descriptors.h): int32_t '1', double '2', bool '3'
// (passed as a 32-bit int), a script string (char16_t*) '4', a VxScriptValue* any value,
// any other pointer an object '6'; void as a result '0'. Other types do not compile.
template <typename T>
constexpr char16_t VxSignatureChar() {
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_void_v<T>) return kVxSigVoid;
    else if constexpr (std::is_same_v<T, int32_t>) return kVxSigInt;
    else if constexpr (std::is_same_v<T, double>) return kVxSigDouble;
    else if constexpr (std::is_same_v<T, bool>) return kVxSigBool;
    else if constexpr (std::is_pointer_v<T> && std::is_same_v<P, char16_t>) return kVxSigString;
    else if constexpr (std::is_pointer_v<T> && std::is_same_v<P, VxScriptValue>) return kVxAnySignature;
    else if constexpr (std::is_pointer_v<T>) return kVxSigObject;
    else static_assert(std::is_pointer_v<T>, "a type the script language cannot pass");
}

// A native callback as the interpreter calls it: its signature, result character and the
// address to call. Bools travel as 32-bit ints: a function that takes or returns bool is
// called through a thunk that converts them.
struct VxNativeCallback {
    std::u16string signature;
    char16_t result;
    void* callback;
};

template <auto F, typename Type = decltype(F)>
struct VxNativeOf;
template <auto F, typename R, typename... A>
struct VxNativeOf<F, R (*)(A...)> {
    template <typename T>
    using Abi = std::conditional_t<std::is_same_v<T, bool>, int32_t, T>;
    static Abi<R> Thunk(Abi<A>... args) {
        if constexpr (std::is_void_v<R>) F(static_cast<A>(args)...);
        else return static_cast<Abi<R>>(F(static_cast<A>(args)...));
    }
    // The signature of the parameters from the first'th on.
    static std::u16string Signature(std::size_t first) {
        const char16_t chars[] = {VxSignatureChar<A>()..., 0};
        return std::u16string(chars + first, sizeof...(A) - first);
    }
    static VxNativeCallback Get(std::size_t first = 0) {
        constexpr bool direct = !std::is_same_v<R, bool> && !(std::is_same_v<A, bool> || ...);
        void* callback = direct ? reinterpret_cast<void*>(F) : reinterpret_cast<void*>(&Thunk);
        return {Signature(first), VxSignatureChar<R>(), callback};
    }
    static constexpr std::size_t kArity = sizeof...(A);
    using Result = R;
    template <std::size_t I>
    using Param = std::tuple_element_t<I, std::tuple<A...>>;
    // Whether parameter I exists and is a T.
    template <std::size_t I, typename T>
    static constexpr bool kParamIs = [] {
        if constexpr (I < sizeof...(A)) return std::is_same_v<Param<I>, T>;
        else return false;
    }();
};

// A member is called with its class and the object first: R (*)(VxScriptClass*, T*, ...).
template <auto F>
constexpr void VxCheckMember() {
    using N = VxNativeOf<F>;
    static_assert(N::template kParamIs<0, VxScriptClass*> && N::kArity >= 2 &&
                      VxSignatureChar<typename N::template Param<1>>() == kVxSigObject,
                  "a member takes its class and its object first");
}

// Adds the property name with its private accessors "Get"/"Set" + name. Get returns the
// value: Get(class, object) or, for an indexed property, Get(class, object, int32_t index);
// Set takes the value after the same arguments; without Set the property is read-only.
void VxAddScriptPropertyOf(VxScriptTable& table, const char16_t* name, const VxNativeCallback& get,
                           const VxNativeCallback* set);
template <auto Get, auto Set = nullptr>
void VxAddScriptProperty(VxScriptTable& table, const char16_t* name) {
    VxCheckMember<Get>();
    using G = VxNativeOf<Get>;
    static_assert(G::kArity == 2 || G::template kParamIs<2, int32_t>,
                  "a getter takes an int32_t index or nothing after its object");
    VxNativeCallback get = G::Get(2);
    if constexpr (std::is_null_pointer_v<decltype(Set)>) {
        VxAddScriptPropertyOf(table, name, get, nullptr);
    } else {
        VxCheckMember<Set>();
        using S = VxNativeOf<Set>;
        static_assert(S::kArity == G::kArity + 1, "a setter takes the getter's arguments and the value");
        static_assert(VxSignatureChar<typename S::template Param<G::kArity>>() == VxSignatureChar<typename G::Result>(),
                      "a setter takes the type its getter returns");
        VxNativeCallback set = S::Get(2);
        VxAddScriptPropertyOf(table, name, get, &set);
    }
}
// Adds a public method F(class, object, arguments...).
void VxAddScriptMethodOf(VxScriptTable& table, const char16_t* name, const VxNativeCallback& method);
template <auto F>
void VxAddScriptMethod(VxScriptTable& table, const char16_t* name) {
    VxCheckMember<F>();
    VxAddScriptMethodOf(table, name, VxNativeOf<F>::Get(2));
}
// A free native function's descriptor (the built-ins): F(arguments...).
template <auto F>
VxScriptFunction* VxNewNativeFunction() {
    VxNativeCallback native = VxNativeOf<F>::Get();
    return new VxScriptFunction(native.signature.c_str(), native.result, native.callback);
}
// The plain lookup: accessors (private) only with ownAccess, properties and methods always.
VxScriptValue* VxPlainLookup(VxScriptTable& table, const char16_t* name, bool ownAccess, bool* standsAlone);

// An argument that must be a unit or group value or the integer 0 (no unit). Any other
// value (number, text, list, point, form) sets CallError -1107 and gives false before
// anything is read through it. *unit is null for 0 and for a unit that is gone.
bool VxScriptUnitArg(const VxScriptValue* value, VxUnit** unit);
// An object result: the unit typed by its class, or the integer 0 (ResultType 1) for none.
void* VxScriptUnitResult(VxUnit* unit);
// A window client point rounded to pixels; false when it is not finite.
bool VxScriptPixelPoint(VxPoint p, VxIntPoint* out);
// The host's mouse cursor in window client pixels; false without a cursor from the host.
bool VxScriptCursorPixel(VxIntPoint* out);

// The unit as document text: one node named after its type (children and labels inside),
// the form LoadFromBuffer and the clipboard's unit format take.
std::u16string VxScriptUnitText(const VxUnit& unit);
// Inserts a unit made for the element through the hub; a unit the element does not take is
// deleted. The unit when it was inserted, else null.
VxUnit* VxScriptInsertNew(VxElement* element, VxUnit* unit);

// Installs the model's calls into the interpreter: unit script events, handler lookup,
// statements of a document and expressions in a unit's context.
void VxInstallScriptEventHooks();

// Runs a scripted function with the values bound to its parameters in order (each lends
// its type and payload), in the context of the element or sheet whose script declared it,
// else the document's active sheet; its result goes to result. -1 (nothing runs) when the
// count of values is not the count of parameters or there is no context, else the run's
// result (0 or the error, already reported).
int VxCallScriptFunction(const VxScriptFunction& fn, VxDocument* document, std::span<const VxScriptValue* const> values,
                         VxScriptValue* result);

// Runs the load that the form's LoadFromFile asked for, once the script that asked has
// returned (the document window does this when it handles the request). 1 when nothing
// was asked, else VxLoadDocumentFile's result (0 or the error, reported).
int VxRunPendingLoad(VxDocument& document);

// The property list of a unit, or of a selection group's members together (its sheet when
// it has none): one line per stored variable and, for elements, per visible script
// property with a getter that all of them share, as '<name>','<type or editor>','<display
// name>',<read-only>, joined with CR LF. Empty for null.
std::u16string VxBuildPropertyList(VxUnit* unit);

}  // namespace vx
