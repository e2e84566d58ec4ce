// The engine's font cache makes drawing fonts from the font-name table and shares them.
#include <gtest/gtest.h>

#include "engine/model/vx_system_params.h"
#include "engine/script/vx_font_cache.h"
#include "platform/draw/draw.h"

namespace vx {
namespace {

TEST(EngineFontCache, FontsFollowTheKeysAndAreShared) {
    const std::vector<std::u16string> saved = FontNames();
    SetFontNames({u"DejaVu Sans", u"DejaVu Serif"});
    VxFontCache cache(DrawFontFactory());
    VxFontCacheEntry* plain = cache.Acquire(1, 20, 0, 0);
    VxFontCacheEntry* styled = cache.Acquire(0, 12, 1 | 2 | 4 | 8, 90);
    ASSERT_NE(CachedFont(plain), nullptr);
    const kv::draw::FontDesc& p = CachedFont(plain)->Desc();
    EXPECT_EQ(p.face, "DejaVu Serif");
    EXPECT_EQ(p.height, -20);
    EXPECT_EQ(p.weight, 400);
    EXPECT_EQ(p.escapement, 3600);
    const kv::draw::FontDesc& s = CachedFont(styled)->Desc();
    EXPECT_EQ(s.weight, 700);
    EXPECT_TRUE(s.italic && s.underline && s.strikeOut);
    EXPECT_EQ(s.escapement, 2700);
    // Equal requests share one font; an index outside the table takes the default face.
    EXPECT_EQ(cache.Acquire(1, 20, 0, 0), plain);
    EXPECT_EQ(CachedFont(cache.Acquire(7, 20, 0, 0))->Desc().face, "");
    EXPECT_EQ(CachedFont(nullptr), nullptr);
    cache.Release(plain);
    cache.Release(plain);
    EXPECT_EQ(cache.Count(), 2);
    SetFontNames(saved);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Fonts still held by the engine's cache when the process ends go with it.
TEST(EngineFontCache, SharedByTheWholeEngine) {
    VxFontCacheEntry* a = EngineFontCache().Acquire(0, 14, 0, 0);
    EXPECT_EQ(EngineFontCache().Acquire(0, 14, 0, 0), a);
    ASSERT_NE(CachedFont(a), nullptr);
    EXPECT_GT(CachedFont(a)->CellHeight(), 0);
    EngineFontCache().Release(a);
}

}  // namespace
}  // namespace vx
