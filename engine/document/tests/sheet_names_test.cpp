// Sheets found by name: the document's index of sheet names answers as a search through
// the sheets in their order would (the first sheet of the name, ASCII letters without
// regard to case) after every add, removal, move and rename, names shared by two sheets
// included, also while a host is told of a sheet's arrival or departure; a new sheet
// takes the name such a search gives; and a document read from a file with clashing
// sheet names renames them as before, and a loaded one finds its sheets as a search would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/control/vx_notifications.h"
#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_binary.h"
#include "engine/document/vx_document_io.h"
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

// A host that renames every other sheet as it joins, without looking any sheet up.
int32_t RenameOnSheetNews(VxDocument* doc, int32_t code, int32_t, void* sheet) {
    if (code == kNotifyAddSheet && doc->GetSheetCount() % 2 == 0) {
        ++g_checks;
        static_cast<VxSheet*>(sheet)->SetName(kNames[doc->GetSheetCount() % std::size(kNames)]);
    }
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

// A load hands the document the sheets a trial read gathered, with the name index the read
// kept; a host that asks for sheets by name while they join sees the sheets that have
// joined, and one that renames them while they join is not answered by the read's index.
// Either way lookups, new names, renames and removals answer as a search would.
TEST(SheetNamesTest, LoadedSheetsAreFoundAsASearchWouldFindThem) {
    // Clashing names, and names that each claim a number of their own.
    const std::u16string texts[] = {
        u"<vx version=\"723\"><sheet name=\"main\"/><sheet name=\"MAIN\"/><sheet/><sheet name=\"sheet1\"/>"
        u"<sheet name=\"Sheet1\"/><sheet name=\"sheet03\"/><sheet name=\"pump\"/><sheet name=\"sheet7\"/></vx>",
        u"<vx version=\"723\"><sheet name=\"sheet1\"/><sheet name=\"Sheet2\"/><sheet name=\"pump\"/>"
        u"<sheet name=\"sheet4\"/></vx>",
    };
    for (const std::u16string& xml : texts) {
        VxDocument source(true);
        ASSERT_EQ(VxReadDocumentXml(source, xml), 0);
        const std::string xmlBytes = "\xFF\xFE" + testing::BytesOfUnits(xml);
        const std::string binaryBytes = testing::BytesOfUnits(VxDocumentBinaryText(source));
        for (const std::string* bytes : {&xmlBytes, &binaryBytes}) {
            for (VxHostCallback host : {VxHostCallback{nullptr}, &LookUpOnSheetNews, &RenameOnSheetNews}) {
                const std::string what = std::string(bytes == &xmlBytes ? "XML" : "binary") +
                                         (host == nullptr ? "" : host == &LookUpOnSheetNews ? ", asked" : ", renamed");
                VxDocument doc(true);
                doc.AddSheet(u"old");
                doc.AddSheet(u"sheet3");
                doc.SetHostCallback(host);
                g_checks = g_mismatches = 0;
                ASSERT_EQ(VxLoadDocumentBuffer(doc, *bytes), 0) << what;
                ASSERT_EQ(doc.GetSheetCount(), source.GetSheetCount()) << what;
                EXPECT_EQ(g_checks > 0, host != nullptr) << what;
                if (host == &RenameOnSheetNews) doc.SetHostCallback(nullptr);
                CheckEveryName(doc);
                EXPECT_EQ(doc.SheetByName(u"old"), nullptr) << what;
                for (int step = 0; step < 4; ++step) {
                    const std::u16string expected = NewNameByScan(doc);
                    VxSheet* added = doc.AddSheet(nullptr);
                    ASSERT_NE(added, nullptr) << what;
                    EXPECT_EQ(added->Name(), expected) << what;
                    if (step == 1) doc.GetSheet(0)->SetName(u"pump");
                    if (step == 2) doc.DeleteSheet(doc.GetSheet(1));
                    CheckEveryName(doc);
                }
                EXPECT_EQ(g_mismatches, 0) << what;
                doc.SetHostCallback(nullptr);
            }
        }
    }
}

}  // namespace
}  // namespace vx
