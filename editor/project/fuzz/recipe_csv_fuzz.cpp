// The recipe CSV reader on any bytes: a file it takes holds the shape it announced, and
// what it took writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "project/recipe_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::project;
  RecipeCsv csv;
  if (ReadRecipeCsv(std::string_view(reinterpret_cast<const char*>(data), size), &csv) != RecipeCsvRead::kOk) return 0;
  if (csv.names.size() != size_t(csv.count) || csv.cells.size() != size_t(csv.length)) __builtin_trap();
  for (const auto& row : csv.cells)
    if (row.size() != size_t(csv.count)) __builtin_trap();
  // The addresses come back in the field's form; the file form goes out.
  csv.writeAddress.clear();
  csv.readAddress.clear();
  RecipeCsv again;
  if (ReadRecipeCsv(WriteRecipeCsv(csv), &again) != RecipeCsvRead::kOk || again.cells != csv.cells ||
      again.count != csv.count || again.length != csv.length)
    __builtin_trap();
  return 0;
}
