// The engine's font cache over the drawing layer's fonts.
#include <cmath>

#include "common/gbk.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_font_cache.h"
#include "platform/draw/draw.h"

namespace vx {
namespace {

// Builds the cache's fonts from drawing fonts. DrawFontFactory pairs CreateFont with DestroyFont,
// EngineFontCache gives that pair to its one cache, and CachedFont casts an entry's handle back,
// so it fits only entries whose handle CreateFont made.
void* CreateFont(int32_t fontNameIndex, int32_t height, uint8_t style, double angle) {
    kv::draw::FontDesc desc;
    const std::vector<std::u16string>& names = FontNames();
    if (fontNameIndex >= 0 && static_cast<size_t>(fontNameIndex) < names.size()) desc.face = kv::Utf16ToUtf8(names[fontNameIndex]);
    desc.height = -height;
    desc.weight = (style & 1) ? 700 : 400;
    desc.italic = (style & 2) != 0;
    desc.underline = (style & 4) != 0;
    desc.strikeOut = (style & 8) != 0;
    // Angle 90 gives 2700 and angle 0 gives 3600; an infinite or NaN angle gives 0.
    desc.escapement = std::isfinite(angle) ? RoundToInt((360 - angle) * 10) : 0;
    return new kv::draw::Font(desc);
}

void DestroyFont(void* handle) { delete static_cast<kv::draw::Font*>(handle); }

}  // namespace

VxFontFactory DrawFontFactory() { return VxFontFactory{&CreateFont, &DestroyFont}; }

VxFontCache& EngineFontCache() {
    // Built on the first call, then shared.
    static VxFontCache cache(DrawFontFactory());
    return cache;
}

const kv::draw::Font* CachedFont(const VxFontCacheEntry* entry) {
    return entry ? static_cast<const kv::draw::Font*>(entry->handle) : nullptr;
}

}  // namespace vx
