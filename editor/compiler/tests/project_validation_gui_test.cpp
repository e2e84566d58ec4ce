// The project validation: the rules of the part kinds and of the project-wide settings as
// named cases (lines in, error lines and usage rows out), the check library missing, a
// cancel, and the compile that the errors stop before any file is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "compile_fixture.h"
#include "compiler/project_validation.h"
#include "editor/shell/address_libs.h"
#include "platform/program_dir.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using test::FixtureProject;
using test::OfKind;
using test::RunCompile;
using test::Texts;
using K = CompileEventKind;

// A property list of `size` empty lines with some set; Addr fills the five lines of an
// address (link, station, device, kind, number).
struct List {
  // The index is the property's line number, counted from 0.
  std::vector<std::string> lines;
  explicit List(size_t size = 170) : lines(size) {}
  List& Set(int n, std::string text) {
    // Grows the list instead of failing, so a short list can still be given one far line; the
    // lines between stay empty.
    if (size_t(n) >= lines.size()) lines.resize(size_t(n) + 1);
    lines[size_t(n)] = std::move(text);
    return *this;
  }
  List& Addr(int first, int link, std::string kind, std::string number) {
    // Addr(68, 0, "LB", "1") sets 68 to "0", 69 to "0", 70 to "100", 71 to "LB" and 72 to "1".
    // Link 0 is the panel's own memory.
    Set(first, std::to_string(link)).Set(first + 1, "0").Set(first + 2, "100");
    return Set(first + 3, std::move(kind)).Set(first + 4, std::move(number));
  }
};

// What one validation reported, in the order of the reports. The three vectors run in parallel:
// index i is the same error in each.
struct Found {
  std::vector<std::string> lines;
  std::vector<std::string> wheres;
  std::vector<UsageRow> rows;
};

// Runs the validation with a checker of its own and gathers the reports. The checker is made here,
// at the call, so a test that changes the program folder or the links first gets a checker made
// under that change.
Found Validate(FixtureProject& f) {
  Found found;
  const LinkRecords links = f.project.Links();
  AddressChecker checker(links.data());
  ValidationHooks hooks;
  hooks.report = [&](const ValidationError& e) {
    found.lines.push_back(e.line);
    found.wheres.push_back(e.where);
    found.rows.push_back(e.row);
  };
  const int count = ValidateProject(f.doc, f.project, checker, hooks);
  // The returned count must agree with the number of reports, checked here for each test that uses
  // this helper.
  EXPECT_EQ(count, int(found.lines.size()));
  return found;
}

// "main" is the name of the sheet the tests add, so a case using this prefix needs its part on a
// sheet of that name.
const std::string kMain = "error: main";

// One part-kind case: `build` places parts on the empty sheet and may alter the project's tables.
// `lines` is the full expected list in order, so an empty list means that nothing may be reported.
struct RuleCase {
  const char* name;
  std::function<void(FixtureProject&, vx::VxSheet*)> build;
  std::vector<std::string> lines;
};

// Places and names play no role in the rule cases, so each part sits at the origin and keeps its
// default name.
void Part(FixtureProject& f, vx::VxSheet* s, int kind, const List& l) { f.AddPart(s, kind, 0, 0, 10, 10, l.lines); }

