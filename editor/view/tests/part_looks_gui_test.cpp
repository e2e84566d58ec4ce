// The looks of the graphs and alarm tables through the real frame and view: a part inserted
// with its insert command and double-clicked, its lines set as its pages write them, OK:
// the look builder shows, places, labels and colours the template's sub-units in one undo
// step.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <functional>
#include <map>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "project/tables.h"
#include "view/his_trend_builder.h"
#include "view/page_makers.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using Lines = std::map<int, std::string>;

// Inserts parts through the frame's commands, answers their property sheets and compares the
// sub-units that result with expected values. `Build` runs an insert command and passes the new
// part to `Edit`, which queues the sheet's answer, then sends the double-click that opens it; the
// queue has to come first. The tests read the part back by property path through `Shown`,
// `ShownOf`, `Texts` and `Number`. Several also set fields of the global `project::Tables()`
// before inserting, since page height and the history parts depend on them. The layout test at the
// end drives `HisTrendBuilder` alone, without an editor.
class PartLooks : public ::testing::Test {
 protected:
  // A test starts with a project open and sheet 0 active, which `Screen()` relies on.
  PartLooks() {
    const fs::path path = e_.files.path() / "graphs.qvhmi";
    test::WriteProjectFile(path.string(), *test::ExampleTables(2), 2);
    e_.OpenWithCommand(path.string());
    e_.view->Canvas().SetActiveSheetIndex(0);
    // The templates, one `Default/<kind>.dll` per part kind, have to be in this editor's program
    // folder before a test inserts a part.
    fs::copy(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default", fs::copy_options::recursive);
  }
  // Both accessors look the object up on each call and dereference it unchecked, so they need an
  // open project with an active sheet.
  vx::VxDocument& Doc() { return *e_.view->Canvas().Document(); }
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }

  // A graph placed with its insert command, its sheet answered with OK after `lines` went
  // into the image as its pages would write them.
  vx::VxUnit* Build(int command, const Lines& lines) {
    // A new unit goes to the end of the sheet, so the old count is its index: with 3 units before,
    // the part is `UnitAt(3)`.
    const int before = Screen().UnitCount();
    e_.DropNextPart();
    // Null means that the command failed or that the sheet did not grow by exactly one unit.
    // Callers assert on it before they use the part.
    if (!e_.frame->Commands().Run(command) || Screen().UnitCount() != before + 1) return nullptr;
    vx::VxUnit* part = Screen().UnitAt(before);
    // The sheet's OK may put another unit in the part's place, as it does for the history trend.
    // The pointer returned is the part as inserted, not necessarily the one on the screen
    // afterwards.
    Edit(part, lines);
    return part;
  }
  void Edit(vx::VxUnit* part, const Lines& lines) {
    // The part must be the sole selection, because the notification below names no unit.
    Screen().ClearSelection();
    Screen().Select(part);
    bool opened = false;
    // Queued before the double-click because the sheet is modal: the notification returns after
    // the sheet has closed, and this action runs inside its loop. That is also why capturing
    // locals by reference works here.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      // Set before the cast, so a window of the wrong type is told apart from no window at all.
      opened = true;
      auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
      ASSERT_NE(sheet, nullptr);
      // Written once the sheet is open, over the lines the part came with; line numbers that
      // `lines` does not name keep their text.
      for (const auto& [line, text] : lines) parts::PropertyImage()[size_t(line)] = text;
      sheet->Click(ui::kIdOk);
    });
    vx::VxOnHostNotification(&Doc(), vx::kNotifyDblClick, 0, nullptr);
    EXPECT_TRUE(opened) << "no sheet opened";
    // Messages pile up over a test, so `Edit` cannot follow a step that is meant to raise one.
    EXPECT_EQ(e_.Messages(), std::vector<std::string>{});
  }

  static double Number(vx::VxUnit& part, const std::string& path) { return parts::GetNumberByPath(part, path); }
  // Visibility can arrive as a bool or as an int32. A missing sub-unit or a value of another type
  // counts as hidden, so a false result does not prove that the unit exists.
  static bool Shown(vx::VxUnit& part, const std::string& path) {
    const auto v = parts::GetPropertyByPath(part, path + ".visible");
    if (!v) return false;
    if (const bool* b = std::get_if<bool>(&*v)) return *b;
    if (const int32_t* i = std::get_if<int32_t>(&*v)) return *i != 0;
    return false;
  }
  // The numbers 1..count of a family that are shown.
  static std::vector<int> ShownOf(vx::VxUnit& part, const char* prefix, int count) {
    std::vector<int> shown;
    for (int n = 1; n <= count; ++n)
      if (Shown(part, prefix + std::to_string(n))) shown.push_back(n);
    return shown;
  }
  // Hidden units are skipped, so the result is packed: its index is not the unit's number. A shown
  // unit without a string text gives "?", which keeps the count right and makes the comparison
  // fail visibly.
  static std::vector<std::string> Texts(vx::VxUnit& part, const char* prefix, int count) {
    std::vector<std::string> texts;
    for (int n = 1; n <= count; ++n) {
      const std::string unit = prefix + std::to_string(n);
      if (!Shown(part, unit)) continue;
      const auto v = parts::GetPropertyByPath(part, unit + ".text");
      const std::u16string* text = v ? std::get_if<std::u16string>(&*v) : nullptr;
      texts.push_back(text != nullptr ? gbk::ToUtf8(gbk::FromUtf16(*text)) : "?");
    }
    return texts;
  }
  // Both ends are included, and a `last` below `first` gives an empty list.
  static std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int n = first; n <= last; ++n) r.push_back(n);
    return r;
  }

  test::Editor e_;
};

