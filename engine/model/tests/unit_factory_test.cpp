// Creating units by class name, merging the selection into an element (refused for
// protected units) and splitting it again, each as one undo step.
#include <gtest/gtest.h>

#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

using kv::test::Narrow;

using FactoryTest = testing::SheetFixture;

TEST_F(FactoryTest, CreateByClassName) {
    struct Case {
        const char16_t* className;
        double width, height;
        int32_t classId;
        const char* type;
        const char* points;  // lines only
        int32_t linkMode;
    };
    // Class names match in any case and the type keeps the caller's spelling, except that "shape"
    // becomes "rect". A link line bends halfway along its longer side: with 100 by 40 from 10,10
    // the bend lies at x = 10 + 50 = 60, and with 40 by 100 at y = 60. With a width of 0 there is
    // nothing to bend round, so it gets two points and link mode 0.
    const Case cases[] = {
        {u"text", 50, 20, kClassText, "text", nullptr, 0},
        {u"shape", 50, 20, kClassShape, "rect", nullptr, 0},
        {u"Circle", 50, 20, kClassShape, "Circle", nullptr, 0},
        {u"line", 50, 20, kClassLine, "line", "10,10,6 60,30,2", 0},
        {u"LinkLine", 100, 40, kClassLine, "LinkLine", "10,10,6 60,10,2 60,50,2 110,50,2", 1},
        {u"linkline", 40, 100, kClassLine, "linkline", "10,10,6 10,60,2 50,60,2 50,110,2", 1},
        {u"linkline", 0, 40, kClassLine, "linkline", "10,10,6 10,50,2", 0},
        {u"element", 50, 20, kClassElement, "element", nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::string name = Narrow(c.className);
        VxUnit* u = VxCreateUnit(doc, sheet, c.className, 10, 10, c.width, c.height);
        ASSERT_NE(u, nullptr) << name;
        EXPECT_EQ(u->Parent(), sheet) << name;
        EXPECT_EQ(u->ClassId(), c.classId) << name;
        EXPECT_EQ(Narrow(u->Type()), c.type) << name;
        EXPECT_EQ(u->Right(), 10 + c.width) << name;
        EXPECT_EQ(u->XOrigin(), 10 + c.width / 2) << name << ": origin at the centre";
        // Points are given in the rows for lines alone, which is what makes the cast to VxLine
        // valid.
        if (c.points != nullptr) {
            auto* line = static_cast<VxLine*>(u);
            EXPECT_EQ(Narrow(line->FormatPoints()), c.points) << name;
            // Starts at a value that no row expects, so a call that writes nothing is noticed.
            int32_t mode = -1;
            line->GetLinkMode(mode);
            EXPECT_EQ(mode, c.linkMode) << name;
        }
        ASSERT_TRUE(doc.CanUndo()) << name;
        // Taking the unit away again also gives the next row an empty sheet and an empty undo
        // history.
        doc.Undo();
        EXPECT_EQ(sheet->UnitCount(), 0) << name << ": one undo takes the unit away";
    }
    EXPECT_EQ(VxCreateUnit(doc, sheet, u"widget", 0, 0, 1, 1), nullptr);
    // This relies on every row above having undone its own creation, so that a step left behind by
    // the unknown class would be the only one.
    EXPECT_FALSE(doc.CanUndo()) << "an unknown class changes nothing";

    auto* text = static_cast<VxText*>(VxCreateUnit(doc, sheet, u"TEXT", 0, 0, 1, 1));
    int32_t border = -1;
    text->GetBorder(border);
    EXPECT_EQ(border, 0);
    auto* shape = static_cast<VxShape*>(VxCreateUnit(doc, sheet, u"rect", 0, 0, 1, 1));
    EXPECT_EQ(shape->Pattern(), 1);
}

TEST_F(FactoryTest, MergeAndSplit) {
    VxUnit* a = VxCreateUnit(doc, sheet, u"text", 0, 0, 10, 10);
    VxUnit* b = VxCreateUnit(doc, sheet, u"circle", 20, 20, 10, 10);
    static_cast<VxText*>(a)->SetText(u"hello");
    // Drops the steps made by creating the units and setting the text, so that the undo calls at
    // the end meet just the split and the merge.
    doc.UndoBuffer()->Reset();

    sheet->Select(a);
    EXPECT_EQ(VxMergeElement(doc, sheet), nullptr) << "one selected unit is not merged";
    // Select adds to the selection, so both units are selected from here on.
    sheet->Select(b);
    VxElement* element = VxMergeElement(doc, sheet);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(sheet->UnitCount(), 1);
    EXPECT_EQ(sheet->UnitAt(0), element);
    ASSERT_EQ(element->UnitCount(), 2);
    // From the merge on, the units are reached by their index, not through a and b, so the test
    // does not depend on whether merging moves or copies them.
    EXPECT_EQ(static_cast<VxText*>(element->UnitAt(0))->Text(), u"hello");
    EXPECT_EQ(element->UnitAt(1)->Type(), u"circle");
    EXPECT_TRUE(sheet->IsInSelection(element));
    // The two units reach from 0 to 10 and from 20 to 30, so the element spans 0 to 30 and its
    // centre is 15.
    EXPECT_EQ(element->XOrigin(), 15) << "origin at the centre";

    // Splitting works on the selection, which holds the new element since the merge. The units
    // must come back in their old order and position, the circle ending at 20 + 10 = 30.
    VxSplitElement(doc, sheet);
    ASSERT_EQ(sheet->UnitCount(), 2);
    EXPECT_EQ(sheet->UnitAt(0)->ClassId(), kClassText);
    EXPECT_EQ(sheet->UnitAt(1)->Right(), 30);
    EXPECT_EQ(sheet->Selection().size(), 2u);

    // Undo runs backwards: the first step reverses the split, the second the merge.
    doc.Undo();
    ASSERT_EQ(sheet->UnitCount(), 1) << "one undo step brings the element back";
    EXPECT_EQ(sheet->UnitAt(0)->ClassId(), kClassElement);
    doc.Undo();
    ASSERT_EQ(sheet->UnitCount(), 2) << "and one more the merged units";
}

TEST_F(FactoryTest, MergeRefusesProtectedUnits) {
    VxUnit* a = VxCreateUnit(doc, sheet, u"text", 0, 0, 10, 10);
    VxUnit* records = VxCreateUnit(doc, sheet, u"text", 20, 20, 10, 10);
    records->put_Protect(kProtectNoDelete);
    // Comes after the protection is set, so that no earlier step can make CanUndo true below.
    doc.UndoBuffer()->Reset();
    sheet->Select(a);
    sheet->Select(records);
    // One protected unit is enough to refuse the whole merge, and the unprotected one stays on the
    // sheet as well.
    EXPECT_EQ(VxMergeElement(doc, sheet), nullptr);
    EXPECT_EQ(sheet->UnitCount(), 2);
    EXPECT_EQ(records->Parent(), sheet);
    EXPECT_FALSE(doc.CanUndo());
}

// Restores the system parameters and the shape libraries a test changes.
class FactoryDefaultsTest : public FactoryTest {
protected:
    // Runs after the test body, also when an ASSERT has ended it early. By then a library declared
    // in the body is destroyed, so the list holds a pointer that must be dropped without being
    // used.
    void TearDown() override {
        SystemParams() = saved;
        VxShapeLibraries().clear();
    }
    // Copied when the fixture is built, before a test body can change the parameters.
    VxSystemParams saved = SystemParams();
};

TEST_F(FactoryDefaultsTest, NewUnitsTakeTheDefaultColours) {
    // All four colours differ, so one stored in the wrong field is noticed.
    SystemParams().defaultBackColor = 0x102030;
    SystemParams().defaultFrontColor = 0x405060;
    SystemParams().defaultLineColor = 0x708090;
    SystemParams().defaultFontColor = 0x0000FF;
    for (const char16_t* name : {u"text", u"rect", u"line", u"linkline"}) {
        auto* u = static_cast<VxFilledUnit*>(doc.CreateUnit(sheet, name, 0, 0, 40, 20));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->BackColor(), 0x102030) << Narrow(name);
        EXPECT_EQ(u->FrontColor(), 0x405060) << Narrow(name);
        EXPECT_EQ(u->LineColor(), 0x708090) << Narrow(name);
    }
    int32_t fontColor = 0;
    // The text was created first and so stands at index 0.
    static_cast<VxText*>(sheet->UnitAt(0))->GetFontColor(fontColor);
    EXPECT_EQ(fontColor, 0x0000FF);
    VxDocument other(true);
    EXPECT_EQ(doc.CreateUnit(other.AddSheet(u"x"), u"rect", 0, 0, 1, 1), nullptr) << "a sheet of another document";
}

