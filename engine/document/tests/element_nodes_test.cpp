// Element nodes: a part's feet (its children and "center"), which are free and fixed, the
// node handles a selected part answers, a node move as one undo step that runs
// "onnodechange" once, snapping a dragged node, links that hold the nodes, and the caret
// a text inside a part takes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit_factory.h"

namespace vx {
namespace {

// Node lines' handlers: every line whose name starts with "n" has one; the runs are counted,
// and "nagain" moves its own node once more from inside its handler.
std::map<std::u16string, int>& Runs() {
    static std::map<std::u16string, int> runs;
    return runs;
}

class ElementNodes : public ::testing::Test {
protected:
    void SetUp() override {
        saved = ScriptHooks();
        params = SystemParams();
        Runs().clear();
        ScriptHooks().hasHandler = [](const VxUnit* unit, std::u16string_view name) {
            return unit->ClassId() == kClassLine && !unit->Name().empty() && unit->Name()[0] == u'n' && name == u"onnodechange";
        };
        ScriptHooks().runEvent = [](VxUnit* unit, std::u16string_view event) {
            if (event != u"onnodechange") return -1;
            ++Runs()[unit->Name()];
            if (unit->Name() == u"nagain") {
                auto* part = static_cast<VxElement*>(unit->Parent());
                VxDragNodeTo(*part, part->IndexOfUnit(unit), {1, 1});
            }
            return 0;
        };
        doc.StoreRange({0, 0, 400, 300});
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        part = new VxElement(&doc);
        sheet->AppendUnit(part);
        body = VxCreateUnit(doc, sheet, u"rect", 0, 0, 1, 1);
        sheet->RemoveUnit(body);
        part->AppendUnit(body);
        body->SetRect(20, 20, 80, 40);
        a = Node(u"na", {{0, 30}, {20, 30}}, 1);
        b = Node(u"nb", {{100, 30}, {80, 30}}, 1);
        c = Node(u"nc", {{50, 40}, {50, 60}}, 2);
        part->Refresh();
    }
    void TearDown() override {
        ScriptHooks() = saved;
        SystemParams() = params;
    }
    VxLine* Node(const char16_t* name, std::vector<VxPoint> points, int32_t kind) {
        auto* line = new VxLine(&doc);
        line->StoreName(name);
        std::vector<uint8_t> kinds(points.size(), kPointLineTo);
        kinds[0] = kPointMoveTo;
        line->AssignPoints(points, kinds);
        line->SetLinkMode(kind);
        line->RefreshBounds();
        part->AppendUnit(line);
        return line;
    }
    VxIntPoint Client(VxPoint p) const {
        doc.SheetToClient(p);
        return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
    }
    int Index(const VxUnit* u) const { return part->IndexOfUnit(u); }

    VxScriptHooks saved;
    VxSystemParams params;
    VxDocument doc{true};
    VxSheet* sheet = nullptr;
    VxElement* part = nullptr;
    VxUnit* body = nullptr;
    VxLine *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ElementNodes, TheFeetAreTheChildrenAndTheCentre) {
    ASSERT_EQ(part->LinkFootCount(), 5);
    EXPECT_EQ(part->LinkFootName(Index(a)), u"na");
    EXPECT_EQ(part->LinkFootName(4), u"center");
    struct Foot {
        const char* what;
        int foot;
        bool free, fixed;
    };
    for (const Foot& f : {Foot{"start node", Index(a), true, false}, Foot{"end node", Index(c), false, true},
                          Foot{"no node", Index(body), false, false}, Foot{"centre", 4, false, true}}) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(part->IsLinkFootFree(f.foot), f.free);
        EXPECT_EQ(part->IsLinkFootFixed(f.foot), f.fixed);
    }
    VxPoint p{-1, -1};
    ASSERT_TRUE(part->GetLinkFootPoint(Index(b), p));
    EXPECT_EQ(Client({80, 30}).x, std::lround(p.x));

