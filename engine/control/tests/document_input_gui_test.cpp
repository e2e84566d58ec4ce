// Mouse and keys in a real document window: the tool and cursor under the mouse, design
// clicks that select and focus, the run-mode routing to the units' handlers, keys that
// nudge and walk the focus, text editing, the script timers and the hint window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_hint_window.h"
#include "engine/control/vx_timers.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_startup.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"

namespace vx {
namespace {

// The list is a function-local static, so codes pile up across calls and tests. TearDown empties
// it, and a test clears it just before the action whose codes it wants to compare.
std::vector<int32_t>& Notes() {
    static std::vector<int32_t> notes;
    return notes;
}
// Installed by Open as the document's host callback. Three codes are dropped here, so tests can
// compare the whole list of remaining codes without those getting in between. It answers 0 to
// every code.
int32_t Record(VxDocument*, int32_t code, int32_t, void*) {
    if (code != 1033 && code != 1040 && code != 1025) Notes().push_back(code);
    return 0;
}

// Fixture that owns one document in a real host window. A test calls Open to build the document
// and its sheet, adds units and scripts, sends events through Click, Key or the kv::test helpers,
// and reads the outcome from Notes, Log, the selection or the global focus and input state.
class Input : public ::testing::Test {
protected:
    // Runs once for the whole suite, before the first test, because the registration belongs to no
    // single document.
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    // Replaces the real font measurement with constants, 20 per font and 10 per character, so the
    // pixel positions in the tests do not depend on the fonts installed. The character n of a line
    // then starts 10 * n to the right of the first one.
    void SetUp() override {
        saved = TextMeasurer();
        TextMeasurer() = VxTextMeasurer{[](const VxTextFontKey&) { return int32_t{20}; },
                                        [](const VxTextFontKey&, char16_t) { return 10.0; }, nullptr};
        // Tests change ctrlDup and zoomMax in these process-wide parameters, so a copy is kept for
        // TearDown to put back.
        params = SystemParams();
    }
    // The caret, text focus, input state and current unit are globals that can refer to units of
    // the document, so they are cleared before the document is destroyed. The measurer and the
    // parameters go back only after that, so the document lives its whole life under the values of
    // the test.
    void TearDown() override {
        VxCaret::Hide();
        TextFocus() = VxTextFocus{};
        InputState() = VxInputState{};
        SetCurrentUnit(nullptr);
        doc.reset();
        TextMeasurer() = saved;
        SystemParams() = params;
        Notes().clear();
    }
    // Builds a document with the sheet "main", in design mode or run mode. It may be called again
    // in one test: the new document is constructed before the old one is destroyed by the
    // assignment, and the sheet pointer then belongs to the new one. Pointers to units of the
    // earlier document are dead afterwards.
    void Open(bool design) {
        doc = std::make_unique<VxDocument>(design);
        sheet = doc->AddSheet(u"main");
        doc->SetActiveSheet(sheet);
        doc->StoreRange({0, 0, 400, 300});
        doc->FileFields().paperVisible = false;
        // A fatal assertion leaves only Open, not the test that called it, so a test goes on after
        // this failure with a document that has no window.
        ASSERT_TRUE(doc->AttachWindow(&host, false));
        doc->Window().Move(0, 0, 400, 300);
        host.resize(400, 300);
        host.show();
        doc->Show();
        host.activateWindow();
        // The focus request comes before the events are processed, so that activation has had its
        // chance to arrive by the time a test asks HasFocus.
        doc->Window().SetFocus();
        QApplication::processEvents();
        doc->ScrollTo(0, 0);
        // Installed last, so the codes sent while the window is set up and shown do not reach the
        // list.
        doc->SetHostCallback(&Record);
        // Gives the sheet its log member before any script runs, since the handlers append with
        // main.log = main.log + ... and need a string to start from.
        SetLog(u"");
    }
    // Creates the unit on the sheet of the latest Open. Position and size are in sheet
    // coordinates, and the name is how scripts reach the unit, as in main.s.
    VxUnit* Add(std::u16string_view kind, const char16_t* name, double l, double t, double w, double h) {
        VxUnit* u = VxCreateUnit(*doc, sheet, kind, l, t, w, h);
        u->StoreName(name);
        return u;
    }
    // An editable text of 104 by 44 at (20, 20) unless told otherwise. The tests count on the
    // first character starting 2 inside the left edge, so at the default place it spans x 22 to 32
    // and the second 32 to 42.
    VxText* AddText(const char16_t* name, std::u16string_view value, double l = 20, double t = 20) {
        auto* text = static_cast<VxText*>(Add(u"text", name, l, t, 104, 44));
        text->SetTextAlign(1);
        text->SetReadOnly(0);
        text->SetText(value);
        return text;
    }
    // The client pixel of a sheet point.
    QPoint At(double x, double y) const {
        // SheetToClient rewrites the point in place. The fractions are then cut off, so at a zoom
        // other than 1 the pixel can lie slightly left of or above the exact point.
        VxPoint p{x, y};
        doc->SheetToClient(p);
        return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Mouse events go to the viewport inside the scrolling widget, while Key sends to the widget
    // itself.
    QWidget* View() const { return doc->Window().Widget()->viewport(); }
    // Takes client pixels, not sheet coordinates. After a zoom or scroll, a sheet point has to go
    // through At first.
    void Click(QPoint p, Qt::KeyboardModifiers m = {}) { kv::test::MouseClick(View(), p, m); }
    void Key(int key, Qt::KeyboardModifiers m = {}, const QString& text = QString()) {
        kv::test::KeyPress(doc->Window().Widget(), key, m, text);
    }
    // A program that does not compile fails the test here, but the assertion returns only from
    // this helper.
    void Script(VxUnit* unit, std::u16string_view text) { ASSERT_EQ(unit->SetProgram(text, false), 0); }
    void SetLog(std::u16string_view text) {
        VxScriptValue value(u"log", VxAllocString(text), kVxString, true);
        VxScriptSetMember(sheet, u"log", &value);
    }
    // A missing member gives "(none)", which keeps it apart from a log that is merely empty.
    std::u16string Log() const {
        const VxScriptValue* v = sheet->FindMember(u"log");
        return v != nullptr ? v->Text() : u"(none)";
    }
    // Some platforms never grant a window the keyboard focus. Tests that need keys or a focused
    // text ask this and skip, so they do not fail for that reason.
    bool HasFocus() const { return doc->Window().HasFocus(); }

    VxTextMeasurer saved;
    VxSystemParams params;
    QWidget host;
    std::unique_ptr<VxDocument> doc;
    VxSheet* sheet = nullptr;
};

// --- the tool and cursor under the mouse ----------------------------------------------------

TEST_F(Input, TheToolAndCursorFollowWhatLiesUnderTheMouse) {
    {
        // A document without a sheet has nothing to hit, and ResolveTool must still return a
        // cursor. Only the cursor is checked here, not the tool.
        VxDocument empty(true);
        int32_t tool = 118;
        EXPECT_EQ(empty.ResolveTool(0, {10, 10}, tool), 101) << "no sheet";
    }
    Open(true);
    VxUnit* box = Add(u"rect", u"box", 100, 100, 100, 60);
    // Selected so that its corners and edge middles act as handles; the corner and edge cases
    // below depend on it.
    sheet->Select(box);
    VxUnit* plain = Add(u"rect", u"plain", 250, 20, 60, 40);
    auto* link = static_cast<VxLine*>(Add(u"line", u"link", 50, 250, 300, 0));
    link->SetType(u"linkline");
    link->AssignPoints({{50, 250}, {350, 250}}, {kPointMoveTo, kPointLineTo});
    struct Case {
        const char* name;
        int32_t tool;
        QPoint point;
        uint32_t flags;
        int32_t coordinate;
        bool ctrlDup;
        int32_t expectedTool, expectedCursor;
    };
    // The points follow from the units above. The unselected rectangle spans x 250 to 310 and y 20
    // to 60, so (275, 40) is in its body. The selected one spans 100 to 200 and 100 to 160, which
    // puts its right middle at (200, 130). The link runs level at y 250 from x 50 to 350, so (200,
    // 250) lies on it, and (5, 290) misses everything.
    const Case cases[] = {
        {"zoom in", 170, {5, 5}, 0, 0, true, 170, 126},
        {"zoom in with Shift", 170, {5, 5}, kVxShiftKey, 0, true, 170, 127},
        {"zoom out with Shift", 168, {5, 5}, kVxShiftKey, 0, true, 168, 126},
        {"nothing under the select tool", 118, {5, 290}, 0, 0, true, 118, 101},
        {"the body moves", 118, {275, 40}, 0, 0, true, 148, 103},
        {"Ctrl over a body duplicates", 118, {275, 40}, kVxCtrlKey, 0, true, 152, 106},
        {"Ctrl without CtrlDup moves", 118, {275, 40}, kVxCtrlKey, 0, false, 148, 103},
        {"top-left corner of the selection", 118, {100, 100}, 0, 0, true, 153, 112},
        {"right middle of the selection", 118, {200, 130}, 0, 0, true, 153, 119},
        {"a level segment of a link line", 118, {200, 250}, 0, 0, true, 145, 118},
    };
    for (const Case& c : cases) {
        SystemParams().ctrlDup = c.ctrlDup;
        // ResolveTool returns the cursor and writes the resolved tool through its last argument,
        // so each case works on a copy.
        int32_t tool = c.tool;
        EXPECT_EQ(doc->ResolveTool(c.flags, {c.point.x(), c.point.y()}, tool), c.expectedCursor) << c.name;
        EXPECT_EQ(tool, c.expectedTool) << c.name;
    }
    // Counting y upwards turns the corners round.
    doc->SetCoordinate(1);
    // The pixel of the corner is worked out again through the box, because it cannot be assumed to
    // stay at (100, 100) once the y axis is reversed. The same local corner gave cursor 112 above
    // and gives 107 now.
    VxPoint corner{100, 100};
    box->LocalToClient(&corner, 1);
    const VxIntPoint p{static_cast<int32_t>(corner.x), static_cast<int32_t>(corner.y)};
    int32_t tool = 118;
    EXPECT_EQ(doc->ResolveTool(0, p, tool), 107) << "top-left corner in y-up mode";
    (void)plain;
}

TEST_F(Input, RunModeCursorsComeFromTextsUnitsAndTheSheet) {
    Open(false);
    AddText(u"edit", u"abc");
    VxUnit* box = Add(u"rect", u"box", 200, 100, 60, 60);
    // The unit's cursor value 3 is reported as 1004 below, not as 3.
    box->put_Cursor(3);
    struct Case {
        const char* name;
        QPoint point;
        int32_t tool, cursor;
    } cases[] = {
        {"an editable text", {40, 30}, 120, 116},
        {"a unit's own cursor", {230, 130}, 118, 1004},
        {"the sheet's cursor", {5, 290}, 118, 1001},
    };
    // Only the editable text changes the tool, from 118 to 120. Over the box and the empty sheet
    // the tool stays and just the cursor differs.
    for (const Case& c : cases) {
        int32_t tool = 118;
        EXPECT_EQ(doc->ResolveTool(0, {c.point.x(), c.point.y()}, tool), c.cursor) << c.name;
        EXPECT_EQ(tool, c.tool) << c.name;
    }
}

// --- design clicks ----------------------------------------------------------------------------

TEST_F(Input, DesignClicksSelectToggleWithShiftAndReachLockedUnitsWithAlt) {
    Open(true);
    VxUnit* a = Add(u"rect", u"a", 20, 20, 60, 40);
    VxUnit* b = Add(u"rect", u"b", 120, 20, 60, 40);
    VxUnit* locked = Add(u"rect", u"locked", 220, 20, 60, 40);
    locked->put_Locked(1);
    // Adding and locking units can send codes of its own, so the list starts empty for the click.
    Notes().clear();
    Click({50, 40});
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(std::count(Notes().begin(), Notes().end(), 1031), 1) << "one selection change per click";
    Click({150, 40}, Qt::ShiftModifier);
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    // Shift over a unit already selected takes out that unit alone and leaves the others.
    Click({50, 40}, Qt::ShiftModifier);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    Click({250, 40});
    EXPECT_FALSE(locked->IsSelected()) << "a locked unit takes no plain click";
    EXPECT_FALSE(b->IsSelected()) << "the click cleared the selection";
    Click({250, 40}, Qt::AltModifier);
    EXPECT_TRUE(locked->IsSelected());
    // A right click with another tool only returns to the select tool.
    doc->SetTool(157);
    // Cleared after SetTool, so the empty list checked below speaks for the right click alone.
    Notes().clear();
    kv::test::MouseClick(View(), {150, 40}, {}, Qt::RightButton);
    EXPECT_EQ(doc->Tool(), 118);
    EXPECT_TRUE(Notes().empty());
    EXPECT_FALSE(b->IsSelected());
    // The same click again, now with the select tool in force: this time it reaches the unit and
    // selects it.
    kv::test::MouseClick(View(), {150, 40}, {}, Qt::RightButton);
    EXPECT_TRUE(b->IsSelected());
}

TEST_F(Input, ADoubleClickFocusesATextAndAClickThereMovesTheCaret) {
    Open(true);
    if (!HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    VxText* text = AddText(u"t", u"hello world");
    const QPoint onE = At(20 + 2 + 15, 30);  // between 'h' and 'e' is x 32; 37 is nearer 'e'|'l'
    kv::test::MouseDoubleClick(View(), onE);
    ASSERT_EQ(TextFocus().text, text);
    EXPECT_TRUE(text->IsSelected() || sheet->Selection().size() <= 1);
    // Compared with IndexAtPoint and not with a fixed number, so the check holds whichever side of
    // a character the rounding falls on.
    const int32_t caret = TextFocus().caretIndex;
    EXPECT_EQ(caret, text->IndexAtPoint({onE.x(), onE.y()}));
    // 85 past the first character is in the middle of the ninth one, the "r" of "world", since 85
    // / 10 is 8.5. The word around it covers indexes 6 to 11, which is what the second double
    // click has to select.
    const QPoint onR = At(20 + 2 + 85, 30);
    Click(onR);
    EXPECT_EQ(TextFocus().caretIndex, text->IndexAtPoint({onR.x(), onR.y()}))
        << "a click on the focused text puts the caret there";
    EXPECT_GT(TextFocus().caretIndex, 5);
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{text});
    // A second double click selects the word at the caret.
    kv::test::MouseDoubleClick(View(), At(20 + 2 + 85, 30));
    EXPECT_EQ(text->SelStart(), 6);
    EXPECT_EQ(text->SelEnd(), 11);
    // Dragging selects from the press to the mouse.
    const QPoint from = At(22 + 10, 30), to = At(22 + 40, 30);
    // The drag starts 10 into the line, at the edge after the first character, and ends 40 into
    // it, after the fourth. The move has to report the left button as held to count as a drag.
    kv::test::MousePress(View(), from);
    kv::test::MouseMove(View(), to, Qt::LeftButton);
    kv::test::MouseRelease(View(), to);
    EXPECT_EQ(text->SelStart(), text->IndexAtPoint({from.x(), from.y()}));
    EXPECT_EQ(text->SelEnd(), text->IndexAtPoint({to.x(), to.y()}));
    EXPECT_LT(text->SelStart(), text->SelEnd());
}

TEST_F(Input, AZoomToolClickStepsAlongTheSeriesCentredOnTheClick) {
    Open(true);
    struct Case {
        const char* name;
        int32_t tool;
        Qt::KeyboardModifiers modifiers;
        double from, to;
    } cases[] = {
        {"zoom in at 1", 170, {}, 1, 2},
        {"zoom in with Shift zooms out", 170, Qt::ShiftModifier, 1, 0.5},
        {"zoom out", 168, {}, 1, 0.5},
        {"zoom in at ZoomMax stays", 170, {}, 8, 8},
    };
    // Lowers or raises the limit to exactly the starting zoom of the last case, so stepping in
    // from 8 has nowhere to go. TearDown restores it.
    SystemParams().zoomMax = 8;
    for (const Case& c : cases) {
        doc->SetZoom(c.from);
        doc->SetTool(c.tool);
        Click({100, 80}, c.modifiers);
        EXPECT_DOUBLE_EQ(doc->Zoom(), c.to) << c.name;
    }
    // The sheet point clicked is in the middle of the view afterwards.
    doc->SetZoom(1);
    doc->SetTool(170);
    // Converted before the click, because the click changes the zoom and with it the mapping from
    // pixels to the sheet.
    VxPoint clicked{100, 80};
    doc->ClientToSheet(clicked);
    Click({100, 80});
    VxPoint middle{doc->Window().ClientWidth() / 2.0, doc->Window().ClientHeight() / 2.0};
    doc->ClientToSheet(middle);
    // A tolerance of 1 sheet unit is two pixels at the new zoom of 2, room for a scroll position
    // rounded to whole pixels.
    EXPECT_NEAR(middle.x, clicked.x, 1);
    EXPECT_NEAR(middle.y, clicked.y, 1);
}

// --- run mode -------------------------------------------------------------------------------

TEST_F(Input, RunModeButtonsReachTheHandlersInOrder) {
    Open(false);
    VxUnit* box = Add(u"rect", u"box", 100, 100, 100, 100);
    // Each handler appends its mark to the log, so the log shows both which handlers ran and their
    // order. The down handler also writes X, which exposes the coordinates it was given.
    Script(box, u"published function onlbuttondown(Sender, X, Y)\r\n  main.log = main.log + 'down' + CStr(X) + ' '\r\n"
                u"end function\r\n"
                u"published function onclick(Sender)\r\n  main.log = main.log + 'click '\r\nend function\r\n"
                u"published function onlbuttonup(Sender, X, Y)\r\n  main.log = main.log + 'up'\r\nend function\r\n");
    // Both cases press at (120, 120). Releasing at 125 is still a click, and the click handler
    // runs before the one for the button going up; at 126 the click and its code 1038 drop out
    // while down and up remain.
    struct Case {
        const char* name;
        QPoint release;
        const char16_t* log;
        std::vector<int32_t> notes;
    } cases[] = {
        {"5 pixels off on both axes is a click", {125, 125}, u"down120 click up", {1045, 1038, 1046}},
        {"6 pixels off is no click", {126, 126}, u"down120 up", {1045, 1046}},
    };
    VxPoint local{120, 120};
    box->ClientToLocal(&local, 1);
    for (const Case& c : cases) {
        SetLog(u"");
        Notes().clear();
        kv::test::MousePress(View(), {120, 120});
        // Checked between press and release: the box holds the capture only while the button is
        // down, and the release must let go of it.
        EXPECT_EQ(InputState().captureUnit, box) << c.name;
        kv::test::MouseRelease(View(), c.release);
        EXPECT_EQ(local.x, 120) << "X and Y are the unit's local coordinates";
        EXPECT_EQ(Log(), c.log) << c.name;
        EXPECT_EQ(Notes(), c.notes) << c.name;
        EXPECT_EQ(InputState().captureUnit, nullptr);
    }
    // With ShowSelection a click selects and fires nothing.
    doc->SetShowSelection(true);
    SetLog(u"");
    Click({120, 120});
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(box->IsSelected());
}

TEST_F(Input, HandlersRunOnlyWithTheirSignatureAndWhenPublished) {
    Open(false);
    VxUnit* twoParams = Add(u"rect", u"two", 20, 20, 60, 60);
    VxUnit* privateOne = Add(u"rect", u"private", 120, 20, 60, 60);
    // The name is right but the parameter Y is missing, so the handler is not called. The other
    // unit below has the right signature, but its function is public and not published.
    Script(twoParams, u"published function onlbuttondown(Sender, X)\r\n  main.log = 'ran'\r\nend function\r\n");
    Script(privateOne, u"public function onclick(Sender)\r\n  main.log = 'ran'\r\nend function\r\n");
    Click({50, 50});
    EXPECT_EQ(InputState().captureUnit, nullptr) << "a handler that did not run captures nothing";
    Click({150, 50});
    EXPECT_EQ(Log(), u"");
    // The sheet answers for a click over nothing.
    Script(sheet, u"published function onclick(Sender)\r\n  main.log = 'sheet'\r\nend function\r\n"
                  u"published function onmousewheel(Sender, Up)\r\n  main.log = main.log + CStr(Up)\r\nend function\r\n");
    Click({300, 250});
    EXPECT_EQ(Log(), u"sheet");
    kv::test::MouseDoubleClick(View(), {300, 250});
    // The wheel is fired on the document directly, with true for the direction that the handler
    // receives as Up.
    doc->FireMouseWheel(true, {300, 250});
    // Only the last four characters are compared, since the double click before may have added to
    // the log or reset it. The log holds at least "sheet" here, so the subtraction cannot go below
    // zero.
    EXPECT_EQ(Log().substr(Log().size() - 4), u"true");
}

TEST_F(Input, AHandlerThatDeletesItsUnitIsRefusedAndNothingFreedIsUsed) {
    Open(false);
    VxUnit* box = Add(u"rect", u"box", 100, 100, 60, 60);
    // The down handler tries to delete the very unit it runs for, and the click handler hides it.
    // The unit must still exist after the click, as the input code goes on using it once a handler
    // returns.
    Script(box, u"published function onlbuttondown(Sender, X, Y)\r\n  main.log = CStr(main.DeleteUnit(Sender))\r\n"
                u"end function\r\n"
                u"published function onclick(Sender)\r\n  Sender.Visible = false\r\nend function\r\n");
    Click({120, 120});
    EXPECT_TRUE(VxUnitExists(box));
    // Nothing is checked after these two events. They make the window go back to whatever it
    // remembers of the unit under the mouse, which has been hidden in the meantime.
    kv::test::MouseMove(View(), {10, 10});
    Click({10, 10});
}

TEST_F(Input, KeysGoToTheSheetThenTheTextAndAZeroKeyIsDropped) {
    Open(false);
    if (!HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    VxText* text = AddText(u"t", u"abcdef");
    // The handlers change Key itself, and the changed value is what goes on to the text. Key 36
    // (Home) becomes 0 and is dropped, a typed "x" arrives as "y", and "q" becomes an empty string
    // and types nothing.
    Script(sheet, u"published function onkeydown(Sender, Key)\r\n  main.log = main.log + CStr(Key) + ' '\r\n"
                  u"  IF Key = 36 THEN\r\n    Key = 0\r\n  END IF\r\nend function\r\n"
                  u"published function onkeypress(Sender, Key)\r\n  IF Key = 'x' THEN\r\n    Key = 'y'\r\n  END IF\r\n"
                  u"  IF Key = 'q' THEN\r\n    Key = ''\r\n  END IF\r\nend function\r\n");
    text->SetFocused(true);
    Notes().clear();
    Key(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(Log(), u"") << "Alt alone never reaches the key handling";
    EXPECT_TRUE(Notes().empty());
    // End has value 35, which the handler only logs, so the caret goes to 6, the length of
    // "abcdef". Home is logged too but must leave it there.
    Key(Qt::Key_End);
    EXPECT_EQ(TextFocus().caretIndex, 6);
    Key(Qt::Key_Home);
    EXPECT_EQ(TextFocus().caretIndex, 6) << "a handler that set Key to 0 kept the key from the text";
    EXPECT_EQ(Log(), u"35 36 ");
    Key(Qt::Key_X, {}, QStringLiteral("x"));
    Key(Qt::Key_Q, {}, QStringLiteral("q"));
    EXPECT_EQ(text->Text(), u"abcdefy");
    // Tab walks nothing in run mode.
    Key(Qt::Key_Tab, {}, QStringLiteral("\t"));
    EXPECT_EQ(TextFocus().text, text);
}

TEST_F(Input, CtrlArrowsNudgeTheSelectionAsOneUndoStep) {
    Open(true);
    VxUnit* box = Add(u"rect", u"box", 100, 100, 60, 60);
    VxUnit* fixedX = Add(u"rect", u"fixed", 200, 100, 60, 60);
    sheet->Select(box);
    // At zoom 2 one pixel covers half a sheet unit, hence the 0.5 expected below.
    doc->SetZoom(2);
    VxRect before;
    box->GetBounds(before);
    // Direction 2 moves right and 3 down, 0 left and 1 on the vertical axis. The second argument
    // picks the step: false for one pixel, true for one grid step.
    ASSERT_TRUE(doc->NudgeSelection(2, false));
    VxRect after;
    box->GetBounds(after);
    EXPECT_DOUBLE_EQ(after.left - before.left, 0.5) << "one pixel at zoom 2";
    doc->Undo();
    box->GetBounds(after);
    EXPECT_DOUBLE_EQ(after.left, before.left) << "one undo step takes the nudge back";
    ASSERT_TRUE(doc->NudgeSelection(3, true));
    box->GetBounds(after);
    EXPECT_DOUBLE_EQ(after.top - before.top, doc->GridStep());
    // A unit that may not move sideways holds the whole selection on that axis.
    fixedX->put_Protect(kProtectNoMoveX);
    sheet->Select(fixedX);
    EXPECT_FALSE(doc->NudgeSelection(0, false));
    EXPECT_TRUE(doc->NudgeSelection(1, false));
    // Through the window: Ctrl+Right.
    if (!HasFocus()) return;
    sheet->ClearSelection();
    sheet->Select(box);
    box->GetBounds(before);
    Key(Qt::Key_Right, Qt::ControlModifier);
    box->GetBounds(after);
    EXPECT_DOUBLE_EQ(after.left - before.left, 0.5);
}

TEST_F(Input, KeysWalkTheFocusScrollAndRefreshTheCursor) {
    Open(true);
    if (!HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    VxUnit* a = Add(u"rect", u"a", 20, 20, 60, 40);
    VxUnit* b = Add(u"rect", u"b", 120, 20, 60, 40);
    sheet->Select(a);
    Key(Qt::Key_Tab, {}, QStringLiteral("\t"));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{b}) << "Tab walks the units in design mode";
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{a});
    // Arrows without a focused text scroll the view; Page Down by half the client height.
    doc->StoreRange({0, 0, 2000, 2000});
    doc->ScrollTo(0, 0);
    const VxPoint start = doc->ScrollPosition();
    Key(Qt::Key_Down);
    EXPECT_GT(doc->ScrollPosition().y, start.y);
    doc->ScrollTo(0, 0);
    Key(Qt::Key_PageDown);
    EXPECT_NEAR(doc->ScrollPosition().y - start.y, doc->Window().ClientHeight() / 2.0, 1);
    // The cursor follows Shift over the zoom tool as the key goes down and up.
    QCursor::setPos(View()->mapToGlobal(QPoint(50, 50)));
    // Not every platform lets a program move the mouse pointer. Unless the pointer really arrived,
    // the cursor checks are left out.
    if (doc->Window().CursorPosition().x == 50) {
        doc->SetTool(170);
        // As the system brings them: a Shift press reports Shift held, its release not.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        // For the Shift key itself, QKeyEvent::modifiers() returns the stored Shift bit reversed.
        // An event built with NoModifier therefore reads as Shift held, and the release built with
        // ShiftModifier reads as Shift not held.
        QApplication::sendEvent(doc->Window().Widget(), &down);
        EXPECT_EQ(VxCurrentCursorId(), 127);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(doc->Window().Widget(), &up);
        EXPECT_EQ(VxCurrentCursorId(), 126);
    }
}

TEST_F(Input, RunModeArrowsWalkTheTextsAndTheMouseEntersAndLeaves) {
    Open(false);
    if (!HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    // Both texts are empty, so the caret has nowhere to go inside them and an arrow key passes
    // straight on to the neighbour.
    VxText* left = AddText(u"l", u"", 20, 100);
    VxText* right = AddText(u"r", u"", 200, 100);
    Key(Qt::Key_Right);
    EXPECT_EQ(TextFocus().text, left) << "without a focused text the first one takes the focus";
    Key(Qt::Key_Right);
    EXPECT_EQ(TextFocus().text, right) << "an empty text passes Right on: the next text to the right";
    Key(Qt::Key_Left);
    EXPECT_EQ(TextFocus().text, left);
    VxUnit* box = Add(u"rect", u"box", 100, 200, 60, 60);
    static_cast<VxFilledUnit*>(box)->SetPattern(1);
    Script(box, u"published function onmouseenter(Sender)\r\n  main.log = main.log + 'enter '\r\nend function\r\n"
                u"published function onmouseexit(Sender)\r\n  main.log = main.log + 'exit '\r\nend function\r\n"
                u"published function onrbuttondown(Sender, X, Y)\r\n  main.log = main.log + 'right'\r\nend function\r\n");
    kv::test::MouseMove(View(), At(120, 220));
    // Still inside the box, so this move must log nothing; only the first move enters and the
    // third leaves.
    kv::test::MouseMove(View(), At(130, 230));
    kv::test::MouseMove(View(), At(300, 280));
    EXPECT_EQ(Log(), u"enter exit ");
    Notes().clear();
    kv::test::MouseClick(View(), At(120, 220), {}, Qt::RightButton);
    EXPECT_EQ(Log(), u"enter exit right");
    EXPECT_EQ(Notes(), std::vector<int32_t>{1029});
}

TEST_F(Input, ANudgeThatMakesTableCellsOverlapIsTakenBack) {
    Open(true);
    VxText* a = AddText(u"a", u"", 20, 20);
    VxText* b = AddText(u"b", u"", 124, 20);  // edge to edge with a
    // Select mode 1 turns both texts into table cells, which may touch but not overlap. The first
    // spans x 20 to 124 and the second starts at 124, so even one pixel to the right is too much.
    a->put_SelectMode(1);
    b->put_SelectMode(1);
    sheet->Select(a);
    // Counted after the setup, so the comparison shows whether the refused nudge left a record
    // behind.
    const int records = doc->UndoBuffer()->UndoStack().Count();
    EXPECT_FALSE(doc->NudgeSelection(2, false));
    VxRect r;
    a->GetBounds(r);
    EXPECT_DOUBLE_EQ(r.left, 20);
    EXPECT_EQ(doc->UndoBuffer()->UndoStack().Count(), records) << "nothing left to undo";
    EXPECT_TRUE(doc->NudgeSelection(0, false)) << "away from the other cell";
}

TEST_F(Input, AKeyHandlerThatFailsStopsTheKey) {
    Open(false);
    if (!HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    VxText* text = AddText(u"t", u"abc");
    // The failing call is reached for key 35 (End) only. Right passes through the same handler
    // unharmed and moves the caret, which shows that one failure does not silence later keys.
    Script(sheet, u"published function onkeydown(Sender, Key)\r\n  IF Key = 35 THEN\r\n    NoSuchFunction()\r\n"
                  u"  END IF\r\nend function\r\n");
    text->SetFocused(true);
    Notes().clear();
    Key(Qt::Key_End);
    EXPECT_EQ(TextFocus().caretIndex, 0) << "the failed handler kept the key from the text";
    EXPECT_EQ(std::count(Notes().begin(), Notes().end(), 1030), 1) << "the host still hears the key";
    Key(Qt::Key_Right);
    EXPECT_EQ(TextFocus().caretIndex, 1);
}

// --- text editing ---------------------------------------------------------------------------

TEST_F(Input, TextEditingEdgeCases) {
    Open(true);
    // Each case sets up a text, selection and caret, then runs act. With undoRestores set, a
    // single Undo must bring the first text back; otherwise the undo stack must not have grown.
    struct Case {
        const char* name;
        const char16_t* text;
        int32_t maxLength;
        int32_t selStart, selEnd, caret;
        std::function<void(VxText&)> act;
        const char16_t* expected;
        int32_t expectedCaret;  // -1: not checked
        bool undoRestores;
    };
    // Indexes count UTF-16 units: "a" plus the emoji is 3 long, and Backspace goes from 3 to 1.
    // The length limit applies to the result: replacing two of five characters by "XY" gives 5 - 2
    // + 2 = 5 and fits, while 3 - 1 + 100000 is far over 10 and changes nothing. CR LF counts as
    // two units but is stepped over, typed and deleted as one.
    const Case cases[] = {
        {"typing over a selection", u"abcde", 0, 1, 3, 3, [](VxText& t) { t.InsertChar(u'X'); }, u"aXde", 2, true},
        {"Backspace takes CR LF as one", u"ab\r\n", 0, 4, 4, 4, [](VxText& t) { t.HandleKey(8, 0); }, u"ab", 2, true},
        {"Right steps over CR LF", u"ab\r\ncd", 0, 2, 2, 2, [](VxText& t) { t.HandleKey(39, 0); }, u"ab\r\ncd", 4, false},
        {"max length refuses typing", u"abcde", 5, 5, 5, 5, [](VxText& t) { t.InsertChar(u'f'); }, u"abcde", 5, false},
        {"a paste that fits replaces", u"abcde", 5, 1, 3, 3, [](VxText& t) { t.ReplaceSelection(u"XY"); }, u"aXYde", 3, true},
        {"Ctrl+Left to the word start", u" abc", 0, 4, 4, 4, [](VxText& t) { t.HandleKey(37, kVxCtrlKey); }, u" abc", 1, false},
        {"Backspace takes a surrogate pair", u"a\U0001F600", 0, 3, 3, 3, [](VxText& t) { t.HandleKey(8, 0); }, u"a", 1, true},
        {"Delete takes a surrogate pair", u"\U0001F600b", 0, 0, 0, 0, [](VxText& t) { t.HandleKey(46, 0); }, u"b", 0, true},
        {"Backspace on an empty text", u"", 0, 0, 0, 0, [](VxText& t) { t.HandleKey(8, 0); }, u"", 0, false},
        {"a long paste into max length 10", u"abc", 10, 1, 2, 2,
         [](VxText& t) { t.ReplaceSelection(std::u16string(100000, u'z')); }, u"abc", 2, false},
        {"Enter types CR LF", u"ab", 0, 1, 1, 1, [](VxText& t) { t.InsertChar(u'\r'); }, u"a\r\nb", 3, true},
        {"Shift+End extends", u"abc", 0, 1, 1, 1, [](VxText& t) { t.HandleKey(35, kVxShiftKey); }, u"abc", 3, false},
    };
    for (const Case& c : cases) {
        VxText* text = AddText(u"t", c.text);
        text->SetMaxLen(c.maxLength);
        text->SetFocused(true);
        text->SetSelection(c.selStart, c.selEnd);
        // Set by hand after the focus and the selection, so each case starts from its own caret
        // whatever those calls did to it.
        TextFocus().caretIndex = c.caret;
        // Taken after the setup, so only what act records is measured.
        const int undoBefore = doc->UndoBuffer()->UndoStack().Count();
        c.act(*text);
        EXPECT_EQ(text->Text(), c.expected) << c.name;
        if (c.expectedCaret >= 0) { EXPECT_EQ(TextFocus().caretIndex, c.expectedCaret) << c.name; }
        if (c.undoRestores) {
            doc->Undo();
            EXPECT_EQ(text->Text(), c.text) << c.name;
        } else {
            EXPECT_EQ(doc->UndoBuffer()->UndoStack().Count(), undoBefore) << c.name << ": nothing recorded";
        }
        if (std::string(c.name) == "a long paste into max length 10") {
            EXPECT_EQ(text->SelEnd() - text->SelStart(), 1) << "the refused paste keeps the selection";
        }
        // The focus is given up before the unit is removed, so the global text focus does not
        // point at a unit that has left the sheet. Removing it also frees the name "t" for the
        // next case.
        text->SetFocused(false);
        VxChange remove(sheet, kChangeRemoveUnit);
        remove.unitArg = text;
        doc->NotifyChange(remove);
    }
    // Script indexes are clamped.
    VxText* text = AddText(u"s", u"abcde");
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(doc.get(), u"test", nullptr, nullptr);
    // A start of -5 becomes 0, and the huge length is cut to the five characters that follow it.
    ASSERT_EQ(engine.Run(u"main.s.SelStart = -5\nmain.s.SelLength = 1000000000\n"
                         u"RETURN CStr(main.s.SelStart) + ',' + CStr(main.s.SelLength)",
                         nullptr, &locals, &result), 0);
    EXPECT_EQ(result.Text(), u"0,5");
    // The clipboard keys carry Chinese text as Unicode and GBK.
    text->SetText(u"中文ab");
    text->SetFocused(true);
    text->SetSelection(0, 2);
    // The selection covers the two Chinese characters, one index each. The byte form on the
    // clipboard must be GBK, while the paste below has to bring the characters back unchanged.
    text->HandleKey('C', kVxCtrlKey);
    EXPECT_EQ(ActiveClipboard().ByteData(kClipText), kv::gbk::FromUtf16(u"中文"));
    text->SetSelection(4, 4);
    TextFocus().caretIndex = 4;
    text->HandleKey('V', kVxCtrlKey);
    EXPECT_EQ(text->Text(), u"中文ab中文");
}

TEST_F(Input, DraggingTheSelectionMovesItAsOneUndoStep) {
    Open(true);
    VxText* text = AddText(u"t", u"abcdef");
    text->SetFocused(true);
    text->SetSelection(0, 2);
    // The press inside the selection, the release before "f".
    auto x = [&](int32_t index) {
        const VxPoint p = text->CaretPosition(index);
        VxPoint c{p.x + 1, p.y + 5};
        text->LocalToClient(&c, 1);
        return QPoint(static_cast<int>(c.x), static_cast<int>(c.y));
    };
    ASSERT_EQ(text->IndexAtPoint({x(1).x(), x(1).y()}), 1);
    kv::test::MousePress(View(), x(1));
    kv::test::MouseMove(View(), x(3), Qt::LeftButton);
    kv::test::MouseMove(View(), x(5), Qt::LeftButton);
    kv::test::MouseRelease(View(), x(5));
    // Taking "ab" out leaves "cdef", and the drop index 5 becomes 3 once the two characters before
    // it are gone. That gives "cde", "ab" and "f", with the moved characters still selected from 3
    // to 5.
    EXPECT_EQ(text->Text(), u"cdeabf");
    EXPECT_EQ(text->SelStart(), 3);
    EXPECT_EQ(text->SelEnd(), 5);
    doc->Undo();
    EXPECT_EQ(text->Text(), u"abcdef");
    // A press inside the selection and a release without a move only collapses it.
    text->SetSelection(0, 2);
    // The press alone must not collapse the selection, since it could be the start of a drag; the
    // release without a move does it, at the clicked index.
    kv::test::MouseClick(View(), x(1));
    EXPECT_EQ(text->SelStart(), 1);
    EXPECT_EQ(text->SelEnd(), 1);
}

TEST_F(Input, TheSelectionIsPaintedInTheFontColour) {
    Open(true);
    VxText* text = AddText(u"t", u"abcdef");
    text->SetFontColor(0x0000FF);  // red in the engine's colour order (0xBBGGRR)
    text->SetFocused(true);
    // Invalidated and painted at once, so the pixel read below comes from a finished picture and
    // not from a pending paint.
    doc->Window().Invalidate();
    doc->Window().UpdateWindow();
    // The top row of the first character's cell: a band there only while it is selected.
    const QPoint cell = At(22 + 2, 22 + 1);
    kv::draw::Bitmap& pixels = doc->Window().Widget()->Surface();
    const kv::draw::Color before = pixels.GetPixel(cell.x(), cell.y());
    // There is no Invalidate after this on purpose of the check: changing the selection has to
    // mark the area for painting by itself, or the pixel would keep its old colour.
    text->SetSelection(0, 2);
    doc->Window().UpdateWindow();
    const kv::draw::Color band = pixels.GetPixel(cell.x(), cell.y());
    EXPECT_NE(band, before);
    EXPECT_EQ(band, kv::draw::Rgb(255, 0, 0));
    text->SetSelection(2, 2);
    doc->Window().UpdateWindow();
    EXPECT_EQ(pixels.GetPixel(cell.x(), cell.y()), before);
}

TEST_F(Input, TextEventsRunInRunModeOnly) {
    for (bool design : {true, false}) {
        Open(design);
        VxText* text = AddText(u"t", u"ab");
        Script(text, u"published function onenter(Sender)\r\n  main.log = main.log + 'enter '\r\nend function\r\n"
                     u"published function onchange(Sender)\r\n  main.log = main.log + 'change '\r\nend function\r\n"
                     u"published function onexit(Sender)\r\n  main.log = main.log + 'exit'\r\nend function\r\n");
        // Gaining the focus, typing one character and losing the focus should each run one handler
        // in run mode, in this order.
        text->SetFocused(true);
        text->InsertChar(u'c');
        text->SetFocused(false);
        EXPECT_EQ(Log(), design ? u"" : u"enter change exit") << (design ? "design" : "run");
        // The loop opens a second document, so the focus is cleared before this one and its text
        // are destroyed.
        TextFocus() = VxTextFocus{};
        doc.reset();
    }
}

// --- timers and hints -----------------------------------------------------------------------

TEST_F(Input, SheetTimersShareOnePlatformTimerPerInterval) {
    // Time stands still until Advance is called, so the ticks come at exact moments and the test
    // never waits.
    kv::ui::ManualTimerService clock;
    VxTimers::InstallScriptTimers();
    Open(false);
    VxSheet* second = doc->AddSheet(u"second");
    // The first handler stops its own timer on its first tick.
    Script(sheet, u"published function OnTimer(Sender)\r\n  main.log = main.log + 'a'\r\n"
                  u"  Sender.SetTimer(0)\r\nend function\r\n");
    Script(second, u"published function OnTimer(Sender)\r\n  main.log = main.log + 'b'\r\nend function\r\n");
    VxScriptSetSheetTimer(sheet, 500);
    VxScriptSetSheetTimer(second, 500);
    EXPECT_EQ(VxTimers::PlatformTimers(), 1);
    clock.Advance(500);
    EXPECT_EQ(Log(), u"ab") << "a handler that killed its own timer spoilt no tick";
    clock.Advance(500);
    EXPECT_EQ(Log(), u"abb") << "killing one keeps the other";
    EXPECT_EQ(VxTimers::PlatformTimers(), 1);
    VxScriptSetSheetTimer(second, -1);
    EXPECT_EQ(VxTimers::PlatformTimers(), 0) << "a negative interval stops like 0";
    EXPECT_FALSE(VxScriptSheetTimer(second).active);
    // Started again so that destroying the document meets a running timer.
    VxScriptSetSheetTimer(second, 500);
    doc.reset();
    EXPECT_EQ(VxTimers::PlatformTimers(), 0) << "a sheet that goes takes its timer along";
    // The timers and the script hook are global and would outlive the manual clock, so both are
    // taken down before the test ends.
    VxTimers::KillAll();
    VxScriptTimerHookInUse() = nullptr;
}

TEST_F(Input, AHintShowsAfterTheDelayBesideTheCursorAndHidesAgain) {
    // In place before the hint window is created, so the delays below run on Advance.
    kv::ui::ManualTimerService clock;
    VxCreateHintWindow();
    Open(false);
    VxDocument* hint = VxHintDocument();
    ASSERT_NE(hint, nullptr);
    kv::ui::Window* popup = hint->Window().Widget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    VxText* text1 = static_cast<VxText*>(hint->ActiveSheet()->UnitByName(u"text1"));
    ASSERT_NE(text1, nullptr);
    int32_t size = 0;
    text1->GetFontSize(size);
    EXPECT_EQ(size, 12);
    VxUnit* box = Add(u"rect", u"box", 100, 100, 60, 60);
    box->SetHint(u"a hint");
    box->put_ShowHint(1);
    // Moving over the unit only starts the wait: the state turns 1 while the popup stays hidden.
    // It appears at 1500 exactly, checked one step before and at the mark, and goes away 2500
    // later.
    kv::test::MouseMove(View(), {120, 120});
    EXPECT_EQ(VxHintState(), 1);
    EXPECT_FALSE(popup->isVisible());
    clock.Advance(1499);
    EXPECT_FALSE(popup->isVisible());
    clock.Advance(1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(text1->Text(), u"a hint");
    VxRect r;
    text1->GetBounds(r);
    // The popup fits its text: the width rounded to whole pixels, plus one.
    EXPECT_EQ(popup->width(), static_cast<int>(std::lround(r.right - r.left)) + 1);
    clock.Advance(2500);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(VxHintState(), 0);
    // The paste tool on a locked sheet says so at once.
    Open(true);
    sheet->put_Locked(1);
    doc->SetTool(116);
    Click({50, 50});
    // The clock has not moved since the click, so this message skips the delay that a unit's hint
    // waits for.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(text1->Text(), u"cannot add unit on locked sheet.");
    doc->OnFocusLost();
    EXPECT_FALSE(popup->isVisible()) << "losing the focus hides the hint";
    // The document goes before the hint window it has been using.
    doc.reset();
    VxDestroyHintWindow();
}

}  // namespace
}  // namespace vx