TEST_F(FactoryDefaultsTest, LibraryShapesArePlacedSizedAndNamed) {
    // The sheet's name serves as the name of the shape, and it is found in any case: "star"
    // matches "Star".
    VxDocument library(false);
    library.AddSheet(u"Star");
    // The list stores the address alone, so the library has to outlive every CreateUnit call that
    // searches it.
    VxShapeLibraries().push_back(&library);
    auto* star = static_cast<VxShape*>(doc.CreateUnit(sheet, u"star", 10, 20, 60, 40));
    ASSERT_NE(star, nullptr);
    // The type keeps the spelling that was asked for, and the name is built from it with the first
    // free number.
    EXPECT_EQ(star->Type(), u"star");
    EXPECT_EQ(star->Name(), u"star1");
    EXPECT_EQ(star->Pattern(), 1);
    EXPECT_EQ(star->Left(), 10);
    // The last two arguments are a size and not a corner: 20 + 40 = 60. In the same way the origin
    // lies at 10 + 60 / 2 = 40.
    EXPECT_EQ(star->Bottom(), 60);
    EXPECT_EQ(star->XOrigin(), 40) << "origin at the centre";
    doc.Undo();
    EXPECT_EQ(sheet->UnitCount(), 0) << "one undo step";
}

TEST_F(FactoryTest, SheetsOfTheUnitLibraryAreCopied) {
    VxDocument library(false);
    VxSheet* single = library.AddSheet(u"Pump");
    auto* circle = new VxShape(&library);
    circle->SetType(u"circle");
    circle->SetRect(0, 0, 10, 10);
    single->AppendUnit(circle);
    VxSheet* combined = library.AddSheet(u"Valve");
    // The boxes cover 0 to 10 and 20 to 30, so the drawing on this sheet is 30 wide and 10 high.
    for (double x : {0.0, 20.0}) {
        auto* box = new VxShape(&library);
        box->SetType(u"rect");
        box->SetRect(x, 0, x + 10, 10);
        combined->AppendUnit(box);
    }
    // The library is passed as an argument here and does not enter the shared list. A size of 0 by
    // 0 keeps the circle's own width of 10, so it reaches from 50 to 60.
    VxUnit* pump = VxCreateUnit(doc, sheet, u"pump", 50, 60, 0, 0, &library);
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->ClassId(), kClassShape) << "a sheet of one unit gives that unit";
    EXPECT_EQ(pump->Type(), u"circle");
    EXPECT_EQ(pump->Left(), 50);
    EXPECT_EQ(pump->Right(), 60) << "no size given: the library's size";

    // A sheet with several units gives an element around copies of them. It is stretched from 30
    // by 10 to the 60 by 20 asked for, and so ends at x = 60.
    VxUnit* valve = VxCreateUnit(doc, sheet, u"Valve", 0, 100, 60, 20, &library);
    ASSERT_NE(valve, nullptr);
    ASSERT_EQ(valve->ClassId(), kClassElement);
    EXPECT_EQ(static_cast<VxElement*>(valve)->UnitCount(), 2);
    EXPECT_EQ(valve->Type(), u"Valve");
    EXPECT_EQ(valve->Name(), u"Valve1");
    EXPECT_EQ(valve->Top(), 100);
    EXPECT_EQ(valve->Right(), 60) << "sized as asked";
    EXPECT_TRUE(valve->IsVisible());
    doc.Undo();
    EXPECT_EQ(sheet->UnitCount(), 1) << "one undo step per unit";
    EXPECT_EQ(VxCreateUnit(doc, sheet, u"Valve", 0, 0, 1, 1), nullptr) << "without the library: unknown";
}

