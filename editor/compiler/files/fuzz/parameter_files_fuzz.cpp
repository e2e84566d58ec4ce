// Fuzz target over the compile's table stage: hostile project records (system settings,
// recipe, history collector, bit and analog alarms, data transfers and macros) are read
// into the project's tables as an opened project reads them, handed to the compiler as its
// view of the project, and turned into every parameter file in memory. Each file is either
// refused with a message or has exactly its size; nothing reads or writes past a table.
// Input layout: the records in that order, separated by the byte 0x1E; a record that is
// missing is empty.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/project_view.h"
#include "editor/shell/address_libs.h"
#include "files/parameter_files.h"
#include "platform/program_dir.h"
#include "project/alarm_records.h"
#include "project/macro_records.h"
#include "project/recipe_records.h"
#include "project/screen_records.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::SetProgramDirForTesting(KV_PROGRAM_DIR);  // the converter modules of the build
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv;
  static AddressConverters converters;
  static const auto blank = std::make_unique<const project::ProjectTables>();
  static const auto tables = std::make_shared<project::ProjectTables>();
  *tables = *blank;

  std::vector<std::string_view> records;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0;;) {
    const size_t end = input.find('\x1E', start);
    records.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  records.resize(std::max<size_t>(records.size(), 6));

  project::ProjectTables& t = *tables;
  project::ReadSystemSettingsRecord(records[0], t);
  project::ReadRecipeRecord(records[1], t.recipes);
  project::ReadHistoryRecord(records[2], t.collector);
  project::ReadDigitalAlarmRecord(records[3], 3, t.bitAlarms);
  project::ReadAnalogAlarmRecord(records[4], 3, t.analogAlarms);
  project::ReadTransferAndMacroRecord(records[5], t);
  // The switches come from the system record; the recipe is compiled whatever it says.
  t.system.recipesEnabled = 1;
  const int sheets = size > 0 ? int(data[0]) : 0;

  auto view = std::make_unique<compiler::ProjectView>();
  view->tables = tables;
  view->sheetCount = sheets;
  view->panelType = t.system.panelModel;
  const compiler::LinkRecords links = view->Links();
  compiler::AddressEncoder addresses(links.data(), converters);
  compiler::TrendGroupTable groups;
  const compiler::CalendarTime now;

  (void)compiler::BuildSystemParaFile(*view, addresses, now);
  const auto sized = [](const compiler::ParameterFile& file, size_t bytes) {
    if (file.error.empty() && file.bytes.size() != bytes) __builtin_trap();
  };
  sized(compiler::BuildSheetParaFile(*view), compiler::kSheetParaFileSize);
  sized(compiler::BuildTrendParaFile(*view, groups, addresses), compiler::kTrendParaFileSize);
  if (groups.count < 0 || groups.count > compiler::kTrendFileGroups) __builtin_trap();
  (void)compiler::BuildAlarmFile(*view, addresses);
  const project::RecipeTable& r = t.recipes;
  const int64_t recipeWords = compiler::RecipeGroupWords(r) * r.recipeCount;
  const compiler::ParameterFile recipe = compiler::BuildRecipeFile(*view, addresses);
  if (recipe.error.empty()) {
    if (r.recipeCount < 0 || r.recipeCount > compiler::kMaxRecipes || recipeWords > compiler::kMaxRecipeWords)
      __builtin_trap();
    sized(recipe, 296 + 20 * size_t(r.recipeCount) + 2 * size_t(recipeWords));
  }
  sized(compiler::BuildHistoryFile(*view, addresses), compiler::kHistoryFileSize);
  sized(compiler::BuildLinkParaFile(*view, 1), compiler::kLinkParaFileSize);
  sized(compiler::BuildLinkParaFile(*view, 2), compiler::kLinkParaFileSize);
  return 0;
}
