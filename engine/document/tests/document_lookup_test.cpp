// Looking units up in a document: the unit that handles an event at a point, whether a
// table cell fits where it is, and the text that may take the focus at a point.
#include <gtest/gtest.h>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"

using namespace vx;

namespace {

// Units whose names start with "h" have every handler.
bool HandlerByName(const VxUnit* unit, std::u16string_view) { return !unit->Name().empty() && unit->Name()[0] == u'h'; }

// The unit is made with new and handed to the parent through AppendUnit; the returned pointer is
// for the test to look at, not to delete. Units inside an element take the same coordinates as
// those on the sheet: hinner's top is 30, not 0, in an element that starts at 30.
template <class T>
T* Put(VxDocument& doc, VxElement* parent, const char16_t* name, VxRect r) {
    auto* u = new T(&doc);
    u->SetRect(r.left, r.top, r.right, r.bottom);
    u->StoreName(name);
    parent->AppendUnit(u);
    return u;
}

struct DocumentLookupTest : ::testing::Test {
    VxDocument doc{true};
    VxSheet* sheet = nullptr;
    void SetUp() override {
        // The hooks are global to the process, so this one would reach later tests if TearDown did
        // not put the defaults back.
        ScriptHooks().hasHandler = &HandlerByName;
        doc.SetRange({0, 0, 200, 200});
        sheet = doc.AddSheet(nullptr);
        doc.SetActiveSheet(sheet);
    }
    void TearDown() override { ScriptHooks() = VxScriptHooks{}; }
};

}  // namespace

