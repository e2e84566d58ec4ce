// The symbol tables of the script language: sorted tables of named values looked up without
// regard to case, the process-wide table of globals and the native functions added to it.
#include "engine/script/vx_script_engine.h"

#include <algorithm>
#include <atomic>

#include "engine/script/vx_script_class.h"

namespace vx {

namespace {

// The default list class: frees list objects; the object model replaces it with the class
// that also has the list's members.
class ListClass : public VxScriptClass {
public:
    ListClass() : VxScriptClass(kVxClassList) {}
    VxScriptValue* Lookup(void*, const char16_t*, bool, bool*) override { return nullptr; }
    void FreeObject(void* object) override { VxReleaseScriptList(static_cast<VxScriptList*>(object)); }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
};

// Case-insensitive order of a stored name against a key; a null name sorts first.
int CompareName(const char16_t* stored, std::u16string_view key) {
    if (!stored) return -1;
    std::size_t n = VxStringLength(stored);
    std::size_t m = std::min(n, key.size());
    for (std::size_t i = 0; i < m; ++i) {
        char16_t a = stored[i], b = key[i];
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return a < b ? -1 : 1;
    }
    return n == key.size() ? 0 : n < key.size() ? -1 : 1;
}

// Whether a stored name is the key, ASCII letters compared without regard to case.
bool SameName(const char16_t* stored, std::u16string_view key) {
    if (!stored || VxStringLength(stored) != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char16_t a = stored[i], b = key[i];
        if (a == b) continue;
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Tables up to this size are searched value by value.
constexpr std::size_t kUnindexed = 8;

}  // namespace

uint64_t VxScriptTable::NextGeneration() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

VxScriptTable::~VxScriptTable() {
    for (VxScriptValue* v : values_) VxScriptValue::Delete(v);
}

uint32_t VxScriptTable::Hash(std::u16string_view name) {
    uint32_t h = 2166136261u;
    for (char16_t c : name) {
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        h = (h ^ c) * 16777619u;
    }
    return h;
}

std::size_t VxScriptTable::LowerBound(std::u16string_view name) const {
    return std::lower_bound(values_.begin(), values_.end(), name,
                            [](const VxScriptValue* v, std::u16string_view k) {
                                return CompareName(v->name, k) < 0;
                            }) - values_.begin();
}

VxScriptValue* VxScriptTable::Find(std::u16string_view name, uint32_t hash) const {
    if (name.empty()) return nullptr;
    if (index_.empty()) {
        // Of several values of one name the one added last stands first.
        for (VxScriptValue* v : values_)
            if (SameName(v->name, name)) return v;
        return nullptr;
    }
    std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = index_[i];
        if (!slot.value) return nullptr;
        if (slot.hash == hash && SameName(slot.value->name, name)) return slot.value;
    }
}

VxScriptValue* VxScriptTable::Find(const char16_t* name) const {
    return name ? Find(std::u16string_view(name)) : nullptr;
}

// Enters a value into the index, in place of one of the same name.
void VxScriptTable::Index(VxScriptValue* value, uint32_t hash) {
    std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = index_[i];
        if (!slot.value || (slot.hash == hash && SameName(slot.value->name, VxStringView(value->name)))) {
            slot = {hash, value};
            return;
        }
    }
}

void VxScriptTable::Reindex() {
    index_.clear();
    if (values_.size() <= kUnindexed) return;
    std::size_t size = 16;
    while (size < values_.size() * 2) size *= 2;
    index_.assign(size, Slot{0, nullptr});
    // From the back, so that of several values of one name the first (the last added) stays.
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if ((*it)->name) Index(*it, Hash(VxStringView((*it)->name)));
}

void VxScriptTable::Add(VxScriptValue* value) {
    if (!value) return;
    generation_ = NextGeneration();
    std::size_t i = value->name ? LowerBound(std::u16string_view(value->name)) : 0;
    values_.insert(values_.begin() + i, value);
    if (values_.size() <= kUnindexed) return;
    if (index_.size() < values_.size() * 2) Reindex();
    else if (value->name) Index(value, Hash(VxStringView(value->name)));
}

void VxScriptTable::TakeAll(std::vector<VxScriptValue*>& into) {
    generation_ = NextGeneration();
    into.insert(into.end(), values_.begin(), values_.end());
    values_.clear();
    index_.clear();
}

bool VxScriptTable::Remove(std::u16string_view name) {
    bool any = false;
    while (VxScriptValue* v = Find(name)) {
        values_.erase(std::find(values_.begin(), values_.end(), v));
        generation_ = NextGeneration();
        Reindex();
        VxScriptValue::Delete(v);
        any = true;
    }
    return any;
}

VxScriptTable& VxScriptGlobals() {
    static VxScriptTable* globals = [] {
        auto* table = new VxScriptTable(10);
        uint8_t yes = 1, no = 0;
        table->Add(new VxScriptValue(u"true", &yes, kVxBool, false, true));
        table->Add(new VxScriptValue(u"false", &no, kVxBool, false, true));
        static ListClass listClass;
        if (!VxScriptClassOfType(kVxObjectBase + kVxClassList)) VxRegisterScriptClass(&listClass);
        return table;
    }();
    return *globals;
}

void VxAddScriptFunction(const char16_t* name, const char16_t* signature, int returnType,
                         void* callback) {
    VxScriptTable& globals = VxScriptGlobals();
    globals.Remove(std::u16string_view(name));
    auto* fn = new VxScriptFunction(signature, returnType & 0xFF, callback);
    globals.Add(new VxScriptValue(name, fn, kVxFunction, true, true));
}

}  // namespace vx