// The trend graph's lines: Y axis 75..86, X axis 67..74, points per group 56.
const Lines kTrendAxes = {
    {55, "3"},  {13, "255"},   {17, "65280"}, {21, "16711680"}, {43, "12632256"}, {60, "16777215"},
    {56, "60"}, {67, "1"},     {68, "0"},     {69, "128"},      {70, "8421504"},  {71, "4"},
    {72, "0"},  {73, "1"},     {74, "1"},     {75, "1"},        {76, "1"},        {77, "32768"},
    {78, "192"}, {79, "4"},    {80, "2"},     {81, "1"},        {82, "3"},        {83, "0"},
    {84, "1000"}, {86, "1"}};

TEST_F(PartLooks, TrendGraphAxesLabelsGridAndPens) {
  vx::VxUnit* g = Build(53060, kTrendAxes);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(test::IdOf(*g), 31);
  EXPECT_EQ(Texts(*g, "ytxt", 20), (std::vector<std::string>{"1000.0", "750.0", "500.0", "250.0", "0.0"}));
  EXPECT_EQ(Texts(*g, "xtxt", 20), (std::vector<std::string>{"0", "15", "30", "45", "60"}));
  EXPECT_EQ(ShownOf(*g, "yline_L", 20), Range(1, 5));
  EXPECT_EQ(ShownOf(*g, "yline_K", 40), Range(1, 4));  // one in the middle of each division
  EXPECT_EQ(ShownOf(*g, "yline_M", 20), Range(2, 4));  // none at the top or bottom edge
  EXPECT_EQ(ShownOf(*g, "yline_N", 40), Range(1, 4));
  EXPECT_EQ(ShownOf(*g, "xline_L", 20), Range(1, 5));
  EXPECT_EQ(ShownOf(*g, "xline_K", 40), std::vector<int>{});  // no minor divisions
  EXPECT_EQ(ShownOf(*g, "xline_M", 20), std::vector<int>{});  // grid off
  EXPECT_EQ(ShownOf(*g, "L", 8), Range(1, 3));

  // The plot area of both axes with ticks and labels (its frame height less 10, not 30).
  const double FL = Number(*g, "rect1.left"), FT = Number(*g, "rect1.top"), FW = Number(*g, "rect1.width"),
               FH = Number(*g, "rect1.height");
  // Tick lengths and label sizes are read from the part itself, so the expectations below do not
  // depend on the template's own measures.
  const double TY = Number(*g, "yline_L1.width"), WY = Number(*g, "ytxt1.width"), TX = Number(*g, "xline_L1.height"),
               HX = Number(*g, "xtxt1.height");
  EXPECT_DOUBLE_EQ(Number(*g, "er.left"), FL + TY + WY);
  EXPECT_DOUBLE_EQ(Number(*g, "er.top"), FT + 15);
  // The fixed 40 comes off the width besides the ticks and labels; the height below loses 10 in
  // the same way.
  EXPECT_NEAR(Number(*g, "er.width"), FW - 40 - TY - WY, 1e-9);
  EXPECT_NEAR(Number(*g, "er.height"), FH - 10 - TX - HX, 1e-9);
  const double PH = Number(*g, "er.height");
  // Main ticks are a quarter of the plot height apart, counted from its top edge. The first minor
  // tick halves the first division, hence an eighth.
  EXPECT_NEAR(Number(*g, "yline_L2.top"), FT + 15 + PH / 4, 1e-6);
  EXPECT_NEAR(Number(*g, "yline_K1.top"), FT + 15 + PH / 8, 1e-6);
  EXPECT_EQ(test::Property(*g, u"ytxt1.fontsize"), u"24");
  EXPECT_EQ(test::Property(*g, u"xtxt1.fontsize"), u"12");
  // Colours: the pens' own, the axes' and the grids'.
  EXPECT_EQ(test::Property(*g, u"L2.linecolor"), u"65280");
  EXPECT_EQ(test::Property(*g, u"yline_L5.linecolor"), u"32768");
  EXPECT_EQ(test::Property(*g, u"ytxt5.fontcolor"), u"32768");
  EXPECT_EQ(test::Property(*g, u"yline_N40.linecolor"), u"192");
  EXPECT_EQ(test::Property(*g, u"xtxt1.fontcolor"), u"128");
  EXPECT_EQ(test::Property(*g, u"er.backcolor"), u"16777215");
  // The lines as the pages left them are the part's list.
  const std::vector<std::string> stored = test::Lines(*g);
  // The check covers the lines that were set; the others in the stored list are not compared.
  for (const auto& [line, text] : kTrendAxes) EXPECT_EQ(stored[size_t(line)], text) << line;

  // A second rebuild adds one undo step at most.
  const int steps = Doc().UndoBuffer()->UndoStack().Count();
  // The same graph is edited again through the same pointer: the trend graph is changed in place,
  // not replaced.
  Lines fewer = kTrendAxes;
  fewer[79] = "3";
  Edit(g, fewer);
  EXPECT_LE(Doc().UndoBuffer()->UndoStack().Count(), steps + 1);
  // Three divisions of 1000 do not come out even, so this also checks the rounding to one decimal:
  // 666.67 becomes 666.7.
  EXPECT_EQ(Texts(*g, "ytxt", 20), (std::vector<std::string>{"1000.0", "666.7", "333.3", "0.0"}));
}

