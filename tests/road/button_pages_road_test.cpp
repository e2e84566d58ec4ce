// What the word button, function button and screen-button label pages set, on the
// simulated panel: in the real editor (offscreen) a 480 x 320 project gets a word button
// writing the constant 1234 to LW20, one adding 5 to LW30, a numeric display on each word,
// a function button opening the system menu and two screen buttons, one labelled "返回" on
// its label page; it is compiled and run in the real simulator (headless) with a touch
// script, and the frames show the words' new values, the menu and the label. Multi-state
// parts, each state in a colour of its own (and the lamp's last state with a picture),
// show the state of their word as word buttons set it and as the button's own touches
// step it; a multi-function key's touch runs its actions. Online against a libmodbus slave,
// two multi-function keys run every kind of action in order: coils set, reset, toggled and
// pulsed, words set, a jump to another screen, and a value entered on the keypad before
// the key opens a window.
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

#include "editor/frame/main_frame.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/button_pages.h"
#include "pages/buttons/functionbutton.h"
#include "pages/buttons/mark_word.h"
#include "pages/buttons/multifunction.h"
#include "pages/buttons/multifunction_dialogs.h"
#include "pages/buttons/polymorphism_button.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "pages/buttons/polymorphism_picture.h"
#include "pages/buttons/screenbutton.h"
#include "pages/galleries.h"
#include "pages/numbers/charcommon.h"
#include "pages/numbers/datashow.h"
#include "pages/numbers/number_pages.h"
#include "pages/pictures/dayamic_mk.h"
#include "pages/pictures/dayamic_pic.h"
#include "pages/pictures/picture_pages.h"
#include "parts/property_path.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "project/tables.h"
#include "road_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/input_events.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view/page_dialogs.h"
#include "view/simulator_launcher.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using road::AwaitPicture;
using road::Drawn;
using road::kLcdX;
using road::kLcdY;
using road::Place;
using road::Press;
using road::Pump;
using road::Region;

constexpr Place kSetButton = {20, 20, 100, 50};
constexpr Place kSetDisplay = {140, 25, 120, 40};
constexpr Place kAddButton = {20, 240, 100, 50};
constexpr Place kAddDisplay = {140, 245, 120, 40};
constexpr Place kFunctionButton = {360, 20, 100, 50};
constexpr Place kLabelled = {300, 240, 80, 50};
constexpr Place kUnlabelled = {390, 240, 80, 50};
// The system menu's title, once it is open.
constexpr Place kMenuTitle = {175, 20, 130, 45};

// Pixels of the LCD's middle band, where no part lies, that differ between two frames.
int MiddleDiffers(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 90; y < 230; y += 2)
    for (int x = 0; x < 480; x += 2) n += a.pixel(kLcdX + x, kLcdY + y) != b.pixel(kLcdX + x, kLcdY + y);
  return n;
}

class ButtonPagesRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartEditor();
    if (HasFatalFailure()) return;
    pages::RegisterButtonPages();
    pages::RegisterNumberPages();
    pages::RegisterPicturePages();
  }
  void TearDown() override {
    pages::SetPictureGallery({});
    PanelRoad::TearDown();
  }
};

// A word button's general page: the operation, the constant, the word.
std::function<void(pages::CCharcommon&)> WordButton(int operation, const char* constant, const char* word) {
  using C = pages::CCharcommon;
  return [=](C& g) {
    g.SetItemSel(C::kIdDataType, 0);
    g.SendCommand(C::kIdDataType, ui::Notify::SelChange);
    g.Click(operation);
    g.SetItemText(C::kIdConstant, constant);
    g.SetItemText(C::kIdWriteAddress, word);
  };
}
std::function<void(pages::CDataShow&)> Display(const char* word) {
  return [=](pages::CDataShow& g) {
    g.SetItemText(pages::CDataShow::kIdMonitorAddress, word);
    g.SetItemText(pages::CDataShow::kIdTotal, "5");
  };
}
std::function<void(ui::PropertySheet&, pages::CScreenbutton&)> Label(const char* text) {
  return [=](ui::PropertySheet& s, pages::CScreenbutton&) {
    auto* m = dynamic_cast<pages::CMark_Word*>(s.Page(1));
    ASSERT_NE(m, nullptr);
    m->SetItemText(pages::CMark_Word::kIdText, text);
  };
}