// Each rule is tried with the fewest lines that trigger it. A line left empty counts as a wrong
// address where a rule needs one, which is why many cases only set the switch that brings the rule
// in.
std::vector<RuleCase> RuleCases() {
  return {
      {"a correct bit button", [](auto& f, auto* s) { Part(f, s, 1, List().Addr(68, 0, "LB", "1")); }, {}},
      {"a bit button without a write address",
       [](auto& f, auto* s) { Part(f, s, 1, List().Addr(68, 0, "LB", "")); }, {kMain + "-位按钮-写入地址输入有误"}},
      {"a monitor of the write address repeats a wrong write address",
       [](auto& f, auto* s) { Part(f, s, 1, List().Set(66, "1").Set(67, "1")); },
       {kMain + "-位按钮-写入地址输入有误", kMain + "-位按钮-监视地址输入有误"}},
      {"an empty own monitor address, once",
       [](auto& f, auto* s) { Part(f, s, 1, List().Set(66, "1").Set(67, "0").Addr(68, 0, "LB", "1")); },
       {kMain + "-位按钮-监视地址输入有误"}},
      {"non-numeric flags read 0: no monitor rule",
       [](auto& f, auto* s) { Part(f, s, 1, List().Set(66, "x1").Addr(68, 0, "LB", "1")); }, {}},
      {"a multi-state button's write line comes before its monitor line",
       [](auto& f, auto* s) { Part(f, s, 6, List(560).Set(530, "1")); },
       {kMain + "-多态按钮-写入地址输入有误", kMain + "-多态按钮-监视地址输入有误"}},
      {"a multi-state button's notification bit sits at 541",
       [](auto& f, auto* s) {
         Part(f, s, 6, List(560).Set(15, "1").Set(541, "1").Addr(531, 0, "LW", "1").Addr(525, 0, "LW", "1"));
       },
       {kMain + "的多态按钮-高级页面-通知位地址-输入有误"}},
      {"a key of actions 0, 3 and 4, their addresses empty",
       [](auto& f, auto* s) { Part(f, s, 78, List().Set(45, "3").Set(46, "0").Set(52, "3").Set(58, "4")); },
       {kMain + "-多功能键置位线圈地址输入有误", kMain + "-多功能键设置数据地址输入有误"}},
      {"a key claiming 20 actions reads 8, a jog coil named",
       [](auto& f, auto* s) {
         List l;
         l.Set(45, "20");
         for (int k = 0; k < 8; ++k) l.Set(46 + 6 * k, "6");
         Part(f, s, 78, l);
       },
       std::vector<std::string>(8, kMain + "-多功能键线圈点动地址输入有误")},
      {"the key's control bit follows its actions",
       [](auto& f, auto* s) { Part(f, s, 78, List().Set(10, "1").Set(45, "1").Set(46, "1")); },
       {kMain + "-多功能键复位线圈地址输入有误", kMain + "-多功能键-高级页面-控制位地址输入有误"}},
      {"a screen button shown by an empty control bit",
       [](auto& f, auto* s) { Part(f, s, 3, List().Set(1, "1")); },
       {kMain + "的画面按钮-显现页面-控制位地址-输入有误"}},
      {"field, advanced and visibility rules in that order",
       [](auto& f, auto* s) { Part(f, s, 13, List().Set(1, "1").Set(10, "1").Set(15, "1")); },
       {kMain + "-ASC字输入与显示-写入地址输入有误", kMain + "的ASC字输入与显示-高级页面-控制位地址-输入有误",
        kMain + "的ASC字输入与显示-高级页面-通知位地址-输入有误", kMain + "的ASC字输入与显示-显现页面-控制位地址-输入有误"}},
      {"a timer with line 2 = 0 is never reported",
       [](auto& f, auto* s) { Part(f, s, 81, List(20).Set(1, "1").Set(2, "0")); }, {}},
      {"a timer triggered by an empty address",
       [](auto& f, auto* s) { Part(f, s, 81, List(20).Set(2, "1")); }, {kMain + "-定时器-触控地址输入有误"}},
      {"a picture display switching by itself has no monitor rule",
       [](auto& f, auto* s) { Part(f, s, 26, List().Set(10, "2")); }, {}},
      {"all three addresses of a trend graph",
       [](auto& f, auto* s) { Part(f, s, 31, List().Addr(50, 0, "LW", "3")); },
       {kMain + "-趋势图-读取之触发位地址输入有误", kMain + "-趋势图-清除之触发位地址输入有误"}},
      {"an internal word with a letter in its number is refused (-2)",
       [](auto& f, auto* s) { Part(f, s, 14, List().Addr(20, 0, "LW", "1a")); }, {kMain + "-位指示灯-监视地址输入有误"}},
      {"an internal address of a kind the panel lacks",
       [](auto& f, auto* s) { Part(f, s, 17, List().Addr(16, 0, "D", "1")); }, {kMain + "-ASC字显示-监视地址输入有误"}},
      {"a PLC address the family takes",
       [](auto& f, auto* s) {
         // Link 1 of an address is links[0] in the table, because link 0 is taken by the panel
         // itself.
         f.tables->links[0].deviceMaker = 19;  // Modbus
         Part(f, s, 19, List().Addr(18, 1, "4x", "100"));
       },
       {}},
      {"kinds without rules pass, whatever their lines",
       [](auto& f, auto* s) {
         for (int kind : {5, 8, 18, 20, 21, 22, 25, 29, 35, 50, 61, 76, 0, 83, 255}) Part(f, s, kind, List().Set(1, "1"));
       },
       {}},
      {"a damaged part is one error and its rules are skipped",
       [](auto& f, auto* s) { f.AddPart(s, 1, 0, 0, 10, 10, {})->SetDescription(u""); },
       {kMain + "-位按钮-该控件已损坏,请删掉重建!"}},
      {"a short list reads its missing lines as empty",
       [](auto& f, auto* s) { Part(f, s, 2, List(3)); }, {kMain + "-字按钮-写入地址输入有误"}},
  };
}

