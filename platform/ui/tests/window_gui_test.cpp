// The window base: messages through one handler table, painting through the surface,
// scrolling, scroll bars, close and timers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

using kv::draw::Rect;
using kv::draw::Rgb;

// Painter fills with red first and with blue afterwards, so a pixel's colour tells which paint
// reached it last. White marks pixels that a test puts on the surface itself.
const kv::draw::Color kWhite = Rgb(255, 255, 255);
const kv::draw::Color kRed = Rgb(255, 0, 0);
const kv::draw::Color kBlue = Rgb(0, 0, 255);

// A window that records every message as text and handles them all.
struct Recorder {
  Window window;
  std::vector<std::string> heard;

  Recorder() {
    for (int m = 0; m < static_cast<int>(WindowMessage::kCount); ++m) {
      const auto message = static_cast<WindowMessage>(m);
      // Paint gets no recording handler, so repaints do not turn up among the messages that the
      // tests compare.
      if (message == WindowMessage::Paint) continue;
      // The handler keeps this, so a Recorder must stay where it was built and not be copied or
      // moved. The message is captured by value because it differs on each pass.
      window.SetHandler(message, [this, message](const WindowEvent& e) {
        heard.push_back(Describe(message, e));
        // True means handled, which stops the default action: a recorded Close, for example,
        // leaves the window open.
        return true;
      });
    }
    window.resize(200, 100);
    window.show();
    heard.clear();  // the first size
  }

  // Turns a message into a short text, using only the fields that matter for it: wParam, for
  // instance, is the timer's id, the close value, or the mouse message a cursor is asked for. A
  // message without a case comes out as "other" and its number, so an unexpected one still shows
  // up in a comparison.
  static std::string Describe(WindowMessage m, const WindowEvent& e) {
    auto pt = [&] { return std::to_string(e.point.x) + "," + std::to_string(e.point.y); };
    switch (m) {
      case WindowMessage::KeyDown: return "down " + std::to_string(e.key);
      case WindowMessage::KeyUp: return "up " + std::to_string(e.key);
      case WindowMessage::SysKeyDown: return "sysdown " + std::to_string(e.key);
      case WindowMessage::SysKeyUp: return "sysup " + std::to_string(e.key);
      case WindowMessage::Char: return "char " + std::to_string(e.key);
      case WindowMessage::SetCursor: return "cursor " + pt() + " for " + std::to_string(e.wParam);
      case WindowMessage::MouseMove: return "move " + pt() + " " + std::to_string(e.keyFlags);
      case WindowMessage::LButtonDown: return "ldown " + pt() + " " + std::to_string(e.keyFlags);
      case WindowMessage::LButtonUp: return "lup " + pt() + " " + std::to_string(e.keyFlags);
      case WindowMessage::LButtonDblClk: return "ldbl " + pt();
      case WindowMessage::RButtonDown: return "rdown " + pt() + " " + std::to_string(e.keyFlags);
      case WindowMessage::RButtonUp: return "rup " + pt();
      case WindowMessage::MouseWheel: return "wheel " + std::to_string(e.wheelDelta) + " at " + pt();
      case WindowMessage::SetFocus: return "setfocus";
      case WindowMessage::KillFocus: return "killfocus";
      case WindowMessage::Close: return "close " + std::to_string(e.wParam);
      case WindowMessage::ActivateApp: return "activate " + std::to_string(e.wParam);
      case WindowMessage::HScroll: return "hscroll " + std::to_string(e.scrollCode) + " " + std::to_string(e.scrollPos);
      case WindowMessage::VScroll: return "vscroll " + std::to_string(e.scrollCode) + " " + std::to_string(e.scrollPos);
      case WindowMessage::Timer: return "timer " + std::to_string(e.wParam);
      case WindowMessage::Size: return "size " + std::to_string(e.size.cx) + "x" + std::to_string(e.size.cy);
      default: return "other " + std::to_string(static_cast<int>(m));
    }
  }
};

void SendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QKeyEvent e(type, key, mods, text);
  QApplication::sendEvent(w, &e);
}

