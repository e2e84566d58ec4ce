// The script object model over a real document: how names are found on units, elements,
// sheets and the form, the members of elements, sheets, groups and the form, and values
// that outlive their objects. Each setter's change is checked on the document's undo
// stack, which every change that passes the hub lands on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// Runs scripts against a real design document and checks both what the script returns and what the
// document holds afterwards. Reset builds a new document for each test; Run executes one script
// with an engine and locals of its own, and Eval also expects it to succeed. The cases handed to
// RunScriptCases share the fixture's document, so later ones build on what earlier ones changed
// and their order matters. Depth and Recorded read the undo stack to tell whether a change passed
// the hub. Script globals, the system parameters, the font names and the cursor host are shared by
// the process, so tests that touch them put them back.
class ObjectModelTest : public ::testing::Test {
protected:
    // The scripts lean on built-ins such as VarType, Len and CStr, which are registered once for
    // the whole suite.
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override { Reset(); }
    // Runs even when an ASSERT has ended the test early, so a global RC does not stay behind with
    // a pointer into a document that is going away.
    void TearDown() override { VxScriptGlobals().Remove(u"RC"); }

    // A design document: sheet "main" (active) with SHAPE0 (10,20 - 110,70), TX1, LN1 and
    // the combined element EL1 holding rc1 and txt1; sheet "other" with one shape "far".
    void Reset() {
        // RC can point at a unit of the document that is replaced below, so it goes first.
        VxScriptGlobals().Remove(u"RC");
        // Only a copy is taken here. TearDown does not put it back, so a test that changes the
        // system parameters calls Restore itself.
        saved_ = SystemParams();
        doc_ = std::make_unique<VxDocument>(true);
        main_ = doc_->AddSheet(u"main");
        doc_->SetActiveSheet(main_);
        other_ = doc_->AddSheet(u"other");
        shape_ = Make(main_, u"rect", u"SHAPE0", 10, 20, 110, 70);
        text_ = static_cast<VxText*>(Make(main_, u"text", u"TX1", 50, 60, 90, 80));
        line_ = static_cast<VxLine*>(Make(main_, u"line", u"LN1", 0, 0, 40, 40));
        // Three points give the valid indexes 0 to 2, which the tests of X, Points and ReverseLine
        // use.
        line_->SetPointCount(3);
        element_ = new VxElement(doc_.get());
        element_->SetRect(200, 200, 300, 300);
        inner_ = new VxShape(doc_.get());
        inner_->SetRect(210, 210, 220, 220);
        inner_->StoreName(u"rc1");
        // The children are put in while the element is still outside any sheet, so they arrive on
        // the sheet with it in a single insertion.
        element_->AppendUnit(inner_);
        innerText_ = new VxText(doc_.get());
        innerText_->SetRect(230, 230, 240, 240);
        innerText_->StoreName(u"txt1");
        element_->AppendUnit(innerText_);
        Add(main_, element_, u"EL1", 200, 200, 300, 300);
        far_ = Make(other_, u"rect", u"far", 0, 0, 5, 5);
        // Clears the modified state left by the building above. Tests still measure Depth against
        // a value they took themselves and do not assume that the undo stack starts at 0.
        doc_->ClearModified();
    }
    // Takes the edges of the rectangle, while the factory wants a width and a height: SHAPE0 with
    // 10, 20, 110, 70 is created 100 wide and 50 high.
    VxUnit* Make(VxSheet* sheet, const char16_t* cls, const char16_t* name, double l, double t, double r, double b) {
        VxUnit* unit = VxCreateUnit(*doc_, sheet, cls, l, t, r - l, b - t);
        EXPECT_NE(unit, nullptr);
        unit->SetName(name);
        return unit;
    }
    // Puts a unit that was built by hand on a sheet, by sending the insertion through the document
    // as a change. The name is set after that, when the unit already has its sheet and siblings.
    VxUnit* Add(VxSheet* sheet, VxUnit* unit, const char16_t* name, double l, double t, double r, double b) {
        unit->SetRect(l, t, r, b);
        VxChange insert(sheet, kChangeInsertUnit);
        insert.unitArg = unit;
        doc_->NotifyChange(insert);
        unit->SetName(name);
        return unit;
    }
    // Runs a script of the document (this-unit self when given); its error and result text.
    int Run(const char16_t* source, std::u16string* text = nullptr, VxUnit* self = nullptr) {
        // New for every call, so a script variable does not reach the next Run. What has to carry
        // over must live in the document or in the script globals.
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(doc_.get(), u"test", self, nullptr);
        int error = engine.Run(source, self, &locals, &result);
        // Taken while result and its engine still exist, and also after an error, when it is
        // whatever the run left in result.
        if (text) *text = result.Text();
        return error;
    }
    // For scripts that must succeed: an error is reported together with the result text, and the
    // text is returned in either case, so the caller's own comparison still runs.
    std::u16string Eval(const char16_t* source, VxUnit* self = nullptr) {
        std::u16string text;
        EXPECT_EQ(Run(source, &text, self), 0) << std::string(text.begin(), text.end());
        return text;
    }
    int Depth() const { return doc_->UndoBuffer()->UndoStack().Count(); }
    // Looks at the undo records from index from upwards, so from should be a Depth taken before
    // the script ran. With 3 before and 5 now, records 3 and 4 are searched.
    bool Recorded(int from, int code) const {
        const VxUndoStack& stack = doc_->UndoBuffer()->UndoStack();
        for (int i = from; i < stack.Count(); ++i)
            if (stack.At(i)->code == code) return true;
        return false;
    }
    void Restore() { SystemParams() = saved_; }

    VxSystemParams saved_;
    std::unique_ptr<VxDocument> doc_;
    // These point at objects of doc_ and end with it. After DeleteUnit a pointer stays usable only
    // while the undo buffer still keeps the unit.
    VxSheet* main_ = nullptr;
    VxSheet* other_ = nullptr;
    VxUnit* shape_ = nullptr;
    VxText* text_ = nullptr;
    VxLine* line_ = nullptr;
    VxElement* element_ = nullptr;
    VxUnit* inner_ = nullptr;
    VxUnit* innerText_ = nullptr;
    VxUnit* far_ = nullptr;
};

