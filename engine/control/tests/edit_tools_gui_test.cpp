// The edit tools that drag, in a real document window: the select tool's rubber bands,
// moving the selection with its locks, sizing and mirroring by a handle, Ctrl-drag copies,
// rotating, panning, drawing new units and lines, the point tools, pasting at a place,
// and what a cancelled gesture leaves (nothing). The gestures run in the
// window's own loop; the tests act inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/api/graphics.h"
#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_document_io.h"
#include "engine/document/vx_undo.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_markers.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_value.h"
#include "engine/control/vx_errors.h"
#include "engine/model/tests/paint_support.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"

namespace vx {
namespace {

class EditTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        params = SystemParams();
        saved = TextMeasurer();
        TextMeasurer() = VxTextMeasurer{[](const VxTextFontKey&) { return int32_t{20}; },
                                        [](const VxTextFontKey&, char16_t) { return 10.0; }, nullptr};
    }
    void TearDown() override {
        TextFocus() = VxTextFocus{};
        TextMeasurer() = saved;
        InputState() = VxInputState{};
        SetCurrentUnit(nullptr);
        doc.reset();
        SystemParams() = params;
    }
    void Open() {
        doc = std::make_unique<VxDocument>(true);
        sheet = doc->AddSheet(u"main");
        doc->SetActiveSheet(sheet);
        doc->StoreRange({0, 0, 400, 300});
        doc->FileFields().paperVisible = false;
        ASSERT_TRUE(doc->AttachWindow(&host, false));
        doc->Window().Move(0, 0, 400, 300);
        host.resize(400, 300);
        host.show();
        doc->Show();
        host.activateWindow();
        doc->Window().SetFocus();
        QApplication::processEvents();
        doc->ScrollTo(0, 0);
        SystemParams().showGrid = false;
        SystemParams().snap = false;
    }
    VxUnit* Add(const char16_t* name, double l, double t, double w = 40, double h = 30) {
        VxUnit* u = VxCreateUnit(*doc, sheet, u"rect", l, t, w, h);
        u->StoreName(name);
        return u;
    }
    QPoint At(double x, double y) const {
        VxPoint p{x, y};
        doc->SheetToClient(p);
        return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    QWidget* View() const { return doc->Window().Widget()->viewport(); }
    // A press whose drag follows: the moves with the button held, then what ends it (run
    // inside the gesture's loop).
    void Drag(QPoint from, std::vector<QPoint> moves, std::function<void(QWidget*)> end = {},
              Qt::KeyboardModifiers m = {}) {
        QWidget* view = View();
        auto live = std::make_shared<bool>(true);
        kv::ui::QueueModalActionForTesting([view, moves, end, m, live](QWidget*) {
            if (!*live) return;
            *live = false;
            for (size_t i = 1; i < moves.size(); ++i)
                kv::test::SendMouse(view, QEvent::MouseMove, moves[i], Qt::NoButton, Qt::LeftButton, m);
            if (end) end(view);
            else kv::test::MouseRelease(view, moves.back(), m);
        });
        kv::test::MousePress(view, from, m);
        if (!moves.empty()) kv::test::SendMouse(view, QEvent::MouseMove, moves.front(), Qt::NoButton, Qt::LeftButton, m);
        if (*live) {
            // No gesture ran: the press was only a click.
            *live = false;
            kv::test::MouseRelease(view, from, m);
        }
    }
    std::u16string Text() const {
        std::u16string text;
        sheet->SaveToBuffer(text);
        return text;
    }
    int UndoDepth() const { return doc->UndoBuffer()->UndoStack().Count(); }
    int RedoDepth() const { return doc->UndoBuffer()->RedoStack().Count(); }
    static double Left(VxUnit* u) {
        VxRect r;
        u->GetBounds(r);
        return r.left;
    }
    static double Top(VxUnit* u) {
        VxRect r;
        u->GetBounds(r);
        return r.top;
    }

    VxSystemParams params;
    VxTextMeasurer saved;
    QWidget host;
    std::unique_ptr<VxDocument> doc;
    VxSheet* sheet = nullptr;
};

TEST_F(EditTools, DraggingAPartMovesTheSelectionAsOneUndoStep) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    VxUnit* b = Add(u"b", 150, 50);
    sheet->Select(a);
    sheet->Select(b);
    const std::u16string before = Text();
    const int depth = UndoDepth();

    Drag(At(60, 60), {At(70, 65), At(90, 80)});
    EXPECT_DOUBLE_EQ(Left(a), 80);
    EXPECT_DOUBLE_EQ(Top(a), 70);
    EXPECT_DOUBLE_EQ(Left(b), 180) << "the whole selection moves";
    EXPECT_GT(UndoDepth(), depth);
    EXPECT_EQ(VxDocument::RubberUnit(), nullptr);
    EXPECT_FALSE(doc->Window().InGesture());
    doc->Undo();
    EXPECT_EQ(Text(), before);
}

TEST_F(EditTools, ACancelledMoveLeavesUnitsAndUndoAsTheyWere) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    sheet->Select(a);
    const std::u16string before = Text();
    struct Case {
        const char* name;
        std::function<void(QWidget*)> end;
    } cases[] = {
        {"Esc", [](QWidget* view) { kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape); }},
        {"Esc, and the release before the loop has ended",
         [this](QWidget* view) {
             kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape);
             kv::test::MouseRelease(view, At(130, 100));
         }},
        {"right button", [](QWidget* view) { kv::test::MousePress(view, QPoint(100, 100), {}, Qt::RightButton); }},
        {"focus lost",
         [](QWidget* view) {
             QWidget* window = view->parentWidget();
             QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
             QApplication::sendEvent(window, &out);
         }},
        {"quit", [](QWidget*) { QApplication::exit(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int undo = UndoDepth(), redo = RedoDepth();
        Drag(At(60, 60), {At(70, 70), At(120, 90)}, c.end);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(RedoDepth(), redo);
        EXPECT_FALSE(doc->Window().InGesture());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the capture is released";
        if (std::string(c.name) == "quit") {
            // Every loop returns at once after a quit until the application's own loop ran.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }
    // A press and release without a move records nothing either.
    const int undo = UndoDepth();
    kv::test::MouseClick(View(), At(60, 60));
    EXPECT_EQ(UndoDepth(), undo);
    EXPECT_EQ(Text(), before);
}

// What a handler tried while a drag ran, and what it was told.
struct Meddling {
    VxDocument* doc = nullptr;
    VxUnit* unit = nullptr;
    std::vector<int> codes;
};
Meddling& Meddler() {
    static Meddling m;
    return m;
}
int32_t MeddleOnMove(VxDocument*, int32_t code, int32_t, void*) {
    Meddling& m = Meddler();
    if (code != 1040 || m.doc == nullptr || !m.codes.empty()) return 0;
    VxSheet* sheet = m.doc->ActiveSheet();
    m.codes.push_back(sheet->DeleteUnit(m.unit));
    m.codes.push_back(m.doc->DeleteSheet(sheet));
    m.codes.push_back(VxLoadDocumentText(*m.doc, u"<document><sheet name=\"other\"/></document>"));
    return 0;
}

TEST_F(EditTools, AHandlerCannotDeleteWhatADragHolds) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    sheet->Select(a);
    Meddler() = {doc.get(), a, {}};
    doc->SetHostCallback(&MeddleOnMove);
    Drag(At(60, 60), {At(70, 65), At(90, 80)});
    doc->SetHostCallback(nullptr);
    EXPECT_EQ(Meddler().codes, (std::vector<int>{kErrUnitBusy, kErrUnitBusy, kErrUnitBusy}));
    Meddler() = {};
    ASSERT_EQ(doc->ActiveSheet(), sheet);
    ASSERT_EQ(sheet->UnitCount(), 1);
    EXPECT_FALSE(a->IsBusy()) << "the hold ends with the drag";
    EXPECT_DOUBLE_EQ(Left(a), 80);
    EXPECT_EQ(sheet->DeleteUnit(a), 0);
}

TEST_F(EditTools, ADragFarOutsideTheWindowScrollsOnlyToTheEndOfTheRange) {
    kv::ui::ManualTimerService clock;
    Open();
    SystemParams().scrollBarMode = 1;  // the bars let the view go past the range; a drag does not
    doc->SetScrollBars(3);
    doc->SetRange({0, 0, 2000, 1500});
    doc->ScrollTo(0, 0);
    VxUnit* a = Add(u"a", 50, 50);
    sheet->Select(a);
    const VxPoint end{doc->Scroll().maxX, doc->Scroll().maxY};
    ASSERT_GT(end.x, 1000);
    ASSERT_GT(end.y, 1000);
    const QPoint far(30000, 30000);
    Drag(At(60, 60), {At(70, 65), far}, [&](QWidget* view) {
        QCursor::setPos(view->mapToGlobal(far));
        clock.Advance(100 * 20);
        const VxPoint at = doc->ScrollPosition();
        EXPECT_EQ((std::vector<double>{at.x, at.y}), (std::vector<double>{end.x, end.y})) << "stops at the range's end";
        kv::test::MouseRelease(view, far);
    });
    EXPECT_FALSE(doc->Window().InGesture());
    const VxPoint at = doc->ScrollPosition();
    EXPECT_LE(at.x, end.x);
    EXPECT_LE(at.y, end.y);
    // The unit moved by the one move inside the window; outside it stays.
    EXPECT_DOUBLE_EQ(Left(a), 60);
    EXPECT_DOUBLE_EQ(Top(a), 55);
}

TEST_F(EditTools, AMovedLinesFreeEndSnapsOntoALinkFootUnderItAndLinks) {
    Open();
    VxUnit* target = Add(u"target", 200, 100, 60, 40);  // its link foot: the centre (230, 120)
    auto* line = static_cast<VxLine*>(VxCreateUnit(*doc, sheet, u"line", 50, 50, 50, 30));
    line->AssignPoints({{50, 50}, {100, 80}}, {kPointMoveTo, kPointLineTo});
    line->SetLinkMode(1);
    line->RefreshBounds();
    sheet->Select(line);
    const std::u16string before = Text();
    // The first end arrives 3 pixels left of and 2 above the foot.
    Drag(At(75, 65), {At(100, 80), At(75 + 177, 65 + 68)});
    std::vector<std::vector<double>> ends;
    for (VxPoint p : line->Points()) {
        line->LocalToSheetN(&p, 1);
        ends.push_back({p.x, p.y});
    }
    EXPECT_EQ(ends, (std::vector<std::vector<double>>{{230, 120}, {280, 150}}));
    ASSERT_EQ(line->LinkCount(), 1);
    EXPECT_EQ(line->LinkedUnit(0), target);
    doc->Undo();
    EXPECT_EQ(Text(), before) << "the move and the link are one undo step";
    EXPECT_EQ(line->LinkCount(), 0);
}

TEST_F(EditTools, AUnitLockedInXMovesTheSelectionOnlyVertically) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    VxUnit* b = Add(u"b", 150, 50);
    b->put_Protect(kProtectNoMoveX);
    sheet->Select(a);
    sheet->Select(b);
    Drag(At(60, 60), {At(70, 70), At(100, 90)});
    EXPECT_DOUBLE_EQ(Left(a), 50);
    EXPECT_DOUBLE_EQ(Top(a), 80);
    EXPECT_DOUBLE_EQ(Left(b), 150);
    EXPECT_DOUBLE_EQ(Top(b), 80);
}

TEST_F(EditTools, TheBandTogglesWhatItContainsAndRecordsNothing) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    VxUnit* b = Add(u"b", 120, 50);
    VxUnit* c = Add(u"c", 250, 200);
    const int undo = UndoDepth();
    const bool modified = doc->IsModified();
    struct Case {
        const char* name;
        int mode;
        Qt::KeyboardModifiers keys;
        std::vector<QPoint> path;
        std::vector<VxUnit*> selected;
    } cases[] = {
        {"rectangle over a and b", 0, {}, {At(40, 40), At(100, 60), At(170, 90)}, {a, b}},
        {"Shift keeps a and b, adds c", 0, Qt::ShiftModifier, {At(240, 190), At(260, 210), At(300, 240)}, {a, b, c}},
        {"rectangle over nothing clears", 0, {}, {At(300, 20), At(320, 30), At(340, 40)}, {}},
        {"circle around a", 1, {}, {At(70, 100), At(80, 100), At(130, 100)}, {a}},
        {"freehand around b", 3, {},
         {At(110, 40), At(175, 40), At(175, 90), At(110, 90), At(110, 41)}, {b}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SystemParams().selectionTool = k.mode;
        std::vector<QPoint> moves(k.path.begin() + 1, k.path.end());
        Drag(k.path.front(), moves, {}, k.keys);
        std::vector<VxUnit*> selected = sheet->Selection();
        std::sort(selected.begin(), selected.end());
        std::vector<VxUnit*> expected = k.selected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
        EXPECT_EQ(VxDocument::RubberUnit(), nullptr);
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(doc->IsModified(), modified);
    }
}

// A screen of many parts: the sheet answers clicks and bands from its grid of their bounds.
TEST_F(EditTools, ClicksAndBandsFindTheirPartsAmongMany) {
    Open();
    std::vector<VxUnit*> cells;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 12; ++col) cells.push_back(Add(u"", 10 + col * 30, 10 + row * 26, 18, 16));
    VxUnit* over = Add(u"over", 100, 100, 60, 40);
    SystemParams().selectionTool = 0;
    auto at = [&](int row, int col) { return cells[static_cast<size_t>(row * 12 + col)]; };
    // A click selects the topmost part under it, then one beside it.
    kv::test::MouseClick(View(), At(110, 110));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{over});
    kv::test::MouseClick(View(), At(13, 13));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{at(0, 0)});
    // The band takes the parts it wholly holds, in their z-order.
    over->MoveBy(200, 150);
    Drag(At(33, 31), {At(60, 50), At(130, 90)});
    std::vector<VxUnit*> expected{at(1, 1), at(1, 2), at(1, 3), at(2, 1), at(2, 2), at(2, 3)};
    EXPECT_EQ(sheet->Selection(), expected);
    // A part moved into the band's way is met there.
    over->MoveBy(-255, -235);
    Drag(At(33, 5), {At(60, 30), At(135, 64)});
    expected = {at(0, 1), at(0, 2), at(0, 3), at(1, 1), at(1, 2), at(1, 3), over};
    EXPECT_EQ(sheet->Selection(), expected);
    // The repaints of the areas the edits touched, which look only at the parts near them,
    // leave on the screen what drawing every part draws.
    sheet->ClearSelection();
    doc->RepaintBuffer();
    over->MoveBy(3, 2);
    at(5, 5)->MoveBy(-7, 4);
    at(0, 11)->MoveBy(0, 60);
    doc->Window().UpdateWindow();
    ASSERT_NE(doc->BackBuffer(), nullptr);
    const kv::draw::Bitmap& shown = *doc->BackBuffer();
    kv::draw::Bitmap every;
    ASSERT_TRUE(every.Create(shown.Width(), shown.Height()));
    {
        VxGraphics dc(every);
        doc->PaintTo(dc, nullptr);
    }
    int differ = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) differ += shown.GetPixel(x, y) != every.GetPixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(EditTools, ThePolygonBandTakesItsCornersByClicks) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    Add(u"b", 200, 50);
    SystemParams().selectionTool = 2;
    QWidget* view = View();
    kv::ui::QueueModalActionForTesting([&](QWidget*) {
        kv::test::MouseRelease(view, At(40, 40));
        for (QPoint p : {At(100, 40), At(100, 90), At(40, 90)}) {
            kv::test::MouseMove(view, p);
            kv::test::MouseClick(view, p);
        }
        kv::test::KeyPress(view->parentWidget(), Qt::Key_Return);
    });
    kv::test::MousePress(view, At(40, 40));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{a});
    EXPECT_FALSE(doc->Window().InGesture());
}

