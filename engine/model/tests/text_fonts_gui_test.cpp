// Texts measured with the fonts of the engine's font cache: the line height is the font's
// cell height, characters have their own widths, and a face this machine lacks still
// measures (with the fallback face) while the name stays as written.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/vx_text.h"
#include "engine/script/vx_font_cache.h"
#include "platform/draw/draw.h"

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

// Widths come from the measuring font's table: each character is measured once (as the
// font's extent of that character alone) and answered from the table while the installed
// fonts stay; a table of another state of the fonts is measured again.
TEST_F(CachedFontTextTest, WidthsComeFromTheFontsTableWhileTheFontsStay) {
    VxText text(nullptr);
    text.SetFontSize(20);
    const kv::draw::Font* font = CachedFont(text.MeasuringFont());
    ASSERT_NE(font, nullptr);
    ASSERT_FALSE(font->IsNull());
    EXPECT_EQ(text.LineHeight(), font->CellHeight()) << "a line is the measuring font's cell high";
    const std::u16string sample = u"Wi \u4e2d\u00e9W";
    double expected = 0, width = 0, height = 0;
    for (char16_t c : sample) expected += font->TextExtent(std::u16string(1, c)).cx;
    text.MeasureText(sample, width, height);
    EXPECT_EQ(width, expected) << "the extent of each character alone";

    // The text's font is the cache's one entry of its key, so the table found there is the
    // one the text measures with.
    VxFontCacheEntry* entry = EngineFontCache().Acquire(text.MeasuringFont()->fontNameIndex, 20, 0, 0);
    ASSERT_EQ(entry, text.MeasuringFont());
    ASSERT_NE(entry->widths, nullptr) << "measuring fills the table";
    const double w = font->TextExtent(u"W").cx;
    entry->widths->Keep(u'W', 1000);
    text.MeasureText(u"WW", width, height);
    EXPECT_EQ(width, 2000) << "a kept width is answered from the table";
    text.SetRect(0, 0, 1004 + 2 * 2, 100);
    text.SetText(u"WW");
    EXPECT_EQ(text.GetLineCount(), 2) << "and laid out with";

    entry->widths = std::make_unique<VxCharWidthTable>(kv::draw::FontDatabaseGeneration() + 1);
    entry->widths->Keep(u'W', 1000);
    text.MeasureText(u"WW", width, height);
    EXPECT_EQ(width, 2 * w) << "a table of other fonts is measured again";
    text.Relayout();
    EXPECT_EQ(text.GetLineCount(), 1);
    EngineFontCache().Release(entry);
}

}  // namespace
}  // namespace vx