TEST_F(DocumentLookupTest, HandlerUnitIsTheInnermostWithTheHandler) {
    Put<VxUnit>(doc, sheet, u"a", {0, 0, 20, 20});
    VxUnit* hbox = Put<VxUnit>(doc, sheet, u"hbox", {30, 0, 50, 20});
    // The point (70, 80) lies in this rectangle but on neither child, and null is expected there
    // although the name has a handler: an element answers through a child that is hit, as at (50,
    // 40).
    auto* hel = Put<VxElement>(doc, sheet, u"hel", {0, 30, 100, 100});
    VxUnit* hinner = Put<VxUnit>(doc, hel, u"hinner", {0, 30, 20, 50});
    Put<VxUnit>(doc, hel, u"plain", {40, 30, 60, 50});
    auto* el = Put<VxElement>(doc, sheet, u"el", {0, 110, 100, 140});
    Put<VxUnit>(doc, el, u"x", {0, 110, 20, 130});
    // The name grants a handler, so the null result at (160, 10) comes from the disabled state.
    Put<VxUnit>(doc, sheet, u"hdis", {150, 0, 170, 20})->put_Enabled(0);
    struct Case { const char* name; VxIntPoint p; const VxUnit* expected; };
    const Case cases[] = {
        {"unit without handler on a sheet without one", {10, 10}, nullptr},
        {"unit with the handler", {40, 10}, hbox},
        {"inner unit with the handler", {10, 40}, hinner},
        {"inner unit without: its element answers", {50, 40}, hel},
        {"no element with the handler on the way", {10, 120}, nullptr},
        {"between an element's children", {70, 80}, nullptr},
        {"disabled unit", {160, 10}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(doc.HandlerUnitAtPoint(sheet, u"OnClick", c.p), c.expected) << c.name;
    EXPECT_EQ(doc.HandlerUnitAtPoint(nullptr, u"OnClick", {10, 10}), nullptr);
    // This gives the sheet a handler, so it has to wait until the table has run: (10, 10) gave
    // null there and gives the sheet now.
    sheet->StoreName(u"hsheet");
    EXPECT_EQ(doc.HandlerUnitAtPoint(sheet, u"OnClick", {10, 10}), sheet) << "the sheet answers for itself";
}

TEST_F(DocumentLookupTest, CellFitsWhereNoOtherCellOverlaps) {
    // Select mode 1 makes the text a cell in these cases; t, made with mode 0, is not treated as
    // one.
    auto cell = [&](VxElement* parent, const char16_t* name, VxRect r, int mode = 1) {
        auto* t = Put<VxText>(doc, parent, name, r);
        t->put_SelectMode(mode);
        return t;
    };
    cell(sheet, u"c0", {0, 0, 50, 20});
    VxText* overlapping = cell(sheet, u"c1", {40, 10, 90, 30});
    // It shares the edge x = 50 with c0 and y = 10 with c1, and a shared edge is no overlap. The
    // text t covers x 50 to 60 of it, which does not count because t is no cell.
    VxText* touching = cell(sheet, u"c2", {50, 0, 100, 10});
    VxText* plainText = cell(sheet, u"t", {45, 0, 60, 20}, 0);
    auto* element = Put<VxElement>(doc, sheet, u"e", {0, 0, 50, 20});
    // Same rectangle as c0, yet it fits: a cell inside an element is not compared with those on
    // the sheet.
    VxText* inner = cell(element, u"c3", {0, 0, 50, 20});
    // As placed it lies wholly inside c0; the angle set next takes it out of the comparison.
    VxText* rotated = cell(sheet, u"c4", {10, 0, 30, 20});
    rotated->put_Angle(90);
    struct Case { const char* name; const VxUnit* unit; bool expected; };
    const Case cases[] = {
        {"overlaps another cell", overlapping, false},
        {"only touches its neighbours", touching, true},
        {"not a cell", plainText, true},
        {"a cell inside an element", inner, true},
        {"a rotated text is no cell", rotated, true},
        {"no unit", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(doc.CellFits(c.unit), c.expected) << c.name;
    // A text whose bounds a test may turn inside out.
    struct RawText : VxText {
        using VxText::VxText;
        // After SetRect(0, 0, 10, 10) this leaves left at 10 and right at 0.
        void Flip() { std::swap(left_, right_); }
    };
    RawText loose(&doc);
    loose.SetRect(0, 0, 10, 10);
    loose.put_SelectMode(1);
    EXPECT_TRUE(doc.CellFits(&loose)) << "not on a sheet";
    loose.Flip();
    EXPECT_FALSE(doc.CellFits(&loose)) << "bounds not normalised";
}

TEST_F(DocumentLookupTest, EditableTextAtLooksIntoElementsAndLabels) {
    VxText* text = Put<VxText>(doc, sheet, u"t", {0, 0, 40, 20});
    VxText* locked = Put<VxText>(doc, sheet, u"l", {50, 0, 90, 20});
    locked->SetLockedState(true);
    auto* element = Put<VxElement>(doc, sheet, u"e", {0, 50, 100, 100});
    VxUnit* box = Put<VxUnit>(doc, element, u"b", {0, 50, 40, 70});
    VxText* inner = Put<VxText>(doc, element, u"it", {50, 50, 90, 70});
    auto* shape = Put<VxShape>(doc, sheet, u"s", {100, 100, 160, 140});
    VxText* label = shape->SetLabel();
    ASSERT_NE(label, nullptr);
    struct Case { const char* name; VxUnit* unit; VxIntPoint p; const VxUnit* expected; };
    const Case cases[] = {
        {"the text itself", text, {10, 10}, text},
        {"a text away from the point", text, {150, 150}, nullptr},
        {"a locked text", locked, {60, 10}, nullptr},
        {"a text inside an element", element, {60, 60}, inner},
        {"an element's other child", element, {10, 60}, nullptr},
        {"not a text", box, {10, 60}, nullptr},
        {"a shape's label", shape, {130, 120}, label},
        {"no unit", nullptr, {0, 0}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(doc.EditableTextAt(c.unit, c.p), c.expected) << c.name;
    // Locked after the loop, because the table expects the same point (60, 60) to find the inner
    // text.
    element->SetLockedState(true);
    EXPECT_EQ(doc.EditableTextAt(element, {60, 60}), nullptr) << "a locked element hides its texts";
}