TEST_F(PartLooks, PlotAreaAndCountsByAxisOptions) {
  struct Case {
    const char* name;
    Lines lines;
    std::vector<int> yTicks, yMinorTicks, yGrid, yMinorGrid, labels;
  };
  const Case cases[] = {
      {"no ticks on either axis",
       {{67, "0"}, {73, "1"}, {75, "0"}, {81, "1"}, {76, "0"}, {68, "0"}},
       {}, {}, {}, {}, {}},
      {"10 main and 3 minor divisions",
       {{75, "1"}, {76, "1"}, {79, "10"}, {80, "3"}, {81, "1"}, {84, "10"}, {86, "0"}, {67, "0"}},
       Range(1, 11), Range(1, 20), Range(2, 10), Range(1, 20), Range(1, 11)},
      {"labels without ticks show neither",
       {{75, "0"}, {81, "1"}, {76, "1"}, {79, "4"}, {80, "1"}, {67, "0"}},
       {}, {}, Range(2, 4), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds another graph to the same screen; `Build` works from the count before it, so
    // the earlier ones do not matter.
    vx::VxUnit* g = Build(53060, c.lines);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ShownOf(*g, "yline_L", 20), c.yTicks);
    EXPECT_EQ(ShownOf(*g, "yline_K", 40), c.yMinorTicks);
    EXPECT_EQ(ShownOf(*g, "yline_M", 20), c.yGrid);
    EXPECT_EQ(ShownOf(*g, "yline_N", 40), c.yMinorGrid);
    EXPECT_EQ(ShownOf(*g, "ytxt", 20), c.labels);
    if (c.yTicks.empty()) {
      // The ticks-off rows: the frame inset by 15.
      EXPECT_DOUBLE_EQ(Number(*g, "er.left"), Number(*g, "rect1.left") + 15);
      EXPECT_DOUBLE_EQ(Number(*g, "er.width"), Number(*g, "rect1.width") - 30);
      EXPECT_DOUBLE_EQ(Number(*g, "er.height"), Number(*g, "rect1.height") - 30);
    }
  }
}

