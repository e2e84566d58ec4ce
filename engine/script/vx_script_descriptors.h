// Function and property descriptors: the payloads of script values of type 5 (function)
// and 6 (property). One function descriptor serves native functions (built-ins, class
// members, host functions, EXTERN functions), which carry a callback and a signature of
// type-code characters, and scripted functions of a unit's script text, which carry their
// parameter names and body instead. A property descriptor names the members that are read
// and written for it.
//
// The descriptors check nothing: a signature or result code outside the alphabet is kept
// as it is and fails only when the function is called.
#pragma once

#include <cstdint>

namespace vx {

class VxUnit;
class VxScriptValue;
struct VxScriptBodyCache;

// ORDER: the type-code alphabet of native signatures and results, with the EXTERN words
// that name them ("VOID", "INT", "DOUBLE", "BOOL", "STRING", "VAR"). What a callback gets
// for each code as a parameter and gives back as a result:
//   '0'  nothing (as a parameter the call fails with -1107)
//   '1'  32-bit signed integer
//   '2'  64-bit floating-point number
//   '3'  32-bit integer, 1 true and 0 false (as a result any non-zero value is true)
//   '4'  address of a zero-terminated UTF-16 text, or null
//   '6'  address of an object of a registered script class, or null
//   148  address of the engine's own value record of the argument, whatever its type
// The digits 5, 7, 8 and 9 are not codes. A member of a script class starts its signature
// with '6' for the object it is called on.
enum VxSignatureCode : char16_t {
    kVxSigVoid = u'0',
    kVxSigInt = u'1',
    kVxSigDouble = u'2',
    kVxSigBool = u'3',
    kVxSigString = u'4',
    kVxSigObject = u'6',
    kVxSigValue = u'0' + 100,
};
// The code that passes or returns a value record (148, 100 above "0").
constexpr char16_t kVxAnySignature = kVxSigValue;

// Anything callable. Fields in the order the engine has always kept them.
struct VxScriptFunction {
    // Every field zero: the start of a scripted or EXTERN descriptor filled field by field.
    VxScriptFunction() = default;
    // A native descriptor: params is a copy of the signature (null stays null, an empty
    // signature gives an empty text); owner, body, scope and library are zero; returnType
    // and callback are kept as given.
    VxScriptFunction(const char16_t* signature, int32_t returnType, void* callback);
    // Frees params, body and what the interpreter kept, and releases the descriptor's
    // reference to its library (the library is unloaded when no reference is left). The fields are not reset: the value
    // that holds the descriptor frees it right afterwards.
    void Clear();
    // "private", "public" or "published" with its terminator into a buffer of at least
    // kVxScopeTextSize units.
    void GetScopeText(char16_t* buffer) const;
    // A scripted function has no callback.
    bool IsScripted() const { return callback == nullptr; }

    VxUnit* owner = nullptr;    // the unit whose script declared it; not owned
    char16_t* params = nullptr; // signature, or parameter names each ended by a zero
    char16_t* body = nullptr;   // statements of a scripted function
    int32_t scope = 0;          // 0 private, 1 public, 2 published
    int32_t returnType = 0;     // the result's code character; only the low 8 bits are read
    void* callback = nullptr;   // null marks a scripted function; not owned
    void* library = nullptr;    // one reference to the library an EXTERN function came from
    // What the interpreter keeps of a scripted function between its calls (the tokens of
    // its body); made on its first call, freed by Clear.
    VxScriptBodyCache* cache = nullptr;
};

constexpr int kVxScopeTextSize = 10;  // "published" and its terminator

// A property: what is read and what is written for one member name.
struct VxScriptProperty {
    // Every field zero, visible true: the start of a declaration read from script text.
    VxScriptProperty() = default;
    // getterName and setterName copy the names of getter and setter (null when there is
    // none or it has no name); both pointers are kept; no display name or editor; visible.
    VxScriptProperty(VxScriptValue* getter, VxScriptValue* setter);
    // Frees the four texts; getter and setter belong to the member table and are left.
    void Clear();

    char16_t* getterName = nullptr;
    char16_t* setterName = nullptr;
    VxScriptValue* getter = nullptr;  // a function (called) or a plain value (read); not owned
    VxScriptValue* setter = nullptr;  // null makes the property read-only; not owned
    char16_t* displayName = nullptr;  // shown by the property list
    char16_t* editor = nullptr;       // the editor the property list offers
    bool visible = true;
};

}  // namespace vx