TEST_F(EditTools, AHandleSizesTheUnitAndPassingTheOppositeEdgeMirrorsIt) {
    Open();
    VxUnit* a = Add(u"a", 50, 50, 40, 30);
    sheet->Select(a);
    const std::u16string before = Text();
    auto bounds = [&] {
        VxRect r;
        a->GetBounds(r);
        return std::vector<double>{r.left, r.top, r.right, r.bottom};
    };
    struct Case {
        const char* name;
        QPoint from;
        std::vector<QPoint> moves;
        Qt::KeyboardModifiers keys;
        std::vector<double> expected;
    } cases[] = {
        {"right middle", At(90, 65), {At(95, 65), At(110, 65)}, {}, {50, 50, 110, 80}},
        {"bottom-right with Ctrl keeps 4:3",
         At(90, 80),
         {At(100, 85), At(130, 85)},
         Qt::ControlModifier,
         {50, 50, 130, 110}},
        {"right past left mirrors", At(90, 65), {At(70, 65), At(30, 65)}, {}, {30, 50, 50, 80}},
        {"top-left", At(50, 50), {At(45, 45), At(40, 20)}, {}, {40, 20, 90, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int undo = UndoDepth();
        Drag(c.from, c.moves, {}, c.keys);
        EXPECT_EQ(bounds(), c.expected);
        EXPECT_GT(UndoDepth(), undo);
        doc->Undo();
        EXPECT_EQ(Text(), before);
    }
    // A press and release on a handle records nothing; Esc takes a sizing back.
    const int undo = UndoDepth(), redo = RedoDepth();
    kv::test::MouseClick(View(), At(90, 65));
    Drag(At(90, 65), {At(100, 65), At(120, 65)},
         [](QWidget* view) { kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape); });
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(UndoDepth(), undo);
    EXPECT_EQ(RedoDepth(), redo);
}

TEST_F(EditTools, CtrlDragCopiesTheSelectionOnlyWithCtrlDup) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    sheet->Select(a);
    SystemParams().ctrlDup = true;
    Drag(At(60, 60), {At(70, 60), At(160, 60)}, {}, Qt::ControlModifier);
    ASSERT_EQ(sheet->UnitCount(), 2);
    EXPECT_DOUBLE_EQ(Left(a), 50) << "the original stays";
    ASSERT_EQ(sheet->Selection().size(), 1u);
    EXPECT_NE(sheet->Selection().front(), a);
    EXPECT_DOUBLE_EQ(Left(sheet->Selection().front()), 150);
    doc->Undo();
    EXPECT_EQ(sheet->UnitCount(), 1);

    // Cancelled: no copy. Without CtrlDup, Ctrl-drag moves.
    Drag(
        At(60, 60), {At(70, 60), At(160, 60)},
        [](QWidget* view) { kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape); }, Qt::ControlModifier);
    EXPECT_EQ(sheet->UnitCount(), 1);
    SystemParams().ctrlDup = false;
    sheet->ClearSelection();
    sheet->Select(a);
    Drag(At(60, 60), {At(70, 60), At(160, 60)}, {}, Qt::ControlModifier);
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_DOUBLE_EQ(Left(a), 150);
}

TEST_F(EditTools, RotationTurnsInStepsOf5Or45AndEscReturnsToSelect) {
    Open();
    VxUnit* a = Add(u"a", 100, 100, 40, 40);
    sheet->Select(a);
    const VxPoint centre{120, 120};
    auto grip = [&](double degrees) {
        const VxPoint p = PointAtAngle(centre, degrees, 40);
        return At(p.x, p.y);
    };
    auto angle = [&] {
        double v = 0;
        a->get_Angle(v);
        return v;
    };
    struct Case {
        const char* name;
        double to;
        Qt::KeyboardModifiers keys;
        double expected;
    } cases[] = {
        {"-7 gives -5", -7, {}, 355},
        {"33 gives 30", 33, {}, 30},
        {"50 with Ctrl gives 45", 50, Qt::ControlModifier, 45},
    };
    const std::u16string before = Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SetTool(kVxToolRotate);
        doc->SetRotateMarks(centre, PointAtAngle(centre, 0, 40));
        QWidget* view = View();
        const QPoint to = grip(c.to);
        const Qt::KeyboardModifiers keys = c.keys;
        kv::ui::QueueModalActionForTesting([view, to, keys](QWidget*) {
            kv::test::SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, keys);
            kv::test::MouseRelease(view, to, keys);
        });
        kv::test::MousePress(view, grip(0));
        EXPECT_NEAR(angle(), c.expected, 1e-9);
        doc->Undo();
        EXPECT_EQ(Text(), before);
    }
    doc->SetTool(kVxToolRotate);
    doc->SetRotateMarks(centre, PointAtAngle(centre, 0, 40));
    const int undo = UndoDepth();
    QWidget* view = View();
    const QPoint to = grip(60);
    kv::ui::QueueModalActionForTesting([view, to](QWidget*) {
        kv::test::MouseMove(view, to, Qt::LeftButton);
        kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape);
    });
    kv::test::MousePress(view, grip(0));
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(UndoDepth(), undo);
    EXPECT_EQ(doc->Tool(), kVxToolSelect);
}

TEST_F(EditTools, PanningScrollsAgainstTheMouseAndRecordsNothing) {
    Open();
    doc->StoreRange({0, 0, 2000, 2000});
    doc->ScrollTo(500, 500);
    const VxPoint before = doc->ScrollPosition();
    const int undo = UndoDepth();
    doc->SetTool(169);
    QWidget* view = View();
    kv::ui::QueueModalActionForTesting([view](QWidget*) {
        kv::test::MouseMove(view, QPoint(190, 140), Qt::LeftButton);
        kv::test::MouseMove(view, QPoint(170, 130), Qt::LeftButton);
        kv::test::MouseRelease(view, QPoint(170, 130));
    });
    kv::test::MousePress(view, QPoint(200, 150));
    const VxPoint after = doc->ScrollPosition();
    EXPECT_DOUBLE_EQ(after.x - before.x, 30);
    EXPECT_DOUBLE_EQ(after.y - before.y, 20);
    EXPECT_EQ(UndoDepth(), undo);
    EXPECT_FALSE(doc->Window().InGesture());
}