TEST(ProjectValidation, RulesOfThePartKinds) {
  for (const RuleCase& c : RuleCases()) {
    SCOPED_TRACE(c.name);
    // A new project per case keeps changes to the tables, such as the PLC family, from reaching
    // the next case.
    FixtureProject f;
    vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
    c.build(f, s);
    const Found found = Validate(f);
    // Compares the whole list, so an extra, repeated or reordered line fails as well as an absent
    // one.
    EXPECT_EQ(found.lines, c.lines);
    for (const UsageRow& row : found.rows) {
      EXPECT_EQ(row.screen, 0);
      EXPECT_EQ(row.checkCode, 0);
      // Place 0 marks an error in a part; errors in project-wide settings carry 1.
      EXPECT_EQ(row.place, 0);
    }
  }
}

// Addresses the PLC's protocol cannot carry are wrong addresses, named after the part as
// they are written; a link whose PLC has no register letters at all is named once instead
// of once per address.
TEST(ProjectValidation, AddressesThePlcCannotCarry) {
  const std::string kDisplay = kMain + "-数值显示-监视地址输入有误";
  // `lines` and `addressTexts` run in parallel and list only the refused addresses. The pairs
  // straddle each limit: 4x takes 65535 and refuses 65536, 4x_D stops one lower at 65534, and the
  // FX takes 16777215, which is 2^24 - 1. In the last case three addresses give a single line with
  // an empty address text.
  const struct {
    const char* name;
    int32_t family;
    std::vector<std::pair<std::string, std::string>> addresses;  // numeric displays on link 1
    std::vector<std::string> lines, addressTexts;
  } cases[] = {
      {"Modbus at its limits", 19, {{"4x", "0"}, {"4x", "65535"}, {"4x_D", "65534"}}, {}, {}},
      {"Modbus past its limits", 19, {{"4x", "65536"}, {"4x", "99999999"}, {"4x_D", "65535"}},
       std::vector<std::string>(3, kDisplay), {"4x65536", "4x99999999", "4x_D65535"}},
      {"24 bits on the FX", 0, {{"D", "16777215"}, {"D", "16777216"}}, {kDisplay}, {"D16777216"}},
      {"other wrong addresses", 19, {{"4x", "1a"}, {"D", "1"}, {"4x", "-1"}}, std::vector<std::string>(3, kDisplay),
       {"4x1a", "D1", "4x-1"}},
      {"a family without letters", 50, {{"D", "1"}, {"4x", "1"}, {"X", "1"}},
       {"error: 连接1的PLC类型50(型号0)没有寄存器字母，它的地址无法编译"}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureProject f;
    f.tables->links[0].deviceMaker = c.family;
    vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
    for (const auto& [kind, number] : c.addresses) Part(f, s, 16, List().Addr(16, 1, kind, number));
    const Found found = Validate(f);
    EXPECT_EQ(found.lines, c.lines);
    // Must stop the test on a mismatch, because the loop below indexes `wheres` by the expected
    // count.
    ASSERT_EQ(found.wheres.size(), c.addressTexts.size());
    for (size_t i = 0; i < c.addressTexts.size(); ++i) {
      const std::string& where = found.wheres[i];
      // An error about the link belongs to no part, so its whole place text must be empty; the
      // suffix test below would look for a lone separator.
      if (c.addressTexts[i].empty()) {
        EXPECT_EQ(where, "");
        continue;
      }
      // Only the end of the text is compared, since the part's name and position come before the
      // address. The strict size test makes sure that something does precede it.
      const std::string tail = " - " + c.addressTexts[i];
      EXPECT_TRUE(where.size() > tail.size() && where.compare(where.size() - tail.size(), tail.size(), tail) == 0)
          << where;
    }
  }
}

// One case for the project-wide settings: `set` changes the tables of a project whose only sheet
// is empty, so each expected line comes from a setting.
struct SettingCase {
  const char* name;
  std::function<void(FixtureProject&)> set;
  std::vector<std::string> lines;
};

// Wrong and Right differ only in the kind: on link 0 the panel has LW but no D. The number stands
// before the kind here, the reverse of List::Addr.
project::StoredAddress Wrong() { return {0, 0, 100, "1", "D"}; }
project::StoredAddress Right() { return {0, 0, 100, "1", "LW"}; }

// A macro variable at the address.
project::MacroVariable Variable(const project::StoredAddress& a) {
  // The address is spread over the variable's own fields, with kind before number, so the two
  // structures cannot be copied field by field in order.
  return {"v", 0, 1, 0, a.link, a.station, a.type, a.number};
}

// A data transfer in `mode` (2 triggered) from `source` to `target`.
project::DataTransferEntry Transfer(int32_t mode, project::StoredAddress source, project::StoredAddress target,
                                    project::StoredAddress trigger) {
  // The entry stores the trigger ahead of source and target, while the parameters put it last;
  // swapping them here would move errors to the wrong rule.
  return {mode, 0, 0, 0, std::move(trigger), std::move(source), std::move(target)};
}

// Two parts of one kind with the same fault differ in their lines: each names the part on
// its screen, its place and the address as it is written; a setting names its address.
TEST(ProjectValidation, EachErrorNamesItsPartAndAddress) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  // The two buttons fail the same rule and so give the same line; only name, position and address
  // tell them apart.
  f.AddPart(s, 1, 120, 40, 60, 30, List().Addr(68, 2, "4x", "7").lines)->SetName(u"开关A");
  f.AddPart(s, 1, 200, 90, 60, 30, List().Addr(68, 0, "LB", "").lines)->SetName(u"开关B");
  f.tables->bitAlarms.readAddress = Wrong();
  const Found found = Validate(f);
  EXPECT_EQ(found.lines, (std::vector<std::string>{kMain + "-位按钮-写入地址输入有误", kMain + "-位按钮-写入地址输入有误",
                                                   "error: 数位报警登录-读取地址输入有误"}));
  // A link other than 0 is written before the address, as in 2/4x7, while link 0 gives plain D1.
  // An empty number is shown as (空), and a setting has neither name nor position.
  EXPECT_EQ(found.wheres, (std::vector<std::string>{" - 开关A (120, 40) - 2/4x7", " - 开关B (200, 90) - (空)", " - D1"}));
}