// Goes through the order in which a name is searched: form members before sheets, units before
// groups, and nothing found for a name that is private or unknown. A missing name after a dot and
// a missing first name give different errors.
TEST_F(ObjectModelTest, NamesAreFoundByTheLookupRules) {
    main_->AddGroup({shape_});
    main_->GroupAt(0)->SetName(u"grp");
    // Zoom is also a member of the form. The bare name therefore gives the member's number, of
    // type 2, and the sheet is reached only through SheetByName, where the type is 2009.
    doc_->AddSheet(u"Zoom");
    // Some cases pack two results into one number. The group holds 1 unit and has type 2008, so 1
    // * 10000 + 2008 gives 12008. In the same way 2009 is a sheet and 2010 the form.
    RunScriptCases(doc_.get(), {
        {"path in any letter case", u"main.EL1.rc1.backColor = 255\nRETURN MAIN.el1.RC1.BACKCOLOR", 0, u"255"},
        {"path through a missing sub-unit", u"RETURN main.EL1.nothing.BackColor", kErrNoMeaningDot, nullptr},
        {"path through a missing sheet", u"RETURN nosheet.SHAPE0.Left", kErrNotDefined, nullptr},
        {"sheet shows its groups", u"RETURN main.GRP.UnitCount * 10000 + VarType(main.grp)", 0, u"12008"},
        {"form member shadows a sheet", u"RETURN VarType(Zoom)", 0, u"2"},
        {"sheet of that name by method", u"RETURN VarType(SheetByName('zoom'))", 0, u"2009"},
        {"accessor private from outside", u"RETURN main.SHAPE0.GetLeft()", kErrNoMeaningDot, nullptr},
        {"has property", u"RETURN main.SHAPE0.HasProperty('left') AND NOT main.SHAPE0.HasProperty('MoveTo')", 0, u"true"},
        {"child and unknown are no properties", u"RETURN main.EL1.HasProperty('rc1') OR main.EL1.HasProperty('x')", 0, u"false"},
        {"parent of a child is typed sheet", u"RETURN VarType(main.EL1.rc1.Parent)", 0, u"2009"},
        {"owner of any unit is the form", u"RETURN VarType(main.EL1.rc1.Owner)", 0, u"2010"},
    });
    // A name too long to be kept inside the lookup's own string.
    main_->GroupAt(0)->SetName(u"productionGroup");
    EXPECT_EQ(Eval(u"RETURN main.PRODUCTIONGROUP.UnitCount"), u"1");
    // A unit and a group of the same name: the unit wins.
    main_->GroupAt(0)->SetName(u"TX1");
    EXPECT_EQ(Eval(u"RETURN VarType(main.TX1)"), u"2004");
}

// The path main.EL1.rc1 works from outside as long as the element is merely combined. Giving the
// element a program ends that, and then it depends on the running script's unit whether the
// children are found.
TEST_F(ObjectModelTest, AScriptedElementHidesItsChildrenFromOutside) {
    ASSERT_EQ(element_->SetProgram(u"public function Go()\r\nRETURN 1\r\nend function\r\n", false), 0);
    ASSERT_FALSE(element_->IsCombined());
    EXPECT_EQ(Run(u"RETURN main.EL1.rc1.Left"), kErrNoMeaningDot);
    // Inside the element's own script its children are found by bare name.
    EXPECT_EQ(Eval(u"RETURN rc1.Left + txt1.Left", element_), u"440");
    // Its parent handed to a child is seen as a sheet from the child's script only.
    VxScriptGlobals().Add(new VxScriptValue(u"RC", inner_, kVxObjectBase + kVxClassShape, false, true));
    EXPECT_EQ(Eval(u"RETURN Parent.txt1.Left", inner_), u"230");
    // Same object and same property as the line above, but run for shape_. What decides is the
    // unit whose script is running and not the object that the path starts from.
    EXPECT_EQ(Run(u"RETURN RC.Parent.txt1.Left", nullptr, shape_), kErrNoMeaningDot);
    EXPECT_EQ(Run(u"RETURN RC.Parent.This"), kErrNoMeaningDot);  // sheet members stay a sheet's
}

// Asks the class directly as well as through scripts, since the returned entry shows which
// definition was chosen and the flag shows whether it needs the object as an argument.
TEST_F(ObjectModelTest, OwnScriptMembersComeBeforeTheClass) {
    ASSERT_EQ(shape_->SetProgram(u"private function Hidden()\r\nRETURN 1\r\nend function\r\n"
                                 u"public function Left()\r\nRETURN 7\r\nend function\r\n",
                                 false),
              0);
    VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + kVxClassShape);
    bool standsAlone = true;
    // A private script function is invisible from outside, found from inside.
    EXPECT_EQ(cls->Lookup(shape_, u"hidden", false, &standsAlone), nullptr);
    VxScriptValue* own = cls->Lookup(shape_, u"Hidden", true, &standsAlone);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(standsAlone);  // called with the unit
    // A public one of a member's name wins over the class member.
    VxScriptValue* left = cls->Lookup(shape_, u"LEFT", false, &standsAlone);
    ASSERT_NE(left, nullptr);
    // The class's own Left is a property, so a function here means that the unit's script was
    // searched first.
    EXPECT_EQ(left->type, kVxFunction);
    // A script function has no C++ callback behind it, which tells it apart from a member that the
    // class supplies.
    EXPECT_EQ(left->payload.fn->callback, nullptr);
    // A name no member bears becomes a stored variable that reads back.
    EXPECT_EQ(Eval(u"main.SHAPE0.SetPropertyValue('FontBold', 'yes')\nRETURN main.SHAPE0.GetPropertyValue('fontbold')"),
              u"yes");
    EXPECT_TRUE(Eval(u"RETURN main.SHAPE0.HasProperty('FontBold')") == u"true");
}

// Positions follow the order of insertion: SHAPE0 is 0, TX1 is 1, LN1 is 2 and EL1 is 3. An index
// equal to the count is an error, while a search by name or object that finds nothing answers 0 or
// -1.
TEST_F(ObjectModelTest, ElementAndSheetMembers) {
    // Traced: main has type 2009 and a name of 4 letters, so 2009 * 10 + 4 is 20094. The added
    // rect has type 2006 and is the fifth unit, so 2006 * 100 + 5 is 200605. The point 60,40 lies
    // in SHAPE0 but above TX1, which starts at 60, so nothing is left once SHAPE0 is excepted.
    RunScriptCases(doc_.get(), {
        {"unit count", u"RETURN main.EL1.UnitCount", 0, u"2"},
        {"units by position", u"RETURN main.EL1.Units[1].Name", 0, u"txt1"},
        {"units at the count", u"RETURN main.EL1.Units[main.EL1.UnitCount]", kErrIndexOutOfRange, nullptr},
        {"unit by name", u"RETURN main.EL1.UnitByName('RC1').Left", 0, u"210"},
        {"unit by missing name", u"RETURN main.EL1.UnitByName('x') = 0", 0, u"true"},
        {"find unit of another element", u"RETURN main.EL1.FindUnit(main.SHAPE0)", 0, u"-1"},
        {"find unit", u"RETURN main.FindUnit(main.LN1)", 0, u"2"},
        {"find unit given a text", u"RETURN main.FindUnit('SHAPE0')", kErrParameterType, nullptr},
        {"find unit given a point", u"RETURN main.FindUnit(Point(1, 2))", kErrParameterType, nullptr},
        {"combined", u"RETURN main.EL1.IsCombined()", 0, u"true"},
        {"no library", u"RETURN Len(main.EL1.Lib)", 0, u"0"},
        {"this", u"RETURN VarType(main.This) * 10 + Len(main.This.Name)", 0, u"20094"},
        {"elements have no sheet members", u"RETURN main.EL1.This", kErrNoMeaningDot, nullptr},
        {"add unit", u"u = main.AddUnit('rect', 1, 2, 30, 40)\nRETURN VarType(u) * 100 + main.UnitCount", 0, u"200605"},
        {"add unit of no class", u"RETURN main.AddUnit('nothing', 1, 2, 3, 4)", kErrParamMismatch, nullptr},
        {"copy unit of 0", u"RETURN main.CopyUnit(0) = 0", 0, u"true"},
        {"unit at point", u"RETURN main.UnitAtPoint(60, 40, 0).Name", 0, u"SHAPE0"},
        {"unit at point except", u"RETURN main.UnitAtPoint(60, 40, main.SHAPE0) = 0", 0, u"true"},
        {"unit at point except a number", u"RETURN main.UnitAtPoint(60, 40, 1.5)", kErrParameterType, nullptr},
        {"delete a unit of another sheet", u"RETURN main.DeleteUnit(other.far)", kErrNoSuchUnit, nullptr},
        {"link a unit of another sheet", u"main.SetLink(main.SHAPE0, other.far, '', '')", kErrNoSuchUnit, nullptr},
        {"no groups yet", u"RETURN main.GroupCount", 0, u"0"},
        {"groups at the count", u"RETURN main.Groups[0]", kErrIndexOutOfRange, nullptr},
        {"group by missing name", u"RETURN main.GroupByName('g') = 0", 0, u"true"},
        {"loaded flag", u"RETURN VarType(main.IsLoaded())", 0, u"3"},
    });
    // The refused calls above must not have half worked: far is still on its own sheet and SHAPE0
    // has gained no link.
    EXPECT_EQ(far_->Parent(), other_);
    EXPECT_EQ(shape_->LinkCount(), 0);
}