// --- drawing new units ------------------------------------------------------------------------

// Queues what the user does inside the loops of a drawing: the click that places the unit,
// then the rest of the gesture.
void Place(QWidget* view, QPoint at, std::function<void(QWidget*)> rest) {
    kv::ui::QueueModalActionForTesting([view, at](QWidget*) { kv::test::MousePress(view, at); });
    if (rest) kv::ui::QueueModalActionForTesting([view, rest](QWidget*) { rest(view); });
}

std::vector<int32_t>& Added() {
    static std::vector<int32_t> codes;
    return codes;
}
int32_t NoteAdded(VxDocument*, int32_t code, int32_t, void*) {
    if (code == 1043) Added().push_back(code);
    return 0;
}

TEST_F(EditTools, ANewTextByAClickIsAnAutoSizedLabelAndByADragTakesItsSize) {
    Open();
    doc->SetHostCallback(&NoteAdded);
    const std::u16string before = Text();
    QWidget* view = View();
    const QPoint at = At(100, 100);
    // A library text of no size is drawn by the text tool as well.
    VxDocument library(false);
    ASSERT_NE(VxCreateUnit(library, library.AddSheet(u"caption"), u"text", 0, 0, 0, 0), nullptr);
    for (const char16_t* kind : {u"text", u"caption"}) {
        SCOPED_TRACE(kind[0] == u't' ? "the text tool" : "a library text");
        Added().clear();
        int toolWhileDrawing = 0;
        Place(view, at, [this, at, &toolWhileDrawing](QWidget* v) {
            toolWhileDrawing = doc->Tool();
            kv::test::MouseRelease(v, at);
        });
        VxUnit* unit = VxNewUnit(*doc, kind, 0, &library);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->ClassId(), kClassText);
        EXPECT_EQ(toolWhileDrawing, 155);
        auto* text = static_cast<VxText*>(unit);
        bool autoSize = false;
        text->GetAutoSize(autoSize);
        EXPECT_TRUE(autoSize);
        EXPECT_EQ(text->Pattern(), 0);
        VxRect r;
        text->GetBounds(r);
        EXPECT_DOUBLE_EQ(r.left, 100);
        EXPECT_GT(r.bottom - r.top, 0);
        EXPECT_NEAR((r.top + r.bottom) / 2, 100, 0.5) << "centred vertically on the click";
        EXPECT_EQ(Added().size(), 1u);
        EXPECT_EQ(doc->Tool(), kVxDefaultTool);
        EXPECT_EQ(TextFocus().text, text);
        text->SetFocused(false);
        doc->Undo();
        EXPECT_EQ(Text(), before);
    }

    Place(view, at, [this](QWidget* v) {
        kv::test::MouseMove(v, At(120, 110), Qt::LeftButton);
        kv::test::MouseMove(v, At(160, 130), Qt::LeftButton);
        kv::test::MouseRelease(v, At(160, 130));
    });
    VxUnit* unit = VxNewUnit(*doc, u"text", 0);
    ASSERT_NE(unit, nullptr);
    VxRect r;
    unit->GetBounds(r);
    EXPECT_EQ((std::vector<double>{r.left, r.top, r.right, r.bottom}), (std::vector<double>{100, 100, 160, 130}));
    if (TextFocus().text != nullptr) TextFocus().text->SetFocused(false);
}

TEST_F(EditTools, ACancelledDrawingLeavesNoUnitNoNoticeAndNoRecord) {
    Open();
    doc->SetHostCallback(&NoteAdded);
    QWidget* view = View();
    const std::u16string before = Text();
    struct Case {
        const char* name;
        const char16_t* kind;
        int32_t param;
        std::function<void(QWidget*)> rest;
    } cases[] = {
        {"Esc while sizing a rectangle", u"rect", 0,
         [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); }},
        {"a line of one point", u"line", 0,
         [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Return); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Added().clear();
        const int undo = UndoDepth(), redo = RedoDepth();
        Place(view, At(100, 100), c.rest);
        EXPECT_EQ(VxNewUnit(*doc, c.kind, c.param), nullptr);
        EXPECT_EQ(sheet->UnitCount(), 0);
        EXPECT_TRUE(Added().empty());
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(RedoDepth(), redo);
        EXPECT_EQ(Text(), before);
    }
    // Esc in the wait for the click.
    kv::ui::QueueModalActionForTesting([view](QWidget*) { kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape); });
    EXPECT_EQ(VxNewUnit(*doc, u"circle", 0), nullptr);
    EXPECT_EQ(VxNewUnit(*doc, u"nothing-of-that-name", 0), nullptr);
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
}

std::u16string& HintShown() {
    static std::u16string text;
    return text;
}

TEST_F(EditTools, ShapesAreDrawnBySizeAndALockedSheetRefuses) {
    Open();
    QWidget* view = View();
    Place(view, At(50, 60), [this](QWidget* v) {
        kv::test::MouseMove(v, At(80, 90), Qt::LeftButton);
        kv::test::MouseRelease(v, At(90, 100));
    });
    VxUnit* circle = VxNewUnit(*doc, u"shape", 1);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Type(), u"circle");
    VxRect r;
    circle->GetBounds(r);
    EXPECT_EQ((std::vector<double>{r.left, r.top, r.right, r.bottom}), (std::vector<double>{50, 60, 80, 90}));
    EXPECT_EQ(static_cast<VxFilledUnit*>(circle)->Pattern(), 1);
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{circle});

    VxHintHook saved = VxHintHookInUse();
    VxHintHookInUse() = [](std::u16string_view text, bool) { HintShown() = std::u16string(text); };
    sheet->SetLockedState(true);
    EXPECT_EQ(VxNewUnit(*doc, u"rect", 0), nullptr);
    EXPECT_EQ(HintShown(), u"cannot add unit on locked sheet.");
    VxHintHookInUse() = saved;
}

TEST_F(EditTools, ALibraryUnitNamedWithAParameterHangsOnTheCursorUntilAClick) {
    Open();
    doc->SetHostCallback(&NoteAdded);
    // A unit library whose sheet "pump" holds one 20 x 10 rectangle.
    VxDocument library(true);
    VxSheet* pump = library.AddSheet(u"pump");
    ASSERT_NE(VxCreateUnit(library, pump, u"rect", 0, 0, 20, 10), nullptr);
    QWidget* view = View();
    auto bounds = [](VxUnit* u) {
        VxRect r;
        u->GetBounds(r);
        return std::vector<double>{r.left, r.top, r.right, r.bottom};
    };
    const std::u16string before = Text();
    // Hung centred on the cursor; no button is held while it follows the mouse.
    QCursor::setPos(view->mapToGlobal(At(100, 100)));
    kv::ui::QueueModalActionForTesting([this, view, &bounds](QWidget*) {
        ASSERT_EQ(sheet->UnitCount(), 1);
        EXPECT_EQ(bounds(sheet->UnitAt(0)), (std::vector<double>{90, 95, 110, 105}));
        kv::test::MouseMove(view, At(150, 120));
        kv::test::MouseClick(view, At(150, 120));
    });
    Added().clear();
    VxUnit* unit = VxNewUnit(*doc, u"pump", 1, &library);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(bounds(unit), (std::vector<double>{140, 115, 160, 125}));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{unit});
    EXPECT_EQ(Added().size(), 1u);
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    doc->Undo();
    EXPECT_EQ(Text(), before) << "one undo step";

    // Esc, the right button and a click outside the window drop it without a trace; so
    // does a parameter outside 0..2, which hangs nothing.
    struct Case {
        const char* name;
        int32_t param;
        std::function<void(QWidget*)> end;
    } cancels[] = {
        {"Esc", 1, [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); }},
        {"the right button", 1, [](QWidget* v) { kv::test::MousePress(v, QPoint(120, 120), {}, Qt::RightButton); }},
        {"a click outside", 1, [](QWidget* v) { kv::test::MouseClick(v, QPoint(-40, 120)); }},
        {"parameter 3", 3, nullptr},
    };
    for (const Case& c : cancels) {
        SCOPED_TRACE(c.name);
        Added().clear();
        const int undoNow = UndoDepth(), redoNow = RedoDepth();
        if (c.end) kv::ui::QueueModalActionForTesting([view, end = c.end](QWidget*) { end(view); });
        EXPECT_EQ(VxNewUnit(*doc, u"pump", c.param, &library), nullptr);
        EXPECT_EQ(sheet->UnitCount(), 0);
        EXPECT_TRUE(Added().empty());
        EXPECT_EQ(UndoDepth(), undoNow);
        EXPECT_EQ(RedoDepth(), redoNow);
        EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
    }

    // Parameter 2 hangs copy after copy until one is cancelled; each drop is its own step.
    for (QPoint at : {At(60, 60), At(200, 150)})
        kv::ui::QueueModalActionForTesting([view, at](QWidget*) { kv::test::MouseClick(view, at); });
    kv::ui::QueueModalActionForTesting([view](QWidget*) { kv::test::KeyPress(view->parentWidget(), Qt::Key_Escape); });
    EXPECT_EQ(VxNewUnit(*doc, u"pump", 2, &library), nullptr);
    ASSERT_EQ(sheet->UnitCount(), 2);
    EXPECT_EQ(bounds(sheet->UnitAt(1)), (std::vector<double>{190, 145, 210, 155}));
    EXPECT_NE(sheet->UnitAt(0)->Name(), sheet->UnitAt(1)->Name());
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    doc->Undo();
    EXPECT_EQ(sheet->UnitCount(), 1) << "each drop is its own undo step";
}

