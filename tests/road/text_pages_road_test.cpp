// What the text and clock pages set, on the simulated panel: in the real editor (offscreen)
// a 480 x 320 project gets an ASCII input and an ASCII display on LW50, a message display of
// three states on LW60 with a word button setting it to 2 and a numeric display of it, and a time, a date and a weekday
// display; it is compiled and run in the real simulator (headless) with the panel clock set
// and a touch script. Typed on its keyboard, the ASCII input writes its bytes, which both
// ASCII parts show; the message display shows the message of state 2 once the word holds 2;
// the clock parts show the set clock in their formats.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "pages/numbers/charcommon.h"
#include "pages/numbers/datashow.h"
#include "pages/numbers/number_pages.h"
#include "pages/text/ascinput.h"
#include "pages/text/ascpage.h"
#include "pages/text/clock_show_page.h"
#include "pages/text/message_pages.h"
#include "pages/text/text_pages.h"
#include "pages/text/weekday_pages.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "road_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view/simulator_launcher.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using Area = road::Place;
using road::Drawn;
using road::kLcdX;
using road::kLcdY;
using road::Region;
constexpr Area kAsciiInput = {20, 20, 120, 40};
constexpr Area kAsciiDisplay = {20, 80, 120, 40};
constexpr Area kSetTwo = {20, 250, 100, 50};
constexpr Area kMessage = {160, 250, 160, 50};
constexpr Area kTime = {180, 20, 110, 40};
constexpr Area kDate = {180, 80, 110, 40};
constexpr Area kWeekday = {320, 20, 120, 40};
constexpr Area kWordShown = {340, 255, 120, 40};
// The panel clock of the run: a Tuesday, at the start of a minute.
constexpr const char* kPanelClock = "2024-03-05 09:05:00";

// Pixels of the LCD's middle band, left of where the keyboard's ENTER leaves the pointer,
// that differ between two frames.
int BandDiffers(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 130; y < 240; y += 2)
    for (int x = 0; x < 300; x += 2) n += a.pixel(kLcdX + x, kLcdY + y) != b.pixel(kLcdX + x, kLcdY + y);
  return n;
}
// A press on the LCD point and its release.
std::string PressAt(int x, int y) {
  return "press " + std::to_string(kLcdX + x) + " " + std::to_string(kLcdY + y) + "\nwait 200\nrelease\nwait 200\n";
}
std::string PressOn(const Area& a) { return PressAt(a.CentreX(), a.CentreY()); }
// A key of the landscape ASCII keyboard: 8 x 4 cells of 54 x 43 from (19, 86).
std::string PressKey(int row, int column) { return PressAt(19 + 54 * column + 27, 86 + 43 * row + 21); }

class TextPagesRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartEditor();
    if (HasFatalFailure()) return;
    pages::RegisterTextPages();
    pages::RegisterNumberPages();
  }
};

// A state's text set on the text page of a message or weekday sheet.
void SetStateText(ui::PropertySheet& sheet, int state, const char* text) {
  auto* t = dynamic_cast<pages::StateTextListPage*>(sheet.Page(1));
  ASSERT_NE(t, nullptr);
  t->ItemAs<ui::Grid>(pages::StateTextListPage::kIdStates)->ClickCell(pages::StateTextListPage::RowOf(state), 0);
  t->SetItemText(pages::StateTextListPage::kIdText, text);
}

