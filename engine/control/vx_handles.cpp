// The handle table.
#include "engine/control/vx_handles.h"

#include <iterator>
#include <limits>
#include <map>

namespace vx {

namespace {

// Maps rising numbers to object pointers tagged with a kind, in one table made on first use and
// shared by the functions here. The table does not own the objects, so an object's numbers must be
// released before it is destroyed, or lookups return a dangling pointer.
struct Entry {
    VxHandleKind kind;
    void* object;
};

struct Table {
    std::map<int32_t, Entry> entries;
    // Starts at 1 because 0 means no handle.
    int32_t next = 1;
};

Table& Handles() {
    static Table table;
    return table;
}

}  // namespace

int32_t VxRegisterHandle(VxHandleKind kind, void* object) {
    if (object == nullptr) return 0;
    Table& t = Handles();
    if (t.next == std::numeric_limits<int32_t>::max()) return 0;  // every number has been given once
    const int32_t handle = t.next++;
    t.entries[handle] = Entry{kind, object};
    return handle;
}

void* VxHandleObject(int32_t handle, VxHandleKind kind) {
    const Table& t = Handles();
    auto it = t.entries.find(handle);
    return it != t.entries.end() && it->second.kind == kind ? it->second.object : nullptr;
}

// Searches in ascending order, so an object registered twice under one kind yields its lowest
// number.
int32_t VxFindHandle(VxHandleKind kind, const void* object) {
    for (const auto& [handle, entry] : Handles().entries)
        if (entry.kind == kind && entry.object == object) return handle;
    return 0;
}

void VxReleaseHandle(int32_t handle) { Handles().entries.erase(handle); }

void VxReleaseHandlesOf(const void* object) {
    auto& entries = Handles().entries;
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.object == object ? entries.erase(it) : std::next(it);
}

}  // namespace vx
