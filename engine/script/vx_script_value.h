// Script values: the named, typed record that every datum of the engine's script language
// is (variable, symbol-table entry, evaluation-stack entry, call result), the function and
// property descriptors it can hold, and the engine's UTF-16 string helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/api/export.h"
#include "engine/script/vx_script_descriptors.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxUnit;
class VxScriptValue;

// --- strings -------------------------------------------------------------------------
// Script strings are zero-terminated UTF-16 texts with their length kept in front of the
// first character, so a callback receives a plain const char16_t* and the engine still
// knows the length. Null stands for the empty string.
char16_t* VxAllocString(std::u16string_view text);
// One string of two texts joined.
char16_t* VxAllocString(std::u16string_view first, std::u16string_view second);
// Appends tail to text (which is freed or reused): in place while its block has room, else
// into a new block with twice the room. Returns the text, or null when out of memory (text
// is then left as it was). tail may lie in text. Null text stands for the empty string.
char16_t* VxAppendString(char16_t* text, std::u16string_view tail);
// A copy of any zero-terminated text (its length is counted); null for null.
char16_t* VxAllocString(const char16_t* text);
void VxFreeString(char16_t* text);
// Length in UTF-16 units; 0 for null. The length is kept in the 64 bits before the text
// (its block's capacity in the 64 bits before that).
inline std::size_t VxStringLength(const char16_t* text) {
    return text ? static_cast<std::size_t>(reinterpret_cast<const uint64_t*>(text)[-1]) : 0;
}
inline std::u16string_view VxStringView(const char16_t* text) {
    return text ? std::u16string_view(text, VxStringLength(text)) : std::u16string_view();
}

// Case-insensitive comparison of names (ASCII letters fold, other units by code);
// a null name sorts before every other name.
int VxCompareNames(const char16_t* a, const char16_t* b);

// --- type codes ----------------------------------------------------------------------
enum VxScriptType : int32_t {
    kVxVoid = 0,
    kVxInt = 1,
    kVxDouble = 2,
    kVxBool = 3,
    kVxString = 4,
    kVxFunction = 5,
    kVxProperty = 6,
    kVxReference = 100,
};
// An object of script class n has the type kVxObjectBase + n.
constexpr int32_t kVxObjectBase = 2000;

inline bool VxIsObjectType(int32_t type) { return type > kVxObjectBase; }

// Signature and return-type characters: '0' plus the type code; kVxAnySignature ('0' + 100)
// passes or returns a pointer to a VxScriptValue (vx_script_descriptors.h).

// Largest name the language accepts.
constexpr int kVxMaxScriptName = 32;

// --- the value -----------------------------------------------------------------------
union VxScriptPayload {
    int32_t i;
    double d;
    bool b;
    char16_t* s;
    VxScriptFunction* fn;
    VxScriptProperty* prop;
    VxScriptValue* ref;
    void* obj;
    uint64_t bits;
};

class VX_PUBLIC VxScriptValue {
public:
    // Nameless void.
    VxScriptValue() { payload.bits = 0; }
    // Copies the name (null or empty gives no name). Int, double and bool read their value
    // from *source (bool normalised to 0 or 1); every other type keeps source itself as
    // the payload. A null source gives a zero payload.
    VxScriptValue(const char16_t* name, const void* source, int32_t type, bool owned = false,
                  bool readOnly = false, bool stringOnly = false);
    VxScriptValue(const VxScriptValue&) = delete;
    VxScriptValue& operator=(const VxScriptValue&) = delete;
    // Records made with new come from blocks of many instead of one allocation each (the
    // elements of a list, locals, symbol-table entries); see the .cpp.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;
    ~VxScriptValue() {
        if (name) VxFreeString(name);
        Clear();
    }

    // Frees the payload when Owned and not null (string, descriptor, referenced value,
    // object through its class); the payload is zero afterwards in that case. A value that
    // is not Owned is left untouched.
    void Clear() {
        if (owned) FreeOwned();
    }
    // Clear, free the name, free the record; the delete routine of every symbol table.
    static void Delete(VxScriptValue* value);
    // Copies source into this value (see the comment in the .cpp); false when nothing was
    // done because source is this record or holds the same descriptor or object.
    bool Assign(VxScriptValue& source);
    // The value's text: either buffer (at least kVxValueTextBuffer units) or a text the
    // value already holds.
    const char16_t* ToString(char16_t* buffer) const;
    // Convenience for callers that want a copy.
    std::u16string Text() const;

    const char16_t* Name() const { return name; }
    void SetName(const char16_t* newName);
    // Drops the payload without freeing anything (after a move).
    void Forget() { payload.bits = 0; owned = 0; }
    // Clear for an Owned value.
    void FreeOwned();

    char16_t* name = nullptr;
    VxScriptPayload payload;
    int32_t type = kVxVoid;
    uint8_t stringOnly = 0;
    uint8_t owned = 0;
    uint8_t readOnly = 0;
    // Stack entries made by the address operator: the int payload is an opaque handle the
    // running engine turns into the real address for an outside library, never the address.
    uint8_t address = 0;
};

static_assert(sizeof(void*) != 8 || sizeof(VxScriptValue) == 24, "script values are 24 bytes");

constexpr int kVxValueTextBuffer = 40;

// Formats a double as script text: six decimals, then trailing zeros and a trailing point
// removed; empty when the six-decimal text would be longer than 39 characters. C locale.
// Returns the length written into buffer (at least kVxValueTextBuffer units).
int VxScriptFormatDouble(char16_t* buffer, double value);

}  // namespace vx
VX_PUBLIC_END