TEST_F(EditTools, LinesOfEachKindTakeTheirPointsFromTheMouse) {
    Open();
    QWidget* view = View();
    struct Case {
        const char* name;
        int32_t kind;
        std::function<void(QWidget*)> rest;
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
    } cases[] = {
        {"two points, click and click", 0,
         [this](QWidget* v) {
             kv::test::MouseRelease(v, At(100, 100));
             kv::test::MouseMove(v, At(150, 120));
             kv::test::MousePress(v, At(160, 130));
         },
         {{100, 100}, {160, 130}}, {kPointMoveTo, kPointLineTo}},
        {"a polyline's double click drops the repeated point", 1,
         [this](QWidget* v) {
             kv::test::MouseRelease(v, At(100, 100));
             kv::test::MouseMove(v, At(150, 120));
             kv::test::MouseClick(v, At(150, 120));
             kv::test::MouseMove(v, At(200, 100));
             kv::test::MouseClick(v, At(200, 100));
             kv::test::SendMouse(v, QEvent::MouseButtonDblClick, At(200, 100), Qt::LeftButton, Qt::LeftButton);
         },
         {{100, 100}, {150, 120}, {200, 100}}, {kPointMoveTo, kPointLineTo, kPointLineTo}},
        {"a triangle of three presses and Enter", 2,
         [this](QWidget* v) {
             kv::test::MouseRelease(v, At(100, 100));
             kv::test::MouseMove(v, At(180, 100));
             kv::test::MouseClick(v, At(180, 100));
             kv::test::MouseMove(v, At(140, 160));
             kv::test::MouseClick(v, At(140, 160));
             kv::test::KeyPress(v->parentWidget(), Qt::Key_Return);
         },
         {{100, 100}, {180, 100}, {140, 160}}, {kPointMoveTo, kPointLineTo, kPointLineTo | kPointClose}},
        {"freehand", 4,
         [this](QWidget* v) {
             kv::test::MouseMove(v, At(110, 105), Qt::LeftButton);
             kv::test::MouseMove(v, At(120, 115), Qt::LeftButton);
             kv::test::MouseRelease(v, At(120, 115));
         },
         {{100, 100}, {110, 105}, {120, 115}}, {kPointMoveTo, kPointLineTo, kPointLineTo}},
        {"a single point ends on the press", 9, nullptr, {{100, 100}}, {kPointMoveTo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(view, At(100, 100), c.rest);
        VxUnit* unit = VxNewUnit(*doc, u"line", c.kind);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->ClassId(), kClassLine);
        auto* line = static_cast<VxLine*>(unit);
        ASSERT_EQ(line->PointCount(), static_cast<int>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            VxPoint p = line->Points()[i];
            line->LocalToSheetN(&p, 1);
            EXPECT_NEAR(p.x, c.points[i].x, 1e-9) << i;
            EXPECT_NEAR(p.y, c.points[i].y, 1e-9) << i;
        }
        EXPECT_EQ(line->Kinds(), c.kinds);
        doc->Undo();
        EXPECT_EQ(sheet->UnitCount(), 0);
        EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
    }
}

TEST_F(EditTools, SnapAlignsANewPointWithThePreviousUnlessShiftAndALineExtendsTheCurrentOne) {
    Open();
    SystemParams().snap = true;
    QWidget* view = View();
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "no Shift");
        const Qt::KeyboardModifiers keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
        Place(view, At(100, 100), [this, keys](QWidget* v) {
            kv::test::MouseRelease(v, At(100, 100));
            kv::test::SendMouse(v, QEvent::MouseMove, At(103, 140), Qt::NoButton, Qt::NoButton, keys);
            kv::test::MousePress(v, At(103, 140), keys);
        });
        auto* line = static_cast<VxLine*>(VxNewUnit(*doc, u"line", 0));
        ASSERT_NE(line, nullptr);
        VxPoint end = line->Points().back();
        line->LocalToSheetN(&end, 1);
        EXPECT_DOUBLE_EQ(end.x, shift ? 103 : 100);
        doc->Undo();
    }
    SystemParams().snap = false;
    // A line started within 5 pixels of the current line's end continues it.
    auto* current = static_cast<VxLine*>(VxCreateUnit(*doc, sheet, u"line", 50, 50, 50, 50));
    SetCurrentUnit(current);
    Place(view, At(103, 102), [this](QWidget* v) {
        kv::test::MouseRelease(v, At(103, 102));
        kv::test::MouseMove(v, At(150, 100));
        kv::test::MousePress(v, At(150, 100));
    });
    EXPECT_EQ(VxNewUnit(*doc, u"line", 0), current);
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_EQ(current->PointCount(), 3);
    SetCurrentUnit(nullptr);
}

// While the paste tool waits for its click, on the grid, the grid point the click would take
// is marked; leaving the tool takes the mark away.
TEST_F(EditTools, ThePasteToolMarksTheGridPointItWouldTake) {
    Open();
    const bool grid = SystemParams().showGrid;
    SystemParams().showGrid = true;
    QWidget* view = View();
    doc->SetTool(116);  // what the control's Paste sets
    kv::test::MouseMove(view, At(103, 102));
    VxPoint landing{103, 102};
    doc->SnapPointToGrid(landing);
    ASSERT_EQ(VxMarkers::List().size(), 1u);
    EXPECT_EQ(VxMarkers::Owner(), doc.get());
    EXPECT_EQ(VxMarkers::List()[0].kind, 4);
    EXPECT_EQ(QPoint(VxMarkers::List()[0].x, VxMarkers::List()[0].y), At(landing.x, landing.y));
    kv::test::MouseMove(view, At(147, 151));
    EXPECT_EQ(VxMarkers::List().size(), 1u) << "one mark, where the mouse is";
    doc->SetTool(kVxToolSelect);
    EXPECT_TRUE(VxMarkers::List().empty());
    SystemParams().showGrid = grid;
}

// The line just drawn is the current one: a stroke from its end continues it although the
// mouse never passed over it, and a stroke ending on its start grows it at the front.
TEST_F(EditTools, ConsecutiveStrokesJoinTheLineJustDrawn) {
    Open();
    SetCurrentUnit(nullptr);
    QWidget* view = View();
    auto stroke = [&](int32_t kind, QPoint from, QPoint to) {
        Place(view, from, [from, to](QWidget* v) {
            kv::test::MouseRelease(v, from);
            kv::test::MouseMove(v, to);
            kv::test::MousePress(v, to);
        });
        return VxNewUnit(*doc, u"line", kind);
    };
    struct Case { const char* name; int32_t kind; QPoint from, to; int points; };
    const Case cases[] = {
        {"the first stroke", 0, At(100, 100), At(150, 100), 2},
        {"from its end", 0, At(150, 100), At(150, 160), 3},
        {"from the new end, a pixel off", 0, At(151, 161), At(200, 160), 4},
        {"ending on its start", 0, At(60, 100), At(101, 99), 5},
    };
    VxUnit* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxUnit* drawn = stroke(c.kind, c.from, c.to);
        ASSERT_NE(drawn, nullptr);
        if (first == nullptr) first = drawn;
        EXPECT_EQ(drawn, first);
        EXPECT_EQ(sheet->UnitCount(), 1);
        EXPECT_EQ(static_cast<VxLine*>(first)->PointCount(), c.points);
        EXPECT_EQ(CurrentUnit(), first);
        EXPECT_EQ(CurrentPointIndex(), c.points - 1);
    }
    // A stroke far from both ends is a line of its own, and the current one from then on.
    VxUnit* apart = stroke(0, At(300, 250), At(350, 250));
    EXPECT_NE(apart, first);
    EXPECT_EQ(sheet->UnitCount(), 2);
    EXPECT_EQ(CurrentUnit(), apart);
    SetCurrentUnit(nullptr);
}

// Runs a statement in the sheet's context; the error code, the result's text in *text.
int RunOn(VxSheet* sheet, const char16_t* source, std::u16string* text = nullptr) {
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(sheet->Document(), u"", sheet, nullptr);
    const int rc = engine.Run(source, sheet, &locals, &result);
    if (text != nullptr) {
        char16_t buffer[kVxValueTextBuffer];
        *text = result.ToString(buffer);
    }
    return rc;
}

std::vector<std::u16string>& Reports() {
    static std::vector<std::u16string> texts;
    return texts;
}

TEST_F(EditTools, ALibraryFigureNamedWithAParameterHangsOnTheCursor) {
    Open();
    vx::testing::TriangleLibrary library;
    QWidget* view = View();
    QCursor::setPos(view->mapToGlobal(At(30, 30)));
    kv::ui::QueueModalActionForTesting([this, view](QWidget*) {
        kv::test::MouseMove(view, At(100, 80));
        kv::test::MouseClick(view, At(100, 80));
    });
    std::u16string text;
    ASSERT_EQ(RunOn(sheet, u"RETURN NewUnit('tri', 1).Type", &text), 0);
    EXPECT_EQ(text, u"tri");
    ASSERT_EQ(sheet->UnitCount(), 1);
    const VxPoint centre = sheet->UnitAt(0)->GetCenter();
    EXPECT_EQ((std::vector<double>{centre.x, centre.y}), (std::vector<double>{100, 80}));
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
}

TEST_F(EditTools, NewLineCallsItsFunctionOnEveryEventAndAFailingOneCancels) {
    Open();
    ASSERT_EQ(sheet->SetProgram(u"public function Track(Sender, X, Y, State)\r\n"
                                u"Tag = Tag + 1\r\nSender.Tag = State + 10\r\nRETURN X < 150\r\nend function\r\n"
                                u"public function Three(Sender, X, Y)\r\nRETURN true\r\nend function\r\n"
                                u"public function Drop(Sender, X, Y, State)\r\nDeleteUnit(Sender)\r\nRETURN true\r\nend function\r\n"),
              0);
    QWidget* view = View();
    const std::u16string before = Text();
    // The press, a move that goes on and one past x 150 that ends the drawing.
    Place(view, At(100, 100), [this](QWidget* v) {
        kv::test::MouseMove(v, At(120, 110), Qt::LeftButton);
        kv::test::MouseMove(v, At(160, 130), Qt::LeftButton);
    });
    std::u16string text;
    ASSERT_EQ(RunOn(sheet, u"L = NewLine(Track)\nRETURN CStr(Tag) + ' ' + CStr(L.Tag)", &text), 0);
    EXPECT_EQ(text, u"3 10") << "called on the press and both moves; the last event a move (0)";
    ASSERT_EQ(sheet->UnitCount(), 1);
    auto* line = static_cast<VxLine*>(sheet->UnitAt(0));
    ASSERT_EQ(line->ClassId(), kClassLine);
    ASSERT_EQ(line->PointCount(), 2);
    VxPoint end = line->Points().back();
    line->LocalToSheetN(&end, 1);
    EXPECT_EQ((std::vector<double>{end.x, end.y}), (std::vector<double>{160, 130}));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{line});
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    doc->Undo();
    sheet->put_Tag(0);
    EXPECT_EQ(Text(), before) << "one undo step";

    // A function of another shape is refused before any drawing.
    EXPECT_EQ(RunOn(sheet, u"NewLine(Three)"), kErrFunctionSyntax);
    // A function that deletes the line it is drawing is refused (-1133): the drawing is
    // cancelled and leaves nothing.
    auto saved = VxScriptHooksInUse().reportError;
    VxScriptHooksInUse().reportError = [](VxDocument*, std::u16string_view t) { Reports().emplace_back(t); };
    Reports().clear();
    const int undo = UndoDepth(), redo = RedoDepth();
    Place(view, At(100, 100), nullptr);  // the function fails on the press
    ASSERT_EQ(RunOn(sheet, u"RETURN VarType(NewLine(Drop))", &text), 0);
    VxScriptHooksInUse().reportError = saved;
    EXPECT_EQ(text, u"1");
    EXPECT_EQ(sheet->UnitCount(), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find(u"cannot modify or delete"), std::u16string::npos) << std::string(Reports()[0].begin(), Reports()[0].end());
    EXPECT_EQ(UndoDepth(), undo);
    EXPECT_EQ(RedoDepth(), redo);
    EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
}

