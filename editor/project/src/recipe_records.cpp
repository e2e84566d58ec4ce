// The recipe record and the history collector record.
#include "project/recipe_records.h"

#include <algorithm>
#include <cstdint>

#include "engine/document/vx_document.h"
#include "project/record_places.h"

namespace kv::project {
namespace {

// Positions follow from the writer's widths: 20 + 40 + 6 * 4 = 84 for the first address, and 4 +
// 10 + 10 + 4 + 4 = 32 for each address. The names therefore start at 84 + 2 * 32 = 148, which
// kRecipeRecordHead has to match.
constexpr size_t kRecipeAddress = 84, kRecipeAddressSize = 32;
// The eight leading numbers take 31 places and the three addresses 3 * 18 = 54, so the channels
// start at 85. A channel takes 30 + 5 * 3 + 4 * 10 = 85 places, and 85 + 32 * 85 = 2805 is where
// the name follows 32 channels. A changed width or channel count moves these positions.
constexpr size_t kHistoryAddress = 31, kHistoryAddressSize = 18, kChannels = 85, kChannelSize = 85,
                 kCollectorName = 2805;

// Field order and widths must stay in step with the offsets in ReadRecipeAddress, since the record
// has no separators.
void WriteRecipeAddress(RecordWriter& w, const char* which, const StoredAddress& a) {
  const std::string f = which;
  w.Number(f + ".link", a.link, 4);
  w.Text(f + ".number", a.number, 10);
  w.Text(f + ".type", a.type, 10);
  w.Number(f + ".station", a.station, 4);
  w.Number(f + ".device", a.device, 4);
}
void ReadRecipeAddress(const RecordReader& r, size_t at, StoredAddress& a) {
  a.link = r.Number(at, 4);
  a.number = r.CutAtBlank(at + 4, 10);
  a.type = r.CutAtBlank(at + 14, 10);
  a.station = r.Number(at + 24, 4);
  a.device = r.Number(at + 28, 4);
}

// Writer and reader pass the same widths, 3 and 8, to the shared address functions; a change to
// one needs the same change to the other.
void WriteHistoryAddress(RecordWriter& w, const char* which, const StoredAddress& a) {
  WriteAddressGroup(w, which, a, 3, 8);
}
void ReadHistoryAddress(const RecordReader& r, size_t at, StoredAddress& a) { ReadAddressGroup(r, at, a, 3, 8); }

}  // namespace

// Types 0 and 2 take one 16-bit word; every other value, an unknown one included, takes two.
int RecipeWordsPerItem(int32_t dataType) { return dataType == 0 || dataType == 2 ? 1 : 2; }

// Writes the fixed head, then one name per recipe, then the values as eight places per word, then
// 30 blanks. ReadRecipeRecord finds the fields by position, so the order here is the file format.
std::optional<RecordError> WriteRecipeRecord(const RecipeTable& t, std::string& out) {
  RecordWriter w("RecipeTable");
  w.Text("recipeName", t.recipeName, 20);
  w.Text("recipeDescription", t.recipeDescription, 40);
  w.Number("itemCount", t.itemCount, 4);
  w.Number("recipeCount", t.recipeCount, 4);
  w.Number("dataType", t.dataType, 4);
  w.Number("writeToPlc", t.writeToPlc, 4);
  w.Number("readFromPlc", t.readFromPlc, 4);
  w.Number("readSameAsWrite", t.readSameAsWrite, 4);
  WriteRecipeAddress(w, "writeAddress", t.writeAddress);
  WriteRecipeAddress(w, "readAddress", t.readAddress);
  // These tests guard the loops below, which index recipeNames and recipeValues by the counts.
  if (t.recipeCount < 0 || t.recipeCount > kRecipeCount)
    w.Refuse("recipeCount", std::to_string(t.recipeCount) + " recipes, the table holds 0 to 200");
  if (t.itemCount < 0) w.Refuse("itemCount", std::to_string(t.itemCount) + " items");
  if (t.dataType < 0 || t.dataType > 4) w.Refuse("dataType", std::to_string(t.dataType) + " is no data type");
  // Negative counts are taken as 0 and the product is made in 64 bits. For example, 200 recipes of
  // 100 items with two words each make 40000 words.
  const int64_t words = int64_t(std::max(t.recipeCount, 0)) * std::max(t.itemCount, 0) * RecipeWordsPerItem(t.dataType);
  if (words > kRecipeWords)
    w.Refuse("recipeValues", std::to_string(words) + " words, the table holds " + std::to_string(kRecipeWords));
  // Returns before the tables are indexed; `out` is still untouched here.
  if (w.error()) return w.error();
  for (int i = 0; i < t.recipeCount; ++i) {
    w.Entry(i);
    w.Text("recipeNames", t.recipeNames[size_t(i)], 20);
  }
  w.Entry(-1);
  for (int64_t i = 0; i < words; ++i) w.Number("recipeValues", t.recipeValues[size_t(i)], 8);
  w.Blanks(30);
  // The text is handed over even when a name or value failed, so the caller must look at the
  // returned error first.
  out = w.text();
  return w.error();
}

// Takes the counts from the record, uses them to find the names and values, and only then limits
// them to what the table can hold.
void ReadRecipeRecord(std::string_view record, RecipeTable& t) {
  const RecordReader r(record);
  t.recipeName = r.Trimmed(0, 20);
  t.recipeDescription = r.Trimmed(20, 40);
  t.itemCount = r.Number(60, 4);
  t.recipeCount = r.Number(64, 4);
  t.dataType = r.Number(68, 4);
  t.writeToPlc = r.Number(72, 4);
  t.readFromPlc = r.Number(76, 4);
  t.readSameAsWrite = r.Number(80, 4);
  ReadRecipeAddress(r, kRecipeAddress, t.writeAddress);
  ReadRecipeAddress(r, kRecipeAddress + kRecipeAddressSize, t.readAddress);
  // The four-place counts keep every position within the record's reach.
  const int64_t recipes = std::max(t.recipeCount, 0);
  // Reads no more names than the table has room for, even if the record claims more.
  for (int64_t i = 0; i < std::min<int64_t>(recipes, kRecipeCount); ++i)
    t.recipeNames[size_t(i)] = r.Trimmed(kRecipeRecordHead + 20 * size_t(i), 20);
  const int perItem = RecipeWordsPerItem(t.dataType);
  const int64_t words = recipes * std::max(t.itemCount, 0) * perItem;
  // Uses the record's own recipe count, not the limited one, because that many names stand before
  // the values. With 3 recipes the values start 60 places after the head.
  const size_t values = kRecipeRecordHead + 20 * size_t(recipes);
  for (int64_t i = 0; i < std::min<int64_t>(words, kRecipeWords); ++i) {
    const size_t at = values + 8 * size_t(i);
    // A record that ends early stops the loop, and the remaining values keep what the table held
    // before.
    if (r.size() < at + 8) break;
    // The cast keeps the low 16 bits of the stored number.
    t.recipeValues[size_t(i)] = uint16_t(r.Number(at, 8));
  }
  // What the table holds, so that no one indexes past it.
  t.recipeCount = int32_t(std::min<int64_t>(recipes, kRecipeCount));
  // The counts may be changed only now, after the positions were worked out from the record's own.
  t.itemCount = std::max(t.itemCount, 0);
  // Limits the items so that recipes * items * words fits in kRecipeWords. The divisor cannot be
  // 0, as recipeCount is above 0 and perItem is 1 or 2.
  if (t.recipeCount > 0) t.itemCount = std::min(t.itemCount, kRecipeWords / (t.recipeCount * perItem));
}

// Writes fields without separators, so each width here is part of the offsets in
// ReadHistoryRecord. As with the recipe record, `out` is set even when an error is returned.
std::optional<RecordError> WriteHistoryRecord(const HistoryCollector& c, std::string& out) {
  RecordWriter w("HistoryCollector");
  w.Number("sampleLength", c.sampleLength, 3);
  w.Number("sampleTotal", c.sampleTotal, 8);
  w.Number("samplingMode", c.samplingMode, 3);
  w.Number("intervalSeconds", c.intervalSeconds, 4);
  w.Number("hourMinutes", c.hourMinutes, 4);
  w.Number("stopWhenFull", c.stopWhenFull, 3);
  w.Number("notifyWhenFull", c.notifyWhenFull, 3);
  w.Number("fullLimitPercent", c.fullLimitPercent, 3);
  WriteHistoryAddress(w, "readAddress", c.readAddress);
  WriteHistoryAddress(w, "triggerBit", c.triggerBit);
  WriteHistoryAddress(w, "notifyBit", c.notifyBit);
  // All channels are written, used or not, which keeps the collector's name at its fixed position.
  for (int j = 0; j < kHistoryChannels; ++j) {
    const HistoryChannel& ch = c.channels[size_t(j)];
    w.Entry(j);
    w.Text("channelName", ch.channelName, 30);
    w.Number("channelDataType", ch.channelDataType, 3);
    w.Number("displayType", ch.displayType, 3);
    w.Number("totalDigits", ch.totalDigits, 3);
    w.Number("decimals", ch.decimals, 3);
    w.Number("scaling", ch.scaling, 3);
    w.Number("gain", ch.gain, 10);
    w.Number("gainDecimals", ch.gainDecimals, 10);
    w.Number("offset", ch.offset, 10);
    w.Number("offsetDecimals", ch.offsetDecimals, 10);
  }
  w.Entry(-1);
  w.Text("collectorName", c.collectorName, 20);
  w.Blanks(30);
  out = w.text();
  return w.error();
}

// Takes the numbers as they stand, with no limits applied to them, unlike the counts of the recipe
// record.
void ReadHistoryRecord(std::string_view record, HistoryCollector& c) {
  const RecordReader r(record);
  c.sampleLength = r.Number(0, 3);
  c.sampleTotal = r.Number(3, 8);
  c.samplingMode = r.Number(11, 3);
  c.intervalSeconds = r.Number(14, 4);
  c.hourMinutes = r.Number(18, 4);
  c.stopWhenFull = r.Number(22, 3);
  c.notifyWhenFull = r.Number(25, 3);
  c.fullLimitPercent = r.Number(28, 3);
  ReadHistoryAddress(r, kHistoryAddress, c.readAddress);
  ReadHistoryAddress(r, kHistoryAddress + kHistoryAddressSize, c.triggerBit);
  ReadHistoryAddress(r, kHistoryAddress + 2 * kHistoryAddressSize, c.notifyBit);
  // The offsets added to `at` are running sums of the writer's widths: 30 for the name, then steps
  // of 3, then steps of 10 from 45 on.
  for (size_t j = 0; j < size_t(kHistoryChannels); ++j) {
    HistoryChannel& ch = c.channels[j];
    const size_t at = kChannels + kChannelSize * j;
    ch.channelName = r.Trimmed(at, 30);
    ch.channelDataType = r.Number(at + 30, 3);
    ch.displayType = r.Number(at + 33, 3);
    ch.totalDigits = r.Number(at + 36, 3);
    ch.decimals = r.Number(at + 39, 3);
    ch.scaling = r.Number(at + 42, 3);
    ch.gain = r.Number(at + 45, 10);
    ch.gainDecimals = r.Number(at + 55, 10);
    ch.offset = r.Number(at + 65, 10);
    ch.offsetDecimals = r.Number(at + 75, 10);
  }
  c.collectorName = r.Trimmed(kCollectorName, 20);
}

// Only the value 1 gives a record. Any other value leaves `out` empty and reports no error, and
// LoadRecipes reads such an empty text as recipes switched off.
std::optional<RecordError> MakeRecipeText(const ProjectTables& tables, std::string& out) {
  out.clear();
  return tables.system.recipesEnabled == 1 ? WriteRecipeRecord(tables.recipes, out) : std::nullopt;
}

// Uses the same place that LoadRecipes reads, the description of Lock2.
std::optional<RecordError> SaveRecipes(const ProjectTables& tables, vx::VxDocument& document) {
  return StoreRecord(document, u"Lock2", RecordPlace::Description,
                     [&](std::string& text) { return MakeRecipeText(tables, text); });
}

// Whether a text is there decides if recipes are on, so recipesEnabled is overwritten with 0 or 1.
// Without the unit, both the flag and the table stay as they were.
void LoadRecipes(ProjectTables& tables, const vx::VxDocument& document) {
  const vx::VxUnit* unit = FindBorderUnit(document, u"Lock2");
  if (!unit) return;
  const std::string text = DescriptionText(unit);
  tables.system.recipesEnabled = text.empty() ? 0 : 1;
  if (!text.empty()) ReadRecipeRecord(text, tables.recipes);
}

// Without the unit the collector keeps its values. An empty description is not treated apart: it
// is read like any other record.
void LoadHistoryRecorder(ProjectTables& tables, const vx::VxDocument& document) {
  if (const vx::VxUnit* unit = FindBorderUnit(document, u"Lock3"))
    ReadHistoryRecord(DescriptionText(unit), tables.collector);
}

}  // namespace kv::project