TEST(ProjectValidation, ProjectWideRulesInTheirOrder) {
  const SettingCase cases[] = {
      {"a new project", [](FixtureProject&) {}, {}},
      {"a bit alarm on link 0 with D, once", [](FixtureProject& f) { f.tables->bitAlarms.readAddress = Wrong(); },
       {"error: 数位报警登录-读取地址输入有误"}},
      {"an empty bit-alarm address is not examined",
       [](FixtureProject& f) { f.tables->bitAlarms.readAddress = {0, 0, 100, "", "D"}; }, {}},
      {"a timed transfer: source and target only",
       [](FixtureProject& f) {
         f.tables->transfers.count = 1;
         // All three addresses are wrong, yet mode 1 has no use for the trigger, so two lines are
         // expected and not three.
         f.tables->transfers.entries[0] = Transfer(1, Wrong(), Wrong(), Wrong());
       },
       {"error: 资料传输-源地址输入有误", "error: 资料传输-目的地址输入有误"}},
      {"a triggered transfer; an entry past the count is not examined",
       [](FixtureProject& f) {
         f.tables->transfers.count = 1;
         // Both entries hold the same wrong trigger. With the count at 1 only the first is
         // examined, so the line appears once.
         f.tables->transfers.entries[0] = f.tables->transfers.entries[1] = Transfer(2, Right(), Right(), Wrong());
       },
       {"error: 资料传输-触发地址输入有误"}},
      {"a count past the table reads its ten entries",
       [](FixtureProject& f) {
         f.tables->transfers.count = 15;
         for (project::DataTransferEntry& e : f.tables->transfers.entries) e = Transfer(1, Right(), Right(), Right());
         // Only the last of the ten entries is wrong. Its error shows that the walk gets as far as
         // index 9, although the count of 15 would lead past the table.
         f.tables->transfers.entries[9].sourceAddress = Wrong();
       },
       {"error: 资料传输-源地址输入有误"}},
      {"every setting wrong, in the rules' order",
       [](FixtureProject& f) {
         project::ProjectTables& t = *f.tables;
         // The first variable is right and the second wrong, so the single macro line shows that
         // the walk goes on past a good variable.
         test::AddCompiledMacro(t, "m", "", {Variable(Right()), Variable(Wrong())});
         t.transfers.count = 1;
         t.transfers.entries[0] = Transfer(2, Wrong(), Wrong(), Wrong());
         t.system.recipesEnabled = 1;
         project::RecipeTable& r = t.recipes;
         // With `readSameAsWrite` on, the read rule judges the write address. That is why the read
         // line is expected although `readAddress` itself is right.
         r.writeToPlc = 1, r.readFromPlc = 1, r.readSameAsWrite = 1;
         r.writeAddress = Wrong(), r.readAddress = Right();
         t.bitAlarms.readAddress = Wrong();
         t.analogAlarms.readAddress = Wrong();
         project::ClockSettings& c = t.clock;
         // Both directions are switched on and started in mode 1, so all four clock addresses are
         // examined: write and its trigger, then read and its trigger.
         c.clockSwitches[0] = c.clockSwitches[1] = 1;
         c.directions[0].clockStartMode = c.directions[1].clockStartMode = 1;
         for (project::StoredAddress& a : c.clockAddresses) a = Wrong();
         // Four items are switched on in each table, but only three status lines are expected
         // against four control lines: one of these status items has no rule.
         for (size_t i = 0; i < 4; ++i) t.hmiStatus[i] = t.plcControl[i] = {1, Wrong()};
         t.system.collectorCount = 1;
         project::HistoryCollector& h = t.collector;
         h.samplingMode = 1, h.notifyWhenFull = 1;
         // Sampling mode 1 and the full notice bring in the trigger and notify addresses beside
         // the read address, hence three collector lines.
         h.readAddress = h.triggerBit = h.notifyBit = Wrong();
       },
       {"error: 宏指令编译器-变量地址输入有误", "error: 资料传输-触发地址输入有误", "error: 资料传输-源地址输入有误",
        "error: 资料传输-目的地址输入有误", "error: 配方-配方写出地址输入有误", "error: 配方-配方读取地址输入有误",
        "error: 数位报警登录-读取地址输入有误", "error: 类比报警登录-读取地址输入有误",
        "error: 时钟-写时间到PLC-写入地址输入有误", "error: 时钟-写时间到PLC-触发位地址输入有误",
        "error: 时钟-与PLC时间同步-读取地址输入有误", "error: 时钟-与PLC时间同步-触发位地址输入有误",
        "error: HIM状态-当前画面序号地址输入有误", "error: HIM状态-当前配方序号地址输入有误",
        "error: HIM状态-当前用户等级地址输入有误", "error: PLC控制-控制画面切换地址输入有误",
        "error: PLC控制-控制更改配方地址输入有误", "error: PLC控制-控制写入配方地址输入有误",
        "error: PLC控制-控制当前权限等级地址输入有误", "error: 历史数据收集器-读取地址输入有误",
        "error: 历史数据收集器-取样方式-触发-触发地址输入有误", "error: 历史数据收集器-取满处理-通知-通知地址输入有误"}},
      {"switches that are off examine nothing",
       [](FixtureProject& f) {
         f.tables->recipes.writeAddress = Wrong();
         // A start mode alone does not count: the direction's own switch is still off, so neither
         // of its addresses is examined.
         f.tables->clock.directions[0].clockStartMode = 1;
         f.tables->clock.clockAddresses[0] = f.tables->clock.clockAddresses[1] = Wrong();
         f.tables->hmiStatus[0] = {0, Wrong()};
         // This item is switched on with a wrong address and still gives nothing.
         f.tables->plcControl[5] = {1, Wrong()};  // an item without a rule
         f.tables->collector.readAddress = Wrong();
       },
       {}},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureProject f;
    // The sheet has no parts, so it adds no lines of its own to the expected ones.
    f.AddScreen(320, 240, 0xFFFFFF, u"main");
    c.set(f);
    const Found found = Validate(f);
    EXPECT_EQ(found.lines, c.lines);
    for (const UsageRow& row : found.rows) EXPECT_EQ(row.place, 1);
  }
}

