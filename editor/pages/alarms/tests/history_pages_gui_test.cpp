// The history trend graph's and the history data display's pages through the real frame
// and view: parts placed with their insert commands over a collector of three items, their
// sheets opened by a double-click, controls set by id, OK; the lines written, the graph
// drawn anew from them, the table's picture in the edited part's place; the refusals; and
// parts whose collector is gone.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/alarms/alarm_pages.h"
#include "pages/alarms/history_data_pages.h"
#include "pages/alarms/history_trend_pages.h"
#include "parts/property_path.h"
#include "platform/ui/property_sheet.h"
#include "project/tables.h"

namespace kv::pages {
namespace {

using test::Lines;
using test::PageOf;
using test::Property;

// Runs both kinds of sheet over a collector set up in the shared project tables, from which the
// pages take their lists: three channel names give three pen sources and three item boxes. The
// fixture therefore fills the tables before a test inserts a part. Accepted edits are read back
// through Placed(), as OK can put another part where the edited one was; refusals go through one
// helper that wants an open sheet, a single message and unchanged lines. The last test changes the
// tables between edits, so parts meet a collector other than the one they were inserted with.
constexpr int kCmdHistoryTrend = 53073;
constexpr int kCmdHistoryData = 53069;

// The notification lets the other controls follow the choice: the trend test counts on it for pen
// rows to appear when the pen count changes.
void Choose(ui::Dialog& d, int id, int item) {
  d.SetItemSel(id, item);
  d.SendCommand(id, ui::Notify::SelChange);
}

class HistoryPages : public ::testing::Test, public test::PageSheets {
 protected:
  HistoryPages() {
    RegisterAlarmPages();
    project::ProjectTables& t = project::Tables();
    t.system.collectorCount = 1;
    t.collector.collectorName = gbk::FromUtf8("炉温");
    // Serves as the number of items, so it has to agree with the three names set below. Names go
    // in as GBK, like the text in a part's lines, and the pages show them as UTF-8.
    t.collector.sampleLength = 3;
    const char* names[] = {"温度", "压力", "流量"};
    for (int i = 0; i < 3; ++i) t.collector.channels[size_t(i)].channelName = gbk::FromUtf8(names[i]);
  }
  // The lines a refused OK must leave as they were.
  void ExpectRefused(vx::VxUnit* part, const std::function<void(ui::PropertySheet&)>& edit, const char* message) {
    const std::vector<std::string> before = Lines(*part);
    const size_t seen = MessageCount();
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& s) {
      edit(s);
      s.Click(ui::kIdOk);
      EXPECT_TRUE(s.InModalLoop()) << message;
    }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{message});
    EXPECT_EQ(Lines(*part), before) << message;
  }
};

