// All project records together: the save builds every record before it stores any, the
// open reads them in order by the system settings' switches and the format version, and
// every table comes back from the XML and the binary project file.
#include "project/project_records.h"

#include <gtest/gtest.h>

#include "engine/document/vx_document_io.h"
#include "project/alarm_records.h"
#include "project/record_places.h"
#include "project_doc_support.h"
#include "tests/support/test_files.h"

namespace kv::project {
namespace {

// Saves tables into a document, loads them back and compares both the tables and the stored texts.
// Texts joins the hint of sheet 0 with the description and hint of the four border units, so one
// comparison covers them; it needs all four units to exist and leaves out the description of sheet
// 0, which the refusal test compares separately. SaveProjectRecords returns something that tests
// false on success and otherwise names the refused table. LoadProjectRecords is told the format
// version by its caller.
std::u16string Texts(const vx::VxDocument& doc) {
  std::u16string all = doc.GetSheet(0)->Hint();
  for (const char16_t* name : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"}) {
    const vx::VxUnit* u = FindBorderUnit(doc, name);
    all += u"|" + u->Description() + u"|" + u->Hint();
  }
  return all;
}

TEST(ProjectRecords, EveryTableSurvivesBothFileForms) {
  auto t = test::FullTables(3);
  auto doc = test::MakeProjectDocument(3);
  ASSERT_FALSE(SaveProjectRecords(*t, *doc));
  // Versions count from 1 and the stamps from 0: index 2 belongs to the version 3 that is passed
  // to the load below.
  EXPECT_EQ(HintText(FindBorderUnit(*doc, u"Lock3")), kFormatStamps[2]);
  test::ThroughBothFileForms(*doc, [&](const vx::VxDocument& loaded) {
    EXPECT_EQ(Texts(loaded), Texts(*doc));  // byte for byte, CR LF of the sources too
    auto back = test::NewTables();
    LoadProjectRecords(*back, loaded, 3);
    // Only three screens were saved. The load leaves other values in the later entries than fresh
    // tables have, so they are evened out before the whole tables are compared.
    for (size_t i = 3; i < back->screens.size(); ++i) back->screens[i] = t->screens[i];  // new screens'
    EXPECT_TRUE(*back == *t);
  });
}

TEST(ProjectRecords, ARefusedRecordChangesNothing) {
  // Each case spoils one field of otherwise good tables, such as a title of 41 characters. Entries
  // beyond a list's count are checked as well: only three transfers are in use, yet the bad value
  // in entry 9 is refused.
  const struct {
    const char* table;
    void (*spoil)(ProjectTables&);
  } cases[] = {
      {"ScreenTable", [](ProjectTables& t) { t.screens[2].title = std::string(41, 't'); }},
      {"RecipeTable", [](ProjectTables& t) { t.recipes.recipeCount = 9999; }},
      {"HistoryCollector", [](ProjectTables& t) { t.collector.collectorName = std::string(21, 'c'); }},
      {"DigitalAlarmArea", [](ProjectTables& t) { t.bitAlarms.entries[512].jumpScreen = 10000; }},
      {"AnalogAlarmArea", [](ProjectTables& t) { t.analogAlarms.entries[1].limitFraction = "123456"; }},
      {"DataTransferList", [](ProjectTables& t) { t.transfers.entries[9].count = 123456789; }},
      {"InitMacroList", [](ProjectTables& t) { t.initMacros.count = 17; }},
      {"MacroTable", [](ProjectTables& t) { t.macros.entries[199].source += "Kestrun1.0#_%Macrion*_^Save"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    auto t = test::FullTables(3);
    auto doc = test::MakeProjectDocument(3);
    // Saving empty tables first gives the document valid texts, so any record stored from the full
    // tables would show as a difference.
    ASSERT_FALSE(SaveProjectRecords(*test::NewTables(), *doc));
    const std::u16string before = Texts(*doc), screen = doc->GetSheet(0)->Description();
    // Set after `before` was taken: an old stamp, so that a save which stamps first and refuses
    // later is caught.
    FindBorderUnit(*doc, u"Lock3")->SetHint(u"Kestrun QVDraw1.0 2014.10");
    c.spoil(*t);
    auto error = SaveProjectRecords(*t, *doc);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->table, c.table);
    EXPECT_EQ(doc->GetSheet(0)->Description(), screen);
    EXPECT_EQ(HintText(FindBorderUnit(*doc, u"Lock3")), "Kestrun QVDraw1.0 2014.10");  // not even stamped
    // Texts includes this hint, and `before` holds the current stamp, so it has to be put back
    // before comparing.
    FindBorderUnit(*doc, u"Lock3")->SetHint(u"Kestrun QVDraw3.0 2015.04");
    EXPECT_EQ(Texts(*doc), before);
  }
}

TEST(ProjectRecords, SwitchesAndVersionsChooseTheReaders) {
  auto t = test::FullTables(1);
  auto doc = test::MakeProjectDocument(1);
  ASSERT_FALSE(SaveProjectRecords(*t, *doc));
  // Switched off and saved: the old texts stay in their units and are not read.
  t->system.recipesEnabled = 0;
  t->system.collectorCount = 0;
  ASSERT_FALSE(SaveProjectRecords(*t, *doc));
  // The unit still holds its old text, so the empty tables below come from the switches and not
  // from missing data.
  EXPECT_FALSE(DescriptionText(FindBorderUnit(*doc, u"Lock2")).empty());
  auto back = test::NewTables();
  LoadProjectRecords(*back, *doc, 3);
  EXPECT_EQ(back->recipes, RecipeTable{});
  EXPECT_EQ(back->collector, HistoryCollector{});
  EXPECT_EQ(back->bitAlarms, t->bitAlarms);

  // A version-2 project reads its alarms with the old layout.
  std::string old = "004" "2" "007" "001" "LW " "12      " + std::string(512, '0');
  // The old layout is plain ASCII, so widening it byte by byte is right. Its fields are padded to
  // fixed widths: "007" is read as 7, and the blanks after "LW" and "12" are dropped.
  FindBorderUnit(*doc, u"Lock1")->SetDescription(std::u16string(old.begin(), old.end()));
  // Loads into the tables already filled above, whose address was {1, 1, 5, "100", "D"}, so the
  // new address can only come from the old text.
  LoadProjectRecords(*back, *doc, 2);
  EXPECT_EQ(back->bitAlarms.readAddress, (StoredAddress{2, 1, 7, "12", "LW"}));
}

TEST(ProjectRecords, ClearingStartsFromEmptyRecords) {
  auto t = test::FullTables(1);
  // Marks entry 0, which FullTables leaves alone, to show that clearing passes over it while entry
  // 7 is emptied.
  t->bitAlarms.entries[0].alarmText = "entry 0 is the reset's";
  ClearRecordTables(*t);
  EXPECT_EQ(t->bitAlarms.entries[7], DigitalAlarmEntry{});
  EXPECT_EQ(t->bitAlarms.entries[0].alarmText, "entry 0 is the reset's");
  EXPECT_EQ(t->analogAlarms.entries[128], AnalogAlarmEntry{});
  EXPECT_EQ(t->recipes, RecipeTable{});
  EXPECT_EQ(t->collector, HistoryCollector{});
  EXPECT_EQ(t->macros, MacroTable{});
  EXPECT_EQ(t->macroVariables[0], MacroVariableTable{});
  EXPECT_EQ(t->transfers, DataTransferList{});
  EXPECT_EQ(t->globalMacros, GlobalMacroList{});
  // FullTables gives the same values on each call, so a second set serves as the untouched
  // original.
  EXPECT_EQ(t->links, test::FullTables(1)->links);  // the rest stays
}

}  // namespace
}  // namespace kv::project
