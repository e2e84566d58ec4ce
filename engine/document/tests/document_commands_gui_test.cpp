// Converting texts to lines with real fonts: one line per character with ink, traced from
// its outline in the character's cell, and one undo step that brings the text back.
#include <gtest/gtest.h>

#include "engine/document/tests/doc_fixture.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_font_cache.h"

namespace vx::testing {
namespace {

// Swaps the text measurer, which all documents in the process share, for the one backed by the
// font cache while a test runs. The old measurer is saved before anything else and put back after
// the base class has torn down, so tests that run later do not measure with real fonts.
class TextToLinesTest : public DocFixture {
protected:
    void SetUp() override {
        saved = TextMeasurer();
        VxUseFontCacheForTexts();
        DocFixture::SetUp();
    }
    void TearDown() override {
        DocFixture::TearDown();
        TextMeasurer() = saved;
    }
    VxTextMeasurer saved;
};

TEST_F(TextToLinesTest, EachCharacterBecomesALine) {
    // The two rectangles enclose the text in the stacking order: this one at index 0, the text at
    // 1, the other at 2. After the conversion the rectangles close up to 0 and 1, and the new
    // lines follow at 2 and 3.
    VxUnit* below = VxCreateUnit(doc, sheet, u"rect", 0, 0, 5, 5);
    auto* text = static_cast<VxText*>(VxCreateUnit(doc, sheet, u"text", 10, 10, 100, 40));
    VxCreateUnit(doc, sheet, u"rect", 300, 0, 305, 5);
    ASSERT_NE(text, nullptr);
    text->SetFontSize(30);
    text->SetText(u"A B");
    text->SetLineColor(0x00FF00);
    sheet->Select(text);
    doc.ClearModified();
    VxConvertToLine(doc);
    EXPECT_EQ(text->Parent(), nullptr);
    ASSERT_EQ(sheet->UnitCount(), 4) << "two lines: the blank has no ink";
    auto* a = static_cast<VxLine*>(sheet->UnitAt(2));
    auto* b = static_cast<VxLine*>(sheet->UnitAt(3));
    ASSERT_EQ(a->ClassId(), kClassLine);
    ASSERT_EQ(b->ClassId(), kClassLine);
    EXPECT_NE(a->Name(), b->Name());
    EXPECT_EQ(a->LineColor(), 0x00FF00);
    EXPECT_EQ(a->Kinds().front(), kPointMoveTo);
    // The text starts at 10; one unit of slack allows for a glyph outline that begins slightly
    // left of its cell.
    EXPECT_GE(a->Left(), 9);
    EXPECT_GT(b->Left(), a->Right()) << "the second character lies after the blank";
    EXPECT_LT(a->Bottom(), 10 + text->LineHeight() + 1);
    EXPECT_TRUE(sheet->IsInSelection(a) && sheet->IsInSelection(b));
    // One undo brings the text back in its stacking place.
    ASSERT_EQ(doc.Undo(), 0);
    // An empty undo list after a single Undo shows that removing the text and adding both lines
    // was one step.
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_EQ(sheet->UnitCount(), 3);
    EXPECT_EQ(sheet->UnitAt(0), below);
    EXPECT_EQ(sheet->UnitAt(1), text);
}

TEST_F(TextToLinesTest, BlankTextsStay) {
    auto* text = static_cast<VxText*>(VxCreateUnit(doc, sheet, u"text", 10, 10, 100, 40));
    // Three blanks trace to no outline, so there is nothing to put in the text's place and it must
    // stay on the sheet.
    text->SetText(u"   ");
    sheet->Select(text);
    doc.ClearModified();
    VxConvertToLine(doc);
    EXPECT_EQ(text->Parent(), sheet);
    EXPECT_EQ(sheet->UnitCount(), 1);
}

}  // namespace
}  // namespace vx::testing
