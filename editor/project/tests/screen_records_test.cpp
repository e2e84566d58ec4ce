// Screen records and the system settings record: golden records written by hand, the
// reading rules of short and old records, refusals that leave the document alone, hostile
// records, the border units and format stamps, and tables -> document -> XML and binary
// files -> tables.
#include "project/screen_records.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/document/vx_document_io.h"
#include "project/record_places.h"
#include "project_doc_support.h"
#include "tests/support/test_files.h"

namespace kv::project {
namespace {

// Text fields are left-aligned and filled with blanks to a fixed width in bytes, so each count
// passed here depends on the text before it: the picture name is 9 bytes + 41 = 50, the title
// "Main Screen 1" is 13 + 27 = 40.
std::string Blanks(size_t n) { return std::string(n, ' '); }

// Entry 1 of test::SampleTables, by hand.
const std::string kScreenRecord1 =
    "00000001" "16777214" "00000002" "00000255" "00065280"
    "\xB1\xB3\xBE\xB0" "1.bmp" + Blanks(41) +
    "00000001" "00000000" "00000001" "00000801" "00000481" "00000001" "00000007" "00000011"
    "00000021" "00000001" "00000000" +
    "Main Screen 1" + Blanks(27) + Blanks(30);

// The system settings of test::SampleTables, by hand.
std::string SystemRecord() {
  // The pieces follow each other without separators, so one wrong width shifts everything behind
  // it. A link takes 78 bytes: a 2-byte number, a 20-byte name and fourteen 4-digit numbers. The
  // second link therefore starts at offset 78 and its name at 80, an offset that
  // ShortAndOlderSystemSettings uses.
  std::string r;
  r += "1 COM1" + Blanks(16) + "0000" "0019" "0001" "0000" "0006" "0003" "0001" "0002" "0001"
       "0001" "0007" "0020" "0005" "0000";
  // Widths count bytes, not characters: COM2 is 4 bytes, the two double-byte characters are 4
  // more, and 12 blanks complete the 20.
  r += "2 COM2\xC1\xAC\xBD\xD3" + Blanks(12) + "0000" "0018" "0002" "0001" "0006" "0003" "0001"
       "0002" "0001" "0001" "0008" "0020" "0005" "0001";
  // From offset 156 the number width varies: eleven numbers of 4 digits, eight of 8, then a single
  // digit, ending at 265.
  r += "0017" "0001" "0481" "0801" "0002" "0050" "0060" "0010" "0005" "0001" "0001";
  r += "00000001" "00000022" "00000333" "00004444" "00055555" "00666666" "07777777" "88888888";
  r += "7";
  for (int k = 0; k < 10; ++k) {  // {k % 2, {k % 3, 1, 100 - k, 100 + k, "LW"}}
    char item[40];
    // One item is 36 bytes: four 4-digit numbers and two 10-byte texts, the first of them
    // left-aligned digits. For k = 3 the numbers are 0001, 0000, 0001 and 0097, followed by 103
    // and LW with their blanks. The terminator makes it 37, which fits the 40-byte buffer.
    std::snprintf(item, sizeof item, "%04d%04d0001%04d%-10d%-10s", k % 2, k % 3, 100 - k, 100 + k, "LW");
    r += item;
  }
  r += "0001" "0000" "0001";
  r += "0001" "0002" "0001" "0060" "0000" "0001" "0000" "3600";
  r += "0002" "0001" "0005" "0         " "4x        " "0002" "0001" "0005" "10        " "4x        "
       "0002" "0001" "0005" "20        " "4x        " "0002" "0001" "0005" "30        " "4x        ";
  for (int k = 0; k < 10; ++k) {  // {1 - k % 2, {1, 1, k, k, "D"}}
    char item[64];
    std::snprintf(item, sizeof item, "%04d00010001%04d%-10d%-10s", 1 - k % 2, k, k, "D");
    r += item;
  }
  // These 19 bytes and 363 blanks end at offset 1539, where ShortAndOlderSystemSettings cuts the
  // record to get an older one. Another 23 bytes and 100 blanks lead to 1662, where ten 8-digit
  // numbers start; the last 30 blanks end the record at 1772.
  r += "0001" "0001" "1" "0003" "1" "0004" "9" + Blanks(363);
  r += "1" "up123     " "1" "0" "1" "top8    " "1" + Blanks(100);
  r += "00001024" "00000600" "00000001" "00000000" "00000001" "00000000" "00000001" "00000000"
       "00000000" "00000001" + Blanks(30);
  return r;
}

TEST(ScreenRecords, GoldenScreenRecord) {
  auto t = test::SampleTables(3);
  std::string record;
  // The writers return an error that tests true when a field was refused, so ASSERT_FALSE here
  // means the record was written.
  ASSERT_FALSE(WriteScreenRecord(t->screens[1], 1, record));
  EXPECT_EQ(record, kScreenRecord1);
  EXPECT_EQ(record.size(), kScreenRecordSize);
  ScreenTableEntry back;
  ReadScreenRecord(record, back);
  EXPECT_EQ(back, t->screens[1]);  // the two-word title stays whole
  EXPECT_EQ(back.title, "Main Screen 1");
}

TEST(ScreenRecords, ScreenFieldsAtTheirLimits) {
  ScreenTableEntry e;
  e.backColor = 16777215;
  e.pictureName = std::string(50, 'p');  // exactly the width: no padding
  e.title = "   ";                       // blanks only read as empty
  std::string record;
  ASSERT_FALSE(WriteScreenRecord(e, 0, record));
  EXPECT_EQ(record.substr(8, 8), "16777215");
  EXPECT_EQ(record.substr(40, 50), std::string(50, 'p'));
  ScreenTableEntry back;
  // The old title shows that reading a blank field clears the target instead of leaving it as it
  // was.
  back.title = "old";
  ReadScreenRecord(record, back);
  EXPECT_EQ(back.pictureName, std::string(50, 'p'));
  EXPECT_EQ(back.title, "");
  e.pictureName += "p";
  // The entry number does not affect the record; it comes back in the error so that the message
  // can name the entry.
  auto error = WriteScreenRecord(e, 4, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Text(), "ScreenTable entry 4, pictureName: 51 bytes, the field holds 50");
  e.pictureName = "ok";
  // Nine digits for an 8-digit field. The picture name had to be made valid first, because the
  // error names just one field.
  e.width = 123456789;
  error = WriteScreenRecord(e, 4, record);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->field, "width");
}

TEST(ScreenRecords, GoldenSystemSettingsRecord) {
  auto t = test::SampleTables(1);
  std::string record;
  ASSERT_FALSE(WriteSystemSettingsRecord(*t, record));
  const std::string golden = SystemRecord();
  // The handwritten text is measured first, and ASSERT stops the test there, so a miscounted blank
  // in SystemRecord is not mistaken for a fault of the writer.
  ASSERT_EQ(golden.size(), kSystemSettingsRecordSize);
  EXPECT_EQ(record, golden);
  // Reading into new tables rather than a second set of samples makes the comparisons below depend
  // on what the record supplies.
  auto back = test::NewTables();
  ReadSystemSettingsRecord(record, *back);
  EXPECT_EQ(back->links, t->links);
  EXPECT_EQ(back->system, t->system);
  EXPECT_EQ(back->access, t->access);
  EXPECT_EQ(back->hmiStatus, t->hmiStatus);
  EXPECT_EQ(back->plcControl, t->plcControl);
  EXPECT_EQ(back->clock, t->clock);
}

TEST(ScreenRecords, SystemSettingsRefusals) {
  // Each case breaks one field of otherwise valid tables. Most are one character too wide: 21
  // bytes for a 20-byte name, 10000 or -1000 for four places (the sign takes one), 10 or -1 for
  // one place. The number "a\xFF" would fit its 10 bytes and is refused for its content. Entry -1
  // marks a table that has no entries.
  const struct {
    const char* table;
    int entry;
    const char* field;
    void (*spoil)(ProjectTables&);
  } cases[] = {
      {"LinkSettings", 1, "linkName", [](ProjectTables& t) { t.links[1].linkName = std::string(21, 'n'); }},
      {"LinkSettings", 0, "plcStation", [](ProjectTables& t) { t.links[0].plcStation = 10000; }},
      {"SystemSettings", -1, "levelPasswords", [](ProjectTables& t) { t.system.levelPasswords[3] = 123456789; }},
      {"SystemSettings", -1, "defaultUserLevel", [](ProjectTables& t) { t.system.defaultUserLevel = 10; }},
      {"HmiStatusTable", 9, "type", [](ProjectTables& t) { t.hmiStatus[9].address.type = "TOOLONGTYPE"; }},
      {"ClockSettings", 3, "number", [](ProjectTables& t) { t.clock.clockAddresses[3].number = "a\xFF"; }},
      {"PlcControlTable", 0, "station", [](ProjectTables& t) { t.plcControl[0].address.station = -1000; }},
      {"AccessSettings", -1, "uploadNeedsPassword", [](ProjectTables& t) { t.access.uploadNeedsPassword = -1; }},
      {"SystemSettings", -1, "compileMode", [](ProjectTables& t) { t.system.compileMode = 12; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto t = test::SampleTables(1);
    c.spoil(*t);
    auto doc = test::MakeProjectDocument(1);
    // The system record is kept in the Hint of sheet 0. A known text there shows that a refusal
    // comes before anything is written.
    doc->GetSheet(0)->SetHint(u"before");
    auto error = SaveSystemSettings(*t, *doc);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->table, c.table);
    EXPECT_EQ(error->entry, c.entry);
    EXPECT_EQ(error->field, c.field);
    EXPECT_EQ(doc->GetSheet(0)->Hint(), u"before");
  }
}

// Older projects: a record without the access fields, one whose switches stop early.
TEST(ScreenRecords, ShortAndOlderSystemSettings) {
  auto t = test::SampleTables(1);
  std::string record;
  ASSERT_FALSE(WriteSystemSettingsRecord(*t, record));

  auto old = test::SampleTables(1);
  // The cut falls right behind the 363 blanks, so the access fields, the custom size and the
  // switches are all absent. Absent does not mean untouched: access and the custom size are reset,
  // and the switches take their start-up values, with the mouse pointer and level lock on.
  ReadSystemSettingsRecord(record.substr(0, 1539), *old);
  EXPECT_EQ(old->access, AccessSettings{});
  EXPECT_EQ(old->system.customWidth, 0);
  EXPECT_EQ(old->system.customHeight, 0);
  EXPECT_EQ(old->system.retainHistoryData + old->system.retainInternalRegisters + old->system.englishKeyboard +
                old->system.highSpeedLink1,
            0);
  EXPECT_EQ(old->system.showMousePointer, 1);
  EXPECT_EQ(old->system.showLevelLock, 1);
  EXPECT_EQ(old->system.compileMode, 1);  // kept
  EXPECT_EQ(old->system.panelModel, 17);  // read

  std::string stopped = record;
  // Offset 1702 is the sixth of the 8-digit numbers that start at 1662 (1662 + 5 * 8). The numbers
  // before it, such as the custom width and the three retain switches, are still read; the
  // switches from the blank on get their start-up values, even though digits follow it.
  stopped.replace(1702, 8, Blanks(8));
  auto partly = test::NewTables();
  // Set to 0 so that the 1 expected below has to come from the read.
  partly->system.compileMode = 0;
  ReadSystemSettingsRecord(stopped, *partly);
  EXPECT_EQ(partly->system.retainHistoryData, 1);
  EXPECT_EQ(partly->system.retainHistoryAlarms, 0);
  EXPECT_EQ(partly->system.retainInternalRegisters, 1);
  EXPECT_EQ(partly->system.showMousePointer, 1);
  EXPECT_EQ(partly->system.highSpeedLink1, 0);
  EXPECT_EQ(partly->system.showLevelLock, 1);
  EXPECT_EQ(partly->system.englishKeyboard, 0);
  EXPECT_EQ(partly->system.customWidth, 1024);
  EXPECT_EQ(partly->system.compileMode, 1);

  std::string blankName = record;
  blankName.replace(80, 20, Blanks(20));
  ReadSystemSettingsRecord(blankName, *partly);
  // An all-blank link name reads as one blank, unlike a screen title, which becomes empty.
  EXPECT_EQ(partly->links[1].linkName, " ");
  EXPECT_EQ(partly->links[0].linkName, "COM1");
}

// Bad records give defined tables and touch nothing outside them.
TEST(ScreenRecords, HostileSystemSettings) {
  const std::string good = SystemRecord();
  std::string across = good;
  across.replace(2, 20, std::string(19, 'x') + "\xD6");  // a character across the link name's end
  across[22] = '\xD0';
  const std::string records[] = {
      std::string(1772, 'x'),   std::string(10 << 20, '9'), good.substr(0, 100), "-",
      good.substr(0, 1700),     across,                     std::string(1772, '\xFF'),
  };
  // The cuts at 100 and 1700 end right behind the second link's name and inside the number at
  // 1694. Whatever the bytes are, a text may not grow beyond its field: 20 for the name, 10 for
  // the address type.
  for (const std::string& record : records) {
    auto t = test::NewTables();
    ReadSystemSettingsRecord(record, *t);
    EXPECT_LE(t->links[0].linkName.size(), 20u);
    EXPECT_LE(t->hmiStatus[9].address.type.size(), 10u);
  }
  auto t = test::NewTables();
  ReadSystemSettingsRecord(across, *t);
  // The character's first byte is at offset 21, the last of the name, and its second at 22, in the
  // next field. The half inside the name is dropped, leaving 19 bytes.
  EXPECT_EQ(t->links[0].linkName, std::string(19, 'x'));
  EXPECT_EQ(t->links[0].connectionKind, 0);
  ReadSystemSettingsRecord(std::string(10 << 20, '9'), *t);
  // Ten megabytes of digits still give values of the field's width only: eight digits here, two
  // characters for the link number.
  EXPECT_EQ(t->system.levelPasswords[7], 99999999);
  EXPECT_EQ(t->links[0].linkNumber, "99");
}

TEST(ScreenRecords, ScreenTableThroughTheDocument) {
  auto t = test::SampleTables(3);
  auto doc = test::MakeProjectDocument(3);
  ASSERT_FALSE(SaveScreenTable(*t, *doc));
  EXPECT_EQ(DescriptionText(doc->GetSheet(1)), kScreenRecord1);
  auto back = test::SampleTables(0);
  LoadScreenTable(*back, *doc);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back->screens[size_t(i)], t->screens[size_t(i)]) << i;
  // The document has three sheets, so entry 3 has no record and becomes a new screen's entry,
  // built from the system settings in the same tables.
  EXPECT_EQ(back->screens[3], NewScreenEntry(back->system));

  // A sheet without a record ends the load; from it on the entries are a new screen's.
  doc->GetSheet(1)->SetDescription(u"");
  auto stale = test::SampleTables(3);
  LoadScreenTable(*stale, *doc);
  EXPECT_EQ(stale->screens[0], t->screens[0]);
  EXPECT_EQ(stale->screens[1], NewScreenEntry(stale->system));
  // Sheet 2 still holds a valid record, but the load stopped at sheet 1 and does not resume.
  EXPECT_EQ(stale->screens[2], NewScreenEntry(stale->system));

  // A refused entry changes no sheet.
  t->screens[2].title = std::string(41, 't');
  doc->GetSheet(0)->SetDescription(u"before");
  auto error = SaveScreenTable(*t, *doc);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->entry, 2);
  EXPECT_EQ(doc->GetSheet(0)->Description(), u"before");
}

