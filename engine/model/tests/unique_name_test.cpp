// New children's names: the element answers from its per-stem records what a pass over
// the children (VxUnitList::MakeUniqueName) answers, after every kind of change, for the
// names that claim numbers in odd ways too; and sheets built of many units keep the
// names, order and lookups a one-by-one build gives.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"

using namespace vx;

namespace {

// The unit has no parent yet. A caller either appends it to a sheet or deletes it itself.
VxUnit* Named(VxDocument* doc, std::u16string_view name) {
    auto* u = new VxUnit(doc);
    u->SetRect(0, 0, 10, 10);
    u->StoreName(name);
    return u;
}

// Widens byte by byte, which is right for ASCII alone; the names built in these tests are all
// ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A new unit named through the element, checked against a pass over the children.
void ExpectAddedAsAPassNames(VxDocument& doc, VxElement& element, std::u16string_view stem, const char* row) {
    // The pass has to run before the append, since the new unit would then claim the very number
    // being asked for.
    const std::u16string expected = element.Units().MakeUniqueName(stem);
    VxUnit* unit = Named(&doc, u"");
    // EnsureUniqueName takes no stem, so the type set here supplies it.
    unit->SetType(std::u16string(stem));
    element.EnsureUniqueName(unit);
    EXPECT_EQ(unit->Name(), expected) << row;
    // Appending makes the name a claim that the next call has to count, so errors in the records
    // would show up in later additions. A failed ASSERT leaves this helper alone, not the test
    // that called it.
    ASSERT_TRUE(element.AppendUnit(unit));
}

TEST(UniqueNameTest, OddClaimsCountAsAPassCountsThem) {
    // Each row lists the names already present and the answer for one stem. A number is read from
    // the digits after the stem and may be followed by letters, so rect1a claims 1. 4294967297 is
    // 2^32 + 1 and comes out as 1 in 32 bits, leaving rect2 as the answer. For the stem "rect1"
    // the names rect12 and rect13 claim 2 and 3, so rect11 is free. The last stem is 32 characters
    // long and loses its final letter to make room for the digit.
    const struct {
        const char* row;
        std::vector<std::u16string> names;
        std::u16string stem;
        std::u16string expected;
    } kCases[] = {
        {"none", {}, u"rect", u"rect1"},
        {"in a row", {u"rect1", u"rect2", u"rect3"}, u"rect", u"rect4"},
        {"a gap", {u"rect1", u"rect3"}, u"rect", u"rect2"},
        {"case folds", {u"RECT1", u"Rect2"}, u"rect", u"rect3"},
        {"a repeat takes the lowest free too", {u"rect1", u"rect01"}, u"rect", u"rect3"},
        {"zeros claim nothing", {u"rect0", u"rect00"}, u"rect", u"rect1"},
        {"digits then letters", {u"rect1a", u"rect2b"}, u"rect", u"rect3"},
        {"past the int range takes the lowest free", {u"rect2", u"rect3000000000"}, u"rect", u"rect3"},
        {"wrapping to 1", {u"rect4294967297"}, u"rect", u"rect2"},
        {"above the cap claims nothing", {u"rect16777216", u"rect1"}, u"rect", u"rect2"},
        {"just below the cap", {u"rect16777215"}, u"rect", u"rect1"},
        {"another stem", {u"text1", u"rect", u"rectangle1"}, u"rect", u"rect1"},
        {"a longer stem", {u"rect12", u"rect13"}, u"rect1", u"rect11"},
        {"a stem that fills the field", {u"abcdefghijklmnopqrstuvwxyzabcdef1"}, u"abcdefghijklmnopqrstuvwxyzabcdef",
         u"abcdefghijklmnopqrstuvwxyzabcde1"},
    };
    for (const auto& c : kCases) {
        // A new document for each row keeps the claims of one row out of the next.
        VxDocument doc(true);
        VxSheet* sheet = doc.AddSheet(nullptr);
        for (const auto& name : c.names) ASSERT_TRUE(sheet->AppendUnit(Named(&doc, name))) << c.row;
        VxUnit* unit = Named(&doc, u"");
        unit->SetType(c.stem);
        sheet->EnsureUniqueName(unit);
        EXPECT_EQ(unit->Name(), c.expected) << c.row;
        // The unit just named was not appended, so the pass still sees the same children and must
        // reach the same answer.
        EXPECT_EQ(sheet->Units().MakeUniqueName(c.stem), c.expected) << c.row << " (the pass)";
        // Without an append no sheet owns the unit, so the test deletes it.
        delete unit;
    }
}

TEST(UniqueNameTest, RecordsFollowAddsRemovesRenamesAndClears) {
    VxDocument doc(true);
    VxSheet* sheet = doc.AddSheet(nullptr);
    // The fixed seed repeats the same sequence of changes on every run, so a failing step can be
    // reproduced.
    std::mt19937 random(62);
    // The stems overlap on purpose. "rect" and "Rect" differ in case alone, and a name such as
    // rect12 counts as 12 for "rect" but as 2 for "rect1", so one change can touch the records of
    // several stems.
    const std::vector<std::string> stems = {"rect", "Rect", "text", "rect1", "unit"};
    const std::vector<std::string> odd = {"rect01", "RECT0", "rect4294967297", "rect3000000000", "rect16777216",
                                          "rect1a", "9", "rectx9", "text07", "rect"};
    for (int step = 0; step < 3000; ++step) {
        const std::u16string stem = Wide(stems[random() % stems.size()]);
        // Taken before the step changes anything. The remove and rename cases test it first,
        // because a remainder by zero is undefined.
        const int count = sheet->UnitCount();
        switch (random() % 6) {
            case 0:
            case 1:
                ExpectAddedAsAPassNames(doc, *sheet, stem, "add");
                break;
            case 2: {
                // A name of the caller's that claims oddly.
                std::string name = odd[random() % odd.size()];
                // Half of the time an ordinary name from rect0 to rect59 replaces the odd one, so
                // that gaps and low numbers occur as well.
                if (random() % 2) name = "rect" + std::to_string(random() % 60);
                // A name already in use is skipped, so this case adds no duplicate.
                if (sheet->UnitByName(Wide(name)) == nullptr) { ASSERT_TRUE(sheet->AppendUnit(Named(&doc, Wide(name)))); }
                break;
            }
            case 3:
                if (count > 0) {
                    VxUnit* unit = sheet->UnitAt(static_cast<int>(random() % count));
                    sheet->RemoveUnit(unit);
                    // RemoveUnit hands the unit back to the caller, who has to delete it.
                    delete unit;
                }
                break;
            case 4:
                if (count > 0) {
                    const std::u16string name = Wide("rect" + std::to_string(random() % 80));
                    // The name may already belong to another child. The outcome is not checked
                    // here; what matters is that later answers still agree with the pass.
                    sheet->UnitAt(static_cast<int>(random() % count))->SetName(name);
                }
                break;
            case 5: {
                // A child without a name, named by the element while it is a child.
                VxUnit* unit = Named(&doc, u"");
                unit->SetType(stem);
                ASSERT_TRUE(sheet->AppendUnit(unit));
                // Here the pass runs after the append, so it meets the nameless child as well,
                // which must claim nothing.
                const std::u16string expected = sheet->Units().MakeUniqueName(stem);
                sheet->EnsureUniqueName(unit);
                EXPECT_EQ(unit->Name(), expected) << "a child named in place";
                EXPECT_EQ(sheet->UnitByName(expected), unit);
                break;
            }
        }
        // Clearing at step 2000 leaves 999 further steps in which the records must build up again
        // from an empty sheet.
        if (step == 2000) sheet->Clear();
    }
    // One last addition per stem compares the records with the pass after the final random steps,
    // whichever stems those happened to use.
    for (const auto& stem : stems) ExpectAddedAsAPassNames(doc, *sheet, Wide(stem), "at the end");
}

// Sheets of 10, 1,000 and 100,000 units added as the editor adds them: the names run from
// 1 in z-order and every name finds its unit.
TEST(UniqueNameTest, LargeSheetsNameInOrderAndFindEveryName) {
    for (int count : {10, 1000, 100000}) {
        VxDocument doc(true);
        VxSheet* sheet = doc.AddSheet(nullptr);
        for (int i = 0; i < count; ++i) {
            auto* unit = new VxUnit(&doc);
            unit->SetRect(i, i, i + 10, i + 10);
            // The units arrive without a name or type, and InsertUnit gives them names from the
            // stem "unit".
            doc.InsertUnit(sheet, unit);
        }
        ASSERT_EQ(sheet->UnitCount(), count);
        for (int i = 0; i < count; ++i) {
            const std::u16string name = sheet->UnitAt(i)->Name();
            ASSERT_EQ(name, Wide(std::string("unit") + std::to_string(i + 1))) << count << " at " << i;
            // Comparing pointers shows that the lookup finds this very unit, not another one of
            // the same name.
            ASSERT_EQ(sheet->UnitByName(name), sheet->UnitAt(i)) << count;
        }
        EXPECT_EQ(sheet->UnitByName(Wide("unit" + std::to_string(count + 1))), nullptr);
        // A deleted unit's number is the next one handed out.
        VxUnit* middle = sheet->UnitAt(count / 2);
        // With 10 units the middle index is 5, which holds unit6. Removing it leaves the single
        // gap 6, and count / 2 + 1 gives the same number.
        sheet->RemoveUnit(middle);
        delete middle;
        auto* unit = new VxUnit(&doc);
        doc.InsertUnit(sheet, unit);
        EXPECT_EQ(unit->Name(), Wide("unit" + std::to_string(count / 2 + 1))) << count;
    }
}

}  // namespace
