// Shared fonts, counted by their users and disposed of with their handles.
#include "engine/script/vx_font_cache.h"

#include <algorithm>

namespace vx {

// Hands out one entry per distinct index, height, style and angle and counts its holders. Acquire
// looks for an equal entry before it makes one, and each Acquire needs one Release. The destructor
// frees entries whatever their counts, so no user may keep a pointer past the cache.
VxFontCache::~VxFontCache() {
    for (VxFontCacheEntry* entry : entries_) DeleteEntry(entry);
}

void VxFontCache::DeleteEntry(VxFontCacheEntry* entry) {
    if (!entry) return;
    if (entry->handle && factory_.destroy) factory_.destroy(entry->handle);
    entry->handle = nullptr;
    delete entry;
}

VxFontCacheEntry* VxFontCache::Acquire(int32_t fontNameIndex, int32_t height, uint8_t style, double angle) {
    for (VxFontCacheEntry* e : entries_) {
        if (e->fontNameIndex == fontNameIndex && e->height == height && e->style == style && e->angle == angle) {
            ++e->references;
            return e;
        }
    }
    auto* entry = new VxFontCacheEntry{1, fontNameIndex, height, style, angle, nullptr, nullptr};
    if (factory_.create) entry->handle = factory_.create(fontNameIndex, height, style, angle);
    entries_.push_back(entry);
    return entry;
}

void VxFontCache::Release(VxFontCacheEntry* entry) {
    // Only the pointer is compared, so an unknown entry is never read.
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) return;
    if (--entry->references > 0) return;
    entries_.erase(it);
    DeleteEntry(entry);
}

}  // namespace vx