// A successful deletion or copy has to leave a record on the undo stack, and a refused one must
// leave none.
TEST_F(ObjectModelTest, DeletingAndCopyingUnitsPassTheHub) {
    shape_->put_Protect(kProtectNoDelete);
    int before = Depth();
    EXPECT_EQ(Run(u"main.DeleteUnit(main.SHAPE0)"), kErrUnitBusy);
    EXPECT_EQ(shape_->Parent(), main_);
    EXPECT_EQ(Depth(), before);
    EXPECT_EQ(Eval(u"RETURN main.DeleteUnit(main.LN1)"), u"true");
    // line_ may still be used as a pointer here, because the undo buffer keeps the deleted unit.
    EXPECT_EQ(main_->IndexOfUnit(line_), -1);
    EXPECT_GT(Depth(), before);
    before = Depth();
    // LN1 is gone, so 3 units remain and the copy makes 4. With type 2004 for a text, 2004 * 10 +
    // 4 gives 20044.
    EXPECT_EQ(Eval(u"c = main.CopyUnit(main.TX1)\nRETURN VarType(c) * 10 + main.UnitCount"), u"20044");
    EXPECT_GT(Depth(), before);
    ASSERT_EQ(Run(u"Undo()"), 0);
    // Undo took back the copy only. The earlier deletion of LN1 stands, hence 3 and not 4.
    EXPECT_EQ(main_->UnitCount(), 3);
    // The first result reads as name main1, 3 units and visible. The second reads as type 2008, 1
    // unit in the new group, 3 units on the other sheet (far, the copy of main and the copy of
    // TX1) and that sheet's name.
    RunScriptCases(doc_.get(), {
        {"copy of a sheet is named after it", u"c = other.CopyUnit(main)\nRETURN c.Name + CStr(c.UnitCount) + CStr(c.Visible)", 0, u"main13true"},
        {"copy of a group", u"main.Selection.Add(main.TX1)\ng = other.CopyGroup(main.AddGroup())\nRETURN CStr(VarType(g)) + CStr(g.UnitCount) + CStr(other.UnitCount) + g.Units[0].Parent.Name", 0, u"200813other"},
        {"copy group of a unit", u"RETURN other.CopyGroup(main.TX1) = 0", 0, u"true"},
    });
}

// Reads the timer state straight from the sheet, so no time has to pass. The state comes back by
// value and has to be fetched again after each script.
TEST_F(ObjectModelTest, SheetTimers) {
    RunScriptCases(doc_.get(), {
        {"create timer", u"RETURN main.CreateTimer('any', 'text', 500)", 0, u"1"},
    });
    VxScriptTimerState timer = VxScriptSheetTimer(main_);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.interval, 500);
    // An interval of 0 switches the timer off.
    ASSERT_EQ(Run(u"main.SetTimer(0)"), 0);
    EXPECT_FALSE(VxScriptSheetTimer(main_).active);
    // CreateTimer answered 1, yet destroying number 7 also leaves the sheet's timer off and its
    // interval at 0.
    ASSERT_EQ(Run(u"main.SetTimer(250)\nmain.DestroyTimer(7)"), 0);
    EXPECT_FALSE(VxScriptSheetTimer(main_).active);
    EXPECT_EQ(VxScriptSheetTimer(main_).interval, 0);
}

// The cases form one story. group1 receives SHAPE0 and TX1, group2 stays empty and is later
// renamed, and every refused Add or Remove in between must leave both as they were, or the counts
// and bounds further down no longer fit.
TEST_F(ObjectModelTest, GroupMembers) {
    // FindUnit gives 1 for TX1 and -1 for LN1, so 1 * 10 - 1 is 9. The bounds are the union of
    // 10,20 - 110,70 and 50,60 - 90,80, which is 10,20 - 110,80 with a width of 100.
    RunScriptCases(doc_.get(), {
        {"first group is group1", u"g = main.AddGroup()\nRETURN g.Name + CStr(main.GroupCount)", 0, u"group11"},
        {"then group2", u"g = main.AddGroup()\nRETURN g.Name + CStr(VarType(g))", 0, u"group22008"},
        {"add twice keeps one", u"g = main.group1\ng.Add(main.SHAPE0)\ng.Add(main.SHAPE0)\ng.Add(main.TX1)\nRETURN g.UnitCount", 0, u"2"},
        {"add a unit of another sheet", u"main.group1.Add(other.far)", kErrParamMismatch, nullptr},
        {"add a unit inside an element", u"main.group1.Add(main.EL1.rc1)", kErrParamMismatch, nullptr},
        {"add 0", u"main.group1.Add(0)", kErrParamMismatch, nullptr},
        {"add a group", u"main.group1.Add(main.group2)", kErrParamMismatch, nullptr},
        {"add a number", u"main.group1.Add(5)", kErrParameterType, nullptr},
        {"remove a unit not in it", u"main.group1.Remove(main.LN1)", kErrNoUnitInGroup, nullptr},
        {"find unit", u"RETURN main.group1.FindUnit(main.TX1) * 10 + main.group1.FindUnit(main.LN1)", 0, u"9"},
        {"find group", u"RETURN main.FindGroup(main.group2)", 0, u"1"},
        {"bounds from the members", u"g = main.group1\nRETURN CStr(g.Left) + ',' + CStr(g.Top) + ',' + CStr(g.Right) + ',' + CStr(g.Bottom) + ',' + CStr(g.Width)", 0, u"10,20,110,80,100"},
        {"width is read-only", u"main.group1.Width = 5", kErrNoSetter, nullptr},
        {"bad name", u"main.group1.Name = '1x'", kErrUnitName, nullptr},
        {"name of another group kept", u"main.group1.Name = 'GROUP2'\nRETURN main.Groups[0].Name", 0, u"group1"},
        {"rename", u"main.group2.Name = 'spare'\nRETURN main.GroupByName('SPARE').UnitCount", 0, u"0"},
        {"parent and owner", u"RETURN VarType(main.group1.Parent) * 10000 + VarType(main.group1.Owner)", 0, u"20092010"},
        {"units by position", u"RETURN main.group1.Units[1].Name", 0, u"TX1"},
        {"units out of range", u"RETURN main.group1.Units[2]", kErrIndexOutOfRange, nullptr},
        {"text of a group is its name", u"RETURN CStr(main.group1)", 0, u"group1"},
    });
    // Moving the group moves every member by the same distance, through the hub.
    int before = Depth();
    // The group's left edge goes from 10 to 100, a shift of 90, so TX1 moves from 50 to 140 and
    // the top edges stay.
    ASSERT_EQ(Run(u"main.group1.Left = 100"), 0);
    EXPECT_EQ(shape_->Left(), 100);
    EXPECT_EQ(text_->Left(), 140);
    EXPECT_EQ(shape_->Top(), 20);
    EXPECT_TRUE(Recorded(before, kChangeOffset));
    ASSERT_EQ(Run(u"main.group1.MoveBy(0, 5)\nmain.group1.Sort(1)\nmain.group1.Clear()"), 0);
    EXPECT_EQ(text_->Top(), 65);
    EXPECT_EQ(shape_->Parent(), main_);  // clearing keeps the units
    EXPECT_EQ(Eval(u"RETURN main.group1.UnitCount"), u"0");
}