TEST(ScreenRecords, EmptyAndMissingPlaces) {
  auto doc = test::MakeProjectDocument(1, false);
  auto t = test::SampleTables(1);
  auto before = std::make_unique<ProjectTables>(*t);
  LoadSystemSettings(*t, *doc);  // an empty Hint of sheet 0
  EXPECT_EQ(*t, *before);
  vx::VxDocument empty(true);
  LoadSystemSettings(*t, empty);
  LoadScreenTable(*t, empty);
  // No error only means that no field was refused; it does not prove that a record was stored.
  EXPECT_FALSE(SaveSystemSettings(*t, empty));
  EXPECT_FALSE(SaveScreenTable(*t, empty));
  EXPECT_EQ(FindBorderUnit(empty, u"Lock1"), nullptr);
  EXPECT_EQ(FindBorderUnit(*doc, u"Lock1"), nullptr);  // sheet 0 without units

  // Duplicate names: the first in index order; names compare with case.
  auto dup = test::MakeProjectDocument(2);
  vx::VxUnit* first = FindBorderUnit(*dup, u"Lock1");
  vx::VxUnit* second = test::AddNamedUnit(*dup->GetSheet(0), u"x");
  second->StoreName(u"Lock1");
  EXPECT_EQ(FindBorderUnit(*dup, u"Lock1"), first);
  EXPECT_EQ(FindBorderUnit(*dup, u"lock1"), nullptr);
  test::AddNamedUnit(*dup->GetSheet(1), u"Lock9");
  EXPECT_EQ(FindBorderUnit(*dup, u"Lock9"), nullptr);  // only sheet 0 counts
}

