// The trend graph's and XY graph's sheets through the real main frame and view: a graph
// inserted with 53060 (trend) or 53061 (XY) and double-clicked opens its sheet with the
// general, pens, axis and visibility pages; OK writes the kind's 100 lines, the look on the
// screen follows them, a reopened sheet shows them again and they compile to the graph's
// record.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "address/check.h"
#include "address/link_settings.h"
#include "common/gbk.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/graphs/graph.h"
#include "pages/graphs/graph_axis.h"
#include "pages/graphs/graph_pages.h"
#include "pages/graphs/graph_pen.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/spin_button.h"
#include "parts/property_list.h"
#include "engine/api/control.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "view/visibility_page.h"

#include <QToolButton>

namespace kv::pages {
namespace {

using namespace test;
using G = CGraph;
using A = CGraphXYAxle;

// The open sheet and its four pages, already cast to their types. These are references, so they
// are for use inside the edit callback only.
struct GraphSheet {
  ui::PropertySheet& sheet;
  CGraph& general;
  CGraphPen& pens;
  CGraphXYAxle& axis;
  VisibilityPage& visibility;
};

// Pen n's controls.
const PenControls& Pen(int n) { return CGraphPen::Controls()[size_t(n - 1)]; }

// Handling one event can post another, so the queue is run three times before a test looks at what
// follows from a change.
void PumpEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Fixture of the graph tests: Insert places a graph, EditGraph opens its sheet and hands the typed
// pages to a callback, and Placed and Lines then read what the sheet left on the screen. Message
// boxes are collected, so a test compares the texts from a count it took earlier.
class GraphPages : public ::testing::Test, public PageSheets {
 protected:
  GraphPages() { RegisterGraphPages(); }

  // Finds the pages by their position in the sheet, 0 to 3, so a change of page order has to be
  // made here too. The result is Edit's, which the tests assert, since a callback that never ran
  // would check nothing.
  bool EditGraph(vx::VxUnit* unit, const std::function<void(GraphSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CGraph>(sheet, 0);
      auto* pens = PageOf<CGraphPen>(sheet, 1);
      auto* axis = PageOf<CGraphXYAxle>(sheet, 2);
      auto* visibility = PageOf<VisibilityPage>(sheet, 3);
      // A failed ASSERT leaves only this lambda: edit is then not called, and no reference below
      // is bound to a null page.
      ASSERT_TRUE(general != nullptr && pens != nullptr && axis != nullptr && visibility != nullptr);
      GraphSheet s{sheet, *general, *pens, *axis, *visibility};
      edit(s);
    });
  }

  // The three addresses every OK needs.
  static void Addresses(GraphSheet& s) {
    s.general.SetItemText(G::kIdReadTrigger, "LB10");
    s.general.SetItemText(G::kIdReadAddress, "LW100");
    s.general.SetItemText(G::kIdClearTrigger, "LB11");
  }