TEST_F(PartLooks, XYCurveLabelsFromItsRange) {
  vx::VxUnit* g = Build(53061, {{67, "1"}, {73, "1"}, {71, "5"}, {72, "0"}, {75, "0"}, {76, "100"}, {78, "0"}, {79, "0"}});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(test::IdOf(*g), 30);
  EXPECT_EQ(Texts(*g, "xtxt", 20), (std::vector<std::string>{"0", "20", "40", "60", "80", "100"}));
  // X ticks and labels, no Y ticks.
  EXPECT_DOUBLE_EQ(Number(*g, "er.left"), Number(*g, "rect1.left") + 35);
  // 35 of the 68 lie on the left, which leaves 33 on the right.
  EXPECT_DOUBLE_EQ(Number(*g, "er.width"), Number(*g, "rect1.width") - 68);
}

TEST_F(PartLooks, LinesNoPageWritesDrawWhatTheyCan) {
  // No divisions, texts for numbers, a font and pen counts outside their lists.
  for (const Lines& lines : {Lines{{75, "1"}, {79, "0"}, {67, "1"}, {71, "abc"}, {55, "12"}, {82, "9"}, {81, "1"}},
                             Lines{{75, "1"}, {79, "9999"}, {80, "9999"}, {55, "0"}, {67, "1"}, {71, "-3"}}}) {
    // `Build` also checks that no message came up, so odd values must pass the sheet silently.
    vx::VxUnit* g = Build(53060, lines);
    ASSERT_NE(g, nullptr);
    // "abc" and "-3" both end up below one division, so neither draws a tick.
    EXPECT_EQ(ShownOf(*g, "xline_L", 20), std::vector<int>{});  // below 1 division: nothing
    const auto pens = ShownOf(*g, "L", 8);
    // The pen count is held to 1 to 8: "12" shows all eight curves and "0" still shows one.
    EXPECT_EQ(pens.size(), lines.at(55) == "12" ? 8u : 1u);
  }
}