// Here the group is the selection itself: adding to it selects a unit, and removing from it
// deselects. Deleting it deletes the selected units too, so of 4 units 3 remain with none
// selected, and 3 * 10 + 0 is 30.
TEST_F(ObjectModelTest, TheSelectionGroup) {
    RunScriptCases(doc_.get(), {
        {"add selects", u"main.Selection.Add(main.SHAPE0)\nmain.Selection.Add(main.LN1)\nRETURN main.SHAPE0.IsSelected() AND main.Selection.UnitCount = 2", 0, u"true"},
        {"remove deselects", u"main.Selection.Remove(main.LN1)\nRETURN main.LN1.IsSelected()", 0, u"false"},
        {"a group of the selection", u"RETURN main.AddGroup().UnitCount", 0, u"1"},
        {"delete the selection", u"main.DeleteGroup(main.Selection)\nRETURN main.UnitCount * 10 + main.Selection.UnitCount", 0, u"30"},
        {"delete a group of nothing", u"main.DeleteGroup(0)", kErrNoUnitInGroup, nullptr},
    });
    EXPECT_EQ(main_->SelectionGroup()->GetUnitCount(), 0);
}

// Setters refuse a bad value in one of two ways. Some fail with an error, such as a negative paper
// width. Others succeed and keep the old value, such as a grid size of 3 or border icons of 8. A
// change to a setter has to keep to its way, since scripts can see the difference.
TEST_F(ObjectModelTest, FormMembers) {
    int before = Depth();
    // Two of the packed results: FindSheet gives 1 for other and -1 for 0, so 1 * 10 - 1 is 9. The
    // added sheet is the third one, so 2009 * 10 + 3 is 20093.
    RunScriptCases(doc_.get(), {
        {"active index at the count", u"ActiveSheetIndex = SheetCount", kErrIndexOutOfRange, nullptr},
        {"active sheet kept", u"RETURN ActiveSheet.Name", 0, u"main"},
        {"active sheet set to a unit", u"ActiveSheet = main.SHAPE0", kErrParamMismatch, nullptr},
        {"active sheet set to a text", u"ActiveSheet = 'other'", kErrParameterType, nullptr},
        {"sheets at the count", u"RETURN Sheets[SheetCount]", kErrIndexOutOfRange, nullptr},
        {"find sheet", u"RETURN FindSheet(other) * 10 + FindSheet(0)", 0, u"9"},
        {"find sheet given a text", u"RETURN FindSheet('main')", kErrParameterType, nullptr},
        {"paper width negative", u"PaperWidth = -1", kErrPaperSize, nullptr},
        {"paper width zero", u"PaperWidth = 0\nRETURN PaperWidth", 0, u"0"},
        {"paper orientation 3", u"PaperOrientation = 3", kErrParamMismatch, nullptr},
        {"paper orientation 2", u"PaperOrientation = 2\nRETURN PaperOrientation", 0, u"2"},
        {"paper margins stored", u"PaperMarginLeft = 12.5\nRETURN PaperMarginLeft", 0, u"12.5"},
        {"grid size 3 kept", u"g = GridSize\nGridSize = 3\nRETURN GridSize = g", 0, u"true"},
        {"grid size 16", u"GridSize = 16\nRETURN GridSize", 0, u"16"},
        {"border icons 8 kept", u"BorderIcons = 8\nRETURN BorderIcons", 0, u"7"},
        {"border style 2", u"BorderStyle = 2\nRETURN BorderStyle", 0, u"2"},
        {"scroll bars 5 kept", u"s = ScrollBars\nScrollBars = 5\nRETURN ScrollBars = s", 0, u"true"},
        {"background colour", u"BackColor = 255\nRETURN BackColor", 0, u"255"},
        {"library on and off", u"Library = true\na = Library\nLibrary = false\nRETURN a AND NOT Library", 0, u"true"},
        {"range", u"RangeRight = 640\nRETURN RangeRight", 0, u"640"},
        {"show selection", u"ShowSelection = true\na = ShowSelection\nShowSelection = false\nRETURN a AND NOT ShowSelection", 0, u"true"},
        {"caption", u"Caption = 'panel'\nRETURN Caption", 0, u"panel"},
        {"no window", u"RETURN Handle + ClientWidth + ClientHeight", 0, u"0"},
        {"design mode", u"RETURN IsDesign() AND NOT IsShown()", 0, u"true"},
        {"add sheet", u"s = AddSheet()\nRETURN VarType(s) * 10 + SheetCount", 0, u"20093"},
        {"copy of a sheet is named sheet", u"c = CopySheet(main)\nRETURN c.Name + CStr(c.UnitCount) + c.EL1.rc1.Name", 0, u"sheet4rc1"},
        {"next copy gets a default name", u"c = CopySheet(other)\nRETURN c.Name <> 'sheet' AND c.UnitCount = 1", 0, u"true"},
        {"copy of a text", u"RETURN CopySheet('main')", kErrParameterType, nullptr},
        {"buffer holds the units", u"RETURN At('SHAPE0', SaveToBuffer()) > 0", 0, u"true"},
        {"save outside the trusted folders", u"RETURN SaveToFile('/tmp/../etc/kv_members_test.vx')", 0, u"false"},
        {"free on the running document", u"Free()", kErrParamMismatch, nullptr},
        {"table of 0 columns", u"NewTable(0, 5)", kErrParamMismatch, nullptr},
        {"table of 33 rows", u"NewTable(5, 33)", kErrParamMismatch, nullptr},
        {"new line given a number", u"NewLine(5)", kErrFunctionSyntax, nullptr},
        {"new line given a built-in", u"NewLine(Len)", kErrFunctionSyntax, nullptr},
        {"client to screen of a unit", u"ClientToScreen(main.SHAPE0)", kErrParameterType, nullptr},
        {"cursor position into a unit", u"GetCursorPos(main.SHAPE0)", kErrParameterType, nullptr},
        {"cursor position into the form", u"GetCursorPos(main.Owner)", kErrParameterType, nullptr},
        {"scroll", u"ScrollTo(10, 20)\nScrollBy(1, 2)", 0, u""},
    });
    // ScrollTo sets the position and ScrollBy adds to it: 10 + 1 and 20 + 2.
    EXPECT_EQ(doc_->ScrollPosition().x, 11);
    EXPECT_EQ(doc_->ScrollPosition().y, 22);
    // Two sheets from the fixture, one from AddSheet and two from CopySheet. The refused copy of a
    // text added none.
    EXPECT_EQ(doc_->GetSheetCount(), 5);
    EXPECT_EQ(main_->UnitCount(), 4);  // the source keeps its units
    EXPECT_EQ(Depth(), before);  // none of these is an undoable change
}