TEST_F(ButtonPagesRoad, WordsMenuAndLabelAsThePagesSetThem) {
  using C = pages::CCharcommon;
  using F = pages::CFunctionButton;
  std::vector<std::string> link;
  ASSERT_TRUE(editor_->NewProject("buttons", "480x320 Pixels (VGA)", 19, &link)) << ::testing::PrintToString(editor_->Messages());
  EXPECT_EQ(link, (std::vector<std::string>{"Modbus", "RTU主站"}));
  EXPECT_EQ(project::Tables().system.screenWidth, 481);
  ASSERT_TRUE(PlaceAndSet<C>(0, 53043, kSetButton, WordButton(C::kIdSetConstant, "1234", "LW20")));
  ASSERT_TRUE(PlaceAndSet<C>(0, 53043, kAddButton, WordButton(C::kIdAdd, "5", "LW30")));
  ASSERT_TRUE(PlaceAndSet<pages::CDataShow>(0, 53049, kSetDisplay, Display("LW20")));
  ASSERT_TRUE(PlaceAndSet<pages::CDataShow>(0, 53049, kAddDisplay, Display("LW30")));
  ASSERT_TRUE(PlaceAndSet<F>(0, 53045, kFunctionButton, [](F& g) {
    g.SetItemSel(F::kIdFunction, 16);
    g.SendCommand(F::kIdFunction, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemText(F::kIdFunction), "系统参数");
  }));
  ASSERT_TRUE(PlaceAndSet<pages::CScreenbutton>(0, 53044, kLabelled, Label("返回")));
  ASSERT_TRUE(PlaceAndSet<pages::CScreenbutton>(0, 53044, kUnlabelled, Label("")));
  EXPECT_EQ(editor_->Messages(), std::vector<std::string>{});

  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("booted") + "png start.png\n" + Press(kSetButton) + await("set_seen") + "png set.png\n" +
                          Press(kAddButton) + await("add1_seen") + "png add1.png\n" + Press(kAddButton) +
                          await("add2_seen") + "png add2.png\n" + Press(kFunctionButton) + await("menu_seen") +
                          "png menu.png\nquit\n");

  auto picture = [&](const char* name) { return AwaitPicture(frames / name); };
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "golden";
  // Answers the script once the frame's look of `p` differs from its look in `before`.
  auto changed = [&](const char* answer, const QImage& before, const Place& p) {
    return std::make_unique<test::ScriptAnswer>(
        frames / answer, test::FrameShows(frames, [p, was = Region(before, p)](const QImage& frame) {
          return Region(frame, p) != was;
        }));
  };

  QImage start;
  {
    // Booted: both displays and the labelled button drawn.
    test::ScriptAnswer booted(frames / "booted", test::FrameShows(frames, [](const QImage& frame) {
                                return Drawn(Region(frame, kSetDisplay)) && Drawn(Region(frame, kAddDisplay)) &&
                                       Drawn(Region(frame, kLabelled));
                              }));
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    Pump();
    start = picture("start.png");
    ASSERT_FALSE(start.isNull()) << "the first picture";
  }
  test::ExpectMatchesGolden(Region(start, kSetDisplay), golden / "word_display_0.png", 0);
  // The label page's text is drawn: the labelled button differs from the unlabelled one
  // of the same size and look, and shows "返回".
  EXPECT_NE(Region(start, kLabelled), Region(start, kUnlabelled)) << "the label drawn";
  test::ExpectMatchesGolden(Region(start, kLabelled), golden / "screen_button_label.png", 0);

  const struct {
    const char* name;
    const char* answer;
    const char* picture;
    const char* before;
    Place display;
    const char* golden;
  } touches[] = {
      {"set the constant 1234 to LW20", "set_seen", "set.png", "start.png", kSetDisplay, "word_display_1234.png"},
      {"add 5 to LW30", "add1_seen", "add1.png", "set.png", kAddDisplay, "word_display_5.png"},
      {"add 5 again", "add2_seen", "add2.png", "add1.png", kAddDisplay, "word_display_10.png"},
  };
  for (const auto& t : touches) {
    SCOPED_TRACE(t.name);
    const QImage before = picture(t.before);
    ASSERT_FALSE(before.isNull());
    auto seen = changed(t.answer, before, t.display);
    const QImage after = picture(t.picture);
    ASSERT_FALSE(after.isNull()) << "the display never changed";
    test::ExpectMatchesGolden(Region(after, t.display), golden / t.golden, 0);
  }
  const QImage add2 = picture("add2.png");
  EXPECT_EQ(Region(add2, kSetDisplay), Region(picture("set.png"), kSetDisplay)) << "LW20 kept";

  // The function button opens the system menu: the screen goes and the menu's title shows.
  {
    test::ScriptAnswer seen(frames / "menu_seen", test::FrameShows(frames, [&](const QImage& frame) {
      return MiddleDiffers(frame, add2) > 1000;
    }));
    const QImage menu = picture("menu.png");
    ASSERT_FALSE(menu.isNull()) << "the menu never showed";
    EXPECT_GT(MiddleDiffers(menu, add2), 1000);
    test::ExpectMatchesGolden(Region(menu, kMenuTitle), golden / "system_menu_title.png", 0);
  }
  editor_->view->CompileCommands().Launcher().Join();
  Pump();
  EXPECT_FALSE(editor_->view->CompileCommands().Launcher().Running());
}