// The alarm table's lines: grid 10-12, colours 13, 14, 17, 18, heading size 15, font 16,
// columns 19 and 20, row font 21, rows 23, headings 24-26.
Lines AlarmLines(const char* rows, const char* heading, const char* rowFont, const char* date = "1",
                 const char* time = "1", const char* rowGrid = "1") {
  // The stored lines are GBK bytes, so the Chinese texts of this UTF-8 source are converted first.
  return {{0, "AL0001"},        {10, "1"},   {11, rowGrid},  {12, "255"},      {13, "16777215"},
          {14, "128"},           {15, heading}, {16, gbk::FromUtf8("宋体")}, {17, "12632256"},
          {18, "65280"},         {19, date},  {20, time},     {21, rowFont},    {23, rows},
          {24, gbk::FromUtf8("时间")}, {25, gbk::FromUtf8("日期")}, {26, gbk::FromUtf8("报警信息")}};
}

TEST_F(PartLooks, AlarmTableRowsFitThePanelsPage) {
  struct Case {
    const char* name;
    int command;
    int32_t panelModel;
    Lines lines;
    double height;
    int rows;  // as stored
  };
  // With these fonts the heading is 60 high and a row 52. The 480 page holds 60 + 8 x 52 = 476, as
  // a ninth row would need 528; the 272 page holds 60 + 4 x 52 = 268, as a fifth would need 320.
  const Case cases[] = {
      {"5 rows of 20 under a heading of 20", 53064, 0, AlarmLines("5", "0", "0"), 120, 5},
      {"20 rows of 52 cut to the 480 page", 53064, 0, AlarmLines("20", "5", "4"), 476, 8},
      {"20 rows of 52 cut to the 272 page", 53066, 12, AlarmLines("20", "5", "4"), 268, 4},
      {"no rows: the heading alone", 53066, 0, AlarmLines("0", "0", "0"), 20, 0},
  };
  int named = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the part is built, because the row count is cut to the page of this panel model.
    project::Tables().system.panelModel = c.panelModel;
    Lines lines = c.lines;
    const std::string name = "AL000" + std::to_string(++named);  // line 0 names the part
    lines[0] = name;
    vx::VxUnit* a = Build(c.command, lines);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(test::IdOf(*a), c.command == 53064 ? 32 : 34);
    EXPECT_EQ(gbk::FromUtf16(a->Name()), name);
    double top = 0, height = 0;
    a->get_Top(top);
    a->get_Height(height);
    EXPECT_DOUBLE_EQ(height, c.height);
    EXPECT_EQ(test::Lines(*a)[23], std::to_string(c.rows));
    // `rect2` spans all the rows together, so one row is its height divided by their number; the
    // test for zero rows avoids a division by zero.
    const double HH = Number(*a, "rect1.height"), RH = c.rows > 0 ? Number(*a, "rect2.height") / c.rows : 0;
    // One line lies under the heading and one under each row: 5 rows show L1 to L6, and a table
    // without rows still shows L1.
    EXPECT_EQ(ShownOf(*a, "L", 25), Range(1, c.rows + 1));
    for (int i = 0; i <= c.rows; ++i) EXPECT_DOUBLE_EQ(Number(*a, "L" + std::to_string(i + 1) + ".top"), top + HH + i * RH);
    EXPECT_EQ(test::Property(*a, u"L1.linecolor"), u"255");
    EXPECT_EQ(test::Property(*a, u"text3.fontcolor"), u"65280");
  }
}

