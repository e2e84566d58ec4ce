// Hashed lookup of a fixed set of names without regard to case.
#include "engine/model/vx_name_index.h"

#include <cstring>

namespace vx {

namespace {

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

}  // namespace

VxNameIndex::VxNameIndex(std::initializer_list<Entry> entries) {
    // At least four slots per name keeps the probe sequences short.
    uint32_t size = 8;
    while (size < 4 * entries.size()) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (const Entry& e : entries) {
        uint32_t slot = Hash(e.name) & mask_;
        while (!slots_[slot].name.empty()) slot = (slot + 1) & mask_;
        slots_[slot] = e;
    }
}

uint32_t VxNameIndex::Hash(std::u16string_view name) {
    // The length and the first, middle and last units tell the names of one reader apart
    // well enough; the probe compares the whole name.
    const size_t n = name.size();
    uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u;
    if (n > 0) {
        h = (h ^ Folded(name[0])) * 0x01000193u;
        h = (h ^ Folded(name[n / 2])) * 0x01000193u;
        h = (h ^ Folded(name[n - 1])) * 0x01000193u;
    }
    return h ^ (h >> 15);
}

int VxNameIndex::Find(std::u16string_view name, int none) const {
    if (name.empty()) return none;
    for (uint32_t slot = Hash(name) & mask_;; slot = (slot + 1) & mask_) {
        const Entry& e = slots_[slot];
        if (e.name.empty()) return none;
        if (e.name.size() != name.size()) continue;
        // Names are mostly written as the index spells them.
        if (std::memcmp(e.name.data(), name.data(), name.size() * sizeof(char16_t)) == 0) return e.id;
        size_t i = 0;
        while (i < name.size() && Folded(name[i]) == e.name[i]) ++i;
        if (i == name.size()) return e.id;
    }
}

}  // namespace vx