// Only one of the two documents is the library at a time. Switching it off through F2 also clears
// the one that doc_ had set, and switching it on through F2 takes it away from doc_.
TEST_F(ObjectModelTest, LibraryFalseOnAnyDocumentClearsTheLibrary) {
    VxDocument second(true);
    VxScriptGlobals().Add(new VxScriptValue(u"F2", &second, kVxObjectBase + kVxClassForm, false, true));
    EXPECT_EQ(Eval(u"Library = true\nF2.Library = false\nRETURN Library OR F2.Library"), u"false");
    EXPECT_EQ(Eval(u"F2.Library = true\nRETURN CStr(Library) + CStr(F2.Library)"), u"falsetrue");
    // second is a local, so the global that points at it goes before the test returns.
    VxScriptGlobals().Remove(u"F2");
}

TEST_F(ObjectModelTest, ModifiedAndUndoThroughTheForm) {
    ASSERT_EQ(Run(u"main.SHAPE0.Left = 30"), 0);
    EXPECT_EQ(Eval(u"RETURN Modified AND CanUndo()"), u"true");
    ASSERT_EQ(Run(u"Undo()"), 0);
    EXPECT_EQ(shape_->Left(), 10);
    EXPECT_EQ(Eval(u"RETURN CanRedo()"), u"true");
    // One EndUpdate more than BeginUpdate, on purpose: the surplus call must leave the lock at 0
    // and not below it.
    ASSERT_EQ(Run(u"BeginUpdate()\nmain.SHAPE0.Top = 1\nmain.TX1.Top = 2\nEndUpdate()\nEndUpdate()"), 0);
    EXPECT_EQ(doc_->UpdateLock(), 0);
    // Setting Modified off clears the flag and empties the undo buffer.
    ASSERT_EQ(Run(u"Modified = false"), 0);
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(Eval(u"RETURN CanUndo() OR CanRedo()"), u"false");
}

// Pasting takes two steps. Paste only picks the tool and adds nothing, so there are still 4 units,
// and the copies are created by the click that follows.
TEST_F(ObjectModelTest, SelectedUnitsThroughTheClipboard) {
    main_->Select(shape_);
    main_->Select(element_);
    ASSERT_EQ(Run(u"CopyToClipboard()"), 0);
    EXPECT_EQ(Eval(u"RETURN CanPaste()"), u"true");
    int before = Depth();
    // Paste chooses the paste tool; the click lands the copies' common left-top on it.
    ASSERT_EQ(Run(u"Paste()"), 0);
    EXPECT_EQ(doc_->Tool(), 116);
    EXPECT_EQ(main_->UnitCount(), 4);
    ASSERT_TRUE(VxPasteAtClick(*doc_, {40, 48}));  // on the grid
    EXPECT_EQ(doc_->Tool(), kVxDefaultTool);
    ASSERT_EQ(main_->UnitCount(), 6);
    // The copies get names of their own and become the selection.
    EXPECT_EQ(Eval(u"RETURN main.Selection.UnitCount * 10 + main.Selection.Units[1].UnitCount"), u"22");
    EXPECT_NE(main_->UnitAt(4)->Name(), u"SHAPE0");
    VxPoint click{40, 48};
    // Converts the point in place. The click was given in client coordinates, while the units'
    // positions are in sheet coordinates.
    doc_->ClientToSheet(click);
    EXPECT_EQ((std::vector<double>{main_->UnitAt(4)->Left(), main_->UnitAt(4)->Top()}),
              (std::vector<double>{click.x, click.y}));
    // SHAPE0 starts at 10 and EL1 at 200, so the second copy must lie 190 to the right of the
    // first.
    EXPECT_EQ(main_->UnitAt(5)->Left(), click.x + 190) << "the copies keep their places to each other";
    EXPECT_GT(Depth(), before);
    ASSERT_EQ(Run(u"Undo()"), 0);
    // A single Undo takes both copies away, so the whole paste counts as one step.
    EXPECT_EQ(main_->UnitCount(), 4);
}

// Only the order of the points changes. The end points have X 1 and 3, and after the turn 3 * 10 +
// 1 gives 31. The selected shape has no points to turn and must not make the call fail.
TEST_F(ObjectModelTest, ReverseLineTurnsTheSelectedLines) {
    ASSERT_EQ(Run(u"main.LN1.X[0] = 1\nmain.LN1.X[2] = 3\nmain.Selection.Add(main.LN1)\nmain.Selection.Add(main.SHAPE0)"), 0);
    int before = Depth();
    ASSERT_EQ(Run(u"ReverseLine()"), 0);
    EXPECT_EQ(Eval(u"RETURN main.LN1.X[0] * 10 + main.LN1.X[2]"), u"31");
    EXPECT_GT(Depth(), before);
    ASSERT_EQ(Run(u"Undo()"), 0);
    EXPECT_EQ(Eval(u"RETURN main.LN1.X[0]"), u"1");
}

TEST_F(ObjectModelTest, MirrorAndSpacingOfTheSelection) {
    main_->Select(shape_);  // 10 .. 110
    main_->Select(text_);   // 50 .. 90
    int before = Depth();
    ASSERT_EQ(Run(u"Mirror(0)\nMirror(4)\nAdjustSelection(3, 5)"), 0);
    EXPECT_EQ(Depth(), before);  // those modes and kinds do nothing
    // Kind 1 works along X: the shape ends at 110, so with a gap of 5 the text starts at 115. The
    // first unit stays in place.
    ASSERT_EQ(Run(u"AdjustSelection(1, 5)"), 0);
    EXPECT_EQ(shape_->Left(), 10);
    EXPECT_EQ(text_->Left(), 115);  // 5 after the shape's right edge
    EXPECT_EQ(text_->Top(), 60);
    // Kind 2 works along Y, and a gap of 0 puts the text's top on the shape's bottom at 70.
    ASSERT_EQ(Run(u"AdjustSelection(2, 0)"), 0);
    EXPECT_EQ(text_->Top(), 70);  // right below the shape
    before = Depth();
    // The union is 10 .. 155, so an edge at x goes to 165 - x. The text at 115 .. 155 lands on 10
    // .. 50, and the shape at 10 .. 110 on 55 .. 155.
    ASSERT_EQ(Run(u"Mirror(1)"), 0);
    EXPECT_GT(Depth(), before);
    EXPECT_EQ(text_->Left(), 10);  // the union 10 .. 155 mirrored about 82.5
    ASSERT_EQ(Run(u"Undo()"), 0);
    EXPECT_EQ(text_->Left(), 115);
}

// Compares the border before and after the call, so the test does not depend on how the border is
// encoded. All six arguments are required, and five are an error.
TEST_F(ObjectModelTest, SetBorderReachesTheSelectedCells) {
    main_->Select(text_);
    int32_t border = 0;
    text_->GetBorder(border);
    int before = Depth();
    ASSERT_EQ(Run(u"SetBorder(1, 1, 1, 1, 1, 1)"), 0);
    int32_t now = 0;
    text_->GetBorder(now);
    EXPECT_NE(now, border);
    EXPECT_TRUE(Recorded(before, 17));
    EXPECT_EQ(Run(u"SetBorder(1, 1, 1, 1, 1)"), kErrTooFewParams);
}

TEST_F(ObjectModelTest, DeleteSelectionThroughTheForm) {
    main_->Select(shape_);
    main_->Select(text_);
    ASSERT_EQ(Run(u"DeleteSelection()"), 0);
    EXPECT_EQ(main_->UnitCount(), 2);
    // Selecting and counting happen in two separate runs, which shows that the selection is kept
    // by the document and not by the engine. LN1 and EL1 are the two units left.
    ASSERT_EQ(Run(u"SelectAll()\nRETURN main.Selection.UnitCount"), 0);
    EXPECT_EQ(Eval(u"RETURN main.Selection.UnitCount"), u"2");
}

