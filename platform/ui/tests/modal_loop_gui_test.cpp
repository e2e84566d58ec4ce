// Nested modal loops, the end of the program inside them, and the popup loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

// Runs real nested event loops and steers them from inside. DoModal and Run block, so each test
// first queues its actions; a loop takes one when it runs and passes it the window it serves. An
// action that opens another loop blocks in turn, and the next queued action runs in that inner
// loop. The popup tests use a fixture with a window below a popup, and count the presses that
// reach the lower one.
Dialog* MakeDialog(int id) { return new Dialog({id, "对话框", 100, 60, {}}); }

// After QCoreApplication::exit every event loop returns at once until the application's own
// loop has run; running it once puts things right for the tests that follow.
void ResetAfterQuit() {
  // The exit has to be queued before exec, which doesn't return until something ends it.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

TEST(ModalLoop, AnInnerLoopEndsBeforeTheOuterReturnsWithItsOwnResult) {
  std::unique_ptr<Dialog> outer(MakeDialog(1));
  std::unique_ptr<Dialog> inner(MakeDialog(2));
  std::vector<std::string> order;
  QueueModalActionForTesting([&](QWidget* w) {
    EXPECT_EQ(w, outer.get());
    EXPECT_EQ(ModalLoop::Depth(), 1);
    const int r = inner->DoModal();
    order.push_back("inner " + std::to_string(r));
  });
  QueueModalActionForTesting([&](QWidget* w) {
    EXPECT_EQ(w, inner.get());
    EXPECT_EQ(ModalLoop::Depth(), 2);
    // The inner loop sits on top of the outer one on the call stack, so this only stores the 5.
    // DoModal of the outer dialog can return it once the inner call has unwound with 3.
    outer->EndDialog(5);  // the outer loop must wait for this one
    EXPECT_TRUE(inner->InModalLoop());
    order.push_back("outer ended");
    inner->EndDialog(3);
  });
  const int r = outer->DoModal();
  order.push_back("outer " + std::to_string(r));
  EXPECT_EQ(order, (std::vector<std::string>{"outer ended", "inner 3", "outer 5"}));
  EXPECT_EQ(ModalLoop::Depth(), 0);
  // An action left over would mean that a loop never ran, and the next test's loop would take it.
  EXPECT_EQ(PendingModalActionsForTesting(), 0);
}

TEST(ModalLoop, TheWatchedWindowsDestructionEndsTheLoop) {
  // A plain pointer, because the action deletes the window while the loop watches it.
  auto* window = new QWidget;
  window->show();
  ModalLoop loop;
  QueueModalActionForTesting([&](QWidget* w) {
    EXPECT_EQ(w, window);
    delete window;
  });
  EXPECT_EQ(loop.Run(window), 0);
  EXPECT_EQ(loop.LastEnding(), ModalLoop::Ending::WindowGone);
}

TEST(ModalLoop, AnEndGivenBeforeTheLoopRunsEndsItAtOnce) {
  ModalLoop loop;
  // The result is kept until Run, which returns 4 without waiting for any event.
  loop.End(4);
  EXPECT_EQ(loop.Run(), 4);
  EXPECT_EQ(loop.LastEnding(), ModalLoop::Ending::Ended);
}

TEST(ModalLoop, QuittingTheProgramEndsEveryLoopWithZero) {
  std::unique_ptr<Dialog> outer(MakeDialog(1));
  std::unique_ptr<Dialog> inner(MakeDialog(2));
  // Starts at -1 so that the 0 below can come only from the inner DoModal.
  int innerResult = -1;
  QueueModalActionForTesting([&](QWidget*) { innerResult = inner->DoModal(); });
  QueueModalActionForTesting([&](QWidget*) { QCoreApplication::exit(0); });
  EXPECT_EQ(outer->DoModal(), 0);
  EXPECT_EQ(innerResult, 0);
  EXPECT_FALSE(outer->isVisible());
  EXPECT_FALSE(inner->isVisible());
  ResetAfterQuit();
}

TEST(ModalLoop, ADialogDestroyedInsideItsLoopReturnsZero) {
  Dialog* dialog = MakeDialog(1);
  // The dialog goes away while its own DoModal is still on the stack; an owning pointer in the
  // test would delete it a second time.
  QueueModalActionForTesting([&](QWidget*) { delete dialog; });
  EXPECT_EQ(dialog->DoModal(), 0);
}

// A window of the program, and a popup shown over it with an edit field.
struct PopupFixture {
  QWidget below;
  QWidget popup{nullptr, Qt::Tool | Qt::FramelessWindowHint};
  QLineEdit* edit = new QLineEdit(&popup);
  int pressesBelow = 0;

  PopupFixture() {
    below.resize(300, 200);
    below.show();
    popup.resize(80, 40);
    // The popup covers about 10 to 90 across and 10 to 50 down in the window below, so clicks at
    // 250,150 fall outside it.
    popup.move(below.mapToGlobal(QPoint(10, 10)));
    popup.show();
    edit->setFocus();
    below.installEventFilter(&counter);
    counter.fixture = this;
  }
  struct Counter : QObject {
    PopupFixture* fixture = nullptr;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress) ++fixture->pressesBelow;
      // False lets the event go on to the window: the filter just counts.
      return false;
    }
  } counter;
};