TEST_F(HistoryPages, TrendPagesWriteTheirLinesAndTheGraphIsDrawnFromThem) {
  vx::VxUnit* graph = Insert(kCmdHistoryTrend);
  ASSERT_NE(graph, nullptr);
  using P = CPageHisTrendPen;
  using X = CPageHisTrendXY;
  ASSERT_TRUE(Edit(graph, [&](ui::PropertySheet& s) {
    auto* g = PageOf<CPageHisTrend>(s, 0);
    auto* pens = PageOf<P>(s, 1);
    auto* axes = PageOf<X>(s, 2);
    ASSERT_TRUE(g != nullptr && pens != nullptr && axes != nullptr) << s.Caption();
    EXPECT_EQ(s.Caption(), "历史趋势图");
    // The preview shows the graph itself, its frame in the background colour of line 76.
    {
      vx::VxSheet* shown = g->Preview().ActiveSheet();
      ASSERT_TRUE(shown != nullptr && shown->UnitCount() > 0);
      vx::VxUnit& previewed = *shown->UnitAt(0);
      EXPECT_NE(parts::FindUnitByPath(previewed, "HisBackRect1"), nullptr) << "the graph's plot area";
      EXPECT_EQ(parts::FindUnitByPath(previewed, "SHAPE0"), nullptr) << "no button outline";
      auto* element = dynamic_cast<vx::VxElement*>(&previewed);
      ASSERT_TRUE(element != nullptr && element->UnitCount() > 0);
      // The stored line is text, so it is turned into a number for the comparison. at() throws if
      // the part has too few lines, where an index would read past the end.
      EXPECT_EQ(parts::GetNumberByPath(*element->UnitAt(0), "BackColor"), std::atof(Lines(*graph).at(76).c_str()));
    }
    ASSERT_EQ(g->ItemCount(CPageHisTrend::kIdCollector), 1);
    EXPECT_EQ(g->ItemString(CPageHisTrend::kIdCollector, 0), "炉温");
    EXPECT_EQ(g->ItemSel(CPageHisTrend::kIdCollector), 0);
    EXPECT_EQ(g->ItemSel(CPageHisTrend::kIdPenCount), 0);
    // The table of ids counts from 0, so entry 1 is the row of pen 2.
    EXPECT_FALSE(pens->IsItemVisible(P::kPenIds[1].source)) << "one pen";
    ASSERT_EQ(pens->ItemCount(P::kPenIds[0].source), 3);
    EXPECT_EQ(pens->ItemString(P::kPenIds[0].source, 2), "流量");
    Choose(*g, CPageHisTrend::kIdPenCount, 2);
    s.SetActivePage(1);
    EXPECT_TRUE(pens->IsItemVisible(P::kPenIds[2].source));
    EXPECT_FALSE(pens->IsItemVisible(P::kPenIds[3].source));
    pens->SetItemSel(P::kPenIds[1].source, 1);
    pens->SetItemText(P::kPenIds[1].minimum, "-5");
    pens->SetItemText(P::kPenIds[1].maximum, "5");
    pens->SetItemColor(P::kPenIds[2].colour, draw::Color(0x0000FF));
    s.SetActivePage(2);
    // Both boxes of the time axis off: every other control of that axis goes.
    axes->Click(X::kIdTimeScale);
    // One box of the time axis is still ticked here, which is enough to keep the hours; they go
    // only with the second click. The minimum belongs to the other axis and stays.
    EXPECT_TRUE(axes->IsItemVisible(X::kIdHours));
    axes->Click(X::kIdTimeGrid);
    EXPECT_FALSE(axes->IsItemVisible(X::kIdHours));
    EXPECT_FALSE(axes->IsItemVisible(X::kIdTimeMain));
    EXPECT_TRUE(axes->IsItemVisible(X::kIdMinimum));
    // Equal bounds are accepted, as only a maximum below the minimum is refused. The value also
    // shows that a leading minus passes.
    axes->SetItemText(X::kIdMinimum, "-100");
    axes->SetItemText(X::kIdMaximum, "-100");
    s.Click(ui::kIdOk);
    EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(MessagesFrom(0));
  }));
  vx::VxUnit* drawn = Placed();
  ASSERT_EQ(test::IdOf(*drawn), 80);
  const std::vector<std::string> lines = Lines(*drawn);
  ASSERT_EQ(lines.size(), 110u);
  EXPECT_EQ(lines[78], "0") << "the collector";
  EXPECT_EQ(lines[79], "3");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.begin() + 20),
            (std::vector<std::string>{"1", "-5", "5", "0", lines[19]}));
  EXPECT_EQ(lines[24], "255") << "pen 3's colour";
  EXPECT_EQ(lines[35], "0") << "pen 6's lines are written too";
  // Pen 6 starts at 10 + 5 * 5 = 35, so this is its maximum, stored although only three pens are
  // in use.
  EXPECT_EQ(lines[37], "1000");
  EXPECT_EQ(lines[50], "0");
  EXPECT_EQ(lines[51], "0");
  EXPECT_EQ(lines[70], "-100");
  EXPECT_EQ(lines[71], "-100");
  for (size_t i = 80; i < 110; ++i) EXPECT_EQ(lines[i], "0") << i;
  // The graph is drawn from the lines: three pens, the third in its colour.
  EXPECT_EQ(Property(*drawn, u"Line_3.LineColor"), u"255");
  EXPECT_EQ(Property(*drawn, u"Line_4.LineColor"), u"<none>");
}

