// The screen, trend, alarm, recipe, history and link parameter files: their sizes, the
// bytes of each field against runs written by hand, the limits a damaged project breaks,
// and the write of all of them in order, whole or not at all.
#include "files/parameter_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "editor/compiler/records/tests/record_fixture.h"
#include "editor/compiler/tests/fixture_tables.h"
#include "tests/support/test_files.h"

namespace kv::compiler::test {
namespace {

// Link 0 "LW" 50 packs to 00 64 57 00 00 32, link 1 "4x" through the converters.
project::StoredAddress Lw(int number) { return {0, 1, 100, std::to_string(number), "LW"}; }

// A data transfer of `count` items from `source` to `target`, triggered by `trigger` in mode 2.
project::DataTransferEntry Transfer(int32_t mode, int32_t seconds, int32_t type, int32_t count,
                                    project::StoredAddress source, project::StoredAddress target,
                                    project::StoredAddress trigger) {
  // The record holds the trigger before the source and target, unlike the parameters of this
  // helper, so the order here must follow the record.
  return {mode, seconds, type, count, std::move(trigger), std::move(source), std::move(target)};
}
// Link 0, station 0x64 = 100, the letter W as 57, and the number 50 as 00 00 32.
const std::string kLw50 = "00 64 57 00 00 32";

// The bytes of each run at its offset, as a readable difference.
std::string Mismatches(const std::vector<uint8_t>& bytes, const ByteRuns& runs) {
  // Gathers one line per differing byte, so an empty result means that all runs match. Bytes
  // outside the runs are not looked at, which is why the tests also count non-zero bytes.
  std::string out;
  for (const auto& [at, hex] : runs) {
    const std::vector<uint8_t> want = HexBytes(hex);
    for (size_t i = 0; i < want.size(); ++i) {
      // Stops at the first byte past the end but keeps the differences found before it.
      if (at + i >= bytes.size()) return out + "byte " + std::to_string(at + i) + " beyond the file\n";
      if (bytes[at + i] == want[i]) continue;
      char line[48];
      std::snprintf(line, sizeof line, "byte %zu: got %02X want %02X\n", at + i, bytes[at + i], want[i]);
      out += line;
    }
  }
  return out;
}

// Counts from `from` to the end of the file. Subtracting two calls gives a range: from 240 minus
// from 400 counts bytes 240 to 399.
size_t NonZero(const std::vector<uint8_t>& bytes, size_t from = 0) {
  size_t n = 0;
  for (size_t i = from; i < bytes.size(); ++i) n += bytes[i] != 0;
  return n;
}

// The recipe block switched on with `items` values of the type per recipe.
void Recipe(project::ProjectTables& t, int32_t items, int32_t recipes, int32_t type) {
  // The builder itself does not look at this switch. It decides whether WriteParameterFiles
  // includes the recipe file.
  t.system.recipesEnabled = 1;
  t.recipes.recipeName = "r";
  t.recipes.itemCount = items;
  t.recipes.recipeCount = recipes;
  t.recipes.dataType = type;
}

class ParameterFilesTest : public RecordTest {
 protected:
  // A view of fresh tables, which t_ changes.
  ProjectView Project() {
    // Each call makes new tables and points t_ at them, so a test has to call this before it sets
    // values through t_. Changes made through t_ afterwards are seen by the view.
    ProjectView p;
    t_ = FixtureTables();
    p.tables = t_;
    for (size_t k = 0; k < 2; ++k) {
      // The link settings in the tables take the family and model of the fixture's links, so both
      // describe the same devices.
      t_->links[k].deviceMaker = links_[k].plcFamily;
      t_->links[k].deviceModel = links_[k].plcModel;
    }
    return p;
  }
  AddressEncoder& Addresses(const ProjectView& p) {
    // Links are read from the view at this moment, so call this after changing link settings. The
    // encoder works on a pointer into records_, and each call replaces the previous encoder, whose
    // reference is then dead.
    records_ = p.Links();
    encoder_ = std::make_unique<AddressEncoder>(records_.data(), converters_);
    return *encoder_;
  }
  // Declared before encoder_ so that it is destroyed after it.
  LinkRecords records_{};
  std::unique_ptr<AddressEncoder> encoder_;
  std::shared_ptr<project::ProjectTables> t_;
};

TEST_F(ParameterFilesTest, SheetParaCarriesOneRecordPerSheet) {
  ProjectView p = Project();
  project::ScreenTableEntry& screen = t_->screens[0];  // 800 x 480, stored 801 x 481
  screen.width = 801;
  screen.height = 481;
  project::ScreenTableEntry& window = t_->screens[1];
  window.pageKind = 1;
  window.width = 201;
  window.height = 101;
  window.placement = 1;
  // Wider than a byte on purpose: the file is expected to keep 34 and report no error.
  window.reserved = 0x1234;
  window.posX = 300;
  window.posY = 2;
  window.titleBar = window.closeButton = 1;
  // Five characters longer than the field.
  window.title = std::string(45, 'T');
  project::ScreenTableEntry& chinese = t_->screens[2];
  chinese.width = 801;
  chinese.height = 481;
  // 39 letters and a two-byte character make 41 bytes, one more than the field holds, so the whole
  // character must go.
  chinese.title = std::string(39, 'a') + "\xB1\xEA";  // the two-byte character does not fit
  // The tables have a fourth screen but the project has three sheets, so this one must not be
  // written.
  t_->screens[3] = window;  // beyond the document's sheets
  p.sheetCount = 3;
  const ParameterFile file = BuildSheetParaFile(p);
  ASSERT_EQ(file.error, "");
  ASSERT_EQ(file.bytes.size(), 8000u);
  // The second record starts at 69. Its width 201 and height 101 appear as C8 and 64, one less
  // than stored, and its x position 300 as 01 2C.
  EXPECT_EQ(Mismatches(file.bytes, {{0, "00 03 20 01 E0 00 00 00 00 00 00 00 00"},
                                    {69, "01 00 C8 00 64 01 34 01 2C 00 02 01 01"}}),
            "");
  // 40 bytes of the 45-byte title and no terminator: the next record starts with its kind.
  EXPECT_EQ(std::string(file.bytes.begin() + 69 + 29, file.bytes.begin() + 69 + 69), std::string(40, 'T'));
  // Byte 39 of the title must be 0, not the first half of the cut character.
  EXPECT_EQ(std::string(file.bytes.begin() + 138 + 29, file.bytes.begin() + 138 + 69), std::string(39, 'a') + '\0');
  // Three records end at byte 206; nothing may follow.
  EXPECT_EQ(NonZero(file.bytes, 3 * 69), 0u);
  // The difference leaves only bytes 13 to 28 of the first record.
  EXPECT_EQ(NonZero(file.bytes, 13) - NonZero(file.bytes, 29), 0u) << "bytes 13..28 stay 0";
}

TEST_F(ParameterFilesTest, TrendParaCarriesTenGroupsAndTheTransfers) {
  ProjectView p = Project();
  TrendGroupTable groups;
  // Nothing configured: every byte 0.
  {
    const ParameterFile file = BuildTrendParaFile(p, groups, Addresses(p));
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.bytes.size(), 5000u);
    EXPECT_EQ(NonZero(file.bytes), 0u);
  }
  // Two groups more than the file takes. The table accepts all twelve, so the lowering to ten is
  // the builder's work.
  for (int i = 0; i < 12; ++i) {
    TrendGroupEntry e;
    e.links = {1, 2, 0};
    e.stations = {3, 4, 100};
    e.letters = {'M', 'D', 'B'};
    // The first number needs 25 bits and is expected as 00 00 01.
    e.numbers = {0x1000001, 7, 0x20};  // cut to 24 bits
    e.dataType = 2;
    e.groupCount = 4;
    // Each group carries its own index as the screen, so a record written to the wrong place would
    // show.
    e.screen = i;
    e.partIndex = 5;
    e.kind = i % 2 ? 31 : 30;
    // Only the first time needs both bytes, which proves the order: 01 2C, then 00 01.
    e.samplingSeconds = i == 0 ? 300 : 1;
    ASSERT_TRUE(groups.Append(e));
  }
  t_->transfers.count = 2;
  t_->transfers.entries[0] = Transfer(1, 300, 1, 4, Lw(50), Lw(51), Lw(52));
  // Mode 2 is the one that requires the trigger; the first transfer, in mode 1, still has its
  // trigger bytes written.
  t_->transfers.entries[1] = Transfer(2, 1, 0, 16, Lw(50), Lw(50), Lw(53));
  const ParameterFile file = BuildTrendParaFile(p, groups, Addresses(p));
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(groups.count, 10) << "the table's count is lowered too";
  // Byte 22 holds 0A, the lowered count of ten, in the first record and in the last. Byte 20 is
  // the screen and byte 23 the kind, 1E or 1F.
  EXPECT_EQ(Mismatches(file.bytes, {{0, "01 02 00 03 04 64 4D 44 42 04 02 00 00 01 00 00 07 00 00 20 00 05 0A 1E"},
                                    {24 * 9, "01 02 00 03 04 64 4D 44 42 04 02 00 00 01 00 00 07 00 00 20 09 05 0A 1F"},
                                    {400, "01 2C 00 01"},
                                    {500, "02 01 01 2C 01 00 04 " + kLw50 + " 00 64 57 00 00 33 00 64 57 00 00 34"},
                                    {525, "02 00 01 00 00 10 " + kLw50 + " " + kLw50 + " 00 64 57 00 00 35"}}),
            "");
  EXPECT_EQ(NonZero(file.bytes, 240) - NonZero(file.bytes, 400), 0u) << "no 11th group";
  EXPECT_EQ(NonZero(file.bytes, 420) - NonZero(file.bytes, 500), 0u) << "no 11th sampling time";
  // The second transfer starts at 525 and takes 24 bytes, so 549 is the first free byte.
  EXPECT_EQ(NonZero(file.bytes, 549), 0u);
}

TEST_F(ParameterFilesTest, AlarmFileSizesAndScreens) {
  ProjectView p = Project();
  {
    const ParameterFile file = BuildAlarmFile(p, Addresses(p));
    ASSERT_EQ(file.error, "");
    // Both counts are 0, so only the fixed part of the length is left.
    EXPECT_EQ(file.bytes.size(), 2048u);
    EXPECT_EQ(NonZero(file.bytes), 0u);
  }
  project::DigitalAlarmArea& t = t_->bitAlarms;
  t.sizeIndex = 3;
  t.readAddress = Lw(50);
  t.scanSeconds = 255;  // the most its byte holds
  // The first alarm is in entries[1]. A size of 3 covers rows 1 to 3, and row 4 must not reach the
  // file.
  t.entries[1] = {1, "first", 0, 1};
  // 51 bytes for a field of 50, again with a two-byte character at the cut.
  t.entries[2] = {0, std::string(49, 'x') + "\xB1\xEA", 1, 0};
  t.entries[3] = {1, "third", 3, 65};
  t.entries[4] = {1, "beyond the count", 9, 9};
  ParameterFile file = BuildAlarmFile(p, Addresses(p));
  ASSERT_EQ(file.error, "");
  // 55 * 3 + 2048.
  EXPECT_EQ(file.bytes.size(), 2213u);
  // Rows start at 10, 61 and 112. The jump screens 0, 1, 3 follow at 163 and the return screens 1,
  // 0, 65 at 169. Byte 175 is the analog flag, 0 here.
  EXPECT_EQ(Mismatches(file.bytes, {{0, "01 00 03 " + kLw50 + " FF 01 66 69 72 73 74 00"},
                                    {61, "00"},
                                    {112, "01 74 68 69 72 64"},
                                    {163, "00 00 00 01 00 03"},
                                    {169, "00 01 00 00 00 41"},
                                    {175, "00"}}),
            "");
  EXPECT_EQ(std::string(file.bytes.begin() + 62, file.bytes.begin() + 112), std::string(49, 'x') + '\0');
  EXPECT_EQ(NonZero(file.bytes, 175), 0u);

  t_->analogAlarms.sizeIndex = 2;
  // The analog block would end at 175 + 10 + 480 = 665, so the usual length still decides.
  EXPECT_EQ(BuildAlarmFile(p, Addresses(p)).bytes.size(), 68u * 2 + 55 * 3 + 2048);
}

// Regression: the analog flag was always written 0, so no analog alarm reached the panel.
TEST_F(ParameterFilesTest, AnalogAlarmBlockFollowsTheBitAlarms) {
  ProjectView p = Project();
  project::AnalogAlarmArea& z = t_->analogAlarms;
  // One word, so exactly four limits, rows 1 to 4.
  z.sizeIndex = 1;
  z.readAddress = Lw(50);
  z.scanSeconds = 2;
  // The word's data type is kept at its first row.
  z.entries[1] = {1, "low", "-0", "05", 6};
  // Type 9 in this row and the next two must be ignored: the file is expected to show the first
  // row's 6 in all four records.
  z.entries[2] = {0, "", "0", "0", 9};
  z.entries[3] = {1, "high", "100", "0", 9};
  // -12.250 is expected as sign 1, value 1225 (04 C9) and power 2.
  z.entries[4] = {1, "top", "-12", "250", 9};
  {
    // Without bit alarms the block starts at byte 1.
    const ParameterFile file = BuildAlarmFile(p, Addresses(p));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.bytes.size(), 68u + 2048);
    // Byte 0 is the absent bit alarm flag. The head takes bytes 1 to 10, and the limits start at
    // 11, 71, 131 and 191.
    EXPECT_EQ(Mismatches(file.bytes, {{0, "00 01 00 01 " + kLw50 + " 02"},
                                      {11, "01 00 00 00 05 01 00 00 02 06 6C 6F 77 00"},
                                      {71, "00 00 00 00 00 00 00 00 00 06 00"},
                                      {131, "01 00 00 00 64 00 00 00 00 06 68 69 67 68 00"},
                                      {191, "01 00 00 04 C9 01 00 00 02 06 74 6F 70 00"}}),
              "");
    EXPECT_EQ(NonZero(file.bytes, 251), 0u);
  }
  // One bit alarm moves the block to 10 + 55 = 65 and its first limit to 75.
  t_->bitAlarms.sizeIndex = 1;
  t_->bitAlarms.readAddress = Lw(60);
  t_->bitAlarms.entries[1] = {1, "bit", 0, 0};
  const ParameterFile file = BuildAlarmFile(p, Addresses(p));
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(Mismatches(file.bytes, {{65, "01 00 01 " + kLw50 + " 02"}, {75, "01 00 00 00 05 01"}}), "");