TEST(ScreenRecords, FormatStampsAndLock) {
  const struct {
    std::string stamp;
    std::optional<int> version;
  } cases[] = {
      {"", 3},
      {"Kestrun QVDraw1.0 2014.10", 1},
      {"Kestrun QVDraw3.0 2015.03", 2},
      {"Kestrun QVDraw3.0 2015.04", 3},
      {"x Kestrun QVDraw3.0 2015.04 Kestrun QVDraw1.0 2014.10", 3},  // the last stamp of the list decides
      {"Kestrun QVDraw3.0 2015.03Kestrun QVDraw1.0 2014.10", 2},
      {"Kestrun QVDraw2.0", std::nullopt},
  };
  // The stamps are searched for inside the text and ranked by version, not by position: with
  // versions 3 and 1 both present the result is 3, although 1 stands last. An empty text counts as
  // version 3, an unknown stamp gives no version.
  for (const auto& c : cases) EXPECT_EQ(FormatVersionOfStamp(c.stamp), c.version) << c.stamp;

  auto doc = test::MakeProjectDocument(1);
  FindBorderUnit(*doc, u"Lock3")->SetHint(u"Kestrun QVDraw1.0 2014.10");
  SaveProjectStamps(*doc, "1abc");
  EXPECT_EQ(HintText(FindBorderUnit(*doc, u"Lock3")), "Kestrun QVDraw3.0 2015.04");
  EXPECT_EQ(LoadProjectLock(*doc), "1abc");
  // Without the border units there is nowhere to put the stamps. The save passes silently, and the
  // lock reads back as empty text.
  auto bare = test::MakeProjectDocument(1, false);
  SaveProjectStamps(*bare, "0");
  EXPECT_EQ(LoadProjectLock(*bare), "");
}