TEST_F(HistoryPages, TrendRefusalsKeepTheSheetOpenAndTheLines) {
  vx::VxUnit* graph = Insert(kCmdHistoryTrend);
  ASSERT_NE(graph, nullptr);
  using P = CPageHisTrendPen;
  using X = CPageHisTrendXY;
  struct Case {
    const char* name;
    int page;
    int control;
    const char* text;
    const char* message;
  };
  // Each case spoils one field and leaves the rest as stored, so a maximum of -1 is refused
  // because of the untouched minimum. "1e3" would be a number to atof, but a letter is refused, as
  // is a second decimal point.
  const Case cases[] = {
      {"pen maximum below minimum", 1, P::kPenIds[0].maximum, "-1", "曲线1#，最大值小于最小值!"},
      {"pen maximum empty", 1, P::kPenIds[0].maximum, "", "曲线1#，请输入数字!"},
      {"pen minimum with a letter", 1, P::kPenIds[0].minimum, "1e3", "曲线1#，请输入数字!"},
      {"axis minimum with a letter", 2, X::kIdMinimum, "1e3", "XY轴：最大值/最小值请输入数字！"},
      {"axis minimum with two points", 2, X::kIdMinimum, "1.2.3", "XY轴：最大值/最小值请输入数字！"},
      {"axis maximum below minimum", 2, X::kIdMaximum, "-0.5", "XY轴：最大值小于最小值！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused edit leaves the part in place, so the same pointer serves all cases.
    ExpectRefused(
        graph,
        [&](ui::PropertySheet& s) {
          // The cases span two page classes; setting a text by id needs no more than their common
          // base.
          auto* page = dynamic_cast<ui::Dialog*>(s.Page(c.page));
          ASSERT_NE(page, nullptr);
          page->SetItemText(c.control, c.text);
        },
        c.message);
  }
}

TEST_F(HistoryPages, TrendDigitsAndDecimalsCorrectEachOther) {
  vx::VxUnit* graph = Insert(kCmdHistoryTrend);
  ASSERT_NE(graph, nullptr);
  using X = CPageHisTrendXY;
  ASSERT_TRUE(Edit(graph, [&](ui::PropertySheet& s) {
    auto* axes = PageOf<X>(s, 2);
    ASSERT_NE(axes, nullptr);
    axes->SetItemText(X::kIdDigits, "4");
    axes->SetItemText(X::kIdDecimals, "2");
    // Digits 4 with decimals 2 is a valid pair; lowering the digits to 1 pulls the decimals down
    // to 1, without which they would outnumber the digits.
    axes->SetItemText(X::kIdDigits, "1");
    EXPECT_EQ(axes->ItemText(X::kIdDecimals), "1");
    size_t seen = MessageCount();
    axes->SetItemText(X::kIdDigits, "11");
    EXPECT_EQ(axes->ItemText(X::kIdDigits), "10");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一个0到10之间的整数"});
    seen = MessageCount();
    axes->SetItemText(X::kIdDecimals, "3");
    // The two fields are corrected differently: 11 digits are cut to the limit of 10, while 3
    // decimals fall back to 0, not to the limit of 2.
    EXPECT_EQ(axes->ItemText(X::kIdDecimals), "0");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一个0到2的整数"});
    seen = MessageCount();
    axes->SetItemText(X::kIdTimeMain, "12");
    EXPECT_EQ(axes->ItemText(X::kIdTimeMain), "10") << "divisions are clamped as they are typed";
  }));
}

TEST_F(HistoryPages, DisplayWritesItsColumnsAndTheTableTakesThePartsPlace) {
  vx::VxUnit* display = Insert(kCmdHistoryData);
  ASSERT_NE(display, nullptr);
  // Taken before the edit, because OK puts a different part in the place of this one, and the new
  // part is then measured against it.
  const std::array<double, 4> box = test::Bounds(*display);
  using H = CHistory_Data_Normal;
  ASSERT_TRUE(Edit(display, [&](ui::PropertySheet& s) {
    auto* g = PageOf<H>(s, 0);
    auto* items = PageOf<CHistory_Data>(s, 1);
    ASSERT_TRUE(g != nullptr && items != nullptr) << s.Caption();
    EXPECT_EQ(s.Caption(), "历史数据显示器");
    EXPECT_EQ(g->ItemText(H::kIdRows), "5");
    ASSERT_EQ(items->Items(), 3);
    // The stored list knows one item: the items the collector has beyond it start unticked.
    EXPECT_TRUE(items->ItemBox(1)->isChecked());
    EXPECT_FALSE(items->ItemBox(2)->isChecked());
    items->ItemBox(3)->setChecked(true);
    g->Click(H::kIdHorizontal);
    g->SetItemText(H::kIdRows, "3");
    g->SetItemColor(H::kIdTitleBackColor, draw::Color(0x0000FF));
    s.Click(ui::kIdOk);
    EXPECT_FALSE(s.InModalLoop()) << ::testing::PrintToString(MessagesFrom(0));
  }));
  vx::VxUnit* table = Placed();
  ASSERT_NE(table, display);
  ASSERT_EQ(test::IdOf(*table), 77);
  EXPECT_EQ(test::Bounds(*table), box) << "the edited part's place and size";
  const std::vector<std::string> lines = Lines(*table);
  ASSERT_EQ(lines.size(), 100u);
  // Row count, item count, then one tick for each of the three items: 1, 0, 1.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 23, lines.begin() + 28),
            (std::vector<std::string>{"3", "3", "1", "0", "1"}));
  EXPECT_EQ(lines[11], "0");
  EXPECT_EQ(lines[17], "255");
  // The date and time columns count along with the ticked items: 2 + 2 = 4. The loop below leaves
  // this line out, as it lies among the zeros.
  EXPECT_EQ(lines[57], "4") << "date, time and two items";
  for (size_t i = 28; i < 100; ++i)
    if (i != 57) {
      EXPECT_EQ(lines[i], "0") << i;
    }
  // The picture: the captions in order, no border lines without the horizontal grid.
  EXPECT_EQ(Property(*table, u"Caption0.Text"), u"日期");
  EXPECT_EQ(Property(*table, u"Caption1.Text"), u"时间");
  EXPECT_EQ(Property(*table, u"Caption2.Text"), u"温度");
  // The unticked second item takes no column, so the third item moves up to caption 3 and a
  // caption 4 does not exist.
  EXPECT_EQ(Property(*table, u"Caption3.Text"), u"流量");
  EXPECT_EQ(Property(*table, u"Caption4.Text"), u"<none>");
  EXPECT_EQ(Property(*table, u"Title.LineType"), u"0");
  EXPECT_EQ(Property(*table, u"Caption0.LineColor"), u"255") << "the title's background";
}

