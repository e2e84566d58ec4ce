// The edit tools that drag, in a real document window: the select tool's rubber bands,
// moving the selection with its locks, and what a cancelled gesture leaves (nothing). The
// gestures run in the window's own loop; the tests act inside it.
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
#include "engine/document/vx_undo.h"
#include "engine/model/vx_element.h"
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
            for (size_t i = 1; i < moves.size(); ++i) kv::test::MouseMove(view, moves[i], Qt::LeftButton);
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

}  // namespace
}  // namespace vx
