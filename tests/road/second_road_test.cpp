// A machine builder's second afternoon, as one test: in the real editor (offscreen) a
// project for a 480 x 320 panel on COM1 Modbus RTU, 19200 baud 8E1, PLC station 3, gets a
// bit and an analog alarm with an alarm table and an alarm bar, a recipe written to the
// PLC by a function button, a history collector, a multi-state lamp, a word button and an
// ASCII input, a history trend, a message display, a meter and a bit button running a macro
// written and built in the macro editor, each set on its own sheet as a user sets it; it is
// saved, opened again,
// compiled and simulated in the real simulator (headless) against a libmodbus RTU slave on
// a socat pty pair; then COM1 is switched to another PLC and the project compiles on its
// addresses. Every step prints one line (step, result, time); a step whose part or tool
// the editor does not have yet prints its reason instead of passing silently.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "pages/alarms/alarm_bar_page.h"
#include "pages/alarms/alarm_control_page.h"
#include "pages/alarms/alarm_pages.h"
#include "pages/alarms/history_trend_pages.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_manager.h"
#include "editor/macro/tests/macro_editor_support.h"
#include "pages/buttons/bitbutton.h"
#include "pages/buttons/button_pages.h"
#include "pages/buttons/functionbutton.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "pages/meters/meter.h"
#include "pages/meters/meter_pages.h"
#include "pages/numbers/charcommon.h"
#include "pages/numbers/number_pages.h"
#include "pages/text/ascinput.h"
#include "pages/text/message_pages.h"
#include "pages/text/text_pages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/property_sheet.h"
#include "project/collector_pages.h"
#include "project/link_pages.h"
#include "project/recipe_pages.h"
#include "project/tables.h"
#include "road_support.h"
#include "settings_sheet_support.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view/simulator_launcher.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::AwaitFile;
using road::Clock;
using road::Place;
using road::Pump;
using road::Region;

// Where the parts go on screen 0 (panel pixels).
constexpr Place kAlarmTable = {10, 10, 300, 100};
// The places stay clear of one another and inside the 480 x 320 panel: the run compares the pixels
// of one place at a time, so a neighbour drawing into it would count as a change. This one ends at
// 10 + 460 = 470 across and 288 + 28 = 316 down.
constexpr Place kAlarmBar = {10, 288, 460, 28};
constexpr Place kLamp = {330, 10, 60, 50};
constexpr Place kWordButton = {400, 10, 70, 50};
constexpr Place kRecipeButton = {330, 70, 140, 50};
constexpr Place kAsciiInput = {10, 130, 180, 40};
constexpr Place kMessage = {10, 190, 180, 40};
constexpr Place kMeter = {200, 130, 90, 90};
constexpr Place kTrend = {300, 130, 170, 150};
constexpr Place kMacroButton = {200, 230, 90, 50};

// The macro a bit button runs, and the same with its statement's semicolon missing.
constexpr const char* kMacroSource = "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n  int x = 1;\n  (void)x;\n}\n";
constexpr const char* kBrokenMacroSource = "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n  int x = 1\n}\n";

// The registers and bits of one PLC, as its address fields take them.
struct PlcAddresses {
  // The alarm dialogs take the kind and the number in separate fields, so these are kept apart,
  // while the other sheets take one text such as 4x400.
  std::string alarmBitKind, alarmBit;      // the bit alarm's bit
  std::string analogKind, analogWord;      // the analog alarm's word
  std::string recipeWords, historyWord;    // the recipe's first word, the collector's word
  std::string lampWord, messageWord, meterWord, buttonWord, asciiWord;
};
// The values go in by position, in the order of the members. Their numbers are also the ones the
// slave is driven and watched by: 4x600 here is "hr 600" in the slave's text, and 0x with 10 is
// "coil 10", so a change here needs the same change in the steps.
const PlcAddresses kModbus = {"0x", "10", "4x", "300", "4x400", "4x500", "4x600", "4x601", "4x602", "4x603", "4x610"};
// The same numbers on the other PLC's kinds. These are set after the simulator has ended and are
// compiled but not run, so no slave value has to match them.
const PlcAddresses kFx = {"M", "10", "D", "300", "D400", "D500", "D600", "D601", "D602", "D603", "D610"};

// The bit alarm's text, at its limit of 30 bytes.
constexpr const char* kBitAlarmText = "第十号线圈报警请检查设备与电源";
// The multi-state lamp's states: red, green, blue.
constexpr uint32_t kStateColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
// The recipe: 2 groups of 3 words.
constexpr int kRecipeValues[2][3] = {{11, 22, 33}, {44, 55, 66}};