  // 32 words need more than the file's usual length; more than 32 are refused.
  z.sizeIndex = 32;
  // 7755 bytes, against a usual length of 4279.
  EXPECT_EQ(BuildAlarmFile(p, Addresses(p)).bytes.size(), 65u + 10 + 60 * 128);
  z.sizeIndex = 33;
  EXPECT_NE(BuildAlarmFile(p, Addresses(p)).error, "");
}

TEST_F(ParameterFilesTest, RecipeFileHeaderNamesAndWords) {
  ProjectView p = Project();
  t_->system.recipesEnabled = 1;
  project::RecipeTable& r = t_->recipes;
  r.recipeName = "mix";
  r.itemCount = 10;
  r.recipeCount = 4;
  r.dataType = 1;  // two words per value
  r.writeToPlc = 1;
  r.readFromPlc = 1;
  r.writeAddress = Lw(50);
  // Three different digits pairs in the number show its byte order and its place before station
  // and letter.
  r.readAddress = Lw(0x123456);
  r.recipeNames = {"a", "b", "c", "d", "beyond the count"};
  // Ten values of two words for four recipes make 80 words. The 81st, at index 80, has to stay out
  // of the file.
  for (uint16_t w = 0; w < 81; ++w) r.recipeValues[w] = uint16_t(0x100 + w);
  const ParameterFile file = BuildRecipeFile(p, Addresses(p));
  ASSERT_EQ(file.error, "");
  // 296 + 20 * 4 + 2 * 80.
  EXPECT_EQ(file.bytes.size(), 536u);
  // Names are 20 bytes apart from 40, and the words start at 120. The last one, index 79, is 0x100
  // + 79 = 01 4F.
  EXPECT_EQ(Mismatches(file.bytes, {{0, "01 6D 69 78 00"},
                                    {21, "00 0A 04 01 01 01 00"},
                                    {28, "00 00 00 32 64 57"},   // link, number, station, letter
                                    {34, "00 12 34 56 64 57"},
                                    {40, "61"}, {60, "62"}, {80, "63"}, {100, "64"},
                                    {120, "01 00 01 01"},
                                    {120 + 2 * 79, "01 4F"}}),
            "");
  // The words end at byte 279, so the value beyond the count would show up at 280.
  EXPECT_EQ(NonZero(file.bytes, 280), 0u);
}

