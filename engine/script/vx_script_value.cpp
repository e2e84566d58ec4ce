// Script values, descriptors and the script string helpers.
#include "engine/script/vx_script_value.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "engine/model/vx_sanitizer.h"
#include "engine/script/vx_script_class.h"

namespace vx {

// --- strings -------------------------------------------------------------------------
// Layout of a string block: the capacity in units (without the NUL), a 64-bit length (keeps
// the text 8-byte aligned), the text, NUL; VxStringLength in the header reads the length in
// front of the text. A text that VxAppendString grows gets twice the room it needs, so a
// text built by appending in a loop is moved only a logarithmic number of times.
namespace {
struct StringHeader {
    uint64_t capacity;
    uint64_t length;
};
StringHeader* HeaderOf(const char16_t* text) {
    return reinterpret_cast<StringHeader*>(const_cast<char16_t*>(text)) - 1;
}
char16_t* NewBlock(std::size_t length, std::size_t capacity) {
    void* block = std::malloc(sizeof(StringHeader) + (capacity + 1) * sizeof(char16_t));
    if (!block) return nullptr;
    auto* header = static_cast<StringHeader*>(block);
    header->capacity = capacity;
    header->length = length;
    auto* chars = reinterpret_cast<char16_t*>(header + 1);
    chars[length] = u'\0';
    return chars;
}
}  // namespace

char16_t* VxAllocString(std::u16string_view text) {
    char16_t* chars = NewBlock(text.size(), text.size());
    if (chars && !text.empty()) std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
    return chars;
}

char16_t* VxAllocString(std::u16string_view first, std::u16string_view second) {
    std::size_t length = first.size() + second.size();
    char16_t* chars = NewBlock(length, length);
    if (!chars) return nullptr;
    if (!first.empty()) std::memcpy(chars, first.data(), first.size() * sizeof(char16_t));
    if (!second.empty()) std::memcpy(chars + first.size(), second.data(), second.size() * sizeof(char16_t));
    return chars;
}

char16_t* VxAppendString(char16_t* text, std::u16string_view tail) {
    if (!text) return VxAllocString({}, tail);
    StringHeader* header = HeaderOf(text);
    std::size_t length = header->length, total = length + tail.size();
    if (total <= header->capacity) {
        // The tail may be this very text: memmove reads it before the NUL is overwritten.
        if (!tail.empty()) std::memmove(text + length, tail.data(), tail.size() * sizeof(char16_t));
        text[total] = u'\0';
        header->length = total;
        return text;
    }
    // Twice the room, so that n appends copy O(n) units in all; the old block goes only
    // after the copy, as the tail may lie in it.
    char16_t* chars = NewBlock(total, std::max(total, 2 * static_cast<std::size_t>(header->capacity)));
    if (!chars) return nullptr;
    std::memcpy(chars, text, length * sizeof(char16_t));
    if (!tail.empty()) std::memcpy(chars + length, tail.data(), tail.size() * sizeof(char16_t));
    std::free(header);
    return chars;
}

char16_t* VxAllocString(const char16_t* text) {
    if (!text) return nullptr;
    return VxAllocString(std::u16string_view(text));
}

void VxFreeString(char16_t* text) {
    if (text) std::free(HeaderOf(text));
}

namespace {
char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
}  // namespace

int VxCompareNames(const char16_t* a, const char16_t* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    for (;; ++a, ++b) {
        char16_t ca = FoldCase(*a), cb = FoldCase(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// --- values --------------------------------------------------------------------------
VxScriptValue::VxScriptValue(const char16_t* name_, const void* source, int32_t type_, bool owned_,
                             bool readOnly_, bool stringOnly_)
    : type(type_), stringOnly(stringOnly_), owned(owned_), readOnly(readOnly_) {
    payload.bits = 0;
    SetName(name_);
    if (!source) return;
    switch (type_) {
    case kVxInt: std::memcpy(&payload.i, source, sizeof(int32_t)); break;
    case kVxDouble: std::memcpy(&payload.d, source, sizeof(double)); break;
    case kVxBool: payload.b = *static_cast<const uint8_t*>(source) != 0; break;
    default: payload.obj = const_cast<void*>(source); break;
    }
}

void VxScriptValue::SetName(const char16_t* newName) {
    VxFreeString(name);
    name = (newName && *newName) ? VxAllocString(newName) : nullptr;
}

void VxScriptValue::FreeOwned() {
    if (payload.obj) {
        switch (type) {
        case kVxString: VxFreeString(payload.s); break;
        case kVxFunction:
            payload.fn->Clear();
            delete payload.fn;
            break;
        case kVxProperty:
            payload.prop->Clear();
            delete payload.prop;
            break;
        case kVxReference: Delete(payload.ref); break;
        default:
            if (VxIsObjectType(type)) {
                if (VxScriptClass* cls = VxScriptClassOfType(type)) cls->FreeObject(payload.obj);
            }
            break;
        }
    }
    payload.bits = 0;
}

void VxScriptValue::Delete(VxScriptValue* value) { delete value; }

// --- value records ---------------------------------------------------------------------
// Records come from blocks of many, kept per thread: lists of a million elements, locals
// and symbol tables make and free records by the million, and a record taken from a block
// costs no call of the allocator. A freed record goes to the free list of the thread that
// frees it; a thread that ends hands its free records to the threads that go on (a compile
// runs on a thread of its own), and blocks are never given back, so a record may be freed
// on any thread. Under AddressSanitizer every record is its own allocation, so that a use
// after free is still caught.
#define VX_VALUE_BLOCKS !VX_ADDRESS_SANITIZED

#if VX_VALUE_BLOCKS
namespace {
constexpr std::size_t kBlockRecords = 1024;
struct FreeRecord {
    FreeRecord* next;
};
struct RecordPool {
    FreeRecord* free = nullptr;
    char* next = nullptr;  // the unused rest of the newest block
    char* end = nullptr;
};
thread_local RecordPool t_records;

// Free lists of threads that ended, each a chain.
struct Orphans {
    std::mutex lock;
    std::vector<FreeRecord*> chains;
};
Orphans& TheOrphans() {
    static auto* orphans = new Orphans;
    return *orphans;
}

// Made on a thread's first block; when the thread ends, its free records go to the orphans.
struct PoolReturn {
    ~PoolReturn() {
        RecordPool& pool = t_records;
        for (; pool.next != pool.end; pool.next += sizeof(VxScriptValue)) {
            auto* record = reinterpret_cast<FreeRecord*>(pool.next);
            record->next = pool.free;
            pool.free = record;
        }
        if (!pool.free) return;
        Orphans& orphans = TheOrphans();
        std::lock_guard<std::mutex> hold(orphans.lock);
        orphans.chains.push_back(pool.free);
        pool.free = nullptr;
    }
};
thread_local PoolReturn t_return;

// Refills the pool when its free list and block are used up: a chain of a thread that ended,
// else a new block.
void Refill(RecordPool& pool) {
    (void)&t_return;
    {
        Orphans& orphans = TheOrphans();
        std::lock_guard<std::mutex> hold(orphans.lock);
        if (!orphans.chains.empty()) {
            pool.free = orphans.chains.back();
            orphans.chains.pop_back();
            return;
        }
    }
    pool.next = static_cast<char*>(::operator new(kBlockRecords * sizeof(VxScriptValue)));
    pool.end = pool.next + kBlockRecords * sizeof(VxScriptValue);
}
}  // namespace
#endif

void* VxScriptValue::operator new(std::size_t size) {
#if VX_VALUE_BLOCKS
    if (size == sizeof(VxScriptValue)) {
        RecordPool& pool = t_records;
        if (!pool.free && pool.next == pool.end) Refill(pool);
        if (FreeRecord* record = pool.free) {
            pool.free = record->next;
            return record;
        }
        void* record = pool.next;
        pool.next += sizeof(VxScriptValue);
        return record;
    }
#endif
    return ::operator new(size);
}

void VxScriptValue::operator delete(void* record, [[maybe_unused]] std::size_t size) noexcept {
    if (!record) return;
#if VX_VALUE_BLOCKS
    if (size == sizeof(VxScriptValue)) {
        RecordPool& pool = t_records;
        auto* freed = static_cast<FreeRecord*>(record);
        freed->next = pool.free;
        pool.free = freed;
        return;
    }
#endif
    ::operator delete(record);
}

// Assignment copies Owned and Type from the source: int, double and bool by value, a
// string as a new copy, anything else by pointer with the ownership moving over; a list
// that the source borrows is held by the destination as well (VxScriptList). The
// destination keeps its name, ReadOnly and StringOnly.
bool VxScriptValue::Assign(VxScriptValue& source) {
    if (&source == this) return false;
    if (source.type == type && type > kVxBool && source.payload.bits == payload.bits) return false;
    // A string is copied before the destination is cleared: the source may be a borrowed
    // copy of the destination's own text.
    char16_t* copy = nullptr;
    if (source.type == kVxString && source.payload.s) copy = VxAllocString(source.payload.s);
    // A list borrowed from another holder is held before the destination lets go of what it
    // holds: that may be the holder (a = a[0]).
    const bool holds = !source.owned && source.type == kVxObjectBase + kVxClassList && source.payload.obj;
    if (holds) ++static_cast<VxScriptList*>(source.payload.obj)->refs;
    Clear();
    type = source.type;
    switch (source.type) {
    case kVxInt:
    case kVxDouble:
    case kVxBool:
        payload = source.payload;
        owned = source.owned;
        break;
    case kVxString:
        payload.s = copy;
        owned = copy != nullptr;
        break;
    default:
        payload = source.payload;
        owned = source.owned | holds;
        source.owned = 0;
        break;
    }
    return true;
}

namespace {
const char16_t* CopyAscii(char16_t* buffer, const char* text) {
    int n = 0;
    for (; text[n] && n < kVxValueTextBuffer - 1; ++n) buffer[n] = static_cast<char16_t>(text[n]);
    buffer[n] = u'\0';
    return buffer;
}
}  // namespace

int VxScriptFormatDouble(char16_t* buffer, double value) {
    // The six-decimal text of a huge value is far longer than the limit; a 400-byte buffer
    // holds the longest one a double can give.
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    std::size_t n = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text) : 0;
    if (n == 0 || n > 39) {
        buffer[0] = u'\0';
        return 0;
    }
    if (std::memchr(text, '.', n)) {
        while (n > 0 && text[n - 1] == '0') --n;
        if (n > 0 && text[n - 1] == '.') --n;
    }
    text[n] = '\0';
    CopyAscii(buffer, text);
    return static_cast<int>(n);
}

const char16_t* VxScriptValue::ToString(char16_t* buffer) const {
    buffer[0] = u'\0';
    switch (type) {
    case kVxInt: {
        char text[16];
        auto r = std::to_chars(text, text + sizeof text - 1, payload.i);
        *r.ptr = '\0';
        return CopyAscii(buffer, text);
    }
    case kVxDouble: VxScriptFormatDouble(buffer, payload.d); return buffer;
    case kVxBool: return CopyAscii(buffer, payload.b ? "true" : "false");
    case kVxString: return payload.s ? payload.s : buffer;
    case kVxFunction:
    case kVxProperty: return name ? name : buffer;
    case kVxReference: return payload.ref ? payload.ref->ToString(buffer) : buffer;
    default:
        if (VxIsObjectType(type) && payload.obj) {
            // An object without a text of its own prints as empty: its address is never
            // shown to a script.
            if (VxScriptClass* cls = VxScriptClassOfType(type)) {
                if (const char16_t* text = cls->ToText(payload.obj, buffer)) return text;
            }
            buffer[0] = u'\0';
        }
        return buffer;
    }
}

std::u16string VxScriptValue::Text() const {
    char16_t buffer[kVxValueTextBuffer];
    const char16_t* text = ToString(buffer);
    return text == buffer ? std::u16string(text) : std::u16string(VxStringView(text));
}

// --- class registry ------------------------------------------------------------------
namespace {
std::vector<VxScriptClass*>& Classes() {
    static std::vector<VxScriptClass*> classes;
    return classes;
}
}  // namespace

void VxRegisterScriptClass(VxScriptClass* scriptClass) {
    auto& classes = Classes();
    int id = scriptClass->Id();
    if (id <= 0) return;
    if (classes.size() <= static_cast<std::size_t>(id)) classes.resize(id + 1, nullptr);
    classes[id] = scriptClass;
}

void VxUnregisterScriptClass(VxScriptClass* scriptClass) {
    for (auto& c : Classes())
        if (c == scriptClass) c = nullptr;
}

VxScriptClass* VxScriptClassOfType(int32_t type) {
    if (!VxIsObjectType(type)) return nullptr;
    std::size_t id = static_cast<std::size_t>(type - kVxObjectBase);
    auto& classes = Classes();
    return id < classes.size() ? classes[id] : nullptr;
}

VxScriptList::~VxScriptList() {
    for (VxScriptValue* v : items) VxScriptValue::Delete(v);
}

// --- what running statements still read --------------------------------------------------
namespace {
thread_local VxScriptKept t_kept;
}  // namespace

VxScriptKept& VxScriptKeptRecords() { return t_kept; }

void VxScriptKept::Free() {
    // A kept list frees its elements at once, and so does anything else freed meanwhile.
    freeing = true;
    for (VxScriptValue* v : records) VxScriptValue::Delete(v);
    records.clear();
    // A statement that took a long list apart does not hold its room for good.
    if (records.capacity() > 4096) std::vector<VxScriptValue*>().swap(records);
    freeing = false;
}

namespace {
// Whether value, its payload or (for a list it owns, down to a few levels) any element of it
// or their payloads is in held.
bool HoldsAny(const VxScriptValue& value, const std::vector<uint64_t>& held, int depth) {
    auto in = [&held](uint64_t bits) { return std::find(held.begin(), held.end(), bits) != held.end(); };
    if (in(reinterpret_cast<uintptr_t>(&value)) || (value.type > kVxBool && in(value.payload.bits))) return true;
    if (value.type != kVxObjectBase + kVxClassList || !value.payload.obj || !value.owned) return false;
    // Lists nested deeper than this are taken as read: they are kept to the outermost end.
    if (depth == 16) return true;
    for (const VxScriptValue* e : static_cast<const VxScriptList*>(value.payload.obj)->items)
        if (HoldsAny(*e, held, depth + 1)) return true;
    return false;
}
}  // namespace

void VxScriptKept::FreeUnless(const std::vector<uint64_t>& held) {
    freeing = true;
    std::size_t left = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        VxScriptValue* v = records[i];
        if (HoldsAny(*v, held, 0)) records[left++] = v;
        else VxScriptValue::Delete(v);
    }
    records.resize(left);
    freeing = false;
}

void VxScriptKept::Retire(VxScriptValue& value) {
    auto* kept = new VxScriptValue();
    kept->type = value.type;
    kept->payload = value.payload;
    kept->owned = 1;
    value.Forget();
    value.type = kVxVoid;
    records.push_back(kept);
}

void VxFreeScriptList(VxScriptList* list) {
    VxScriptKept& kept = t_kept;
    if (kept.runs > 0 && !kept.freeing) {
        // The kept record is its one holder now; a value that takes it meanwhile holds it too.
        list->refs = 1;
        kept.records.push_back(new VxScriptValue(nullptr, list, kVxObjectBase + kVxClassList, true));
    } else {
        delete list;
    }
}

void VxReleaseScriptList(VxScriptList* list) {
    if (--list->refs <= 0) VxFreeScriptList(list);
}

}  // namespace vx
