// The transfer and macro records of "Lock4": golden records written by hand, the fixed and
// searched places of the macro lists, the slot order of the macro table, refusals, and
// records cut, oversized or without their markers.
#include "project/macro_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "project/record_places.h"
#include "golden_records.h"
#include "project_doc_support.h"

namespace kv::project {
namespace {

using test::Padded;

using test::Blanks;
using namespace test::golden;
// Three digits with leading zeros, the form of a macro number in the macro list.
std::string Printf3(int value) { return test::Printf("%03d", value); }
// Comparing with the golden text before reading back matters: a writer and reader that share the
// same wrong position would still pass a round trip alone.
TEST(MacroRecords, GoldenTransferRecord) {
  auto t = test::FullTables(1);
  std::string record;
  ASSERT_FALSE(WriteTransferAndMacroRecord(*t, record));
  EXPECT_EQ(record, TransferRecord());
  auto back = test::NewTables();
  ReadTransferAndMacroRecord(record, *back);
  EXPECT_EQ(back->transfers, t->transfers);
  EXPECT_EQ(back->globalMacros, t->globalMacros);
  EXPECT_EQ(back->initMacros, t->initMacros);
}

// A reset project has neither list flag set, so no marker appears: ten entries of 102 bytes and
// 5000 blanks make 6020.
TEST(MacroRecords, NewProjectTransferRecord) {
  auto t = test::NewTables();
  ResetProjectTables(*t, {});
  std::string record;
  ASSERT_FALSE(WriteTransferAndMacroRecord(*t, record));
  std::string golden;
  for (int i = 0; i < 10; ++i) golden += kEmptyTransfer;
  EXPECT_EQ(record, golden + Blanks(5000));
  EXPECT_EQ(record.size(), 6020u);
}

// The lists have no fixed length, so the place of the init list depends on the global list before
// it. The cases cover an empty global list, none at all and one with three entries, each written,
// compared and read back.
TEST(MacroRecords, MacroListPlaces) {
  const struct {
    const char* name;
    int global, globalCount, init;
    std::string after1019;  // what the writer puts behind the transfers
  } cases[] = {
      {"flagged empty global list", 1, 0, 0, "ExsitGoableMacrio" "1" "00"},
      {"init list alone at 1020", 0, 0, 1, "ExsitInitMacrio" "1" "01" "199" "02"},
      {"init list behind three globals", 1, 3, 1,
       "ExsitGoableMacrio" "1" "03" "000" "01" "001" "02" "002" "03" "ExsitInitMacrio" "1" "01" "199" "02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = test::NewTables();
    t->globalMacros.hasGlobalMacros = c.global;
    t->globalMacros.count = c.globalCount;
    // The struct holds the macro number first and the slot second, while the record has the slot
    // first: {1, 0} is written as "000" "01".
    for (int i = 0; i < c.globalCount; ++i) t->globalMacros.entries[size_t(i)] = {i + 1, i};
    t->initMacros.hasInitMacros = c.init;
    t->initMacros.count = c.init;
    if (c.init) t->initMacros.entries[0] = {2, 199};
    std::string record;
    ASSERT_FALSE(WriteTransferAndMacroRecord(*t, record));
    // Leaves out the 1020 bytes of transfers in front and the 5000 blanks behind. In the first
    // case the record has 6040 bytes, and the 20 that remain are marker, flag and count.
    EXPECT_EQ(record.substr(1020, record.size() - 6020), c.after1019);
    auto back = test::NewTables();
    back->globalMacros.hasGlobalMacros = 1;  // cleared when its marker is missing
    back->globalMacros.count = 5;
    ReadTransferAndMacroRecord(record, *back);
    EXPECT_EQ(back->globalMacros, t->globalMacros);
    EXPECT_EQ(back->initMacros, t->initMacros);
  }
  // The global list is read at 1037 wherever its marker stands; a record shorter than 1037
  // leaves it alone.
  auto t = test::NewTables();
  std::string r;
  for (int i = 0; i < 10; ++i) r += kEmptyTransfer;
  // Seventeen other characters fill the marker's usual place, so the flag still lies at 1037. The
  // marker itself stands behind the list, which is enough for the reader to accept it.
  r += "xxxxxxxxxxxxxxxxx" "1" "01" "007" "04" "ExsitGoableMacrio";
  ReadTransferAndMacroRecord(r, *t);
  EXPECT_EQ(t->globalMacros.count, 1);
  // "007" "04" is slot 7 and macro number 4.
  EXPECT_EQ(t->globalMacros.entries[0], (MacroSlotRef{4, 7}));
  ReadTransferAndMacroRecord(r.substr(0, 1036), *t);
  EXPECT_EQ(t->globalMacros.count, 1);
  // Counts beyond a list, letters in flags.
  ReadTransferAndMacroRecord(r.substr(0, 1020) + "ExsitGoableMacrio" "x" "99" + std::string(400, '1'), *t);
  EXPECT_EQ(t->globalMacros.hasGlobalMacros, 0);
  // The stored count of 99 is reduced to the 64 macros a list can hold.
  EXPECT_EQ(t->globalMacros.count, 64);
  // Each entry reads five ones, slot 111 and number 11.
  EXPECT_EQ(t->globalMacros.entries[63], (MacroSlotRef{11, 111}));
  // The 64 entries use 320 of the 400 ones; the rest must not reach the next entry.
  EXPECT_EQ(t->globalMacros.entries[64], (MacroSlotRef{-1, -1}));
  // An empty record clears the transfers and both lists.
  t->transfers.entries[3].mode = 2;
  // Set beforehand, so the zeros below prove that the reader clears the entries and the count.
  t->transfers.count = 4;
  ReadTransferAndMacroRecord("", *t);
  EXPECT_EQ(t->transfers.entries[3].mode, 0);
  EXPECT_EQ(t->transfers.count, 0);
  EXPECT_EQ(t->globalMacros.count, 0);
}

TEST(MacroRecords, TransferStationBeforeDeviceAndRefusals) {
  auto t = test::NewTables();
  // The struct has the device before the station, the record the station before the device.
  // Different values, 2 and 345, make a swap visible.
  t->transfers.entries[0].sourceAddress = {1, 2, 345, "9", "D"};  // device 2, station 345
  t->transfers.entries[0].mode = 1;
  std::string record;
  ASSERT_FALSE(WriteTransferAndMacroRecord(*t, record));
  // Position 46 is the second address of entry 0: 18 bytes of head and 28 of the first address lie
  // before it.
  EXPECT_EQ(record.substr(46, 7), "1" "345" "002");
  auto back = test::NewTables();
  ReadTransferAndMacroRecord(record, *back);
  EXPECT_EQ(back->transfers.entries[0].sourceAddress, t->transfers.entries[0].sourceAddress);
  // The record has no place for a count, so the reader derives it from the entries.
  EXPECT_EQ(back->transfers.count, 1);

  t->transfers.entries[4].targetAddress.link = 100;  // no address: three digits in one place
  auto error = WriteTransferAndMacroRecord(*t, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->table, "DataTransferList");
  EXPECT_EQ(error->entry, 4);
  EXPECT_EQ(error->field, "targetAddress.link");
  // Entry 4 is repaired first, because the earlier refusal would otherwise be reported again
  // instead of the one for the list.
  t->transfers.entries[4].targetAddress.link = 1;
  t->globalMacros.hasGlobalMacros = 1;
  // One more than the 64 macros a list can hold.
  t->globalMacros.count = 65;
  error = WriteTransferAndMacroRecord(*t, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->table, "GlobalMacroList");
}

// Deleting entry 1 of 3 moves entry 2 up and clears the place it leaves, so the used entries stay
// without a gap. Index 2 is ignored in the loop because it equals the new count.
TEST(MacroRecords, DeleteTransferEntry) {
  auto t = test::FullTables(1);
  const DataTransferEntry third = t->transfers.entries[2];
  DeleteTransferEntry(t->transfers, 1);
  EXPECT_EQ(t->transfers.count, 2);
  EXPECT_EQ(t->transfers.entries[1], third);
  for (int k = 2; k < 10; ++k) EXPECT_EQ(t->transfers.entries[size_t(k)], DataTransferEntry{});
  for (const int index : {-1, 2, 10}) DeleteTransferEntry(t->transfers, index);  // not a used entry
  EXPECT_EQ(t->transfers.count, 2);
}

TEST(MacroRecords, GoldenMacroListRecord) {
  auto t = test::FullTables(1);
  std::string record;
  ASSERT_FALSE(WriteMacroListRecord(*t, record));
  EXPECT_EQ(record, MacroListRecord());
  auto back = test::NewTables();
  // Reading into new tables shows that slot 199 is restored as well: the uncompiled macro must
  // return to the end of the table, not to the slot behind the compiled ones.
  ReadMacroListRecord(record, *back);
  EXPECT_EQ(back->macros, t->macros);
  EXPECT_EQ(back->macroVariables, t->macroVariables);
  EXPECT_EQ(back->macros.entries[0].source, "int a = 1;\r\n  /* 100% #1 */\r\n");
  ReadMacroListRecord("", *back);
  EXPECT_EQ(back->macros.compiledCount + back->macros.uncompiledCount, 0);
}

// Each case spoils one value of otherwise good tables and names the field and entry that must be
// reported. Entry -1 stands for the table as a whole. A wrong uncompiled count is reported under
// compiledCount too, since the two are checked together.
TEST(MacroRecords, MacroListRefusals) {
  const struct {
    const char* field;
    int entry;
    // Limits just exceeded by the cases: 200 compiled plus 1 uncompiled macro in 200 slots, 41
    // bytes for a name of 40, 52 rows where 51 stand for 50 variables, and 10 in a place for one
    // digit. A marker inside a source is refused because reading would end there.
    void (*spoil)(ProjectTables&);
  } cases[] = {
      {"source", 1, [](ProjectTables& t) { t.macros.entries[1].source = "a Kestrun1.0#_%Macrion*_^Save b"; }},
      {"source", 199, [](ProjectTables& t) { t.macros.entries[199].source = "\xFF"; }},
      {"compiledCount", -1, [](ProjectTables& t) { t.macros.compiledCount = 200; }},
      {"compiledCount", -1, [](ProjectTables& t) { t.macros.uncompiledCount = -1; }},
      {"name", 0, [](ProjectTables& t) { t.macros.entries[0].name = std::string(41, 'n'); }},
      {"variableRows", 0, [](ProjectTables& t) { t.macroVariables[0].variableRows = 52; }},
      {"variables.link", 0, [](ProjectTables& t) { t.macroVariables[0].variables[2].link = 100; }},
      {"reserved1", 199, [](ProjectTables& t) { t.macros.entries[199].reserved[0] = 10; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto t = test::FullTables(1);
    c.spoil(*t);
    std::string record;
    auto error = WriteMacroListRecord(*t, record);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->table, "MacroTable");
    EXPECT_EQ(error->field, c.field);
    EXPECT_EQ(error->entry, c.entry);
  }
}

// Records the writer never makes: read up to what they hold, inside the tables.
TEST(MacroRecords, CutAndHostileMacroLists) {
  const std::string good = MacroListRecord();
  const size_t secondMacro = good.find("002Loop");
  // The expected counts are those of the macros found complete, not those the record claims:
  // "300300" announces 600 macros, but one is there. In "x2y1zz" the first field starts with a
  // letter and gives 0, the second gives 1. The last case loses 26 bytes of the final variable,
  // which lies behind the macros, so their counts stay.
  const struct {
    const char* name;
    std::string record;
    int compiled, uncompiled;
  } cases[] = {
      {"cut inside the second macro", good.substr(0, secondMacro + 20), 1, 0},
      {"no end marker at all", "001000" "007" + Padded("m", 40) + "source without an end", 0, 0},
      {"300 macros of one marker", "300300" + ("001" + Padded("m", 40) + kMarker + std::string(31, '0')), 1, 0},
      {"letters in the counts", "x2y1zz" + good.substr(6), 0, 1},
      {"cut inside the variables", good.substr(0, good.size() - 60), 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = test::NewTables();
    ReadMacroListRecord(c.record, *t);
    EXPECT_EQ(t->macros.compiledCount, c.compiled);
    EXPECT_EQ(t->macros.uncompiledCount, c.uncompiled);
  }
  auto t = test::NewTables();
  ReadMacroListRecord(good.substr(0, secondMacro + 20), *t);
  // The macro before the cut is complete and must be kept.
  EXPECT_EQ(t->macros.entries[0].name, "Init_1");
  EXPECT_EQ(t->macroVariables[0].variableRows, 0);  // the lists lie behind every macro

  // 99 rows: 50 variables kept, the next list still found behind all 98.
  std::string rows = "001000" "001" + Padded("m", 40) + kMarker + std::string(31, '0') + "99";
  // 99 rows announce 98 variables of 35 bytes each.
  for (int i = 0; i < 98; ++i) rows += Padded("v" + std::to_string(i), 35);
  ReadMacroListRecord(rows, *t);
  // 50 variables kept are stored as 51 rows, one more than their number.
  EXPECT_EQ(t->macroVariables[0].variableRows, 51);
  EXPECT_EQ(t->macroVariables[0].variables[49].name, "v49");

  // A 10 MB Hint: 200 macros of 50 KB each, read in one pass.
  std::string big = "200000";
  // The header "200000" means 200 compiled and no uncompiled macros, which fills the table
  // completely.
  for (int i = 0; i < 200; ++i) big += Printf3(i) + Padded("m" + std::to_string(i), 40) + std::string(50000, '#') + kMarker + std::string(31, '0');
  const auto start = std::chrono::steady_clock::now();
  ReadMacroListRecord(big, *t);
  // A wide bound, meant for the growth and not the exact speed: copying the rest of the record for
  // each macro would move about 1 GB.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(t->macros.compiledCount, 200);
  EXPECT_EQ(t->macros.entries[199].name, "m199");
  EXPECT_EQ(t->macros.entries[199].source.size(), 50000u);
}

TEST(MacroRecords, Lock4MissingOrTwice) {
  auto t = test::FullTables(1);
  auto doc = test::MakeProjectDocument(1);
  // The document already has a "Lock4", so this adds a second one behind it.
  vx::VxUnit* second = test::AddNamedUnit(*doc->GetSheet(0), u"Lock4");
  ASSERT_FALSE(SaveTransferAndMacroSettings(*t, *doc));
  ASSERT_FALSE(SaveMacroList(*t, *doc));
  // One unit carries both records, the transfers in its Description and the macro table in its
  // Hint.
  EXPECT_EQ(DescriptionText(FindBorderUnit(*doc, u"Lock4")), TransferRecord());
  EXPECT_EQ(HintText(FindBorderUnit(*doc, u"Lock4")), MacroListRecord());
  EXPECT_EQ(second->Description(), u"");  // the first of the two carries the records
  // A readable record that differs from the saved one: if the loader took the second unit, the
  // macros would not match.
  second->SetHint(u"001000");
  auto back = test::NewTables();
  LoadTransferAndMacroSettings(*back, *doc);
  LoadMacroList(*back, *doc);
  EXPECT_EQ(back->macros, t->macros);
  EXPECT_EQ(back->transfers, t->transfers);

  // Without the unit the readers take an empty record.
  auto bare = test::MakeProjectDocument(1, false);
  // The tables still hold the values loaded above, so the zeros below show that a missing unit
  // clears them.
  LoadTransferAndMacroSettings(*back, *bare);
  LoadMacroList(*back, *bare);
  EXPECT_EQ(back->transfers.count, 0);
  EXPECT_EQ(back->globalMacros.count, 0);
  EXPECT_EQ(back->macros.compiledCount, 0);
  // Saving without the unit reports no error and stores nothing.
  EXPECT_FALSE(SaveMacroList(*t, *bare));
}

}  // namespace
}  // namespace kv::project