  // Reads the "visible" property of a named unit inside the part, "L3" becoming "L3.visible". A
  // true value may be spelled in three ways; every other text counts as hidden.
  static bool Shown(vx::VxUnit& part, const std::string& unit) {
    const std::u16string path = gbk::ToUtf16(unit + ".visible");
    const std::u16string shown = Property(part, path.c_str());
    return shown == u"1" || shown == u"true" || shown == u"-1";
  }
};

// Follows one trend graph through each stage in turn: the edited sheet, the stored lines, the look
// on the screen, the saved and reopened project, and the compiled record. Later stages compare
// with the lines read after the first OK.
TEST_F(GraphPages, TrendSheetWritesItsLinesTheLookFollowsAndTheyCompile) {
  vx::VxUnit* part = Insert(53060);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditGraph(part, [&](GraphSheet& s) {
    EXPECT_EQ(s.sheet.Caption(), "趋势图");
    CGraph& g = s.general;
    EXPECT_FALSE(g.IsXY());
    // Signed words, so that the Y axis can start below 0.
    g.SetItemSel(G::kIdDataType, 2);
    // The change is sent by hand after the selection is set. It comes before the pens' limits are
    // typed, because a change of data type puts a typed minimum back to its accepted text.
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    Addresses(s);
    g.SetItemText(G::kIdGroups, "3");
    // The pens page follows the count when the field is left, so the loss of focus is sent too;
    // with 3 groups, pen 3 stays and pen 4 goes.
    g.SendCommand(G::kIdGroups, ui::Notify::KillFocus);
    EXPECT_TRUE(s.pens.IsItemVisible(Pen(3).minimum));
    EXPECT_FALSE(s.pens.IsItemVisible(Pen(4).minimum));
    EXPECT_FALSE(s.pens.IsItemVisible(Pen(4).style));
    g.SetItemText(G::kIdPoints, "100");
    g.SetItemText(G::kIdSampleTime, "2");
    g.Click(G::kIdRightToLeft);
    g.Click(G::kIdMarks);  // off
    g.SetItemColor(G::kIdBackColor, draw::Color(255));
    g.SetItemColor(G::kIdBaseColor, draw::Color(16777215));
    // Lets the events of the colour changes run before the preview is read.
    PumpEvents();
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(Property(*g.Part(), u"rect1.backcolor"), u"255") << "the preview follows the colour";
    s.pens.SetItemText(Pen(2).minimum, "10");
    s.pens.SetItemText(Pen(2).maximum, "500");
    s.pens.SetItemSel(Pen(2).style, 3);
    s.pens.SetItemColor(Pen(2).colour, draw::Color(65280));
    s.axis.SetItemText(A::kIdYMin, "-50");
    s.axis.SetItemText(A::kIdYMax, "2000");
    s.axis.Click(A::kIdXGrid);  // off
    s.axis.SetItemText(A::kIdYMain, "5");
    s.axis.SetItemSel(A::kIdYFont, 2);
    s.sheet.Click(ui::kIdOk);
    // The loop has ended only if no check refused the OK.
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  PumpEvents();
  // The apply replaces the part on the screen, so the part inserted above must not be used from
  // here on; the new one is looked up.
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 31);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 100u);
  const std::pair<size_t, const char*> expected[] = {
      {14, "10"},    {15, "500"}, {16, "3"},  {17, "65280"}, {43, "255"}, {44, "2"},   {48, "LB"},
      {49, "10"},    {53, "LW"},  {54, "100"}, {55, "3"},   {56, "100"}, {57, "1"},   {58, "0"},
      {59, "1"},     {60, "16777215"}, {61, "2"}, {65, "LB"}, {66, "11"}, {68, "0"},  {79, "5"},
      {82, "2"},     {83, "-50"}, {84, "2000"}, {85, "4"},   {86, "1"}};
  for (const auto& [line, text] : expected) EXPECT_EQ(lines[line], text) << line;
  // The trend graph's own lines end at 86; the rest are reserved and must be "0".
  for (size_t i = 87; i < 100; ++i) EXPECT_EQ(lines[i], "0") << i;

  // The look on the screen: three curves, the second green, the Y labels from the new
  // maximum down, no X grid lines.
  EXPECT_TRUE(Shown(*placed, "L3"));
  EXPECT_FALSE(Shown(*placed, "L4"));
  EXPECT_EQ(Property(*placed, u"L2.linecolor"), u"65280");
  EXPECT_EQ(Property(*placed, u"ytxt1.text"), u"2000.0");
  EXPECT_EQ(Property(*placed, u"ytxt6.text"), u"-50.0");
  EXPECT_FALSE(Shown(*placed, "xline_M2"));
  EXPECT_TRUE(Shown(*placed, "yline_M2"));
  EXPECT_EQ(Property(*placed, u"rect1.backcolor"), u"255");

  // Saved and reopened, the list is the same; the sheet shows it again.
  e_.view->SaveProject();
  // Opening the project again ends the life of the units found so far, so the part is looked up
  // anew below.
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = Placed();
  ASSERT_EQ(IdOf(*reopened), 31);
  EXPECT_EQ(Lines(*reopened), lines);
  // This callback only reads and never presses OK, so the sheet closes as cancelled.
  ASSERT_TRUE(EditGraph(reopened, [&](GraphSheet& s) {
    EXPECT_EQ(s.general.ItemText(G::kIdGroups), "3");
    EXPECT_EQ(s.general.ItemText(G::kIdReadAddress), "LW100");
    EXPECT_EQ(s.general.ItemCheck(G::kIdRightToLeft), 1);
    EXPECT_EQ(s.general.ItemCheck(G::kIdLeftToRight), 0);
    EXPECT_EQ(s.general.ItemCheck(G::kIdMarks), 0);
    EXPECT_EQ(s.pens.ItemText(Pen(2).maximum), "500");
    EXPECT_EQ(s.pens.ItemSel(Pen(2).style), 3);
    // The stored count of 3 hides pen 4 as soon as the sheet opens, with no loss of focus sent
    // here.
    EXPECT_FALSE(s.pens.IsItemVisible(Pen(4).minimum));
    EXPECT_EQ(s.axis.ItemText(A::kIdYMin), "-50");
    EXPECT_EQ(s.axis.ItemCheck(A::kIdXGrid), 0);
    EXPECT_FALSE(s.axis.IsItemVisible(A::kIdXGridColour));
  }));
  EXPECT_EQ(Lines(*Placed()), lines) << "a cancelled sheet writes nothing";

  AddressConverters converters;
  const compiler::EncodedPart record =
      compiler::EncodePart(31, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[5], 3);  // data groups
  // Numbers of two bytes have the high byte first: 100 is stored as 0 and 100.
  EXPECT_EQ(record.record[6] * 256 + record.record[7], 100);
  EXPECT_EQ(record.record[8], 1);  // right to left
  EXPECT_EQ(record.record[9], 0);  // no marks
  EXPECT_EQ(record.record[186] * 256 + record.record[187], 2);
  // Pen 2 from byte 47: its maximum's value at 54, its style at 61.
  const auto be32 = [&](size_t at) {
    // Each byte is widened to unsigned before its shift, so a high byte of 128 or more cannot
    // overflow a signed int. The maximum 500 is 0, 0, 1, 244, that is 256 + 244.
    return uint32_t(record.record[at]) << 24 | uint32_t(record.record[at + 1]) << 16 |
           uint32_t(record.record[at + 2]) << 8 | record.record[at + 3];
  };
  EXPECT_EQ(be32(47), 10u);
  EXPECT_EQ(be32(54), 500u);
  EXPECT_EQ(record.record[61], 3);
}

TEST_F(GraphPages, XYSheetWritesBothRangesAndAnEmptyLine57) {
  vx::VxUnit* part = Insert(53061);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditGraph(part, [&](GraphSheet& s) {
    EXPECT_EQ(s.sheet.Caption(), "XY曲线图");
    EXPECT_TRUE(s.general.IsXY());
    EXPECT_EQ(s.general.Item(G::kIdLeftToRight), nullptr);
    EXPECT_EQ(s.general.ItemAs<ui::SpinButton>(G::kIdSampleTimeSpin)->Low(), 2);
    EXPECT_TRUE(s.axis.IsXY());
    Addresses(s);
    s.general.SetItemText(G::kIdGroups, "2");
    s.general.SetItemText(G::kIdSampleTime, "1");  // typed, the spin's low end is 2
    s.axis.SetItemText(A::kIdXMin, "100");
    s.axis.SetItemText(A::kIdXMax, "300");
    s.axis.SetItemText(A::kIdXTotal, "5");
    s.axis.SetItemText(A::kIdXDecimals, "2");
    s.axis.SetItemText(A::kIdYMax, "50");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 30);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 100u);
  const std::pair<size_t, const char*> expected[] = {{55, "2"},   {57, ""},  {61, "1"},  {75, "100"},
                                                     {76, "300"}, {77, "5"}, {78, "2"},  {87, "0"},
                                                     {88, "50"},  {89, "4"}, {90, "1"}};
  for (const auto& [line, text] : expected) EXPECT_EQ(lines[line], text) << line;
  for (size_t i = 91; i < 100; ++i) EXPECT_EQ(lines[i], "0") << i;
  // The X labels start from the minimum, 100 with two decimals, whereas the trend graph's first Y
  // label is the maximum.
  EXPECT_EQ(Property(*placed, u"xtxt1.text"), u"100.00");
  EXPECT_TRUE(Shown(*placed, "L2"));
  EXPECT_FALSE(Shown(*placed, "L3"));

  AddressConverters converters;
  const compiler::EncodedPart record =
      compiler::EncodePart(30, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[5], 2);
}

// Each case spoils a new graph's sheet, presses for OK and expects one message. Together they fix
// the order of the checks: the Y range comes before the addresses, and the pens' ranges after
// them.
TEST_F(GraphPages, RefusedOkShowsTheFirstFaultAndWritesNothing) {
  vx::VxUnit* part = Insert(53060);
  ASSERT_NE(part, nullptr);
  auto pen = [](GraphSheet& s, int n, const char* low, const char* high) {
    s.pens.SetItemText(Pen(n).minimum, low);
    s.pens.SetItemText(Pen(n).maximum, high);
  };
  auto yRange = [](GraphSheet& s, const char* low, const char* high) {
    s.axis.SetItemText(A::kIdYMin, low);
    s.axis.SetItemText(A::kIdYMax, high);
  };
  // A case holds its name, the edit that makes the fault, the messages expected and, for some, a
  // check of where the focus went.
  const Refusal<GraphSheet> cases[] = {
      {"Y minimum above the maximum, before the addresses",
       [&](GraphSheet& s) {
         // Two faults are made at once and only the range's message is expected, which shows that
         // the Y range is checked first.
         s.general.SetItemText(G::kIdReadAddress, "");
         yRange(s, "100", "50");
       },
       {"最小值大于最大值!"},
       [](GraphSheet& s) { EXPECT_EQ(s.axis.FocusedItem(), A::kIdYMin); }},
      {"emptied Y maximum, found by the minimum's check", [&](GraphSheet& s) { yRange(s, "0", ""); },
       {"请输入一正整数给下列项目：\n\nY轴-最大值"}},
      {"Y maximum beyond the data type", [&](GraphSheet& s) { yRange(s, "0", "70000"); },
       {"请输入一正整数给下列项目：\n\nY轴-最大值"}},
      {"empty read address", [&](GraphSheet& s) { s.general.SetItemText(G::kIdReadAddress, ""); },
       {"读取地址不能为空"}},
      {"a word as the read trigger",
       [&](GraphSheet& s) {
         // The good addresses go in first; called after the next line, this would overwrite the
         // wrong trigger with "LB10".
         Addresses(s);
         s.general.SetItemText(G::kIdReadTrigger, "LW3");
       },
       {"读取之触发位地址输入有误，请重新输入!"}},
      {"visibility bit", [&](GraphSheet& s) {
         Addresses(s);
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       {"显现页面-受控位地址不能为空"}},
      {"pen 3 minimum above its maximum",
       [&](GraphSheet& s) {
         // The addresses are filled in so that the sheet gets as far as the pens' ranges; an
         // address refusal would otherwise come first.
         Addresses(s);
         pen(s, 3, "500", "100");
       },
       {"最小值大于最大值!"},
       [](GraphSheet& s) { EXPECT_EQ(s.pens.FocusedItem(), Pen(3).minimum); }},
      {"pen 2 maximum emptied",
       [&](GraphSheet& s) {
         // The fault is met as the partner while the minimum is checked, yet the focus has to land
         // on the emptied maximum.
         Addresses(s);
         pen(s, 2, "0", "");
       },
       {"请输入一正整数给下列项目：\n\n最大值"},
       [](GraphSheet& s) { EXPECT_EQ(s.pens.FocusedItem(), Pen(2).maximum); }},
      {"a hidden pen is checked as well",
       [&](GraphSheet& s) {
         // Pen 8 is not among the pens shown for a new graph. An emptied minimum is the checked
         // side itself, so its text says "正确数", where the emptied maximum above gets "正整数".
         Addresses(s);
         pen(s, 8, "", "1000");
       },
       {"请输入一正确数给下列项目：\n\n最小值"}},
  };
  ExpectRefusals<GraphSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(GraphSheet&)>& e) { return EditGraph(unit, e); },
      cases);
}