// SelectAll takes what the user can see and edit: a locked unit (a screen's border) and a
// unit not shown stay out, and what was selected before goes.
TEST_F(ObjectModelTest, SelectAllTakesTheShownUnlockedUnits) {
    SystemParams().showInVisible = false;
    shape_->SetLockedState(true);
    line_->SetVisibleState(false);
    // Selected by hand although it is locked, so that the test also sees SelectAll drop an earlier
    // selection instead of adding to it.
    main_->Select(shape_);
    ASSERT_EQ(Run(u"SelectAll()"), 0);
    EXPECT_EQ(main_->Selection(), (std::vector<VxUnit*>{text_, element_}));
    // Hidden units the design view shows are taken.
    SystemParams().showInVisible = true;
    ASSERT_EQ(Run(u"SelectAll()"), 0);
    EXPECT_EQ(main_->Selection(), (std::vector<VxUnit*>{text_, line_, element_}));
    // A unit shown only above the zoom is not.
    element_->put_ZoomMin(2);
    ASSERT_EQ(Run(u"SelectAll()"), 0);
    EXPECT_EQ(main_->Selection(), (std::vector<VxUnit*>{text_, line_}));
    // showInVisible belongs to the whole process and would otherwise change what later tests can
    // select.
    Restore();
}

// The host gives the mouse cursor in window client pixels; without one, or at a position
// that is not a number, nothing lies under it.
TEST_F(ObjectModelTest, UnitsAtTheCursor) {
    // A reference to the host in use, so replacing cursorPos takes effect at once for every
    // script. The old callback is kept and put back at the end.
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    auto saved = host.cursorPos;
    host.cursorPos = nullptr;
    RunScriptCases(doc_.get(), {
        {"form: no cursor from the host", u"RETURN UnitAtCursor(0) = 0", 0, u"true"},
        {"sheet: no cursor from the host", u"RETURN main.UnitAtCursor(0) = 0", 0, u"true"},
        {"form: unit at a point", u"RETURN UnitAtPoint(60, 40, 0).Name", 0, u"SHAPE0"},
        {"form: unit at a point that is no number", u"RETURN UnitAtPoint(Sqr(-1), 40, 0) = 0", 0, u"true"},
    });
    // 60,40 lies inside SHAPE0 and outside the other units. The return value true says that there
    // is a cursor position.
    host.cursorPos = [](double* x, double* y) {
        *x = 60;
        *y = 40;
        return true;
    };
    RunScriptCases(doc_.get(), {
        {"form: unit under the cursor", u"RETURN UnitAtCursor(0).Name", 0, u"SHAPE0"},
        {"sheet: unit under the cursor", u"RETURN main.UnitAtCursor(0).Name", 0, u"SHAPE0"},
        {"sheet: the excepted unit is passed over", u"RETURN main.UnitAtCursor(main.SHAPE0) = 0", 0, u"true"},
        {"form: except given a number", u"RETURN UnitAtCursor(2.5)", kErrParameterType, nullptr},
    });
    // The host claims success but x is not a number, so the return value alone is not enough to
    // accept a position.
    host.cursorPos = [](double* x, double* y) {
        *x = std::nan("");
        *y = 40;
        return true;
    };
    RunScriptCases(doc_.get(), {{"a cursor that is no number", u"RETURN UnitAtCursor(0) = 0", 0, u"true"}});
    host.cursorPos = saved;
}

// The cases share TX1, LN1 and SHAPE0, so several read what an earlier one wrote. The label added
// near the top, for example, is still there when the unit's text is copied to the other sheet.
TEST_F(ObjectModelTest, DrawnUnitMembers) {
    std::vector<std::u16string> fonts = FontNames();
    // A fixed table makes the font cases independent of the machine: tahoma is found in any letter
    // case and stored in the table's spelling, and NoSuchFont is surely absent.
    SetFontNames({u"Times New Roman", u"Tahoma"});
    int before = Depth();
    // SetBounds takes a position and a size: 1 + 30 is 31 and 2 + 40 is 42, so 31 * 100 + 42 gives
    // 3142. The text 'ab', 'cd', 'e' counts 3 lines because both CR LF and a lone LF end a line.
    // After LoadFromBuffer the unit far bears the name SHAPE0, which is why the path changes
    // within that script.
    RunScriptCases(doc_.get(), {
        {"no label yet", u"RETURN main.SHAPE0.Label", 0, u"false"},
        {"label twice adds one", u"main.SHAPE0.Label = true\nmain.SHAPE0.Label = true\nRETURN main.SHAPE0.Label", 0, u"true"},
        {"label is the member text1", u"RETURN VarType(main.SHAPE0.text1)", 0, u"2004"},
        {"a label's parent is its unit", u"RETURN main.SHAPE0.text1.Parent.Name", 0, u"SHAPE0"},
        {"texts have no label", u"RETURN main.TX1.Label", kErrNoMeaningDot, nullptr},
        {"texts have no line width", u"RETURN main.TX1.LineWidth", kErrNoMeaningDot, nullptr},
        {"line count", u"main.TX1.Text = 'ab' + Chr(13) + Chr(10) + 'cd' + Chr(10) + 'e'\nRETURN main.TX1.GetLineCount()", 0, u"3"},
        {"a line without its break", u"RETURN main.TX1.GetLine(1) + main.TX1.GetLine(2)", 0, u"cde"},
        {"a line past the end", u"RETURN main.TX1.GetLine(3)", kErrIndexOutOfRange, nullptr},
        {"line point object", u"p = main.LN1.Points[1]\np.X = 5.5\np.Y = 6\nRETURN main.LN1.X[1] + main.LN1.Y[1]", 0, u"11.5"},
        {"line point reads the line", u"main.LN1.X[2] = 9\nRETURN main.LN1.Points[2].X", 0, u"9"},
        {"points at the count", u"RETURN main.LN1.Points[main.LN1.PointCount]", kErrIndexOutOfRange, nullptr},
        {"view and client of a point", u"p = Point(15, 25)\nmain.SHAPE0.ClientToView(p)\nmain.SHAPE0.ViewToClient(p)\nRETURN p.X + p.Y", 0, u"40"},
        {"client to view of a unit", u"main.SHAPE0.ClientToView(main.TX1)", kErrParameterType, nullptr},
        {"contains", u"RETURN main.SHAPE0.Contains(60, 40) AND NOT main.SHAPE0.Contains(500, 500)", 0, u"true"},
        {"set bounds", u"main.TX1.SetBounds(1, 2, 30, 40)\nRETURN main.TX1.Right * 100 + main.TX1.Bottom", 0, u"3142"},
        {"link foot outside the links", u"RETURN main.SHAPE0.LinkFoots[0]", kErrIndexOutOfRange, nullptr},
        {"no picture", u"RETURN Len(main.SHAPE0.Picture) + Len(main.SHAPE0.PictureData)", 0, u"0"},
        {"picture data that is no picture", u"main.SHAPE0.PictureData = 'zz'\nRETURN Len(main.SHAPE0.PictureData)", 0, u"0"},
        {"text width grows with the text", u"RETURN main.TX1.GetTextWidth('abcd') >= main.TX1.GetTextWidth('a')", 0, u"true"},
        {"unit text round trip, name included", u"main.SHAPE0.BackColor = 4660\nother.far.LoadFromBuffer(main.SHAPE0.SaveToBuffer())\nRETURN CStr(other.SHAPE0.Width) + ',' + CStr(other.SHAPE0.BackColor) + ',' + other.SHAPE0.text1.Name", 0, u"100,4660,text1"},
        {"unit text that does not parse", u"other.SHAPE0.LoadFromBuffer('<rect left=')", kErrPropertySyntax, nullptr},
        {"sibling's name kept silently", u"main.SHAPE0.Name = 'tx1'\nRETURN main.SHAPE0.Name", 0, u"SHAPE0"},
        {"no links", u"RETURN main.SHAPE0.LinkCount", 0, u"0"},
        {"text align 0 kept", u"a = main.TX1.TextAlign\nmain.TX1.TextAlign = 0\nRETURN main.TX1.TextAlign = a", 0, u"true"},
        {"unknown font kept", u"f = main.TX1.FontName\nmain.TX1.FontName = 'NoSuchFont'\nRETURN main.TX1.FontName = f", 0, u"true"},
        {"font of the table", u"main.TX1.FontName = 'tahoma'\nRETURN main.TX1.FontName", 0, u"Tahoma"},
        {"point x at -1", u"RETURN main.LN1.X[-1]", kErrIndexOutOfRange, nullptr},
        {"hint and description", u"main.SHAPE0.Hint = 'h'\nmain.SHAPE0.Description = 'd'\nRETURN main.SHAPE0.Hint + main.SHAPE0.Description", 0, u"hd"},
    });
    // Label was set to true twice, and the second time must not add another.
    EXPECT_EQ(static_cast<VxShape*>(shape_)->LabelCount(), 1);
    int align = Depth();
    ASSERT_EQ(Run(u"main.TX1.TextAlign = 5"), 0);
    EXPECT_TRUE(Recorded(align, 18));
    // Written by the script through a point object, so that object reaches the line's own point
    // and is no detached copy.
    EXPECT_EQ(line_->Points()[1].x, 5.5);
    EXPECT_TRUE(Recorded(before, kChangeGroupBegin));  // SetBounds in one compound change
    ASSERT_EQ(Run(u"main.SHAPE0.Label = false"), 0);
    EXPECT_EQ(static_cast<VxShape*>(shape_)->LabelCount(), 0);
    SetFontNames(fonts);
}