TEST(Window, KeysBecomeVirtualKeysAndCharacters) {
  // A key press gives a key message first and then, if it types something, a character. The letter
  // a is key 65 but character 97, and "!" names the key of the digit 1 (49) and types 33. Ctrl+S
  // types 19, the place of S in the alphabet, though the event carries no text. With Alt only the
  // system key message comes. Text without a key, such as 中, gives just its code point, 20013.
  struct Case {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers mods;
    const char* text;
    std::vector<std::string> heard;
  } cases[] = {
      {"a letter", Qt::Key_A, Qt::NoModifier, "a", {"down 65", "char 97"}},
      {"F2 types nothing", Qt::Key_F2, Qt::NoModifier, "", {"down 113"}},
      {"Alt alone is a system key", Qt::Key_Alt, Qt::AltModifier, "", {"sysdown 18"}},
      {"Alt with a letter too", Qt::Key_F, Qt::AltModifier, "f", {"sysdown 70"}},
      {"F10 is a system key", Qt::Key_F10, Qt::NoModifier, "", {"sysdown 121"}},
      {"Ctrl+S types its control code", Qt::Key_S, Qt::ControlModifier, "", {"down 83", "char 19"}},
      {"a shifted symbol names its key", Qt::Key_Exclam, Qt::ShiftModifier, "!", {"down 49", "char 33"}},
      {"Enter types CR", Qt::Key_Return, Qt::NoModifier, "\r", {"down 13", "char 13"}},
      {"Tab stays with the window", Qt::Key_Tab, Qt::NoModifier, "\t", {"down 9", "char 9"}},
      {"keypad digits", Qt::Key_5, Qt::KeypadModifier, "5", {"down 101", "char 53"}},
      {"arrows", Qt::Key_Left, Qt::NoModifier, "", {"down 37"}},
      {"Chinese text", 0, Qt::NoModifier, "中", {"char 20013"}},
  };
  for (const Case& c : cases) {
    // A new window for each case, so heard holds only what this one key caused.
    Recorder r;
    SendKey(r.window.viewport()->parentWidget(), QEvent::KeyPress, c.qtKey, c.mods, QString::fromUtf8(c.text));
    EXPECT_EQ(r.heard, c.heard) << c.name;
  }
  Recorder r;
  // Releases send no character, and Alt's release is a system key just as its press is.
  SendKey(&r.window, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  SendKey(&r.window, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"up 65", "sysup 18"}));
}