// All the steps share one open sheet, so each starts from the values the one before it left; the
// sheet is never confirmed.
TEST_F(GraphPages, FieldsAreCorrectedAsTheyAreTyped) {
  vx::VxUnit* part = Insert(53060);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditGraph(part, [&](GraphSheet& s) {
    CGraph& g = s.general;
    // The text typed, the text the field must hold straight afterwards, and the messages shown. An
    // empty list of messages means a silent correction, as 9 pens becoming 8.
    const struct {
      const char* name;
      ui::Dialog* page;
      int edit;
      const char* typed;
      const char* after;
      std::vector<std::string> messages;
    } cases[] = {
        {"one point", &g, G::kIdPoints, "1", "60", {"请输入一个2-255之间的数据点数,否则初始值为:60"}},
        {"no points", &g, G::kIdPoints, "", "60", {"请输入一个数据点数,否则初始值为:60"}},
        {"letters as points", &g, G::kIdPoints, "a", "60", {"请输入一个正确的数据点数,否则初始值为:60"}},
        {"sample time 256", &g, G::kIdSampleTime, "256", "1", {"请输入一个1-255之间的采样时间,否则初始值为:1"}},
        {"no sample time", &g, G::kIdSampleTime, "", "1", {"请输入一个采样时间,否则初始值为:1"}},
        {"sample time 0", &g, G::kIdSampleTime, "0", "1", {"请输入一个1-255之间的采样时间,否则初始值为:1"}},
        {"nine pens", &g, G::kIdGroups, "9", "8", {}},
        {"pens of letters", &g, G::kIdGroups, "x", "1", {"请输入一个正确的数值,否则设置为最小值!"}},
        {"Y total digits 12", &s.axis, A::kIdYTotal, "12", "10", {"请输入一个1和10之间的整数"}},
        {"Y decimals 3", &s.axis, A::kIdYDecimals, "3", "0", {"请输入一个0到2的整数"}},
        {"Y decimals 01", &s.axis, A::kIdYDecimals, "01", "0", {}},
        {"X main divisions 11", &s.axis, A::kIdXMain, "11", "10", {}},
        {"Y minor divisions 5", &s.axis, A::kIdYMinor, "5", "3", {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Counted anew for each case, so that only its own messages are compared.
      const size_t seen = MessageCount();
      c.page->SetItemText(c.edit, c.typed);
      EXPECT_EQ(c.page->ItemText(c.edit), c.after);
      EXPECT_EQ(MessagesFrom(seen), c.messages);
    }
    // Decimals above the total: the decimals go back to 0.
    s.axis.SetItemText(A::kIdYTotal, "2");
    // Counted after the total of 2 is set, so the single message expected belongs to the two
    // changes that follow.
    size_t seen = MessageCount();
    s.axis.SetItemText(A::kIdYDecimals, "2");
    s.axis.SetItemText(A::kIdYTotal, "1");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一个比小数位数大的整数"});

    // The spins of groups and points go round at their ends.
    g.SetItemText(G::kIdGroups, "8");
    // One step up from the highest count, 8, gives 1, and one step down from 1 gives 8 again.
    g.ItemAs<ui::SpinButton>(G::kIdGroupsSpin)->UpButton()->click();
    EXPECT_EQ(g.ItemText(G::kIdGroups), "1");
    g.ItemAs<ui::SpinButton>(G::kIdGroupsSpin)->DownButton()->click();
    EXPECT_EQ(g.ItemText(G::kIdGroups), "8");
    // 2 is the lowest number of points the field takes, so one step down from it goes round to
    // 255.
    g.SetItemText(G::kIdPoints, "2");
    g.ItemAs<ui::SpinButton>(G::kIdPointsSpin)->DownButton()->click();
    EXPECT_EQ(g.ItemText(G::kIdPoints), "255");

    // Leaving the group count with a count outside 1..8 shows the pens as they were.
    g.SetItemText(G::kIdGroups, "2");
    g.SendCommand(G::kIdGroups, ui::Notify::KillFocus);
    EXPECT_FALSE(s.pens.IsItemVisible(Pen(3).colour));
    EXPECT_TRUE(s.pens.IsItemVisible(Pen(1).colour));
    seen = MessageCount();
    g.SetItemText(G::kIdGroups, "0");  // corrected to a count as it is typed
    g.SendCommand(G::kIdGroups, ui::Notify::KillFocus);
    // Only the disappearance of the 0 is checked, not which count replaced it.
    EXPECT_NE(g.ItemText(G::kIdGroups), "0");

    // A pen's typed minimum goes back to its accepted text when the data type changes.
    s.pens.SetItemText(Pen(1).minimum, "77");
    g.SetItemSel(G::kIdDataType, 2);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(s.pens.ItemText(Pen(1).minimum), "0");

    // An axis's scale and grid off hide its colours, divisions and labels; the other axis
    // keeps its controls.
    s.axis.Click(A::kIdXScale);
    EXPECT_FALSE(s.axis.IsItemVisible(A::kIdXColour));
    EXPECT_TRUE(s.axis.IsItemVisible(A::kIdXMain));
    // With the scale off, the divisions stayed because the grid still needs them; with both off,
    // the divisions and labels go as well.
    s.axis.Click(A::kIdXGrid);
    for (int id : {A::kIdXGridColour, A::kIdXMain, A::kIdXLabels, A::kIdXFont}) EXPECT_FALSE(s.axis.IsItemVisible(id)) << id;
    EXPECT_TRUE(s.axis.IsItemVisible(A::kIdYColour));
    EXPECT_TRUE(s.axis.IsItemVisible(A::kIdYMin));
    // The Y range goes with the labels, while the divisions stay for the scale and grid, which are
    // still on.
    s.axis.Click(A::kIdYLabels);
    EXPECT_FALSE(s.axis.IsItemVisible(A::kIdYMin));
    EXPECT_TRUE(s.axis.IsItemVisible(A::kIdYMain));
  }));
}

// A list cut short after line 60 is a damaged part: the double-click says so, opens no
// sheet and leaves the list as it is.
TEST_F(GraphPages, AShortListIsReportedAndLeftAsItIs) {
  vx::VxUnit* part = Insert(53060);
  ASSERT_NE(part, nullptr);
  std::vector<std::string> lines = Lines(*part);
  lines.resize(61);
  std::string list;
  // The list is stored as one text in which every line, the last included, ends with a carriage
  // return and a line feed.
  for (const std::string& line : lines) list += line + "\r\n";
  part->SetDescription(gbk::ToUtf16(list));
  const std::u16string before = part->Description();
  const size_t seen = MessageCount();
  // Whatever would open is closed, so that a sheet cannot hold the test.
  ui::QueueModalActionForTesting([](QWidget* window) {
    if (auto* dialog = dynamic_cast<ui::Dialog*>(window)) dialog->EndDialog(ui::kIdCancel);
  });
  // The double-click notification below names no part, so the part has to be the selected one.
  Screen().ClearSelection();
  Screen().Select(part);
  vx::VxOnHostNotification(&Doc(), vx::kNotifyDblClick, 0, nullptr);
  // The queued action is used up by the first modal window; one still pending means that none
  // appeared.
  EXPECT_EQ(ui::PendingModalActionsForTesting(), 1) << "no sheet opened";
  EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{parts::kDamagedPartText});
  EXPECT_EQ(part->Description(), before);
  // The closing action goes with a dialog of its own.
  if (ui::PendingModalActionsForTesting() > 0) ui::Dialog(ui::DialogTemplate{1, "", 20, 20, {}}).DoModal();
}