// Pixels of a region near the colour (each channel within 12, as the panel's 16-bit LCD
// keeps it), in parts of the region.
double ShareOfColour(const QImage& region, uint32_t colour) {
  int n = 0;
  for (int y = 0; y < region.height(); ++y)
    for (int x = 0; x < region.width(); ++x) {
      const QRgb p = region.pixel(x, y);
      n += std::abs(qRed(p) - int(colour >> 16 & 0xFF)) <= 12 && std::abs(qGreen(p) - int(colour >> 8 & 0xFF)) <= 12 &&
           std::abs(qBlue(p) - int(colour & 0xFF)) <= 12;
    }
  return double(n) / (region.width() * region.height());
}

// Each state of a multi-state part in a colour of its own: border, pattern and background,
// with a solid fill. Red and blue are alike in each colour, whichever byte the panel reads
// as red.
template <class Page>
void ColourStates(Page& g, int count, const uint32_t* colours) {
  g.SetItemText(Page::kIdCount, std::to_string(count));
  g.SendCommand(Page::kIdCount, ui::Notify::KillFocus);
  for (int s = 0; s < count; ++s) {
    g.SetItemText(Page::kIdState, std::to_string(s));
    ASSERT_EQ(g.CurrentState(), s);
    for (int colour : {Page::kIdBorderColour, Page::kIdPatternColour, Page::kIdBackColour})
      g.SetItemColor(colour, draw::Color(colours[s]));
    Pump();
    g.SetItemSel(Page::kIdPattern, 1);
    g.SendCommand(Page::kIdPattern, ui::Notify::SelChange);
  }
  g.SetItemText(Page::kIdState, "0");
}

// A bit lamp on `bit`, each of its two states in a solid colour of its own.
std::function<void(pages::CBitPilotLamp&)> BitLamp(const char* bit, const uint32_t* colours) {
  return [=](pages::CBitPilotLamp& l) {
    for (int state = 1; state >= 0; --state) {
      l.Click(state == 0 ? pages::kIdState0 : pages::kIdState1);
      for (int colour : {pages::kIdBorderColor, pages::kIdForeColor, pages::kIdBackColor})
        l.SetItemColor(colour, draw::Color(colours[state]));
      Pump();
      l.SetItemSel(pages::kIdStyle, 1);
      l.SendCommand(pages::kIdStyle, ui::Notify::SelChange);
    }
    l.SetItemText(pages::CBitPilotLamp::kIdMonitorAddress, bit);
  };
}

