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
// A list value refers to its list; every value that owns one (Owned set) holds a reference,
// and the last one to let go frees it (VxReleaseScriptList). A variable, an element or a
// returned value given a list that something else holds (b = a[0]) becomes a holder itself,
// so it keeps the same list after that holder cleared or dropped it. A parameter borrows, as
// the caller's statement holds the argument while the call runs. An element that holds the
// very list it is in holds no reference: it goes with the list.
struct VxScriptList {
    VxScriptList() = default;
    VxScriptList(const VxScriptList&) = delete;
    VxScriptList& operator=(const VxScriptList&) = delete;
    ~VxScriptList();
    std::vector<VxScriptValue*> items;
    int32_t refs = 1;  // values holding the list; its maker holds the first
};

// One holder of the list lets go; the last frees it (VxFreeScriptList).
void VxReleaseScriptList(VxScriptList* list);
// For owners outside scripts (the global lists made at start-up): releases the list.
struct VxScriptListRelease {
    void operator()(VxScriptList* list) const { VxReleaseScriptList(list); }
};
// A value that borrows a list (a copy of a variable or an element) becomes a holder of it;
// anything else stays as it is. Used where a value is kept beyond the statement that read it.
inline void VxHoldScriptList(VxScriptValue& value) {
    if (!value.owned && value.type == kVxObjectBase + kVxClassList && value.payload.obj) {
        ++static_cast<VxScriptList*>(value.payload.obj)->refs;
        value.owned = 1;
    }
}
// An element stored into list that holds list itself gives its reference back (the list
// would otherwise keep itself for good).
inline void VxElementOfItself(VxScriptValue& element, const VxScriptList* list) {
    if (element.owned && element.type == kVxObjectBase + kVxClassList && element.payload.obj == list &&
        list->refs > 1) {
        --static_cast<VxScriptList*>(element.payload.obj)->refs;
        element.owned = 0;
    }
}

// --- what running statements still read --------------------------------------------------
// A statement's evaluation stack holds the values it read as they are: an element's or a
// variable's text and a list borrowed, not copied (a character assignment writes into the
// element's own text). A call later in the same statement may take that element out of its
// list, clear the list, free the list or store another value where it was read. Element
// records taken out of a list and list objects freed while a script runs on the thread, and
// values replaced under a statement that encloses the store, are therefore kept as they are
// and freed as soon as no running statement can read them: at the end of a statement, when
// none of the statements around it (of the engines that called this one) holds them on its
// stack, and at the latest when the outermost statement ends (or its run stops). A statement
// works on what it read, a character written into an element gone from its list goes with it.
struct VxScriptKept {
    std::vector<VxScriptValue*> records;
    int runs = 0;          // engines running statements on this thread
    bool freeing = false;  // Free is at work: what it frees goes at once

    // Deletes the record, or keeps it while a run is under way.
    void Discard(VxScriptValue* record) {
        if (runs > 0 && !freeing) records.push_back(record);
        else VxScriptValue::Delete(record);
    }
    // Before a value of that type and payload is stored into target, which a statement
    // enclosing the storing one may have read: what target owns is kept (a record of its
    // own) and target is left void and not owned, unless the value is that very payload.
    void Replacing(VxScriptValue& target, int32_t type, uint64_t bits) {
        if (runs > 1 && target.owned && target.type > kVxBool && target.payload.obj &&
            (type != target.type || bits != target.payload.bits))
            Retire(target);
    }
    // Frees what was kept (at the outermost statement's end and when the outermost run stops).
    void Free();
    // Frees what was kept except the records that hold (or hold a list that reaches) a
    // record, text or list whose address is in held: what the statements around the one
    // that ended still read (VxScriptEngine::FreeKept).
    void FreeUnless(const std::vector<uint64_t>& held);

    std::vector<uint64_t> held;  // FreeKept's list of what is read, kept for reuse

private:
    void Retire(VxScriptValue& value);
};
// This thread's.
VxScriptKept& VxScriptKeptRecords();
// Frees a list object and its elements, or keeps it while a run is under way; what the
// list classes free their objects with.
void VxFreeScriptList(VxScriptList* list);

}  // namespace vx