TEST_F(EditTools, TheCellToolSplitsAlongItsStrokeAndAClickFocusesTheCell) {
    Open();
    auto* cell = static_cast<VxText*>(VxCreateUnit(*doc, sheet, u"text", 50, 50, 100, 40));
    cell->SetBorder(2 | 8);
    const std::u16string before = Text();
    // A stroke that wanders a little from the vertical is held to it.
    doc->SetTool(123);
    Drag(At(100, 55), {At(102, 70), At(103, 95)});
    ASSERT_EQ(sheet->UnitCount(), 2);
    std::vector<std::vector<double>> cells;
    for (int i = 0; i < 2; ++i) {
        auto* half = static_cast<VxText*>(sheet->UnitAt(i));
        int32_t sides = 0;
        half->GetBorder(sides);
        cells.push_back({half->Left(), half->Right(), static_cast<double>(sides)});
    }
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::vector<double>>{{50, 100, 2 | 8 | 4}, {100, 150, 2 | 8 | 1}}));
    EXPECT_EQ(VxDocument::RubberUnit(), nullptr);
    doc->Undo();
    EXPECT_EQ(Text(), before) << "one undo step";

    // A click toggles the cell into the selection, focuses it and ends the tool.
    cell = static_cast<VxText*>(sheet->UnitAt(0));
    sheet->ClearSelection();
    doc->SetTool(123);
    const int undo = UndoDepth();
    Drag(At(80, 70), {At(80, 70)});
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{cell});
    EXPECT_EQ(TextFocus().text, cell);
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    EXPECT_EQ(UndoDepth(), undo);
    cell->SetFocused(false);
    // Esc during the stroke splits nothing.
    doc->SetTool(123);
    Drag(At(100, 55), {At(100, 70)}, [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); });
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_EQ(UndoDepth(), undo);
}

// Tables drawn with the mouse that make nothing, each leaving the sheet and undo list as
// they were.
TEST_F(EditTools, ATableThatCannotStandMakesNothing) {
    Open();
    auto* old = static_cast<VxText*>(VxCreateUnit(*doc, sheet, u"text", 200, 200, 40, 30));
    old->put_SelectMode(1);
    QWidget* view = View();
    struct Case {
        const char* name;
        int32_t columns, rows;
        std::function<void(QWidget*)> rest;
    } cases[] = {
        {"32 x 32 cells in a band of 10 pixels", 32, 32,
         [this](QWidget* v) {
             kv::test::MouseMove(v, At(110, 110), Qt::LeftButton);
             kv::test::MouseRelease(v, At(110, 110));
         }},
        {"cells over a cell of the sheet", 2, 2,
         [this](QWidget* v) {
             kv::test::MouseMove(v, At(220, 220), Qt::LeftButton);
             kv::test::MouseRelease(v, At(220, 220));
         }},
        {"Esc while sizing the band", 2, 2,
         [this](QWidget* v) {
             kv::test::MouseMove(v, At(150, 150), Qt::LeftButton);
             kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape);
         }},
    };
    const std::u16string before = Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int undo = UndoDepth(), redo = RedoDepth();
        Place(view, At(100, 100), c.rest);
        EXPECT_FALSE(VxNewTable(*doc, c.columns, c.rows));
        EXPECT_EQ(sheet->UnitCount(), 1);
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(RedoDepth(), redo);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(VxDocument::RubberUnit(), nullptr);
        EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    }
}

TEST_F(EditTools, TheCellToolOnEmptySpaceDrawsOneCell) {
    Open();
    doc->SetTool(123);
    Drag(At(40, 50), {At(60, 60), At(140, 90)});
    ASSERT_EQ(sheet->UnitCount(), 1);
    auto* cell = static_cast<VxText*>(sheet->UnitAt(0));
    int32_t mode = 0;
    cell->get_SelectMode(mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ((std::vector<double>{cell->Left(), cell->Top(), cell->Right(), cell->Bottom()}),
              (std::vector<double>{40, 50, 140, 90}));
    EXPECT_EQ(cell->Name(), u"text1");
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{cell});
    // On the cell the tool splits it; a click on empty space draws nothing and ends the tool.
    doc->SetTool(123);
    Drag(At(200, 200), {At(200, 200)});
    EXPECT_EQ(sheet->UnitCount(), 1);
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    doc->Undo();
    EXPECT_EQ(sheet->UnitCount(), 0);
}

// --- table borders -----------------------------------------------------------------------------

// A table of columns x rows cells of 100 x 50 from (50, 0), made row by row.
std::vector<VxText*> MakeTable(VxDocument& doc, VxSheet* sheet, int columns, int rows) {
    std::vector<VxText*> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* cell = static_cast<VxText*>(VxCreateUnit(doc, sheet, u"text", 50 + 100.0 * c, 50.0 * r, 100, 50));
            cell->put_SelectMode(1);
            cells.push_back(cell);
        }
    return cells;
}

// Each cell's edges along the axis, in the order of the cells.
std::vector<double> Edges(const std::vector<VxText*>& cells, bool rows = false) {
    std::vector<double> edges;
    for (const VxText* c : cells) {
        edges.push_back(rows ? c->Top() : c->Left());
        edges.push_back(rows ? c->Bottom() : c->Right());
    }
    return edges;
}

TEST_F(EditTools, DraggingATableBorderMovesTheCellsAlongItAsOneUndoStep) {
    struct Case {
        const char* name;
        QPoint from, to;  // sheet points
        Qt::KeyboardModifiers keys;
        int selected;  // the index of the only selected cell, or -1
        int yUp;
        std::vector<double> edges;
        bool rows = false;
    } cases[] = {
        {"an inner vertical border: the left cells widen, the right ones narrow", {150, 25}, {160, 25}, {}, -1, 0,
         {50, 160, 160, 250, 250, 350, 50, 160, 160, 250, 250, 350}},
        {"with Shift the cells on the right move whole", {150, 25}, {160, 25}, Qt::ShiftModifier, -1, 0,
         {50, 160, 160, 260, 260, 360, 50, 160, 160, 260, 260, 360}},
        {"one selected cell: only its row follows", {150, 25}, {140, 25}, {}, 0, 0,
         {50, 140, 140, 250, 250, 350, 50, 150, 150, 250, 250, 350}},
        {"the outer border of cells not all selected moves alone", {350, 75}, {370, 75}, {}, -1, 0,
         {50, 150, 150, 250, 250, 370, 50, 150, 150, 250, 250, 370}},
        {"a row border, y down", {100, 50}, {100, 60}, {}, -1, 0, {0, 60, 0, 60, 0, 60, 60, 100, 60, 100, 60, 100}, true},
        // In y-up mode the row of the greater y lies above on the screen, and the border
        // still follows the mouse (up on the screen here).
        {"a row border, y up", {100, 50}, {100, 60}, {}, -1, 1, {0, 60, 0, 60, 0, 60, 60, 100, 60, 100, 60, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        doc->SetCoordinate(c.yUp);
        const std::vector<VxText*> cells = MakeTable(*doc, sheet, 3, 2);
        const std::u16string before = Text();
        const int undo = UndoDepth();
        if (c.selected >= 0) sheet->Select(cells[static_cast<size_t>(c.selected)]);
        const QPoint from = At(c.from.x(), c.from.y()), to = At(c.to.x(), c.to.y());
        Drag(from, {from, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2), to}, {}, c.keys);
        EXPECT_EQ(Edges(cells, c.rows), c.edges);
        EXPECT_EQ(VxDocument::RubberUnit(), nullptr);
        doc->Undo();
        EXPECT_EQ(Text(), before) << "one undo step";
        EXPECT_EQ(UndoDepth(), undo);
        TearDown();
    }
}

TEST_F(EditTools, ATableBorderDragThatCannotStandLeavesNothing) {
    struct Case {
        const char* name;
        QPoint to;
        std::function<void(QWidget*)> end;
        std::function<void(const std::vector<VxText*>&)> prepare;
    } cases[] = {
        {"Esc", {170, 25}, [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); }, {}},
        {"past the next border: the cells would overlap", {280, 25}, {}, {}},
        // No drag starts.
        {"a locked cell along the border", {}, {}, [](const std::vector<VxText*>& cells) {
             cells[4]->SetLockedState(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        const std::vector<VxText*> cells = MakeTable(*doc, sheet, 3, 2);
        if (c.prepare) c.prepare(cells);
        const std::u16string before = Text();
        const int undo = UndoDepth(), redo = RedoDepth();
        const QPoint from = At(150, 25), to = At(c.to.x(), c.to.y());
        if (c.to.isNull()) {
            kv::test::MousePress(View(), from);
            kv::test::MouseRelease(View(), from);
        } else {
            Drag(from, {from, to}, c.end);
        }
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(RedoDepth(), redo);
        EXPECT_FALSE(doc->Window().InGesture());
        TearDown();
    }
}

TEST_F(EditTools, TheOuterBorderOfASelectedBlockScalesItOnWholePixels) {
    Open();
    const std::vector<VxText*> cells = MakeTable(*doc, sheet, 3, 2);
    for (VxText* cell : cells) sheet->Select(cell);
    const std::u16string before = Text();
    Drag(At(350, 25), {At(350, 25), At(360, 25)});
    EXPECT_EQ(Edges(cells), (std::vector<double>{50, 153, 153, 257, 257, 360, 50, 153, 153, 257, 257, 360}));
    doc->Undo();
    EXPECT_EQ(Text(), before);
    Drag(At(100, 100), {At(100, 100), At(100, 60)});
    EXPECT_EQ(Edges(cells, true), (std::vector<double>{0, 30, 0, 30, 0, 30, 30, 60, 30, 60, 30, 60}));
    doc->Undo();
    // The right border across the left one: the columns come out in the other order.
    Drag(At(350, 25), {At(350, 25), At(100, 25), At(20, 25)});
    EXPECT_EQ(Edges(cells), (std::vector<double>{40, 50, 30, 40, 20, 30, 40, 50, 30, 40, 20, 30}));
    doc->Undo();
    EXPECT_EQ(Text(), before);
}

// Edges meet where they fall on the same pixel: 149.8 and 150 do at zoom 1, not at zoom 4.
TEST_F(EditTools, AfterAZoomWhereEdgesNoLongerMeetFewerCellsFollow) {
    Open();
    auto* left = static_cast<VxText*>(VxCreateUnit(*doc, sheet, u"text", 50, 10, 99.8, 40));
    auto* right = static_cast<VxText*>(VxCreateUnit(*doc, sheet, u"text", 150, 10, 50, 40));
    for (VxText* cell : {left, right}) cell->put_SelectMode(1);
    Drag(At(150, 30), {At(150, 30), At(160, 30)});
    EXPECT_EQ(Edges({left, right}), (std::vector<double>{50, 159.8, 160, 200}));
    doc->Undo();
    ASSERT_TRUE(doc->SetZoom(4));
    doc->ScrollTo(100, 0);
    Drag(At(150, 30), {At(150, 30), At(152.5, 30)});
    EXPECT_EQ(Edges({left, right}), (std::vector<double>{50, 149.8, 152.5, 200})) << "the left cell stays";
}

TEST_F(EditTools, DraggingARoutesLastSegmentMovesItAcrossAndKeepsTheEnd) {
    Open();
    auto* route = static_cast<VxLine*>(VxCreateUnit(*doc, sheet, u"line", 50, 50, 100, 100));
    route->AssignPoints({{50, 50}, {150, 50}, {150, 150}}, {kPointMoveTo, kPointLineTo, kPointLineTo});
    route->SetType(u"linkline");
    route->RefreshBounds();
    const std::u16string before = Text();
    auto sheetPoints = [route] {
        std::vector<std::vector<double>> out;
        for (VxPoint p : route->Points()) {
            route->LocalToSheetN(&p, 1);
            out.push_back({p.x, p.y});
        }
        return out;
    };
    Drag(At(150, 100), {At(160, 100), At(180, 110)});
    EXPECT_EQ(sheetPoints(), (std::vector<std::vector<double>>{{50, 50}, {180, 50}, {180, 150}, {150, 150}}));
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{route});
    doc->Undo();
    EXPECT_EQ(Text(), before) << "one undo step";
    // Esc takes the drag back and records nothing.
    const int undo = UndoDepth(), redo = RedoDepth();
    Drag(At(150, 100), {At(160, 100), At(180, 110)}, [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); });
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(UndoDepth(), undo);
    EXPECT_EQ(RedoDepth(), redo);
}

TEST_F(EditTools, ThePageMovesAndSizesInItsProportionAndEscPutsItBack) {
    Open();
    doc->FileFields().paperVisible = true;
    VxPage* page = doc->Page();
    ASSERT_NE(page, nullptr);
    page->SetPaperSize(200, 100);
    page->SetPaperBounds({20, 20, 220, 120});
    page->Sync();
    doc->Window().UpdateWindow();
    auto bounds = [page] {
        VxRect r;
        page->GetBounds(r);
        return std::vector<double>{r.left, r.top, r.right, r.bottom};
    };
    ASSERT_EQ(bounds(), (std::vector<double>{20, 20, 220, 120}));
    const int undo = UndoDepth();
    // The right edge: the height follows the width.
    Drag(At(220, 70), {At(230, 70), At(260, 75)});
    EXPECT_EQ(bounds(), (std::vector<double>{20, 20, 260, 140}));
    // The bottom edge: the width follows the height.
    Drag(At(100, 140), {At(100, 150), At(110, 160)});
    EXPECT_EQ(bounds(), (std::vector<double>{20, 20, 300, 160}));
    // Esc puts the page back where the drag found it.
    Drag(At(300, 100), {At(310, 100), At(340, 100)}, [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); });
    EXPECT_EQ(bounds(), (std::vector<double>{20, 20, 300, 160}));
    EXPECT_EQ(UndoDepth(), undo) << "the page is not recorded";
}

