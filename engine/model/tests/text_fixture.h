// Texts measured without fonts: every character 10 units wide and a line 20 high, on the
// design sheet of SheetFixture; fonts come from a cache of plain records. The model's own
// measuring is restored afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_text.h"
#include "engine/script/vx_font_cache.h"

namespace vx::testing {

class MeasuredTextTest : public testing::SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        saved = TextMeasurer();
        TextMeasurer() = VxTextMeasurer{[](const VxTextFontKey&) { return int32_t{20}; },
                                        [](const VxTextFontKey&, char16_t) { return 10.0; }, [] { return Cache(); }};
    }
    void TearDown() override { TextMeasurer() = saved; }
    static VxFontCache* Cache() {
        static VxFontCache cache(
            VxFontFactory{[](int32_t, int32_t, uint8_t, double) -> void* { return nullptr; }, [](void*) {}});
        return &cache;
    }
    std::vector<std::u16string> Lines(const VxText& t) const {
        std::vector<std::u16string> lines;
        for (int i = 0; i < t.GetLineCount(); ++i) {
            std::u16string line;
            EXPECT_EQ(t.GetLine(i, line), 0);
            lines.push_back(line);
        }
        return lines;
    }
    VxTextMeasurer saved;
};

}  // namespace vx::testing
