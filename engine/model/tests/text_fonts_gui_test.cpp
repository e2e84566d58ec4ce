// Texts measured with the fonts of the engine's font cache: the line height is the font's
// cell height, characters have their own widths, and a face this machine lacks still
// measures (with the fallback face) while the name stays as written.
#include <gtest/gtest.h>

#include "engine/model/vx_text.h"
#include "engine/script/vx_font_cache.h"

namespace vx {
namespace {

class CachedFontTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = TextMeasurer();
        VxUseFontCacheForTexts();
    }
    void TearDown() override { TextMeasurer() = saved; }
    VxTextMeasurer saved;
};

TEST_F(CachedFontTextTest, MeasuresWithRealFonts) {
    const int before = EngineFontCache().Count();
    {
        VxText text(nullptr);
        text.SetFontSize(20);
        ASSERT_NE(text.DrawingFont(), nullptr);
        EXPECT_GT(text.LineHeight(), 10);
        double wide = 0, narrow = 0, height = 0;
        text.MeasureText(u"WWWW", wide, height);
        text.MeasureText(u"iiii", narrow, height);
        EXPECT_GT(wide, narrow) << "characters have their own widths";
        EXPECT_EQ(height, text.LineHeight());

        ASSERT_EQ(text.ReadXmlAttribute(u"fontname", u"A Face Nobody Has"), 0);
        text.UpdateFonts();
        EXPECT_EQ(text.FontName(), u"A Face Nobody Has") << "a file's face is kept as written";
        text.MeasureText(u"WWWW", wide, height);
        EXPECT_GT(wide, 0) << "measured with the fallback face";
    }
    EXPECT_EQ(EngineFontCache().Count(), before) << "the fonts go back to the cache";
}

}  // namespace
}  // namespace vx
