// The edit tools that drag, in a real document window: the select tool's rubber bands,
// moving the selection with its locks, sizing and mirroring by a handle, Ctrl-drag copies,
// rotating, panning, and what a cancelled gesture leaves (nothing). The gestures run in the
// window's own loop; the tests act inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_undo.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit_factory.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window.h"
#include "tests/support/input_events.h"

namespace vx {
namespace {

class EditTools : public ::testing::Test {
protected:
    void SetUp() override { params = SystemParams(); }
    void TearDown() override {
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

}  // namespace
}  // namespace vx