TEST_F(ObjectModelTest, TextSelectionAndClipboard) {
    text_->SetText(u"abcdef");
    // Taken after SetText, so a record of that whole-text change cannot disturb the check for
    // kChangeTextReplace below.
    int before = Depth();
    // Traced on abcdef: start 3 and length 2 select de, deleting gives abcf, and pasting at 3
    // brings abcdef back with the caret at 3 + 2 = 5. A start of 99 is cut to the text length, 6.
    RunScriptCases(doc_.get(), {
        {"empty selection at 3", u"main.TX1.SelStart = 3\nRETURN main.TX1.SelStart * 10 + main.TX1.SelLength", 0, u"30"},
        {"length from the start", u"main.TX1.SelLength = 2\nRETURN main.TX1.SelStart * 10 + main.TX1.SelLength", 0, u"32"},
        {"copy the selection", u"main.TX1.CopyToClipboard()\nRETURN main.TX1.CanPaste()", 0, u"true"},
        {"delete the selection", u"main.TX1.DeleteSelection()\nRETURN main.TX1.Text", 0, u"abcf"},
        {"paste at the caret", u"main.TX1.PasteFromClipboard()\nRETURN main.TX1.Text + CStr(main.TX1.SelStart)", 0, u"abcdef5"},
        {"select all", u"main.TX1.SelectAll()\nRETURN main.TX1.SelLength", 0, u"6"},
        {"start past the end is clamped", u"main.TX1.SelStart = 99\nRETURN main.TX1.SelStart", 0, u"6"},
        {"an editable text takes the focus", u"main.TX1.Focused = true\nRETURN main.TX1.Focused", 0, u"true"},
        {"the form gives the focus up", u"Focused = false\nRETURN main.TX1.Focused OR Focused", 0, u"false"},
    });
    // The text changes passed the hub as deletions and insertions, never whole texts.
    EXPECT_TRUE(Recorded(before, kChangeTextDelete));
    EXPECT_TRUE(Recorded(before, kChangeTextInsert));
    EXPECT_FALSE(Recorded(before, kChangeTextReplace));
    // One text of the process holds the focus; a read-only text in run mode takes none.
    VxDocument run(false);
    VxSheet* sheet = run.AddSheet(u"s");
    run.SetActiveSheet(sheet);
    for (const char16_t* name : {u"a", u"b", u"c"}) {
        VxUnit* t = VxCreateUnit(run, sheet, u"text", 0, 0, 50, 20);
        t->SetName(name);
        // Only c is read-only.
        static_cast<VxText*>(t)->SetReadOnly(name[0] == u'c');
    }
    VxScriptTable locals;
    VxScriptValue result;
    // Built here because Run is tied to doc_ and this script needs the run-mode document.
    VxScriptEngine engine(&run, u"test", nullptr, nullptr);
    ASSERT_EQ(engine.Run(u"s.a.Focused = true\nx = s.a.Focused\ns.b.Focused = true\ns.c.Focused = true\n"
                         u"RETURN CStr(x) + CStr(s.a.Focused) + CStr(s.b.Focused) + CStr(s.c.Focused)",
                         nullptr, &locals, &result), 0);
    // a held the focus until b took it. The request for c was refused without an error and did not
    // take the focus from b.
    EXPECT_EQ(result.Text(), u"truefalsetruefalse");
}

// main starts as the first of three sheets. Its index goes 0, 1, 2, 1, 0, and one more step
// towards the start leaves it at 0 without an error.
TEST_F(ObjectModelTest, SheetsMoveInTheDocumentOrder) {
    doc_->AddSheet(u"third");
    RunScriptCases(doc_.get(), {
        {"one step later", u"main.BringToFront(false)\nRETURN FindSheet(main)", 0, u"1"},
        {"to the end", u"main.BringToFront(true)\nRETURN FindSheet(main)", 0, u"2"},
        {"one step earlier", u"main.SendToBack(false)\nRETURN FindSheet(main)", 0, u"1"},
        {"to the start", u"main.SendToBack(true)\nmain.SendToBack(false)\nRETURN FindSheet(main)", 0, u"0"},
    });
}