TEST(PopupLoop, AClickOutsideClosesThePopupAndStillReachesTheWindowBelow) {
  PopupFixture f;
  PopupLoop loop;
  QueueModalActionForTesting([&](QWidget* w) {
    EXPECT_EQ(w, &f.popup);
    test::ClickAt(&f.below, 250, 150);
  });
  EXPECT_EQ(loop.Run(&f.popup), 0);
  EXPECT_FALSE(f.popup.isVisible());
  EXPECT_EQ(f.pressesBelow, 1);
}

TEST(PopupLoop, KeysOfOtherWindowsGoToThePopup) {
  PopupFixture f;
  PopupLoop loop;
  QueueModalActionForTesting([&](QWidget*) {
    // The key is sent to the window below, yet the letter lands in the popup's edit, and the popup
    // stays open.
    test::PressKey(&f.below, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(f.popup.isVisible());
    loop.End(7);
  });
  EXPECT_EQ(loop.Run(&f.popup), 7);
  EXPECT_EQ(f.edit->text(), "a");
}

TEST(PopupLoop, AnActivationChangeClosesItWithZero) {
  PopupFixture f;
  PopupLoop loop;
  QueueModalActionForTesting([&](QWidget*) { emit qApp->applicationStateChanged(Qt::ApplicationInactive); });
  EXPECT_EQ(loop.Run(&f.popup), 0);
  EXPECT_FALSE(f.popup.isVisible());
}

TEST(PopupLoop, HidingThePopupEndsTheLoopWithTheResultGiven) {
  PopupFixture f;
  PopupLoop loop;
  QueueModalActionForTesting([&](QWidget*) {
    // The result is stored before the popup hides, so the loop ends with 1.
    loop.End(1);
    f.popup.hide();
  });
  EXPECT_EQ(loop.Run(&f.popup), 1);
  // A popup that is not shown does not start a loop.
  EXPECT_EQ(loop.Run(&f.popup), 0);
}

TEST(PopupLoop, ClicksInsideThePopupKeepItOpen) {
  PopupFixture f;
  PopupLoop loop;
  QueueModalActionForTesting([&](QWidget*) {
    test::ClickAt(f.edit, 5, 5);
    // 70,30 is still inside the 80 by 40 popup, where a right click is as harmless as a left one.
    // Outside, the right button closes it too, and that press is the single one counted below.
    test::ClickAt(&f.popup, 70, 30, Qt::RightButton);
    EXPECT_TRUE(f.popup.isVisible());
    test::ClickAt(&f.below, 250, 150, Qt::RightButton);
  });
  EXPECT_EQ(loop.Run(&f.popup), 0);
  EXPECT_EQ(f.pressesBelow, 1);
}

}  // namespace
}  // namespace kv::ui
