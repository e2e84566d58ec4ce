// The recipe record (Description of "Lock2") and the history collector record
// (Description of "Lock3"). The system settings' switches say whether they exist:
// `recipesEnabled` and `collectorCount`.
//
// Recipe record; C recipes, N value words (C x itemCount, twice that for two-word types):
//   0: 20 name  20: 40 description  60..83: itemCount, recipeCount, dataType, writeToPlc,
//   readFromPlc, readSameAsWrite ("%04d")  84: 32 write address  116: 32 read address
//   148: C x 20 recipe names  148 + 20C: N x "%08d" words  148 + 20C + 8N: 30 blanks
// An address: link "%04d", number 10, type 10, station "%04d", device "%04d".
//
// Collector record, 2855 bytes:
//   0: sampleLength "%03d", sampleTotal "%08d", samplingMode "%03d", intervalSeconds and
//   hourMinutes "%04d", stopWhenFull, notifyWhenFull, fullLimitPercent "%03d"
//   31, 49, 67: read address, trigger bit, notify bit (18 each: link 1, station "%03d",
//   device "%03d", type 3, number 8)   85: 32 channels of 85   2805: 20 name   2825: 30 blanks
// A channel: name 30, then channelDataType, displayType, totalDigits, decimals, scaling
// ("%03d"), gain, gainDecimals, offset, offsetDecimals ("%010d").
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "project/record_codec.h"
#include "project/tables.h"

namespace vx {
class VxDocument;
}

namespace kv::project {

inline constexpr size_t kRecipeRecordHead = 148;
inline constexpr size_t kHistoryRecordSize = 2855;

// Words of one recipe item of a data type: one for 16-bit types (0 and 2), else two.
int RecipeWordsPerItem(int32_t dataType);

// Refuses counts beyond the table (more than 200 recipes, more than 102400 words, a
// negative count or an unknown data type) besides values that do not fit their fields.
std::optional<RecordError> WriteRecipeRecord(const RecipeTable& recipes, std::string& out);
// Fills the table from a record. Names from 200 and words from 102400 are not stored, and
// the value reading stops at the last whole word; later positions still follow from the
// record's counts. The counts kept are those of what the table holds: recipeCount 0..200
// and an itemCount whose words fit.
void ReadRecipeRecord(std::string_view record, RecipeTable& recipes);

std::optional<RecordError> WriteHistoryRecord(const HistoryCollector& collector, std::string& out);
// Every field from its place; past the end of the record, 0 and "".
void ReadHistoryRecord(std::string_view record, HistoryCollector& collector);

// The record when `recipesEnabled` is 1, an empty text for any other value.
std::optional<RecordError> MakeRecipeText(const ProjectTables& tables, std::string& out);
// Into "Lock2" (nothing without the unit).
std::optional<RecordError> SaveRecipes(const ProjectTables& tables, vx::VxDocument& document);
// From "Lock2": an empty text sets recipesEnabled 0, any other sets it 1 and is read.
void LoadRecipes(ProjectTables& tables, const vx::VxDocument& document);
void LoadHistoryRecorder(ProjectTables& tables, const vx::VxDocument& document);

}  // namespace kv::project