// The fixture adds two things to the road: the slave's values in one map, and one helper for each
// dialog or part sheet. The sheet helpers take the address as an argument because the test calls
// them twice, first with the Modbus addresses and at the end with the FX ones, so they must work
// on fresh and on already filled sheets.
class SecondRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    // Filled before StartRoad, which is given the text made from it. The values are the resting
    // state that the first picture needs: 50 is below the analog limit of 100, the coil is off,
    // and the lamp and the message display are in state 0.
    plc_ = {{"coil 10", 0}, {"hr 300", 50}, {"hr 500", 100}, {"hr 600", 0}, {"hr 601", 0}, {"hr 602", 0}};
    StartRoad(road::SerialChoice{"19200", "8", "EVEN", "1", 3}, PlcText());
    // A failed ASSERT inside StartRoad leaves that function alone, not this one, so the failure is
    // asked for here before anything is built on it.
    if (HasFatalFailure()) return;
    // As the program does at its start.
    pages::RegisterButtonPages();
    pages::RegisterNumberPages();
    pages::RegisterAlarmPages();
    pages::RegisterTextPages();
    pages::RegisterMeterPages();
    ShowTall();
  }

  // The slave's values, changed one at a time ("hr 600", "coil 10", "refuse 400": a count).
  std::string PlcText() const {
    // One line per key with its value last, as in "hr 600 0". The keys contain a blank themselves,
    // so the value is what follows the last one.
    std::string text;
    for (const auto& [key, value] : plc_) text += key + " " + std::to_string(value) + "\n";
    return text;
  }
  // The whole text is sent again for each change, so the other values stay as they were. A key not
  // yet in the map is added, which is how "refuse 400" comes in during the run.
  void Plc(const std::string& key, int value) {
    plc_[key] = value;
    SetPlcValues(PlcText());
  }
  // What the slave was last told, not what the panel wrote to it. The panel's writes are read from
  // slave_ instead.
  std::map<std::string, int> plc_;

  // The bit alarm: one alarm on the first bit of the area, with its text.
  bool SetBitAlarm(const PlcAddresses& a) { return SetBitAlarmArea(a.alarmBitKind, a.alarmBit, kBitAlarmText); }
  // The analog alarm: its word above 100.
  bool SetAnalogAlarm(const PlcAddresses& a) {
    return SetAnalogAlarmZone(a.analogKind, a.analogWord, "100", "HR300 HIGH");
  }

  // 2 recipes of 3 16-bit words, written to the PLC at `words`.
  bool SetRecipe(const std::string& words) {
    namespace rc = project::rc;
    // The settings page comes first because the grid on the data page takes its size from the
    // length and the count. The function fills both pages and presses OK once.
    return RunRecipeSheet([&](ui::PropertySheet& sheet) {
      ui::Dialog& settings = *sheet.Page(0);
      settings.SetItemText(rc::kName, "MIX");
      settings.SetItemText(rc::kLength, "3");
      // Setting the text stands for typing and this notice for leaving the field. Both are given,
      // here and in the other helpers, because the sheet's handlers answer to the notice a user
      // would cause.
      settings.SendCommand(rc::kLength, ui::Notify::KillFocus);
      settings.SetItemText(rc::kCount, "2");
      settings.SendCommand(rc::kCount, ui::Notify::KillFocus);
      settings.SetItemSel(rc::kDataType, 0);
      settings.SendCommand(rc::kDataType, ui::Notify::SelChange);
      // A click turns a check box over. On the second call, for the other PLC, the box may already
      // be on, and an unconditional click would switch the writing off.
      if (settings.ItemCheck(rc::kWriteToPlc) == 0) settings.Click(rc::kWriteToPlc);
      settings.SetItemText(rc::kWriteAddress, words);
      ASSERT_TRUE(sheet.SetActivePage(1));
      ui::Dialog& data = *sheet.Page(1);
      auto* grid = data.ItemAs<ui::Grid>(project::rd::kGrid);
      ASSERT_NE(grid, nullptr);
      // One row and one column more than the data, for the headings: 3 items give 4 rows and 2
      // recipes give 3 columns.
      ASSERT_EQ(grid->Rows(), 4);
      ASSERT_EQ(grid->Cols(), 3);
      for (int recipe = 0; recipe < 2; ++recipe)
        for (int item = 0; item < 3; ++item) {
          // Rows are items and columns are recipes, both moved by one past the headings. The value
          // 55 is recipe 1, item 1 counted from 0, and so goes to row 2, column 2.
          grid->ClickCell(item + 1, recipe + 1);
          grid->DoubleClickCell(item + 1, recipe + 1);
          data.SetItemText(project::rd::kCellEdit, std::to_string(kRecipeValues[recipe][item]));
          // Ends the edit of this cell before the next one is clicked, as the single edit field
          // serves all six cells in turn.
          data.SendCommand(project::rd::kCellEdit, ui::Notify::KillFocus);
        }
      sheet.Click(ui::kIdOk);
      // A sheet that refuses its input stays in its modal loop after OK. The messages shown
      // meanwhile are printed, since they carry the reason.
      EXPECT_FALSE(sheet.InModalLoop()) << ::testing::PrintToString(Messages());
    });
  }

  // The collector's sheet from its tree item: one word sampled every second.
  bool SetCollector(const std::string& word) {
    namespace hc = project::hc;
    return RunCollectorSheet([&](ui::PropertySheet& sheet) {
      ui::Dialog& page = *sheet.Page(0);
      page.SetItemText(hc::kReadAddress, word);
      page.SetItemText(hc::kLength, "1");
      // Guarded like the recipe's check box, since this sheet too is set a second time for the
      // other PLC.
      if (page.ItemCheck(hc::kTimed) == 0) page.Click(hc::kTimed);
      page.SetItemText(hc::kInterval, "1");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop()) << ::testing::PrintToString(Messages());
    });
  }

  // The part sheets' edits, for a part placed now or one already on the screen.
  static void Lamp(pages::CPolymorphismLamp& g, const std::string& word) {
    using L = pages::CPolymorphismLamp;
    // The count goes in before the colours, because the loop below picks states 1 and 2, which
    // need a lamp of three states.
    g.SetItemText(L::kIdCount, "3");
    g.SendCommand(L::kIdCount, ui::Notify::KillFocus);
    g.SetItemSel(L::kIdDataType, 0);
    g.SendCommand(L::kIdDataType, ui::Notify::SelChange);
    g.SetItemText(L::kIdWatchAddress, word);
    // Each state in a colour of its own.
    for (int state = 0; state < 3; ++state) {
      // The page has one pair of colour fields for all states, so the state is picked first.
      // Events are run after the pick and again after the colours, so that work queued by one
      // state is done before the next state is touched.
      g.SetItemText(L::kIdState, std::to_string(state));
      QCoreApplication::processEvents();
      // Both colours are set alike, so the lamp's area is in one colour whatever its pattern is;
      // lampShows counts on that. The low byte is red: 0x0000FF for state 0 is what the run
      // expects to see as red.
      g.SetItemColor(L::kIdBackColour, kStateColours[state]);
      g.SetItemColor(L::kIdPatternColour, kStateColours[state]);
      QCoreApplication::processEvents();
    }
  }
  // Two messages: "STOP" for 0, "RUN" for 1.
  static void MessageDisplay(ui::PropertySheet& s, const std::string& word) {
    using M = pages::CMessageShow;
    using T = pages::CMessagecharacter;
    auto* g = dynamic_cast<M*>(s.Page(0));
    auto* t = dynamic_cast<T*>(s.Page(1));
    // Both casts are checked before use. When one fails, ASSERT leaves this helper, but the caller
    // goes on to press OK, and the test still counts as failed.
    ASSERT_TRUE(g != nullptr && t != nullptr) << s.Caption();
    g->SetItemText(M::kIdCount, "2");
    g->SendCommand(M::kIdCount, ui::Notify::KillFocus);
    g->SetItemSel(M::kIdDataType, 0);
    g->SendCommand(M::kIdDataType, ui::Notify::SelChange);
    g->SetItemText(M::kIdMonitorAddress, word);
    ASSERT_TRUE(s.SetActivePage(1));
    auto* states = t->ItemAs<ui::Grid>(T::kIdStates);
    ASSERT_NE(states, nullptr);
    const char* texts[] = {"STOP", "RUN"};
    for (int state = 0; state < 2; ++state) {
      // Clicking the state's row chooses which state the one text field belongs to, so the click
      // has to come before the text.
      states->ClickCell(T::RowOf(state), 0);
      t->SetItemText(T::kIdText, texts[state]);
    }
    ASSERT_TRUE(s.SetActivePage(0));
  }
  static void Meter(pages::CMeter& g, const std::string& word) {
    g.SetItemText(pages::CMeter::kIdAddress, word);
    // The upper end makes the later value of 800 a clear move of the needle from 0. The lower end
    // is left as the sheet offers it.
    g.SetItemText(pages::CMeter::kIdMax, "1000");
  }
  // The collector's one item as the trend's one pen, 0 to 1000.
  static void HistoryTrend(ui::PropertySheet& s) {
    using P = pages::CPageHisTrendPen;
    auto* g = dynamic_cast<pages::CPageHisTrend*>(s.Page(0));
    auto* pens = dynamic_cast<P*>(s.Page(1));
    ASSERT_TRUE(g != nullptr && pens != nullptr) << s.Caption();
    // The trend can choose its source from the project's collector, so the collector must be set
    // up before the trend is placed. An empty list here means that order was broken.
    ASSERT_EQ(g->ItemCount(pages::CPageHisTrend::kIdCollector), 1) << "the project's collector";
    g->SetItemSel(pages::CPageHisTrend::kIdCollector, 0);
    g->SendCommand(pages::CPageHisTrend::kIdCollector, ui::Notify::SelChange);
    // The first entry of the list stands for one pen, so index 0 is meant, not a count of 0.
    g->SetItemSel(pages::CPageHisTrend::kIdPenCount, 0);
    g->SendCommand(pages::CPageHisTrend::kIdPenCount, ui::Notify::SelChange);
    ASSERT_TRUE(s.SetActivePage(1));
    pens->SetItemSel(P::kPenIds[0].source, 0);
    pens->SendCommand(P::kPenIds[0].source, ui::Notify::SelChange);
    // The range covers both values that the word takes in the run, 100 at rest and 900 later, so
    // neither sample falls outside the pen's scale.
    pens->SetItemText(P::kPenIds[0].minimum, "0");
    pens->SetItemText(P::kPenIds[0].maximum, "1000");
    ASSERT_TRUE(s.SetActivePage(0));
  }
  static void WordButton(pages::CCharcommon& g, const std::string& word) {
    using C = pages::CCharcommon;
    g.SetItemSel(C::kIdDataType, 0);
    g.SendCommand(C::kIdDataType, ui::Notify::SelChange);
    g.Click(C::kIdSetConstant);
    g.SetItemText(C::kIdConstant, "1234");
    g.SetItemText(C::kIdWriteAddress, word);
  }
  static void AsciiInput(pages::CASCInput& g, const std::string& word) {
    using In = pages::CASCInput;
    g.SetItemText(In::kIdWriteAddress, word);
    // The number counts characters, two to a register: the run expects the 8 to arrive as 4 words
    // from 4x610 on.
    g.SetItemText(In::kIdWords, "8");
  }
  static void RecipeButton(pages::CFunctionButton& g) {
    using F = pages::CFunctionButton;
    // The function is found by its label, so its position in the list may change. If no entry
    // matches, the selection stays as it was and the check after the loop reports it.
    for (int i = 0; i < g.ItemCount(F::kIdFunction); ++i)
      if (g.ItemString(F::kIdFunction, i) == "写出配方到PLC") g.SetItemSel(F::kIdFunction, i);
    g.SendCommand(F::kIdFunction, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemText(F::kIdFunction), "写出配方到PLC");
  }

  // The screen's parts of kind `kind`.
  std::vector<vx::VxUnit*> PartsOf(int32_t kind) {
    // The pointers belong to the screen and are gathered afresh on each call. That matters after
    // the project is closed and opened again, when the parts are new objects.
    std::vector<vx::VxUnit*> found;
    vx::VxSheet& screen = Screen(0);
    // A part's kind is not its toolbox command: the lamp is placed with command 53047 and found as
    // kind 15.
    for (int i = 0; i < screen.UnitCount(); ++i)
      if (test::IdOf(*screen.UnitAt(i)) == kind) found.push_back(screen.UnitAt(i));
    return found;
  }
  // Sets the sheet of the one part of `kind` on screen 0 again.
  bool EditSheetOf(int32_t kind, const std::function<void(ui::PropertySheet&)>& edit) {
    const std::vector<vx::VxUnit*> parts = PartsOf(kind);
    // Exactly one part is wanted. With none there is nothing to edit, and with two the choice
    // would be arbitrary, so both cases give false.
    if (parts.size() != 1) return false;
    // Starts as false and is set inside the callback alone, so a sheet that does not open at all
    // is reported like one that stayed open.
    bool closed = false;
    EditWithSheet(0, parts[0], [&](ui::PropertySheet& s) {
      edit(s);
      s.Click(ui::kIdOk);
      closed = !s.InModalLoop();
      EXPECT_TRUE(closed) << s.Caption() << ": " << ::testing::PrintToString(Messages());
    });
    return closed;
  }
  // For parts whose settings are all on the first page. A page of another type fails the test
  // without calling `edit`; the sheet is still closed by EditSheetOf.
  template <class Page>
  bool EditPartOf(int32_t kind, const std::function<void(Page&)>& edit) {
    return EditSheetOf(kind, [&](ui::PropertySheet& s) {
      auto* page = dynamic_cast<Page*>(s.Page(0));
      ASSERT_NE(page, nullptr) << s.Caption();
      edit(*page);
    });
  }
  // Places a part whose sheet `edit` sets on more than its first page; false when the
  // sheet did not open or stayed open.
  bool PlaceAndSetSheet(int command, const Place& at, const std::function<void(ui::PropertySheet&)>& edit) {
    vx::VxUnit* part = PlaceFromToolbox(0, command, at);
    // A part that could not be placed ends here, before its null pointer reaches the sheet.
    if (part == nullptr) return false;
    bool closed = false;
    EditWithSheet(0, part, [&](ui::PropertySheet& s) {
      edit(s);
      s.Click(ui::kIdOk);
      closed = !s.InModalLoop();
      EXPECT_TRUE(closed) << s.Caption() << ": " << ::testing::PrintToString(Messages());
    });
    return closed;
  }

  bool CompileOk() {
    CompileBy([&] { Frame().RunCommand(kCmdCompile); });
    const std::vector<std::string> lines = Output();
    EXPECT_FALSE(lines.empty());
    // The last line of the output decides, as earlier lines may be progress. The test for an empty
    // output keeps back() from being called on no lines, and the result is returned as well so
    // that callers can stop on it.
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "编译成功，数据已生成.") << ::testing::PrintToString(lines);
    return !lines.empty() && lines.back() == "编译成功，数据已生成.";
  }
};