TEST_F(EditTools, TheZoomBandFillsTheWindowWithWhatItHolds) {
    Open();
    doc->StoreRange({0, 0, 2000, 2000});
    doc->SetZoom(1);
    doc->ScrollTo(0, 0);
    const double W = doc->Window().ClientWidth(), H = doc->Window().ClientHeight();
    // A band of 100 x 50 pixels: the tighter side decides.
    doc->SetTool(170);
    Drag(At(100, 100), {At(150, 120), At(200, 150)});
    const double expected = std::clamp(W * 50 >= H * 100 ? H / 50 : W / 100, SystemParams().zoomMin, SystemParams().zoomMax);
    EXPECT_DOUBLE_EQ(doc->Zoom(), expected);
    VxPoint middle{W / 2, H / 2};
    doc->ClientToSheet(middle);
    EXPECT_NEAR(middle.x, 150, 1);
    EXPECT_NEAR(middle.y, 125, 1);
    EXPECT_EQ(VxDocument::RubberUnit(), nullptr);
    // A click zooms one step.
    doc->SetZoom(1);
    doc->SetTool(170);
    kv::test::MouseClick(View(), At(100, 100));
    EXPECT_DOUBLE_EQ(doc->Zoom(), 2);
}

TEST_F(EditTools, ANodeOfALibraryFigureFollowsTheMouseAsOneUndoStep) {
    Open();
    vx::testing::TriangleLibrary library;
    auto* shape = static_cast<VxShape*>(VxCreateUnit(*doc, sheet, u"tri", 100, 100, 100, 50));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->HasNode(1));
    sheet->Select(shape);
    const std::u16string before = Text();
    auto apex = [shape] {
        VxPoint p = shape->OutlinePoints().front();
        shape->LocalToSheetN(&p, 1);
        return std::vector<double>{p.x, p.y};
    };
    ASSERT_EQ(apex(), (std::vector<double>{150, 100})) << "node 1 sits on the apex";
    // Esc does not end a node drag; the release does, where it happens.
    Drag(At(150, 100), {At(155, 105), At(165, 115)}, [this](QWidget* v) {
        kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape);
        kv::test::MouseRelease(v, At(170, 120));
    });
    EXPECT_EQ(apex(), (std::vector<double>{170, 120}));
    VxPoint corner = shape->OutlinePoints()[1];
    shape->LocalToSheetN(&corner, 1);
    EXPECT_EQ((std::vector<double>{corner.x, corner.y}), (std::vector<double>{200, 150})) << "only the node moved";
    EXPECT_FALSE(doc->Window().InGesture());
    doc->Undo();
    EXPECT_EQ(apex(), (std::vector<double>{150, 100}));
    EXPECT_EQ(Text(), before) << "one undo step";
}

// A two-terminal part: node lines "n1" and "n2" (start nodes, their last points at 100,100
// and 200,100) beside its body; every line named "n..." has an "onnodechange", which
// counts its runs.
struct TwoTerminalPart {
    TwoTerminalPart() : saved(ScriptHooks()) {
        ScriptHooks().hasHandler = [](const VxUnit* u, std::u16string_view name) {
            return u->ClassId() == kClassLine && u->Name().rfind(u"n", 0) == 0 && name == u"onnodechange";
        };
        ScriptHooks().runEvent = [](VxUnit*, std::u16string_view event) { return event == u"onnodechange" ? ++Runs(), 0 : -1; };
        Runs() = 0;
    }
    ~TwoTerminalPart() { ScriptHooks() = saved; }
    static int& Runs() {
        static int runs = 0;
        return runs;
    }
    // The part in the element (a sheet of a library or a new element on a sheet).
    static void Fill(VxDocument& d, VxElement& into) {
        for (auto [name, from, to] : {std::tuple{u"n1", VxPoint{90, 100}, VxPoint{100, 100}},
                                      std::tuple{u"n2", VxPoint{210, 100}, VxPoint{200, 100}}}) {
            auto* line = new VxLine(&d);
            line->StoreName(name);
            line->AssignPoints({from, to}, {kPointMoveTo, kPointLineTo});
            line->SetLinkMode(1);
            line->RefreshBounds();
            into.AppendUnit(line);
        }
        auto* body = new VxShape(&d);
        body->StoreName(u"body");
        body->SetRect(100, 90, 200, 110);
        into.AppendUnit(body);
    }
    VxScriptHooks saved;
};

VxPoint NodeAt(const VxElement& part, int index) {
    VxPoint p = VxNodePosition(part, index);
    part.LocalToSheet(p);
    return p;
}

TEST_F(EditTools, APartsNodeFollowsTheMouseAndLinksWhereItLandsAsOneUndoStep) {
    Open();
    TwoTerminalPart terms;
    auto* part = new VxElement(doc.get());
    sheet->AppendUnit(part);
    TwoTerminalPart::Fill(*doc, *part);
    part->Refresh();
    // A point that other lines link to.
    auto* pin = new VxLine(doc.get());
    pin->AssignPoints({{260, 160}}, {kPointMoveTo});
    pin->SetLinkMode(2);
    pin->RefreshBounds();
    sheet->AppendUnit(pin);
    sheet->Select(part);
    EXPECT_FALSE(part->HasHandles()) << "a two-terminal part";
    const std::u16string before = Text();
    Drag(At(200, 100), {At(220, 120), At(240, 140), At(258, 157)});
    EXPECT_EQ(NodeAt(*part, 1).x, 260) << "snapped onto the pin";
    EXPECT_EQ(NodeAt(*part, 1).y, 160);
    EXPECT_GE(TwoTerminalPart::Runs(), 1);
    EXPECT_EQ(part->LinkCount(), 1);
    EXPECT_EQ(NodeAt(*part, 0).x, 100) << "the other node stays";
    doc->Undo();
    EXPECT_EQ(NodeAt(*part, 1).x, 200);
    EXPECT_EQ(part->LinkCount(), 0);
    EXPECT_EQ(Text(), before) << "one undo step";
}

TEST_F(EditTools, ATwoTerminalPartIsPlacedByDraggingItsSecondNode) {
    Open();
    TwoTerminalPart terms;
    VxDocument library(false);
    VxSheet* item = library.AddSheet(u"resistor");
    TwoTerminalPart::Fill(library, *item);
    QWidget* view = View();
    Place(view, At(50, 60), [this](QWidget* v) {
        kv::test::MouseMove(v, At(120, 100), Qt::LeftButton);
        kv::test::MouseMove(v, At(150, 160), Qt::LeftButton);
        kv::test::MouseRelease(v, At(150, 160));
    });
    VxUnit* unit = VxNewUnit(*doc, u"resistor", 0, &library);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->ClassId(), kClassElement);
    auto* part = static_cast<VxElement*>(unit);
    EXPECT_EQ(NodeAt(*part, 0).x, 50) << "the first node on the click";
    EXPECT_EQ(NodeAt(*part, 0).y, 60);
    EXPECT_EQ(NodeAt(*part, 1).x, 150) << "the second where the drag ended";
    EXPECT_EQ(NodeAt(*part, 1).y, 160);
    doc->Undo();
    EXPECT_EQ(sheet->UnitCount(), 0) << "placing it was one undo step";
}

// A part on the sheet whose end node "nout", a node other units link to, ends at 200,100
// (its lines are nodes while a TwoTerminalPart is in use).
VxElement* AddGate(VxDocument& d, VxSheet& sheet) {
    auto* gate = new VxElement(&d);
    gate->StoreName(u"gate");
    sheet.AppendUnit(gate);
    auto* out = new VxLine(&d);
    out->StoreName(u"nout");
    out->AssignPoints({{180, 100}, {200, 100}}, {kPointMoveTo, kPointLineTo});
    out->SetLinkMode(2);
    out->RefreshBounds();
    gate->AppendUnit(out);
    auto* body = new VxShape(&d);
    body->StoreName(u"body");
    body->SetRect(140, 90, 180, 110);
    gate->AppendUnit(body);
    gate->Refresh();
    return gate;
}