// Values that a script keeps after their objects are gone are refused, never followed.
TEST_F(ObjectModelTest, ValuesNeverOutliveTheirObjects) {
    VxScriptGlobals().Add(new VxScriptValue(u"RC", line_, kVxObjectBase + kVxClassLine, false, true));
    VxScriptValue* point = nullptr;
    {
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(doc_.get(), u"test", nullptr, nullptr);
        ASSERT_EQ(engine.Evaluate(u"main.LN1.Points[2]", nullptr, &locals, &result), 0);
        ASSERT_EQ(result.type, kVxObjectBase + kVxClassPoint);
        // Made inside this block, while result still holds the point object.
        point = new VxScriptValue(u"PT", result.payload.obj, result.type, false, false);
        VxScriptGlobals().Add(point);
    }
    main_->AddGroup({shape_});
    VxScriptGlobals().Add(new VxScriptValue(u"GR", main_->GroupAt(0), kVxObjectBase + kVxClassGroup, false, true));
    // A point of a line that lost that point reads 0 and writes nothing.
    line_->SetPointCount(2);
    EXPECT_EQ(Eval(u"PT.X = 4\nRETURN PT.X"), u"0");
    // A deleted group and a deleted line are no longer followed.
    ASSERT_EQ(main_->DeleteGroup(main_->GroupAt(0)), 0);
    EXPECT_EQ(Run(u"RETURN GR.UnitCount"), kErrNoMeaningDot);
    // A deleted unit lives on in the undo buffer until that is emptied.
    EXPECT_EQ(Run(u"main.DeleteUnit(main.LN1)"), 0);
    EXPECT_EQ(Eval(u"RETURN RC.PointCount"), u"2");
    // Emptying the undo buffer is what finally ends the deleted line. Until then RC still answers
    // with its 2 points.
    ASSERT_EQ(Run(u"Modified = false"), 0);
    EXPECT_EQ(Run(u"RETURN RC.PointCount"), kErrNoMeaningDot);
    EXPECT_EQ(Eval(u"RETURN PT.Y"), u"0");
    // As a mere argument the dead value is no error. Only following it with a dot is.
    EXPECT_EQ(Run(u"RETURN main.FindUnit(RC)"), 0);
    VxScriptGlobals().Remove(u"PT");
    VxScriptGlobals().Remove(u"GR");
    // The form of a document that is gone is not followed either.
    auto* second = new VxDocument(true);
    second->AddSheet(u"s");
    VxScriptGlobals().Add(new VxScriptValue(u"F2", second, kVxObjectBase + kVxClassForm, false, true));
    // One sheet plus no units on it gives 1, and shows that both the form and its sheet are
    // reached before the deletion.
    EXPECT_EQ(Eval(u"RETURN F2.SheetCount + F2.s.UnitCount"), u"1");
    delete second;
    EXPECT_EQ(Run(u"RETURN F2.SheetCount"), kErrNoMeaningDot);
    EXPECT_EQ(Run(u"RETURN F2.s"), kErrNoMeaningDot);
    VxScriptGlobals().Remove(u"F2");
}

// Every settable member of every class, given a value of a type its setter does not take,
// fails with -1107 and leaves the value and the undo stack as they were.
TEST_F(ObjectModelTest, EveryMemberRefusesAValueOfTheWrongType) {
    // Gives the path main.group1 something to refer to, with two units inside.
    main_->AddGroup({shape_, text_});
    struct Target {
        int classId;
        const char16_t* path;
    };
    const Target targets[] = {
        {kVxClassPoint, u"Point(1, 2)"},       {kVxClassList, u"Array(2)"},  {kVxClassSystemParams, u"SystemParams"},
        {kVxClassText, u"main.TX1"},           {kVxClassLine, u"main.LN1"},  {kVxClassShape, u"main.SHAPE0"},
        {kVxClassElement, u"main.EL1"},        {kVxClassGroup, u"main.group1"}, {kVxClassSheet, u"main"},
        {kVxClassForm, u"main.Owner"},
    };
    int checked = 0;
    for (const Target& target : targets) {
        const VxScriptTable* table = VxScriptClassOfType(kVxObjectBase + target.classId)->MemberTable();
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < table->Count(); ++i) {
            const VxScriptValue* entry = table->At(i);
            // Methods, plain values and read-only properties have no setter to try.
            if (entry->type != kVxProperty || !entry->payload.prop->setter) continue;
            std::u16string_view sig = VxStringView(entry->payload.prop->setter->payload.fn->params);
            // The string holds the object's digit, an index digit if there is one, and the value's
            // digit. Two characters such as 63 mean a plain property and three an indexed one,
            // which is then tried at [0].
            bool indexed = sig.size() == 3;
            char16_t digit = sig.back();
            // A value the signature digit does not take.
            const char16_t* wrong = digit == u'3' ? u"1" : digit == u'4' ? u"1.5" : u"'x'";
            std::u16string name(VxStringView(entry->Name()));
            std::u16string member = std::u16string(target.path) + u"." + name + (indexed ? u"[0]" : u"");
            std::u16string read = u"RETURN CStr(" + member + u")";
            // The object goes into a variable first, so that a path which is a call, such as
            // Point(1, 2), is assigned to in the same way as a named unit.
            std::u16string write = u"o = " + std::u16string(target.path) + u"\no." + name +
                                   (indexed ? u"[0]" : u"") + u" = " + wrong;
            SCOPED_TRACE(std::string(write.begin(), write.end()));
            std::u16string beforeText, afterText;
            // Some members cannot be read in this state. For those only the error and the undo
            // depth are checked.
            bool readable = Run(read.c_str(), &beforeText) == 0;
            int depth = Depth();
            EXPECT_EQ(Run(write.c_str()), kErrParameterType);
            EXPECT_EQ(Depth(), depth);
            // The paths for points and lists create a new object on every run, so comparing two
            // reads would say nothing about the refused write.
            if (readable && target.classId != kVxClassPoint && target.classId != kVxClassList) {
                EXPECT_EQ(Run(read.c_str(), &afterText), 0);
                EXPECT_EQ(afterText, beforeText);
            }
            ++checked;
        }
    }
    // Guards against a pass in which the loops skipped nearly everything.
    EXPECT_GT(checked, 100);
    // SystemParams is one of the targets, so its saved values are put back.
    Restore();
}

// List files are named relative to the current folder and kept inside it.
TEST_F(ObjectModelTest, ListFilesRoundTripInsideTheCurrentFolder) {
    // The current folder belongs to the process, so it is kept here and set back at the end.
    std::filesystem::path saved = std::filesystem::current_path();
    // The process id keeps test runs at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv_members_" + std::to_string(::getpid()));
    // Scripts run in inner, one level down, so a file that escaped to the parent would still land
    // in this test's own folder, where it can be looked for and removed.
    std::filesystem::create_directories(dir / "inner");
    std::filesystem::current_path(dir / "inner");
    EXPECT_EQ(Eval(u"a = Array(3)\na.Add('one')\na.Add(2.5)\na.Add('\u4e2d')\nRETURN a.SaveToFile('list.txt')"), u"true");
    std::ifstream in(dir / "inner" / "list.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "one\r\n2.5\r\n\xD6\xD0");  // the system code page, no break after the last
    // Loading replaces the items and does not append: 'old' is gone, and there are 3 items with
    // the last at index 2.
    EXPECT_EQ(Eval(u"b = Array(1)\nb.Add('old')\nb.LoadFromFile('LIST.txt')\nb.LoadFromFile('list.txt')\nRETURN CStr(b.Count) + b[2]"),
              u"3\u4e2d");
    // Saving again replaces the file whole and leaves nothing else beside it.
    EXPECT_EQ(Eval(u"a = Array(1)\na.Add('new')\nRETURN a.SaveToFile('list.txt')"), u"true");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "inner"), std::filesystem::directory_iterator()), 1);
    // The first file had 12 bytes (5 + 5 + 2). Exactly 3 bytes for 'new' shows that no tail of it
    // was left.
    EXPECT_EQ(std::filesystem::file_size(dir / "inner" / "list.txt"), 3u);
    // A missing file changes nothing; a name leading out of the folder opens nothing.
    EXPECT_EQ(Eval(u"b = Array(1)\nb.Add('old')\nb.LoadFromFile('none.txt')\nRETURN b[0]"), u"old");
    // Both kinds of slash are tried, and OR yields false only if both saves were refused.
    EXPECT_EQ(Eval(u"a = Array(1)\nRETURN a.SaveToFile('..\\outside.txt') OR a.SaveToFile('../outside.txt')"), u"false");
    EXPECT_FALSE(std::filesystem::exists(dir / "outside.txt"));
    // Back to the old folder first, since the tree removed next contains the one the process is
    // in.
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vx