    // Two start nodes: a two-terminal part without size handles; one start node keeps them.
    EXPECT_TRUE(VxHasTwoStartNodes(*part));
    EXPECT_FALSE(part->HasHandles());
    b->SetLinkMode(2);
    EXPECT_FALSE(VxHasTwoStartNodes(*part));
    EXPECT_TRUE(part->HasHandles());
}

TEST_F(ElementNodes, ASelectedPartAnswersItsNodesTheSecondStartNodeFirst) {
    EXPECT_EQ(part->HitTest(Client({80, 30})), 1) << "not selected: the child under the point";
    sheet->Select(part);
    EXPECT_EQ(part->HitTest(Client({82, 33})), Index(b) + 21) << "within 5 pixels";
    EXPECT_EQ(part->HitTest(Client({50, 60})), Index(c) + 21) << "an end node too";
    EXPECT_EQ(part->HitTest(Client({50, 30})), 1);
    // Both start nodes on one spot: the second one answers.
    a->AssignPoints({{0, 30}, {80, 30}}, {kPointMoveTo, kPointLineTo});
    EXPECT_EQ(part->HitTest(Client({80, 30})), Index(b) + 21);
    int tool = 0, hit = -1;
    EXPECT_EQ(part->GetHandleCursor(0, Client({80, 30}), tool, hit), 115);
    EXPECT_EQ(tool, 154);
}

TEST_F(ElementNodes, ANodeMoveIsOneUndoStepAndRunsItsHandlerOnce) {
    {
        VxCommit commit(doc, true);
        VxDragNodeTo(*part, Index(a), {10, 50});
        commit.Push();
    }
    EXPECT_EQ(a->Points().back().x, 10);
    EXPECT_EQ(a->Points().back().y, 50);
    EXPECT_EQ(Runs()[u"na"], 1);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(a->Points().back().x, 20);
    EXPECT_EQ(a->Points().back().y, 30);

    // A node line of one point: the point is the node.
    auto* dot = Node(u"ndot", {{60, 70}}, 2);
    EXPECT_EQ(VxNodePosition(*part, Index(dot)).x, 60);
    VxDragNodeTo(*part, Index(dot), {65, 75});
    EXPECT_EQ(dot->PointCount(), 1);
    EXPECT_EQ(dot->Points().back().x, 65);

    // A handler that moves its own node again does not run again.
    auto* again = Node(u"nagain", {{0, 0}, {5, 5}}, 1);
    VxDragNodeTo(*part, Index(again), {9, 9});
    EXPECT_EQ(Runs()[u"nagain"], 1);
    EXPECT_EQ(again->Points().back().x, 1);
}

TEST_F(ElementNodes, ADraggedNodeSnapsToTheOtherStartNodesAxisOrToTheGrid) {
    SystemParams().snap = true;
    SystemParams().showGrid = false;
    // Near a's height (30), far from its x: the height is taken.
    VxPoint p = VxSnapNode(*part, {150, 33}, Index(b), false, false);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 30);
    // With Shift held, or near neither axis, it stays.
    p = VxSnapNode(*part, {150, 33}, Index(b), false, true);
    EXPECT_EQ(p.y, 33);
    p = VxSnapNode(*part, {150, 70}, Index(b), false, false);
    EXPECT_EQ(p.y, 70);
    // The grid, when it shows.
    SystemParams().showGrid = true;
    p = VxSnapNode(*part, {151, 73}, Index(b), false, false);
    VxPoint grid{151, 73};
    doc.SnapPointToGrid(grid);
    EXPECT_EQ(p.x, grid.x);
    EXPECT_EQ(p.y, grid.y);
}

TEST_F(ElementNodes, LinksHoldTheNodes) {
    // A link line's end at the part's end node follows the part.
    auto* wire = new VxLine(&doc);
    wire->AssignPoints({{200, 200}, {250, 250}}, {kPointMoveTo, kPointLineTo});
    wire->SetLinkMode(1);
    wire->RefreshBounds();
    sheet->AppendUnit(wire);
    ASSERT_EQ(sheet->SetLink(wire, part, u"p1", u"nc"), 0);
    EXPECT_EQ(wire->Points().back().x, 50) << "the end goes to the node";
    EXPECT_EQ(wire->Points().back().y, 60);
    doc.NotifyChange(VxChange(part, kChangeOffset, 0, 15, 5));
    part->RefreshLinks();
    EXPECT_EQ(wire->Points().back().x, 65) << "and follows the part";
    EXPECT_EQ(wire->Points().back().y, 65);

    // The part's start node at a point other lines link to follows the point.
    auto* pin = new VxLine(&doc);
    pin->AssignPoints({{300, 100}}, {kPointMoveTo});
    pin->SetLinkMode(2);
    pin->RefreshBounds();
    sheet->AppendUnit(pin);
    ASSERT_EQ(sheet->SetLink(part, pin, u"nb", u"p0"), 0);
    VxPoint node = VxNodePosition(*part, Index(b));
    part->LocalToSheet(node);
    EXPECT_EQ(node.x, 300);
    EXPECT_EQ(node.y, 100);
    EXPECT_GE(Runs()[u"nb"], 1) << "the node moved through its handler";
}

TEST_F(ElementNodes, ATableCellInsideAPartTakesTheCaretOverIt) {
    VxUnit* cell = VxCreateUnit(doc, sheet, u"text", 0, 0, 1, 1);
    sheet->RemoveUnit(cell);
    part->AppendUnit(cell);
    cell->SetRect(30, 22, 70, 38);
    int tool = 0, hit = -1;
    EXPECT_EQ(part->GetHandleCursor(0, Client({50, 30}), tool, hit), 103) << "a plain text: the part moves";
    EXPECT_EQ(tool, 148);
    cell->put_SelectMode(1);
    tool = 0, hit = -1;
    EXPECT_EQ(part->GetHandleCursor(0, Client({50, 30}), tool, hit), 116);
    EXPECT_EQ(tool, 120);
    tool = 0, hit = -1;
    EXPECT_EQ(part->GetHandleCursor(0, Client({25, 30}), tool, hit), 103) << "beside the cell";
}

}  // namespace
}  // namespace vx
