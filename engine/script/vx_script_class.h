// Script classes as the interpreter sees them: the operations an object value needs from
// its class (member lookup, freeing, text) and the process-wide registry by class number.
// The member tables of the units, the document and SystemParams implement this interface.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/script/vx_script_value.h"

namespace vx {

class VxUnit;
class VxScriptTable;

// Class numbers: an object value's type is kVxObjectBase plus its class number.
enum VxScriptClassId : int {
    kVxClassPoint = 1,
    kVxClassList = 2,
    kVxClassSystemParams = 3,
    kVxClassText = 4,
    kVxClassLine = 5,
    kVxClassShape = 6,
    kVxClassElement = 7,
    kVxClassGroup = 8,
    kVxClassSheet = 9,
    kVxClassForm = 10,
};

class VxScriptClass {
public:
    explicit VxScriptClass(int id) : id_(id) {}
    virtual ~VxScriptClass() = default;
    int Id() const { return id_; }

    // The member of that name for the object, or null. ownAccess: the lookup comes from
    // inside the object (private members visible). *standsAlone is set when the found value
    // takes the place of the object (a child unit found by name) instead of belonging to it.
    virtual VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess,
                                  bool* standsAlone) = 0;
    // Releases an object that an Owned value held.
    virtual void FreeObject(void* object) = 0;
    // The object's text, written to buffer (kVxValueTextBuffer units) or held by the
    // object; null when the class has none.
    virtual const char16_t* ToText(void* object, char16_t* buffer) = 0;
    // The class's member table (accessors, properties, methods), or null for a class
    // without one.
    virtual const VxScriptTable* MemberTable() const { return nullptr; }

private:
    int id_;
};

// The this-unit of the evaluation that is looking a member up (set by the interpreter
// before each member lookup); null outside one.
VxUnit* VxScriptLookupThisUnit();
void VxSetScriptLookupThisUnit(VxUnit* unit);

// Registers a class under its number (replacing an earlier one); the registry does not own it.
void VxRegisterScriptClass(VxScriptClass* scriptClass);
void VxUnregisterScriptClass(VxScriptClass* scriptClass);
// The class of an object type code (kVxObjectBase + n), or null.
VxScriptClass* VxScriptClassOfType(int32_t type);

// The object of the list class: a growable array of owned values.
struct VxScriptList {
    VxScriptList() = default;
    VxScriptList(const VxScriptList&) = delete;
    VxScriptList& operator=(const VxScriptList&) = delete;
    ~VxScriptList();
    std::vector<VxScriptValue*> items;
};

}  // namespace vx