// A multi-state lamp of four states on LW40 shows state 0, 1 and 3 as word buttons set the
// word; a multi-state button of three states adding one to LW41 at each touch goes 1, 2 and
// back to 0.
TEST_F(ButtonPagesRoad, MultiStatePartsShowTheStateOfTheirWord) {
  using C = pages::CCharcommon;
  using ML = pages::CPolymorphismLamp;
  using MB = pages::CPolymorphismButton;
  constexpr Place kLamp = {200, 120, 80, 80};
  constexpr Place kButton = {340, 120, 80, 80};
  constexpr Place kSetOne = {20, 20, 100, 50};
  constexpr Place kSetLast = {20, 240, 100, 50};
  constexpr uint32_t kLampColours[4] = {0x00FF00, 0xFF00FF, 0x0000FF, 0x808080};
  constexpr uint32_t kButtonColours[3] = {0x008000, 0x800080, 0xC0C0C0};
  std::vector<std::string> link;
  ASSERT_TRUE(editor_->NewProject("states", "480x320 Pixels (VGA)", 19, &link)) << ::testing::PrintToString(editor_->Messages());
  // The last state also shows a white picture from the gallery, a 40 x 41 box in its
  // middle.
  vx::VxControl gallery;
  gallery.Run(u"");
  vx::VxUnit* white = vx::VxCreateUnit(*gallery.Document(), gallery.ActiveSheet(), u"Rect", 0, 0, 30, 30);
  ASSERT_NE(white, nullptr);
  white->SetName(u"白");
  for (const char* colour : {"backColor", "frontColor", "lineColor"}) parts::SetPropertyByPath(*white, colour, int32_t{0xFFFFFF});
  parts::SetPropertyByPath(*white, "Pattern", int32_t{1});
  pages::SetPictureGallery([&](QWidget*) {
    gallery.ActiveSheet()->ClearSelection();
    gallery.ActiveSheet()->Select(white);
    gallery.CopyToClipboard();
    return true;
  });
  ASSERT_TRUE(PlaceAndSet<ML>(0, 53047, kLamp, [&](ui::PropertySheet& sheet, ML& l) {
    ColourStates(l, 4, kLampColours);
    l.SetItemText(ML::kIdWatchAddress, "LW40");
    auto* p = dynamic_cast<pages::CPolymorphismPicture*>(sheet.Page(2));
    ASSERT_NE(p, nullptr);
    using MP = pages::CPolymorphismPicture;
    p->ItemAs<ui::Grid>(MP::kIdStates)->ClickCell(MP::RowOf(3), 0);
    ASSERT_EQ(l.CurrentState(), 3);
    if (p->ItemCheck(MP::kIdFit) != 0) p->Click(MP::kIdFit);
    p->Click(MP::kPositionIds[4]);
    ASSERT_TRUE(p->Click(MP::kIdGallery));
    p->Click(MP::kIdChoose);
    ASSERT_EQ(p->ItemText(MP::kIdName), "白");
    l.SetItemText(ML::kIdState, "0");
  }));
  ASSERT_TRUE(PlaceAndSet<MB>(0, 53048, kButton, [&](MB& b) {
    ColourStates(b, 3, kButtonColours);
    b.Click(MB::kIdIncrementSwitching);
    b.CheckItem(MB::kIdSameAddress, 0);
    b.Click(MB::kIdSameAddress);
    b.SetItemText(MB::kIdWriteAddress, "LW41");
  }));
  ASSERT_TRUE(PlaceAndSet<C>(0, 53043, kSetOne, WordButton(C::kIdSetConstant, "1", "LW40")));
  ASSERT_TRUE(PlaceAndSet<C>(0, 53043, kSetLast, WordButton(C::kIdSetConstant, "3", "LW40")));
  EXPECT_EQ(editor_->Messages(), std::vector<std::string>{});

  CompileProject();
  if (HasFatalFailure()) return;

  struct Step {
    const char* name;
    const Place* press;  // none: the panel as it boots
    const Place* part;
    const uint32_t* colours;
    int count, state;
    const char* golden;
  };
  const Step steps[] = {
      {"the lamp's word at 0: state 0", nullptr, &kLamp, kLampColours, 4, 0, "multistate_lamp_state0.png"},
      {"the button's word at 0: state 0", nullptr, &kButton, kButtonColours, 3, 0, "multistate_button_state0.png"},
      {"1 into the lamp's word: state 1", &kSetOne, &kLamp, kLampColours, 4, 1, "multistate_lamp_state1.png"},
      {"3 into the lamp's word: the last state", &kSetLast, &kLamp, kLampColours, 4, 3, "multistate_lamp_state3.png"},
      {"the button touched: state 1", &kButton, &kButton, kButtonColours, 3, 1, nullptr},
      {"touched again: state 2", &kButton, &kButton, kButtonColours, 3, 2, nullptr},
      {"touched in its last state: state 0", &kButton, &kButton, kButtonColours, 3, 0, nullptr},
  };
  const fs::path frames = dir_.path() / "frames";
  std::string script;
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (const Place* p = steps[i].press) script += Press(*p);
    script += test::ScriptAnswer::AwaitLine(frames / ("step" + std::to_string(i))) + "png step" + std::to_string(i) + ".png\n";
  }
  HeadlessRun(frames, script + "quit\n");
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "golden";
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.name);
    const std::string name = "step" + std::to_string(i);
    // A part shows a state when most of it has the state's colour.
    test::ScriptAnswer seen(frames / name, test::FrameShows(frames, [step](const QImage& frame) {
      return ShareOfColour(Region(frame, *step.part), step.colours[step.state]) > 0.4;
    }));
    if (i == 0) {
      ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
      Pump();
    }
    const QImage frame = AwaitPicture(frames / (name + ".png"));
    ASSERT_FALSE(frame.isNull()) << "the part never showed the state";
    const QImage shown = Region(frame, *step.part);
    for (int other = 0; other < step.count; ++other) {
      if (other == step.state) continue;
      EXPECT_LT(ShareOfColour(shown, step.colours[other]), 0.1) << "state " << other;
    }
    // The lamp's state pictures as the picture page set them: only the last state's.
    if (step.part == &kLamp) {
      if (step.state == 3) {
        EXPECT_GT(ShareOfColour(shown, 0xFFFFFF), 0.15) << "the picture";
      }
      else
        EXPECT_LT(ShareOfColour(shown, 0xFFFFFF), 0.01) << "no picture";
    }
    if (step.golden != nullptr) test::ExpectMatchesGolden(shown, golden / step.golden, 0);
  }
  editor_->view->CompileCommands().Launcher().Join();
  Pump();
  EXPECT_FALSE(editor_->view->CompileCommands().Launcher().Running());
}

