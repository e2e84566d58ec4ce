// Shared fonts: reuse by keys, release at the last user, disposal of everything at the end.
#include <gtest/gtest.h>

#include "engine/script/vx_font_cache.h"

namespace vx {
namespace {

int g_live = 0;
void* MakeFont(int32_t, int32_t, uint8_t, double) {
    ++g_live;
    return new int(0);
}
void DestroyFont(void* handle) {
    --g_live;
    delete static_cast<int*>(handle);
}

TEST(FontCacheTest, EntriesAreSharedCountedAndDisposed) {
    g_live = 0;
    {
        VxFontCache cache({&MakeFont, &DestroyFont});
        VxFontCacheEntry* a = cache.Acquire(0, 16, 1, 0);
        EXPECT_EQ(cache.Acquire(0, 16, 1, 0), a);  // all four keys match
        EXPECT_EQ(a->references, 2);
        VxFontCacheEntry* rotated = cache.Acquire(0, 16, 1, 90);
        EXPECT_NE(rotated, a);
        EXPECT_EQ(g_live, 2);
        cache.Release(a);
        EXPECT_EQ(cache.Count(), 2);
        cache.Release(a);  // last user: the font goes
        EXPECT_EQ(cache.Count(), 1);
        EXPECT_EQ(g_live, 1);
        int unknown = 0;
        cache.Release(reinterpret_cast<VxFontCacheEntry*>(&unknown));  // ignored
        cache.Acquire(2, 12, 0, 0);
        cache.Acquire(2, 12, 0, 0);
    }
    // Shutdown destroys every cached font whatever its count.
    EXPECT_EQ(g_live, 0);
}

}  // namespace
}  // namespace vx