TEST_F(PartLooks, AlarmTableHeadingsByTheShownColumns) {
  struct Case {
    const char* date;
    const char* time;
    std::vector<std::string> shown;  // headings and column lines
    double messageLeft, messageWidth;  // in ninths of the width
  };
  // Date and time take two ninths of the width each and the message column gets the rest: 9 - 2 -
  // 2 = 5 with both, 7 with one, 9 with neither. A single column is closed by LL1 whichever it is;
  // LL4 appears when both are shown.
  const Case cases[] = {
      {"1", "1", {"text1", "text2", "text3", "LL1", "LL4"}, 4, 5},
      {"1", "0", {"text1", "text3", "LL1"}, 2, 7},
      {"0", "1", {"text2", "text3", "LL1"}, 2, 7},
      {"0", "0", {"text3"}, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("date ") + c.date + ", time " + c.time);
    vx::VxUnit* a = Build(53064, AlarmLines("5", "1", "1", c.date, c.time, "0"));
    ASSERT_NE(a, nullptr);
    std::vector<std::string> shown;
    for (const char* u : {"text1", "text2", "text3", "LL1", "LL4"})
      if (Shown(*a, u)) shown.push_back(u);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(ShownOf(*a, "L", 25), std::vector<int>{});  // the row grid is off
    double left = 0, width = 0;
    a->get_Left(left);
    a->get_Width(width);
    EXPECT_NEAR(Number(*a, "text3.left"), left + c.messageLeft * width / 9, 1e-9);
    EXPECT_NEAR(Number(*a, "text3.width"), c.messageWidth * width / 9, 1e-9);
    if (std::string(c.time) == "1") {
      // Without the date column the time column moves to the left edge.
      EXPECT_NEAR(Number(*a, "text2.left"), left + (std::string(c.date) == "1" ? 2 : 0) * width / 9, 1e-9);
      EXPECT_EQ(test::Property(*a, u"text2.text"), u"时间");
    }
    EXPECT_DOUBLE_EQ(Number(*a, "text3.height"), 28);
    EXPECT_EQ(test::Property(*a, u"text3.fontsize"), u"24");
  }
}

TEST_F(PartLooks, HistoryDisplaysWaitForTheCollector) {
  // With no collector configured, a history part is refused: one message, and the screen keeps its
  // units.
  project::Tables().system.collectorCount = 0;
  const int before = Screen().UnitCount();
  for (int command : {53073, 53069}) {
    const size_t messages = e_.Messages().size();
    // The command reports success even when the part is refused, so the unit count and the message
    // tell the outcome.
    ASSERT_TRUE(e_.frame->Commands().Run(command));
    EXPECT_EQ(Screen().UnitCount(), before) << command;
    ASSERT_EQ(e_.Messages().size(), messages + 1);
    EXPECT_EQ(e_.Messages().back(), "历史数据资料未建立!");
  }
  // The toolbox's history parts ask the same.
  for (int kind : {77, 80}) {
    const size_t messages = e_.Messages().size();
    // The toolbox takes the part kind itself, 77 or 80, where the loop above used the command
    // numbers.
    e_.frame->OnToolboxItem(kind);
    EXPECT_EQ(Screen().UnitCount(), before) << kind;
    ASSERT_EQ(e_.Messages().size(), messages + 1);
    EXPECT_EQ(e_.Messages().back(), "历史数据资料未建立!");
  }
  // The same command goes through once a collector exists, which ties the refusal to this count.
  project::Tables().system.collectorCount = 1;
  e_.DropNextPart();
  ASSERT_TRUE(e_.frame->Commands().Run(53069));
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  EXPECT_EQ(test::IdOf(*Screen().UnitAt(before)), 77);
}