// A multi-function key whose touch writes 2 to LW40 and sets LB5: a multi-state lamp on the
// word goes to its state 2 and a bit lamp on the bit to its state 1.
TEST_F(ButtonPagesRoad, AMultiFunctionKeyRunsItsActions) {
  using ML = pages::CPolymorphismLamp;
  using BL = pages::CBitPilotLamp;
  using M = pages::CMultiFunction;
  constexpr Place kKey = {20, 20, 100, 60};
  static constexpr Place kWordLamp = {200, 120, 80, 80};
  static constexpr Place kBitLamp = {340, 120, 80, 80};
  constexpr uint32_t kLampColours[4] = {0x00FF00, 0xFF00FF, 0x808080, 0xC0C0C0};
  constexpr uint32_t kBitColours[2] = {0x808080, 0x00FF00};
  std::vector<std::string> link;
  ASSERT_TRUE(editor_->NewProject("key", "480x320 Pixels (VGA)", 19, &link)) << ::testing::PrintToString(editor_->Messages());
  ASSERT_TRUE(PlaceAndSet<ML>(0, 53047, kWordLamp, [&](ML& l) {
    ColourStates(l, 4, kLampColours);
    l.SetItemText(ML::kIdWatchAddress, "LW40");
  }));
  ASSERT_TRUE(PlaceAndSet<BL>(0, 53046, kBitLamp, BitLamp("LB5", kBitColours)));
  ASSERT_TRUE(PlaceAndSet<M>(0, 53071, kKey, [&](M& m) {
    // The action's dialog, worked inside its own modal loop.
    auto modify = [&](int action, std::function<void(ui::Dialog&)> edit) {
      ui::QueueModalActionForTesting([edit](QWidget* window) {
        if (auto* d = dynamic_cast<ui::Dialog*>(window)) edit(*d);
      });
      m.SetItemSel(M::kIdActions, action);
      m.Click(M::kIdModify);
    };
    m.SetItemSel(M::kIdKinds, M::kSetData);
    m.Click(M::kIdAdd);
    modify(0, [](ui::Dialog& d) {
      d.SetItemSel(pages::UserInputDialog::kIdType, 0);
      d.SetItemText(pages::UserInputDialog::kIdAddress, "LW40");
      d.SetItemText(pages::UserInputDialog::kIdValue, "2");
      d.Click(ui::kIdOk);
    });
    m.SetItemSel(M::kIdKinds, M::kSet);
    m.Click(M::kIdAdd);
    modify(1, [](ui::Dialog& d) {
      d.SetItemText(1025, "LB5");
      d.Click(ui::kIdOk);
    });
    ASSERT_EQ(m.ItemString(M::kIdActions, 0), "设置数据 地址:LW40,设置值:2");
    ASSERT_EQ(m.ItemString(M::kIdActions, 1), "置位线圈 LB5");
  }));
  EXPECT_EQ(editor_->Messages(), std::vector<std::string>{});

  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  HeadlessRun(frames, test::ScriptAnswer::AwaitLine(frames / "booted") + "png booted.png\n" + Press(kKey) +
                          test::ScriptAnswer::AwaitLine(frames / "touched") + "png touched.png\nquit\n");
  auto shows = [](uint32_t word, uint32_t bit) {
    return [=](const QImage& frame) {
      return ShareOfColour(Region(frame, kWordLamp), word) > 0.4 && ShareOfColour(Region(frame, kBitLamp), bit) > 0.4;
    };
  };
  {
    test::ScriptAnswer booted(frames / "booted", test::FrameShows(frames, shows(kLampColours[0], kBitColours[0])));
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    Pump();
    ASSERT_FALSE(AwaitPicture(frames / "booted.png").isNull()) << "the word at 0 and the bit off";
  }
  test::ScriptAnswer touched(frames / "touched", test::FrameShows(frames, shows(kLampColours[2], kBitColours[1])));
  const QImage after = AwaitPicture(frames / "touched.png");
  ASSERT_FALSE(after.isNull()) << "the key's actions never showed";
  EXPECT_GT(ShareOfColour(Region(after, kWordLamp), kLampColours[2]), 0.4);
  EXPECT_GT(ShareOfColour(Region(after, kBitLamp), kBitColours[1]), 0.4);
  editor_->view->CompileCommands().Launcher().Join();
  Pump();
  EXPECT_FALSE(editor_->view->CompileCommands().Launcher().Running());
}

