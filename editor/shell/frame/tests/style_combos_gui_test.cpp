// The pattern mapping and the style combo boxes' entries.
#include <gtest/gtest.h>

#include <QComboBox>

#include "editor/shell/frame/style_combos.h"

namespace kv {
namespace {

// Checks the conversion between pattern indexes and stored codes, and the entries that the style
// combo boxes receive. The mapping is tested with fixed pairs and then as a round trip. The combo
// tests fill real QComboBox objects and compare their texts and counts with the image lists behind
// them.
TEST(PatternMapping, IndexesAndCodesAsTheEngineStoresThem) {
  // Indexes 4 and 5 swap their codes, as do 18 and 19 against the rising order; 21 and -1 lie
  // outside the list and give 0.
  const std::pair<int, int> indexToPattern[] = {{0, 0}, {1, 1}, {4, 5}, {5, 4}, {8, 241}, {17, 250},
                                                {18, 252}, {19, 251}, {20, 253}, {21, 0}, {-1, 0}};
  for (const auto& [index, code] : indexToPattern) EXPECT_EQ(IndexToPattern(index), code) << index;
  // Codes that belong to no index, such as 8 and 240, fall back to index 0.
  const std::pair<int, int> patternToIndex[] = {{253, 20}, {251, 19}, {252, 18}, {5, 4}, {4, 5},
                                                {8, 0},    {240, 0},  {-5, 0}};
  for (const auto& [code, index] : patternToIndex) EXPECT_EQ(PatternToIndex(code), index) << code;
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(PatternToIndex(IndexToPattern(i)), i);
}

TEST(StyleCombos, PatternCombosShareOneListMadeOnceUntilReleased) {
  // Drops a list left by an earlier test, so the first fill has to make it.
  ReleasePatternImages();
  QComboBox first, second;
  FillPatternCombo(&first);
  ASSERT_NE(g_patternImages, nullptr);
  const ImageList* shared = g_patternImages.get();
  FillPatternCombo(&second);
  // The same address after the second fill shows that the list was reused and not rebuilt.
  EXPECT_EQ(g_patternImages.get(), shared);
  EXPECT_EQ(shared->images.size(), 21u);
  for (QComboBox* combo : {&first, &second}) {
    ASSERT_EQ(combo->count(), 21);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("透明"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("右斜线"));
    EXPECT_EQ(combo->itemText(20), QStringLiteral("右下角辐射"));
    EXPECT_FALSE(combo->itemIcon(20).isNull());
  }
  ReleasePatternImages();
  EXPECT_EQ(g_patternImages, nullptr);
}

TEST(StyleCombos, NumberedCombosFollowTheirImages) {
  // One numbered combo: its fill function, the expected entry count and the image width.
  struct Case {
    const char* name;
    void (*fill)(ImageList&, QComboBox*);
    int count;
    int width;
  };
  const Case cases[] = {{"line types", FillLineTypeCombo, 15, 48},
                        {"pen styles", FillPenStyleCombo, 8, 48},
                        {"line ends", FillArrowCombo, 6, 16}};
  for (const Case& c : cases) {
    ImageList images;
    QComboBox combo;
    c.fill(images, &combo);
    ASSERT_EQ(combo.count(), c.count) << c.name;
    EXPECT_EQ(int(images.images.size()), c.count) << c.name;
    EXPECT_EQ(images.width, c.width) << c.name;
    EXPECT_EQ(combo.itemText(0), QStringLiteral(" 0")) << c.name;
    // Numbers are padded to two places: the last of 15 entries reads "14", the last of 8 reads "
    // 7".
    EXPECT_EQ(combo.itemText(c.count - 1), QString::asprintf("%2d", c.count - 1)) << c.name;
    // Filling again replaces the entries instead of adding to them.
    c.fill(images, &combo);
    EXPECT_EQ(combo.count(), c.count) << c.name;
  }
}

}  // namespace
}  // namespace kv
