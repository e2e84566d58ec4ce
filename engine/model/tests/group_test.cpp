// Groups: naming, bounds and moves as one undo step, sorting, the selection group's
// selected flags, deleting a group's units (protected units stop it) and groups in files.
#include <gtest/gtest.h>

#include <map>

#include "engine/control/vx_errors.h"
#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_group.h"

namespace vx {
namespace {

class GroupTest : public testing::SheetFixture {
protected:
    VxUnit* Box(const char16_t* name, double l, double t, double r, double b) {
        auto* u = Insert(new VxUnit(&doc));
        u->StoreName(name);
        sheet->RenameChild(u);
        u->SetRect(l, t, r, b);
        return u;
    }
};

TEST_F(GroupTest, NewGroupsTakeTheSmallestFreeNumber) {
    VxGroupList groups(&doc, sheet);
    EXPECT_EQ(groups.AddGroup({}), 0);
    EXPECT_EQ(groups.AddGroup({}), 1);
    EXPECT_EQ(groups.AddGroup({}), 2);
    EXPECT_EQ(groups.At(2)->Name(), u"group3");
    EXPECT_EQ(groups.DeleteGroup(groups.At(1)), 0);
    groups.AddGroup({});
    EXPECT_EQ(groups.At(2)->Name(), u"group2");
    EXPECT_FALSE(groups.At(0)->SetName(u"GROUP3")) << "a taken name is ignored";
    EXPECT_EQ(groups.At(0)->Name(), u"group1");
    EXPECT_EQ(groups.GroupByName(u"Group2"), groups.At(2));

    VxGroup foreign(&doc, sheet);
    EXPECT_EQ(groups.DeleteGroup(&foreign), kErrNoUnitInGroup);
}

TEST_F(GroupTest, BoundsAndMoveAsOneStep) {
    VxUnit* a = Box(u"a", 10, 10, 20, 20);
    VxUnit* b = Box(u"b", 30, 5, 40, 15);
    VxGroup group(&doc, sheet);
    double w = -1;
    group.get_Width(w);
    EXPECT_EQ(w, 0) << "an empty group has zero bounds";
    EXPECT_EQ(group.MoveTo(100, 100), 0);
    EXPECT_FALSE(doc.CanUndo()) << "moving an empty group moves nothing";

    group.Add(a);
    group.Add(b);
    double left = 0, top = 0;
    group.get_Left(left);
    group.get_Top(top);
    group.get_Width(w);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(w, 30);
    group.MoveTo(0, 0);
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(b->Top(), 0);
    group.put_Left(50);
    EXPECT_EQ(a->Left(), 50);
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(a->Left(), 10) << "each move is one undo step";
    EXPECT_EQ(b->Top(), 5);

    VxUnit* out = nullptr;
    EXPECT_EQ(group.GetUnitAt(2, out), kErrIndexOutOfRange);
    EXPECT_EQ(out, nullptr);
}

TEST_F(GroupTest, SortOrders) {
    VxUnit* a = Box(u"a", 30, 0, 31, 1);
    VxUnit* b = Box(u"b", 10, 20, 11, 21);
    VxUnit* c = Box(u"c", 20, 10, 21, 11);
    struct Case {
        int mode;
        std::vector<VxUnit*> expected;
    };
    const Case cases[] = {{0, {b, c, a}}, {1, {a, c, b}}, {2, {a, b, c}}};
    for (const Case& k : cases) {
        VxGroup group(&doc, sheet);
        for (VxUnit* u : {a, b, c}) group.Add(u);
        group.Sort(k.mode);
        EXPECT_EQ(group.Members(), k.expected) << "mode " << k.mode;
    }
}

TEST_F(GroupTest, SelectionKeepsFlagsInStep) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* b = Box(u"b", 0, 0, 1, 1);
    VxSelectionGroup selection(&doc, sheet);
    selection.Add(a);
    selection.Add(b);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(selection.IsSelected());
    selection.RemoveAt(0);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(selection.IsSelected());
    selection.RemoveAt(0);
    EXPECT_FALSE(selection.IsSelected()) << "the last member leaving unselects the group";
    selection.Add(a);
    selection.Clear();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(selection.IsSelected());
}

TEST_F(GroupTest, DeletingUnitsStopsAtAProtectedOne) {
    VxUnit* a = Box(u"a", 0, 0, 1, 1);
    VxUnit* keep = Box(u"keep", 0, 0, 1, 1);
    keep->put_Protect(kProtectNoDelete);
    VxGroupList groups(&doc, sheet);
    groups.AddGroup({a, keep});
    EXPECT_EQ(groups.DeleteGroup(groups.At(0)), kErrUnitBusy);
    EXPECT_EQ(sheet->IndexOfUnit(a), -1);
    EXPECT_GE(sheet->IndexOfUnit(keep), 0);
    EXPECT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.At(0)->GetUnitCount(), 1);
}

TEST_F(GroupTest, GroupsInFiles) {
    Box(u"a", 0, 0, 1, 1);
    Box(u"b", 0, 0, 1, 1);
    std::map<std::u16string, std::u16string> stored = {
        {u"g1", u"a,b"}, {u"g2", u"b,renamed"}, {u"empty", u""}};
    VxGroupList groups(&doc, sheet);
    groups.Load(u"g1,g2,empty,missing", [&](std::u16string_view name) -> const std::u16string* {
        auto it = stored.find(std::u16string(name));
        return it == stored.end() ? nullptr : &it->second;
    });
    ASSERT_EQ(groups.Count(), 2) << "a group naming a unit the sheet lacks is dropped";
    EXPECT_EQ(groups.NamesText(), u"g1,empty");
    EXPECT_EQ(VxGroupList::MembersText(*groups.At(0)), u"a,b");
    EXPECT_EQ(groups.At(1)->GetUnitCount(), 0);
}

}  // namespace
}  // namespace vx
