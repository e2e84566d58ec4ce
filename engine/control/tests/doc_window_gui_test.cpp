// The document window as a form: frames from the form values, closing, the modal and popup
// loops, fitting to the range, the reload request, forms made by scripts, the window
// members of the form and the caret.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_errors.h"
#include "engine/control/vx_handles.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"

namespace vx {
namespace {

using kv::ui::QueueModalActionForTesting;

// Runs a statement for the document; the error code, the result's text in *text.
int RunScript(VxDocument& doc, const char16_t* source, std::u16string* text = nullptr) {
    // A fresh table and result for each call keep one script's variables from reaching the next,
    // so a test that needs F or P again must create it again in the same source.
    VxScriptTable locals;
    VxScriptValue result;
    // The engine gets the document's own file name, which is why tests that load 'next.tbl' first
    // call SetFileName with a path in the same folder.
    VxScriptEngine engine(&doc, doc.FileName().c_str(), nullptr, nullptr);
    const int rc = engine.Run(source, nullptr, &locals, &result);
    // The text is filled whatever the error code is, so a caller checks the code first and the
    // text after it. Assigning to the string copies the characters before the local buffer goes
    // out of scope.
    if (text != nullptr) {
        char16_t buffer[kVxValueTextBuffer];
        *text = result.ToString(buffer);
    }
    return rc;
}

// A top-level run-mode form with one sheet over a range of 100 x 60.
struct Form {
    // The second argument of AttachWindow makes the window top-level. With an owner the form still
    // gets its own window, unlike the child documents below, which attach with false.
    explicit Form(QWidget* owner = nullptr, bool design = false) : doc(design) {
        doc.FileFields().paperVisible = false;
        doc.SetActiveSheet(doc.AddSheet(u"page"));
        doc.StoreRange({0, 0, 100, 60});
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(doc.AttachWindow(owner, true));
        doc.ClearModified();
    }
    // Dereferences the attached widget, so it is only valid once AttachWindow has succeeded.
    kv::ui::Window& W() { return *doc.Window().Widget(); }
    VxDocument doc;
};

// Gives each test a visible 300 x 200 host to attach child documents to or to own a popup.
// Documents are locals of the test bodies, so they are destroyed before the host, which is a
// member of the fixture.
class DocWindow : public ::testing::Test {
protected:
    // Runs once for each suite. FormFiles inherits it, so the registration happens again for that
    // suite.
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        host.resize(300, 200);
        host.show();
    }
    QWidget host;
};

// Checks each form value against the Qt state it produces: the frame shape for a child, window
// flags for a top-level form. Scroll bar mode 1 gives the horizontal bar alone, and
// HasScrollBar(true) asks about that one.
TEST_F(DocWindow, FramesFollowTheFormValues) {
    VxDocument child(false);
    child.SetActiveSheet(child.AddSheet(u"s"));
    child.SetScrollBars(0);
    ASSERT_TRUE(child.AttachWindow(&host, false));
    kv::ui::Window& w = *child.Window().Widget();
    EXPECT_FALSE(w.isWindow());
    EXPECT_FALSE(child.Window().HasScrollBar(true));
    EXPECT_FALSE(child.Window().HasScrollBar(false));
    // Clears what the set-up marked, so the check after the four calls below sees only their
    // effect.
    child.ClearModified();
    // Out of range or unchanged: ignored, the document stays unmodified.
    child.Window().SetBorderStyle(7);
    // 3 is the style the window already has. It is a valid value, set again on the top-level form
    // further down, while 7, 8 and -1 are the ones out of range.
    child.Window().SetBorderStyle(3);
    child.Window().SetBorderIcons(8);
    child.Window().SetWindowState(-1);
    EXPECT_FALSE(child.IsModified());
    EXPECT_EQ(w.frameShape(), QFrame::NoFrame);
    // A child gets a thin border exactly with style 2.
    child.Window().SetBorderStyle(2);
    EXPECT_TRUE(child.IsModified());
    EXPECT_EQ(w.frameShape(), QFrame::Box);
    child.Window().SetBorderStyle(0);
    EXPECT_EQ(w.frameShape(), QFrame::NoFrame);
    // A run document shows the bars of its mode; a design document always both.
    child.SetScrollBars(1);
    EXPECT_TRUE(child.Window().HasScrollBar(true));
    EXPECT_FALSE(child.Window().HasScrollBar(false));
    VxDocument design(true);
    // Mode 0 would hide both bars in a run document, so seeing both here shows that design mode
    // overrides the stored value.
    design.SetScrollBars(0);
    ASSERT_TRUE(design.AttachWindow(&host, false));
    EXPECT_TRUE(design.Window().HasScrollBar(true));
    EXPECT_TRUE(design.Window().HasScrollBar(false));
    // A top-level form: no frame for style 1; the icons choose the boxes.
    Form form;
    form.doc.Window().SetBorderStyle(1);
    EXPECT_TRUE(form.W().windowFlags() & Qt::FramelessWindowHint);
    // Going back from style 1 must also take the frameless hint away again, which the first check
    // below covers.
    form.doc.Window().SetBorderStyle(3);
    form.doc.Window().SetBorderIcons(1);
    EXPECT_FALSE(form.W().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form.W().windowFlags() & Qt::WindowMaximizeButtonHint);
    form.doc.Window().SetBorderIcons(7);
    EXPECT_TRUE(form.W().windowFlags() & Qt::WindowMaximizeButtonHint);
    // Its handle names it in the engine's table, and nothing else.
    const int32_t handle = form.doc.Window().Handle();
    EXPECT_EQ(VxDocWindow::FromHandle(handle), &form.doc.Window());
    // The lookup compares the kind as well as the number: the same handle asked for as a Device
    // finds nothing.
    EXPECT_EQ(VxHandleObject(handle, VxHandleKind::Device), nullptr);
    EXPECT_EQ(VxDocWindow::FromHandle(handle + 1000), nullptr);
}

// A close leaves the window attached and stores its value as the modal result, even when no modal
// loop is running to return it.
TEST_F(DocWindow, ClosingOnlyHides) {
    Form form;
    form.doc.Show();
    ASSERT_TRUE(form.doc.IsShown());
    form.W().SendClose(4);
    EXPECT_FALSE(form.doc.IsShown());
    EXPECT_TRUE(form.doc.HasWindow());
    EXPECT_EQ(form.doc.ModalResult(), 4);
}

// Each modal loop takes one queued action, in order. The outer loop runs the first action, which
// starts the inner loop, and that runs the second. There Close(1) marks the outer form and
// Close(2) the inner one. The inner ShowModal returns 2 first, its action finishes, and only then
// does the outer ShowModal return 1.
TEST_F(DocWindow, ShowModalEndsWithTheCloseValueAndNests) {
    Form outer, inner;
    std::vector<std::string> order;
    QueueModalActionForTesting([&](QWidget* w) {
        EXPECT_EQ(w, &outer.W());
        EXPECT_TRUE(outer.doc.InFormLoop());
        // -1 stands for "not closed yet" while the loop runs.
        EXPECT_EQ(outer.doc.ModalResult(), -1);
        EXPECT_TRUE(outer.W().isModal());
        // ShowModal again for the same form only shows it.
        EXPECT_EQ(outer.doc.ShowModal(), 0);
        order.push_back("inner " + std::to_string(inner.doc.ShowModal()));
    });
    QueueModalActionForTesting([&](QWidget* w) {
        EXPECT_EQ(w, &inner.W());
        // The script's close of the outer form waits for the inner loop.
        EXPECT_EQ(RunScript(outer.doc, u"Close(1)"), 0);
        EXPECT_EQ(RunScript(inner.doc, u"Close(2)"), 0);
    });
    order.push_back("outer " + std::to_string(outer.doc.ShowModal()));
    EXPECT_EQ(order, (std::vector<std::string>{"inner 2", "outer 1"}));
    EXPECT_FALSE(outer.doc.InFormLoop());
    EXPECT_FALSE(outer.doc.IsShown());
    EXPECT_FALSE(outer.W().isModal());
    // The queue outlives the loops, so an action left over would run in some later loop.
    EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
}

// The window is detached from its parent while the loop runs, then must return to the same parent,
// position and size. The geometry set before the call is what the last check compares with.
TEST_F(DocWindow, AChildShownModallyIsTopLevelForTheLoop) {
    VxDocument child(false);
    child.SetActiveSheet(child.AddSheet(u"s"));
    ASSERT_TRUE(child.AttachWindow(&host, false));
    child.Window().Move(10, 10, 100, 50);
    QueueModalActionForTesting([&](QWidget* w) {
        EXPECT_TRUE(w->isWindow());
        child.Window().PostClose(3);
    });
    EXPECT_EQ(child.ShowModal(), 3);
    kv::ui::Window& w = *child.Window().Widget();
    EXPECT_FALSE(w.isWindow());
    EXPECT_EQ(w.parentWidget(), &host);
    EXPECT_EQ(w.geometry(), QRect(10, 10, 100, 50));
}

TEST_F(DocWindow, APopupNearTheBottomRightOpensUpAndLeftAndAnOutsideClickClosesIt) {
    Form popup(&host);
    // Counts the presses that reach the host. Returning false lets the event go on to the host as
    // usual.
    struct Counter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            presses += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    host.installEventFilter(&counter);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Ten pixels from the corner there is no room for a 100 x 60 popup, so it opens with its
    // bottom-right at the point. On a 1024 x 768 screen at 0,0, right() is 1023 and bottom() 767,
    // the point is 1013,757 and the popup's top-left 913,697.
    const int x = screen.right() - 10, y = screen.bottom() - 10;
    QueueModalActionForTesting([&](QWidget* w) {
        EXPECT_EQ(w, &popup.W());
        EXPECT_EQ(w->property("IsPopup").toInt(), 1);
        EXPECT_EQ(w->geometry(), QRect(x - 100, y - 60, 100, 60));
        // A popup inside the popup only shows it.
        EXPECT_EQ(popup.doc.Popup(0, 0), 0);
        EXPECT_TRUE(w->isVisible());
        // Inside the 300 x 200 host. The event is sent straight to the host, so where the windows
        // lie on the screen does not matter.
        const QPointF at(250, 150);
        QMouseEvent press(QEvent::MouseButtonPress, at, host.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&host, &press);
    });
    EXPECT_EQ(popup.doc.Popup(x, y), 0);
    EXPECT_EQ(counter.presses, 1) << "the click still reaches the window below";
    EXPECT_FALSE(popup.doc.IsShown());
    EXPECT_FALSE(popup.doc.InFormLoop());
    // The property marks the window only while the popup loop runs; afterwards it is removed, not
    // set to 0.
    EXPECT_FALSE(popup.W().property("IsPopup").isValid());
    // Placed where it fits, the popup's top-left is the point; a close ends it with its code.
    QueueModalActionForTesting([&](QWidget* w) {
        EXPECT_EQ(w->geometry().topLeft(), QPoint(screen.left() + 20, screen.top() + 30));
        popup.doc.Window().PostClose(6);
    });
    EXPECT_EQ(popup.doc.Popup(screen.left() + 20, screen.top() + 30), 6);
    // A change of the program's activation closes it with 0.
    QueueModalActionForTesting([](QWidget*) { emit qApp->applicationStateChanged(Qt::ApplicationInactive); });
    EXPECT_EQ(popup.doc.Popup(100, 100), 0);
    // Emitting the signal informs its listeners without changing the application's real state, so
    // listeners that remain are told it is active again.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
}

// Covers three cases against the work area: a range that fits keeps its size, one too wide is cut
// in width only, and one larger in both directions is maximised. Exceeding a single direction does
// not maximise.
TEST_F(DocWindow, AFormFitsItsRangeInTheWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    Form form;
    form.doc.Window().FitToRange();
    EXPECT_EQ(form.W().size(), QSize(100, 60));
    EXPECT_EQ(form.W().geometry().center(), work.center());
    // Wider than the work area: clipped to its width, centred.
    form.doc.StoreRange({0, 0, work.width() + 500.0, 60});
    form.doc.Window().FitToRange();
    EXPECT_EQ(form.W().width(), work.width());
    EXPECT_EQ(form.W().height(), 60);
    EXPECT_FALSE(form.W().windowState() & Qt::WindowMaximized);
    // As large as the work area: maximised.
    form.doc.StoreRange({0, 0, work.width() + 1.0, work.height() + 1.0});
    form.doc.Window().FitToRange();
    EXPECT_TRUE(form.W().windowState() & Qt::WindowMaximized);
}

// Adds a temporary folder holding next.tbl, a document whose one sheet is named "second", so a
// test can tell a loaded form from Form's own "page".
class FormFiles : public DocWindow {
protected:
    void SetUp() override {
        DocWindow::SetUp();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kv_forms_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the test starts. Binary mode keeps the line ends as written.
        std::ofstream(folder / "next.tbl", std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\"><sheet name=\"second\"/></vx>";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Widens byte by byte, which is right only for ASCII. The folder pattern and the file names
    // used here keep to that.
    std::u16string Name(const char* file) const {
        const std::string path = (folder / file).string();
        return std::u16string(path.begin(), path.end());
    }
    std::filesystem::path folder;
};

TEST_F(FormFiles, TheReloadRequestRunsAfterTheScriptReturned) {
    Form form;
    // own.tbl is never written; only its folder matters, for finding next.tbl.
    form.doc.SetFileName(Name("own.tbl"));
    ASSERT_EQ(RunScript(form.doc, u"LoadFromFile('next.tbl')"), 0);
    EXPECT_EQ(form.doc.GetSheet(0)->Name(), u"page") << "the running script's form stays";
    // The script only left a request. The load happens when events are processed, so the sheet is
    // still "page" before this line and "second" after it.
    QApplication::processEvents();
    ASSERT_EQ(form.doc.GetSheetCount(), 1);
    EXPECT_EQ(form.doc.GetSheet(0)->Name(), u"second");
    // Nothing in this test shows the form, so the reload itself does.
    EXPECT_TRUE(form.doc.IsShown());
}

TEST_F(FormFiles, ScriptsCreateFormsOnTheirWindowsAndFreeThem) {
    Form owner;
    owner.doc.SetFileName(Name("own.tbl"));
    // Builds only the start of a call, such as "Create(12", with the bracket left open; each
    // script below adds the remaining arguments and closes it.
    const std::u16string handle = std::u16string(u"Create(") +
                                  [&] {
                                      const std::string h = std::to_string(owner.doc.Window().Handle());
                                      return std::u16string(h.begin(), h.end());
                                  }();
    std::u16string text;
    // A child of the owner's window, loaded from a name relative to the owner's file.
    ASSERT_EQ(RunScript(owner.doc, (u"F = " + handle + u", 'next.tbl', true, false)\nRETURN VarType(F)").c_str(), &text),
              0);
    EXPECT_EQ(text, u"2010");
    ASSERT_EQ(RunScript(owner.doc, (u"F = " + handle + u", 'next.tbl', true, false)\nS = F.ActiveSheet\nRETURN S.Name + "
                              u"CStr(F.IsShown()) + CStr(F.IsDesign())")
                                 .c_str(),
                             &text),
              0);
    EXPECT_EQ(text, u"secondfalsefalse") << "not shown until the script shows it";
    // Freed by the script; the running form and a form value after Free are refused.
    EXPECT_EQ(RunScript(owner.doc, (u"F = " + handle + u", 'next.tbl', false, true)\nF.Free()\nRETURN 1").c_str()), 0);
    // Free is refused for the form whose script is running, because the engine is still working on
    // that document.
    EXPECT_EQ(RunScript(owner.doc, u"Free()"), kErrParamMismatch);
    // A number that names no window makes nothing.
    EXPECT_EQ(RunScript(owner.doc, u"F = Create(123456, 'next.tbl', true, false)"), kErrParamMismatch);
    // x.tbl does not exist in the folder, yet the call succeeds and still gives a form value.
    EXPECT_EQ(RunScript(owner.doc, u"F = Create(0, 'x.tbl', false, false)\nRETURN VarType(F)", &text), 0);
    EXPECT_EQ(text, u"2010") << "0: a form without an owner";
}

TEST_F(DocWindow, TheFormsWindowMembers) {
    Form form;
    // Without bars the client size equals the 100 x 60 range that FitToRange applies, which the
    // first script reads back.
    form.doc.SetScrollBars(0);  // the client area is the whole form
    form.doc.Window().FitToRange();
    form.doc.Show();
    // Moves the form off the screen's corner so that client and screen coordinates differ. Events
    // are processed before the origin is read, to let the move take effect.
    form.W().move(40, 30);
    QApplication::processEvents();
    std::u16string text;
    ASSERT_EQ(RunScript(form.doc, u"RETURN CStr(ClientWidth) + ',' + CStr(ClientHeight)", &text), 0);
    EXPECT_EQ(text, u"100,60");
    ASSERT_EQ(RunScript(form.doc, u"RETURN Handle", &text), 0);
    EXPECT_EQ(text, std::u16string(u"") + [&] {
        const std::string h = std::to_string(form.doc.Window().Handle());
        return std::u16string(h.begin(), h.end());
    }());
    const QPoint origin = form.W().viewport()->mapToGlobal(QPoint(0, 0));
    // ClientToScreen changes the point it is given rather than returning one. With the client
    // origin at 40,30 the point 5,6 would become 45,36; the test uses the origin Qt reports,
    // whatever it is.
    ASSERT_EQ(RunScript(form.doc, u"P = Point(5, 6)\nClientToScreen(P)\nRETURN CStr(P.X) + ',' + CStr(P.Y)", &text), 0);
    EXPECT_EQ(text, std::u16string(u"") + [&] {
        const std::string s = std::to_string(origin.x() + 5) + "," + std::to_string(origin.y() + 6);
        return std::u16string(s.begin(), s.end());
    }());
    ASSERT_EQ(RunScript(form.doc, u"P = Point(5, 6)\nClientToScreen(P)\nScreenToClient(P)\nRETURN CStr(P.X) + ',' + CStr(P.Y)",
                  &text),
              0);
    EXPECT_EQ(text, u"5,6");
    EXPECT_EQ(RunScript(form.doc, u"ClientToScreen(5)"), kErrParameterType);
    // A Qt widget has the keyboard focus only while its window is active, so the form is activated
    // before the script sets Focused.
    form.W().activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(RunScript(form.doc, u"Focused = true\nRETURN Focused", &text), 0);
    EXPECT_EQ(text, u"true");
    ASSERT_EQ(RunScript(form.doc, u"Focused = false\nRETURN Focused", &text), 0);
    EXPECT_EQ(text, u"false");
    ASSERT_EQ(RunScript(form.doc, u"Hide()\nRETURN IsShown()", &text), 0);
    EXPECT_EQ(text, u"false");
    ASSERT_EQ(RunScript(form.doc, u"Show()\nUpdateWindow()\nRETURN IsShown()", &text), 0);
    EXPECT_EQ(text, u"true");
}

TEST_F(DocWindow, TheCaretBlinksAtTheSystemRateAndLeavesNoTrace) {
    // Takes the place of real time: the caret's timer moves only through Advance. Declared first,
    // it outlives the document and its window.
    kv::ui::ManualTimerService clock;
    VxDocument doc(false);
    doc.FileFields().paperVisible = false;
    doc.SetActiveSheet(doc.AddSheet(u"s"));
    doc.StoreRange({0, 0, 1000, 1000});
    doc.SetScrollBars(3);
    ASSERT_TRUE(doc.AttachWindow(&host, false));
    doc.Window().Move(0, 0, 200, 150);
    doc.Show();
    QApplication::processEvents();
    doc.Window().UpdateWindow();
    kv::ui::Window& w = *doc.Window().Widget();
    const kv::draw::Color white = kv::draw::Rgb(255, 255, 255), black = kv::draw::Rgb(0, 0, 0);
    ASSERT_EQ(w.Surface().GetPixel(30, 25), white);
    // One pixel wide and 12 high at 30,20, the caret covers column 30 from row 20 to 31, so the
    // pixel at 30,25 lies inside it.
    VxCaret::SetWindowAndSize(&doc.Window(), 1, 12);
    VxCaret::SetPosition({30, 20});
    VxCaret::Show();
    EXPECT_EQ(w.Surface().GetPixel(30, 25), black);
    // The caret changes state after each half period. If that were 500 ms, it would still show at
    // 499, be gone at 500 and be back at 1000.
    const int half = kv::ui::CaretBlinkTime();
    clock.Advance(half - 1);
    EXPECT_TRUE(VxCaret::IsShown());
    clock.Advance(1);
    EXPECT_FALSE(VxCaret::IsShown());
    EXPECT_EQ(w.Surface().GetPixel(30, 25), white);
    clock.Advance(half);
    EXPECT_TRUE(VxCaret::IsShown());
    // Painting over it keeps one caret line; scrolling moves it with the content.
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.Surface().GetPixel(30, 25), black);
    // No time passes here, so the caret stays shown while the content moves left by 7, taking it
    // from column 30 to 23.
    doc.ScrollBy(7, 0);
    EXPECT_EQ(VxCaret::GetPosition().x, 23);
    EXPECT_EQ(w.Surface().GetPixel(23, 25), black);
    VxCaret::Hide();
    // Columns 0 to 59 include both places the caret was drawn, 30 and 23, so a line left behind at
    // either one is found.
    for (int y = 0; y < w.Surface().Height(); ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(w.Surface().GetPixel(x, y), white) << x << "," << y;
    clock.Advance(10 * half);
    EXPECT_FALSE(VxCaret::IsShown()) << "a hidden caret does not blink";
    // The caret is shared by all windows through static calls, so it must let go of this one
    // before the document is destroyed at the end of the test.
    VxCaret::Forget(&doc.Window());
}

}  // namespace
}  // namespace vx
