// VxOwnedList: named script values sorted by name without case; the list owns them.
#include "engine/model/vx_list.h"
#include "engine/script/vx_script_value.h"

namespace vx {

static std::u16string_view ValueName(const void* item) {
    return VxStringView(static_cast<const VxScriptValue*>(item)->Name());
}

VxOwnedList::VxOwnedList(int capacity, bool sorted) : VxList(capacity, sorted) {}

VxOwnedList::~VxOwnedList() { Clear(true); }

void VxOwnedList::DeleteItem(void* item) { VxScriptValue::Delete(static_cast<VxScriptValue*>(item)); }

int VxOwnedList::CompareItems(const void* existing, const void* item) const {
    // A missing name sorts before any name; two missing names are equal.
    std::u16string_view a = ValueName(existing), b = ValueName(item);
    if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
    return CompareNoCase(a, b);
}

int VxOwnedList::CompareKey(const void* item, const char16_t* key) const {
    if (key == nullptr) return 1;
    return CompareNoCase(ValueName(item), key);
}

VxScriptValue* VxOwnedList::FindValue(const char16_t* name) const { return At(Find(name)); }

}  // namespace vx