TEST_F(PartLooks, HistoryTrendIsDrawnAnewFromItsLines) {
  project::Tables().system.collectorCount = 1;
  const int before = Screen().UnitCount();
  e_.DropNextPart();
  ASSERT_TRUE(e_.frame->Commands().Run(53073));
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  vx::VxUnit* old = Screen().UnitAt(before);
  ASSERT_EQ(test::IdOf(*old), 80);
  // Fractional positions, so that the rebuilt graph shows whether they are cut off or rounded:
  // 30.75 must become 30, not 31.
  old->put_Left(30.75);
  old->put_Top(40.5);
  double width = 0, height = 0;
  // The size is read now because `Edit` replaces this unit; `old` is not used after it.
  old->get_Width(width);
  old->get_Height(height);
  // Two pens of their own colours and line types; the rest of the lines as inserted.
  Edit(old, {{79, "2"}, {14, "255"}, {19, "65280"}, {13, "2"}, {18, "3"}});
  ASSERT_EQ(Screen().UnitCount(), before + 1) << "the old graph is replaced";
  vx::VxUnit* g = Screen().UnitAt(Screen().UnitCount() - 1);
  EXPECT_EQ(g->Name(), u"HisTrend0000");
  EXPECT_EQ(test::IdOf(*g), 80);
  double l = 0, t = 0, w = 0, h = 0;
  g->get_Left(l);
  g->get_Top(t);
  g->get_Width(w);
  g->get_Height(h);
  EXPECT_EQ(l, 30);  // the fractions dropped
  EXPECT_EQ(t, 40);
  EXPECT_NEAR(w, std::trunc(width), 1.5);
  EXPECT_NEAR(h, std::trunc(height), 1.5);
  auto text = [&](const std::string& unit) {
    const auto v = parts::GetPropertyByPath(*g, unit + ".text");
    const std::u16string* s = v ? std::get_if<std::u16string>(&*v) : nullptr;
    return s != nullptr ? gbk::ToUtf8(gbk::FromUtf16(*s)) : std::string("(none)");
  };
  // The names run against the axes: the XText units hold the values, highest first, and the YText
  // units the times, a quarter of an hour apart.
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(text("XText" + std::to_string(i)), (std::vector<std::string>{"1000.0", "750.0", "500.0", "250.0", "0.0"}[size_t(i)]));
    EXPECT_EQ(text("YText" + std::to_string(i)), (std::vector<std::string>{"00:00", "00:15", "00:30", "00:45", "01:00"}[size_t(i)]));
  }
  EXPECT_EQ(test::Property(*g, u"Line_1.LineColor"), u"255");
  EXPECT_EQ(test::Property(*g, u"Line_2.LineColor"), u"65280");
  EXPECT_EQ(test::Property(*g, u"Line_1.LineType"), u"3");
  EXPECT_EQ(test::Property(*g, u"Line_2.LineType"), u"4");
  EXPECT_EQ(parts::FindUnitByPath(*g, "Line_3"), nullptr);
  EXPECT_NE(parts::FindUnitByPath(*g, "HisBackRect1"), nullptr);
  EXPECT_EQ(test::Lines(*g)[79], "2");
}

// A first page that applies the whole sheet itself, as a kind's own first page does: the
// lines as the pages left them go into the list of a copy of the part, and the copy takes
// the part's place on the screen.
class ApplyingFirstPage : public ui::PropertyPage {
 public:
  explicit ApplyingFirstPage(int dialog) : PropertyPage({dialog, "一般", 160, 80, {}}) {}
  // Works on a copy of the selected part in a local preview control. Any failure returns false
  // before the screen is touched.
  bool OnApply() override {
    vx::VxControl preview;
    preview.Design(u"");
    g_pSmView->CopySelectionToPreview(preview);
    if (preview.ActiveSheet() == nullptr || preview.ActiveSheet()->Selection().size() != 1) return false;
    // The current unit has to point at the copy before the write, so that the lines go there and
    // not into the part on the screen.
    g_currentUnit = preview.ActiveSheet()->Selection().front();
    if (!g_pSmView->WritePartProperties()) return false;
    // Done after the write, since the copy takes its lines along to the screen.
    g_pSmView->CopyPreviewToScreen(preview);
    return PropertyPage::OnApply();
  }
};

