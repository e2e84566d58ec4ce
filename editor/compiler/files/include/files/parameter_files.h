// The parameter files of the compile folder besides "systemPara.dat": the screen table,
// the trend groups with the data transfers, the bit alarms, the recipe, the history data
// collector and the two links. Numbers are high byte first; a one-byte field refuses a
// value outside 0..255 (files/file_fields.h), a text is cut before a two-byte character
// that would not fit whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/project_view.h"
#include "compiler/trend_groups.h"
#include "files/system_para_file.h"
#include "records/plc_address.h"

namespace kv::compiler {

inline constexpr const char* kSheetParaFileName = "sheetPara.dat";
inline constexpr const char* kTrendParaFileName = "trendParaFile.dat";
inline constexpr const char* kAlarmFileName = "alarmFile.dat";
inline constexpr const char* kRecipeFileName = "recipeFile.dat";
inline constexpr const char* kHistoryFileName = "HistoryFile.dat";
inline constexpr const char* kCom1ParaFileName = "com1ParaFile.dat";
inline constexpr const char* kCom2ParaFileName = "com2ParaFile.dat";

inline constexpr size_t kSheetParaFileSize = 8000;
inline constexpr size_t kSheetRecordSize = 69;
inline constexpr size_t kTrendParaFileSize = 5000;
inline constexpr size_t kHistoryFileSize = 2048;
inline constexpr size_t kLinkParaFileSize = 128;
// The panel's recipe store: words in all (a group's words: project::kMaxRecipeGroupWords).
inline constexpr int64_t kMaxRecipeWords = 81920;
inline constexpr int32_t kMaxRecipes = 200;

// The words of one recipe: its items times the words of its data type.
int64_t RecipeGroupWords(const project::RecipeTable& recipes);

struct ParameterFile {
  std::vector<uint8_t> bytes;
  std::string error;  // empty when the bytes are good; else what failed, naming the entry
};

// One record of 69 bytes per sheet in an 8000-byte block.
ParameterFile BuildSheetParaFile(const ProjectView& project);
// The first 10 groups of the table (a larger count is lowered to 10, in the table too),
// their sampling times and the data transfers. Fails on more than 10 transfers and on an
// address the converters refuse.
ParameterFile BuildTrendParaFile(const ProjectView& project, TrendGroupTable& groups, AddressEncoder& addresses);
// The bit alarms, then the analog alarm block (at 1 without bit alarms): enabled, the word
// count, the start address, the scan time, and 60 bytes per limit (use, the limit as a
// 32-bit value with its sign flag and 24-bit power of ten, the word's data type, the
// message). (68 x analog size) + (55 x alarms) + 2048 bytes, longer when the analog block
// needs it. Fails on more than 512 bit alarms or 32 analog words.
ParameterFile BuildAlarmFile(const ProjectView& project, AddressEncoder& addresses);
// 296 + 20 x recipes + 2 x words bytes. Fails on a recipe beyond the panel's store.
ParameterFile BuildRecipeFile(const ProjectView& project, AddressEncoder& addresses);
ParameterFile BuildHistoryFile(const ProjectView& project, AddressEncoder& addresses);
// Link 1 or 2: 128 bytes.
ParameterFile BuildLinkParaFile(const ProjectView& project, int link);

// Writes every parameter file into the compile folder, each whole or not at all, in the
// panel's order: systemPara, sheetPara, trendParaFile, alarmFile, com1ParaFile,
// com2ParaFile, recipeFile (recipes enabled only), HistoryFile. Stops at the first that
// fails and returns its message ("" when all were written).
std::string WriteParameterFiles(const ProjectView& project, TrendGroupTable& groups,
                                AddressConverters& converters, const CalendarTime& now);

}  // namespace kv::compiler
