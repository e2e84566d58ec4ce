// The part-layout table against the builders' default records and against the rows the
// usage lists give for every kind, written by hand from their layouts.
#include "parts/part_layout.h"

#include <set>

#include "editor/parts/tests/record_support.h"
#include "parts/part_kinds.h"

namespace kv::parts::test {
namespace {

// The default addresses of the device table below, found back in a record.
constexpr const char* kBitRegister = "BITREG";
constexpr const char* kWordRegister = "WORDREG";

class PartLayoutTable : public RecordDefaults {
 protected:
  void SetUp() override {
    RecordDefaults::SetUp();
    SetDevice(devices_[0], 0, 1, {kBitRegister, "0", "1"}, {kWordRegister, "100", "1"});
  }
};

// Every block the builder gives the default address is one of the table's own blocks of
// that family; in a new part those blocks are in use, and every block in use takes its
// address from one of them (a repeat from the block it stands for); the touch and
// visibility blocks are not in use.
TEST_F(PartLayoutTable, BlocksAgainstTheBuilders) {
  for (const PartLayout& layout : PartLayouts()) {
    SCOPED_TRACE(layout.kind);
    const std::vector<std::string> lines = Record(layout.kind);
    ASSERT_EQ(lines.size(), size_t(PropertyLineCount(layout.kind)));
    std::set<std::pair<int, AddressFamily>> filled;
    for (size_t n = 3; n < lines.size(); ++n) {
      if (lines[n] == kBitRegister) filled.insert({int(n) - 3, AddressFamily::kBit});
      if (lines[n] == kWordRegister) filled.insert({int(n) - 3, AddressFamily::kWord});
    }
    EXPECT_EQ(int(filled.size()), FindPartKind(layout.kind)->addressBlocks);
    std::set<std::pair<int, AddressFamily>> used;
    for (const BlockInUse& b : BlocksInUse(layout.kind, lines)) {
      used.insert({b.own, b.family});
      EXPECT_TRUE(filled.count({b.first, b.family})) << "line " << b.first;  // a repeat's source too
    }
    for (const auto& f : filled) EXPECT_TRUE(used.count(f)) << "line " << f.first;
    for (const auto& [first, family] : filled) {
      bool own = false;
      for (const LayoutBlock& b : layout.blocks) own |= b.first == first;
      EXPECT_TRUE(own) << "line " << first;
    }
    if (layout.touchFirst >= 0) {
      const int t = layout.touchFirst;
      for (int first : {t + kTouchControlBlock, t + kTouchNotifyBlock})
        EXPECT_EQ(lines[size_t(first)] + lines[size_t(first) + 3], "0") << "line " << first;
    }
  }
}

// The other lines the table names hold what a new part holds there.
TEST_F(PartLayoutTable, FlagsStatesAndReservedLines) {
  for (const PartLayout& layout : PartLayouts()) {
    SCOPED_TRACE(layout.kind);
    const std::vector<std::string> lines = Record(layout.kind);
    const int last = int(lines.size()) - 1;
    for (const ReservedLines& r : layout.reserved) {
      ASSERT_LE(r.last, last);
      for (int n = r.first; n <= r.last; ++n) EXPECT_EQ(lines[size_t(n)], r.text) << "line " << n;
    }
    // A new part runs no macro, but for the timer, which runs macro 0.
    if (layout.macroFlag >= 0) {
      const bool runs = lines[size_t(layout.macroFlag)] == std::to_string(layout.macroOn);
      EXPECT_EQ(runs, layout.kind == 81);
      if (runs) { EXPECT_EQ(lines[size_t(layout.macroNumber)], "0"); }
    }
    if (layout.stateCountLine >= 0) {
      const int count = std::stoi(lines[size_t(layout.stateCountLine)]);
      EXPECT_GE(count, 1);
      EXPECT_EQ(layout.fixedStates, 0);
    }
    if (layout.shownStateLine >= 0) { EXPECT_LE(lines[size_t(layout.shownStateLine)].size(), 1u); }
    for (const TextLines& t : layout.texts) EXPECT_LE(t.first + t.step * (t.count - 1), last);
  }
  EXPECT_EQ(Record(3)[size_t(FindPartLayout(3)->hiddenFlag)], "");  // drawn: the flag is on only at "1"
  EXPECT_EQ(FindPartLayout(3)->screenLine, 46);
  EXPECT_EQ(FindPartLayout(78)->actions->blockFirst, 94);
  EXPECT_EQ(FindPartLayout(81)->macroNumber, 1);
  EXPECT_EQ(FindPartLayout(27)->stateCountLine, 522);
  EXPECT_EQ(FindPartLayout(26)->stateCountLine, 12);
  // Every kind with a default record has its row, and no other.
  for (const PartKindInfo& k : kPartKinds) EXPECT_EQ(FindPartLayout(k.code) != nullptr, k.defaultRecord) << k.code;
  // The kinds without a visibility block.
  for (const PartLayout& layout : PartLayouts()) {
    const bool hidden = layout.kind == 5 || (layout.kind >= 20 && layout.kind <= 22) ||
                        (layout.kind >= 56 && layout.kind <= 58) || layout.kind == 81 ||
                        layout.kind == 82;
    EXPECT_EQ(layout.visibility, !hidden) << layout.kind;
  }
}

// A usage row as the lists show it: category, label, register type and number lines.
struct Row {
  std::string category, label;
  int registerLine, numberLine;
  bool operator==(const Row&) const = default;
};

struct UsageCase {
  const char* name;
  int32_t kind;
  std::vector<std::pair<int, std::string>> changes;  // over the new part's lines
  std::vector<Row> rows;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.category << " " << r.label << " " << r.registerLine << "/" << r.numberLine;
}

const UsageCase kUsageCases[] = {
    {"bit button watching the bit it writes", 1, {}, {{"位按钮", "写入地址", 71, 72}, {"位按钮", "监视地址", 71, 72}}},
    {"bit button with the monitor off", 1, {{66, "0"}}, {{"位按钮", "写入地址", 71, 72}}},
    {"bit button watching another bit", 1, {{67, "0"}}, {{"位按钮", "写入地址", 71, 72}, {"位按钮", "监视地址", 76, 77}}},
    {"bit button with control, notify and visibility bits", 1, {{66, "0"}, {10, "1"}, {15, "1"}, {1, "1"}},
     {{"位按钮", "写入地址", 71, 72},
      {"位按钮-高级页面-", "控制位地址", 19, 20},
      {"位按钮-高级页面-", "通知位地址", 24, 25},
      {"位按钮-显现页面-", "控制位地址", 8, 9}}},
    {"a flag counts only at 1", 1, {{66, "2"}, {10, "11"}}, {{"位按钮", "写入地址", 71, 72}}},
    {"word button", 2, {}, {{"字按钮", "写入地址", 55, 56}}},
    {"screen button under a control bit", 3, {{10, "1"}}, {{"画面按钮-高级页面-", "控制位地址", 19, 20}}},
    {"function button shown under a bit", 4, {{1, "1"}}, {{"功能按钮-显现页面-", "控制位地址", 8, 9}}},
    {"multi-state button", 6, {}, {{"多态按钮", "写入地址", 534, 535}, {"多态按钮", "监视地址", 534, 535}}},
    {"multi-state button watching its own word, with its touch block", 6,
     {{530, "0"}, {536, "1"}, {541, "1"}, {10, "1"}},
     {{"多态按钮", "写入地址", 534, 535},
      {"多态按钮", "监视地址", 528, 529},
      {"多态按钮-高级页面-", "控制位地址", 545, 546},
      {"多态按钮-高级页面-", "通知位地址", 550, 551}}},
    {"message display", 7, {}, {{"消息显示", "监视地址", 20, 21}}},
    {"numeric input", 12, {}, {{"数值输入与显示", "写入地址", 22, 23}, {"数值输入与显示", "监视地址", 22, 23}}},
    {"numeric input with the range check but constant limits", 12, {{24, "0"}, {40, "1"}, {10, "1"}},
     {{"数值输入与显示", "写入地址", 22, 23}, {"数值输入与显示", "监视地址", 28, 29}}},
    {"numeric input with limits, control and notify bits", 12, {{40, "1"}, {41, "1"}, {52, "1"}, {61, "1"}},
     {{"数值输入与显示", "写入地址", 22, 23},
      {"数值输入与显示", "监视地址", 22, 23},
      {"数值输入与显示-高级页面-", "最小值地址", 45, 46},
      {"数值输入与显示-高级页面-", "最大值地址", 50, 51},
      {"数值输入与显示-高级页面-", "控制位地址", 56, 57},
      {"数值输入与显示-高级页面-", "通知位地址", 65, 66}}},
    {"ASCII input", 13, {}, {{"ASC字输入与显示", "写入地址", 37, 38}, {"ASC字输入与显示", "监视地址", 37, 38}}},
    {"ASCII input with the monitor off", 13, {{45, "0"}}, {{"ASC字输入与显示", "写入地址", 37, 38}}},
    {"ASCII input watching another word", 13, {{46, "0"}},
     {{"ASC字输入与显示", "写入地址", 37, 38}, {"ASC字输入与显示", "监视地址", 42, 43}}},
    {"bit lamp", 14, {}, {{"位指示灯", "监视地址", 23, 24}}},
    {"multi-state lamp", 15, {}, {{"多态指示灯", "监视地址", 528, 529}}},
    {"numeric display", 16, {{25, "1"}}, {{"数值显示", "监视地址", 19, 20}}},
    {"numeric display with limits from registers", 16, {{25, "1"}, {26, "1"}},
     {{"数值显示", "监视地址", 19, 20},
      {"数值显示-高级页面-", "低限值地址", 38, 39},
      {"数值显示-高级页面-", "高限值地址", 43, 44}}},
    {"ASCII display", 17, {}, {{"ASC字显示", "监视地址", 19, 20}}},
    {"new multi-function key", 78, {}, {}},
    {"meter shown under a bit", 19, {{1, "1"}}, {{"仪表", "监视地址", 21, 22}, {"仪表-显现页面-", "控制位地址", 8, 9}}},
    {"time display: its line 1 is the sample, no visibility flag", 20, {{1, "1"}}, {}},
    {"weekday display", 22, {{1, "1"}}, {}},
    {"dynamic circle", 23, {}, {{"动态圆", "监视地址", 16, 17}}},
    {"dynamic rectangle", 24, {}, {{"动态矩阵", "监视地址", 16, 17}}},
    {"new GIF display", 25, {}, {}},
    {"GIF display under a control bit, shown under a bit", 25, {{12, "1"}, {1, "1"}},
     {{"GIF显示器-高级页面-", "控制位地址", 16, 17}, {"GIF显示器-显现页面-", "控制位地址", 8, 9}}},
    {"picture display watching a bit", 26, {}, {{"图片显示器", "监视地址", 18, 19}}},
    {"picture display watching a word", 26, {{10, "1"}}, {{"图片显示器", "监视地址", 18, 19}}},
    {"picture display switching by itself", 26, {{10, "2"}}, {}},
    {"graphic move", 27, {}, {{"图形移动", "监视地址", 528, 529}}},
    {"bar graph", 28, {}, {{"柱状图", "监视地址", 15, 16}}},
    {"bar graph with variable limits not shown", 28, {{25, "1"}}, {{"柱状图", "监视地址", 15, 16}}},
    {"bar graph with limits from words", 28, {{24, "1"}, {25, "1"}},
     {{"柱状图", "监视地址", 15, 16},
      {"柱状图-范围页面-", "低限值地址", 31, 32},
      {"柱状图-范围页面-", "高限值地址", 36, 37}}},
    {"tank graph with limits from words, shown under a bit", 29, {{24, "1"}, {25, "1"}, {1, "1"}},
     {{"罐体图", "监视地址", 15, 16},
      {"罐体图-范围页面-", "低限值地址", 31, 32},
      {"罐体图-范围页面-", "高限值地址", 36, 37},
      {"罐体图-显现页面-", "控制位地址", 8, 9}}},
    {"XY curve shown under a bit", 30, {{1, "1"}},
     {{"XY-曲线图", "读取之触发位地址", 48, 49},
      {"XY-曲线图", "读取地址", 53, 54},
      {"XY-曲线图", "清除之触发位地址", 65, 66},
      {"XY-曲线图-显现页面-", "控制位地址", 8, 9}}},
    {"trend graph", 31, {},
     {{"趋势图", "读取之触发位地址", 48, 49}, {"趋势图", "读取地址", 53, 54}, {"趋势图", "清除之触发位地址", 65, 66}}},
    {"alarm display shown under a bit", 32, {{1, "1"}}, {{"报警显示器-显现页面-", "控制位地址", 8, 9}}},
    {"alarm bar shown under a bit", 33, {{1, "1"}}, {{"动态报警条-显现页面-", "控制位地址", 8, 9}}},
    {"history alarm display shown under a bit", 34, {{1, "1"}}, {{"历史报警显示器-显现页面-", "控制位地址", 8, 9}}},
    {"static text", 56, {{1, "1"}}, {}},
    {"history data display shown under a bit", 77, {{1, "1"}}, {{"历史数据显示器-显现页面-", "控制位地址", 8, 9}}},
    {"flow block", 79, {}, {{"流动块", "触控地址", 19, 20}}},
    {"history trend graph shown under a bit", 80, {{1, "1"}}, {{"历史趋势图-显现页面-", "控制位地址", 8, 9}}},
    {"timer that runs always", 81, {}, {}},
    {"triggered timer: no visibility row whatever line 1 holds", 81, {{2, "1"}, {1, "1"}},
     {{"定时器", "触控地址", 7, 8}}},
    {"key with a set, a jump and a value, under a control bit", 78,
     {{45, "3"}, {46, "0"}, {52, "3"}, {58, "4"}, {10, "1"}},
     {{"多功能键", "置位线圈地址", 97, 98},
      {"多功能键", "设置数据地址", 107, 108},
      {"多功能键", "高级页面-控制位地址", 14, 15}}},
};

TEST_F(PartLayoutTable, UsageRowsOfEveryKind) {
  for (const UsageCase& c : kUsageCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Record(c.kind);
    for (const auto& [n, text] : c.changes) lines[size_t(n)] = text;
    std::vector<Row> rows;
    for (const BlockInUse& b : BlocksInUse(c.kind, lines))
      rows.push_back({b.category, std::string(b.label), b.first + 3, b.first + 4});
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(PartLayoutActions, FamiliesAndLabelsByType) {
  const AddressFamily families[] = {AddressFamily::kBit, AddressFamily::kBit, AddressFamily::kBit,
                                    AddressFamily::kNone, AddressFamily::kWord, AddressFamily::kWord,
                                    AddressFamily::kBit, AddressFamily::kNone};
  for (int type = 0; type < 8; ++type) {
    EXPECT_EQ(ActionFamily(type), families[type]) << type;
    EXPECT_EQ(ActionLabel(type).empty(), families[type] == AddressFamily::kNone) << type;
  }
  // The bit lamp's monitor is a word address for a bit of a word.
  std::vector<std::string> lines(80);
  lines[18] = "1";
  ASSERT_EQ(BlocksInUse(14, lines).size(), 1u);
  EXPECT_EQ(BlocksInUse(14, lines)[0].family, AddressFamily::kWord);
  EXPECT_TRUE(BlocksInUse(14, {}).size() == 1 && BlocksInUse(14, {})[0].family == AddressFamily::kBit);
  EXPECT_TRUE(BlocksInUse(5, lines).empty());   // the scale has no address
  EXPECT_TRUE(BlocksInUse(50, lines).empty());  // nor a drawn shape, which has no layout
  // The picture display watches a bit or a word by its state source.
  std::vector<std::string> picture(260);
  EXPECT_EQ(BlocksInUse(26, picture).at(0).family, AddressFamily::kBit);
  picture[10] = "1";
  EXPECT_EQ(BlocksInUse(26, picture).at(0).family, AddressFamily::kWord);
  // A count past eight actions reads eight.
  lines.assign(170, "0");
  lines[45] = "99";
  EXPECT_EQ(BlocksInUse(78, lines).size(), 8u);
}

// The data items a history data display shows: at most 32, whatever its count says, and
// never line 57, the number of columns.
TEST_F(PartLayoutTable, ShownHistoryItems) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> changes;  // over the new part's lines
    std::vector<int> shown;
  };
  std::vector<int> all32(32);
  for (int i = 0; i < 32; ++i) all32[size_t(i)] = i;
  std::vector<std::pair<int, std::string>> forty = {{24, "40"}};
  for (int n = 25; n < 65; ++n) forty.push_back({n, "1"});
  forty.push_back({57, "3"});
  const Case cases[] = {
      {"new display", {}, {0}},
      {"two items, the second shown", {{24, "2"}, {25, "0"}, {26, "1"}}, {1}},
      {"a flag beyond the count", {{24, "1"}, {26, "1"}}, {0}},
      {"forty items, all flags on", forty, all32},
      {"forty items, only line 57 on", {{24, "40"}, {25, "0"}, {57, "1"}}, {}},
      {"a count that is no number", {{24, "x"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Record(77);
    for (const auto& [n, text] : c.changes) lines[size_t(n)] = text;
    EXPECT_EQ(ShownItems(77, lines), c.shown);
  }
  EXPECT_TRUE(ShownItems(77, {}).empty());
  EXPECT_TRUE(ShownItems(32, Record(32)).empty());  // the alarm tables have no items
}

}  // namespace
}  // namespace kv::parts::test
