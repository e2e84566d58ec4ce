// The default records of the clocks, static parts, timer, alarm and history displays,
// graphs, scale, meter, bar and tank graphs, dynamic shapes, flow block, GIF and picture
// displays and graphic move, against tables written line by line from each kind's layout,
// for a fixed device table on link 1 and on link 2.
#include "editor/parts/tests/record_support.h"

namespace kv::parts::test {
namespace {

// One colour for each pen, indexed by the loops in HistoryTrend and ReadingGraph. Both run p from
// 0 to 7, so the array needs eight entries, and changing their order changes the expected lines of
// kinds 80, 30 and 31.
const std::string kPenColours[] = {"16711680", "255", "65280", "16711935", "12632256", "16776960", "65535", "16777215"};

// The time and the date display: lines 1-12 of the table, then "0".
Golden Clock(const std::string& name, const std::string& sample, const std::string& format) {
  Golden g(30);
  g.Line(0, name);
  g.Lines(1, {sample, "0", "16", "1", format, "0", "14737632", "14737632", "0", "0", "1", "0"});
  g.Range(13, 29, "0");
  return g;
}

// Neither address is used here, so the clocks expect the same record on both links.
Golden TimeDisplay(const DefaultAddress&, const DefaultAddress&) { return Clock("TD0000", "11:29", "1"); }
Golden DateDisplay(const DefaultAddress&, const DefaultAddress&) { return Clock("DD0000", "24/11/14", "2"); }

Golden WeekdayDisplay(const DefaultAddress&, const DefaultAddress&) {
  Golden g(80);
  g.Line(0, "DW0000");
  g.Lines(1, {"0", "14737632", "0", "14737632", "1"});
  g.Lines(6, {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
  // Day s pairs text line 6 + s with the block at 13 + 7s.
  for (int s = 0; s < 7; ++s) g.Lines(13 + 7 * s, {"0", "16", "0", "0", "5", "0", "0"});
  g.Range(62, 79, "0");
  return g;
}

Golden StaticText(const DefaultAddress&, const DefaultAddress&) {
  Golden g(30);
  g.Lines(0,
          {"16777215", "255", "0", "0", "0", "10", "0", "0", "0", "4", "0", "100", "宋体", "衡川朔岚", "54", "2", "0"});
  g.Range(17, 29, "0");
  return g;
}

Golden StaticPicture(const DefaultAddress&, const DefaultAddress&) {
  Golden g(20);
  g.Lines(0, {"SP0000", "东屿衡川朔岚测试图片.jpg", "东屿衡川朔岚测试图片.jpg", "1", "0", "0"});
  g.Range(6, 19, "0");
  return g;
}

Golden Table(const DefaultAddress&, const DefaultAddress&) {
  Golden g(30);
  g.Lines(0, {"12632256", "1", "16776960", "4", "4", "1", "1", "0", "14215660"});
  g.Range(9, 29, "0");
  return g;
}

Golden Timer(const DefaultAddress&, const DefaultAddress&) {
  Golden g(40);
  // The unused block stands for five lines, 4-8, so the next text sits at 9. The tail is expected
  // empty here, not "0" as in Table or Clock.
  g.Lines(0, {"3", "0", "0", "10"}).Unused(4).Line(9, "0").Range(10, 39, "");
  return g;
}

// Lines 10-23 of the alarm tables and the history data display.
void AlarmTable(Golden& g) {
  g.Lines(10, {"1", "1", "49152", "12632256", "0", "0", "宋体", "65535", "0", "1", "1", "0", "0", "5"});
}

Golden AlarmDisplay(const std::string& name) {
  Golden g(50);
  g.Line(0, name).AlwaysShown();
  AlarmTable(g);
  g.Lines(24, {"时间", "日期", "报警内容", "0"});  // newest first
  g.Range(28, 49, "0");
  return g;
}

Golden AlarmBar(const DefaultAddress&, const DefaultAddress&) {
  Golden g(30);
  g.Line(0, "AB0000").AlwaysShown();
  g.Lines(10, {"0", "14737632", "14737632", "0", "0", "5", "0", "0", "0"});  // line 17: oldest first
  g.Range(19, 29, "0");
  return g;
}

Golden HistoryDataDisplay(const DefaultAddress&, const DefaultAddress&) {
  Golden g(100);
  g.Line(0, "HI0000").AlwaysShown();
  AlarmTable(g);
  g.Lines(24, {"1", "1"}).Range(26, 56, "0").Line(57, "3").Range(58, 99, "0");
  return g;
}

Golden HistoryTrend(const DefaultAddress&, const DefaultAddress&) {
  Golden g(110);
  g.Line(0, "HT0000").AlwaysShown();
  // Five lines a pen with the colour last: pen 0 takes 10-14 and pen 7 takes 45-49, so the next
  // texts follow at 50.
  for (int p = 0; p < 8; ++p) g.Lines(10 + 5 * p, {"0", "0", "1000", "0", kPenColours[p]});
  g.Lines(50, {"1", "1", "0", "32768", "4", "2", "1", "0", "1", "1", "0", "0"});
  g.Lines(62, {"1", "1", "0", "32768", "4", "2", "1", "1", "0", "1000", "5", "1", "0"});
  g.Lines(75, {"0", "12632256", "65535", "0", "1"});  // one pen
  g.Range(80, 109, "0");
  return g;
}

// Lines 0-66 of the XY curve and the trend graph: the clear trigger is the bit after the
// read trigger.
Golden ReadingGraph(const DefaultAddress& bit, const DefaultAddress& word, const std::string& line57) {
  Golden g(100);
  g.Line(0, "LC0000").AlwaysShown();
  for (int p = 0; p < 8; ++p) g.Lines(10 + 4 * p, {"0", "1000", "0", kPenColours[p]});
  g.Lines(42, {"14215660", "12632256", "0"}).Block(45, bit).Block(50, word);
  g.Lines(55, {"4", "60", line57, "1", "1", "65535", "1"});
  // The number is a text, so it is converted, counted up and written back: "7" becomes "8". This
  // suits plain decimal bit numbers only, and std::stoi throws on a text that does not begin with
  // a number.
  g.Block(62, {bit.link, bit.registerType, std::to_string(std::stoi(bit.number) + 1)});
  return g;
}

// Eight lines for an axis and four for a range. At namespace scope the strings behind the lists
// live as long as the lists do, so both graphs can pass them repeatedly.
const std::initializer_list<std::string> kAxis = {"1", "1", "0", "32768", "4", "2", "1", "1"};
const std::initializer_list<std::string> kRange = {"0", "1000", "4", "1"};

Golden XYCurve(const DefaultAddress& bit, const DefaultAddress& word) {
  Golden g = ReadingGraph(bit, word, "");
  g.Lines(67, kAxis).Lines(75, kRange).Lines(79, kAxis).Lines(87, kRange).Range(91, 99, "0");
  return g;
}

// The two axes stand together at 67-82 and only one range follows, at 83-86, so the tail starts at
// 87 and not at 91 as for the XY curve.
Golden TrendGraph(const DefaultAddress& bit, const DefaultAddress& word) {
  Golden g = ReadingGraph(bit, word, "0");
  g.Lines(67, kAxis).Lines(75, kAxis).Lines(83, kRange).Range(87, 99, "0");
  return g;
}

Golden Scale(const DefaultAddress&, const DefaultAddress&) {
  Golden g(20);
  g.Lines(0, {"0", "0", "1", "4", "0", "1", "4", "0", "0", "100"}).Range(10, 19, "0");
  return g;
}

Golden Meter(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(60);
  g.Line(0, "M00000").AlwaysShown();
  // The address block takes five lines, 18-22, so the texts go on at 23 and end at 34.
  g.Lines(10, {"0", "16711680", "153", "16777113", "0", "0", "0", "65535"}).Block(18, word);
  g.Lines(23, {"16777215", "7", "2", "0", "100", "3", "0", "1", "1", "1", "8", "0"});
  g.Range(35, 59, "0");
  return g;
}

// The bar and the tank graph, by the lines in which they differ.
Golden Bar(const std::string& name, const DefaultAddress& word, const std::string& line10, const std::string& line18,
           const std::string& line19, const std::string& line22) {
  Golden g(77);
  g.Line(0, name).AlwaysShown();
  g.Lines(10, {line10, "0"}).Block(12, word);
  g.Lines(17, {"1", line18, line19, "0", "0", line22, "", "0", "0", "0", "1000"});
  // Two unused blocks of five lines cover 28-37, so the texts resume at 38.
  g.Unused(28).Unused(33).Lines(38, {"255", "0", "65280", "0", "0"}).Range(43, 76, "0");
  return g;
}

Golden BarGraph(const DefaultAddress&, const DefaultAddress& word) {
  return Bar("BG0000", word, "12632256", "0", "255", "65535");
}

// Station "0" like the bar graph's: the watched word is link 1's.
Golden TankGraph(const DefaultAddress&, const DefaultAddress& word) {
  return Bar("GT0000", word, "0", "16711680", "16711680", "59");
}

Golden DynamicShape(const std::string& name, const DefaultAddress& word) {
  Golden g(40);
  g.Line(0, name).AlwaysShown();
  g.Lines(10, {"0", "0", "0"}).Block(13, word).Lines(18, {"1", "255", "1", "0"});
  return g;
}

Golden DynamicCircle(const DefaultAddress&, const DefaultAddress& word) {
  Golden g = DynamicShape("DC0000", word);
  g.Range(22, 39, "0");
  return g;
}

Golden DynamicRectangle(const DefaultAddress&, const DefaultAddress& word) {
  Golden g = DynamicShape("DR0000", word);
  g.Line(22, "0").Range(23, 39, "0");
  return g;
}

Golden FlowBlock(const DefaultAddress& bit, const DefaultAddress&) {
  Golden g(60);
  g.Line(0, "0").AlwaysShown();
  g.Lines(10, {"3", "0", "1", "16777215", "16777215", "0"}).Block(16, bit);
  g.Lines(21, {"0", "255", "16777215", "1"}).Range(25, 59, "0");
  return g;
}

Golden GifDisplay(const DefaultAddress&, const DefaultAddress&) {
  Golden g(20);
  g.Line(0, "GD0000").AlwaysShown();
  g.Lines(10, {"东屿衡川朔岚测试图.gif", "4", "0"}).Unused(13).Lines(18, {"1", "0"});
  return g;
}

Golden PictureDisplay(const DefaultAddress& bit, const DefaultAddress&) {
  Golden g(260);
  g.Line(0, "DP0000").AlwaysShown();
  g.Lines(10, {"0", "0", "2", "10", "1"}).Block(15, bit);
  g.Lines(20, {"东屿衡川朔岚测试1.jpg", "0", "1", "1", "1", "5", "1"});
  g.Lines(27, {"东屿衡川朔岚测试2.jpg", "0", "1", "1", "1", "5", "1"});
  // The states after the first two have no picture name and "0" in their third and fourth lines.
  // State 31 fills 237-243, so the tail starts at 244.
  for (int k = 2; k < 32; ++k) g.Lines(20 + 7 * k, {"", "0", "0", "0", "1", "5", "1"});
  g.Range(244, 259, "0");
  return g;
}

Golden GraphicMove(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(550);
  g.Line(0, "MO0000").AlwaysShown();
  // One loop fills three tables of 32 states with seven, five and four lines a state. They end at
  // 233, 393 and 521, each just before the next part begins.
  for (int k = 0; k < 32; ++k) {
    g.Lines(10 + 7 * k, {"0", "16", "0", "0", "0", "5", std::to_string(k)});
    g.Lines(234 + 5 * k, {"0", "0", "1", "0", ""});
    g.Lines(394 + 4 * k, {"15263976", "9211020", "15263976", k < 2 ? "0" : "1"});
  }
  g.Lines(522, {"2", "0", "0"}).Block(525, word).Lines(530, {"0", "0", "480", "0", "480"});
  g.Range(535, 549, "0");
  return g;
}

// Each entry pairs a kind code with the function that writes its table. The alarm displays need
// lambdas because AlarmDisplay takes a name and no addresses.
const KindGolden kGoldens[] = {
    {20, TimeDisplay},
    {21, DateDisplay},
    {22, WeekdayDisplay},
    {56, StaticText},
    {57, StaticPicture},
    {58, Table},
    {81, Timer},
    {32, [](auto&, auto&) { return AlarmDisplay("AD0000"); }},
    {33, AlarmBar},
    {34, [](auto&, auto&) { return AlarmDisplay("HAD0000"); }},
    {77, HistoryDataDisplay},
    {80, HistoryTrend},
    {30, XYCurve},
    {31, TrendGraph},
    {5, Scale},
    {19, Meter},
    {28, BarGraph},
    {29, TankGraph},
    {23, DynamicCircle},
    {24, DynamicRectangle},
    {79, FlowBlock},
    {25, GifDisplay},
    {26, PictureDisplay},
    {27, GraphicMove},
};

using DisplayRecordGolden = RecordDefaults;

TEST_F(DisplayRecordGolden, EveryKindOnLinkOne) { ExpectGoldens(kGoldens); }

TEST_F(DisplayRecordGolden, EveryKindOnLinkTwo) {
  // The switch has to come before the comparison, since the records depend on the links in force
  // when they are built. Tables that ignore both addresses must match unchanged.
  UseLinkTwo();
  ExpectGoldens(kGoldens);
}

}  // namespace
}  // namespace kv::parts::test