TEST_F(TextPagesRoad, TypedTextMessagesAndTheClockAsThePagesSetThem) {
  using In = pages::CASCInput;
  using Out = pages::CAscpage;
  using C = pages::CCharcommon;
  using M = pages::CMessageShow;
  using W = pages::CWeekdayDisplay;
  using Clk = pages::ClockShowPage;
  std::vector<std::string> link;
  ASSERT_TRUE(editor_->NewProject("texts", "480x320 Pixels (VGA)", 19, &link))
      << ::testing::PrintToString(editor_->Messages());
  ASSERT_TRUE(PlaceAndSet<In>(0, 53052, kAsciiInput, [](In& g) {
    g.SetItemText(In::kIdWriteAddress, "LW50");
    g.SetItemText(In::kIdWords, "2");
  }));
  ASSERT_TRUE(PlaceAndSet<Out>(0, 53051, kAsciiDisplay, [](Out& g) {
    g.SetItemText(Out::kIdMonitorAddress, "LW50");
    g.SetItemText(Out::kIdWords, "2");
  }));
  ASSERT_TRUE(PlaceAndSet<C>(0, 53043, kSetTwo, [](C& g) {
    g.SetItemSel(C::kIdDataType, 0);
    g.SendCommand(C::kIdDataType, ui::Notify::SelChange);
    g.Click(C::kIdSetConstant);
    g.SetItemText(C::kIdConstant, "2");
    g.SetItemText(C::kIdWriteAddress, "LW60");
  }));
  ASSERT_TRUE(PlaceAndSet<M>(0, 53070, kMessage, [](ui::PropertySheet& s, M& g) {
    g.SetItemText(M::kIdMonitorAddress, "LW60");
    g.SetItemText(M::kIdCount, "3");
    g.SendCommand(M::kIdCount, ui::Notify::KillFocus);
    SetStateText(s, 0, "STOP");
    SetStateText(s, 2, "运行中");
    g.SetItemText(M::kIdState, "0");
  }));
  ASSERT_TRUE(PlaceAndSet<pages::CDataShow>(
      0, 53049, kWordShown, [](pages::CDataShow& g) { g.SetItemText(pages::CDataShow::kIdMonitorAddress, "LW60"); }));
  auto format = [](int index) {
    return [index](Clk& g) {
      g.SetItemSel(Clk::kIdFormat, index);
      g.SendCommand(Clk::kIdFormat, ui::Notify::SelChange);
    };
  };
  ASSERT_TRUE(PlaceAndSet<Clk>(0, 53054, kTime, format(0)));  // HH:MM
  ASSERT_TRUE(PlaceAndSet<Clk>(0, 53055, kDate, format(8)));  // yy-mm-dd
  ASSERT_TRUE(PlaceAndSet<W>(0, 53056, kWeekday, [](ui::PropertySheet& s, W&) { SetStateText(s, 2, "TUESDAY"); }));
  EXPECT_EQ(editor_->Messages(), std::vector<std::string>{});

  CompileProject();
  if (HasFatalFailure()) return;
  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  // H and I on the upper-case page, then ENTER.
  HeadlessRun(frames, await("booted") + "png start.png\n" + PressOn(kAsciiInput) + await("keyboard_seen") +
                          PressKey(1, 0) + PressKey(1, 1) + PressKey(3, 6) + await("typed_seen") + "png typed.png\n" +
                          PressOn(kSetTwo) + await("message_seen") + "png message.png\nquit\n");
  setenv("QVHMI_CLOCK", kPanelClock, 1);
  auto picture = [&](const char* name) { return road::AwaitPicture(frames / name); };
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "golden";

  QImage start;
  {
    test::ScriptAnswer booted(frames / "booted", test::FrameShows(frames, [](const QImage& frame) {
      for (const Area& a : {kMessage, kTime, kDate, kWeekday})
        if (!Drawn(Region(frame, a))) return false;
      return true;
    }));
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    road::Pump();
    start = picture("start.png");
    ASSERT_FALSE(start.isNull()) << "the first picture";
  }
  test::ExpectMatchesGolden(Region(start, kTime), golden / "time_display_0905.png", 0);
  test::ExpectMatchesGolden(Region(start, kDate), golden / "date_display_240305.png", 0);
  test::ExpectMatchesGolden(Region(start, kWeekday), golden / "weekday_display_tuesday.png", 0);
  test::ExpectMatchesGolden(Region(start, kMessage), golden / "message_display_state0.png", 0);

  QImage typed;
  {
    // The keyboard covers the screen's middle.
    test::ScriptAnswer keyboard(frames / "keyboard_seen", test::FrameShows(frames, [&](const QImage& frame) {
      return BandDiffers(frame, start) > 1000;
    }));
    test::ScriptAnswer seen(frames / "typed_seen", test::FrameShows(frames, [&](const QImage& frame) {
                              return BandDiffers(frame, start) == 0 &&
                                     Region(frame, kAsciiDisplay) != Region(start, kAsciiDisplay);
                            }));
    typed = picture("typed.png");
    ASSERT_FALSE(typed.isNull()) << "the typed text never showed";
  }
  test::ExpectMatchesGolden(Region(typed, kAsciiDisplay), golden / "ascii_display_hi.png", 0);
  test::ExpectMatchesGolden(Region(typed, kAsciiInput), golden / "ascii_input_hi.png", 0);

  {
    test::ScriptAnswer seen(frames / "message_seen", test::FrameShows(frames, [&](const QImage& frame) {
                              return Region(frame, kMessage) != Region(typed, kMessage) &&
                                     Region(frame, kWordShown) != Region(typed, kWordShown);
                            }));
    const QImage message = picture("message.png");
    ASSERT_FALSE(message.isNull()) << "the message never changed";
    test::ExpectMatchesGolden(Region(message, kWordShown), golden / "word_display_2.png", 0);
    test::ExpectMatchesGolden(Region(message, kMessage), golden / "message_display_state2.png", 0);
  }
  editor_->view->CompileCommands().Launcher().Join();
  road::Pump();
  EXPECT_FALSE(editor_->view->CompileCommands().Launcher().Running());
}

}  // namespace
}  // namespace kv