// Every unit of every sheet first, then the settings; each row names its sheet and unit.
TEST(ProjectValidation, SheetsThenSettingsWithTheirRows) {
  FixtureProject f;
  f.AddScreen(320, 240, 0xFFFFFF, u"main");
  vx::VxSheet* second = f.AddScreen(320, 240, 0xFFFFFF, u"second");
  // Kind 22 has no rules and reports nothing, but it takes index 0. The failing part after it must
  // therefore be reported as part 1, its position on the sheet and not its rank among the errors.
  Part(f, second, 22, List());
  Part(f, second, 7, List());
  f.tables->transfers.count = 1;
  // Only the target is wrong, so the settings add exactly one line after the parts.
  f.tables->transfers.entries[0] = Transfer(1, Right(), Wrong(), Right());
  const Found found = Validate(f);
  ASSERT_EQ(found.lines,
            (std::vector<std::string>{"error: second-消息显示-监视地址输入有误", "error: 资料传输-目的地址输入有误"}));
  EXPECT_EQ(found.rows[0].screen, 1);
  EXPECT_EQ(found.rows[0].part, 1);
  EXPECT_EQ(found.rows[0].place, 0);
  EXPECT_EQ(found.rows[1].place, 1);
}

// Without the check library a PLC address cannot be called right: one line, and the walk
// ends there.
TEST(ProjectValidation, MissingCheckLibraryFailsClosed) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  // An internal address is judged without the library, so this error is still found and comes
  // first.
  Part(f, s, 14, List().Addr(20, 0, "LW", ""));
  Part(f, s, 14, List().Addr(20, 1, "4x", "100"));
  // Neither this part nor the wrong bit alarm below may show up: the PLC address before them has
  // already ended the walk.
  Part(f, s, 14, List().Addr(20, 2, "4x", "100"));
  f.tables->bitAlarms.readAddress = Wrong();
  // An empty folder set as the program folder stands for an installation without the library. It
  // has to exist until the validation has run.
  kv::test::TempDir empty("kv_no_checker");
  kv::SetProgramDirForTesting(empty.path().string());
  const Found found = Validate(f);
  // The program folder is shared by the whole process, so it is put back right after the call;
  // later tests would otherwise run without the library.
  kv::SetProgramDirForTesting(KV_PROGRAM_DIR);
  EXPECT_EQ(found.lines, (std::vector<std::string>{kMain + "-位指示灯-监视地址输入有误",
                                                   "error: [10007] 缺少文件，请重新安装软件!"}));
}

