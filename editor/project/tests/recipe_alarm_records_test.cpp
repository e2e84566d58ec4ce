// The recipe, collector and alarm records: golden records written by hand from their
// layouts, the reading rules of short, cut, old and hostile records, and refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "project/alarm_records.h"
#include "project/recipe_records.h"
#include "project/record_places.h"
#include "golden_records.h"
#include "project_doc_support.h"

namespace kv::project {
namespace {

using test::Padded;
using namespace test::golden;

using test::Blanks;
using test::Printf;

TEST(RecipeRecords, GoldenRecipeRecord) {
  auto t = test::FullTables(1);
  std::string record;
  ASSERT_FALSE(WriteRecipeRecord(t->recipes, record));
  EXPECT_EQ(record.size(), 314u);
  EXPECT_EQ(record, RecipeRecord());
  auto back = test::NewTables();
  ReadRecipeRecord(record, back->recipes);
  EXPECT_EQ(back->recipes, t->recipes);
  EXPECT_EQ(back->recipes.recipeValues[5], 65535);
  EXPECT_EQ(back->recipes.recipeNames[0], "A");
}

// What the reader makes of records the writer never makes.
TEST(RecipeRecords, CutOversizedAndNegativeRecords) {
  const std::string good = RecipeRecord();
  const auto header = [](int items, int recipes, int type) {
    return Padded("R", 60) + Printf("%04d%04d%04d", items, recipes, type) + std::string(76, '0');
  };
  const auto read = [](const std::string& record) {
    auto t = test::NewTables();
    t->recipes.recipeValues.fill(7);
    ReadRecipeRecord(record, t->recipes);
    return t;
  };
  {  // cut inside the fourth group: three words read, the rest keeps its value
    auto t = read(good.substr(0, 148 + 40 + 8 * 3 + 5));
    EXPECT_EQ(t->recipes.recipeValues[2], 2000);
    EXPECT_EQ(t->recipes.recipeValues[3], 7);
    EXPECT_EQ(t->recipes.recipeNames[1], "\xC5\xE4\xB7\xBD" "2");
  }
  {  // 201 recipes: name 200 is not stored, yet the words lie behind all 201 names
    std::string r = header(1, 201, 0);
    for (int i = 0; i < 201; ++i) r += Padded("n" + std::to_string(i), 20);
    for (int i = 0; i < 201; ++i) r += Printf("%08d", i + 1);
    auto t = read(r);
    EXPECT_EQ(t->recipes.recipeNames[199], "n199");
    EXPECT_EQ(t->recipes.recipeValues[0], 1);
    EXPECT_EQ(t->recipes.recipeValues[200], 201);
    EXPECT_EQ(t->recipes.recipeCount, 200);  // what the table holds
  }
  {  // 200 x 512 two-word items: words from 102400 are not stored
    std::string r = header(512, 200, 3) + std::string(4000, ' ');
    for (int i = 0; i < 102401; ++i) r += Printf("%08d", i % 60000);
    auto t = read(r);
    EXPECT_EQ(t->recipes.recipeValues[102399], 102399 % 60000);
    EXPECT_EQ(t->recipes.itemCount, 256);  // 200 x 256 x 2 words fill the table
  }
  for (const auto& [items, recipes] : {std::pair{3, -5}, std::pair{-4, 2}, std::pair{9999, 9999}}) {
    SCOPED_TRACE(recipes);
    auto t = read(header(items, recipes, 0) + std::string(1000, '1'));
    EXPECT_GE(t->recipes.recipeCount, 0);
    EXPECT_LE(t->recipes.recipeCount, 200);
    EXPECT_LE(int64_t(t->recipes.recipeCount) * t->recipes.itemCount, kRecipeWords);
    std::string again;
    EXPECT_FALSE(WriteRecipeRecord(t->recipes, again));  // what was read can be saved
  }
}

TEST(RecipeRecords, RefusalsNameTheField) {
  const struct {
    const char* field;
    int entry;
    void (*spoil)(RecipeTable&);
  } cases[] = {
      {"recipeCount", -1, [](RecipeTable& r) { r.recipeCount = 201; }},
      {"recipeCount", -1, [](RecipeTable& r) { r.recipeCount = -1; }},
      {"recipeValues", -1, [](RecipeTable& r) { r.itemCount = 257, r.recipeCount = 200; }},
      {"dataType", -1, [](RecipeTable& r) { r.dataType = 5; }},
      {"recipeNames", 1, [](RecipeTable& r) { r.recipeNames[1] = std::string(21, 'n'); }},
      {"recipeName", -1, [](RecipeTable& r) { r.recipeName = "\xC5\xE4\xB7\xBD\xC5\xE4\xB7\xBD\xC5\xE4\xB7\xBD\xC5\xE4\xB7\xBD\xC5\xE4\xB7\xBD" "0"; }},
      {"writeAddress.type", -1, [](RecipeTable& r) { r.writeAddress.type = "TOOLONGTYPE"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto t = test::FullTables(1);
    c.spoil(t->recipes);
    std::string record = "before";
    auto error = WriteRecipeRecord(t->recipes, record);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->table, "RecipeTable");
    EXPECT_EQ(error->field, c.field);
    EXPECT_EQ(error->entry, c.entry);
  }
}

TEST(RecipeRecords, SwitchesAndTheDocument) {
  auto t = test::FullTables(1);
  auto doc = test::MakeProjectDocument(1);
  ASSERT_FALSE(SaveRecipes(*t, *doc));
  EXPECT_EQ(DescriptionText(FindBorderUnit(*doc, u"Lock2")), RecipeRecord());
  t->system.recipesEnabled = 2;  // any value but 1 puts an empty text
  ASSERT_FALSE(SaveRecipes(*t, *doc));
  EXPECT_EQ(DescriptionText(FindBorderUnit(*doc, u"Lock2")), "");
  auto back = test::NewTables();
  back->system.recipesEnabled = 1;
  LoadRecipes(*back, *doc);
  EXPECT_EQ(back->system.recipesEnabled, 0);  // an empty text: no recipes
  FindBorderUnit(*doc, u"Lock2")->SetDescription(u"x");
  LoadRecipes(*back, *doc);
  EXPECT_EQ(back->system.recipesEnabled, 1);
  EXPECT_EQ(back->recipes.recipeName, "x");
}

TEST(CollectorRecords, GoldenCollectorRecord) {
  auto t = test::FullTables(1);
  std::string record;
  ASSERT_FALSE(WriteHistoryRecord(t->collector, record));
  EXPECT_EQ(record.size(), kHistoryRecordSize);
  EXPECT_EQ(record, CollectorRecord());
  EXPECT_EQ(record.substr(85 + 65, 10), "-000000025");
  auto back = test::NewTables();
  ReadHistoryRecord(record, back->collector);
  EXPECT_EQ(back->collector, t->collector);
  EXPECT_EQ(back->collector.channels[0].offset, -25);

  // An empty record with a collector switched on reads zeros and empty texts.
  auto doc = test::MakeProjectDocument(1);
  LoadHistoryRecorder(*back, *doc);
  EXPECT_EQ(back->collector, HistoryCollector{});
  // Refusals: a two-digit link, a type beyond its three places.
  t->collector.triggerBit.link = 10;
  auto error = WriteHistoryRecord(t->collector, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->field, "triggerBit.link");
  t->collector.triggerBit.link = 1;
  t->collector.channels[31].channelName = std::string(31, 'c');
  error = WriteHistoryRecord(t->collector, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->entry, 31);
}

TEST(AlarmRecords, GoldenBitAlarmRecord) {
  auto t = test::FullTables(1);
  std::string record;
  ASSERT_FALSE(WriteDigitalAlarmRecord(t->bitAlarms, record));
  EXPECT_EQ(record.size(), kDigitalAlarmRecordSize);
  EXPECT_EQ(record, BitAlarmRecord());
  auto back = test::NewTables();
  ReadDigitalAlarmRecord(record, 3, back->bitAlarms);
  EXPECT_EQ(back->bitAlarms, t->bitAlarms);
  EXPECT_EQ(back->bitAlarms.entries[512].jumpScreen, 3);
  EXPECT_EQ(back->bitAlarms.entries[512].returnScreen, 4);

  // A record without alarm 512's screens reads them as 0, the rest as before.
  ReadDigitalAlarmRecord(record.substr(0, kDigitalAlarmLayoutSize), 3, back->bitAlarms);
  EXPECT_EQ(back->bitAlarms.entries[512].jumpScreen, 0);
  EXPECT_EQ(back->bitAlarms.entries[512].returnScreen, 0);
  EXPECT_EQ(back->bitAlarms.entries[511].returnScreen, 511 * 7 % 200);
  // Slot 0 is the unused entry 0's: version 3 does not read it.
  std::string slot0 = record;
  slot0.replace(15918, 4, "0099");
  ReadDigitalAlarmRecord(slot0, 3, back->bitAlarms);
  EXPECT_EQ(back->bitAlarms.entries[0].jumpScreen, 0);
}

TEST(AlarmRecords, OldBitAlarmLayout) {
  // Versions 1 and 2: a 3-byte type and an 8-byte number, every later field 21 bytes earlier.
  std::string r = "004" "2" "007" "001" "LW " "12      ";
  for (int k = 1; k <= 512; ++k) r += k == 9 ? '1' : '0';
  for (int k = 1; k <= 512; ++k) r += Padded("old" + std::to_string(k), 30);
  r += "0005";
  for (int k = 0; k < 512; ++k) r += Printf("%04d", k % 100);
  ASSERT_EQ(r.size(), 17945u);  // the jump list and no return list
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    auto t = test::NewTables();
    t->bitAlarms.entries[4].returnScreen = 77;
    ReadDigitalAlarmRecord(r, version, t->bitAlarms);
    const DigitalAlarmArea& a = t->bitAlarms;
    EXPECT_EQ(a.sizeIndex, 4);
    EXPECT_EQ(a.readAddress, (StoredAddress{2, 1, 7, "12", "LW"}));
    EXPECT_EQ(a.entries[9].alarmCheckBox, 1);
    EXPECT_EQ(a.entries[512].alarmText, "old512");
    EXPECT_EQ(a.scanSeconds, 5);
    EXPECT_EQ(a.entries[0].jumpScreen, 0);
    EXPECT_EQ(a.entries[99].jumpScreen, 99);
    EXPECT_EQ(a.entries[4].returnScreen, 77);  // left as it was
  }
  auto t = test::NewTables();
  ReadDigitalAlarmRecord(r.substr(0, 17944), 2, t->bitAlarms);  // one short: no jump list
  EXPECT_EQ(t->bitAlarms.entries[99].jumpScreen, 0);
  EXPECT_EQ(t->bitAlarms.scanSeconds, 5);
}

TEST(AlarmRecords, GoldenAnalogAlarmRecord) {
  auto t = test::FullTables(1);
  t->analogAlarms.entries[2].groupDataType = 6;  // not the first of its group: not stored
  std::string record;
  ASSERT_FALSE(WriteAnalogAlarmRecord(t->analogAlarms, record));
  EXPECT_EQ(record.size(), kAnalogAlarmRecordSize);
  EXPECT_EQ(record, AnalogAlarmRecord());
  auto back = test::NewTables();
  ReadAnalogAlarmRecord(record, 3, back->analogAlarms);
  t->analogAlarms.entries[2].groupDataType = 0;
  EXPECT_EQ(back->analogAlarms, t->analogAlarms);
}

TEST(AlarmRecords, AnalogLimitsAndShortRecords) {
  AnalogAlarmArea a;
  a.entries[1] = {1, "", "-0", "5", 3};  // -0.5, with an empty text
  std::string record;
  ASSERT_FALSE(WriteAnalogAlarmRecord(a, record));
  EXPECT_EQ(record.substr(4010, 10), "-0        ");
  EXPECT_EQ(record.substr(5290, 5), "5    ");
  EXPECT_EQ(record.substr(170, 30), Blanks(30));
  AnalogAlarmArea back;
  ReadAnalogAlarmRecord(record, 3, back);
  EXPECT_EQ(back.entries[1].limitInteger, "-0        ");
  EXPECT_EQ(back.entries[1].limitFraction, "5    ");
  EXPECT_EQ(back.entries[1].limitText, " ");
  EXPECT_EQ(back.entries[1].groupDataType, 3);

  // The rest is read only from a record longer than 5961 bytes (5940 for versions 1, 2).
  const struct {
    int version;
    size_t length;
    bool rest;
  } cases[] = {{3, 5961, false}, {3, 5962, true}, {2, 5940, false}, {1, 5941, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string r = "001" "1" "006" "001" + std::string(c.version == 3 ? 32 : 11, 'x') + "1";
    r.resize(c.length, '7');
    AnalogAlarmArea area;
    area.entries[5].limitText = "kept";
    ReadAnalogAlarmRecord(r, c.version, area);
    EXPECT_EQ(area.entries[1].limitCheckBox, 1);
    EXPECT_EQ(area.entries[5].limitText == "kept", !c.rest);
  }
  // Refusals: a limit beyond its field is not cut.
  a.entries[9].limitInteger = "12345678901";
  auto error = WriteAnalogAlarmRecord(a, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->entry, 9);
  EXPECT_EQ(error->field, "limitInteger");
  a.entries[9].limitInteger = "1";
  a.entries[5].groupDataType = 12;
  error = WriteAnalogAlarmRecord(a, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->field, "groupDataType");
}

TEST(AlarmRecords, DocumentAndMissingUnit) {
  auto t = test::FullTables(1);
  auto doc = test::MakeProjectDocument(1);
  ASSERT_FALSE(SaveDigitalAlarms(*t, *doc));
  ASSERT_FALSE(SaveAnalogAlarms(*t, *doc));
  EXPECT_EQ(DescriptionText(FindBorderUnit(*doc, u"Lock1")), BitAlarmRecord());
  EXPECT_EQ(HintText(FindBorderUnit(*doc, u"Lock1")), AnalogAlarmRecord());
  auto back = test::NewTables();
  LoadDigitalAlarmsV3(*back, *doc);
  LoadAnalogAlarms(*back, *doc, 3);
  EXPECT_EQ(back->bitAlarms, t->bitAlarms);
  EXPECT_EQ(back->analogAlarms, t->analogAlarms);
  // An old-layout reader on the current record reads garbage, but inside the tables.
  LoadDigitalAlarmsV2(*back, *doc);
  LoadAnalogAlarms(*back, *doc, 2);

  // "Lock1" renamed: nothing written, nothing read, no message.
  FindBorderUnit(*doc, u"Lock1")->StoreName(u"lock1");
  auto bare = test::NewTables();
  LoadDigitalAlarmsV3(*bare, *doc);
  LoadAnalogAlarms(*bare, *doc, 3);
  EXPECT_EQ(bare->bitAlarms, DigitalAlarmArea{});
  EXPECT_EQ(bare->analogAlarms, AnalogAlarmArea{});
  EXPECT_FALSE(SaveDigitalAlarms(*t, *doc));
}

// Hostile alarm records stay inside the tables.
TEST(AlarmRecords, HostileRecords) {
  const std::string records[] = {std::string(20022, 'x'), std::string(10 << 20, '9'), "-", std::string(30000, '\xFF'),
                                 std::string(20022, '\xB0')};
  for (const std::string& r : records) {
    for (const int version : {1, 3}) {
      auto t = test::NewTables();
      ReadDigitalAlarmRecord(r, version, t->bitAlarms);
      ReadAnalogAlarmRecord(r, version, t->analogAlarms);
      EXPECT_LE(t->bitAlarms.entries[512].alarmText.size(), 30u);
      EXPECT_LE(t->analogAlarms.entries[128].limitInteger.size(), 10u);
    }
  }
}

}  // namespace
}  // namespace kv::project