TEST_F(HistoryPages, DisplayRowsMustBeDigits) {
  vx::VxUnit* display = Insert(kCmdHistoryData);
  ASSERT_NE(display, nullptr);
  ExpectRefused(
      display,
      [](ui::PropertySheet& s) {
        // Should the page be missing, nothing is edited and the helper's checks fail, instead of a
        // null pointer being used.
        if (auto* g = PageOf<CHistory_Data_Normal>(s, 0)) g->SetItemText(CHistory_Data_Normal::kIdRows, "3a");
      },
      "行数输入不合法!");
  ASSERT_TRUE(OkOn<CHistory_Data_Normal>(display, [](ui::PropertySheet&, CHistory_Data_Normal& g) {
    // Zero passes because the check looks at the characters only and sets no lower bound.
    g.SetItemText(CHistory_Data_Normal::kIdRows, "0");
  }));
  EXPECT_EQ(Lines(*Placed())[23], "0") << "no data rows";
}

// A part pasted or kept from a project whose collector is gone, or a damaged collector
// count: the pages open with what there is and OK writes no item past it.
TEST_F(HistoryPages, PartsWithoutTheirCollectorOpenAndStoreNoItems) {
  // Both parts are inserted while the fixture's collector is still whole, so the loop edits parts
  // made for a collector that has since changed.
  vx::VxUnit* display = Insert(kCmdHistoryData);
  vx::VxUnit* graph = Insert(kCmdHistoryTrend);
  ASSERT_TRUE(display != nullptr && graph != nullptr);
  struct Case {
    const char* name;
    int32_t collectors;
    int32_t items;
    int boxes;
  };
  // Without a collector there are no boxes, even though the item count still says 3. A count of 99
  // is cut to the number of channels a collector can hold. The second case also starts from the
  // parts the first one stored.
  const Case cases[] = {{"collector deleted", 0, 3, 0}, {"damaged item count", 1, 99, project::kHistoryChannels}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project::Tables().system.collectorCount = c.collectors;
    project::Tables().collector.sampleLength = c.items;
    ASSERT_TRUE(OkOn<CHistory_Data_Normal>(display, [&](ui::PropertySheet& s, CHistory_Data_Normal&) {
      auto* items = PageOf<CHistory_Data>(s, 1);
      ASSERT_NE(items, nullptr);
      EXPECT_EQ(items->Items(), c.boxes);
    }));
    // Fetched straight after this OK and before the graph's, since Placed() is not told which part
    // is meant. The next case then edits the new part, not the replaced one.
    display = Placed();
    EXPECT_EQ(Lines(*display)[24], std::to_string(c.boxes));
    ASSERT_TRUE(OkOn<CPageHisTrend>(graph, [&](ui::PropertySheet& s, CPageHisTrend& g) {
      EXPECT_EQ(g.ItemCount(CPageHisTrend::kIdCollector), c.collectors);
      auto* pens = PageOf<CPageHisTrendPen>(s, 1);
      ASSERT_NE(pens, nullptr);
      EXPECT_EQ(pens->ItemCount(CPageHisTrendPen::kPenIds[0].source), c.boxes);
    }));
    graph = Placed();
    EXPECT_EQ(Lines(*graph)[10], c.collectors == 0 ? "-1" : "0") << "no item to show without the collector";
    // -1 stands for no collector. When the second case brings the collector back, the same graph
    // has to return from -1 to 0.
    EXPECT_EQ(Lines(*graph)[78], c.collectors == 0 ? "-1" : "0");
  }
}

}  // namespace
}  // namespace kv::pages