TEST(ProjectValidation, CancelEndsTheWalkAtTheNextUnit) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  for (int i = 0; i < 5; ++i) Part(f, s, 2, List());
  f.tables->bitAlarms.readAddress = Wrong();
  const LinkRecords links = f.project.Links();
  AddressChecker checker(links.data());
  int asked = 0, reported = 0;
  ValidationHooks hooks;
  hooks.report = [&](const ValidationError&) { ++reported; };
  // Asked before each unit: the first two answers are no and the third is yes, so two of the five
  // parts are reported. The wrong bit alarm is never reached.
  hooks.cancelled = [&] { return ++asked > 2; };
  // A cancelled walk returns the errors reported so far, not a special value.
  EXPECT_EQ(ValidateProject(f.doc, f.project, checker, hooks), 2);
  EXPECT_EQ(reported, 2);
}

// A cancel asked for while the validation runs: no error is listed, the compile ends as
// cancelled and the compile folder is emptied.
TEST(ProjectValidation, ACancelDuringTheValidationEmptiesTheCompileFolder) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  for (int i = 0; i < 3; ++i) Part(f, s, 2, List());
  fs::create_directories(f.CompileFolder());
  // A file from before shows that the folder is really emptied; an empty folder to begin with
  // would pass even if the cancel did nothing to it.
  kv::test::WriteFile(fs::path(f.CompileFolder()) / "old.dat", "left from before");
  CompileWorker worker;
  CompileRequest r = f.Request();
  // The request to cancel is made inside the validation step, ahead of the real validation, so it
  // falls at the same point on each run without any timing. The step refers to the worker, which
  // is declared before the request for that reason.
  r.steps.validate = [&worker](CompileRun& run) {
    worker.RequestCancel();
    return ValidateCompile(run);
  };
  const auto events = RunCompile(worker, std::move(r));
  // The three buttons are all wrong, so an empty list shows that the cancel came before the first
  // report.
  EXPECT_TRUE(OfKind(events, K::ErrorLine).empty());
  EXPECT_EQ(worker.Outcome(), CompileOutcome::Cancelled);
  EXPECT_TRUE(test::FileNames(f.CompileFolder()).empty());
}

