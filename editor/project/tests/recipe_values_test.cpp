// Recipe values between the data page's texts and the recipe table's words.
#include <gtest/gtest.h>

#include "project/recipe_values.h"

namespace kv::project {
namespace {

TEST(RecipeValues, TextsStoreAsTheirTypeAndReadBack) {
  struct Case {
    const char* name;
    int32_t type;
    const char* text;
    uint16_t low, high;  // high only for the two-word types
    const char* shown;
  };
  // Two-word values lie low word first: 1.5 as a float is 0x3FC00000, stored as 0x0000 then
  // 0x3FC0, and 99999999 is 0x05F5E0FF, stored as 0xE0FF then 0x05F5.
  const Case cases[] = {
      {"float 1.5", 4, "1.5", 0x0000, 0x3FC0, "1.50"},
      {"float 0", 4, "0", 0, 0, "0.00"},
      {"signed 16-bit -1", 2, "-1", 0xFFFF, 0, "-1"},
      {"unsigned 32-bit", 1, "99999999", 0xE0FF, 0x05F5, "99999999"},
      {"signed 32-bit", 3, "-9999999", 0x6981, 0xFF67, "-9999999"},
      {"no number", 0, "abc", 0, 0, "0"},
      {"leading integer", 0, "12x", 12, 0, "12"},
  };
  for (const Case& c : cases) {
    RecipeTable r;
    r.itemCount = 3;
    r.recipeCount = 2;
    StoreRecipeValue(r, 1, 2, c.type, c.text);
    // With 3 items per recipe, recipe 1 item 2 is value 1 * 3 + 2 = 5, so word 5 for one-word
    // types and word 10 for two-word types.
    const int64_t at = RecipeItemWord(r, 1, 2, c.type);
    ASSERT_GE(at, 0) << c.name;
    EXPECT_EQ(r.recipeValues[size_t(at)], c.low) << c.name;
    if (c.type == 1 || c.type >= 3) {
      EXPECT_EQ(r.recipeValues[size_t(at) + 1], c.high) << c.name;
    }
    EXPECT_EQ(RecipeValueText(r, 1, 2, c.type), c.shown) << c.name;
  }
}

TEST(RecipeValues, OutsideTheTableNothingIsStored) {
  RecipeTable r;
  r.itemCount = 4096;
  // 25 * 4096 = 102400 is one past the last word. Below, (12 * 4096 + 2047) * 2 = 102398, so the
  // pair just fits; its high word is the 0 seen in back().
  StoreRecipeValue(r, 25, 0, 0, "7");  // word 102400
  StoreRecipeValue(r, 12, 2047, 1, "7");  // words 102398, 102399: still inside
  EXPECT_EQ(r.recipeValues.back(), 0);
  EXPECT_EQ(r.recipeValues[102398], 7);
  EXPECT_EQ(RecipeItemWord(r, 25, 0, 0), -1);
  EXPECT_EQ(RecipeValueText(r, -1, 0, 0), "0");
}

TEST(RecipeValues, TextsPastTheirTypeTakeTheBound) {
  // The 32-bit types stop at what eight characters can show, not at the binary range: 99999999
  // unsigned, -9999999 with its sign. A text within its bounds is returned as typed, so "2.5" does
  // not become "2.50".
  const std::tuple<int32_t, const char*, const char*> cases[] = {
      {0, "70000", "65535"}, {0, "-1", "0"},        {1, "100000000", "99999999"}, {2, "-40000", "-32768"},
      {2, "32767", "32767"}, {3, "-10000000", "-9999999"}, {4, "1e9", "99999999"}, {0, "", "0"},
      {4, "2.5", "2.5"},
  };
  for (const auto& [type, text, want] : cases) EXPECT_EQ(BoundRecipeText(type, text), want) << type << " " << text;
}

}  // namespace
}  // namespace kv::project