// Up to the start of the simulator, a step that later ones build on ends the test when it fails.
// The steps after that do not, so that each reports its own result and the code that joins the
// simulator and clears the environment is still reached.
TEST_F(SecondRoad, AlarmsRecipesHistoryAndPartsFromTheirPagesToTheSimulatedPanel) {
  const PlcAddresses& a = kModbus;
  // ---- the editor ----------------------------------------------------------------------
  if (!road_.Step("new project: 480 x 320, COM1 Modbus RTU master", [&] {
        ASSERT_TRUE(NewProjectWithWizard("第二个工程")) << "the wizard";
        ASSERT_TRUE(Frame().IsProjectOpen()) << ::testing::PrintToString(Messages());
      }))
    return;
  if (!road_.Step("COM1 link sheet: 19200 8E1, station 3; back light on", [&] {
        ASSERT_TRUE(SetLink1(line_)) << "the link sheet";
        const project::LinkSettings& com1 = project::Tables().links[0];
        // The line's settings are kept as positions in the sheet's lists: 4 for 19200 baud, 1 for
        // 8 data bits, 1 for even parity and 0 for one stop bit. The station is the number itself.
        EXPECT_EQ(com1.baudRate, 4);
        EXPECT_EQ(com1.dataBits, 1);
        EXPECT_EQ(com1.parity, 1);
        EXPECT_EQ(com1.stopBits, 0);
        EXPECT_EQ(com1.plcStation, 3);
        ASSERT_TRUE(KeepBacklightOn());
      }))
    return;
  if (!road_.Step("数位报警 on coil 10, 类比报警 on 4x300 above 100", [&] {
        ASSERT_TRUE(SetBitAlarm(a)) << "the bit alarm dialog";
        ASSERT_TRUE(SetAnalogAlarm(a)) << "the analog alarm dialog";
        EXPECT_EQ(project::Tables().analogAlarms.entries[4].limitInteger, "100");
      }))
    return;
  if (!road_.Step("toolbox and pages: an alarm table and an alarm bar", [&] {
        // The empty function accepts the sheet as it opens. The table and the bar name no alarm of
        // their own; what they show comes from the two alarms set in the step before.
        ASSERT_TRUE((PlaceAndSet<pages::CAlarmControl>(0, 53064, kAlarmTable, [](pages::CAlarmControl&) {})));
        ASSERT_TRUE((PlaceAndSet<pages::CAlarmBarBar>(0, 53065, kAlarmBar, [](pages::CAlarmBarBar&) {})));
      }))
    return;
  if (!road_.Step("配方 from the tree: 2 groups x 3 words to 4x400", [&] {
        ASSERT_TRUE(TreeMenu(Frame().RecipeNode(), kCmdAddRecipe)) << "添加配方 in the recipe's menu";
        ASSERT_TRUE(SetRecipe(a.recipeWords)) << "the recipe sheet";
        const project::RecipeTable& r = project::Tables().recipes;
        EXPECT_EQ(r.itemCount, 3);
        EXPECT_EQ(r.recipeCount, 2);
        EXPECT_EQ(r.writeToPlc, 1);
        EXPECT_EQ(r.writeAddress.number, "400");
        // The values lie recipe after recipe in one row, so group 2 starts at index 3 and its last
        // word, 66, is at index 5. The reopened project is checked at that index.
        EXPECT_EQ(std::vector<int>(r.recipeValues.begin(), r.recipeValues.begin() + 6), (std::vector<int>{11, 22, 33, 44, 55, 66}));
        ASSERT_TRUE((PlaceAndSet<pages::CFunctionButton>(0, 53045, kRecipeButton, RecipeButton)));
      }))
    return;
  if (!road_.Step("历史数据 from the tree: 4x500 every second", [&] {
        ASSERT_TRUE(TreeMenu(Frame().HistoryNode(), kCmdAddCollector)) << "the collector in the tree's menu";
        ASSERT_TRUE(SetCollector(a.historyWord)) << "the collector sheet";
        const project::HistoryCollector& c = project::Tables().collector;
        EXPECT_EQ(c.readAddress.number, "500");
        EXPECT_EQ(c.intervalSeconds, 1);
      }))
    return;
  if (!road_.Step("history trend of the collector's word", [&] {
        ASSERT_TRUE(PlaceAndSetSheet(53073, kTrend, HistoryTrend)) << "the history trend's sheet";
      }))
    return;
  if (!road_.Step("multi-state lamp of 3 states on 4x600", [&] {
        ASSERT_TRUE((PlaceAndSet<pages::CPolymorphismLamp>(0, 53047, kLamp,
                                                            [&](pages::CPolymorphismLamp& g) { Lamp(g, a.lampWord); })));
      }))
    return;
  if (!road_.Step("message display on 4x601: STOP, RUN", [&] {
        ASSERT_TRUE(PlaceAndSetSheet(53070, kMessage, [&](ui::PropertySheet& s) { MessageDisplay(s, a.messageWord); }));
      }))
    return;
  if (!road_.Step("meter on 4x602, 0 to 1000", [&] {
        ASSERT_TRUE((PlaceAndSet<pages::CMeter>(0, 53068, kMeter, [&](pages::CMeter& g) { Meter(g, a.meterWord); })));
      }))
    return;
  if (!road_.Step("word button writing 1234 to 4x603", [&] {
        ASSERT_TRUE((PlaceAndSet<pages::CCharcommon>(0, 53043, kWordButton,
                                                      [&](pages::CCharcommon& g) { WordButton(g, a.buttonWord); })));
      }))
    return;
  if (!road_.Step("ASCII input of 8 characters on 4x610", [&] {
        ASSERT_TRUE((PlaceAndSet<pages::CASCInput>(0, 53052, kAsciiInput,
                                                    [&](pages::CASCInput& g) { AsciiInput(g, a.asciiWord); })));
      }))
    return;
  if (!road_.Step("宏指令编辑器: a macro written and built, used by a bit button", [&] {
        std::vector<std::string> built;
        EXPECT_EQ(test::WithNewMacro(Frame(),
                                     [&](MacroCompilerPage& page) {
                                       // The name also becomes the name of the source in the
                                       // compiler's messages, which is why the expected error
                                       // begins with "Pump.c".
                                       page.SetItemText(MacroCompilerPage::kIdName, "Pump");
                                       // A statement without its semicolon: the build fails and
                                       // names the line after it.
                                       page.Editor()->SetText(kBrokenMacroSource);
                                       const std::vector<std::string> failed = test::BuildMacro(page);
                                       ASSERT_FALSE(failed.empty());
                                       EXPECT_NE(failed.back().find(" errors!  编译失败!"), std::string::npos)
                                           << failed.back();
                                       // The error may be anywhere among the lines, with others
                                       // before or after it. The call to rfind with position 0
                                       // tests whether a line starts with the text.
                                       EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [](const std::string& l) {
                                         return l.rfind("Pump.c:6:1: error: ", 0) == 0;
                                       })) << ::testing::PrintToString(failed);
                                       // The same page is used again, so this also shows that a
                                       // failed build does not stop the next one. The lines of
                                       // this build alone are kept for the check outside.
                                       page.Editor()->SetText(kMacroSource);
                                       built = test::BuildMacro(page);
                                     }),
                  1);
        // The whole output must be this one line, so a warning would fail the step too. The cast
        // to void in the source makes use of x and so avoids one for an unused variable.
        ASSERT_EQ(built, std::vector<std::string>{"0 errors!  编译成功!"});
        ASSERT_TRUE((PlaceAndSet<pages::CBitbutton>(0, 53042, kMacroButton, [](pages::CBitbutton& g) {
          // The macro has to exist by now: the button's list is filled from the project's macros
          // and is expected to hold that one.
          ASSERT_TRUE(g.IsItemEnabled(pages::CBitbutton::kIdUseMacro));
          g.Click(pages::CBitbutton::kIdUseMacro);
          ASSERT_EQ(g.ItemCount(pages::CBitbutton::kIdMacro), 1);
          EXPECT_EQ(g.ItemString(pages::CBitbutton::kIdMacro, 0), "Pump (ID : 1)");
          g.SetItemSel(pages::CBitbutton::kIdMacro, 0);
          // This address is not one of the PLC's set in PlcAddresses, and the button is left as it
          // is when COM1 goes to the other PLC.
          g.SetItemText(pages::CBitbutton::kIdWriteAddress, "LB20");
        })));
      }))
    return;

  if (!road_.Step("save, close, open again: every setting kept", [&] {
        ASSERT_TRUE(Frame().RunCommand(kCmdSave));
        Pump();
        ASSERT_TRUE(Frame().RunCommand(kCmdClose));
        Pump();
        // Makes sure the old project is gone. Otherwise the checks below could read tables left in
        // memory and not those loaded from the disk.
        ASSERT_FALSE(Frame().IsProjectOpen());
        editor_->OpenWithCommand(projectPath_);
        ASSERT_TRUE(Frame().IsProjectOpen());
        const project::ProjectTables& t = project::Tables();
        EXPECT_EQ(t.links[0].baudRate, 4);
        EXPECT_EQ(t.links[0].parity, 1);
        EXPECT_EQ(t.links[0].plcStation, 3);
        EXPECT_EQ(t.bitAlarms.sizeIndex, 1);
        // The table keeps the text in GBK, so it is converted before it is compared with the UTF-8
        // source text.
        EXPECT_EQ(gbk::ToUtf8(t.bitAlarms.entries[1].alarmText), kBitAlarmText);
        // Compared as a number, so that another spelling of 100 after loading is accepted; right
        // after the dialog the text itself was compared.
        EXPECT_EQ(std::stoi(t.analogAlarms.entries[4].limitInteger), 100);
        EXPECT_EQ(t.recipes.recipeCount, 2);
        EXPECT_EQ(t.recipes.recipeValues[5], 66);
        EXPECT_EQ(t.collector.readAddress.number, "500");
        // One of each kind is expected, and the edits for the other PLC rely on it, as EditSheetOf
        // refuses a kind that is on the screen twice.
        const auto lamps = PartsOf(15), buttons = PartsOf(2), inputs = PartsOf(13);
        ASSERT_EQ(lamps.size(), 1u);
        ASSERT_EQ(buttons.size(), 1u);
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(PartsOf(32).size(), 1u) << "the alarm table";
        EXPECT_EQ(PartsOf(33).size(), 1u) << "the alarm bar";
        EXPECT_EQ(PartsOf(4).size(), 1u) << "the function button";
        EXPECT_EQ(PartsOf(7).size(), 1u) << "the message display";
        EXPECT_EQ(PartsOf(19).size(), 1u) << "the meter";
        EXPECT_EQ(PartsOf(80).size(), 1u) << "the history trend";
      }))
    return;

  // ---- compile -------------------------------------------------------------------------
  road::ArchiveEntries archive;
  if (!road_.Step("compile (编译, 33024)", [&] {
        ASSERT_TRUE(CompileOk());
        ASSERT_TRUE(archive.Read(Archive()));
      }))
    return;
  // The result is not used to stop the test, since the simulation can still show something when an
  // archive entry is not as expected.
  road_.Step("the archive holds the alarm, recipe, history and trend files", [&] {
    std::string names;
    for (const auto& [name, bytes] : archive.byName) names += name + " ";
    // The archive holds GBK, where each of the 15 characters takes 2 bytes. Finding all 30 shows
    // that the limit did not cut the last character.
    EXPECT_NE(archive.byName["compile/alarmfile.dat"].find(gbk::FromUtf8(kBitAlarmText)), std::string::npos)
        << "the alarm's 30 bytes whole";
    EXPECT_EQ(uint8_t(archive.byName["compile/macroprogfile.dat"][0]), 1) << "the macro's image";
    EXPECT_GT(archive.byName["compile/macroprogfile.dat"].size(), 512u);
    for (const char* entry : {"compile/alarmfile.dat", "compile/recipefile.dat", "compile/historyfile.dat",
                              "compile/trendparafile.dat", "compile/macroprogfile.dat"}) {
      ASSERT_EQ(archive.byName.count(entry), 1u) << entry << " in: " << names;
      EXPECT_FALSE(archive.byName[entry].empty() && std::string(entry) != "compile/macroprogfile.dat") << entry;
    }
  });

  // ---- simulate --------------------------------------------------------------------------
  const fs::path frames = dir_.path() / "frames";
  // Makes the script line that holds the panel until a ScriptAnswer of the same name answers. The
  // names here and in the steps below must agree, or the script waits for an answer that does not
  // come.
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  auto picture = [&](const char* name) { return road::LoadPicture(frames / name); };
  // The keys of the ASCII keyboard's first page, by index; ENTER is the last.
  auto key = [](int i) {
    // Eight keys to a row, each 54 x 43. Key 31 is column 7 of row 3, so it starts at 19 + 378 =
    // 397 across and 86 + 129 = 215 down.
    return Place{19.0 + 54 * (i % 8), 86.0 + 43 * (i / 8), 54, 43};
  };
  // A key of the keyboard touched at a person's pace: the finger off a moment before the next.
  auto tap = [](const Place& p) { return road::Press(p) + "wait 300\n"; };
  // The script is fixed before the simulator starts and then runs in step with the test. At each
  // wait the test changes a slave value or watches for a write, answers, and the script takes its
  // picture or goes on to the next touch. Its order must therefore be that of the steps below. The
  // recipe button is touched twice, the second time after the slave has been told to refuse.
  HeadlessRun(frames, await("polled") + "png quiet.png\n" + await("raised") + "png raised.png\n" + await("state1") +
                      "png state1.png\n" + await("state2") + "png state2.png\n" + await("message") + "png message.png\n" + await("meter") +
                      "png meter.png\n" + await("trend") + "png trend.png\n" + road::Press(kWordButton) +
                      await("word_written") + road::Press(kRecipeButton) + await("recipe_written") +
                      road::Press(kAsciiInput) + await("keyboard") + tap(key(0)) + tap(key(1)) + tap(key(2)) +
                      tap(key(31)) + await("ascii_written") + await("refusing") + road::Press(kRecipeButton) +
                      await("still_running") + "quit\n");
  // The quiet picture once the slave has answered a few rounds of the panel's reads.
  test::ScriptAnswer polled(frames / "polled", [&] { return slave_.requests().size() >= 12; });
  if (!road_.Step("simulate (离线模拟, 33025): online, polled at 19200 8E1", [&] {
        ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
        Pump();
        EXPECT_TRUE(Commands().Launcher().Running());
        ASSERT_TRUE(AwaitFile(frames / "quiet.png", 240)) << "the first picture; the slave saw: "
                                                          << ::testing::PrintToString(slave_.requests().size());
      }))
    return;
  // The look of the panel at rest, with no alarm and the values from SetUp. Later steps compare
  // single places with it.
  const QImage quiet = picture("quiet.png");
  // Held outside the steps so that an answer outlives the lambda that makes it. Each is made only
  // after its step has begun, so the script cannot run ahead of the test.
  std::unique_ptr<test::ScriptAnswer> raised, state1, state2, message, meter, trend, word, recipe, keyboard, ascii, refusing, running;
  road_.Step("coil 10 and 4x300 = 150: both alarms in the table and the bar", [&] {
    // The limit is 100 and the word goes from 50 to 150, so the analog alarm is raised together
    // with the coil's.
    Plc("coil 10", 1);
    Plc("hr 300", 150);
    // Both places must differ in the same frame. Answering on the first change could let the
    // picture be taken with the table drawn and the bar still empty.
    raised = std::make_unique<test::ScriptAnswer>(frames / "raised", test::FrameShows(frames, [&](const QImage& f) {
                                                    return Region(f, kAlarmTable) != Region(quiet, kAlarmTable) &&
                                                           Region(f, kAlarmBar) != Region(quiet, kAlarmBar);
                                                  }));
    ASSERT_TRUE(AwaitFile(frames / "raised.png", 240));
    // The picture is taken after the answer and need not be the frame that led to it, so what it
    // shows is checked again.
    const QImage shown = picture("raised.png");
    EXPECT_NE(Region(shown, kAlarmTable), Region(quiet, kAlarmTable)) << "the rows drawn";
    EXPECT_NE(Region(shown, kAlarmBar), Region(quiet, kAlarmBar)) << "the bar's text";
  });
  // Whether the lamp shows the colour of `state` (red, green, blue): most of its place is
  // in that colour. The state's text sits in the middle, in a colour of its own.
  auto lampShows = [](const QImage& frame, int state) {
    const QImage lamp = Region(frame, kLamp);
    int coloured = 0;
    for (int y = 0; y < lamp.height(); ++y)
      for (int x = 0; x < lamp.width(); ++x) {
        const QColor c = lamp.pixelColor(x, y);
        const int channels[3] = {c.red(), c.green(), c.blue()};
        bool match = true;
        // The channel of the state must be bright and the two others must not. For state 1 a pixel
        // of 10, 230, 20 counts; white does not, as its red and blue are above 200 too.
        for (int k = 0; k < 3; ++k) match = match && (k == state) == (channels[k] > 200);
        coloured += match;
      }
    // More than half of the pixels, so at 60 x 50 at least 1501 of 3000. The text may cover the
    // rest, and an empty picture gives 0 > 0, which shows no state.
    return coloured * 2 > lamp.width() * lamp.height();
  };
  road_.Step("the multi-state lamp shows its state for 4x600 = 0, 1, 2", [&] {
    // The earlier picture serves for state 0, because 4x600 has not been changed since the start.
    EXPECT_TRUE(lampShows(picture("raised.png"), 0)) << "state 0 in red";
    Plc("hr 600", 1);
    state1 = std::make_unique<test::ScriptAnswer>(
        frames / "state1", test::FrameShows(frames, [&](const QImage& f) { return lampShows(f, 1); }));
    ASSERT_TRUE(AwaitFile(frames / "state1.png", 240));
    EXPECT_TRUE(lampShows(picture("state1.png"), 1)) << "state 1 in green";
    Plc("hr 600", 2);
    state2 = std::make_unique<test::ScriptAnswer>(
        frames / "state2", test::FrameShows(frames, [&](const QImage& f) { return lampShows(f, 2); }));
    ASSERT_TRUE(AwaitFile(frames / "state2.png", 240));
    EXPECT_TRUE(lampShows(picture("state2.png"), 2)) << "state 2 in blue";
  });
  // Answers `answer` once the frame's look of `p` differs from its look in `before`.
  auto changed = [&](const char* answer, const QImage& before, const Place& p) {
    // The old look is cut out and stored in the condition by value, since `before` can be a local
    // picture of a step that has ended while the answer lives on.
    return std::make_unique<test::ScriptAnswer>(
        frames / answer,
        test::FrameShows(frames, [p, was = Region(before, p)](const QImage& f) { return Region(f, p) != was; }));
  };
  road_.Step("the message display shows RUN for 4x601 = 1", [&] {
    Plc("hr 601", 1);
    message = changed("message", quiet, kMessage);
    ASSERT_TRUE(AwaitFile(frames / "message.png", 240));
    EXPECT_NE(Region(picture("message.png"), kMessage), Region(quiet, kMessage)) << "STOP gave way to RUN";
  });
  road_.Step("the meter's needle moves with 4x602", [&] {
    Plc("hr 602", 800);
    meter = changed("meter", quiet, kMeter);
    ASSERT_TRUE(AwaitFile(frames / "meter.png", 240));
    EXPECT_NE(Region(picture("meter.png"), kMeter), Region(quiet, kMeter)) << "the needle at 800";
  });
  road_.Step("the history trend draws the samples of a changing 4x500", [&] {
    // Compared with the latest picture and not with the quiet one: the trend may have drawn
    // samples of the old value since then, and those would count as a change.
    const QImage before = picture("meter.png");
    Plc("hr 500", 900);
    trend = changed("trend", before, kTrend);
    ASSERT_TRUE(AwaitFile(frames / "trend.png", 240));
    EXPECT_NE(Region(picture("trend.png"), kTrend), Region(before, kTrend)) << "the pen ran on";
  });
  road_.Step("a touch on the word button writes 1234 to 4x603", [&] {
    // Modbus function 6 writes a single register, here 603 with 1234. The script touches the
    // button right after the trend's picture, so the write may come before this line; the count is
    // kept by the slave, and the condition then holds at once.
    word = std::make_unique<test::ScriptAnswer>(frames / "word_written",
                                                [&] { return slave_.answered("6 603 1234") >= 1; });
    const auto end = Clock::now() + std::chrono::seconds(240);
    // Waits for the same write as the answer does, with the editor's events kept running. The time
    // limit turns a missing write into a failed check with the slave's requests printed.
    while (slave_.answered("6 603 1234") == 0 && Clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(slave_.answered("6 603 1234"), 1) << ::testing::PrintToString(slave_.requests());
  });
  road_.Step("写出配方到PLC writes group 1's words to 4x400..402", [&] {
    recipe = std::make_unique<test::ScriptAnswer>(frames / "recipe_written",
                                                  [&] { return !slave_.written(400).empty(); });
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (slave_.written(400).empty() && Clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The button was touched without choosing a recipe, so the words of the first group are
    // expected and not 44, 55, 66.
    EXPECT_EQ(slave_.written(400), (std::vector<int>{11, 22, 33}));
  });
  road_.Step("\"ABC\" on the ASCII keyboard is written to 4x610 and on", [&] {
    // The keyboard's first key spans 86 to 129 down and so overlaps the alarm table, which ends at
    // 110. The picture with the alarms already drawn is therefore the base; against the quiet one,
    // the rows of the table would pass for a keyboard.
    const QImage before = picture("raised.png");
    keyboard = std::make_unique<test::ScriptAnswer>(frames / "keyboard", test::FrameShows(frames, [&](const QImage& f) {
                                                      return Region(f, key(0)) != Region(before, key(0));
                                                    }));
    ascii = std::make_unique<test::ScriptAnswer>(frames / "ascii_written",
                                                 [&] { return !slave_.written(610).empty(); });
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (slave_.written(610).empty() && Clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::vector<int> words = slave_.written(610);
    // Fatal, because the bytes taken apart below mean little when the number of words is wrong.
    ASSERT_EQ(words.size(), 4u) << "8 characters in 4 words";
    // Two characters come out of each word: "AB" arrives as 0x4142, which gives 0x41 and then
    // 0x42.
    std::string bytes;
    // The first character of a word in its high byte.
    for (int w : words) bytes += char(w >> 8), bytes += char(w & 0xFF);
    // Three keys were touched before ENTER, so three characters are compared. What fills the other
    // five is left open.
    EXPECT_EQ(bytes.substr(0, 3), "ABC");
  });
  road_.Step("the slave refuses the recipe's words: the panel runs on", [&] {
    // The lamp is blue from state 2, so turning red again needs a fresh read of 4x600. That makes
    // it the sign that the panel still polls after the refusal.
    Plc("hr 600", 0);
    Plc("refuse 400", 3);
    // Answers at once. Its purpose is the order: the script may not touch the recipe button again
    // until the slave has been given the refusal above.
    refusing = std::make_unique<test::ScriptAnswer>(frames / "refusing", [] { return true; });
    // The refused write asked for, then the lamp's red for 4x600 = 0: the panel still polls.
    running = std::make_unique<test::ScriptAnswer>(
        frames / "still_running", [&, shown = test::FrameShows(frames, [&](const QImage& f) { return lampShows(f, 0); })] {
          // Function 16 writes several registers, here 3 from 400. The first transfer counts as
          // one, so 2 means that the refused one has been asked for. The frame is looked at only
          // after that, so a red lamp seen earlier is not taken as proof.
          return slave_.answered("16 400 3") >= 2 && shown();
        });
    const auto end = Clock::now() + std::chrono::seconds(240);
    // The script's last command is to quit, so the end of the simulator shows that every wait
    // before it was answered.
    while (Commands().Launcher().Running() && Clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(slave_.answered("16 400 3"), 2) << "the second transfer asked for";
    EXPECT_EQ(slave_.written(400), (std::vector<int>{11, 22, 33}));
    EXPECT_FALSE(Commands().Launcher().Running()) << "the script's end reached";
  });
  Commands().Launcher().Join();
  // The environment belongs to the whole process, so the headless settings are cleared for
  // whatever runs after this point.
  unsetenv("QVHMI_SCRIPT");
  unsetenv("QVHMI_FRAMES");
  unsetenv("QVHMI_HEADLESS");
  road_.Step("the simulator ends", [&] {
    // Lets the editor handle the events that the simulator's end has left in its queue before the
    // state is asked for.
    Pump();
    EXPECT_FALSE(Commands().Launcher().Running());
  });

  // ---- another PLC -----------------------------------------------------------------------
  road_.Step("COM1 on 三菱 FX-CPU, the addresses on its kinds: compiles", [&] {
    ASSERT_TRUE(test::RunSettingsSheet([&] { Frame().RunCommand(kCmdLink1); }, 3, [&](ui::PropertySheet& sheet) {
      ui::Dialog& general = *sheet.Page(0);
      // The maker is chosen and announced first, because the models in the list belong to a maker;
      // the search below needs the new list.
      general.SetItemSel(project::kIdMaker, 0);
      general.SendCommand(project::kIdMaker, ui::Notify::SelChange);
      for (int i = 0; i < general.ItemCount(project::kIdModel); ++i)
        if (general.ItemString(project::kIdModel, i) == "FX-CPU") general.SetItemSel(project::kIdModel, i);
      general.SendCommand(project::kIdModel, ui::Notify::SelChange);
      EXPECT_EQ(general.ItemText(project::kIdModel), "FX-CPU");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop()) << ::testing::PrintToString(Messages());
    }));
    EXPECT_EQ(project::Tables().links[0].deviceMaker, 0);
    // From here each address is set again. The recipe button and the trend need no edit: they hold
    // no PLC address but go through the recipe and the collector, which are set anew below.
    ASSERT_TRUE(SetBitAlarm(kFx));
    ASSERT_TRUE(SetAnalogAlarm(kFx));
    ASSERT_TRUE(SetRecipe(kFx.recipeWords));
    ASSERT_TRUE(SetCollector(kFx.historyWord));
    // The parts are edited where they stand, by their kind, with the same helpers that set them at
    // first. Placing them again would leave two of a kind.
    ASSERT_TRUE((EditPartOf<pages::CPolymorphismLamp>(15, [](pages::CPolymorphismLamp& g) { Lamp(g, kFx.lampWord); })));
    ASSERT_TRUE(EditSheetOf(7, [](ui::PropertySheet& s) { MessageDisplay(s, kFx.messageWord); }));
    ASSERT_TRUE((EditPartOf<pages::CMeter>(19, [](pages::CMeter& g) { Meter(g, kFx.meterWord); })));
    ASSERT_TRUE((EditPartOf<pages::CCharcommon>(2, [](pages::CCharcommon& g) { WordButton(g, kFx.buttonWord); })));
    ASSERT_TRUE((EditPartOf<pages::CASCInput>(13, [](pages::CASCInput& g) { AsciiInput(g, kFx.asciiWord); })));
    // The one result that shows the new addresses are accepted: the earlier lines prove that the
    // sheets closed, not that the project as a whole compiles.
    EXPECT_TRUE(CompileOk());
  });
}

}  // namespace
}  // namespace kv