// The compile's own validation: the pane is emptied, each error travels with its row, the
// count line follows and nothing is written.
TEST(ProjectValidation, ErrorsStopTheCompileBeforeAnyFile) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  // A correct part at index 0, so that the error's row must say part 1.
  Part(f, s, 26, List().Set(10, "2"));
  Part(f, s, 1, List());
  CompileRequest r = f.Request();
  // With no step given, the compile falls back on its own validation, which is what this test is
  // about.
  r.steps.validate = nullptr;
  const auto events = RunCompile(std::move(r));
  const auto errors = OfKind(events, K::ErrorLine);
  ASSERT_EQ(errors.size(), 1u);
  // The pane's line: the rule's line, then the part and its address.
  EXPECT_EQ(errors[0].text, "error: main-位按钮-写入地址输入有误 - rect2 (0, 0) - (空)");
  EXPECT_EQ(errors[0].row.part, 1);
  // The pane and the usage table are emptied before the first error.
  size_t clearUsage = events.size(), error = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    // Keeps the first clearing event only; a later one must not hide that the table was emptied in
    // time.
    if (events[i].kind == K::ClearUsage && clearUsage == events.size()) clearUsage = i;
    if (events[i].kind == K::ErrorLine) error = i;
  }
  EXPECT_LT(clearUsage, error);
  EXPECT_EQ(events[clearUsage - 1].kind, K::ClearOutput);
  EXPECT_EQ(Texts(events, K::OutputLine).back(), "编译完成，当前共有 1 处错误需要修改！");
  EXPECT_EQ(test::FirstValue(events, K::End), 2);
  EXPECT_EQ(OfKind(events, K::ShowOutputPane).size(), 1u);
  // The folder and the archive are checked separately, as the stop has to come before either is
  // written.
  EXPECT_TRUE(test::FileNames(f.CompileFolder()).empty());
  EXPECT_FALSE(fs::exists(f.Archive()));
}

TEST(ProjectValidation, ACleanProjectCompiles) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  // The same self-switching picture as in the test of the stopped compile, now beside a button
  // with a valid address: one changed address decides between the two outcomes.
  Part(f, s, 26, List().Set(10, "2"));
  Part(f, s, 1, List().Addr(68, 0, "LB", "1"));
  CompileRequest r = f.Request();
  r.steps.validate = nullptr;
  const auto events = RunCompile(std::move(r));
  EXPECT_TRUE(OfKind(events, K::ErrorLine).empty());
  EXPECT_EQ(test::FirstValue(events, K::Finished), 1);
  EXPECT_TRUE(fs::exists(f.Archive()));
}

// Ten thousand wrong addresses: every one listed and counted.
TEST(ProjectValidation, TenThousandErrorsAreAllListed) {
  FixtureProject f;
  for (int sheet = 0; sheet < 100; ++sheet) {
    vx::VxSheet* s = f.AddScreen(320, 240);
    // With 60 lines, the word button's write address is read as empty, one error per part: 100
    // sheets * 100 parts = 10000.
    for (int i = 0; i < 100; ++i) Part(f, s, 2, List(60));
  }
  CompileRequest r = f.Request();
  r.steps.validate = nullptr;
  const auto events = RunCompile(std::move(r));
  const auto errors = OfKind(events, K::ErrorLine);
  // Stops the test on a wrong count, because back() below needs a list that is not empty.
  ASSERT_EQ(errors.size(), 10000u);
  EXPECT_EQ(errors.back().row.screen, 99);
  // Sheets and parts count from 0, so the last error is at 99 and 99; a list cut short or out of
  // order would end elsewhere.
  EXPECT_EQ(errors.back().row.part, 99);
  EXPECT_EQ(Texts(events, K::OutputLine).back(), "编译完成，当前共有 10000 处错误需要修改！");
}

}  // namespace
}  // namespace kv::compiler