// A multi-function key on screen 0 whose touch sets coil 0x10, resets 0x11, toggles 0x12,
// jumps to screen 1 (third in its list, yet the jump comes last), pulses 0x13 while it is
// touched, writes -5 as a 16-bit signed word to 4x300, 5 to LW30 and sets LB20; on screen 1
// a numeric display and a bit lamp show LW30 and LB20, and a second key asks for a signed
// 16-bit value for 4x301 on the keypad, then sets 0x14 and opens the window, screen 2.
class MultiFunctionKeyRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, "coil 12 0\n");
    if (HasFatalFailure()) return;
    pages::RegisterButtonPages();
    pages::RegisterNumberPages();
  }
  // The slave's writes so far, in the order it answered them: "5 <coil> <0 or 65280>" and
  // "6 <register> <value>".
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const std::string& line : slave_.requests())
      if (line.rfind("5 ", 0) == 0 || line.rfind("6 ", 0) == 0) writes.push_back(line);
    return writes;
  }
};

TEST_F(MultiFunctionKeyRoad, EveryKindOfActionRunsInOrderOnThePanelAndThePlc) {
  using M = pages::CMultiFunction;
  using U = pages::UserInputDialog;
  using S = pages::ScreenNumberDialog;
  using BL = pages::CBitPilotLamp;
  constexpr road::Place kKey = {20, 20, 100, 60};
  constexpr road::Place kDisplay = {140, 25, 120, 40};
  constexpr road::Place kLamp = {340, 120, 80, 80};
  // The window, centred: 200 x 120 in the LCD's middle.
  constexpr road::Place kWindowMiddle = {180, 130, 120, 60};
  constexpr uint32_t kWindowColour = 0x00C000;
  constexpr uint32_t kBitColours[2] = {0x808080, 0x00FF00};
  ASSERT_TRUE(NewProjectWithWizard("多功能键"));
  ASSERT_TRUE(SetLink1(road::SerialChoice{}));
  ASSERT_TRUE(KeepBacklightOn());
  ASSERT_TRUE(RunDialog(kCmdAddScreen, [](ui::Dialog& d) {
    d.SetItemText(kIdPageName, "第二画面");
    d.Click(ui::kIdOk);
  }));
  ASSERT_TRUE(RunDialog(kCmdAddWindow, [&](ui::Dialog& d) {
    d.SetItemText(kIdPageName, "窗口");
    d.SetItemText(kIdWindowWidth, "200");
    d.SetItemText(kIdWindowHeight, "120");
    d.SetItemColor(kIdWindowBackColor, draw::Color(kWindowColour));
    d.Click(ui::kIdOk);
  }));
  ASSERT_EQ(editor_->view->Canvas().SheetCount(), 3) << ::testing::PrintToString(Messages());

  // The key's page: each action added, then set in its own dialog.
  auto add = [](M& m, int kind, std::function<void(ui::Dialog&)> edit) {
    m.SetItemSel(M::kIdKinds, kind);
    m.Click(M::kIdAdd);
    ui::QueueModalActionForTesting([edit](QWidget* window) {
      if (auto* d = dynamic_cast<ui::Dialog*>(window)) edit(*d);
      if (auto* d = dynamic_cast<ui::Dialog*>(window); d != nullptr && d->InModalLoop()) d->EndDialog(ui::kIdCancel);
    });
    m.SetItemSel(M::kIdActions, m.ActionCount() - 1);
    m.Click(M::kIdModify);
  };
  auto coil = [](const char* address) {
    return [=](ui::Dialog& d) {
      d.SetItemText(1025, address);
      d.Click(ui::kIdOk);
    };
  };
  auto word = [](int type, const char* address, const char* value) {
    return [=](ui::Dialog& d) {
      d.SetItemSel(U::kIdType, type);
      d.SetItemText(U::kIdAddress, address);
      if (value != nullptr) d.SetItemText(U::kIdValue, value);
      d.Click(ui::kIdOk);
    };
  };
  auto jump = [](int screen) {
    return [=](ui::Dialog& d) {
      d.Click(S::kIdNumbered);
      d.SetItemSel(S::kIdScreens, screen);
      d.Click(ui::kIdOk);
    };
  };
  ASSERT_TRUE(PlaceAndSet<M>(0, 53071, kKey, [&](M& m) {
    add(m, M::kSet, coil("0x10"));
    add(m, M::kReset, coil("0x11"));
    add(m, M::kJump, jump(1));
    add(m, M::kToggle, coil("0x12"));
    add(m, M::kJog, coil("0x13"));
    add(m, M::kSetData, word(2, "4x300", "-5"));
    add(m, M::kSetData, word(0, "LW30", "5"));
    add(m, M::kSet, coil("LB20"));
    const std::vector<std::string> listed = {"置位线圈 0x10",
                                             "复位线圈 0x11",
                                             "画面跳转 至1号画面",
                                             "线圈交替 0x12",
                                             "线圈点动 0x13",
                                             "设置数据 地址:4x300,设置值:-5",
                                             "设置数据 地址:LW30,设置值:5",
                                             "置位线圈 LB20"};
    ASSERT_EQ(m.ActionCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ItemString(M::kIdActions, i), listed[size_t(i)]) << i;
  })) << ::testing::PrintToString(Messages());
  ASSERT_TRUE(PlaceAndSet<M>(1, 53071, kKey, [&](M& m) {
    add(m, M::kInput, word(2, "4x301", nullptr));
    add(m, M::kSet, coil("0x14"));
    add(m, M::kJump, jump(2));
    ASSERT_EQ(m.ActionCount(), 3);
  })) << ::testing::PrintToString(Messages());
  ASSERT_TRUE(PlaceAndSet<pages::CDataShow>(1, 53049, kDisplay, Display("LW30")));
  ASSERT_TRUE(PlaceAndSet<BL>(1, 53046, kLamp, BitLamp("LB20", kBitColours)));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  CompileProject();
  if (HasFatalFailure()) return;

  // The keypad's keys (the decimal keypad's cells of 60 x 58 from (55, 81)).
  auto key = [](int column, int row) {
    return road::Press({55.0 + 60 * column, 81.0 + 58 * row, 60, 58}) + "wait 300\n";
  };
  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("polled") + Press(kKey) + await("jumped") + "png jumped.png\n" + Press(kKey) +
                          await("keypad") + key(2, 2) + key(0, 0) + key(1, 0) + key(4, 2) + await("window") +
                          "png window.png\nquit\n");
  auto lampShows = [&](const QImage& frame, int state) {
    return ShareOfColour(Region(frame, kLamp), kBitColours[state]) > 0.4;
  };
  {
    // The toggled coil read before the touch.
    test::ScriptAnswer polled(frames / "polled", [&] {
      int reads = 0;
      for (const std::string& r : slave_.requests()) reads += r.rfind("1 ", 0) == 0 ? 1 : 0;
      return reads >= 2;
    });
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    // Screen 1 with the local word and bit the key set; the pulsed coil released.
    test::ScriptAnswer jumped(frames / "jumped", test::FrameShows(frames, [&](const QImage& frame) {
                                return lampShows(frame, 1) && Writes().size() >= 6;
                              }));
    ASSERT_TRUE(road::AwaitFile(frames / "jumped.png", 180)) << ::testing::PrintToString(slave_.requests());
  }
  const QImage jumped = road::LoadPicture(frames / "jumped.png");
  ASSERT_FALSE(jumped.isNull());
  test::ExpectMatchesGolden(Region(jumped, kDisplay), fs::path(KV_TEST_DATA_DIR) / "golden" / "word_display_5.png", 0);
  EXPECT_EQ(Writes(),
            (std::vector<std::string>{"5 10 65280", "5 11 0", "5 12 65280", "5 13 65280", "6 300 65531", "5 13 0"}));
  // The second key: the keypad first, nothing written; -12 and ENTER write the word, then
  // the coil, then the window opens.
  {
    test::ScriptAnswer keypad(frames / "keypad", test::FrameShows(frames, [&](const QImage& frame) {
                                return Region(frame, kLamp) != Region(jumped, kLamp);
                              }));
    test::ScriptAnswer window(frames / "window", test::FrameShows(frames, [&](const QImage& frame) {
                                return ShareOfColour(Region(frame, kWindowMiddle), kWindowColour) > 0.8;
                              }));
    ASSERT_TRUE(road::AwaitFile(frames / "window.png", 180)) << ::testing::PrintToString(Writes());
  }
  const std::vector<std::string> writes = Writes();
  ASSERT_EQ(writes.size(), 8u) << ::testing::PrintToString(writes);
  EXPECT_EQ(writes[6], "6 301 65524") << "-12 as a 16-bit signed word";
  EXPECT_EQ(writes[7], "5 14 65280");
  Commands().Launcher().Join();
  Pump();
}