TEST_F(FactoryTest, MergedAndCopiedUnitsKeepTheirLinks) {
    VxUnit* box = VxCreateUnit(doc, sheet, u"rect", 0, 0, 20, 20);
    // With a height of 0 the line runs level from 10,10 to 110,10, so its ends already lie on the
    // centres of the two boxes before they are linked.
    auto* line = static_cast<VxLine*>(VxCreateUnit(doc, sheet, u"line", 10, 10, 100, 0));
    VxUnit* outside = VxCreateUnit(doc, sheet, u"rect", 100, 0, 20, 20);
    line->SetLinkMode(1);
    ASSERT_EQ(sheet->SetLink(line, box, u"p0", u"center"), 0);
    ASSERT_EQ(sheet->SetLink(line, outside, u"p1", u"center"), 0);

    // The line is listed first although the box is lower in the z-order. The copy must follow the
    // z-order, which is why the box is expected at index 0.
    sheet->AddGroup({line, box});
    VxSheet* target = doc.AddSheet(u"target");
    VxGroup* pasted = doc.CopyGroup(target, sheet->GroupByName(u"group1"));
    ASSERT_EQ(pasted, target->SelectionGroup());
    ASSERT_EQ(target->UnitCount(), 2);
    VxUnit* boxCopy = target->UnitAt(0);
    auto* lineCopy = static_cast<VxLine*>(target->UnitAt(1));
    EXPECT_EQ(boxCopy->ClassId(), kClassShape) << "copies keep the z-order";
    ASSERT_EQ(lineCopy->LinkCount(), 1) << "the link to the unit left behind is not copied";
    // The copied link has to lead to the copy of the box, not to the box on the first sheet, and
    // it is checked from both ends.
    EXPECT_EQ(lineCopy->LinkedUnit(0), boxCopy);
    EXPECT_EQ(boxCopy->LinkedUnit(0), lineCopy);
    EXPECT_EQ(target->Selection().size(), 2u);

    // MergeElement takes no sheet and works on the active one, so the sheet with the selection is
    // made active first.
    doc.SetActiveSheet(sheet);
    sheet->Select(box);
    sheet->Select(line);
    VxElement* element = doc.MergeElement();
    ASSERT_NE(element, nullptr);
    auto* inner = static_cast<VxLine*>(element->UnitAt(1));
    ASSERT_EQ(inner->LinkCount(), 1);
    EXPECT_EQ(inner->LinkedUnit(0), element->UnitAt(0));
    // A link needs both units in the same container, so merging must also remove it from the unit
    // that stays outside.
    EXPECT_EQ(outside->LinkCount(), 0) << "the merged line no longer holds the outside shape";

    doc.SplitElement();
    ASSERT_EQ(sheet->UnitCount(), 3);
    // The outside shape kept its place at index 0, so the split units follow it with the box at 1
    // and the line at 2.
    auto* split = static_cast<VxLine*>(sheet->UnitAt(2));
    ASSERT_EQ(split->LinkCount(), 1);
    EXPECT_EQ(split->LinkedUnit(0), sheet->UnitAt(1));
    // Moving the box down by 30 takes its centre from 10,10 to 10,40, and the linked first point
    // goes with it. The other end stays at 110,10, where the merge left it without a link.
    sheet->UnitAt(1)->MoveBy(0, 30);
    EXPECT_EQ(Narrow(split->FormatPoints()), "10,40,6 110,10,2") << "the split line still follows its box";
}

}  // namespace
}  // namespace vx
