// The process-wide cache of fonts shared by all texts: one entry per font name index,
// height, style and angle, counted by its users. The drawing layer supplies how a font
// handle is made and destroyed.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv::draw {
class Font;
}

namespace vx {

// Widths of characters in one font, each measured once: pages of 256 characters made on
// first use, an entry NaN until its character is measured. A table belongs to one state of
// the fonts installed (its generation); the font's widths are measured again after that
// changes.
class VxCharWidthTable {
public:
    explicit VxCharWidthTable(uint64_t generation) : generation_(generation) {}
    uint64_t Generation() const { return generation_; }
    // The kept width of c; NaN while it has not been measured.
    double Find(char16_t c) const {
        const Page* page = pages_[c >> 8].get();
        return page != nullptr ? (*page)[c & 0xFF] : std::nan("");
    }
    void Keep(char16_t c, double width) {
        std::unique_ptr<Page>& page = pages_[c >> 8];
        if (page == nullptr) {
            page = std::make_unique<Page>();
            page->fill(std::nan(""));
        }
        (*page)[c & 0xFF] = width;
    }

private:
    using Page = std::array<double, 256>;
    uint64_t generation_;
    std::array<std::unique_ptr<Page>, 256> pages_;
};

struct VxFontCacheEntry {
    int32_t references = 1;
    int32_t fontNameIndex = 0;
    int32_t height = 0;
    uint8_t style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
    double angle = 0;
    void* handle = nullptr;
    // The widths texts measured with this font, made on their first measuring.
    std::unique_ptr<VxCharWidthTable> widths;
};

struct VxFontFactory {
    void* (*create)(int32_t fontNameIndex, int32_t height, uint8_t style, double angle) = nullptr;
    void (*destroy)(void* handle) = nullptr;
};

class VxFontCache {
public:
    explicit VxFontCache(VxFontFactory factory) : factory_(factory) {}
    VxFontCache(const VxFontCache&) = delete;
    VxFontCache& operator=(const VxFontCache&) = delete;
    // Every font still cached is destroyed, whatever its count.
    ~VxFontCache();

    // The entry of the four keys, made with count 1 or reused with count + 1.
    VxFontCacheEntry* Acquire(int32_t fontNameIndex, int32_t height, uint8_t style, double angle);
    // One user fewer; the entry and its font go when none is left. Unknown entries are ignored.
    void Release(VxFontCacheEntry* entry);
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    // Destroys the entry's font handle and frees the entry; null is ignored.
    void DeleteEntry(VxFontCacheEntry* entry);

    VxFontFactory factory_;
    std::vector<VxFontCacheEntry*> entries_;
};

// The engine's one cache, shared by every text of every document. Its fonts are drawing
// fonts (kv::draw::Font): height -size (the character height in pixels), weight 700 for
// style bit 1 else 400, italic, underline and strike-out from bits 2, 4 and 8, the
// baseline turned by RoundToInt((360 - angle) x 10) tenths of a degree, and the face of
// the font-name table at the index (the application font for an index outside it).
// Built with the drawing layer only.
VxFontCache& EngineFontCache();
VxFontFactory DrawFontFactory();
// The drawing font of an entry made by DrawFontFactory; null for null.
const kv::draw::Font* CachedFont(const VxFontCacheEntry* entry);

}  // namespace vx