TEST(Window, MouseMessagesCarryClientPointsAndKeyFlags) {
  Recorder r;
  QWidget* viewport = r.window.viewport();
  // b is the button that changed and held the buttons down after the event, as Qt reports them.
  // The events go to the viewport, because client points are measured from its corner.
  auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held, Qt::KeyboardModifiers m) {
    QMouseEvent e(type, QPointF(p), viewport->mapToGlobal(QPointF(p)), b, held, m);
    QApplication::sendEvent(viewport, &e);
  };
  send(QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  send(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  send(QEvent::MouseButtonRelease, {10, 20}, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  send(QEvent::MouseButtonDblClick, {11, 21}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  send(QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  send(QEvent::MouseButtonRelease, {3, 4}, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  const std::string move = std::to_string(static_cast<int>(WindowMessage::MouseMove));
  const std::string ldown = std::to_string(static_cast<int>(WindowMessage::LButtonDown));
  const std::string rdown = std::to_string(static_cast<int>(WindowMessage::RButtonDown));
  // A move or a press is preceded by a cursor request that names the message to follow; releases
  // and the double click have none. The key flags add up: left button 1 plus Ctrl 8 gives 9, Shift
  // alone gives 4, and the right button gives 2. The left release shows 4 and not 5, because the
  // button is no longer held.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"cursor 5,6 for " + move, "move 5,6 0", "cursor 10,20 for " + ldown,
                                                "ldown 10,20 9", "lup 10,20 4", "ldbl 11,21", "cursor 3,4 for " + rdown,
                                                "rdown 3,4 2", "rup 3,4"}));
}

TEST(Window, UnhandledKeysAndWheelTurnsGoToTheParent) {
  struct Parent : QWidget {
    int keys = 0;
    int wheels = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
  } parent;
  // The parent owns the child and deletes it when it goes out of scope.
  Window* child = new Window(&parent);
  parent.resize(100, 100);
  child->resize(50, 50);
  parent.show();
  SendKey(child, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
  // One wheel notch is an angle delta of 120. The same event is sent again below, once a handler
  // is set.
  QWheelEvent wheel(QPointF(5, 5), child->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(child->viewport(), &wheel);
  EXPECT_EQ(parent.keys, 1);
  EXPECT_EQ(parent.wheels, 1);
  std::vector<int> deltas;
  child->SetHandler(WindowMessage::MouseWheel, [&](const WindowEvent& e) {
    deltas.push_back(e.wheelDelta);
    return true;
  });
  QApplication::sendEvent(child->viewport(), &wheel);
  // The handler returned true, so the second turn stopped at the child and the parent's count
  // stays at 1.
  EXPECT_EQ(parent.wheels, 1);
  EXPECT_EQ(deltas, std::vector<int>{120});
}

// Paints each update rectangle in one colour and counts the paints.
struct Painter {
  Window window;
  std::vector<Rect> painted;
  // The colour of the next paint: red while the window is built, blue from then on.
  kv::draw::Color ink = kRed;

  Painter() {
    // Fills the whole update rectangle it is given, so a pixel inside it that keeps its old colour
    // shows that the device was clipped more tightly.
    window.SetHandler(WindowMessage::Paint, [this](const WindowEvent& e) {
      painted.push_back(e.updateRect);
      e.device->FillRect(e.updateRect, kv::draw::Brush::Solid(ink));
      return true;
    });
    window.resize(100, 80);
    window.show();
    // Forces the first paint now, while the ink is still red. The list is cleared and the ink
    // changed only after that, so a test starts with an all-red surface and an empty list.
    window.UpdateWindow();
    painted.clear();
    ink = kBlue;
  }
  // Reads the window's own surface, not the screen, so the result does not depend on when Qt shows
  // it.
  kv::draw::Color At(int x, int y) { return window.Surface().GetPixel(x, y); }
};

TEST(Window, OnlyTheInvalidatedAreaIsPainted) {
  Painter p;
  EXPECT_EQ(p.At(50, 50), kRed);  // the first paint covered the window
  p.window.Invalidate(Rect{0, 0, 5, 5});
  p.window.Invalidate(Rect{30, 30, 35, 35});
  p.window.UpdateWindow();
  ASSERT_EQ(p.painted.size(), 1u);
  EXPECT_EQ(p.painted[0], (Rect{0, 0, 35, 35}));  // the bounding box, drawn through a clip
  EXPECT_EQ(p.At(2, 2), kBlue);
  EXPECT_EQ(p.At(32, 32), kBlue);
  // This point lies inside the bounding box but in neither invalidated square. It stays red
  // although the handler filled the whole box, while (36, 36) is outside the box altogether.
  EXPECT_EQ(p.At(20, 20), kRed);
  EXPECT_EQ(p.At(36, 36), kRed);
  p.window.UpdateWindow();
  EXPECT_EQ(p.painted.size(), 1u);  // nothing left to paint
  // Drawing on the surface directly and flushing it sends no paint.
  kv::draw::Device(p.window.Surface()).FillRect({60, 60, 62, 62}, kv::draw::Brush::Solid(kWhite));
  p.window.Flush({60, 60, 62, 62});
  // Qt redraws the widget at once, but from the surface. The Paint handler is not called, so the
  // white square survives.
  p.window.repaint();
  EXPECT_EQ(p.painted.size(), 1u);
  EXPECT_EQ(p.At(61, 61), kWhite);
}

TEST(Window, ResizingPaintsTheWholeWindowOrOnlyWhatItAdds) {
  for (bool whole : {true, false}) {
    Painter p;
    std::vector<std::string> sizes;
    // Set after Painter has shown its window, so the first size is not recorded and only the
    // change to 120x90 is.
    p.window.SetHandler(WindowMessage::Size, [&](const WindowEvent& e) {
      sizes.push_back(std::to_string(e.size.cx) + "x" + std::to_string(e.size.cy));
      return true;
    });
    // With true the whole window is invalidated on a resize. With false only the new parts are: x
    // from 100 to 120 and y from 80 to 90.
    p.window.SetRedrawOnResize(whole);
    p.window.resize(120, 90);
    p.window.UpdateWindow();
    EXPECT_EQ(sizes, std::vector<std::string>{"120x90"});
    ASSERT_EQ(p.painted.size(), 1u);
    EXPECT_EQ(p.painted[0], (Rect{0, 0, 120, 90}));  // the new strips make an L of that extent
    // Both modes report the same update rectangle, so this old pixel is what tells them apart.
    EXPECT_EQ(p.At(10, 10), whole ? kBlue : kRed) << whole;  // old pixels stay when only strips paint
    EXPECT_EQ(p.At(110, 10), kBlue);
    EXPECT_EQ(p.At(10, 85), kBlue);
  }
}

TEST(Window, ScrollingMovesThePixelsAndPaintsTheUncoveredStrip) {
  Painter p;
  // A white line one pixel wide at x = 20, over the full height, serves as a marker to follow
  // through both scrolls.
  kv::draw::Device(p.window.Surface()).FillRect({20, 0, 21, 80}, kv::draw::Brush::Solid(kWhite));
  p.window.ScrollWindow(-10, 0);
  p.window.UpdateWindow();
  // Moving by -10 brings the line from 20 to 10. Pixel 20 now holds what was at 30, which is red,
  // so the line was moved and not copied. The strip from 90 to 100 is uncovered and gets painted.
  EXPECT_EQ(p.At(10, 40), kWhite);
  EXPECT_EQ(p.At(20, 40), kRed);
  ASSERT_EQ(p.painted.size(), 1u);
  EXPECT_EQ(p.painted[0], (Rect{90, 0, 100, 80}));
  EXPECT_EQ(p.At(95, 40), kBlue);
  p.window.ScrollWindow(0, 15);
  p.window.UpdateWindow();
  EXPECT_EQ(p.painted.back(), (Rect{0, 0, 100, 15}));
  // This pixel came down from y = 25, also on the line, so the vertical scroll kept the marker.
  EXPECT_EQ(p.At(10, 40), kWhite);
}

TEST(Window, ScrollBarsSendTheirCodesAndKeepTheProgramsPosition) {
  Recorder r;
  r.window.ShowScrollBar(Qt::Horizontal, true);
  r.window.ShowScrollBar(Qt::Vertical, true);
  // The bars take their room from the client area when the layout runs, so the events are
  // processed before the size is read.
  QApplication::processEvents();
  EXPECT_LT(r.window.ClientRect().Width(), 200);
  EXPECT_LT(r.window.ClientRect().Height(), 100);
  r.window.SetScrollInfo(Qt::Horizontal, 0, 99, 10, 5);
  QScrollBar* bar = r.window.horizontalScrollBar();
  // The range is 0 to 99 with a page of 10, so the last position that still shows a full page is
  // 99 - 10 + 1 = 90.
  EXPECT_EQ(bar->maximum(), 90);
  EXPECT_EQ(r.window.ScrollPos(Qt::Horizontal), 5);
  // Showing the bars may already have sent messages such as Size; only the scroll messages are to
  // be compared.
  r.heard.clear();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  // Each action sends its own code and then an end code, 8. A step up asks for 5 + 1 = 6; a page
  // down would pass the low end and asks for 0. These are requests only: the bar keeps its
  // position until the program sets one.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"hscroll 1 6", "hscroll 8 6", "hscroll 2 0", "hscroll 8 0"}));
  EXPECT_EQ(r.window.ScrollPos(Qt::Horizontal), 5);  // nobody moved it
  // Replaces the recording handler for this message, so vertical scrolling no longer shows up in
  // heard.
  r.window.SetHandler(WindowMessage::VScroll, [&](const WindowEvent& e) {
    if (e.scrollCode == sb::kBottom) r.window.SetScrollPos(Qt::Vertical, 40);
    return true;
  });
  r.window.SetScrollInfo(Qt::Vertical, 0, 50, 10, 0);
  r.window.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  // The bar itself could go to 50 - 10 + 1 = 41, so 40 shows that the position set by the handler
  // is the one kept.
  EXPECT_EQ(r.window.ScrollPos(Qt::Vertical), 40);
}

TEST(Window, CloseAsksTheHandlerWithItsValue) {
  Recorder r;
  r.window.SendClose(1);
  EXPECT_TRUE(r.window.isVisible());  // handled: the window stays
  r.window.close();                   // the close box
  r.window.PostClose(2);
  // The posted close is not among these yet: it waits for the event loop, while SendClose and
  // close reach the handler before they return. The close box carries the value 0.
  EXPECT_EQ(r.heard, (std::vector<std::string>{"close 1", "close 0"}));
  QApplication::processEvents();
  EXPECT_EQ(r.heard.back(), "close 2");
  Window plain;
  plain.show();
  // With no handler to claim the message, the default action closes the window.
  plain.SendClose(1);
  EXPECT_FALSE(plain.isVisible());
}

TEST(Window, ActivationFocusAndTimersReachTheTable) {
  // Takes over the timers of the window merely by existing, and is declared first so that it
  // outlives the window.
  ManualTimerService timers;
  Recorder r;
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(&r.window, &in);
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&r.window, &out);
  r.window.SetTimer(4, 100);
  // A 100 ms timer ticks at 100 and 200 within 250 ms, hence two entries. The same span after
  // KillTimer adds none.
  timers.Advance(250);
  r.window.KillTimer(4);
  timers.Advance(250);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"activate 0", "activate 1", "setfocus", "killfocus", "timer 4",
                                                "timer 4"}));
}

TEST(Window, CursorsComeFromShapesOrPictures) {
  Window w;
  w.SetCursorShape(StandardCursor::IBeam);
  EXPECT_EQ(w.viewport()->cursor().shape(), Qt::IBeamCursor);
  kv::draw::Bitmap picture;
  ASSERT_TRUE(picture.Create(16, 16, kWhite));
  picture.SetPixel(3, 3, Rgb(0, 0, 0));
  // White is passed as the colour to leave out: white pixels become fully transparent, and the one
  // black pixel, which is also the hot spot, stays opaque.
  w.SetCursorImage(picture, kWhite, {3, 3});
  EXPECT_EQ(w.viewport()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(w.viewport()->cursor().hotSpot(), QPoint(3, 3));
  const QImage image = w.viewport()->cursor().pixmap().toImage();
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(3, 3)), 255);
}

}  // namespace
}  // namespace kv::ui