// The places of the snap marks the document's window shows (of one kind, or all), in
// client pixels.
std::vector<QPoint> Marks(const VxDocument& d, int kind = -1) {
    std::vector<QPoint> marks;
    if (VxMarkers::Owner() != &d) return marks;
    for (const VxMarkers::Marker& m : VxMarkers::List())
        if ((kind < 0 || m.kind == kind) && std::find(marks.begin(), marks.end(), QPoint(m.x, m.y)) == marks.end())
            marks.emplace_back(m.x, m.y);
    return marks;
}

TEST_F(EditTools, WaitingToPlaceAUnitThatLinksMarksATerminalAndTheUnitAttachesThere) {
    Open();
    TwoTerminalPart terms;
    VxElement* gate = AddGate(*doc, *sheet);
    VxDocument library(false);
    TwoTerminalPart::Fill(library, *library.AddSheet(u"resistor"));
    // Library lines of two points, one whose ends link and a plain one.
    for (auto [name, linkMode] : {std::pair{u"wire", 1}, std::pair{u"stroke", 0}}) {
        auto* line = new VxLine(&library);
        line->AssignPoints({{0, 0}, {40, 0}}, {kPointMoveTo, kPointLineTo});
        line->SetLinkMode(linkMode);
        line->RefreshBounds();
        library.AddSheet(name)->AppendUnit(line);
    }
    QWidget* view = View();
    struct Case {
        const char* name;
        const char16_t* kind;
        int32_t param;
        bool links;
    } cases[] = {
        {"a line whose ends link", u"line", 5, true},
        {"a routed link line", u"linkline", 0, true},
        {"a two-terminal part", u"resistor", 0, true},
        {"a library line whose ends link", u"wire", 0, true},
        {"a plain line", u"line", 0, false},
        {"a plain library line", u"stroke", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mouse comes to rest 2 pixels off the terminal, and the press is there.
        const QPoint near = At(198, 102), end = At(300, 160);
        std::vector<QPoint> marked;
        kv::ui::QueueModalActionForTesting([this, view, near, &marked](QWidget*) {
            kv::test::MouseMove(view, near);
            marked = Marks(*doc, 1);
            kv::test::MousePress(view, near);
        });
        kv::ui::QueueModalActionForTesting([view, end](QWidget*) {
            kv::test::MouseMove(view, end, Qt::LeftButton);
            kv::test::MouseRelease(view, end);
        });
        VxUnit* unit = VxNewUnit(*doc, c.kind, c.param, &library);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(VxMarkers::List().empty()) << "the marks go with the drawing";
        VxPoint first;
        if (unit->ClassId() == kClassElement) {
            first = NodeAt(*static_cast<VxElement*>(unit), VxStartNodes(*static_cast<VxElement*>(unit))[0]);
        } else {
            ASSERT_EQ(unit->ClassId(), kClassLine);
            first = static_cast<VxLine*>(unit)->Points().front();
            unit->LocalToSheetN(&first, 1);
        }
        if (c.links) {
            EXPECT_EQ(marked, std::vector<QPoint>{At(200, 100)}) << "the terminal it will link to";
            EXPECT_EQ((std::vector<double>{first.x, first.y}), (std::vector<double>{200, 100}));
            EXPECT_GE(unit->IndexOfLink(gate), 0) << "attached to the part";
        } else {
            EXPECT_TRUE(marked.empty());
            EXPECT_EQ((std::vector<double>{first.x, first.y}), (std::vector<double>{198, 102}));
            EXPECT_EQ(unit->LinkCount(), 0);
        }
        doc->Undo();
        EXPECT_EQ(sheet->UnitCount(), 1);
        EXPECT_EQ(gate->LinkCount(), 0);
    }
}

TEST_F(EditTools, WaitingToPlaceAUnitMarksWhereItLandsAndACancelLeavesNoMarks) {
    Open();
    ASSERT_NE(VxCreateUnit(*doc, sheet, u"line", 200, 40, 100, 0), nullptr);
    QWidget* view = View();
    struct Place {
        const char* name;
        bool grid, snap;
        QPoint press, mark;
        VxPoint topLeft;
    } places[] = {
        {"the grid point", true, false, At(102, 85), At(104, 88), {104, 88}},
        {"a line's end, with Snap on", false, true, At(202, 42), At(200, 40), {200, 40}},
    };
    std::vector<QPoint> marked;
    for (const Place& c : places) {
        SCOPED_TRACE(c.name);
        SystemParams().showGrid = c.grid;
        SystemParams().snap = c.snap;
        ASSERT_EQ(doc->GridStep(), 8);
        kv::ui::QueueModalActionForTesting([this, view, &marked, press = c.press](QWidget*) {
            kv::test::MouseMove(view, press);
            marked = Marks(*doc);
            kv::test::MousePress(view, press);
        });
        kv::ui::QueueModalActionForTesting([view, end = c.press + QPoint(50, 40)](QWidget*) {
            kv::test::MouseMove(view, end, Qt::LeftButton);
            kv::test::MouseRelease(view, end);
        });
        VxUnit* box = VxNewUnit(*doc, u"rect", 0);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(marked, std::vector<QPoint>{c.mark});
        EXPECT_TRUE(VxMarkers::List().empty());
        EXPECT_EQ((std::vector<double>{Left(box), Top(box)}), (std::vector<double>{c.topLeft.x, c.topLeft.y}))
            << "where the mark was";
        doc->Undo();
    }
    SystemParams().showGrid = false;
    SystemParams().snap = false;

    // A library line whose first end links waits for a terminal; Esc and the right button
    // end the wait with nothing drawn and no mark left.
    TwoTerminalPart terms;
    AddGate(*doc, *sheet);
    VxDocument library(false);
    auto* wire = new VxLine(&library);
    wire->AssignPoints({{0, 0}, {40, 0}}, {kPointMoveTo, kPointLineTo});
    wire->SetLinkMode(1);
    wire->RefreshBounds();
    library.AddSheet(u"wire")->AppendUnit(wire);
    struct Case {
        const char* name;
        std::function<void(QWidget*)> end;
    } cancels[] = {
        {"Esc", [](QWidget* v) { kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape); }},
        {"the right button", [this](QWidget* v) { kv::test::MousePress(v, At(198, 102), {}, Qt::RightButton); }},
    };
    const std::u16string before = Text();
    for (const Case& c : cancels) {
        SCOPED_TRACE(c.name);
        const int undo = UndoDepth();
        marked.clear();
        kv::ui::QueueModalActionForTesting([this, view, &marked, end = c.end](QWidget*) {
            kv::test::MouseMove(view, At(198, 102));
            marked = Marks(*doc, 1);
            end(view);
        });
        EXPECT_EQ(VxNewUnit(*doc, u"wire", 0, &library), nullptr);
        EXPECT_EQ(marked, std::vector<QPoint>{At(200, 100)});
        EXPECT_TRUE(VxMarkers::List().empty());
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(doc->Tool(), kVxDefaultTool);
    }
}

// A library line placed by a click is drawn anew by the line tool of the kind that makes
// such a line: a point, a line or polyline whose ends link, a two-point line, a polygon or
// a polyline. Its last point comes to rest 2 pixels off the centre of a box, where the
// lines whose ends link attach.
TEST_F(EditTools, ALibraryLinePlacedByAClickIsDrawnAnewAsItsKind) {
    Open();
    VxUnit* box = Add(u"box", 200, 100, 60, 40);  // its link foot: the centre (230, 120)
    VxDocument library(false);
    struct Case {
        const char* name;
        std::vector<VxPoint> points;  // in the library
        std::vector<uint8_t> kinds;
        int32_t linkMode;
        std::function<void(QWidget*)> rest;  // after the press at 100,100
        std::vector<VxPoint> drawn;
        bool closed;
    };
    // A click on the corner, and the right button at the end.
    const auto clicked = [this](QWidget* v) {
        kv::test::MouseRelease(v, At(100, 100));
        kv::test::MouseMove(v, At(150, 100));
        kv::test::MouseClick(v, At(150, 100));
        kv::test::MouseMove(v, At(228, 118));
        kv::test::MousePress(v, At(228, 118), {}, Qt::RightButton);
    };
    const auto dragged = [this](QWidget* v) {
        kv::test::MouseMove(v, At(160, 110), Qt::LeftButton);
        kv::test::MouseMove(v, At(228, 118), Qt::LeftButton);
        kv::test::MouseRelease(v, At(228, 118));
    };
    const uint8_t to = kPointLineTo, closing = kPointLineTo | kPointClose;
    const Case cases[] = {
        {"a point", {{5, 5}}, {kPointMoveTo}, 2, nullptr, {{100, 100}}, false},
        {"two points whose ends link", {{0, 0}, {40, 0}}, {kPointMoveTo, to}, 1, dragged, {{100, 100}, {230, 120}}, false},
        {"a polyline whose ends link", {{0, 0}, {40, 0}, {40, 30}}, {kPointMoveTo, to, to}, 1, clicked,
         {{100, 100}, {150, 100}, {230, 120}}, false},
        {"two points", {{0, 0}, {40, 0}}, {kPointMoveTo, to}, 0, dragged, {{100, 100}, {228, 118}}, false},
        {"a closed path", {{0, 0}, {40, 0}, {40, 30}}, {kPointMoveTo, to, closing}, 0, clicked,
         {{100, 100}, {150, 100}, {228, 118}}, true},
        {"an open path", {{0, 0}, {40, 0}, {40, 30}}, {kPointMoveTo, to, to}, 0, clicked,
         {{100, 100}, {150, 100}, {228, 118}}, false},
    };
    QWidget* view = View();
    const std::u16string before = Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = u"item" + std::u16string(1, static_cast<char16_t>(u'a' + (&c - cases)));
        auto* item = new VxLine(&library);
        item->AssignPoints(c.points, c.kinds);
        item->SetLinkMode(c.linkMode);
        item->RefreshBounds();
        library.AddSheet(name.c_str())->AppendUnit(item);
        int toolWhileDrawing = 0;
        std::function<void(QWidget*)> rest;
        if (c.rest)
            rest = [&, then = c.rest](QWidget* v) {
                toolWhileDrawing = doc->Tool();
                then(v);
            };
        Place(view, At(100, 100), rest);
        const int undo = UndoDepth();
        VxUnit* unit = VxNewUnit(*doc, name, 0, &library);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->ClassId(), kClassLine);
        auto* line = static_cast<VxLine*>(unit);
        std::vector<std::vector<double>> points, expected;
        for (VxPoint p : line->Points()) {
            line->LocalToSheetN(&p, 1);
            points.push_back({p.x, p.y});
        }
        for (VxPoint p : c.drawn) expected.push_back({p.x, p.y});
        EXPECT_EQ(points, expected);
        EXPECT_EQ((line->Kinds().back() & kPointClose) != 0, c.closed);
        int32_t linkMode = -1;
        line->GetLinkMode(linkMode);
        EXPECT_EQ(linkMode, c.linkMode) << "the copy keeps what it is";
        EXPECT_EQ(line->IndexOfLink(box) >= 0, c.linkMode == 1) << "a line whose ends link attaches at its end";
        if (c.rest) {
            EXPECT_EQ(toolWhileDrawing, 157) << "drawn by the line tool";
        }
        EXPECT_EQ(doc->Tool(), kVxDefaultTool);
        doc->Undo();
        EXPECT_EQ(Text(), before) << "one undo step";
        EXPECT_EQ(box->LinkCount(), 0);

        // Esc while it is drawn leaves nothing.
        if (!c.rest) continue;
        Place(view, At(100, 100), [this](QWidget* v) {
            kv::test::MouseMove(v, At(150, 100), Qt::LeftButton);
            kv::test::KeyPress(v->parentWidget(), Qt::Key_Escape);
        });
        EXPECT_EQ(VxNewUnit(*doc, name, 0, &library), nullptr);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(UndoDepth(), undo);
        EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
    }
}