TEST_F(PartLooks, TheLookFollowsAFirstPageThatAppliesTheSheet) {
  project::Tables().system.collectorCount = 1;
  struct Case {
    const char* name;
    int command;
    int firstPage;
    Lines lines;
    std::function<void(vx::VxUnit&)> drawn;
  };
  // One kind per way of drawing, each with the id of its first page and a check that runs on the
  // part that ends up on the screen.
  const Case cases[] = {
      {"trend graph", 53060, 240, kTrendAxes,
       [](vx::VxUnit& g) {
         EXPECT_EQ(Texts(g, "ytxt", 20), (std::vector<std::string>{"1000.0", "750.0", "500.0", "250.0", "0.0"}));
         EXPECT_EQ(ShownOf(g, "L", 8), Range(1, 3));
       }},
      {"alarm table", 53064, 329, AlarmLines("5", "0", "0"),
       [](vx::VxUnit& a) {
         double height = 0;
         a.get_Height(height);
         EXPECT_DOUBLE_EQ(height, 120);
         EXPECT_EQ(ShownOf(a, "L", 25), Range(1, 6));
       }},
      {"history trend", 53073, 283, {{79, "2"}, {14, "255"}, {19, "65280"}},
       [](vx::VxUnit& h) {
         EXPECT_EQ(test::Property(h, u"Line_2.LineColor"), u"65280");
         EXPECT_EQ(parts::FindUnitByPath(h, "Line_3"), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PartPageMaker* had = FindPartPageMaker(c.firstPage);
    // Copied by value, because the registration below replaces what `had` points to. A page
    // without a maker gets an empty one back.
    const PartPageMaker kept = had != nullptr ? *had : PartPageMaker();
    SetPartPageMaker(c.firstPage, [&c](parts::PartPropertyImage&) { return std::make_unique<ApplyingFirstPage>(c.firstPage); });
    const int before = Screen().UnitCount();
    vx::VxUnit* inserted = Build(c.command, c.lines);
    SetPartPageMaker(c.firstPage, kept);
    ASSERT_NE(inserted, nullptr);
    ASSERT_EQ(Screen().UnitCount(), before + 1);
    // `inserted` is no longer on the screen, so it is looked up by its address and not read; the
    // unit that took its place is fetched from the end of the sheet.
    EXPECT_EQ(Screen().IndexOfUnit(inserted), -1) << "the page placed a new part";
    vx::VxUnit* placed = Screen().UnitAt(Screen().UnitCount() - 1);
    for (const auto& [line, text] : c.lines) EXPECT_EQ(test::Lines(*placed)[size_t(line)], text) << line;
    c.drawn(*placed);
  }
}

TEST(HisTrendLayout, MarginsAndTimeLabels) {
  HisTrendBuilder b;
  b.SetValueAxisPosition(0);
  // The margins are read after `ComputeLayout`, which is called again below once the axis settings
  // have changed.
  b.ComputeLayout();
  EXPECT_EQ(b.LeftMargin(), 70);
  EXPECT_EQ(b.RightMargin(), 35);
  EXPECT_EQ(b.BottomMargin(), 45);
  // A fresh builder spans one hour in four divisions, which gives a label every 15 minutes, both
  // ends included.
  EXPECT_EQ(b.FormatTimeLabels(), (std::vector<std::string>{"00:00", "00:15", "00:30", "00:45", "01:00"}));
  b.SetTimeFormat(1);
  // One minute in three divisions gives steps of 20 seconds and 3 + 1 = 4 labels, now with seconds
  // in the format.
  b.SetTimeRange(0, 1, 0);
  b.SetTimeDivisions(3, 0);
  EXPECT_EQ(b.FormatTimeLabels(), (std::vector<std::string>{"00:00:00", "00:00:20", "00:00:40", "00:01:00"}));
  // Zero divisions give no labels at all, not even the start time.
  b.SetTimeDivisions(0, 0);
  EXPECT_TRUE(b.FormatTimeLabels().empty());
  // Labels on the right only, no time labels: the margins follow.
  b.SetValueAxisPosition(1);
  // Turning the time labels off takes the bottom margin from 45 down to 20.
  b.SetTimeAxisShow(1, 0);
  b.ComputeLayout();
  EXPECT_EQ(b.LeftMargin(), 15);
  EXPECT_EQ(b.RightMargin(), 70);
  EXPECT_EQ(b.BottomMargin(), 20);
  // Without a canvas nothing is built.
  EXPECT_EQ(b.Build(true), nullptr);
}

}  // namespace
}  // namespace kv
