/*
 * Turns recipe values into text and back, and finds their place in the flat array of 16-bit words.
 * Reading and storing both go through RecipeItemWord, so a position outside the array reads as "0"
 * and stores nothing. The data type sets how many words an item takes, so callers must pass the
 * same type for reading and storing. BoundRecipeText touches no table: it brings typed text within
 * the type's limits, which StoreRecipeValue does not apply itself.
 */
#include "project/recipe_values.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "project/recipe_records.h"

namespace kv::project {
namespace {

// The leading decimal integer (blanks skipped, a sign allowed), saturated; 0 without one.
long long LeadingInteger(std::string_view text) {
  // strtoll needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string s(text);
  return std::strtoll(s.c_str(), nullptr, 10);
}

double LeadingReal(std::string_view text) {
  const std::string s(text);
  const double v = std::strtod(s.c_str(), nullptr);
  // Infinity and NaN become 0, so "1e999" counts as 0 and not as a very large value.
  return std::isfinite(v) ? v : 0;
}

}  // namespace

int64_t RecipeItemWord(const RecipeTable& recipes, int recipe, int item, int32_t dataType) {
  if (recipe < 0 || item < 0 || recipes.itemCount < 0) return -1;
  const int64_t words = RecipeWordsPerItem(dataType);
  // Recipes lie one after another, itemCount items each. With 10 items of two words, recipe 2,
  // item 3 starts at word (2 * 10 + 3) * 2 = 46.
  const int64_t first = (int64_t(recipe) * recipes.itemCount + item) * words;
  // The item's last word must fit as well, so callers may read at + 1 for two-word types.
  return first + words <= int64_t(recipes.recipeValues.size()) ? first : -1;
}

std::string RecipeValueText(const RecipeTable& recipes, int recipe, int item, int32_t dataType) {
  const int64_t at = RecipeItemWord(recipes, recipe, item, dataType);
  if (at < 0) return "0";
  const uint32_t low = recipes.recipeValues[size_t(at)];
  // The low word comes first in the table; StoreRecipeValue splits values in the same order.
  const uint32_t both = RecipeWordsPerItem(dataType) == 2 ? low | uint32_t(recipes.recipeValues[size_t(at) + 1]) << 16 : low;
  char text[64];
  switch (dataType) {
    case 1: std::snprintf(text, sizeof text, "%u", both); break;
    // Narrowing to int16_t brings back the sign: the word 65535 shows as -1.
    case 2: std::snprintf(text, sizeof text, "%d", int(int16_t(uint16_t(low)))); break;
    case 3: std::snprintf(text, sizeof text, "%d", int32_t(both)); break;
    case 4: std::snprintf(text, sizeof text, "%0.2f", double(std::bit_cast<float>(both))); break;
    default: std::snprintf(text, sizeof text, "%u", low); break;
  }
  return text;
}

void StoreRecipeValue(RecipeTable& recipes, int recipe, int item, int32_t dataType, std::string_view text) {
  const int64_t at = RecipeItemWord(recipes, recipe, item, dataType);
  if (at < 0) return;
  uint32_t bits = 0;
  if (dataType == 4) {
    const double v = LeadingReal(text);
    // Limited before the conversion, since a double outside float's range has no defined result
    // there.
    const float f = v > 3.4e38 ? 3.4e38f : v < -3.4e38 ? -3.4e38f : float(v);
    // Negative zero compares equal to 0 and is stored with all bits clear, so it does not show as
    // "-0.00".
    bits = f == 0 ? 0 : std::bit_cast<uint32_t>(f);
  } else {
    // The conversion wraps, so -1 becomes 0xFFFFFFFF and a one-word type keeps 0xFFFF of it.
    bits = uint32_t(uint64_t(LeadingInteger(text)));
  }
  recipes.recipeValues[size_t(at)] = uint16_t(bits);
  if (RecipeWordsPerItem(dataType) == 2) recipes.recipeValues[size_t(at) + 1] = uint16_t(bits >> 16);
}

// Text within the limits comes back exactly as typed, which lets ValueOfType detect a limit by
// comparing. Only the leading number is judged, and empty text becomes "0".
std::string BoundRecipeText(int32_t dataType, std::string_view text) {
  if (text.empty()) return "0";
  const double v = dataType == 4 ? LeadingReal(text) : double(LeadingInteger(text));
  struct Bounds {
    double low, high;
    const char *lowText, *highText;
  };
  static constexpr Bounds kBounds[] = {{0, 65535, "0", "65535"},
                                       {0, 99999999, "0", "99999999"},
                                       {-32768, 32767, "-32768", "32767"},
                                       {-9999999, 99999999, "-9999999", "99999999"},
                                       {-9999999, 99999999, "-9999999", "99999999"}};
  // An unknown type gets the limits of type 0, which also keeps the index within the table.
  const Bounds& b = kBounds[dataType >= 0 && dataType <= 4 ? dataType : 0];
  if (v < b.low) return b.lowText;
  if (v > b.high) return b.highText;
  return std::string(text);
}

}  // namespace kv::project