// Insert overwrites lines of the new graph by index: 44 is the data type, 55 the number of groups
// and 12 the style of pen 1. A pen takes four lines, so pen 2's style is at 16.
TEST_F(GraphPages, StoredValuesOutsideTheirListsOpenAsTheFirstEntry) {
  vx::VxUnit* part = Insert(53060, {{44, "9"}, {12, "12"}, {55, "12"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditGraph(part, [&](GraphSheet& s) {
    EXPECT_EQ(s.general.ItemSel(G::kIdDataType), 0);
    EXPECT_EQ(s.pens.ItemSel(Pen(1).style), 0);
    // A count outside 1..8 leaves the template's pens: 1 to 4 shown.
    EXPECT_TRUE(s.pens.IsItemVisible(Pen(4).minimum));
    EXPECT_FALSE(s.pens.IsItemVisible(Pen(5).minimum));
  }));
}

// A PLC whose bits are numbered like "0.00" (word and bit): a new graph's read trigger is
// its first bit and its clear trigger the next one in that notation, which the PLC takes.
TEST_F(GraphPages, ANewGraphOnAPlcOfDottedBitsIsTakenAsItComes) {
  // Searches for the first family whose bits are written with two digits after the dot, so the
  // test is not tied to a family number. The loop ends once one is found.
  int32_t family = -1;
  for (int32_t f = 0; f < kv::kPlcFamilyCount && family < 0; ++f) {
    for (const address::AcceptedKind& k : address::AcceptedKinds(f, 0)) {
      if (k.result != 0) continue;
      // A result of 0 means the address is accepted: the family must refuse "0" and "0.0" and take
      // "0.00". Only the first kind with result 0 is tried before the break.
      if (address::ValidateAddress(f, 0, k.kind, "0") != 0 && address::ValidateAddress(f, 0, k.kind, "0.0") != 0 &&
          address::ValidateAddress(f, 0, k.kind, "0.00") == 0)
        family = f;
      break;
    }
  }
  ASSERT_GE(family, 0) << "no family of dotted bits";
  SCOPED_TRACE(family);
  // Set before the graphs are inserted, because a new graph takes its first addresses from the PLC
  // of the link.
  project::Tables().links[0].deviceMaker = family;
  project::Tables().links[0].deviceModel = 0;
  for (int command : {53060, 53061}) {
    SCOPED_TRACE(command);
    vx::VxUnit* part = Insert(command);
    ASSERT_NE(part, nullptr);
    const std::vector<std::string> before = Lines(*part);
    EXPECT_EQ(before[49], "0.00");
    EXPECT_EQ(before[66], "0.01");
    const size_t seen = MessageCount();
    ASSERT_TRUE(EditGraph(part, [&](GraphSheet& s) {
      // Nothing is edited: the addresses a new graph comes with must pass the sheet's checks by
      // themselves.
      s.sheet.Click(ui::kIdOk);
      EXPECT_FALSE(s.sheet.InModalLoop());
    }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*Placed());
    EXPECT_EQ(lines[66], "0.01");
    AddressConverters converters;
    // Command 53060 makes kind 31 and 53061 kind 30; the encoder has to take the dotted addresses
    // for both.
    const compiler::EncodedPart record =
        compiler::EncodePart(command == 53060 ? 31 : 30, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
    EXPECT_TRUE(record.Ok()) << record.error;
  }
}

}  // namespace
}  // namespace kv::pages