TEST_F(EditTools, ALibraryShapePlacedByAClickIsSizedByTheShapeTool) {
    Open();
    VxDocument library(false);
    ASSERT_NE(VxCreateUnit(library, library.AddSheet(u"tank"), u"circle", 0, 0, 20, 10), nullptr);
    int toolWhileDrawing = 0;
    Place(View(), At(50, 60), [this, &toolWhileDrawing](QWidget* v) {
        toolWhileDrawing = doc->Tool();
        kv::test::MouseMove(v, At(80, 90), Qt::LeftButton);
        kv::test::MouseRelease(v, At(90, 100));
    });
    VxUnit* tank = VxNewUnit(*doc, u"tank", 0, &library);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(toolWhileDrawing, 156) << "drawn by the shape tool";
    EXPECT_EQ(tank->Type(), u"circle");
    VxRect r;
    tank->GetBounds(r);
    EXPECT_EQ((std::vector<double>{r.left, r.top, r.right, r.bottom}), (std::vector<double>{50, 60, 80, 90}));
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);
}

TEST_F(EditTools, CtrlSizingAStretchedPartKeepsThePartsOwnProportion) {
    Open();
    auto* part = new VxElement(doc.get());
    sheet->AppendUnit(part);
    for (VxRect r : {VxRect{50, 50, 70, 60}, VxRect{70, 60, 90, 70}}) {
        auto* child = new VxShape(doc.get());
        child->SetType(u"rect");
        child->SetRect(r.left, r.top, r.right, r.bottom);
        part->AppendUnit(child);
    }
    part->Refresh();
    // 40 x 20, stretched to 40 x 40.
    doc->NotifyChange(VxChange(part, kChangeBottom, 0, 20));
    sheet->Select(part);
    // The height leads; the width follows at 2:1, not at the square frame's 1:1.
    Drag(At(90, 90), {At(100, 95), At(130, 110)}, {}, Qt::ControlModifier);
    VxRect r;
    part->GetBounds(r);
    EXPECT_EQ((std::vector<double>{r.left, r.top, r.right, r.bottom}), (std::vector<double>{50, 50, 170, 110}));
}

// --- point tools and paste ----------------------------------------------------------------------

TEST_F(EditTools, ThePointToolsAddSplitDeleteAndBreakPoints) {
    Open();
    auto* straight = static_cast<VxLine*>(VxCreateUnit(*doc, sheet, u"line", 50, 50, 200, 0));
    QWidget* view = View();
    auto clickWithTool = [&](int32_t tool, QPoint at) {
        doc->SetTool(tool);
        // The add-point tool drags the new point; a release ends that at once.
        if (tool == 125) kv::ui::QueueModalActionForTesting([view, at](QWidget*) { kv::test::MouseRelease(view, at); });
        kv::test::MousePress(view, at);
        if (tool != 125) kv::test::MouseRelease(view, at);
    };
    const std::u16string before = Text();
    clickWithTool(125, At(130, 50));
    ASSERT_EQ(straight->PointCount(), 3);
    EXPECT_EQ(straight->Points()[1].x, 130) << "exactly the click";
    EXPECT_EQ(straight->Kinds()[1], kPointLineTo);
    doc->Undo();
    EXPECT_EQ(Text(), before);

    // A curve is split at (P0 + 3 P1 + 3 P2 + P3) / 8.
    auto* curve = static_cast<VxLine*>(VxCreateUnit(*doc, sheet, u"line", 0, 0, 0, 0));
    curve->AssignPoints({{100, 100}, {100, 200}, {200, 200}, {200, 100}},
                        {kPointMoveTo, kPointBezier, kPointBezier, kPointBezier});
    curve->RecomputeBounds();
    clickWithTool(125, At(150, 175));
    ASSERT_EQ(curve->PointCount(), 7);
    EXPECT_DOUBLE_EQ(curve->Points()[3].x, 150);
    EXPECT_DOUBLE_EQ(curve->Points()[3].y, 175);
    doc->Undo();
    ASSERT_EQ(curve->PointCount(), 4);

    // Deleting the first control point (its handle shows on the selected line) straightens
    // the curve.
    sheet->Select(curve);
    clickWithTool(126, At(100, 200));
    EXPECT_EQ(curve->PointCount(), 2);
    EXPECT_EQ(curve->Kinds().back(), kPointLineTo);
    doc->Undo();

    // The break tool on point 0 only returns to the select tool; on a locked line every
    // point tool does.
    clickWithTool(124, At(50, 50));
    EXPECT_EQ(doc->Tool(), kVxToolSelect);
    EXPECT_EQ(straight->PointCount(), 2);
    straight->put_Locked(1);
    for (int32_t tool : {122, 125, 126}) {
        SCOPED_TRACE(tool);
        doc->SetTool(tool);
        kv::test::MouseClick(view, At(130, 50));
        EXPECT_EQ(doc->Tool(), kVxToolSelect);
        EXPECT_EQ(straight->PointCount(), 2);
    }
}

TEST_F(EditTools, PasteLandsAtTheClickOrTheViewsLeftTop) {
    Open();
    VxUnit* a = Add(u"a", 50, 50);
    Add(u"b", 100, 80);
    CopyUnitsToClipboard(VxScriptUnitText(*sheet->UnitAt(0)) + VxScriptUnitText(*sheet->UnitAt(1)));
    (void)a;
    // The script's Paste waits for the click.
    ASSERT_EQ(RunOn(sheet, u"Paste()"), 0);
    EXPECT_EQ(sheet->UnitCount(), 2);
    kv::test::MouseClick(View(), At(200, 150));
    ASSERT_EQ(sheet->UnitCount(), 4);
    ASSERT_EQ(sheet->Selection().size(), 2u);
    double left = 1e9, top = 1e9;
    for (VxUnit* u : sheet->Selection()) left = std::min(left, Left(u)), top = std::min(top, Top(u));
    EXPECT_DOUBLE_EQ(left, 200);
    EXPECT_DOUBLE_EQ(top, 150);
    EXPECT_EQ(doc->Tool(), kVxDefaultTool);

    doc->ScrollTo(20, 30);
    VxPoint origin{0, 0};
    doc->ClientToSheet(origin);
    ASSERT_TRUE(VxPasteFromClipboard(*doc));
    left = 1e9, top = 1e9;
    for (VxUnit* u : sheet->Selection()) left = std::min(left, Left(u)), top = std::min(top, Top(u));
    EXPECT_DOUBLE_EQ(left, origin.x);
    EXPECT_DOUBLE_EQ(top, origin.y);

    // Text becomes an auto-sized text with the focus; unit text that does not parse pastes
    // nothing.
    CopyTextToClipboard(u"文字");
    ASSERT_TRUE(VxPasteAt(*doc, {300, 200}));
    ASSERT_EQ(sheet->Selection().size(), 1u);
    ASSERT_EQ(sheet->Selection().front()->ClassId(), kClassText);
    auto* text = static_cast<VxText*>(sheet->Selection().front());
    EXPECT_EQ(text->Text(), u"文字");
    EXPECT_EQ(TextFocus().text, text);
    text->SetFocused(false);
    const int count = sheet->UnitCount();
    CopyUnitsToClipboard(u"<text left=");
    EXPECT_FALSE(VxPasteAt(*doc, {10, 10}));
    EXPECT_EQ(sheet->UnitCount(), count);
}

// A BMP file's header claiming that size, without its pixels.
std::string BmpHeader(int32_t width, int32_t height) {
    std::string b(54, '\0');
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put(2, 54, 4), put(10, 54, 4), put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4), put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2), put(28, 24, 2);
    return b;
}

TEST_F(EditTools, APictureOnTheClipboardIsPastedAsAShapeOfItsSize) {
    Open();
    kv::imaging::RgbImage image;
    image.width = 3, image.height = 2;
    image.rgb.assign(3 * 2 * 3, 200);
    std::vector<uint8_t> png;
    ASSERT_TRUE(kv::imaging::EncodePng(image, png));
    // A picture and a text: the picture wins.
    ActiveClipboard().Empty();
    ActiveClipboard().SetByteData(kClipBitmap, std::string(png.begin(), png.end()));
    ActiveClipboard().SetWideData(kClipUnicodeText, u"文字");
    const std::u16string before = Text();
    ASSERT_TRUE(VxPasteAt(*doc, {40, 30}));
    ASSERT_EQ(sheet->UnitCount(), 1);
    auto* shape = dynamic_cast<VxFilledUnit*>(sheet->UnitAt(0));
    ASSERT_NE(shape, nullptr);
    VxRect r;
    shape->GetBounds(r);
    EXPECT_EQ((std::vector<double>{r.left, r.top, r.right, r.bottom}), (std::vector<double>{40, 30, 43, 32}));
    EXPECT_EQ(shape->Pattern(), 254);
    EXPECT_EQ(shape->LineType(), 0);
    ASSERT_NE(shape->Picture(), nullptr);
    EXPECT_EQ(shape->Picture()->GetWidth(), 3);
    EXPECT_EQ(sheet->Selection(), std::vector<VxUnit*>{shape});
    doc->Undo();
    EXPECT_EQ(Text(), before) << "one undo step";

    // Bytes that are no picture, or a picture past the limits, paste nothing.
    const int undo = UndoDepth();
    for (const std::string& bytes : {std::string("not a picture"), BmpHeader(20000, 10), BmpHeader(10, 16385)}) {
        ActiveClipboard().Empty();
        ActiveClipboard().SetByteData(kClipBitmap, bytes);
        EXPECT_FALSE(VxPasteAt(*doc, {40, 30}));
        EXPECT_EQ(sheet->UnitCount(), 0);
        EXPECT_EQ(UndoDepth(), undo);
    }
    ActiveClipboard().Empty();
}

}  // namespace
}  // namespace vx