// The picture display by the value of LW40, placed with the program's sample picture in both
// states: state 1's picture is deleted on the picture page; a word button sets LW40 to 1, and
// the sample goes.
TEST_F(ButtonPagesRoad, APictureDisplayShowsThePictureItsWordSelects) {
  using C = pages::CCharcommon;
  using G = pages::CDayamic_Pic;
  using M = pages::CDayamic_Mk;
  static constexpr Place kDisplay = {200, 100, 100, 100};
  ASSERT_TRUE(editor_->NewProject("pictures", "480x320 Pixels (VGA)", 19)) << ::testing::PrintToString(editor_->Messages());
  {
    // The insert command places it where the user clicks next.
    vx::VxDocument* doc = editor_->view->Canvas().Document();
    ui::Window* window = doc->Window().Widget();
    ASSERT_NE(window, nullptr);
    window->window()->show();
    Pump();
    ASSERT_TRUE(Frame().Commands().Run(53058));
    vx::VxPoint p{kDisplay.x, kDisplay.y};
    doc->SheetToClient(p);
    test::MouseClick(window->viewport(), QPoint(int(p.x), int(p.y)));
    Pump();
  }
  ASSERT_TRUE(SetWithSheet<G>(0, Screen(0).UnitAt(Screen(0).UnitCount() - 1), [](ui::PropertySheet& s, G& g) {
    auto* m = dynamic_cast<M*>(s.Page(1));
    ASSERT_NE(m, nullptr);
    g.Click(G::kIdByValue);
    g.SetItemText(G::kIdAddress, "LW40");
    g.SetItemText(G::kIdState, "1");
    g.SendCommand(G::kIdState, ui::Notify::KillFocus);
    m->Click(M::kIdDelete);
  }));
  ASSERT_TRUE(PlaceAndSet<C>(0, 53043, kSetButton, WordButton(C::kIdSetConstant, "1", "LW40")));
  EXPECT_EQ(editor_->Messages(), std::vector<std::string>{});
  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  HeadlessRun(frames, test::ScriptAnswer::AwaitLine(frames / "sun_seen") + "png sun.png\n" + Press(kSetButton) +
                          test::ScriptAnswer::AwaitLine(frames / "gone_seen") + "png gone.png\nquit\n");
  // The sample picture's sun in the display, or not.
  auto sun = [](bool shown) {
    return [shown](const QImage& frame) {
      const QRgb p = frame.pixel(kLcdX + int(kDisplay.x) + 70, kLcdY + int(kDisplay.y) + 28);
      return (qRed(p) > 200 && qGreen(p) > 160 && qBlue(p) < 110) == shown;
    };
  };
  auto picture = [&](const char* name) { return AwaitPicture(frames / name); };
  {
    test::ScriptAnswer shown(frames / "sun_seen", test::FrameShows(frames, sun(true)));
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    Pump();
    ASSERT_FALSE(picture("sun.png").isNull()) << "LW40 = 0 never showed state 0's picture";
  }
  {
    test::ScriptAnswer gone(frames / "gone_seen", test::FrameShows(frames, sun(false)));
    const QImage after = picture("gone.png");
    ASSERT_FALSE(after.isNull()) << "LW40 = 1 never took state 0's picture away";
    EXPECT_TRUE(sun(false)(after));
  }
  editor_->view->CompileCommands().Launcher().Join();
  Pump();
}

}  // namespace
}  // namespace kv
