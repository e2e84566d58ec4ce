// A recipe item's value as text and back, by the recipe's data type (0 16-bit unsigned,
// 1 32-bit unsigned, 2 16-bit signed, 3 32-bit signed, 4 float), in the words of the
// recipe table: item j of recipe r at word r x itemCount + j, or at two words from
// 2 x (r x itemCount + j), low half first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "project/tables.h"

namespace kv::project {

// The first word of item j of recipe r; -1 when its words lie outside the table.
int64_t RecipeItemWord(const RecipeTable& recipes, int recipe, int item, int32_t dataType);
// The value as the data page shows it ("%d", floats "%0.2f"); "0" outside the table.
std::string RecipeValueText(const RecipeTable& recipes, int recipe, int item, int32_t dataType);
// Stores a cell's text: the integer types its leading decimal integer's low 16 or 32 bits
// (0 without one), floats the single-precision pattern of its decimal value. Nothing
// outside the table.
void StoreRecipeValue(RecipeTable& recipes, int recipe, int item, int32_t dataType, std::string_view text);
// The text with v outside the type's bounds replaced by the nearer bound (an empty text
// is "0"); a text inside them stays as typed.
std::string BoundRecipeText(int32_t dataType, std::string_view text);

}  // namespace kv::project