TEST_F(ParameterFilesTest, RecipeBeyondThePanelIsRefused) {
  // Each case breaks one limit while passing those checked before it: 2048 two-word values make
  // 4096 words, and 21 recipes of 4095 words make 85995.
  struct Case {
    const char* name;
    int32_t items, recipes, type;
    const char* named;  // in the message
  } cases[] = {
      {"a recipe of 4096 words", 2048, 1, 1, "4095"},
      {"85995 words in all", 4095, 21, 0, "81920"},
      {"201 recipes", 1, 201, 0, "200"},
      {"negative length", -1, 1, 0, "配方"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectView p = Project();
    Recipe(*t_, c.items, c.recipes, c.type);
    const ParameterFile file = BuildRecipeFile(p, Addresses(p));
    // A search from the end limited to position 0 matches only at the start, so this tests for a
    // prefix.
    EXPECT_EQ(file.error.rfind("recipeFile.dat 配方: ", 0), 0u) << file.error;
    EXPECT_NE(file.error.find(c.named), std::string::npos) << file.error;
  }
  ProjectView p = Project();
  Recipe(*t_, 4095, 20, 0);  // 81900 words: fits
  EXPECT_EQ(BuildRecipeFile(p, Addresses(p)).error, "");
}

TEST_F(ParameterFilesTest, HistoryFileCollectorAndItems) {
  ProjectView p = Project();
  // A count of 1 is what makes the collector exist; 2 is tried at the end.
  t_->system.collectorCount = 1;
  project::HistoryCollector& h = t_->collector;
  h.sampleLength = 2;
  h.sampleTotal = 70000;
  // Mode 1 and the full notice below bring the trigger and notify addresses into use, so all three
  // addresses are checked.
  h.samplingMode = 1;
  h.intervalSeconds = 300;
  h.hourMinutes = 30;
  h.stopWhenFull = 1;
  h.notifyWhenFull = 1;
  h.fullLimitPercent = 90;
  h.readAddress = Lw(50);
  h.triggerBit = Lw(51);
  h.notifyBit = Lw(52);
  // The negative gain -15 and positive offset 25 test both sign bytes.
  h.channels[0] = {"\xCE\xC2\xB6\xC8", 2, 0, 5, 1, 1, -15, 1, 25, 0};
  // Item 32 lies beyond the sample length of 2 and is still expected in the file, at 40 + 45 * 31.
  h.channels[31] = {"last", 1, 0, 3, 0, 0, 1, 0, -1, 2};
  const ParameterFile file = BuildHistoryFile(p, Addresses(p));
  ASSERT_EQ(file.error, "");
  ASSERT_EQ(file.bytes.size(), 2048u);
  // The total of 70000 is 0x11170 and fills three of its four bytes.
  EXPECT_EQ(Mismatches(file.bytes, {{0, "02 00 01 11 70 01 01 2C 00 1E 01 01"},
                                    {12, kLw50 + " 00 64 57 00 00 33 00 64 57 00 00 34 01 5A"},
                                    {40, "CE C2 B6 C8 00"},
                                    {60, "02 05 01 01 FF FF FF F1 00 00 01 01 00 00 00 19 00 00 00 00"},
                                    {40 + 45 * 31, "6C 61 73 74"},
                                    {40 + 45 * 31 + 20, "01 03 00 00 00 00 00 01 00 00 00 00 FF FF FF FF 00 00 02 01"}}),
            "");
  t_->system.collectorCount = 2;  // only 1 is a collector
  EXPECT_EQ(BuildHistoryFile(p, Addresses(p)).bytes[30], 0) << "no collector";
}

TEST_F(ParameterFilesTest, LinkParaFilesForBothLinks) {
  ProjectView p = Project();
  // The interval 11 is just above the accepted range and -1 on the other link just below; both
  // must come out as 0.
  t_->links[0] = {.linkNumber = "1", .linkName = {}, .deviceMaker = 19, .deviceModel = 1, .addressInterval = 11,
                  .baudRate = 3, .dataBits = 1, .parity = 1, .stopBits = 0, .panelStation = 1, .plcStation = 2,
                  .commTimeMs = 255, .retries = 3, .addressMode = 1};  // 9600 8E1
  // Members that are not named keep their defaults, which the run below expects as 0.
  t_->links[1] = {.linkNumber = "2", .linkName = {}, .deviceMaker = 4, .deviceModel = 0, .addressInterval = -1,
                  .baudRate = 7, .dataBits = 1, .plcStation = 5, .commTimeMs = 20};
  const ParameterFile com1 = BuildLinkParaFile(p, 1);
  const ParameterFile com2 = BuildLinkParaFile(p, 2);
  ASSERT_EQ(com1.bytes.size(), 128u);
  ASSERT_EQ(com2.bytes.size(), 128u);
  const std::string check1 = "53 74 61 72 74 43 68 65 63 6B 43 4F 4D 31 30 30";  // StartCheckCOM100
  const std::string check2 = "53 74 61 72 74 43 68 65 63 6B 43 4F 4D 32 30 30";
  EXPECT_EQ(Mismatches(com1.bytes,
                       {{0, "01 01 01 01 01 01 01 01 01 03 00 01 01 00 01 02 FF 03 13 01 59 01 00 00 00"},  // 255 ms
                        {25, check1}}),
            "");
  // Compared from byte 9 only, where the two links differ.
  EXPECT_EQ(Mismatches(com2.bytes, {{9, "07 00 00 01 00 00 05 14 00 04 00 59 00"}, {25, check2}}), "");
  // The check text ends at byte 40.
  EXPECT_EQ(NonZero(com1.bytes, 41), 0u);
}

TEST_F(ParameterFilesTest, DamagedCountsAreRefused) {
  struct Case {
    // Changes fresh tables in each case, so one damage cannot hide another.
    const char* name;
    std::function<void(project::ProjectTables&)> damage;
    std::function<ParameterFile(ProjectView&, AddressEncoder&)> build;
    // Only the start of the message, because the last case goes on with the converters' own
    // reason.
    const char* error;
  } cases[] = {
      {"600 alarms", [](project::ProjectTables& t) { t.bitAlarms.sizeIndex = 600; },
       [](ProjectView& p, AddressEncoder& a) { return BuildAlarmFile(p, a); },
       "alarmFile.dat 数位报警登录: 600个超过上限512个"},
      {"15 transfers", [](project::ProjectTables& t) { t.transfers.count = 15; },
       [](ProjectView& p, AddressEncoder& a) {
         TrendGroupTable groups;
         return BuildTrendParaFile(p, groups, a);
       },
       "trendParaFile.dat 资料传输: 15个超过上限10个"},
      {"a collector of 999 items",
       [](project::ProjectTables& t) {
         t.system.collectorCount = 1;
         t.collector.sampleLength = 999;
       },
       [](ProjectView& p, AddressEncoder& a) { return BuildHistoryFile(p, a); },
       "HistoryFile.dat 历史数据收集器: 999个超过上限32个"},
      {"a transfer address the converters refuse",
       [](project::ProjectTables& t) {
         t.transfers.count = 1;
         // The source and trigger can be packed, so the target on link 1 is the address that
         // fails.
         t.transfers.entries[0] = Transfer(1, 1, 1, 1, Lw(1), {1, 1, 2, "1", "D"}, Lw(1));
       },
       [](ProjectView& p, AddressEncoder& a) {
         TrendGroupTable groups;
         return BuildTrendParaFile(p, groups, a);
       },
       "trendParaFile.dat 资料传输-第1项-目标地址: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectView p = Project();
    c.damage(*t_);
    const std::string error = c.build(p, Addresses(p)).error;
    // Prefix test, as the message may continue.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST_F(ParameterFilesTest, WritesEveryFileInOrderWholeOrNotAtAll) {
  kv::test::TempDir work("kv_parafiles");
  ProjectView p = Project();
  t_->screens[0].width = 801;
  t_->screens[0].height = 481;
  p.sheetCount = 1;
  p.folders.workFolder = work.path().string();
  const std::string compile = p.folders.CompileFolder();
  std::filesystem::create_directories(compile);
  TrendGroupTable groups;
  const CalendarTime now;
  // Must match the order in which WriteParameterFiles works, since the checks below compare whole
  // lists and use the index of each file.
  const std::vector<std::string> order = {"systemPara.dat",   "sheetPara.dat",    "trendParaFile.dat",
                                          "alarmFile.dat",    "com1ParaFile.dat", "com2ParaFile.dat",
                                          "recipeFile.dat",   "HistoryFile.dat"};
  // Lists the names in the order above and counts regular files only, so a folder standing in a
  // file's place is not taken as written.
  const auto present = [&] {
    std::vector<std::string> names;
    for (const std::string& name : order)
      if (std::filesystem::is_regular_file(compile + "/" + name)) names.push_back(name);
    return names;
  };
  ASSERT_EQ(WriteParameterFiles(p, groups, converters_, now), "");
  std::vector<std::string> withoutRecipe = order;
  // Index 6 is the recipe file.
  withoutRecipe.erase(withoutRecipe.begin() + 6);
  EXPECT_EQ(present(), withoutRecipe) << "no recipe file without recipes";
  EXPECT_EQ(kv::test::ReadFile(compile + "/com2ParaFile.dat").size(), 128u);

  // Switches recipes on, and they stay on for the loop below, where the recipe file has its turn
  // at failing.
  Recipe(*t_, 1, 1, 0);
  ASSERT_EQ(WriteParameterFiles(p, groups, converters_, now), "");
  EXPECT_EQ(present(), order);

  // A file that cannot be written stops the files after it; each is whole or missing.
  const std::string messages[] = {"创建页面参数文件错误!", "创建趋势图文件错误!", "创建报警文件错误!",
                                  "创建COM1参数错误!",     "创建COM2参数错误!",   "创建配方文件失败!",
                                  "创建历史数据文件错误!"};
  // Starts at 1 because the system parameter file has no entry in the messages; file i therefore
  // has message i - 1.
  for (size_t i = 1; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    // Clears the files of the previous round, so that what is present afterwards was written in
    // this one.
    for (const std::string& name : order) std::filesystem::remove_all(compile + "/" + name);
    std::filesystem::create_directory(compile + "/" + order[i]);  // a folder in the file's place
    // The expected text closes right after the path: a folder in the way is to be reported without
    // a system error text.
    EXPECT_EQ(WriteParameterFiles(p, groups, converters_, now),
              messages[i - 1] + std::string(" (") + compile + "/" + order[i] + ")");
    // Exactly the files before the blocked one, none after it.
    EXPECT_EQ(present(), std::vector<std::string>(order.begin(), order.begin() + long(i)));
    std::filesystem::remove(compile + "/" + order[i]);
  }
}

// A value that its one-byte field cannot hold stops the files there, naming the file and the
// field: the file is not written, and the panel never reads a value cut to a byte.
TEST_F(ParameterFilesTest, AValueBeyondItsByteIsRefused) {
  kv::test::TempDir work("kv_parafields");
  struct Case {
    const char* name;
    std::function<void(project::ProjectTables&, TrendGroupTable&)> set;
    const char* file;
    // The whole message is compared here, so the first failure has to be the one named.
    const char* error;
  } cases[] = {
      {"start screen 256", [](project::ProjectTables& t, TrendGroupTable&) { t.system.startScreen = 256; },
       "systemPara.dat", "systemPara.dat 系统参数-起始画面: 256超出范围0~255"},
      {"global macro 300",
       [](project::ProjectTables& t, TrendGroupTable&) {
         t.globalMacros.count = 2;
         // The first macro is valid and the second is not, which shows that errors count the
         // entries from 1.
         t.globalMacros.entries[0] = {1, 2};
         t.globalMacros.entries[1] = {2, 300};
       },
       "systemPara.dat", "systemPara.dat 全局宏-第2项-宏指令序号: 300超出范围0~255"},
      {"window placement -1", [](project::ProjectTables& t, TrendGroupTable&) { t.screens[0].placement = -1; },
       "sheetPara.dat", "sheetPara.dat 画面-第1项-位置: -1超出范围0~255"},
      {"trend graph on screen 300",
       [](project::ProjectTables&, TrendGroupTable& groups) {
         // Sets the count directly instead of using Append; the other fields keep their defaults.
         groups.count = 1;
         groups.entries[0].screen = 300;
       },
       "trendParaFile.dat", "trendParaFile.dat 趋势图-第1组-画面号: 300超出范围0~255"},
      {"transfer data type 256",
       [](project::ProjectTables& t, TrendGroupTable&) {
         t.transfers.count = 1;
         t.transfers.entries[0] = Transfer(1, 1, 256, 1, Lw(1), Lw(2), Lw(3));
       },
       "trendParaFile.dat", "trendParaFile.dat 资料传输-第1项-数据类型: 256超出范围0~255"},
      {"alarm scan of 3600 s",
       [](project::ProjectTables& t, TrendGroupTable&) {
         t.bitAlarms.sizeIndex = 1;
         // A valid address, because it is written before the scan time and its failure would be
         // the one kept.
         t.bitAlarms.readAddress = Lw(50);
         t.bitAlarms.scanSeconds = 3600;
       },
       "alarmFile.dat", "alarmFile.dat 数位报警登录-扫描时间: 3600超出范围0~255"},
      {"COM1 time of 300 ms", [](project::ProjectTables& t, TrendGroupTable&) { t.links[0].commTimeMs = 300; },
       "com1ParaFile.dat", "com1ParaFile.dat 通信口-通讯时间: 300超出范围0~255"},
      {"COM2 PLC station 256", [](project::ProjectTables& t, TrendGroupTable&) { t.links[1].plcStation = 256; },
       "com2ParaFile.dat", "com2ParaFile.dat 通信口-PLC站号: 256超出范围0~255"},
      {"recipe switch 256",
       [](project::ProjectTables& t, TrendGroupTable&) {
         // Without the recipe switch the file would be skipped and no error reported.
         Recipe(t, 1, 1, 0);
         t.recipes.readSameAsWrite = 256;
       },
       "recipeFile.dat", "recipeFile.dat 配方-读取地址同写出地址: 256超出范围0~255"},
      {"history limit of 300 %",
       [](project::ProjectTables& t, TrendGroupTable&) {
         t.system.collectorCount = 1;
         // The read address is in use once the collector exists and is written before the
         // percentage, so it has to convert.
         t.collector.readAddress = Lw(50);
         t.collector.fullLimitPercent = 300;
       },
       "HistoryFile.dat", "HistoryFile.dat 历史数据收集器-取满百分比: 300超出范围0~255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectView p = Project();
    t_->screens[0].width = 801;
    t_->screens[0].height = 481;
    p.sheetCount = 1;
    p.folders.workFolder = work.path().string();
    const std::string compile = p.folders.CompileFolder();
    // Empties the folder for each case, so a file left by an earlier case cannot be mistaken for
    // one written now.
    std::filesystem::remove_all(compile);
    std::filesystem::create_directories(compile);
    TrendGroupTable groups;
    c.set(*t_, groups);
    EXPECT_EQ(WriteParameterFiles(p, groups, converters_, CalendarTime{}), c.error);
    // Looks only at the refused file; those before it in the order are written as usual.
    EXPECT_FALSE(std::filesystem::exists(compile + "/" + c.file));
  }
}

}  // namespace
}  // namespace kv::compiler::test