// Tables -> document -> XML and binary files -> document -> tables.
TEST(ScreenRecords, TablesSurviveTheDocumentFiles) {
  auto t = test::SampleTables(3);
  t->links[1].linkName = "COM2\xC1\xAC\xBD\xD3";
  auto doc = test::MakeProjectDocument(3);
  ASSERT_FALSE(SaveScreenTable(*t, *doc));
  ASSERT_FALSE(SaveSystemSettings(*t, *doc));
  SaveProjectStamps(*doc, "0");
  test::ThroughBothFileForms(*doc, [&](const vx::VxDocument& loaded) {
    EXPECT_EQ(loaded.GetSheet(0)->Hint(), doc->GetSheet(0)->Hint());
    auto back = test::NewTables();
    // The system settings are loaded before the screens because entries without a sheet are filled
    // from them.
    LoadSystemSettings(*back, loaded);
    LoadScreenTable(*back, loaded);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back->screens[size_t(i)], t->screens[size_t(i)]);
    EXPECT_EQ(back->links, t->links);
    EXPECT_EQ(back->system, t->system);
    EXPECT_EQ(back->access, t->access);
    EXPECT_EQ(back->hmiStatus, t->hmiStatus);
    EXPECT_EQ(back->plcControl, t->plcControl);
    EXPECT_EQ(back->clock, t->clock);
    EXPECT_EQ(FormatVersionOfStamp(HintText(FindBorderUnit(loaded, u"Lock3"))), 3);
  });
}

}  // namespace
}  // namespace kv::project
