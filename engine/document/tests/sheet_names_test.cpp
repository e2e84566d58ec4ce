// Sheets found by name: the document's index of sheet names answers as a search through
// the sheets in their order would (the first sheet of the name, ASCII letters without
// regard to case) after every add, removal, move and rename, names shared by two sheets
// included, also while a host is told of a sheet's arrival or departure; a new sheet
// takes the name such a search gives; and a document read from a file with clashing
// sheet names renames them as before.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_xml.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"

namespace vx {
namespace {

VxSheet* FirstByScan(const VxDocument& doc, std::u16string_view name) {
    for (int i = 0; i < doc.GetSheetCount(); ++i)
        if (EqualNoCase(doc.GetSheet(i)->Name(), name)) return doc.GetSheet(i);
    return nullptr;
}

// Names that clash in ASCII case only, letters beyond ASCII that do not fold, and names
// that claim the numbers of new sheets' names (leading zeros, a tail after the digits,
// numbers too large to be kept, one that overflows).
const std::u16string kNames[] = {u"sheet1",  u"Sheet1",  u"SHEET2",        u"sheet3x",         u"sheet03",
                                 u"sheet",   u"sheetx",  u"sheet99999999", u"sheet2200000000", u"pump",
                                 u"Pump",    u"tank",    u"\u00e9t\u00e9",  u"\u00c9T\u00c9",     u"a"};

// The name a new sheet takes, worked out by a pass over the sheets in their order.
std::u16string NewNameByScan(const VxDocument& doc) {
    VxUnitList sheets(nullptr);
    for (int i = 0; i < doc.GetSheetCount(); ++i) sheets.Add(doc.GetSheet(i));
    std::u16string name = sheets.MakeUniqueName(u"sheet");
    sheets.Clear(false);
    return name;
}

int g_checks = 0;
int g_mismatches = 0;

void CheckEveryName(const VxDocument& doc) {
    std::vector<std::u16string> names(std::begin(kNames), std::end(kNames));
    for (int i = 0; i < doc.GetSheetCount(); ++i) names.push_back(doc.GetSheet(i)->Name());
    for (const std::u16string& n : names) {
        ++g_checks;
        if (doc.SheetByName(n) != FirstByScan(doc, n)) ++g_mismatches;
    }
}

int32_t LookUpOnSheetNews(VxDocument* doc, int32_t code, int32_t, void*) {
    if (code == kNotifyAddSheet || code == kNotifyDeleteSheet) CheckEveryName(*doc);
    return 0;
}

TEST(SheetNamesTest, LookupsAnswerAsASearchOfTheSheetsAfterEveryChange) {
    VxDocument doc(true);
    doc.SetHostCallback(&LookUpOnSheetNews);
    std::mt19937 random(11);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    g_checks = g_mismatches = 0;
    for (int step = 0; step < 3000; ++step) {
        const int count = doc.GetSheetCount();
        switch (pick(6)) {
        case 0: {
            const std::u16string expected = NewNameByScan(doc);
            VxSheet* sheet = doc.AddSheet(nullptr);
            ASSERT_NE(sheet, nullptr);
            if (sheet->Name() != expected) ++g_mismatches;
            break;
        }
        case 1: doc.AddSheet(kNames[pick(std::size(kNames))].c_str()); break;
        case 2:
            if (count > 0) doc.DeleteSheet(doc.GetSheet(pick(count)));
            break;
        case 3:
            if (count > 1) doc.MoveSheet(pick(count), pick(count));
            break;
        default:
            // A sheet renamed, to a name another sheet may bear already.
            if (count > 0) doc.GetSheet(pick(count))->SetName(kNames[pick(std::size(kNames))]);
            break;
        }
        CheckEveryName(doc);
        if (doc.GetSheetCount() > 12) doc.DeleteSheet(doc.GetSheet(0));
    }
    EXPECT_GT(g_checks, 30000);
    EXPECT_EQ(g_mismatches, 0);
    doc.SetHostCallback(nullptr);
}

TEST(SheetNamesTest, ClearedAndResetDocumentsFindNoSheet) {
    VxDocument doc(true);
    doc.AddSheet(u"one");
    doc.AddSheet(u"two");
    ASSERT_NE(doc.SheetByName(u"TWO"), nullptr);
    doc.Reset();
    EXPECT_EQ(doc.SheetByName(u"two"), nullptr);
    VxSheet* again = doc.AddSheet(u"two");
    EXPECT_EQ(doc.SheetByName(u"Two"), again);
}

TEST(SheetNamesTest, ReadSheetsWithClashingNamesAreRenamedAsBefore) {
    VxDocument doc(true);
    ASSERT_EQ(VxReadDocumentXml(doc, u"<vx version=\"723\"><sheet name=\"main\"/><sheet name=\"MAIN\"/><sheet/>"
                                     u"<sheet name=\"sheet1\"/><sheet name=\"Sheet1\"/><sheet name=\"main\"/></vx>"),
              0);
    std::vector<std::u16string> names;
    for (int i = 0; i < doc.GetSheetCount(); ++i) names.push_back(doc.GetSheet(i)->Name());
    const std::vector<std::u16string> expected = {u"main", u"sheet1", u"sheet2", u"sheet3", u"sheet4", u"sheet5"};
    EXPECT_EQ(names, expected);
    for (int i = 0; i < doc.GetSheetCount(); ++i) EXPECT_EQ(doc.SheetByName(names[i]), doc.GetSheet(i));
}

}  // namespace
}  // namespace vx
